// The frame's point filter commands: the duplicate-point check (which also
// runs the ground extraction), the flat-point deletion and the white-line
// numbering window.

#include "frame/MainFrm.h"

#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "points/DupPoint.h"
#include "points/FlatPoints.h"
#include "points/GroundExtract.h"
#include "ui/AlphaMessage.h"

namespace {

bool ModeRuns(int id)
{
    // The holder may be null, and then no mode counts as running.
    CEventModeParent* modes = MainModeHolder();
    return modes && modes->HasMode(id);
}

} // namespace

void CMainFrame::OnDuplicateCheck()
{
    // Modes, tool windows and edit state are ended before the dialog opens, so cancelling it does
    // not bring them back.
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    CloseModelessWindows();
    ClearEditState();
    CDupPoint dlg(this);
    dlg.m_Distance = g_DupTolerance;
    dlg.m_GroundExtract = g_DupGroundExtract;
    if (dlg.DoModal() != IDOK) return;
    // Stored only after OK, so the next opening starts from the last accepted values.
    g_DupTolerance = dlg.m_Distance;
    g_DupGroundExtract = dlg.m_GroundExtract;
    // Ground extraction takes precedence over the duplicate search. Without it, the highest and
    // lowest modes search by that rule and every other mode only reports.
    if (dlg.m_GroundExtract) ExtractGroundSurface(dlg.m_Mode);
    else if (dlg.m_Mode == DUP_MODE_HIGHEST || dlg.m_Mode == DUP_MODE_LOWEST) FindDuplicatePoints(dlg.m_Mode);
    else ReportDuplicatePoints();
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateDuplicateCheck(CCmdUI* ui)
{
    ui->Enable(g_RndValid && !ModeRuns(MODE_BLOCK_DELETE) && !ModeRuns(MODE_TURN_TUNNEL) && !g_TunnelDlg);
}

void CMainFrame::OnFlatPoints()
{
    CFlatDel dlg(this);
    dlg.m_Angle = FLAT_ANGLE_DEFAULT;
    dlg.m_View = g_MainView;
    dlg.DoModal();
}

void CMainFrame::OnLineNumbers()
{
    CEventModeParent* modes = MainModeHolder();
    if (!g_MainView || !modes) return;
    if (g_LineEditDlg) {
        // The pointer can be set while its window is already gone, so the handle is tested before
        // destroying.
        if (IsWindow(g_LineEditDlg->GetSafeHwnd())) g_LineEditDlg->DestroyWindow();
        HideAlphaMessage();
        modes->RemoveMode(MODE_LINE_NUMBER);
    } else {
        HideAlphaMessage();
        // The window is made before the mode starts: if that fails, no mode is left running
        // without its window.
        if (!MakeToolWindow(DLG_LINE_EDIT, this)) return;
        modes->StartMode(MODE_LINE_NUMBER, &g_LineEditDlg, false);
    }
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateLineNumbers(CCmdUI* ui)
{
    // An open window keeps the command enabled even without points, so it can still be closed.
    ui->Enable(g_MainView && (g_RndValid || g_LineEditDlg));
    ui->SetCheck(g_LineEditDlg ? 1 : 0);
}
