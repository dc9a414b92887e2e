// The solar panel window in the running program on the demo site with its
// TIN (plan view): the command with mode 62, base-point input, the question
// that keeps or drops a table, the table limit, a click beside the TIN, the
// conversions and the tables drawn on the view.

#include "tests/frame/ProgramFixture.h"

#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/user/UiHost.h"
#include "tests/support/Utf8.h"
#include "tools/SolarPanel.h"
#include "tools/SolarPanelDlg.h"
#include "app/ViewRequests.h"

#include <cstdlib>

namespace {

constexpr int IDC_BASE_INPUT = 2470, IDC_TO_POINTS = 2471, IDC_TO_VECTORS = 2472, IDC_CLOSE = 1063;

class SolarPanelWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        for (stSolarPanel& p : g_SolarPanels) p.number = 0;
    }
    void TearDown() override
    {
        if (g_SolarPanelDlg) g_SolarPanelDlg->DestroyWindow();
        g_SolarPanelCount = 0;
        ProgramTest::TearDown();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
    DialogDriver Window() { return DialogDriver(ui, g_SolarPanelDlg ? g_SolarPanelDlg->GetSafeHwnd() : nullptr); }
    void StartWithTin()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        g_View3D = 0;
        Command(ID_TIN_CALC);
        ASSERT_GE(g_TriLineCount, 3);
        Command(ID_SOLAR_PANEL);
        ASSERT_NE(g_SolarPanelDlg, nullptr);
        ASSERT_TRUE(Modes()->HasMode(MODE_SOLAR_PANEL));
        ui.ClearMessageBoxes();   // what the TIN calculation said
    }
    void Click(CPoint p)
    {
        Modes()->OnLButtonDown(MK_LBUTTON, p);
        Modes()->OnLButtonUp(0, p);
        ui.Pump();
    }
    CPoint Centre() const { return {g_ViewWidth / 2, g_ViewHeight / 2}; }
};

} // namespace

TEST_F(SolarPanelWindowTest, TablesAreKeptOrDroppedByTheQuestion)
{
    StartWithTin();
    EXPECT_EQ(Window().Caption(), "SolarPanel");
    Click(Centre());   // base-point input off
    EXPECT_EQ(g_SolarPanelCount, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    Window().Click(IDC_BASE_INPUT);
    ui.AnswerMessageBoxes({IDYES, IDNO, IDYES});
    Click(Centre());
    ASSERT_EQ(g_SolarPanelCount, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"よろしいですか？"));
    Click(CPoint(Centre().x + 30, Centre().y));
    EXPECT_EQ(g_SolarPanelCount, 1);   // No drops it
    Click(CPoint(Centre().x - 30, Centre().y));
    ASSERT_EQ(g_SolarPanelCount, 2);
    EXPECT_EQ(g_SolarPanels[1].number, 1);
    EXPECT_EQ(g_SolarPanels[2].number, 3);   // the dropped table's 2 is not given again

    // The table is full: the click says so and adds nothing.
    g_SolarPanelCount = SOLAR_PANEL_LIMIT;
    ui.ClearMessageBoxes();
    Click(Centre());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"制限に達しました    "));
    EXPECT_EQ(g_SolarPanelCount, SOLAR_PANEL_LIMIT);
    g_SolarPanelCount = 2;

    // Beside the TIN: refused with a message.
    ui.ClearMessageBoxes();
    Click(CPoint(2, 2));
    EXPECT_EQ(g_SolarPanelCount, 2);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);

    // The conversions take every table, and what they add is unsaved data.
    const int32_t points = g_RndCount, lines = g_TriLineCount, vertices = g_DxfVertexCount;
    MarkUnmodified(DATA_PARTS_ALL);
    Window().Click(IDC_TO_POINTS);
    EXPECT_EQ(g_RndCount, points + 40);
    EXPECT_EQ(g_TriLineCount, lines + 28);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_TIN));
    MarkUnmodified(DATA_PARTS_ALL);
    Window().Click(IDC_TO_VECTORS);
    EXPECT_EQ(g_DxfVertexCount, vertices + 42);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_DRAWINGS));

    Window().Click(IDC_CLOSE);
    EXPECT_EQ(g_SolarPanelDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_SOLAR_PANEL));
    EXPECT_EQ(g_SolarPanelCount, 2);   // the tables outlast the window
}

TEST_F(SolarPanelWindowTest, TablesOnTheView)
{
    StartWithTin();
    const auto orange = [&] {
        RedrawMainViewFull();
        ui.Pump();
        UpdateWindow(g_MainView->m_hWnd);
        Surface* s = UserWindowSurface(g_MainView->m_hWnd);
        int n = 0;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) n += s->Pixel(x, y) == 0xFFA500u;
        return n;
    };
    const int before = orange();
    Window().Click(IDC_BASE_INPUT);
    ui.AnswerMessageBoxes({IDYES});
    Click(Centre());
    ASSERT_EQ(g_SolarPanelCount, 1);
    EXPECT_GT(orange(), before);
}
