// The built-in tile provider over a folder of XYZ tiles made by gdal2tiles from
// a synthetic GeoTIFF: the image built from the tiles has, at plan points, the
// colour GDAL reads from the source at the same latitude and longitude (PROJ's
// cs2cs converting the plan point), within a tile pixel.

#include "background/BackImage.h"
#include "background/LocalTiles.h"
#include "background/MapTiles.h"
#include "background/PlacementFit.h"
#include "background/TileProvider.h"
#include "platform/kernel/GlobalMemory.h"
#include "points/RandomSet.h"
#include "tests/frame/ProgramFixture.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Utf8.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// 8 x 8 source pixels a block, each block its own colour.
constexpr int SRC = 256, BLOCK = 8;
uint8_t Channel(int x, int y, int band)
{
    const int bx = x / BLOCK, by = y / BLOCK;
    return static_cast<uint8_t>(band == 0 ? bx * 8 : band == 1 ? by * 8 : 255 - ((bx + by) % 2) * 100);
}

constexpr double LON0 = 139.760, LON1 = 139.772, LAT0 = 35.680, LAT1 = 35.690;

class LocalTiles : public ProgramTest {
protected:
    void TearDown() override
    {
        ProgramTest::TearDown();
        UnloadTileLibrary();
        FreeBackgroundImages();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
    }
};

} // namespace

TEST_F(LocalTiles, TheImageFromAFolderOfTilesHasTheSourceColoursAtTheSamePlaces)
{
    ASSERT_TRUE(OutsideTools({"gdal2tiles.py", "gdallocationinfo", "cs2cs", "gdal_translate"}));
    const std::string ppm = data.File("src.ppm"), tif = data.File("src.tif"), tiles = data.File("tiles");
    std::string image = "P6\n" + std::to_string(SRC) + " " + std::to_string(SRC) + "\n255\n";
    for (int y = 0; y < SRC; ++y)
        for (int x = 0; x < SRC; ++x)
            for (int b = 0; b < 3; ++b) image += static_cast<char>(Channel(x, y, b));
    ASSERT_TRUE(WriteFileBytes(ppm, image));
    char cmd[1024];
    std::snprintf(cmd, sizeof(cmd), "gdal_translate -q -a_srs EPSG:6668 -a_ullr %.6f %.6f %.6f %.6f '%s' '%s'", LON0,
                  LAT1, LON1, LAT0, ppm.c_str(), tif.c_str());
    ASSERT_EQ(std::system(cmd), 0);
    std::snprintf(cmd, sizeof(cmd), "gdal2tiles.py -q --xyz -z 15 -r near -w none '%s' '%s/std' >/dev/null 2>&1",
                  tif.c_str(), tiles.c_str());
    ASSERT_EQ(std::system(cmd), 0);

    ASSERT_TRUE(Start());
    ASSERT_TRUE(TileLibraryLoaded());
    // The area well inside the source, in zone 9 (plane X north, Y east).
    double n0 = 0, e0 = 0, n1 = 0, e1 = 0;
    ZoneGeoToPlane(9, 1, LAT0 + 0.002, LON0 + 0.002, &n0, &e0);
    ZoneGeoToPlane(9, 1, LAT1 - 0.002, LON1 - 0.002, &n1, &e1);
    g_TileZone = 9;
    g_TileImageKind = 1;
    ui.OnModal(IDD_LOCAL_TILES, [&](DialogDriver& d) {
        d.SetText(IDC_TILE_FOLDER, tiles);
        d.Select(IDC_TILE_ZONE, 9);
        d.Select(IDC_TILE_KIND, 0);
        d.Select(IDC_TILE_SIZE, 1);   // 4096: finer than the folder's level 15
        d.Click(IDOK);
    });
    const double rect[4] = {n0, e0, n1, e1};
    ASSERT_TRUE(MakeBackgroundFromTiles(nullptr, rect));
    ASSERT_EQ(g_MainImage.source, 1 + TILE_SOURCE_BASE);
    const int32_t w = g_MainImage.width, h = g_MainImage.height;
    ASSERT_GT(w, 0);
    const auto* px = static_cast<const uint32_t*>(GlobalLock(g_MainImageBits));
    ASSERT_NE(px, nullptr);

    // Plan points at block centres; cs2cs gives their latitude and longitude.
    std::string points;
    std::vector<std::pair<double, double>> plan;
    for (int by = 4; by < SRC / BLOCK - 4; by += 5)
        for (int bx = 4; bx < SRC / BLOCK - 4; bx += 5) {
            const double lon = LON0 + (bx * BLOCK + BLOCK / 2.0) / SRC * (LON1 - LON0);
            const double lat = LAT1 - (by * BLOCK + BLOCK / 2.0) / SRC * (LAT1 - LAT0);
            double n = 0, e = 0;
            ZoneGeoToPlane(9, 1, lat, lon, &n, &e);
            plan.emplace_back(n, e);
            char line[96];
            std::snprintf(line, sizeof(line), "%.4f %.4f\n", n, e);
            points += line;
        }
    ASSERT_GE(plan.size(), 9u);
    ASSERT_TRUE(WriteFileBytes(data.File("plan.txt"), points));
    const std::string geo = CommandOutput("cs2cs -f %.9f EPSG:6677 EPSG:6668 < '" + data.File("plan.txt") + "'");
    std::vector<std::pair<double, double>> latlon;
    for (const char* p = geo.c_str(); *p;) {
        double lat = 0, lon = 0;
        int used = 0;
        if (std::sscanf(p, "%lf %lf%*[^\n]%n", &lat, &lon, &used) < 2) break;
        latlon.emplace_back(lat, lon);
        p += used;
        while (*p == '\n') ++p;
    }
    ASSERT_EQ(latlon.size(), plan.size()) << geo;
    std::string query;
    for (const auto& [lat, lon] : latlon) {
        char line[96];
        std::snprintf(line, sizeof(line), "%.9f %.9f\n", lon, lat);
        query += line;
    }
    ASSERT_TRUE(WriteFileBytes(data.File("geo.txt"), query));
    const std::string values =
        CommandOutput("gdallocationinfo -valonly -wgs84 '" + tif + "' < '" + data.File("geo.txt") + "'");
    std::vector<int> v;
    for (const char* p = values.c_str(); *p;) {
        char* end = nullptr;
        const long x = std::strtol(p, &end, 10);
        if (end == p) break;
        v.push_back(static_cast<int>(x));
        p = end;
        while (*p == '\n' || *p == ' ') ++p;
    }
    ASSERT_EQ(v.size(), plan.size() * 3) << values;

    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        double u = 0, t = 0;
        WorldToImageUV(g_MainImage, plan[i].second, plan[i].first, &u, &t);
        const int cx = static_cast<int>(u * w), cy = static_cast<int>(t * h);
        const uint32_t want = static_cast<uint32_t>(v[3 * i + 2] | (v[3 * i + 1] << 8) | (v[3 * i] << 16));
        bool seen = false;
        for (int dy = -1; dy <= 1 && !seen; ++dy)
            for (int dx = -1; dx <= 1 && !seen; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x >= 0 && x < w && y >= 0 && y < h) seen = (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == want;
            }
        EXPECT_TRUE(seen) << std::hex << "want " << want << " got " << (px[static_cast<size_t>(cy) * w + cx] & 0xFFFFFF);
    }
    GlobalUnlock(g_MainImageBits);
}

// The view asks for tiles on every repaint: the folder's levels are looked for
// once, and again only when the folder is set or the layer started or stopped.
TEST(LocalTileLevels, ARepaintWithTheSameFolderDoesNotLookAgain)
{
    TestTempDir dir;
    std::filesystem::create_directories(dir.Path() + "/std/12");
    const auto request = reinterpret_cast<PFN_GSILoadtreadTileReq>(LocalTileEntry("GSILoadtreadTileReq"));
    const auto start = reinterpret_cast<PFN_StartGSILoadthread>(LocalTileEntry("StartGSILoadthread"));
    const auto stop = reinterpret_cast<PFN_StopGSILoadthread>(LocalTileEntry("StopGSILoadthread"));
    ASSERT_TRUE(request && start && stop);
    double n0 = 0, e0 = 0, n1 = 0, e1 = 0;
    ZoneGeoToPlane(9, 1, LAT0, LON0, &n0, &e0);
    ZoneGeoToPlane(9, 1, LAT1, LON1, &n1, &e1);
    const auto repaint = [&] { request(9, 1, TILE_LEVEL_MAX, 1, n0, e0, n1, e1, 800, 600); };

    SetLocalTileFolder(dir.Path());
    const int32_t before = LocalTileLevelProbes();
    repaint();
    const int32_t first = LocalTileLevelProbes();
    EXPECT_GT(first, before);
    repaint();
    repaint();
    EXPECT_EQ(LocalTileLevelProbes(), first);

    SetLocalTileFolder(dir.Path());
    repaint();
    const int32_t afterSet = LocalTileLevelProbes();
    EXPECT_GT(afterSet, first);

    start(nullptr, nullptr);
    repaint();
    EXPECT_GT(LocalTileLevelProbes(), afterSet);
    stop(0);
    SetLocalTileFolder("");
}

// A tile folder the dialog cannot keep: one the settings refuse (a line break
// in its name) closed the dialog without a word, the folder before still used;
// one typed with a character the program's text lacks (é) reached it with '?'
// in its place and that folder (another, or none) was kept. Each is told, the
// first naming the folder, the second the field, and the dialog stays open.
TEST_F(LocalTiles, AFolderTheDialogCannotKeepIsToldAndTheDialogStaysOpen)
{
    ASSERT_TRUE(Start());
    SetLocalTileFolder(data.Path());
    const auto select = reinterpret_cast<PFN_DatumSel19>(LocalTileEntry("DatumSel19"));
    ASSERT_TRUE(select);
    const struct {
        std::string typed, told;
    } cases[] = {
        {data.File("a\nb"), data.File("a\nb") + "\n"},
        {data.Path() + U8(u8"/Caf\u00e9"), U8(u8"タイルフォルダ\nこの名前には、このプログラムで使えない文字")},
    };
    for (const auto& c : cases) {
        ui.ClearMessageBoxes();
        ui.OnModal(IDD_LOCAL_TILES, [&](DialogDriver& d) {
            d.SetText(IDC_TILE_FOLDER, c.typed);
            d.Click(IDOK);
            EXPECT_FALSE(d.IsEnded());
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(c.told, 0), 0u) << ui.MessageBoxes()[0].text;
            d.Click(IDCANCEL);
        });
        int32_t zone = 9, datum = 1, kind = 1;
        EXPECT_EQ(select(&zone, &datum, &kind, nullptr), 0);
        EXPECT_EQ(LocalTileFolder(), data.Path());
    }
    SetLocalTileFolder("");
}

// The tile area of the built-in provider around Tokyo Station in zone 9,
// against tile indices and plane coordinates worked out apart from the
// program (the Web Mercator tile formulas, and PROJ's cs2cs from JGD2011
// latitude and longitude to EPSG:6677): the level, the first tile, and the
// area's corners within 2 mm; a tile corner inside the area falls on its
// pixel of the image placed on those corners.
TEST(LocalTileArea, TheAreaAndItsPlacementAgreeWithAnIndependentComputation)
{
    const auto areaCode = reinterpret_cast<PFN_SetLoadTileCode>(LocalTileEntry("SetLoadTileCode"));
    ASSERT_NE(areaCode, nullptr);
    g_TileImageKind = 1;
    stTileArea area{};
    areaCode(9, 1, TILE_LEVEL_MAX, -35963.2377, -6592.9196, -34763.2377, -5392.9196, 1000, 1000, &area);
    ASSERT_EQ(area.columns, 6);
    ASSERT_EQ(area.rows, 6);
    int32_t note[3] = {};   // level, first column, first row (counted from the north)
    std::memcpy(note, area.providerData, sizeof(note));
    EXPECT_EQ(note[0], 17);
    EXPECT_EQ(note[1], 116421);
    EXPECT_EQ(note[2], 51610);
    struct Corner { const char* name; const double* got; double n, e; };
    const Corner corners[] = {{"NW", area.nw, -34553.2004, -6652.9310}, {"NE", area.ne, -34554.1916, -5161.4074},
                              {"SW", area.sw, -36038.2453, -6654.0423}, {"SE", area.se, -36039.2363, -5162.2696}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.got[0], c.n, 0.002);
        EXPECT_NEAR(c.got[1], c.e, 0.002);
    }
    // The image of 6 x 6 tiles on these corners, as a placed image is prepared;
    // the corner of tile (116422, 51611) by cs2cs is one tile in from the north-west.
    stBackImage r{};
    r.width = r.height = 6 * TILE_SIDE;
    const double* from[4] = {area.nw, area.ne, area.sw, area.se};
    for (int i = 0; i < 4; ++i) ImageCorner(r, i)[0] = from[i][1], ImageCorner(r, i)[1] = from[i][0];
    r.placeState = BACK_IMAGE_PLACED;
    SetSidesFromCorners(r);
    PrepareImageMapping(&r);
    double u = 0, v = 0;
    WorldToImageUV(r, -6404.5220, -34800.8734, &u, &v);
    EXPECT_NEAR(u * r.width, TILE_SIDE, 0.5);
    EXPECT_NEAR(v * r.height, 5 * TILE_SIDE, 0.5);
}
