#pragma once
// Switches for tests only: forced failures of the memory services, a fake
// clock, and a stand-in that records programs instead of starting them.
// Application code never includes this header.

#include "Clock.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The next n calls of GlobalAlloc and GlobalReAlloc (GMEM_MODIFY aside) fail
// with ERROR_NOT_ENOUGH_MEMORY; 0 ends the failures.
void FailNextGlobalAllocations(int n);
// The next n commits of VirtualAlloc fail with ERROR_NOT_ENOUGH_MEMORY.
void FailNextVirtualCommits(int n);

// A clock that moves only when told: Sleep advances it at once. Wall time is
// unixStartMs plus the fake time that has passed.
class FakeClock : public IClock {
public:
    static constexpr int64_t Y2000_UTC_MS = 946684800000;   // 2000-01-01 00:00 UTC
    explicit FakeClock(uint64_t startMs = 0, int64_t unixStartMs = Y2000_UTC_MS)
        : m_start(startMs), m_ms(startMs), m_unixStart(unixStartMs) {}
    uint64_t NowMs() override { return m_ms.load(); }
    int64_t UnixMs() override { return m_unixStart + static_cast<int64_t>(m_ms.load() - m_start); }
    void Sleep(DWORD ms) override { Advance(ms); }
    void Advance(uint64_t ms) { m_ms += ms; }

private:
    const uint64_t m_start;
    std::atomic<uint64_t> m_ms;
    const int64_t m_unixStart;
};

// What ShellExecute or WinExec would start, all text UTF-8.
struct LaunchRecord {
    std::string verb;                // "open" or "explore"; "" from WinExec
    std::string program;             // full path, or "xdg-open" for documents and folders
    std::vector<std::string> argv;   // argv[0] is the program
    std::string directory;           // working folder; "" keeps the caller's
    int show = 0;
};
// Called instead of starting anything, once the program or document has been
// found and checked; false fails the launch as a missing program (SE_ERR_FNF)
// or a missing opener (SE_ERR_NOASSOC) would. An empty function starts real
// processes again.
using ProcessLauncher = std::function<bool(const LaunchRecord&)>;
void SetProcessLauncherForTesting(ProcessLauncher launcher);
