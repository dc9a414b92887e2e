#include "modes/RegionModes.h"

#include "app/EditState.h"
#include "modes/PickLists.h"
#include "points/BlockSelect.h"
#include "ui/AlphaMessage.h"

namespace {

int64_t Pack(int x, int y) { return static_cast<int64_t>(static_cast<uint32_t>(x)) | (static_cast<int64_t>(y) << 32); }

void Quiet()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPointSelection();
    g_PickPointA = 0;
}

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
    if (g_BlockSelectDlg && (flags & MK_LBUTTON)) OnBlockSelectMouse(WM_MOUSEMOVE, flags, Pack(point.x, point.y));
}

void CEModeBlockSelect::OnRButtonDblClk(UINT, CPoint) {}

void CEModeBlockSelect::OnKeyDown(UINT virtualKey, UINT repeat, UINT)
{
    if (g_BlockSelectDlg &&
        OnBlockSelectMouse(WM_KEYDOWN, 0, static_cast<int64_t>(virtualKey) | (static_cast<int64_t>(repeat) << 32)))
        MarkKeyHandled();
}

void CEModeBlockSelect::OnEnd()
{
    Quiet();
    RedrawMainViewFull();
}
