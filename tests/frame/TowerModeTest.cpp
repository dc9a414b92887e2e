// The sag-curve command, its tower-point mode and the tower point dialog in the
// running program on the demo site: the command's state, the two points typed
// or clicked, the width that extends the ground profile, cancelling and
// re-picking E near its screen position.

#include "tests/frame/ProgramFixture.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "modes/TowerMode.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tests/support/Utf8.h"
#include "tools/TowerIP.h"
#include "tools/TowerProfile.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

class TowerModeTest : public ProgramTest {
protected:
    CEventModeParent* Modes() { return MainModeHolder(); }

    void StartTool()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        g_View3D = 0;
        Command(ID_TIN_TOWER);
        ASSERT_TRUE(Modes()->HasMode(MODE_TOWER));
        centre = CPoint(g_ViewWidth / 2, g_ViewHeight / 2);
    }
    // A click whose dialog is answered by script.
    void Click(CPoint p, std::function<void(DialogDriver&)> script)
    {
        ui.OnModal(CTowerIP::IDD, std::move(script));
        Modes()->OnLButtonUp(0, p);
        ui.Pump();
    }
    static std::string Fixed(double v, const char* format = "%.5f")
    {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }

    CPoint centre;
};

} // namespace

TEST_F(TowerModeTest, CommandNeedsRandomPointsAndTogglesTheMode)
{
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_TIN_TOWER).enabled);
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_TIN_TOWER).enabled);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_TIN_TOWER).checked, 0);
    g_QdnClickCount = 2;
    Command(ID_TIN_TOWER);
    ASSERT_EQ(Modes()->FrontModeId(), MODE_TOWER);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_TIN_TOWER).checked, 1);
    EXPECT_EQ(g_EditOp, EDIT_OP_TOWER);
    EXPECT_EQ(g_QdnClickCount, 0);
    Command(ID_TIN_TOWER);
    EXPECT_FALSE(Modes()->HasMode(MODE_TOWER));
    EXPECT_EQ(g_EditOp, 0);
    // A right double-click ends it too.
    Command(ID_TIN_TOWER);
    Modes()->OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes()->HasMode(MODE_TOWER));
}

TEST_F(TowerModeTest, TwoPointsAndAWidthGiveTheProfile)
{
    StartTool();
    // The first click offers the plan position under the cursor, rounded to five decimals.
    double X = 0, Y = 0;
    ViewPixelToWorld(centre.x - 40, centre.y, &X, &Y);
    std::string shownX, shownY;
    Click(CPoint(centre.x - 40, centre.y), [&](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"座標点入力画面"));
        shownX = d.Text(1314), shownY = d.Text(1320);
        d.Click(IDOK);
    });
    EXPECT_EQ(shownX, Fixed(X));
    EXPECT_EQ(shownY, Fixed(Y));
    EXPECT_EQ(g_QdnClickCount, 1);
    EXPECT_DOUBLE_EQ(g_LineEnds[0].X, std::atof(Fixed(X).c_str()));

    // The second point, distinct: the dialog stays for the width, offering a
    // tenth of the span; a width of 0 runs the profile from S to E.
    ViewPixelToWorld(centre.x + 40, centre.y, &X, &Y);
    bool widthAsked = false;
    Click(centre + CPoint(40, 0), [&](DialogDriver& d) {
        d.Click(IDOK);
        ASSERT_FALSE(d.IsEnded());
        widthAsked = true;
        EXPECT_FALSE(d.IsVisible(1320));
        EXPECT_FALSE(d.IsVisible(1806));
        EXPECT_EQ(d.Text(1795), U8(u8"前後幅(m)"));
        const double span = std::hypot(g_LineEnds[1].X - g_LineEnds[0].X, g_LineEnds[1].Y - g_LineEnds[0].Y);
        EXPECT_EQ(d.Text(1314), Fixed(0.1 * span, "%.3f"));
        d.SetText(1314, "0");
        d.Click(IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_TRUE(widthAsked);
    EXPECT_EQ(g_QdnClickCount, 2);
    ASSERT_GE(QdnPointCount(), 2);
    const stQdnSide& r = g_QdnSection.right;
    EXPECT_NEAR(std::hypot(r.x[1] - g_LineEnds[0].X, r.y[1] - g_LineEnds[0].Y) +
                    std::hypot(r.x[QdnPointCount()] - g_LineEnds[1].X, r.y[QdnPointCount()] - g_LineEnds[1].Y),
                0.0, 1e-6);

    // The window shows the profile; a click within 6 pixels of E picks E again without the dialog.
    ASSERT_NE(g_TowerDlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(g_TowerDlg->m_hWnd));
    const CPoint e(static_cast<int>(g_LineEnds[1].screenX), static_cast<int>(g_LineEnds[1].screenY));
    bool opened = false;
    Click(e + CPoint(6, 0), [&](DialogDriver&) { opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(g_QdnClickCount, 1);

    // A click 7 pixels from E opens the dialog; cancelled with both points given,
    // the count restarts and the window hides.
    g_QdnClickCount = 2;
    Click(e + CPoint(7, 0), [&](DialogDriver& d) {
        opened = true;
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_QdnClickCount, 0);
    EXPECT_FALSE(IsWindowVisible(g_TowerDlg->m_hWnd));
}

TEST_F(TowerModeTest, SamePointTwiceAndCancelledFirstPoint)
{
    StartTool();
    // Cancelling the first point leaves nothing given.
    Click(centre, [](DialogDriver& d) { d.Click(IDCANCEL); });
    EXPECT_EQ(g_QdnClickCount, 0);
    Click(centre, [](DialogDriver& d) { d.Click(IDOK); });
    ASSERT_EQ(g_QdnClickCount, 1);
    // The same position again is not a second point.
    Click(centre, [](DialogDriver& d) {
        d.Click(IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(g_QdnClickCount, 1);
}

TEST(TowerExtensionRatio, WidthOverSpanClamped)
{
    const struct {
        double width, span, r;
    } cases[] = {{10, 100, 0.1}, {0, 100, 0}, {250, 100, 1}, {-5, 100, 0}, {5, 0, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TowerExtensionRatio(c.width, c.span), c.r) << c.width << " " << c.span;
}
