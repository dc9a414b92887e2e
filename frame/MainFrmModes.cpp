// The frame's mode and tool-window commands of the point-editing menu and the
// other menus that switch a tool on and off: the first choice starts the tool
// (with its modeless window), the second ends it. Also the as-built side bar
// that the heat-map modes show, and the edit keys that drive the raster-tracing
// window.

#include "frame/MainFrm.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "background/BackImage.h"
#include "frame/CommandPatterns.h"
#include "frame/TraceKeys.h"
#include "modes/ModeHolder.h"
#include "points/BlockDeleteDlg.h"
#include "points/BlockSelect.h"
#include "points/MoveRotateDlg.h"
#include "modes/PendingServices.h"
#include "sections/SectionSiblings.h"
#include "modes/ToolWindows.h"
#include "sections/SectionState.h"
#include "app/ViewRequests.h"

namespace {

constexpr int32_t QUICK_SECTION_MIN_POINTS = 4;   // 簡易断面 needs more than 3 random points
constexpr int32_t QUICK_SECTION_MIN_LINES = 3;    // fewer TIN lines: sections are cut from the points
constexpr int32_t EDIT_OP_QUICK_SECTION = 32;
constexpr int32_t EDIT_OP_TOWER = 0x100000;       // the cable-sag mode shares the pick counter
constexpr int32_t WATER_SIM_MIN_LINES = 2;
constexpr int32_t SOLAR_PANEL_MIN_LINES = 1;
constexpr int32_t REVERSE_STAKE_MIN = 2;          // IPs and stations

struct stModeCommand {
    UINT id;
    int mode;
};

// The commands that only toggle their mode, enabled while points are loaded
// (点追加（マウス） always).
constexpr stModeCommand kPlainToggles[] = {
    {ID_POINT_EDIT, MODE_RND_EDIT},                 // 点編集
    {ID_POINT_ADD_MOUSE, MODE_RND_MOUSE},           // 点追加（マウス）
    {ID_POINT_ADD_TWO_POINTS, MODE_RND_2P},         // 点追加（２点間）
    {ID_POINT_ADD_OFFSET, MODE_RND_OFFSET},         // 点追加（オフセット）
    {ID_POINT_ADD_FOUR_POINTS, MODE_RND_4P},        // 点追加（４点交点）
    {ID_POINT_ADD_PARALLEL, MODE_RND_PARALLEL},     // 点追加（平行）
    {ID_POINT_VALIDITY, MODE_RND_ON_OFF},           // 有効・無効
    {ID_POINT_BATCH_EDIT, MODE_RND_MASS_CHANGE},    // 一括編集
};

const stModeCommand* FindPlainToggle(UINT id)
{
    for (const stModeCommand& c : kPlainToggles)
        if (c.id == id) return &c;
    return nullptr;
}

CEventModeParent* Modes() { return MainModeHolder(); }

bool ModeRuns(int id)
{
    CEventModeParent* modes = Modes();
    return modes && modes->HasMode(id);
}

// Ends mode id and repaints (the end path of the mode toggle).
void EndModeAndRepaint(int id)
{
    if (CEventModeParent* modes = Modes()) modes->RemoveMode(id);
    RedrawMainView();
}

void DestroyToolWindow(CWnd** slot)
{
    if (*slot && IsWindow((*slot)->GetSafeHwnd())) (*slot)->DestroyWindow();
    *slot = nullptr;
}

// ---- Commands with particulars ---------------------------------------------------------------

// ラスター追跡: its window is not given to the holder, so the command closes it.
// A window left open by a tool that ended the mode gets the mode back.
void RasterTrace()
{
    if (!g_MainView) return;
    if (!ModeRuns(MODE_TRACE_RASTER)) {
        if (!g_RasVecDlg) {
            ToggleViewMode(MODE_TRACE_RASTER, DLG_RASTER_TRACE, WindowBinding::None);
        } else {
            Modes()->StartMode(MODE_TRACE_RASTER, nullptr, true);
            RedrawMainViewFull();
        }
        return;
    }
    EndModeAndRepaint(MODE_TRACE_RASTER);
    DestroyToolWindow(&g_RasVecDlg);
}

// 一覧表: the list window outlives the mode (extra window); closing it ends mode 20.
void PointList()
{
    if (!g_MainView) return;
    if (g_RndListDlg) {
        g_RndListDlg->DestroyWindow();
        if (ModeRuns(MODE_RND_LIST)) Modes()->RemoveMode(MODE_RND_LIST);
    } else {
        MakeToolWindow(DLG_RND_LIST, AfxGetMainWnd());
        Modes()->StartMode(MODE_RND_LIST, &g_RndListDlg, false);
    }
    RedrawMainViewFull();
}

// 簡易断面: without a TIN to cut, the extraction-width window opens beside the
// section window and gets the focus.
void QuickSection()
{
    if (!g_MainView) return;
    if (ModeRuns(MODE_QUICK_ODN)) {
        EndModeAndRepaint(MODE_QUICK_ODN);
        return;
    }
    const bool fromPoints = g_TriLineCount < QUICK_SECTION_MIN_LINES;
    if (fromPoints) MakeToolWindow(DLG_EXTRACTION_WIDTH, AfxGetMainWnd());
    MakeToolWindow(DLG_QUICK_SECTION, AfxGetMainWnd());
    Modes()->StartMode(MODE_QUICK_ODN, &g_QuickOdnDlg, true);
    RedrawMainViewFull();
    if (g_QodnParan2Dlg && IsWindow(g_QodnParan2Dlg->GetSafeHwnd())) g_QodnParan2Dlg->SetFocus();
}

// 水位変化シミュレーション: the window is closed before the mode ends.
void WaterSimulation()
{
    if (!g_MainView) return;
    if (ModeRuns(MODE_WATER_SIMULATE) || g_WaterSimDlg) {
        DestroyToolWindow(&g_WaterSimDlg);
        EndModeAndRepaint(MODE_WATER_SIMULATE);
        return;
    }
    ToggleViewMode(MODE_WATER_SIMULATE, DLG_WATER_SIM, WindowBinding::None);
}

// トンネル展開: ending the mode leaves the tunnel window open.
void TunnelDevelopment()
{
    if (!g_MainView) return;
    if (ModeRuns(MODE_TURN_TUNNEL) || g_TunnelDlg) {
        EndModeAndRepaint(MODE_TURN_TUNNEL);
        return;
    }
    ToggleViewMode(MODE_TURN_TUNNEL, DLG_TUNNEL, WindowBinding::None);
}

// 主要点一覧: a second choice closes the window (its mode goes with it) without a redraw.
void MainPointList()
{
    if (!g_MainView) return;
    if (g_MainPointList) {
        g_MainPointList->DestroyWindow();
        return;
    }
    MakeToolWindow(DLG_MAIN_POINT_LIST, AfxGetMainWnd());
    Modes()->StartMode(MODE_IP_BASE_P, &g_MainPointList, true);
    RedrawMainViewFull();
}

// 逆幅杭計算: works in the plan view, which it switches to first.
void ReverseStakes()
{
    if (!g_MainView) return;
    if (g_ReverseStakeDlg) {
        EndModeAndRepaint(MODE_HABA_GYAKU);
        DestroyToolWindow(&g_ReverseStakeDlg);
        return;
    }
    g_View3D = 0;
    RedrawMainViewFull();
    MakeToolWindow(DLG_REVERSE_STAKE, AfxGetMainWnd());
    Modes()->StartMode(MODE_HABA_GYAKU, &g_ReverseStakeDlg, true);
    RedrawMainViewFull();
}

// 横断シフト: a window without a mode.
void SectionShift()
{
    if (CheckSectionSiblingRunning()) return;
    g_EditOp = 0;
    if (g_OdnSftDlg) {
        g_OdnSftDlg->DestroyWindow();
        return;
    }
    CloseModelessWindows();
    MakeToolWindow(DLG_SECTION_SHIFT, AfxGetMainWnd());
}

// ---- Update rules -----------------------------------------------------------------------------

void EnableAndCheck(CCmdUI* ui, bool enabled, bool checked)
{
    ui->Enable(enabled);
    ui->SetCheck(enabled && checked ? 1 : 0);
}

// 簡易断面 stays on only while its mode owns the edit-state word: any other
// state ends it at the next update.
void UpdateQuickSection(CCmdUI* ui)
{
    if (g_RndCount < QUICK_SECTION_MIN_POINTS) {
        EnableAndCheck(ui, false, false);
        g_QdnClickCount = 0;
        if (ModeRuns(MODE_QUICK_ODN)) EndModeAndRepaint(MODE_QUICK_ODN);
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(ModeRuns(MODE_QUICK_ODN) ? 1 : 0);
    if (g_EditOp == EDIT_OP_QUICK_SECTION) {
        ui->SetCheck(1);
        return;
    }
    ui->SetCheck(0);
    if (g_EditOp != EDIT_OP_TOWER) g_QdnClickCount = 0;
    if (ModeRuns(MODE_QUICK_ODN)) EndModeAndRepaint(MODE_QUICK_ODN);
}

// 有効・無効 領域編集: the editor's window and its mode; a second press ends the mode
// (the window stays and brings the mode back when it gets the focus).
void BlockSelect()
{
    if (!g_MainView) return;
    if (ModeRuns(MODE_BLOCK_SELECT)) {
        EndModeAndRepaint(MODE_BLOCK_SELECT);
        return;
    }
    if (!g_BlockSelectDlg) new CBlockSelect;
    Modes()->StartMode(MODE_BLOCK_SELECT, nullptr, true);
    RedrawMainViewFull();
}

// 重複点削除 領域編集: the window and mode 50 on, or both off.
void BlockDelete()
{
    if (!g_MainView) return;
    if (ModeRuns(MODE_BLOCK_DELETE) || g_BlockDeleteDlg) {
        if (g_BlockDeleteDlg) g_BlockDeleteDlg->DestroyWindow();
        EndModeAndRepaint(MODE_BLOCK_DELETE);
        return;
    }
    new CBlockDelete;
    Modes()->StartMode(MODE_BLOCK_DELETE, nullptr, true);
    RedrawMainViewFull();
}

} // namespace

// ---- Handlers ----------------------------------------------------------------------------------

void CMainFrame::OnModeCommand(UINT id)
{
    if (const stModeCommand* plain = FindPlainToggle(id)) {
        ToggleViewMode(plain->mode);
        return;
    }
    switch (id) {
    case ID_RASTER_TRACE: RasterTrace(); break;
    case ID_POINT_LIST: PointList(); break;
    case ID_QUICK_SECTION: QuickSection(); break;
    case ID_VECTOR_CREATE:
        ToggleViewMode(MODE_VEC_CREATE, DLG_VECTOR_CREATE, WindowBinding::Bound);
        break;
    case ID_CONTOUR_TOOL: ToggleViewMode(MODE_CALC_CONTOUR, DLG_CONTOUR, WindowBinding::Bound); break;
    case ID_TEXT_FLAGS: ToggleViewMode(MODE_TEXT_FLG, DLG_TEXT_FLAG, WindowBinding::Bound); break;
    case ID_WATER_SIMULATION: WaterSimulation(); break;
    case ID_ALL_VIEW: ToggleViewMode(MODE_ALL_VIEW, DLG_ALL_VIEW, WindowBinding::Bound); break;
    case ID_TUNNEL: TunnelDevelopment(); break;
    case ID_SOLAR_PANEL:
        ToggleViewMode(MODE_SOLAR_PANEL, DLG_SOLAR_PANEL, WindowBinding::Bound);
        break;
    case ID_MAIN_POINT_LIST: MainPointList(); break;
    case ID_REVERSE_STAKES: ReverseStakes(); break;
    case ID_SECTION_SHIFT: SectionShift(); break;
    case ID_BLOCK_SELECT: BlockSelect(); break;
    case ID_BLOCK_DELETE: BlockDelete(); break;
    case ID_MOVE_ROTATE: ToggleViewMode(MODE_MOVE_ROTATE, DLG_MOVE_ROTATE, WindowBinding::Bound); break;
    default: break;
    }
}

void CMainFrame::OnUpdateModeCommand(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    if (const stModeCommand* plain = FindPlainToggle(id)) {
        EnableAndCheck(ui, id == ID_POINT_ADD_MOUSE || g_RndValid, ModeRuns(plain->mode));
        return;
    }
    switch (id) {
    case ID_RASTER_TRACE:
        EnableAndCheck(ui, g_MainImage.source != 0, ModeRuns(MODE_TRACE_RASTER) || g_RasVecDlg);
        break;
    case ID_VECTOR_CREATE: EnableAndCheck(ui, true, ModeRuns(MODE_VEC_CREATE)); break;
    case ID_POINT_LIST: EnableAndCheck(ui, true, ModeRuns(MODE_RND_LIST) || g_RndListDlg); break;
    case ID_QUICK_SECTION: UpdateQuickSection(ui); break;
    case ID_CONTOUR_TOOL: EnableAndCheck(ui, g_RndValid && g_TriValid, ModeRuns(MODE_CALC_CONTOUR)); break;
    case ID_TEXT_FLAGS: EnableAndCheck(ui, g_RndValid, ModeRuns(MODE_TEXT_FLG)); break;
    case ID_WATER_SIMULATION:
        EnableAndCheck(ui, g_TriLineCount >= WATER_SIM_MIN_LINES, ModeRuns(MODE_WATER_SIMULATE) || g_WaterSimDlg);
        break;
    case ID_TUNNEL: EnableAndCheck(ui, true, ModeRuns(MODE_TURN_TUNNEL) || g_TunnelDlg); break;
    case ID_ALL_VIEW: EnableAndCheck(ui, true, ModeRuns(MODE_ALL_VIEW)); break;
    case ID_SOLAR_PANEL:
        // Below one TIN line disabled with the check mark left as it is.
        ui->Enable(g_TriLineCount >= SOLAR_PANEL_MIN_LINES);
        if (g_TriLineCount >= SOLAR_PANEL_MIN_LINES) ui->SetCheck(ModeRuns(MODE_SOLAR_PANEL) || g_SolarPanelDlg);
        break;
    case ID_MAIN_POINT_LIST: ui->Enable(TRUE); break;
    case ID_REVERSE_STAKES:
        ui->Enable(g_IpCount >= REVERSE_STAKE_MIN && g_RsnStationCount >= REVERSE_STAKE_MIN);
        break;
    case ID_BLOCK_SELECT: EnableAndCheck(ui, g_RndValid != 0, ModeRuns(MODE_BLOCK_SELECT)); break;
    case ID_MOVE_ROTATE: EnableAndCheck(ui, true, ModeRuns(MODE_MOVE_ROTATE)); break;
    case ID_BLOCK_DELETE:
        EnableAndCheck(ui, g_RndValid != 0, ModeRuns(MODE_BLOCK_DELETE) || g_BlockDeleteDlg);
        break;
    case ID_SECTION_SHIFT:
        ui->Enable(g_SectionsComputed != 0);
        if (g_SectionsComputed) ui->SetCheck(g_OdnSftDlg ? 1 : 0);
        break;
    default: break;
    }
}

void CMainFrame::OnShowAsBuiltBar() { ShowSideBar(SIDE_BAR_AS_BUILT); }

// Undo, cut, copy and paste are the raster-tracing window's keys while it is
// open; otherwise they do nothing.
void CMainFrame::OnTraceKeyCommand(UINT id)
{
    if (const char key = TraceKeyOfCommand(id)) PassTraceKey(key);
}
