// The icon set as the programs register it: every button of the top bar has a
// coloured picture and a grey disabled one at the bar's sizes, other sizes are
// scaled from the set, and an id the set does not draw shows its placeholder.
// No window.

#include "platform/res/Icons.h"
#include "resources/ProgramResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Look {
    int opaque = 0;        // pixels at least half covered
    bool coloured = false; // some pixel is not grey
};

Look LookOf(UINT id, int size)
{
    std::vector<uint32_t> pixels;
    RenderProgramIcon(id, size, &pixels);
    Look look;
    for (uint32_t p : pixels) {
        if ((p >> 24) >= 128) ++look.opaque;
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r != g || g != b) look.coloured = true;
    }
    return look;
}

} // namespace

TEST(IconSet, TopBarButtonsHaveAColouredAndAGreyDisabledPicture)
{
    RegisterTerravaResources();
    // Icon pairs of the top bar's nineteen buttons: 180 + 2k drawn, 181 + 2k disabled.
    for (UINT normal = 180; normal <= 216; normal += 2) {
        for (int size : {16, 32}) {
            SCOPED_TRACE(std::to_string(normal) + " at " + std::to_string(size));
            EXPECT_TRUE(HasIconImage(normal));
            EXPECT_TRUE(HasIconImage(normal + 1));
            const Look drawn = LookOf(normal, size), disabled = LookOf(normal + 1, size);
            EXPECT_TRUE(drawn.coloured);
            EXPECT_FALSE(disabled.coloured);
            // A symbol, not an empty square nor a filled one.
            EXPECT_GT(drawn.opaque, size * size / 8);
            EXPECT_LT(drawn.opaque, size * size * 15 / 16);
        }
    }
}

TEST(IconSet, OtherSizesAreScaledAndUnknownIdsShowThePlaceholder)
{
    RegisterTerravaResources();
    std::vector<uint32_t> placeholder, unknown, large;
    RenderProgramIcon(0, 32, &placeholder);
    RenderProgramIcon(64999, 32, &unknown);
    EXPECT_FALSE(HasIconImage(64999));
    EXPECT_EQ(unknown, placeholder);

    // 48 pixels (a 1.5 size unit) from the set's pictures, as opaque in proportion.
    const Look at32 = LookOf(214, 32), at48 = LookOf(214, 48);
    EXPECT_NEAR(at48.opaque, at32.opaque * 2.25, at32.opaque * 0.2);
    EXPECT_TRUE(at48.coloured);
}
