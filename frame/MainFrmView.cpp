// The frame's view and display commands (表示 menu and the top and bottom
// bars): zoom, plan and 3D view with rotation, tilt, rotation centre and side
// view, the command bars, the layer switches, undo and redo.

#include "frame/MainFrm.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/TerravaView.h"
#include "app/UndoHistory.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "frame/CommandPatterns.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "modes/PendingServices.h"
#include "modes/ToolWindows.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"
#include "tools/TextFlags.h"
#include "ui/AlphaMessage.h"
#include "ui/AsBuiltWindows.h"
#include "ui/RTestDlg.h"

#include <algorithm>

namespace {

constexpr double ZOOM_STEP = 1.2;
constexpr double TILT_STEP = 0.0872665;             // about 5 degrees
constexpr UINT_PTR VECTOR_WINDOW_3D_TIMER = 351;    // the vector window follows the plan/3D switch
constexpr char kRotationCentreAt[] = "3D中心座標";
constexpr char kShowHiddenLayers[] = "非表示レイヤーのデータも表示しますか？";

bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
bool On(int32_t flag) { return flag != 0; }

bool AlignmentData() { return g_IpCount > 0 || g_RsnStationCount > 0 || g_OtherRsnStationCount > 0; }
bool MainImageLoaded() { return g_MainImage.source != 0; }

// The 3D view moves to the fixed rotation centre and turns about its elevation.
void ApplyRotationCentre()
{
    g_ViewCenterX = g_RotCenterSaved[0];
    g_ViewCenterY = g_RotCenterSaved[1];
    g_ViewProj.targetZ = g_RotCenterSaved[2];
    g_ViewCenterZ = g_RotCenterSaved[2];
    g_RotCenterMode = ROT_CENTER_FIXED;
}

// The vector-creation window and the frame's 3D controls follow the view kind.
void NotifyViewKindChanged(CWnd* frame)
{
    if (g_VecCreateDlg && IsWindow(SafeHwnd(g_VecCreateDlg))) g_VecCreateDlg->SendMessage(WM_TIMER, VECTOR_WINDOW_3D_TIMER);
    frame->SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
}

// The simple layer switches: a flag flipped between 0 and -1, enabled while
// its data exist; some show their check mark only while the data exist too.
struct LayerSwitch {
    UINT id;
    int32_t* flag;
    bool (*enabled)();
    bool checkNeedsData;
};

const LayerSwitch kLayerSwitches[] = {
    {ID_VIEW_ELEVATIONS, &g_ShowElevations, [] { return On(g_RndValid); }, false},
    {ID_VIEW_CONTOURS, &g_ShowContours, [] { return On(g_ContourValid); }, true},
    {ID_VIEW_MESH, &g_ShowMesh, [] { return On(g_MeshValid); }, true},
    {ID_VIEW_MESH_ELEV, &g_ShowMeshElev, [] { return On(g_MeshElevValid); }, false},
    {ID_VIEW_MESH_VOLUME, &g_ShowMeshVolume, [] { return On(g_MeshVolumeValid); }, false},
    {ID_VIEW_IP_NAMES, &g_ShowIpNames, AlignmentData, true},
    {ID_VIEW_SLICE_CONTOURS, &g_ShowSliceContours, [] { return On(g_SliceContourValid); }, true},
    {ID_VIEW_TEXT_FLAGS, &g_ShowTextFlags, [] { return g_TextFlagCount > 0; }, true},
};

const LayerSwitch* FindLayerSwitch(UINT id)
{
    for (const LayerSwitch& s : kLayerSwitches)
        if (s.id == id) return &s;
    return nullptr;
}

// Side-bar commands and the bar number each one shows.
struct SideBarCommand {
    UINT id;
    int32_t number;
};
const SideBarCommand kSideBarCommands[] = {
    {ID_SIDE_BAR_GEO, 1}, {ID_SIDE_BAR_MESH, 2}, {ID_SIDE_BAR_SECTION, 3}, {ID_SIDE_BAR_SLICE, 4},
    {ID_SIDE_BAR_PLAN, 5}, {ID_SIDE_BAR_OTHER, 7},
};

int32_t SideBarNumber(UINT id)
{
    for (const SideBarCommand& c : kSideBarCommands)
        if (c.id == id) return c.number;
    return 0;
}

} // namespace

// ---- Zoom --------------------------------------------------------------------------

void CMainFrame::OnZoomIn()
{
    g_ViewScale *= ZOOM_STEP;
    RedrawMainViewFull();
}

void CMainFrame::OnZoomOut()
{
    g_ViewScale /= ZOOM_STEP;
    RedrawMainViewFull();
}

// A second press ends the rectangle zoom; over another mode it zooms once and
// that mode goes on; alone it becomes the mode.
void CMainFrame::OnZoomRect()
{
    CEventModeParent* modes = MainModeHolder();
    if (!modes) return;
    const int front = modes->FrontModeId();
    if (front == MODE_RECT_ZOOM) {
        HideAlphaMessage();
        modes->RemoveMode(MODE_RECT_ZOOM);
    } else if (front != 0) {
        modes->PushOneShotMode(MODE_RECT_ZOOM);
    } else {
        HideAlphaMessage();
        modes->StartMode(MODE_RECT_ZOOM, nullptr, false);
    }
}

void CMainFrame::OnUpdateZoomRect(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->SetCheck(modes && modes->HasMode(MODE_RECT_ZOOM) ? 1 : 0);
}

void CMainFrame::OnUpdateViewWhole(CCmdUI* ui)
{
    ui->Enable(g_RndValid || g_IpCount > 0 || g_RsnStationCount > 0 || g_OtherRsnStationCount > 0 ||
               g_OtherIpCount > 0 || g_DxfVertexCount > 0 || g_MeshValid || MainImageLoaded());
}

void CMainFrame::OnUpdateViewPrevious(CCmdUI* ui) { ui->Enable(g_ViewHistoryBack != g_ViewHistoryStart); }

// ---- Plan and 3D view ----------------------------------------------------------------

void CMainFrame::OnView3D()
{
    g_View3D = g_View3D != 1 ? 1 : 0;
    if (!g_View3D) {
        if (g_RotCenterMode) HideAlphaMessage();
    } else {
        if (g_ViewElevation == 0.0) g_ViewElevation = VIEW_START_ELEVATION;
        if (g_RotCenterMode) ApplyRotationCentre();
    }
    NotifyViewKindChanged(this);
    RedrawMainViewFull();
}

bool CMainFrame::View3DAvailable() const
{
    if (m_PlanLock) return false;
    return g_DxfHas3D || g_RndCount == 0 || g_RndValid || g_RsnStationCount > 0 || g_OtherRsnStationCount > 0 ||
           g_MeshElevValid;
}

void CMainFrame::OnUpdateView3D(CCmdUI* ui)
{
    const bool enabled = View3DAvailable();
    ui->Enable(enabled);
    ui->SetCheck(enabled && g_View3D ? 1 : 0);
    Show3DControls();
}

void CMainFrame::OnRotateCommand(UINT id)
{
    switch (id) {
    case ID_VIEW_ROTATE_RIGHT: g_ViewAzimuth += g_RotateStep; break;
    case ID_VIEW_ROTATE_LEFT: g_ViewAzimuth -= g_RotateStep; break;
    case ID_VIEW_TILT_UP: g_ViewElevation += TILT_STEP; break;
    case ID_VIEW_TILT_DOWN: g_ViewElevation -= TILT_STEP; break;
    default: return;
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateNeeds3D(CCmdUI* ui) { ui->Enable(g_View3D != 0); }

void CMainFrame::OnView3DReset()
{
    // Fitting the extents must not change the elevation colours.
    const stElevColorParams colors = g_ElevColorParams;
    CalcDataExtents(0);
    g_ElevColorParams = colors;
    g_ViewCenterY = g_DataCenterY;
    g_ViewCenterX = g_DataCenterX;
    g_ViewAzimuth = 0.0;
    g_ViewRoll = 0.0;
    g_View3D = 1;
    g_HeightScale = 1.0;
    g_ViewElevation = VIEW_START_ELEVATION;
    if (g_DataSize > 0.0) g_ViewScale = std::min(g_ViewWidth, g_ViewHeight) / g_DataSize;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateView3DReset(CCmdUI* ui) { ui->Enable(View3DAvailable()); }

// Ends the rotation-centre mode (its window, its entries) and activates what is left.
static void EndRotationCentreMode(CEventModeParent& modes)
{
    HideAlphaMessage();
    modes.RemoveMode(MODE_FIX_ROTATION);
}

void CMainFrame::OnRotationCentre()
{
    if (!g_MainView) return;
    CEventModeParent& modes = g_MainView->m_Modes;
    if (modes.FrontModeId() == MODE_FIX_ROTATION || g_RotCenterMode) {
        g_RotCenterMode = 0;
        EndRotationCentreMode(modes);
    } else {
        HideAlphaMessage();
        modes.StartMode(MODE_FIX_ROTATION, nullptr, false);
        g_SideView = 0;
        g_View3D = 0;
        OnView3D();
    }
    g_MainView->SetTimer(VIEW_TIMER_REDRAW, GetDoubleClickTime(), nullptr);
}

void CMainFrame::OnUpdateRotationCentre(CCmdUI* ui)
{
    const bool available = View3DAvailable();
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(available && g_RndCount > 0);
    ui->SetCheck((modes && modes->FrontModeId() == MODE_FIX_ROTATION) || g_RotCenterMode ? 1 : 0);
    CString help = kRotationCentreHelp;
    if (available && g_RotCenterMode)
        help.Format("%s [ X:%.3f ] [ Y:%.3f ] [ Z:%.3f ]", kRotationCentreAt, NoNegativeZero(g_RotCenterSaved[0], 3),
                    NoNegativeZero(g_RotCenterSaved[1], 3), NoNegativeZero(g_RotCenterSaved[2], 3));
    SetBarHelpText(&m_wndTopBar, stBarHelpText{static_cast<int>(ID_VIEW_ROTATION_CENTRE), help});
}

void CMainFrame::OnSideView()
{
    if (g_RotCenterMode) HideAlphaMessage();
    const int32_t old = g_SideView;
    if (g_MainView && g_MainView->m_Modes.FrontModeId() == MODE_FIX_ROTATION)
        EndRotationCentreMode(g_MainView->m_Modes);
    const int32_t next = old == 1 ? 0 : old == 0 ? 1 : old;
    g_View3D = 1;
    g_SideView = next;
    g_SideViewPrev = 0;
    NotifyViewKindChanged(this);
    if (old == 1 && next == 0) {
        g_ViewElevation = VIEW_START_ELEVATION;
        if (g_RotCenterMode) ApplyRotationCentre();
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateSideView(CCmdUI* ui)
{
    const bool available = View3DAvailable();
    ui->Enable(available);
    if (available && g_View3D) {
        ui->SetCheck(g_SideView == 1 ? 1 : 0);
    } else {
        ui->SetCheck(0);
        g_SideView = 0;
    }
}

// ---- Command bars ----------------------------------------------------------------------

CControlBar* CMainFrame::ToggledBar(UINT id)
{
    switch (id) {
    case ID_VIEW_TOP_BAR: return &m_wndTopBar;
    case ID_VIEW_BOTTOM_BAR: return &m_wndUnderBar;
    case ID_VIEW_CATEGORY_BAR: return &m_wndCategoryBar;
    default: return nullptr;
    }
}

// A bar counts as shown while its window has the visible style (the frame
// itself may be hidden).
static bool BarShown(const CControlBar* bar) { return bar && bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE) != 0; }

void CMainFrame::OnToggleBar(UINT id)
{
    CControlBar* bar = ToggledBar(id);
    if (!bar || !bar->m_hWnd) return;
    ShowControlBar(bar, BarShown(bar) ? FALSE : TRUE, FALSE);
}

void CMainFrame::OnUpdateToggleBar(CCmdUI* ui) { ui->SetCheck(BarShown(ToggledBar(ui->m_nID)) ? 1 : 0); }

CControlBar* CMainFrame::SideBar(int32_t number)
{
    switch (number) {
    case 1: return &m_wndGeoBar;
    case 2: return &m_wndMeshBar;
    case 3: return &m_wndSectionBar;
    case 4: return &m_wndSliceBar;
    case 5: return &m_wndPlanBar;
    case 6: return &m_wndAsBuiltBar;
    case 7: return &m_wndOtherBar;
    default: return nullptr;
    }
}

// Shows side bar number alone; pressing the command of the bar shown shows it again.
void CMainFrame::ShowSideBar(int32_t number)
{
    HideSideBars();
    m_CurrentSideBar = number;
    CControlBar* bar = SideBar(number);
    if (bar && bar->m_hWnd) ShowControlBar(bar, TRUE, FALSE);
}

void CMainFrame::OnSideBarCommand(UINT id)
{
    if (const int32_t number = SideBarNumber(id)) ShowSideBar(number);
}

void CMainFrame::OnUpdateSideBarCommand(CCmdUI* ui)
{
    const int32_t number = SideBarNumber(ui->m_nID);
    if (!number) return;
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(!modes || modes->m_BarEnabled[number - 1] != 0);
    ui->SetCheck(m_CurrentSideBar == number ? 1 : 0);
}

// ---- Layer switches --------------------------------------------------------------------

void CMainFrame::OnLayerSwitch(UINT id)
{
    if (const LayerSwitch* s = FindLayerSwitch(id)) ToggleDisplaySwitch(s->flag);
}

void CMainFrame::OnUpdateLayerSwitch(CCmdUI* ui)
{
    const LayerSwitch* s = FindLayerSwitch(ui->m_nID);
    if (!s) return;
    const bool enabled = s->enabled();
    ui->Enable(enabled);
    ui->SetCheck(On(*s->flag) && (enabled || !s->checkNeedsData) ? 1 : 0);
}

// Points: on with Shift held the next dot size, the points staying shown.
void CMainFrame::OnShowPoints()
{
    if (!g_ShowRnd)
        g_ShowRnd = -1;
    else if (ShiftHeld())
        g_RndDotSize = (g_RndDotSize + 1) % 4;
    else
        g_ShowRnd = 0;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateShowPoints(CCmdUI* ui)
{
    ui->Enable(g_RndValid != 0);
    ui->SetCheck(g_ShowRnd && g_RndValid ? 1 : 0);
}

// Point names: on with Shift held the labels change side, the names staying shown.
void CMainFrame::OnShowPointNames()
{
    if (!g_ShowPointNames)
        g_ShowPointNames = -1;
    else if (ShiftHeld())
        g_ShiftLabelToggle = g_ShiftLabelToggle ? 0 : 1;
    else
        g_ShowPointNames = 0;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateShowPointNames(CCmdUI* ui)
{
    ui->Enable(g_RndValid != 0);
    ui->SetCheck(g_ShowPointNames ? 1 : 0);
}

void CMainFrame::OnShowTriangles() { ToggleDisplaySwitch(&g_ShowTri); }

void CMainFrame::OnUpdateShowTriangles(CCmdUI* ui)
{
    ui->Enable(g_TriValid != 0);
    ui->SetCheck(g_TriValid ? (g_ShowTri ? 1 : 0) : 2);
}

// The alignment goes with its IP names and sections; it comes back alone.
void CMainFrame::OnShowAlignment()
{
    const bool wasOn = g_ShowAlignment != 0;
    g_ShowAlignment = wasOn ? 0 : -1;
    g_ShowOtherAlignments = g_ShowAlignment;
    if (wasOn) {
        g_ShowIpNames = 0;
        g_ShowSections = 0;
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateShowAlignment(CCmdUI* ui)
{
    const bool data = AlignmentData();
    ui->Enable(data);
    ui->SetCheck(data && g_ShowAlignment ? 1 : 0);
}

void CMainFrame::OnShowSections()
{
    g_ShowSections = g_ShowSections ? 0 : -1;
    if (g_ShowSections) g_ShowAlignment = -1;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateShowSections(CCmdUI* ui)
{
    const bool available = g_SectionsComputed && g_View3D == 1;
    ui->Enable(available);
    ui->SetCheck(available && g_ShowSections ? 1 : 0);
}

void CMainFrame::OnShowBackImage()
{
    if (!MainImageLoaded()) return;
    g_ShowBackImage = g_ShowBackImage ? 0 : 1;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateShowBackImage(CCmdUI* ui)
{
    ui->Enable(MainImageLoaded());
    ui->SetCheck(g_ShowBackImage ? 1 : 0);
}

// The drawing: shown, Shift changes the label side and a plain press hides it;
// hidden, it is shown, asking whether its hidden layers come too.
void CMainFrame::OnShowBackDxf()
{
    if (g_DxfVertexCount <= 0) return;
    if (g_ShowBackDxf) {
        if (ShiftHeld())
            g_ShiftLabelToggle = g_ShiftLabelToggle ? 0 : 1;
        else
            g_ShowBackDxf = 0;
    } else {
        g_ShowBackDxf = 1;
        g_ShowHiddenDxfLayers = AfxMessageBox(kShowHiddenLayers, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateShowBackDxf(CCmdUI* ui)
{
    ui->Enable(g_DxfVertexCount > 0);
    ui->SetCheck(g_ShowBackDxf ? 1 : 0);
}

// ---- Undo and redo --------------------------------------------------------------------

void CMainFrame::OnUndo()
{
    // While a breakline is being made the screen runs between its segments: an
    // undo then would put older data under the half-made breakline.
    if (!g_MainView || BreakLineWindowBusy()) return;
    UndoDocumentStep(g_MainView->m_Undo);
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateUndo(CCmdUI* ui)
{
    CString name;
    const bool possible = g_MainView && !BreakLineWindowBusy() && g_MainView->m_Undo.GetUndoName(name);
    ui->Enable(possible);
    ui->SetCheck(0);
    SetBarHelpText(&m_wndTopBar, stBarHelpText{static_cast<int>(ID_VIEW_UNDO), possible ? name : CString()});
}

void CMainFrame::OnRedo()
{
    if (!g_MainView) return;
    g_MainView->m_Undo.Redo();
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateRedo(CCmdUI* ui)
{
    ui->Enable(g_MainView && g_MainView->m_Undo.CanRedo());
    ui->SetCheck(0);
}

// ---- Point colours and depth order --------------------------------------------------------

// Colour names drawn in colour, as intensity greys, or not at all: choosing the
// entry that shows the check mark turns colour names off.
namespace {
constexpr char COLOR_NAME_MARKER = '#';
constexpr char COLOR_NAMES_OFF = 27;    // no point name begins with it
bool ColorNamesInColor() { return g_ColorNameMarker == COLOR_NAME_MARKER && g_RndIntensityMode == 0; }
bool ColorNamesAsIntensity() { return g_ColorNameMarker == COLOR_NAME_MARKER && g_RndIntensityMode != 0; }
} // namespace

void CMainFrame::OnPointColors()
{
    if (ColorNamesInColor()) {
        g_ColorNameMarker = COLOR_NAMES_OFF;
    } else {
        g_ColorNameMarker = COLOR_NAME_MARKER;
        g_RndIntensityMode = 0;
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdatePointColors(CCmdUI* ui) { ui->SetCheck(ColorNamesInColor() ? 1 : 0); }

void CMainFrame::OnPointIntensity()
{
    if (ColorNamesAsIntensity()) {
        g_ColorNameMarker = COLOR_NAMES_OFF;
    } else {
        g_ColorNameMarker = COLOR_NAME_MARKER;
        g_RndIntensityMode = 1;
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdatePointIntensity(CCmdUI* ui) { ui->SetCheck(ColorNamesAsIntensity() ? 1 : 0); }

void CMainFrame::OnPointDepthSort()
{
    g_RndDepthSort = g_RndDepthSort ? 0 : 1;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdatePointDepthSort(CCmdUI* ui)
{
    ui->Enable(g_View3D != 0);
    ui->SetCheck(g_RndDepthSort ? 1 : 0);
}

// ---- As-built entries and the message showcase ------------------------------------------

// The as-built entries only show which list window is open.
void CMainFrame::OnAsBuiltEntry(UINT) {}

void CMainFrame::OnUpdateAsBuiltEntry(CCmdUI* ui)
{
    const CWnd* window = nullptr;
    switch (ui->m_nID) {
    case ID_AS_BUILT_EARTHWORK: window = g_AsBuiltEarthworkDlg; break;
    case ID_AS_BUILT_PAVING: window = g_AsBuiltPavingDlg; break;
    case ID_AS_BUILT_DREDGING: window = g_AsBuiltDredgingDlg; break;
    case ID_AS_BUILT_DENSITY: window = g_AsBuiltDensityDlg; break;
    default: break;
    }
    ui->Enable(TRUE);
    ui->SetCheck(window ? 1 : 0);
}

// The program's message dialog in its styles, then the control showcase. The
// answers are not used.
void CMainFrame::OnMessageShowcase()
{
    CString limit, pairTitle, sure;
    limit.LoadString(5844);
    pairTitle.LoadString(5207);
    sure.LoadString(5390);
    const CString tinQuestion = "全体三角網計算をしますか？";
    const CString breakQuestion = "ブレークライン処理を実行しますか？";
    const CString partial = "三角網計算できなかった箇所があります。\n全体三角網計算を行いますか ?";
    const CString done = "計算が終了しました。";
    struct stShowcaseMessage {
        const char* title;
        const CString& text;
        unsigned style;
    };
    const stShowcaseMessage messages[] = {
        {"Information", limit, 16},  {"Information", limit, 16}, {"", tinQuestion, 36}, {"", breakQuestion, 36},
        {"", partial, 4},            {"", done, 0},              {"Information", limit, 16}, {"Information", limit, 16},
        {pairTitle, sure, 36},
    };
    for (const stShowcaseMessage& m : messages) ShowShadowMessage(m.title, m.text, m.style);
    CRTestDlg showcase(this);
    showcase.DoModal();
}
