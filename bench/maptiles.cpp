// Building an 8192 x 8192 background image from 1024 local PNG tiles (a 32 x 32
// block at level 16 in zone 9) through the built-in provider, against libpng
// decoding the same 1024 files alone, one after the other, into one buffer.
//   bench_maptiles --benchmark_counters_tabular=true
// The tiles (a map-like pattern, default compression) are written once to the
// temporary folder at start.

#include "background/LocalTiles.h"
#include "background/MapTiles.h"
#include "points/RandomSet.h"
#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 32;               // tiles a side
constexpr int LEVEL = 16;
// Tiles X0 to X0 + 31 and Y0 to Y0 + 31 are used, so the last one is 58231, 25831.
constexpr int X0 = 58200, Y0 = 25800;  // a block over Tokyo at level 16

std::string Folder()
{
    return BenchTempFolder() + "/tiles";
}

std::string TileFile(int x, int y)
{
    // The longest tail here, "/std/16/58231/25831.png", takes 23 characters, well within the
    // array.
    char tail[96];
    std::snprintf(tail, sizeof(tail), "/std/%d/%d/%d.png", LEVEL, x, y);
    return Folder() + tail;
}

// Both benchmarks call this before their timed loops. Tiles already on disk are skipped, so
// whichever runs second writes nothing and decodes the same files.
void WriteTiles()
{
    std::vector<uint8_t> rgb(TILE_SIDE * TILE_SIDE * 3);
    for (int ty = 0; ty < SIDE; ++ty)
        for (int tx = 0; tx < SIDE; ++tx) {
            const std::string path = TileFile(X0 + tx, Y0 + ty);
            if (std::filesystem::exists(path)) continue;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            for (int y = 0; y < TILE_SIDE; ++y)
                for (int x = 0; x < TILE_SIDE; ++x) {
                    uint8_t* p = &rgb[(y * TILE_SIDE + x) * 3];
                    // The offsets shift the pattern from tile to tile, so the files differ: in
                    // column tx = 1 the first vertical road lies at x = 33 to 35, since 33 + 7 =
                    // 40.
                    const bool road = (x + tx * 7) % 40 < 3 || (y + ty * 5) % 56 < 4;
                    const bool block = ((x / 23 + y / 31 + tx + ty) % 5) == 0;
                    p[0] = road ? 250 : block ? 200 : 240;
                    p[1] = road ? 250 : block ? 220 : 236;
                    p[2] = road ? 250 : block ? 190 : 228;
                }
            // libpng's simplified API needs the structure zeroed and the version set before the
            // call.
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            img.width = img.height = TILE_SIDE;
            img.format = PNG_FORMAT_RGB;
            png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), 0, nullptr);
        }
}

// The plane window of the block, half a tile inside its edges.
void BlockWindow(double w[4])
{
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    // Tile rows count southwards, so the larger y gives the south-west corner and the second call
    // the north-east one. Half a tile in, the columns run from 58200.5 to 58231.5, which still
    // touches all 32 and no neighbour.
    GeoOfTile(LEVEL, X0 + 0.5, Y0 + SIDE - 0.5, &lat0, &lon0);
    GeoOfTile(LEVEL, X0 + SIDE - 0.5, Y0 + 0.5, &lat1, &lon1);
    ZoneGeoToPlane(9, 1, lat0, lon0, &w[0], &w[1]);
    ZoneGeoToPlane(9, 1, lat1, lon1, &w[2], &w[3]);
}

void BM_BuildFromTiles(benchmark::State& state)
{
    WriteTiles();
    SetLocalTileFolder(Folder());
    g_TileImageKind = 1;
    const auto areaCode = reinterpret_cast<PFN_SetLoadTileCode>(LocalTileEntry("SetLoadTileCode"));
    const auto fill = reinterpret_cast<PFN_GetTILMOSAPrgbar>(LocalTileEntry("GetTILMOSAPrgbar"));
    double w[4];
    BlockWindow(w);
    stTileArea probe{};
    // Laid out once, untimed. The check below keeps the work equal to the 1024 files of the libpng
    // case and the layout matched to the pixel buffer.
    areaCode(9, 1, TILE_LEVEL_MAX, w[0], w[1], w[2], w[3], 8192, 8192, &probe);
    if (probe.columns != SIDE || probe.rows != SIDE) {
        state.SkipWithError("the block is not 32 x 32 tiles");
        return;
    }
    std::vector<uint32_t> pixels(size_t(SIDE) * TILE_SIDE * SIDE * TILE_SIDE);
    for (auto _ : state) {
        // A fresh copy each round, so nothing the fill records in the area, such as failed,
        // carries over.
        stTileArea area = probe;
        area.pixels = pixels.data();
        area.width = area.height = SIDE * TILE_SIDE;
        fill(1, nullptr, &area, nullptr);
        if (area.failed) state.SkipWithError("the tiles were not read");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["tiles"] = SIDE * SIDE;
}

void BM_LibpngAlone(benchmark::State& state)
{
    WriteTiles();
    std::vector<uint8_t> pixels(size_t(SIDE) * TILE_SIDE * SIDE * TILE_SIDE * 4);
    const size_t rowBytes = size_t(SIDE) * TILE_SIDE * 4;
    for (auto _ : state) {
        for (int ty = 0; ty < SIDE; ++ty)
            for (int tx = 0; tx < SIDE; ++tx) {
                png_image img{};
                img.version = PNG_IMAGE_VERSION;
                png_image_begin_read_from_file(&img, TileFile(X0 + tx, Y0 + ty).c_str());
                // Set between the two calls: the first reads the header, the second converts to
                // this format, four bytes a pixel.
                img.format = PNG_FORMAT_BGRA;
                // Tile tx = 2, ty = 1 starts at 1 * 256 * 32768 + 2 * 256 * 4 = 8390656 bytes.
                uint8_t* at = pixels.data() + size_t(ty) * TILE_SIDE * rowBytes + size_t(tx) * TILE_SIDE * 4;
                // The stride is that of the whole image, so each tile's rows land under one
                // another in its own square.
                png_image_finish_read(&img, nullptr, at, static_cast<png_int_32>(rowBytes), nullptr);
            }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["tiles"] = SIDE * SIDE;
}

// The tiles go with the process's folder.
struct Cleanup {
    // Kept from construction, so the destructor needs no call for the path at exit.
    const std::string folder = BenchTempFolder();
    ~Cleanup()
    {
        // With an error code the removal reports failure without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
} s_cleanup;

// Wall time also counts waiting for files and work done on other threads, which the main thread's
// CPU time would miss.
BENCHMARK(BM_BuildFromTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
