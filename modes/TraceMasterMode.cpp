// The pick mode of the plotter drawing and its click.

#include "modes/TraceMasterMode.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "exchange/TraseMDlg.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "render/Picking.h"
#include "ui/AlphaMessage.h"

namespace {

// Takes two clicks on random points and hands them to a modal dialog as reference points.
// OnLButtonUp passes a real click to OnTraceMasterPick, which keeps its progress in g_PickPointA:
// no valid number there means the first point is still wanted. The second, different point runs
// the dialog and then removes the mode.
constexpr int32_t EDIT_OP_POINTS = 2;
constexpr int32_t RND_EDIT_TRACE_MASTER = 6;
constexpr char PROMPT[] = "基準となる２つのランダム点を指定してください";

bool IsPointNumber(int32_t v) { return g_RndPoints && v >= 1 && v <= g_RndCount; }

void PublishPickState()
{
    g_EditOp = EDIT_OP_POINTS;
    g_RndEditMode = RND_EDIT_TRACE_MASTER;
}

} // namespace

CEModeTraceMaster::CEModeTraceMaster()
{
    m_Press = CPoint(0, 0);
    Activate();
    ClearEditState();
    if (g_PickPointA) {
        ClearPickedPoints();
        RedrawMainView();
    }
    CloseModelessWindows();
    // ClearEditState ran after Activate had published the pick state, so it is published again.
    PublishPickState();
    ClearPickedPoints();
    ClearPickedPolyline();
}

void CEModeTraceMaster::Activate()
{
    PublishPickState();
    ShowModePrompt(PROMPT, true);
    RedrawMainView();
}

void CEModeTraceMaster::OnEnd()
{
    ClearEditState();
    ClearPickedPoints();
    ClearPickedPolyline();
    HideAlphaMessage();
}

void CEModeTraceMaster::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    OnTraceMasterPick(flags, point.x, point.y);
    RedrawMainView();
}

void CEModeTraceMaster::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_TRACE_MASTER); }

void OnTraceMasterPick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_RndPoints) return;
    const int32_t P = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    // A click beside every point, or on the first point again, changes nothing: with 12 in
    // g_PickPointA, another 12 is dropped and 30 becomes g_PickPointB.
    if (!IsPointNumber(P) || P == g_PickPointA) return;
    if (!IsPointNumber(g_PickPointA)) {
        g_PickPointA = P;
        return;
    }
    g_PickPointB = P;
    RedrawMainView();
    // DoModal returns only when the dialog closes, so both reference points are set before it.
    g_TraceRefPoint1 = g_RndPoints[g_PickPointA];
    g_TraceRefPoint2 = g_RndPoints[P];
    HideAlphaMessage();
    {
        CTraseM dialog(AfxGetMainWnd());
        g_TraseMDlg = &dialog;
        dialog.DoModal();
    }
    g_PickPointA = 0;
    ClearEditState();
    if (g_MainView) g_MainView->m_Modes.RemoveMode(MODE_TRACE_MASTER);
    RedrawMainView();
}
