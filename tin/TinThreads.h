#pragma once
// Threads of the passes over a TIN's lines: one for small TINs, where starting a
// team costs more than it saves, and few for the rest: the passes are bound by
// memory more than by arithmetic, and on a machine busy with other work every
// further thread adds the risk that a pass waits for one that is held up. The
// lines are cut into parts, a few more than threads, that the threads take as
// they come free; what a pass counts is kept by part, and parts combine in line
// order, so results never depend on the number of threads or on which thread
// took which part.

#include <omp.h>

#include <algorithm>
#include <cstdint>

constexpr int64_t TIN_PARALLEL_MIN_LINES = 1 << 16;   // fewer lines: one thread
constexpr int64_t TIN_FULL_TEAM_LINES = 1 << 20;       // fewer lines: two threads
constexpr int TIN_MAX_THREADS = 4;
constexpr int TIN_PARTS_A_THREAD = 2;

inline int TinPassThreads(int64_t lineCount)
{
    if (lineCount < TIN_PARALLEL_MIN_LINES) return 1;
    return std::clamp(omp_get_max_threads(), 1, lineCount < TIN_FULL_TEAM_LINES ? 2 : TIN_MAX_THREADS);
}

inline int TinPassParts(int threads) { return threads > 1 ? threads * TIN_PARTS_A_THREAD : 1; }

// Lines first..last of 1..lineCount in part p of parts (consecutive stretches in
// part order; empty when first > last).
inline void TinPartLines(int p, int parts, int64_t lineCount, int64_t* first, int64_t* last)
{
    *first = 1 + lineCount * p / parts;
    *last = lineCount * (p + 1) / parts;
}
