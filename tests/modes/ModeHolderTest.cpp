// The mode holder of the main view (starting, pushing, removing and resetting
// modes, the bound and extra tool windows) and appending a point at a view
// pixel with the TIN height under it. Headless.

#include "modes/ModeHolder.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/AppendPoint.h"
#include "modes/EditPoint.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ModeHolder, KeepsTheCurrentModeInFrontAndRefusesWhatItCannotMake)
{
    HeadlessUi ui;
    CEventModeParent modes;
    EXPECT_EQ(modes.FrontModeId(), 0);
    EXPECT_TRUE(modes.StartMode(MODE_SAMPLE, nullptr, false));
    EXPECT_EQ(modes.FrontModeId(), MODE_SAMPLE);
    EXPECT_TRUE(modes.PushOneShotMode(MODE_TRI_CALC));
    EXPECT_FALSE(modes.PushOneShotMode(MODE_TRI_CALC));   // already in the list
    EXPECT_EQ(modes.FrontModeId(), MODE_TRI_CALC);
    EXPECT_TRUE(modes.HasMode(MODE_SAMPLE));
    modes.RemoveMode(MODE_TRI_CALC);
    EXPECT_EQ(modes.FrontModeId(), MODE_SAMPLE);
    EXPECT_TRUE(modes.PushOneShotMode(MODE_TRI_CALC));
    modes.MouseMove(0, {5, 5});                           // other events leave a one-shot mode
    EXPECT_EQ(modes.FrontModeId(), MODE_TRI_CALC);
    modes.LButtonUp(0, {5, 5});                           // its button-up ends it
    EXPECT_EQ(modes.FrontModeId(), MODE_SAMPLE);
    modes.LButtonUp(0, {5, 5});
    EXPECT_EQ(modes.FrontModeId(), MODE_SAMPLE);
    EXPECT_FALSE(modes.StartMode(63, nullptr, true));     // no such mode: all modes end
    EXPECT_EQ(modes.FrontModeId(), 0);
    EXPECT_FALSE(modes.HasMode(MODE_SAMPLE));
}

TEST(ModeHolder, ClosesTheBoundWindowWithTheModesAndTheExtraWindowsOnlyOnRequest)
{
    HeadlessUi ui;
    CWinApp app("Terrava");
    auto* view = new CTerravaView;   // the main view owns the holder that CloseModelessWindows reaches
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    auto makeWindow = [] {
        auto* w = new CWnd;
        w->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        return w;
    };
    CWnd* bound = makeWindow();
    CWnd* extra = makeWindow();
    CWnd* disabled = makeWindow();
    const HWND boundHwnd = bound->m_hWnd, extraHwnd = extra->m_hWnd, disabledHwnd = disabled->m_hWnd;
    CEventModeParent& modes = view->m_Modes;

    modes.StartMode(MODE_SAMPLE, &extra, false);
    modes.StartMode(MODE_SAMPLE, &bound, true);   // the extra window survives the reset inside
    EXPECT_TRUE(IsWindow(extraHwnd));
    modes.ResetModes();
    EXPECT_FALSE(IsWindow(boundHwnd));
    EXPECT_TRUE(IsWindow(extraHwnd));

    disabled->EnableWindow(FALSE);
    modes.StartMode(MODE_SAMPLE, &disabled, true);
    modes.RemoveMode(MODE_SAMPLE);
    EXPECT_TRUE(IsWindow(disabledHwnd));          // disabled: left open, but no longer bound
    disabled->EnableWindow(TRUE);
    modes.ResetModes();
    EXPECT_TRUE(IsWindow(disabledHwnd));

    CloseModelessWindows();
    EXPECT_FALSE(IsWindow(extraHwnd));
    disabled->DestroyWindow();
    view->DestroyWindow();
    delete bound;
    delete extra;
    delete disabled;
}

class AppendPointTest : public ::testing::Test {
protected:
    // The square (0,0)-(100,100) in two triangles, heights 10 + X + Y; a view of
    // 800 x 600 pixels at 2 pixels a metre centred on (50, 50).
    void SetUp() override
    {
        FreeDocumentArrays();
        g_RndCapacity = 60;
        g_TriLineCapacity = 16;
        InitDocumentData();
        const double xy[][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        for (int32_t k = 1; k <= 4; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = xy[k - 1][0];
            g_RndPoints[k].Y = xy[k - 1][1];
            g_RndPoints[k].Z = 10 + xy[k - 1][0] + xy[k - 1][1];
        }
        g_RndCount = 4;
        WriteRndEndRecord(g_RndPoints, 4);
        const stTriLine lines[] = {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 4, TRI_NO_SIDE, 1, 0},
                                   {4, 1, TRI_NO_SIDE, 3, 0}, {3, 1, 4, 2, 0}};
        std::copy(std::begin(lines), std::end(lines), g_TriLines + 1);
        g_TriLineCount = 5;
        g_ViewWidth = 800;
        g_ViewHeight = 600;
        g_ViewScale = 2;
        g_ViewCenterX = g_ViewCenterY = 50;
        g_EditPoint = stRndPoint{};
    }
    void TearDown() override
    {
        FailNextGlobalAllocations(0);
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
    }
};

TEST_F(AppendPointTest, StagesThePointUnderThePixelWithTheTinHeight)
{
    struct Case {
        const char* name;
        int x, y;
        double X, Y, Z;
    };
    const Case cases[] = {
        {"inside the TIN", 420, 280, 60, 60, 130},
        {"outside the TIN", 10, 10, 195, -145, 0},
        {"the pixel (0, 0): no height looked up", 0, 0, 200, -150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_EditPoint.state = 0x13;
        g_EditPoint.clipCode = 7;
        ASSERT_EQ(AppendPointAtScreenPos(c.x, c.y), 5);
        const stRndPoint& p = g_RndPoints[5];
        EXPECT_DOUBLE_EQ(p.X, c.X);
        EXPECT_DOUBLE_EQ(p.Y, c.Y);
        EXPECT_NEAR(p.Z, c.Z, 1e-9);
        EXPECT_EQ(p.state, 0);
        EXPECT_EQ(p.clipCode, 0);
        EXPECT_EQ(g_RndPoints[6].clipCode, RND_END_MARK);
        EXPECT_EQ(g_RndCount, 4);   // the caller counts it
    }
}

TEST_F(AppendPointTest, GrowsTheArrayOrRefusesWhenItCannotGrow)
{
    g_RndCount = 11;   // 60 - 11 = 49 records free: the array grows by 10,000
    WriteRndEndRecord(g_RndPoints, 11);
    FailNextGlobalAllocations(1);
    EXPECT_EQ(AppendPointAtScreenPos(0, 0), 0);
    EXPECT_EQ(g_RndCapacity, 60);
    EXPECT_EQ(g_RndPoints[12].clipCode, RND_END_MARK);
    EXPECT_EQ(AppendPointAtScreenPos(0, 0), 12);
    EXPECT_EQ(g_RndCapacity, 10060);
}

} // namespace
