#pragma once
// Time as the application reads it: milliseconds since start-up (the wrapping
// DWORD and the 64-bit forms), a microsecond counter, sleeping and the wall
// clock. All of it goes through one replaceable clock, so that a test can
// install a fake one whose Sleep only moves fake time. Safe from any thread.

#include "platform/base/Win32Types.h"

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual uint64_t NowMs() = 0;
    // Microseconds on the same scale (the performance counter).
    virtual uint64_t NowUs() { return NowMs() * 1000; }
    // Wall time: milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t UnixMs() = 0;
    virtual void Sleep(DWORD ms) = 0;
};

// Installs a clock, not owned: it must stay alive until replaced. Null or
// ResetClock puts the real clock back.
void SetClock(IClock* clock);
void ResetClock();

// Milliseconds since start-up; the DWORD forms wrap after 49.7 days.
DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD ms);
// A counter of QueryPerformanceFrequency (1,000,000) ticks per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Wall time in UTC and in the local time zone.
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
