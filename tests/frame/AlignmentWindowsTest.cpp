// The alignment's windows as a user drives them: the station calculation
// dialog's fields, the station list's rows, typing, insert, copy and paste, the
// plus-station list and the IP list. Headless; the clipboard is the test UI's.

#include "tests/frame/ProgramFixture.h"

#include "app/UnsavedParts.h"
#include "tests/frame/TurnAlignment.h"

#include "alignment/CurveElementDlg.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/RouteSettings.h"
#include "alignment/RouteWindows.h"
#include "alignment/StationCalc.h"
#include "alignment/StationCalcFields.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "frame/MainFrm.h"
#include "platform/user/UiHost.h"
#include "tests/support/Utf8.h"

#include <cstring>

namespace {

constexpr int IDC_LIST = 1579;

class AlignmentWindowsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
        ForgetStationCalcSettings();
    }
    void TearDown() override
    {
        for (CWnd* w : {static_cast<CWnd*>(g_RsnlistDlg), static_cast<CWnd*>(g_PlslistDlg),
                        static_cast<CWnd*>(g_IplistDlg)})
            if (w) w->DestroyWindow();
        ui.Pump();
        g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
        ProgramTest::TearDown();
    }
    // BP, a right turn with R 100, EP.
    void MakeAlignment()
    {
        InitRouteSectionSettings();
        SetTestIps({{"BP", 0, 0, 0, 0}, {"IP", 0, 300, 0, 100}, {"EP", 0, 300, 300, 0}});
    }
    void MakeStations(int n) { ASSERT_TRUE(MakeTestStations(n)); }
    // Types text into cell (row, column) of a grid and commits it with Enter.
    void TypeIntoCell(DialogDriver& d, EditListCtrl& grid, int row, int column, const char* text)
    {
        d.ClickListCell(IDC_LIST, row, column);
        ASSERT_TRUE(grid.IsEditing()) << row << "," << column;
        UserInputEditText(grid.GetEditor()->m_hWnd, text);
        ui.Pump();
        d.PressEnter();
    }
};

}  // namespace

TEST_F(AlignmentWindowsTest, StationCalculationFields)
{
    ASSERT_TRUE(Start());
    MakeAlignment();
    ui.OnModal(2097, [](DialogDriver& d) {
        d.SetText(1502, "-5");
        d.SetText(1468, "0.00005");
        d.SetText(1596, "abc");
        d.SetText(1046, "0");
        EXPECT_EQ(d.Text(1502), "    20.000");
        EXPECT_EQ(d.Text(1468), "0.0100");
        EXPECT_EQ(d.Text(1596), "    30.000");   // no number: the width stays
        d.SetText(1596, "0");   // taken when the next field gets the focus
        d.SetText(1502, "25");
        d.Click(2177);
    });
    Command(ID_STATION_CALC);
    EXPECT_EQ(g_StationPitch[0], 25.0);
    EXPECT_EQ(g_OdnWidth[0], 0.0);
    const int32_t stations = g_RsnStationCount;
    EXPECT_GT(stations, 10);

    // A file read put 20 and the cross-shaped layout's mode: the dialog shows the
    // last computation's values and NO; a cancel keeps the edits and computes nothing.
    g_StationPitch[0] = 20;
    g_RsnCalcMode = RSN_CALC_CROSS_SHAPED;
    ui.OnModal(2097, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(1502), "    25.000");
        EXPECT_EQ(d.Check(1584), BST_CHECKED);
        d.SetText(1502, "50");
        d.SetText(1503, "3");
        d.Click(IDCANCEL);
    });
    Command(ID_STATION_CALC);
    EXPECT_EQ(g_RsnCalcMode, 0);
    EXPECT_EQ(g_StationPitch[0], 50.0);
    EXPECT_EQ(g_RsnStationCount, stations);
}

TEST_F(AlignmentWindowsTest, StationListRowsTypingInsertCopyPaste)
{
    ASSERT_TRUE(Start());
    MakeStations(38);
    Command(ID_STATION_LIST);
    ASSERT_NE(g_RsnlistDlg, nullptr);
    DialogDriver d(ui, g_RsnlistDlg->m_hWnd);
    EditListCtrl& grid = g_RsnlistDlg->m_List;
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 42);
    EXPECT_EQ(d.ListText(IDC_LIST, 0, 2), " 10.00000");

    // A name first, then the chainage: station 39 with that name; 40 grows the list.
    TypeIntoCell(d, grid, 38, 1, "END");
    EXPECT_EQ(g_RsnStationCount, 38);
    TypeIntoCell(d, grid, 38, 2, "12.5");
    ASSERT_EQ(g_RsnStationCount, 39);
    EXPECT_STREQ(g_RsnStations[39].name, "END");
    EXPECT_EQ(g_RsnStations[39].chainage, 12.5);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 42);
    TypeIntoCell(d, grid, 39, 2, "13");
    EXPECT_EQ(g_RsnStationCount, 40);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 45);
    d.ClickListCell(IDC_LIST, 4, 1);
    EXPECT_EQ(g_StationListSel, 5);
    grid.EndEdit(false);

    // Insert on the third row doubles station 3.
    d.ClickListCell(IDC_LIST, 2, 0);
    d.Click(1551);
    ASSERT_EQ(g_RsnStationCount, 41);
    EXPECT_EQ(0, std::memcmp(&g_RsnStations[3], &g_RsnStations[4], sizeof(stRsnStation)));

    // The whole table to the clipboard and back.
    d.ClickListCell(IDC_LIST, 0, 0);
    grid.ClearRowSelection();
    ui.Pump();
    d.Click(1548);
    EXPECT_EQ(ui.ClipboardText().rfind("Ｎｏ\t点名\t", 0), 0u);
    d.Click(1186);
    EXPECT_EQ(g_RsnStationCount, 82);
    EXPECT_EQ(g_RsnStations[82].chainage, 13.0);

    // Delete all keeps the IPs; the close button closes.
    MakeAlignment();
    ui.AnswerMessageBoxes({IDYES});
    d.Click(1738);
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(g_IpCount, 3);
    d.Click(2179);
    ui.Pump();
    EXPECT_EQ(g_RsnlistDlg, nullptr);
    EXPECT_EQ(g_StationListSel, 0);
}

TEST_F(AlignmentWindowsTest, PlusStationAndIpLists)
{
    ASSERT_TRUE(Start());
    Command(ID_PLUS_STATIONS);
    ASSERT_NE(g_PlslistDlg, nullptr);
    {
        DialogDriver d(ui, g_PlslistDlg->m_hWnd);
        EditListCtrl& grid = g_PlslistDlg->m_List;
        TypeIntoCell(d, grid, 0, 1, "12.34567");
        EXPECT_EQ(g_PlusStations[1], 12.346);
        EXPECT_EQ(d.ListText(IDC_LIST, 0, 1), " 12.346");
        for (const char* v : {"30", "10", "20", "10"}) TypeIntoCell(d, grid, g_PlusStationCount, 1, v);
        EXPECT_EQ(g_PlusStationCount, 5);
    }
    Command(ID_PLUS_STATIONS);   // closing sorts and drops duplicates
    ui.Pump();
    EXPECT_EQ(g_PlslistDlg, nullptr);
    ASSERT_EQ(g_PlusStationCount, 4);
    EXPECT_EQ(g_PlusStations[1], 10.0);
    EXPECT_EQ(g_PlusStations[4], 30.0);

    Command(ID_IP_LIST);
    ASSERT_NE(g_IplistDlg, nullptr);
    DialogDriver d(ui, g_IplistDlg->m_hWnd);
    ui.ClipboardSet("BP\t0\t0\t0\nIP\t1\t100\t50\t200\nEP\t0\t300\t300");
    d.Click(1186);
    ASSERT_EQ(g_IpCount, 3);
    EXPECT_EQ(d.ListText(IDC_LIST, 1, 5), " 200.000");
    EXPECT_EQ(d.ListText(IDC_LIST, 2, 4), " 300.00000");
    ui.ClipboardSet("X\t1\tinf\n");
    ui.ClearMessageBoxes();
    d.Click(1186);
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

// The list's renaming and width-stake dialogs act on its stations and restore them.
TEST_F(AlignmentWindowsTest, RenameAndWidthStakeDialogs)
{
    ASSERT_TRUE(Start());
    MakeStations(6);
    const double chainages[] = {0, 20, 30, 40, 47.5, 60};
    for (int k = 0; k < 6; ++k) {
        stRsnStation& s = g_RsnStations[k + 1];
        s.chainage = s.x = chainages[k];
        s.leftX = s.rightX = s.x;
        s.leftY = -30;
        s.rightY = 30;
    }
    g_StationPitch[0] = 20;
    g_RsnStartNumber = 1;
    Command(ID_STATION_LIST);
    ASSERT_NE(g_RsnlistDlg, nullptr);
    DialogDriver list(ui, g_RsnlistDlg->m_hWnd);

    // Each apply and restore changes the stations: the alignment is unsaved after it.
    const auto changes = [](DialogDriver& d, int button) {
        MarkUnmodified(DATA_PARTS_ALL);
        d.Click(button);
        EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_ALIGNMENT)) << button;
    };
    ui.OnModal(2569, [&changes](DialogDriver& d) {
        EXPECT_FALSE(d.IsEnabled(2563));
        d.SetCheck(2560, true);
        changes(d, 2563);
        changes(d, 1048);   // restore, then apply again
        changes(d, 2563);
        d.Click(1072);
    });
    list.Click(2568);
    EXPECT_STREQ(g_RsnStations[2].name, "NO1");
    EXPECT_STREQ(g_RsnStations[3].name, "NO1+10.0");
    EXPECT_STREQ(g_RsnStations[4].name, "NO2");
    EXPECT_STREQ(g_RsnStations[5].name, "S5");
    EXPECT_EQ(list.ListText(IDC_LIST, 2, 1), "NO1+10.0");

    // Rows 3 and 4 selected: only they get 10 m left stakes; restore brings 30 back.
    list.ClickListCell(IDC_LIST, 2, 0);
    list.ClickListCell(IDC_LIST, 3, 0, MK_CONTROL);
    ui.OnModal(132, [&changes](DialogDriver& d) {
        EXPECT_FALSE(d.IsEnabled(2579));   // no outline
        d.SetCheck(2575, true);
        d.SetText(2576, "10");
        d.SetText(2578, "-1");   // refused: the right width stays
        EXPECT_EQ(d.Text(2578), "30.000");
        EXPECT_FALSE(d.IsEnabled(1048));
        changes(d, 2563);
        EXPECT_EQ(g_RsnStations[3].leftY, -10.0);
        EXPECT_TRUE(d.IsEnabled(1048));
        EXPECT_EQ(d.Text(2570), U8(u8"\t変更されました。"));
        changes(d, 1048);
        EXPECT_EQ(g_RsnStations[3].leftY, -30.0);
        EXPECT_FALSE(d.IsEnabled(1048));
        EXPECT_EQ(d.Text(2570), U8(u8"\t最初の状態に戻りました。"));
        d.Click(2563);
        d.Click(1072);
    });
    list.Click(2569);
    EXPECT_EQ(g_RsnStations[3].leftY, -10.0);
    EXPECT_EQ(g_RsnStations[4].leftY, -10.0);
    EXPECT_EQ(g_RsnStations[2].leftY, -30.0);
    EXPECT_EQ(g_RsnStations[3].rightY, 30.0);
}

// A width typed with more decimals than its field shows is applied as typed.
TEST_F(AlignmentWindowsTest, AWidthTypedWithMoreDecimalsThanShownIsAppliedAsTyped)
{
    ASSERT_TRUE(Start());
    MakeStations(6);
    for (int k = 1; k <= 6; ++k) {
        stRsnStation& s = g_RsnStations[k];
        s.chainage = s.x = 10.0 * (k - 1);
        s.leftX = s.rightX = s.x;
        s.leftY = -30;
        s.rightY = 30;
    }
    Command(ID_STATION_LIST);
    ASSERT_NE(g_RsnlistDlg, nullptr);
    DialogDriver list(ui, g_RsnlistDlg->m_hWnd);
    list.ClickListCell(IDC_LIST, 2, 0);
    ui.OnModal(132, [](DialogDriver& d) {
        d.SetCheck(2575, true);
        d.SetText(2576, "10.12345");
        d.SetText(2578, d.Text(2578));   // the focus leaves the left width
        EXPECT_EQ(d.Text(2576), "10.123");
        d.Click(2563);
        d.Click(1072);
    });
    list.Click(2569);
    EXPECT_EQ(g_RsnStations[3].leftY, -10.12345);
    EXPECT_EQ(g_RsnStations[3].rightY, 30.0);
}

// 曲線要素一覧 pages through the IPs between BP and EP, marking the one shown,
// copies the page and writes the whole list; the plan view marks nothing after.
TEST_F(AlignmentWindowsTest, CurveElementWindowStepsThroughTheIps)
{
    ASSERT_TRUE(Start());
    MakeAlignment();
    g_IpCount = 2;
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_CURVE_ELEMENT_LIST).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_CURVE_ELEMENT_TEXT).enabled);
    g_IpCount = 3;
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_CURVE_ELEMENT_LIST).enabled);
    CalcAlignmentStations();

    // Three IPs: one page, BP's and EP's lines on it; 前 and 次 stay.
    bool ran = false;
    ui.OnModal(CYsoDlg::IDD, [&](DialogDriver& d) {
        ran = true;
        EXPECT_EQ(g_YsoDlg != nullptr, true);
        EXPECT_EQ(g_IpListSel, 2);
        const std::string page = d.Text(CYsoDlg::IDC_PAGE);
        EXPECT_EQ(page.rfind(U8(u8"     [曲線 諸元]  IP0"), 0), 0u);
        EXPECT_NE(page.find("\n     BP       X=     0.00000  Y=     0.00000"), std::string::npos);
        EXPECT_NE(page.find("\n     EP        X=   300.00000  Y=   300.00000"), std::string::npos);
        EXPECT_NE(page.find(U8(u8"\n     ＴＬ　=   100.00000\n")), std::string::npos);
        EXPECT_EQ(page.find('\f'), std::string::npos);
        for (int id : {CYsoDlg::IDC_NEXT, CYsoDlg::IDC_PREVIOUS}) {
            d.Click(id);
            EXPECT_EQ(g_IpListSel, 2);
            EXPECT_EQ(d.Text(CYsoDlg::IDC_PAGE), page);
        }
        d.Click(CYsoDlg::IDC_COPY);
        EXPECT_EQ(ui.ClipboardText(), CurveElementPageText(2));
        ui.NextFileDialog({data.File("curves.TXT")});
        d.Click(CYsoDlg::IDC_TEXT_OUT);
        EXPECT_EQ(ui.FileDialogs().back().defaultExt, "TXT");
        d.Click(CYsoDlg::IDC_CLOSE);
    });
    Command(ID_CURVE_ELEMENT_LIST);
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_IpListSel, 0);
    EXPECT_EQ(g_YsoDlg, nullptr);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(data.File("curves.TXT").c_str(), &written));
    EXPECT_NE(written.find("[曲線 諸元]"), std::string::npos);
    EXPECT_NE(written.find('\f'), std::string::npos);

    // Four IPs, the first with clothoids: 次 stops at the last IP before EP,
    // 前 at IP 2; the clothoid page has the window's rows and main points.
    const struct {
        const char* name;
        double x, y, r, a;
    } ips[] = {{"BP", 0, 0, 0, 0}, {"IP", 300, 0, 100, 60}, {"IP", 300, 300, 100, 0}, {"EP", 600, 300, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        stIpPoint& p = g_IpPoints[k + 1];
        std::memset(&p, 0, sizeof p);
        std::snprintf(p.name, sizeof p.name, "%s", ips[k].name);
        p.number = k == 1 || k == 2 ? k : 0;
        p.x = ips[k].x, p.y = ips[k].y, p.radius = ips[k].r, p.a1 = p.a2 = ips[k].a;
    }
    g_IpCount = 4;
    g_MainPointNaming = MAIN_NAMES_KA;
    CalcAlignmentStations();
    ASSERT_EQ(g_IpPoints[2].curveType, CURVE_CLOTHOID);
    ui.OnModal(CYsoDlg::IDD, [&](DialogDriver& d) {
        const std::string page = d.Text(CYsoDlg::IDC_PAGE);
        EXPECT_NE(page.find(U8(u8"\n     [曲線 要素]第一曲線")), std::string::npos);
        EXPECT_NE(page.find(U8(u8"\n     Ｘ　　=")), std::string::npos);
        EXPECT_NE(page.find(U8(u8"θ　=")), std::string::npos);
        EXPECT_NE(page.find(U8(u8"\n     [曲線主要点]  KA1  SP=")), std::string::npos);
        EXPECT_NE(page.find("\n                   KA2  SP="), std::string::npos);
        const struct {
            int button, sel;
        } steps[] = {{CYsoDlg::IDC_NEXT, 3}, {CYsoDlg::IDC_NEXT, 3}, {CYsoDlg::IDC_PREVIOUS, 2},
                     {CYsoDlg::IDC_PREVIOUS, 2}};
        for (const auto& s : steps) {
            d.Click(s.button);
            EXPECT_EQ(g_IpListSel, s.sel);
        }
        d.Click(CYsoDlg::IDC_NEXT);
        EXPECT_EQ(d.Text(CYsoDlg::IDC_PAGE).rfind(U8(u8"     [曲線 諸元]  IP2"), 0), 0u);
        d.PressEscape();
    });
    Command(ID_CURVE_ELEMENT_LIST);
    EXPECT_EQ(g_IpListSel, 0);
}
