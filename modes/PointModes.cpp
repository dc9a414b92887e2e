// The point tools 11 to 17: their shared state, the settings window they show,
// and the click bodies that pick, add, move, delete and switch random points.

#include "modes/PointModes.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "dxf/DxfStore.h"
#include "frame/MainFrm.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/PendingServices.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "modes/TinEditModes.h"
#include "modes/ToolWindows.h"
#include "points/Parallel.h"
#include "points/Random2View.h"
#include "points/RandomOffset.h"
#include "points/RandomPara.h"
#include "points/RandomSet.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tin/TinHeight.h"
#include "tin/TinMessages.h"
#include "ui/AlphaMessage.h"
#include "ui/Progress.h"
#include "ui/PointInputSettings.h"
#include "ui/SmallRndParaDlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// Written by AfterMouseAppend when a click is stored at once. The copy is taken after the
// attributes and height are settled and before the pick mark is set on the stored record.
stRndPoint g_LastAddedPoint{};

namespace {

constexpr int32_t EDIT_OP_POINTS = 2;
// Each tool hands its value to the base class through its traits. The constructor and Activate
// write it to g_RndEditMode, and OnEnd puts 0 back, which is also the value of the edit tool.
constexpr int32_t RND_EDIT_EDIT = 0, RND_EDIT_MOUSE = 1, RND_EDIT_TWO_POINTS = 2, RND_EDIT_OFFSET = 3;
constexpr int32_t RND_EDIT_FOUR_POINTS = 4, RND_EDIT_ON_OFF = 5, RND_EDIT_PARALLEL = 7;
constexpr COLORREF DRAG_LINE_COLOUR = RGB(255, 0, 0);
constexpr int32_t MOUSE_NEAR_POINT_RADIUS2 = 60;   // a click this near a point acts on it
constexpr int SNAP_ACCEPT_PIXELS = 30;             // two-point tool: a snap this near replaces the click
constexpr int OFFSET_MOVED_PIXELS = 9;             // offset tool: farther from the base is a drag
// With fewer TIN lines than this, a Shift click in the four-point tool is treated like a plain
// third pick.
constexpr int32_t FOUR_POINT_TIN_MIN_LINES = 4;
constexpr double FOUR_POINT_TOL = 0.001;
constexpr double FOUR_POINT_AXIS_TOL = 0.0001;
constexpr double OFFSET_DIRECTION_TOL = 0.001;
constexpr double OFFSET_NORTH_STEP = 10.0;         // the direction's reference point north of the base
constexpr int NAME_SECOND_TERMINATOR = 9;          // the name's tenth byte, cleared with the first
// 0x20 is the virtual key code of the space bar. Held during a click of tool 17 it empties the
// point's name, as the digit keys do.
constexpr int VK_NAME_BLANK = 0x20;
constexpr UINT ID_TWO_POINT_TOOL = 2349;

constexpr const char* TEXT_NO_POSITION = "座標値を決定できません";
constexpr const char* TITLE_NEW_POINT = "新規ランダム点登録";
constexpr const char* TEXT_DELETE_ASK = "削除してよろしいですか？";
constexpr const char* TEXT_NEW_POINT_Z = "新規点の標高＝ %5.3f ";
constexpr const char* TEXT_NEW_POINT_NO_Z = "新規点の標高＝ なし ";
constexpr const char* TEXT_TWO_POINT_PROMPT = "基準となる２つのランダム点を指定してください";
constexpr const char* TEXT_OFFSET_PROMPT =
    "Shift キーを押しながら マウスドラッグを終了すると\n近傍点が\"方向指定点\"に設定されます。";
constexpr UINT IDS_PARALLEL_PROMPT = 5840;
constexpr UINT IDS_OUTLINE_STAYS_VALID = 5449;     // "外周の点は無効にできません。"

// Points are numbered from 1, so 0 can stand for no pick. A staged record just behind g_RndCount
// is not a point by this test until the count is raised over it.
bool IsPoint(int32_t v) { return v >= 1 && v <= g_RndCount; }

bool InOutlineList(int32_t p)
{
    // Entry 0 holds the count and the corners follow from entry 1. The closing copy behind them
    // needs no look, as it repeats entry 1. The second limit of the loop keeps the scan inside the
    // array whatever the count says.
    const int32_t n = g_BndList ? g_BndList[0] : 0;
    for (int32_t i = 1; i <= n && i < BND_LIST_ENTRIES; ++i)
        if (g_BndList[i] == p) return true;
    return false;
}

// Pixel of a world position in the centred projection of the view.
bool WorldPixel(double X, double Y, double Z, POINT* pixel)
{
    // The projection yields offsets from the view centre with y growing upward, while client
    // pixels grow downward, so y is subtracted. With the centre at (400, 300), an offset of (10,
    // 20) becomes pixel (410, 280). On OUT_DEPTH the result is false and *pixel stays untouched;
    // other codes still give a pixel.
    stRndPoint p{};
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    POINT at{0, 0};
    if (ProjectPointRecord(&p, &at) == OUT_DEPTH) return false;
    *pixel = {g_ViewProj.screenCenterX + at.x, g_ViewProj.screenCenterY - at.y};
    return true;
}

// g_EditPoint gets the new-point name and flags, its TIN work mark cleared.
void TakeNewPointAttributes()
{
    // X, Y and Z are left alone, so a caller may set the position before this call, as the 3D
    // click does, or after it, as the snapped click does.
    std::memcpy(g_EditPoint.name, g_NewPointName, sizeof(g_EditPoint.name));
    g_EditPoint.flag1 = g_NewPointFlag1;
    g_EditPoint.flag3 = g_NewPointFlag3;
    g_EditPoint.flag2 = 0;
}

// The point edit dialog on the staged or picked point, the cursor out of its way.
INT_PTR RunPointEditDialog()
{
    // Declared before the dialog so that it outlives it: the cursor stays aside until DoModal has
    // returned.
    CCursorAside aside;
    CRandomSet dialog(AfxGetMainWnd());
    return dialog.DoModal();
}

void DestroySettingsWindow()
{
    // The pointer is cleared even when the window is already gone. ShowRandomParaWindow takes a
    // null pointer as the sign to create a new window, so a stale one would keep the settings from
    // coming back.
    if (g_RandomParaDlg && IsWindow(g_RandomParaDlg->GetSafeHwnd())) g_RandomParaDlg->DestroyWindow();
    g_RandomParaDlg = nullptr;
}

// Draws a line in pen from a to b on the view after a repaint.
void DrawDragLine(CPen* pen, CPoint a, CPoint b)
{
    // The repaint removes the line of the previous mouse position; without it, every move would
    // leave another line behind. The pen belongs to the calling mode, so the old one is selected
    // again before the device context goes.
    RedrawMainView();
    CViewDrawDC dc(false);
    if (!dc) return;
    CPen* old = dc->SelectObject(pen);
    dc->MoveTo(a);
    dc->LineTo(b);
    dc->SelectObject(old);
}

// Removes p from a list of the outline's form (count, entries, closing copy):
// entries above p come one down; a closed list stays closed.
void RemoveFromList(int32_t* list, int32_t entries, int32_t p)
{
    // Example with p = 5: count 4, entries 3 5 7 9 and closing copy 3 become count 3, entries 3 6
    // 8 and closing copy 3. Entry 5 drops out, 7 and 9 come down by one, and the slots left over
    // are zeroed. An empty list, or one whose closing slot would lie outside the array, is left as
    // it is.
    const int32_t n = list[0];
    if (n < 1 || n + 1 >= entries) return;
    // Must be read before the loop, which moves entries and renumbers them in place; afterwards
    // the old closing copy could no longer be compared with the first entry.
    const bool closed = list[n + 1] != 0 && list[n + 1] == list[1];
    int32_t kept = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t v = list[i];
        if (v == p) continue;
        list[++kept] = v > p ? v - 1 : v;
    }
    for (int32_t i = kept + 1; i <= n + 1; ++i) list[i] = 0;
    list[0] = kept;
    // Copies the first entry as it now stands, so the list closes correctly even when p was the
    // first entry or the first entry was renumbered.
    if (closed && kept > 0) list[kept + 1] = list[1];
}

} // namespace

stSnap SnapAt(int32_t mode, int x, int y)
{
    // The end point and line snaps name a drawing record and supply the pixel themselves. The
    // intersection snap supplies only a world position and two heights, so its pixel is projected
    // here with the first height. Callers must test found before using the position or pixel.
    stSnap s;
    int px = 0, py = 0;
    double Z = 0;
    switch (mode) {
    case DXF_SNAP_END_POINT: s.record = SnapToDxfVertex(x, y, &s.X, &s.Y, &px, &py); break;
    case DXF_SNAP_ON_LINE: s.record = SnapToDxfLine(x, y, &s.X, &s.Y, &Z, &px, &py); break;
    case DXF_SNAP_INTERSECTION: {
        double XY[2], Z12[2];
        if (!SnapToDxfIntersection(POINT{x, y}, XY, Z12)) return s;
        s.X = XY[0];
        s.Y = XY[1];
        // An intersection that lies too deep to project counts as not found, although its X and Y
        // are already filled in.
        s.found = WorldPixel(s.X, s.Y, Z12[0], &s.pixel);
        return s;
    }
    default: return s;
    }
    s.found = s.record != 0;
    s.pixel = {px, py};
    return s;
}


void DeletePointRenumbered(int32_t p)
{
    // Every list that refers to points by number is corrected before the record itself goes. The
    // caller must make sure that no TIN line uses p: a reference equal to p is kept and would
    // afterwards name the point that moved into its place. ClickOnPoint turns such points away
    // first.
    if (!IsPoint(p)) return;
    auto renumber = [p](int32_t& v) {
        // TIN references may be negative, so the magnitude is compared and brought one nearer to
        // zero. With p = 5, 7 becomes 6, -7 becomes -6, and 3 stays. TRI_NO_SIDE is a marker and
        // not a number, and must not be shifted.
        if (v == TRI_NO_SIDE || std::abs(v) <= p) return;
        v += v > 0 ? -1 : 1;
    };
    for (int32_t i = 1; i <= g_TriLineCount && g_TriLines; ++i) {
        stTriLine& l = g_TriLines[i];
        renumber(l.start);
        renumber(l.end);
        renumber(l.left);
        renumber(l.right);
    }
    if (g_BndList) RemoveFromList(g_BndList, BND_LIST_ENTRIES, p);
    RemoveFromList(g_PickList, PICK_LIST_ENTRIES, p);
    RemoveFromList(g_PickList2, PICK_LIST2_ENTRIES, p);
    DeleteRandomPointAt(p);
}

void ShowRandomParaWindow(bool create)
{
    // With create false, only a window that already exists is shown. After creation the window is
    // reached through g_RandomParaDlg, not through the result of new.
    if (!g_RandomParaDlg && create) new CRandomPara;
    if (g_RandomParaDlg && IsWindow(g_RandomParaDlg->GetSafeHwnd())) g_RandomParaDlg->ShowWindow(SW_SHOW);
}

// ---- The shared state -----------------------------------------------------------------------

CEModePointTool::CEModePointTool(const stToolTraits& traits) : m_Traits(traits)
{
    // Runs before the body of each tool's own constructor, so a tool starts with the shared edit
    // state set and picks A and B empty. Picks C and D survive only the start of the two-point
    // tool.
    g_EditOp = EDIT_OP_POINTS;
    g_TriEditMode = 0;
    g_RndEditMode = traits.rndEditMode;
    g_PickPointA = g_PickPointB = 0;
    if (traits.modeId != MODE_RND_2P) g_PickPointC = g_PickPointD = 0;
    if (traits.clearsHolePicks) g_PickHoleA = g_PickHoleB = 0;
}

void CEModePointTool::Activate()
{
    // Sets the edit state again and drops any remembered press. Tools call it at the end of their
    // constructors, and the mouse input tool also after a release that was not a click, so it must
    // bear being called repeatedly.
    m_Press = NO_PRESS_POINT;
    g_EditOp = EDIT_OP_POINTS;
    g_TriEditMode = 0;
    g_RndEditMode = m_Traits.rndEditMode;
    if (m_Traits.activateClearsPicks) ClearPickedPoints();
}

void CEModePointTool::OnEnd()
{
    // Zeroing the three edit values takes the point tools out of effect. Whether the chains are
    // emptied and the settings window is destroyed depends on the tool's traits.
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPickedPoints();
    if (m_Traits.endEmptiesChains && g_RndCount > 1) ResetSelection();
    if (!m_Traits.keepsSettings) DestroySettingsWindow();
}

// A tool without a cursor of its own, such as the parallel tool, passes 0 in its traits and
// returns 0 here.
int CEModePointTool::OnSetCursor(CWnd*, UINT, UINT) { return m_Traits.cursor ? SetModeCursor(m_Traits.cursor) : 0; }

void CEModePointTool::OnRButtonDblClk(UINT, CPoint)
{
    HideAlphaMessage();
    EndOwnMode(m_Traits.modeId);
}

// ---- Point input by mouse (12) ---------------------------------------------------------------

namespace {

// The click on point P (step 4): delete it after a question, or take its
// attributes with Shift.
void ClickOnPoint(int32_t P, bool shift)
{
    stRndPoint& p = g_RndPoints[P];
    // With Shift the point serves as a pattern: its flags, height and name become those of the
    // next new points, and the point itself is not changed.
    if (shift) {
        g_NewPointFlag1 = p.flag1;
        g_NewPointFlag3 = p.flag3;
        g_NewPointZ = p.Z;
        std::memcpy(g_NewPointName, p.name, sizeof(g_NewPointName));
        // The last byte is forced to zero because the name is appended to the status text as a
        // string just below.
        g_NewPointName[RND_NAME_BYTES - 1] = '\0';
        // A point without a height gives the new points none: its placeholder 0 is not shown.
        CString text(TEXT_NEW_POINT_NO_Z);
        if (!RndPointWithoutHeight(p)) text.Format(TEXT_NEW_POINT_Z, p.Z);
        ShowStatusText(text + g_NewPointName);
        g_PickPointA = P;
        RedrawMainView();
        return;
    }
    // TIN vertices (whatever g_TriValid says while lines exist) and outline points stay.
    for (int32_t i = 1; i <= g_TriLineCount && g_TriLines; ++i)
        if (TriPoint(g_TriLines[i].start) == P || TriPoint(g_TriLines[i].end) == P) return;
    // The outline refers to its corners by number, so deleting one here would change its shape.
    // The click is dropped without a question, as for a TIN vertex.
    if (InOutlineList(P)) return;
    // Picked and repainted before the question, so that the user sees which point it is about.
    g_PickPointA = P;
    RedrawMainView();
    if (::MessageBox(g_MainFrameHwnd, TEXT_DELETE_ASK, "", MB_ICONQUESTION | MB_YESNO) == IDYES) {
        DeletePointRenumbered(P);
        if (g_RndCount <= 0) g_RndValid = 0;
        MarkModified(DATA_PART_POINTS);
    }
    // After a deletion the number P belongs to the following point or to none, so the pick must
    // not outlive the question.
    g_PickPointA = 0;
    g_RedrawFlags = -1;
}

// After an append staged record N (step 5).
void AfterMouseAppend(int32_t N)
{
    // Record N lies behind g_RndCount at this point. The one-by-one method leaves it there and
    // turns to the point edit window. The other methods complete the record, join it to the picked
    // chain and raise the count themselves.
    g_PickPointA = N;
    if (g_PointInputMethod == POINT_INPUT_ONE_BY_ONE) {
        if (g_RandomSetDlg) {
            g_RedrawFlags = 1;
            return;
        }
        RedrawMainView();
        RunPointEditDialog();
        return;
    }
    MarkModified(DATA_PART_POINTS);
    TakeNewPointAttributes();
    // The preset height applies only in the plan view. In 3D the height found on the TIN surface
    // under the click is kept.
    if (g_PointInputMethod == POINT_INPUT_GIVEN_Z && !g_View3D) g_EditPoint.Z = g_NewPointZ;
    // Slot N is written again as a whole, because the attributes and perhaps the height in
    // g_EditPoint were set after the append.
    g_RndPoints[N] = g_EditPoint;
    g_LastAddedPoint = g_EditPoint;
    // Room is needed for the new entry and the 0 behind it. When the chain is full, the point is
    // still stored but neither listed nor marked as picked.
    if (g_PickList[0] + 2 < PICK_LIST_ENTRIES - 1) {
        g_PickList[++g_PickList[0]] = N;
        g_PickList[g_PickList[0] + 1] = 0;
        g_RndPoints[N].state |= RND_STATE_PICK1;
    }
    // Raised only once the record is complete, which turns the staged record into a point. The -1
    // below stands for one added point to take back, in the same way as AddParallelPoints sets
    // minus its number of new points.
    g_RndCount = N;
    g_TakeBackCount = -1;
    g_RedrawFlags = -1;
    g_RndValid = 1;
}

} // namespace

void OnRndMouseClick(UINT flags, int x, int y)
{
    // Shift is let through because it has a meaning on an existing point. A click goes one of
    // three ways: in 3D it needs a position on the TIN surface, near a point in plan it acts on
    // that point, and elsewhere in plan it stages a new one for AfterMouseAppend.
    if (ClickRefused(flags, MK_CONTROL) || !g_RndPoints) return;
    const bool shift = (flags & MK_SHIFT) != 0;
    int32_t N = 0;
    if (g_View3D) {
        if (shift) return;
        double X, Y, Z;
        // The 3D pick counts from the view centre with y upward. In a view of 800 by 600, a click
        // at (500, 200) is passed on as (100, 100). With a snap mode on or without a valid TIN
        // there is no 3D position, and the error box appears.
        if (g_DxfSnapMode == DXF_SNAP_NONE && g_TriValid &&
            PickTinSurface3D(x - g_ViewWidth / 2, g_ViewHeight / 2 - y, &X, &Y, &Z)) {
            g_EditPoint.X = X;
            g_EditPoint.Y = Y;
            g_EditPoint.Z = Z;
            TakeNewPointAttributes();
            N = AppendEditPoint();
        } else {
            ::MessageBox(g_MainFrameHwnd, TEXT_NO_POSITION, TITLE_NEW_POINT, MB_ICONERROR);
            return;
        }
    } else {
        const int32_t P = PickNearestPoint(x, y, MOUSE_NEAR_POINT_RADIUS2);
        if (IsPoint(P)) {
            ClickOnPoint(P, shift);
            return;
        }
        // Shift only copies attributes from a point; where no point is near, it must not create
        // one.
        if (shift) return;
        TakeNewPointAttributes();
        if (g_DxfSnapMode == DXF_SNAP_NONE) {
            N = AppendPointAtScreenPos(x, y);
        } else {
            // A click that finds nothing to snap to adds no point; it does not fall back on the
            // raw pixel.
            const stSnap snap = SnapAt(g_DxfSnapMode, x, y);
            if (!snap.found) return;
            g_EditPoint.X = snap.X;
            g_EditPoint.Y = snap.Y;
            N = AppendEditPoint();
        }
    }
    // 0 from either append function means that nothing was staged, so there is no record to
    // complete.
    if (N == 0) return;
    AfterMouseAppend(N);
}

CEModeRndMouse::CEModeRndMouse()
    : CEModePointTool({MODE_RND_MOUSE, RND_EDIT_MOUSE, CURSOR_RND_MOUSE, true, true, false, false})
{
    ClearPointSelection();
    g_EditPoint.Z = 0.0;
    g_EditPoint.name[0] = '\0';
    g_EditPoint.name[NAME_SECOND_TERMINATOR] = '\0';
    ShowRandomParaWindow(true);
    Activate();
}

void CEModeRndMouse::OnLButtonUp(UINT flags, CPoint point)
{
    // A press that was dragged adds nothing; it only brings the tool back to its starting state.
    if (!IsClick(point)) {
        Activate();
        return;
    }
    OnRndMouseClick(flags, point.x, point.y);
    RedrawMainView();
}

// ---- Point edit (11) -----------------------------------------------------------------------

void OnRndEditRelease(UINT flags, int x, int y, bool snapped)
{
    // g_PickPointA tells the two cases apart. OnLButtonUp zeroes it for a click, and the point
    // under the release is then picked and edited in place. If it is still set, the point was
    // dragged and gets the release position. In 3D a pixel alone fixes no position, so there the
    // nearest point is picked instead.
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_RndPoints) return;
    int32_t P = g_PickPointA;
    if (!IsPoint(P) || g_View3D) {
        P = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
        if (!IsPoint(P)) {
            g_PickPointA = 0;
            return;
        }
        g_EditPoint = g_RndPoints[P];
    } else {
        // The copy carries height, name and flags along, and only X and Y are replaced. The stored
        // record is not changed here; the new position is merely staged for the dialog.
        g_EditPoint = g_RndPoints[P];
        if (snapped) {
            g_EditPoint.X = g_TraceRefPoint1.X;
            g_EditPoint.Y = g_TraceRefPoint1.Y;
        } else {
            ViewPixelToWorld(x, y, &g_EditPoint.X, &g_EditPoint.Y);
        }
    }
    // An edit window that is already open only has to be repainted to show the newly staged
    // values; a second one is not started.
    if (g_RandomSetDlg) {
        g_RandomSetDlg->Invalidate();
    } else {
        g_PickPointA = P;
        RunPointEditDialog();
    }
    // The point list is told through a WM_TIMER message that carries the point number where a
    // timer's id would be. It is sent, not posted, so it is handled before the repaint.
    if (g_RndListDlg && IsWindow(g_RndListDlg->GetSafeHwnd())) g_RndListDlg->SendMessage(WM_TIMER, P);
    RedrawMainView();
    g_PickPointA = 0;
}

CEModeRndEdit::CEModeRndEdit()
    : CEModePointTool({MODE_RND_EDIT, RND_EDIT_EDIT, CURSOR_RND_EDIT, false, true, false, false}),
      m_RedPen(PS_SOLID, 1, DRAG_LINE_COLOUR)
{
    // Without a loaded drawing, the settings window is not created for this tool; one that is
    // already there is shown all the same.
    ShowRandomParaWindow(g_DxfVertexCount > 0);
    Activate();
}

void CEModeRndEdit::OnLButtonDown(UINT flags, CPoint point)
{
    CEPressModeBase::OnLButtonDown(flags, point);
    if (AltHeld()) return;
    const int32_t hit = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
    if (!IsPoint(hit)) return;
    g_PickPointA = hit;
    RedrawMainView();
}

void CEModeRndEdit::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON) || m_Press.x == INT_MIN) return;
    DrawDragLine(&m_RedPen, m_Press, point);
}

void CEModeRndEdit::OnLButtonUp(UINT flags, CPoint point)
{
    // Forgetting the pick turns a plain click into a fresh pick in OnRndEditRelease. Otherwise the
    // pick made on the press would count as a drag and shift the point by the few pixels of the
    // click.
    if (IsClick(point)) g_PickPointA = 0;
    bool snapped = false;
    if (IsPoint(g_PickPointA) && g_DxfSnapMode != DXF_SNAP_NONE) {
        const stSnap snap = SnapAt(g_DxfSnapMode, point.x, point.y);
        if (snap.found) {
            // The exact snapped position travels in g_TraceRefPoint1. Converting the snapped pixel
            // back would round it to whole pixels.
            g_TraceRefPoint1.X = snap.X;
            g_TraceRefPoint1.Y = snap.Y;
            DrawDragLine(&m_RedPen, m_Press, CPoint(snap.pixel));
            CViewDrawDC dc(false);
            if (dc) {
                CPen* old = dc->SelectObject(&m_RedPen);
                dc->Ellipse(snap.pixel.x - 3, snap.pixel.y - 3, snap.pixel.x + 3, snap.pixel.y + 3);
                dc->SelectObject(old);
            }
            point = CPoint(snap.pixel);
            snapped = true;
        } else if (g_DxfSnapMode == DXF_SNAP_INTERSECTION) {
            // A missed intersection ends the release without opening the dialog. With the other
            // snap modes a miss falls through, and the raw release position is used.
            RedrawMainView();
            return;
        }
    }
    OnRndEditRelease(flags, point.x, point.y, snapped);
}

// ---- Two-point information (13) ---------------------------------------------------------------

void OnRnd2pClick(UINT flags, int x, int y)
{
    // The first click sets A, a second click on A drops it again, and a click on another point
    // completes the pair and shows its data. With Shift the pair is set but the dialog is left
    // out.
    if (ClickRefused(flags, MK_CONTROL) || !g_RndPoints) return;
    const int32_t P = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    if (!IsPoint(P)) return;
    if (P == g_PickPointA) {
        g_PickPointA = g_PickPointB = 0;
        ClearPickedPolyline();
        return;
    }
    if (!IsPoint(g_PickPointA)) {
        g_PickPointA = P;
        g_PickPointB = 0;
        ClearPickedPolyline();
        return;
    }
    // Held in local variables so that the pair can be written back to g_PickList2 after the
    // dialog, whatever became of the globals meanwhile.
    const int32_t A = g_PickPointA, B = P;
    g_PickPointB = B;
    ClearPickedPolyline();
    g_PickList2[0] = 2;
    g_PickList2[1] = A;
    g_PickList2[2] = B;
    g_PickList2[3] = 0;
    g_RndPoints[A].state |= RND_STATE_PICK2;
    g_RndPoints[B].state |= RND_STATE_PICK2;
    RedrawMainView();
    g_TraceRefPoint1 = g_RndPoints[A];
    g_TraceRefPoint2 = g_RndPoints[B];
    HideAlphaMessage();
    if (!(flags & MK_SHIFT)) {
        CRandom2_view dialog(AfxGetMainWnd());
        dialog.DoModal();
    }
    // Written again so that the list is sure to hold just A and B when the tool ends.
    g_PickList2[0] = 2;
    g_PickList2[1] = A;
    g_PickList2[2] = B;
    g_PickList2[3] = 0;
    g_TriEditMode = 0;
    // The tool is used once per start: its command ends it (and this object's use).
    if (g_MainFrameHwnd) ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_TWO_POINT_TOOL, 0);
}

CEModeRnd2p::CEModeRnd2p()
    : CEModePointTool({MODE_RND_2P, RND_EDIT_TWO_POINTS, CURSOR_RND_TWO_POINTS, false, true, true, true})
{
    if (g_RndCount > 1) ResetSelection();
    Activate();
}

void CEModeRnd2p::OnMouseMove(UINT, CPoint point)
{
    m_Cursor = point;
    if (IsPoint(g_PickPointA)) {
        POINT a;
        const stRndPoint& p = g_RndPoints[g_PickPointA];
        // A first point too deep to project has no pixel to start from, so no line is drawn for
        // this move.
        if (!WorldPixel(p.X, p.Y, p.Z, &a)) return;
        DrawDragLine(&m_RubberPen, CPoint(a), point);
    } else if (g_AlphaMessageReady) {
        ShowModePrompt(TEXT_TWO_POINT_PROMPT, false, MB_ICONINFORMATION);
    }
}

void CEModeRnd2p::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    if (IsPoint(g_PickPointA)) {
        // Snapping applies only once A is picked. A held N, F, L or C replaces the snap mode for
        // this click alone; with several held, the last in the table wins, so F and L together
        // give the line snap.
        const int32_t saved = g_DxfSnapMode;
        int32_t mode = saved;
        const struct {
            int key;
            int32_t mode;
        } keys[] = {{'N', DXF_SNAP_NONE}, {'F', DXF_SNAP_END_POINT}, {'L', DXF_SNAP_ON_LINE},
                    {'C', DXF_SNAP_INTERSECTION}};
        for (const auto& k : keys)
            if (KeyHeld(k.key)) mode = k.mode;
        const stSnap snap = SnapAt(mode, point.x, point.y);
        // The limit is a square around the click: a snap 30 pixels off in both x and y is taken,
        // one 31 off in x alone is not. The snapped pixel then only steers the search for the
        // nearest random point.
        if (snap.found && std::abs(snap.pixel.x - point.x) <= SNAP_ACCEPT_PIXELS &&
            std::abs(snap.pixel.y - point.y) <= SNAP_ACCEPT_PIXELS)
            point = CPoint(snap.pixel);
        g_DxfSnapMode = saved;
    }
    OnRnd2pClick(flags, point.x, point.y);
}

void CEModeRnd2p::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey == VK_RETURN) {
        if (g_RndCount > 1) ClearPickedPolyline();
        RedrawMainViewFull();
    } else if (virtualKey == VK_DELETE) {
        if (g_PickPointB) {
            int32_t& n = g_PickList2[0];
            if (n > 1) {
                if (IsPoint(g_PickList2[n])) g_RndPoints[g_PickList2[n]].state &= ~RND_STATE_PICK2;
                // n refers to the count inside the list, so the decrement shortens the list
                // itself; the freed entry is zeroed first and serves as the new end mark.
                g_PickList2[n--] = 0;
            }
            g_PickPointB = n > 0 ? g_PickList2[n] : 0;
        } else {
            g_PickPointA = 0;
            ClearPickedPolyline();
        }
        RedrawMainViewFull();
    } else {
        return;
    }
    MarkKeyHandled();
}

void CEModeRnd2p::OnEnd()
{
    HideAlphaMessage();
    if (g_SmallRndParaDlg && IsWindow(g_SmallRndParaDlg->GetSafeHwnd())) g_SmallRndParaDlg->DestroyWindow();
    CEModePointTool::OnEnd();
}

// ---- Offset from a base point (14) -------------------------------------------------------------

namespace {

// The offset tool's target: the release as a world position, a snapped DXF
// position (highlighted), or with Shift the nearest point as direction point.
void OffsetTarget(UINT flags, int x, int y, const stRndPoint& base, CRandomOffset& dialog, bool* highlighted)
{
    // Shift comes first, then an active snap, then the plain release position. Shift with no point
    // near goes straight to the plain position without trying the snap. Whichever is used,
    // distance and direction are worked out from it at the end.
    double X = 0, Y = 0;
    bool found = false;
    if (flags & MK_SHIFT) {
        const int32_t Q = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
        if (IsPoint(Q)) {
            const stRndPoint& q = g_RndPoints[Q];
            g_PickPointB = Q;
            dialog.m_DirectionPoint = Q;
            RedrawMainViewFull();
            // NaN (shown "---", not taken) when either point has no height:
            // its placeholder 0 is no height to differ from.
            dialog.m_DirectionDz = RndPointWithoutHeight(q) || RndPointWithoutHeight(base)
                                       ? std::numeric_limits<double>::quiet_NaN()
                                       : q.Z - base.Z;
            const double plan = std::hypot(q.X - base.X, q.Y - base.Y);
            // NaN (shown "---", not taken) under a centimetre of run, as the other gradients.
            dialog.m_DirectionGradient = GradePercent(dialog.m_DirectionDz, plan);
            X = q.X;
            Y = q.Y;
            found = true;
        }
    } else if (g_DxfSnapMode != DXF_SNAP_NONE) {
        const stSnap snap = SnapAt(g_DxfSnapMode, x, y);
        if (snap.found) {
            int px = 0, py = 0;
            double sx = 0, sy = 0, sz = 0;
            // An intersection snap carries no drawing record, so the line nearest the click is
            // looked up to have something to highlight. The position still comes from the
            // intersection.
            const int32_t v = g_DxfSnapMode == DXF_SNAP_INTERSECTION ? SnapToDxfLine(x, y, &sx, &sy, &sz, &px, &py)
                                                                     : snap.record;
            g_DxfPick.record = v;
            if (g_DxfSnapMode != DXF_SNAP_END_POINT) {
                // A line is highlighted from vertex v - 1 to vertex v; an end point needs only the
                // one vertex.
                g_DxfPick.first = v - 1;
                g_DxfPick.last = v;
            } else {
                g_DxfPick.first = v;
            }
            *highlighted = true;
            RedrawMainViewFull();
            X = snap.X;
            Y = snap.Y;
            found = true;
        }
    }
    if (!found) ViewPixelToWorld(x, y, &X, &Y);
    dialog.m_Distance = std::hypot(X - base.X, Y - base.Y);
    double signedAngle = 0, fullAngle = 0;
    // X runs north, so a reference point 10 further in X lies due north of the base: for a base at
    // (100, 200) it is (110, 200). The turn from there to the target is thus a direction counted
    // from north.
    CalcTurnAngle(base.X + OFFSET_NORTH_STEP, base.Y, base.X, base.Y, X, Y, OFFSET_DIRECTION_TOL, &signedAngle,
                  &fullAngle);
    dialog.m_Angle = DirectionDms(fullAngle);
}

} // namespace

void OnRndOffsetRelease(UINT flags, int x, int y, bool moved)
{
    if (g_ProgressHwnd || AltHeld() || !IsPoint(g_PickPointA)) return;
    // A copy, not a reference: the dialog runs while base is in scope, and the stored record or
    // the whole array may change under it.
    const stRndPoint base = g_RndPoints[g_PickPointA];
    g_EditPoint = base;
    if (g_RandomOffsetDlg) return;
    CCursorAside aside;
    CRandomOffset& dialog = ConstructRandomOffsetDialog();
    // Starts without a direction point; OffsetTarget fills these three only for a Shift release
    // near a point.
    dialog.m_DirectionPoint = 0;
    dialog.m_DirectionGradient = 0.0;
    dialog.m_DirectionDz = 0.0;
    bool highlighted = false;
    // In 3D, or when the release stayed near the base, no target is taken from the mouse and the
    // dialog opens without one.
    if (!g_View3D && moved) OffsetTarget(flags, x, y, base, dialog, &highlighted);
    dialog.DoModal();
    g_PickPointB = 0;
    if (highlighted) {
        g_DxfPick.record = g_DxfPick.first = g_DxfPick.last = 0;
        RedrawMainViewFull();
    }
}

CEModeRndOffset::CEModeRndOffset()
    : CEModePointTool({MODE_RND_OFFSET, RND_EDIT_OFFSET, CURSOR_RND_OFFSET, true, false, false, false}),
      m_RedPen(PS_SOLID, 1, DRAG_LINE_COLOUR)
{
    ClearPointSelection();
    if (g_RandomParaDlg) EnableRandomParaControls();
    ShowRandomParaWindow(true);
    // Called from the constructor, this reaches the Activate of this class, so the prompt appears
    // as soon as the tool starts.
    Activate();
}

void CEModeRndOffset::Activate()
{
    CEModePointTool::Activate();
    ShowModePrompt(TEXT_OFFSET_PROMPT, true, MB_ICONINFORMATION, 1);
}

void CEModeRndOffset::OnLButtonDown(UINT flags, CPoint point)
{
    // Cleared first so that a press with Ctrl, with Alt or away from any point leaves no base from
    // an earlier press for the drag line or the release.
    m_HasBase = 0;
    if (flags & MK_CONTROL) return;
    const int32_t P = AltHeld() ? 0 : PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
    g_PickPointA = IsPoint(P) ? P : 0;
    if (!IsPoint(P)) return;
    m_HasBase = 1;
    stRndPoint& p = g_RndPoints[P];
    POINT at{0, 0};
    const int code = ProjectPointRecord(&p, &at);
    m_BasePixel = CPoint(g_ViewProj.screenCenterX + at.x, g_ViewProj.screenCenterY - at.y);
    // A base too deep to project has no usable pixel, so the press position takes its place as the
    // start of the drag line.
    if (code == OUT_DEPTH) m_BasePixel = point;
    RedrawMainView();
}

void CEModeRndOffset::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) && m_HasBase) DrawDragLine(&m_RedPen, m_BasePixel, point);
}

void CEModeRndOffset::OnLButtonUp(UINT flags, CPoint point)
{
    const bool hadBase = m_HasBase != 0;
    // Cleared before the release is handled, because that may open a modal dialog; mouse moves
    // arriving meanwhile then find no base to draw from.
    m_HasBase = 0;
    // Measured from the base point's pixel, not from the press. A difference of 9 in x and y is
    // still no drag; 10 in either one is.
    const bool moved = std::abs(point.x - m_BasePixel.x) > OFFSET_MOVED_PIXELS ||
                       std::abs(point.y - m_BasePixel.y) > OFFSET_MOVED_PIXELS;
    if (hadBase) OnRndOffsetRelease(flags, point.x, point.y, moved);
    RedrawMainViewFull();
}

// ---- Four-point intersection (15) -----------------------------------------------------------

namespace {

// The point where line A-B meets the plane of triangle t1 t2 t3, staged and
// shown in the point edit dialog.
void StageTrianglePlanePoint(int32_t t1, int32_t t2, int32_t t3)
{
    // The line and the plane are laid through the heights of all five points:
    // a placeholder 0 would tilt them.
    const int32_t used[] = {0, g_PickPointA, g_PickPointB, t1, t2, t3};
    // The list counts from 1 as the pick lists do, so its first element is a filler and 5 is the
    // number of points checked.
    if (const int32_t without = FirstPointWithoutHeight(g_RndPoints, g_RndCount, used, 5)) {
        const std::string text = NoHeightAtPointText(without) + "\n標高のない点では交点の標高を求められません。";
        ::MessageBox(g_MainFrameHwnd, text.c_str(), TITLE_NEW_POINT, MB_ICONINFORMATION | MB_OK);
        return;
    }
    stRndPoint hit{};
    if (!IntersectSegmentTriangle(1, &g_RndPoints[t1], &g_RndPoints[t2], &g_RndPoints[t3],
                                  &g_RndPoints[g_PickPointA], &g_RndPoints[g_PickPointB], &hit))
        return;
    ClearPointSelection();
    // The corners are listed as a closed ring, with t1 again as the fourth entry, so the chain
    // draws as a full triangle. The selection is emptied only after the intersection succeeded; a
    // failed attempt leaves it as it was.
    const int32_t ring[] = {t1, t2, t3, t1};
    g_PickList[0] = 4;
    for (int k = 0; k < 4; ++k) g_PickList[k + 1] = ring[k];
    g_PickList[5] = 0;
    for (int32_t t : {t1, t2, t3}) g_RndPoints[t].state |= RND_STATE_PICK1;
    g_EditPoint.X = hit.X;
    g_EditPoint.Y = hit.Y;
    g_EditPoint.Z = hit.Z;
    TakeNewPointAttributes();
    const int32_t N = AppendRandomPoint();
    if (N == 0) return;
    g_PickPointA = N;
    CCursorAside aside;
    RedrawMainViewFull();
    CRandomSet dialog(AfxGetMainWnd());
    dialog.DoModal();
    ClearPointSelection();
    ClearPickedPoints();
    RedrawMainViewFull();
}

// The intersection of the lines A-B and C-P, staged and shown in the point
// edit dialog; pick A forgotten when they do not meet.
void StageFourPointIntersection(int32_t P)
{
    g_TraceRefPoint1 = g_RndPoints[g_PickPointA];
    g_TraceRefPoint2 = g_RndPoints[g_PickPointB];
    g_RefPointC = g_RndPoints[g_PickPointC];
    g_RefPointD = g_RndPoints[P];
    const stRndPoint &a = g_TraceRefPoint1, &b = g_TraceRefPoint2, &c = g_RefPointC, &d = g_RefPointD;
    double X = 0, Y = 0;
    int miss = 1;
    if (IntersectSegments(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y, 1, FOUR_POINT_TOL, FOUR_POINT_AXIS_TOL, &X, &Y,
                          &miss) != GEO_DONE ||
        miss) {
        // Together with the clearing of B, C and D by the caller, this makes the next click start
        // over with the first point.
        g_PickPointA = 0;
        return;
    }
    // The pixel (0, 0) is only a filler: CallerSets announces that the position is set by the
    // lines below.
    const int32_t N = AppendPointAtScreenPos(0, 0, StagePosition::CallerSets);
    if (N == 0) return;
    g_PickPointA = N;
    g_EditPoint.X = X;
    g_EditPoint.Y = Y;
    std::memset(g_EditPoint.name, 0, sizeof(g_EditPoint.name));
    TakeNewPointAttributes();
    g_EditPoint.Z = 0.0;
    TinInterpolateZ(X, Y);
    // Copied last, so that the staged record in the store gets the position, the attributes and
    // the height settled above.
    g_RndPoints[N] = g_EditPoint;
    g_PickPointB = g_PickPointC = g_PickPointD = 0;
    RedrawMainViewFull();
    RunPointEditDialog();
}

} // namespace

void OnRnd4pClick(UINT flags, int x, int y)
{
    // Two clicks set A and B. A plain third click sets C, and a plain fourth gives the crossing of
    // A-B and C-P. Shift on the third click takes the TIN triangle under it as a plane. Shift on
    // the fourth sets D instead, and a fifth point completes a plane through C, D and P.
    if (g_ProgressHwnd || AltHeld() || g_RandomSetDlg || !g_RndPoints) return;
    const bool shift = (flags & MK_SHIFT) != 0;
    const int32_t P = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    if (IsPoint(P) && (P == g_PickPointA || P == g_PickPointB || (g_PickPointC && P == g_PickPointC))) return;
    if (!g_PickPointA || !g_PickPointB) {
        // The choice yields the variable itself, so the assignment fills A when it is empty and B
        // otherwise.
        if (IsPoint(P)) (g_PickPointA ? g_PickPointB : g_PickPointA) = P;
        return;
    }
    if (!g_PickPointC) {
        if (!shift || g_TriLineCount < FOUR_POINT_TIN_MIN_LINES) {
            if (IsPoint(P)) g_PickPointC = P;
            return;
        }
        const int32_t line = g_View3D ? FindTinTriangleOnScreen(x, y) : FindTinTriangleAtPlanPoint(x, y);
        if (line == 0) return;
        // A triangle is named by one of its lines: its corners are the line's two ends and the
        // point on its right side.
        const stTriLine& l = g_TriLines[line];
        StageTrianglePlanePoint(TriPoint(l.start), TriPoint(l.end), TriPoint(l.right));
    } else if (!g_PickPointD) {
        if (!IsPoint(P)) return;
        if (shift) {
            g_PickPointD = P;
            return;
        }
        StageFourPointIntersection(P);
    } else {
        if (!IsPoint(P)) return;
        StageTrianglePlanePoint(g_PickPointC, g_PickPointD, P);
    }
    // Reached after each attempt at a construction, whether or not it gave a point. What becomes
    // of A is left to the two Stage functions.
    g_PickPointB = g_PickPointC = g_PickPointD = 0;
}

CEModeRnd4p::CEModeRnd4p()
    : CEModePointTool({MODE_RND_4P, RND_EDIT_FOUR_POINTS, CURSOR_RND_FOUR_POINTS, true, true, false, true})
{
    ClearPointSelection();
    if (g_RandomParaDlg) EnableRandomParaControls();
    ShowRandomParaWindow(true);
    Activate();
}

void CEModeRnd4p::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    OnRnd4pClick(flags, point.x, point.y);
    RedrawMainView();
}

// ---- Parallel points (16) ---------------------------------------------------------------------

CEModeRndParallel::CEModeRndParallel()
    : CEModePointTool({MODE_RND_PARALLEL, RND_EDIT_PARALLEL, 0, true, true, false, true})
{
    if (g_RndCount > 1) ResetSelection();
    if (g_RandomParaDlg) EnableRandomParaControls();
    ShowRandomParaWindow(true);
    ShowModePrompt(LoadStringOrEmpty(IDS_PARALLEL_PROMPT), false, MB_ICONINFORMATION);
    Activate();
}

void CEModeRndParallel::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    PickPolylinePoint(flags, point.x, point.y);
    RedrawMainViewFull();
}

void CEModeRndParallel::OnMouseMove(UINT, CPoint point)
{
    m_Cursor = point;
    DrawChainRubberLine(&m_RubberPen, m_Cursor);
}

void CEModeRndParallel::DrawOverlay(CDC* dc)
{
    if (g_ParallelDlg && IsWindow(g_ParallelDlg->GetSafeHwnd()) && g_ParallelDlg->IsWindowEnabled())
        g_ParallelDlg->DrawParallelPreview(dc);
}

void CEModeRndParallel::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey == VK_DELETE) {
        // Read before the step back, which shortens the list. With one pick, the first Delete
        // takes it back and only the next one, on the empty list, clears the remaining picks.
        const bool empty = g_PickList2[0] == 0;
        StepBackPick();
        if (empty) ClearPickedPoints();
    } else if (virtualKey == VK_RETURN) {
        if (g_PickList2[0] < 2) return;
        CParallel dialog(AfxGetMainWnd());
        // The dialog returns after each run until it yields 0, so several parallels can be made
        // from one base line. It is declared outside the loop and so keeps its values. A refused
        // or rejected run leads back to it as well.
        while (dialog.DoModal() != 0) {
            const stParallelSettings& v = dialog.m_Values;
            AddParallelPoints(v.offset, v.method, v.divisions, v.spacing, v.zMethod, v.dz, v.z, v.slope, v.both);
        }
        ResetSelection();
        RedrawMainViewFull();
    } else {
        return;
    }
    MarkKeyHandled();
}

// ---- Valid / invalid (17) ------------------------------------------------------------------

void OnRndOnOffClick(UINT flags, int x, int y)
{
    // What is held on the keyboard decides: the space bar or a digit empties the name, a letter
    // sets a name, and without any of them the point is switched between valid and invalid.
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_RndPoints) return;
    g_PickPointA = PickNearestPoint(x, y, MODE_PICK_RADIUS2);
    if (!IsPoint(g_PickPointA)) return;
    MarkModified(DATA_PART_POINTS, -2);
    g_TakeBackCount = 0;
    g_RedrawFlags = -1;
    stRndPoint& p = g_RndPoints[g_PickPointA];
    bool nameKey = KeyHeld(VK_NAME_BLANK);
    for (int vk = '0'; vk <= '9' && !nameKey; ++vk) nameKey = KeyHeld(vk);
    if (nameKey) {
        p.name[0] = '\0';
        p.name[NAME_SECOND_TERMINATOR] = '\0';
        return;
    }
    // The name becomes an underscore and the letter, such as _B. The scan stops at the first
    // letter held, so B and K together give _B. The validity flag is not touched.
    for (int vk = 'A'; vk <= 'Z'; ++vk) {
        if (!KeyHeld(vk)) continue;
        std::memset(p.name, 0, sizeof(p.name));
        p.name[0] = '_';
        p.name[1] = static_cast<char>(vk);
        return;
    }
    // A nonzero flag1 marks a point as invalid. TakeIntoTin may refuse to make it valid, and the
    // user is then told that it was kept as it was.
    if (p.flag1 != 0) {
        stKeptWithoutHeight kept;
        if (!TakeIntoTin(p)) {
            kept.Note(g_PickPointA);
            AfxMessageBox(PointsKeptWithoutHeightText(kept).c_str(), MB_ICONINFORMATION);
        }
    } else if (InOutlineList(g_PickPointA)) {
        AfxMessageBox(LoadStringOrEmpty(IDS_OUTLINE_STAYS_VALID), MB_ICONINFORMATION);
    } else {
        p.flag1 = 1;
    }
}

CEModeRndOnOff::CEModeRndOnOff()
    : CEModePointTool({MODE_RND_ON_OFF, RND_EDIT_ON_OFF, CURSOR_RND_ON_OFF, true, false, true, false})
{
    ClearPointSelection();
    RedrawMainViewFull();
    Activate();
}

void CEModeRndOnOff::OnLButtonDown(UINT flags, CPoint point)
{
    CEPressModeBase::OnLButtonDown(flags, point);
    m_Rect.OnLButtonDown(flags, point);
}

void CEModeRndOnOff::OnMouseMove(UINT flags, CPoint point) { m_Rect.OnMouseMove(flags, point); }

void CEModeRndOnOff::OnLButtonUp(UINT flags, CPoint point)
{
    // Copied before the rectangle object handles the release, so that the decision rests on the
    // rectangle as it was dragged.
    const RECT r = m_Rect.m_Rect;
    // Only the width decides: below 2 pixels the release counts as a click on one point, from 2 on
    // the points inside the rectangle are selected.
    if (r.right - r.left < 2) OnRndOnOffClick(flags, point.x, point.y);
    else if (!g_ProgressHwnd) SelectPointsInRect(r.left, r.top, r.right, r.bottom);
    m_Rect.OnLButtonUp(flags, point);
    RedrawMainViewFull();
}
