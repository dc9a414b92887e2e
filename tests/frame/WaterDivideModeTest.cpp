// The water-divide command and mode in the running program on the demo site:
// refused without a TIN, a click shows the catchment of the line under it
// without touching the TIN, Shift-click and Escape remove it, and the mode ends
// on a right double-click or once the TIN is gone.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "app/UndoHistory.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "tests/support/Utf8.h"
#include "tools/WaterDivide.h"

#include <cstring>
#include <vector>

namespace {

class WaterDivideModeTest : public ProgramTest {
protected:
    CEventModeParent* Modes() { return MainModeHolder(); }
    const uint8_t* Shown() { return WaterDivideMarks(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount); }
    void TearDown() override
    {
        TraceWaterDivide(-1, -1);
        ProgramTest::TearDown();
    }
};

} // namespace

TEST_F(WaterDivideModeTest, CommandNeedsATinAndClicksShowAndClearTheCatchment)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ui.ClearMessageBoxes();
    g_MainFrame->OnCmdMsg(ID_TIN_WATER_DIVIDE, CN_COMMAND, nullptr, nullptr);
    ui.Pump();
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_DIVIDE));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"三角網が計算されていません"));

    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    g_View3D = 0;
    Command(ID_TIN_WATER_DIVIDE);
    ASSERT_EQ(Modes()->FrontModeId(), MODE_WATER_DIVIDE);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_TIN_WATER_DIVIDE).checked, 1);
    EXPECT_EQ(g_TriEditMode, 6);

    const std::vector<stTriLine> before(g_TriLines, g_TriLines + g_TriLineCount + 1);
    const CPoint centre(g_ViewWidth / 2, g_ViewHeight / 2);
    g_DataModified = 0;
    Modes()->OnLButtonUp(0, centre);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(std::memcmp(before.data(), g_TriLines, before.size() * sizeof(stTriLine)), 0);
    EXPECT_EQ(g_DataModified, 0);
    // Ctrl refuses the click; Shift clears.
    TraceWaterDivide(-1, -1);
    Modes()->OnLButtonUp(MK_CONTROL, centre);
    EXPECT_EQ(Shown(), nullptr);
    Modes()->OnLButtonUp(0, centre);
    ASSERT_NE(Shown(), nullptr);
    ui.SetKeyDown(VK_SHIFT, true);
    Modes()->OnLButtonUp(MK_SHIFT, centre);
    ui.SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(Shown(), nullptr);

    // Escape removes it too, and asks for the hole release (declined here).
    Modes()->OnLButtonUp(0, centre);
    ASSERT_NE(Shown(), nullptr);
    ui.AnswerMessageBoxes({IDCANCEL});
    Modes()->OnKeyDown(VK_ESCAPE, 1, 0);
    ui.Pump();
    EXPECT_EQ(Shown(), nullptr);

    Modes()->OnRButtonDblClk(0, centre);
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_DIVIDE));
    EXPECT_EQ(g_TriEditMode, 0);
    EXPECT_EQ(g_EditOp, 0);

    // Once the TIN is no longer valid the next mouse move ends the mode.
    Command(ID_TIN_WATER_DIVIDE);
    ASSERT_TRUE(Modes()->HasMode(MODE_WATER_DIVIDE));
    const int32_t valid = g_TriValid;
    g_TriValid = 0;
    Modes()->OnMouseMove(0, centre);
    g_TriValid = valid;
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_DIVIDE));
}

// A catchment found before the heights changed (an edit taken back by the main
// window's undo) drains other slopes: it is no longer shown as the TIN's.
TEST_F(WaterDivideModeTest, ACatchmentOfHeightsBeforeIsNotShown)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    g_View3D = 0;
    CUndoEntry* step = BeginUndoStep(g_MainView->m_Undo, {UNDO_KIND_POINTS}, "raise", "x");
    ASSERT_NE(step, nullptr);
    for (int32_t k = 1; k <= g_RndCount; k += 2) g_RndPoints[k].Z += 5.0;
    ASSERT_TRUE(g_MainView->m_Undo.Push(step));
    Command(ID_TIN_WATER_DIVIDE);
    ASSERT_EQ(Modes()->FrontModeId(), MODE_WATER_DIVIDE);
    Modes()->OnLButtonUp(0, CPoint(g_ViewWidth / 2, g_ViewHeight / 2));
    ASSERT_NE(Shown(), nullptr);

    Command(ID_VIEW_UNDO);
    ui.Pump();
    EXPECT_EQ(Shown(), nullptr);
}
