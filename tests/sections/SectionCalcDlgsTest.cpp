// The option dialogs of the section calculations, driven headless: enabled and
// hidden controls by method and caller, the interval edit, the two surface
// options excluding each other, the results of the buttons, and the width and
// ordering of the random-point sections and where their dialog opens.

#include "sections/SectionCalcDlgs.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "app/TerravaView.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "sections/LineProfile.h"
#include "sections/SectionState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int NORMAL = 1586, SAMPLED = 1567, PITCH = 1598, LINEAR = 1539, CURVE = 1284;
constexpr int CROSS_CALC = 1501, FOLLOW = 1076, PLAN_ONLY = 1133, START = 2177, QUICK = 2198;
// ORDER_BY_DISTANCE has the same number as FOLLOW; the two belong to different dialogs, and
// control ids need to be unique only within one.
constexpr int WIDTH = 1314, ORDER_BY_DISTANCE = 1076, CONNECT_ALL = 1090;

class SectionCalcDlgsTest : public ::testing::Test {
protected:
    // The dialogs write straight into these globals, so choices would carry over from test to
    // test. The interval of 10.0 is what refused input falls back to.
    void SetUp() override
    {
        RegisterTerravaResources();
        g_OdnSource = g_OdnInterpolation = g_JdnCrossCalc = g_OdnFollowSurface = g_OdnPlanOnly = 0;
        g_StationPitch[1] = 10.0;
    }
    // Runs dialog 2040 (contour variant with hide) with script; its result.
    INT_PTR RunOptions(const std::function<void(DialogDriver&)>& script, bool hide = false)
    {
        // The script is registered first because DoModal returns only when the dialog has ended.
        // Each script therefore has to close the dialog itself.
        ui.OnModal(CJodn_calc::IDD, script);
        CJodn_calc dlg;
        dlg.m_HideFlag = hide ? 1 : 0;
        return dlg.DoModal();
    }
    HeadlessUi ui;
};

TEST_F(SectionCalcDlgsTest, MethodDecidesWhatCanBeChanged)
{
    // Source 1 takes sections at an interval: PITCH is enabled and FOLLOW is not. Source 0 is the
    // reverse, except that with hide set the surface options stay disabled and invisible whatever
    // the method.
    const struct {
        bool hide;
        int32_t source;
        bool followAtOpen, followAfterNormal, visible;
    } cases[] = {
        {false, 1, false, true, true},
        {false, 0, true, true, true},
        {true, 1, false, false, false},   // contour sections: the surface options stay away
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hide " << c.hide << " source " << c.source);
        g_OdnSource = c.source;
        RunOptions(
            [&](DialogDriver& d) {
                EXPECT_EQ(d.IsEnabled(FOLLOW), c.followAtOpen);
                EXPECT_EQ(d.IsEnabled(PITCH), c.source == 1);
                EXPECT_EQ(d.Check(SAMPLED), c.source == 1 ? 1 : 0);
                for (int id : {FOLLOW, PLAN_ONLY, QUICK}) EXPECT_EQ(d.IsVisible(id), c.visible) << id;
                // The choice goes into the global at the click, without waiting for 開始, and the
                // interval controls are disabled in both variants.
                d.Click(NORMAL);
                EXPECT_EQ(g_OdnSource, 0);
                EXPECT_EQ(d.IsEnabled(FOLLOW), c.followAfterNormal);
                for (int id : {PITCH, LINEAR, CURVE}) EXPECT_FALSE(d.IsEnabled(id)) << id;
                d.Click(SAMPLED);
                EXPECT_EQ(g_OdnSource, 1);
                EXPECT_FALSE(d.IsEnabled(FOLLOW));
                d.PressEscape();
            },
            c.hide);
    }
}

TEST_F(SectionCalcDlgsTest, IntervalAboveZeroOnlyIsTaken)
{
    // Zero, negative numbers, text that is no number and an empty edit all leave the 10.0 in use.
    const struct {
        const char* typed;
        double kept;
    } cases[] = {{"12.5", 12.5}, {"0", 10.0}, {"-5", 10.0}, {"abc", 10.0}, {"", 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        g_StationPitch[1] = 10.0;
        g_OdnSource = 1;
        const INT_PTR result = RunOptions([&](DialogDriver& d) {
            d.SetText(PITCH, c.typed);
            // Leaving the edit is what takes the value, so the click on another control has to
            // come before the checks.
            d.Click(CURVE);   // the edit loses the focus
            EXPECT_DOUBLE_EQ(g_StationPitch[1], c.kept);
            // The edit is rewritten even after refused input: ten characters wide with three
            // decimals, showing the interval in use.
            EXPECT_EQ(d.Text(PITCH), c.kept == 10.0 ? "    10.000" : "    12.500");
            d.Click(IDCANCEL);
        });
        // キャンセル and Escape give 0 here and not IDCANCEL, which is the result of the quick-section
        // button.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g_OdnInterpolation, 1);   // キャンセル keeps what was changed
    }
}

TEST_F(SectionCalcDlgsTest, IntervalLeftAsShownKeepsItsValueAndTypedDecimalsStay)
{
    // The edit shows 12.3456789 as 12.346. Reading that text back would lose decimals, so
    // unchanged text must leave the interval alone, while 2.12345 typed in is kept in full
    // although only 2.123 can be shown.
    const struct {
        const char* typed;   // null: only passed through
        double interval;     // after 開始
    } cases[] = {{nullptr, 12.3456789}, {"2.12345", 2.12345}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "passed through");
        g_StationPitch[1] = 12.3456789;
        g_OdnSource = 1;
        RunOptions([&](DialogDriver& d) {
            d.SetText(PITCH, c.typed ? c.typed : d.Text(PITCH));
            d.Click(CURVE);   // the edit loses the focus
            d.Click(START);
        });
        // Compared exactly, since a tolerance could let a rounded value through.
        EXPECT_EQ(g_StationPitch[1], c.interval);
    }
}

TEST_F(SectionCalcDlgsTest, SurfaceOptionsExcludeEachOtherAndButtonsEndAsAsked)
{
    // Each option turns the other off; under 横断間隔指定 開始 clears both.
    EXPECT_EQ(RunOptions([](DialogDriver& d) {
                  d.SetCheck(FOLLOW, true);
                  d.SetCheck(PLAN_ONLY, true);
                  EXPECT_EQ(d.Check(FOLLOW), 0);
                  EXPECT_EQ(g_OdnFollowSurface, 0);
                  EXPECT_EQ(g_OdnPlanOnly, 1);
                  // Checked in the other direction too, which also leaves FOLLOW set for 開始 below.
                  d.SetCheck(FOLLOW, true);
                  EXPECT_EQ(d.Check(PLAN_ONLY), 0);
                  EXPECT_EQ(g_OdnPlanOnly, 0);
                  d.SetCheck(CROSS_CALC, true);
                  d.Click(START);
              }),
              IDOK);
    // The source is still 0 from SetUp, so 開始 keeps the surface option.
    EXPECT_EQ(g_OdnFollowSurface, 1);
    EXPECT_EQ(g_JdnCrossCalc, 1);

    // Now with sections at an interval. FOLLOW is still 1 from the run above and PLAN_ONLY is set
    // here, so both have something to clear.
    g_OdnSource = 1;
    g_OdnPlanOnly = 1;
    EXPECT_EQ(RunOptions([](DialogDriver& d) { d.Click(START); }), IDOK);
    EXPECT_EQ(g_OdnPlanOnly, 0);
    EXPECT_EQ(g_OdnFollowSurface, 0);

    // Callers tell the quick-section request from a plain cancel by this value: IDCANCEL against
    // 0.
    EXPECT_EQ(RunOptions([](DialogDriver& d) { d.Click(QUICK); }), IDCANCEL);
    EXPECT_EQ(RunOptions([](DialogDriver& d) { d.PressEscape(); }), 0);
    // Enter moves on instead of closing.
    EXPECT_EQ(RunOptions([](DialogDriver& d) {
                  d.PressEnter();
                  EXPECT_FALSE(d.IsEnded());
                  d.Click(IDCANCEL);
              }),
              0);
}

TEST_F(SectionCalcDlgsTest, RandomPointSettings)
{
    // With the flag at 0 the first opening replaces the width of 7.0 by the default 0.2. Later
    // rounds keep the settings, so the defaults are checked in the first round only.
    g_RndProfileDefaultsSet = 0;
    g_ExtractWidth = 7.0;
    const struct {
        const char* typed;
        double width;
    } cases[] = {{"0", 0.001}, {"-3", 0.001}, {"2000000", 999999.0}, {"1.5", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.OnModal(CQodnParan::IDD, [&](DialogDriver& d) {
            // The first two cases share the width 0.001; the leading 0 of the typed text singles
            // out the first.
            if (c.width == 0.001 && c.typed[0] == '0') {
                // The first opening gives the defaults.
                EXPECT_DOUBLE_EQ(std::stod(d.Text(WIDTH)), 0.2);
                EXPECT_EQ(d.Check(ORDER_BY_DISTANCE), 1);
                EXPECT_EQ(d.Check(CONNECT_ALL), 1);
                EXPECT_FALSE(d.IsEnabled(CONNECT_ALL));   // greyed, still checked
                d.SetCheck(ORDER_BY_DISTANCE, false);
                // Unchecking the order by distance switches to height and frees CONNECT_ALL, which
                // cannot be changed before that.
                EXPECT_EQ(g_RndProfileUseHeight, 1);
                EXPECT_TRUE(d.IsEnabled(CONNECT_ALL));
                d.SetCheck(CONNECT_ALL, false);
                EXPECT_EQ(g_RndProfileConnectAll, 0);
            }
            d.SetText(WIDTH, c.typed);
            // No Enter is pressed: OK itself has to take the text still waiting in the edit and
            // clamp it to 0.001..999999.
            d.Click(IDOK);
        });
        CQodnParan dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(g_ExtractWidth, c.width);
    }
    // Escape gives IDCANCEL in this dialog, unlike the 0 of the options dialog above.
    ui.OnModal(CQodnParan::IDD, [](DialogDriver& d) { d.PressEscape(); });
    CQodnParan dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Right edge at the cursor and centred on it; with the main view, the bottom
// edge on the view's bottom; a left edge off the screen moved to 10.
TEST_F(SectionCalcDlgsTest, RandomPointSettingsOpenAtTheCursor)
{
    // Sets the cursor before opening, because the dialog takes its place from it, and reads the
    // rectangle while the window still exists.
    auto placed = [&](int cursorX, int cursorY) {
        SetCursorPos(cursorX, cursorY);
        CRect rect;
        ui.OnModal(CQodnParan::IDD, [&](DialogDriver& d) {
            ::GetWindowRect(d.Handle(), &rect);
            d.PressEscape();
        });
        CQodnParan dlg;
        dlg.DoModal();
        return rect;
    };
    g_MainViewHwnd = nullptr;
    const CRect free = placed(700, 400);
    EXPECT_EQ(free.right, 700);
    EXPECT_EQ(free.top, 400 - free.Height() / 2);
    // With the right edge at 5 the left edge would be negative, so the dialog is moved to 10.
    EXPECT_EQ(placed(5, 400).left, 10);

    CWnd view;
    // The view runs from y = 200 over 400 pixels, so its bottom is at 600. The cursor at x = 700
    // lies outside it and still sets the right edge.
    view.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 200, 300, 400, nullptr, nullptr);
    g_MainViewHwnd = view.m_hWnd;
    const CRect onView = placed(700, 250);
    EXPECT_EQ(onView.right, 700);
    EXPECT_EQ(onView.bottom, 600);
    // Cleared before the window goes, so the global does not keep the handle of a destroyed
    // window.
    g_MainViewHwnd = nullptr;
    view.DestroyWindow();
}

} // namespace
