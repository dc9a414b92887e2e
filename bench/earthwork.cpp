// The earthwork list's section files: a ground and a plan ".ODN" of 10,000
// stations with 200 points a side and their ".RSN", read, paired and closed
// (both files, as the two file choices do it), then the areas and volumes.
// The plan file lists its stations in reverse chainage order, so the pairing
// cannot follow the ground's order.

#include "alignment/RouteFiles.h"
#include "sections/EarthworkFiles.h"
#include "sections/EarthworkOutput.h"
#include "sections/EarthworkStore.h"
#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kStations = 10000;
constexpr int kSide = 200;

void AppendOdnStation(std::string* t, int n, double chainage, double centre, bool plan)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%3d%-12.12s%12.3f%12.3f%12.3f%3d\r\n", n % 1000, "NO.", chainage, centre, 0.0,
                  plan ? 1 : 0);
    *t += buf;
    for (int side = -1; side <= 1; side += 2)
        for (int k = 1; k <= kSide; ++k) {
            const double o = side * 0.25 * k;
            const double h = plan ? centre - 0.5 + 0.01 * k : centre + 0.3 * std::sin(0.1 * k + chainage);
            std::snprintf(buf, sizeof buf, "%10.3f%10.3f\r\n", o, h);
            *t += buf;
        }
    *t += "E\r\n";
}

void WriteFile(const std::string& path, const std::string& text)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return;
    std::fwrite(text.data(), 1, text.size(), fp);
    std::fclose(fp);
}

// g.ODN, g.RSN and d.ODN in the bench folder, made once.
const std::string& Files()
{
    static const std::string folder = [] {
        const std::string f = BenchTempFolder();
        std::string ground, plan, rsn;
        for (int i = 0; i < 5; ++i) ground += "********************\r\n";
        plan = ground;
        char buf[128];
        for (int j = 0; j < kStations; ++j) {
            const double c = 20.0 * j;
            AppendOdnStation(&ground, j + 1, c, 100 + 0.01 * j, false);
            std::snprintf(buf, sizeof buf, "%15.5f%5d%5d       NO.%d\r\n", c, 2, j + 1, j);
            rsn += buf;
            for (int k = 0; k < 3; ++k) {
                std::snprintf(buf, sizeof buf, "%15.5f%15.5f\r\n", 5000.0 + c, 1000.0 + 10 * (k - 1));
                rsn += buf;
            }
            rsn += "E\r\n";
        }
        rsn += "**\r\n";
        for (int j = kStations - 1; j >= 0; --j) AppendOdnStation(&plan, kStations - j, 20.0 * j, 100 + 0.01 * j, true);
        WriteFile(f + "/g.ODN", ground);
        WriteFile(f + "/g.RSN", rsn);
        WriteFile(f + "/d.ODN", plan);
        return f;
    }();
    return folder;
}

void BM_LoadPairClose(benchmark::State& state)
{
    const std::string f = Files();
    const std::string ground = f + "/g.ODN", plan = f + "/d.ODN";
    for (auto _ : state) {
        int route = 0;
        if (LoadDoryoGroundFile(ground.c_str()) != DORYO_READ_OK ||
            LoadDoryoDesignFile(plan.c_str(), &route) != DORYO_READ_OK) {
            state.SkipWithError("the files were not read");
            break;
        }
        benchmark::DoNotOptimize(g_DoryoSectionCount);
    }
    state.counters["stations"] = g_DoryoSectionCount;
}
BENCHMARK(BM_LoadPairClose)->Unit(benchmark::kMillisecond)->Iterations(3);

// The ground text alone: split into lines and parsed (no file, no store).
void BM_ParseGroundText(benchmark::State& state)
{
    std::string text;
    if (!ReadWholeFile((Files() + "/g.ODN").c_str(), &text)) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<stDoryoSectionIn> sections;
    for (auto _ : state) {
        stFileCheck why;
        benchmark::DoNotOptimize(ParseDoryoOdnText(text, true, &sections, &why));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseGroundText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AreasAndVolumes(benchmark::State& state)
{
    const std::string f = Files();
    int route = 0;
    if (LoadDoryoGroundFile((f + "/g.ODN").c_str()) != DORYO_READ_OK ||
        LoadDoryoDesignFile((f + "/d.ODN").c_str(), &route) != DORYO_READ_OK) {
        state.SkipWithError("the files were not read");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(CalcDoryoSectionAreas());
    state.counters["cut"] = g_DoryoCutTotal;
}
BENCHMARK(BM_AreasAndVolumes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The ".OPL" of the computed pair written to the bench folder: MB/s of file.
void BM_WriteOpl(benchmark::State& state)
{
    const std::string f = Files();
    int route = 0;
    if (LoadDoryoGroundFile((f + "/g.ODN").c_str()) != DORYO_READ_OK ||
        LoadDoryoDesignFile((f + "/d.ODN").c_str(), &route) != DORYO_READ_OK || CalcDoryoSectionAreas() != 1) {
        state.SkipWithError("the pair was not computed");
        return;
    }
    g_DoryoOutputPath = f + "/out.OPL";
    int64_t bytes = 0;
    for (auto _ : state) {
        if (WriteOplFile() != 0) {
            state.SkipWithError("not written");
            break;
        }
        struct stat st {};
        if (::stat(g_DoryoOutputPath.c_str(), &st) == 0) bytes += st.st_size;
    }
    state.SetBytesProcessed(bytes);
    std::remove(g_DoryoOutputPath.c_str());
}
BENCHMARK(BM_WriteOpl)->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes the folder's name when made, so that it outlives the folder function's own copy.
struct Cleanup {
    const std::string folder = BenchTempFolder();
    ~Cleanup()
    {
        for (const char* n : {"/g.ODN", "/g.RSN", "/d.ODN"}) std::remove((folder + n).c_str());
        ::rmdir(folder.c_str());
    }
} s_cleanup;

}   // namespace

BENCHMARK_MAIN();
