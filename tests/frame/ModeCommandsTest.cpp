// The frame's mode and tool-window commands on the demo site: each command
// starts its tool (mode and window) and ends it on the second choice, with the
// check mark following; the quick section ends itself while it does not own the
// edit state; the heat-map modes bring the as-built bar. Recording modes and popup windows stand in for the tools.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "app/EditState.h"
#include "frame/TraceKeys.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/user/UiHost.h"
#include "sections/SectionState.h"
#include "tests/support/TestModes.h"
#include "tests/support/Utf8.h"

namespace {

// Every mode and window of the commands as test stand-ins.
struct TestTools {
    ScopedTestMode<MODE_CALC_CONTOUR> m10;
    ScopedTestMode<MODE_RND_EDIT> m11;
    ScopedTestMode<MODE_RND_MOUSE> m12;
    ScopedTestMode<MODE_RND_2P> m13;
    ScopedTestMode<MODE_RND_OFFSET> m14;
    ScopedTestMode<MODE_RND_4P> m15;
    ScopedTestMode<MODE_RND_PARALLEL> m16;
    ScopedTestMode<MODE_RND_ON_OFF> m17;
    ScopedTestMode<MODE_RND_MASS_CHANGE> m18;
    ScopedTestMode<MODE_TRACE_RASTER> m19;
    ScopedTestMode<MODE_RND_LIST> m20;
    ScopedTestMode<MODE_QUICK_ODN> m21;
    ScopedTestMode<MODE_VEC_CREATE> m22;
    ScopedTestMode<MODE_TEXT_FLG> m43;
    ScopedTestMode<MODE_WATER_SIMULATE> m44;
    ScopedTestMode<MODE_TURN_TUNNEL> m52;
    ScopedTestMode<MODE_SOLAR_PANEL> m62;
    ScopedTestMode<MODE_HMAP_LIST> m65;
    ScopedTestMode<MODE_IP_BASE_P> m66;
    ScopedTestMode<MODE_HABA_GYAKU> m71;
    ScopedTestToolWindow<&g_RasVecDlg> w1{DLG_RASTER_TRACE};
    ScopedTestToolWindow<&g_RndListDlg> w2{DLG_RND_LIST};
    ScopedTestToolWindow<&g_QuickOdnDlg> w3{DLG_QUICK_SECTION};
    ScopedTestToolWindow<&g_QodnParan2Dlg> w4{DLG_EXTRACTION_WIDTH};
    ScopedTestToolWindow<&g_VecCreateDlg> w5{DLG_VECTOR_CREATE};
    ScopedTestToolWindow<&g_ContDlg> w6{DLG_CONTOUR};
    ScopedTestToolWindow<&g_TextFlagDlg> w7{DLG_TEXT_FLAG};
    ScopedTestToolWindow<&g_WaterSimDlg> w8{DLG_WATER_SIM};
    ScopedTestToolWindow<&g_TunnelDlg> w9{DLG_TUNNEL};
    ScopedTestToolWindow<&g_SolarPanelDlg> w10{DLG_SOLAR_PANEL};
    ScopedTestToolWindow<&g_MainPointList> w11{DLG_MAIN_POINT_LIST};
    ScopedTestToolWindow<&g_ReverseStakeDlg> w12{DLG_REVERSE_STAKE};
    ScopedTestToolWindow<&g_OdnSftDlg> w13{DLG_SECTION_SHIFT};
};

std::string g_TraceKeysTaken;

class ModeCommandsTest : public ProgramTest {
protected:
    bool Runs(int mode) { return g_MainView->m_Modes.HasMode(mode); }
    CmdUIState State(UINT id) { return ui.QueryCmdUI(g_MainFrame, id); }
};

} // namespace

TEST_F(ModeCommandsTest, EachToolStartsAndEndsWithItsCheckMark)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_TIN_CALC);
    ASSERT_GE(g_TriLineCount, 3);
    TestTools tools;
    TestModeHooks()[MODE_QUICK_ODN] = [](const std::string& event) {   // the quick section owns the edit state
        if (event == "activate") g_EditOp = 32;
        if (event == "end") g_EditOp = 0;
    };
    struct Case {
        UINT id;
        int mode;
        CWnd** window;   // null: no window
    };
    const Case cases[] = {
        {ID_POINT_EDIT, MODE_RND_EDIT, nullptr},           {ID_POINT_ADD_MOUSE, MODE_RND_MOUSE, nullptr},
        {ID_POINT_ADD_TWO_POINTS, MODE_RND_2P, nullptr},   {ID_POINT_ADD_OFFSET, MODE_RND_OFFSET, nullptr},
        {ID_POINT_ADD_FOUR_POINTS, MODE_RND_4P, nullptr},  {ID_POINT_ADD_PARALLEL, MODE_RND_PARALLEL, nullptr},
        {ID_POINT_VALIDITY, MODE_RND_ON_OFF, nullptr},     {ID_POINT_BATCH_EDIT, MODE_RND_MASS_CHANGE, nullptr},
        {ID_POINT_LIST, MODE_RND_LIST, &g_RndListDlg},     {ID_QUICK_SECTION, MODE_QUICK_ODN, &g_QuickOdnDlg},
        {ID_CONTOUR_TOOL, MODE_CALC_CONTOUR, &g_ContDlg},  {ID_TEXT_FLAGS, MODE_TEXT_FLG, &g_TextFlagDlg},
        {ID_WATER_SIMULATION, MODE_WATER_SIMULATE, &g_WaterSimDlg},
        {ID_SOLAR_PANEL, MODE_SOLAR_PANEL, &g_SolarPanelDlg},
        {ID_TUNNEL, MODE_TURN_TUNNEL, &g_TunnelDlg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CmdUIState before = State(c.id);
        EXPECT_TRUE(before.enabled);
        EXPECT_EQ(before.checked, 0);
        Command(c.id);
        EXPECT_TRUE(Runs(c.mode));
        if (c.window) EXPECT_NE(*c.window, nullptr);
        EXPECT_EQ(State(c.id).checked, 1);
        EXPECT_TRUE(Runs(c.mode));   // the update pass left it running
        Command(c.id);
        EXPECT_FALSE(Runs(c.mode));
        if (c.id == ID_TUNNEL) {
            // Ending the tunnel mode leaves its window, which still counts as on.
            EXPECT_EQ(State(c.id).checked, 1);
            g_TunnelDlg->DestroyWindow();
        }
        if (c.window) EXPECT_EQ(*c.window, nullptr);
        EXPECT_EQ(State(c.id).checked, 0);
    }

    // Disabled entries never show a check mark.
    Command(ID_POINT_EDIT);
    g_RndValid = 0;
    EXPECT_FALSE(State(ID_POINT_EDIT).enabled);
    EXPECT_EQ(State(ID_POINT_EDIT).checked, 0);
    EXPECT_TRUE(State(ID_POINT_ADD_MOUSE).enabled);
    g_RndValid = -1;
    Command(ID_POINT_EDIT);

    // Raster tracing needs a main background image; vector creation is always there.
    EXPECT_FALSE(State(ID_RASTER_TRACE).enabled);
    EXPECT_EQ(State(ID_RASTER_TRACE).checked, 0);
    EXPECT_TRUE(State(ID_VECTOR_CREATE).enabled);
    EXPECT_EQ(State(ID_VECTOR_CREATE).checked, 0);

    // 主要点一覧: a second choice closes the window.
    Command(ID_MAIN_POINT_LIST);
    EXPECT_TRUE(Runs(MODE_IP_BASE_P));
    ASSERT_NE(g_MainPointList, nullptr);
    Command(ID_MAIN_POINT_LIST);
    EXPECT_EQ(g_MainPointList, nullptr);

    // 逆幅杭計算: enabled with two IPs and two stations; starts in the plan view.
    EXPECT_FALSE(State(ID_REVERSE_STAKES).enabled);
    g_IpCount = g_RsnStationCount = 2;
    EXPECT_TRUE(State(ID_REVERSE_STAKES).enabled);
    g_View3D = 1;
    Command(ID_REVERSE_STAKES);
    EXPECT_EQ(g_View3D, 0);
    EXPECT_TRUE(Runs(MODE_HABA_GYAKU));
    Command(ID_REVERSE_STAKES);
    EXPECT_FALSE(Runs(MODE_HABA_GYAKU));
    EXPECT_EQ(g_ReverseStakeDlg, nullptr);
    g_IpCount = g_RsnStationCount = 0;

    // 横断シフト: with section data; a window without a mode.
    EXPECT_FALSE(State(ID_SECTION_SHIFT).enabled);
    g_SectionsComputed = 1;
    Command(ID_SECTION_SHIFT);
    EXPECT_NE(g_OdnSftDlg, nullptr);
    EXPECT_EQ(State(ID_SECTION_SHIFT).checked, 1);
    Command(ID_SECTION_SHIFT);
    EXPECT_EQ(g_OdnSftDlg, nullptr);
    EXPECT_EQ(State(ID_SECTION_SHIFT).checked, 0);
    g_SectionsComputed = 0;
}

TEST_F(ModeCommandsTest, QuickSectionRunsOnlyWhileItOwnsTheEditState)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    TestTools tools;
    // Without a TIN the extraction-width window opens beside the section window.
    Command(ID_QUICK_SECTION);
    EXPECT_TRUE(Runs(MODE_QUICK_ODN));
    EXPECT_NE(g_QodnParan2Dlg, nullptr);

    struct Case {
        const char* name;
        int32_t editOp;
        bool stays;
        int32_t clickCountAfter;
    };
    const Case cases[] = {
        {"its own state", 32, true, 2},
        {"the cable-sag tool's state", 0x100000, false, 2},
        {"no state", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Runs(MODE_QUICK_ODN)) Command(ID_QUICK_SECTION);
        g_EditOp = c.editOp;
        g_QdnClickCount = 2;
        const CmdUIState state = State(ID_QUICK_SECTION);
        EXPECT_EQ(Runs(MODE_QUICK_ODN), c.stays);
        EXPECT_EQ(state.checked, c.stays ? 1 : 0);
        EXPECT_EQ(g_QdnClickCount, c.clickCountAfter);
    }

    // Three points or fewer: disabled, and a running quick section ends.
    Command(ID_QUICK_SECTION);
    ASSERT_TRUE(Runs(MODE_QUICK_ODN));
    const int32_t points = g_RndCount;
    g_RndCount = 3;
    EXPECT_FALSE(State(ID_QUICK_SECTION).enabled);
    EXPECT_FALSE(Runs(MODE_QUICK_ODN));
    g_RndCount = points;
    g_EditOp = 0;
}

TEST_F(ModeCommandsTest, HeatMapModesShowTheAsBuiltBar)
{
    ASSERT_TRUE(Start());
    TestTools tools;
    g_MainView->m_Modes.StartMode(MODE_HMAP_LIST, nullptr, true);
    EXPECT_EQ(g_MainFrame->m_CurrentSideBar, SIDE_BAR_AS_BUILT);
    EXPECT_EQ(g_MainView->m_Modes.m_BarEnabled[0], 0);
    g_MainView->m_Modes.ResetModes();
    EXPECT_EQ(g_MainView->m_Modes.m_BarEnabled[0], 1);
}

TEST_F(ModeCommandsTest, EditKeysReachTheRasterTracingWindowOnlyWhileItIsOpen)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ScopedTestMode<MODE_TRACE_RASTER> mode;
    ScopedTestToolWindow<&g_RasVecDlg> window{DLG_RASTER_TRACE};
    const TraceKeyHandler before = SetTraceKeyHandler(nullptr);
    const int32_t points = g_RndCount, modified = g_DataModified;
    struct Case {
        const char* name;
        bool open;
        bool registered;
        const char* taken;   // the keys the window received, in order
    };
    const Case cases[] = {
        {"no window", false, true, ""},
        {"window open", true, true, "$#.-"},
        {"window open, nothing registered", true, false, ""},
        {"window closed again", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open != (g_RasVecDlg != nullptr))   // disabled in menus: the command arrives another way
            g_MainFrame->OnCmdMsg(ID_RASTER_TRACE, CN_COMMAND, nullptr, nullptr);
        ASSERT_EQ(g_RasVecDlg != nullptr, c.open);
        SetTraceKeyHandler(c.registered ? [](char key) { g_TraceKeysTaken += key; } : TraceKeyHandler{});
        g_TraceKeysTaken.clear();
        for (UINT id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) Command(id);
        EXPECT_EQ(g_TraceKeysTaken, c.taken);
        // The same commands from the keyboard, pressed in the plan view: the
        // usual keys, then their older alternates; keys with other modifiers
        // run nothing.
        struct Key {
            int modifier;
            int vk;
        };
        const Key keys[] = {{VK_CONTROL, 'Z'},    {VK_CONTROL, 'X'},   {VK_CONTROL, 'C'},
                            {VK_CONTROL, 'V'},    {VK_MENU, VK_BACK},  {VK_SHIFT, VK_DELETE},
                            {VK_CONTROL, VK_INSERT}, {VK_SHIFT, VK_INSERT}, {VK_SHIFT, 'Z'},
                            {VK_MENU, 'C'},       {0, 'V'}};
        g_TraceKeysTaken.clear();
        for (const Key& k : keys) {
            if (k.modifier) ui.SetKeyDown(k.modifier, true);
            UserInputKey(g_MainFrame->GetActiveView()->m_hWnd, k.modifier == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN, k.vk);
            UserInputKey(g_MainFrame->GetActiveView()->m_hWnd, k.modifier == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, k.vk);
            if (k.modifier) ui.SetKeyDown(k.modifier, false);
            ui.Pump();
        }
        EXPECT_EQ(g_TraceKeysTaken, std::string(c.taken) + c.taken);
        // Nothing else happens: no message, no change to the data or the modes.
        EXPECT_TRUE(ui.MessageBoxes().empty());
        EXPECT_EQ(g_RndCount, points);
        EXPECT_EQ(g_DataModified, modified);
        EXPECT_EQ(Runs(MODE_TRACE_RASTER), c.open);
    }
    SetTraceKeyHandler(before);
}
