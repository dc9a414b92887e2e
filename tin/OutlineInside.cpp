// Which random points lie inside the outline: a 40 x 40 frame of cells classes
// whole cells as inside, outside or crossed by the outline, and only points of
// crossed cells are tested, against the outline lines of their row (by slabs:
// only the lines spanning the slab of the point's X, see CRowSlabs).
//
// Rules:
// 1. Frame: integer bounds floor(min - 0.125) and floor(max + 1.125) around the
//    outline points on each axis, 40 rows along X and 40 columns along Y. A point
//    on or outside the frame is outside.
// 2. A row's list holds, in outline order, every outline line with an end in the
//    row or with its ends on both sides of one of the row's boundaries; it holds
//    every line that meets the row.
// 3. A cell is crossed (code 1) when an outline line meets one of its sides
//    (within 1e-10 on the product of the distances, bounds included); otherwise
//    its centre decides inside (0) or outside (-1) for all its points.
// 4. The point test counts the outline lines crossing X = P.X on either side of
//    P, +2 or -2 by direction, a vertex on that line counting half for each of its
//    two lines; 4 is inside. A point on a line is outside, and so is a point on
//    it up to the rounding of the coordinates (within a few units of the last
//    place of the largest of them: points of a file that lie on one straight
//    line in its decimals, an outline through a grid's corners along its edge
//    rows, say): no TIN could hold it but one whose triangles along that line
//    are flat.
// When the frame's work memory cannot be had, every point is tested against the
// whole outline instead (slower, same marks).

#include "tin/Tin.h"

#include "app/DataStore.h"
#include "tin/TinFront.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int FRAME_CELLS = 40;
constexpr double FRAME_LOW_MARGIN = 0.125;
constexpr double FRAME_HIGH_MARGIN = 1.125;
constexpr double SIDE_TOUCH = 1e-10;            // product of the two end distances from a side
constexpr double SIDE_REACH = 2e-5;             // beyond sqrt(SIDE_TOUCH): an end that near may touch
constexpr int32_t SPARE_SEGMENTS = 256;
constexpr int INSIDE_SUM = 4;
constexpr int32_t POINTS_AHEAD = 16;            // points fetched ahead of the marking
constexpr double ON_LINE_ROUNDING = 8.881784197001252e-16;   // 4 x 2^-52: units of the last place, of a coordinate

constexpr int CODE_CROSSED = 1;
constexpr int CODE_INSIDE = 0;
constexpr int CODE_OUTSIDE = -1;

constexpr uint8_t MARK_INSIDE = 0;
constexpr uint8_t MARK_OUTSIDE = 1;

bool SameVertex(const stOutlineSegment& s, double y, double x)
{
    return (s.y1 == y && s.x1 == x) || (s.y2 == y && s.x2 == x);
}

// The side value of a point on the segment's line up to the rounding of the
// coordinates: the segment's size times a few units of the last place of the
// largest coordinate.
double OnLineBound(const stOutlineSegment& s, double px, double py)
{
    const double largest = std::max({std::fabs(px), std::fabs(py), std::fabs(s.x1), std::fabs(s.y1), std::fabs(s.x2),
                                     std::fabs(s.y2)});
    return ON_LINE_ROUNDING * largest * (std::fabs(s.x2 - s.x1) + std::fabs(s.y2 - s.y1));
}

// The signed crossing count of IsOutsideOutline over any sequence of segments.
template <typename SegmentAt>
int OutsideBySegments(SegmentAt at, int32_t count, double px, double py)
{
    if (count <= 0) return 1;
    int sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const stOutlineSegment s = at(i);
        if (px < std::min(s.x1, s.x2) || px > std::max(s.x1, s.x2)) continue;
        const bool between = py >= std::min(s.y1, s.y2) && py <= std::max(s.y1, s.y2);
        if (s.x1 == s.x2) {
            if (between) return 1;
            continue;
        }
        const double e = (s.y2 - s.y1) * (px - s.x2) - (py - s.y2) * (s.x2 - s.x1);
        if (std::fabs(e) <= OnLineBound(s, px, py)) {
            if (between) return 1;
            continue;
        }
        int g = 2;
        if (px == s.x1) {
            if (SameVertex(at(i > 0 ? i - 1 : count - 1), s.y1, s.x1)) g = 1;
        } else if (px == s.x2) {
            if (SameVertex(at(i + 1 < count ? i + 1 : 0), s.y2, s.x2)) g = 1;
        }
        sum += e > 0 ? g : -g;
    }
    return sum < INSIDE_SUM ? 1 : 0;
}

stOutlineSegment OutlineSegment(const int32_t* bnd, int32_t i)
{
    const stRndPoint& a = g_RndPoints[bnd[i]];
    const stRndPoint& b = g_RndPoints[bnd[i + 1]];
    return stOutlineSegment{a.Y, a.X, b.Y, b.X};
}

// Outline line meets the side X = c of a cell whose Y range is [lo, hi].
bool MeetsXSide(const stOutlineSegment& s, double c, double lo, double hi)
{
    if (!((c - s.x1) * (c - s.x2) < SIDE_TOUCH) || s.x1 == s.x2) return false;
    const double y = s.y1 + (s.y2 - s.y1) * (c - s.x1) / (s.x2 - s.x1);
    return y >= lo && y <= hi;
}

// Outline line meets the side Y = c of a cell whose X range is [lo, hi].
bool MeetsYSide(const stOutlineSegment& s, double c, double lo, double hi)
{
    if (!((c - s.y1) * (c - s.y2) < SIDE_TOUCH) || s.y1 == s.y2) return false;
    const double x = s.x1 + (s.x2 - s.x1) * (c - s.y1) / (s.y2 - s.y1);
    return x >= lo && x <= hi;
}

// The point test of one row by slabs: the distinct X of the row list's ends cut
// the row into slabs, and a point strictly inside a slab meets exactly the
// segments spanning it, none at an end. The test's answer does not depend on the
// order of the segments (a point on one is outside, else the sum decides), so
// only those are tested; a point at an end's X takes the whole test. A row is
// cut only when a point first needs it, and a row whose slabs would hold many
// times its segments (long segments over many slabs) keeps the whole test.
class CRowSlabs {
public:
    void Build(const stOutlineSegment* list, int32_t count)
    {
        m_list = list;
        m_count = count;
        m_built = false;
    }

    // IsOutsideOutline of the row list.
    int Outside(const stRndPoint& p)
    {
        if (!m_built) Cut();
        if (m_whole) return IsOutsideOutline(m_list, m_count, p);
        const double px = p.X, py = p.Y;
        const size_t n = m_xs.size();
        // Points come in runs: the slab of the last point first.
        if (!(m_slab > 0 && m_slab < n && m_xs[m_slab - 1] < px && px < m_xs[m_slab])) {
            const size_t at = static_cast<size_t>(std::lower_bound(m_xs.begin(), m_xs.end(), px) - m_xs.begin());
            if (at < n && m_xs[at] == px) return IsOutsideOutline(m_list, m_count, p);
            if (at == 0 || at == n) return 1;   // beyond every segment: the sum stays 0
            m_slab = at;
        }
        const int32_t from = m_first[m_slab];
        return OutsideBySegments([this, from](int32_t i) { return m_spanning[static_cast<size_t>(from + i)]; },
                                 m_first[m_slab + 1] - from, px, py);
    }

private:
    static constexpr int64_t ENTRIES_PER_SEGMENT = 8;   // most slab entries a row's segment may cost

    void Cut()
    {
        m_built = true;
        m_whole = false;
        m_slab = 0;
        m_xs.clear();
        for (int32_t i = 0; i < m_count; ++i) {
            m_xs.push_back(m_list[i].x1);
            m_xs.push_back(m_list[i].x2);
        }
        std::sort(m_xs.begin(), m_xs.end());
        m_xs.erase(std::unique(m_xs.begin(), m_xs.end()), m_xs.end());
        // Slab k lies between m_xs[k - 1] and m_xs[k] (k = 1 .. size - 1); a
        // segment spans the slabs after the place of its low end up to that of
        // its high end.
        auto slabsOf = [this](const stOutlineSegment& sg) {
            const auto place = [this](double x) {
                return static_cast<size_t>(std::lower_bound(m_xs.begin(), m_xs.end(), x) - m_xs.begin());
            };
            return std::pair<size_t, size_t>{place(std::min(sg.x1, sg.x2)) + 1, place(std::max(sg.x1, sg.x2))};
        };
        std::vector<int32_t> next(m_xs.size() + 1, 0);
        int64_t entries = 0;
        for (int32_t i = 0; i < m_count; ++i) {
            const auto [from, to] = slabsOf(m_list[i]);
            for (size_t k = from; k <= to; ++k) ++next[k];
            entries += to + 1 - from;
            if (entries > ENTRIES_PER_SEGMENT * m_count) {
                m_whole = true;
                return;
            }
        }
        m_first.assign(m_xs.size() + 1, 0);
        for (size_t k = 1; k < m_xs.size(); ++k) {
            m_first[k + 1] = m_first[k] + next[k];
            next[k] = m_first[k];
        }
        m_spanning.resize(static_cast<size_t>(entries));
        for (int32_t i = 0; i < m_count; ++i) {
            const auto [from, to] = slabsOf(m_list[i]);
            for (size_t k = from; k <= to; ++k) m_spanning[static_cast<size_t>(next[k]++)] = m_list[i];
        }
    }

    const stOutlineSegment* m_list = nullptr;
    int32_t m_count = 0;
    bool m_built = false;
    bool m_whole = false;                // the row keeps the whole test
    std::vector<double> m_xs;
    std::vector<int32_t> m_first;
    std::vector<stOutlineSegment> m_spanning;
    size_t m_slab = 0;
};

} // namespace

int IsOutsideOutline(const stOutlineSegment* segments, int32_t count, const stRndPoint& p)
{
    return OutsideBySegments([segments](int32_t i) { return segments[i]; }, count, p.X, p.Y);
}

void MarkPointsOutsideOutline()
{
    const int32_t* bnd = g_BndList;
    if (!bnd || !g_RndPoints) return;
    const int32_t n = bnd[0];
    if (n < 3 || n > BND_LIST_MAX_POINTS) return;
    for (int32_t i = 1; i <= n + 1; ++i)
        if (bnd[i] < 1 || bnd[i] > g_RndCount) return;   // an entry that names no point: nothing is marked

    const auto [minX, maxX, minY, maxY] = OutlineBox(g_RndPoints, bnd);
    const double xlo = std::floor(minX - FRAME_LOW_MARGIN), xhi = std::floor(maxX + FRAME_HIGH_MARGIN);
    const double ylo = std::floor(minY - FRAME_LOW_MARGIN), yhi = std::floor(maxY + FRAME_HIGH_MARGIN);
    const double rowH = (xhi - xlo) / FRAME_CELLS, colW = (yhi - ylo) / FRAME_CELLS;

    auto rowLow = [&](int r) { return xlo + r * rowH; };
    auto colLow = [&](int c) { return ylo + c * colW; };
    // Row lists (rule 2), counted with the same comparisons that fill them.
    auto inRowList = [&](const stOutlineSegment& s, int r) {
        const double lo = rowLow(r), hi = rowLow(r + 1);
        const bool endIn = (s.x1 >= lo && s.x1 < hi) || (s.x2 >= lo && s.x2 < hi);
        const bool acrossLo = (s.x1 < lo) != (s.x2 < lo);
        const bool acrossHi = (s.x1 < hi) != (s.x2 < hi);
        return endIn || acrossLo || acrossHi;
    };
    int64_t listed = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const stOutlineSegment s = OutlineSegment(bnd, i);
        for (int r = 0; r < FRAME_CELLS; ++r) listed += inRowList(s, r);
    }
    CWorkBlock<stOutlineSegment> store(static_cast<size_t>(listed) + SPARE_SEGMENTS);
    CWorkBlock<int32_t> codes(FRAME_CELLS * FRAME_CELLS);
    if (!store.Data() || !codes.Data()) {
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            stRndPoint& p = g_RndPoints[k];
            if (p.state & RND_STATE_OUTLINE) p.flag2 = MARK_INSIDE;
            else p.flag2 = OutsideBySegments([bnd](int32_t i) { return OutlineSegment(bnd, i + 1); }, n, p.X, p.Y)
                               ? MARK_OUTSIDE : MARK_INSIDE;
        }
        return;
    }

    int32_t rowFirst[FRAME_CELLS], rowCount[FRAME_CELLS];
    int32_t used = 0;
    for (int r = 0; r < FRAME_CELLS; ++r) {
        rowFirst[r] = used;
        for (int32_t i = 1; i <= n; ++i) {
            const stOutlineSegment s = OutlineSegment(bnd, i);
            if (inRowList(s, r)) store.Data()[used++] = s;
        }
        rowCount[r] = used - rowFirst[r];
    }

    // Cell codes (rule 3). Only lines whose X range reaches the row (with the
    // touch reach) can meet a side of its cells.
    std::vector<stOutlineSegment> near;
    for (int r = 0; r < FRAME_CELLS; ++r) {
        const double xLo = rowLow(r), xHi = rowLow(r + 1);
        near.clear();
        for (int32_t i = 1; i <= n; ++i) {
            const stOutlineSegment s = OutlineSegment(bnd, i);
            if (std::max(s.x1, s.x2) >= xLo - SIDE_REACH && std::min(s.x1, s.x2) <= xHi + SIDE_REACH)
                near.push_back(s);
        }
        for (int c = 0; c < FRAME_CELLS; ++c) {
            const double yLo = colLow(c), yHi = colLow(c + 1);
            bool crossed = false;
            for (const stOutlineSegment& s : near) {
                if (MeetsXSide(s, xLo, yLo, yHi) || MeetsXSide(s, xHi, yLo, yHi) || MeetsYSide(s, yLo, xLo, xHi) ||
                    MeetsYSide(s, yHi, xLo, xHi)) {
                    crossed = true;
                    break;
                }
            }
            int code = CODE_CROSSED;
            if (!crossed) {
                stRndPoint centre{};
                centre.X = xLo + rowH / 2;
                centre.Y = yLo + colW / 2;
                code = IsOutsideOutline(store.Data() + rowFirst[r], rowCount[r], centre) ? CODE_OUTSIDE : CODE_INSIDE;
            }
            codes.Data()[r * FRAME_CELLS + c] = code;
        }
    }

    CRowSlabs slabs[FRAME_CELLS];
    for (int r = 0; r < FRAME_CELLS; ++r) slabs[r].Build(store.Data() + rowFirst[r], rowCount[r]);
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        stRndPoint& p = g_RndPoints[k];
        __builtin_prefetch(&p + POINTS_AHEAD, 1);
        if (p.state & RND_STATE_OUTLINE) {
            p.flag2 = MARK_INSIDE;
            continue;
        }
        p.flag2 = MARK_OUTSIDE;
        const double rf = std::floor((p.X - xlo) / rowH);
        if (!(rf >= 0 && rf < FRAME_CELLS)) continue;
        const int r = static_cast<int>(rf);
        const double cf = std::floor((p.Y - ylo) / colW);
        if (cf >= 0 && cf < FRAME_CELLS) {
            const int code = codes.Data()[r * FRAME_CELLS + static_cast<int>(cf)];
            if (code == CODE_INSIDE) p.flag2 = MARK_INSIDE;
            if (code != CODE_CROSSED) continue;
        }
        if (rowCount[r] > 0) p.flag2 = slabs[r].Outside(p) ? MARK_OUTSIDE : MARK_INSIDE;
    }
}
