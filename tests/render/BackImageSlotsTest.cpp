// The background image slots in the plan view: which slot lies over which, the
// combining slots after every overwriting one, images off the view skipped, the
// grey reduction of a large one-bit main image, the brightness; and the main
// image draped in the 3D view under the TIN and carried by the TIN itself.

#include "SceneFixture.h"

#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/BackImageSlots.h"
#include "render/ColorTable.h"
#include "render/Scene.h"
#include "render/SceneLayers.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int W = 120, H = 90;
constexpr uint32_t FRAME = 0x00808080;

HGLOBAL Block(const stBackImage& rec)
{
    const SIZE_T bytes = static_cast<SIZE_T>(rec.stride) * static_cast<SIZE_T>(rec.height);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    return h;
}

// A record placed as the axis-parallel rectangle [e0, e1] x [n0, n1].
stBackImage Placed(int width, int height, int bits, double e0, double n0, double e1, double n1)
{
    stBackImage r{};
    r.width = width;
    r.height = height;
    r.stride = ImageStride(width, bits);
    r.is1Bit = bits == 1;
    r.is8Bit = bits == 8;
    const double nw[2] = {e0, n1}, ne[2] = {e1, n1}, sw[2] = {e0, n0}, se[2] = {e1, n0};
    std::memcpy(r.cornerNW, nw, sizeof(nw));
    std::memcpy(r.cornerNE, ne, sizeof(ne));
    std::memcpy(r.cornerSW, sw, sizeof(sw));
    std::memcpy(r.cornerSE, se, sizeof(se));
    r.sideTop = r.sideBottom = e1 - e0;
    r.sideLeft = r.sideRight = n1 - n0;
    r.placeState = BACK_IMAGE_PLACED;
    r.source = 1;
    r.overlayMode = 1;
    PrepareImageMapping(&r);
    return r;
}

HGLOBAL Uniform32(const stBackImage& rec, uint32_t color)
{
    HGLOBAL h = Block(rec);
    auto* p = static_cast<uint32_t*>(GlobalLock(h));
    std::fill_n(p, static_cast<size_t>(rec.stride / 4) * rec.height, color);
    GlobalUnlock(h);
    return h;
}

// Every other pixel set, shifted by one on every row.
HGLOBAL Checkerboard1(const stBackImage& rec)
{
    HGLOBAL h = Block(rec);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    for (int y = 0; y < rec.height; ++y)
        std::memset(p + static_cast<size_t>(y) * rec.stride, (y & 1) ? 0x55 : 0xAA, static_cast<size_t>(rec.stride));
    GlobalUnlock(h);
    return h;
}

uint32_t SwapRedBlue(uint32_t c)
{
    return (c & 0xFF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

uint32_t PaletteValue(int index)
{
    uint32_t v;
    std::memcpy(&v, &g_Palette[index], 4);
    return v & 0xFFFFFFu;
}

class BackImageSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSceneState();
        Clear();
        MakeTarget(W, H);
        g_ViewProj.centerY = g_ViewProj.centerX = 0.0;
        g_ViewProj.scale = 1.0;
        for (int y = 0; y < H; ++y) std::fill_n(Row(y), W, FRAME);
        g_BackImageBrightness = 100;
    }
    void TearDown() override
    {
        Clear();
        g_BackImageBrightness = 100;
        ReleaseRenderTarget(&g_RenderTarget);
    }
    static void Clear()
    {
        for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
            if (g_BackImageBits[k] && g_BackImageBits[k] != g_MainImageBits) GlobalFree(g_BackImageBits[k]);
            g_BackImageBits[k] = nullptr;
            g_BackImages[k] = stBackImage{};
        }
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
    }
    static uint32_t* Row(int y) { return g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride; }
    // The pixel over ground easting e, northing n (scale 1 about the origin).
    static uint32_t At(double e, double n)
    {
        return Row(static_cast<int>(H / 2 - n))[static_cast<int>(W / 2 + e)] & 0xFFFFFFu;
    }
    static void SetSlot(int k, const stBackImage& rec, HGLOBAL bits)
    {
        if (k == 0) {
            g_MainImage = rec;
            g_MainImageBits = bits;
        } else {
            g_BackImages[k] = rec;
            g_BackImageBits[k] = bits;
        }
    }
};

} // namespace

TEST_F(BackImageSlotsTest, LowerSlotsCoverHigherOnesAndCombiningSlotsComeLast)
{
    const stBackImage left = Placed(4, 4, 32, -50, -40, 10, 40);
    const stBackImage right = Placed(4, 4, 32, -10, -40, 50, 40);
    SetSlot(1, left, Uniform32(left, 0xFF0000));
    SetSlot(0, right, Uniform32(right, 0x0000FF));
    stBackImage andRec = Placed(4, 4, 32, -30, -20, 30, 20);
    andRec.overlayMode = 2;
    SetSlot(2, andRec, Uniform32(andRec, 0x0F0F0F));
    const stBackImage away = Placed(4, 4, 32, -500, -40, -200, 40);   // wholly left of the view
    SetSlot(3, away, Uniform32(away, 0x00FF00));

    DrawBackgroundImages();
    struct Case {
        double e, n;
        uint32_t expected;
    };
    const Case cases[] = {
        {-40, 30, 0xFF0000},   // slot 1 alone
        {0, 30, 0x0000FF},     // slot 0 over slot 1
        {40, 30, 0x0000FF},    // slot 0 alone
        {0, 0, 0x00000F},      // the AND slot over slot 0
        {-20, 0, 0x0F0000},    // the AND slot over slot 1
        {-58, 0, FRAME},       // nothing
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.e, c.n), c.expected) << c.e << "," << c.n;
    // Slot 0 mirrors the main image; the working record is put back.
    EXPECT_EQ(g_MainImage.width, right.width);
    EXPECT_EQ(g_MainImage.cornerNE[0], 50.0);
    EXPECT_EQ(g_BackImageBits[0], g_MainImageBits);
    EXPECT_EQ(static_cast<uint32_t>(g_MainImage.colorZero), SwapRedBlue(PaletteValue(PAL_MONO_CLEAR)));
    EXPECT_EQ(static_cast<uint32_t>(g_MainImage.colorOne), SwapRedBlue(PaletteValue(PAL_MONO_SET)));
}

TEST_F(BackImageSlotsTest, DrawLevelFromViewAndImageScale)
{
    struct Case {
        const char* name;
        stBackImage rec;
        int32_t level;
    };
    const Case cases[] = {
        {"wholly left", Placed(100, 100, 8, -200, -10, -61, 10), 0},
        {"wholly above", Placed(100, 100, 8, -10, 46, 10, 90), 0},
        {"straddles, no corner inside", Placed(100, 100, 8, -1000, -1000, 1000, 1000), 1},
        {"one image pixel a screen pixel", Placed(100, 100, 8, -50, -40, 50, 40), 1},
        {"four", Placed(400, 100, 8, -50, -40, 50, 40), 4},
        {"eight", Placed(800, 100, 8, -50, -40, 50, 40), 8},
    };
    for (const Case& c : cases) EXPECT_EQ(GetImageDrawLevel(c.rec), c.level) << c.name;
}

TEST_F(BackImageSlotsTest, OneBitMainImageSeenFromFarIsDrawnGrey)
{
    // 480 image pixels across 120 screen pixels: 4 image pixels a screen pixel.
    stBackImage rec = Placed(480, 360, 1, -60, -45, 60, 45);
    const uint32_t clear = 0x0000FF, set = 0xFFFF00;   // blue low, as the display table keeps them
    rec.colorZero = static_cast<int32_t>(SwapRedBlue(clear));
    rec.colorOne = static_cast<int32_t>(SwapRedBlue(set));

    // As slot 1: full resolution, each pixel one of the two colours.
    SetSlot(1, rec, Checkerboard1(rec));
    DrawBackgroundImages();
    for (int y = 2; y < H - 2; y += 7)
        for (int x = 2; x < W - 2; x += 5) {
            const uint32_t p = Row(y)[x] & 0xFFFFFFu;
            ASSERT_TRUE(p == clear || p == set) << x << "," << y << " " << std::hex << p;
        }

    // As the main image: the quarter view counts 8 of 16 pixels set, grey 127.
    g_BackImageBits[1] = nullptr;
    g_BackImages[1] = stBackImage{};
    SetSlot(0, rec, Checkerboard1(rec));
    std::memcpy(&g_Palette[PAL_MONO_CLEAR], &clear, 4);
    std::memcpy(&g_Palette[PAL_MONO_SET], &set, 4);
    PackDisplayColors();
    DrawBackgroundImages();
    const uint32_t b = (127 / 4) * 3 + 66;
    uint32_t mixed = 0;
    for (int s = 0; s < 24; s += 8)
        mixed |= ((((clear >> s) & 0xFF) * (255 - b) + ((set >> s) & 0xFF) * b) / 255) << s;
    for (int y = 2; y < H - 2; y += 7)
        for (int x = 2; x < W - 2; x += 5) ASSERT_EQ(Row(y)[x] & 0xFFFFFFu, mixed) << x << "," << y;
    EXPECT_EQ(PaletteValue(PAL_MONO_CLEAR), clear);
    EXPECT_EQ(g_DisplayPixelColors[PAL_MONO_SET] & 0xFFFFFFu, set);
}

TEST_F(BackImageSlotsTest, BrightnessDimsOnceAndResetsWithoutImages)
{
    g_BackImageBrightness = 50;
    DrawBackgroundImages();
    EXPECT_EQ(g_BackImageBrightness, 100);
    EXPECT_EQ(At(0, 0), FRAME);

    g_BackImageBrightness = 50;
    const stBackImage rec = Placed(4, 4, 32, -10, -10, 10, 10);
    SetSlot(0, rec, Uniform32(rec, 0x0000FF));
    DrawBackgroundImages();
    EXPECT_EQ(g_BackImageBrightness, 50);
    EXPECT_EQ(At(0, 0), 0x00007Fu);
    EXPECT_EQ(At(-40, 30), 0x404040u);
}

namespace {

// The 3D drape over the scene's terrain, seen from high above.
class BackImageDrapeTest : public BackImageSlotsTest {
protected:
    void SetUp() override
    {
        ResetSceneState();
        LoadTerrain();
        MakeTarget(320, 240);
        g_View3D = 1;
        g_ViewElevation = -1.45;
        g_ViewAzimuth = 0.2;
        g_ViewScale = 1.0;
        g_ShowBackImage = 1;
        g_BackImageBrightness = 100;
    }
    void TearDown() override
    {
        Clear();
        g_View3D = 0;
        ReleaseRenderTarget(&g_RenderTarget);
    }
    // Screen position of world (X north, Y east, Z) through the frame's camera.
    static bool Project(double X, double Y, double Z, POINT* s)
    {
        const stPickCamera& cam = g_PickCamera;
        const double d[3] = {Y - cam.eyeY, Z - cam.eyeZ, X - cam.eyeX};
        double c[3];
        for (int r = 0; r < 3; ++r) {
            const double* row = cam.camMatrix + 3 * r;
            c[r] = row[0] * d[0] + row[1] * d[1] + row[2] * d[2];
        }
        if (c[2] <= 1.0) return false;
        *s = {static_cast<LONG>(std::nearbyint(320 / 2 + cam.focal * c[0] / c[2])),
              static_cast<LONG>(std::nearbyint(240 / 2 - cam.focal * c[1] / c[2]))};
        return s->x >= 2 && s->y >= 2 && s->x < 318 && s->y < 238;
    }
    // The TIN carries the main image too: shaded under a low light its texels
    // are darker everywhere, so that the image's own colour is the flat drape's.
    static void ShadeTinUnderLowLight()
    {
        g_ElevColorParams.Shading = 1;
        g_ElevColorParams.LightAltitude = 20.0;
    }
    // Pixels where the ground lies clearly below and clearly above the drape
    // plane: the image's colour shows over the former only.
    void ExpectImageUnderTin(uint32_t color, double z)
    {
        int below = 0, belowShown = 0, above = 0, aboveShown = 0;
        for (double X = 40; X < TERRAIN_EXTENT - 40; X += 9)
            for (double Y = 40; Y < TERRAIN_EXTENT - 40; Y += 9) {
                const double h = TerrainHeight(X, Y);
                POINT s;
                if (std::fabs(h - z) < 2.0 || !Project(X, Y, z, &s)) continue;
                const bool shown = (Row(s.y)[s.x] & 0xFFFFFFu) == color;
                (h < z ? below : above) += 1;
                (h < z ? belowShown : aboveShown) += shown ? 1 : 0;
            }
        ASSERT_GT(below, 50);
        ASSERT_GT(above, 50);
        EXPECT_GE(belowShown, below * 95 / 100);
        EXPECT_LE(aboveShown, above / 100);
    }
};

} // namespace

TEST_F(BackImageDrapeTest, DrapeLiesUnderTheTinJustBelowTheRotationCentre)
{
    constexpr uint32_t IMAGE = 0x00C01080;
    stBackImage rec = Placed(8, 8, 32, 0, 0, TERRAIN_EXTENT, TERRAIN_EXTENT);
    rec.show3D = 1;
    SetSlot(0, rec, Uniform32(rec, IMAGE));
    g_ViewCenterZ = 43.0;
    ShadeTinUnderLowLight();
    g_RedrawFlags = REDRAW_ALL;
    ASSERT_EQ(DrawScene(nullptr, nullptr), 1);
    ASSERT_EQ(g_ViewCenterZ, 43.0);
    ExpectImageUnderTin(IMAGE, 43.0 - 0.05);

    // Hidden without show3D (and without a TIN, which would carry the image).
    g_MainImage.show3D = 0;
    g_TriValid = 0;
    g_RedrawFlags = REDRAW_ALL;
    ASSERT_EQ(DrawScene(nullptr, nullptr), 1);
    int shown = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) shown += (Row(y)[x] & 0xFFFFFFu) == IMAGE;
    EXPECT_EQ(shown, 0);
}

TEST_F(BackImageDrapeTest, MirroredPlacementIsTextured)
{
    constexpr uint32_t IMAGE = 0x00C01080;
    // NE left of NW: the picture seen from its back.
    stBackImage rec = Placed(8, 8, 32, TERRAIN_EXTENT, 0, 0, TERRAIN_EXTENT);
    rec.show3D = 1;
    SetSlot(0, rec, Uniform32(rec, IMAGE));
    g_ViewCenterZ = 43.0;
    ShadeTinUnderLowLight();
    g_RedrawFlags = REDRAW_ALL;
    ASSERT_EQ(DrawScene(nullptr, nullptr), 1);
    ExpectImageUnderTin(IMAGE, 43.0 - 0.05);
}

// The TIN itself carries the main image: each place of the ground shows the
// image's texel there, unshaded in its own colour and darker with shading on.
TEST_F(BackImageDrapeTest, TinTrianglesCarryTheMainImage)
{
    constexpr uint32_t WEST = 0x00D02020, EAST = 0x002020D0;
    stBackImage rec = Placed(8, 8, 32, 0, 0, TERRAIN_EXTENT, TERRAIN_EXTENT);
    HGLOBAL bits = Block(rec);
    auto* p = static_cast<uint32_t*>(GlobalLock(bits));
    for (int y = 0; y < rec.height; ++y)
        for (int x = 0; x < rec.width; ++x) p[y * rec.stride / 4 + x] = x < rec.width / 2 ? WEST : EAST;
    GlobalUnlock(bits);
    SetSlot(0, rec, bits);   // show3D off: no flat drape under the TIN
    g_ShowRnd = 0;
    g_ShowTri = 0;
    g_ViewCenterZ = 43.0;
    for (const bool shading : {false, true}) {
        SCOPED_TRACE(shading ? "shaded" : "unshaded");
        g_ElevColorParams.Shading = shading ? 1 : 0;
        g_RedrawFlags = REDRAW_ALL;
        ASSERT_EQ(DrawScene(nullptr, nullptr), 1);
        int seen = 0, right = 0, exact = 0;
        for (double X = 40; X < TERRAIN_EXTENT - 40; X += 9)
            for (double Y = 40; Y < TERRAIN_EXTENT - 40; Y += 9) {
                if (std::fabs(Y - TERRAIN_EXTENT / 2) < 30) continue;   // clear of the seam
                POINT s;
                if (!Project(X, Y, TerrainHeight(X, Y), &s)) continue;
                const uint32_t c = Row(s.y)[s.x] & 0xFFFFFFu;
                const uint32_t want = Y < TERRAIN_EXTENT / 2 ? WEST : EAST;
                const uint32_t red = (c >> 16) & 0xFF, blue = c & 0xFF;
                ++seen;
                right += Y < TERRAIN_EXTENT / 2 ? red > 2 * blue : blue > 2 * red;
                exact += c == want;
            }
        ASSERT_GT(seen, 200);
        EXPECT_GE(right, seen * 95 / 100);
        if (shading)
            EXPECT_LE(exact, seen / 10);
        else
            EXPECT_GE(exact, seen * 95 / 100);
    }
}
