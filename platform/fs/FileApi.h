#pragma once
// The Windows file calls the application uses for binary and packet files,
// folders and searches, over POSIX descriptors. Names are CP932 and found as
// ResolvePath finds them (any case, '\' or '/', drive letters). Handles are
// kernel objects: CloseHandle (platform/kernel) closes them. Failures return
// FALSE, INVALID_HANDLE_VALUE or the documented marker and set GetLastError.
//
// Not modelled: sharing modes (any number of handles may open a file), security
// attributes, template files and overlapped (asynchronous) work; an OVERLAPPED
// record only gives the offset of a synchronous read or write.

#include "platform/base/WinError.h"

// ---- Access, sharing, creation and flags ------------------------------------
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
// A symbolic link. Searches report it beside the attributes of what it points
// to, so a walk over a folder tree can leave links alone.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
using PLARGE_INTEGER = LARGE_INTEGER*;
using LPFILETIME = FILETIME*;

// ---- Files ------------------------------------------------------------------

// Opens or creates a file. CREATE_ALWAYS and OPEN_ALWAYS on an existing file
// succeed with ERROR_ALREADY_EXISTS; CREATE_NEW on one fails with
// ERROR_FILE_EXISTS. A missing folder gives ERROR_PATH_NOT_FOUND, a missing
// file ERROR_FILE_NOT_FOUND. A folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
// FILE_ATTRIBUTE_READONLY makes a new file without write permission;
// FILE_FLAG_DELETE_ON_CLOSE removes the file when its handle closes.
HANDLE CreateFile(const char* name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to toRead bytes; TRUE with *read 0 at the end of the file.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// Writes all bytes; *written counts those written. Writing fewer (a full disk)
// is a failure with ERROR_DISK_FULL.
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
// Moves the file pointer; returns the low part of the new position, the high
// part in *distanceHigh when given. With distanceHigh null the distance is a
// signed 32-bit value and a position beyond 32 bits fails. On failure returns
// INVALID_SET_FILE_POINTER with the error set (ERROR_NEGATIVE_SEEK before the
// start); on success the error is ERROR_SUCCESS, which tells a real position
// 0xFFFFFFFF apart.
DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
// Size in bytes: the low part returned, the high part in *sizeHigh;
// INVALID_FILE_SIZE with the error set on failure.
DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size);
// Cuts or extends the file at the file pointer (extending counts as writing).
BOOL SetEndOfFile(HANDLE h);
BOOL FlushFileBuffers(HANDLE h);
// Times of an open file. Linux keeps no creation time: the status change time
// stands for it.
BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);

// ---- Names ------------------------------------------------------------------

// Removes a file; a folder or a read-only file is refused (ERROR_ACCESS_DENIED).
BOOL DeleteFile(const char* name);
// Renames a file or folder. The new name must not exist unless
// MOVEFILE_REPLACE_EXISTING is given (ERROR_ALREADY_EXISTS); a file moves to
// another disk by copying only with MOVEFILE_COPY_ALLOWED (else
// ERROR_NOT_SAME_DEVICE). Changing only the case of a name is allowed.
BOOL MoveFileEx(const char* from, const char* to, DWORD flags);
// MoveFileEx with MOVEFILE_COPY_ALLOWED.
BOOL MoveFile(const char* from, const char* to);
// Copies contents, permissions and the modification time; with failIfExists an
// existing target fails with ERROR_FILE_EXISTS. A read-only target is refused.
// A copy cut short (a full disk) is removed.
BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);

// FILE_ATTRIBUTE_DIRECTORY for folders; for files FILE_ATTRIBUTE_READONLY when
// the owner may not write, else FILE_ATTRIBUTE_NORMAL. INVALID_FILE_ATTRIBUTES
// when the name does not exist.
DWORD GetFileAttributes(const char* name);
// FILE_ATTRIBUTE_READONLY takes the write permission away; without it the
// owner's write permission comes back. Other attributes are ignored.
BOOL SetFileAttributes(const char* name, DWORD attributes);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
BOOL GetFileAttributesEx(const char* name, GET_FILEEX_INFO_LEVELS level, LPVOID info);

// ---- Folders ----------------------------------------------------------------

// Creates one folder; ERROR_ALREADY_EXISTS when the name exists (in any case),
// ERROR_PATH_NOT_FOUND when its parent does not.
BOOL CreateDirectory(const char* name, LPSECURITY_ATTRIBUTES sa);
// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise; ERROR_DIRECTORY for a
// file).
BOOL RemoveDirectory(const char* name);

// ---- Searches ---------------------------------------------------------------

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[256];        // CP932: a name (at most 255 bytes, as the system's), not a path
    char cAlternateFileName[14];
};
using WIN32_FIND_DATAA = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

// Starts a search of the entries of one folder whose names match the last
// component of pattern: '*' any run of characters, '?' one character, letters
// without regard to case; a pattern ending in ".*" also matches names without
// an extension (so "*.*" matches every name). "." and ".." are entries as any
// other, so "dir\*.*" returns them first. Then entries come in name order
// without regard to case. The folder is read at once, so entries may be
// removed while the search goes on. Names that are not valid CP932 are left
// out. No match: INVALID_HANDLE_VALUE and
// ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the folder is missing).
HANDLE FindFirstFile(const char* pattern, LPWIN32_FIND_DATA data);
// The next entry, or FALSE with ERROR_NO_MORE_FILES.
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE find);
