/*
 * Passes the view's mouse, key and drawing events of three modes on to the handlers of the
 * matching tool windows. Positions travel as one packed 64-bit value beside the window message
 * number. The first two modes check their global window pointer before forwarding, and reset the
 * shared edit state on construction, reactivation and end. The third forwards without that check
 * and resets on construction and destruction.
 */
#include "modes/RegionModes.h"

#include "app/EditState.h"
#include "app/PickLists.h"
#include "points/BlockDeleteDlg.h"
#include "points/BlockSelect.h"
#include "points/MoveRotateDlg.h"
#include "points/RegionOverlay.h"
#include "points/RegionRange.h"
#include "app/ViewRequests.h"

namespace {

// x goes into the low 32 bits and y into the high ones. The unsigned cast keeps the sign of a
// negative x out of y: x = -1, y = 2 packs to 0x00000002FFFFFFFF.
int64_t Pack(int x, int y) { return static_cast<int64_t>(static_cast<uint32_t>(x)) | (static_cast<int64_t>(y) << 32); }

// Sets the shared tool numbers to 0, so that no point or TIN tool stays selected beside a region
// editor.
void Quiet()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPointSelection();
    g_PickPointA = 0;
}

// While a band is being picked by three clicks the moves without a button
// show its preview, and a right double click starts the picks again.
bool BandBeingPicked() { return g_RangeBandMode && !g_RangeActive; }

} // namespace

CEModeBlockSelect::CEModeBlockSelect()
{
    Quiet();
    RedrawMainViewFull();
}

void CEModeBlockSelect::Activate()
{
    Quiet();
    RedrawMainViewFull();
}

void CEModeBlockSelect::OnLButtonDown(UINT flags, CPoint point)
{
    m_Press = point;
    if (g_BlockSelectDlg) OnBlockSelectMouse(WM_LBUTTONDOWN, flags, Pack(point.x, point.y));
}

void CEModeBlockSelect::OnLButtonUp(UINT flags, CPoint point)
{
    if (g_BlockSelectDlg) OnBlockSelectMouse(WM_LBUTTONUP, flags, Pack(point.x, point.y));
}

void CEModeBlockSelect::OnMouseMove(UINT flags, CPoint point)
{
    if (g_BlockSelectDlg && ((flags & MK_LBUTTON) || BandBeingPicked()))
        OnBlockSelectMouse(WM_MOUSEMOVE, flags, Pack(point.x, point.y));
}

void CEModeBlockSelect::OnRButtonDblClk(UINT flags, CPoint point)
{
    if (g_BlockSelectDlg && BandBeingPicked()) OnBlockSelectMouse(WM_RBUTTONDBLCLK, flags, Pack(point.x, point.y));
}

void CEModeBlockSelect::OnKeyDown(UINT virtualKey, UINT repeat, UINT)
{
    // The key code sits in the low half and the repeat count in the high half. The key is claimed
    // only when the window's handler returns nonzero.
    if (g_BlockSelectDlg &&
        OnBlockSelectMouse(WM_KEYDOWN, 0, static_cast<int64_t>(virtualKey) | (static_cast<int64_t>(repeat) << 32)))
        MarkKeyHandled();
}

void CEModeBlockSelect::DrawOverlay(CDC* dc) { DrawBlockSelectRegion(dc); }

void CEModeBlockSelect::OnEnd()
{
    Quiet();
    RedrawMainViewFull();
}

// ---- The duplicate-point region editor ----------------------------------------------------------

CEModeBlockDelete::CEModeBlockDelete()
{
    Quiet();
    RedrawMainViewFull();
}

void CEModeBlockDelete::Activate()
{
    Quiet();
    RedrawMainViewFull();
}

void CEModeBlockDelete::OnLButtonDown(UINT flags, CPoint point)
{
    // While the centre is being picked the press is held back, and the release alone sets the
    // centre.
    if (g_BlockDeleteDlg && !g_BlockDeleteDlg->m_PickCentreMode)
        OnBlockDeleteMouse(WM_LBUTTONDOWN, flags, Pack(point.x, point.y));
}

void CEModeBlockDelete::OnLButtonUp(UINT flags, CPoint point)
{
    if (!g_BlockDeleteDlg) return;
    // The view state is copied first, so the release is handled with the view as it is now.
    g_BlockDeleteDlg->CopyViewState();
    if (g_BlockDeleteDlg->m_PickCentreMode) PickBlockDeleteCenter(point.x, point.y);
    else OnBlockDeleteMouse(WM_LBUTTONUP, flags, Pack(point.x, point.y));
}

void CEModeBlockDelete::OnMouseMove(UINT flags, CPoint point)
{
    if (g_BlockDeleteDlg && (flags & MK_LBUTTON)) OnBlockDeleteMouse(WM_MOUSEMOVE, flags, Pack(point.x, point.y));
}

void CEModeBlockDelete::OnKeyDown(UINT virtualKey, UINT repeat, UINT)
{
    if (g_BlockDeleteDlg &&
        OnBlockDeleteMouse(WM_KEYDOWN, 0, static_cast<int64_t>(virtualKey) | (static_cast<int64_t>(repeat) << 32)))
        MarkKeyHandled();
}

void CEModeBlockDelete::DrawOverlay(CDC* dc)
{
    if (!g_BlockDeleteDlg) return;
    g_BlockDeleteDlg->CopyViewState();
    DrawBlockDeleteRegion(dc);
}

void CEModeBlockDelete::OnEnd()
{
    Quiet();
    RedrawMainViewFull();
}

// ---- Move and rotate ----------------------------------------------------------------------------

CEModeMoveRotate::CEModeMoveRotate()
{
    Quiet();
    RedrawMainViewFull();
}

// The class has no OnEnd of its own, so the shared state is reset here.
CEModeMoveRotate::~CEModeMoveRotate() { Quiet(); }

// Quiet is not called here, so the point selection and the pick survive a reactivation.
void CEModeMoveRotate::Activate() { RedrawMainViewFull(); }

void CEModeMoveRotate::OnLButtonDown(UINT flags, CPoint point)
{
    m_Press = point;
    OnMoveRotateMouse(WM_LBUTTONDOWN, flags, Pack(point.x, point.y));
}

void CEModeMoveRotate::OnLButtonUp(UINT flags, CPoint point) { OnMoveRotateMouse(WM_LBUTTONUP, flags, Pack(point.x, point.y)); }

void CEModeMoveRotate::OnMouseMove(UINT flags, CPoint point)
{
    m_Cursor = point;
    if (OnMoveRotateMouse(WM_MOUSEMOVE, flags, Pack(point.x, point.y)) == 0) m_Cursor = point;
}

void CEModeMoveRotate::DrawBackBuffer() { DrawMoveRotatePreview(nullptr); }

void CEModeMoveRotate::DrawOverlay(CDC* dc)
{
    // A null dc stands for the back-buffer preview in this call, so a null one is stopped here.
    if (dc) DrawMoveRotatePreview(dc);
}
