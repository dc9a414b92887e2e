// A whole TIN calculation on one core (points marked inside the outline, then
// triangulated): seconds, working memory a point above the loaded arrays, the
// search grid built on the TIN (on its threads, then once more on one) and random
// height queries in it. Inputs: 100,000 to 10,000,000 uniform random points in
// a square outline, and 100,000 points of survey rows inside a concave outline of
// 48 corners. When CGAL is at hand its plain and constrained Delaunay
// triangulations of the same points (the outline as constraints) are timed
// beside ours, with the ratios, and its point location against our heights at
// the nodes of a 1024 x 1024 grid over the site taken row after row, as a mesh
// computation asks for them: each of its walks starts from the face it found
// for the node before (the hint such a scan gives it). Ours answers the same scan
// plainly (query_scan_us) and with a cursor (query_scan_cursor_us, the walk
// table made first and timed apart, walk_table_s), the cursor scans and CGAL's
// taken turn by turn (cursor_to_cgal: the medians' ratio, at most 1 the aim).
// The TIN, the grid build and CGAL's triangulations are each run three times
// (TIN_BENCH_REPEATS=n for n), in turns, each on memory fresh from the system;
// the times printed are the medians (tin_min_s the TIN's fastest, grid_max_s the
// grid's slowest), the ratios are those of the medians, and ratio_cdt_worst_turn
// is the largest ratio of one turn's TIN to the same turn's constrained
// triangulation. The TIN, the grid builds and the constrained triangulation are
// also given by processor time (_cpu), which other work on the machine disturbs
// less. work_B_per_point is the largest of the turns; grid_peak_MiB (memory the
// build touched) and grid_faults (its page faults) are those of the first turn.
// BM_PeakMemory gives the memory of the points and their TIN at the peak of the
// calculation (peak resident size over the size before the points were loaded,
// bytes a point; the input coordinates exist before on both sides), the line
// array with room for four lines a point as the program reserves it (pages the
// TIN never writes are not counted), beside CGAL's Delaunay_triangulation_2 made
// from the same coordinates (its point vector and triangulation), when installed.
// Set TIN_BENCH_SEARCH_FRONT=1 to time the search front instead of the mesh front,
// TIN_BENCH_TIN_ONLY=1 to leave out everything after the TIN (for profiles),
// TIN_BENCH_GRID_REPEATS=n to print also the best of n more grid builds, by wall
// and by processor time, with the fewest page faults of them.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "tin/Tin.h"
#include "tin/TinFront.h"
#include "tin/TinThreads.h"
#include "tin/TriMeshSearch.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#ifdef TERRAVA_BENCH_CGAL
#include "bench/reference/CgalDelaunay.h"
#endif

namespace {

double Clock(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Now() { return Clock(CLOCK_MONOTONIC); }
// Processor time of the whole process: on a machine loaded by other work, what a
// step costs apart from the time it waits for a core.
double CpuNow() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }

// Page faults of the process so far (minor and major): what first touches of
// fresh memory cost shows here.
double PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

constexpr double SIDE = 1000.0;                 // metres, square of the sites
constexpr int STAR_CORNERS = 48;                // corners of the concave outline
constexpr int QUERIES = 1 << 20;
constexpr int SCAN_SIDE = 1 << 10;              // nodes of the scan along each side
constexpr int LOCATE_TURNS = 5;                 // turns of the row scans against CGAL's locate

struct Site {
    double x, y;
};

std::vector<Site> UniformSites(int32_t n)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(1.0, SIDE - 1.0);
    std::vector<Site> s(static_cast<size_t>(n));
    for (Site& p : s) p = {u(rng), u(rng)};
    return s;
}

// Survey rows: rows of shots 1/4 of the row spacing apart along the row, each off
// its place by up to 0.1 of the spacing, over the square.
std::vector<Site> SurveyRowSites(int32_t n)
{
    const int rows = static_cast<int>(std::sqrt(n / 4.0));
    const int perRow = n / rows;
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> noise(-0.1, 0.1);
    const double rowStep = (SIDE - 4.0) / rows, shotStep = (SIDE - 4.0) / perRow;
    std::vector<Site> s;
    s.reserve(static_cast<size_t>(rows) * perRow);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < perRow; ++j)
            s.push_back({2.0 + (i + 0.5) * rowStep + noise(rng) * rowStep, 2.0 + (j + 0.5) * shotStep + noise(rng) * shotStep});
    return s;
}

// Counter-clockwise on the map (X north, Y east): the square's corners, or a
// star of 48 corners alternating between two radii about the square's centre.
std::vector<Site> SquareOutline() { return {{0, 0}, {0, SIDE}, {SIDE, SIDE}, {SIDE, 0}}; }

std::vector<Site> StarOutline()
{
    std::vector<Site> ring;
    for (int k = 0; k < STAR_CORNERS; ++k) {
        const double a = -2 * M_PI * k / STAR_CORNERS;
        const double r = (k % 2 ? 0.30 : 0.49) * SIDE;
        ring.push_back({SIDE / 2 + r * std::cos(a), SIDE / 2 + r * std::sin(a)});
    }
    return ring;
}

// Starts the peak-memory count afresh (Linux: "5" to clear_refs resets VmHWM).
void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The document: the ring as the outline (its points first), then the sites; the
// line array with room for four lines a point, touched so that it counts as
// loaded (unless touchLines is false: then only the lines the TIN writes count).
void LoadDocument(const std::vector<Site>& ring, const std::vector<Site>& sites, bool touchLines = true)
{
    const auto outlinePoints = static_cast<int32_t>(ring.size());
    const int32_t count = outlinePoints + static_cast<int32_t>(sites.size());
    g_RndCapacity = count + 2;
    g_TriLineCapacity = 4 * count;
    ResizeRndArray(g_RndCapacity);
    ResizeTriLineArray(g_TriLineCapacity);
    if (touchLines)
        std::memset(static_cast<void*>(g_TriLines), 0, static_cast<size_t>(g_TriLineCapacity) * sizeof(stTriLine));
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        const Site& s = k <= outlinePoints ? ring[static_cast<size_t>(k - 1)] : sites[static_cast<size_t>(k - outlinePoints - 1)];
        p.X = s.x;
        p.Y = s.y;
        if (k <= outlinePoints) p.state = RND_STATE_OUTLINE;
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_BndList[0] = outlinePoints;
    for (int32_t i = 1; i <= outlinePoints; ++i) g_BndList[i] = i;
    g_BndList[outlinePoints + 1] = 1;
}

// Random plan points in the outline's box.
std::vector<double> Queries(const stOutlineBox& box)
{
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> x(box.minX, box.maxX), y(box.minY, box.maxY);
    std::vector<double> q(2 * QUERIES);
    for (int i = 0; i < QUERIES; ++i) {
        q[2 * i] = x(rng);
        q[2 * i + 1] = y(rng);
    }
    return q;
}

// The nodes of a SCAN_SIDE x SCAN_SIDE grid inside the outline's box, row after row.
std::vector<double> ScanQueries(const stOutlineBox& box)
{
    std::vector<double> q;
    q.reserve(2 * static_cast<size_t>(SCAN_SIDE) * SCAN_SIDE);
    const double dx = (box.maxX - box.minX) / SCAN_SIDE, dy = (box.maxY - box.minY) / SCAN_SIDE;
    for (int r = 0; r < SCAN_SIDE; ++r) {
        for (int c = 0; c < SCAN_SIDE; ++c) {
            q.push_back(box.minX + (r + 0.5) * dx);
            q.push_back(box.minY + (c + 0.5) * dy);
        }
    }
    return q;
}

// The row scan with a cursor, one turn a call: wall and processor seconds of each.
struct CursorScan {
    const CTriMeshSearch* grid;
    const std::vector<double>* scan;
    std::vector<double> seconds, cpuSeconds;
    int64_t found;

    void Turn()
    {
        const std::vector<double>& q = *scan;
        stTriCursor cursor;
        const double t0 = Now(), c0 = CpuNow();
        for (size_t i = 0; i + 1 < q.size(); i += 2) {
            double z;
            found += grid->FindZ(q[i], q[i + 1], &z, &cursor) != 0;
        }
        seconds.push_back(Now() - t0);
        cpuSeconds.push_back(CpuNow() - c0);
        benchmark::DoNotOptimize(found);
    }
};

// One TIN calculation, as the TIN command runs it after the outline is set.
double TimeTin(bool searchFront)
{
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;
    g_TriLineCount = 0;
    const double t0 = Now();
    MarkPointsOutsideOutline();
    if (!searchFront) {
        CalcTin();
        return Now() - t0;
    }
    const stTinFrontResult r = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines, g_TriLineCapacity,
                                                  g_DupTolerance, nullptr, true);
    g_TriLineCount = r.lineCount;
    g_TriValid = r.stop == TinStop::Complete ? -1 : 0;
    return Now() - t0;
}

// The middle value (the lower of the two middle ones for an even count).
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[(v.size() - 1) / 2];
}

// Repetitions of each timed step, taken in turns (TIN, grid, CGAL, then again),
// so that a slow spell of the machine falls on all of them alike.
int Repeats()
{
    const char* env = std::getenv("TIN_BENCH_REPEATS");
    const int n = env ? std::atoi(env) : 3;
    return std::max(n, 1);
}

#ifdef TERRAVA_BENCH_CGAL
// The vertices CGAL gets: the outline points and the points the TIN may use,
// with the outline's places among them.
void CgalVertices(std::vector<double>* xy, std::vector<size_t>* outline)
{
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        if (k > g_BndList[0] && p.flag2 != 0) continue;
        if (k <= g_BndList[0]) outline->push_back(xy->size() / 2);
        xy->push_back(p.X);
        xy->push_back(p.Y);
    }
}
#endif

void RunTin(benchmark::State& state, const std::vector<Site>& ring, const std::vector<Site>& sites)
{
    InitDocumentData();
    LoadDocument(ring, sites);
    g_TriEditMode = TRI_EDIT_QUIET;
    const char* env = std::getenv("TIN_BENCH_SEARCH_FRONT");
    const bool searchFront = env && env[0] == '1';
    const bool tinOnly = [] {
        const char* only = std::getenv("TIN_BENCH_TIN_ONLY");
        return only && only[0] == '1';
    }();
    const int repeats = Repeats();
    std::vector<double> tin, tinCpu, grid, gridCpu, plain, cdt, cdtCpu;
    double workKiB = 0, gridPeakKiB = 0, gridFaults = 0;
    int32_t lines = -1;
    const double n = g_RndCount;
#ifdef TERRAVA_BENCH_CGAL
    std::vector<double> xy;              // filled after the first TIN has marked the points
    std::vector<size_t> outline;
#endif
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            // Every step starts on memory fresh from the system, as in a new session.
            malloc_trim(0);
            const long before = BenchStatusKiB("VmRSS:");
            ResetPeak();
            const double c0 = CpuNow();
            {
                const CBenchThreads one(state, 1, "tin_threads");
                tin.push_back(TimeTin(searchFront));
            }
            tinCpu.push_back(CpuNow() - c0);
            workKiB = std::max(workKiB, static_cast<double>(BenchStatusKiB("VmHWM:") - before));
            if (lines >= 0 && lines != g_TriLineCount) {
                state.SkipWithError("repeated TINs differ");
                return;
            }
            lines = g_TriLineCount;
            if (tinOnly) continue;

            malloc_trim(0);
            CTriMeshSearch g;
            const long gridBefore = BenchStatusKiB("VmRSS:");
            ResetPeak();
            const double f0 = PageFaults(), g0 = Now(), gc0 = CpuNow();
            g.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
            grid.push_back(Now() - g0);
            gridCpu.push_back(CpuNow() - gc0);
            if (r == 0) {
                gridFaults = PageFaults() - f0;
                // Memory the build touched: its work arrays and the grid it keeps.
                gridPeakKiB = static_cast<double>(BenchStatusKiB("VmHWM:") - gridBefore);
            }
            g.Release();
#ifdef TERRAVA_BENCH_CGAL
            if (xy.empty()) CgalVertices(&xy, &outline);
            malloc_trim(0);
            size_t faces = 0;
            plain.push_back(CgalDelaunaySeconds(xy.data(), xy.size() / 2, &faces));
            malloc_trim(0);
            const stCgalConstrained c =
                CgalConstrainedDelaunay(xy.data(), xy.size() / 2, outline.data(), outline.size(), nullptr, 0);
            cdt.push_back(c.seconds);
            cdtCpu.push_back(c.cpuSeconds);
#endif
        }
        state.SetIterationTime(Median(tin));
    }
    const double seconds = Median(tin), cpuSeconds = Median(tinCpu);
    state.counters["points"] = n;
    state.counters["lines"] = g_TriLineCount;
    state.counters["valid"] = g_TriValid != 0;
    state.counters["tin_s"] = seconds;
    state.counters["tin_min_s"] = *std::min_element(tin.begin(), tin.end());
    state.counters["tin_cpu_s"] = cpuSeconds;
    state.counters["work_B_per_point"] = 1024.0 * workKiB / n;
    if (tinOnly) {
        FreeDocumentArrays();
        return;
    }

    const double gridSeconds = Median(grid);
    state.counters["grid_threads"] = TinPassThreads(g_TriLineCount, TIN_GRID_PARALLEL_MIN_LINES);
    state.counters["grid_s"] = gridSeconds;
    state.counters["grid_max_s"] = *std::max_element(grid.begin(), grid.end());
    state.counters["grid_cpu_s"] = Median(gridCpu);
    state.counters["grid_faults"] = gridFaults;
    state.counters["grid_peak_MiB"] = gridPeakKiB / 1024.0;
    state.counters["grid_to_tin"] = gridSeconds / seconds;

    CTriMeshSearch grid0;
    grid0.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    {
        // The same build on one thread (after the others, so on warm caches).
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        CTriMeshSearch single;
        const double s0 = Now(), c0 = CpuNow();
        single.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
        const double singleSeconds = Now() - s0, singleCpu = CpuNow() - c0;
        omp_set_num_threads(threads);
        state.counters["grid_1t_s"] = singleSeconds;
        state.counters["grid_1t_to_tin"] = singleSeconds / seconds;
        state.counters["grid_1t_to_tin_cpu"] = singleCpu / cpuSeconds;
    }
    if (const char* more = std::getenv("TIN_BENCH_GRID_REPEATS"); more && std::atoi(more) > 0) {
        // The best of several builds on the grid's threads (a steadier figure on a busy machine).
        double best = 1e300, bestCpu = 1e300, fewestFaults = 1e300;
        for (int r = std::atoi(more); r > 0; --r) {
            CTriMeshSearch again;
            const double f1 = PageFaults(), r0 = Now(), c0 = CpuNow();
            again.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
            best = std::min(best, Now() - r0);
            bestCpu = std::min(bestCpu, CpuNow() - c0);
            fewestFaults = std::min(fewestFaults, PageFaults() - f1);
        }
        state.counters["grid_best_faults"] = fewestFaults;
        state.counters["grid_best_s"] = best;
        state.counters["grid_best_to_tin"] = best / seconds;
        state.counters["grid_best_cpu_s"] = bestCpu;
        state.counters["grid_best_cpu_to_tin_cpu"] = bestCpu / cpuSeconds;
    }
    const std::vector<double> q = Queries(OutlineBox(g_RndPoints, g_BndList));
    const double q0 = Now();
    int64_t found = 0;
    for (int i = 0; i < QUERIES; ++i) {
        double z;
        found += grid0.FindZ(q[2 * i], q[2 * i + 1], &z) != 0;
    }
    const double querySeconds = Now() - q0;
    benchmark::DoNotOptimize(found);
    state.counters["query_us"] = 1e6 * querySeconds / QUERIES;
    const std::vector<double> scan = ScanQueries(OutlineBox(g_RndPoints, g_BndList));
    const size_t scanCount = scan.size() / 2;
    const double s0 = Now();
    for (size_t i = 0; i < scanCount; ++i) {
        double z;
        found += grid0.FindZ(scan[2 * i], scan[2 * i + 1], &z) != 0;
    }
    const double scanSeconds = Now() - s0;
    benchmark::DoNotOptimize(found);
    state.counters["query_scan_us"] = 1e6 * scanSeconds / static_cast<double>(scanCount);
    // The same scan with a cursor, as the mesh and section loops ask (the walk's
    // table made first, timed apart), turn by turn with CGAL's hinted locate.
    const double w0 = Now();
    grid0.BuildWalk();
    state.counters["walk_table_s"] = Now() - w0;
    CursorScan cursorScan{&grid0, &scan, {}, {}, 0};
    const auto oneCursorScan = [](void* context) { static_cast<CursorScan*>(context)->Turn(); };

#ifdef TERRAVA_BENCH_CGAL
    const stCgalConstrained located = CgalConstrainedDelaunay(xy.data(), xy.size() / 2, outline.data(), outline.size(),
                                                              scan.data(), scanCount, LOCATE_TURNS, oneCursorScan,
                                                              &cursorScan);
    grid0.Release();
    FreeDocumentArrays();
    const double cursorSeconds = Median(cursorScan.seconds);
    state.counters["query_scan_cursor_us"] = 1e6 * cursorSeconds / static_cast<double>(scanCount);
    double worst = 0;
    for (size_t r = 0; r < tin.size(); ++r) worst = std::max(worst, tin[r] / cdt[r]);
    state.counters["cgal_plain_s"] = Median(plain);
    state.counters["cgal_cdt_s"] = Median(cdt);
    state.counters["ratio_plain"] = seconds / Median(plain);
    state.counters["ratio_cdt"] = seconds / Median(cdt);
    state.counters["ratio_cdt_worst_turn"] = worst;
    state.counters["ratio_cdt_cpu"] = cpuSeconds / Median(cdtCpu);
    state.counters["cgal_scan_hint_us"] = 1e6 * located.locateSeconds / static_cast<double>(scanCount);
    state.counters["locate_ratio"] = located.locateSeconds / scanSeconds;
    // Our row scan with the cursor over CGAL's, medians of the turns (at most 1
    // is the aim), and by the processor time.
    state.counters["cursor_to_cgal"] = cursorSeconds / located.locateSeconds;
    state.counters["cursor_cpu_to_cgal"] = Median(cursorScan.cpuSeconds) / located.locateCpuSeconds;
#else
    for (int turn = 0; turn < LOCATE_TURNS; ++turn) oneCursorScan(&cursorScan);
    state.counters["query_scan_cursor_us"] = 1e6 * Median(cursorScan.seconds) / static_cast<double>(scanCount);
    grid0.Release();
    FreeDocumentArrays();
#endif
}

#ifdef TERRAVA_BENCH_CGAL
long g_CgalBeforeKiB = 0, g_CgalPeakKiB = 0;
void NoteCgalPeak(size_t)
{
    g_CgalPeakKiB = BenchStatusKiB("VmHWM:") - g_CgalBeforeKiB;
}
#endif

void BM_PeakMemory(benchmark::State& state)
{
    const std::vector<Site> ring = SquareOutline(), sites = UniformSites(static_cast<int32_t>(state.range(0)));
    const double n = static_cast<double>(sites.size());
    double ours = 0, cgal = 0;
    for (auto _ : state) {
        FreeDocumentArrays();
        malloc_trim(0);
        ResetPeak();
        const long before = BenchStatusKiB("VmRSS:");
        InitDocumentData();
        LoadDocument(ring, sites, false);
        g_TriEditMode = TRI_EDIT_QUIET;
        TimeTin(false);
        ours = 1024.0 * static_cast<double>(BenchStatusKiB("VmHWM:") - before) / n;
        if (g_TriValid == 0) state.SkipWithError("no TIN");
        state.counters["lines"] = g_TriLineCount;
        FreeDocumentArrays();
#ifdef TERRAVA_BENCH_CGAL
        std::vector<double> xy;
        xy.reserve(2 * (ring.size() + sites.size()));
        for (const std::vector<Site>* set : {&ring, &sites})
            for (const Site& p : *set) xy.insert(xy.end(), {p.x, p.y});
        malloc_trim(0);
        ResetPeak();
        g_CgalBeforeKiB = BenchStatusKiB("VmRSS:");
        CgalDelaunayHeld(xy.data(), xy.size() / 2, NoteCgalPeak);
        cgal = 1024.0 * static_cast<double>(g_CgalPeakKiB) / n;
#endif
    }
    state.counters["points"] = n;
    state.counters["B_per_point"] = ours;
    if (cgal > 0) {
        state.counters["cgal_B_per_point"] = cgal;
        state.counters["ratio_to_cgal"] = ours / cgal;
    }
}

void BM_UniformRandom(benchmark::State& state)
{
    RunTin(state, SquareOutline(), UniformSites(static_cast<int32_t>(state.range(0))));
}

void BM_SurveyRowsConcave(benchmark::State& state)
{
    RunTin(state, StarOutline(), SurveyRowSites(static_cast<int32_t>(state.range(0))));
}

} // namespace

BENCHMARK(BM_UniformRandom)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Arg(10000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PeakMemory)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SurveyRowsConcave)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
