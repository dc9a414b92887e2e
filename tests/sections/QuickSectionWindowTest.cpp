// The quick-section window driven headless: the grid it opens with for long and
// short lines, a tilted-plane profile drawn where the plane lies, browsing the
// stored sections (clamped, typed numbers only within range, the arrows), the
// view buttons' tips, closing, and the
// extraction-width window's limits and keys.

#include "sections/QuickSectionWindow.h"

#include "modes/ToolWindows.h"
#include "platform/fs/FileStream.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/testkit/UpDownDriver.h"
#include "resources/ProgramResources.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/QuickSections.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/DrawnText.h"
#include "tests/support/NearZeroValues.h"
#include "tests/support/ShownTip.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int SECTION = 1334, SECTION_STEP = 1787, WIDTH = 1314;

// Linear in x and y, so interpolation within any triangle of the jittered TIN gives this height
// exactly, whatever the triangulation. At (5, 12) it is 100 + 0.25 - 0.24 = 100.01.
double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

class QuickSectionWindowTest : public ::testing::Test {
protected:
    // These are program globals that outlive a test. Zero counts keep a section left by an earlier
    // test from showing up in the next window.
    void SetUp() override
    {
        RegisterTerravaResources();
        std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
        g_QdnBrowse = 0;
        g_QdnSection.right.count = g_QdnSection.left.count = 0;
    }
    // Tests that close their window leave the pointer null, hence the checks. The windows go
    // before the section count and path they browse by are cleared.
    void TearDown() override
    {
        if (g_QuickOdnDlg) g_QuickOdnDlg->DestroyWindow();
        if (g_QodnParan2Dlg) g_QodnParan2Dlg->DestroyWindow();
        g_QdnCount = 0;
        g_QdnBrowse = 0;
        g_QdnTempPath[0] = '\0';
    }
    // Puts a straight two-point section into the shared record: entries are 1-based, and the
    // height rises 2 m over the length, so 20 m means 10 %. Plan coordinates are not touched;
    // tests that read them from the header or the file must set them after this call. The left
    // side is a copy of the right.
    static void Line(double length)
    {
        stQdnSection& r = g_QdnSection;
        r.right.count = 2;
        r.left.count = 2;
        r.right.distance[1] = 0.0;
        r.right.distance[2] = length;
        r.right.height[1] = 10.0;
        r.right.height[2] = 12.0;
        r.left = r.right;
    }
    // Goes through the tool window factory and then handles the queued messages. The cast holds
    // because g_QuickOdnDlg belongs to this kind of window; it is null if creation failed, so
    // callers assert first.
    CQuickOdnDlg* Open()
    {
        MakeToolWindow(DLG_QUICK_SECTION, nullptr);
        ui.Pump();
        return static_cast<CQuickOdnDlg*>(g_QuickOdnDlg);
    }

    HeadlessUi ui;
    TestTempDir dir;
};

TEST_F(QuickSectionWindowTest, OpensWithAGridToTheLineLengthAndTipsOnTheViewButtons)
{
    // The interval follows the line length: 12000 m opens with 1000, 1500 m with 100 and 400 m
    // with 10.
    const struct {
        double length, grid;
    } cases[] = {{12000, 1000}, {1500, 100}, {400, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Line(c.length);
        CQuickOdnDlg* w = Open();
        ASSERT_NE(w, nullptr);
        EXPECT_DOUBLE_EQ(w->GridInterval(), c.grid);
        EXPECT_EQ(ShownTip(w->m_Tips, ::GetDlgItem(w->m_hWnd, 1025)), "全体表示");
        EXPECT_EQ(ShownTip(w->m_Tips, ::GetDlgItem(w->m_hWnd, 1100)), "範囲指定拡大");
        // The grid is chosen at opening, so each length needs a new window.
        w->DestroyWindow();
        EXPECT_EQ(g_QuickOdnDlg, nullptr);
    }
}

TEST_F(QuickSectionWindowTest, TiltedPlaneProfileIsDrawnOnThePlane)
{
    LoadTestTin(JitteredGrid(10, 10, 10.0, 1.0, 7, Plane));
    // Plan line from (5, 12) to (85, 70), well inside the grid, so it crosses many triangles.
    CalcTinProfile(5.0, 12.0, 85.0, 70.0, PROFILE_SEGMENT_MODE, 1);
    // More than the two ends are needed, or the points on the TIN edges would go unchecked.
    ASSERT_GT(QdnPointCount(), 3);
    CQuickOdnDlg* w = Open();
    ASSERT_NE(w, nullptr);
    ::SendMessage(w->m_hWnd, WM_TIMER, QDN_REFRESH_TIMER, 0);
    w->RepaintNow();
    // A COLORREF keeps red in the low byte, the surface pixel in the high one: 0x0000FF becomes
    // 0xFF0000.
    const auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    // The line spans 80 in x and 58 in y, about 98.81 m.
    const double length = std::hypot(80.0, 58.0);
    for (double f : {0.2, 0.45, 0.7}) {
        SCOPED_TRACE(f);
        const double d = f * length;
        // The fraction f gives both the distance along the line and the plan point. For f = 0.2
        // that is 19.76 m and (21, 23.6), where the plane lies at 100.578.
        const POINT p = w->View().ToScreen(d, Plane(5.0 + f * 80.0, 12.0 + f * 58.0));
        bool onLine = false;
        // Rounding to pixels may put the line one pixel off the computed point, so the 3 by 3
        // block around it is searched.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                onLine = onLine || (ui.SurfacePixel(w->m_hWnd, p.x + dx, p.y + dy) & 0xFFFFFF) == rgb(g_OdnColors[1]);
        EXPECT_TRUE(onLine);
    }
}

TEST_F(QuickSectionWindowTest, HeaderShowsNoGradientOrDirectionForEndsOnOnePlanPoint)
{
    // With the end at x = 20 the 2 m rise gives 10 %. With both ends on one plan point the stored
    // distance is still 20, yet D reads 0.000: the header measures between plan coordinates, and
    // dashes stand where a division by that zero length would be.
    const struct {
        double eX;
        const char* line;
    } cases[] = {{20, "D= 20.000m P= 10.000% Rot= 0.0000"}, {0, "D= 0.000m P= ---% Rot= ---"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eX);
        Line(20);
        stQdnSection& r = g_QdnSection;
        r.right.x[1] = r.right.y[1] = r.right.y[2] = 0.0;
        r.right.x[2] = c.eX;
        r.left = r.right;
        CQuickOdnDlg* w = Open();
        ASSERT_NE(w, nullptr);
        // The log has to exist before the repaint whose text it is to catch.
        ScopedTextLog log;
        w->RepaintNow();
        EXPECT_EQ(LastDrawnTextStarting("D= "), c.line);
        w->DestroyWindow();
    }
}

// The start of the line a hair from zero: coordinates and height that print
// as zero read without a minus in the header.
TEST_F(QuickSectionWindowTest, HeaderShowsNoMinusZero)
{
    for (const stNearZeroValue& c : NEAR_ZERO_VALUES) {
        SCOPED_TRACE(c.value);
        Line(20);
        stQdnSection& r = g_QdnSection;
        // One value serves X, Y and Z, so a single expected text covers the three. Plain "%.3f"
        // formatting would turn -0.0001 into "-0.000".
        r.right.x[1] = r.right.y[1] = r.right.height[1] = c.value;
        r.right.x[2] = 20.0;
        r.right.y[2] = 0.0;
        r.left = r.right;
        CQuickOdnDlg* w = Open();
        ASSERT_NE(w, nullptr);
        ScopedTextLog log;
        w->RepaintNow();
        const std::string v = c.threeDecimals;
        EXPECT_EQ(LastDrawnTextStarting("S ["), "S [ X= " + v + " Y= " + v + " Z= " + v + " ]");
        w->DestroyWindow();
    }
}

TEST_F(QuickSectionWindowTest, BrowsesTheStoredSectionsWithinRange)
{
    std::snprintf(g_QdnTempPath, sizeof g_QdnTempPath, "%s", dir.File("kez$6.tmp").c_str());
    FILE* fp = kfopen(g_QdnTempPath, "wb");
    ASSERT_NE(fp, nullptr);
    // Page n gets an end x of 100 n and the name NO.n, so later checks can tell which page was
    // loaded.
    for (int32_t n = 1; n <= 3; ++n) {
        Line(10.0 * n);
        g_QdnSection.number = n;
        std::snprintf(g_QdnSection.name, sizeof g_QdnSection.name, "NO.%d", n);
        g_QdnSection.right.x[2] = 100.0 * n;
        ASSERT_TRUE(WriteQdnPageSparse(fp, n, g_QdnSection));
    }
    std::fclose(fp);
    g_QdnCount = 3;
    // The record still holds page 3 from writing; without its points the browser has to load from
    // the file.
    g_QdnSection.right.count = 0;
    ShowQuickSectionsBrowser();
    ui.Pump();
    auto* w = static_cast<CQuickOdnDlg*>(g_QuickOdnDlg);
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    EXPECT_TRUE(w->Browsing());
    EXPECT_EQ(w->Section(), 1);
    // Browsing counts as a line with both ends given; closing the window sets the count back to 0.
    EXPECT_EQ(g_QdnClickCount, 2);
    EXPECT_TRUE(d.IsVisible(SECTION));
    EXPECT_FALSE(d.IsVisible(WIDTH));
    // A negative step goes forward. From 1, -5 would reach 6 and stops at 3; from 3, +5 would
    // reach -2 and stops at 1.
    w->StepSection(-5);
    EXPECT_EQ(w->Section(), 3);
    EXPECT_DOUBLE_EQ(g_LineEnds[1].X, 300.0);
    w->RepaintNow();
    EXPECT_NE(d.Caption().find("NO.3"), std::string::npos);
    w->StepSection(5);
    EXPECT_EQ(w->Section(), 1);
    // Typed numbers are refused rather than clamped: 0 and 4 lie outside 1..3 and leave section 2
    // in place.
    const struct {
        const char* typed;
        int32_t shown;
    } cases[] = {{"2", 2}, {"0", 2}, {"4", 2}, {"3", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(SECTION, c.typed);
        d.PressEnter();
        EXPECT_EQ(w->Section(), c.shown);
        EXPECT_EQ(g_QdnSection.number, c.shown);
    }
    // The arrows beside the number load the next or the previous section, within range.
    EXPECT_TRUE(d.IsVisible(SECTION_STEP));
    // Starts from section 3, where the typed cases ended: up stays at 3, then down gives 2, 1 and
    // again 1.
    const struct {
        bool up;
        int32_t shown;
    } steps[] = {{true, 3}, {false, 2}, {false, 1}, {false, 1}};
    for (const auto& s : steps) {
        ClickUpDown(d, SECTION_STEP, s.up);
        EXPECT_EQ(w->Section(), s.shown);
        EXPECT_EQ(g_QdnSection.number, s.shown);
        EXPECT_EQ(std::atoi(d.Text(SECTION).c_str()), s.shown);
    }
    d.Close();
    ui.Pump();
    EXPECT_EQ(g_QuickOdnDlg, nullptr);
    EXPECT_EQ(g_QdnClickCount, 0);
}

TEST_F(QuickSectionWindowTest, ExtractionWidthIsClampedAndEscapeClosesTheWindow)
{
    // With the flag at 0 the opening replaces the width, so the 5.0 set below must not survive.
    g_RndProfileDefaultsSet = 0;
    g_ExtractWidth = 5.0;
    MakeToolWindow(DLG_EXTRACTION_WIDTH, nullptr);
    ui.Pump();
    ASSERT_NE(g_QodnParan2Dlg, nullptr);
    DialogDriver d(ui, g_QodnParan2Dlg->m_hWnd);
    EXPECT_DOUBLE_EQ(g_ExtractWidth, 0.2);   // the first use gives the defaults
    // Widths are clamped to 0.001..999999, not refused, and Enter applies them at once.
    const struct {
        const char* typed;
        double width;
    } cases[] = {{"0", 0.001}, {"-3", 0.001}, {"2000000", 999999.0}, {"1.25", 1.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(WIDTH, c.typed);
        d.PressEnter();
        EXPECT_DOUBLE_EQ(g_ExtractWidth, c.width);
    }
    d.PressEscape();
    ui.Pump();
    EXPECT_EQ(g_QodnParan2Dlg, nullptr);
    EXPECT_DOUBLE_EQ(g_ExtractWidth, 1.25);
}

} // namespace
