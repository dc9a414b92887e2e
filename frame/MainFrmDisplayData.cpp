// The frame's random-data merge and viewer-folder commands, the grid and light
// settings and the colour window.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "exchange/RndMergeCommand.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "ui/HouganSet.h"
#include "ui/MainColorSet.h"
#include "ui/SelectVistolaOutputDlg.h"

void CMainFrame::OnFileRndMerge()
{
    const stRndMergeOutcome outcome = RunRndMergeCommand();
    if (outcome.merged == 2 && outcome.autoOutline) OnAutoOutline();
}

// Also the rule of the viewer folder: both need points.
void CMainFrame::OnUpdateFileRndMerge(CCmdUI* ui) { ui->Enable(g_RndCount >= 1); }

void CMainFrame::OnViewerFolder()
{
    CSelectVistolaOutputDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnViewGrid() { ToggleCoordinateGrid(); }

void CMainFrame::OnUpdateViewGrid(CCmdUI* ui) { ui->SetCheck(g_ShowGrid ? 1 : 0); }

void CMainFrame::OnViewLight() { ToggleLightWindow(this); }

void CMainFrame::OnUpdateViewLight(CCmdUI* ui)
{
    ui->Enable(g_TriValid != 0 || g_LightSetDialog != nullptr);
    ui->SetCheck(g_LightSetDialog ? 1 : 0);
}

void CMainFrame::OnMainColorSet() { ToggleMainColorWindow(this); }

void CMainFrame::OnUpdateMainColorSet(CCmdUI* ui)
{
    CEventModeParent* modes = MainModeHolder();
    ui->Enable(TRUE);
    ui->SetCheck(modes && modes->HasMode(MODE_MAIN_COLOR_SET) ? 1 : 0);
}
