/*
 * Carries one 32-bit number each way between two programs of the same user over a Unix stream
 * socket. On the owner's side Listen binds the socket, NextRequest collects connections and their
 * bytes in m_pending and hands out a complete request with its descriptor, and Reply answers on
 * that descriptor and closes it. On the partner's side SendRequest connects and writes, ReadAnswer
 * waits, and Request does both and closes. Both sides build the address with SocketPath, so they
 * meet only when their environment leads to the same folder.
 */
#include "platform/fs/LocalChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t MAX_PENDING = 8;   // connections waiting for their request at once

// lstat does not follow links, so a symbolic link is refused even when it points to a private
// folder. No group or other bit may be set: 0700 passes, while 0750 leaves 050 and fails.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string PrivateFolder()
{
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && IsPrivateFolder(run)) return run;
    const char* t = std::getenv("TMPDIR");
    std::string folder = std::string(t && *t ? t : "/tmp") + "/terrava-" + std::to_string(geteuid());
    // An existing folder is fine, since an earlier run or the partner may have made it. As others
    // can create names in a shared /tmp, its owner and mode are still checked below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return IsPrivateFolder(folder) ? folder : "";
}

bool FillAddress(const std::string& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // A path that fills sun_path is refused, so at least one zero byte from the memset always ends
    // the string.
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.data(), path.size());
    return true;
}

// The kernel supplies these credentials, so the check does not depend on anything the peer sends.
bool PeerIsUs(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// The shifts work on the unsigned value, so negative numbers are well defined: -2 is sent as FE FF
// FF FF on every machine.
void PutLe32(uint8_t* b, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetLe32(const uint8_t* b)
{
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The descriptor returned is blocking and belongs to the caller. Listen also uses this as a probe
// for a running owner.
int ConnectTo(const char* name)
{
    sockaddr_un addr;
    if (!FillAddress(CLocalChannel::SocketPath(name), &addr)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CLocalChannel::~CLocalChannel() { Close(); }

std::string CLocalChannel::SocketPath(const char* name)
{
    const std::string folder = PrivateFolder();
    return folder.empty() ? "" : folder + "/" + name;
}

bool CLocalChannel::Listen(const char* name)
{
    // The old socket is given up first, so a Listen that fails leaves the channel closed, not on
    // its former name.
    Close();
    const std::string path = SocketPath(name);
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return false;
    // A socket that still answers belongs to a running program.
    if (const int probe = ConnectTo(name); probe >= 0) {
        // The probe sends nothing; the running owner sees it end without a request and drops it in
        // NextRequest.
        close(probe);
        return false;
    }
    // bind fails when the path exists, even if no program listens there any more. The removal must
    // come after the probe, or it would cut off a running owner.
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The socket file gets its mode at bind, so the mask keeps it private from the first moment.
    // The mask belongs to the whole process and is put back at once.
    const mode_t old = umask(077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(old);
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
        close(fd);
        if (bound) unlink(path.c_str());
        return false;
    }
    m_listen = fd;
    m_path = path;
    return true;
}

// Connections already handed out by NextRequest are no longer in m_pending; they stay open until
// Reply. Calling this twice is harmless, as m_listen is -1 after the first time.
void CLocalChannel::Close()
{
    for (const Pending& p : m_pending) close(p.fd);
    m_pending.clear();
    if (m_listen >= 0) {
        close(m_listen);
        unlink(m_path.c_str());
    }
    m_listen = -1;
    m_path.clear();
}

bool CLocalChannel::NextRequest(int* connection, int32_t* request)
{
    if (m_listen < 0) return false;
    // Once MAX_PENDING connections wait, further ones stay in the system's queue until a place is
    // free.
    while (m_pending.size() < MAX_PENDING) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (!PeerIsUs(fd)) {
            close(fd);
            continue;
        }
        m_pending.push_back({fd, {}, 0});
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
        Pending& p = m_pending[i];
        // Only the missing bytes are asked for: with 3 of 4 present, one more is read.
        const ssize_t got = recv(p.fd, p.bytes + p.have, sizeof p.bytes - static_cast<size_t>(p.have), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            close(p.fd);   // the partner went away before its request was complete
            // The next element moves into place i, so i steps back for the loop to visit it. At 0
            // the unsigned i wraps round and ++i brings it back to 0.
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        if (got > 0) p.have += static_cast<int>(got);
        if (p.have == static_cast<int>(sizeof p.bytes)) {
            *connection = p.fd;
            *request = GetLe32(p.bytes);
            // p refers into the vector, so its values are copied out before the erase. The
            // descriptor is not closed: it now belongs to the caller, who ends it with Reply.
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

std::vector<int> CLocalChannel::Descriptors() const
{
    std::vector<int> fds;
    if (m_listen < 0) return fds;
    // With the list full, the listening socket would stay readable without NextRequest accepting
    // anything, and a waiting owner would wake again and again.
    if (m_pending.size() < MAX_PENDING) fds.push_back(m_listen);
    for (const Pending& p : m_pending) fds.push_back(p.fd);
    return fds;
}

void CLocalChannel::Reply(int connection, int32_t answer)
{
    if (connection < 0) return;
    uint8_t b[4];
    PutLe32(b, answer);
    (void)send(connection, b, sizeof b, MSG_NOSIGNAL | MSG_DONTWAIT);
    // The connection is closed whether or not the answer went out; MSG_NOSIGNAL keeps a vanished
    // partner from raising SIGPIPE.
    close(connection);
}

int CLocalChannel::SendRequest(const char* name, int32_t request)
{
    const int fd = ConnectTo(name);
    if (fd < 0) return -1;
    uint8_t b[4];
    PutLe32(b, request);
    if (send(fd, b, sizeof b, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof b)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Fails on a timeout or when the owner closes early, and then leaves *answer untouched. The
// connection stays open for the caller to close.
bool CLocalChannel::ReadAnswer(int connection, int32_t* answer, int timeoutMs)
{
    uint8_t b[4];
    size_t have = 0;
    while (have < sizeof b) {
        pollfd pfd{connection, POLLIN, 0};
        if (poll(&pfd, 1, timeoutMs) <= 0) return false;
        const ssize_t got = recv(connection, b + have, sizeof b - have, 0);
        if (got <= 0) return false;
        have += static_cast<size_t>(got);
    }
    *answer = GetLe32(b);
    return true;
}

bool CLocalChannel::Request(const char* name, int32_t request, int32_t* answer, int timeoutMs)
{
    const int fd = SendRequest(name, request);
    if (fd < 0) return false;
    const bool ok = ReadAnswer(fd, answer, timeoutMs);
    close(fd);
    return ok;
}
