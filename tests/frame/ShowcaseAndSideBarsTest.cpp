// The prototype dialogs and the side bars' hover tools in the running program:
// the showcase's zone button, its spacing field, its on/off button and the
// dialogs it opens; the sample window ending its mode; resting on a side-bar
// button brings back the window of the running tool and only then. Headless;
// recording modes stand in for the tools.

#include "tests/frame/ProgramFixture.h"

#include "alignment/RouteWindows.h"
#include "app/Geodesy.h"
#include "app/BackupSettings.h"
#include "modes/ModeHolder.h"
#include "tests/support/TestModes.h"
#include "tests/support/Utf8.h"
#include "ui/AsBuiltWindows.h"
#include "ui/PreferenceDlg.h"
#include "ui/RTestDlg.h"
#include "ui/SideDlgBars.h"
#include "ui/SmallRndParaDlg.h"
#include "xml/MapCodeDlg.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

class ShowcaseTest : public ProgramTest {};

} // namespace

TEST_F(ShowcaseTest, ZoneButtonSpacingFieldAndTheOnOffButton)
{
    ASSERT_TRUE(Start());
    g_PlaneZone = 0;
    g_DataSize = 1000;
    g_RndCount = 100;
    ui.OnModal(2102, [](DialogDriver& d) {
        d.Select(1200, 8);
        d.Click(IDOK);
    });
    ui.OnModal(CRTestDlg::IDD, [](DialogDriver& d) {
        auto* dlg = static_cast<CRTestDlg*>(CWnd::FromHandlePermanent(d.Handle()));
        EXPECT_EQ(d.Caption(), U8(u8"特殊なリソースを集めてみた"));
        EXPECT_EQ(d.Text(2477), U8(u8"測地系 -- 系"));
        EXPECT_EQ(dlg->m_ZoneButton.m_FaceColor, 0x3030FFu);
        EXPECT_EQ(dlg->m_ZoneButton.m_TextColor, RGB(255, 255, 255));
        d.Click(2477);
        EXPECT_EQ(d.Text(2477), U8(u8"測地系 9 系"));
        EXPECT_EQ(dlg->m_ZoneButton.m_FaceColor, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(dlg->m_ZoneButton.m_TextColor, RGB(0, 0, 0));
        // 100 points, a data size of 1000: 0.5 x 1000 / 10 + 70.
        EXPECT_DOUBLE_EQ(dlg->m_Numbers[6].GetValue(), 120.0);
        EXPECT_EQ(dlg->m_Numbers[6].m_dMax, 10000.0);
        EXPECT_EQ(dlg->m_Numbers[6].m_dMin, 0.001);
        EXPECT_EQ(dlg->m_Numbers[1].GetValue(), g_BackupInterval);
        d.Click(1733);
        EXPECT_EQ(dlg->m_Recalc.m_FaceColor, 0x3030FFu);
        d.Click(1733);
        EXPECT_EQ(dlg->m_Recalc.m_FaceColor, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(dlg->m_Recalc.m_TextColor, RGB(0, 0, 0));
        d.Click(IDOK);
    });
    CRTestDlg showcase;
    EXPECT_EQ(showcase.DoModal(), IDOK);
    EXPECT_EQ(g_PlaneZone, 9);
    g_RndCount = 0;
}

TEST_F(ShowcaseTest, MessageShowcaseShowsEachStyleThenTheControls)
{
    ASSERT_TRUE(Start());
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK, IDOK, IDYES, IDNO, IDYES, IDOK, IDOK, IDOK, IDNO});
    bool controls = false;
    ui.OnModal(CRTestDlg::IDD, [&](DialogDriver& d) {
        controls = true;
        EXPECT_EQ(ui.MessageBoxes().size(), 9u);   // the messages come first
        d.Click(IDOK);
    });
    Command(ID_MESSAGE_SHOWCASE);
    EXPECT_TRUE(controls);
    const std::string limit = U8(u8"外周点数が制限に達しています。");
    const std::pair<std::string, UINT> expected[] = {
        {limit, 16},
        {limit, 16},
        {U8(u8"全体三角網計算をしますか？"), 36},
        {U8(u8"ブレークライン処理を実行しますか？"), 36},
        {U8(u8"三角網計算できなかった箇所があります。\n全体三角網計算を行いますか ?"), 4},
        {U8(u8"計算が終了しました。"), 0},
        {limit, 16},
        {limit, 16},
        {U8(u8"よろしいですか"), 36},
    };
    ASSERT_EQ(ui.MessageBoxes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ui.MessageBoxes()[i].text, expected[i].first);
        // The buttons as asked; an icon as asked where one is named (the box adds one otherwise).
        const UINT type = ui.MessageBoxes()[i].type;
        EXPECT_EQ(type & MB_TYPEMASK, expected[i].second & MB_TYPEMASK);
        if (expected[i].second & MB_ICONMASK) EXPECT_EQ(type & MB_ICONMASK, expected[i].second & MB_ICONMASK);
    }
    EXPECT_EQ(ui.MessageBoxes()[0].caption, "Information");
    EXPECT_EQ(ui.MessageBoxes()[8].caption, U8(u8"２点間発生確認"));
}

TEST_F(ShowcaseTest, AsBuiltEntriesCheckWhileTheirWindowIsOpen)
{
    ASSERT_TRUE(Start());
    CWnd window;
    const std::pair<UINT, CWnd**> entries[] = {{ID_AS_BUILT_EARTHWORK, &g_AsBuiltEarthworkDlg},
                                               {ID_AS_BUILT_PAVING, &g_AsBuiltPavingDlg},
                                               {ID_AS_BUILT_DREDGING, &g_AsBuiltDredgingDlg},
                                               {ID_AS_BUILT_DENSITY, &g_AsBuiltDensityDlg}};
    for (const auto& [id, slot] : entries) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, id).enabled);
        EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, id).checked);
        *slot = &window;
        EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, id).checked);
        Command(id);   // does nothing
        EXPECT_EQ(*slot, &window);
        *slot = nullptr;
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST(ShowcaseSpacing, FollowsTheDataSizeAndThePointCount)
{
    struct Case {
        double size;
        int32_t count;
        double value;
    };
    const Case cases[] = {{1000, 100, 120.0}, {1000, 29, 500.0}, {1000, 30, 500 / std::sqrt(30.0) + 70},
                          {400, 10000, 4 + 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        double value = 0, minimum = 0, maximum = 0;
        ShowcaseSpacing(c.size, c.count, &value, &minimum, &maximum);
        EXPECT_NEAR(value, c.value, 1e-9);
        EXPECT_EQ(minimum, std::min(0.001, 10 * c.size));
        EXPECT_EQ(maximum, std::max(0.001, 10 * c.size));
    }
}

TEST_F(ShowcaseTest, ShowcaseOpensTheSharedDialogs)
{
    ASSERT_TRUE(Start());
    ui.NextFileDialogCancel();
    ui.NextFileDialogScript([](FileDialogDriver& d) {
        EXPECT_TRUE(d.HasPanel());
        EXPECT_EQ(d.Request().filterIndex, 1);
        EXPECT_FALSE(d.Panel().IsVisible(1505));   // BMP first: no quality
        d.Cancel();
    });
    ui.NextFileDialogCancel();
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"数値図化コード"));
        d.Close();
    });
    ui.OnModal(CRTestDlg::IDD, [this](DialogDriver& d) {
        d.Click(1053);
        d.Click(1054);
        d.Click(1055);
        d.Click(1048);
        d.Click(1056);
        d.Click(1057);
        EXPECT_NE(g_PreferenceDlg, nullptr);
        d.Click(2);   // 読み込み carries the cancel id
    });
    CRTestDlg showcase;
    EXPECT_EQ(showcase.DoModal(), IDCANCEL);
    ASSERT_EQ(ui.FileDialogs().size(), 3u);
    EXPECT_EQ(ui.FileDialogs()[0].title, Utf8ToCp932(U8(u8"精密網体積計算 比較データ指定")));
    EXPECT_TRUE(ui.FileDialogs()[2].multiSelect);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ASSERT_NE(g_IplistDlg, nullptr);
    g_IplistDlg->DestroyWindow();
    ui.Pump();
    EXPECT_EQ(g_IplistDlg, nullptr);
    // The preferences window opened this way runs without its mode.
    ASSERT_NE(g_PreferenceDlg, nullptr);
    EXPECT_FALSE(g_MainView->m_Modes.HasMode(MODE_SETTING));
    g_PreferenceDlg->DestroyWindow();
    EXPECT_EQ(g_PreferenceDlg, nullptr);
}

TEST_F(ShowcaseTest, SampleWindowEndsItsModeWhenItGoes)
{
    ASSERT_TRUE(Start());
    ScopedTestMode<MODE_SAMPLE> sample;
    new CSmpDialog(g_MainFrame);
    ASSERT_NE(g_SmpDialog, nullptr);
    g_MainView->m_Modes.StartMode(MODE_SAMPLE, &g_SmpDialog, true);
    EXPECT_EQ(DialogDriver(ui, g_SmpDialog->m_hWnd).Caption(), "Dialog");
    DialogDriver(ui, g_SmpDialog->m_hWnd).Click(IDCANCEL);
    EXPECT_EQ(g_SmpDialog, nullptr);
    EXPECT_FALSE(g_MainView->m_Modes.HasMode(MODE_SAMPLE));
}

// ---- Side bars ---------------------------------------------------------------------------------------

namespace {

int g_PaletteShown = 0;
void ShowTestPalette() { ++g_PaletteShown; }

// The mouse comes to rest on a bar's button.
void Hover(CKEZDialogBar& bar, int id)
{
    CColorMenuButton* button = bar.FindButton(id);
    ASSERT_NE(button, nullptr);
    SendMessage(button->m_hWnd, WM_MOUSEHOVER, 0, 0);
}

} // namespace

TEST_F(ShowcaseTest, RestingOnAToolButtonBringsBackItsWindowWhileTheToolRuns)
{
    ASSERT_TRUE(Start());
    // The frame does not create the side bars: the test does.
    CSideGeoDlgBar& geo = g_MainFrame->m_wndGeoBar;
    ASSERT_TRUE(geo.Create(g_MainFrame, IDD_CSideGeoDlgBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT, IDD_CSideGeoDlgBar));
    ScopedTestMode<MODE_RND_2P> twoPoints;
    ScopedTestMode<MODE_RND_MASS_CHANGE> batch;
    g_ShowSelectionPalette = ShowTestPalette;
    g_PaletteShown = 0;

    // No tool runs: only the help.
    Hover(geo, 2349);
    Hover(geo, 2354);
    EXPECT_EQ(g_SmallRndParaDlg, nullptr);
    EXPECT_EQ(g_PaletteShown, 0);
    EXPECT_EQ(Cp932ToUtf8(std::string(g_MainFrame->m_wndStatusBar.GetPaneText(0))).empty(), false);

    // 点追加（２点間） runs and its window was closed: resting on the button brings it.
    g_MainView->m_Modes.StartMode(MODE_RND_2P, nullptr, true);
    Hover(geo, 2349);
    ASSERT_NE(g_SmallRndParaDlg, nullptr);
    EXPECT_TRUE(g_SmallRndParaDlg->IsWindowVisible());
    g_SmallRndParaDlg->DestroyWindow();

    // 一括編集 runs: its palette, and the mode taken up again.
    g_MainView->m_Modes.StartMode(MODE_RND_MASS_CHANGE, nullptr, true);
    TestModeLog().clear();
    Hover(geo, 2349);   // another tool's button: nothing
    EXPECT_EQ(g_SmallRndParaDlg, nullptr);
    Hover(geo, 2354);
    EXPECT_EQ(g_PaletteShown, 1);
    EXPECT_EQ(CountLogged("18 activate"), 1);
    g_ShowSelectionPalette = nullptr;
    g_MainView->m_Modes.ResetModes();
    geo.DestroyWindow();
}

TEST_F(ShowcaseTest, CategoryBarTakesTheAsBuiltMenuWithItsButton)
{
    ASSERT_TRUE(Start());
    int position = -1;
    FindSubMenuByText(g_MainFrame->GetMenu(), &position, "出来形");
    // The full menu has an as-built menu until the category bar is laid out.
    const bool hadMenu = position >= 0;
    CSideCategoryDlgBar& category = g_MainFrame->m_wndCategoryBar;
    ASSERT_TRUE(category.Create(g_MainFrame, IDD_CSideCategoryDlgBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT,
                                IDD_CSideCategoryDlgBar));
    EXPECT_TRUE(hadMenu);
    EXPECT_EQ(category.FindButton(397), nullptr);
    FindSubMenuByText(g_MainFrame->GetMenu(), &position, "出来形");
    EXPECT_EQ(position, -1);
    // The six other buttons touch: no gap where the as-built button was.
    int bottom = -1;
    for (int id : {2407, 2257, 2343, 2314, 2255, 2234}) {
        SCOPED_TRACE(id);
        CColorMenuButton* button = category.FindButton(id);
        ASSERT_NE(button, nullptr);
        CRect r;
        button->GetWindowRect(&r);
        category.ScreenToClient(&r);
        EXPECT_EQ(r.left, 0);
        if (bottom >= 0) EXPECT_EQ(r.top, bottom);
        bottom = r.bottom;
    }
    category.DestroyWindow();
}
