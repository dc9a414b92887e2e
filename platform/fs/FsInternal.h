#pragma once
// Helpers the files of platform/fs share; not for callers outside the module.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

struct stat;
struct WIN32_FILE_ATTRIBUTE_DATA;

namespace fsdetail {

// ASCII letters to lower case; other bytes (UTF-8 or CP932) as they are.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// How many of want bytes the disk takes now: all of them, unless a full disk is
// simulated (FsTestSwitches.h); the bytes granted are used up.
size_t ClaimDiskBytes(size_t want);
// Bytes a simulated full disk still takes, or -1 when none is simulated.
int64_t SimulatedDiskRoom();

// Writes n bytes at offset (at the descriptor's own position when offset is
// negative), retrying short writes. Returns the bytes written; when fewer than n,
// errno says why (ENOSPC on a simulated full disk).
size_t WriteAll(int fd, const char* data, size_t n, int64_t offset);

// ERROR_FILE_NOT_FOUND when the folder of a missing native path exists, else
// ERROR_PATH_NOT_FOUND.
DWORD MissingPathError(const std::string& native);
// Last error for a failed call on a native path.
DWORD ErrorForPath(int err, const std::string& native);

// Folder part of a native path without the final separator ("." when none).
std::string ParentOf(const std::string& native);
// The file native names: symbolic links followed (relative ones from the
// folder of the link) to a name that is no link, which may not exist yet; its
// folder in canonical form, so that one folder has one spelling. 0, or the
// errno of a loop (ELOOP) or a folder that is not there.
int FollowLinks(const std::string& native, std::string* folder, std::string* name);
// True when the last character of a CP932 text is '\' or '/' (a trail byte
// 0x5C does not count).
bool EndsWithSeparator(const char* cp932);

// The CP932 spelling of a native folder the layer hands out (Cp932PathOf):
// false, with ERROR_NO_UNICODE_TRANSLATION set, when it has none that names it
// again (é, or 〜 read back as ～), so that no other folder is ever used.
bool HeldFolder(const std::string& native, std::string* cp932);

// Copies text into a caller's buffer the way the Windows calls that return a
// length do: the length without the terminator when it fits, else the size
// needed with the terminator (and nothing copied).
DWORD CopyOutString(const std::string& text, char* out, DWORD size);

// Folder creation with every missing parent; true when the folder exists.
bool MakeFolders(const std::string& native, mode_t mode);

// Attributes, times and size of a file as the search and attribute calls give them.
void FillAttributeData(const struct stat& st, WIN32_FILE_ATTRIBUTE_DATA* data);

// open() that never waits on a FIFO or device and gives only regular files (and
// folders when folders is true): anything else is closed again and refused with
// EINVAL, a folder otherwise with EACCES. The descriptor is blocking afterwards.
int OpenRegular(const std::string& native, int flags, mode_t mode, bool folders = false);

// Random bits from the system, for unique names.
uint64_t RandomBits();

// "<pid>-<start time in clock ticks>" of a running process, "" when there is
// none (or no /proc to tell). The start time tells a process apart from a later
// one that got the same id.
std::string ProcessStamp(long pid);
// The process pid of this host still runs: not ended (a process only its exit
// status is left of for its parent to collect counts as gone, as /proc tells)
// and, where stamp (its ProcessStamp when it was noted) is given and /proc
// tells, the same process and not a later one with the same id; without /proc,
// any process with that id. /proc is read once for both.
bool ProcessRuns(long pid, const std::string& stamp);

// Windows file time (100 ns steps since 1601) of a POSIX time.
uint64_t FileTimeFromTimespec(const struct timespec& t);

} // namespace fsdetail
