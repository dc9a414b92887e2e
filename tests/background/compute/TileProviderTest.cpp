// The tile provider and the background image from tiles without windows: what
// binding refuses, and the two steps of the image around the question the
// command asks (whether a placed main image may go down the store).

#include "background/BackImage.h"
#include "background/PlacementFit.h"
#include "background/TileProvider.h"
#include "platform/kernel/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

struct Provider {
    std::set<std::string> missing;
    int32_t selectResult = 1, sizeCode = 101, kind = 1;
    int32_t columns = 2, rows = 1;
    bool fillFails = false;
    int32_t fills = 0;
    int32_t areaWidth = 0, areaHeight = 0;   // the output size asked for
    double narrowing = 0;                    // share of the width the north side is shorter by
};
Provider* g_Provider = nullptr;

void Stop(int32_t) {}
void Start(HWND, HWND) {}
int32_t Get(int32_t, stTileRecord*) { return 0; }
void Request(int32_t, int32_t, int32_t, int32_t, double, double, double, double, int32_t, int32_t) {}
void Info() {}
void AreaCode(int32_t, int32_t, int32_t, double minN, double minE, double maxN, double maxE, int32_t w, int32_t h,
              stTileArea* area)
{
    g_Provider->areaWidth = w;
    g_Provider->areaHeight = h;
    area->columns = g_Provider->columns;
    area->rows = g_Provider->rows;
    area->sw[0] = minN, area->sw[1] = minE;
    area->se[0] = minN, area->se[1] = maxE;
    area->nw[0] = maxN, area->nw[1] = minE;
    area->ne[0] = maxN, area->ne[1] = maxE;
    const double in = g_Provider->narrowing * (maxE - minE) / 2;
    area->nw[1] += in;
    area->ne[1] -= in;
}
int32_t Select(int32_t* zone, int32_t*, int32_t* kind, int32_t* size)
{
    if (g_Provider->selectResult == 1) {
        *zone = 9;
        *kind = g_Provider->kind;
        if (size) *size = g_Provider->sizeCode;
    }
    return g_Provider->selectResult;
}
void Fill(int32_t, HWND, stTileArea* area, stTileProgress*)
{
    ++g_Provider->fills;
    if (g_Provider->fillFails) area->failed = 1;
    else static_cast<uint32_t*>(area->pixels)[0] = 0x00336699;
}

void* Lookup(const char* name)
{
    if (g_Provider->missing.count(name)) return nullptr;
    const std::pair<const char*, void*> entries[] = {
        {"StopGSILoadthread", reinterpret_cast<void*>(&Stop)},
        {"StartGSILoadthread", reinterpret_cast<void*>(&Start)},
        {"GSILoadtreadTileGet", reinterpret_cast<void*>(&Get)},
        {"GSILoadtreadTileReq", reinterpret_cast<void*>(&Request)},
        {"SetLoadTileCode", reinterpret_cast<void*>(&AreaCode)},
        {"DatumSel19", reinterpret_cast<void*>(&Select)},
        {"GetTILMOSAPrgbar", reinterpret_cast<void*>(&Fill)},
        {"GSIInfoMessage", reinterpret_cast<void*>(&Info)},
    };
    for (const auto& e : entries)
        if (std::strcmp(e.first, name) == 0) return e.second;
    return nullptr;
}

class TileProvider : public ::testing::Test {
protected:
    void SetUp() override { g_Provider = &provider; }
    void TearDown() override
    {
        UnloadTileLibrary();
        FreeBackgroundImages();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_MainImagePath[0] = '\0';
        g_Provider = nullptr;
    }
    Provider provider;
    const double window[4] = {1000, 2000, 1100, 2300};   // smallest N, E, largest N, E
};

} // namespace

TEST_F(TileProvider, BindingRefusesAProviderWithoutARequiredEntryAndBindsNothing)
{
    struct Case { const char* missing; bool binds; };
    const Case cases[] = {{"GetTILMOSAPrgbar", false}, {"StopGSILoadthread", false}, {"GSIDrawStatus", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        provider.missing = {c.missing};
        EXPECT_EQ(BindTileProvider(Lookup, nullptr), c.binds);
        EXPECT_EQ(TileLibraryLoaded(), c.binds);
        EXPECT_EQ(g_TileCalls.fill != nullptr, c.binds);
        UnloadTileLibrary();
    }
}

TEST_F(TileProvider, TheImageIsPlannedThenFilledIntoAPlacedMainImage)
{
    ASSERT_TRUE(BindTileProvider(Lookup, nullptr));
    TileImagePlan plan;
    ASSERT_TRUE(PlanTileImage(window, 800, 600, &plan));
    EXPECT_EQ(provider.areaWidth, 4096);   // size code 101
    EXPECT_EQ(plan.area.width, 2 * TILE_SIDE);
    EXPECT_EQ(plan.area.height, TILE_SIDE);
    EXPECT_EQ(provider.fills, 0);
    EXPECT_FALSE(TileImageReplacesPlaced());
    ASSERT_TRUE(FillTileImage(nullptr, &plan, &g_TileProgress));
    const stBackImage& r = g_MainImage;
    EXPECT_EQ(r.placeState, BACK_IMAGE_PLACED);
    EXPECT_EQ(r.width, 2 * TILE_SIDE);
    EXPECT_EQ(r.stride, 2 * TILE_SIDE * 4);
    EXPECT_EQ(r.source, TILE_SOURCE_BASE + 1);
    // Corners come as northing, easting and are kept as easting, northing.
    EXPECT_DOUBLE_EQ(r.cornerNE[0], 2300);
    EXPECT_DOUBLE_EQ(r.cornerNE[1], 1100);
    EXPECT_DOUBLE_EQ(r.cornerSW[0], 2000);
    EXPECT_DOUBLE_EQ(r.cornerSW[1], 1000);
    EXPECT_STREQ(g_MainImagePath, "電子国土基本図");
    ASSERT_NE(g_MainImageBits, nullptr);
    const auto* bits = static_cast<const uint32_t*>(GlobalLock(g_MainImageBits));
    EXPECT_EQ(bits[0], 0x00336699u);
    GlobalUnlock(g_MainImageBits);
    // A second image would push this one down: the command asks first.
    EXPECT_TRUE(TileImageReplacesPlaced());
}

TEST_F(TileProvider, APlanIsRefusedOrAFailedFillLeavesTheMainImageAsItWas)
{
    struct Case { const char* what; int32_t selectResult, columns, rows; bool plans; };
    const Case cases[] = {
        {"choice cancelled", 0, 2, 1, false},
        {"empty area", 1, 0, 1, false},
        {"larger than a record holds", 1, 40000, 40000, false},
        {"fill fails", 1, 2, 1, true},
    };
    ASSERT_TRUE(BindTileProvider(Lookup, nullptr));
    provider.fillFails = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        provider.selectResult = c.selectResult;
        provider.columns = c.columns;
        provider.rows = c.rows;
        TileImagePlan plan;
        ASSERT_EQ(PlanTileImage(window, 800, 600, &plan), c.plans);
        if (c.plans) EXPECT_FALSE(FillTileImage(nullptr, &plan, &g_TileProgress));
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
        EXPECT_EQ(g_MainImageBits, nullptr);
    }
    EXPECT_EQ(provider.fills, 1);
}

// Tiles of the Web Mercator grid come to the plane zone as an area a little
// narrower to the north than to the south. The image made of them is drawn
// with the mapping its placement gets when read back from its placement file
// (the one the raster tracer also uses), not with another one until then.
TEST_F(TileProvider, AnImageOfANarrowingAreaIsDrawnAsItsPlacementReadsBack)
{
    provider.narrowing = 0.01;
    ASSERT_TRUE(BindTileProvider(Lookup, nullptr));
    TileImagePlan plan;
    ASSERT_TRUE(PlanTileImage(window, 800, 600, &plan));
    ASSERT_TRUE(FillTileImage(nullptr, &plan, &g_TileProgress));
    // As the placement reader leaves the record: sides from the corners, then the mapping.
    stBackImage reread = g_MainImage;
    SetSidesFromCorners(reread);
    PrepareImageMapping(&reread);
    ASSERT_EQ(reread.placeState, BACK_IMAGE_PROJECTIVE);
    EXPECT_EQ(g_MainImage.placeState, reread.placeState);
    for (const double u : {0.0, 0.25, 0.5, 0.9})
        for (const double v : {0.1, 0.5, 0.75, 1.0}) {
            double e = 0, n = 0, a = -1, b = -1;
            ImageUVToWorld(reread, u, v, &e, &n);
            WorldToImageUV(g_MainImage, e, n, &a, &b);
            EXPECT_NEAR(a * g_MainImage.width, u * g_MainImage.width, 1e-6) << u << " " << v;
            EXPECT_NEAR(b * g_MainImage.height, v * g_MainImage.height, 1e-6) << u << " " << v;
        }
}
