// Lock files beside open data sets: taken with the system's lock held on them,
// judged stale by their owner's process, released with the last take.

#include "DataSetLock.h"

#include "FsInternal.h"
#include "SaveSet.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kLockSuffix[] = ".~lock";
constexpr size_t kLockMaxBytes = 4096;   // more is no lock file of ours
constexpr int kTakeAttempts = 3;         // a lock file that goes while it is taken is made again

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

// The owner lines of a lock file: host, process id, process stamp, user.
struct stLockText {
    stLockOwner owner;
    std::string stamp;
};

stLockText ParseLockText(const std::string& text)
{
    stLockText out;
    std::string lines[4];
    size_t at = 0;
    for (std::string& line : lines) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        line = text.substr(at, end - at);
        at = end + 1;
    }
    // A file cut short (its owner writing it) says nothing yet.
    if (lines[1].empty()) return out;
    out.owner.host = lines[0];
    out.owner.pid = std::atol(lines[1].c_str());   // not file data: the pid our own lock writer put there
    out.stamp = lines[2];
    out.owner.user = lines[3];
    return out;
}

stLockText ReadLockText(int fd)
{
    std::string text(kLockMaxBytes, '\0');
    const ssize_t n = pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return ParseLockText(text);
}

// The owner a lock file names still has it: a process of this host that runs
// (and, where its start was noted, is the same process), or any of another host.
bool OwnerAlive(const stLockText& named)
{
    if (named.owner.host != HostName()) return true;
    if (named.owner.pid <= 0) return false;
    if (named.owner.pid == getpid()) return false;   // ours, from a take this process gave up
    const std::string now = fsdetail::ProcessStamp(named.owner.pid);
    if (!named.stamp.empty() && !now.empty()) return now == named.stamp;
    return kill(static_cast<pid_t>(named.owner.pid), 0) == 0 || errno == EPERM;
}

bool SameInode(int fd, const std::string& path)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteOwnText(int fd)
{
    const std::string stamp = fsdetail::ProcessStamp(getpid());
    const std::string text = HostName() + "\n" + std::to_string(getpid()) + "\n" + stamp + "\n" + UserName() + "\n";
    return ftruncate(fd, 0) == 0 && fsdetail::WriteAll(fd, text.data(), text.size(), 0) == text.size();
}

} // namespace

std::string DataSetLockPath(const char* path)
{
    const std::string target = SaveTargetPath(path);
    return target.empty() ? target : target + kLockSuffix;
}

stLockOwner ReadLockOwner(const std::string& lockPath)
{
    const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    const stLockText named = ReadLockText(fd);
    close(fd);
    return named.owner;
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

DataSetLockResult CDataSetLock::Take(const char* path, stLockOwner* owner)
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
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        const int fd = fsdetail::OpenRegular(lockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return LOCK_UNAVAILABLE;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                *owner = ReadLockText(fd).owner;
                close(fd);
                return LOCK_HELD;
            }
            // Without the system's locks the owner's process alone decides.
            if (error != ENOLCK && error != EOPNOTSUPP && error != EINVAL) {
                close(fd);
                return LOCK_UNAVAILABLE;
            }
        }
        // The file its owner removed while it was opened here is no lock: again.
        if (!SameInode(fd, lockPath)) {
            close(fd);
            continue;
        }
        const stLockText named = ReadLockText(fd);
        if (!named.owner.host.empty() && OwnerAlive(named)) {
            *owner = named.owner;
            close(fd);
            return LOCK_HELD;
        }
        if (!WriteOwnText(fd)) {
            unlink(lockPath.c_str());
            close(fd);
            return LOCK_UNAVAILABLE;
        }
        g_held[lockPath] = {fd, 1};
        m_lockPath = lockPath;
        return LOCK_TAKEN;
    }
    return LOCK_UNAVAILABLE;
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
