// Reading a large background drawing: contour LWPOLYLINEs with height texts,
// from the page cache. Prints the read rate, beside it the time `ogrinfo -so -al`
// takes over the same file (when installed) and the rate at which fresh memory
// of the store's final size is filled (a 30-byte vertex becomes a 112-byte
// record). TERRAVA_BENCH_DXF_MB sets the file size (100 by default).

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "platform/kernel/GlobalMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

namespace {

double Seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/terrava-bench-" + std::to_string(getpid()) + "-" + name;
}

int64_t TargetBytes()
{
    const char* v = std::getenv("TERRAVA_BENCH_DXF_MB");
    const long long mb = v ? std::atoll(v) : 0;
    return (mb > 0 ? mb : 100) << 20;
}

// Contours of a hill: rings of 400 vertices, a height text on each.
int64_t WriteContours(const std::string& path, int64_t bytes)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return 0;
    std::fputs("0\nSECTION\n2\nENTITIES\n", fp);
    int64_t written = 0;
    char line[128];
    for (int ring = 0; written < bytes; ++ring) {
        const double r = 10 + (ring % 5000) * 0.5, z = 100 - (ring % 5000) * 0.1;
        written += std::fprintf(fp, "0\nLWPOLYLINE\n8\nCONTOUR\n90\n400\n70\n1\n38\n%.1f\n", z);
        for (int k = 0; k < 400; ++k) {
            const double a = k * 2 * M_PI / 400;
            const int n = std::snprintf(line, sizeof(line), "10\n%.3f\n20\n%.3f\n", 1000 + r * std::cos(a),
                                        2000 + r * std::sin(a));
            std::fwrite(line, 1, size_t(n), fp);
            written += n;
        }
        written += std::fprintf(fp, "0\nTEXT\n8\nLABEL\n10\n%.3f\n20\n2000.0\n40\n1.0\n1\n%.1f\n", 1000 + r, z);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", fp);
    std::fclose(fp);
    return written;
}

void BM_ReadContourDxf(benchmark::State& state)
{
    const std::string path = TempFile("contours.dxf");
    const int64_t bytes = WriteContours(path, TargetBytes());
    InitDocumentData();
    for (auto _ : state) {
        DiscardDxfStore();
        ReadDxfIntoStore(path.c_str(), stDxfReadOptions{});
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records"] = g_DxfVertexCount;

    // Fresh memory of the store's size, filled once.
    const size_t storeBytes = size_t(g_DxfVertexCount) * 112;
    const double t0 = Seconds();
    {
        std::vector<char> fresh(storeBytes, 1);
        benchmark::DoNotOptimize(fresh.data());
    }
    const double fillSeconds = Seconds() - t0;
    state.counters["fill_MB/s"] = storeBytes / 1048576.0 / std::max(fillSeconds, 1e-9);

    const std::string cmd = "ogrinfo -so -al '" + path + "' >/dev/null 2>&1";
    const double o0 = Seconds();
    const int rc = std::system(cmd.c_str());
    const double ogr = Seconds() - o0;
    if (rc == 0) state.counters["ogrinfo_s"] = ogr;
    std::remove(path.c_str());
    DiscardDxfStore();
}
BENCHMARK(BM_ReadContourDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
