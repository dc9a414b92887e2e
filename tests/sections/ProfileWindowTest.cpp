// The longitudinal profile window driven headless: section heights taken into
// the stations, the fitted chainage range, zoom by click and wheel with its
// limits, the grid and exaggeration edits (Enter or nothing), the label
// spacing rule, the painted stations, and the station edit writing its height
// into station, section store and longitudinal line (中止 writes the old one back)
// and browsing the stations with its arrows.

#include "sections/ProfileWindow.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/testkit/UpDownDriver.h"
#include "platform/user/UiHost.h"
#include "platform/user/WinUser.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int GRID = 1332, EXAG = 1336, ZOOM = 1100, EDIT_MODE = 1096, HEIGHT = 1331;

class ProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
        g_ProfileDlgRect = RECT{};
        g_StationListSel = 0;
        FreeOdnBlocks();
        g_OdnCapacity = 16;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
    }
    void TearDown() override
    {
        if (g_ProfileDlg) g_ProfileDlg->DestroyWindow();
        g_ProfilePoints = nullptr;
        g_ProfilePointCount = 0;
        ResizeRsnArray(0);
        g_RsnStationCount = 0;
        FreeOdnBlocks();
    }
    // Stations at the chainages with section heights; the longitudinal line has
    // one point per station.
    void MakeRoute(const std::vector<std::pair<double, double>>& stations)
    {
        const auto n = static_cast<int32_t>(stations.size());
        ASSERT_EQ(ResizeRsnArray(n + 2), 0);
        g_RsnStationCount = n;
        g_OdnCount = n;
        profile.assign(static_cast<size_t>(n) + 1, stProfilePoint{});
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= n; ++i) {
            stRsnStation& st = g_RsnStations[i];
            st = stRsnStation{};
            std::snprintf(st.name, sizeof st.name, "NO%d", i);
            st.chainage = stations[static_cast<size_t>(i - 1)].first;
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->chainage = st.chainage;
            s->groundHeight = stations[static_cast<size_t>(i - 1)].second;
            profile[static_cast<size_t>(i)].chainage = st.chainage;
            profile[static_cast<size_t>(i)].groundHeight = s->groundHeight;
        }
        g_ProfilePoints = profile.data();
        g_ProfilePointCount = n;
    }
    DialogDriver Open()
    {
        new CVorikDlg(nullptr);
        ui.Pump();
        return DialogDriver(ui, g_ProfileDlg->m_hWnd);
    }
    double SectionHeight(int32_t i)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        return GetOdnRecord(lock.Block(), i)->groundHeight;
    }
    void Wheel(HWND h, POINT at, short delta)
    {
        ::ClientToScreen(h, &at);
        ::SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(at.x, at.y));
    }

    HeadlessUi ui;
    std::vector<stProfilePoint> profile;
};

TEST_F(ProfileWindowTest, SectionHeightsGoToMatchingStationsOnly)
{
    MakeRoute({{0, 10}, {20, 11}, {40, 12}});
    {
        // The third section lies more than 0.001 off its station: no match.
        COdnBlockLock lock(g_OdnBlockMem);
        GetOdnRecord(lock.Block(), 3)->chainage = 40.0011;
    }
    TakeSectionHeightsIntoStations();
    EXPECT_EQ(g_RsnStations[1].heightValid, 1);
    EXPECT_DOUBLE_EQ(g_RsnStations[2].profileHeight, 11.0);
    EXPECT_EQ(g_RsnStations[3].heightValid, 0);
    // An unflagged station is neither picked nor drawn as a station.
    EXPECT_EQ(PickProfileStation(40, 12, 1.0), 0);
    EXPECT_EQ(PickProfileStation(20.1, 11, 1.0), 2);
}

// A section beyond the TIN holds no ground: its centre height is the 0 put in
// place of one (centre flag 1, no side point). Nor does one whose centre lies in
// a hole of the TIN (centre flag 1 with points on both sides, the height drawn
// across the hole). Their stations take no height, so the profile is not drawn
// to those heights; a centre copied from a side point still counts.
TEST_F(ProfileWindowTest, SectionsWithoutGroundGiveTheirStationsNoHeight)
{
    MakeRoute({{0, 10}, {20, 0}, {40, 12}, {60, 3}});
    {
        COdnBlockLock lock(g_OdnBlockMem);
        GetOdnRecord(lock.Block(), 2)->centreFlag = 1;
        stOdnStation* copied = GetOdnRecord(lock.Block(), 3);
        copied->centreFlag = 1;
        copied->rightCount = 1;
        OdnRow(copied, 1)->rightOffset = 2.0;
        OdnRow(copied, 1)->rightHeight = 12.0;
        stOdnStation* hole = GetOdnRecord(lock.Block(), 4);
        hole->centreFlag = 1;
        hole->leftCount = hole->rightCount = 1;
        *OdnRow(hole, 1) = stOdnPoint{};
        OdnRow(hole, 1)->leftOffset = -5.0;
        OdnRow(hole, 1)->leftHeight = 11.0;
        OdnRow(hole, 1)->rightOffset = 5.0;
        OdnRow(hole, 1)->rightHeight = 13.0;
    }
    g_RsnStations[2].profileHeight = 99.0;
    TakeSectionHeightsIntoStations();
    EXPECT_EQ(g_RsnStations[1].heightValid, 1);
    EXPECT_EQ(g_RsnStations[2].heightValid, 0);
    EXPECT_EQ(g_RsnStations[2].profileHeight, 99.0) << "the station keeps what it had";
    EXPECT_EQ(g_RsnStations[3].heightValid, 1);
    EXPECT_EQ(g_RsnStations[4].heightValid, 0);
    EXPECT_DOUBLE_EQ(CalcProfileExtents().minHeight, 10.0);
}

TEST_F(ProfileWindowTest, ChainageRangeFillsTheWindowFarFromZero)
{
    MakeRoute({{10000, 50}, {10050, 52}, {10100, 51}});
    DialogDriver d = Open();
    g_ProfileDlg->RepaintNow();
    const stSectionView& v = g_ProfileDlg->View();
    const POINT first = v.ToScreen(10000, 50), last = v.ToScreen(10100, 51);
    EXPECT_LE(first.x, v.rect.left + 2);
    EXPECT_GE(last.x, v.rect.right - 2);
    const stProfileExtents e = CalcProfileExtents();
    EXPECT_DOUBLE_EQ(e.chainageSpan, 100.0);
    EXPECT_DOUBLE_EQ(e.heightSpan, 2.0);
    // Fewer than two stations, or no spans: 50 by 50.
    MakeRoute({{5, 5}, {5, 5}});
    TakeSectionHeightsIntoStations();
    EXPECT_DOUBLE_EQ(CalcProfileExtents().chainageSpan, 50.0);
}

TEST_F(ProfileWindowTest, StationsArePaintedWithTheirColours)
{
    MakeRoute({{0, 10}, {50, 20}, {100, 15}});
    DialogDriver d = Open();
    ::UpdateWindow(d.Handle());
    g_ProfileDlg->RepaintNow();
    const stSectionView& v = g_ProfileDlg->View();
    const POINT p = v.ToScreen(50, 20);
    const auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    EXPECT_EQ(ui.SurfacePixel(d.Handle(), p.x, p.y) & 0xFFFFFF, rgb(g_OdnColors[5]));
    EXPECT_EQ(ui.SurfacePixel(d.Handle(), v.rect.left + 1, v.rect.top + 40) & 0xFFFFFF, rgb(g_OdnColors[9]));
    CString caption;
    g_ProfileDlg->GetWindowText(caption);
    EXPECT_STREQ(caption.GetString(), "縦断図");
}

TEST_F(ProfileWindowTest, ZoomByClickAndWheelStaysWithinItsLimits)
{
    MakeRoute({{0, 10}, {100, 20}});
    DialogDriver d = Open();
    g_ProfileDlg->RepaintNow();
    d.Click(ZOOM);
    ASSERT_EQ(g_ProfileZoomFlags, PROFILE_TOOL_ZOOM);
    const stSectionView before = g_ProfileDlg->View();
    POINT at{before.CentreX() + 40, before.CentreY() - 20};
    double c, h;
    before.ToWorld(at.x, at.y, &c, &h);
    UserInputMouse(d.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    UserInputMouse(d.Handle(), WM_LBUTTONUP, 0, at.x, at.y);
    ui.Pump();
    g_ProfileDlg->RepaintNow();
    EXPECT_NEAR(g_ProfileDlg->Navigation().zoom, 1.2, 1e-12);
    // The clicked point comes to the centre.
    const POINT moved = g_ProfileDlg->View().ToScreen(c, h);
    EXPECT_NEAR(moved.x, before.CentreX(), 1);
    EXPECT_NEAR(moved.y, before.CentreY(), 1);

    d.Click(ZOOM);   // tool off: the wheel zooms
    for (int i = 0; i < 60; ++i) Wheel(d.Handle(), POINT{before.CentreX(), before.CentreY()}, -120);
    EXPECT_DOUBLE_EQ(g_ProfileDlg->Navigation().zoom, SECTION_ZOOM_MIN);
    for (int i = 0; i < 120; ++i) Wheel(d.Handle(), POINT{before.CentreX(), before.CentreY()}, 120);
    g_ProfileDlg->RepaintNow();
    EXPECT_DOUBLE_EQ(g_ProfileDlg->Navigation().zoom, SECTION_ZOOM_MAX);
}

TEST_F(ProfileWindowTest, GridAndExaggerationTakeTypedValuesOnlyWithEnter)
{
    MakeRoute({{0, 10}, {100, 20}});
    DialogDriver d = Open();
    EXPECT_EQ(d.Text(GRID), "20.0");
    const struct {
        const char* typed;
        bool enter;
        double grid;
        const char* shown;
    } cases[] = {
        {"2.50", true, 2.5, "2.5"},
        {"1000", true, 2.5, "2.5"},   // refused: the interval in use comes back
        {"0", true, 0.0, "0"},        // no grid and no labels
        {"7", false, 0.0, "0"},       // left without Enter
        {"999.9999", true, 1000.0, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(GRID, c.typed);
        if (c.enter) d.PressEnter();
        else d.SetText(EXAG, d.Text(EXAG));   // the focus moves on
        EXPECT_DOUBLE_EQ(g_ProfileDlg->GridInterval(), c.grid);
        EXPECT_EQ(d.Text(GRID), c.shown);
    }
    d.SetText(EXAG, "3.0");
    d.SetText(GRID, "5");   // leaves the edit with the mouse
    EXPECT_DOUBLE_EQ(g_ProfileDlg->Exaggeration(), 1.0);
    EXPECT_EQ(std::stod(d.Text(EXAG)), 1.0);
    d.SetText(EXAG, "30");
    d.PressEnter();
    EXPECT_DOUBLE_EQ(g_ProfileDlg->Exaggeration(), 20.0);
}

// The exaggeration drawn is the one the one-decimal box states.
TEST_F(ProfileWindowTest, ExaggerationDrawnIsTheOneShown)
{
    MakeRoute({{0, 10}, {100, 20}});
    DialogDriver d = Open();
    const struct {
        const char* typed;
        double drawn;
    } cases[] = {{"2.25", 2.2}, {"3.36", 3.4}, {"0.04", 0.1}, {"19.96", 20.0}, {"5", 5.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(EXAG, c.typed);
        d.PressEnter();
        EXPECT_DOUBLE_EQ(g_ProfileDlg->Exaggeration(), c.drawn);
        EXPECT_DOUBLE_EQ(std::stod(d.Text(EXAG)), c.drawn);
    }
    // A wheel turned away from the box while a typed value waits in it draws
    // what the box states once the focus has moved on.
    d.SetText(EXAG, "2.25");
    Wheel(d.Handle(), POINT{5, 5}, 120);
    d.SetText(GRID, d.Text(GRID));   // the focus moves on
    EXPECT_DOUBLE_EQ(g_ProfileDlg->Exaggeration(), 2.2);
    EXPECT_DOUBLE_EQ(std::stod(d.Text(EXAG)), g_ProfileDlg->Exaggeration());
    const struct {
        double typed, lo, hi, stated;
    } rules[] = {
        {2.25, 0.001, 100, 2.2}, {0.04, 0.001, 100, 0.1}, {0.0004, 0.001, 100, 0.1},
        {250, 0.1, 100, 100}, {std::nan(""), 0.1, 100, 1.0},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.typed);
        EXPECT_DOUBLE_EQ(StatedExaggeration(r.typed, r.lo, r.hi), r.stated);
    }
}

TEST_F(ProfileWindowTest, LabelsStepThroughMultiplesAndGiveUpAtFifty)
{
    const struct {
        double visible, interval, spacing;
    } cases[] = {
        {190, 10, 10},     // 19 rows
        {200, 10, 20},     // 20 rows: twice the interval
        {999, 10, 50},
        {1999, 10, 100},
        {9999, 10, 500},
        {10000, 10, 0},    // 20 rows even at 50 intervals: none
        {100, 0, 0},       // no grid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        EXPECT_DOUBLE_EQ(SectionLabelSpacing(c.visible, c.interval), c.spacing);
    }
}

TEST_F(ProfileWindowTest, StationEditWritesTheHeightAndCancelWritesTheOldOneBack)
{
    MakeRoute({{0, 10}, {50, 20}, {100, 15}});
    DialogDriver d = Open();
    g_ProfileDlg->RepaintNow();
    g_ProfileDlg->CheckDlgButton(EDIT_MODE, BST_CHECKED);
    ::SendMessage(d.Handle(), WM_COMMAND, MAKEWPARAM(EDIT_MODE, BN_CLICKED), 0);
    ASSERT_EQ(g_ProfileEditFlags, PROFILE_EDIT_ON);
    const POINT p = g_ProfileDlg->View().ToScreen(50, 20);

    // 登録 keeps the height Enter applied; キャンセル and Escape put the old one back,
    // every decimal of it.
    enum class End { Register, Cancel, Escape };
    constexpr double FINE = 20.1234567891;
    struct Case {
        End end;
        double before, station;
    } const cases[] = {{End::Register, 20.0, 23.25}, {End::Cancel, 20.0, 20.0}, {End::Escape, 20.0, 20.0},
                       {End::Cancel, FINE, FINE}, {End::Escape, FINE, FINE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        int seen = 0;
        ui.OnModal(CVorikEDIT::IDD, [&](DialogDriver& e) {
            EXPECT_EQ(e.Text(1333), "NO2");
            EXPECT_EQ(g_StationListSel, 2);
            e.SetText(HEIGHT, "23.25");
            e.PressEnter();   // applied at once, the dialog stays
            EXPECT_FALSE(e.IsEnded());
            EXPECT_DOUBLE_EQ(g_RsnStations[2].profileHeight, 23.25);
            if (c.end == End::Escape) e.PressEscape();
            else e.Click(c.end == End::Cancel ? IDCANCEL : IDOK);
            EXPECT_TRUE(e.IsEnded());
            ++seen;
        });
        g_RsnStations[2].profileHeight = c.before;
        UserInputMouse(d.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, p.x + 3, p.y);
        UserInputMouse(d.Handle(), WM_LBUTTONUP, 0, p.x + 3, p.y);
        ui.Pump();
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(g_RsnStations[2].profileHeight, c.station);
        EXPECT_EQ(SectionHeight(2), c.station);
        EXPECT_EQ(g_ProfilePoints[2].groundHeight, c.station);
        EXPECT_EQ(g_StationListSel, 0);
    }
    g_RsnStations[2].profileHeight = 20.0;
    // Heights outside -100000..100000 are ignored.
    EXPECT_FALSE(ApplyProfileStationHeight(2, 100000.0));
    EXPECT_DOUBLE_EQ(g_RsnStations[2].profileHeight, 20.0);
}

TEST_F(ProfileWindowTest, StationStepsSkipStationsWithoutAHeightAndStopAtTheEnds)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> flags;   // stations 1..n
        int32_t current;
        int delta;
        int32_t expected;
    };
    const Case cases[] = {
        {"next, over one without a height", {1, 0, 1, 0, 0, 1}, 1, -1, 3},
        {"next, over two", {1, 0, 1, 0, 0, 1}, 3, -1, 6},
        {"past the last", {1, 0, 1, 0, 0, 1}, 6, -1, 6},
        {"previous to the first", {1, 0, 1, 0, 0, 1}, 3, 1, 1},
        {"a long step clamped", {1, 0, 1, 0, 0, 1}, 6, 5, 1},
        {"none before: stays", {0, 0, 1}, 3, 1, 3},
        {"none after: stays", {1, 0, 0}, 1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<int32_t>(c.flags.size());
        ASSERT_EQ(ResizeRsnArray(n + 2), 0);
        g_RsnStationCount = n;
        for (int32_t i = 1; i <= n; ++i) g_RsnStations[i].heightValid = c.flags[static_cast<size_t>(i - 1)];
        EXPECT_EQ(StepProfileStation(c.current, c.delta), c.expected);
    }
}

TEST_F(ProfileWindowTest, StationEditArrowsBrowseTheFlaggedStationsAndDropATypedValue)
{
    MakeRoute({{0, 10}, {50, 20}, {100, 15}, {150, 12}, {200, 18}});
    DialogDriver d = Open();
    g_RsnStations[3].heightValid = 0;   // no section height: not reached
    g_ProfileDlg->RepaintNow();
    g_ProfileDlg->CheckDlgButton(EDIT_MODE, BST_CHECKED);
    ::SendMessage(d.Handle(), WM_COMMAND, MAKEWPARAM(EDIT_MODE, BN_CLICKED), 0);
    const POINT p = g_ProfileDlg->View().ToScreen(50, 20);
    constexpr int STEP = 1785;
    int seen = 0;
    ui.OnModal(CVorikEDIT::IDD, [&](DialogDriver& e) {
        ClickUpDown(e, STEP, true);    // the upper arrow: the next station with a height
        EXPECT_EQ(e.Text(1333), "NO4");
        EXPECT_EQ(g_StationListSel, 4);
        e.SetText(HEIGHT, "99");      // typed without Enter, then dropped by the step
        ClickUpDown(e, STEP, false);
        EXPECT_EQ(e.Text(1333), "NO2");
        EXPECT_EQ(e.Text(HEIGHT), " 20.000");
        ClickUpDown(e, STEP, false);
        ClickUpDown(e, STEP, false);   // at the first station already
        EXPECT_EQ(e.Text(1333), "NO1");
        e.Click(IDCANCEL);
        ++seen;
    });
    UserInputMouse(d.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, p.x + 3, p.y);
    UserInputMouse(d.Handle(), WM_LBUTTONUP, 0, p.x + 3, p.y);
    ui.Pump();
    EXPECT_EQ(seen, 1);
    const double heights[] = {10, 20, 15, 12, 18};
    for (int32_t i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(g_RsnStations[i].profileHeight, heights[i - 1]) << i;
}

} // namespace
