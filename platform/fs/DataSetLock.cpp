// Lock files beside open data sets: published whole with the system's lock held
// on them, judged stale by their owner's process, released with the last take.

#include "DataSetLock.h"

#include "FsInternal.h"
#include "SaveSet.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kLockMaxBytes = 4096;   // more is no lock record of ours
constexpr size_t kNameMaxBytes = 255;    // a host or user name in a record
constexpr mode_t kLockMode = 0644;       // every user who reaches the set reads its owner
// A lock that goes, is replaced or is being taken over while it is judged is
// judged again, after a short wait (at most kSettleAttempts times) when another
// program is in the middle of it.
constexpr int kJudgeAttempts = 60;
constexpr int kSettleAttempts = 50;
constexpr useconds_t kSettleWaitUs = 2000;

// This process's lock files: the descriptor holding the system's lock, and how
// often the lock was taken.
struct stHeldLock {
    int fd = -1;
    int takes = 0;
};
// Never destroyed: locks kept in objects of static storage release into it at exit.
std::map<std::string, stHeldLock>& g_held = *new std::map<std::string, stHeldLock>;

std::string HostName()
{
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0) return "localhost";
    return host;
}

std::string UserName()
{
    if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

bool IsRecordChar(char c) { return c > ' ' && c < 0x7F; }

// A host or user name as a record holds it: printable ASCII without blanks.
bool IsRecordName(const std::string& s)
{
    return !s.empty() && s.size() <= kNameMaxBytes && std::all_of(s.begin(), s.end(), IsRecordChar);
}

// A user name written into a record: bytes a record may not hold become '?'.
std::string RecordName(std::string s)
{
    if (s.size() > kNameMaxBytes) s.resize(kNameMaxBytes);
    for (char& c : s)
        if (!IsRecordChar(c)) c = '?';
    return s;
}

// This host's name as a record holds it: a byte a record may not hold, and
// '%', as "%XX", so that host names told apart by such bytes stay apart.
std::string HostRecord()
{
    const std::string host = HostName();
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsRecordChar(c) && c != '%') out += c;
        else out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    return out.substr(0, kNameMaxBytes);
}

bool IsDigits(const char* p, const char* end)
{
    return p < end && std::all_of(p, end, [](char c) { return c >= '0' && c <= '9'; });
}

// The owner lines of a lock file: host, process id, process stamp, user.
struct stLockText {
    bool valid = false;   // the file holds one whole lock record
    bool empty = false;   // the file holds nothing (yet)
    stLockOwner owner;
    std::string stamp;
};

// A lock record is exactly four lines: a host name, a process id of 1 to 9
// digits, the process's stamp ("<id>-<digits>") or nothing, and a user name or
// nothing. Anything else (a file cut short, other text, binary) is no record.
stLockText ParseLockText(const std::string& text)
{
    std::string lines[4];
    size_t at = 0;
    for (std::string& line : lines) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return {};
        line = text.substr(at, end - at);
        at = end + 1;
    }
    const std::string& pid = lines[1];
    const std::string& stamp = lines[2];
    const std::string stampHead = pid + "-";
    const bool stampOk = stamp.empty() || (stamp.size() > stampHead.size() &&
                                           stamp.compare(0, stampHead.size(), stampHead) == 0 &&
                                           IsDigits(stamp.data() + stampHead.size(), stamp.data() + stamp.size()));
    if (at != text.size() || !IsRecordName(lines[0]) || pid.size() > 9 ||
        !IsDigits(pid.data(), pid.data() + pid.size()) || !stampOk || (!lines[3].empty() && !IsRecordName(lines[3])))
        return {};
    stLockText out;
    out.owner.pid = std::atol(pid.c_str());   // not file data: digits checked above, written by our own lock
    if (out.owner.pid <= 0) return {};
    out.valid = true;
    out.owner.host = lines[0];
    out.owner.otherHost = lines[0] != HostRecord();
    out.owner.user = lines[3];
    out.stamp = stamp;
    return out;
}

// The record of the lock file open at fd, with the lock's age.
stLockText ReadLockText(int fd)
{
    std::string text(kLockMaxBytes + 1, '\0');
    const ssize_t n = pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    stLockText named = text.size() > kLockMaxBytes ? stLockText{} : ParseLockText(text);
    named.empty = text.empty();
    struct stat st;
    if (named.valid && fstat(fd, &st) == 0) {
        named.owner.since = st.st_mtime;
        named.owner.ageSeconds = std::max<int64_t>(0, time(nullptr) - st.st_mtime);
    }
    return named;
}

// The owner a lock file names still has it: a process of this host that runs
// (and, where its start was noted, is the same process), or any of another host.
bool OwnerAlive(const stLockText& named)
{
    if (named.owner.otherHost) return true;
    if (named.owner.pid == getpid()) return false;   // ours, from a take this process gave up
    return fsdetail::ProcessRuns(named.owner.pid, named.stamp);
}

// A record of this host naming this process: one of its own takes given up,
// unless its start stamp tells an earlier process that had the same id.
bool OwnTake(const stLockText& named)
{
    if (named.owner.pid != getpid()) return false;
    return named.stamp.empty() || named.stamp == fsdetail::ProcessStamp(getpid());
}

bool SameOwner(const stLockOwner& a, const stLockOwner& b)
{
    return a.host == b.host && a.pid == b.pid && a.user == b.user;
}

bool SameInode(int fd, const std::string& path)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Where the file system has no locks of the system, the owner's process decides.
bool NoSystemLocks(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

// A lock file that is not yet where others find it: readable by all, this
// program's record in it, the system's lock held.
bool PrepareOwnLock(int fd)
{
    const std::string text = HostRecord() + "\n" + std::to_string(getpid()) + "\n" +
                             fsdetail::ProcessStamp(getpid()) + "\n" + RecordName(UserName()) + "\n";
    fchmod(fd, kLockMode);   // as the umask would not have it; a file system without modes keeps its own
    if (fsdetail::WriteAll(fd, text.data(), text.size(), 0) != text.size()) return false;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || NoSystemLocks(errno);
}

int FailWith(int fd, int error)
{
    close(fd);
    errno = error;
    return -1;
}

// This program's lock put at lockPath, whole: a descriptor that holds the
// system's lock on it, or -1 with errno (EEXIST: there is a lock file).
// A file without a name is written and linked in; where the system has no
// such files, a temporary file beside it; where the file system has no links,
// the lock file is made in place and written at once.
int PublishOwnLock(const std::string& lockPath)
{
    int fd = open(fsdetail::ParentOf(lockPath).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kLockMode);
    if (fd >= 0) {
        if (!PrepareOwnLock(fd)) return FailWith(fd, errno);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lockPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
        if (errno == EEXIST) return FailWith(fd, EEXIST);
        close(fd);
    }
    std::string temp = lockPath + ".XXXXXX";
    fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) {
        const int linked = !PrepareOwnLock(fd) ? errno : link(temp.c_str(), lockPath.c_str()) == 0 ? 0 : errno;
        unlink(temp.c_str());
        if (linked == 0) return fd;
        if (linked != EPERM && linked != EOPNOTSUPP) return FailWith(fd, linked);
        close(fd);
    }
    fd = fsdetail::OpenRegular(lockPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kLockMode);
    if (fd < 0) return -1;
    if (!PrepareOwnLock(fd)) {
        const int error = errno;
        unlink(lockPath.c_str());
        return FailWith(fd, error);
    }
    return fd;
}

// The lock file there, for writing when this program may, else for reading.
int OpenLockFile(const std::string& lockPath)
{
    const int fd = fsdetail::OpenRegular(lockPath, O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd >= 0 || errno != EACCES) return fd;
    return fsdetail::OpenRegular(lockPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
}

} // namespace

std::string DataSetLockPath(const char* path)
{
    const std::string target = SaveTargetPath(path);
    return target.empty() ? target : target + DATA_SET_LOCK_SUFFIX;
}

stLockOwner ReadLockOwner(const std::string& lockPath)
{
    const int fd = fsdetail::OpenRegular(lockPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return {};
    const stLockText named = ReadLockText(fd);
    close(fd);
    return named.owner;
}

bool DataSetLockHeldElsewhere(const std::string& lockPath)
{
    if (g_held.count(lockPath)) return false;
    const int fd = fsdetail::OpenRegular(lockPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return errno == EACCES && Exists(lockPath);
    // The system's lock held by another program; looked at without keeping it.
    const bool systemLock = flock(fd, LOCK_SH | LOCK_NB) == 0;
    const int lockError = systemLock ? 0 : errno;
    if (systemLock) flock(fd, LOCK_UN);
    const stLockText named = ReadLockText(fd);
    close(fd);
    if (lockError == EWOULDBLOCK) return true;
    return named.valid && OwnerAlive(named);
}

CDataSetLock::CDataSetLock(CDataSetLock&& other) noexcept : m_lockPath(std::move(other.m_lockPath))
{
    other.m_lockPath.clear();
}

CDataSetLock& CDataSetLock::operator=(CDataSetLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_lockPath = std::move(other.m_lockPath);
        other.m_lockPath.clear();
    }
    return *this;
}

DataSetLockResult CDataSetLock::Take(const char* path, stLockOwner* owner) { return TakeLock(path, nullptr, owner); }

DataSetLockResult CDataSetLock::TakeOver(const char* path, const stLockOwner& seen, stLockOwner* owner)
{
    return TakeLock(path, &seen, owner);
}

DataSetLockResult CDataSetLock::TakeLock(const char* path, const stLockOwner* replace, stLockOwner* owner)
{
    Release();
    *owner = stLockOwner{};
    const std::string lockPath = DataSetLockPath(path);
    if (lockPath.empty()) return LOCK_UNAVAILABLE;
    if (auto it = g_held.find(lockPath); it != g_held.end()) {
        ++it->second.takes;
        m_lockPath = lockPath;
        return LOCK_TAKEN;
    }
    DataSetLockResult judged = LOCK_UNAVAILABLE;
    stLockOwner stale;   // the process of this host whose lock left behind was removed
    for (int attempt = 0; attempt < kJudgeAttempts; ++attempt) {
        const int fd = OpenLockFile(lockPath);
        if (fd < 0) {
            const int error = errno;
            // A lock file this program may not even read is somebody's: held, its owner unknown.
            if (error == EACCES && Exists(lockPath)) return LOCK_HELD;
            if (error != ENOENT) return error == ENAMETOOLONG ? LOCK_NAME_TOO_LONG : LOCK_UNAVAILABLE;
            const int own = PublishOwnLock(lockPath);
            if (own >= 0) {
                g_held[lockPath] = {own, 1};
                m_lockPath = lockPath;
                *owner = stale;
                return LOCK_TAKEN;
            }
            if (errno == EEXIST) continue;   // another program's lock came first
            return LOCK_UNAVAILABLE;
        }
        const bool systemLock = flock(fd, LOCK_EX | LOCK_NB) == 0;
        const int lockError = systemLock ? 0 : errno;
        if (!systemLock && lockError != EWOULDBLOCK && !NoSystemLocks(lockError)) {
            close(fd);
            return LOCK_UNAVAILABLE;
        }
        const stLockText named = ReadLockText(fd);
        // The file its owner removed or replaced while it was opened here is no lock: again.
        if (!SameInode(fd, lockPath)) {
            close(fd);
            continue;
        }
        if (lockError == EWOULDBLOCK) {
            // Held: by its owner, or by a program replacing a stale lock (whose
            // record still names the gone owner, or none) for a moment.
            *owner = named.owner;
            close(fd);
            judged = LOCK_HELD;
            if (!(named.valid && OwnerAlive(named)) && attempt < kSettleAttempts) {
                usleep(kSettleWaitUs);
                continue;
            }
            return LOCK_HELD;
        }
        // An empty file may be a lock its maker has not yet written (where the
        // file system has no links to publish it whole): it is judged again first.
        if (named.empty && attempt < kSettleAttempts) {
            close(fd);
            usleep(kSettleWaitUs);
            continue;
        }
        const bool replaced = replace && named.valid && named.owner.otherHost && SameOwner(named.owner, *replace);
        if (named.valid && !replaced && OwnerAlive(named)) {
            *owner = named.owner;
            owner->mayTakeOver = named.owner.otherHost;
            close(fd);
            return LOCK_HELD;
        }
        // Stale, or no lock record: it goes while this program holds it, and
        // this program's own lock is put in its place.
        if (unlink(lockPath.c_str()) != 0 && errno != ENOENT) {
            close(fd);
            return LOCK_UNAVAILABLE;
        }
        if (named.valid && !named.owner.otherHost && !OwnTake(named)) {
            stale = named.owner;
            stale.gone = true;
        }
        close(fd);
    }
    return judged;
}

void CDataSetLock::Release()
{
    if (m_lockPath.empty()) return;
    auto it = g_held.find(m_lockPath);
    if (it != g_held.end() && --it->second.takes == 0) {
        // Only the file this process holds goes, never one made since by another.
        if (SameInode(it->second.fd, m_lockPath)) unlink(m_lockPath.c_str());
        close(it->second.fd);
        g_held.erase(it);
    }
    m_lockPath.clear();
}
