// Small helpers the file services share: error codes for missing paths, folder
// creation, buffer copies in the Windows manner, random bits and file times.

#include "FsInternal.h"

#include "platform/base/WinError.h"
#include "platform/text/Mbcs.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace fsdetail {

std::string ParentOf(const std::string& native)
{
    std::string s = native;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    const size_t slash = s.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return s.substr(0, slash);
}

DWORD MissingPathError(const std::string& native)
{
    struct stat st;
    const std::string parent = ParentOf(native);
    return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int err, const std::string& native)
{
    if (err == ENOENT) return MissingPathError(native);
    if (err == EISDIR) return ERROR_ACCESS_DENIED;
    return ErrorFromErrno(err);
}

bool EndsWithSeparator(const char* cp932)
{
    if (!cp932 || !*cp932) return false;
    const char* last = cp932;
    for (const char* p = cp932; *p; p = MbcsNext(p)) last = p;
    return (*last == '\\' || *last == '/') && MbcsCharLen(last) == 1;
}

DWORD CopyOutString(const std::string& text, char* out, DWORD size)
{
    if (!out || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

bool MakeFolders(const std::string& native, mode_t mode)
{
    struct stat st;
    for (size_t i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') continue;
        const std::string prefix = native.substr(0, i);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            if (stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return false;
        }
    }
    if (stat(native.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

uint64_t RandomBits()
{
    uint64_t v = 0;
    if (getrandom(&v, sizeof(v), 0) != static_cast<ssize_t>(sizeof(v))) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        v ^= static_cast<uint64_t>(t.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid());
    }
    return v;
}

uint64_t FileTimeFromTimespec(const struct timespec& t)
{
    constexpr uint64_t kEpochDifference = 116444736000000000ull;   // 1601-01-01 to 1970-01-01 in 100 ns
    return kEpochDifference + static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
}

} // namespace fsdetail
