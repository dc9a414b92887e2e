// The points inside a screen rectangle, and what the current tool does with
// them: validity and names, hole marks, or a partial TIN inside their boundary.

#include "app/StoreEdits.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "app/PickLists.h"
#include "platform/afx/Afx.h"
#include "points/VisiblePoints.h"
#include "render/ViewProjection.h"
#include "tin/TinCrossings.h"
#include "tin/TinCrossingsCommand.h"
#include "tin/TinHoles.h"
#include "tin/TinMerge.h"
#include "tin/TinMessages.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_CONFIRM = 5462;             // "確認"
constexpr UINT IDS_TOGGLE_VALIDITY = 5644;     // "選択範囲の有効・無効を切替えます"
constexpr UINT IDS_HOLE_RELEASE = 5645;        // "選択範囲を中抜解除します"
constexpr UINT IDS_HOLE_SET = 5646;            // "選択範囲を中抜登録します"
constexpr UINT IDS_PARTIAL_TIN = 5569;         // "三角網部分計算を開始します"

constexpr int32_t EDIT_OP_OUTLINE_TIN = 4;     // g_EditOp of the outline, hole and TIN tools
constexpr int32_t TRI_EDIT_HOLE_LINES = 5;     // the hole line tool: no rectangle selection
constexpr int32_t RND_EDIT_VALIDITY = 5;       // g_RndEditMode of the valid/invalid tool
constexpr int32_t TRI_EDIT_HOLE_SET = 53;
constexpr int32_t TRI_EDIT_HOLE_DELETE = 54;
constexpr int32_t TRI_EDIT_PARTIAL_TIN = 55;
constexpr int32_t RND_EDIT_TIN_CROSS = 11;     // g_RndEditMode of the TIN crossing tool
constexpr int VK_NAME_BLANK = 0x20;
constexpr uint8_t SELECTION_BITS = RND_STATE_PICK1 | RND_STATE_MARKED;   // 0x12, cleared before marking

// The marking loops run from 1 to this count, as record 0 is not a point. With 300 of 1000 points
// visible it is 300, with 0 or 1000 visible it is 1000. Without a point array it is 0, so the
// loops do nothing.
int32_t MarkablePointCount()
{
    if (!g_RndPoints) return 0;
    return (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) ? g_VisiblePointCount : g_RndCount;
}

// The top bit of the 16-bit result means the key is down now, which makes the value negative.
bool KeyDown(int vk) { return GetAsyncKeyState(vk) < 0; }

int AskConfirm(UINT textId, UINT style)
{
    return ::MessageBox(g_MainFrameHwnd, LoadStringOrEmpty(textId), LoadStringOrEmpty(IDS_CONFIRM), style);
}

// RND_STATE_PICK1 stays set here; the next rectangle clears it through SELECTION_BITS.
void ClearMarks()
{
    const int32_t n = MarkablePointCount();
    for (int32_t k = 1; k <= n; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~RND_STATE_MARKED);
}

bool IsPoint(int32_t v) { return v >= 1 && v <= g_RndCount; }

// The partial-TIN tool on the marked points: their TIN lines become hole lines,
// their boundary becomes the ring in g_PickList, and on Yes the TIN inside it is
// computed anew; otherwise the marks go again.
void PartialTinInSelection()
{
    // An entry holds start, end, left and right point, the order in which ChainSelectionBoundary
    // reads its four columns. A line is taken when both its ends are marked.
    std::vector<std::array<int32_t, 4>> lines;
    for (int32_t i = 1; i <= g_TriLineCount && g_TriLines; ++i) {
        const stTriLine& l = g_TriLines[i];
        const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
        if (!IsPoint(s) || !IsPoint(e) || !(g_RndPoints[s].state & RND_STATE_MARKED) ||
            !(g_RndPoints[e].state & RND_STATE_MARKED))
            continue;
        lines.push_back({s, e, TriPoint(l.left), TriPoint(l.right)});
    }
    // 0 makes the lines hole lines and 1 releases them, so the paths that give up below call it
    // with 1.
    MarkSelectedLinesAsHole(0);
    const int32_t ring = ChainSelectionBoundary(reinterpret_cast<const int32_t(*)[4]>(lines.data()),
                                                static_cast<int32_t>(lines.size()));
    if (ring < 3) {
        MarkSelectedLinesAsHole(1);
        ClearPointSelection();
        return;
    }
    RedrawMainViewFull();
    // The corner heights are looked at only after a Yes; when that check fails, the outcome is the
    // same as for a No.
    if (AskConfirm(IDS_PARTIAL_TIN, MB_YESNO | MB_ICONQUESTION) == IDYES && CornersHaveHeights(g_PickList)) {
        OrientPolygonCcw(g_PickList);
        // The count passed includes the closing entry: a ring of 4 corners hands over 5.
        MarkLinesInSelectionPolygon(g_PickList[0] + 1, 0);
        CalcPartialTin(0);
    } else {
        MarkSelectedLinesAsHole(1);
    }
    ClearPointSelection();
}

} // namespace

// Builds a closed ring from the outer edge of the given lines and returns its corner count, or 0
// when there is none. g_PickList is zeroed first, so a failure leaves it empty. On success entry 0
// is the count, the corners start at 1, and the first corner is repeated behind the last.
int32_t ChainSelectionBoundary(const int32_t (*lines)[4], int32_t count)
{
    std::memset(g_PickList, 0, sizeof(g_PickList));
    const int32_t points = MarkablePointCount();
    for (int32_t k = 1; k <= points; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~RND_STATE_PICK1);
    if (count <= 0 || !g_RndPoints) return 0;

    std::vector<uint8_t> isEnd(static_cast<size_t>(g_RndCount) + 1, 0);
    for (int32_t i = 0; i < count; ++i)
        for (int j = 0; j < 2; ++j)
            if (IsPoint(lines[i][j])) isEnd[static_cast<size_t>(lines[i][j])] = 1;
    auto ends = [&](int32_t v) { return IsPoint(v) && isEnd[static_cast<size_t>(v)]; };
    std::vector<std::pair<int32_t, int32_t>> boundary;
    for (int32_t i = 0; i < count; ++i)
        if (ends(lines[i][2]) != ends(lines[i][3])) boundary.emplace_back(lines[i][0], lines[i][1]);
    if (boundary.size() <= 2) return 0;

    // From the first boundary line on, always the first unused line that goes on
    // from the chain's end; the ring is closed when it comes back to its start.
    std::vector<int32_t> chain = {boundary[0].first, boundary[0].second};
    // Pairs are stored smaller index first, so a line listed as 7-3 and again as 3-7 counts as
    // one.
    std::set<std::pair<int32_t, int32_t>> used = {std::minmax(boundary[0].first, boundary[0].second)};
    bool closed = false;
    // The limit keeps the count and the closing corner within g_PickList. A chain that reaches it
    // unclosed gives no ring.
    while (!closed && static_cast<int32_t>(chain.size()) < PICK_LIST_ENTRIES - 2) {
        const int32_t end = chain.back();
        int32_t next = 0;
        for (const auto& [a, b] : boundary) {
            if (a != end && b != end) continue;
            const int32_t other = a == end ? b : a;
            if (used.count(std::minmax(a, b))) continue;
            used.insert(std::minmax(a, b));
            next = other;
            break;
        }
        if (next == 0) return 0;
        chain.push_back(next);
        closed = next == chain.front();
    }
    if (!closed) return 0;
    const auto n = static_cast<int32_t>(chain.size()) - 1;   // the closing entry is not counted
    g_PickList[0] = n;
    for (int32_t i = 0; i <= n; ++i) g_PickList[i + 1] = chain[static_cast<size_t>(i)];
    for (int32_t i = 1; i <= n; ++i) g_RndPoints[g_PickList[i]].state |= RND_STATE_PICK1;
    return n;
}

// The corners may come in any order. The result is the number of points inside, even after a
// declined question, except for the TIN crossing tool, which returns its number of crossings.
int32_t SelectPointsInRect(int left, int top, int right, int bottom)
{
    if (g_RndCount <= 0 || !g_RndPoints) return 0;
    if (g_EditOp == EDIT_OP_OUTLINE_TIN && g_TriEditMode == TRI_EDIT_HOLE_LINES) return 0;
    const RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    // The projection is narrowed to the rectangle, so a 0 from ProjectPoint means the point is
    // inside. g_ViewProj is shared, so it is set back to the centred view before a tool runs.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &rect);
    int32_t inside = 0;
    const int32_t n = MarkablePointCount();
    for (int32_t k = 1; k <= n; ++k) {
        stRndPoint& p = g_RndPoints[k];
        // Points outside lose their old marks too, so a new rectangle replaces the earlier
        // selection.
        p.state &= static_cast<uint8_t>(~SELECTION_BITS);
        const double world[3] = {p.X, p.Y, p.Z};
        POINT at;
        if (ProjectPoint(&g_ViewProj, world, &at) == 0) {
            p.state |= RND_STATE_MARKED;
            ++inside;
        }
    }
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    if (inside == 0) return 0;

    if (g_RndEditMode == RND_EDIT_TIN_CROSS) {
        // The crossings of the two surfaces among the points inside, not the points.
        const int crossings = CalcTinIntersections();
        // The marks have to last until the crossings are calculated.
        ClearMarks();
        return crossings;
    }
    if (g_RndEditMode == RND_EDIT_VALIDITY) {
        ToggleSelectedPoints();
    } else if (g_TriEditMode == TRI_EDIT_HOLE_SET || g_TriEditMode == TRI_EDIT_HOLE_DELETE) {
        const bool set = g_TriEditMode == TRI_EDIT_HOLE_SET;
        if (AskConfirm(set ? IDS_HOLE_SET : IDS_HOLE_RELEASE, MB_YESNO | MB_ICONQUESTION) == IDYES)
            MarkSelectedLinesAsHole(set ? 0 : 1);
        MarkModified(DATA_PART_TIN);
    } else if (g_TriEditMode == TRI_EDIT_PARTIAL_TIN) {
        PartialTinInSelection();
    }
    ClearMarks();
    return inside;
}

// The keys held during the call choose the action: Insert takes the marked points into the TIN,
// Delete takes them out, Space or a letter sets the name, and otherwise the validity is switched
// after a question. Insert wins over Delete, and both win over a name.
void ToggleSelectedPoints()
{
    if (g_ProgressHwnd || !g_RndPoints) return;
    bool nameKey = false;
    char name[RND_NAME_BYTES] = {};
    if (KeyDown(VK_NAME_BLANK)) nameKey = true;
    // The last held letter wins, so A and C together give "_C". Space alone leaves the name empty.
    for (int vk = 'A'; vk <= 'Z'; ++vk) {
        if (!KeyDown(vk)) continue;
        nameKey = true;
        name[0] = '_';
        name[1] = static_cast<char>(vk);
        name[2] = '\0';
    }
    const int32_t n = MarkablePointCount();
    auto each = [n](auto fn) {
        for (int32_t k = 1; k <= n; ++k)
            if (g_RndPoints[k].state & RND_STATE_MARKED) fn(g_RndPoints[k]);
    };
    // A point without a height is not taken into the TIN: its 0 is no ground.
    stKeptWithoutHeight kept;
    // The reference points into g_RndPoints, so the pointer difference is the point's index.
    const auto takeIn = [&](stRndPoint& p) {
        if (!TakeIntoTin(p)) kept.Note(static_cast<int32_t>(&p - g_RndPoints));
    };
    const auto tellKept = [&] {
        if (kept.count > 0) AfxMessageBox(PointsKeptWithoutHeightText(kept).c_str(), MB_ICONINFORMATION);
    };
    if (KeyDown(VK_INSERT)) {
        each(takeIn);
        tellKept();
        return;
    }
    if (KeyDown(VK_DELETE)) {
        each([](stRndPoint& p) {
            if (!(p.state & RND_STATE_OUTLINE)) p.flag1 = 1;
        });
        return;
    }
    if (!nameKey && AskConfirm(IDS_TOGGLE_VALIDITY, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    each([&](stRndPoint& p) {
        p.state &= static_cast<uint8_t>(~RND_STATE_MARKED);
        // Points switch by their own flag1, so a mixed selection swaps in both directions. Naming
        // leaves the validity alone, and outline points keep their flag1.
        if (nameKey) std::memcpy(p.name, name, sizeof(p.name));
        else if (!(p.state & RND_STATE_OUTLINE) && p.flag1 != 0) takeIn(p);
        else if (!(p.state & RND_STATE_OUTLINE)) p.flag1 = 1;
    });
    tellKept();
}
