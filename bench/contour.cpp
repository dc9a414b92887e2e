// Seconds of a whole contour calculation (the lines indexed, every level traced,
// both work files written) on grid TINs of a survey-like surface (hills, a slope,
// a knoll and a few centimetres of noise; points 1 m apart, about 200 levels at
// 1 m) of 316 x 316, 1000 x 1000 and 3162 x 3162 points (100,000 to 10,000,000),
// each with its points numbered in grid order (order:0) and at random (order:1,
// the points as a point cloud brings them; the lines stay together as a TIN made
// of them keeps them, and the contour run reads the points through the TIN's
// memory order, made with the TIN as the TIN command makes it and timed apart:
// order_s). Every figure is printed with the number of threads it ran on.
//
// - side:S/order:O/method:0/threads:1: straight lines on one thread against GDAL's
//   GDALContourGenerateEx on the same grid into an in-memory layer, also on one
//   thread (its straight lines are what method 0 makes): best of several runs of
//   each, a block of ours and a block of GDAL's in turns, twice (ratio_to_gdal),
//   and the first run of each in a process of its own (first_s, gdal_first_s,
//   ratio_first_to_gdal; medians of five fresh processes, three at 10,000,000
//   points, with the page faults of each): a run after the first may find its
//   memory already mapped. The _cpu_ figures are the same by the thread's processor
//   time, which a machine busy with other work disturbs less.
//   Apart from the turns, the listing pass alone (listing_s: every level's
//   crossings listed, as the run plans them, after its preparation, prepare_s,
//   which with the memory order copies the points; the best of three), with the
//   bytes it moves per
//   TIN line (the lines, the points' records or their copy with the point at
//   each place and the lines' ends as places in it, the crossings it writes;
//   listing_B_per_line) against what one thread streams
//   from memory on this machine (read_GBps, the best of three reads of 512 MB):
//   listing_floor_s is the pass at that rate, listing_to_floor the measured pass
//   over it.
// - method:1 and method:2 (smoothing spline, spline through the points) on one
//   thread against method 0 on the same TIN in the same turns (ratio_to_lines):
//   GDAL has no splines to compare them with.
// - threads:0: method 0 on every thread OpenMP offers against the same run on
//   one thread, in turns (ratio_to_1_thread, above 1 when threads cost more than
//   they save; the worst turn too).
//
// The digest printed for each case is that of both work files' bytes: any change
// to how the lines are traced must leave it as it was.
//
//   bench_contour                                   every case
//   bench_contour --benchmark_filter='side:1000/'   one size
//   bench_contour --benchmark_filter='order:1/'     the points at random only
//   CONTOUR_BENCH_RUNS=n                            runs of each kind (default 7, 3 at 10,000,000 points)
//   CONTOUR_BENCH_FRESH=0                           no first runs in fresh processes
//   CONTOUR_BENCH_LISTING=0                         no listing pass apart (nor the read rate)

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "contour/ContourFiles.h"
#include "contour/ContourRun.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "support/BenchTerrain.h"
#include "tin/TinOrder.h"
#include "tests/contour/ContourTestTin.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TERRAVA_BENCH_GDAL
#include "bench/reference/GdalContour.h"
#endif

namespace {

// Fresh processes for the first-run figures (fewer at 10,000,000 points, where
// making the site takes most of a process's time).
int FirstRunTurns(int side) { return side > 2000 ? 3 : 5; }
constexpr const char* FIRST_RUN_FLAG = "--contour-first-run";

// Heights by row (northing X = row) and column (easting Y = column), 1 m apart.
std::vector<double> SurveyHeights(int side)
{
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<double> z(static_cast<size_t>(side) * side);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const double x = r, y = c;
            const double knoll = 30 * std::exp(-((x - 620) * (x - 620) + (y - 310) * (y - 310)) / 9000.0);
            z[static_cast<size_t>(r) * side + c] = 100 + 62 * std::sin(x / 110) * std::cos(y / 170) +
                                                   38 * std::sin((x + y) / 230) + 0.05 * x + knoll + noise(rng);
        }
    }
    return z;
}

struct Site {
    int side = 0;
    int order = -1;
    std::vector<double> heights;
    double zmin = 0, zmax = 0;
    double orderSeconds = 0;   // making the TIN's memory order with the TIN
};

// The site of this side and point order in the document's arrays (made again when
// either changes).
const Site& SiteOf(int side, int order)
{
    static Site site;
    if (site.side == side && site.order == order) return site;
    site.side = side;
    site.order = order;
    site.heights = SurveyHeights(side);
    LoadGridTin(side, side, 0, 0, 1, 1,
                [&](double x, double y) { return site.heights[static_cast<size_t>(x) * side + static_cast<size_t>(y)]; });
    if (order == 1) ShuffleDocumentTin(4243, false);
    // As the TIN command ends: the TIN's memory order made with the TIN, on every
    // thread OpenMP offers (timed apart; no contour run waits for it).
    const double t0 = BenchNow();
    MakeDocumentTinOrder();
    site.orderSeconds = BenchNow() - t0;
    const auto [lo, hi] = std::minmax_element(site.heights.begin(), site.heights.end());
    site.zmin = *lo;
    site.zmax = *hi;
    return site;
}

long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

uint64_t Digest(const std::string& path, uint64_t h)
{
    if (FILE* fp = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof(buf), fp)) > 0;)
            for (size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 1099511628211ull;
        std::fclose(fp);
    }
    return h;
}

struct RunResult {
    double seconds = 0;
    double cpuSeconds = 0;   // of this thread: on a busy machine, the time apart from waiting for a core
    long faults = 0;
    int32_t parts = 0;
    uint64_t digest = 0;
};

// One contour calculation without its windows: index, trace and write every level.
RunResult RunContours(const Site& site, int32_t method, bool digest)
{
    const std::string folder = BenchTempFolder();
    const std::string stream = folder + "/kez1", index = folder + "/kez2";
    g_RndZMin = site.zmin;
    g_RndZMax = site.zmax;
    g_ContourLow = std::trunc(site.zmin);
    g_ContourHigh = std::trunc(site.zmax);
    g_ContourInterval = 1.0;
    g_ContourIndexInterval = 5.0;
    g_ContourSmoothness = std::hypot(site.side - 1.0, site.side - 1.0) / 500;
    RunResult r;
    const long f0 = PageFaults();
    const double t0 = BenchNow(), c0 = BenchThreadCpuNow();
    AllocContourTraceBuffers();
    if (method != CONTOUR_METHOD_LINES) AllocSplineBuffers();
    CContourWorkFiles files;
    const double leading[4] = {g_ContourLow, g_ContourHigh, g_ContourInterval, g_ContourIndexInterval};
    files.Open(stream.c_str(), index.c_str(), false, leading);
    const stContourLevels levels = WriteContourLevels(files, method, {});
    files.Close();
    FreeContourTraceBuffers();
    FreeSplineBuffers();
    r.seconds = BenchNow() - t0;
    r.cpuSeconds = BenchThreadCpuNow() - c0;
    r.faults = PageFaults() - f0;
    r.parts = files.PartCount();
    benchmark::DoNotOptimize(levels.splineLimit);
    if (digest) r.digest = Digest(index, Digest(stream, 14695981039346656037ull));
    std::remove(stream.c_str());
    std::remove(index.c_str());
    return r;
}

#ifdef TERRAVA_BENCH_GDAL
// GDAL reads the grid with row 0 in the north.
std::vector<double> NorthUp(const Site& site)
{
    const int n = site.side;
    std::vector<double> raster(site.heights.size());
    for (int r = 0; r < n; ++r)
        std::copy_n(&site.heights[static_cast<size_t>(r) * n], n, &raster[static_cast<size_t>(n - 1 - r) * n]);
    return raster;
}
#endif

// What one thread reads from memory a second, streaming: the best of three passes
// over a buffer of 512 MB.
double ReadBandwidth()
{
    static double best = 0;
    if (best > 0) return best;
    const size_t words = size_t{64} << 20;
    std::vector<uint64_t> buffer(words, 1);
    for (int turn = 0; turn < 3; ++turn) {
        uint64_t sum[4] = {0, 0, 0, 0};
        const double t0 = BenchNow();
        for (size_t i = 0; i < words; i += 4)
            for (int k = 0; k < 4; ++k) sum[k] += buffer[i + k];
        const double s = BenchNow() - t0;
        benchmark::DoNotOptimize(sum);
        best = std::max(best, static_cast<double>(words * sizeof(uint64_t)) / s);
    }
    return best;
}

// The listing pass alone on the site, as a run plans it, after the tracer's
// preparation; with the bytes the pass moves.
struct ListingFigures {
    double prepareSeconds = 0, listingSeconds = 0, bytes = 0;
};
ListingFigures MeasureListing(const Site& site)
{
    g_ContourLow = std::trunc(site.zmin);
    g_ContourHigh = std::trunc(site.zmax);
    g_ContourInterval = 1.0;
    std::vector<double> heights;
    for (double h = g_ContourLow; h <= g_ContourHigh; h += g_ContourInterval)
        heights.push_back(h + g_ContourLevelTolerance);
    ListingFigures f;
    for (int turn = 0; turn < 3; ++turn) {
        if (turn > 0) FreeContourTraceBuffers();
        const double t0 = BenchNow();
        AllocContourTraceBuffers();
        const double t1 = BenchNow();
        PlanContourHeights(heights.data(), static_cast<int32_t>(heights.size()));
        const double t2 = BenchNow();
        if (turn == 0 || t1 - t0 < f.prepareSeconds) f.prepareSeconds = t1 - t0;
        if (turn == 0 || t2 - t1 < f.listingSeconds) f.listingSeconds = t2 - t1;
    }
    const double n = g_RndCount, m = g_TriLineCount;
    // With the memory order: the copy of the points, the point at each place (each
    // line's ends are checked against it) and each line's ends as places.
    const double pointBytes = ContourReadsInMemoryOrder()
                                  ? n * (sizeof(stTinXYZ) + sizeof(int32_t)) + m * sizeof(stTinLineEnds)
                                  : n * sizeof(stRndPoint);
    f.bytes = m * sizeof(stTriLine) + pointBytes +
              static_cast<double>(ContourListedCrossings()) * (sizeof(stContourCrossing) + 1);
    FreeContourTraceBuffers();
    return f;
}

int Runs(int side)
{
    const char* env = std::getenv("CONTOUR_BENCH_RUNS");
    if (env && std::atoi(env) > 0) return std::atoi(env);
    return side > 2000 ? 3 : 7;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// LoadGridTin makes the lines LinesFromTriangles makes of MakeGridTin's
// triangles (it does so faster): checked on a small grid.
bool GridLoaderAgrees()
{
    auto z = [](double x, double y) { return x * 0.5 + y; };
    const GridTin g = MakeGridTin(5, 7, 0, 0, 1, 1, z);
    const std::vector<stTriLine> expected = LinesFromTriangles(g.triangles);
    LoadGridTin(5, 7, 0, 0, 1, 1, z);
    bool same = g_TriLineCount + 1 == static_cast<int32_t>(expected.size());
    for (int32_t i = 1; same && i <= g_TriLineCount; ++i) {
        const stTriLine& a = g_TriLines[i];
        const stTriLine& b = expected[static_cast<size_t>(i)];
        same = a.start == b.start && a.end == b.end && a.left == b.left && a.right == b.right;
    }
    return same;
}

// ---- First runs, each in a process of its own -------------------------------------------

// In the fresh process: the site, then one run of ours ("ours") or of GDAL's
// ("gdal"); prints its seconds and page faults.
int FirstRunMain(const char* who, int side, int order)
{
    omp_set_num_threads(1);
    const Site& site = SiteOf(side, order);
    if (std::strcmp(who, "ours") == 0) {
        const RunResult r = RunContours(site, CONTOUR_METHOD_LINES, false);
        std::printf("%.9f %.9f %ld\n", r.seconds, r.cpuSeconds, r.faults);
        rmdir(BenchTempFolder().c_str());
        return 0;
    }
#ifdef TERRAVA_BENCH_GDAL
    const std::vector<double> raster = NorthUp(site);
    long lines = 0;
    double cpu = 0;
    const long f0 = PageFaults();
    const double s = GdalContourSeconds(raster.data(), side, side, 1.0, &lines, &cpu);
    std::printf("%.9f %.9f %ld\n", s, cpu, PageFaults() - f0);
    return 0;
#else
    return 1;
#endif
}

// Runs this program again for one first run; false when it could not.
bool FreshFirstRun(const char* who, int side, int order, RunResult* r)
{
    int out[2];
    if (pipe(out) != 0) return false;
    const std::string sideText = std::to_string(side), orderText = std::to_string(order);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        char* argv[] = {const_cast<char*>("bench_contour"), const_cast<char*>(FIRST_RUN_FLAG), const_cast<char*>(who),
                        const_cast<char*>(sideText.c_str()), const_cast<char*>(orderText.c_str()), nullptr};
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    close(out[1]);
    char text[128] = {};
    size_t got = 0;
    for (ssize_t n; got + 1 < sizeof(text) && (n = read(out[0], text + got, sizeof(text) - 1 - got)) > 0;)
        got += static_cast<size_t>(n);
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    return std::sscanf(text, "%lf %lf %ld", &r->seconds, &r->cpuSeconds, &r->faults) == 3;
}

// ---- The cases ---------------------------------------------------------------------------

void BM_Contours(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const int order = static_cast<int>(state.range(1));
    const auto method = static_cast<int32_t>(state.range(2));
    const int threads = state.range(3) > 0 ? static_cast<int>(state.range(3)) : omp_get_num_procs();
    const Site& site = SiteOf(side, order);
    const int before = omp_get_max_threads();
    // The comparison run in each turn: one thread for threads:0, method 0 for the splines.
    const bool compareThreads = state.range(3) != 1, compareMethod = method != CONTOUR_METHOD_LINES;
    std::vector<double> ours, oursCpu, faults, other, otherCpu, turnRatio;
    RunResult first;
    // Against GDAL: a block of our runs, then a block of GDAL's, twice, so that a
    // slow spell of a shared machine falls on both (runs within a block follow
    // each other, as a user's runs do).
    bool againstGdal = false;
#ifdef TERRAVA_BENCH_GDAL
    againstGdal = !compareThreads && !compareMethod;
    const std::vector<double> raster = againstGdal ? NorthUp(site) : std::vector<double>();
    long gdalLines = 0;
    double gdal = 0, gdalBestCpu = 0;
#endif
    const int blocks = againstGdal ? 2 : 1;
    for (auto _ : state) {
        for (int run = 0; run < blocks * Runs(side); ++run) {
            if (compareThreads || compareMethod) {
                omp_set_num_threads(1);
                const RunResult r = RunContours(site, CONTOUR_METHOD_LINES, false);
                other.push_back(r.seconds);
                otherCpu.push_back(r.cpuSeconds);
            }
            omp_set_num_threads(threads);
            const RunResult r = RunContours(site, method, run == 0);
            if (run == 0) first = r;
            ours.push_back(r.seconds);
            oursCpu.push_back(r.cpuSeconds);
            faults.push_back(static_cast<double>(r.faults));
            if (!other.empty()) turnRatio.push_back(r.seconds / other.back());
#ifdef TERRAVA_BENCH_GDAL
            if (againstGdal && (run + 1) % Runs(side) == 0) {
                for (int i = 0; i < Runs(side); ++i) {
                    double cpu = 0;
                    const double s = GdalContourSeconds(raster.data(), side, side, 1.0, &gdalLines, &cpu);
                    if (s > 0 && (gdal == 0 || s < gdal)) gdal = s;
                    if (s > 0 && (gdalBestCpu == 0 || cpu < gdalBestCpu)) gdalBestCpu = cpu;
                }
            }
#endif
        }
        state.SetIterationTime(Median(ours));
    }
    omp_set_num_threads(before);
    state.counters["points"] = static_cast<double>(side) * side;
    state.counters["threads"] = threads;
    state.counters["levels"] = g_ContourHigh - g_ContourLow + 1;
    state.counters["parts"] = first.parts;
    state.counters["order_made"] = DocumentTinOrderKept() ? 1 : 0;
    state.counters["order_s"] = site.orderSeconds;
    const size_t best = static_cast<size_t>(std::min_element(ours.begin(), ours.end()) - ours.begin());
    state.counters["best_s"] = ours[best];
    state.counters["best_faults"] = faults[best];
    state.counters["median_s"] = Median(ours);
    if (threads == 1) state.counters["best_cpu_s"] = *std::min_element(oursCpu.begin(), oursCpu.end());
    char digest[24];
    std::snprintf(digest, sizeof(digest), "%016llx", static_cast<unsigned long long>(first.digest));
    state.SetLabel(std::string("digest ") + digest);
    if (compareMethod) {
        state.counters["lines_best_s"] = *std::min_element(other.begin(), other.end());
        state.counters["ratio_to_lines"] = Median(ours) / Median(other);
        state.counters["ratio_cpu_to_lines"] = Median(oursCpu) / Median(otherCpu);
    } else if (compareThreads) {
        state.counters["one_thread_best_s"] = *std::min_element(other.begin(), other.end());
        state.counters["ratio_to_1_thread"] = Median(ours) / Median(other);
        state.counters["ratio_to_1_thread_worst"] = *std::max_element(turnRatio.begin(), turnRatio.end());
    } else {
        std::vector<double> firstWall, firstCpu, firstFaults, gdalWall, gdalCpu, gdalFaults;
        const char* fresh = std::getenv("CONTOUR_BENCH_FRESH");
        const int turns = fresh && std::strcmp(fresh, "0") == 0 ? 0 : FirstRunTurns(side);
        for (int turn = 0; turn < turns; ++turn) {
            RunResult r;
            if (FreshFirstRun("ours", side, order, &r)) {
                firstWall.push_back(r.seconds);
                firstCpu.push_back(r.cpuSeconds);
                firstFaults.push_back(static_cast<double>(r.faults));
            }
            if (FreshFirstRun("gdal", side, order, &r)) {
                gdalWall.push_back(r.seconds);
                gdalCpu.push_back(r.cpuSeconds);
                gdalFaults.push_back(static_cast<double>(r.faults));
            }
        }
        const char* listingWanted = std::getenv("CONTOUR_BENCH_LISTING");
        if (!listingWanted || std::strcmp(listingWanted, "0") != 0) {
            omp_set_num_threads(1);
            const ListingFigures listing = MeasureListing(site);
            omp_set_num_threads(before);
            const double bandwidth = ReadBandwidth();
            state.counters["prepare_s"] = listing.prepareSeconds;
            state.counters["listing_s"] = listing.listingSeconds;
            state.counters["listing_B_per_line"] = listing.bytes / g_TriLineCount;
            state.counters["read_GBps"] = bandwidth / 1e9;
            state.counters["listing_floor_s"] = listing.bytes / bandwidth;
            state.counters["listing_to_floor"] = listing.listingSeconds / (listing.bytes / bandwidth);
        }
        if (!firstWall.empty()) {
            state.counters["first_s"] = Median(firstWall);
            state.counters["first_cpu_s"] = Median(firstCpu);
            state.counters["first_faults"] = Median(firstFaults);
        }
#ifdef TERRAVA_BENCH_GDAL
        if (gdal > 0) {
            state.counters["gdal_best_s"] = gdal;
            state.counters["gdal_best_cpu_s"] = gdalBestCpu;
            state.counters["gdal_lines"] = static_cast<double>(gdalLines);
            state.counters["ratio_to_gdal"] = ours[best] / gdal;
            state.counters["ratio_cpu_to_gdal"] = *std::min_element(oursCpu.begin(), oursCpu.end()) / gdalBestCpu;
        }
        if (!gdalWall.empty() && !firstWall.empty()) {
            state.counters["gdal_first_s"] = Median(gdalWall);
            state.counters["gdal_first_cpu_s"] = Median(gdalCpu);
            state.counters["gdal_first_faults"] = Median(gdalFaults);
            state.counters["ratio_first_to_gdal"] = Median(firstWall) / Median(gdalWall);
            state.counters["ratio_first_cpu_to_gdal"] = Median(firstCpu) / Median(gdalCpu);
        }
#endif
    }
}

void ContourCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "order", "method", "threads"});
    for (const int side : {316, 1000, 3162})
        for (const int order : {0, 1})
            for (const std::array<int, 2> mt : {std::array<int, 2>{0, 1}, {1, 1}, {2, 1}, {0, 0}})
                b->Args({side, order, mt[0], mt[1]});
}

} // namespace

BENCHMARK(BM_Contours)->Apply(ContourCases)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], FIRST_RUN_FLAG) == 0)
        return FirstRunMain(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (!GridLoaderAgrees()) {
        std::fprintf(stderr, "the grid TIN loader no longer makes the lines of the grid's triangles\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rmdir(BenchTempFolder().c_str());
    return 0;
}
