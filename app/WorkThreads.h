#pragma once
// How many OpenMP threads a piece of work takes. Starting a team and waiting for
// its last thread cost tens of microseconds on a quiet machine and whole time
// slices on a busy one, where a thread may wait for a core: a loop takes another
// thread only for each further share of work that is worth that. Idle threads
// sleep (ThreadWaits.cpp), so a team takes no time from other work between loops.

#include <omp.h>

#include <algorithm>
#include <cstdint>

// Processors that the other runnable work on the machine leaves to this process
// at this moment, at least 1 (read at most every few milliseconds). On a busy
// machine further threads only wait for a core and slow the work down. With
// TERRAVA_THREADS_FOLLOW_LOAD=0 in the environment (the tests, which set their
// thread counts to compare them) the load sets no limit.
int IdleProcessors();

// Threads for work of `work` units when each thread should have at least `share`
// of them: 1 below two shares, at most `most` (0: no limit of its own), never
// more than OpenMP offers nor than `idle` processors.
inline int WorkThreads(int64_t work, int64_t share, int most = 0, int idle = IdleProcessors())
{
    const int offered = std::max(1, std::min(omp_get_max_threads(), idle));
    const int limit = most > 0 ? std::min(most, offered) : offered;
    const int64_t shares = share > 0 ? work / share : limit;
    return static_cast<int>(std::clamp<int64_t>(shares, 1, limit));
}
