// The frame's contour commands: the simple-contour and slope-line display switches.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "contour/QuickSet.h"

void CMainFrame::OnSimpleContours() { RunSimpleContourSwitch(this); }

void CMainFrame::OnUpdateSimpleContours(CCmdUI* ui)
{
    // This update handler also changes state: with no valid TIN or no lines it clears the display
    // switch, so the check mark set below goes off too.
    if (!g_TriValid || g_TriLineCount == 0) g_ShowSimpleContours = 0;
    ui->Enable(g_TriValid != 0);
    ui->SetCheck(g_ShowSimpleContours ? 1 : 0);
}

void CMainFrame::OnSlopeLines() { RunSlopeLineSwitch(this); }

void CMainFrame::OnUpdateSlopeLines(CCmdUI* ui)
{
    ui->Enable(g_TriValid != 0);
    // Any nonzero flag value counts as on.
    ui->SetCheck(g_ElevColorParams.SlopeLineFlags != 0 ? 1 : 0);
}
