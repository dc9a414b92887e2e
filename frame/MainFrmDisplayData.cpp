// The frame's random-data merge and viewer-folder commands and the grid and light settings.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/ViewerFolder.h"
#include "exchange/RndMergeCommand.h"
#include "ui/HouganSet.h"

void CMainFrame::OnFileRndMerge()
{
    const stRndMergeOutcome outcome = RunRndMergeCommand();
    if (outcome.merged == 2 && outcome.autoOutline) OnAutoOutline();
}

// Also the rule of the viewer folder: both need points.
void CMainFrame::OnUpdateFileRndMerge(CCmdUI* ui) { ui->Enable(g_RndCount >= 1); }

void CMainFrame::OnViewerFolder() { RunViewerFolderCommand(); }

void CMainFrame::OnViewGrid() { ToggleCoordinateGrid(); }

void CMainFrame::OnUpdateViewGrid(CCmdUI* ui) { ui->SetCheck(g_ShowGrid ? 1 : 0); }

void CMainFrame::OnViewLight() { ToggleLightWindow(this); }

void CMainFrame::OnUpdateViewLight(CCmdUI* ui)
{
    ui->Enable(g_TriValid != 0 || g_LightSetDialog != nullptr);
    ui->SetCheck(g_LightSetDialog ? 1 : 0);
}
