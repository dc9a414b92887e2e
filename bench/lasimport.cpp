// LAS point clouds through the point-cloud library: generated points written
// as LAS 1.1 (point format 1), 1.2 (format 3) and 1.4 (format 7; format 6 is
// made from it here by leaving out the colour bytes of every record) and
// formats 3 and 7 compressed (LAZ), then read from the page cache through the
// library's 1000-record batches alone and through the whole import into the point array. Prints the write time, both
// read rates in file bytes per second and, from the same run, the rate at which
// fresh memory of the point array's size is first filled (the import's bound:
// every point becomes a 64-byte record). The compressed file is also decoded
// on four threads and, where node and the test packages are installed, by
// laz-perf under node. TERRAVA_BENCH_LAS_POINTS sets the points (10,000,000 by
// default).

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "exchange/Cloudlink.h"
#include "exchange/LasExport.h"
#include "exchange/PointImport.h"
#include "platform/kernel/Module.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int32_t Points()
{
    const char* v = std::getenv("TERRAVA_BENCH_LAS_POINTS");
    const long long n = v ? std::atoll(v) : 0;
    return n > 0 ? static_cast<int32_t>(n) : 10000000;
}

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/terrava-bench-" + std::to_string(getpid()) + "-" + name;
}

void FreshArrays(int32_t capacity)
{
    FreeDocumentArrays();
    g_RndCount = 0;
    g_RndCapacity = capacity;
    g_TriLineCapacity = 100;
    InitDocumentData();
}

// The format-7 file at path rewritten as format 6: the same records without
// their last six bytes (the colour). False when the file is not format 7.
bool DropColours(const std::string& path)
{
    const std::string out = path + ".6";
    FILE* in = std::fopen(path.c_str(), "rb");
    FILE* to = std::fopen(out.c_str(), "wb");
    bool ok = in && to;
    unsigned char h[375];
    ok = ok && std::fread(h, 1, sizeof(h), in) == sizeof(h) && (h[104] & 0x3F) == 7;
    uint32_t dataAt = 0;
    uint16_t length = 0;
    if (ok) {
        std::memcpy(&dataAt, h + 96, 4);
        std::memcpy(&length, h + 105, 2);
        ok = length == 36 && dataAt >= sizeof(h);
    }
    std::vector<unsigned char> head(dataAt);
    ok = ok && std::fseek(in, 0, SEEK_SET) == 0 && std::fread(head.data(), 1, dataAt, in) == dataAt;
    if (ok) {
        head[104] = 6;
        const uint16_t shorter = 30;
        std::memcpy(&head[105], &shorter, 2);
        ok = std::fwrite(head.data(), 1, dataAt, to) == dataAt;
    }
    std::vector<unsigned char> chunk(65536 * 36);
    size_t got;
    while (ok && (got = std::fread(chunk.data(), 36, 65536, in)) > 0) {
        for (size_t i = 0; i < got; ++i) std::memmove(&chunk[i * 30], &chunk[i * 36], 30);
        ok = std::fwrite(chunk.data(), 30, got, to) == got;
    }
    if (in) std::fclose(in);
    if (to && std::fclose(to) != 0) ok = false;
    ok = ok && std::rename(out.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(out.c_str());
    return ok;
}

void LasCloud(benchmark::State& state, int versionIndex, bool dropColours = false, const char* name = "cloud.las")
{
    SetProgramFolderForTesting(TERRAVA_BINARY_DIR "/");
    if (!LoadCloudlink()) {
        state.SkipWithError("libCloudlink.so not found beside the programs");
        return;
    }
    const int32_t n = Points();
    FreshArrays(n + 100);
    uint64_t seed = 12345;
    for (int32_t i = 1; i <= n; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const unsigned r = static_cast<unsigned>(seed >> 33);
        stRndPoint& p = g_RndPoints[i];
        ClearRndPoint(&p);
        p.X = -35000.0 + (i % 100000) * 0.013 + (r % 1000) * 0.001;
        p.Y = 12000.0 + (i / 100000) * 0.5 + (r % 997) * 0.001;
        p.Z = 40.0 + (r % 5000) * 0.01;
        std::snprintf(p.name, sizeof(p.name), "#%02X%02X%02X%c", r & 0xFF, r >> 8 & 0xFF, r >> 16 & 0xFF,
                      static_cast<char>(' ' + r % 95));
    }
    g_RndCount = n;
    WriteRndEndRecord(g_RndPoints, n);
    g_LasOutVersionIndex = versionIndex;
    g_LasOutUseFillColour = 1;
    const std::string path = TempFile(name);
    double t0 = BenchNow();
    const stLasHeaderInfo header = LasOutHeader(nullptr);
    if (WriteLasPoints(path.c_str(), header, nullptr) != LAS_OUT_DONE) {
        state.SkipWithError("the LAS file could not be written");
        return;
    }
    const double writeSeconds = BenchNow() - t0;
    const bool compressed = std::string(name).ends_with(".laz");
    if (dropColours && !DropColours(path)) {
        state.SkipWithError("the format-7 file could not be made format 6");
        std::remove(path.c_str());
        return;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    FreshArrays(5000);

    // The library alone (the first pass also brings the file into the page cache).
    const stCloudlinkReadCalls las = CloudlinkReadCalls();
    std::vector<stLasPointRecord> records(LAS_BATCH_RECORDS);
    const auto readAll = [&] {
        t0 = BenchNow();
        las.open(path.c_str());
        stLasBatch batch{records.data(), LAS_BATCH_RECORDS, 0};
        uint64_t got = 0;
        while (las.next(&batch)) got += batch.count;
        las.close();
        benchmark::DoNotOptimize(got);
        return BenchNow() - t0;
    };
    readAll();
    double batchSeconds = readAll();
    if (compressed) {
        // One decoding thread, then four chunks side by side; the outside
        // decoder (laz-perf under node, one thread) on the same file.
        setenv("CLOUDLINK_DECODE_THREADS", "1", 1);
        batchSeconds = readAll();
        setenv("CLOUDLINK_DECODE_THREADS", "4", 1);
        state.counters["batches_4_threads_Mpoints_per_s"] = n / readAll() / 1e6;
        unsetenv("CLOUDLINK_DECODE_THREADS");
        const std::string command = std::string("node '") + LAS_NODE_DIR + "/lazrate.mjs' '" + path + "' 2>/dev/null";
        if (FILE* p = popen(command.c_str(), "r")) {
            double points = 0, seconds = 0;
            if (std::fscanf(p, "%lf %lf", &points, &seconds) == 2 && seconds > 0)
                state.counters["lazperf_node_Mpoints_per_s"] = points / seconds / 1e6;
            pclose(p);
        }
    }
    const double fill = BenchFreshFillRate(static_cast<size_t>(n + 100) * sizeof(stRndPoint));
    for (auto _ : state) {
        FreshArrays(5000);
        std::vector<CString> files;
        stImportFileReport report;
        t0 = BenchNow();
        const int result = ImportLasPoints(path.c_str(), &files, "", &report);
        const double seconds = BenchNow() - t0;
        state.SetIterationTime(seconds);
        if (result != IMPORT_DONE || g_RndCount != n) {
            state.SkipWithError("the import did not read every point");
            break;
        }
        state.counters["import_MB_per_s"] = bytes / seconds / 1e6;
    }
    state.counters["MB"] = bytes / 1e6;
    state.counters["write_s"] = writeSeconds;
    state.counters["batches_MB_per_s"] = bytes / batchSeconds / 1e6;
    state.counters["batches_Mpoints_per_s"] = n / batchSeconds / 1e6;
    state.counters["fresh_fill_MB_per_s"] = fill / 1e6;
    FreeDocumentArrays();
    std::remove(path.c_str());
}

void BM_LasFormat1(benchmark::State& state) { LasCloud(state, 0); }
void BM_LasFormat3(benchmark::State& state) { LasCloud(state, 1); }
void BM_LasFormat6(benchmark::State& state) { LasCloud(state, 3, true); }
void BM_LasFormat7(benchmark::State& state) { LasCloud(state, 3); }
// The compressed form of format 3 (LAZ): the write codes, the reads decode.
void BM_LazFormat3(benchmark::State& state) { LasCloud(state, 1, false, "cloud.laz"); }
// Format 7 compressed in layered chunks.
void BM_LazFormat7(benchmark::State& state) { LasCloud(state, 3, false, "cloud14.laz"); }

} // namespace

BENCHMARK(BM_LasFormat1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasFormat3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasFormat6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LasFormat7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LazFormat3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LazFormat7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
