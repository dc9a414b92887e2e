// The search grid's cursor queries: a compact copy of the stored triangles with
// their neighbours, and a straight-line walk over it from the triangle of the
// caller's last answer.
//
// Rules and choices:
// 1. The copy: the stored triangles in slot order (cell by cell, so triangles near
//    each other in the plan lie near each other in memory), their corners as
//    places in a copy of the points' X, Y and Z taken in the order the slots first
//    name them. A walk then reads memory near the memory it read last, whatever
//    the order of the points.
// 2. Neighbours: side u -> v of one triangle and side v -> u of another. The table
//    is made for a TIN the walk can answer on: every stored triangle turns the
//    same way with a doubled plan area above TRI_WALK_MIN_AREA2, and no side is
//    shared by more than two triangles or by two that run it the same way
//    (repeated or turned-round copies, flat triangles). On any other TIN every
//    cursor query is a grid query.
// 3. The walk: from the centroid of the cursor's triangle along the straight line
//    to the query point, crossing one side after the other (exact orientation
//    tests; a line through a corner passes that corner on its right), at most
//    TRI_WALK_MAX_STEPS triangles. It stops in the triangle that holds the point
//    (its sides included) and gives up at a side without a neighbour (the border,
//    a hole).
// 4. The answer: that triangle answers only when the point lies inside it by more
//    than a margin from every side (TRI_WALK_MARGIN of the side's extent times
//    the size of the coordinates, and at least TRI_WALK_MIN_SIDE as the grid's
//    test measures it). No other triangle of a TIN whose triangles do not overlap
//    then holds the point by the grid's test, so the grid would take the same
//    triangle; the height comes from the same corners in the same order (copies
//    of the same doubles). Anything else goes to the grid.
// 5. Parts of the TIN that share no side (an island in a hole, a bridge deck over
//    the ground) may overlap: the walk answers only in cells of the grid whose
//    neighbour range holds triangles of one part alone. A part that overlaps
//    itself while every side pairs properly (a fan that winds round its corner
//    twice) is not told from a sound TIN.

#include "tin/TriMeshSearch.h"

#include "app/DataStore.h"
#include "sections/TrianglePoint.h"
#include "tin/TinPredicates.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr int WALK_NOT_MADE = 0;
constexpr int WALK_READY = 1;
constexpr int WALK_REFUSED = 2;

constexpr double TRI_WALK_MARGIN = 1e-9;                       // of a side's extent x coordinate size
constexpr double TRI_WALK_MIN_SIDE = 4.0 * TRI_POINT_SIDE_TOL;  // a side value at least this
constexpr double TRI_WALK_MIN_AREA2 = 1e-12;                    // doubled plan area of a triangle, m^2
constexpr int64_t WALK_RANGE_MOST_CELLS = 64;   // ranges of a lesser part looked through cell by cell
constexpr int32_t CELL_EMPTY = 0;
constexpr int32_t CELL_MIXED = -1;
constexpr int32_t NO_PLACE = -1;
constexpr int64_t WALK_COPY_AHEAD = 8;   // slots between the prefetch of their corners and their copy

// Corner k of a slot's triangle: start, end, right apex.
int32_t Corner(const stTriGridSlot& t, int k)
{
    return k == 0 ? t.start : k == 1 ? t.end : t.Right();
}

int Next(int k) { return k == 2 ? 0 : k + 1; }

// One side of a stored triangle, listed under its lower corner place.
struct stWalkSide {
    int32_t other;   // the higher corner place
    uint32_t code;   // 3 (slot - 1) + side, with SIDE_UP
};
constexpr uint32_t SIDE_UP = 0x80000000u;   // the side runs from the lower place to the higher

} // namespace

// ---- The corners in the order the slots name them ------------------------------------------

int32_t CTriMeshSearch::CopyCorners(int32_t* place, stWalkPoint* copy, int32_t* corners, size_t stride) const
{
    // A slot's corners, and their records, asked for a few slots ahead: the point
    // numbers of a cell's triangles may lie anywhere.
    std::fill(place, place + m_PointCount + 1, NO_PLACE);
    int32_t places = 0;
    for (int64_t s = 1; s <= m_SlotCount; ++s) {
        if (s + WALK_COPY_AHEAD <= m_SlotCount) {
            const stTriGridSlot& ahead = m_Slots[s + WALK_COPY_AHEAD];
            for (int k = 0; k < 3; ++k) {
                __builtin_prefetch(&place[Corner(ahead, k)]);
                __builtin_prefetch(&m_Points[Corner(ahead, k)]);
            }
        }
        const stTriGridSlot& t = m_Slots[s];
        int32_t* out = corners + static_cast<size_t>(s) * stride;
        for (int k = 0; k < 3; ++k) {
            const int32_t v = Corner(t, k);
            int32_t& at = place[v];
            if (at == NO_PLACE) {
                at = places++;
                const stRndPoint& p = m_Points[v];
                copy[at] = {p.X, p.Y, p.Z};
            }
            out[k] = at;
        }
    }
    return places;
}

bool CTriMeshSearch::BuildCornerCopy()
{
    if (m_CornerPlaces) return true;
    const int64_t slots = m_SlotCount;
    if (!m_Ready || slots <= 0 || slots > (INT32_MAX - 3) / 3 || m_PointCount <= 0 || m_PointCount >= INT32_MAX)
        return false;
    const auto mostPlaces = static_cast<size_t>(std::min<int64_t>(m_PointCount, 3 * slots));
    int32_t* corners = nullptr;
    stWalkPoint* copy = nullptr;
    const auto carve = [&](CWorkCarver& c) {
        corners = c.Take<int32_t>(3 * (static_cast<size_t>(slots) + 1));
        copy = c.Take<stWalkPoint>(mostPlaces);
    };
    CWorkCarver sizing;
    carve(sizing);
    CWorkBlock<int32_t> place(static_cast<size_t>(m_PointCount) + 1);
    if (!place || !m_CornerBlock.Resize(1, LargePageBlockBytes(sizing.Used()))) {
        m_CornerBlock.Resize(1, 0);
        return false;
    }
    CWorkCarver kept(LargePageStart(m_CornerBlock.Block(), sizing.Used()));
    carve(kept);
    std::fill_n(corners, 3, 0);
    CopyCorners(place.Data(), copy, corners, 3);
    m_CornerPoints = copy;
    m_CornerPlaces = corners;
    return true;
}

// ---- The table ---------------------------------------------------------------------------

bool CTriMeshSearch::BuildWalk() const
{
    int state = m_WalkState.load(std::memory_order_acquire);
    if (state == WALK_NOT_MADE) {
        const std::lock_guard<std::mutex> hold(m_WalkLock);
        state = m_WalkState.load(std::memory_order_relaxed);
        if (state == WALK_NOT_MADE) {
            state = m_Ready && MakeWalkTable() ? WALK_READY : WALK_REFUSED;
            if (state == WALK_REFUSED) {
                m_WalkBlock.Resize(1, 0);
                m_WalkSlots = nullptr;
                m_WalkPoints = nullptr;
                m_WalkCells = nullptr;
            }
            m_WalkState.store(state, std::memory_order_release);
        }
    }
    return state == WALK_READY;
}

bool CTriMeshSearch::MakeWalkTable() const
{
    const int64_t slots = m_SlotCount;
    if (slots <= 0 || slots > (INT32_MAX - 3) / 3 || m_PointCount <= 0 || m_PointCount >= INT32_MAX) return false;
    const auto mostPlaces = static_cast<size_t>(std::min<int64_t>(m_PointCount, 3 * slots));
    // The kept arrays, and the build's work arrays, each in a block of large pages.
    const auto carveKept = [&](CWorkCarver& c) {
        m_WalkSlots = c.Take<stWalkSlot>(static_cast<size_t>(slots) + 1);
        m_WalkPoints = c.Take<stWalkPoint>(mostPlaces);
        m_WalkCells = c.Take<uint8_t>(TRI_GRID_CELLS);
    };
    CWorkCarver keptSizing;
    carveKept(keptSizing);
    if (!m_WalkBlock.Resize(1, LargePageBlockBytes(keptSizing.Used()))) return false;
    CWorkCarver kept(LargePageStart(m_WalkBlock.Block(), keptSizing.Used()));
    carveKept(kept);
    int32_t* place = nullptr;     // by point number: its place in the copy
    uint32_t* first = nullptr;    // by place: its first side in sides
    stWalkSide* sides = nullptr;
    int32_t* part = nullptr;      // by slot: the parts' union-find links
    const auto carveWork = [&](CWorkCarver& c) {
        place = c.Take<int32_t>(static_cast<size_t>(m_PointCount) + 1);
        first = c.Take<uint32_t>(mostPlaces + 2);
        sides = c.Take<stWalkSide>(static_cast<size_t>(3 * slots));
        part = c.Take<int32_t>(static_cast<size_t>(slots) + 1);
    };
    CWorkCarver workSizing;
    carveWork(workSizing);
    CWorkBlock<uint8_t> work(LargePageBlockBytes(workSizing.Used()));
    if (!work) return false;
    CWorkCarver workCarver(LargePageStart(work.Data(), workSizing.Used()));
    carveWork(workCarver);

    // 1. The corners as places in the copy of the points, in the order named.
    m_WalkSlots[0] = stWalkSlot{};
    const int32_t places = CopyCorners(place, m_WalkPoints, m_WalkSlots[0].corner, sizeof(stWalkSlot) / sizeof(int32_t));
    for (int64_t s = 1; s <= slots; ++s) std::fill_n(m_WalkSlots[s].across, 3, 0);
    // 2. Every triangle turning one way, not flat.
    double turn = 0.0;
    for (int64_t s = 1; s <= slots; ++s) {
        const stWalkSlot& w = m_WalkSlots[s];
        const stWalkPoint &a = m_WalkPoints[w.corner[0]], &b = m_WalkPoints[w.corner[1]];
        const stWalkPoint& c = m_WalkPoints[w.corner[2]];
        const double sign = TinOrient(a.X, a.Y, b.X, b.Y, c.X, c.Y) > 0.0 ? 1.0 : -1.0;
        const double area2 = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
        if (turn == 0.0) turn = sign;
        if (sign != turn || !(sign * area2 > TRI_WALK_MIN_AREA2)) return false;
    }
    // 3. The sides listed under their lower place (a counting sort), and paired there.
    std::fill(first, first + places + 2, 0u);
    for (int64_t s = 1; s <= slots; ++s) {
        const stWalkSlot& w = m_WalkSlots[s];
        for (int k = 0; k < 3; ++k) ++first[std::min(w.corner[k], w.corner[Next(k)]) + 1];
    }
    for (int32_t p = 1; p <= places + 1; ++p) first[p] += first[p - 1];
    for (int64_t s = 1; s <= slots; ++s) {
        const stWalkSlot& w = m_WalkSlots[s];
        for (int k = 0; k < 3; ++k) {
            const int32_t u = w.corner[k], v = w.corner[Next(k)];
            const auto code = static_cast<uint32_t>(3 * (s - 1) + k) | (u < v ? SIDE_UP : 0u);
            sides[first[std::min(u, v)]++] = {std::max(u, v), code};
        }
    }
    for (int32_t p = places; p > 0; --p) first[p] = first[p - 1];   // back to the starts
    first[0] = 0;
    for (int32_t p = 0; p < places; ++p) {
        for (uint32_t i = first[p]; i < first[p + 1]; ++i) {
            for (uint32_t j = i + 1; j < first[p + 1]; ++j) {
                const stWalkSide &a = sides[i], &b = sides[j];
                if (a.other != b.other) continue;
                // The same side twice: neighbours when run both ways, once.
                const uint32_t ca = a.code & ~SIDE_UP, cb = b.code & ~SIDE_UP;
                int32_t& acrossA = m_WalkSlots[ca / 3 + 1].across[ca % 3];
                int32_t& acrossB = m_WalkSlots[cb / 3 + 1].across[cb % 3];
                if ((a.code & SIDE_UP) == (b.code & SIDE_UP) || acrossA != 0 || acrossB != 0) return false;
                acrossA = static_cast<int32_t>(cb / 3 + 1);
                acrossB = static_cast<int32_t>(ca / 3 + 1);
            }
        }
    }
    try {
        MarkWalkCells(part);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_WalkTurn = turn;
    return true;
}

// The parts of the TIN (triangles joined by shared sides) and the cells whose
// neighbour range holds one part alone; part: slots + 1 entries of work room.
void CTriMeshSearch::MarkWalkCells(int32_t* part) const
{
    const int64_t slots = m_SlotCount;
    for (int64_t s = 0; s <= slots; ++s) part[s] = static_cast<int32_t>(s);
    const auto root = [part](int32_t s) {
        while (part[s] != s) {
            part[s] = part[part[s]];
            s = part[s];
        }
        return s;
    };
    for (int64_t s = 1; s <= slots; ++s) {
        for (const int32_t n : m_WalkSlots[s].across) {
            if (n == 0) continue;
            const int32_t a = root(static_cast<int32_t>(s)), b = root(n);
            if (a != b) part[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<int32_t> cellPart(TRI_GRID_CELLS, CELL_EMPTY);
    for (int c = 0; c < TRI_GRID_CELLS; ++c) {
        const stTriGridCell& cell = m_Cells[c];
        for (int64_t s = cell.first; s < int64_t{cell.first} + cell.count; ++s) {
            const int32_t r = root(static_cast<int32_t>(s));
            int32_t& mark = cellPart[static_cast<size_t>(c)];
            mark = mark == CELL_EMPTY || mark == r ? r : CELL_MIXED;
        }
    }
    // Whether a neighbour range holds one part: counts over rectangles of cells by
    // sums over the grid (mixed cells, cells with triangles, cells of the part that
    // fills most cells); a range of some other part alone is looked through when
    // small.
    int32_t common = CELL_EMPTY;
    {
        std::vector<int32_t> marks;
        for (const int32_t m : cellPart)
            if (m > 0) marks.push_back(m);
        std::sort(marks.begin(), marks.end());
        int64_t best = 0;
        for (size_t i = 0; i < marks.size();) {
            size_t j = i;
            while (j < marks.size() && marks[j] == marks[i]) ++j;
            if (static_cast<int64_t>(j - i) > best) {
                best = static_cast<int64_t>(j - i);
                common = marks[i];
            }
            i = j;
        }
    }
    constexpr int SUM_SIDE = TRI_GRID_SIDE + 1;
    std::vector<int32_t> mixed(SUM_SIDE * SUM_SIDE, 0), filled(mixed.size(), 0), ofCommon(mixed.size(), 0);
    for (int gx = 0; gx < TRI_GRID_SIDE; ++gx) {
        for (int gy = 0; gy < TRI_GRID_SIDE; ++gy) {
            const int32_t mark = cellPart[static_cast<size_t>(gx * TRI_GRID_SIDE + gy)];
            const size_t at = static_cast<size_t>((gx + 1) * SUM_SIDE + gy + 1);
            const size_t up = at - SUM_SIDE, left = at - 1, corner = at - SUM_SIDE - 1;
            mixed[at] = (mark == CELL_MIXED) + mixed[up] + mixed[left] - mixed[corner];
            filled[at] = (mark != CELL_EMPTY) + filled[up] + filled[left] - filled[corner];
            ofCommon[at] = (mark == common) + ofCommon[up] + ofCommon[left] - ofCommon[corner];
        }
    }
    const auto sum = [](const std::vector<int32_t>& t, const stTriGridCell& r) {
        const auto at = [&](int gx, int gy) { return t[static_cast<size_t>(gx * SUM_SIDE + gy)]; };
        return at(r.ixHigh + 1, r.iyHigh + 1) - at(r.ixLow, r.iyHigh + 1) - at(r.ixHigh + 1, r.iyLow) +
               at(r.ixLow, r.iyLow);
    };
    for (int c = 0; c < TRI_GRID_CELLS; ++c) {
        const stTriGridCell& own = m_Cells[c];
        bool one = sum(mixed, own) == 0;
        const int32_t withTriangles = sum(filled, own), commonOnes = sum(ofCommon, own);
        const int64_t area = int64_t{own.ixHigh - own.ixLow + 1} * (own.iyHigh - own.iyLow + 1);
        if (one && commonOnes != withTriangles) {
            one = commonOnes == 0 && area <= WALK_RANGE_MOST_CELLS;
            int32_t seen = CELL_EMPTY;
            for (int gx = own.ixLow; gx <= own.ixHigh && one; ++gx) {
                for (int gy = own.iyLow; gy <= own.iyHigh && one; ++gy) {
                    const int32_t mark = cellPart[static_cast<size_t>(gx * TRI_GRID_SIDE + gy)];
                    if (mark == CELL_EMPTY) continue;
                    one = seen == CELL_EMPTY || seen == mark;
                    seen = mark;
                }
            }
        }
        m_WalkCells[c] = one ? 1 : 0;
    }
}

// ---- The walk ------------------------------------------------------------------------

int64_t CTriMeshSearch::WalkTo(int64_t from, double x, double y, double* z) const
{
    if (from <= 0 || from > m_SlotCount || !std::isfinite(x) || !std::isfinite(y)) return 0;
    int ix = 0, iy = 0;
    if (m_WalkState.load(std::memory_order_acquire) != WALK_READY || !CellAt(x, y, &ix, &iy) ||
        !m_WalkCells[ix * TRI_GRID_SIDE + iy])
        return 0;
    const double turn = m_WalkTurn;
    const stWalkSlot* slots = m_WalkSlots;
    const stWalkPoint* points = m_WalkPoints;
    // Orientations as if every triangle turned counter-clockwise.
    const auto orient = [turn](const stWalkPoint& a, const stWalkPoint& b, double px, double py) {
        return turn * TinOrient(a.X, a.Y, b.X, b.Y, px, py);
    };

    int64_t t = from;
    const stWalkSlot* w = &slots[t];
    const stWalkPoint* c[3] = {&points[w->corner[0]], &points[w->corner[1]], &points[w->corner[2]]};
    // Clearly inside the triangle of w, as the grid's test measures the sides.
    const double size = 1.0 + std::fabs(x) + std::fabs(y);
    const auto clearlyInside = [&] {
        for (int k = 0; k < 3; ++k) {
            const stWalkPoint &p = *c[k], &q = *c[Next(k)];
            const double ex = q.X - p.X, ey = q.Y - p.Y;
            const double value = turn * (ex * (y - p.Y) - ey * (x - p.X));
            if (!(value > std::max(TRI_WALK_MARGIN * (std::fabs(ex) + std::fabs(ey)) * size, TRI_WALK_MIN_SIDE)))
                return false;
        }
        return true;
    };
    if (!clearlyInside()) {
        const stWalkPoint &a = *c[0], &b = *c[1], &d = *c[2];
        const double sx = (a.X + b.X + d.X) / 3.0, sy = (a.Y + b.Y + d.Y) / 3.0;
        const double extent = std::max({std::fabs(b.X - a.X) + std::fabs(b.Y - a.Y),
                                        std::fabs(d.X - b.X) + std::fabs(d.Y - b.Y),
                                        std::fabs(a.X - d.X) + std::fabs(a.Y - d.Y)});
        if (!(std::fabs(x - sx) + std::fabs(y - sy) <= TRI_WALK_NEAR_SIDES * extent)) return 0;
        // Along the line from the centroid: it leaves a triangle by the side whose
        // first corner lies on its right (or on it) and whose second on its left.
        // (A centroid that rounding put outside a sliver only makes a longer way;
        // the answer is tested all the same.)
        const auto leftOfLine = [&](const stWalkPoint& q) { return turn * TinOrient(sx, sy, x, y, q.X, q.Y); };
        const bool onLeft[3] = {leftOfLine(a) > 0.0, leftOfLine(b) > 0.0, leftOfLine(d) > 0.0};
        int side = -1;
        for (int k = 0; k < 3 && side < 0; ++k)
            if (!onLeft[k] && onLeft[Next(k)]) side = k;
        if (side < 0) return 0;
        int32_t left = w->corner[Next(side)], right = w->corner[side];
        for (int step = 0;; ++step) {
            const int32_t n = w->across[side];
            if (n == 0 || step == TRI_WALK_MAX_STEPS) return 0;
            t = n;
            w = &slots[t];
            // The next triangle is one of this one's neighbours: ask for them now.
            for (const int32_t next : w->across) __builtin_prefetch(&slots[next]);
            // Entered by the side left -> right; the third corner ahead.
            const int j = w->corner[0] == left ? 0 : w->corner[1] == left ? 1 : 2;
            const int32_t ahead = w->corner[Next(Next(j))];
            const stWalkPoint &r = points[right], &h = points[ahead], &l = points[left];
            // The line leaves by right -> ahead or by ahead -> left; the point lies
            // in this triangle when it is not beyond that side.
            if (leftOfLine(h) > 0.0) {
                if (orient(r, h, x, y) >= 0.0) break;
                side = Next(j);
                left = ahead;
            } else {
                if (orient(h, l, x, y) >= 0.0) break;
                side = Next(Next(j));
                right = ahead;
            }
        }
        for (int k = 0; k < 3; ++k) c[k] = &points[w->corner[k]];
        if (!clearlyInside()) return 0;
    }
    // Clearly inside is strictly inside as ClassifyPointInTriangle sees it (every
    // side value beyond TRI_WALK_MIN_SIDE): the plane's height.
    *z = TrianglePlaneZ(c[0]->X, c[0]->Y, c[0]->Z, c[1]->X, c[1]->Y, c[1]->Z, c[2]->X, c[2]->Y, c[2]->Z, x, y,
                        TRI_POINT_INSIDE);
    return t;
}
