/*
 * Serves the Windows time calls from whichever clock is currently installed. Each call fetches the
 * clock through one atomic pointer, so a replacement takes effect at the next call. Ticks and the
 * performance counter come from the monotonic scale, while calendar time takes UnixMs and breaks
 * it into SYSTEMTIME fields.
 */
#include "Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace {

constexpr LONGLONG PERFORMANCE_FREQUENCY = 1000000;   // microseconds

class RealClock : public IClock {
public:
    uint64_t NowMs() override { return NowUs() / 1000; }
    // The monotonic clock is not moved when the wall time is set, so measured intervals stay valid
    // across such a change.
    uint64_t NowUs() override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
    }
    int64_t UnixMs() override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    void Sleep(DWORD ms) override
    {
        if (ms == 0) {
            sched_yield();
            return;
        }
        // 2500 ms becomes 2 s and 500,000,000 ns; tv_nsec must stay below one second or nanosleep
        // rejects it.
        timespec left {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
        // A signal ends nanosleep early with the unslept time in left, so the loop sleeps only the
        // remainder.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};

RealClock g_realClock;
std::atomic<IClock*> g_clock{&g_realClock};

IClock& Now() { return *g_clock.load(std::memory_order_acquire); }

void ToSystemTime(const tm& t, int ms, SYSTEMTIME* out)
{
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms);
}

// Wall time through gmtime_r or localtime_r.
void WallTime(SYSTEMTIME* out, tm* (*convert)(const time_t*, tm*))
{
    if (!out) return;
    const int64_t unixMs = Now().UnixMs();
    int64_t secs = unixMs / 1000, ms = unixMs % 1000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1
    // ms, which becomes -1 s and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --secs;
    }
    const time_t t = static_cast<time_t>(secs);
    tm parts {};
    convert(&t, &parts);
    ToSystemTime(parts, static_cast<int>(ms), out);
}

} // namespace

// The release store pairs with the acquire load in Now, so a thread that sees the new pointer also
// sees the clock object fully built.
void SetClock(IClock* clock) { g_clock.store(clock ? clock : &g_realClock, std::memory_order_release); }

void ResetClock() { SetClock(nullptr); }

// ---- Ticks ------------------------------------------------------------------

DWORD timeGetTime() { return static_cast<DWORD>(Now().NowMs()); }

DWORD GetTickCount() { return timeGetTime(); }

ULONGLONG GetTickCount64() { return Now().NowMs(); }

void Sleep(DWORD ms) { Now().Sleep(ms); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!counter) return FALSE;
    counter->QuadPart = static_cast<LONGLONG>(Now().NowUs());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return FALSE;
    frequency->QuadPart = PERFORMANCE_FREQUENCY;
    return TRUE;
}

// ---- Wall time --------------------------------------------------------------

void GetSystemTime(SYSTEMTIME* time) { WallTime(time, gmtime_r); }

void GetLocalTime(SYSTEMTIME* time) { WallTime(time, localtime_r); }
