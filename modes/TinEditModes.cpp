// The TIN editing modes: the line flip (6), the partial recalculation (7), the
// breakline chain (67), the empty modes 5 and 1, and the TIN look-ups they and
// the point tools share.

#include "modes/TinEditModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "modes/HoleModes.h"
#include "modes/ModeFactory.h"
#include "frame/BirdsEye.h"
#include "modes/PendingServices.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "modes/ToolWindows.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/TrianglePoint.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"

#include <cstdlib>

// The line taken by the first click of the flip, counted from 1; the second click flips this line
// wherever it lands.
int32_t g_TriEditLine = 0;
// Nonzero refuses the flip of the line that is selected.
int32_t g_TriEditNoFlip = 0;

namespace {

constexpr int32_t EDIT_OP_TIN = 4;
constexpr int32_t TRI_EDIT_FLIP = 5;
constexpr int32_t TRI_EDIT_PARTIAL = 55;
constexpr int32_t TRI_EDIT_BREAKLINE = 56;
constexpr UINT ID_BREAKLINE_TOOL = 2589;          // the command that starts mode 67
constexpr COLORREF SELECTED_LINE_COLOUR = 0x4040FF;
constexpr double FLIP_CROSS_TOL = 1e-5;           // metres: the diagonals' intersection test
constexpr double FLIP_ON_DIAGONAL_TOL = 1e-4;     // an end this near the other diagonal's line refuses the flip
constexpr int32_t PLAN_TRIANGLE_MIN_LINES = 5;    // FindTinTriangleAtPlanPoint: more than 4 lines
constexpr int32_t SCREEN_TRIANGLE_MIN_LINES = 5;
// Negative, so that IsPoint fails for it and the overlay draws nothing while it is set.
constexpr int32_t PICK_CODE_FLIPPED = -5;         // g_PickPointD while the flip is published

constexpr const char* TEXT_BREAKLINE_PROMPT =
    "基準点を選択後 \"ブレークライン作成\" 又は ENTERキー を押してください。\n(Delete キーで選択点が戻ります。)";
constexpr const char* TEXT_END_TOOL_ASK = "\"%s\" を終了しますか？";

// Guards each index read from a line or a pick: 0 and negative values fail as well as those past
// the end.
bool IsPoint(int32_t v) { return v >= 1 && v <= g_RndCount; }

// Both chains empty with their bits, as at the start of a TIN tool (picks apart).
void EmptyChains()
{
    if (g_RndCount < 2) return;
    ResetSelection();
}

// The state words of modes 6 and 7, the picks forgotten and both chains empty.
void PublishTinToolState(int32_t triEditMode)
{
    g_RndEditMode = 0;
    ClearPickedPoints();
    g_EditOp = EDIT_OP_TIN;
    g_TriEditMode = triEditMode;
    EmptyChains();
}

void ClearFlipSelection()
{
    // Zero here is what makes TinEditClick treat the next click as a selection and not as the
    // confirming one.
    g_PickHoleA = 0;
    g_PickHoleB = 0;
    ClearPickedPoints();
}

// Screen pixel of point p in the centred projection; false behind the eye.
bool PointPixel(int32_t p, POINT* pixel, int* code)
{
    // The projection gets a copy, so the stored record cannot be changed by drawing.
    stRndPoint copy = g_RndPoints[p];
    POINT at{0, 0};
    *code = ProjectPointRecord(&copy, &at);
    // Only a point behind the eye has no usable pixel. One outside the window still gets its
    // position, so that lines to it can be drawn; code tells the caller which case it is.
    if (*code == OUT_DEPTH) return false;
    *pixel = {g_ViewProj.screenCenterX + at.x, g_ViewProj.screenCenterY - at.y};
    return true;
}

// Selects line `line` for the flip when it can be flipped; clears the selection
// otherwise.
void SelectFlipLine(int32_t line)
{
    const stTriLine& l = g_TriLines[line];
    // A flip needs a triangle on both sides; a border line has one, so there is no other diagonal
    // to turn to.
    if (l.left <= TRI_NO_SIDE || l.right <= TRI_NO_SIDE) {
        ClearFlipSelection();
        return;
    }
    const int32_t S = TriPoint(l.start), E = TriPoint(l.end), Rt = TriPoint(l.right), Lf = TriPoint(l.left);
    if (!IsPoint(S) || !IsPoint(E) || !IsPoint(Rt) || !IsPoint(Lf)) {
        ClearFlipSelection();
        return;
    }
    // A and B are the ends of the present diagonal, C and D those of the new one, and DrawOverlay
    // draws both from these words. The two hole picks, now nonzero, tell TinEditClick that a line
    // is waiting for its second click.
    g_PickPointA = S;
    g_PickPointB = E;
    g_PickPointC = Rt;
    g_PickPointD = Lf;
    g_PickHoleB = S;
    g_PickHoleA = E;
    const stRndPoint &s = g_RndPoints[S], &e = g_RndPoints[E], &r = g_RndPoints[Rt], &f = g_RndPoints[Lf];
    double x, y;
    // Starts as a miss, so that a test which returns without setting it still refuses the flip.
    int miss = 1;
    // The flip is possible when the two diagonals cross inside the four-sided figure. With ends
    // (0,0) and (2,0), apexes (1,-1) and (1,1) cross at (1,0) and pass; apexes (3,-1) and (3,1)
    // would meet the line at x = 3, beyond its end, and are refused.
    const int result =
        IntersectSegments(s.X, s.Y, e.X, e.Y, r.X, r.Y, f.X, f.Y, 0, FLIP_CROSS_TOL, FLIP_CROSS_TOL, &x, &y, &miss);
    g_TriEditNoFlip = miss;
    if (result == GEO_DEGENERATE || result == GEO_PARALLEL_SUBSTEP) return;   // kept, but the flag refuses the flip
    if (g_TriEditNoFlip) {
        ClearFlipSelection();   // not convex
        return;
    }
    // An end lying on the new diagonal would leave a triangle without area after the flip, so both
    // ends are tested against it.
    for (const stRndPoint* end : {&s, &e}) {
        double dist, fx, fy;
        int cls;
        if (DistPointToSegment(r.X, r.Y, f.X, f.Y, end->X, end->Y, FLIP_ON_DIAGONAL_TOL, &dist, &fx, &fy, &cls) != 0) {
            ClearFlipSelection();
            return;
        }
    }
}

} // namespace

// ---- TIN look-ups -----------------------------------------------------------------------------

void FlipTinLine(stTriLine* lines, int32_t count, int32_t index)
{
    // Turns line S-E into the other diagonal Rt-Lf of its two triangles. The four outer lines keep
    // their ends, but the apex facing the old diagonal changes: for the side S-Rt it was E and
    // becomes Lf. No line is added or removed, so line numbers stay valid. The caller must have
    // checked that the figure is convex.
    stTriLine& L = lines[index];
    // The corners are copied first because the line itself is rewritten at the end.
    const int32_t S = TriPoint(L.start), E = TriPoint(L.end), Lf = TriPoint(L.left), Rt = TriPoint(L.right);
    // An apex field takes its new point with the sign it had (a hole line stays one).
    auto put = [](int32_t& field, int32_t point) { field = field < 0 ? -point : point; };
    // Becomes true when one of the sides at S already has the new triangle S, Rt, Lf on its right.
    bool counted = false;
    for (int32_t j = 1; j <= count; ++j) {
        if (j == index) continue;
        stTriLine& t = lines[j];
        const int32_t s = TriPoint(t.start), e = TriPoint(t.end), l = TriPoint(t.left), r = TriPoint(t.right);
        // Each branch needs both ends and the old apex to match, in the direction the line is
        // stored, so a line of a neighbouring triangle is left alone. Through put, an apex stored
        // as -7 and replaced by 12 becomes -12.
        if (s == S && e == Rt && l == E) put(t.left, Lf);
        else if (s == Rt && e == S && r == E) put(t.right, Lf), counted = true;
        else if (s == S && e == Lf && r == E) put(t.right, Rt), counted = true;
        else if (s == Lf && e == S && l == E) put(t.left, Rt);
        else if (s == Lf && e == E && r == S) put(t.right, Rt);
        else if (s == E && e == Lf && l == S) put(t.left, Rt);
        else if (s == E && e == Rt && r == S) put(t.right, Lf);
        else if (s == Rt && e == E && l == S) put(t.left, Lf);
    }
    // The look-ups by position read just the right-hand apex, so each triangle must be on the
    // right of some line. If S, Rt, Lf is there already, the new line takes E on its right;
    // otherwise it runs the other way and takes S.
    if (counted) {
        L.start = Rt;
        L.end = Lf;
        L.left = S;
        L.right = E;
    } else {
        L.start = Lf;
        L.end = Rt;
        L.left = E;
        L.right = S;
    }
}

bool TinEdgeBetween(int32_t a, int32_t b)
{
    if (!g_TriValid || g_TriLineCount <= 0 || !g_TriLines || !IsPoint(a) || !IsPoint(b)) return false;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
        // Only lines ending at b matter. If a is the other end, the line is the edge itself; if a
        // is an apex, the two share that triangle and so an edge too. The answer is thus found
        // without meeting the edge's own record.
        if (s != b && e != b) continue;
        const int32_t other = s == b ? e : s;
        if (other == a || TriPoint(l.left) == a || TriPoint(l.right) == a) return true;
    }
    return false;
}

int32_t FindTinTriangleAtPlanPoint(int x, int y)
{
    // With a view scale of zero a pixel has no plan position, so nothing is searched.
    if (g_TriLineCount < PLAN_TRIANGLE_MIN_LINES || !g_TriLines || g_ViewScale == 0.0) return 0;
    double X, Y;
    ViewPixelToWorld(x, y, &X, &Y);
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const int32_t s = TriPoint(l.start), e = TriPoint(l.end), r = TriPoint(l.right);
        // A line with no triangle on its right has no valid apex there and is passed over.
        if (!IsPoint(s) || !IsPoint(e) || !IsPoint(r)) continue;
        const int where = PointInTriangleZ(&g_RndPoints[s], &g_RndPoints[e], &g_RndPoints[r], X, Y, nullptr);
        // Returns the number of the line, not of a triangle: the hit is the triangle on its right.
        // A point on a shared edge goes to the first line that matches.
        if (where == TRI_POINT_INSIDE || where == TRI_POINT_ON_EDGE) return i;
    }
    return 0;
}

int32_t FindTinTriangleOnScreen(int x, int y)
{
    if (g_TriLineCount < SCREEN_TRIANGLE_MIN_LINES || !g_TriLines) return 0;
    // The click as an offset from the screen centre, y upwards, as the projection gives.
    const long cx = x - g_ViewProj.screenCenterX, cy = g_ViewProj.screenCenterY - y;
    auto cross = [](POINT a, POINT b, long px, long py) {
        // The cast comes before the multiplication, so far-off projected points cannot overflow an
        // integer product.
        return static_cast<double>(b.x - a.x) * (py - a.y) - static_cast<double>(b.y - a.y) * (px - a.x);
    };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const int32_t ids[3] = {TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
        if (!IsPoint(ids[0]) || !IsPoint(ids[1]) || !IsPoint(ids[2])) continue;
        POINT at[3];
        int codes[3];
        for (int k = 0; k < 3; ++k) {
            stRndPoint copy = g_RndPoints[ids[k]];
            at[k] = {0, 0};
            codes[k] = ProjectPointRecord(&copy, &at[k]);
        }
        // Both ends must be inside the view, while the apex may lie outside it as long as it is
        // not behind the eye.
        if (codes[0] != 0 || codes[1] != 0 || codes[2] == OUT_DEPTH) continue;
        // start, end, right apex turn counter-clockwise on the screen (y up)
        if (cross(at[1], at[2], at[0].x, at[0].y) <= 0) continue;
        // The click is inside when it lies on the inner side of all three edges, with zero
        // counting as inside. For (0,0), (4,0), (0,4) and the click (1,1) the products are 4, 8
        // and 4, so it is a hit.
        if (cross(at[0], at[1], cx, cy) >= 0 && cross(at[1], at[2], cx, cy) >= 0 && cross(at[2], at[0], cx, cy) >= 0)
            return i;
    }
    return 0;
}

void DrawChainRubberLine(CPen* pen, CPoint current)
{
    // Entry 0 of the chain is its length and the points follow from 1, so n is also the index of
    // the last point; the upper limit keeps that index within the array.
    const int32_t n = g_PickList2[0];
    if (g_PickPointA <= 0 || n <= 0 || n >= PICK_LIST2_ENTRIES || !IsPoint(g_PickList2[n])) return;
    // Wipes the line drawn for the previous mouse position before the new one is drawn straight
    // onto the view.
    RedrawMainView();
    stRndPoint copy = g_RndPoints[g_PickList2[n]];
    POINT at{0, 0};
    const int code = ProjectPointRecord(&copy, &at);
    if (code == OUT_DEPTH) return;
    if (!g_View3D && code != 0) at = {0, 0};
    CViewDrawDC dc(false);
    if (!dc) return;
    CPen* old = dc->SelectObject(pen);
    dc->MoveTo(g_ViewProj.screenCenterX + at.x, g_ViewProj.screenCenterY - at.y);
    dc->LineTo(current);
    // The pen belongs to the caller and must be out of the context before that is released.
    dc->SelectObject(old);
}

// ---- The line flip (6) -----------------------------------------------------------------------

void TinEditClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_ShowTri || !g_TriLines) return;
    // The first click selects: it stores the line and lets SelectFlipLine decide. A miss leaves
    // the hole picks at 0, so the next click selects again.
    if (g_PickHoleA == 0 || g_PickHoleB == 0) {
        g_TriEditLine = g_View3D ? PickTinLine3D(x, y) : PickNearestTinLine(x, y);
        if (g_TriEditLine < 1 || g_TriEditLine > g_TriLineCount) return;
        SelectFlipLine(g_TriEditLine);
        return;
    }
    // A selection kept in spite of a parallel or degenerate test has the flag raised; the second
    // click then just drops it.
    if (g_TriEditNoFlip == 0 && g_TriEditLine >= 1 && g_TriEditLine <= g_TriLineCount) {
        FlipTinLine(g_TriLines, g_TriLineCount, g_TriEditLine);
        g_RedrawFlags = -1;
    }
    // The code stands in the pick just for the publishing call, so the order matters:
    // ClearFlipSelection wipes it right after.
    g_PickPointD = PICK_CODE_FLIPPED;
    PublishBirdsEyeView();
    ClearFlipSelection();
}

CEModeTriEdit::CEModeTriEdit()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    Activate();
}

void CEModeTriEdit::Activate()
{
    m_Press = NO_PRESS_POINT;
    PublishTinToolState(TRI_EDIT_FLIP);
}

void CEModeTriEdit::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    // Compared with the state after the click to tell which of the two steps it was.
    const bool selected = g_PickPointA && g_PickPointB && g_PickPointC && g_PickPointD;
    MarkModified(DATA_PART_TIN);
    {
        // The inner block ends the wait cursor before the view is redrawn.
        CModeWaitCursor wait;
        TinEditClick(flags, point.x, point.y);
    }
    const bool stillSelected = g_PickPointA && g_PickPointB && g_PickPointC && g_PickPointD;
    // Overrides what TinEditClick set: a full redraw is wanted when a selection existed and is now
    // gone. A first click changes just the overlay and needs none.
    g_RedrawFlags = (!selected || stillSelected) ? 0 : -1;
    RedrawMainView();
}

void CEModeTriEdit::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_TRI_EDIT); }

int CEModeTriEdit::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_TIN_EDIT); }

void CEModeTriEdit::DrawOverlay(CDC* dc)
{
    // Draws nothing unless all four corners are valid points, which also keeps a half-cleared
    // selection off the screen.
    const int32_t picks[4] = {g_PickPointA, g_PickPointB, g_PickPointC, g_PickPointD};
    for (int32_t p : picks)
        if (!IsPoint(p)) return;
    POINT at[4];
    bool shown[4];
    CPen red(PS_SOLID, 1, SELECTED_LINE_COLOUR);
    CPen* old = dc->SelectObject(&red);
    for (int k = 0; k < 4; ++k) {
        int code = 0;
        shown[k] = PointPixel(picks[k], &at[k], &code);
        // Circles are drawn for corners within the view; the diagonals below also run to corners
        // outside it, as long as they are not behind the eye.
        if (shown[k] && code == 0) dc->Ellipse(at[k].x - 3, at[k].y - 3, at[k].x + 2, at[k].y + 2);
    }
    if (shown[0] && shown[1]) {
        dc->MoveTo(at[0].x, at[0].y);
        dc->LineTo(at[1].x, at[1].y);
    }
    if (shown[2] && shown[3]) {
        dc->MoveTo(at[2].x, at[2].y);
        // The proposed diagonal is white, to stand apart from the present one in red.
        dc->SelectStockObject(WHITE_PEN);
        dc->LineTo(at[3].x, at[3].y);
    }
    // The red pen is a local object and must be deselected before it is destroyed.
    dc->SelectObject(old);
}

void CEModeTriEdit::OnEnd()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    // A line selected but not yet flipped is forgotten, so its corners do not pass to the next
    // tool.
    ClearFlipSelection();
}

// ---- Partial recalculation (7) -------------------------------------------------------------

CEModeTriPartialCalc::CEModeTriPartialCalc() { Activate(); }

void CEModeTriPartialCalc::Activate()
{
    m_Press = NO_PRESS_POINT;
    PublishTinToolState(TRI_EDIT_PARTIAL);
}

void CEModeTriPartialCalc::OnLButtonDown(UINT flags, CPoint point)
{
    // Cleared at each press so that the release can tell a click from a drag.
    m_Moved = 0;
    CERectPressModeBase::OnLButtonDown(flags, point);
}

void CEModeTriPartialCalc::OnMouseMove(UINT flags, CPoint point)
{
    CERectPressModeBase::OnMouseMove(flags, point);
    // Any move with the left button down counts, however short; a move without the button takes it
    // back.
    m_Moved = (flags & MK_LBUTTON) ? 1 : 0;
}

void CEModeTriPartialCalc::OnLButtonUp(UINT flags, CPoint point)
{
    m_Rect.OnLButtonUp(flags, point);
    // Read before the work, because the work itself may use up the chain; the comparison further
    // down depends on it.
    const bool inUse = PickListInUse();
    if (!m_Moved) {
        MarkModified(DATA_PART_TIN);
        CModeWaitCursor wait;
        // A plain click extends or closes the hole chain, while a drag takes the points in the
        // rectangle. A drag during a running progress window is ignored.
        HoleChainClick(flags, point.x, point.y);
    } else if (!g_ProgressHwnd) {
        const RECT& r = m_Rect.m_Result;
        if (SelectPointsInRect(r.left, r.top, r.right, r.bottom) > 0) MarkModified(DATA_PART_TIN);
    }
    // A chain that was in use and is now empty has been finished, so the mode ends itself. A chain
    // that was empty before the release does not end it.
    if (inUse && !PickListInUse()) EndOwnMode(MODE_TRI_PARTIAL_CALC);
    g_RedrawFlags = -1;
    RedrawMainView();
}

void CEModeTriPartialCalc::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_TRI_PARTIAL_CALC); }

int CEModeTriPartialCalc::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_TIN_PARTIAL); }

void CEModeTriPartialCalc::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    // Other keys return without being marked as handled, which leaves them to the caller.
    if (virtualKey != VK_DELETE) return;
    StepBackPick();
    MarkKeyHandled();
}

void CEModeTriPartialCalc::OnEnd()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPickedPoints();
}

// ---- Breakline chain (67) ---------------------------------------------------------------------

namespace {

bool BreakLineWindowOpen() { return g_BreakLineDlg && IsWindow(g_BreakLineDlg->GetSafeHwnd()); }

// Presses a button of the breakline window when it is enabled after the window
// set its buttons.
void PressBreakLineButton(int id)
{
    if (!BreakLineWindowOpen()) return;
    // The enabled state is brought up to date with the chain first, so that a key can do no more
    // than the button itself would allow.
    UpdateBreakLineButtons();
    // Tested again because the update ran in between and the pointer is used next.
    if (!BreakLineWindowOpen()) return;
    CWnd* button = g_BreakLineDlg->GetDlgItem(id);
    if (!button || !button->IsWindowEnabled()) return;
    // Sent as the button's own click and handled before the call returns, so key and button take
    // the same path.
    g_BreakLineDlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->m_hWnd));
}

} // namespace

CEModeBreakLine::CEModeBreakLine()
{
    // The undo history is emptied here and again in OnEnd, so no step reaches across the border of
    // this tool.
    if (g_MainView) ClearUndoHistoryOfMainView();
    Activate();
    ShowModePrompt(TEXT_BREAKLINE_PROMPT, true, MB_ICONINFORMATION);
}

void CEModeBreakLine::Activate()
{
    m_Press = NO_PRESS_POINT;
    g_TriEditMode = TRI_EDIT_BREAKLINE;
    g_EditOp = 0;
    g_RndEditMode = 0;
    // Leftover picks and chains go before the redraw, so that the view starts without marks of an
    // earlier tool.
    ClearFlipSelection();
    EmptyChains();
    RedrawMainView();
}

void CEModeBreakLine::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    // Remembered so that a click which added a point can be told from one that did not.
    const int32_t before = g_PickList2[0];
    PickPolylinePoint(flags, point.x, point.y);
    const int32_t n = g_PickList2[0];
    // Example: the chain 4, 9 gains 12, so before is 2 and n is 3. If 9 and 12 already share an
    // edge, the length goes back to 2, entry 3 is zeroed and 12 loses its pick bit. A first point
    // has no predecessor and is never tested.
    if (n == before + 1 && n >= 2 && TinEdgeBetween(g_PickList2[n - 1], g_PickList2[n])) {
        // A breakline along an existing TIN edge adds nothing: the point goes again.
        const int32_t p = g_PickList2[n];
        g_PickList2[0] = before;
        g_PickList2[n] = 0;
        g_PickList2[n + 1] = 0;
        // The bit must go together with the list entry, or the point would stay marked as picked
        // without being in the chain.
        if (IsPoint(p)) g_RndPoints[p].state &= static_cast<uint8_t>(~RND_STATE_PICK2);
    }
    if (BreakLineWindowOpen()) UpdateBreakLineButtons();
    g_RedrawFlags = -1;
    RedrawMainView();
}

void CEModeBreakLine::OnMouseMove(UINT, CPoint point)
{
    m_Current = point;
    DrawChainRubberLine(&m_RubberPen, m_Current);
}

void CEModeBreakLine::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    switch (virtualKey) {
    case VK_BACK: PressBreakLineButton(IDC_BREAKLINE_BACK); break;
    case VK_RETURN: PressBreakLineButton(IDC_BREAKLINE_CREATE); break;
    case VK_DELETE: {
        // Read before the step back, which may itself remove the last point. The other picks are
        // therefore cleared by a Delete on a chain that was already empty.
        const bool empty = g_PickList2[0] == 0;
        StepBackPick();
        if (empty) ClearPickedPoints();
        if (BreakLineWindowOpen()) UpdateBreakLineButtons();
        break;
    }
    // Leaves without marking the key as handled.
    default: return;
    }
    MarkKeyHandled();
}

void CEModeBreakLine::OnRButtonDblClk(UINT, CPoint)
{
    if (g_MainFrame && IsWindow(g_MainFrame->GetSafeHwnd())) {
        CString item;
        // The tool's name in the question comes from the menu, so it matches what the user chose;
        // without a menu the name stays empty. Without a main window the mode ends unasked.
        if (CMenu* menu = g_MainFrame->GetMenu()) FindMenuTextByCommand(menu, ID_BREAKLINE_TOOL, item);
        CString ask;
        ask.Format(TEXT_END_TOOL_ASK, item.GetString());
        if (AfxMessageBox(ask, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    }
    EndOwnMode(MODE_BREAK_LINE);
}

int CEModeBreakLine::OnSetCursor(CWnd*, UINT, UINT)
{
    // While the breakline window is working its wait cursor takes precedence; 1 reports the cursor
    // as set.
    if (BreakLineWindowOpen() && BreakLineWindowBusy()) {
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return 1;
    }
    return SetModeCursor(CURSOR_BREAKLINE);
}

void CEModeBreakLine::OnEnd()
{
    if (g_MainView) ClearUndoHistoryOfMainView();
    // Activate is reused to empty the chains, but it also switches the breakline mode word on, so
    // the words must be cleared after it and not before.
    Activate();
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPickedPoints();
}

// ---- Sample (1) -------------------------------------------------------------------------------

CEModeSample::CEModeSample() { RedrawMainView(); }

// This mode handles no input here; it just has the view redrawn.
void CEModeSample::Activate() { RedrawMainView(); }
