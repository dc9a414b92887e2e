// The station tools of the plan view; see StationModes.h.

#include "modes/StationModes.h"

#include "alignment/IpPoints.h"
#include "alignment/ReverseStakeDlg.h"
#include "alignment/RouteWindows.h"
#include "alignment/StationClicks.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "app/PickLists.h"
#include "modes/PressMode.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "render/DxfSnap.h"
#include "render/Picking.h"
#include "app/ViewRequests.h"

namespace {

constexpr UINT IDS_SET_IN_3D = 5784;          // "立体表示中は設定できません"
constexpr UINT IDS_STATION_MEMORY = 5797;     // "路線データ用のメモリが確保できませんでした。"
constexpr UINT IDS_LEFT_STAKES_DONE = 5310;   // "センター全点の左幅杭測点登録終了"
constexpr UINT IDS_RIGHT_STAKES_DONE = 5309;  // "センター全点の右幅杭測点登録終了"
constexpr UINT IDS_NO_POINT_IN_3D = 5783;     // "立体表示中は座標を決定できません。"
// Compared as a squared distance: 100 pixels give 100 * 100 = 10000, just under this limit.
constexpr int32_t STATION_PICK_RADIUS2 = 10001;   // 100 pixels and nearer

bool IsStationStep(int32_t op)
{
    return op == EDIT_OP_STATION_CENTRE || op == EDIT_OP_STATION_LEFT || op == EDIT_OP_STATION_RIGHT;
}

} // namespace

// ---- Mode 30 -------------------------------------------------------------------------------------

CEModeRsnEdit::CEModeRsnEdit() { RedrawMainView(); }

void CEModeRsnEdit::Activate() { RedrawMainView(); }

void CEModeRsnEdit::OnLButtonUp(UINT flags, CPoint point)
{
    // EditStationAtClick sets g_EditOp to 0 after the last stake, so later clicks end here until a
    // new step is chosen.
    if (!IsStationStep(g_EditOp)) return;
    EditStationAtClick(flags, point.x, point.y);
    RefreshRouteStationList();
    RedrawMainView();
}

void CEModeRsnEdit::OnRButtonDblClk(UINT, CPoint)
{
    // Without a chosen step the double click does nothing, and the mode stays bound.
    if (IsStationStep(g_EditOp)) EndOwnMode(MODE_RSN_EDIT);
}

int CEModeRsnEdit::OnSetCursor(CWnd*, UINT, UINT)
{
    switch (g_EditOp) {
    case EDIT_OP_STATION_CENTRE: return SetModeCursor(CURSOR_STATION_CENTRE);
    case EDIT_OP_STATION_LEFT: return SetModeCursor(CURSOR_STATION_LEFT);
    case EDIT_OP_STATION_RIGHT: return SetModeCursor(CURSOR_STATION_RIGHT);
    // With no step running, 0 is returned and no cursor is set here.
    default: return 0;
    }
}

void CEModeRsnEdit::OnEnd()
{
    // These words are shared with other tools, so the step, the picks and the picked polyline are
    // all dropped when the mode ends.
    g_EditOp = 0;
    g_TriEditMode = 0;
    g_PickPointB = 0;
    g_PickPointA = 0;
    ClearPointSelection();
    ClearPickedPolyline();
}

void EditStationAtClick(UINT flags, int x, int y)
{
    // Works in the order refuse, pick, act, report. A refused click, the 3D view or a miss returns
    // before any station is touched; otherwise g_EditOp chooses between registering a station and
    // setting a stake on one side.
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL)) return;
    if (g_View3D) {
        AfxMessageBox(LoadStringOrEmpty(IDS_SET_IN_3D), MB_ICONERROR);
        return;
    }
    const int32_t picked = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    if (picked < 1 || picked > g_RndCount) return;
    // Set before the outcome is known, so the point also stays picked when memory runs out below.
    g_PickPointA = picked;
    const stRndPoint& p = g_RndPoints[picked];
    StationClick result = StationClick::None;
    switch (g_EditOp) {
    case EDIT_OP_STATION_CENTRE: result = AddOrDropStationAt(p.X, p.Y, p.name); break;
    case EDIT_OP_STATION_LEFT: result = StepStakeAt(true, p.X, p.Y); break;
    case EDIT_OP_STATION_RIGHT: result = StepStakeAt(false, p.X, p.Y); break;
    default: break;
    }
    // Returns before the redraw flags are raised, since no station was stored.
    if (result == StationClick::NoMemory) {
        AfxMessageBox(LoadStringOrEmpty(IDS_STATION_MEMORY), MB_ICONERROR);
        return;
    }
    if (result == StationClick::LastStake) {
        // The side is read while g_EditOp still holds the step; the lines below clear it, and the
        // message needs it.
        const bool left = g_EditOp == EDIT_OP_STATION_LEFT;
        AfxMessageBox(LoadStringOrEmpty(left ? IDS_LEFT_STAKES_DONE : IDS_RIGHT_STAKES_DONE), MB_ICONINFORMATION);
        g_PickPointA = 0;
        g_EditSubOp = 0;
        g_EditOp = 0;
    }
    // Reached for each result except a lack of memory, so the alignment is switched on and redrawn
    // even when the click changed nothing.
    g_ShowAlignment = -1;
    g_RedrawFlags = -1;
    RedrawMainView();
}

// ---- Mode 32 -------------------------------------------------------------------------------------

CEModeRsnDelete::CEModeRsnDelete() { Activate(); }

void CEModeRsnDelete::Activate()
{
    // The constructor calls this as well, so a new mode and a reactivated one both start with the
    // delete step set and no sub-step.
    g_EditOp = EDIT_OP_STATION_DELETE;
    g_EditSubOp = 0;
    RedrawMainView();
}

void CEModeRsnDelete::OnLButtonUp(UINT flags, CPoint point)
{
    // The list is refreshed after each click, even one that just marked a station or was refused,
    // so it follows the store without a result being passed back.
    DeleteStationAtClick(flags, point.x, point.y);
    RefreshRouteStationList();
    RedrawMainView();
}

void CEModeRsnDelete::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_RSN_DELETE); }

void CEModeRsnDelete::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
}

void DeleteStationAtClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL)) return;
    // In 3D no station is looked for, and 0 goes to MarkOrDeleteStation as the sign of no hit. The
    // full redraw is asked for when that call reports true.
    const int32_t s = g_View3D ? 0 : PickNearestStation(x, y, STATION_PICK_RADIUS2);
    if (MarkOrDeleteStation(s)) g_RedrawFlags = -1;
}

// ---- Mode 71 -------------------------------------------------------------------------------------

namespace {

CHaba_Gyaku* ReverseStakeWindow()
{
    // The pointer alone is not enough: it may still be set when its window is gone, so the window
    // handle is tested before the cast.
    return g_ReverseStakeDlg && IsWindow(SafeHwnd(g_ReverseStakeDlg)) ? static_cast<CHaba_Gyaku*>(g_ReverseStakeDlg)
                                                                        : nullptr;
}

// The point the window's snap choice takes at the click; false when it finds none.
bool SnappedPoint(int snap, CPoint at, double* X, double* Y)
{
    int px = 0, py = 0;
    double Z = 0;
    switch (snap) {
    case STAKE_SNAP_VERTEX: return g_DxfVertexCount >= 1 && SnapToDxfVertex(at.x, at.y, X, Y, &px, &py) > 0;
    case STAKE_SNAP_LINE: return SnapToDxfLine(at.x, at.y, X, Y, &Z, &px, &py) > 0;
    case STAKE_SNAP_INTERSECTION: {
        // The two heights at the crossing are required by the call but dropped, because the width
        // stake is computed from the plan position.
        double xy[2] = {}, z12[2] = {};
        if (SnapToDxfIntersection(at, xy, z12) <= 0) return false;
        *X = xy[0], *Y = xy[1];
        return true;
    }
    case STAKE_SNAP_POINT: {
        const int32_t p = PickNearestPoint(at.x, at.y, MODE_PICK_RADIUS2);
        if (p < 1 || p > g_RndCount) return false;
        *X = g_RndPoints[p].X, *Y = g_RndPoints[p].Y;
        return true;
    }
    // A choice with no target of its own reports false, which sends the caller to the free plan
    // position.
    default: return false;
    }
}

} // namespace

CEModeHabaGyaku::CEModeHabaGyaku() = default;

void CEModeHabaGyaku::Activate() { RedrawMainView(); }

void CEModeHabaGyaku::OnLButtonUp(UINT, CPoint point)
{
    CHaba_Gyaku* window = ReverseStakeWindow();
    if (!window) return;
    double X = 0, Y = 0;
    // A missed snap and a free choice are treated alike: in plan the clicked position itself is
    // taken, while in 3D an error is shown and nothing is computed.
    if (!SnappedPoint(window->SnapChoice(), point, &X, &Y)) {
        if (g_View3D) {
            AfxMessageBox(LoadStringOrEmpty(IDS_NO_POINT_IN_3D), MB_ICONERROR);
            return;
        }
        ViewPixelToWorld(point.x, point.y, &X, &Y);
    }
    window->ComputeAt(X, Y);
    RedrawMainView();
}

void CEModeHabaGyaku::DrawOverlay(CDC* dc)
{
    // The result belongs to the window, so nothing is drawn once that has closed.
    if (ReverseStakeWindow()) DrawReverseWidthStake(dc);
}
