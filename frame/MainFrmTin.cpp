// The frame's TIN menu commands that stand so far: the TIN calculation, the
// bad-triangle check, hole release and inversion, and the area reports.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "tin/TinMerge.h"
#include "tin/TinReports.h"
#include "ui/AlphaMessage.h"
#include "ui/Progress.h"

namespace {

bool ModeActive(int id)
{
    CEventModeParent* modes = MainModeHolder();
    return modes && modes->HasMode(id);
}

// The shared start of the menu commands: nothing while a long computation's
// progress window is up; end the modes and clear the edit state.
bool CommandPrologue()
{
    if (g_ProgressHwnd) return false;
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
    CloseModelessWindows();
    return true;
}

void RedrawView()
{
    RedrawMainViewFull();
}

} // namespace

void CMainFrame::OnTinCalc() { RunTinCommand(); }

void CMainFrame::OnUpdateTinCalc(CCmdUI* ui)
{
    if (ModeActive(MODE_BREAK_LINE)) {
        ui->Enable(FALSE);
        return;
    }
    ui->Enable(g_RndValid != 0 || ModeActive(MODE_TRI_CALC));
}

void CMainFrame::OnBadTriangleCheck() { RunBadTriangleCheck(); }

void CMainFrame::OnUpdateNeedsTin(CCmdUI* ui) { ui->Enable(g_RndValid != 0 && g_TriValid != 0); }

void CMainFrame::OnReleaseHoles()
{
    if (!CommandPrologue()) return;
    ReleaseHoles();
    RedrawView();
}

void CMainFrame::OnInvertHoles()
{
    if (!CommandPrologue()) return;
    InvertHoles();
    RedrawView();
}

void CMainFrame::OnSurfaceArea() { RunTinAreaCommand(this, TIN_AREA_SURFACE); }
void CMainFrame::OnHorizontalArea() { RunTinAreaCommand(this, TIN_AREA_HORIZONTAL); }
