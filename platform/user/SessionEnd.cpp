#include "platform/user/SessionEnd.h"

#include "platform/user/WinUser.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGQUIT is left as it is: it asks for a core dump of the program as it is
// at that moment, which an orderly end would not give.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t s_writeFd = -1;
int s_readFd = -1;
HWND s_window = nullptr;
UINT s_message = 0;
struct sigaction s_before[sizeof(kSignals) / sizeof(kSignals[0])];

// Only what a signal handler may do: one write, errno kept for the code it interrupted.
void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (s_writeFd >= 0) (void)!write(s_writeFd, &number, 1);
    errno = saved;
}

} // namespace

bool WatchSessionEnd(HWND hwnd, UINT msg)
{
    StopWatchingSessionEnd();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (!WatchReadable(hwnd, fds[0], msg)) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    s_readFd = fds[0];
    s_writeFd = fds[1];
    s_window = hwnd;
    s_message = msg;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
        sigaction(kSignals[i], nullptr, &s_before[i]);
        // One the program was started with ignored (SIGHUP under nohup, SIGINT
        // for a job in the background) stays ignored, as whoever started it asked.
        const bool ignored = !(s_before[i].sa_flags & SA_SIGINFO) && s_before[i].sa_handler == SIG_IGN;
        if (!ignored) sigaction(kSignals[i], &action, nullptr);
    }
    return true;
}

int TakeSessionEndSignal()
{
    if (s_readFd < 0) return 0;
    int signal = 0;
    unsigned char bytes[16];
    ssize_t n;
    while ((n = read(s_readFd, bytes, sizeof(bytes))) > 0) signal = bytes[n - 1];
    WatchReadable(s_window, s_readFd, s_message);
    return signal;
}

void StopWatchingSessionEnd()
{
    if (s_readFd < 0) return;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) sigaction(kSignals[i], &s_before[i], nullptr);
    WatchReadable(s_window, s_readFd, 0);
    const int writeFd = s_writeFd;
    s_writeFd = -1;
    close(writeFd);
    close(s_readFd);
    s_readFd = -1;
    s_window = nullptr;
    s_message = 0;
}
