// The view and display commands of the frame on the demo site: zoom, the
// rectangle zoom over another mode, plan and 3D view with tilt and side view,
// the layer switches with their Shift variants, the command bars, undo and
// redo with the step name as hover help, and the bottom bar's drop-down menus.
// Headless.

#include "tests/frame/ProgramFixture.h"

#include "alignment/IpPoints.h"
#include "app/UndoHistory.h"
#include "contour/ContourState.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "render/Scene.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"
#include "tests/support/TestModes.h"
#include "tests/support/Utf8.h"

#include <cmath>

namespace {

class ViewCommandsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
    }
    void TearDown() override
    {
        ui.SetKeyDown(VK_SHIFT, false);
        SetSystemMetricForTesting(SM_CXICON, -1);
        ProgramTest::TearDown();
    }
    CmdUIState State(UINT id) { return ui.QueryCmdUI(app.m_pMainWnd, id); }
    CEventModeParent& Modes() { return g_MainView->m_Modes; }
    std::string TopBarHelp(int id)
    {
        for (const stBarHelpText& e : g_MainFrame->m_wndTopBar.m_HelpTable)
            if (e.nID == id) return Cp932ToUtf8(e.text.GetString());
        return "<none>";
    }
    // A command from the bottom bar's drop-down menu of layer button.
    void DropDownCommand(int button, UINT id)
    {
        g_MainFrame->m_wndUnderBar.m_nDropDownID = button;
        Command(id);
    }
};

} // namespace

TEST_F(ViewCommandsTest, ZoomStepsAndTheRectangleZoomOverAnotherMode)
{
    const double scale = g_ViewScale;
    Command(ID_VIEW_ZOOM_IN);
    EXPECT_DOUBLE_EQ(g_ViewScale, scale * 1.2);
    Command(ID_VIEW_ZOOM_OUT);
    EXPECT_NEAR(g_ViewScale, scale, scale * 1e-12);

    // Alone: the first press starts the rectangle zoom, the second leaves no mode.
    Command(ID_VIEW_ZOOM_RECT);
    EXPECT_EQ(Modes().FrontModeId(), MODE_RECT_ZOOM);
    EXPECT_EQ(State(ID_VIEW_ZOOM_RECT).checked, 1);
    Command(ID_VIEW_ZOOM_RECT);
    EXPECT_EQ(Modes().FrontModeId(), 0);
    EXPECT_EQ(State(ID_VIEW_ZOOM_RECT).checked, 0);

    // Over another mode: one rectangle, then that mode goes on.
    ScopedTestMode<MODE_RND_EDIT> edit;
    ASSERT_TRUE(Modes().StartMode(MODE_RND_EDIT, nullptr, false));
    Command(ID_VIEW_ZOOM_RECT);
    EXPECT_EQ(Modes().FrontModeId(), MODE_RECT_ZOOM);
    EXPECT_TRUE(Modes().HasMode(MODE_RND_EDIT));
    Modes().OnLButtonDown(MK_LBUTTON, CPoint(20, 20));
    Modes().OnMouseMove(MK_LBUTTON, CPoint(80, 60));
    Modes().OnLButtonUp(0, CPoint(80, 60));
    ui.Pump();
    EXPECT_EQ(Modes().FrontModeId(), MODE_RND_EDIT);
    EXPECT_FALSE(Modes().HasMode(MODE_RECT_ZOOM));
}

TEST_F(ViewCommandsTest, PlanAnd3DSwitchNeedsDataWithElevations)
{
    // Points that are not valid and nothing else: only a drawing with
    // elevations offers the 3D view and its reset.
    ASSERT_GT(g_RndCount, 0);
    const int32_t valid = g_RndValid;
    g_RndValid = 0;
    g_RsnStationCount = g_OtherRsnStationCount = 0;
    g_MeshElevValid = 0;
    for (int32_t has3D : {0, 1}) {
        SCOPED_TRACE(has3D);
        g_DxfHas3D = has3D;
        EXPECT_EQ(State(ID_VIEW_3D).enabled, has3D == 1);
        EXPECT_EQ(State(ID_VIEW_3D_RESET).enabled, has3D == 1);
    }
    // The selection shape's lock wins over the drawing.
    g_MainFrame->m_PlanLock = 1;
    EXPECT_FALSE(State(ID_VIEW_3D).enabled);
    g_MainFrame->m_PlanLock = 0;
    g_DxfHas3D = 0;
    g_RndValid = valid;
}

TEST_F(ViewCommandsTest, PlanAnd3DViewTiltAndSideView)
{
    // Entering 3D: a flat tilt becomes the start tilt, any other stays.
    for (double tilt : {0.0, -0.5}) {
        SCOPED_TRACE(tilt);
        g_View3D = 0;
        g_ViewElevation = tilt;
        Command(ID_VIEW_3D);
        EXPECT_EQ(g_View3D, 1);
        EXPECT_EQ(State(ID_VIEW_3D).checked, 1);
        EXPECT_DOUBLE_EQ(g_ViewElevation, tilt == 0.0 ? -0.2 : tilt);
    }

    // Turning and tilting work in 3D only.
    const double azimuth = g_ViewAzimuth, tilt = g_ViewElevation;
    EXPECT_TRUE(State(ID_VIEW_ROTATE_RIGHT).enabled);
    Command(ID_VIEW_ROTATE_RIGHT);
    Command(ID_VIEW_TILT_UP);
    EXPECT_NEAR(g_ViewAzimuth, azimuth + g_RotateStep, 1e-12);
    EXPECT_NEAR(g_ViewElevation, tilt + 0.0872665, 1e-12);

    // Side view on, then off: the tilt goes back to the start tilt.
    Command(ID_VIEW_SIDE);
    EXPECT_EQ(g_SideView, 1);
    EXPECT_EQ(State(ID_VIEW_SIDE).checked, 1);
    g_ViewElevation = -1.0;
    Command(ID_VIEW_SIDE);
    EXPECT_EQ(g_SideView, 0);
    EXPECT_DOUBLE_EQ(g_ViewElevation, -0.2);

    // In plan the side view drops at once, and turning is off.
    Command(ID_VIEW_SIDE);
    ASSERT_EQ(g_SideView, 1);
    Command(ID_VIEW_3D);
    EXPECT_EQ(g_View3D, 0);
    EXPECT_EQ(State(ID_VIEW_SIDE).checked, 0);
    EXPECT_EQ(g_SideView, 0);
    EXPECT_FALSE(State(ID_VIEW_ROTATE_LEFT).enabled);
    EXPECT_FALSE(State(ID_VIEW_TILT_DOWN).enabled);

    // The selection shape's lock forbids the switch.
    g_MainFrame->m_PlanLock = 1;
    EXPECT_FALSE(State(ID_VIEW_3D).enabled);
    g_MainFrame->m_PlanLock = 0;

    // A fixed rotation centre: the hover help names it, and entering 3D goes there.
    g_RotCenterMode = ROT_CENTER_FIXED;
    // A centre picked a hair below zero reads as zero, without a minus.
    g_RotCenterSaved[0] = -0.0004;
    g_RotCenterSaved[1] = 500000.0004;
    g_RotCenterSaved[2] = -0.0002;
    State(ID_VIEW_ROTATION_CENTRE);
    EXPECT_EQ(TopBarHelp(ID_VIEW_ROTATION_CENTRE), U8(u8"3D中心座標 [ X:0.000 ] [ Y:500000.000 ] [ Z:0.000 ]"));
    g_RotCenterSaved[0] = 100.0;
    g_RotCenterSaved[1] = 200.5;
    g_RotCenterSaved[2] = 12.25;
    State(ID_VIEW_ROTATION_CENTRE);
    EXPECT_EQ(TopBarHelp(ID_VIEW_ROTATION_CENTRE), U8(u8"3D中心座標 [ X:100.000 ] [ Y:200.500 ] [ Z:12.250 ]"));
    Command(ID_VIEW_3D);
    EXPECT_DOUBLE_EQ(g_ViewCenterX, 100.0);
    EXPECT_DOUBLE_EQ(g_ViewCenterY, 200.5);
    EXPECT_DOUBLE_EQ(g_ViewCenterZ, 12.25);
    // Pressing the command again gives the centre up.
    Command(ID_VIEW_ROTATION_CENTRE);
    EXPECT_EQ(g_RotCenterMode, 0);
    EXPECT_EQ(State(ID_VIEW_ROTATION_CENTRE).checked, 0);
    EXPECT_EQ(TopBarHelp(ID_VIEW_ROTATION_CENTRE), U8(u8"3D回転中心を指定"));
    // With no centre it starts picking one, in 3D.
    g_View3D = 0;
    Command(ID_VIEW_ROTATION_CENTRE);
    EXPECT_EQ(Modes().FrontModeId(), MODE_FIX_ROTATION);
    EXPECT_EQ(g_View3D, 1);
    Command(ID_VIEW_ROTATION_CENTRE);
    EXPECT_EQ(Modes().FrontModeId(), 0);
}

TEST_F(ViewCommandsTest, PointAndNameSwitchesWithShift)
{
    // Shift with the points shown cycles the dot size and keeps them shown.
    g_RndDotSize = 1;
    g_ShowRnd = -1;
    ui.SetKeyDown(VK_SHIFT, true);
    for (int expected : {2, 3, 0, 1}) {
        Command(ID_VIEW_POINTS);
        EXPECT_EQ(g_RndDotSize, expected);
        EXPECT_NE(g_ShowRnd, 0);
    }
    ui.SetKeyDown(VK_SHIFT, false);
    Command(ID_VIEW_POINTS);
    EXPECT_EQ(g_ShowRnd, 0);
    EXPECT_EQ(State(ID_VIEW_POINTS).checked, 0);
    // Hidden, Shift only shows them.
    ui.SetKeyDown(VK_SHIFT, true);
    Command(ID_VIEW_POINTS);
    EXPECT_NE(g_ShowRnd, 0);
    EXPECT_EQ(g_RndDotSize, 1);

    // Names: Shift moves the labels while they stay on.
    g_ShowPointNames = 0;
    Command(ID_VIEW_POINT_NAMES);
    EXPECT_NE(g_ShowPointNames, 0);
    const int32_t side = g_ShiftLabelToggle;
    Command(ID_VIEW_POINT_NAMES);
    EXPECT_NE(g_ShowPointNames, 0);
    EXPECT_EQ(g_ShiftLabelToggle, 1 - side);
    ui.SetKeyDown(VK_SHIFT, false);
    Command(ID_VIEW_POINT_NAMES);
    EXPECT_EQ(g_ShowPointNames, 0);
}

TEST_F(ViewCommandsTest, LayerSwitchesFollowTheirData)
{
    struct Case {
        UINT id;
        int32_t* data;
        int32_t* flag;
        bool checkNeedsData;
    };
    const Case cases[] = {
        {ID_VIEW_CONTOURS, &g_ContourValid, &g_ShowContours, true},
        {ID_VIEW_MESH, &g_MeshValid, &g_ShowMesh, true},
        {ID_VIEW_MESH_ELEV, &g_MeshElevValid, &g_ShowMeshElev, false},
        {ID_VIEW_MESH_VOLUME, &g_MeshVolumeValid, &g_ShowMeshVolume, false},
        {ID_VIEW_SLICE_CONTOURS, &g_SliceContourValid, &g_ShowSliceContours, true},
        {ID_VIEW_IP_NAMES, &g_IpCount, &g_ShowIpNames, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        *c.data = 0;
        *c.flag = -1;
        EXPECT_FALSE(State(c.id).enabled);
        EXPECT_EQ(State(c.id).checked, c.checkNeedsData ? 0 : 1);
        *c.data = 1;
        EXPECT_TRUE(State(c.id).enabled);
        Command(c.id);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(State(c.id).checked, 0);
        Command(c.id);
        EXPECT_EQ(*c.flag, -1);
        *c.data = 0;
    }

    // The TIN switch reads indeterminate without a TIN.
    g_TriValid = 0;
    EXPECT_EQ(State(ID_VIEW_TRIANGLES).checked, 2);
    EXPECT_FALSE(State(ID_VIEW_TRIANGLES).enabled);

    // The alignment goes with its IP names and sections; sections bring it back.
    g_IpCount = 3;
    g_SectionsComputed = 1;
    g_View3D = 1;
    g_ShowAlignment = g_ShowOtherAlignments = g_ShowIpNames = g_ShowSections = -1;
    Command(ID_VIEW_ALIGNMENT);
    EXPECT_EQ(g_ShowAlignment, 0);
    EXPECT_EQ(g_ShowOtherAlignments, 0);
    EXPECT_EQ(g_ShowIpNames, 0);
    EXPECT_EQ(g_ShowSections, 0);
    Command(ID_VIEW_SECTIONS);
    EXPECT_NE(g_ShowSections, 0);
    EXPECT_NE(g_ShowAlignment, 0);
    g_View3D = 0;
    EXPECT_FALSE(State(ID_VIEW_SECTIONS).enabled);
    EXPECT_EQ(State(ID_VIEW_SECTIONS).checked, 0);
    g_IpCount = 0;
    g_SectionsComputed = 0;
    EXPECT_FALSE(State(ID_VIEW_ALIGNMENT).enabled);
    EXPECT_EQ(State(ID_VIEW_ALIGNMENT).checked, 0);
}

TEST_F(ViewCommandsTest, BarsShowAndHide)
{
    for (UINT id : {ID_VIEW_BOTTOM_BAR, ID_VIEW_TOP_BAR}) {
        SCOPED_TRACE(id);
        const bool shown = State(id).checked == 1;
        for (bool expected : {!shown, shown}) {
            Command(id);
            EXPECT_EQ(State(id).checked, expected ? 1 : 0);
        }
    }
    CControlBar& bottom = g_MainFrame->m_wndUnderBar;
    if (State(ID_VIEW_BOTTOM_BAR).checked == 0) Command(ID_VIEW_BOTTOM_BAR);
    EXPECT_TRUE(bottom.GetStyle() & WS_VISIBLE);

    // A side bar becomes the current one; its command again keeps it.
    for (int press = 0; press < 2; ++press) {
        Command(ID_SIDE_BAR_MESH);
        EXPECT_EQ(g_MainFrame->m_CurrentSideBar, 2);
    }
    EXPECT_EQ(State(ID_SIDE_BAR_MESH).checked, 1);
    EXPECT_EQ(State(ID_SIDE_BAR_GEO).checked, 0);
    Modes().m_BarEnabled[0] = 0;
    EXPECT_FALSE(State(ID_SIDE_BAR_GEO).enabled);
    Modes().m_BarEnabled[0] = 1;
}

TEST_F(ViewCommandsTest, UndoAndRedoWithTheStepNameAsHoverHelp)
{
    EXPECT_FALSE(State(ID_VIEW_UNDO).enabled);
    EXPECT_EQ(TopBarHelp(ID_VIEW_UNDO), "");
    const double z = g_RndPoints[1].Z;
    CUndoEntry* step = BeginUndoStep(g_MainView->m_Undo, {UNDO_KIND_POINTS}, "ブレークライン", "x");
    ASSERT_NE(step, nullptr);
    g_RndPoints[1].Z = z + 5.0;
    ASSERT_TRUE(g_MainView->m_Undo.Push(step));

    EXPECT_TRUE(State(ID_VIEW_UNDO).enabled);
    EXPECT_EQ(TopBarHelp(ID_VIEW_UNDO), U8(u8"ブレークライン"));
    EXPECT_FALSE(State(ID_VIEW_REDO).enabled);
    Command(ID_VIEW_UNDO);
    EXPECT_EQ(g_RndPoints[1].Z, z);
    EXPECT_FALSE(State(ID_VIEW_UNDO).enabled);
    EXPECT_EQ(TopBarHelp(ID_VIEW_UNDO), "");
    // Steps keep only their before-state: nothing to redo.
    EXPECT_FALSE(State(ID_VIEW_REDO).enabled);
}

TEST_F(ViewCommandsTest, LabelSizesFollowTheIconWidth)
{
    struct Case {
        int icon;
        int pixels[4];   // 最大, 大, 中, 小
    };
    for (const Case& c : {Case{32, {16, 13, 10, 7}}, Case{48, {24, 19, 15, 10}}}) {
        SetSystemMetricForTesting(SM_CXICON, c.icon);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << c.icon << " " << k);
            const UINT id = ID_LABEL_SIZE_LARGEST + static_cast<UINT>(k);
            DropDownCommand(ID_VIEW_IP_NAMES, id);
            EXPECT_EQ(g_ViewProj.markerSizes[3], c.pixels[k]);
            EXPECT_EQ(State(id).checked, 1);
            EXPECT_EQ(State(ID_LABEL_SIZE_LARGEST + static_cast<UINT>((k + 1) % 4)).checked, 0);
        }
    }
}

TEST_F(ViewCommandsTest, DropDownsShowTheirHiddenLayer)
{
    // "4 dot" is code 0 and carries the only check mark.
    g_ShowRnd = 0;
    Command(ID_DOT_SIZE_4);
    EXPECT_EQ(g_RndDotSize, 0);
    EXPECT_NE(g_ShowRnd, 0);
    for (UINT id = ID_DOT_SIZE_1; id <= ID_DOT_SIZE_4; ++id) EXPECT_EQ(State(id).checked, id == ID_DOT_SIZE_4 ? 1 : 0);

    // A size for the hidden point names shows them at that size (the bar's
    // buttons tell what is hidden).
    if (State(ID_VIEW_BOTTOM_BAR).checked == 0) Command(ID_VIEW_BOTTOM_BAR);
    g_ShowPointNames = 0;
    ui.RunIdle();   // the bar's buttons take the layers' state
    DropDownCommand(ID_VIEW_POINT_NAMES, ID_LABEL_SIZE_LARGEST + 2);
    EXPECT_NE(g_ShowPointNames, 0);
    EXPECT_EQ(g_ViewProj.markerSizes[1], 10);
    // The size they have while shown changes nothing.
    ui.RunIdle();   // the bar's buttons take the layers' state
    g_RedrawFlags = REDRAW_LABELS;   // a repaint would use it up
    DropDownCommand(ID_VIEW_POINT_NAMES, ID_LABEL_SIZE_LARGEST + 2);
    EXPECT_NE(g_ShowPointNames, 0);
    EXPECT_EQ(g_RedrawFlags, REDRAW_LABELS);

    // One decimal for hidden elevations shows them.
    g_ShowElevations = 0;
    ui.RunIdle();   // the bar's buttons take the layers' state
    Command(ID_DECIMALS_0 + 1);
    EXPECT_EQ(g_ElevDecimals, 1);
    EXPECT_NE(g_ShowElevations, 0);
    EXPECT_EQ(State(ID_DECIMALS_0 + 1).checked, 1);
    EXPECT_EQ(State(ID_DECIMALS_0 + 2).checked, 0);
}

TEST_F(ViewCommandsTest, PointColourEntriesFormAThreeStateChoice)
{
    g_ColorNameMarker = '#';
    g_RndIntensityMode = 0;
    // Each row: the entry chosen, then the marker, the intensity mode and the two check marks.
    struct Step {
        UINT id;
        char marker;
        int32_t intensity;
        int colorCheck, intensityCheck;
    };
    const Step steps[] = {
        {ID_VIEW_POINT_COLORS, 27, 0, 0, 0},        // in colour: off
        {ID_VIEW_POINT_COLORS, '#', 0, 1, 0},       // on again in colour
        {ID_VIEW_POINT_INTENSITY, '#', 1, 0, 1},    // as intensity greys
        {ID_VIEW_POINT_INTENSITY, 27, 1, 0, 0},     // off, the mode kept
        {ID_VIEW_POINT_COLORS, '#', 0, 1, 0},       // in colour, the mode reset
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.id << " -> " << int(s.marker) << "/" << s.intensity);
        Command(s.id);
        EXPECT_EQ(g_ColorNameMarker, s.marker);
        EXPECT_EQ(g_RndIntensityMode, s.intensity);
        EXPECT_EQ(State(ID_VIEW_POINT_COLORS).checked, s.colorCheck);
        EXPECT_EQ(State(ID_VIEW_POINT_INTENSITY).checked, s.intensityCheck);
    }

    // The depth order is a 3D matter.
    g_View3D = 0;
    EXPECT_FALSE(State(ID_VIEW_POINT_DEPTH_SORT).enabled);
    g_View3D = 1;
    EXPECT_TRUE(State(ID_VIEW_POINT_DEPTH_SORT).enabled);
    const int32_t sort = g_RndDepthSort;
    Command(ID_VIEW_POINT_DEPTH_SORT);
    EXPECT_EQ(g_RndDepthSort, sort ? 0 : 1);
    EXPECT_EQ(State(ID_VIEW_POINT_DEPTH_SORT).checked, sort ? 0 : 1);
}

TEST_F(ViewCommandsTest, CommandsNotOfferedStayDisabledWhateverIsLoaded)
{
    g_TriValid = 1;
    g_MeshValid = 1;
    for (UINT id : {2398u, 2272u, 2273u, 2274u, 2275u, 2311u, 2264u}) {
        SCOPED_TRACE(id);
        const CmdUIState s = ui.QueryCmdUI(app.m_pMainWnd, id, false);
        EXPECT_TRUE(s.handled);
        EXPECT_FALSE(s.enabled);
        EXPECT_EQ(s.checked, 0);
    }
    g_MeshValid = 0;
}
