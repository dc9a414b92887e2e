#pragma once
// File mappings: named shared memory between processes and views of files.
//
// CreateFileMapping with INVALID_HANDLE_VALUE makes shared memory: anonymous
// (memfd) when name is null, else the POSIX object "/terrava-<uid>-<name>"
// (shm_open, mode 0600; "Local\" and "Global\" prefixes dropped; bytes other than
// letters, digits, '.' and '-' written as "_XX"). A named object lives while a
// handle or a view of it is open in any process: each holder keeps a shared
// flock on its own descriptor, and the last holder to let go (its exclusive
// flock succeeds) unlinks the name. An object no process holds (left by a crash)
// counts as absent: CreateFileMapping makes a fresh one, OpenFileMapping fails.
//
// With a file handle the mapping shows that file; a size larger than the file
// grows it first (which counts as writing for a simulated full disk); size 0
// means the file's size. A name given with a file is ignored. The file handle
// may be closed while the mapping is in use.

#include "platform/base/WinError.h"

#include <string>

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD SEC_COMMIT = 0x08000000;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// ERROR_ALREADY_EXISTS (with the existing object and its own size) when the name
// was taken, else ERROR_SUCCESS.
HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                         const char* name);
// An existing named object; null with ERROR_FILE_NOT_FOUND when there is none.
HANDLE OpenFileMapping(DWORD access, BOOL inherit, const char* name);
// Maps bytes (0: to the end) from offset. FILE_MAP_READ gives a read-only view,
// FILE_MAP_WRITE and FILE_MAP_ALL_ACCESS a shared writable one, FILE_MAP_COPY a
// private copy. Any offset is taken (not only multiples of 64 KB). A range
// beyond the mapping or writing to a read-only one: null, ERROR_ACCESS_DENIED.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// addr must be what MapViewOfFile returned (else ERROR_INVALID_ADDRESS).
BOOL UnmapViewOfFile(LPCVOID addr);
// The bytes a view that MapViewOfFile returned at addr shows (0 for any other
// address), so that a reader of a mapping another process made can check that
// a record fits before it touches it.
SIZE_T GetMappedViewBytes(LPCVOID addr);
// Writes changed pages of a view in [addr, addr + bytes) to its file (bytes 0:
// to the end of the view).
BOOL FlushViewOfFile(LPCVOID addr, SIZE_T bytes);

// The POSIX shared memory name of a mapping name, "" when it is too long.
std::string SharedMemoryObjectName(const char* name);
