// The text-flag mode; see TextFlagMode.h.

#include "modes/TextFlagMode.h"

#include "app/EditState.h"
#include "tools/TextFlagDlg.h"
#include "app/ViewRequests.h"

CEModeTextFlg::CEModeTextFlg() { Activate(); }

void CEModeTextFlg::Activate()
{
    // Set on each activation as well as at construction, since OnEnd of this or another mode may
    // have cleared it.
    g_EditOp = EDIT_OP_TEXT_FLAG;
    RedrawMainView();
}

// Press, move and release share one handler, which tells them apart by the message number passed
// along.
void CEModeTextFlg::OnLButtonDown(UINT flags, CPoint point) { TextFlagModeMouse(WM_LBUTTONDOWN, flags, point); }

void CEModeTextFlg::OnMouseMove(UINT flags, CPoint point) { TextFlagModeMouse(WM_MOUSEMOVE, flags, point); }

void CEModeTextFlg::OnLButtonUp(UINT flags, CPoint point) { TextFlagModeMouse(WM_LBUTTONUP, flags, point); }

void CEModeTextFlg::DrawOverlay(CDC* dc) { DrawTextFlagCursor(dc); }

void CEModeTextFlg::OnEnd() { g_EditOp = 0; }
