// Mesh earthwork by the four-point average method with partial cells on a 1000 x
// 1000 node grid whose TIN outline, a wavy ring across most of the grid, lays about
// 10,000 outline records (vertices and grid crossings); the outline index built
// inside each run, one thread.

#include "app/DataStore.h"
#include "mesh/MeshOutline.h"
#include "mesh/MeshVolume.h"
#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Builds one synthetic site on first use, then times the volume calculation on a private copy of
// its cells. The setup turns a closed polygon into outline records and fills a matching node grid.
// The benchmark takes both through the partial-cell objects into the averaging call and reports
// the totals of the last iteration.
constexpr int32_t NODES = 1000;
constexpr double PITCH = 1.0;
constexpr int32_t RING_POINTS = 6400;

struct Setup {
    std::vector<stMeshCell> cells;
    std::vector<stMeshOutlinePt> records;   // 1-based
};

const Setup& TheSetup()
{
    static const Setup s = [] {
        Setup out;
        // Cells are addressed from 1, row by row: column 1 of row 2 is cell 1001. Slot 0 and those
        // above 1,000,000 stay default.
        out.cells.resize(static_cast<size_t>(NODES) * NODES + NODES * NODES / 2);
        const double cx = 500.0, cy = 500.0;
        std::vector<stRndPoint> points(RING_POINTS + 1);
        std::vector<int32_t> ring(RING_POINTS + 2);
        for (int32_t k = 1; k <= RING_POINTS; ++k) {
            const double a = 2.0 * M_PI * k / RING_POINTS;
            // The radius runs from 390 to 470 about (500, 500), so the ring stays between 30 and
            // 970, inside the grid's 0 to 999.
            const double radius = 430.0 + 40.0 * std::sin(7.0 * a);
            points[k].X = cx + radius * std::cos(a);
            points[k].Y = cy + radius * std::sin(a);
            points[k].Z = 100.0;
            ring[k] = k;
        }
        // Repeats the first vertex after the last to close the ring.
        ring[RING_POINTS + 1] = 1;
        auto inside = [&](double x, double y) {
            const double a = std::atan2(y - cy, x - cx);
            // Tests against the smooth curve, not the chords between ring points. atan2's negative
            // angles do no harm, as sin(7a) repeats every full turn.
            return std::hypot(x - cx, y - cy) < 430.0 + 40.0 * std::sin(7.0 * a);
        };
        for (int32_t r = 1; r <= NODES; ++r)
            for (int32_t c = 1; c <= NODES; ++c) {
                stMeshCell& n = out.cells[c + static_cast<size_t>(r - 1) * NODES];
                n.X = (c - 1) * PITCH;
                n.Y = (r - 1) * PITCH;
                n.Col = c;
                n.Row = r;
                n.Z = 100.0 + 0.01 * c;
                n.PlanZ = 100.5 - 0.01 * r;
                n.ZFlag = inside(n.X, n.Y) ? 1 : 0;
                n.PlanFlag = 1;
            }
        stMeshOutlineGrid grid;
        grid.axes = MeshAxesOf(0.0, 0.0, 0.0);
        grid.pitchL = grid.pitchW = PITCH;
        // Cells, not nodes: 1000 nodes span 999 intervals.
        grid.nL = grid.nW = NODES - 1;
        out.records = MeshOutlineRecords(points.data(), ring.data(), RING_POINTS, grid);
        // A blank record at the front moves the first real one to index 1, hence the minus one in
        // the benchmark's count.
        out.records.insert(out.records.begin(), stMeshOutlinePt{});
        return out;
    }();
    return s;
}

void BM_FourPointAverageWithPartialCells(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const Setup& s = TheSetup();
    std::vector<stMeshCell> cells = s.cells;
    const int32_t count = static_cast<int32_t>(s.records.size()) - 1;
    stMeshVolumeTotals t;
    for (auto _ : state) {
        const double start = BenchNow();
        const CMeshPartialCells current(cells.data(), NODES, NODES, s.records.data(), count, {{1, count}}, false);
        const CMeshPartialCells plan(cells.data(), NODES, NODES, nullptr, 0, {}, true);
        const CMeshPlanPointLookup planPoints(nullptr, 0);
        t = MeshFourPointAverage(cells.data(), NODES, NODES, PITCH, PITCH, current, &plan, &planPoints, {});
        // The clock stops before the three objects are destroyed, so their construction is timed
        // but their destruction isn't.
        state.SetIterationTime(BenchNow() - start);
    }
    state.counters["records"] = count;
    state.counters["cut"] = t.cut;
    state.counters["fill"] = t.fill;
    std::printf("four-point average, %d x %d nodes, %d outline records: cut %.1f fill %.1f\n", NODES, NODES, count,
                t.cut, t.fill);
}

}   // namespace

BENCHMARK(BM_FourPointAverageWithPartialCells)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
