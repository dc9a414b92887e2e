// The volume window against a datum level: the result rows and the copied text,
// no result when memory runs out, volumes of a plane and a pyramid against their analytic values, the holes-only
// switch, the list written before a calculation, and command 2413 as a toggle.

#include "mesh/VolCalcDlg.h"

#include "MeshTestSupport.h"
#include "app/TerravaView.h"
#include "contour/ElevColorParams.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"
#include "app/StartValues.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <cmath>

namespace {

class VolCalcTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        view = new CTerravaView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr));
        ui.Pump();
        ui.ClearMessageBoxes();
    }
    void TearDown() override
    {
        if (g_VolCalcDlg) g_VolCalcDlg->DestroyWindow();
        if (IsWindow(view->m_hWnd)) view->DestroyWindow();
        MeshDocTest::TearDown();
    }
    CVolCalc2* Open()
    {
        testFrame.frame->SendMessage(WM_COMMAND, ID_TIN_VOLUME_DATUM);
        ui.Pump();
        return static_cast<CVolCalc2*>(g_VolCalcDlg);
    }
    // Values of the result list, row by row ("title|value").
    std::vector<std::string> Rows(DialogDriver& d) const
    {
        std::vector<std::string> rows;
        for (int r = 0; r < VOL_RESULT_ROWS; ++r)
            rows.push_back(d.ListText(CVolCalc2::IDC_RESULT, r, 0) + "|" + d.ListText(CVolCalc2::IDC_RESULT, r, 1));
        return rows;
    }

    CTerravaView* view = nullptr;
};

}   // namespace

TEST_F(VolCalcTest, ResultRowsAndTheCopiedText)
{
    const GridTin g = MakeGridTin(3, 3, 0, 0, 1, 1, [](double, double) { return 1.0; });
    LoadTin(g.points, g.triangles);
    CVolCalc2* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    d.Click(1636);   // 2 decimals
    w->m_Decimals = w->ChosenDecimals();
    w->ShowResult(12.5, 1234.5, 2000.0);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{U8(u8"DL 標高|12.500"), U8(u8"CA 体積|1,234.50"),
                                                 U8(u8"BA 体積|2,000.00"), U8(u8"不足土(-)|765.50")}));
    d.Click(CVolCalc2::IDC_COPY);   // hidden until a calculation: the click does nothing
    d.Click(IDOK);
    ASSERT_TRUE(d.IsVisible(CVolCalc2::IDC_COPY));
    w->ShowResult(12.5, 1234.5, 2000.0);
    d.Click(CVolCalc2::IDC_COPY);
    EXPECT_EQ(ui.ClipboardText(), "DL 標高\t12.500m\nCA 体積\t1,234.50\t\nBA 体積\t2,000.00\t\n不足土(-)\t765.50\t\n");
}

TEST_F(VolCalcTest, MemoryThatCannotBeHadShowsNoResult)
{
    const GridTin g = MakeGridTin(3, 3, 0, 0, 1, 1, [](double, double) { return 1.0; });
    LoadTin(g.points, g.triangles);
    CVolCalc2* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    d.Click(1636);
    const std::vector<std::string> before = Rows(d);
    FailNextGlobalAllocations(1000);
    d.Click(IDOK);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"メモリ不足で実行できません。"));
    EXPECT_EQ(Rows(d), before);
    EXPECT_FALSE(d.IsVisible(CVolCalc2::IDC_COPY));
    // Memory again: the result comes.
    d.Click(IDOK);
    EXPECT_TRUE(d.IsVisible(CVolCalc2::IDC_COPY));
    EXPECT_NE(Rows(d), before);
}

TEST_F(VolCalcTest, PlaneAndPyramidVolumesAndTheHolesOnlySwitch)
{
    struct Case {
        const char* what;
        double (*z)(double, double);
        double dl, above, below;
    } cases[] = {
        // A tilted plane z = x over 0..4 x 0..4: above DL 2 a wedge of 8, below one of 8.
        {"plane", [](double x, double) { return x; }, 2.0, 8.0, 8.0},
        // A pyramid of height 4 over the square 0..4 x 0..4 (its TIN exact on the
        // diagonals): volume 64 / 3 above DL 0.
        {"pyramid", [](double x, double y) { return 4.0 - 2.0 * std::max(std::fabs(x - 2.0), std::fabs(y - 2.0)); },
         0.0, 64.0 / 3.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GridTin g = MakeGridTin(5, 5, 0, 0, 1, 1, c.z, [](int r, int col) { return (r < 2) != (col < 2); });
        LoadTin(g.points, g.triangles);
        CVolCalc2* w = Open();
        ASSERT_NE(w, nullptr);
        DialogDriver d(ui, w->m_hWnd);
        d.Click(1637);   // 3 decimals
        d.SetText(CVolCalc2::IDC_DL, std::to_string(c.dl));
        d.Click(IDOK);
        char above[32], below[32];
        std::snprintf(above, sizeof(above), "%.3f", c.above);
        std::snprintf(below, sizeof(below), "%.3f", c.below);
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 1, 1), above);
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 2, 1), below);

        // Holes only: no triangle lies in a hole, so nothing counts; twice gives the whole TIN back.
        d.Click(CVolCalc2::IDC_HOLES_ONLY);
        d.Click(IDOK);
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 1, 1), "0.000");
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 3, 0), "---");
        d.Click(CVolCalc2::IDC_HOLES_ONLY);
        d.Click(IDOK);
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 1, 1), above);
        Open();   // the command again closes the window
        EXPECT_EQ(g_VolCalcDlg, nullptr);
    }
}

// Planes through the datum level, as much above it as below: the two sums differ
// by rounding alone, and the difference row shows them balanced ("---", 0.000),
// neither a surplus nor a shortage of nothing.
TEST_F(VolCalcTest, ABalancedTinIsNeitherSurplusNorShortage)
{
    CVolCalc2* w = nullptr;
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const double DL = 100.0 + 0.137 * k, slope = 0.05 * k;
        const GridTin g = MakeGridTin(11, 11, 0, 0, 1, 1, [&](double x, double) { return DL + slope * (x - 5.0); },
                                      [k](int r, int c) { return (r * 7 + c * 3 + k) % 5 < 2; });
        LoadTin(g.points, g.triangles);
        if (!w) w = Open();
        ASSERT_NE(w, nullptr);
        DialogDriver d(ui, w->m_hWnd);
        d.Click(1637);   // 3 decimals
        char typed[32];
        std::snprintf(typed, sizeof(typed), "%.3f", DL);
        d.SetText(CVolCalc2::IDC_DL, typed);
        d.Click(IDOK);
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 1, 1), d.ListText(CVolCalc2::IDC_RESULT, 2, 1));
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 3, 0), "---");
        EXPECT_EQ(d.ListText(CVolCalc2::IDC_RESULT, 3, 1), "0.000");
    }
}

TEST_F(VolCalcTest, OpeningKeepsTheDataRangeAndTheCommandTogglesTheWindow)
{
    const GridTin g = MakeGridTin(3, 3, 0, 0, 1, 1, [](double x, double y) { return 10.0 + x + y; });
    LoadTin(g.points, g.triangles);
    g_RndPoints[9].flag1 = 1;   // the highest point, left out of the range shown
    g_ElevColorParams.DataMinZ = -5.0;
    g_ElevColorParams.DataMaxZ = 50.0;
    EXPECT_TRUE(ui.QueryCmdUI(testFrame.frame, ID_TIN_VOLUME_DATUM).enabled);
    CVolCalc2* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(view->m_Modes.HasMode(MODE_VOL_CALC));
    DialogDriver d(ui, w->m_hWnd);
    EXPECT_EQ(d.Text(CVolCalc2::IDC_LOWEST), "  10.000m");
    EXPECT_EQ(d.Text(CVolCalc2::IDC_HIGHEST), "  13.000m");
    EXPECT_EQ(g_ElevColorParams.DataMinZ, -5.0);
    EXPECT_EQ(g_ElevColorParams.DataMaxZ, 50.0);
    EXPECT_FALSE(d.IsVisible(CVolCalc2::IDC_RESULT));

    // The list before any calculation: the DL shown and the decimals chosen.
    d.Click(1636);
    ui.NextFileDialog({dir.File("list.txt")});
    d.Click(CVolCalc2::IDC_WRITE_LIST);
    const std::string list = ReadFileBytes(dir.File("list.txt"));
    EXPECT_NE(list.find("10.00"), std::string::npos) << list;

    Open();
    EXPECT_EQ(g_VolCalcDlg, nullptr);
    EXPECT_FALSE(view->m_Modes.HasMode(MODE_VOL_CALC));
    g_TriValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(testFrame.frame, ID_TIN_VOLUME_DATUM).enabled);
}
