#pragma once
// What the benchmarks share: a monotonic clock for their own timings, the
// process's memory figures, and the terrain they draw and pick on: a jittered
// side x side grid of points 1 m apart (rolling heights, millimetre coordinates)
// inside a square outline, with the TIN CalcTin makes of them, made in the
// document's global arrays.

#include <cstddef>
#include <string>

constexpr int BENCH_TERRAIN_SIDE = 1000;   // points per side

namespace benchmark {
class State;
}

// OpenMP's thread count for a benchmark's scope (0: every processor the process
// may use), printed with its figures as "threads" (or the counter named); the
// count before comes back at the end of the scope.
class CBenchThreads {
public:
    CBenchThreads(benchmark::State& state, int threads, const char* counter = "threads");
    ~CBenchThreads();
    CBenchThreads(const CBenchThreads&) = delete;
    CBenchThreads& operator=(const CBenchThreads&) = delete;
    int Count() const { return m_count; }

private:
    int m_before;
    int m_count;
};

// A fresh private folder for the files a benchmark writes, made once per process.
std::string BenchTempFolder();
// Seconds on the monotonic clock.
double BenchNow();
// Seconds of processor time the calling thread has used: on a machine loaded by
// other work, what a one-thread loop costs apart from the time it waits for a core.
double BenchThreadCpuNow();
// A "kB" field of /proc/self/status (e.g. "VmHWM:" for the peak resident
// memory), 0 when it cannot be read.
long BenchStatusKiB(const char* field);
// Bytes per second of the first write into fresh moveable memory of this size
// (page faults included): what filling a new point array costs at best.
double BenchFreshFillRate(size_t bytes);
// Fills the document's arrays with a terrain of side x side points and its TIN;
// false when the TIN could not be made. shuffled: the grid's points in random
// order (as a point cloud brings them; the four outline corners first either way).
bool LoadBenchTerrain(int side, bool shuffled = false);
// Fills the document's arrays with the 1000 x 1000 terrain and its TIN, its points
// in grid order or shuffled, when they do not hold it in that order already; false
// when the TIN could not be made.
bool MakeBenchTerrain(bool shuffled = false);
// Writes the terrain as a data set (".RND" with its ".TRI" and ".BND") to path;
// false when a file could not be written.
bool WriteBenchTerrain(const std::string& path);

// A render target of width x height with the loaded terrain in plan, whole on the
// screen, coloured by elevation with shading; points and TIN lines hidden.
void SetUpBenchPlanView(int width, int height);
