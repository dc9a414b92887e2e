// The frame's random-data merge command.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "exchange/RndMergeCommand.h"

void CMainFrame::OnFileRndMerge()
{
    const stRndMergeOutcome outcome = RunRndMergeCommand();
    // The automatic outline runs only after the merge has returned, and needs both result 2 and
    // autoOutline; any other outcome leaves the outline alone here.
    if (outcome.merged == 2 && outcome.autoOutline) OnAutoOutline();
}

void CMainFrame::OnUpdateFileRndMerge(CCmdUI* ui) { ui->Enable(g_RndCount >= 1); }
