// The display colour table: packing into render-target pixels (blue in the low
// byte, fourth byte cleared), the default button's reach, and the copy of the
// static colours at start-up.

#include "render/ColorTable.h"

#include <gtest/gtest.h>

namespace {

stPaletteEntry Rgb(uint8_t r, uint8_t g, uint8_t b) { return stPaletteEntry{b, g, r, 0}; }

bool Same(const stPaletteEntry& a, const stPaletteEntry& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.reserved == b.reserved;
}

TEST(DisplayColors, PackedEntriesArePixelsWithTheFourthByteCleared)
{
    InitDisplayColors();
    g_Palette[PAL_GRID].reserved = 0x80;      // a blend mark left in the table
    PackDisplayColors();
    EXPECT_EQ(g_DisplayPixelColors[PAL_RND], 0xFFFFFFu);
    EXPECT_EQ(g_DisplayPixelColors[PAL_TIN], 0x009632u);
    EXPECT_EQ(g_DisplayPixelColors[PAL_RND_PICK1], 0xFFFA00u);
    EXPECT_EQ(g_DisplayPixelColors[PAL_GRID], 0x505050u);
    EXPECT_EQ(g_ViewLeft, 0);
    EXPECT_EQ(g_ViewTop, 0);
}

TEST(DisplayColors, DefaultsRestoreOnlyTheEntriesThatHaveOne)
{
    InitDisplayColors();
    g_Palette[PAL_TIN_HOLE] = Rgb(1, 2, 3);
    g_Palette[100] = Rgb(9, 9, 9);
    g_Palette[5] = Rgb(7, 7, 7);              // a static system colour
    SetDefaultDisplayColors(g_Palette);
    EXPECT_TRUE(Same(g_Palette[PAL_TIN_HOLE], Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(g_Palette[100], Rgb(9, 9, 9)));
    EXPECT_TRUE(Same(g_Palette[5], Rgb(7, 7, 7)));
}

TEST(DisplayColors, StartUpCopiesTheFirstSixteenEntriesBehindEighty)
{
    InitDisplayColors();
    for (int i = 0; i < PAL_STATIC_COPY_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(g_Palette[PAL_STATIC_COPY + i], g_Palette[i]));
    }
    EXPECT_TRUE(Same(g_Palette[81], Rgb(191, 0, 0)));
    EXPECT_TRUE(Same(g_Palette[PAL_MONO_SET], Rgb(128, 128, 128)));
}

} // namespace
