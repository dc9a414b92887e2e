// The quick-section command and its mode in the running program on the demo
// site: a click 10 pixels from its press counts and 11 does not, two clicks cut
// the profile and show it in the window, a third starts a new line, and closing
// the window ends the mode.

#include "tests/frame/ProgramFixture.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "sections/QdnSection.h"
#include "sections/QuickSectionWindow.h"
#include "sections/SectionState.h"

#include <cmath>

namespace {

class QuickSectionModeTest : public ProgramTest {
protected:
    CEventModeParent* Modes() { return MainModeHolder(); }
    void Click(CPoint press, CPoint release)
    {
        Modes()->OnLButtonDown(0, press);
        Modes()->OnLButtonUp(0, release);
        ui.Pump();
    }
};

} // namespace

TEST_F(QuickSectionModeTest, TwoClicksShowTheProfileAndClosingEndsTheMode)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_GE(g_TriLineCount, 4);
    g_View3D = 0;
    Command(ID_QUICK_SECTION);
    ASSERT_TRUE(Modes()->HasMode(MODE_QUICK_ODN));
    EXPECT_EQ(g_EditOp, 32);
    EXPECT_EQ(g_QodnParan2Dlg, nullptr);   // a TIN: no extraction-width window
    const CPoint c(g_ViewWidth / 2, g_ViewHeight / 2);
    const auto at = [&c](int dx, int dy) { return CPoint(c.x + dx, c.y + dy); };

    Click(c, at(11, 0));
    EXPECT_EQ(g_QdnClickCount, 0);
    Click(at(-60, -20), at(-50, -20));
    EXPECT_EQ(g_QdnClickCount, 1);
    Click(at(60, 30), at(60, 30));
    EXPECT_EQ(g_QdnClickCount, 2);
    ASSERT_GE(QdnPointCount(), 2);
    ASSERT_NE(g_QuickOdnDlg, nullptr);
    auto* w = static_cast<CQuickOdnDlg*>(g_QuickOdnDlg);
    EXPECT_FALSE(w->Browsing());
    EXPECT_TRUE(::IsWindowVisible(w->m_hWnd));
    // The profile runs from the first pick towards the second.
    double x0, y0, x1, y1;
    ViewPixelToWorld(c.x - 50, c.y - 20, &x0, &y0);
    ViewPixelToWorld(c.x + 60, c.y + 30, &x1, &y1);
    EXPECT_NEAR(g_QdnSection.startX, x0, 1e-6);
    EXPECT_LE(std::hypot(g_LineEnds[1].X - x0, g_LineEnds[1].Y - y0), std::hypot(x1 - x0, y1 - y0) + 1e-6);

    Click(c, c);
    EXPECT_EQ(g_QdnClickCount, 1);   // a third pick starts a new line
    DialogDriver(ui, w->m_hWnd).Close();
    ui.Pump();
    EXPECT_EQ(g_QuickOdnDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_QUICK_ODN));
    EXPECT_EQ(g_EditOp, 0);
}
