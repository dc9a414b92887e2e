/*
 * Builds a repeatable terrain in the document's global arrays and gives benchmarks the clocks,
 * memory figures and thread control they measure with. LoadBenchTerrain generates the points,
 * outline and TIN, MakeBenchTerrain caches its result, and WriteBenchTerrain saves that terrain as
 * a data set. SetUpBenchPlanView takes its extents from those same arrays, so a terrain has to be
 * loaded before it is called.
 */
#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "contour/ElevColorParams.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/fs/SaveSet.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/ElevColorTable.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tin/Tin.h"
#include "viewer/SilentRun.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <random>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// The two waves add at most 12 + 3 to the base of 30, so heights stay between 15 and 45.
double Height(double X, double Y)
{
    return 30.0 + 12.0 * std::sin(X / 110.0) * std::cos(Y / 80.0) + 3.0 * std::sin(X / 9.0 + Y / 13.0);
}

} // namespace

namespace {

double ClockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

std::string BenchTempFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/terrava-bench-XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
        // pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            // Never fall back on the shared folder: benchmarks remove their folder at exit.
            std::fprintf(stderr, "cannot make a benchmark folder from %s\n", pattern.c_str());
            std::exit(1);
        }
        return std::string(buf.data());
    }();
    return folder;
}

CBenchThreads::CBenchThreads(benchmark::State& state, int threads, const char* counter)
    : m_before(omp_get_max_threads()), m_count(threads > 0 ? threads : omp_get_num_procs())
{
    // m_before was read in the initialiser list, ahead of this call; otherwise the destructor
    // would restore the benchmark's own count.
    omp_set_num_threads(m_count);
    state.counters[counter] = m_count;
}

CBenchThreads::~CBenchThreads() { omp_set_num_threads(m_before); }

double BenchNow() { return ClockSeconds(CLOCK_MONOTONIC); }

double BenchThreadCpuNow() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

bool LoadBenchTerrain(int side, bool shuffled)
{
    const int SIDE = side;
    const int32_t count = 4 + SIDE * SIDE;
    FreeDocumentArrays();
    g_RndCapacity = count + 2;
    // A planar triangulation of n points has fewer than 3n edges, so four lines per point leave
    // room to spare.
    g_TriLineCapacity = 4 * count;
    InitDocumentData();
    // The fixed seeds here and in the shuffle give each run of the same build the same terrain.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const double corners[4][2] = {{0, 0}, {0, 1.0 * SIDE}, {1.0 * SIDE, 1.0 * SIDE}, {1.0 * SIDE, 0}};
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        if (k <= 4) {
            p.X = corners[k - 1][0];
            p.Y = corners[k - 1][1];
            p.state = RND_STATE_OUTLINE;
        } else {
            // Points from 5 on fill the grid row by row: with SIDE 1000, k = 1005 gives i = 1, j =
            // 0. Jitter of 0.3 about the cell centre keeps a point 0.2 inside its cell, so it
            // cannot touch the outline or coincide with a neighbour.
            const int i = (k - 5) / SIDE, j = (k - 5) % SIDE;
            p.X = i + 0.5 + jitter(rng);
            p.Y = j + 0.5 + jitter(rng);
        }
        // Millimetres, as a survey file holds them: what is written reads back the same.
        p.X = std::round(p.X * 1000.0) / 1000.0;
        p.Y = std::round(p.Y * 1000.0) / 1000.0;
        // The height is taken at the rounded X and Y, so Z belongs to the coordinates actually
        // stored.
        p.Z = std::round(Height(p.X, p.Y) * 1000.0) / 1000.0;
        std::snprintf(p.name, sizeof(p.name), "P%d", k);
    }
    // Shuffling starts at index 5 because the outline list below refers to the corners as points 1
    // to 4. Names move with their points, so "P7" may no longer be at index 7.
    if (shuffled) std::shuffle(g_RndPoints + 5, g_RndPoints + count + 1, std::mt19937(11));
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_RndValid = -1;
    // Entry 0 holds the corner count, entries 1 to 4 the point numbers, and entry 5 repeats the
    // first to close the ring.
    g_BndList[0] = 4;
    for (int32_t i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[5] = 1;
    OrientPolygonCcw(g_BndList);
    MarkPointsOutsideOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    g_SilentRun = 1;
    CalcTin();
    g_SilentRun = 0;
    g_TriEditMode = 0;
    SetElevationRangeAndContourDefaults();
    return g_TriValid != 0;
}

bool MakeBenchTerrain(bool shuffled)
{
    // -1 matches neither order, so the first call always builds. A failed build is remembered too:
    // asking again for the same order returns false without another attempt.
    static int order = -1;
    static bool made = false;
    if (order != (shuffled ? 1 : 0)) {
        made = LoadBenchTerrain(BENCH_TERRAIN_SIDE, shuffled);
        order = shuffled ? 1 : 0;
    }
    return made;
}

bool WriteBenchTerrain(const std::string& path)
{
    if (!MakeBenchTerrain()) return false;
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path.c_str());
    CSaveSet set;
    const char* temp = set.Add(path.c_str());
    CFile file;
    if (!temp || !file.Open(temp, CFile::modeCreate | CFile::modeWrite)) return false;
    CArchive ar(&file, CArchive::store);
    const int rnd = WriteRndFile(ar);
    file.Close();
    // WriteRndFile reports success as -1, while the other two report failure as 1. The chain stops
    // at the first failure, so Commit runs only after all three writes succeed.
    return rnd == -1 && WriteTriFile(set) != 1 && WriteBndFile(set) != 1 && set.Commit();
}

double BenchFreshFillRate(size_t bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!h) return 0;
    auto* p = static_cast<char*>(GlobalLock(h));
    const double t0 = BenchNow();
    std::memset(p, 1, bytes);
    // Reading a byte back keeps the compiler from dropping the memset; bytes must be above zero
    // for that byte to exist.
    benchmark::DoNotOptimize(p[bytes / 2]);
    const double rate = static_cast<double>(bytes) / (BenchNow() - t0);
    GlobalUnlock(h);
    GlobalFree(h);
    return rate;
}

long BenchStatusKiB(const char* field)
{
    long kb = 0;
    const size_t len = std::strlen(field);
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), f))
            if (std::strncmp(line, field, len) == 0) kb = std::atol(line + len);
        std::fclose(f);
    }
    return kb;
}

void SetUpBenchPlanView(int width, int height)
{
    CreateRenderTarget(width, height, &g_RenderTarget, &g_ViewProj);
    g_ViewWidth = width;
    g_ViewHeight = height;
    PackDisplayColors();
    CalcDataExtents(0);
    g_ViewScale = 1.0;
    g_View3D = 0;
    g_ShowElevColor = -1;
    g_ElevColorParams.Shading = 1;
    BuildElevationColorBuffer();
    g_ShowRnd = g_ShowTri = 0;
}
