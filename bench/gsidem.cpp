// 100 DEM files of the 5 m mesh (225 x 150 values each, 3,375,000 points) read
// into the random points, against the rate of a streaming XML parser
// (`xmllint --stream --noout`) over the same files when it is installed.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "xml/GsiDemImport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FILES = 100, NX = 225, NY = 150;

// The files in a fresh temporary folder; their total size in bytes.
std::vector<std::string> WriteFiles(const std::filesystem::path& dir, uint64_t* bytes)
{
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    *bytes = 0;
    for (int f = 0; f < FILES; ++f) {
        const double south = 35.0 + (f / 10) * 0.005, west = 139.0 + (f % 10) * 0.00625;
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset>\n<DEM>\n<mesh>53394611</mesh>\n"
                        "<coverage>\n<gml:boundedBy>\n<gml:Envelope>\n";
        char line[200];
        std::snprintf(line, sizeof line, "<gml:lowerCorner>%.6f %.6f</gml:lowerCorner>\n"
                      "<gml:upperCorner>%.6f %.6f</gml:upperCorner>\n", south, west, south + 0.005, west + 0.00625);
        t += line;
        std::snprintf(line, sizeof line, "</gml:Envelope>\n</gml:boundedBy>\n<gml:low>0 0</gml:low>\n"
                      "<gml:high>%d %d</gml:high>\n<gml:DataBlock>\n<gml:tupleList>\n", NX - 1, NY - 1);
        t += line;
        for (int i = 0; i < NX * NY; ++i) {
            std::snprintf(line, sizeof line, "\xE5\x9C\xB0\xE8\xA1\xA8\xE9\x9D\xA2,%.2f\n",
                          100 + 20 * std::sin(i * 0.001) + f);
            t += line;
        }
        t += "</gml:tupleList>\n</gml:DataBlock>\n<gml:startPoint>0 0</gml:startPoint>\n</coverage>\n</DEM>\n"
             "</Dataset>\n";
        const std::string path = (dir / ("dem" + std::to_string(f) + ".xml")).string();
        std::ofstream(path, std::ios::binary) << t;
        *bytes += t.size();
        paths.push_back(path);
    }
    return paths;
}

void DemFilesAgainstStreamingParser(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "terrava_bench_dem";
    uint64_t bytes = 0;
    const std::vector<std::string> paths = WriteFiles(dir, &bytes);
    g_PlaneZone = 9;
    g_DatumChoice = 1;
    // capacity: sized as a batch sizes it (70 points per KiB of the files), or
    // not at all (the array grows file by file).
    const auto readAll = [&](int32_t capacity) {
        g_RndCapacity = capacity;
        InitDocumentData();
        g_RndCount = 0;
        const double t0 = BenchNow();
        for (const std::string& p : paths) ImportGsiDemXml(DEM_READ, p.c_str());
        const double seconds = BenchNow() - t0;
        FreeDocumentArrays();
        return seconds;
    };
    double ours = 0;
    for (auto _ : state) {
        ours = readAll(int32_t(bytes / 1024 * 70));
        state.SetIterationTime(ours);
    }
    state.counters["unsized_s"] = readAll(100);
    state.counters["points"] = double(FILES) * NX * NY;
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["ours_s"] = ours;
    // The parser's rate on the same files, when it is installed.
    std::string command = "xmllint --stream --noout";
    for (const std::string& p : paths) command += " '" + p + "'";
    command += " >/dev/null 2>&1";
    double t0 = BenchNow();
    const int rc = std::system(command.c_str());
    const double lint = BenchNow() - t0;
    if (rc == 0) {
        state.counters["xmllint_s"] = lint;
        state.counters["rate_vs_xmllint"] = lint / ours;
    }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(DemFilesAgainstStreamingParser)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
