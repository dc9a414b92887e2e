// The mode holder of the main view: the list of modes with the one-shot rule,
// the bound and extra tool windows, the side-bar flags of the heat-map modes,
// the factory's numbers, and appending a point at a view pixel with the TIN
// height under it. Recording test modes stand in for the tools; headless.

#include "modes/ModeHolder.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/TestModes.h"
#include "ui/AlphaMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int TOOL = 11;       // a started tool
constexpr int OTHER = 12;      // a second tool, or a one-shot mode over the first
constexpr int HEAT_MAP = 65;

// Records the commands a main frame receives.
class CCommandSink : public CWnd {
public:
    // The low words of WM_COMMAND in order of arrival; the case loop empties the list before each
    // case, so a case sees its own commands alone.
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word is the command id; the high word carries the notification code and would
        // spoil comparisons with an ID_ constant.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// The members are public because the case lambdas reach them through a ModeHolderTest&, and a test
// class derived from the fixture may not use protected members through a reference to its base.
class ModeHolderTest : public ::testing::Test {
public:
    void SetUp() override
    {
        view = new CTerravaView;   // the main view owns the holder that CloseModelessWindows reaches
        ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        sink.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        // The sink's window takes the place of the main frame, so commands the holder sends there
        // end up in sink.commands.
        g_MainFrameHwnd = sink.m_hWnd;
    }
    void TearDown() override
    {
        // The handle is cleared before the sink's window goes, so nothing sent while the view is
        // being destroyed can aim at a dead window.
        g_MainFrameHwnd = nullptr;
        sink.DestroyWindow();
        view->DestroyWindow();
    }
    CEventModeParent& Modes() { return view->m_Modes; }
    // Returns the address of the global slot and not the window, because StartMode takes the slot.
    // The tests then read the same slot: null after a close, not null while the window stays open.
    CWnd** Open(int dialog)
    {
        MakeToolWindow(dialog, nullptr);
        return ToolWindowSlot(dialog);
    }

    // Declared first so that it is built before the application object, the sink and the test
    // windows, and destroyed after them.
    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CTerravaView* view = nullptr;
    CCommandSink sink;
    ScopedTestMode<TOOL> tool;
    ScopedTestMode<OTHER> other;
    ScopedTestMode<HEAT_MAP> heatMap;
    ScopedTestToolWindow<&g_ContDlg> bound{DLG_CONTOUR};
    ScopedTestToolWindow<&g_RndListDlg> extra{DLG_RND_LIST};
};

TEST_F(ModeHolderTest, EdgeCasesOfTheModeList)
{
    // One scenario: act drives the holder, check looks at the state it leaves. The cases share one
    // fixture object, so the loop below has to clean up between them.
    struct Case {
        const char* name;
        std::function<void(ModeHolderTest&)> act;
        std::function<void(ModeHolderTest&)> check;
    };
    const Case cases[] = {
        {"empty list: the default mode takes the button-up, timers go nowhere",
         [](ModeHolderTest& t) {
             // Zeroed first, so the -1 found afterwards can only come from the button-up, or from
             // the timer that must do nothing.
             g_RedrawFlags = 0;
             t.Modes().OnTimer(7);
             t.Modes().OnLButtonUp(0, {5, 5});
         },
         [](ModeHolderTest& t) {
             EXPECT_EQ(g_RedrawFlags, -1);
             EXPECT_EQ(t.Modes().FrontModeId(), 0);
             EXPECT_EQ(t.Modes().OnSetCursor(nullptr, HTCLIENT, WM_MOUSEMOVE), 0);
         }},
        {"removing an absent id hides the prompt, closes the bound window, activates the current mode",
         [](ModeHolderTest& t) {
             t.Modes().StartMode(TOOL, t.Open(DLG_CONTOUR), true);
             ShowAlphaMessage("prompt");
             // OTHER was never started. The call still runs the common clean-up, and the running
             // tool gets a second activation: one from StartMode, one from here, which makes the
             // count of 2 below.
             t.Modes().RemoveMode(OTHER);
         },
         [](ModeHolderTest& t) {
             EXPECT_EQ(g_AlphaMessageShown, 0);
             EXPECT_EQ(g_ContDlg, nullptr);
             EXPECT_EQ(CountLogged("11 activate"), 2);
             EXPECT_EQ(t.Modes().FrontModeId(), TOOL);
         }},
        {"a refused one-shot push changes nothing",
         [](ModeHolderTest& t) {
             t.Modes().StartMode(TOOL, t.Open(DLG_CONTOUR), true);
             ShowAlphaMessage("prompt");
             // Both pushes are refused for different reasons: TOOL is already running, and 63 is a
             // number for which the factory makes no object.
             EXPECT_FALSE(t.Modes().PushOneShotMode(TOOL));
             EXPECT_FALSE(t.Modes().PushOneShotMode(63));
         },
         [](ModeHolderTest& t) {
             EXPECT_EQ(g_AlphaMessageShown, 1);
             EXPECT_NE(g_ContDlg, nullptr);
             EXPECT_EQ(CountLogged("11 activate"), 1);
             EXPECT_EQ(t.Modes().FrontModeId(), TOOL);
         }},
        {"a one-shot mode goes after its button-up and the tool beneath is activated again",
         [](ModeHolderTest& t) {
             t.Modes().StartMode(TOOL, nullptr, true);
             ASSERT_TRUE(t.Modes().PushOneShotMode(OTHER));
             // The move reaches the one-shot mode and does not end it; the first button-up does.
             // The second button-up then finds the tool beneath in front, which gives the final
             // "11 up".
             t.Modes().OnMouseMove(MK_LBUTTON, {5, 5});
             t.Modes().OnLButtonUp(0, {5, 5});
             t.Modes().OnLButtonUp(0, {6, 6});
         },
         [](ModeHolderTest& t) {
             // The order matters: the one-shot mode is ended, the tool beneath is activated, and
             // only then is the one-shot object deleted, so it still exists while its own
             // button-up handler returns.
             EXPECT_EQ(TestModeLog(), (std::vector<std::string>{"11 activate", "12 activate", "12 move", "12 up",
                                                                "12 end", "11 activate", "12 deleted", "11 up"}));
             EXPECT_EQ(t.Modes().FrontModeId(), TOOL);
         }},
        {"a one-shot mode over no tool leaves the list empty",
         [](ModeHolderTest& t) {
             ASSERT_TRUE(t.Modes().PushOneShotMode(OTHER));
             t.Modes().OnLButtonUp(0, {5, 5});
         },
         [](ModeHolderTest& t) {
             EXPECT_EQ(t.Modes().FrontModeId(), 0);
             EXPECT_EQ(CountLogged("12 deleted"), 1);
         }},
        {"starting 63 or 72 ends every mode; false only without a window when exclusive",
         [](ModeHolderTest& t) {
             t.Modes().StartMode(TOOL, nullptr, true);
             // Exclusive and without a window gives false, yet TOOL has been ended by then. The
             // next start with 72 is not exclusive and gives true, and it ends TOOL as well, hence
             // two "11 end" entries.
             EXPECT_FALSE(t.Modes().StartMode(63, nullptr, true));
             t.Modes().StartMode(TOOL, nullptr, true);
             EXPECT_TRUE(t.Modes().StartMode(72, nullptr, false));
             EXPECT_FALSE(t.Modes().StartMode(0, nullptr, true));
             EXPECT_TRUE(t.Modes().StartMode(72, t.Open(DLG_CONTOUR), true));
         },
         [](ModeHolderTest& t) {
             EXPECT_EQ(t.Modes().FrontModeId(), 0);
             EXPECT_EQ(CountLogged("11 end"), 2);
             EXPECT_NE(g_ContDlg, nullptr);   // tied as asked
         }},
        {"a reset keeps the extra windows; CloseModelessWindows closes them",
         [](ModeHolderTest& t) {
             // The list window comes with a start that is not exclusive, the contour window with
             // an exclusive one. ResetModes closes just the second; the first waits for
             // CloseModelessWindows.
             t.Modes().StartMode(TOOL, t.Open(DLG_RND_LIST), false);
             t.Modes().StartMode(OTHER, t.Open(DLG_CONTOUR), true);
             t.Modes().ResetModes();
             EXPECT_NE(g_RndListDlg, nullptr);
             EXPECT_EQ(g_ContDlg, nullptr);
             CloseModelessWindows();
         },
         [](ModeHolderTest&) { EXPECT_EQ(g_RndListDlg, nullptr); }},
        {"a heat-map mode leaves only the as-built bar until it is removed",
         [](ModeHolderTest& t) {
             t.Modes().StartMode(HEAT_MAP, nullptr, true);
             // Compared straight after the start with no message loop in between, so the command
             // has to reach the frame before StartMode returns. The whole vector is compared, so a
             // second command would fail too.
             EXPECT_EQ(t.sink.commands, std::vector<UINT>{ID_SHOW_AS_BUILT_BAR});
             for (int f = 0; f < MODE_BAR_FLAGS; ++f) EXPECT_EQ(t.Modes().m_BarEnabled[f], f == BAR_FLAG_AS_BUILT) << f;
             t.Modes().RemoveMode(HEAT_MAP);
         },
         [](ModeHolderTest& t) {
             for (int f = 0; f < MODE_BAR_FLAGS; ++f) EXPECT_EQ(t.Modes().m_BarEnabled[f], 1) << f;
         }},
        {"the focus of a running tool's window changes nothing; of another it starts the tool",
         [](ModeHolderTest& t) {
             t.Modes().StartMode(TOOL, nullptr, true);
             // TOOL already runs, so the call returns false, does not activate it again and does
             // not tie the window passed to it. That is why CloseModelessWindows leaves the window
             // open two steps later.
             EXPECT_FALSE(RestartModeOnFocus(TOOL, t.Open(DLG_RND_LIST)));
             EXPECT_EQ(CountLogged("11 activate"), 1);
             CloseModelessWindows();
             EXPECT_NE(g_RndListDlg, nullptr);   // never tied
             // OTHER is not running, so this starts it in place of TOOL and ties the window; the
             // check then sees CloseModelessWindows close it.
             EXPECT_TRUE(RestartModeOnFocus(OTHER, &g_RndListDlg));
         },
         [](ModeHolderTest& t) {
             EXPECT_EQ(t.Modes().FrontModeId(), OTHER);
             EXPECT_EQ(CountLogged("11 end"), 1);
             CloseModelessWindows();
             EXPECT_EQ(g_RndListDlg, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModeLog().clear();
        sink.commands.clear();
        c.act(*this);
        c.check(*this);
        // Modes go first, then the tied windows. The loop after them destroys windows a case
        // opened without tying them, which neither call would close.
        Modes().ResetModes();
        CloseModelessWindows();
        for (CWnd** slot : {&g_ContDlg, &g_RndListDlg})
            if (*slot) (*slot)->DestroyWindow();
    }
}

TEST_F(ModeHolderTest, DisabledWindowsStayOpenButAreUnbound)
{
    CWnd** window = Open(DLG_CONTOUR);
    (*window)->EnableWindow(FALSE);
    // Starting ties the window to the tool. Removing the tool would normally close it, but a
    // disabled window, as under a modal dialog, is skipped and its tie is dropped.
    Modes().StartMode(TOOL, window, true);
    Modes().RemoveMode(TOOL);
    EXPECT_NE(g_ContDlg, nullptr);
    // Enabled again so that the reset has no other reason to spare it: if the tie still existed,
    // ResetModes would close the window now.
    g_ContDlg->EnableWindow(TRUE);
    Modes().ResetModes();                 // no longer bound: stays open
    EXPECT_NE(g_ContDlg, nullptr);
}

TEST(ModeFactory, MakesExactlyTheNumbersOfTheTable)
{
    // named says whether ModeClassName gives a text, made whether an object can be had.
    // IsModeAvailable and MakeModeObject must agree with made for each number.
    struct Case {
        int id;
        bool named;
        bool made;
    };
    const Case cases[] = {{0, false, false},  {-1, false, false}, {63, false, false}, {72, false, false},
                          {1, true, true},    {5, true, true},    {35, true, true},   {36, true, true},
                          {59, true, true},   {64, true, true},   {11, true, true},   {18, true, true},   {71, true, true},   {66, true, true},   {62, true, true},   {51, true, true},   {19, true, true},   {22, true, true}};
    HeadlessUi ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A number without a class gives an empty string, not a null pointer, so the first
        // character can be read directly.
        EXPECT_EQ(*ModeClassName(c.id) != '\0', c.named);
        EXPECT_EQ(IsModeAvailable(c.id), c.made);
        CEventModeBase* mode = MakeModeObject(c.id);
        EXPECT_EQ(mode != nullptr, c.made);
        // The caller owns the object. For the numbers that make none this deletes a null pointer,
        // which C++ allows.
        delete mode;
    }
    HideAlphaMessage();   // mode 64 showed its prompt
}

class AppendPointTest : public ::testing::Test {
protected:
    // The square (0,0)-(100,100) in two triangles, heights 10 + X + Y; a view of
    // 800 x 600 pixels at 2 pixels a metre centred on (50, 50).
    void SetUp() override
    {
        FreeDocumentArrays();
        // The capacities are set before InitDocumentData, which sets the arrays up for them. 60 is
        // kept small so that the growth test can reach the limit with few points.
        g_RndCapacity = 60;
        g_TriLineCapacity = 16;
        InitDocumentData();
        const double xy[][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        // Points count from 1, so point k takes row k - 1. Point 3 at (100, 100) gets the height
        // 10 + 100 + 100 = 210.
        for (int32_t k = 1; k <= 4; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = xy[k - 1][0];
            g_RndPoints[k].Y = xy[k - 1][1];
            g_RndPoints[k].Z = 10 + xy[k - 1][0] + xy[k - 1][1];
        }
        g_RndCount = 4;
        WriteRndEndRecord(g_RndPoints, 4);
        // Each line holds its two end points and the third point of the triangle on either side,
        // TRI_NO_SIDE where the square ends. Only the diagonal 3-1 has two triangles, with the
        // points 4 and 2.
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
        // Cancels a failure still pending when a test stopped early, so it cannot hit an
        // allocation of the next test.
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
        StagePosition position;
        double centreX, centreY;
        double X, Y, Z;
    };
    // X runs up the screen and Y to the right: X = centreX + (300 - y) / 2 and Y = centreY + (x -
    // 400) / 2. Pixel (420, 280) gives X = 50 + 10 = 60 and Y = 50 + 10 = 60, so Z = 10 + 60 + 60
    // = 130. Outside the TIN the height is 0.
    const Case cases[] = {
        {"inside the TIN", 420, 280, StagePosition::AtPixel, 50, 50, 60, 60, 130},
        {"outside the TIN", 10, 10, StagePosition::AtPixel, 50, 50, 195, -145, 0},
        {"a click at the pixel (0, 0) gets its height", 0, 0, StagePosition::AtPixel, -100, 250, 50, 50, 110},
        {"the caller sets the position: no height", 0, 0, StagePosition::CallerSets, -100, 250, 50, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewCenterX = c.centreX;
        g_ViewCenterY = c.centreY;
        // Left-over values in the edit point must not get into the appended record; both fields
        // are expected to be 0 there.
        g_EditPoint.state = 0x13;
        g_EditPoint.clipCode = 7;
        // The new record is g_RndCount + 1 = 5. As the count stays 4, each case writes record 5
        // again, with the end record behind it at 6.
        ASSERT_EQ(AppendPointAtScreenPos(c.x, c.y, c.position), 5);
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
    // With the allocation refused the result is 0, and capacity and end record are as before. The
    // same call then succeeds, returns 11 + 1 = 12 and leaves room for 60 + 10,000 records.
    EXPECT_EQ(AppendPointAtScreenPos(0, 0), 0);
    EXPECT_EQ(g_RndCapacity, 60);
    EXPECT_EQ(g_RndPoints[12].clipCode, RND_END_MARK);
    EXPECT_EQ(AppendPointAtScreenPos(0, 0), 12);
    EXPECT_EQ(g_RndCapacity, 10060);
}

} // namespace
