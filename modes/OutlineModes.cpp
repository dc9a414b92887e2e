// The outline modes 2, 3 and 4 and the edits of g_BndList they make: append and
// close, remove and put back, and the replacement of a stretch.

#include "modes/OutlineModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "app/PickLists.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "ui/AlphaMessage.h"
#include "ui/Progress.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The point OutlineDeleteClick took out last and, in the next variable, its position there. Only
// this one removal can be put back; 0 means there is nothing to put back.
int32_t g_OutlineRemovedPoint = 0;
int32_t g_OutlineRemovedPos = 0;
// Direction of the stretch being picked in g_BndList: 1 towards higher positions, -1 towards lower
// ones, 0 until the second point fixes it.
int32_t g_OutlineChainDir = 0;

namespace {

constexpr UINT IDS_OUTLINE_CLOSED = 5441;         // "外周が閉じました。"
constexpr UINT IDS_OUTLINE_INPUT_END = 5455;      // "外周登録終了"
constexpr UINT IDS_OUTLINE_ALREADY_CLOSED = 5450; // "外周はすでに閉じていますので\n１点戻りで登録されます。"
constexpr UINT IDS_REPLACE = 5668;                // "置き換えを行います"
constexpr UINT IDS_LIST_LIMIT = 5844;             // "外周点数が制限に達しています。"
constexpr const char* TEXT_DELETE_PROMPT = "削除したい外周点をクリックしてください。";
constexpr const char* TEXT_STRETCH_PROMPT =
    "変更したい外周を指定し、ENTERキーを押してください。\n(Delete キーで選択点が戻ります。)";
constexpr const char* TEXT_NEW_CHAIN_PROMPT =
    "新しい外周（ランダム点）をクリック（選択）してください。\n(Delete キーで選択点が戻ります。)";
constexpr const char* TITLE_INFORMATION = "Information";

constexpr int32_t EDIT_OP_OUTLINE = 4;
constexpr int32_t TRI_EDIT_OUTLINE_DELETE = 2;
constexpr int32_t TRI_EDIT_STRETCH = 33;
constexpr int32_t TRI_EDIT_NEW_CHAIN_BACK = 34;   // the Delete key of step 1 takes back a new point
constexpr int32_t OUTLINE_PICK_RADIUS2 = 200;
constexpr int32_t OUTLINE_INPUT_START_BOUND = 10000;
constexpr int32_t REDRAW_PICK_ADDED = 1;
constexpr int32_t REDRAW_PICK_TAKEN_BACK = 5;

// Point numbers start at 1 and 0 stands for no point, so this check must pass before a picked
// number is used as an index into g_RndPoints.
bool IsPoint(int32_t v) { return v >= 1 && v <= g_RndCount; }

// The stored count is clamped, so the loops over the outline stay within 0 to OUTLINE_INPUT_LIMIT
// whatever entry 0 holds; without a list the outline counts as empty.
int32_t OutlineCount() { return g_BndList ? std::clamp(g_BndList[0], 0, OUTLINE_INPUT_LIMIT) : 0; }

// A closed outline repeats its first point in the entry after the last, and the count leaves that
// repeat out. Points 5, 8, 9 are stored as 3, 5, 8, 9, 5 when closed and as 3, 5, 8, 9, 0 when
// open.
bool OutlineClosed()
{
    const int32_t n = OutlineCount();
    return n > 0 && g_BndList[n + 1] == g_BndList[1];
}

// First position (1..n) of point p in the outline; 0 when it is not there.
int32_t FirstPosition(int32_t p)
{
    const int32_t n = OutlineCount();
    for (int32_t i = 1; i <= n; ++i)
        if (g_BndList[i] == p) return i;
    return 0;
}

// Searches from the back, so it differs from FirstPosition only when p stands in the outline more
// than once; 0 when it is not there.
int32_t LastPosition(int32_t p)
{
    for (int32_t i = OutlineCount(); i >= 1; --i)
        if (g_BndList[i] == p) return i;
    return 0;
}

// Appends point p to a chain with its membership bit; the entry after it 0.
void AppendToChain(int32_t* list, int32_t p, uint8_t bit)
{
    // The caller must have checked for room: with m points in the chain, entries m+1 and m+2 are
    // written.
    const int32_t n = ++list[0];
    list[n] = p;
    list[n + 1] = 0;
    // The bit is added, not assigned, so an outline point in a chain keeps its outline bit as
    // well.
    g_RndPoints[p].state |= bit;
}

void ReverseChain(int32_t* list)
{
    std::reverse(list + 1, list + 1 + list[0]);
}

// Step 1's take-back of the last new point, as its Delete key does.
void TakeBackNewPoint()
{
    // The value must be in place before the call. It stays set afterwards until the next Activate
    // of the mode puts the stretch value back.
    g_TriEditMode = TRI_EDIT_NEW_CHAIN_BACK;
    StepBackPick();
}

} // namespace

void ShowListLimitMessage()
{
    ShowShadowMessage(TITLE_INFORMATION, LoadStringOrEmpty(IDS_LIST_LIMIT), MB_ICONERROR);
}

// ---- The modes' button-up ----------------------------------------------------------------------

void CEOutlineModeBase::OnLButtonUp(UINT flags, CPoint point)
{
    if (IsClick(point)) {
        MarkModified(DATA_PART_OUTLINE);
        {
            // The inner block ends the wait cursor before the mode is activated again and the view
            // is redrawn.
            CModeWaitCursor wait;
            RunClick(flags, point);
        }
        // The click may have shown a message box, during which this mode can be removed. The
        // holder deletes the object only after its outermost call returns, so the members can
        // still be used here.
        Activate();
        g_RedrawFlags = -1;
        RedrawMainView();
        return;
    }
    Activate();
}

// ---- Outline input (2) -----------------------------------------------------------------------

void OutlineInputClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || g_RndCount < 2 || !g_BndList || !g_RndPoints) return;
    MarkModified(DATA_PART_OUTLINE);
    const int32_t n = OutlineCount();
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    // g_ViewProj is shared, so the screen projection is needed only for this loop, and the centred
    // one is set before the first return that can follow.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    int32_t best = 0;
    int64_t bestD2 = OUTLINE_INPUT_START_BOUND;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        const double world[3] = {p.X, p.Y, p.Z};
        POINT at{0, 0};
        if (ProjectPoint(&g_ViewProj, world, &at) != 0 || at.x < 0 || at.x >= g_ViewWidth || at.y < 0 ||
            at.y >= g_ViewHeight)
            continue;
        const int64_t dx = at.x - x, dy = at.y - y, d2 = dx * dx + dy * dy;
        // Points already in the outline are passed over, except the first one once there are
        // three, so a ring has at least three points. With the outline 5, 8 a click on 5 cannot
        // close it. At equal distance the lower point number wins.
        const bool candidate = !(p.state & RND_STATE_OUTLINE) ||
                               (n > 2 && k == g_BndList[1] && d2 < MODE_PICK_RADIUS2);
        if (candidate && d2 < bestD2) {
            best = k;
            bestD2 = d2;
        }
    }
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    if (best == 0 || bestD2 >= MODE_PICK_RADIUS2) return;
    // Closing leaves the count alone: 3, 5, 8, 9 gets 5 as entry 4 and 0 behind it, and entry 0
    // stays 3.
    if (n > 0 && best == g_BndList[1]) {
        g_BndList[n + 1] = best;
        g_BndList[n + 2] = 0;
        ::MessageBox(g_MainFrameHwnd, LoadStringOrEmpty(IDS_OUTLINE_CLOSED), LoadStringOrEmpty(IDS_OUTLINE_INPUT_END),
                     MB_ICONINFORMATION);
        g_RedrawFlags = REDRAW_PICK_ADDED;
        return;
    }
    // Keeps the count at OUTLINE_INPUT_LIMIT - 1 or less after the append.
    if (n + 1 >= OUTLINE_INPUT_LIMIT) {
        ShowListLimitMessage();
        return;
    }
    // Must be read before the next line overwrites the closing entry. Adding 7 to the ring 5, 8, 9
    // gives the open outline 5, 8, 9, 7, hence the different redraw value for that case.
    const bool wasClosed = OutlineClosed();
    g_BndList[n + 1] = best;
    g_BndList[n + 2] = 0;
    g_BndList[0] = n + 1;
    g_RndPoints[best].state = RND_STATE_OUTLINE;
    g_RedrawFlags = wasClosed ? -1 : REDRAW_PICK_ADDED;
}

// A virtual call in a constructor runs this class's own Activate.
CEModeOutlineMouse::CEModeOutlineMouse() { Activate(); }

// Runs after each button-up as well as at the start, so the picks are reset between clicks and the
// message appears again while the outline is closed.
void CEModeOutlineMouse::Activate()
{
    m_Press = NO_PRESS_POINT;
    if (OutlineClosed()) ShowModePrompt(LoadStringOrEmpty(IDS_OUTLINE_ALREADY_CLOSED), false, MB_ICONINFORMATION);
    g_TriEditMode = TRI_EDIT_OUTLINE_INPUT;
    g_EditOp = EDIT_OP_OUTLINE;
    g_PickPointA = g_PickPointB = g_PickPointC = 0;
    // A remembered position would no longer fit once points are appended here.
    g_OutlineRemovedPoint = 0;
    if (g_RndCount >= 2) ResetSelection();
}

void CEModeOutlineMouse::RunClick(UINT flags, CPoint point) { OutlineInputClick(flags, point.x, point.y); }

void CEModeOutlineMouse::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_OUTLINE_MOUSE); }

int CEModeOutlineMouse::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_OUTLINE_INPUT); }

void CEModeOutlineMouse::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey != VK_DELETE) return;
    StepBackPick();
    MarkKeyHandled();
}

void CEModeOutlineMouse::OnEnd() { g_EditOp = g_RndEditMode = g_TriEditMode = 0; }

// ---- Outline delete (3) -------------------------------------------------------------------

namespace {

// Puts d back at position pos of the outline (the entries from there on move
// up), closing the ring again when it was closed.
void ReinsertOutlinePoint(int32_t d, int32_t pos)
{
    const int32_t n = OutlineCount();
    if (n + 1 >= OUTLINE_INPUT_LIMIT) return;
    // Read before the shift, which moves the closing entry from n+1 to n+2.
    const bool wasClosed = OutlineClosed();
    // The outline may have become shorter since the removal; position n+1 simply appends.
    pos = std::min(pos, n + 1);
    // Goes from the back so that no entry is overwritten before it has moved.
    for (int32_t i = n + 1; i >= pos; --i) g_BndList[i + 1] = g_BndList[i];
    g_BndList[pos] = d;
    g_BndList[0] = n + 1;
    g_RndPoints[d].state = RND_STATE_OUTLINE;
    // Needed when d becomes the first point: putting 7 at position 1 of the ring 5, 8, 9 shifts
    // the old closing 5 along, and it must become 7.
    if (wasClosed && n + 1 > 2) {
        g_BndList[n + 2] = g_BndList[1];
        g_BndList[n + 3] = 0;
    }
}

// Removes outline point d (its first position); returns that position.
int32_t RemoveOutlinePoint(int32_t d)
{
    const int32_t n = OutlineCount();
    const int32_t i = FirstPosition(d);
    if (i == 0) return 0;
    const bool wasClosed = OutlineClosed();
    g_RndPoints[d].state = 0;
    // The entry behind the last point, closing or 0, moves down too.
    for (int32_t j = i; j <= n; ++j) g_BndList[j] = g_BndList[j + 1];
    g_BndList[n + 1] = 0;
    // The closing entry is written anew because the first point may be the one removed: the ring
    // 5, 7, 8, 9 without 5 must close with 7. A ring of three becomes an open outline of two.
    if (wasClosed && n > 3) g_BndList[n] = g_BndList[1];
    else g_BndList[n] = 0;
    g_BndList[n + 1] = 0;
    g_BndList[0] = n - 1;
    // Removing the only point reports 0, which OutlineDeleteClick takes as nothing to put back.
    return n == 1 ? 0 : i;
}

} // namespace

// The first click on an outline point removes it, and a second click on the same point puts it
// back where it was. Removing another point in between replaces the remembered one.
void OutlineDeleteClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_BndList || !g_RndPoints) return;
    MarkModified(DATA_PART_OUTLINE);
    const int32_t d = PickNearestPoint(x, y, OUTLINE_PICK_RADIUS2);
    if (!IsPoint(d)) return;
    if (d == g_OutlineRemovedPoint) {
        // The outline bit is checked so that a point that is in the outline again is not inserted
        // twice.
        if (g_OutlineRemovedPos && !(g_RndPoints[d].state & RND_STATE_OUTLINE)) {
            ReinsertOutlinePoint(d, g_OutlineRemovedPos);
            g_RedrawFlags = -1;
        }
        // Forgotten in either case, so a further click on the point is treated as a new removal.
        g_OutlineRemovedPoint = 0;
        g_OutlineRemovedPos = 0;
        return;
    }
    if (!(g_RndPoints[d].state & RND_STATE_OUTLINE)) return;
    g_OutlineRemovedPos = RemoveOutlinePoint(d);
    g_OutlineRemovedPoint = d;
    g_RedrawFlags = -1;
}

CEModeOutlineDelete::CEModeOutlineDelete()
{
    ShowModePrompt(TEXT_DELETE_PROMPT, false, MB_ICONINFORMATION);
    g_RndEditMode = 0;
    ClearPickedPoints();
    g_OutlineRemovedPoint = 0;
    if (g_RndCount >= 2) ResetSelection();
    Activate();
}

// Runs after every click, so it must leave g_OutlineRemovedPoint alone; clearing it here would
// make putting a point back impossible.
void CEModeOutlineDelete::Activate()
{
    m_Press = NO_PRESS_POINT;
    g_EditOp = EDIT_OP_OUTLINE;
    g_TriEditMode = TRI_EDIT_OUTLINE_DELETE;
}

void CEModeOutlineDelete::RunClick(UINT flags, CPoint point) { OutlineDeleteClick(flags, point.x, point.y); }

void CEModeOutlineDelete::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_OUTLINE_DELETE); }

// The prompt is shown again so that it stays in sight; only in the overlay,
// never as a message box from a cursor message.
int CEModeOutlineDelete::OnSetCursor(CWnd*, UINT, UINT)
{
    if (g_AlphaMessageReady) ShowModePrompt(TEXT_DELETE_PROMPT, false, MB_ICONINFORMATION);
    return SetModeCursor(CURSOR_OUTLINE_DELETE);
}

void CEModeOutlineDelete::OnEnd()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPickedPoints();
    g_OutlineRemovedPoint = 0;
    if (g_RndCount >= 2) ResetSelection();
}

// ---- Stretch replacement (4) ------------------------------------------------------------------

void OutlineChainPick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_BndList || !g_RndPoints) return;
    const int32_t c = PickNearestPoint(x, y, OUTLINE_PICK_RADIUS2);
    if (!IsPoint(c)) return;
    const int32_t m = g_PickList[0];
    if (m > 0 && c == g_PickList[m]) {
        StepBackPick();
        return;
    }
    if (g_RndPoints[c].state != RND_STATE_OUTLINE) return;   // an outline point in no chain
    if (m == 0) {
        g_PickPointA = c;
        g_OutlineChainDir = 0;
    } else {
        const int32_t n = OutlineCount();
        const int32_t e = FirstPosition(g_PickList[m]);
        if (e == 0) return;
        // The outline as a ring when it is closed; an open one has no point
        // before its first or after its last.
        const bool ring = OutlineClosed();
        // In the ring 5, 7, 8, 9 with the chain ending at 9, after is 5 and before is 8. In the
        // open outline after is 0.
        const int32_t after = e < n ? g_BndList[e + 1] : (ring ? g_BndList[1] : 0);
        const int32_t before = e > 1 ? g_BndList[e - 1] : (ring ? g_BndList[n] : 0);
        // With one point in the chain the direction is chosen anew, so it can be turned after
        // stepping back to the start.
        if (m == 1) {
            if (c == before) g_OutlineChainDir = -1;
            if (c == after) g_OutlineChainDir = 1;
        }
        // 0 is no point number, so the pick is refused at the end of an open outline or while no
        // direction is known.
        const int32_t expected = g_OutlineChainDir > 0 ? after : g_OutlineChainDir < 0 ? before : 0;
        if (expected == 0 || c != expected) return;
    }
    if (m + 3 > PICK_LIST_ENTRIES - 1) {
        ShowListLimitMessage();
        return;
    }
    AppendToChain(g_PickList, c, RND_STATE_PICK1);
    g_RedrawFlags = REDRAW_PICK_ADDED;
}

void OutlineNewChainPick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL) || !g_BndList || !g_RndPoints) return;
    MarkModified(DATA_PART_OUTLINE);
    const int32_t d = PickNearestPoint(x, y, OUTLINE_PICK_RADIUS2);
    if (!IsPoint(d) || g_PickList[0] == 0) return;
    if (g_PickList[0] == 1) {
        ClearPointSelection();
        return;
    }
    const uint8_t state = g_RndPoints[d].state;
    // Points of the stretch also carry the first pick bit and pass this test, which is what lets
    // the user click the stretch's end.
    if (state == RND_STATE_OUTLINE) return;   // an outline point outside the stretch
    const int32_t k = g_PickList2[0];
    if (state & RND_STATE_PICK2) {
        if (k > 0 && d == g_PickList2[k]) {
            TakeBackNewPoint();
            g_RedrawFlags = REDRAW_PICK_TAKEN_BACK;
        }
        return;   // a point already in the new chain is not taken twice
    }
    if (k + 4 > PICK_LIST2_ENTRIES - 1) {
        ShowListLimitMessage();
        return;
    }
    // The first click makes two entries, since the new chain must begin at the stretch's start:
    // for the stretch 7, 8, 9 a click on 12 gives 7, 12. The room check above allows for both.
    if (k == 0) {
        if (d == g_PickPointA || d == g_PickList[1]) return;   // the stretch's start is no new point
        g_PickPointA = g_PickList[1];
        AppendToChain(g_PickList2, g_PickList[1], RND_STATE_PICK2);
    }
    AppendToChain(g_PickList2, d, RND_STATE_PICK2);
    g_RedrawFlags = REDRAW_PICK_ADDED;
    // Reaching the stretch's end completes the new chain; until then the picks just accumulate.
    if (d != g_PickPointB) return;

    // An outline of 10 with a stretch of 3 and a new chain of 5 gives 12; both chains include the
    // two shared end points.
    const int64_t resulting = static_cast<int64_t>(OutlineCount()) - g_PickList[0] + g_PickList2[0];
    if (resulting >= OUTLINE_INPUT_LIMIT) {
        ShowListLimitMessage();
        g_RedrawFlags = REDRAW_PICK_ADDED;
        RedrawMainView();
    } else if (::MessageBox(g_MainFrameHwnd, LoadStringOrEmpty(IDS_REPLACE), "", MB_OKCANCEL) == IDOK) {
        ReplaceOutlineSegment();
    }
    // Reached after a replacement, a cancel or a refusal alike, so the user starts over with a new
    // stretch.
    ResetSelection();
    g_TriEditMode = TRI_EDIT_STRETCH;
    g_RedrawFlags = -1;
}

// Puts the new chain in place of the stretch in g_BndList. Both chains are first brought into list
// order, a ring is rotated if the stretch runs across its end, then the tail is shifted and the
// chain copied in.
void ReplaceOutlineSegment()
{
    if (g_ProgressHwnd || !g_BndList || !g_RndPoints || !g_PickPointA || !g_PickPointB || g_PickList[0] < 1 ||
        g_PickList2[0] < 1)
        return;
    const int32_t n = OutlineCount();
    const bool closed = OutlineClosed();
    const int32_t p1 = FirstPosition(g_PickList[1]);
    if (p1 == 0) return;
    const int32_t before = p1 > 1 ? g_BndList[p1 - 1] : g_BndList[n];
    // The stretch was picked against the list order, so both chains are turned. With 5, 7, 8, 9
    // the stretch 9, 8, 7 and the new chain 9, 12, 7 become 7, 8, 9 and 7, 12, 9.
    if (g_PickList[0] >= 2 && g_PickList[2] == before) {
        ReverseChain(g_PickList);
        ReverseChain(g_PickList2);
        std::swap(g_PickPointA, g_PickPointB);
    }
    const int32_t m = g_PickList[0], k = g_PickList2[0];
    const int32_t a = g_PickList[1], b = g_PickList[m];
    if (g_PickList2[1] != a || g_PickList2[k] != b) return;   // the chain must run from a to b
    int32_t pa = LastPosition(a), pb = LastPosition(b);
    if (pa == 0 || pb == 0) return;
    // The stretch runs across the end of the list. For the ring 5, 7, 8, 9 and the stretch 9, 5,
    // pa is 4 and pb is 1; rotation gives 7, 8, 9, 5 with pa 3 and pb 4.
    if (pa >= pb) {
        if (!closed) return;   // a stretch across the ends of an open outline
        // Rotate the ring so that it begins right after pb: the stretch lies inside.
        std::vector<int32_t> ring(g_BndList + pb + 1, g_BndList + n + 1);
        ring.insert(ring.end(), g_BndList + 1, g_BndList + pb + 1);
        std::copy(ring.begin(), ring.end(), g_BndList + 1);
        g_BndList[n + 1] = g_BndList[1];
        pa -= pb;
        pb = n;
    }
    if (pb - pa + 1 != m) return;   // the stretch is not where the chain says
    // With n 10, pa 4, pb 6 and a new chain of 5, delta is 2: entries 6 to 10 move to 8 to 12, and
    // the chain fills 4 to 8.
    const int32_t delta = k - m;
    const int32_t newCount = n + delta;
    if (newCount + 1 >= OUTLINE_INPUT_LIMIT || newCount < 0) {
        ShowListLimitMessage();
        return;
    }
    // A growing outline is shifted from the back and a shrinking one from the front, so no entry
    // is overwritten before it is read. The entry at pb moves along and is then overwritten with
    // the same point b.
    if (delta > 0) {
        for (int32_t i = n; i >= pb; --i) g_BndList[i + delta] = g_BndList[i];
    } else if (delta < 0) {
        for (int32_t i = pb; i <= n; ++i) g_BndList[i + delta] = g_BndList[i];
    }
    std::copy(g_PickList2 + 1, g_PickList2 + 1 + k, g_BndList + pa);
    g_BndList[0] = newCount;
    // Removes the old closing entry or leftovers right behind the new end before the ring is
    // closed again.
    for (int32_t i = newCount + 1; i <= newCount + 3 && i < BND_LIST_ENTRIES; ++i) g_BndList[i] = 0;
    if (closed && newCount > 2) g_BndList[newCount + 1] = g_BndList[1];
    // The states are rebuilt from the finished list: points dropped with the stretch lose the
    // outline bit, new ones gain it, and the pick bits of both chains go.
    for (int32_t p = 1; p <= g_RndCount; ++p) g_RndPoints[p].state = 0;
    for (int32_t i = 1; i <= newCount; ++i)
        if (IsPoint(g_BndList[i])) g_RndPoints[g_BndList[i]].state = RND_STATE_OUTLINE;
}

CEModeOutlineModify::CEModeOutlineModify()
{
    ShowModePrompt(TEXT_STRETCH_PROMPT, false, MB_ICONINFORMATION);
    g_RndEditMode = 0;
    if (g_RndCount >= 2) ResetSelection();
    m_Step = 0;
    ClearPickedPoints();
    Activate();
}

// Leaves m_Step and the picked chains alone, because it runs after every click and the chains grow
// over several clicks.
void CEModeOutlineModify::Activate()
{
    m_Press = NO_PRESS_POINT;
    g_EditOp = EDIT_OP_OUTLINE;
    g_TriEditMode = TRI_EDIT_STRETCH;
}

void CEModeOutlineModify::RunClick(UINT flags, CPoint point)
{
    if (m_Step == 0) {
        OutlineChainPick(flags, point.x, point.y);
        return;
    }
    OutlineNewChainPick(flags, point.x, point.y);
    // A replacement made or refused forgets the stretch's end: back to step 0.
    if (g_PickPointB == 0) m_Step = 0;
}

void CEModeOutlineModify::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey == VK_DELETE) {
        if (m_Step == 0) StepBackPick();
        else TakeBackNewPoint();
        MarkKeyHandled();
        return;
    }
    // Enter ends step 0 only with at least two points, since a stretch needs a separate start and
    // end.
    if (virtualKey != VK_RETURN || m_Step != 0 || g_PickList[0] < 2) return;
    MarkKeyHandled();
    m_Step = 1;
    POINT cursor;
    if (GetCursorPos(&cursor)) {   // a nudge, so that the view asks for the step's cursor
        SetCursorPos(cursor.x, cursor.y + 1);
        SetCursorPos(cursor.x, cursor.y);
    }
    g_PickPointD = 0;
    g_PickPointC = 0;
    // The last point picked is the stretch's end. OutlineNewChainPick waits for a click on it, and
    // RunClick stays in step 1 while it is non-zero.
    g_PickPointB = g_PickList[g_PickList[0]];
    ClearPickedPolyline();
    g_RedrawFlags = -1;
    RedrawMainView();
    ShowModePrompt(TEXT_NEW_CHAIN_PROMPT, false, MB_ICONINFORMATION);
}

void CEModeOutlineModify::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_OUTLINE_MODIFY); }

int CEModeOutlineModify::OnSetCursor(CWnd*, UINT, UINT)
{
    if (g_AlphaMessageReady)
        ShowModePrompt(m_Step == 0 ? TEXT_STRETCH_PROMPT : TEXT_NEW_CHAIN_PROMPT, false, MB_ICONINFORMATION);
    return SetModeCursor(m_Step == 0 ? CURSOR_OUTLINE_CHAIN : CURSOR_OUTLINE_NEW_CHAIN);
}

void CEModeOutlineModify::OnEnd()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    g_PickPointA = 0;
    g_PickPointB = 0;
    if (g_RndCount >= 2) ResetSelection();
}
