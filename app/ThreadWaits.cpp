// Idle OpenMP threads sleep instead of spinning, in every program, test and
// benchmark this object is linked into.
//
// A thread that waits for work (between two parallel loops, or at the end of one
// for the slowest of its team) spins for a while by default. On a machine busy
// with other programs those spins take the cores the working threads need, so a
// loop on several threads can take several times as long as on one. Sleeping
// waits ("passive") cost a wake-up of some microseconds per parallel loop instead.
//
// The runtime reads OMP_WAIT_POLICY once, while the libraries are initialised,
// from the environment the process was started with (the C library sets it
// back before the runtime looks, so changing it in the process is too late).
// So when the environment names no policy, the program starts itself again at
// once, with the passive policy added: from an entry of the pre-initialisation
// array, before any library has run code. A policy the environment names is
// kept, and so is the process when it cannot start itself (it then runs with
// the default policy). Under valgrind the program is never started again: the
// tool would not follow it.

#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* POLICY_KEY = "OMP_WAIT_POLICY=";
constexpr int MOST_ENTRIES = 4096;   // a larger environment keeps the default policy

char s_passive[] = "OMP_WAIT_POLICY=passive";
char* s_environment[MOST_ENTRIES + 2];

bool UnderValgrind(const char* entry)
{
    return std::strncmp(entry, "LD_PRELOAD=", 11) == 0 && std::strstr(entry, "vgpreload") != nullptr;
}

void SleepingWaits(int, char** argv, char** envp)
{
    int n = 0;
    for (; envp && envp[n]; ++n) {
        if (n == MOST_ENTRIES || std::strncmp(envp[n], POLICY_KEY, std::strlen(POLICY_KEY)) == 0 ||
            UnderValgrind(envp[n]))
            return;
        s_environment[n] = envp[n];
    }
    s_environment[n] = s_passive;
    s_environment[n + 1] = nullptr;
    execve("/proc/self/exe", argv, s_environment);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const s_sleepingWaits)(int, char**, char**) = SleepingWaits;
