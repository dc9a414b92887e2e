// Reading a large background drawing: contour LWPOLYLINEs with height texts,
// from the page cache. Prints the read rate, beside it the time `ogrinfo -so -al`
// takes over the same file (when installed) and the rate at which fresh memory
// of the store's final size is filled (a 30-byte vertex becomes a 112-byte
// record). TERRAVA_BENCH_DXF_MB sets the file size (100 by default).
// BM_ReadMixedDxf reads a site drawing of every common entity kind (about 250,000
// entities in 100 MB) and, when GDAL is installed, times OGR's DXF driver
// fetching every feature of the same file in this process: the best of three
// runs each, taken in turns, and their ratio (ratio_to_ogr). One thread each.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "platform/kernel/GlobalMemory.h"

#include <benchmark/benchmark.h>

#ifdef TERRAVA_BENCH_GDAL
#include "reference/OgrDxf.h"
#endif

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

// A site drawing: per group a contour LWPOLYLINE of 76 vertices, a LINE, a TEXT,
// a POINT, a CIRCLE, an ARC and a 3D POLYLINE of six VERTEXes, on five layers
// (TERRAVA_BENCH_DXF_LAYERS sets more: the contours then go round map-code
// layers), with coordinates of a plane system (tens of kilometres). Returns the
// entities.
int64_t WriteSite(const std::string& path, int64_t bytes)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return 0;
    const char* v = std::getenv("TERRAVA_BENCH_DXF_LAYERS");
    const int extra = std::max(0, (v ? std::atoi(v) : 5) - 5);
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
               "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n", fp);
    const char* layers[] = {"CONTOUR", "ROAD", "TEXT", "POINT", "BUILDING"};
    for (int i = 0; i < 5; ++i) std::fprintf(fp, "0\nLAYER\n2\n%s\n70\n0\n62\n%d\n6\nCONTINUOUS\n", layers[i], i + 1);
    for (int i = 0; i < extra; ++i) std::fprintf(fp, "0\nLAYER\n2\n%06d\n70\n0\n62\n%d\n6\nCONTINUOUS\n", 510000 + i, i % 7 + 1);
    std::fputs("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", fp);
    int64_t entities = 0;
    for (int g = 0; ftell(fp) < bytes; ++g) {
        const double x0 = -23456.0 + (g % 700) * 3.7, y0 = 41234.0 + (g / 700) * 4.1, z = 50.0 + (g % 97) * 0.25;
        char contour[16] = "CONTOUR";
        if (extra > 0) std::snprintf(contour, sizeof contour, "%06d", 510000 + g % extra);
        std::fprintf(fp, "0\nLWPOLYLINE\n8\n%s\n90\n76\n70\n0\n38\n%.2f\n", contour, z);
        for (int k = 0; k < 76; ++k)
            std::fprintf(fp, "10\n%.3f\n20\n%.3f\n", x0 + k * 0.5, y0 + 1.5 * std::sin(k * 0.2 + g));
        std::fprintf(fp, "0\nLINE\n8\nROAD\n10\n%.3f\n20\n%.3f\n30\n%.3f\n11\n%.3f\n21\n%.3f\n31\n%.3f\n", x0, y0,
                     z, x0 + 2.5, y0 + 1.25, z + 0.1);
        std::fprintf(fp, "0\nTEXT\n8\nTEXT\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n0.8\n50\n30.0\n1\nNo.%d\n", x0, y0 + 2,
                     g);
        std::fprintf(fp, "0\nPOINT\n8\nPOINT\n10\n%.3f\n20\n%.3f\n30\n%.3f\n", x0 + 1, y0 + 1, z);
        std::fprintf(fp, "0\nCIRCLE\n8\nBUILDING\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n0.75\n", x0 + 3, y0 + 3);
        std::fprintf(fp, "0\nARC\n8\nBUILDING\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n2.5\n50\n15.0\n51\n165.0\n", x0 + 5,
                     y0 + 2);
        std::fputs("0\nPOLYLINE\n8\nROAD\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n8\n", fp);
        for (int k = 0; k < 6; ++k)
            std::fprintf(fp, "0\nVERTEX\n8\nROAD\n10\n%.3f\n20\n%.3f\n30\n%.3f\n70\n32\n", x0 + k, y0 - k * 0.5,
                         z + k * 0.05);
        std::fputs("0\nSEQEND\n8\nROAD\n", fp);
        entities += 7;
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", fp);
    std::fclose(fp);
    return entities;
}

void BM_ReadMixedDxf(benchmark::State& state)
{
    const std::string path = TempFile("site.dxf");
    const int64_t entities = WriteSite(path, TargetBytes());
    InitDocumentData();
    double best = 0, ogr = 0;
    int64_t features = 0;
    for (auto _ : state) {
        DiscardDxfStore();
        const double t0 = Seconds();
        ReadDxfIntoStore(path.c_str(), stDxfReadOptions{});
        const double s = Seconds() - t0;
        best = best == 0 ? s : std::min(best, s);
        state.SetIterationTime(s);
#ifdef TERRAVA_BENCH_GDAL
        const double o = OgrDxfFeatureLoopSeconds(path.c_str(), &features);
        if (o > 0 && (ogr == 0 || o < ogr)) ogr = o;
#endif
    }
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["records"] = g_DxfVertexCount;
    state.counters["best_seconds"] = best;
    if (ogr > 0) {
        state.counters["ogr_features"] = static_cast<double>(features);
        state.counters["ogr_seconds"] = ogr;
        state.counters["ratio_to_ogr"] = best / ogr;
    }
    std::remove(path.c_str());
    DiscardDxfStore();
}
BENCHMARK(BM_ReadMixedDxf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
