// The grid TIN of a 999 x 999 numeric map against the Delaunay calculation
// (CalcTin) over the same points inside the same outline; the figure asked for
// is the ratio of the two times.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "tin/Tin.h"
#include "xml/NumericMap.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int32_t SIDE = 999;
constexpr double CELL = 50.0;

double Now() { return BenchNow(); }

// The grid's points (a gentle surface) and its outline.
void LoadGrid()
{
    g_RndCapacity = SIDE * SIDE + 100;
    g_TriLineCapacity = 4 * SIDE * SIDE;
    InitDocumentData();
    for (int32_t r = 0; r < SIDE; ++r)
        for (int32_t c = 0; c < SIDE; ++c) {
            stRndPoint& p = g_RndPoints[r * SIDE + c + 1];
            p = stRndPoint{};
            p.X = (SIDE - 1 - r) * CELL;
            p.Y = c * CELL;
            p.Z = 100 + 20 * std::sin(r * 0.01) * std::cos(c * 0.013);
        }
    g_RndCount = SIDE * SIDE;
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    BuildGridOutline(SIDE, SIDE, g_BndList);
    for (int32_t k = 1; k <= g_BndList[0]; ++k) g_RndPoints[g_BndList[k]].state = RND_STATE_OUTLINE;
}

void GridTinAgainstCalcTin(benchmark::State& state)
{
    LoadGrid();
    g_TriEditMode = TRI_EDIT_QUIET;
    double grid = 0, delaunay = 0;
    for (auto _ : state) {
        double t0 = Now();
        BuildGridTin(SIDE, SIDE, g_TriLines);
        grid = Now() - t0;
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;
        g_TriLineCount = 0;
        t0 = Now();
        MarkPointsOutsideOutline();
        CalcTin();
        delaunay = Now() - t0;
        state.SetIterationTime(grid);
    }
    state.counters["points"] = g_RndCount;
    state.counters["grid_tin_s"] = grid;
    state.counters["calctin_s"] = delaunay;
    state.counters["ratio"] = grid / delaunay;
    FreeDocumentArrays();
}

} // namespace

BENCHMARK(GridTinAgainstCalcTin)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
