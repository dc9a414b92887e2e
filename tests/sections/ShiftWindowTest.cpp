// The shift window driven headless: its start values, 計算2 through the typed
// shift and datum with the derived points painted, stepping and typed station
// numbers and the arrows beside them, and both saves through their file dialogs.

#include "sections/ShiftWindow.h"

#include "alignment/RouteFiles.h"
#include "app/DocumentFiles.h"
#include "modes/ToolWindows.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/testkit/UpDownDriver.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int SHIFT = 1426, DATUM = 1358, CALC = 1069, CALC_DOWN = 1070, SAVE = 1768, RANDOM = 1737, SECTION = 1334,
              SECTION_STEP = 1787;

class ShiftWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        std::copy(std::begin(ODN_DEFAULT_COLORS), std::end(ODN_DEFAULT_COLORS), g_OdnColors);
        FreeOdnBlocks();
        g_OdnCapacity = 8;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        g_OdnCount = g_OdnShownCount = 3;
        g_OdnSftCount = g_OdnSftExtra = 0;
        g_RndZMin = 95.25;
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= 3; ++i) {
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->chainage = 20.0 * (i - 1);
            s->groundHeight = 100.0;
            s->leftUnitX = 1.0;
            s->rightUnitX = -1.0;
            std::snprintf(s->name, sizeof s->name, "NO%d", i);
            s->leftCount = s->rightCount = 1;
            OdnRow(s, 1)->leftOffset = -10.0;
            OdnRow(s, 1)->leftHeight = 100.0;
            OdnRow(s, 1)->rightOffset = 10.0;
            OdnRow(s, 1)->rightHeight = 104.0;
        }
        g_OdnViewWidth = g_OdnViewHeight = 50.0;
    }
    void TearDown() override
    {
        if (g_OdnSftDlg) g_OdnSftDlg->DestroyWindow();
        g_OdnShownCount = 0;
        FreeOdnBlocks();
    }
    CODN_SFT* Open()
    {
        MakeToolWindow(DLG_SECTION_SHIFT, nullptr);
        ui.Pump();
        return static_cast<CODN_SFT*>(g_OdnSftDlg);
    }

    HeadlessUi ui;
};

TEST_F(ShiftWindowTest, LoweredLineFromTheTypedValuesIsDrawn)
{
    CODN_SFT* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    EXPECT_EQ(d.Text(SHIFT), "1.000");
    EXPECT_EQ(d.Text(DATUM), "95.250");
    EXPECT_EQ(g_OdnCurrent, 1);
    d.SetText(SHIFT, "2.5");
    d.PressEnter();
    d.SetText(DATUM, "");   // an empty text keeps the datum
    d.PressEnter();
    EXPECT_EQ(d.Text(SHIFT), " 2.500");
    EXPECT_DOUBLE_EQ(w->Datum(), 95.25);
    d.Click(CALC_DOWN);
    w->RepaintNow();
    ASSERT_EQ(g_OdnSftCount, 3);
    {
        COdnBlockLock lock(g_OdnSftBlockMem);
        stOdnSftStation* s = GetOdnSftRecord(lock.Block(), 3);
        EXPECT_DOUBLE_EQ(s->centreHeight, 97.5);
        EXPECT_DOUBLE_EQ(OdnSftRow(s, 1)->rightHeight, 101.5);
    }
    const auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    const POINT p = w->View().ToScreen(10.0, 101.5);
    EXPECT_EQ(ui.SurfacePixel(w->m_hWnd, p.x, p.y) & 0xFFFFFF, rgb(g_OdnColors[5]));
    EXPECT_NE(d.Caption().find("NO1"), std::string::npos);
}

// A centre without ground holds a placeholder 0: the view is laid about the
// ground joined across it (or the one side's first point), so the section
// 100 m up is in view, not far above it.
TEST_F(ShiftWindowTest, AStationWithoutGroundAtTheCentreIsInView)
{
    for (const bool bothSides : {true, false}) {
        SCOPED_TRACE(bothSides ? "points on both sides" : "points on the right only");
        {
            COdnBlockLock lock(g_OdnBlockMem);
            stOdnStation* s = GetOdnRecord(lock.Block(), 1);
            s->centreFlag = ODN_CENTRE_NO_GROUND;
            s->groundHeight = 0.0;
            s->leftCount = bothSides ? 1 : 0;
        }
        CODN_SFT* w = Open();
        ASSERT_NE(w, nullptr);
        w->RepaintNow();
        EXPECT_TRUE(w->View().Contains(w->View().ToScreen(10.0, 104.0)));
        w->DestroyWindow();
        ui.Pump();
    }
}

TEST_F(ShiftWindowTest, SteppingAndTypedStationsStayInRange)
{
    CODN_SFT* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    w->StepSection(1);   // would go below station 1
    EXPECT_EQ(g_OdnCurrent, 1);
    w->StepSection(-5);
    EXPECT_EQ(g_OdnCurrent, 3);
    const struct {
        const char* typed;
        int32_t shown;
    } cases[] = {{"2", 2}, {"0", 2}, {"4", 2}, {"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(SECTION, c.typed);
        d.PressEnter();
        EXPECT_EQ(g_OdnCurrent, c.shown);
        EXPECT_EQ(d.Text(SECTION), std::to_string(c.shown));
    }
    // The arrows beside the number: the lower one stops at station 1, the upper one at the last.
    const struct {
        bool up;
        int32_t shown;
    } steps[] = {{false, 1}, {true, 2}, {true, 3}, {true, 3}, {false, 2}};
    for (const auto& s : steps) {
        ClickUpDown(d, SECTION_STEP, s.up);
        EXPECT_EQ(g_OdnCurrent, s.shown);
        EXPECT_EQ(d.Text(SECTION), std::to_string(s.shown));
    }
}

TEST_F(ShiftWindowTest, SavesGoWhereTheDialogsSay)
{
    CODN_SFT* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    d.Click(CALC_DOWN);
    const TestTempDir tmp;
    const std::string& dir = tmp.Path();
    ui.NextFileDialog({dir + "/cut.ODN"});
    d.Click(SAVE);
    ui.NextFileDialog({dir + "/cut.RND"});
    d.Click(RANDOM);
    ui.NextFileDialogCancel();
    d.Click(RANDOM);
    for (const char* name : {"/cut.ODN", "/cut.JDN", "/cut.RND"})
        EXPECT_TRUE(std::filesystem::exists(dir + name)) << name;
    ASSERT_GE(ui.FileDialogs().size(), 2u);
    EXPECT_EQ(ui.FileDialogs()[0].defaultExt, "ODN");
}

// 計算 over a station whose centre has no ground with points on one side only
// tells the station and keeps the shifted sections already there.
TEST_F(ShiftWindowTest, ParallelLineRefusedAtACentreWithoutGroundIsTold)
{
    CODN_SFT* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    d.Click(CALC_DOWN);
    ASSERT_EQ(g_OdnSftCount, 3);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), 2);
        s->centreFlag = ODN_CENTRE_NO_GROUND;
        s->groundHeight = 0.0;
        s->leftCount = 0;
    }
    ui.ClearMessageBoxes();
    d.Click(CALC);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("NO2"), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    COdnBlockLock lock(g_OdnSftBlockMem);
    EXPECT_DOUBLE_EQ(GetOdnSftRecord(lock.Block(), 2)->centreHeight, 99.0);   // 計算2's, kept
}

// The lowered line of a station whose centre has no ground and points on one
// side only starts at its first point: nothing is drawn down to the
// placeholder at the centre.
TEST_F(ShiftWindowTest, LoweredLineDrawsNothingToACentreWithoutGround)
{
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        s->centreFlag = ODN_CENTRE_NO_GROUND;
        s->groundHeight = 0.0;
        s->leftCount = 0;
        OdnRow(s, 1)->rightHeight = 2.0;
    }
    CODN_SFT* w = Open();
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    d.SetText(DATUM, "-50");
    d.PressEnter();
    d.Click(CALC_DOWN);
    w->RepaintNow();
    ASSERT_EQ(g_OdnSftCount, 3);
    const auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    const uint32_t line = rgb(g_OdnColors[1]);
    // Along where a line from the lowered placeholder (0, -1) to the first point (10, 1) would run.
    int lit = 0;
    for (double t = 0.2; t <= 0.8; t += 0.05) {
        const POINT p = w->View().ToScreen(10.0 * t, -1.0 + 2.0 * t);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) lit += (ui.SurfacePixel(w->m_hWnd, p.x + dx, p.y + dy) & 0xFFFFFF) == line;
    }
    EXPECT_EQ(lit, 0);
    const POINT dot = w->View().ToScreen(10.0, 1.0);
    EXPECT_EQ(ui.SurfacePixel(w->m_hWnd, dot.x, dot.y) & 0xFFFFFF, rgb(g_OdnColors[5]));
}

} // namespace
