// Point text import through the worker's reader: lines "X,Y,Z,I,R,G,B" (colour
// names and intensity classes included) and "X,Y,Z", read from the page cache.
// Prints the parts of a read (line count, memory, parse, classes), the number
// of growths of the point array, and from the same run the rate of `wc -l` over
// the file and the rate at which fresh memory of the point array's size is
// filled. TERRAVA_BENCH_IMPORT_LINES sets the lines (10,000,000 by default).

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "exchange/ImportAppend.h"
#include "exchange/PointImport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int64_t Lines()
{
    const char* v = std::getenv("TERRAVA_BENCH_IMPORT_LINES");
    const long long n = v ? std::atoll(v) : 0;
    return n > 0 ? n : 10000000;
}

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/terrava-bench-" + std::to_string(getpid()) + "-" + name;
}

// A survey-like cloud: millimetre coordinates, heights, intensity, 8-bit colour.
bool WriteCloud(const std::string& path, int64_t lines, bool colour)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    std::vector<char> buf(1 << 20);
    size_t used = 0;
    uint64_t seed = 12345;
    for (int64_t i = 0; i < lines; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const unsigned r = static_cast<unsigned>(seed >> 33);
        const double x = -35000.0 + static_cast<double>(i % 100000) * 0.013 + (r % 1000) * 0.001;
        const double y = 12000.0 + static_cast<double>(i / 100000) * 0.5 + (r % 997) * 0.001;
        const double z = 45.0 + (r % 20000) * 0.001;
        if (buf.size() - used < 128) {
            std::fwrite(buf.data(), 1, used, fp);
            used = 0;
        }
        const int n = colour ? std::snprintf(buf.data() + used, 128, "%.3f,%.3f,%.3f,%u,%u,%u,%u\n", x, y, z, r % 2048,
                                             r % 256, (r >> 8) % 256, (r >> 16) % 256)
                             : std::snprintf(buf.data() + used, 128, "%.3f,%.3f,%.3f\n", x, y, z);
        used += static_cast<size_t>(n);
    }
    std::fwrite(buf.data(), 1, used, fp);
    return std::fclose(fp) == 0;
}

double FileBytes(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return 0;
    std::fseek(fp, 0, SEEK_END);
    const double n = static_cast<double>(std::ftell(fp));
    std::fclose(fp);
    return n;
}

// Bytes per second of `wc -l` over the file (run twice; the second is timed).
double WcRate(const std::string& path, double bytes)
{
    const std::string cmd = "wc -l < '" + path + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) return 0;
    const double t0 = BenchNow();
    if (std::system(cmd.c_str()) != 0) return 0;
    return bytes / (BenchNow() - t0);
}

void ImportCloud(benchmark::State& state, bool colour)
{
    const int64_t lines = Lines();
    const std::string path = TempFile(colour ? "xyzirgb.txt" : "xyz.txt");
    if (!WriteCloud(path, lines, colour)) {
        state.SkipWithError("cannot write the point file");
        return;
    }
    const double bytes = FileBytes(path);
    const double wc = WcRate(path, bytes);   // also brings the file into the page cache
    const double fill = BenchFreshFillRate(static_cast<size_t>(lines + 1000) * sizeof(stRndPoint));
    stImportOptions options;
    options.kind = IMPORT_KIND_TEXT;
    options.readZeroZ = 1;
    stImportTimings timings;
    for (auto _ : state) {
        FreeDocumentArrays();
        g_RndCount = 0;
        g_RndCapacity = 5000;
        g_TriLineCapacity = 100;
        InitDocumentData();
        timings = {};
        g_ImportTimings = &timings;
        stImportFileReport report;
        const double t0 = BenchNow();
        const int result = ImportDelimitedPoints(path.c_str(), options, "", &report);
        const double seconds = BenchNow() - t0;
        g_ImportTimings = nullptr;
        state.SetIterationTime(seconds);
        if (result != IMPORT_DONE || g_RndCount != lines || report.badLines != 0) {
            state.SkipWithError("the import did not read every line");
            break;
        }
        state.counters["MB_per_s"] = bytes / seconds / 1e6;
    }
    state.counters["MB"] = bytes / 1e6;
    state.counters["count_s"] = timings.count;
    state.counters["memory_s"] = timings.memory;
    state.counters["parse_s"] = timings.parse;
    state.counters["classes_s"] = timings.classes;
    state.counters["growths"] = timings.growths;
    state.counters["wc_MB_per_s"] = wc / 1e6;
    state.counters["fresh_fill_MB_per_s"] = fill / 1e6;
    FreeDocumentArrays();
    std::remove(path.c_str());
}

void BM_ImportXyzIrgb(benchmark::State& state) { ImportCloud(state, true); }
void BM_ImportXyz(benchmark::State& state) { ImportCloud(state, false); }

} // namespace

BENCHMARK(BM_ImportXyzIrgb)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXyz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
