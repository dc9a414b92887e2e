#include "app/WorkThreads.h"

#include "platform/kernel/SystemInfo.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace {

constexpr int64_t READ_EVERY_NS = 20'000'000;   // the runnable count is read again after 20 ms

int64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

bool FollowsLoad()
{
    static const bool follows = [] {
        const char* value = std::getenv("TERRAVA_THREADS_FOLLOW_LOAD");
        return !(value && std::strcmp(value, "0") == 0);
    }();
    return follows;
}

std::atomic<int> g_idle{0};
std::atomic<int64_t> g_readAt{0};

} // namespace

int IdleProcessors()
{
    if (!FollowsLoad()) return std::numeric_limits<int>::max();
    const int64_t now = NowNs();
    const int64_t readAt = g_readAt.load(std::memory_order_relaxed);
    int idle = g_idle.load(std::memory_order_relaxed);
    if (idle == 0 || now - readAt >= READ_EVERY_NS) {
        // The processors asked for along with the count (each ask is a system
        // call, and a run of short loops asks many times within the period).
        // The calling thread is one of the runnable tasks; the rest are others'.
        const int processors = std::max(1, omp_get_num_procs());
        const int runnable = GetRunnableTaskCount();
        idle = runnable > 0 ? std::clamp(processors - (runnable - 1), 1, processors) : processors;
        g_idle.store(idle, std::memory_order_relaxed);
        g_readAt.store(now, std::memory_order_relaxed);
    }
    return idle;
}
