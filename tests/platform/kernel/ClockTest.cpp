// The replaceable clock: a fake clock drives the tick counters, the counter and
// the wall time, and its Sleep moves time without waiting; the real clock comes
// back after a reset. No window.

#include "platform/kernel/Clock.h"
#include "platform/kernel/TestSwitches.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { ResetClock(); }
};

} // namespace

TEST_F(ClockTest, FakeClockDrivesTicksAndSleepAndWraps)
{
    FakeClock fake(0xFFFFFFF0ull);
    SetClock(&fake);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    Sleep(0x20);   // returns at once, 32 fake ms later
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(GetTickCount64(), 0x100000010ull);

    LARGE_INTEGER freq {}, before {}, after {};
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    QueryPerformanceCounter(&before);
    fake.Advance(110);
    QueryPerformanceCounter(&after);
    EXPECT_EQ((after.QuadPart - before.QuadPart) * 1000 / freq.QuadPart, 110);
}

TEST_F(ClockTest, FakeWallTimeFollowsFakeTicks)
{
    FakeClock fake(5000, FakeClock::Y2000_UTC_MS);   // Saturday 2000-01-01 00:00 UTC
    SetClock(&fake);
    Sleep(((25 * 60 + 1) * 60 + 1) * 1000 + 1);   // one day, 1 h 1 min 1.001 s
    SYSTEMTIME t {};
    GetSystemTime(&t);
    EXPECT_EQ(t.wYear, 2000);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 2);
    EXPECT_EQ(t.wDayOfWeek, 0);   // Sunday
    EXPECT_EQ(t.wHour, 1);
    EXPECT_EQ(t.wMinute, 1);
    EXPECT_EQ(t.wSecond, 1);
    EXPECT_EQ(t.wMilliseconds, 1);
}

TEST_F(ClockTest, ReadsFromOtherThreadsSeeTheFakeClock)
{
    FakeClock fake(1000);
    SetClock(&fake);
    std::thread mover([&] {
        for (int i = 0; i < 1000; ++i) fake.Advance(1);
    });
    DWORD last = timeGetTime();
    for (int i = 0; i < 1000; ++i) {
        const DWORD now = timeGetTime();
        EXPECT_GE(now, last);
        last = now;
    }
    mover.join();
    EXPECT_EQ(timeGetTime(), 2000u);
}

TEST_F(ClockTest, ResetBringsBackTheRealClock)
{
    FakeClock fake(7);
    SetClock(&fake);
    ResetClock();
    const ULONGLONG start = GetTickCount64();
    EXPECT_GT(start, 7u);
    Sleep(20);
    EXPECT_GE(GetTickCount64() - start, 20u);   // a real sleep lasts at least as asked
    SYSTEMTIME t {};
    GetLocalTime(&t);
    EXPECT_GE(t.wYear, 2024);
}
