// The alignment tools as the user drives them: IPs placed, edited, inserted
// and deleted by clicks with the snap window and the IP entry dialog, the
// section line of two points, the chooser of command 2378 and the steps of
// mode 30 on random points, the two-click deletion of mode 32, the reverse
// width-stake window, which of them a right double-click ends, and the
// main-point list with the line its mode draws.

#include "tests/modes/EditModeFixture.h"

#include "alignment/IpClicks.h"
#include "alignment/IpPoints.h"
#include "alignment/MainPoints.h"
#include "alignment/PlusStationEdits.h"
#include "alignment/ReverseStakeDlg.h"
#include "alignment/RouteSettings.h"
#include "alignment/RouteWindows.h"
#include "alignment/SnapRefDlg.h"
#include "alignment/StationCalc.h"
#include "alignment/StationClicks.h"
#include "alignment/StationEdits.h"
#include "app/UnsavedParts.h"
#include "exchange/TextExports.h"
#include "frame/MainFrm.h"
#include "modes/IpModes.h"
#include "modes/ModeFactory.h"
#include "modes/StationModes.h"
#include "modes/ToolWindows.h"
#include "platform/user/UiHost.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/ProfileOverlay.h"
#include "sections/SectionState.h"
#include "tests/support/DocumentArrays.h"
#include "ui/SideDlgBars.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr int CHOOSER = 2099;
constexpr int ID_STATION_EDIT_COMMAND = 2378, ID_STATION_DELETE_COMMAND = 2377;
constexpr int CENTRE = 1074, LEFT = 1536, RIGHT = 1728, CLEAR_ALL = 1181, CLEAR_LEFT = 1535, CLEAR_RIGHT = 1727,
              STOP = 1073;

class AlignmentModesTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        g_RsnStationCount = 0;
        g_IpCount = 0;
        g_StationListSel = 0;
        // A centre line along X at Y = 5 and stake points 2 m either side.
        LoadTestPoints({{4, 5, 0, "C1"}, {6, 5, 0, "C2"}, {8, 5, 0, "C3"},
                        {4, 3, 0, "L1"}, {6, 3, 0, "L2"}, {8, 3, 0, "L3"}});
    }
    void TearDown() override
    {
        g_RsnStationCount = 0;
        g_IpCount = 0;
        g_StationListSel = 0;
        g_SnapMode = SNAP_FREE;
        EditModeTest::TearDown();
    }
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id);
        ui.Pump();
    }
    // Press at `at`, release `offset` away.
    void PressRelease(CPoint at, CPoint offset, UINT flags = 0)
    {
        Modes().OnLButtonDown(flags | MK_LBUTTON, at);
        Modes().OnLButtonUp(flags, at + offset);
    }
    // BP to EP northwards along Y = 5, stations every 2 m, and the reverse
    // width-stake window opened on it in the plan view.
    void OpenReverseStakeOnAStraight()
    {
        InitRouteSectionSettings();
        g_StationPitch[0] = 2;
        g_IpCount = 2;
        for (int k = 1; k <= 2; ++k) {
            stIpPoint& ip = g_IpPoints[k];
            std::memset(&ip, 0, sizeof ip);
            std::snprintf(ip.name, sizeof ip.name, "%s", k == 1 ? "BP" : "EP");
            ip.x = k == 1 ? 0 : 10;
            ip.y = 5;
        }
        CalcAlignmentStations();
        ASSERT_EQ(g_RsnStationCount, 6);
        ASSERT_TRUE(ui.QueryCmdUI(frame, ID_REVERSE_STAKES).enabled);
        g_View3D = 0;
        frame->SendMessage(WM_COMMAND, ID_REVERSE_STAKES);
        ui.Pump();
    }
    // Command 2378 with the chooser answered by script.
    void Choose(std::function<void(DialogDriver&)> script)
    {
        ui.OnModal(CHOOSER, std::move(script));
        frame->SendMessage(WM_COMMAND, ID_STATION_EDIT_COMMAND);
        ui.Pump();
    }
};

}  // namespace

TEST_F(AlignmentModesTest, ChooserOffersWhatTheDataAllow)
{
    const struct {
        int32_t points, stations;
        bool steps, stakes, clears;
    } cases[] = {{0, 0, false, false, false}, {6, 0, true, false, false}, {0, 2, false, false, true},
                 {6, 2, true, true, true}};
    for (const auto& c : cases) {
        g_RndCount = c.points;
        g_RsnStationCount = 0;
        for (int k = 0; k < c.stations; ++k) AddOrDropStationAt(10.0 * k, 0, "S");
        Choose([&](DialogDriver& d) {
            EXPECT_EQ(d.Caption(), U8(u8"切出し座標編集"));
            EXPECT_EQ(d.IsEnabled(CENTRE), c.steps);
            EXPECT_EQ(d.IsEnabled(LEFT), c.stakes);
            EXPECT_EQ(d.IsEnabled(RIGHT), c.stakes);
            for (int id : {CLEAR_ALL, CLEAR_LEFT, CLEAR_RIGHT}) EXPECT_EQ(d.IsEnabled(id), c.clears) << id;
            d.Click(STOP);
        });
        EXPECT_FALSE(Modes().HasMode(MODE_RSN_EDIT));
    }
}

TEST_F(AlignmentModesTest, CentreStepRegistersStationsAtTheClickedPoints)
{
    Choose([](DialogDriver& d) { d.Click(CENTRE); });
    ASSERT_EQ(Modes().FrontModeId(), MODE_RSN_EDIT);
    EXPECT_EQ(g_EditOp, EDIT_OP_STATION_CENTRE);
    EXPECT_EQ(Modes().OnSetCursor(nullptr, 0, 0), 1);
    ClickPoint(1);
    Click(PixelOf(2) + CPoint(30, 20));   // beside it, within the pick distance
    ClickPoint(3);
    ASSERT_EQ(g_RsnStationCount, 3);
    EXPECT_STREQ(g_RsnStations[2].name, "C2");
    EXPECT_EQ(g_RsnStations[3].x, 8.0);
    EXPECT_EQ(g_PickPointA, 3);
    // The same point again takes the last station away; Shift or Ctrl clicks do nothing.
    ClickPoint(3);
    EXPECT_EQ(g_RsnStationCount, 2);
    ClickPoint(3, MK_SHIFT);
    ClickPoint(3, MK_CONTROL);
    EXPECT_EQ(g_RsnStationCount, 2);
    // The 3D view refuses.
    g_View3D = 1;
    ClickPoint(3);
    g_View3D = 0;
    EXPECT_EQ(g_RsnStationCount, 2);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"立体表示中は設定できません"));
    // The right double-click ends the tool with its state words and picks.
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes().HasMode(MODE_RSN_EDIT));
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(g_PickPointA, 0);
}

TEST_F(AlignmentModesTest, StakeStepStartsAtTheFirstStakeOnItsCentreAndEndsAfterTheLast)
{
    for (int p = 1; p <= 3; ++p) AddOrDropStationAt(g_RndPoints[p].X, g_RndPoints[p].Y, g_RndPoints[p].name);
    g_RsnStations[1].leftY = 3;   // the first station's left stake is set already
    Choose([](DialogDriver& d) { d.Click(LEFT); });
    ASSERT_TRUE(Modes().HasMode(MODE_RSN_EDIT));
    EXPECT_EQ(g_EditOp, EDIT_OP_STATION_LEFT);
    EXPECT_EQ(g_RsnEditLeftIndex, 1);
    ClickPoint(5);
    EXPECT_EQ(g_RsnStations[2].leftY, 3.0);
    ui.AnswerMessageBoxes({IDOK});
    ClickPoint(6);
    EXPECT_EQ(g_RsnStations[3].leftY, 3.0);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"センター全点の左幅杭測点登録終了"));
    // The tool has ended its step: clicks do nothing and the right double-click does not end the mode.
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(g_PickPointA, 0);
    ClickPoint(4);
    EXPECT_EQ(g_PickPointA, 0);
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_TRUE(Modes().HasMode(MODE_RSN_EDIT));
    // 中止 in the chooser ends it.
    Choose([](DialogDriver& d) { d.Click(STOP); });
    EXPECT_FALSE(Modes().HasMode(MODE_RSN_EDIT));
}

TEST_F(AlignmentModesTest, ChooserClearsAskFirstAndKeepTheIps)
{
    for (int p = 1; p <= 3; ++p) AddOrDropStationAt(g_RndPoints[p].X, g_RndPoints[p].Y, "S");
    g_RsnStations[2].rightY = 9;
    g_IpCount = 2;
    ui.AnswerMessageBoxes({IDYES});
    Choose([](DialogDriver& d) {
        d.Click(CLEAR_RIGHT);
        ASSERT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(g_RsnStations[2].rightY, 5.0);
    ui.AnswerMessageBoxes({IDNO, IDYES});
    Choose([](DialogDriver& d) {
        d.Click(CLEAR_ALL);
        EXPECT_FALSE(d.IsEnded());   // No: the chooser stays
        d.Click(CLEAR_ALL);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(g_IpCount, 2);
    EXPECT_FALSE(Modes().HasMode(MODE_RSN_EDIT));
}

TEST_F(AlignmentModesTest, DeletionNeedsTwoClicksOnTheSameStation)
{
    for (int p = 1; p <= 3; ++p) AddOrDropStationAt(g_RndPoints[p].X, g_RndPoints[p].Y, g_RndPoints[p].name);
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_STATION_DELETE_COMMAND).enabled);
    frame->SendMessage(WM_COMMAND, ID_STATION_DELETE_COMMAND);
    ui.Pump();
    ASSERT_EQ(Modes().FrontModeId(), MODE_RSN_DELETE);
    EXPECT_EQ(g_EditOp, EDIT_OP_STATION_DELETE);
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_STATION_DELETE_COMMAND).checked, 1);
    ClickPoint(2);
    EXPECT_EQ(g_StationListSel, 2);
    ClickPoint(3);
    EXPECT_EQ(g_StationListSel, 3);
    ClickPoint(3);
    EXPECT_EQ(g_RsnStationCount, 2);
    EXPECT_EQ(g_StationListSel, 0);
    // 100 pixels away still picks; farther clears the mark.
    Click(PixelOf(2) + CPoint(100, 0));
    EXPECT_EQ(g_StationListSel, 2);
    Click(PixelOf(2) + CPoint(101, 0));
    EXPECT_EQ(g_StationListSel, 0);
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes().HasMode(MODE_RSN_DELETE));
    EXPECT_EQ(g_EditOp, 0);
    g_RsnStationCount = 1;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_STATION_DELETE_COMMAND).enabled);
}

// Every change the station tools make leaves the alignment unsaved, so that
// quit, new and open ask before it is lost; a click that changes nothing
// leaves it saved.
TEST_F(AlignmentModesTest, EveryStationChangeLeavesTheAlignmentUnsaved)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool changes;
    };
    const Case cases[] = {
        {"a station added", [this] { Choose([](DialogDriver& d) { d.Click(CENTRE); }); ClickPoint(1); }, true},
        {"the last station taken back", [this] { Choose([](DialogDriver& d) { d.Click(CENTRE); }); ClickPoint(3); },
         true},
        {"a left stake", [this] { Choose([](DialogDriver& d) { d.Click(LEFT); }); ClickPoint(4); }, true},
        {"a station deleted",
         [this] {
             Command(ID_STATION_DELETE_COMMAND);
             ClickPoint(2);
             ClickPoint(2);
         },
         true},
        {"a station only marked for deletion",
         [this] {
             Command(ID_STATION_DELETE_COMMAND);
             ClickPoint(2);
         },
         false},
        {"the right stakes cleared",
         [this] {
             ui.AnswerMessageBoxes({IDYES});
             Choose([](DialogDriver& d) { d.Click(CLEAR_RIGHT); });
         },
         true},
        {"every station cleared",
         [this] {
             ui.AnswerMessageBoxes({IDYES});
             Choose([](DialogDriver& d) { d.Click(CLEAR_ALL); });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RsnStationCount = 0;
        for (int p = 1; p <= 3; ++p) AddOrDropStationAt(g_RndPoints[p].X, g_RndPoints[p].Y, g_RndPoints[p].name);
        g_RsnStations[2].rightY = 9;
        g_StationListSel = 0;
        MarkUnmodified(DATA_PARTS_ALL);
        c.edit();
        EXPECT_EQ((ModifiedParts() & DATA_PART_ALIGNMENT) != 0, c.changes);
        Modes().ResetModes();
    }
}

TEST_F(AlignmentModesTest, ReverseStakeWindowPlacesTheClickedPointOnTheAlignment)
{
    OpenReverseStakeOnAStraight();
    ASSERT_NE(g_ReverseStakeDlg, nullptr);
    ASSERT_EQ(Modes().FrontModeId(), MODE_HABA_GYAKU);
    DialogDriver d(ui, g_ReverseStakeDlg->m_hWnd);
    EXPECT_FALSE(d.IsEnabled(2654));
    EXPECT_EQ(d.Text(2655), "0.010");

    // 1 m west of the line is left of travel.
    Click(Pixel(3, 4));
    EXPECT_EQ(d.Text(2642), "3.000");
    EXPECT_EQ(d.Text(2643), "1.000");
    EXPECT_EQ(d.Text(2657), U8(u8"左\t"));
    EXPECT_EQ(d.Text(2649), U8(u8"直線"));
    EXPECT_EQ(d.Text(2652), "3.000");
    EXPECT_EQ(d.Text(2653), "5.000");
    EXPECT_TRUE(d.IsEnabled(2654));
    // An offset of 0 keeps 0.001; the point moves towards the centre on its side.
    d.SetText(2643, "0");
    d.SetText(2655, "0.5");
    d.SetText(2642, "3");
    EXPECT_EQ(d.Text(2643), "0.001");
    EXPECT_EQ(d.Text(2651), "4.999");
    EXPECT_EQ(d.Text(2655), "0.500");
    EXPECT_EQ(g_ReverseStakeStep, 0.5);
    // A point before BP has no result; the 3D view without a snap refuses the click.
    Click(Pixel(-0.5, 5));
    EXPECT_FALSE(d.IsEnabled(2654));
    EXPECT_EQ(d.Text(2642), "");
    g_View3D = 1;
    Click(Pixel(3, 6));
    g_View3D = 0;
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"立体表示中は座標を決定できません。"));
    // プラス杭転送 twice at one chainage adds one plus station.
    Click(Pixel(7, 6));
    EXPECT_EQ(d.Text(2657), U8(u8"右\t"));
    g_PlusStationCount = 0;
    d.Click(2644);
    d.Click(2644);
    EXPECT_EQ(g_PlusStationCount, 1);
    EXPECT_NEAR(g_PlusStations[1], 7.0, 1e-9);
    // A right double-click leaves the tool running; the command again closes window and mode.
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_TRUE(Modes().HasMode(MODE_HABA_GYAKU));
    frame->SendMessage(WM_COMMAND, ID_REVERSE_STAKES);
    ui.Pump();
    EXPECT_EQ(g_ReverseStakeDlg, nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_HABA_GYAKU));
    g_ReverseStakeStep = 0.01;
    g_PlusStationCount = 0;
    if (g_PlslistDlg) g_PlslistDlg->DestroyWindow();
    ui.Pump();
}

// Every change of the plus stations made in their list drops the reverse
// width-stake result: its chainage belongs to stations that are about to change.
TEST_F(AlignmentModesTest, PlusStationEditsInTheirListDropTheReverseStakeResult)
{
    constexpr int PLUS_LIST = 1579, INSERT = 1551, DELETE_ROWS = 1550, PASTE = 1186;
    OpenReverseStakeOnAStraight();
    ASSERT_NE(g_ReverseStakeDlg, nullptr);
    DialogDriver stake(ui, g_ReverseStakeDlg->m_hWnd);
    g_PlusStationCount = 0;
    frame->SendMessage(WM_COMMAND, ID_PLUS_STATIONS);
    ui.Pump();
    ASSERT_NE(g_PlslistDlg, nullptr);
    DialogDriver list(ui, g_PlslistDlg->m_hWnd);
    const auto type = [&](int row, const char* text) {
        list.ClickListCell(PLUS_LIST, row, 1);
        ASSERT_TRUE(g_PlslistDlg->m_List.IsEditing());
        UserInputEditText(g_PlslistDlg->m_List.GetEditor()->m_hWnd, text);
        ui.Pump();
        list.PressEnter();
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        int32_t count;   // plus stations afterwards
    };
    const Case cases[] = {
        {"typed into the first empty row", [&] { type(0, "4"); }, 1},
        {"typed into the next", [&] { type(1, "8"); }, 2},
        {"typed over an entry", [&] { type(0, "6"); }, 2},
        {"inserted", [&] { list.ClickListCell(PLUS_LIST, 1, 0); list.Click(INSERT); }, 3},
        {"deleted", [&] { list.ClickListCell(PLUS_LIST, 2, 0); list.Click(DELETE_ROWS); }, 2},
        {"pasted", [&] { ui.ClipboardSet("9\n"); list.Click(PASTE); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(Pixel(3, 4));
        ASSERT_TRUE(stake.IsEnabled(2654));
        ASSERT_EQ(stake.Text(2642), "3.000");
        c.edit();
        EXPECT_EQ(g_PlusStationCount, c.count);
        for (int id : {2642, 2643, 2644, 2654, 2656}) EXPECT_FALSE(stake.IsEnabled(id)) << id;
        EXPECT_EQ(stake.Text(2642), "");
        EXPECT_FALSE(static_cast<CHaba_Gyaku*>(g_ReverseStakeDlg)->Result().valid);
    }
    g_PlslistDlg->DestroyWindow();
    frame->SendMessage(WM_COMMAND, ID_REVERSE_STAKES);
    ui.Pump();
    g_PlusStationCount = 0;
}

TEST(IpClicks, NearestLegAndInsertAndDelete)
{
    g_IpCount = 0;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {10.0, 10.0005}}) {
        stIpPoint ip = NewIpRecord(x, y, 0, EDIT_OP_IP);
        ASSERT_TRUE(AppendIp(ip));
    }
    EXPECT_STREQ(g_IpPoints[1].name, "BP");
    EXPECT_STREQ(g_IpPoints[2].name, "IP");
    EXPECT_EQ(g_IpPoints[3].number, 2);
    EXPECT_STREQ(NewIpRecord(0, 0, 0, EDIT_OP_IP_END).name, "EP");
    EXPECT_STREQ(NewIpRecord(0, 0, 0, EDIT_OP_SECTION_SET).name, "");
    // Scale 10 pixels a metre: below 80 pixels the nearest leg whose foot falls on it.
    const struct {
        double X, Y;
        int32_t leg;
    } cases[] = {{5, 1, 1}, {5, -7.9, 1}, {2, 8.1, 0}, {9, 5, 2}, {10.0005, 10, 2}, {-0.0005, 0.5, 1}, {-2, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(FindNearestIpLeg(c.X, c.Y, 10), c.leg) << c.X << "," << c.Y;
    // The inserted IP is a copy of the next one at the new place, without curve.
    g_IpPoints[2].radius = 50;
    ASSERT_TRUE(InsertIpOnLeg(1, 5, 1));
    EXPECT_EQ(g_IpCount, 5);
    EXPECT_EQ(g_IpPoints[2].number, g_IpPoints[3].number);
    EXPECT_EQ(g_IpPoints[2].radius, 0.0);
    EXPECT_EQ(g_IpPoints[3].radius, 50.0);
    DeleteIpRecord(2);
    EXPECT_EQ(g_IpCount, 4);
    EXPECT_EQ(g_IpPoints[2].x, 10.0);
    g_IpCount = IP_TABLE_SIZE;
    EXPECT_FALSE(InsertIpOnLeg(1, 5, 1));
    EXPECT_FALSE(AppendIp(NewIpRecord(0, 0, 0, EDIT_OP_IP)));
    g_IpCount = 0;
}

TEST_F(AlignmentModesTest, IpPlacingTakesClicksWithinTenPixelsAndTheEntryDialogDecides)
{
    Command(ID_IP_SET);
    ASSERT_EQ(Modes().FrontModeId(), MODE_IP_SET);
    EXPECT_EQ(g_EditOp, EDIT_OP_IP);
    ASSERT_NE(g_SnapRefDlg, nullptr);
    // With Shift no dialog: 10 pixels between press and release still place, 11 do not.
    const CPoint a(200, 200);
    PressRelease(a, CPoint(10, 0), MK_SHIFT);
    ASSERT_EQ(g_IpCount, 1);
    EXPECT_STREQ(g_IpPoints[1].name, "BP");
    PressRelease(a + CPoint(100, 0), CPoint(11, 0), MK_SHIFT);
    EXPECT_EQ(g_IpCount, 1);
    // The very pixel of an IP is refused, the next one taken.
    Click(a + CPoint(10, 0), MK_SHIFT);
    EXPECT_EQ(g_IpCount, 1);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"同一座標には設定できません"));
    Click(a + CPoint(11, 0), MK_SHIFT);
    EXPECT_EQ(g_IpCount, 2);
    // Without Shift the entry dialog opens: キャンセル drops the IP, 登録 keeps what was typed.
    ui.OnModal(2037, [](DialogDriver& d) { d.Click(IDCANCEL); });
    Click(CPoint(300, 300));
    EXPECT_EQ(g_IpCount, 2);
    ui.OnModal(2037, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(1495), "NO. 3");
        EXPECT_EQ(d.Text(1487), "IP");
        d.SetText(1491, "100");
        d.SetText(1487, "IPXYZ12");
        d.Click(2164);
    });
    Click(CPoint(300, 300));
    ASSERT_EQ(g_IpCount, 3);
    EXPECT_EQ(g_IpPoints[3].radius, 100.0);
    EXPECT_STREQ(g_IpPoints[3].name, "IPXYZ");
    double X = 0, Y = 0;
    ViewPixelToWorld(300, 300, &X, &Y);
    EXPECT_NEAR(g_IpPoints[3].x, X, 1e-9);
    // The mouse adds no 499th IP.
    g_IpCount = IP_MOUSE_LIMIT;
    Click(CPoint(500, 100), MK_SHIFT);
    EXPECT_EQ(g_IpCount, IP_MOUSE_LIMIT);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"ＩＰ点数が制限に達しました"));
    g_IpCount = 3;
    // The right double-click ends the tool and closes the snap window.
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes().HasMode(MODE_IP_SET));
    EXPECT_EQ(g_SnapRefDlg, nullptr);
    EXPECT_EQ(g_EditOp, 0);
}

TEST_F(AlignmentModesTest, SnapWindowFallsBackToWhatTheDataOffer)
{
    g_SnapMode = SNAP_DXF_INTERSECTION;
    Command(ID_IP_SET);
    ASSERT_NE(g_SnapRefDlg, nullptr);
    DialogDriver d(ui, g_SnapRefDlg->m_hWnd);
    EXPECT_EQ(g_SnapMode, SNAP_FREE);
    EXPECT_EQ(d.Check(1633), BST_CHECKED);
    for (int id : {1636, 1637, 1638}) EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_TRUE(d.IsEnabled(1639));
    EXPECT_TRUE(d.IsVisible(1076));
    d.Click(1639);
    EXPECT_EQ(g_SnapMode, SNAP_RANDOM_POINT);
    // In the 3D view the section check goes at the next update of the command.
    g_View3D = 1;
    ui.QueryCmdUI(frame, ID_IP_SET);
    EXPECT_FALSE(d.IsVisible(1076));
    g_View3D = 0;
    // A random point is taken where the click falls near it.
    Click(PixelOf(2) + CPoint(20, 0), MK_SHIFT);
    ASSERT_EQ(g_IpCount, 1);
    EXPECT_EQ(g_IpPoints[1].x, g_RndPoints[2].X);
    EXPECT_EQ(g_IpPoints[1].z, g_RndPoints[2].Z);
    Command(ID_IP_SET);
    EXPECT_EQ(g_SnapRefDlg, nullptr);
    EXPECT_EQ(g_SnapMode, SNAP_RANDOM_POINT);
}

// An IP snapped to a random point without a height takes its place alone:
// no height (there is no TIN here), never the point's placeholder 0. A point
// measured at 0 gives its 0.
TEST_F(AlignmentModesTest, AnIpOnAPointWithoutAHeightTakesNoHeightFromIt)
{
    g_RndPoints[2].flag1 = 1;   // C2 (6, 5) read without a height
    Command(ID_IP_SET);
    ASSERT_NE(g_SnapRefDlg, nullptr);
    DialogDriver(ui, g_SnapRefDlg->m_hWnd).Click(1639);
    ASSERT_EQ(g_SnapMode, SNAP_RANDOM_POINT);
    Click(PixelOf(2), MK_SHIFT);
    Click(PixelOf(3), MK_SHIFT);   // C3 (8, 5) measured at 0
    ASSERT_EQ(g_IpCount, 2);
    EXPECT_EQ(g_IpPoints[1].x, g_RndPoints[2].X);
    EXPECT_EQ(g_IpPoints[1].z, std::numeric_limits<double>::infinity());
    EXPECT_EQ(g_IpPoints[2].x, g_RndPoints[3].X);
    EXPECT_EQ(g_IpPoints[2].z, 0.0);
    Command(ID_IP_SET);
}

TEST_F(AlignmentModesTest, IpEditOpensTheDialogOnAClickAndMovesOnADrag)
{
    for (auto [x, y] : {std::pair{2.0, 2.0}, {6.0, 2.0}, {8.0, 6.0}}) AppendIp(NewIpRecord(x, y, 0, EDIT_OP_IP));
    Command(ID_IP_EDIT);
    ASSERT_EQ(Modes().FrontModeId(), MODE_IP_EDIT);
    const CPoint ip2 = Pixel(6, 2);
    // 9 pixels: a click; the dialog shows the IP as it is.
    std::string shownX;
    ui.OnModal(2037, [&](DialogDriver& d) {
        shownX = d.Text(1493);
        d.Click(2164);
    });
    PressRelease(ip2, CPoint(9, 0));
    EXPECT_EQ(shownX, "6.00000");
    EXPECT_EQ(g_IpPoints[2].x, 6.0);
    EXPECT_EQ(g_IpPoints[2].y, 2.0);
    // 10 pixels: a drag; the IP moves to the release point.
    ui.OnModal(2037, [](DialogDriver& d) { d.Click(2164); });
    PressRelease(ip2, CPoint(0, -40));
    EXPECT_EQ(g_IpPoints[2].x, 7.0);
    EXPECT_EQ(g_IpPoints[2].y, 2.0);
    // With 端点 chosen and no drawing the drag changes nothing and drops the pick.
    g_SnapMode = SNAP_DXF_VERTEX;
    PressRelease(Pixel(7, 2), CPoint(0, -40));
    EXPECT_EQ(g_IpPoints[2].x, 7.0);
    EXPECT_EQ(g_IpListSel, 0);
    // The 3D view refuses the tool at the command.
    Command(ID_IP_EDIT);
    g_View3D = 1;
    Command(ID_IP_EDIT);
    g_View3D = 0;
    EXPECT_FALSE(Modes().HasMode(MODE_IP_EDIT));
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"立体表示中は設定できません"));
}

TEST_F(AlignmentModesTest, IpInsertCopiesTheNextIpAndDeleteAsksFirst)
{
    for (auto [x, y] : {std::pair{2.0, 2.0}, {8.0, 2.0}, {8.0, 8.0}}) AppendIp(NewIpRecord(x, y, 0, EDIT_OP_IP));
    Command(ID_IP_INSERT);
    ASSERT_EQ(Modes().FrontModeId(), MODE_IP_INSERT);
    Click(Pixel(4, 2.5));
    ASSERT_EQ(g_IpCount, 4);
    EXPECT_EQ(g_IpPoints[2].number, g_IpPoints[3].number);
    EXPECT_NEAR(g_IpPoints[2].x, 4, 1e-9);
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes().HasMode(MODE_IP_INSERT));

    Command(ID_IP_DELETE);
    ASSERT_EQ(Modes().FrontModeId(), MODE_IP_DELETE);
    ui.AnswerMessageBoxes({IDNO});
    Click(Pixel(8, 8));
    EXPECT_EQ(g_IpCount, 4);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"IP2を削除します。\nよろしいですか"));
    ui.AnswerMessageBoxes({IDYES});
    Click(Pixel(2, 2));
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"BPを削除します。\nよろしいですか"));
    EXPECT_EQ(g_IpListSel, 0);
}

TEST_F(AlignmentModesTest, TwoSectionClicksMakeASectionStation)
{
    AppendIp(NewIpRecord(1, 1, 0, EDIT_OP_IP));
    // The section tool asks before it takes over the IP table.
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_SECTION_SET);
    EXPECT_FALSE(Modes().HasMode(MODE_RSN_SET));
    EXPECT_EQ(g_IpCount, 1);
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_SECTION_SET);
    ASSERT_EQ(Modes().FrontModeId(), MODE_RSN_SET);
    EXPECT_EQ(g_IpCount, 0);
    Click(Pixel(5, 2), MK_SHIFT);
    EXPECT_EQ(g_IpCount, 1);
    EXPECT_EQ(g_RsnStationCount, 0);
    Click(Pixel(5, 8), MK_SHIFT);
    EXPECT_EQ(g_IpCount, 0);
    ASSERT_EQ(g_RsnStationCount, 1);
    const stRsnStation& s = g_RsnStations[1];
    EXPECT_EQ(s.kind, RSN_KIND_SECTION);
    EXPECT_NEAR(s.leftY, 2, 1e-9);
    EXPECT_NEAR(s.rightY, 8, 1e-9);
    EXPECT_NEAR(s.x, 5, 1e-9);
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes().HasMode(MODE_RSN_SET));
}

TEST_F(AlignmentModesTest, ChoiceDialogsOfTheTextExportsGiveTheButtonPressed)
{
    const struct {
        int dialog, button;
        INT_PTR result;
    } cases[] = {{2124, 1048, 0}, {2124, 1053, 1}, {2124, 0, IDCANCEL},
                 {2049, 1048, 0}, {2049, 1053, 1}, {2049, 0, IDCANCEL}};
    for (const auto& c : cases) {
        ui.OnModal(c.dialog, [&](DialogDriver& d) {
            if (c.button) d.Click(c.button);
            else d.Close();
        });
        INT_PTR result = -99;
        if (c.dialog == 2124) {
            CZahyoukei dlg(frame);
            EXPECT_EQ(g_ZahyoukeiDlg, &dlg);
            result = dlg.DoModal();
        } else {
            CMeshtxt_type dlg(frame);
            result = dlg.DoModal();
        }
        EXPECT_EQ(result, c.result) << c.dialog << " " << c.button;
    }
    EXPECT_EQ(g_ZahyoukeiDlg, nullptr);
}

TEST_F(AlignmentModesTest, MainPointListComputesIpsAndItsModeDrawsTheLine)
{
    constexpr UINT ID_MAIN_POINT_LIST_COMMAND = 405;
    constexpr int GRID = 1579, COPY = 1548, INSERT = 1551, DELETE = 1550, PASTE = 1186, CALC_IPS = 2581,
                  NAME_STATIONS = 2582, CLOSE = 2179;
    g_MainPointCount = 0;
    g_View3D = 0;
    Command(ID_MAIN_POINT_LIST_COMMAND);
    ASSERT_NE(g_MainPointList, nullptr);
    ASSERT_EQ(Modes().FrontModeId(), MODE_IP_BASE_P);
    auto* list = static_cast<CIpList2*>(g_MainPointList);
    DialogDriver d(ui, list->m_hWnd);
    EXPECT_EQ(d.ListRowCount(GRID), 40);

    // BP, BC of a right turn with R 1, EC, EP; a 15-byte name keeps 14.
    ui.ClipboardSet("BP\t2\t2\nBC\t4\t2\t0\t0\t1\nEC\t5\t3\nABCDEFGHIJKLMNO\t5\t5");
    d.Click(PASTE);
    ASSERT_EQ(g_MainPointCount, 4);
    EXPECT_EQ(d.ListText(GRID, 3, 1), "ABCDEFGHIJKLMN");
    EXPECT_EQ(d.ListText(GRID, 1, 6), " 1.000");

    // Two selected rows insert nothing; a delete without a selected row does nothing, silently.
    ui.ClearMessageBoxes();
    d.DragListCells(GRID, 1, 1, 2, 2);
    d.Click(INSERT);
    EXPECT_EQ(g_MainPointCount, 4);
    list->m_List.ClearRowSelection();
    d.Click(DELETE);
    EXPECT_EQ(g_MainPointCount, 4);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // The copied table pastes back as it was.
    d.ClickListCell(GRID, 0, 0);
    list->m_List.ClearRowSelection();
    ui.Pump();
    d.Click(COPY);
    EXPECT_EQ(ui.ClipboardText().rfind("No\t", 0), 0u);
    d.Click(PASTE);
    ASSERT_EQ(g_MainPointCount, 8);
    EXPECT_EQ(0, std::memcmp(g_MainPoints[6].name, "BC", 3));
    EXPECT_EQ(g_MainPoints[6].endRadius, 1.0);
    list->m_List.ClearRowSelection();
    for (int row = 4; row < 8; ++row) list->m_List.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    d.Click(DELETE);
    ASSERT_EQ(g_MainPointCount, 4);
    EXPECT_EQ(d.ListText(GRID, 4, 1), "");

    // The IP calculation opens the IP list with the curve IP where the tangents cross.
    d.Click(CALC_IPS);
    ASSERT_NE(g_IplistDlg, nullptr);
    ASSERT_EQ(g_IpCount, 5);
    EXPECT_NEAR(g_IpPoints[3].x, 5, 0.001);
    EXPECT_NEAR(g_IpPoints[3].y, 2, 0.001);
    EXPECT_EQ(g_IpPoints[3].radius, 1.0);

    // A station on EC takes its name; the station list opens.
    g_RsnStationCount = 0;
    ASSERT_TRUE(ReserveRouteStations(2));
    for (int k = 1; k <= 2; ++k) {
        stRsnStation& s = g_RsnStations[++g_RsnStationCount];
        std::memset(&s, 0, sizeof s);
        s.x = k == 1 ? 5.001 : 4.5;
        s.y = 3;
        std::snprintf(s.name, sizeof s.name, "S%d", k);
    }
    d.Click(NAME_STATIONS);
    EXPECT_STREQ(g_RsnStations[1].name, "EC");
    EXPECT_STREQ(g_RsnStations[2].name, "S2");
    EXPECT_NE(g_RsnlistDlg, nullptr);

    // Mode 66 draws the main points as an orange line while the list is enabled.
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(800, 500, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(hdc, bitmap);
    CDC* dc = CDC::FromHandle(hdc);
    const CPoint onLine = Pixel(3, 2), offLine = Pixel(3, 3);
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        dc->FillSolidRect(0, 0, 800, 500, RGB(255, 255, 255));
        list->EnableWindow(enabled);
        Modes().DrawOverlay(dc);
        bool orange = false;   // within a pixel of the line's place
        for (int dx = -1; dx <= 1; ++dx) orange |= GetPixel(hdc, onLine.x + dx, onLine.y) == RGB(255, 165, 0);
        EXPECT_EQ(orange, enabled);
        EXPECT_EQ(GetPixel(hdc, offLine.x, offLine.y), RGB(255, 255, 255));
    }
    SelectObject(hdc, old);
    DeleteObject(bitmap);
    DeleteDC(hdc);

    // Typed cells: a name then X append a main point; a value that is no number is refused.
    auto type = [&](int row, int column, const char* text) {
        d.ClickListCell(GRID, row, column);
        ASSERT_TRUE(list->m_List.IsEditing());
        UserInputEditText(list->m_List.GetEditor()->m_hWnd, text);
        ui.Pump();
        d.PressEnter();
    };
    type(4, 1, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(d.ListText(GRID, 4, 1), "ABCDEFGHIJKLMN");
    type(4, 2, "7");
    ASSERT_EQ(g_MainPointCount, 5);
    EXPECT_STREQ(g_MainPoints[5].name, "ABCDEFGHIJKLMN");
    ui.ClearMessageBoxes();
    type(0, 2, "inf");
    EXPECT_EQ(g_MainPoints[1].x, 2.0);
    EXPECT_EQ(d.ListText(GRID, 0, 2), " 2.00000");
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);

    // 閉じる ends mode 66 with the window; the main points stay.
    d.Click(CLOSE);
    ui.Pump();
    EXPECT_EQ(g_MainPointList, nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_IP_BASE_P));
    EXPECT_EQ(g_MainPointCount, 5);
    for (CWnd* w : {static_cast<CWnd*>(g_IplistDlg), static_cast<CWnd*>(g_RsnlistDlg)})
        if (w) w->DestroyWindow();
    ui.Pump();
    g_MainPointCount = 0;
}

// IP placing with the section check on asks the view for the section under the
// rubber line (plan view only). In 3D the placing tools stand their points in
// the picture: the IPs with a known height joined in grey, the chain broken by
// one without; the section tool's pair and its section stations likewise.
TEST_F(AlignmentModesTest, PlacingToolsPreviewTheSectionAndTheThreeDPositions)
{
    Command(ID_IP_SET);
    ASSERT_EQ(Modes().FrontModeId(), MODE_IP_SET);
    const CPoint a = Pixel(4, 3);
    Click(a, MK_SHIFT);
    ASSERT_EQ(g_IpCount, 1);
    const CPoint cursor = a + CPoint(30, 40);
    const struct {
        uint8_t check;
        int view3D;
        bool requested;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        g_SampleOnIpInput = c.check;
        g_View3D = c.view3D;
        g_ProfileOverlay = {};
        Modes().OnMouseMove(0, cursor);
        EXPECT_EQ(g_ProfileOverlay.end.x == cursor.x && g_ProfileOverlay.end.y == cursor.y, c.requested);
        if (!c.requested) continue;
        EXPECT_EQ(g_ProfileOverlay.start.x, a.x);
        EXPECT_EQ(g_ProfileOverlay.start.y, a.y);
        EXPECT_EQ(g_ProfileOverlay.lineColor, RGB(255, 0, 0));
        EXPECT_EQ(g_ProfileOverlay.labelColor, RGB(255, 255, 0));
        EXPECT_NEAR(g_ProfileOverlay.length, 50.0 / g_ViewScale, 1e-9);
    }

    // The 3D picture: IP 1 and 2 at known heights, IP 3 without one.
    g_View3D = 1;
    g_ViewAzimuth = 0.3;
    g_ViewElevation = -1.2;
    g_ViewRequestPending = 1;
    g_RequestedTargetZ = 0;
    SetupViewCamera();
    if (!g_RenderTarget.pixels) CreateRenderTarget(800, 500, &g_RenderTarget);
    ASSERT_NE(g_RenderTarget.pixels, nullptr);
    const double ips[3][3] = {{4, 3, 0}, {8, 5, 0}, {4, 5, std::numeric_limits<double>::infinity()}};
    g_IpCount = 0;
    for (const auto& p : ips) AppendIp(NewIpRecord(p[0], p[1], p[2], EDIT_OP_IP));
    g_ShowSections = 1;
    // Grey near the middle of the screen line between two world points.
    const auto greyBetween = [](double X1, double Y1, double X2, double Y2) {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        EXPECT_EQ(ProjectXYZ(&g_ViewProj, X1, Y1, 0, &x1, &y1), 0);
        EXPECT_EQ(ProjectXYZ(&g_ViewProj, X2, Y2, 0, &x2, &y2), 0);
        const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((g_RenderTarget.pixels[(my + dy) * g_RenderTarget.stride + mx + dx] & 0xFFFFFF) == 0x999999)
                    return true;
        return false;
    };
    const auto clear = [] {
        std::fill_n(g_RenderTarget.pixels, static_cast<size_t>(g_RenderTarget.stride) * g_RenderTarget.height, 0u);
    };
    clear();
    Modes().DrawBackBuffer();
    EXPECT_TRUE(greyBetween(4, 3, 8, 5));
    EXPECT_FALSE(greyBetween(8, 5, 4, 5));
    Modes().OnRButtonDblClk(0, CPoint(10, 10));

    // The section tool: its pair, then a section station (drawn with the sections shown too).
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_SECTION_SET);
    ASSERT_EQ(Modes().FrontModeId(), MODE_RSN_SET);
    AppendIp(NewIpRecord(4, 3, 0, EDIT_OP_SECTION_SET));
    AppendIp(NewIpRecord(8, 5, 0, EDIT_OP_SECTION_SET));
    clear();
    Modes().DrawBackBuffer();
    EXPECT_TRUE(greyBetween(4, 3, 8, 5));
    ASSERT_TRUE(MakeSectionFromIpPair());
    clear();
    Modes().DrawBackBuffer();
    EXPECT_TRUE(greyBetween(4, 3, 8, 5));
    g_View3D = 0;
    Modes().OnRButtonDblClk(0, CPoint(10, 10));
}

// The snap window sits at the view's right edge: level with the section bar's
// button of its tool when the cursor is on it (below the button for IP input),
// else centred on the view.
TEST_F(AlignmentModesTest, SnapWindowOpensBesideItsBarButton)
{
    AppendIp(NewIpRecord(4, 3, 0, EDIT_OP_IP));
    g_MainFrame->ShowWindow(SW_SHOW);
    CSideDanmenDlgBar& bar = g_MainFrame->m_wndSectionBar;
    if (!bar.m_hWnd)
        ASSERT_TRUE(bar.Create(g_MainFrame, IDD_CSideDanmenDlgBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT,
                               IDD_CSideDanmenDlgBar));
    bar.ShowWindow(SW_SHOW);
    RECT place{}, edit{};
    ASSERT_TRUE(bar.GetButtonRect(ID_IP_SET, &place));
    ASSERT_TRUE(bar.GetButtonRect(ID_IP_EDIT, &edit));
    CRect frameRect, view;
    g_MainFrame->GetWindowRect(&frameRect);
    g_MainView->GetClientRect(&view);
    g_MainView->ClientToScreen(&view);
    const int placeMiddle = (place.top + place.bottom) / 2, editMiddle = (edit.top + edit.bottom) / 2;
    const struct {
        UINT command;
        CPoint cursor;
        int middle;
        bool below;
    } cases[] = {{ID_IP_EDIT, CRect(edit).CenterPoint(), editMiddle, false},
                 {ID_IP_SET, CRect(place).CenterPoint(), placeMiddle, true},
                 {ID_IP_EDIT, CPoint(frameRect.right + 50, frameRect.bottom + 50), (view.top + view.bottom) / 2, false}};
    for (const auto& c : cases) {
        ::SetCursorPos(c.cursor.x, c.cursor.y);
        Command(c.command);
        ASSERT_NE(g_SnapRefDlg, nullptr);
        CRect own;
        g_SnapRefDlg->GetWindowRect(&own);
        EXPECT_EQ(own.right, view.right - 1) << c.command;
        if (c.below) EXPECT_GT(own.top, c.middle);
        else EXPECT_EQ(own.top, c.middle - own.Height() / 2) << c.cursor.x;
        Modes().OnRButtonDblClk(0, CPoint(10, 10));
        EXPECT_EQ(g_SnapRefDlg, nullptr);
    }
}
