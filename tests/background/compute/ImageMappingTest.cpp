// Ground-to-image mappings of a placed record (corner, trapezoid, general and
// mirrored quadrilaterals), the homography core they share, the slot store's
// swap and delete, and the reduced view of a one-bit image. No window.

#include "background/BackImage.h"
#include "background/Homography.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

stBackImage PlacedRecord(const double nw[2], const double ne[2], const double sw[2], const double se[2])
{
    stBackImage r{};
    std::memcpy(r.cornerNW, nw, 16);
    std::memcpy(r.cornerNE, ne, 16);
    std::memcpy(r.cornerSW, sw, 16);
    std::memcpy(r.cornerSE, se, 16);
    r.sideTop = std::hypot(ne[0] - nw[0], ne[1] - nw[1]);
    r.sideBottom = std::hypot(se[0] - sw[0], se[1] - sw[1]);
    r.sideLeft = std::hypot(sw[0] - nw[0], sw[1] - nw[1]);
    r.sideRight = std::hypot(se[0] - ne[0], se[1] - ne[1]);
    r.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&r);
    return r;
}

struct MappingCase {
    const char* name;
    double nw[2], ne[2], sw[2], se[2];
    int32_t placeState, mapKindIsProjective, mapVariant;
};

// Survey-sized coordinates: the corners lie 1e5 m from the origin.
const MappingCase kMappings[] = {
    {"rectangle", {1e5, 2e5 + 50}, {1e5 + 80, 2e5 + 50}, {1e5, 2e5}, {1e5 + 80, 2e5}, 1, 0, 1},
    {"turned parallelogram", {0, 10}, {30, 25}, {5, 0}, {35, 15}, 1, 0, 1},
    {"trapezoid top 80 bottom 100", {10, 50}, {90, 50}, {0, 0}, {100, 0}, 4, 1, 1},
    {"general quadrilateral", {3, 47}, {88, 55}, {0, 0}, {100, 6}, 4, 1, 0},
    {"mirrored general quadrilateral", {88, 55}, {3, 47}, {100, 6}, {0, 0}, 4, 1, 0},
    {"mirrored trapezoid", {1e5 + 90, 50}, {1e5 + 10, 50}, {1e5 + 100, 0}, {1e5, 0}, 4, 1, 1},
};

} // namespace

TEST(ImageMapping, CornersGoToTheUnitSquareAndBack)
{
    const double unit[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (const MappingCase& c : kMappings) {
        SCOPED_TRACE(c.name);
        stBackImage r = PlacedRecord(c.nw, c.ne, c.sw, c.se);
        EXPECT_EQ(r.placeState, c.placeState);
        EXPECT_EQ(r.mapKind != 0, c.mapKindIsProjective != 0);
        EXPECT_EQ(r.mapVariant, c.mapVariant);
        const double* corners[4] = {c.nw, c.ne, c.sw, c.se};
        for (int i = 0; i < 4; ++i) {
            double u = -9, v = -9;
            WorldToImageUV(r, corners[i][0], corners[i][1], &u, &v);
            EXPECT_NEAR(u, unit[i][0], 1e-9);
            EXPECT_NEAR(v, unit[i][1], 1e-9);
            if (r.mapKind != 0) {
                double x = 0, y = 0;
                ImageUVToWorld(r, unit[i][0], unit[i][1], &x, &y);
                EXPECT_NEAR(x, corners[i][0], 1e-6);
                EXPECT_NEAR(y, corners[i][1], 1e-6);
            }
        }
    }
}

TEST(ImageMapping, RectangleCentreAndUnplacedRecord)
{
    const double nw[2] = {0, 50}, ne[2] = {80, 50}, sw[2] = {0, 0}, se[2] = {80, 0};
    stBackImage r = PlacedRecord(nw, ne, sw, se);
    double u, v;
    WorldToImageUV(r, 40, 25, &u, &v);
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);

    // Unplaced: side lengths that would make it projective are not looked at.
    stBackImage unplaced = r;
    unplaced.placeState = BACK_IMAGE_UNPLACED;
    unplaced.sideTop = 10;
    PrepareImageMapping(&unplaced);
    EXPECT_EQ(unplaced.placeState, BACK_IMAGE_UNPLACED);
    EXPECT_EQ(unplaced.mapKind, 0);

    // Stored sides that differ while the sides are parallel: still the corner mapping.
    stBackImage skewed = r;
    skewed.sideTop = 81;
    PrepareImageMapping(&skewed);
    EXPECT_EQ(skewed.placeState, BACK_IMAGE_PLACED);
    EXPECT_EQ(skewed.mapKind, 0);
}

TEST(ImageMapping, MirroredQuadrilateralMatchesUnmirrored)
{
    const MappingCase& plain = kMappings[3];
    const MappingCase& mirror = kMappings[4];
    stBackImage a = PlacedRecord(plain.nw, plain.ne, plain.sw, plain.se);
    stBackImage b = PlacedRecord(mirror.nw, mirror.ne, mirror.sw, mirror.se);
    double ua, va, ub, vb;
    WorldToImageUV(a, 40, 20, &ua, &va);
    WorldToImageUV(b, 40, 20, &ub, &vb);
    EXPECT_NEAR(ua, 1 - ub, 1e-12);
    EXPECT_NEAR(va, vb, 1e-12);
}

TEST(ImageMapping, PointsBeyondTheVanishingLineStayFinite)
{
    for (const MappingCase& c : {kMappings[2], kMappings[3]}) {
        SCOPED_TRACE(c.name);
        stBackImage r = PlacedRecord(c.nw, c.ne, c.sw, c.se);
        for (double y : {1e3, 1e5, -1e5}) {
            double u = 0, v = 0;
            WorldToImageUV(r, 50, y, &u, &v);
            EXPECT_TRUE(std::isfinite(u) && std::isfinite(v)) << y;
        }
    }
}

TEST(Homography, SolvesAndInvertsFourPairs)
{
    const double src[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const double dst[4][2] = {{1, 2}, {14, 3}, {12, 15}, {0, 11}};
    double h[9], inv[9];
    ASSERT_TRUE(SolveHomography(src, dst, h));
    ASSERT_TRUE(InvertHomography(h, inv));
    for (int i = 0; i < 4; ++i) {
        double x, y, bx, by;
        ASSERT_TRUE(ApplyHomography(h, src[i][0], src[i][1], &x, &y));
        EXPECT_NEAR(x, dst[i][0], 1e-9);
        EXPECT_NEAR(y, dst[i][1], 1e-9);
        ASSERT_TRUE(ApplyHomography(inv, x, y, &bx, &by));
        EXPECT_NEAR(bx, src[i][0], 1e-9);
        EXPECT_NEAR(by, src[i][1], 1e-9);
    }
    const double inLine[4][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 5}};
    EXPECT_FALSE(SolveHomography(inLine, dst, h));
}

// ---- Slot store --------------------------------------------------------------------------

namespace {

class SlotStore : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        g_MainImageBits = nullptr;   // slot 0 holds the same block
        for (HGLOBAL& h : g_BackImageBits)
            if (h) GlobalFree(h);
        Reset();
    }
    static void Reset()
    {
        g_MainImage = stBackImage{};
        g_MainImageBits = nullptr;
        g_MainImagePath[0] = '\0';
        for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
            g_BackImages[k] = stBackImage{};
            g_BackImageBits[k] = nullptr;
            g_BackImageNames[k][0] = '\0';
        }
    }
    // A main image of width w read from file name, stored in the first free slot.
    static int AddImage(int32_t w, const char* name)
    {
        g_MainImage = stBackImage{};
        g_MainImage.width = w;
        g_MainImage.source = 1;
        g_MainImageBits = GlobalAlloc(GHND, 64);
        std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", name);
        return StoreMainImageInFreeSlot();
    }
};

} // namespace

TEST_F(SlotStore, MakingASlotMainSwapsItWithSlotZero)
{
    AddImage(10, "a.tif");
    AddImage(20, "b.tif");
    MakeSlotMainImage(0);
    MakeSlotMainImage(1);
    EXPECT_EQ(g_MainImage.width, 20);
    EXPECT_EQ(g_MainImageBits, g_BackImageBits[0]);
    EXPECT_STREQ(g_MainImagePath, "b.tif");
    EXPECT_STREQ(g_BackImageNames[1], "a.tif");
    EXPECT_EQ(g_BackImages[0].overlayMode, 1);
}

TEST_F(SlotStore, DeletingSlotZeroPromotesTheNext)
{
    AddImage(10, "a.tif");
    AddImage(20, "b.tif");
    AddImage(30, "c.tif");
    MakeSlotMainImage(0);
    DeleteBackImageSlot(0);
    EXPECT_EQ(g_MainImage.width, 20);
    EXPECT_STREQ(g_MainImagePath, "b.tif");
    EXPECT_EQ(g_BackImages[1].width, 30);
    EXPECT_EQ(g_BackImageBits[2], nullptr);
    EXPECT_EQ(g_BackImageNames[2][0], '\0');

    DeleteBackImageSlot(0);
    DeleteBackImageSlot(0);
    EXPECT_EQ(g_MainImageBits, nullptr);
    EXPECT_EQ(g_MainImage.source, 0);
}

TEST_F(SlotStore, FreeingTheStoreKeepsTheMainImage)
{
    AddImage(10, "a.tif");
    AddImage(20, "b.tif");
    MakeSlotMainImage(0);
    HGLOBAL main = g_MainImageBits;
    HGLOBAL other = g_BackImageBits[1];
    FreeBackgroundImages();
    EXPECT_NE(GlobalLock(main), nullptr);
    GlobalUnlock(main);
    for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) EXPECT_EQ(g_BackImageBits[k], nullptr);
    EXPECT_EQ(GlobalFlags(other) & GMEM_INVALID_HANDLE, GMEM_INVALID_HANDLE);
    GlobalFree(main);
    g_MainImageBits = nullptr;
}

// ---- Views ----------------------------------------------------------------------------------

TEST(ImageViews, ReducedViewCountsBlocksAndDropsThePartialColumn)
{
    // 1-bit 18 x 9: the left 4 x 4 block of the bottom rows fully set, the
    // second block with 8 of 16 bits set; width / 4 = 4 columns, the last 2
    // source columns dropped.
    stBackImage r{};
    r.width = 18;
    r.height = 9;
    r.is1Bit = 1;
    r.stride = ImageStride(18, 1);
    ASSERT_EQ(r.stride, 4);
    HGLOBAL bits = GlobalAlloc(GHND, static_cast<SIZE_T>(r.stride) * (r.height + 1));
    auto* p = static_cast<uint8_t*>(GlobalLock(bits));
    for (int row = 0; row < 4; ++row) p[row * r.stride] = row < 2 ? 0xFF : 0xF0;
    for (int row = 0; row < 9; ++row) p[row * r.stride + 2] |= 0x03;   // beyond column 16: dropped
    GlobalUnlock(bits);
    g_Palette[PAL_MONO_CLEAR] = {255, 255, 255, 0};
    g_Palette[PAL_MONO_SET] = {0, 0, 0, 0};
    for (int level : {4, 8}) {
        SCOPED_TRACE(level);
        stImageView view;
        ASSERT_EQ(MakeReducedImageView(&view, bits, r, level), 1);
        EXPECT_EQ(view.bitsPerPixel, 8);
        EXPECT_EQ(view.ownsPixels, 1);
        if (level == 4) {
            EXPECT_EQ(view.width, 4);
            EXPECT_EQ(view.height, 2);
            EXPECT_EQ(view.pixels[0], 255);   // 16 of 16
            EXPECT_EQ(view.pixels[1], 127);   // 8 of 16: 8 * 255 >> 4
            EXPECT_EQ(view.pixels[3], 0);
        } else {
            EXPECT_EQ(view.width, 2);
            EXPECT_EQ(view.height, 1);
            EXPECT_EQ(view.pixels[0], (24 * 255) >> 6);
        }
        EXPECT_EQ(view.palette[0], 0xFFFFFFu);   // weight 0: the clear colour
        EXPECT_EQ(view.palette[255], 0u);        // weight 255: the set colour
        FreeImageView(&view);
    }
    stImageView full;
    ASSERT_EQ(MakeReducedImageView(&full, bits, r, 1), 1);
    EXPECT_EQ(full.bitsPerPixel, 1);
    EXPECT_EQ(full.ownsPixels, 0);
    GlobalUnlock(bits);
    GlobalFree(bits);
    EXPECT_EQ(MakeImageView(&full, nullptr, r), 0);
}

TEST(ImageViews, ReducedViewOfAWideImageCountsEveryBlock)
{
    // Random bits, 203 x 37: the counts against a pixel-by-pixel count.
    stBackImage r{};
    r.width = 203;
    r.height = 37;
    r.is1Bit = 1;
    r.stride = ImageStride(r.width, 1);
    HGLOBAL bits = GlobalAlloc(GHND, static_cast<SIZE_T>(r.stride) * (r.height + 1));
    auto* p = static_cast<uint8_t*>(GlobalLock(bits));
    uint32_t seed = 12345;
    for (int i = 0; i < r.stride * r.height; ++i) p[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    for (int level : {4, 8}) {
        SCOPED_TRACE(level);
        stImageView view;
        ASSERT_EQ(MakeReducedImageView(&view, bits, r, level), 1);
        ASSERT_EQ(view.width, r.width / level);
        ASSERT_EQ(view.height, r.height / level);
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                int count = 0;
                for (int k = 0; k < level; ++k)
                    for (int c = 0; c < level; ++c) {
                        const int col = level * x + c;
                        count += (p[(level * y + k) * r.stride + col / 8] >> (7 - col % 8)) & 1;
                    }
                ASSERT_EQ(view.pixels[y * view.stride + x], (count * 255) >> (level == 4 ? 4 : 6)) << x << "," << y;
            }
        FreeImageView(&view);
    }
    GlobalUnlock(bits);
    GlobalFree(bits);
}
