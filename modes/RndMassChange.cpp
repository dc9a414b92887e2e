/*
 * Selects random points with a rectangle, a polygon or a freehand stroke and changes them together
 * through a dialog. Rectangles and strokes are replayed as mouse messages to OnRndMassChangeMouse.
 * Polygon clicks collect free vertices in m_Vertices in the plan view, or existing points in
 * g_PickList2 in the 3D view. Both polygon ways end in CloseAndEditChain, which marks the points,
 * shows the dialog and clears the marks again. In g_PickList2 entry 0 is the count and the point
 * indexes start at 1.
 */
#include "modes/RndMassChange.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "app/PickLists.h"
#include "points/Lasso.h"
#include "points/RandomBox.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "ui/AlphaMessage.h"
#include "ui/SelBoxPoly.h"
#include "ui/SideDlgBars.h"
#include "ui/Progress.h"

#include <cstdlib>

// Outlives the mode object: OnTimer stores the chosen shape here and the next constructor starts
// with it.
int32_t g_BatchSelectType = BATCH_SHAPE_RECT;

namespace {

constexpr int32_t RND_EDIT_BATCH_RECT = 8;
constexpr int32_t EDIT_OP_SHAPE = 2;
constexpr UINT CURSOR_BATCH_POLYGON = 1281;
constexpr UINT CURSOR_BATCH_RECT = 1282;
constexpr UINT CURSOR_BATCH_LASSO = 1283;
constexpr int VERTEX_TAKE_BACK = 5;         // pixels (both axes) of a click on the last or first vertex
constexpr int VERTEX_TOO_CLOSE = 1;         // pixels of a click on a later vertex: ignored
// A click 3 pixels across and 4 down gives 9 + 16 = 25 and still hits.
constexpr int CHAIN_HIT2 = 25;              // squared pixels of a click on a chain point (3D)
constexpr int32_t TEMP_RECORD_SPARE = 10;
constexpr int VERTEX_RESERVE = 2000;
constexpr uint8_t BATCH_MARKS = RND_STATE_PICK1 | RND_STATE_MARKED;   // 0x12
constexpr COLORREF ORANGE = RGB(255, 165, 0);
constexpr COLORREF MAGENTA = RGB(255, 0, 255);
constexpr COLORREF RED = RGB(255, 0, 0);

const char* const PROMPT_PLAN_CLOSE =
    "始点クリック または ENTERキーで確定できます。\nDelete キー : 選択点を戻す\nShift+クリック : ランダム点を選択";
const char* const PROMPT_PLAN = "Delete キー : 選択点を戻す\nShift+クリック : ランダム点を選択";
const char* const PROMPT_3D_CLOSE = "始点クリック または ENTERキーで確定できます。\nDelete キー : 選択点を戻す";
const char* const PROMPT_3D = "Delete キー : 選択点を戻す";

int64_t Pack(int x, int y) { return static_cast<int64_t>(static_cast<uint32_t>(x)) | (static_cast<int64_t>(y) << 32); }

// Tests a square, not a circle: with d = 5 an offset of (5, 5) is still near.
bool Near(CPoint a, CPoint b, int d) { return std::abs(a.x - b.x) <= d && std::abs(a.y - b.y) <= d; }

// Screen position of point i in the main view (client pixels); false when it
// is not in view.
bool PointScreen(int32_t i, CPoint* out)
{
    if (i < 1 || i > g_RndCount) return false;
    // g_ViewProj is shared and other code sets it to other modes, so it is set up again before
    // each projection.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, nullptr);
    const double w[3] = {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
    *out = CPoint(x, y);
    return true;
}

bool InChain(int32_t i)
{
    for (int32_t k = 1; k <= g_PickList2[0]; ++k)
        if (g_PickList2[k] == i) return true;
    return false;
}

// The last chain point becomes pick C after a take-back (0 with A when empty).
void FollowChainEnd()
{
    const int32_t n = g_PickList2[0];
    g_PickPointC = n > 0 ? g_PickList2[n] : 0;
    if (n == 0) g_PickPointA = 0;
}

// Closes the chain in g_PickList2 and edits the points inside. realCount: the
// points without the temporary records of the plan polygon.
void CloseAndEditChain(int32_t realCount)
{
    // The closing entry repeats the first corner and has to be there before the ring is oriented
    // and tested.
    const int32_t n = g_PickList2[0];
    g_PickList2[n + 1] = g_PickList2[1];
    OrientPolygonCcw(g_PickList2);
    MarkPointsInPolygon(g_PickList2, MARK_POLYGON_CLIP);
    int32_t count = 0;
    // Corners belong to the selection whatever the polygon test says about them. Temporary records
    // are marked but not counted: with realCount 100 and the chain 5, 101, 102, 103 the count is
    // 1.
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t i = g_PickList2[k];
        if (i < 1 || i > g_RndCount) continue;
        g_RndPoints[i].state |= BATCH_MARKS;
        if (i <= realCount) ++count;
    }
    for (int32_t i = 1; i <= realCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        // clipCode 0 is taken as inside. Corners carry RND_STATE_PICK2 and were counted above, so
        // they are skipped here; that bit must therefore last until this loop is done.
        if (p.clipCode == 0 && !(p.state & RND_STATE_PICK2)) {
            p.state |= BATCH_MARKS;
            ++count;
        }
    }
    // The temporary records sit behind the real points, so setting the count back and writing the
    // end record anew drops them. This comes before the redraw and the dialog, which then work
    // with the real points alone.
    if (g_RndCount != realCount) {
        g_RndCount = realCount;
        WriteRndEndRecord(g_RndPoints, realCount);
    }
    ClearPickedPolyline();
    g_PickPointC = g_PickPointA = 0;
    RedrawMainViewFull();
    // Set before the dialog opens, also when it is 0; ApplyBatchPolygon returns this value.
    g_BatchEditPointCount = count;
    if (count > 0) {
        CRandom_Box dialog(AfxGetMainWnd());
        if (dialog.DoModal() == IDOK) ApplyBatchEdit(g_RndCount);
    }
    // Runs after OK and Cancel alike. The array and the count are read again here instead of
    // relying on realCount.
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) g_RndPoints[i].state &= static_cast<uint8_t>(~BATCH_MARKS);
    ClearPickedPolyline();
    g_PickPointC = g_PickPointA = 0;
    g_RedrawFlags = -1;
}

}  // namespace

// ---- Applying a polygon ----------------------------------------------------------------

int32_t ApplyBatchPolygon(const std::vector<stLassoVertex>& vertices)
{
    const auto nv = static_cast<int32_t>(vertices.size());
    // 0 is returned for fewer than three vertices and also when no point was selected; -1 means
    // the array could not grow.
    if (nv < 3 || !g_RndPoints) return 0;
    const int32_t realCount = g_RndCount;
    // Room for one temporary record per vertex is made before the first is written. With 1000
    // points and 4 vertices, a capacity of 1014 or less leads to a resize.
    if (realCount + nv + TEMP_RECORD_SPARE >= g_RndCapacity) {
        const int32_t old = g_RndCapacity;
        if (ResizeRndArray(realCount + nv + TEMP_RECORD_SPARE) != 0) {
            ResizeRndArray(old);
            return -1;
        }
        g_RndCapacity = realCount + nv + TEMP_RECORD_SPARE;
    }
    ClearPickedPolyline();
    g_PickList2[0] = nv;
    for (int32_t k = 0; k < nv; ++k) {
        const stLassoVertex& v = vertices[static_cast<size_t>(k)];
        int32_t index = v.index;
        // A vertex picked on a real point uses that point's record; a free one, with index -1,
        // gets a temporary record. The test is against realCount because g_RndCount grows in this
        // loop.
        if (index < 1 || index > realCount) {
            index = ++g_RndCount;
            stRndPoint& t = g_RndPoints[index];
            ClearRndPoint(&t);
            t.X = v.X;
            t.Y = v.Y;
        }
        // CloseAndEditChain knows the corners by this bit.
        g_RndPoints[index].state |= RND_STATE_PICK2;
        g_PickList2[k + 1] = index;
    }
    CloseAndEditChain(realCount);
    return g_BatchEditPointCount;
}

// Handles a polygon click in the 3D view: it adds a point to the chain, takes the last one back,
// or closes the ring. Clicks with Shift, Ctrl or Alt held, or while a progress window is open, do
// nothing.
void OnRndMassChangeClick(UINT flags, int x, int y, int)
{
    if (g_ProgressHwnd || (flags & (MK_SHIFT | MK_CONTROL)) || GetAsyncKeyState(VK_MENU) < 0) return;
    const CPoint click(x, y);
    int32_t hit = 0;
    // Starts one above the limit so that a distance of exactly 25 can win. On equal distances the
    // later chain point is taken.
    int best = CHAIN_HIT2 + 1;
    for (int32_t k = 1; k <= g_PickList2[0]; ++k) {
        CPoint s;
        if (!PointScreen(g_PickList2[k], &s)) continue;
        const int d2 = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
        if (d2 <= CHAIN_HIT2 && d2 <= best) {
            best = d2;
            hit = g_PickList2[k];
        }
    }
    // Chain points go first, within their smaller radius, so that closing or taking back wins over
    // picking a neighbour.
    if (hit == 0) hit = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    if (hit == 0) return;
    const int32_t n = g_PickList2[0];
    if (!InChain(hit)) {
        if (g_RndPoints[hit].state & RND_STATE_PICK1) return;
        // Pick A holds the first chain point and pick C the last.
        if (n == 0) g_PickPointA = hit;
        g_PickList2[n + 1] = hit;
        g_PickList2[0] = n + 1;
        g_RndPoints[hit].state |= RND_STATE_PICK2;
        g_PickPointC = hit;
        g_RedrawFlags = 1;
    } else if (hit == g_PickList2[1] && n > 2) {
        // This chain consists of real points, so there are no temporary records to drop.
        CloseAndEditChain(g_RndCount);
    } else if (hit == g_PickList2[n]) {
        StepBackPick();
        FollowChainEnd();
        g_RedrawFlags = 1;
    }
}

// ---- The mode --------------------------------------------------------------------------

CEModeRndMassChange::CEModeRndMassChange()
    : m_ClosePen(PS_DOT, 3, ORANGE), m_EdgePen(PS_SOLID, 2, MAGENTA), m_VertexPen(PS_SOLID, 1, RED)
{
    g_EditOp = 0;
    g_RndEditMode = 0;
    m_Shape = g_BatchSelectType;
    ApplyShape();
    g_ShowSelectionPalette = ShowSelectionPalette;
    if (!g_SelBoxPolyDlg) new CSel_BoxPoly;
    // Shown without activation, so the window that is active now stays active.
    if (g_SelBoxPolyDlg && g_MainFrame && IsWindow(g_SelBoxPolyDlg->m_hWnd))
        g_SelBoxPolyDlg->ShowWindow(SW_SHOWNOACTIVATE);
    Activate();
    m_Vertices.reserve(VERTEX_RESERVE);
}

// Turns m_Shape into the shared tool numbers. A shape outside the known range leaves both at 0, so
// no tool is selected.
void CEModeRndMassChange::ApplyShape()
{
    g_EditOp = 0;
    g_RndEditMode = 0;
    HidePrompt();
    if (m_Shape >= BATCH_SHAPE_RECT && m_Shape <= BATCH_SHAPE_LASSO) {
        // Shape 1 gives mode 8, shape 2 gives 9 and shape 3 gives 10; OnSetCursor picks the cursor
        // from the same numbers.
        g_RndEditMode = RND_EDIT_BATCH_RECT + m_Shape - 1;
        g_EditOp = EDIT_OP_SHAPE;
    }
}

// Starts the current shape afresh: vertices, picks and selection made so far are dropped.
void CEModeRndMassChange::Activate()
{
    m_Vertices.clear();
    ApplyShape();
    g_TriEditMode = 0;
    g_PickPointC = g_PickPointB = g_PickPointA = 0;
    if (g_RndCount > 1) ResetSelection();
    RedrawMainViewFull();
}

// The timer id carries the wanted shape: BATCH_TIMER_RECT + 1 selects the one after the rectangle.
// Other ids restart the current shape.
void CEModeRndMassChange::OnTimer(UINT_PTR timerId)
{
    if (timerId >= BATCH_TIMER_RECT && timerId <= BATCH_TIMER_LASSO) {
        m_Shape = static_cast<int32_t>(timerId - BATCH_TIMER_RECT) + BATCH_SHAPE_RECT;
        g_BatchSelectType = m_Shape;
    }
    Activate();
}

int CEModeRndMassChange::OnSetCursor(CWnd*, UINT, UINT)
{
    switch (g_RndEditMode) {
    case RND_EDIT_BATCH_RECT: return SetModeCursor(CURSOR_BATCH_RECT);
    case RND_EDIT_BATCH_RECT + 1: return SetModeCursor(CURSOR_BATCH_POLYGON);
    case RND_EDIT_BATCH_RECT + 2: return SetModeCursor(CURSOR_BATCH_LASSO);
    default: return 0;
    }
}

// The polygon ignores the press and takes its vertices on the release.
void CEModeRndMassChange::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_Shape == BATCH_SHAPE_RECT) m_Rect.OnLButtonDown(flags, point);
    else if (m_Shape == BATCH_SHAPE_LASSO) m_FreeHand.OnLButtonDown(flags, point);
}

void CEModeRndMassChange::OnMouseMove(UINT flags, CPoint point)
{
    m_Cursor = point;
    if (m_Shape == BATCH_SHAPE_RECT) m_Rect.OnMouseMove(flags, point);
    else if (m_Shape == BATCH_SHAPE_LASSO) m_FreeHand.OnMouseMove(flags, point);
}

void CEModeRndMassChange::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_Shape == BATCH_SHAPE_RECT) {
        const RECT r = m_Rect.m_Rect;
        // A negative left edge means there is no rectangle to apply.
        if (r.left >= 0) {
            OnRndMassChangeMouse(WM_LBUTTONDOWN, MK_LBUTTON, Pack(r.left, r.top));
            // The outline is replayed as a closed stroke. For (10, 20) to (110, 80) the press is
            // at (10, 20) and the moves go to (10, 80), (110, 80), (110, 20) and back to (10, 20).
            for (const POINT p : {POINT{r.left, r.bottom}, POINT{r.right, r.bottom}, POINT{r.right, r.top},
                                  POINT{r.left, r.top}})
                OnRndMassChangeMouse(WM_MOUSEMOVE, MK_LBUTTON, Pack(p.x, p.y));
            OnRndMassChangeMouse(WM_LBUTTONUP, flags, Pack(r.left, r.top));
            RedrawMainViewFull();
        }
        m_Rect.OnLButtonUp(flags, point);
        return;
    }
    if (m_Shape == BATCH_SHAPE_LASSO) {
        // The order is the reverse of the rectangle's: the stroke must be finished before
        // m_Finished is read.
        m_FreeHand.OnLButtonUp(flags, point);
        const std::vector<CPoint> stroke = m_FreeHand.m_Finished;
        for (size_t k = 0; k < stroke.size(); ++k)
            OnRndMassChangeMouse(k == 0 ? WM_LBUTTONDOWN : WM_MOUSEMOVE, MK_LBUTTON, Pack(stroke[k].x, stroke[k].y));
        if (!stroke.empty()) OnRndMassChangeMouse(WM_LBUTTONUP, flags, Pack(point.x, point.y));
        RedrawMainViewFull();
        return;
    }
    if (g_View3D) OnRndMassChangeClick(flags, point.x, point.y, 1);
    else AddPolygonVertex(flags, point);
    // The new click may have made the polygon closable or not. Without this reset ShowPrompt would
    // return at once and leave the old text.
    m_PromptShown = false;
    ShowPrompt();
    RedrawMainViewFull();
}

CPoint CEModeRndMassChange::VertexScreen(const stLassoVertex& v) const
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, nullptr);
    const double w[3] = {v.X, v.Y, 0};
    // These start values lie far off the screen, so a vertex whose projection writes nothing
    // cannot match a click.
    int x = -100000, y = -100000;
    ProjectPointXY(&g_ViewProj, w, &x, &y);
    return CPoint(x, y);
}

void CEModeRndMassChange::AddPolygonVertex(UINT flags, CPoint point)
{
    const size_t n = m_Vertices.size();
    // The last vertex is tested before the others, so a click near it takes it back instead of
    // adding another.
    if (n > 0 && Near(VertexScreen(m_Vertices.back()), point, VERTEX_TAKE_BACK)) {
        m_Vertices.pop_back();
        return;
    }
    // Starts at 1 because a click near the first vertex may close the polygon.
    for (size_t k = 1; k < n; ++k)
        if (Near(VertexScreen(m_Vertices[k]), point, VERTEX_TOO_CLOSE)) return;
    stLassoVertex v{0, 0, -1};
    if (flags & MK_SHIFT) {
        const int32_t hit = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
        if (hit == 0) return;
        // A point already used is refused, except the first one once there are three vertices,
        // which closes the polygon below.
        for (size_t k = 0; k < n; ++k)
            if (m_Vertices[k].index == hit && !(k == 0 && n > 2)) return;
        v = {g_RndPoints[hit].X, g_RndPoints[hit].Y, hit};
    } else {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, nullptr);
        // X runs up the screen and Y to the right, so the vertical offset feeds X. At scale 2, a
        // click 100 pixels above the centre adds 50 to X.
        v.X = g_ViewProj.centerX + (g_ViewProj.screenCenterY - point.y) / g_ViewProj.scale;
        v.Y = g_ViewProj.centerY + (point.x - g_ViewProj.screenCenterX) / g_ViewProj.scale;
    }
    if (static_cast<int32_t>(n) >= BATCH_MAX_VERTICES) return;
    // Compares the vertex rather than the raw click, so a point picked with Shift can close the
    // polygon too.
    if (n > 2 && Near(VertexScreen(m_Vertices.front()), VertexScreen(v), VERTEX_TAKE_BACK)) {
        ApplyPolygon();
        return;
    }
    m_Vertices.push_back(v);
}

void CEModeRndMassChange::ApplyPolygon()
{
    // Copied and cleared first: the edit opens a modal dialog, and repaints during it should not
    // draw the finished polygon.
    const std::vector<stLassoVertex> polygon = m_Vertices;
    m_Vertices.clear();
    ApplyBatchPolygon(polygon);
    RedrawMainViewFull();
}

void CEModeRndMassChange::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (m_Shape != BATCH_SHAPE_POLYGON) return;
    if (virtualKey == VK_RETURN) {
        if (!g_View3D && m_Vertices.size() >= 3) {
            HidePrompt();
            ApplyPolygon();
        } else if (g_View3D && g_PickList2[0] >= 3) {
            HidePrompt();
            CPoint s;
            // Enter acts as a click on the first chain point, which closes the ring. This needs
            // that point to be in view.
            if (PointScreen(g_PickList2[1], &s)) OnLButtonUp(0, s);
        }
        MarkKeyHandled();
    } else if (virtualKey == VK_DELETE) {
        // Both collections are stepped back, as the plan view fills m_Vertices and the 3D view
        // g_PickList2.
        if (!m_Vertices.empty()) m_Vertices.pop_back();
        StepBackPick();
        FollowChainEnd();
        RedrawMainViewFull();
        MarkKeyHandled();
    }
}

void CEModeRndMassChange::ShowPrompt()
{
    if (m_Shape != BATCH_SHAPE_POLYGON || m_PromptShown) return;
    const bool closable = g_View3D ? g_PickList2[0] > 2 : m_Vertices.size() > 2;
    const char* text = g_View3D ? (closable ? PROMPT_3D_CLOSE : PROMPT_3D) : (closable ? PROMPT_PLAN_CLOSE : PROMPT_PLAN);
    ShowModePrompt(text, true);
    m_PromptShown = true;
}

void CEModeRndMassChange::HidePrompt()
{
    if (!m_PromptShown) return;
    HideAlphaMessage();
    m_PromptShown = false;
}

void CEModeRndMassChange::DrawOverlay(CDC* dc)
{
    if (m_Shape != BATCH_SHAPE_POLYGON || !dc) return;
    std::vector<CPoint> ring;
    if (g_View3D) {
        for (int32_t k = 1; k <= g_PickList2[0]; ++k) {
            CPoint s;
            // Chain points out of view are left out, so the line joins the neighbours that remain.
            if (PointScreen(g_PickList2[k], &s)) ring.push_back(s);
        }
    } else {
        for (const stLassoVertex& v : m_Vertices) ring.push_back(VertexScreen(v));
    }
    CPen* old = dc->SelectObject(&m_EdgePen);
    for (size_t k = 1; k < ring.size(); ++k) {
        dc->MoveTo(ring[k - 1].x, ring[k - 1].y);
        dc->LineTo(ring[k].x, ring[k].y);
    }
    if (ring.size() == 1) {
        dc->SelectObject(&m_VertexPen);
        dc->Ellipse(ring[0].x - 3, ring[0].y - 3, ring[0].x + 3, ring[0].y + 3);
    } else if (ring.size() > 2) {
        dc->SelectObject(&m_ClosePen);
        dc->MoveTo(ring.front().x, ring.front().y);
        dc->LineTo(ring.back().x, ring.back().y);
    }
    // The old pen goes back in, so none of the mode's own pens stays selected in the dc.
    dc->SelectObject(old);
    ShowPrompt();
}

void CEModeRndMassChange::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_RND_MASS_CHANGE); }

void CEModeRndMassChange::OnEnd()
{
    if (g_SelBoxPolyDlg && IsWindow(g_SelBoxPolyDlg->m_hWnd)) g_SelBoxPolyDlg->DestroyWindow();
    m_Vertices.clear();
    if (g_RndCount > 1) ResetSelection();
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    g_PickPointC = g_PickPointA = 0;
    HidePrompt();
    RedrawMainViewFull();
}
