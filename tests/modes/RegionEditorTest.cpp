// The valid/invalid region editor as the user drives it: its window and mode
// 49, a click and a rectangle in the plan view, Delete and Insert on the
// selection, a circle range placed by a click, and what closing leaves.

#include "tests/modes/EditModeFixture.h"

#include "modes/ModeFactory.h"
#include "points/BlockSelect.h"
#include "points/RegionRange.h"

#include <vector>

namespace {

class RegionEditorTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        g_RndCapacity = 50;
        ResizeRndArray(g_RndCapacity);
        const std::vector<std::array<double, 3>> xyz = {{5, 5, 1}, {5, 6, 2}, {8, 8, 3}, {5.1, 5, 0}};
        for (int32_t k = 1; k <= 4; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = xyz[static_cast<size_t>(k - 1)][0];
            g_RndPoints[k].Y = xyz[static_cast<size_t>(k - 1)][1];
            g_RndPoints[k].Z = xyz[static_cast<size_t>(k - 1)][2];
        }
        g_RndCount = 4;
        WriteRndEndRecord(g_RndPoints, 4);
        new CBlockSelect;
        Start(MODE_BLOCK_SELECT);
    }
    void TearDown() override
    {
        if (g_BlockSelectDlg) g_BlockSelectDlg->DestroyWindow();
        EditModeTest::TearDown();
    }
    static bool Selected(int i) { return (g_RndPoints[i].state & RND_STATE_SELECTED) != 0; }
};

}  // namespace

TEST_F(RegionEditorTest, ClickRectangleAndKeysActOnTheSelection)
{
    ASSERT_NE(g_BlockSelectDlg, nullptr);
    ASSERT_TRUE(Modes().HasMode(MODE_BLOCK_SELECT));
    Click(Pixel(5, 5));   // points 1 and 4 lie 4 pixels apart: the lower one
    EXPECT_TRUE(Selected(4));
    EXPECT_FALSE(Selected(1));
    Key(VK_DELETE);
    EXPECT_EQ(g_RndPoints[4].flag1, 1);
    EXPECT_FALSE(Selected(4));

    Drag(Pixel(4.5, 4.5), Pixel(6.5, 6.5));   // a rectangle over points 1, 2 and 4
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_FALSE(Selected(3));
    Key(VK_INSERT);
    EXPECT_EQ(g_RndPoints[4].flag1, 0);

    g_RndPoints[2].state |= RND_STATE_PROTECTED;
    g_BlockSelectDlg->DestroyWindow();
    EXPECT_EQ(g_BlockSelectDlg, nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_BLOCK_SELECT));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(g_RndPoints[i].state, 0) << i;
}

TEST_F(RegionEditorTest, ACircleRangeIsPlacedByAClick)
{
    g_BlockSelectDlg->CheckDlgButton(1079, BST_CHECKED);
    g_BlockSelectDlg->SendMessage(WM_COMMAND, 1079);
    ASSERT_EQ(g_RangeCircleMode, 1);
    Click(Pixel(8, 8));   // the centre: point 3, radius 2
    EXPECT_EQ(g_RangePointA, 3);
    EXPECT_NE(g_RndPoints[1].state & RND_STATE_OUT_OF_RANGE, 0);
    EXPECT_EQ(g_RndPoints[3].state & RND_STATE_OUT_OF_RANGE, 0);
    Drag(Pixel(4, 4), Pixel(9, 9));   // everything in the rectangle, but only the range is taken
    EXPECT_TRUE(Selected(3));
    EXPECT_FALSE(Selected(1));
}
