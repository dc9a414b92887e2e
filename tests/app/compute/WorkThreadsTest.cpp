// OpenMP threads: idle ones sleep in every program (the wait policy the runtime
// takes when the process starts), and work takes further threads only by whole
// shares. The policy is read by starting this test program again, which carries
// the same start-up object as the programs, and asking the runtime to show it.

#include "app/WorkThreads.h"
#include "platform/kernel/SystemInfo.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

std::string ThisProgram()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// What the program prints to both streams when started by the shell command
// prefix (environment changes) with no test to run.
std::string StartedOutput(const std::string& prefix)
{
    const std::string command = prefix + " OMP_DISPLAY_ENV=verbose '" + ThisProgram() + "' --gtest_filter=None 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof(buf), p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace

TEST(WorkThreads, IdleThreadsSleepUnlessTheEnvironmentNamesAPolicy)
{
#ifdef TERRAVA_TSAN
    GTEST_SKIP() << "the race build runs LLVM's OpenMP runtime, which shows its settings otherwise";
#endif
    ASSERT_FALSE(ThisProgram().empty());
    struct Case {
        const char* name;
        const char* environment;
        const char* shown;
    };
    const Case cases[] = {
        {"no policy named: no spinning", "env -u OMP_WAIT_POLICY", "GOMP_SPINCOUNT = '0'"},
        {"a named policy is kept", "env OMP_WAIT_POLICY=active", "OMP_WAIT_POLICY = 'ACTIVE'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = StartedOutput(c.environment);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

TEST(WorkThreads, FurtherThreadsOnlyForWholeShares)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(8);
    struct Case {
        const char* name;
        int64_t work, share;
        int most, idle, threads;
    };
    const int free = 1 << 20;
    const Case cases[] = {
        {"less than two shares", 1999, 1000, 0, free, 1},
        {"two shares", 2000, 1000, 0, free, 2},
        {"no work", 0, 1000, 0, free, 1},
        {"more shares than threads offered", 1000000, 1000, 0, free, 8},
        {"its own limit", 1000000, 1000, 4, free, 4},
        {"a limit above what is offered", 1000000, 1000, 16, free, 8},
        {"a busy machine leaves three processors", 1000000, 1000, 0, 3, 3},
        {"a machine busy on every processor", 1000000, 1000, 0, 1, 1},
        {"the work's own limit below the idle processors", 1000000, 1000, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkThreads(c.work, c.share, c.most, c.idle), c.threads);
    }
    omp_set_num_threads(before);
}

TEST(WorkThreads, RunnableTasksCountThreadsThatWantACore)
{
    // Two spinning threads and this one are runnable all the time.
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < 2; ++i)
        spinners.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    int most = 0;
    for (int i = 0; i < 20; ++i) most = std::max(most, GetRunnableTaskCount());
    stop = true;
    for (std::thread& t : spinners) t.join();
    EXPECT_GE(most, 3);
}
