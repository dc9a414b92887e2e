// The hole modes 8 and 9 and the ring click along TIN edges that they share
// with the partial TIN recalculation.

#include "modes/HoleModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/ModeFactory.h"
#include "modes/OutlineModes.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "modes/TinEditModes.h"
#include "points/HoleSel.h"
#include "render/Picking.h"
#include "tin/TinHoles.h"
#include "tin/TinMerge.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"

namespace {

// Collects points clicked along TIN edges into the ring g_PickList and, once the ring closes,
// hands it to the tool selected by g_TriEditMode. Entry 0 of the list holds the count n, and the
// points follow from entry 1. CEModeHole treats a left-button release either as a rectangle
// selection or as a ring click for HoleChainClick, and it ends its mode when such a click empties
// the list. Activate must have set g_TriEditMode before the ring closes, because closing
// dispatches on it and then clears it.
constexpr UINT IDS_PARTIAL_TIN_START = 5562;    // "三角網再計算を開始します。"
constexpr int32_t EDIT_OP_TIN = 4;
constexpr int32_t TRI_EDIT_HOLE_SET = 53;
constexpr int32_t TRI_EDIT_HOLE_DELETE = 54;
constexpr int32_t TRI_EDIT_PARTIAL = 55;
constexpr int32_t HOLE_RING_MIN_LINES = 6;
constexpr int32_t HOLE_RING_PICK_RADIUS2 = 200;
constexpr int32_t REDRAW_PICK_ADDED = 1;
constexpr int32_t REDRAW_BEFORE_QUESTION = 7;
constexpr int32_t HOLE_RING_MIN_POINTS = 3;

bool IsPoint(int32_t v) { return v >= 1 && v <= g_RndCount; }

// Whether p ends some TIN line.
bool EndsTinLine(int32_t p)
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        if (TriPoint(g_TriLines[i].start) == p || TriPoint(g_TriLines[i].end) == p) return true;
    return false;
}

// The closed ring (g_PickList, n points plus the closing one) by the tool.
void ApplyRing(int32_t ringSize)
{
    switch (g_TriEditMode) {
    case TRI_EDIT_HOLE_SET: {
        CHoleSel dialog(AfxGetMainWnd());
        if (dialog.DoModal() != IDOK) break;   // closed without OK: nothing is cut or marked
        if (dialog.m_Kind == HOLE_KIND_TIN_DELETE) CutTinByHole(ringSize);
        else if (dialog.m_Kind == HOLE_KIND_AREA_VOLUME) MarkTrianglesInSelectionPolygon(ringSize);
        else MarkLinesInSelectionPolygon(ringSize, 0);
        break;
    }
    case TRI_EDIT_HOLE_DELETE: MarkLinesInSelectionPolygon(ringSize, 1); break;
    case TRI_EDIT_PARTIAL:
        g_RedrawFlags = REDRAW_BEFORE_QUESTION;
        RedrawMainView();
        // The heights of the ring's corners are checked only after OK; when either condition
        // fails, nothing is marked or recalculated.
        if (AfxMessageBox(LoadStringOrEmpty(IDS_PARTIAL_TIN_START), MB_ICONINFORMATION | MB_OKCANCEL) == IDOK &&
            CornersHaveHeights(g_PickList)) {
            MarkLinesInSelectionPolygon(ringSize, 0);
            CalcPartialTin(0);
        }
        break;
    default: break;
    }
}

} // namespace

void HoleChainClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || g_TriLineCount < HOLE_RING_MIN_LINES || !g_TriLines) return;
    const int32_t c = PickNearestPoint(x, y, HOLE_RING_PICK_RADIUS2);
    if (!IsPoint(c)) return;
    int32_t& n = g_PickList[0];
    stRndPoint& p = g_RndPoints[c];
    // RND_STATE_PICK1 marks the points already in the ring, but the first one is let through
    // because clicking it closes the ring. With the ring 5, 8, 12, a click on 12 takes it back,
    // one on 8 does nothing and one on 5 goes on below.
    if ((p.state & RND_STATE_PICK1) && c != g_PickList[1]) {
        if (n > 0 && c == g_PickList[n]) StepBackPick();
        return;
    }
    if (n > 0) {
        // The closing click passes this test too, so the last side of the ring must also be a TIN
        // edge.
        if (!TinEdgeBetween(c, g_PickList[n])) return;
    } else {
        if (!EndsTinLine(c)) return;
        g_PickPointA = c;
    }
    if (n == 0 || c != g_PickList[1]) {
        // With n = PICK_LIST_ENTRIES - 4 the point is still taken as entry n + 1; closing then
        // writes n + 2 and n + 3, which is entry PICK_LIST_ENTRIES - 1.
        if (n + 3 > PICK_LIST_ENTRIES - 1) {   // room for the point, the closing entry and the 0 after it
            ShowListLimitMessage();
            return;
        }
        p.state |= RND_STATE_PICK1;
        g_PickList[++n] = c;
        g_PickList[n + 1] = 0;
        g_RedrawFlags = REDRAW_PICK_ADDED;
        return;
    }
    if (n < HOLE_RING_MIN_POINTS) return;
    MarkModified(DATA_PART_TIN);
    g_PickList[n + 1] = c;
    g_PickList[n + 2] = 0;
    OrientPolygonCcw(g_PickList);
    ApplyRing(n + 1);
    // Reached after a cancelled dialog as well: a closed ring is used up either way. The tool word
    // may be cleared only after ApplyRing has switched on it.
    g_EditOp = 0;
    g_TriEditMode = 0;
    g_PickPointC = 0;
    g_PickPointA = 0;
    ClearPointSelection();
    g_RedrawFlags = -1;
}

// ---- Modes 8 and 9 --------------------------------------------------------------------------------

CEModeHole::CEModeHole(int modeId, int32_t triEditMode, UINT cursor)
    : m_ModeId(modeId), m_TriEditMode(triEditMode), m_Cursor(cursor)
{
    // In a constructor this runs CEModeHole's own Activate, which reads m_TriEditMode; the
    // initialiser list has set that by now.
    Activate();
    ClearPointSelection();
}

void CEModeHole::Activate()
{
    m_Press = NO_PRESS_POINT;
    g_RndEditMode = 0;
    g_EditOp = EDIT_OP_TIN;
    g_TriEditMode = m_TriEditMode;
    g_PickHoleA = 0;
    g_PickHoleB = 0;
    ClearPickedPoints();
}

void CEModeHole::OnLButtonUp(UINT flags, CPoint point)
{
    m_Rect.OnLButtonUp(flags, point);
    const RECT r = m_Rect.m_Result;
    // Only the width decides, so a tall but narrow drag goes on to the click test instead.
    if (r.right - r.left >= HOLE_RECT_MIN_WIDTH) {
        if (!g_ProgressHwnd && SelectPointsInRect(r.left, r.top, r.right, r.bottom) > 0) {
            MarkModified(DATA_PART_TIN);
            g_RedrawFlags = -1;
            RedrawMainView();
        }
        return;
    }
    if (!IsClick(point)) return;
    const bool inUse = PickListInUse();
    MarkModified(DATA_PART_TIN);
    {
        CModeWaitCursor wait;
        HoleChainClick(flags, point.x, point.y);
    }
    // In use before the click and empty after it means the ring was closed. After EndOwnMode only
    // globals are touched, so nothing here depends on the mode object still existing.
    if (inUse && !PickListInUse()) EndOwnMode(m_ModeId);
    g_RedrawFlags = -1;
    RedrawMainView();
}

void CEModeHole::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(m_ModeId); }

int CEModeHole::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(m_Cursor); }

void CEModeHole::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey != VK_DELETE) return;
    StepBackPick();
    MarkKeyHandled();
}

void CEModeHole::OnEnd()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    g_PickHoleA = 0;
    g_PickHoleB = 0;
    ClearPickedPoints();
    ClearPointSelection();
}

CEModeHoleSet::CEModeHoleSet() : CEModeHole(MODE_HOLE_SET, TRI_EDIT_HOLE_SET, CURSOR_HOLE_SET)
{
    // The new object is reached only through g_HoleSetDlg, so that pointer is tested again before
    // use.
    if (!g_HoleSetDlg) new CHoleSet;
    if (g_HoleSetDlg && IsWindow(g_HoleSetDlg->GetSafeHwnd())) g_HoleSetDlg->ShowWindow(SW_SHOW);
}

void CEModeHoleSet::OnEnd()
{
    CEModeHole::OnEnd();
    if (g_HoleSetDlg && IsWindow(g_HoleSetDlg->GetSafeHwnd())) g_HoleSetDlg->DestroyWindow();
}

CEModeHoleDel::CEModeHoleDel() : CEModeHole(MODE_HOLE_DEL, TRI_EDIT_HOLE_DELETE, CURSOR_HOLE_DELETE) {}
