// Small helpers the file services share: error codes for missing paths, folder
// creation, buffer copies in the Windows manner, random bits, process stamps and
// file times.

#include "FsInternal.h"

#include "Path.h"
#include "platform/base/WinError.h"
#include "platform/text/Mbcs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace fsdetail {

std::string ParentOf(const std::string& native)
{
    // Trailing separators go first, so "/a/b/" gives "/a" just as "/a/b" does; the size check
    // keeps "/" itself from becoming empty.
    std::string s = native;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    const size_t slash = s.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return s.substr(0, slash);
}

int FollowLinks(const std::string& native, std::string* folder, std::string* name)
{
    constexpr int kMaxLinkHops = 40;   // as the system's own limit for a path
    std::string path = native;
    // Each pass replaces path with the target of the link it names. A failing lstat ends the loop
    // as well, which is how a last name that does not exist yet gets through.
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == kMaxLinkHops) return ELOOP;
        // A link may report size 0 (those in /proc do), hence the PATH_MAX fallback. The extra
        // byte lets a completely filled buffer mean that the target was cut off, since readlink
        // does not tell.
        std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= to.size()) return ENAMETOOLONG;
        to.resize(static_cast<size_t>(n));
        if (to.empty()) return ENOENT;
        if (to[0] != '/') {
            const std::string parent = ParentOf(path);
            to = (parent == "/" ? "" : parent) + "/" + to;
        }
        path = to;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Such a last part can only name a folder, so there is no file name to hand back.
    if (name->empty() || *name == "." || *name == "..") return EISDIR;
    // Only the folder goes through realpath, because realpath fails on a name that does not exist
    // and the file may be missing.
    char* real = realpath(ParentOf(path).c_str(), nullptr);
    if (!real) return errno;
    *folder = real;
    std::free(real);
    return 0;
}

DWORD MissingPathError(const std::string& native)
{
    struct stat st;
    const std::string parent = ParentOf(native);
    return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int err, const std::string& native)
{
    // ENOENT does not say whether the file or its folder is missing, while the Windows codes do,
    // so the parent is looked at.
    if (err == ENOENT) return MissingPathError(native);
    if (err == EISDIR) return ERROR_ACCESS_DENIED;
    return ErrorFromErrno(err);
}

bool EndsWithSeparator(const char* cp932)
{
    if (!cp932 || !*cp932) return false;
    const char* last = cp932;
    // The walk starts at the front because a byte 0x5C seen from the end could be the second half
    // of a double-byte character.
    for (const char* p = cp932; *p; p = MbcsNext(p)) last = p;
    return (*last == '\\' || *last == '/') && MbcsCharLen(last) == 1;
}

bool HeldFolder(const std::string& native, std::string* cp932)
{
    if (Cp932PathOf(native, cp932)) return true;
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
}

DWORD CopyOutString(const std::string& text, char* out, DWORD size)
{
    // The terminator needs room too: "abc" with size 3 returns 4 and copies nothing, with size 4
    // it returns 3. A result below size therefore means that the text was copied.
    if (!out || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

bool MakeFolders(const std::string& native, mode_t mode)
{
    struct stat st;
    // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 keeps the leading
    // '/' from producing an empty prefix.
    for (size_t i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') continue;
        const std::string prefix = native.substr(0, i);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            // mkdir may fail with something other than EEXIST on a folder that is already there,
            // for example on a read-only file system; that must not stop the deeper levels.
            if (stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            return false;
        }
    }
    if (stat(native.c_str(), &st) != 0) return false;
    // EEXIST in the loop also stands for a plain file of that name, so the last level is checked
    // here.
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

uint64_t RandomBits()
{
    uint64_t v = 0;
    // Without system randomness the clock and the process id are mixed in, which serves to make
    // names differ but is not unpredictable.
    if (getrandom(&v, sizeof(v), 0) != static_cast<ssize_t>(sizeof(v))) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        v ^= static_cast<uint64_t>(t.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid());
    }
    return v;
}

int OpenRegular(const std::string& native, int flags, mode_t mode, bool folders)
{
    // O_NONBLOCK keeps open from waiting for the other end of a FIFO; the type is then checked on
    // the descriptor, so it holds for the very file that was opened.
    const int fd = open(native.c_str(), flags | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    struct stat st;
    int refused = 0;
    if (fstat(fd, &st) != 0)
        refused = errno;
    else if (S_ISDIR(st.st_mode))
        refused = folders ? 0 : EACCES;
    else if (!S_ISREG(st.st_mode))
        refused = EINVAL;
    // The flag is taken off again unless the caller asked for it.
    if (!refused && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refused = errno;
    // The reason is kept in refused because close may change errno.
    if (refused) {
        close(fd);
        errno = refused;
        return -1;
    }
    return fd;
}

namespace {

// Contents of /proc/<pid>/stat, "" when the process does not exist.
std::string ReadProcStat(long pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[1024];
    const ssize_t n = read(fd, buf, sizeof(buf) - 1);
    close(fd);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The stamp of process pid out of its /proc stat text: "<pid>-<start time>",
// "" when the text holds none.
std::string StampIn(long pid, const std::string& stat)
{
    // The command name stands in parentheses and may itself contain spaces and ')', so fields are
    // counted from the last ')'.
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return {};
    // Fields after the command name start with field 3 (state); the start time is field 22.
    const char* p = stat.c_str() + paren + 1;
    // Nineteen passes skip fields 3 to 21 and leave p just before field 22; a text that is too
    // short stops at its terminator and yields no digits.
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end >= '0' && *end <= '9') ++end;
    if (end == p) return {};
    return std::to_string(pid) + "-" + std::string(p, end);
}

// The /proc stat text says the process has ended: field 3, after the command
// name, the state, is 'Z' (zombie) or 'X' (dead).
bool EndedIn(const std::string& stat)
{
    const size_t paren = stat.rfind(')');
    // A space follows the ')', so the state letter is two places after it. An empty text counts as
    // not ended, which leaves the decision to kill in ProcessRuns.
    if (paren == std::string::npos || paren + 2 >= stat.size()) return false;
    const char state = stat[paren + 2];
    return state == 'Z' || state == 'X';
}

} // namespace

std::string ProcessStamp(long pid) { return StampIn(pid, ReadProcStat(pid)); }

bool ProcessRuns(long pid, const std::string& stamp)
{
    // kill takes 0 and negative ids as process groups, which would answer a different question.
    if (pid <= 0) return false;
    // One read tells both, so the state and the start time are of one moment.
    const std::string stat = ReadProcStat(pid);
    if (EndedIn(stat)) return false;
    const std::string now = StampIn(pid, stat);
    if (!stamp.empty() && !now.empty()) return now == stamp;
    // Signal 0 sends nothing and only checks that the process exists; EPERM means it does but
    // belongs to another user.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

uint64_t FileTimeFromTimespec(const struct timespec& t)
{
    constexpr uint64_t kEpochDifference = 116444736000000000ull;   // 1601-01-01 to 1970-01-01 in 100 ns
    // For example 1.5 s after the 1970 epoch gives 116444736000000000 + 15000000. Seconds before
    // 1970 wrap in the cast, and the unsigned sum wraps back to the right value.
    return kEpochDifference + static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
}

} // namespace fsdetail
