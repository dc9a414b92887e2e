// MulDiv's rounding and overflow rules, and interlocked counters shared by
// threads. Pure functions; no window.

#include "platform/kernel/Arithmetic.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

// Checks integer scaling against a table of cases, then lets four threads hammer one counter. The
// scaling rounds to nearest, so 10 * 3 / 4 = 7.5 gives 8, and returns -1 both for a zero divisor
// and for a result that does not fit an int. The counter test is exact only after the threads are
// joined.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndReportsOverflow)
{
    struct Case {
        const char* name;
        int a, b, c, result;
    };
    const Case cases[] = {
        {"exact", 6, 4, 3, 8},
        {"half up", 10, 3, 4, 8},                 // 7.5
        {"below half", 10, 1, 3, 3},              // 3.33
        {"negative half", -10, 3, 4, -8},         // -7.5
        {"negative divisor", 5, 5, -2, -13},      // -12.5
        {"both negative", -5, 5, -2, 13},
        {"64-bit product", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {"dpi scaling", 9, 96, 72, 12},
        {"divide by zero", 1, 1, 0, -1},
        {"result too large", INT_MAX, 2, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result);
    }
}

TEST(Interlocked, CountsFromManyThreadsWithoutLosingUpdates)
{
    constexpr int THREADS = 4, ROUNDS = 20000;
    volatile LONG counter = 0;
    std::vector<std::thread> threads;
    std::vector<DWORD> ids(THREADS);
    for (int t = 0; t < THREADS; ++t) {
        // The index t is captured by value, because the loop changes it while earlier threads are
        // still running.
        threads.emplace_back([&, t] {
            ids[t] = GetCurrentThreadId();
            for (int i = 0; i < ROUNDS; ++i) {
                // One round adds 1 + 2 - 1 = 2, so 4 threads of 20000 rounds end at 160000; a lost
                // update would show as another total.
                InterlockedIncrement(&counter);
                InterlockedExchangeAdd(&counter, 2);
                InterlockedDecrement(&counter);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 2 * THREADS * ROUNDS);
    // The set drops duplicates, so its size is 4 only when the ids all differ.
    EXPECT_EQ(std::set<DWORD>(ids.begin(), ids.end()).size(), size_t{THREADS});

    EXPECT_EQ(InterlockedCompareExchange(&counter, 5, 0), 2 * THREADS * ROUNDS);   // no match: kept
    EXPECT_EQ(InterlockedExchange(&counter, 0), 2 * THREADS * ROUNDS);
    EXPECT_EQ(InterlockedCompareExchange(&counter, 5, 0), 0);
    EXPECT_EQ(counter, 5);
}
