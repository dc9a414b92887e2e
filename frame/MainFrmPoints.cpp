// The frame's point edit commands: deleting the unused points (also the view's
// key D).

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "points/BlockDelete.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

void CMainFrame::OnDeleteUnusedPoints()
{
    if (!CheckDataRestored()) return;
    CloseModelessWindows();
    ResetSelection();
    DeleteUnusedPoints();
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN, 1);
    if (g_MainView) RedrawMainViewFull();
}

void CMainFrame::OnUpdateNeedsPoints(CCmdUI* ui) { ui->Enable(g_RndCount > 0); }
