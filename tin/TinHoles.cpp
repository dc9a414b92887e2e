#include "tin/TinHoles.h"

#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/PickLists.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "platform/res/Resources.h"
#include "points/VisiblePoints.h"
#include "tin/Tin.h"
#include "tin/TinMessages.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_NO_TIN = 5553;               // "三角網が計算されていません"
constexpr UINT IDS_RELEASE_ALL = 5676;          // "中抜を全て解除します。\nよろしいですか？"
constexpr UINT IDS_INVERT = 5677;               // "中抜領域とそれ以外の領域を\n反転します。よろしいですか？"
constexpr int32_t MIN_RING_SIZE = 4;            // three distinct points and the closing one
constexpr int TEST_VERTICAL_EDGES = 1;          // a midpoint on an edge along X counts as on the ring

bool IsPoint(int32_t k) { return k >= 1 && k <= g_RndCount; }

uint64_t EdgeKey(int32_t a, int32_t b)
{
    const uint32_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// The ring of g_PickList with its coordinates, the points classified in their
// clip codes.
class CHoleRing {
public:
    // False (nothing changed) for a ring that is too small, does not match the
    // pick list's count, names a point that does not exist, or whose work memory
    // cannot be had.
    bool Prepare(int32_t ringSize)
    {
        const int32_t c = ringSize - 1;
        if (ringSize < MIN_RING_SIZE || ringSize > BND_LIST_MAX_POINTS || g_PickList[0] != c || !g_RndPoints)
            return false;
        for (int32_t i = 1; i <= c; ++i)
            if (!IsPoint(g_PickList[i])) return false;
        if (!m_x.Allocate(static_cast<size_t>(ringSize)) || !m_y.Allocate(static_cast<size_t>(ringSize))) return false;
        try {
            m_edges.reserve(static_cast<size_t>(c));
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_count = ringSize;
        for (int32_t i = 0; i < ringSize; ++i) {
            const stRndPoint& p = g_RndPoints[g_PickList[i < c ? i + 1 : 1]];
            m_x[i] = p.X;
            m_y[i] = p.Y;
        }
        for (int32_t i = 1; i <= c; ++i) m_edges.push_back(EdgeKey(g_PickList[i], g_PickList[i < c ? i + 1 : 1]));
        std::sort(m_edges.begin(), m_edges.end());
        Classify();
        return true;
    }

    // HOLE_POINT_ code of a point number; anything that names no point is out.
    uint8_t Class(int32_t k) const { return IsPoint(k) ? g_RndPoints[k].clipCode : HOLE_POINT_OUT; }
    bool InOrOn(int32_t k) const { return Class(k) != HOLE_POINT_OUT; }
    // Inside or on the ring.
    bool Covers(double x, double y) const
    {
        const int r = TestPointInPolygon(m_x.Data(), m_y.Data(), m_count, x, y, TEST_VERTICAL_EDGES);
        return r == POLY_INSIDE || r == POLY_BOUNDARY;
    }
    bool IsEdge(int32_t a, int32_t b) const { return std::binary_search(m_edges.begin(), m_edges.end(), EdgeKey(a, b)); }

    // Whether the line s - e lies inside by its ends, and for two ring points by
    // its midpoint or as a ring edge.
    bool TakesLine(int32_t s, int32_t e) const
    {
        const uint8_t cs = Class(s), ce = Class(e);
        if ((cs == HOLE_POINT_IN && ce != HOLE_POINT_OUT) || (cs == HOLE_POINT_ON && ce == HOLE_POINT_IN)) return true;
        if (cs != HOLE_POINT_ON || ce != HOLE_POINT_ON) return false;
        const stRndPoint &a = g_RndPoints[s], &b = g_RndPoints[e];
        return Covers((a.X + b.X) / 2, (a.Y + b.Y) / 2) || IsEdge(s, e);
    }

private:
    // The polygon marker gives 0 strictly inside and 1 outside; flipped, 1 is in.
    // Points the marker leaves out (beyond the visible-point limit) are out. A
    // point on a ring edge between two ring points (a row of points the ring
    // runs along, picked at its ends) or at a ring point's place (the TIN's
    // point where the ring was picked at another return of one pulse) is on the
    // ring, as the ring points are: the triangles inside that have it as a
    // corner belong to the hole.
    void Classify()
    {
        MarkPointsInPolygon(g_PickList, MARK_POLYGON_CLIP);
        const int32_t marked =
            (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) ? g_VisiblePointCount : g_RndCount;
        const double minX = *std::min_element(m_x.Data(), m_x.Data() + m_count);
        const double maxX = *std::max_element(m_x.Data(), m_x.Data() + m_count);
        const double minY = *std::min_element(m_y.Data(), m_y.Data() + m_count);
        const double maxY = *std::max_element(m_y.Data(), m_y.Data() + m_count);
        std::vector<std::pair<double, double>> corners;   // (X, Y) of the ring points, by X
        for (int32_t i = 0; i + 1 < m_count; ++i) corners.emplace_back(m_x[i], m_y[i]);
        std::sort(corners.begin(), corners.end());
        auto atCorner = [&corners](double x, double y) {
            for (auto it = std::lower_bound(corners.begin(), corners.end(), std::make_pair(x - GEO_LENGTH_TOL, -HUGE_VAL));
                 it != corners.end() && it->first <= x + GEO_LENGTH_TOL; ++it)
                if (std::fabs(it->second - y) <= GEO_LENGTH_TOL) return true;
            return false;
        };
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            uint8_t& code = g_RndPoints[k].clipCode;
            const bool inBox = p.X >= minX - GEO_LENGTH_TOL && p.X <= maxX + GEO_LENGTH_TOL &&
                               p.Y >= minY - GEO_LENGTH_TOL && p.Y <= maxY + GEO_LENGTH_TOL;
            if (k > marked) code = HOLE_POINT_OUT;
            else if (inBox && atCorner(p.X, p.Y)) code = HOLE_POINT_ON;
            else if (code == 0) code = HOLE_POINT_IN;
            else if (inBox && TestPointInPolygon(m_x.Data(), m_y.Data(), m_count, p.X, p.Y, TEST_VERTICAL_EDGES) ==
                                  POLY_BOUNDARY)
                code = HOLE_POINT_ON;
            else code = HOLE_POINT_OUT;
        }
        for (int32_t i = 1; i < m_count; ++i) g_RndPoints[g_PickList[i]].clipCode = HOLE_POINT_ON;
    }

    CWorkBlock<double> m_x, m_y;
    int32_t m_count = 0;
    std::vector<uint64_t> m_edges;
};

void SetStartMark(int32_t start, bool taken)
{
    const int32_t k = TriPoint(start);
    if (!IsPoint(k)) return;
    uint8_t& state = g_RndPoints[k].state;
    state = taken ? static_cast<uint8_t>(state | RND_STATE_MARKED) : static_cast<uint8_t>(state & ~RND_STATE_MARKED);
}

int32_t WithSign(int32_t v, bool negative)
{
    if (v == TRI_NO_SIDE) return v;
    const int32_t a = TriPoint(v);
    return negative ? -a : a;
}

void SetLineSign(stTriLine& l, bool negative)
{
    l.start = WithSign(l.start, negative);
    l.end = WithSign(l.end, negative);
    l.left = WithSign(l.left, negative);
    l.right = WithSign(l.right, negative);
}

// The common start of ReleaseHoles and InvertHoles: true when the question was
// answered OK.
bool AskAboutHoles(UINT question, UINT extraStyle)
{
    if (g_ProgressHwnd) return false;
    if (g_TriLineCount <= 0 || !g_TriValid) {
        TinReportMessage(LoadStringOrEmpty(IDS_NO_TIN), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return TinReportMessage(LoadStringOrEmpty(question), MB_OKCANCEL | MB_ICONINFORMATION | extraStyle) == IDOK;
}

} // namespace

void MarkLinesInSelectionPolygon(int32_t ringSize, int32_t release)
{
    CHoleRing ring;
    if (!ring.Prepare(ringSize)) return;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        const bool taken = ring.TakesLine(TriPoint(l.start), TriPoint(l.end));
        SetStartMark(l.start, taken);
        if (taken) SetLineSign(l, release == 0);
    }
}

void MarkTrianglesInSelectionPolygon(int32_t ringSize)
{
    CHoleRing ring;
    if (!ring.Prepare(ringSize)) return;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        const int32_t corner[3] = {TriPoint(l.start), TriPoint(l.end), l.right == TRI_NO_SIDE ? 0 : TriPoint(l.right)};
        bool taken = false;
        if (ring.InOrOn(corner[0]) && ring.InOrOn(corner[1]) && ring.InOrOn(corner[2])) {
            const bool anyIn = std::any_of(corner, corner + 3, [&](int32_t k) { return ring.Class(k) == HOLE_POINT_IN; });
            if (anyIn) {
                taken = true;
            } else {
                double x = 0, y = 0;
                for (const int32_t k : corner) {
                    x += g_RndPoints[k].X / 3;
                    y += g_RndPoints[k].Y / 3;
                }
                taken = ring.Covers(x, y);
            }
        }
        SetStartMark(l.start, taken);
        if (taken) SetLineSign(l, true);
    }
}

void CutTinByHole(int32_t ringSize)
{
    CHoleRing ring;
    if (!ring.Prepare(ringSize)) return;
    // Numbers of marked lines (negative) and TRI_NO_SIDE are neither in nor on.
    auto cls = [&](int32_t v) { return v > 0 ? ring.Class(v) : HOLE_POINT_OUT; };
    // The triangle s, e, apex is cut away: its apex is in, or on the ring with the
    // centroid inside or on it.
    auto cutAway = [&](int32_t s, int32_t e, int32_t apex) {
        const uint8_t c = cls(apex);
        if (c != HOLE_POINT_ON) return c == HOLE_POINT_IN;
        const stRndPoint &a = g_RndPoints[s], &b = g_RndPoints[e], &p = g_RndPoints[apex];
        return ring.Covers((a.X + b.X + p.X) / 3, (a.Y + b.Y + p.Y) / 3);
    };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        const uint8_t cs = cls(l.start), ce = cls(l.end);
        bool removed = (cs == HOLE_POINT_IN && ce != HOLE_POINT_OUT) || (cs == HOLE_POINT_ON && ce == HOLE_POINT_IN);
        if (cs == HOLE_POINT_ON && ce == HOLE_POINT_ON) {
            // A line along the ring keeps the triangle that stays, named in both apex
            // fields and on its right; it goes with both its triangles.
            const bool noLeft = l.left == TRI_NO_SIDE;
            const bool rightCut = cutAway(l.start, l.end, l.right);
            const bool leftCut = !noLeft && cutAway(l.start, l.end, l.left);
            if (rightCut && (noLeft || leftCut)) removed = true;
            else if (rightCut) l = stTriLine{l.end, l.start, l.left, l.left, l.flag};
            else if (leftCut) l.left = l.right;
        }
        l.flag = removed ? 1 : 0;
    }
    int32_t kept = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        if (g_TriLines[i].flag == 0) g_TriLines[++kept] = g_TriLines[i];
    g_TriLineCount = kept;
    WriteTriLineEndRecord(g_TriLines, kept);
    ClearPointSelection();
}

void ReleaseHoles()
{
    if (!AskAboutHoles(IDS_RELEASE_ALL, 0)) return;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) SetLineSign(g_TriLines[i], false);
    g_TriFlag = 0;
    MarkModified(DATA_PART_TIN);
}

void InvertHoles()
{
    if (!AskAboutHoles(IDS_INVERT, MB_SYSTEMMODAL)) return;
    InvertHoleMarks();
    MarkModified(DATA_PART_TIN);
}

void InvertHoleMarks()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        for (int32_t* v : {&l.start, &l.end, &l.left, &l.right})
            if (*v != TRI_NO_SIDE) *v = -*v;
    }
    g_TriFlag = g_TriFlag == 0 ? 1 : 0;
}

void ResetTinEdgeMarks()
{
    // Every redraw runs this over the whole TIN: on the threads, writing only
    // what changes (mostly nothing). Several lines may mark one point; the marks
    // are stored as atomics (all the same value).
    stRndPoint* pts = g_RndPoints;
    stTriLine* lines = g_TriLines;
    const int32_t points = g_RndCount, count = g_TriLineCount;
#pragma omp parallel for schedule(static)
    for (int32_t k = 1; k <= points; ++k)
        if (pts[k].attr) pts[k].attr = 0;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        stTriLine& l = lines[i];
        if (l.flag) l.flag = 0;
        for (const int32_t v : {l.start, l.end})
            if (v < 0 && v >= -points) std::atomic_ref<uint8_t>(pts[-v].attr).store(1, std::memory_order_relaxed);
    }
}
