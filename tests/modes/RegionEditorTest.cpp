// The valid/invalid region editor as the user drives it: its window and mode
// 49, a click and a rectangle in the plan view, Delete and Insert on the
// selection, a circle range placed by a click, and what closing leaves.

#include "tests/modes/EditModeFixture.h"

#include "modes/ModeFactory.h"
#include "points/BlockSelect.h"
#include "points/RegionRange.h"
#include "tests/support/Utf8.h"

#include <string>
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

// The rename field: a pasted tab or line end (at which the point writers would
// cut the name) is dropped as in every point name field, and a name with a
// character the program's text lacks (é came as '?') is refused naming the
// field, the name before staying.
TEST_F(RegionEditorTest, TheRenameFieldKeepsOnlyANameAsTyped)
{
    constexpr int IDC_NAME = 1321, IDC_RADIUS = 1314;
    struct Case {
        std::string typed;
        const char* kept;
        bool refused;
    };
    const Case cases[] = {
        {"NEW\tNAME\r\n", "NEWNAME", false},
        {U8(u8"Caf\u00e9"), "NEWNAME", true},
    };
    DialogDriver d(ui, g_BlockSelectDlg->m_hWnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        ui.ClearMessageBoxes();
        UserInputFocus(d.Item(IDC_NAME));
        d.SetText(IDC_NAME, c.typed);
        UserInputFocus(d.Item(IDC_RADIUS));   // the field is left
        ui.Pump();
        EXPECT_EQ(d.Text(IDC_NAME), c.kept);
        ASSERT_EQ(ui.MessageBoxes().size(), c.refused ? 1u : 0u);
        if (c.refused) EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"点名"), 0), 0u) << ui.MessageBoxes()[0].text;
    }
}

// The readout names the circle's centre by its number. Hiding protected points
// moves them behind the others, so the centre gets a new number: the readout
// follows it and does not name the point that took the old number.
TEST_F(RegionEditorTest, TheReadoutFollowsTheCentrePointWhenProtectedPointsAreHidden)
{
    DialogDriver d(ui, g_BlockSelectDlg->m_hWnd);
    d.Click(1079);                              // circle range
    Click(Pixel(8, 8));                         // centred on point 3
    ASSERT_EQ(g_RangePointA, 3);
    EXPECT_EQ(d.Text(1880), "P 3");
    d.SetText(1324, "10");                      // a radius that takes in every point
    d.PressKey(VK_TAB);
    ASSERT_EQ(g_RndPoints[1].state & RND_STATE_OUT_OF_RANGE, 0);
    g_RndPoints[1].state |= RND_STATE_SELECTED;   // points 1 and 2 protected and hidden
    g_RndPoints[2].state |= RND_STATE_SELECTED;
    if (g_BlockSelectDlg->IsDlgButtonChecked(2432) == BST_CHECKED) d.Click(2432);
    d.Click(1089);
    d.Click(1052);
    ASSERT_EQ(g_RangePointA, 1);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 3);
    EXPECT_EQ(d.Text(1880), "P 1");
}
