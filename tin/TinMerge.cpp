#include "tin/TinMerge.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Feedback.h"
#include "app/PickLists.h"
#include "app/PlaneGeometry.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/ViewRequests.h"
#include "platform/res/Resources.h"
#include "tin/Tin.h"
#include "tin/TinCheck.h"
#include "tin/TinMessages.h"
#include "tin/TinOrder.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

int32_t g_TinCalcRunning = 0;

namespace {

constexpr UINT IDS_OUTLINE_POINTS = 5456;        // "外周内部点登録中..."
constexpr UINT IDS_OUTLINE_CROSSES_TIN = 5474;   // "既存三角網を残す場合は\n外周が三角網に沿うようにしてください"
constexpr UINT IDS_NO_MEMORY = 5386;             // "メモリ不足で実行できません。"
constexpr int32_t WHOLE_TIN_LINES_PER_POINT = 3; // room CalcWholeTin and CalcPartialTin give the lines
constexpr int32_t SAVED_LIST_EXTRA = 3;          // count, closing copy and the 0 after it
constexpr size_t STATUS_TEXT_MAX = 511;

constexpr uint8_t AREA_INSIDE = RND_STATE_MARKED;     // inside the area being triangulated
constexpr uint8_t AREA_BOUNDARY = RND_STATE_WORK;     // on the area's polygon

const char* const TEXT_MAKING_TIN = "TIN Creating...";
const char* const TEXT_MERGING = "既存三角網と合成中...";
const char* const TEXT_CHECKING = "不良三角網検査中..";
const char* const TEXT_PARTIAL_DONE = "部分三角網計算終了.";

bool IsPoint(int32_t v, int32_t pointCount) { return v != TRI_NO_SIDE && TriPoint(v) >= 1 && TriPoint(v) <= pointCount; }

uint64_t PairKey(int32_t a, int32_t b)
{
    const uint32_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Lines by the unordered pair of their end points, each pair's lines in line
// order: the merge's "first line joining t and u" without a scan of all lines.
// Only the lines `take` accepts are indexed (all when it is empty).
class CPairIndex {
public:
    void Build(const stTriLine* lines, int32_t count, const std::function<bool(const stTriLine&)>& take = {})
    {
        m_keys.clear();
        for (int32_t i = 1; i <= count; ++i)
            if (!take || take(lines[i])) m_keys.push_back({PairKey(TriPoint(lines[i].start), TriPoint(lines[i].end)), i});
        std::sort(m_keys.begin(), m_keys.end());
    }
    // The first line joining a and b (any direction) for which match holds; 0 when none.
    template <class Match>
    int32_t Find(int32_t a, int32_t b, Match match) const
    {
        const uint64_t key = PairKey(a, b);
        auto it = std::lower_bound(m_keys.begin(), m_keys.end(), std::pair<uint64_t, int32_t>{key, 0});
        for (; it != m_keys.end() && it->first == key; ++it)
            if (match(it->second)) return it->second;
        return 0;
    }

private:
    std::vector<std::pair<uint64_t, int32_t>> m_keys;
};

// Side value of p against the directed line a -> b: positive on its left (outside
// an outline line), negative on its right (inside a counter-clockwise polygon).
double SideOf(const stRndPoint& a, const stRndPoint& b, const stRndPoint& p)
{
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

// A closed counter-clockwise point-number polygon (count, points, closing copy):
// its edges, and on which side of it a chord between two of its points runs.
class CBoundaryPolygon {
public:
    void Build(const stRndPoint* points, int32_t pointCount, const int32_t* polygon)
    {
        m_points = points;
        m_polygon = polygon;
        const int32_t n = polygon[0];
        m_edges.clear();
        m_edges.reserve(static_cast<size_t>(std::max(n, 0)));
        m_entry.assign(static_cast<size_t>(pointCount) + 1, 0);
        for (int32_t i = 1; i <= n; ++i) {
            m_edges.push_back(PairKey(polygon[i], Next(i)));
            int32_t& entry = m_entry[static_cast<size_t>(polygon[i])];
            entry = entry == 0 ? i : TWICE;
        }
        std::sort(m_edges.begin(), m_edges.end());
    }
    bool HasEdge(int32_t a, int32_t b) const { return std::binary_search(m_edges.begin(), m_edges.end(), PairKey(a, b)); }

    // Whether the chord s - e (both polygon points, no polygon edge, crossing no
    // edge) lies inside: at an end that appears once in the polygon, whether the
    // chord leaves it into the interior angle; otherwise by its midpoint.
    bool ChordInside(int32_t s, int32_t e) const
    {
        for (const auto& [from, to] : {std::pair{s, e}, std::pair{e, s}}) {
            const int32_t i = m_entry[static_cast<size_t>(from)];
            if (i == TWICE) continue;
            const stRndPoint &p = m_points[from], &q = m_points[to];
            const stRndPoint &prev = m_points[Previous(i)], &next = m_points[Next(i)];
            const bool rightOfOut = SideOf(p, next, q) < 0, rightOfIn = SideOf(prev, p, q) < 0;
            return SideOf(prev, p, next) < 0 ? rightOfOut && rightOfIn : rightOfOut || rightOfIn;
        }
        return MidpointInside(s, e);
    }

private:
    static constexpr int32_t TWICE = -1;   // a point the polygon passes twice

    int32_t Next(int32_t i) const { return m_polygon[i < m_polygon[0] ? i + 1 : 1]; }
    int32_t Previous(int32_t i) const { return m_polygon[i > 1 ? i - 1 : m_polygon[0]]; }
    bool MidpointInside(int32_t s, int32_t e) const
    {
        const int32_t n = m_polygon[0];
        std::vector<double> xs(static_cast<size_t>(n) + 1), ys(static_cast<size_t>(n) + 1);
        for (int32_t i = 0; i <= n; ++i) {
            const stRndPoint& p = m_points[m_polygon[i < n ? i + 1 : 1]];
            xs[static_cast<size_t>(i)] = p.X;
            ys[static_cast<size_t>(i)] = p.Y;
        }
        const double x = (m_points[s].X + m_points[e].X) / 2, y = (m_points[s].Y + m_points[e].Y) / 2;
        return TestPointInPolygon(xs.data(), ys.data(), n + 1, x, y, 1) != POLY_OUTSIDE;
    }

    const stRndPoint* m_points = nullptr;
    const int32_t* m_polygon = nullptr;
    std::vector<uint64_t> m_edges;
    std::vector<int32_t> m_entry;   // entry number in the polygon, 0 for other points
};

// Whether an old line stays after the merge (Compaction in the header). A line
// between two polygon points stays when it is no polygon edge and runs outside
// the polygon; the other lines go when both ends are inside the area.
bool KeepsOldLine(const stRndPoint* points, int32_t pointCount, const stTriLine& l, const CBoundaryPolygon& polygon)
{
    if (!IsPoint(l.start, pointCount) || !IsPoint(l.end, pointCount)) return true;
    const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
    auto has = [&](int32_t k, uint8_t bit) { return (points[k].state & bit) != 0; };
    if (has(s, AREA_BOUNDARY) && has(e, AREA_BOUNDARY)) return !(polygon.HasEdge(s, e) || polygon.ChordInside(s, e));
    return !(has(s, AREA_INSIDE) && has(e, AREA_INSIDE));
}

void ClearOutlineBit(stRndPoint* points, int32_t k) { points[k].state = static_cast<uint8_t>(points[k].state & ~RND_STATE_OUTLINE); }

// Step 1 of the merge on the new lines. keep[j] is 1 for the old lines that stay:
// only they can still own the old triangle beyond a polygon edge (the old line
// on that edge is dropped, and so is the one on a neighbouring edge of a notch).
void MergeBoundary(stRndPoint* points, int32_t pointCount, const stTriLine* oldLines, const CPairIndex& oldIndex,
                   const uint8_t* keep, stTriLine* lines, int32_t newCount, const CPairIndex& newIndex, bool fullForm)
{
    for (int32_t i = 1; i <= newCount; ++i) {
        stTriLine& line = lines[i];
        if (line.left != TRI_NO_SIDE) continue;
        const int32_t t = TriPoint(line.start), u = TriPoint(line.end);
        const int32_t j = oldIndex.Find(t, u, [](int32_t) { return true; });
        if (!j) continue;
        const stTriLine& old = oldLines[j];
        if (fullForm) {
            ClearOutlineBit(points, t);
            ClearOutlineBit(points, u);
        }
        if (TriPoint(old.start) == t) {
            if (IsPoint(old.left, pointCount)) line.left = TriPoint(old.left);
            continue;
        }
        if (!IsPoint(old.right, pointCount)) continue;
        const int32_t f = TriPoint(old.right), d = line.right;
        line.left = f;
        auto oldRuns = [&](int32_t from, int32_t to, int32_t right) {
            return oldIndex.Find(from, to, [&](int32_t k) {
                const stTriLine& o = oldLines[k];
                return keep[k] && TriPoint(o.start) == from && o.right != TRI_NO_SIDE && TriPoint(o.right) == right;
            }) != 0;
        };
        if (oldRuns(f, u, t) || oldRuns(t, f, u)) continue;
        line = stTriLine{u, t, d, f, line.flag};
        auto newLine = [&](int32_t from, int32_t to, bool rightSide, int32_t apex) {
            return newIndex.Find(from, to, [&](int32_t k) {
                const stTriLine& n = lines[k];
                return n.start == from && n.end == to && (rightSide ? n.right : n.left) == apex;
            });
        };
        auto turn = [&](int32_t k, int32_t apexRight) {
            stTriLine& n = lines[k];
            n = stTriLine{n.end, n.start, n.right, apexRight, n.flag};
        };
        bool haveNeighbour = newLine(d, t, true, u) != 0;
        if (!haveNeighbour) {
            if (const int32_t k = newLine(t, d, false, u)) {
                turn(k, u);
                haveNeighbour = true;
            }
        }
        if (fullForm && haveNeighbour && !newLine(t, d, true, u)) {
            if (const int32_t k = newLine(d, t, false, u)) turn(k, u);
        }
    }
}

// Which ends of every line the work mark flag2 clears: the points the TIN uses.
void ClearWorkMarksOfLineEnds()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end})
            if (IsPoint(v, g_RndCount)) g_RndPoints[TriPoint(v)].flag2 = 0;
}

void ClearStateBits(uint8_t bits)
{
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state = static_cast<uint8_t>(g_RndPoints[k].state & ~bits);
}

void SetStateBitsOfList(const int32_t* list, uint8_t bits)
{
    for (int32_t i = 1; i <= list[0]; ++i)
        if (IsPoint(list[i], g_RndCount)) g_RndPoints[list[i]].state |= bits;
}

bool NamesPoints(const int32_t* list)
{
    for (int32_t i = 1; i <= list[0]; ++i)
        if (!IsPoint(list[i], g_RndCount) || list[i] < 0) return false;
    return true;
}

// Gives the line array room for `lines` records; the capacity changes only when
// the array could grow.
void EnsureLineRoom(int64_t lines)
{
    if (lines <= g_TriLineCapacity || lines > INT32_MAX) return;
    if (ResizeTriLineArray(static_cast<int32_t>(lines)) == 0) g_TriLineCapacity = static_cast<int32_t>(lines);
}

// Marks the points inside the closed polygon in g_BndList as the area of a new
// TIN: flag2 0 inside and on the polygon, 1 elsewhere, also for points the
// marker leaves out; RND_STATE_MARKED on the points of the area, clearOutside
// cleared on the others.
void MarkAreaPoints(uint8_t clearOutside)
{
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 1;
    MarkPointsInPolygon(g_BndList, MARK_POLYGON_TIN);
    for (int32_t i = 1; i <= g_BndList[0]; ++i) g_RndPoints[g_BndList[i]].flag2 = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        stRndPoint& p = g_RndPoints[k];
        if (p.flag2 == 0) p.state |= AREA_INSIDE;
        else p.state = static_cast<uint8_t>(p.state & ~(AREA_INSIDE | clearOutside));
    }
}

// CalcTin on the prepared area, then the merge with the old lines in `old`. The
// old TIN comes back (with its validity and the sense its hole lines are read
// in) when the run stopped early or the merge does not fit. True when merged.
bool TriangulateAndMerge(const stTriLine* old, int32_t oldCount, bool fullForm, const char* mergingText)
{
    const int32_t oldValid = g_TriValid, oldFlag = g_TriFlag;
    g_TriLineCount = 0;
    CalcTin();
    if (g_TriValid && g_TriLineCount > 0) {
        if (mergingText) ShowStatusText(mergingText);
        SetStateBitsOfList(g_BndList, AREA_INSIDE | AREA_BOUNDARY);
        EnsureLineRoom(static_cast<int64_t>(oldCount) + g_TriLineCount + 2);
        const int32_t merged = MergeTinLines(g_RndPoints, g_RndCount, old, oldCount, g_TriLines, g_TriLineCount,
                                             g_TriLineCapacity, g_BndList, fullForm);
        if (merged >= 0) {
            g_TriLineCount = merged;
            return true;
        }
        TinReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
    }
    std::memcpy(g_TriLines, old, sizeof(stTriLine) * static_cast<size_t>(oldCount + 2));
    g_TriLineCount = oldCount;
    g_TriValid = oldValid;
    g_TriFlag = oldFlag;
    return false;
}

} // namespace

// ---- The merge on any arrays ---------------------------------------------------------

int32_t CountOffendingOutlineSegments(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                      int32_t lineCount, const int32_t* outline)
{
    std::vector<std::pair<int32_t, int32_t>> outlineLinesAt;   // (point, line) of the TIN's outline lines
    CPairIndex index;
    try {
        index.Build(lines, lineCount);
        for (int32_t i = 1; i <= lineCount; ++i) {
            if (lines[i].left != TRI_NO_SIDE) continue;
            outlineLinesAt.push_back({TriPoint(lines[i].start), i});
            outlineLinesAt.push_back({TriPoint(lines[i].end), i});
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::sort(outlineLinesAt.begin(), outlineLinesAt.end());
    auto used = [&](int32_t k) { return k >= 1 && k <= pointCount && (points[k].state & RND_STATE_MARKED); };

    const int32_t n = outline[0];
    int32_t offending = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t a = outline[i], b = outline[i + 1];
        if (!used(a) || !used(b) || index.Find(a, b, [](int32_t) { return true; })) continue;
        int32_t outside = 0;
        for (const int32_t end : {a, b}) {
            const int32_t other = end == a ? b : a;
            auto it = std::lower_bound(outlineLinesAt.begin(), outlineLinesAt.end(), std::pair<int32_t, int32_t>{end, 0});
            for (; it != outlineLinesAt.end() && it->first == end; ++it) {
                const stTriLine& l = lines[it->second];
                const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
                if (s == other || e == other) continue;   // shares both ends
                if (!IsPoint(s, pointCount) || !IsPoint(e, pointCount)) continue;
                if (SideOf(points[s], points[e], points[other]) > 0) ++outside;
            }
        }
        if (outside < 2) ++offending;
    }
    return offending;
}

int32_t MergeTinLines(stRndPoint* points, int32_t pointCount, const stTriLine* oldLines, int32_t oldCount,
                      stTriLine* lines, int32_t newCount, int32_t capacity, const int32_t* polygon, bool fullForm)
{
    std::vector<uint8_t> keep;
    CPairIndex oldIndex, newIndex;
    CBoundaryPolygon boundary;
    try {
        keep.assign(static_cast<size_t>(oldCount) + 1, 0);
        boundary.Build(points, pointCount, polygon);
        // Every pair the boundary merge asks for has an end on the polygon.
        auto touchesPolygon = [&](const stTriLine& l) {
            for (const int32_t v : {l.start, l.end})
                if (IsPoint(v, pointCount) && (points[TriPoint(v)].state & AREA_BOUNDARY)) return true;
            return false;
        };
        oldIndex.Build(oldLines, oldCount, touchesPolygon);
        newIndex.Build(lines, newCount, touchesPolygon);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int32_t kept = 0;
    for (int32_t i = 1; i <= oldCount; ++i)
        if ((keep[static_cast<size_t>(i)] = KeepsOldLine(points, pointCount, oldLines[i], boundary) ? 1 : 0)) ++kept;
    if (static_cast<int64_t>(kept) + newCount + 2 > capacity) return -1;

    MergeBoundary(points, pointCount, oldLines, oldIndex, keep.data(), lines, newCount, newIndex, fullForm);

    std::memmove(lines + 1 + kept, lines + 1, sizeof(stTriLine) * static_cast<size_t>(newCount));
    int32_t to = 0;
    for (int32_t i = 1; i <= oldCount; ++i)
        if (keep[static_cast<size_t>(i)]) lines[++to] = oldLines[i];
    WriteTriLineEndRecord(lines, kept + newCount);
    return kept + newCount;
}

// ---- On the document ------------------------------------------------------------------

bool CornersHaveHeights(const int32_t* list)
{
    const int32_t k = FirstPointWithoutHeight(g_RndPoints, g_RndCount, list, list[0]);
    if (k == 0) return true;
    g_PickPointA = k;
    TinReportMessage(PointWithoutHeightText(k).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CalcWholeTin()
{
    const int32_t oldCount = g_TriLineCount;
    ClearStateBits(RND_STATE_MARKED);
    for (int32_t i = 1; i <= oldCount; ++i)
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end})
            if (IsPoint(v, g_RndCount)) g_RndPoints[TriPoint(v)].state |= RND_STATE_MARKED;
    if (!NamesPoints(g_BndList) || !CornersHaveHeights(g_BndList)) {
        ClearStateBits(RND_STATE_MARKED);
        return;
    }
    const int32_t offending = CountOffendingOutlineSegments(g_RndPoints, g_RndCount, g_TriLines, oldCount, g_BndList);
    if (offending != 0) {
        ClearStateBits(RND_STATE_MARKED);
        if (offending < 0) TinReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        else TinReportMessage(LoadStringOrEmpty(IDS_OUTLINE_CROSSES_TIN), MB_OK | MB_ICONQUESTION);
        return;
    }
    for (int32_t i = 1; i <= g_BndList[0]; ++i) g_RndPoints[g_BndList[i]].flag1 = 0;
    EnsureLineRoom(static_cast<int64_t>(WHOLE_TIN_LINES_PER_POINT) * g_RndCount);

    CWorkBlock<stTriLine> old;
    if (!old.Allocate(static_cast<size_t>(g_TriLineCapacity))) {
        ClearStateBits(RND_STATE_MARKED);
        TinReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return;
    }
    std::memcpy(old.Data(), g_TriLines, sizeof(stTriLine) * static_cast<size_t>(oldCount + 2));

    OrientPolygonCcw(g_BndList);
    MarkAreaPoints(0);
    const bool merged = TriangulateAndMerge(old.Data(), oldCount, true, nullptr);

    ClearStateBits(AREA_INSIDE | AREA_BOUNDARY);
    for (int32_t i = 1; i <= g_BndList[0]; ++i) g_RndPoints[g_BndList[i]].state = RND_STATE_OUTLINE;
    ClearWorkMarksOfLineEnds();
    old.Free();
    if (merged) {
        RepairTinOrientation(0);
        if (g_TriLineCount > 0) g_TriValid = -1;
        RenewDocumentTinOrder();
    }
}

void CalcPartialTin(uint8_t quiet)
{
    const int32_t polygonCount = g_PickList[0];
    const int32_t outlineCount = g_BndList[0];
    if (polygonCount < 3 || polygonCount + SAVED_LIST_EXTRA > BND_LIST_ENTRIES || !NamesPoints(g_PickList) ||
        !CornersHaveHeights(g_PickList))
        return;
    EnsureLineRoom(static_cast<int64_t>(WHOLE_TIN_LINES_PER_POINT) * g_RndCount);

    CWorkBlock<stTriLine> old;
    CWorkBlock<int32_t> outline;
    if (!old.Allocate(static_cast<size_t>(g_TriLineCapacity)) ||
        !outline.Allocate(static_cast<size_t>(outlineCount) + SAVED_LIST_EXTRA + 2)) {
        old.Free();
        ClearStateBits(RND_STATE_OUTLINE | AREA_INSIDE | AREA_BOUNDARY);
        SetStateBitsOfList(g_BndList, RND_STATE_OUTLINE);
        ShowStatusText("");
        TinReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return;
    }
    ShowStatusText(TEXT_MAKING_TIN);

    for (int32_t i = 1; i <= polygonCount; ++i) g_RndPoints[g_PickList[i]].flag1 = 0;
    std::memcpy(outline.Data(), g_BndList, sizeof(int32_t) * static_cast<size_t>(outlineCount + SAVED_LIST_EXTRA));
    std::memcpy(g_BndList, g_PickList, sizeof(int32_t) * static_cast<size_t>(polygonCount + SAVED_LIST_EXTRA));
    const int32_t oldCount = g_TriLineCount;
    std::memcpy(old.Data(), g_TriLines, sizeof(stTriLine) * static_cast<size_t>(oldCount + 2));

    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state = 0;
    SetStateBitsOfList(g_BndList, RND_STATE_OUTLINE);
    MarkAreaPoints(RND_STATE_OUTLINE);
    SetStateBitsOfList(g_BndList, AREA_INSIDE | RND_STATE_OUTLINE);
    const bool merged = TriangulateAndMerge(old.Data(), oldCount, false, TEXT_MERGING);

    std::memcpy(g_BndList, outline.Data(), sizeof(int32_t) * static_cast<size_t>(outlineCount + SAVED_LIST_EXTRA));
    ClearWorkMarksOfLineEnds();
    ClearStateBits(RND_STATE_OUTLINE | AREA_INSIDE | AREA_BOUNDARY);
    SetStateBitsOfList(g_BndList, RND_STATE_OUTLINE);
    old.Free();
    outline.Free();
    if (!merged) {
        ShowStatusText("");
        return;
    }
    ShowStatusText(TEXT_CHECKING);
    RepairTinOrientation(quiet);
    ShowStatusText(TEXT_PARTIAL_DONE);
    if (g_TriLineCount > 0) g_TriValid = -1;
    RenewDocumentTinOrder();
}

// ---- The TIN command -------------------------------------------------------------------

void BuildNewTinInsideOutline(int32_t linesPerPoint)
{
    EnsureLineRoom(static_cast<int64_t>(linesPerPoint) * g_RndCount);
    g_TriLineCount = 0;
    OrientPolygonCcw(g_BndList);
    char status[STATUS_TEXT_MAX + 1];
    std::snprintf(status, sizeof(status), "%s", LoadStringOrEmpty(IDS_OUTLINE_POINTS));
    ShowStatusText(status);
    MarkPointsOutsideOutline();
    CalcTin();
}
