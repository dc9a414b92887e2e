// The elevation colour table: band rows of each scheme, the below and above
// rows, the copy of the last band row, the shade columns, and a build that
// cannot have its memory.

#include "SceneFixture.h"

#include "contour/ElevColorParams.h"
#include "platform/kernel/TestSwitches.h"
#include "render/ElevColorTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

uint32_t At(int row, int column)
{
    return g_ElevColorBuf[row * ELEV_TABLE_SIDE + column];
}

class ElevColorTableTest : public ::testing::Test {
protected:
    void SetUp() override { LoadPoints({{}}); }
    void TearDown() override { FreeElevationColorBuffer(); }
};

}  // namespace

TEST_F(ElevColorTableTest, RowsAndColumnsOfEachScheme)
{
    struct Pixel {
        int row, column;
        uint32_t color;
    };
    struct Case {
        const char* name;
        std::function<void(stElevColorParams&)> set;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"stripes",
         [](stElevColorParams& p) {
             // Rows 128 to 367 are 240 band rows, so each of the 20 stripes gets 12: stripe 0
             // covers 128 to 139, stripe 1 140 to 151, stripe 19 356 to 367. The expected reds
             // also pin the shading: 255 at column 0, 76 (0x4C, about 0.3 of it) at column 63,
             // then 51 (0x33, a fifth) at column 64.
             p.ColorScheme = ELEV_SCHEME_STRIPES;
             p.StripeColors[0] = 0xFF0000;
             p.StripeColors[1] = 0x00FF00;
             p.StripeColors[19] = 0x0000FF;
             p.StripeColors[ELEV_STRIPE_BELOW] = 0x111111;
             p.StripeColors[ELEV_STRIPE_ABOVE] = 0x222222;
         },
         {{128, 0, 0xFF0000}, {139, 300, 0xFF0000}, {140, 0, 0x00FF00}, {151, 0, 0x00FF00}, {367, 0, 0x0000FF},
          {128, 63, 0x4C0000}, {128, 64, 0x330000}, {0, 0, 0x111111}, {127, 511, 0x111111}, {368, 0, 0x0000FF},
          {369, 0, 0x222222}, {511, 100, 0x222222}}},
        {"gradient",
         [](stElevColorParams& p) {
             // Two separate ramps of 120 rows: colour 0 to 1 over rows 128 to 247, colour 2 to 3
             // over 248 to 367. Row 187 is step 59 of 119, and 255 * 59 / 119 = 126.4 is cut to
             // 0x7E; row 188 gives 128.6, cut to 0x80.
             p.ColorScheme = ELEV_SCHEME_GRADIENT;
             p.GradientColors[0] = 0x000000;
             p.GradientColors[1] = 0x0000FF;
             p.GradientColors[2] = 0xFFFFFF;
             p.GradientColors[3] = 0x808080;
         },
         {{128, 0, 0x000000}, {187, 0, 0x00007E}, {188, 0, 0x000080}, {247, 0, 0x0000FF}, {248, 0, 0xFFFFFF},
          {248, 1, 0xFCFCFC}, {367, 0, 0x808080}, {0, 0, 0x000000}, {500, 0, 0x808080}}},
        {"slope classes",
         [](stElevColorParams& p) {
             p.ColorScheme = ELEV_SCHEME_SLOPE;
             // Ten classes of 24 rows each: class 0 covers rows 128 to 151, class 9 rows 344 to
             // 367.
             p.TwoColorSlope = 0;
             p.SlopeColors[0] = 0x010203;
             p.SlopeColors[9] = 0x0A0B0C;
         },
         {{128, 0, 0x010203}, {151, 0, 0x010203}, {367, 0, 0x0A0B0C}, {368, 0, 0x0A0B0C}}},
        {"slope gradient",
         [](stElevColorParams& p) {
             p.ColorScheme = ELEV_SCHEME_SLOPE;
             // One ramp from colour 10 to 11 over all 240 rows. The green end 0xEF is 239, the
             // number of steps, so each row adds exactly 1.
             p.TwoColorSlope = 1;
             p.SlopeColors[10] = 0x000000;
             p.SlopeColors[11] = 0x00EF00;
         },
         {{128, 0, 0x000000}, {129, 0, 0x000100}, {367, 0, 0x00EF00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(g_ElevColorParams);
        ASSERT_NE(BuildElevationColorBuffer(), nullptr);
        EXPECT_EQ(g_ElevColorTexture.pixels, g_ElevColorBuf);
        EXPECT_EQ(g_ElevColorTexture.stride, ELEV_TABLE_STRIDE);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(At(p.row, p.column), p.color) << "row " << p.row << " column " << p.column;
        for (int col = 0; col < ELEV_TABLE_SIDE; ++col) ASSERT_EQ(At(368, col), At(367, col));
    }
}

TEST_F(ElevColorTableTest, TableWithoutMemoryLeavesNoPixels)
{
    // A table has to exist first, so that the failed rebuild has old pointers to clear.
    ASSERT_NE(BuildElevationColorBuffer(), nullptr);
    FailNextGlobalAllocations(1);
    EXPECT_EQ(BuildElevationColorBuffer(), nullptr);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_ElevColorBuf, nullptr);
    EXPECT_EQ(g_ElevColorTexture.pixels, nullptr) << "no pointer to the freed table stays";
}
