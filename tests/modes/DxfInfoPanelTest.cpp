// The background-drawing information panel and its mode as the user drives
// them: clicks that pick an element and a part of it, a Shift-click's
// crossings, drags over polylines, deletions, select-all, points made from
// the selection and their undo, and the frame's toggle.

#include "tests/modes/EditModeFixture.h"

#include "app/StoreEdits.h"
#include "app/UnsavedParts.h"
#include "dxf/DxfContourListDlg.h"
#include "dxf/DxfInfoDlg.h"
#include "dxf/DxfPicks.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/user/UiHost.h"
#include "platform/text/Cp932.h"
#include "tests/support/AtFirstPump.h"
#include "tests/support/ShownTip.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int ELEVATION = 1379, SELECT_ALL = 2473, DELETE_SELECTION = 1754, ADD = 1703, UNDO = 1708, OUTLINE = 2656,
              METHOD_VERTICES = 1918;

struct stRec {
    uint8_t kind;
    double X, Y, Z;
};

class DxfInfoPanelTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        g_RndCapacity = 100;
        ResizeRndArray(g_RndCapacity);
        g_RndCount = 0;
        WriteRndEndRecord(g_RndPoints, 0);
        // Polyline 1-5 along the easting at X 5, polyline 6-7 across it at Y 5.5, a point.
        Load({{DXF_KIND_FIRST, 5, 3, 10}, {DXF_KIND_CONTINUE, 5, 4, 10}, {DXF_KIND_CONTINUE, 5, 5, 10},
              {DXF_KIND_CONTINUE, 5, 6, 10}, {DXF_KIND_CONTINUE, 5, 7, 10}, {DXF_KIND_FIRST, 3, 5.5, 20},
              {DXF_KIND_CONTINUE, 7, 5.5, 20}, {DXF_KIND_POINT, 8, 8, 30}});
        ToggleDxfInfo();
    }
    void TearDown() override
    {
        if (g_DxfInfoDlg) g_DxfInfoDlg->DestroyWindow();
        g_DxfEditList.clear();
        g_DxfCrossPoints.clear();
        g_DxfPick = stDxfPickState{};
        g_DxfPickPrev = stDxfPickState{};
        g_DxfSearchOnLine = 0;
        EditModeTest::TearDown();
    }
    static void Load(const std::vector<stRec>& recs)
    {
        ResizeDxfVertexArray(std::max<int32_t>(64, static_cast<int32_t>(recs.size()) + 2));
        auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        for (size_t k = 0; k < recs.size(); ++k) {
            stDxfVertex& d = v[k + 1];
            d = stDxfVertex{};
            d.kind = recs[k].kind, d.X = recs[k].X, d.Y = recs[k].Y, d.Z = recs[k].Z;
        }
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = static_cast<int32_t>(recs.size());
    }
    static std::vector<uint8_t> Kinds()
    {
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        std::vector<uint8_t> kinds;
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i) kinds.push_back(v[i].kind);
        GlobalUnlock(g_DxfVertices);
        return kinds;
    }
    static void Press(int id) { g_DxfInfoDlg->SendMessage(WM_COMMAND, static_cast<WPARAM>(id)); }
    static void Type(int id, const char* text)
    {
        g_DxfInfoDlg->SetDlgItemText(id, text);
        g_DxfInfoDlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0);
    }
    static std::vector<int32_t> Pick() { return {g_DxfPick.record, g_DxfPick.first, g_DxfPick.last}; }
};

} // namespace

TEST_F(DxfInfoPanelTest, ClicksPickAnElementThenAPartAndShiftClicksCollectCrossings)
{
    ASSERT_NE(g_DxfInfoDlg, nullptr);
    ASSERT_TRUE(Modes().HasMode(MODE_DXF_INFO_ID));
    const struct {
        CPoint at;
        std::vector<int32_t> pick;
    } clicks[] = {
        {Pixel(5, 4), {2, 1, 5}},   // the whole polyline
        {Pixel(5, 6), {2, 2, 4}},   // the part between the two picks
        {Pixel(5, 7), {5, 1, 5}},   // the whole again
        {Pixel(8, 8), {8, 8, 8}},   // a point alone
    };
    for (const auto& c : clicks) {
        Click(c.at);
        EXPECT_EQ(Pick(), c.pick) << c.at.x << "," << c.at.y;
    }
    EXPECT_DOUBLE_EQ(g_DxfPick.z, 30);

    // After a point a click picks its record alone; the next one the whole polyline.
    Click(Pixel(5, 4));
    EXPECT_EQ(Pick(), (std::vector<int32_t>{2, 2, 2}));
    Click(Pixel(5, 4));
    g_DxfSearchOnLine = 1;
    EXPECT_EQ(Pick(), (std::vector<int32_t>{2, 1, 5}));
    // A Shift-click on the second polyline: their crossing, the pick cleared.
    Click(Pixel(4, 5.5), MK_SHIFT);
    EXPECT_EQ(Pick(), (std::vector<int32_t>{0, 0, 0}));
    ASSERT_EQ(g_DxfCrossPoints.size(), 1u);
    EXPECT_NEAR(g_DxfCrossPoints[0].x, 5, 1e-9);
    EXPECT_NEAR(g_DxfCrossPoints[0].y, 5.5, 1e-9);
    EXPECT_EQ(Pick(), (std::vector<int32_t>{0, 0, 0}));
    // The next Shift-click is a plain click again.
    Click(Pixel(4, 5.5), MK_SHIFT);
    EXPECT_TRUE(g_DxfCrossPoints.empty());
    EXPECT_EQ(Pick(), (std::vector<int32_t>{7, 6, 7}));

    // 追加 makes the crossing point and the picked polyline's vertices.
    g_DxfCrossPoints = {{5, 5.5, 0}};
    Press(METHOD_VERTICES);
    Type(ELEVATION, "7.5");
    Press(ADD);
    ASSERT_EQ(g_RndCount, 3);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Y, 5.5);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Z, 7.5);   // the elevation input is on at opening
    EXPECT_EQ(g_DataModified, -1);
}

TEST_F(DxfInfoPanelTest, DragsSelectCrossedPolylines)
{
    // Across the first polyline only: one entry at the typed elevation, no rows.
    Type(ELEVATION, "12");
    Drag(Pixel(6, 4.5), Pixel(4, 4.5));
    ASSERT_EQ(g_DxfEditList.size(), 1u);
    EXPECT_EQ(g_DxfEditList[0].first, 1);
    EXPECT_DOUBLE_EQ(g_DxfEditList[0].z, 12);
    EXPECT_EQ(g_DxfInfoDlg->IsDlgButtonChecked(1120), BST_CHECKED);

    // Over both: sorted by distance from the drag's start, heights row x interval, the input switched off.
    Drag(Pixel(6.5, 6.5), Pixel(3.5, 3.5));
    ASSERT_EQ(g_DxfEditList.size(), 2u);
    EXPECT_EQ(g_DxfEditList[0].first, 6);
    EXPECT_EQ(g_DxfEditList[1].first, 1);
    EXPECT_DOUBLE_EQ(g_DxfEditList[1].z, 1.0);
    EXPECT_EQ(g_DxfInfoDlg->IsDlgButtonChecked(1120), BST_UNCHECKED);

    // The height list opened with a row per polyline. A negative interval is used
    // as 0.001: 降順 from row 2 (1.000) gives row 1 1.001.
    ASSERT_NE(g_DxfContourListDlg, nullptr);
    DialogDriver list(ui, g_DxfContourListDlg->m_hWnd);
    ASSERT_EQ(list.ListRowCount(1545), 2);
    EXPECT_EQ(list.ListText(1545, 1, 1), "1.000");
    list.ClickListCell(1545, 1, 0);
    list.SetText(1314, "-1");
    list.Click(1052);
    EXPECT_EQ(list.ListText(1545, 0, 1), "1.001");

    // The multi-selection's points carry the list's heights; the list closes and the selection is emptied.
    Press(METHOD_VERTICES);
    Press(ADD);
    ASSERT_EQ(g_RndCount, 7);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, 1.001);
    EXPECT_DOUBLE_EQ(g_RndPoints[3].Z, 1.0);
    EXPECT_TRUE(g_DxfEditList.empty());
    EXPECT_EQ(g_DxfContourListDlg, nullptr);

    // 取消 while the count is the one 追加 left removes them, and the points differ
    // from a file saved in between; after another change it refuses.
    MarkUnmodified(DATA_PARTS_ALL);
    Press(UNDO);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS));
    Click(Pixel(8, 8));
    Press(ADD);
    ASSERT_EQ(g_RndCount, 1);
    g_RndCount = 0;
    WriteRndEndRecord(g_RndPoints, 0);
    ui.ClearMessageBoxes();
    MarkUnmodified(DATA_PARTS_ALL);
    Press(UNDO);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(ModifiedParts(), 0u);
}

// A height typed a hair below zero shows and is kept as 0.000, not as "-0.000"
// and a stored -0.
TEST_F(DxfInfoPanelTest, TheHeightListShowsAndKeepsAZeroWithoutItsSign)
{
    Drag(Pixel(6.5, 6.5), Pixel(3.5, 3.5));
    ASSERT_NE(g_DxfContourListDlg, nullptr);
    DialogDriver list(ui, g_DxfContourListDlg->m_hWnd);
    for (const char* typed : {"-0.0004", "-0"}) {
        list.ClickListCell(1545, 0, 1);
        const HWND editor = ::GetFocus();
        ASSERT_NE(editor, nullptr);
        UserInputEditText(editor, typed, true);
        ui.Pump();
        list.PressEnter();
        EXPECT_EQ(list.ListText(1545, 0, 1), "0.000") << typed;
    }
    g_DxfContourListDlg->DestroyWindow();
    ASSERT_EQ(g_DxfEditList.size(), 2u);
    for (const stDxfEditEntry& e : g_DxfEditList)
        if (e.z == 0.0) EXPECT_FALSE(std::signbit(e.z));
}

TEST_F(DxfInfoPanelTest, DeletionsAndSelectAll)
{
    // A middle part deleted leaves two polylines, and the drawing unsaved.
    MarkUnmodified(DATA_PARTS_ALL);
    Click(Pixel(5, 4));
    Click(Pixel(5, 6));
    ASSERT_EQ(Pick(), (std::vector<int32_t>{2, 2, 4}));
    ui.AnswerMessageBoxes({IDYES});
    Press(DELETE_SELECTION);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_DRAWINGS));
    EXPECT_EQ(Kinds(), (std::vector<uint8_t>{DXF_KIND_FIRST, DXF_KIND_FIRST, DXF_KIND_FIRST, DXF_KIND_CONTINUE,
                                             DXF_KIND_POINT}));
    EXPECT_EQ(Pick(), (std::vector<int32_t>{0, 0, 0}));

    // 全選択 refuses the outline file; a key in the view switches it off.
    Press(SELECT_ALL);
    EXPECT_EQ(Pick(), (std::vector<int32_t>{1, 1, 5}));
    ui.ClearMessageBoxes();
    Press(OUTLINE);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"複数選択状態では処理できません"));
    Key('A');
    EXPECT_EQ(g_DxfPick.selectAll, 0);
    EXPECT_EQ(g_DxfInfoDlg->IsDlgButtonChecked(SELECT_ALL), BST_UNCHECKED);

    // Everything deleted under 全選択 after the warning.
    Press(SELECT_ALL);
    ui.AnswerMessageBoxes({IDYES});
    Press(DELETE_SELECTION);
    EXPECT_EQ(g_DxfVertexCount, 0);
    EXPECT_EQ(g_DxfVertices, nullptr);
}

TEST_F(DxfInfoPanelTest, TheFrameToggleClosesAPanelWhoseModeEnded)
{
    Modes().ResetModes();   // another tool took the view
    ASSERT_FALSE(Modes().HasMode(MODE_DXF_INFO_ID));
    ASSERT_NE(g_DxfInfoDlg, nullptr);
    ToggleDxfInfo();
    EXPECT_EQ(g_DxfInfoDlg, nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_DXF_INFO_ID));
    ToggleDxfInfo();
    EXPECT_NE(g_DxfInfoDlg, nullptr);
    EXPECT_TRUE(Modes().HasMode(MODE_DXF_INFO_ID));
}

TEST_F(DxfInfoPanelTest, AWheelTurnOverANumberEditTakesItsValueAtOnceAndUndoHasATip)
{
    const double before = g_DxfMatchTolerance;
    CWnd* tolerance = g_DxfInfoDlg->GetDlgItem(1354);
    tolerance->SetFocus();
    CRect box;
    tolerance->GetWindowRect(&box);
    tolerance->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(box.CenterPoint().x, box.CenterPoint().y));
    EXPECT_NEAR(g_DxfMatchTolerance, before + 0.1, 1e-9);   // taken while the edit still has the focus
    EXPECT_EQ(::GetFocus(), tolerance->m_hWnd);

    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = TTF_IDISHWND;
    const struct {
        int id;
        std::string tip;
    } tips[] = {{UNDO, U8(u8"取消")}, {ADD, ""}};
    for (const auto& t : tips) {
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(g_DxfInfoDlg->GetDlgItem(t.id)->m_hWnd);
        info.szText[0] = '\0';
        g_DxfInfoDlg->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(Cp932ToUtf8(info.szText), t.tip) << t.id;
    }
}

TEST_F(DxfInfoPanelTest, TheHeightListsWheelStoresTheIntervalAndItsSwatchHasATip)
{
    Drag(Pixel(6.5, 6.5), Pixel(3.5, 3.5));
    ASSERT_NE(g_DxfContourListDlg, nullptr);
    auto* list = static_cast<CDxfContourList*>(g_DxfContourListDlg);
    CWnd* interval = list->GetDlgItem(1314);
    const double before = list->Interval();
    interval->SetFocus();
    CRect box;
    interval->GetWindowRect(&box);
    interval->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(box.CenterPoint().x, box.CenterPoint().y));
    // Taken while the edit still has the focus: the value the edit shows now.
    CString shown;
    interval->GetWindowText(shown);
    EXPECT_NE(list->Interval(), before);
    EXPECT_DOUBLE_EQ(list->Interval(), std::atof(shown));
    EXPECT_EQ(::GetFocus(), interval->m_hWnd);

    // No tip over the buttons; the swatch's own over the swatch.
    EXPECT_EQ(ShownTip(list->m_Tips, list->GetDlgItem(1048)->m_hWnd), "");
    EXPECT_EQ(ShownTip(list->m_Tips, list->GetDlgItem(2433)->m_hWnd), "選択線の色を変更します");
}

TEST_F(DxfInfoPanelTest, TheHeightListFollowsItsWindowsSize)
{
    Drag(Pixel(6.5, 6.5), Pixel(3.5, 3.5));
    ASSERT_NE(g_DxfContourListDlg, nullptr);
    CWnd* list = g_DxfContourListDlg->GetDlgItem(1545);
    CRect window;
    g_DxfContourListDlg->GetWindowRect(&window);
    for (int grow : {0, 120}) {
        g_DxfContourListDlg->SetWindowPos(nullptr, 0, 0, window.Width() + grow, window.Height() + grow,
                                          SWP_NOMOVE | SWP_NOZORDER);
        CRect client, box, down;
        g_DxfContourListDlg->GetClientRect(&client);
        list->GetWindowRect(&box);
        g_DxfContourListDlg->ScreenToClient(&box);
        g_DxfContourListDlg->GetDlgItem(1052)->GetWindowRect(&down);
        g_DxfContourListDlg->ScreenToClient(&down);
        EXPECT_EQ(box, CRect(3, down.bottom + 10, client.right - 3, client.bottom - 10)) << grow;
        const int column = (box.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL)) / 2;
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(list->SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0), column) << grow << " " << c;
    }
}

// 外周保存 and 中抜保存 over a file held: a disk that fills leaves that file as
// it was, and the failure is said with the file's name.
TEST_F(DxfInfoPanelTest, AnOutlineOrHoleFileThatCannotBeWrittenIsSaidAndLeavesTheFileHeld)
{
    constexpr int HOLE = 2657;
    TestTempDir dir;
    for (const int button : {OUTLINE, HOLE}) {
        SCOPED_TRACE(button);
        const std::string path = dir.File(button == OUTLINE ? "ring.BN2" : "ring.HOL");
        ASSERT_TRUE(WriteFileBytes(path, "1,2,3\r\n"));
        g_DxfPick = stDxfPickState{};
        g_DxfPickPrev = stDxfPickState{};
        Click(Pixel(5, 4));
        ASSERT_EQ(Pick(), (std::vector<int32_t>{2, 1, 5}));
        ui.ClearMessageBoxes();
        ui.NextFileDialog({path});
        SimulateDiskFull(true);
        Press(button);
        SimulateDiskFull(false);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.find(path), 0u) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(ReadFileBytes(path), "1,2,3\r\n");
    }
}

// 未使用点 acts on the points the last 追加 made from crossings. Once those
// points were taken back (取消), or the points were renumbered by a deletion,
// the numbers it kept name other points: a point another tool added at (1, 1)
// stays as it was, and the status bar says how many were left out.
TEST_F(DxfInfoPanelTest, MarkingLeavesPointsAloneThatTookTheNumbersOfTheCrossingPoints)
{
    constexpr int UNUSED = 1705;
    struct CrossingCase {
        const char* name;
        bool invalidFirst;   // an invalid point before the crossing point, deleted afterwards
        bool takeBack;       // 取消 instead
    };
    const CrossingCase cases[] = {
        {"taken back by 取消", false, true},
        {"renumbered by deleting the unused points", true, false},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndCount = 0;
        if (c.invalidFirst) {
            ClearRndPoint(&g_RndPoints[1]);
            g_RndPoints[1].X = g_RndPoints[1].Y = 9;
            g_RndPoints[1].flag1 = 1;
            g_RndCount = 1;
        }
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        g_DxfPick = stDxfPickState{};
        g_DxfCrossPoints = {{5, 5.5, 0}, {5, 5.6, 0}};
        Press(ADD);
        ASSERT_EQ(g_RndCount, c.invalidFirst ? 3 : 2);
        if (c.takeBack) {
            Press(UNDO);
        } else {
            ui.AnswerMessageBoxes({IDYES});
            DeleteUnusedPoints();
        }
        // Another tool adds a point away from the drawing behind the last.
        const int32_t n = g_RndCount + 1;
        ClearRndPoint(&g_RndPoints[n]);
        g_RndPoints[n].X = g_RndPoints[n].Y = 1;
        g_RndCount = n;
        WriteRndEndRecord(g_RndPoints, n);
        g_DxfPick = stDxfPickState{};
        Press(UNUSED);
        EXPECT_EQ(g_RndPoints[n].flag1, 0);
        ASSERT_NE(g_StatusBar, nullptr);
        EXPECT_EQ(Cp932ToUtf8(g_StatusBar->GetPaneText(0).GetString()),
                  U8(u8"交点から追加した点のうち 2 点は、その後に取り消されたか番号が変わったため対象外です。"));
    }
}

// The window takes no input while it adds the points of the whole drawing (the
// run lets the screen run): its close would free the window under the running
// command and its Add would start a second run inside the first. The points are
// added once and the window stays.
TEST_F(DxfInfoPanelTest, TheWindowTakesNoInputWhileItAddsThePointsOfTheWholeDrawing)
{
    std::vector<stRec> recs;
    for (int i = 0; i < 300; ++i) recs.push_back({DXF_KIND_POINT, 1.0 + i * 0.01, 2.0, 10});
    Load(recs);
    g_RndCapacity = 1000;
    ResizeRndArray(g_RndCapacity);
    const struct {
        const char* name;
        std::function<void(HWND)> act;
    } cases[] = {
        {"Add", [](HWND w) { UserInputClick(::GetDlgItem(w, ADD)); }},
        {"the close box", [](HWND w) { UserInputClose(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!g_DxfInfoDlg) ToggleDxfInfo();
        ASSERT_NE(g_DxfInfoDlg, nullptr);
        CWnd* const dlg = g_DxfInfoDlg;
        const HWND hwnd = dlg->m_hWnd;
        g_RndCount = 0;
        WriteRndEndRecord(g_RndPoints, 0);
        if (!g_DxfPick.selectAll) Press(SELECT_ALL);   // the select-all stays on after an add
        ASSERT_EQ(g_DxfPick.selectAll, 1);
        ui.AnswerMessageBoxes({IDYES, IDYES, IDYES});
        ASSERT_TRUE(ClickWithActionAtFirstPump(::GetDlgItem(hwnd, ADD), [&] { c.act(hwnd); }, ui.clock))
            << "the run let the screen run";
        ASSERT_EQ(g_DxfInfoDlg, dlg) << "the window is still there";
        EXPECT_TRUE(::IsWindowEnabled(hwnd));
        EXPECT_EQ(g_RndCount, 300);
        ui.ClearMessageBoxes();
    }
}
