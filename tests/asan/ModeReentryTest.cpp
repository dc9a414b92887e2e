// Modes that end themselves, or start others, from inside any of their
// handlers, and one-shot modes that start a mode: the holder and the modes are
// compiled with AddressSanitizer, and every recording mode touches itself again
// after its hook ran, so a mode freed too early stops the test. Each ended mode
// is deleted exactly once, after the event that ended it has returned.

#include "app/EditState.h"
#include "app/TerravaView.h"
#include "frame/CommandPatterns.h"
#include "frame/MainFrm.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/PlanView.h"
#include "tests/support/TestModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr int TOOL = 11, OTHER = 12, THIRD = 13;

// A bound window that ends the tool when it is destroyed, as tool windows do.
class CEndingWindow : public CWnd {
public:
    void PostNcDestroy() override
    {
        if (g_ContDlg == this) g_ContDlg = nullptr;
        EndOwnMode(TOOL);
        delete this;
    }
};

class ModeReentryTest : public ::testing::Test {
public:
    void SetUp() override
    {
        view = new CTerravaView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        TestModeHooks().clear();
        view->DestroyWindow();
    }
    CEventModeParent& Modes() { return view->m_Modes; }

    // Delivers the event that a recording mode logs under this name.
    void Deliver(const std::string& event)
    {
        CEventModeParent& m = Modes();
        if (event == "down") m.OnLButtonDown(MK_LBUTTON, {5, 5});
        else if (event == "up") m.OnLButtonUp(0, {5, 5});
        else if (event == "move") m.OnMouseMove(MK_LBUTTON, {6, 6});
        else if (event == "dblclk") m.OnLButtonDblClk(0, {5, 5});
        else if (event == "rdblclk") m.OnRButtonDblClk(0, {5, 5});
        else if (event == "key") m.OnKeyDown(VK_DELETE, 1, 0);
        else if (event == "timer") m.OnTimer(333);
        else if (event == "cursor") m.OnSetCursor(view, HTCLIENT, WM_MOUSEMOVE);
        else if (event == "drawback") m.DrawBackBuffer();
        else if (event == "overlay") m.DrawOverlay(nullptr);
        else if (event == "update") m.UpdateCommandUI();
        else if (event == "activate") m.ReactivateMode(TOOL);
    }

    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CTerravaView* view = nullptr;
    ScopedTestMode<TOOL> tool;
    ScopedTestMode<OTHER> other;
    ScopedTestMode<THIRD> third;
};

TEST_F(ModeReentryTest, AModeEndsItselfInAnyHandler)
{
    const char* events[] = {"down",     "up",      "move",   "dblclk", "rdblclk", "key",
                            "timer",    "cursor",  "drawback", "overlay", "update", "activate"};
    struct Action {
        const char* name;
        std::function<void(ModeReentryTest&)> run;
        int frontAfter;
    };
    const Action actions[] = {
        {"ends its own mode", [](ModeReentryTest&) { EndOwnMode(TOOL); }, 0},
        {"ends every mode", [](ModeReentryTest& t) { t.Modes().ResetModes(); }, 0},
        {"starts another mode", [](ModeReentryTest& t) { t.Modes().StartMode(OTHER, nullptr, true); }, OTHER},
        {"sends its command to the frame", [](ModeReentryTest&) { ToggleViewMode(TOOL); }, 0},
        {"closes its window", [](ModeReentryTest&) { g_ContDlg->DestroyWindow(); }, 0},
        {"runs a modal loop in which it ends",
         [](ModeReentryTest& t) {
             TestModeHooks()[TOOL] = [](const std::string& e) {
                 if (e == "rdblclk") EndOwnMode(TOOL);
             };
             t.Deliver("rdblclk");
         },
         0},
    };
    for (const char* event : events) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(event) + ": " + a.name);
            if (std::string(a.name) == "runs a modal loop in which it ends" && std::string(event) == "rdblclk") continue;
            auto* window = new CEndingWindow;
            window->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
            g_ContDlg = window;
            Modes().StartMode(TOOL, &g_ContDlg, true);
            TestModeLog().clear();
            bool done = false;
            TestModeHooks()[TOOL] = [&, event](const std::string& e) {
                if (e != event || done) return;
                done = true;
                a.run(*this);
            };
            Deliver(event);
            TestModeHooks().erase(TOOL);
            EXPECT_TRUE(done);
            EXPECT_EQ(Modes().FrontModeId(), a.frontAfter);
            EXPECT_EQ(CountLogged("11 end"), 1);
            EXPECT_EQ(CountLogged("11 deleted"), 1);
            ASSERT_FALSE(TestModeLog().empty());
            // Deleted only once the event was over: nothing of it follows.
            const auto deleted = std::find(TestModeLog().begin(), TestModeLog().end(), "11 deleted");
            for (auto it = deleted + 1; it != TestModeLog().end(); ++it) EXPECT_NE(it->rfind("11 ", 0), 0u) << *it;
            Modes().ResetModes();
            if (g_ContDlg) g_ContDlg->DestroyWindow();
        }
    }
}

TEST_F(ModeReentryTest, AOneShotModeStartsOrPushesAMode)
{
    struct Case {
        const char* name;
        std::function<void(ModeReentryTest&)> onUp;
        int frontAfter;
        bool toolEnded;
    };
    const Case cases[] = {
        {"starts a mode: every mode ends, the new one stays",
         [](ModeReentryTest& t) { t.Modes().StartMode(THIRD, nullptr, true); }, THIRD, true},
        {"pushes another one-shot: it goes, the new one stays in front",
         [](ModeReentryTest& t) { t.Modes().PushOneShotMode(THIRD); }, THIRD, false},
        {"ends itself: the tool beneath comes back once", [](ModeReentryTest&) { EndOwnMode(OTHER); }, TOOL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modes().StartMode(TOOL, nullptr, true);
        ASSERT_TRUE(Modes().PushOneShotMode(OTHER));
        TestModeLog().clear();
        TestModeHooks()[OTHER] = [&](const std::string& e) {
            if (e == "up") c.onUp(*this);
        };
        Modes().OnLButtonUp(0, {5, 5});
        TestModeHooks().erase(OTHER);
        EXPECT_EQ(Modes().FrontModeId(), c.frontAfter);
        EXPECT_EQ(CountLogged("12 end"), 1);
        EXPECT_EQ(CountLogged("12 deleted"), 1);
        EXPECT_EQ(CountLogged("11 deleted"), c.toolEnded ? 1 : 0);
        EXPECT_LE(CountLogged("11 activate"), 1);
        Modes().ResetModes();
    }
}

// The main frame as far as the two-point tool needs it: its command toggles the tool.
class CTwoPointFrame : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LOWORD(wParam) == 2349) ToggleViewMode(MODE_RND_2P);
        return TRUE;
    }
};

// The real two-point tool ends itself through the frame's command from inside
// its own button-up (Shift: no dialog), and is deleted after that event.
TEST(RealModeReentry, TheTwoPointToolEndsItselfThroughTheFrameCommand)
{
    HeadlessUi ui;
    CWinApp app{"Terrava"};
    ResetDocumentArrays(100, 100);
    LoadTestPoints({{1, 1, 0, "A"}, {3, 3, 0, "B"}});
    LoadPlanView(100, 100, 10, 2, 2);   // (X, Y) at (50 + 10 (Y - 2), 50 - 10 (X - 2))
    auto* view = new CTerravaView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CTwoPointFrame frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    g_MainFrameHwnd = frame.m_hWnd;
    view->m_Modes.StartMode(MODE_RND_2P, nullptr, true);
    for (const CPoint at : {CPoint(40, 60), CPoint(60, 40)}) {
        view->m_Modes.OnLButtonDown(MK_LBUTTON, at);
        view->m_Modes.OnLButtonUp(MK_SHIFT, at);
    }
    EXPECT_FALSE(view->m_Modes.HasMode(MODE_RND_2P));
    EXPECT_EQ(g_EditOp, 0);
    g_MainFrameHwnd = nullptr;
    frame.DestroyWindow();
    view->DestroyWindow();
    FreeDocumentArrays();
    g_RndCount = 0;
}

} // namespace
