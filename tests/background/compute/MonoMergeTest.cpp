// Merging one-bit slots: the joint extent at the main image's pixel size with
// the width rounded up to whole 32-pixel words, every dark pixel of every
// source kept and white elsewhere, the cap on the larger side, and the cases
// that merge nothing.

#include "background/BackImage.h"
#include "background/MonoMerge.h"
#include "platform/kernel/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A white one-bit image of w x h pixels on easting e0..e1, northing n0..n1 with a
// dark square of side d at pixel column c, row r (rows from the bottom).
void SetSlot(int k, int w, int h, double e0, double n0, double e1, double n1, int c, int r, int d)
{
    stBackImage& s = g_BackImages[k];
    s = stBackImage{};
    s.width = w;
    s.height = h;
    s.stride = ImageStride(w, 1);
    s.is1Bit = s.source = s.overlayMode = 1;
    const double nw[2] = {e0, n1}, ne[2] = {e1, n1}, sw[2] = {e0, n0}, se[2] = {e1, n0};
    std::memcpy(s.cornerNW, nw, sizeof(nw));
    std::memcpy(s.cornerNE, ne, sizeof(ne));
    std::memcpy(s.cornerSW, sw, sizeof(sw));
    std::memcpy(s.cornerSE, se, sizeof(se));
    s.sideTop = s.sideBottom = e1 - e0;
    s.sideLeft = s.sideRight = n1 - n0;
    s.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&s);
    HGLOBAL h0 = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(s.stride) * h);
    auto* p = static_cast<uint8_t*>(GlobalLock(h0));
    std::memset(p, 0xFF, static_cast<size_t>(s.stride) * h);
    for (int y = r; y < r + d; ++y)
        for (int x = c; x < c + d; ++x) p[static_cast<size_t>(y) * s.stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    GlobalUnlock(h0);
    g_BackImageBits[k] = h0;
    if (k == 0) {
        g_MainImage = s;
        g_MainImageBits = h0;
    }
}

bool Dark(const uint8_t* p, int32_t stride, int x, int y)
{
    return !(p[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)));
}

class MonoMergeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int k = 0; k < BACK_IMAGE_SLOTS; ++k) {
            if (g_BackImageBits[k]) GlobalFree(g_BackImageBits[k]);
            g_BackImageBits[k] = nullptr;
            g_BackImages[k] = stBackImage{};
        }
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
    }
};

} // namespace

TEST_F(MonoMergeTest, AdjacentImagesKeepEveryDarkPixel)
{
    SetSlot(0, 1000, 1000, 0, 0, 100, 100, 100, 100, 100);
    SetSlot(1, 1000, 1000, 100, 0, 200, 100, 500, 800, 100);
    stMonoImageOut out;
    HGLOBAL merged = MergeBackgroundImages(&out);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(out.width, 2016);
    EXPECT_EQ(out.stride, 252);
    EXPECT_EQ(out.height, 1000);
    EXPECT_EQ(out.reduced, 0);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(g_MainImage.width, 2016);
    EXPECT_EQ(g_MainImage.is1Bit, 1);
    EXPECT_DOUBLE_EQ(g_MainImage.cornerNE[0], 201.6);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(merged));
    int dark = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const bool expected = (x >= 100 && x < 200 && y >= 100 && y < 200) ||
                                  (x >= 1500 && x < 1600 && y >= 800 && y < 900);
            dark += Dark(p, out.stride, x, y);
            ASSERT_EQ(Dark(p, out.stride, x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(dark, 20000);
    GlobalUnlock(merged);
    GlobalFree(merged);
}

TEST_F(MonoMergeTest, LargeExtentIsCappedAndSingleSlotsMergeNothing)
{
    // Slot 0 alone, or slot 0 not one-bit: nothing.
    SetSlot(0, 1000, 10, 0, 0, 100, 1, 0, 0, 1);
    stMonoImageOut out;
    EXPECT_EQ(MergeBackgroundImages(&out), nullptr);
    SetSlot(1, 1000, 10, 9900, 0, 10000, 1, 0, 0, 1);
    g_BackImages[0].is1Bit = 0;
    EXPECT_EQ(MergeBackgroundImages(&out), nullptr);
    g_BackImages[0].is1Bit = 1;

    // 10 km at 0.1 m: the larger side capped, the pixel size coarsened alike.
    HGLOBAL merged = MergeBackgroundImages(&out);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(out.reduced, 1);
    EXPECT_LE(out.width, MONO_MERGE_MAX_SIDE + 31);
    EXPECT_GE(out.width, MONO_MERGE_MAX_SIDE - 1);
    EXPECT_EQ(out.height, 6);
    GlobalFree(merged);
}
