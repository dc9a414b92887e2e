// The 3D DXF export of the benchmark terrain (a jittered 1000 x 1000 grid, about
// 2,000,000 triangles as 3DFACE) with its 1 m contour lines as LINE entities,
// against the same bytes written by fprintf into the same kind of stream.
// Counters: bytes of file per second; the two files' sizes must agree. The
// same terrain and contours as a SIMA file (triangles as parcels).

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourRun.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "exchange/DxfExports.h"
#include "exchange/SimaExport.h"
#include "platform/fs/FileStream.h"
#include "support/BenchTerrain.h"
#include "tin/LineTriangleIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The terrain and its 1 m contour lines (straight parts) in a work file, once.
bool Terrain()
{
    // The lambda runs at the first call only and its result is kept, a failure included. The
    // benchmarks call this before their timed loops, so making the terrain and contours is not
    // measured.
    static const bool made = [] {
        if (!MakeBenchTerrain()) return false;
        // Start values beyond any real height, so the first point replaces both.
        double zmin = 1e300, zmax = -1e300;
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            zmin = std::min(zmin, g_RndPoints[i].Z);
            zmax = std::max(zmax, g_RndPoints[i].Z);
        }
        g_RndZMin = zmin;
        g_RndZMax = zmax;
        // Truncation drops the fraction towards zero: heights from 12.7 to 88.4 give levels from
        // 12 to 88, while -3.4 would give -3.
        g_ContourLow = std::trunc(zmin);
        g_ContourHigh = std::trunc(zmax);
        g_ContourInterval = 1.0;
        g_ContourIndexInterval = 5.0;
        const std::string stream = BenchTempFolder() + "/work.CT1", index = BenchTempFolder() + "/work.CT2";
        // The stream's path stays in this global after the work files are closed, because
        // WriteWithFprintf opens the contours through it.
        std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", stream.c_str());
        // The trace buffers must exist while WriteContourLevels runs; they are released once the
        // files are closed.
        AllocContourTraceBuffers();
        CContourWorkFiles files;
        const double leading[4] = {g_ContourLow, g_ContourHigh, g_ContourInterval, g_ContourIndexInterval};
        files.Open(stream.c_str(), index.c_str(), false, leading);
        WriteContourLevels(files, CONTOUR_METHOD_LINES, {});
        const bool ok = files.Close();
        FreeContourTraceBuffers();
        // Document flags use -1 for valid and 0 for not valid.
        g_ContourValid = ok ? -1 : 0;
        return ok;
    }();
    return made;
}

// Gives 0 when the file cannot be examined, which then shows as a rate of zero.
long long FileBytes(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// The same file as the export writes for 3DFACE triangles and LINE contours in
// public 3D coordinates, line by line with fprintf.
bool WriteWithFprintf(const char* path)
{
    // Binary mode, since the formats spell out their own CR LF line ends.
    FILE* fp = kfopen(path, "wb");
    if (!fp) return false;
    // The group code 0 that introduces an entity is written at the end of whatever precedes it.
    // The header therefore ends with it, each entity ends with it, and ENDSEC can follow the last
    // entity directly.
    std::fprintf(fp, "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\n");
    const stDxfExportSettings& s = g_DxfExportSettings;
    // One byte per line, indexed from 1 like the lines, with some spare room.
    // BuildLineTriangleIndex fills it, and the loop below writes the right-hand triangle of just
    // those lines whose byte is set.
    std::vector<uint8_t> owners(static_cast<size_t>(g_TriLineCount) + 16, 0);
    BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owners.data());
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (!owners[i]) continue;
        const stRndPoint& a = g_RndPoints[TriPoint(l.start)];
        const stRndPoint& b = g_RndPoints[TriPoint(l.end)];
        // The third corner is the point number stored on the line's right side; its sign is
        // dropped before it serves as an index.
        const stRndPoint& c = g_RndPoints[std::abs(l.right)];
        int32_t layer, colour;
        TriangleLayer(s, PointNameKind(a.name), PointNameKind(b.name), PointNameKind(c.name), &layer, &colour);
        // Y goes out before X, since the survey's X axis is the drawing's second coordinate. A
        // 3DFACE has four corners, so the triangle's first corner is repeated in groups 13, 23 and
        // 33.
        std::fprintf(fp,
                     "3DFACE\r\n  8\r\n%d\r\n 62\r\n%d\r\n 10\r\n%.5f\r\n 20\r\n%.5f\r\n 30\r\n%.5f\r\n 11\r\n%.5f\r\n"
                     " 21\r\n%.5f\r\n 31\r\n%.5f\r\n 12\r\n%.5f\r\n 22\r\n%.5f\r\n 32\r\n%.5f\r\n 13\r\n%.5f\r\n"
                     " 23\r\n%.5f\r\n 33\r\n%.5f\r\n  0\r\n",
                     layer, colour, a.Y, a.X, a.Z, b.Y, b.X, b.Z, c.Y, c.X, c.Z, a.Y, a.X, a.Z);
    }
    CContourPartReader reader;
    if (reader.Open(g_ContourTempPath1)) {
        double level;
        std::vector<double> x, y;
        while (reader.Next(&level, x, y)) {
            // Index contours take their own layer and colour, the others those of the main
            // contours.
            const bool index = IsIndexContourLevel(level, g_ContourIndexInterval);
            const int32_t layer = index ? s.indexContourLayer : s.mainContourLayer;
            const int32_t colour = index ? s.indexContourColour : s.mainContourColour;
            // Each pair of neighbouring vertices makes one LINE, so a part of 5 vertices gives 4
            // and a part of a single vertex gives none. Both ends get the part's level as height.
            for (size_t k = 1; k < x.size(); ++k)
                std::fprintf(fp,
                             "LINE\r\n  8\r\n%d\r\n 62\r\n%d\r\n 10\r\n%.5f\r\n 20\r\n%.5f\r\n 30\r\n%.5f\r\n"
                             " 11\r\n%.5f\r\n 21\r\n%.5f\r\n 31\r\n%.5f\r\n  0\r\n",
                             layer, colour, y[k - 1], x[k - 1], level, y[k], x[k], level);
        }
    }
    std::fprintf(fp, "ENDSEC\r\n  0\r\nEOF\r\n");
    // Closing flushes the last buffered bytes, so a failure to write them still reaches the
    // caller.
    return std::fclose(fp) == 0;
}

// Both DXF benchmarks call this, so the export and the fprintf version work from the same layers
// and colours. The outline is off and contours are LINE entities because WriteWithFprintf writes
// nothing else; changing a setting here means changing that function too, or the sizes no longer
// agree.
void Settings()
{
    g_DxfExportSettings = stDxfExportSettings{};
    g_DxfExportSettings.outlineOn = 0;
    g_DxfContourEntity = DXF_CONTOUR_LINE;
    g_DxfDrawingCoords = g_Dxf2D = g_DxfLayerPerLevel = 0;
}

void BM_TinContourDxf(benchmark::State& state)
{
    if (!Terrain()) {
        state.SkipWithError("terrain or contours could not be made");
        return;
    }
    Settings();
    const std::string path = BenchTempFolder() + "/terrain.dxf";
    std::snprintf(g_DxfOutPath, sizeof g_DxfOutPath, "%s", path.c_str());
    for (auto _ : state)
        if (WriteTinContourDxf() != DXF_EXPORT_WRITTEN) state.SkipWithError("export failed");
    // Measured once after the loop and counted for each iteration, which holds because every pass
    // writes the same content to the same path.
    const long long bytes = FileBytes(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    // Millions of bytes, not mebibytes. Compare this counter with that of the fprintf benchmark to
    // check that the two files match in size.
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    std::remove(path.c_str());
}

void BM_TinContourDxfByFprintf(benchmark::State& state)
{
    if (!Terrain()) {
        state.SkipWithError("terrain or contours could not be made");
        return;
    }
    Settings();
    const std::string path = BenchTempFolder() + "/terrain-fprintf.dxf";
    for (auto _ : state)
        if (!WriteWithFprintf(path.c_str())) state.SkipWithError("write failed");
    const long long bytes = FileBytes(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    std::remove(path.c_str());
}

void BM_Sima(benchmark::State& state)
{
    if (!Terrain()) {
        state.SkipWithError("terrain or contours could not be made");
        return;
    }
    const std::string path = BenchTempFolder() + "/terrain.sim";
    // Uses the same terrain and contours but leaves the DXF settings alone, so it does not depend
    // on the order of the benchmarks.
    for (auto _ : state)
        if (WriteSimaFile(path.c_str(), 1, 1, 1) != SIMA_WRITTEN) state.SkipWithError("export failed");
    const long long bytes = FileBytes(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    std::remove(path.c_str());
}

}   // namespace

// A fixed three passes, with rates taken from elapsed time rather than the main thread's CPU time,
// so waiting for the disk counts as well.
BENCHMARK(BM_Sima)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinContourDxf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinContourDxfByFprintf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
