// The cross-section window driven headless: extents of an empty station,
// stepping limits (also for a cross-shaped layout), what is drawn for station
// kind -2 and for a centre height not taken from the surface, deletion by two
// clicks and by a box (4 pixels still a click), adding and dragging undone by
// 中止, names kept through an edit, and the arrows stepping the shown section
// and the edited point.

#include "sections/CrossSectionWindow.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/testkit/UpDownDriver.h"
#include "platform/user/UiHost.h"
#include "platform/user/WinUser.h"
#include "render/ColorTable.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int MENU_ADD = 2168, MENU_MODIFY = 2165, HEIGHT = 1331, DISTANCE = 1329;

class CrossSectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
        FreeOdnBlocks();
        g_OdnCapacity = 16;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        g_OdnCount = g_OdnShownCount = 3;
        ASSERT_EQ(ResizeRsnArray(5), 0);
        g_RsnStationCount = 3;
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= 3; ++i) {
            g_RsnStations[i] = stRsnStation{};
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->chainage = 20.0 * (i - 1);
            s->groundHeight = 5.0;
            s->rightUnitY = 1.0;
            s->leftUnitY = -1.0;
            std::snprintf(s->name, sizeof s->name, "NO%d", i);
        }
        g_RsnStartNumber = 1;
        g_OdnViewWidth = g_OdnViewHeight = 50.0;
    }
    void TearDown() override
    {
        if (OudanWindow()) OudanWindow()->DestroyWindow();
        ResizeRsnArray(0);
        g_RsnStationCount = 0;
        g_OdnShownCount = 0;
        g_OdnEditMode = 0;
        FreeOdnBlocks();
    }
    // Right points (offset, height) of station n, named R1, R2, ...
    void SetRight(int32_t n, const std::vector<std::pair<double, double>>& pts)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), n);
        for (size_t k = 0; k < pts.size(); ++k) {
            stOdnPoint* p = OdnRow(s, static_cast<int32_t>(k) + 1);
            p->rightOffset = pts[k].first;
            p->rightHeight = pts[k].second;
            p->rightNamed = 1;
            std::snprintf(p->rightName, sizeof p->rightName, "R%zu", k + 1);
        }
        s->rightCount = static_cast<int32_t>(pts.size());
    }
    stOdnPoint Row(int32_t n, int32_t r)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        return *OdnRow(GetOdnRecord(lock.Block(), n), r);
    }
    int32_t RightCount(int32_t n)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        return GetOdnRecord(lock.Block(), n)->rightCount;
    }
    COudanDlg* Open(bool crossSet = false)
    {
        COudanDlg* w = new COudanDlg(nullptr);
        w->m_CrossSet = crossSet;
        ResetOudanView();
        ui.Pump();
        w->RepaintNow();
        return w;
    }
    void Click(COudanDlg* w, POINT a, POINT b)
    {
        UserInputMouse(w->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, a.x, a.y);
        UserInputMouse(w->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, b.x, b.y);
        UserInputMouse(w->m_hWnd, WM_LBUTTONUP, 0, b.x, b.y);
        ui.Pump();
    }
    uint32_t Pixel(COudanDlg* w, POINT p) { return ui.SurfacePixel(w->m_hWnd, p.x, p.y) & 0xFFFFFF; }
    static uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

    HeadlessUi ui;
};

TEST_F(CrossSectionWindowTest, StationWithoutPointsHasTheDefaultExtents)
{
    stOdnExtents e;
    EXPECT_TRUE(GetOdnSectionExtents(1, &e));
    EXPECT_DOUBLE_EQ(e.minDistance, 0.0);
    EXPECT_DOUBLE_EQ(e.maxHeight, 50.0);
    SetRight(2, {{4, 6}, {9, 7}});
    EXPECT_TRUE(GetOdnSectionExtents(2, &e));
    EXPECT_DOUBLE_EQ(e.maxDistance, 9.0);
    EXPECT_DOUBLE_EQ(e.minHeight, 6.0);
    EXPECT_FALSE(GetOdnSectionExtents(0, &e));
    EXPECT_FALSE(GetOdnSectionExtents(99, &e));
    COudanDlg* w = Open();
    CString caption;
    w->GetWindowText(caption);
    EXPECT_STREQ(caption.GetString(), "横断図  NO1  0.000");
}

TEST_F(CrossSectionWindowTest, SteppingStopsAtTheEndsAndAtTheCrossSetLimit)
{
    COudanDlg* w = Open();
    w->StepSection(1);   // below 1: no change
    EXPECT_EQ(g_OdnCurrent, 1);
    w->StepSection(-5);  // past the last: the last
    EXPECT_EQ(g_OdnCurrent, 3);
    EXPECT_DOUBLE_EQ(w->Navigation().zoom, 1.0);
    const struct {
        int32_t startNumber, limit;
    } cases[] = {{1, 4}, {0, 2}};
    for (const auto& c : cases) {
        g_RsnStartNumber = c.startNumber;
        EXPECT_EQ(OudanSectionLimit(true), c.limit);
    }
    EXPECT_EQ(OudanSectionLimit(false), 3);
}

TEST_F(CrossSectionWindowTest, KindMinusTwoIsNotDrawnAndACentreFlagOneIsNotJoined)
{
    SetRight(1, {{8, 5}});
    SetRight(2, {{8, 5.0}});
    // A centre height not taken from the surface (centre flag 1): no segment
    // from the centre to the first point. The route's BP (kind 1) is joined.
    const struct {
        const char* name;
        int32_t routeKind, centreFlag;
        bool joined;
    } cases[] = {{"interval station", RSN_KIND_STRAIGHT, 0, true},
                 {"BP", RSN_KIND_BP, 0, true},
                 {"centre off the surface", RSN_KIND_STRAIGHT, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_RsnStations[1].kind = c.routeKind;
        {
            COdnBlockLock lock(g_OdnBlockMem);
            GetOdnRecord(lock.Block(), 1)->centreFlag = c.centreFlag;
        }
        COudanDlg* w = Open();
        const POINT mid = w->View().ToScreen(3.5, 5.0);
        EXPECT_EQ(Pixel(w, mid), c.joined ? Rgb(g_OdnColors[1]) : Rgb(g_OdnColors[9]));
        w->DestroyWindow();
    }
    // Cross-shaped layout: arm 2 of kind -2 stays away, a drawable arm shows.
    g_RsnStations[1].kind = 0;
    SetRight(2, {{8, 9.0}});
    g_DisplayPixelColors[PAL_ALIGNMENT] = 0x00FF00;
    for (int32_t kind : {-2, 0}) {
        SCOPED_TRACE(kind);
        g_RsnStations[2].kind = kind;
        COudanDlg* w = Open(true);
        const POINT arm = w->View().ToScreen(6.0, 5.0 + 4.0 * 6.0 / 8.0);
        bool drawn = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) drawn |= Pixel(w, POINT{arm.x + dx, arm.y + dy}) == 0x00FF00;
        EXPECT_EQ(drawn, kind != -2);
        w->DestroyWindow();
    }
}

TEST_F(CrossSectionWindowTest, DeleteTakesTwoClicksOrABoxOfFivePixels)
{
    SetRight(1, {{5, 6}, {10, 7}, {15, 8}});
    COudanDlg* w = Open();
    g_OdnEditMode = ODN_EDIT_DELETE;
    const POINT p2 = w->View().ToScreen(10, 7);
    Click(w, p2, POINT{p2.x + 2, p2.y + 2});   // 4 pixels: a click that selects
    EXPECT_EQ(g_OdnSelPoint, 2);
    EXPECT_EQ(RightCount(1), 3);
    Click(w, p2, p2);                         // the same point again: deleted
    EXPECT_EQ(RightCount(1), 2);
    EXPECT_STREQ(Row(1, 2).rightName, "R3");

    const POINT a = w->View().ToScreen(13, 9), b = w->View().ToScreen(17, 7);
    Click(w, a, b);
    EXPECT_TRUE(w->DeleteBoxPending());
    const POINT inside = w->View().ToScreen(15, 8.5);
    Click(w, inside, inside);
    EXPECT_FALSE(w->DeleteBoxPending());
    EXPECT_EQ(RightCount(1), 1);
}

TEST_F(CrossSectionWindowTest, CancelTakesBackAnAddAndADragAndEditsKeepNames)
{
    SetRight(1, {{5, 6}, {10, 7}});
    COudanDlg* w = Open();
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_ADD, 0);
    ASSERT_EQ(g_OdnEditMode, ODN_EDIT_ADD);

    // A click away from the points adds one; 中止 removes it again.
    ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
        EXPECT_EQ(RightCount(1), 3);
        e.Click(IDCANCEL);
    });
    const POINT empty = w->View().ToScreen(20, 9);
    Click(w, empty, empty);
    EXPECT_EQ(RightCount(1), 2);

    // A press within 5 pixels of a point drags it; 中止 puts it back.
    ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
        EXPECT_NEAR(Row(1, 2).rightHeight, 8.0, 0.2);
        e.Click(IDCANCEL);
    });
    const POINT from = w->View().ToScreen(10, 7), to = w->View().ToScreen(10, 8);
    Click(w, POINT{from.x + 2, from.y}, to);
    EXPECT_DOUBLE_EQ(Row(1, 2).rightHeight, 7.0);
    EXPECT_DOUBLE_EQ(Row(1, 2).rightOffset, 10.0);
    EXPECT_STREQ(Row(1, 2).rightName, "R2");

    // Modify: Enter applies the typed height at once, a refused distance is
    // not taken, 登録 keeps the new value and the name; Escape puts the row
    // back as it was and closes.
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_MODIFY, 0);
    ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
        e.SetText(HEIGHT, "9.5");
        e.PressEnter();
        EXPECT_DOUBLE_EQ(Row(1, 1).rightHeight, 9.5);
        e.PressEscape();
        EXPECT_TRUE(e.IsEnded());
    });
    EXPECT_DOUBLE_EQ(Row(1, 1).rightHeight, 6.0);
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_MODIFY, 0);
    ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
        CString caption;
        ::GetWindowText(e.Handle(), caption.GetBuffer(64), 64);
        caption.ReleaseBuffer();
        EXPECT_STREQ(caption.GetString(), "測点編集 右 1");
        e.SetText(HEIGHT, "6.5");
        e.PressEnter();
        EXPECT_FALSE(e.IsEnded());
        EXPECT_DOUBLE_EQ(Row(1, 1).rightHeight, 6.5);
        e.SetText(DISTANCE, "-3");   // refused: distances are positive
        e.PressEnter();
        EXPECT_FALSE(e.IsEnded());
        e.Click(IDOK);
    });
    const POINT p1 = w->View().ToScreen(5, 6);
    Click(w, p1, p1);
    EXPECT_DOUBLE_EQ(Row(1, 1).rightHeight, 6.5);
    EXPECT_DOUBLE_EQ(Row(1, 1).rightOffset, 5.0);
    EXPECT_STREQ(Row(1, 1).rightName, "R1");
    EXPECT_EQ(Row(1, 1).rightNamed, 1);
}

// The exaggeration drawn is the one the one-decimal box states, 0.1 at the least.
TEST_F(CrossSectionWindowTest, ExaggerationDrawnIsTheOneShown)
{
    constexpr int EXAG = 1314;
    COudanDlg* w = Open();
    DialogDriver d(ui, w->m_hWnd);
    const struct {
        const char* typed;
        double drawn;
    } cases[] = {{"2.25", 2.2}, {"0.04", 0.1}, {"0", 1.0}, {"7.5", 7.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(EXAG, c.typed);
        d.PressEnter();
        EXPECT_DOUBLE_EQ(w->Exaggeration(), c.drawn);
        EXPECT_DOUBLE_EQ(std::stod(d.Text(EXAG)), c.drawn);
    }
}

TEST_F(CrossSectionWindowTest, ArrowsStepTheSectionAndThePointOfThePointEdit)
{
    constexpr int SECTION_STEP = 1787, POINT_STEP = 1785;
    SetRight(1, {{5, 6}, {10, 7}});
    COudanDlg* w = Open();
    DialogDriver d(ui, w->m_hWnd);
    const bool ups[] = {true, true, true, false};
    const int32_t shown[] = {2, 3, 3, 2};   // the upper arrow shows the next section, not past the last
    for (size_t i = 0; i < std::size(ups); ++i) {
        ClickUpDown(d, SECTION_STEP, ups[i]);
        EXPECT_EQ(g_OdnCurrent, shown[i]) << i;
    }
    ClickUpDown(d, SECTION_STEP, false);
    ASSERT_EQ(g_OdnCurrent, 1);

    const auto caption = [](DialogDriver& e) {   // CP932, as the literals
        char text[64] = {};
        ::GetWindowText(e.Handle(), text, sizeof text);
        return std::string(text);
    };
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_MODIFY, 0);
    ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
        EXPECT_TRUE(e.IsVisible(POINT_STEP));
        EXPECT_EQ(caption(e), "測点編集 右 1");
        ClickUpDown(e, POINT_STEP, true);
        EXPECT_EQ(caption(e), "測点編集 右 2");
        EXPECT_EQ(e.Text(HEIGHT), "  7.000");
        ClickUpDown(e, POINT_STEP, true);   // no third right point
        EXPECT_EQ(g_OdnSelPoint, 2);
        ClickUpDown(e, POINT_STEP, false);
        ClickUpDown(e, POINT_STEP, false);
        ClickUpDown(e, POINT_STEP, false);  // no left point: the centre stays
        EXPECT_EQ(caption(e), "測点編集 センター");
        EXPECT_FALSE(e.IsVisible(DISTANCE));
        EXPECT_EQ(g_OdnSelRight, 0);
        e.Click(IDCANCEL);
    });
    const POINT p1 = w->View().ToScreen(5, 6);
    Click(w, p1, p1);
    EXPECT_DOUBLE_EQ(Row(1, 1).rightHeight, 6.0);
    EXPECT_DOUBLE_EQ(Row(1, 2).rightHeight, 7.0);

    // Adding a point: the point edit has no arrows.
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_ADD, 0);
    ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
        EXPECT_FALSE(e.IsVisible(POINT_STEP));
        e.Click(IDCANCEL);
    });
    const POINT empty = w->View().ToScreen(20, 9);
    Click(w, empty, empty);
    EXPECT_EQ(RightCount(1), 2);
}

// A centre without ground holds a placeholder 0: its point edit shows no
// height, and closing it with 登録, or Enter on the empty field, leaves the
// centre without ground; a height typed there is ground from then on.
TEST_F(CrossSectionWindowTest, TheEditOfACentreWithoutGroundShowsAndStoresNoHeight)
{
    constexpr int POINT_STEP = 1785;
    SetRight(1, {{5, 6}, {10, 7}});
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        s->centreFlag = ODN_CENTRE_NO_GROUND;
        s->groundHeight = 0.0;
    }
    const auto centre = [] {
        COdnBlockLock lock(g_OdnBlockMem);
        return *GetOdnRecord(lock.Block(), 1);
    };
    COudanDlg* w = Open();
    struct Case {
        const char* name;
        const char* typed;   // nothing typed: null
        bool ground;
        double height;
    } const cases[] = {{"left as shown", nullptr, false, 0.0},
                       {"Enter on the empty field", "", false, 0.0},
                       {"a height typed", "4.5", true, 4.5}};
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_MODIFY, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown = "not opened";
        ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
            ClickUpDown(e, POINT_STEP, false);   // from right 1 to the centre
            shown = e.Text(HEIGHT);
            if (c.typed) {
                e.SetText(HEIGHT, c.typed);
                e.PressEnter();
            }
            e.Click(IDOK);
        });
        const POINT p1 = w->View().ToScreen(5, 6);
        Click(w, p1, p1);
        EXPECT_EQ(shown, "");
        EXPECT_EQ(OdnCentreHasGround(centre()), c.ground);
        EXPECT_EQ(centre().groundHeight, c.height);
    }
}

// A height typed (Enter) at a centre without ground is taken at once; 中止,
// or Escape, puts the centre back without ground as it was, not at the
// height typed nor at its placeholder.
TEST_F(CrossSectionWindowTest, CancellingTheEditOfACentreWithoutGroundPutsItBack)
{
    constexpr int POINT_STEP = 1785;
    SetRight(1, {{5, 6}, {10, 7}});
    const auto centre = [] {
        COdnBlockLock lock(g_OdnBlockMem);
        return *GetOdnRecord(lock.Block(), 1);
    };
    COudanDlg* w = Open();
    ::SendMessage(w->m_hWnd, WM_COMMAND, MENU_MODIFY, 0);
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "中止");
        {
            COdnBlockLock lock(g_OdnBlockMem);
            stOdnStation* s = GetOdnRecord(lock.Block(), 1);
            s->centreFlag = ODN_CENTRE_NO_GROUND;
            s->groundHeight = 0.0;
        }
        ui.OnModal(COudanEDIT::IDD, [&](DialogDriver& e) {
            ClickUpDown(e, POINT_STEP, false);   // from right 1 to the centre
            e.SetText(HEIGHT, "4.5");
            e.PressEnter();
            EXPECT_TRUE(OdnCentreHasGround(centre()));
            if (escape) e.PressEscape();
            else e.Click(IDCANCEL);
        });
        const POINT p1 = w->View().ToScreen(5, 6);
        Click(w, p1, p1);
        EXPECT_FALSE(OdnCentreHasGround(centre()));
        EXPECT_EQ(centre().centreFlag, ODN_CENTRE_NO_GROUND);
        EXPECT_EQ(centre().groundHeight, 0.0);
    }
}

} // namespace
