// The folder watch over inotify; see FolderWatch.h.

#include "platform/fs/FolderWatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A file put in place: written and closed (in place), renamed or moved in
// (a whole-file save), or made (a hard link, or a file still to be written).
constexpr uint32_t PUT_IN_PLACE = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;
constexpr size_t EVENT_BUFFER_BYTES = 16 * 1024;

} // namespace

CFolderWatch::~CFolderWatch() { Stop(); }

bool CFolderWatch::Start(const std::string& nativeFolder)
{
    Stop();
    if (nativeFolder.empty()) return false;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    if (inotify_add_watch(fd, nativeFolder.c_str(), PUT_IN_PLACE | IN_ONLYDIR) < 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_folder = nativeFolder;
    return true;
}

void CFolderWatch::Stop()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

bool CFolderWatch::Drain()
{
    if (m_fd < 0) return false;
    alignas(inotify_event) char buffer[EVENT_BUFFER_BYTES];
    bool came = false;
    for (;;) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            came = true;
            continue;
        }
        // An overflow of the system's queue is an event too; EAGAIN: all read.
        if (n < 0 && errno == EINTR) continue;
        return came;
    }
}
