// Mesh node elevations on the benchmark terrain (a jittered 1000 x 1000 grid of
// points 1 m apart, about 2,000,000 triangles; its points numbered in grid order,
// order:0, and shuffled, order:1): a 1000 x 1000 node grid by
// triangle mapping, the node loop on 1 thread, on 4 and on every thread (with
// the speed-up over one thread by the clock on the wall, the one-thread pass
// taken in the same turns, and the worst turn; on one thread also
// the rate by the thread's processor time, which a loaded machine disturbs less)
// with the search grid built once and timed apart (walk:0 on the shuffled points
// with the grid's copy of the corners, made once and timed apart, as the
// computation makes it for them; walk:1 with the grid's walk
// table, made once and timed apart, and cursor queries; and, for comparison,
// FindZ alone along the same rows on one thread, plainly and with a cursor);
// the whole computation on the
// document; and the computation from 1 m contours of the same surface, linear
// and curve, with the contour calculation timed apart.

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourRun.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "frame/MainFrm.h"
#include "mesh/MeshElevationRun.h"
#include "platform/kernel/GlobalMemory.h"
#include "support/BenchTerrain.h"
#include "tin/TinOrder.h"
#include "tin/TriMeshSearch.h"
#include "viewer/SilentRun.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t NODES = 1000;               // along each axis
constexpr int32_t ROWS_PER_CALL = 16;          // as the computation does for rows of 1000 nodes
constexpr double PITCH = 0.998;               // metres: 1000 nodes inside the 1000 m terrain
// W north, L west: a row runs along Y, the search grid's own row order.
constexpr double ORIGIN_X = 0.75, ORIGIN_Y = 999.25;
constexpr double ROTATION = 90;

void SetBenchFrame()
{
    g_MeshOriginX = ORIGIN_X;
    g_MeshOriginY = ORIGIN_Y;
    g_MeshRotation = ROTATION;
    g_MeshLength = g_MeshWidth = PITCH * (NODES - 1);
    g_MeshPitchL = g_MeshPitchW = PITCH;
    g_MeshValid = 1;
    g_MeshAreaPolyCount = 0;
}

// The terrain in the order asked for (order 1: its points shuffled), made again
// when the order changes, with its search grid built once for it and the grid's
// walk table made once (each timed).
struct stTerrainIndex {
    CTriMeshSearchODN grid;
    int order = -1;
    double gridSeconds = 0;
    double walkSeconds = -1;
    double cornerSeconds = -1;   // the grid's corner copy, made once on a numbering at random
};

stTerrainIndex& TerrainIndex(int order)
{
    static stTerrainIndex t;
    if (t.order != order) {
        t.grid.Release();
        MakeBenchTerrain(order == 1);
        const double t0 = BenchNow();
        t.grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
        t.gridSeconds = BenchNow() - t0;
        t.walkSeconds = -1;
        t.cornerSeconds = -1;
        t.order = order;
    }
    return t;
}

double WalkTable(int order)
{
    stTerrainIndex& t = TerrainIndex(order);
    if (t.walkSeconds < 0) {
        const double t0 = BenchNow();
        t.grid.BuildWalk();
        t.walkSeconds = BenchNow() - t0;
    }
    return t.walkSeconds;
}

// The grid's corner copy, as the computation on the document makes it for queries
// that go to the grid on a TIN numbered at random (made once, timed; -1 for none).
double CornerCopy(int order)
{
    stTerrainIndex& t = TerrainIndex(order);
    if (t.cornerSeconds < 0 && !StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount)) {
        const double t0 = BenchNow();
        if (t.grid.BuildCornerCopy()) t.cornerSeconds = BenchNow() - t0;
    }
    return t.cornerSeconds;
}

CMeshTriangleMapper::stJob BenchJob(int order)
{
    const CTriMeshSearchODN& grid = TerrainIndex(order).grid;
    SetBenchFrame();
    CMeshTriangleMapper::stJob job;
    job.axes = MeshAxes();
    CalcMeshLayout(g_MeshLength, g_MeshWidth, PITCH, PITCH, false, &job.layout);
    job.pitchL = job.pitchW = PITCH;
    job.grid = &grid;
    return job;
}

// The node loop alone: every row mapped into a node array of the grid's size,
// with the walk (as the computation on the document uses it for this many nodes)
// or with the search grid alone.
void BM_TriangleMappingNodeLoop(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    const CBenchThreads scope(state, static_cast<int>(state.range(1)));
    const int threads = scope.Count();
    double walkBuild = 0;
    CMeshTriangleMapper::stJob job = BenchJob(order);
    const double build = TerrainIndex(order).gridSeconds;
    if (state.range(2)) {
        walkBuild = WalkTable(order);
        job.walk = true;
    }
    const double cornerBuild = state.range(2) ? -1 : CornerCopy(order);
    std::vector<stMeshCell> cells(static_cast<size_t>(job.layout.count) + 1);
    CMeshTriangleMapper mapper(job);
    double best = 0, bestCpu = 0, bestOne = 0, worstTurn = 0;
    stMeshElevRange range;
    const auto pass = [&] {
        for (int32_t r = 1; r <= job.layout.rows; r += ROWS_PER_CALL)
            mapper.MapRows(r, std::min(r + ROWS_PER_CALL - 1, job.layout.rows), cells.data(), nullptr, &range);
    };
    for (auto _ : state) {
        const double t0 = BenchNow(), c0 = BenchThreadCpuNow();
        pass();
        const double took = BenchNow() - t0, cpu = BenchThreadCpuNow() - c0;
        if (best == 0 || took < best) best = took;
        if (bestCpu == 0 || cpu < bestCpu) bestCpu = cpu;
        state.SetIterationTime(took);
        if (threads > 1) {
            // The same pass on one thread in the same turn: a busy machine slows both alike.
            state.PauseTiming();
            omp_set_num_threads(1);
            const double t1 = BenchNow();
            pass();
            const double one = BenchNow() - t1;
            omp_set_num_threads(threads);
            if (bestOne == 0 || one < bestOne) bestOne = one;
            worstTurn = std::max(worstTurn, took / one);
            state.ResumeTiming();
        }
    }
    int64_t found = 0;
    for (size_t i = 1; i < cells.size(); ++i) found += cells[i].ZFlag;
    state.counters["nodes"] = job.layout.count;
    state.counters["found"] = static_cast<double>(found);
    state.counters["best_Mnodes_per_s"] = job.layout.count / best / 1e6;
    if (threads == 1) state.counters["best_cpu_Mnodes_per_s"] = job.layout.count / bestCpu / 1e6;
    // The speed-up over the one-thread passes of the same turns (below 1 when the
    // threads cost more than they save), and the turn the threads did worst in
    // (their time over one thread's).
    if (threads > 1 && best > 0) {
        state.counters["x_1_thread"] = bestOne / best;
        state.counters["worst_turn_vs_1_thread"] = worstTurn;
    }
    state.counters["grid_build_s"] = build;
    if (state.range(2)) state.counters["walk_build_s"] = walkBuild;
    if (cornerBuild >= 0) state.counters["corner_build_s"] = cornerBuild;
}

// FindZ alone at the same nodes, row after row, on one thread (cursor:1 with a
// cursor carried along the rows, the walk table made first).
void BM_FindZAlongRows(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const int order = static_cast<int>(state.range(0));
    const CMeshTriangleMapper::stJob job = BenchJob(order);
    const bool withCursor = state.range(1) != 0;
    if (withCursor) WalkTable(order);
    double best = 0, bestCpu = 0, sum = 0;
    for (auto _ : state) {
        const double t0 = BenchNow(), c0 = BenchThreadCpuNow();
        stTriCursor cursor;
        for (int32_t r = 1; r <= job.layout.rows; ++r) {
            for (int32_t c = 1; c <= job.layout.cols; ++c) {
                double x, y, z = 0;
                MeshNodePosition(job.axes, job.layout, PITCH, PITCH, c, r, &x, &y);
                if (job.grid->FindZ(x, y, &z, withCursor ? &cursor : nullptr)) sum += z;
            }
        }
        const double took = BenchNow() - t0, cpu = BenchThreadCpuNow() - c0;
        if (best == 0 || took < best) best = took;
        if (bestCpu == 0 || cpu < bestCpu) bestCpu = cpu;
        state.SetIterationTime(took);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["best_Mnodes_per_s"] = job.layout.count / best / 1e6;
    state.counters["best_cpu_Mnodes_per_s"] = job.layout.count / bestCpu / 1e6;
}

// The whole computation on the document (silent): grid build, clearing, rows,
// missing-node fill.
void BM_TriangleMappingDocument(benchmark::State& state)
{
    TerrainIndex(static_cast<int>(state.range(0)));
    SetBenchFrame();
    g_SilentRun = 1;
    for (auto _ : state) {
        const double t0 = BenchNow();
        const int32_t r = CalcMeshElevationsByTriangles(MESH_MISSING_LOWEST, 0, 0, 0, 0);
        state.SetIterationTime(BenchNow() - t0);
        if (r != MESH_ELEV_DONE) state.SkipWithError("not computed");
    }
    g_SilentRun = 0;
    state.counters["nodes"] = g_MeshCellCount;
}

// 1 m contours of the terrain in this order in work files of a private folder,
// made once for the order.
bool MakeContours(int order, double* seconds, int32_t* parts)
{
    static double took = -1;
    static int32_t written = 0;
    static int madeFor = -1;
    static char folder[] = "/tmp/terrava-mesh-bench-XXXXXX";
    if (madeFor != order) {
        TerrainIndex(order);
        if (madeFor < 0 && !mkdtemp(folder)) return false;
        madeFor = order;
        std::snprintf(g_ContourTempPath1, MAX_PATH, "%s/kez1", folder);
        std::snprintf(g_ContourTempPath2, MAX_PATH, "%s/kez2", folder);
        std::snprintf(g_TempPath4, MAX_PATH, "%s/kez4", folder);
        g_ContourLow = std::ceil(g_RndZMin);
        g_ContourHigh = std::floor(g_RndZMax);
        g_ContourInterval = 1.0;
        g_ContourIndexInterval = 5.0;
        const double t0 = BenchNow();
        AllocContourTraceBuffers();
        CContourWorkFiles files;
        const double leading[4] = {g_ContourLow, g_ContourHigh, g_ContourInterval, g_ContourIndexInterval};
        files.Open(g_ContourTempPath1, g_ContourTempPath2, false, leading);
        WriteContourLevels(files, CONTOUR_METHOD_LINES, {});
        files.Close();
        FreeContourTraceBuffers();
        took = BenchNow() - t0;
        written = files.PartCount();
    }
    *seconds = took;
    *parts = written;
    return written > 0;
}

void BM_ContourMethod(benchmark::State& state)
{
    double contourSeconds = 0;
    int32_t parts = 0;
    if (!MakeContours(static_cast<int>(state.range(0)), &contourSeconds, &parts)) {
        state.SkipWithError("no contours");
        return;
    }
    SetBenchFrame();
    const auto method = static_cast<int32_t>(state.range(1));
    g_SilentRun = 1;
    for (auto _ : state) {
        const double t0 = BenchNow();
        const int32_t r = CalcMeshElevationsFromContours(method, MESH_MISSING_LOWEST, 0, 0, 0);
        state.SetIterationTime(BenchNow() - t0);
        if (r != MESH_ELEV_DONE) state.SkipWithError("not computed");
    }
    g_SilentRun = 0;
    int64_t found = 0;
    if (auto* cells = static_cast<const stMeshCell*>(GlobalLock(g_MeshCellsMem))) {
        for (int32_t i = 1; i <= g_MeshCellCount; ++i) found += cells[i].ZFlag;
        GlobalUnlock(g_MeshCellsMem);
    }
    state.counters["nodes"] = g_MeshCellCount;
    state.counters["found"] = static_cast<double>(found);
    state.counters["contour_parts"] = parts;
    state.counters["contours_s"] = contourSeconds;
}

// Every case on the terrain with its points in grid order (order:0), then
// shuffled (order:1; the terrain is made again once between).
void RegisterCases(int order)
{
    benchmark::RegisterBenchmark("BM_TriangleMappingNodeLoop", BM_TriangleMappingNodeLoop)
        ->ArgNames({"order", "threads", "walk"})
        ->ArgsProduct({{order}, {1, 4, 0}, {0, 1}})
        ->Iterations(7)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FindZAlongRows", BM_FindZAlongRows)
        ->ArgNames({"order", "cursor"})
        ->ArgsProduct({{order}, {0, 1}})
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TriangleMappingDocument", BM_TriangleMappingDocument)
        ->ArgName("order")
        ->Arg(order)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ContourMethod", BM_ContourMethod)
        ->ArgNames({"order", "method"})
        ->ArgsProduct({{order}, {MESH_CONTOUR_LINEAR, MESH_CONTOUR_CURVE}})
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterCases(0);
    RegisterCases(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
