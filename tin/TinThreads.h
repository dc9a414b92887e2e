#pragma once
// Threads of the passes over a TIN's lines: one below a million lines, where a
// pass takes milliseconds and waking a team, or waiting at the end of a pass for
// a thread that other work on the machine holds up, costs about as much as it
// saves; a few for the rest (the passes are bound by memory more than by
// arithmetic, and every further thread adds to that risk). The
// lines are cut into parts, a few more than threads, that the threads take as
// they come free; what a pass counts is kept by part, and parts combine in line
// order, so results never depend on the number of threads or on which thread
// took which part.

#include <omp.h>

#include <algorithm>
#include <cstdint>

constexpr int64_t TIN_PARALLEL_MIN_LINES = 1 << 20;   // fewer lines: one thread
constexpr int TIN_MAX_THREADS = 4;
// The search grid's passes are short and even: threads pay from far fewer lines.
constexpr int64_t TIN_GRID_PARALLEL_MIN_LINES = 1 << 16;
constexpr int TIN_PARTS_A_THREAD = 2;

// fromLines: the fewest lines taken on several threads.
inline int TinPassThreads(int64_t lineCount, int64_t fromLines = TIN_PARALLEL_MIN_LINES)
{
    return lineCount < fromLines ? 1 : std::clamp(omp_get_max_threads(), 1, TIN_MAX_THREADS);
}

inline int TinPassParts(int threads) { return threads > 1 ? threads * TIN_PARTS_A_THREAD : 1; }

// Lines first..last of 1..lineCount in part p of parts (consecutive stretches in
// part order; empty when first > last).
inline void TinPartLines(int p, int parts, int64_t lineCount, int64_t* first, int64_t* last)
{
    *first = 1 + lineCount * p / parts;
    *last = lineCount * (p + 1) / parts;
}
