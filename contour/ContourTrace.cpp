#include "contour/ContourTrace.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "app/WorkThreads.h"
#include "contour/ContourFiles.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "tin/Tin.h"
#include "tin/TinOrder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <omp.h>
#include <set>
#include <tuple>

namespace {

constexpr int32_t NO_POINT = -1;            // an absolute point number nothing equals
constexpr int32_t NO_CROSSING = -1;
constexpr int64_t LIST_BUDGET = 8 << 20;    // crossings listed at a time (about 140 MB)
constexpr int64_t CROSSING_LISTED_BYTES = sizeof(stContourCrossing) + 1;   // a crossing with its kind
constexpr int64_t POINTS_LISTED_BYTES = CROSSING_LISTED_BYTES + sizeof(stContourXY);   // and its point
constexpr int32_t PLAN_SAMPLE_STEP = 64;    // every 64th line estimates the room of each level
// Threads that share the pass over the lines and the levels, and the work that
// pays for each of them (a few milliseconds on one thread).
constexpr int TRACE_THREADS = 4;
constexpr int64_t PLAN_LINES_A_THREAD = 1 << 19;
constexpr int STRETCHES_A_THREAD = 2;       // stretches of lines a thread takes as it comes free
constexpr int64_t WALK_CROSSINGS_A_THREAD = 1 << 14;
constexpr int32_t PLACE_AHEAD = 8;          // crossings between a line's points' prefetch and their use
constexpr int64_t PASS_AHEAD = 16;          // lines between the prefetch of their points' copies and their use

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
// Absolute point number of a third-point field; NO_POINT for TRI_NO_SIDE.
int32_t AbsApex(int32_t v) { return v == TRI_NO_SIDE ? NO_POINT : Abs(v); }

// {a, b} is the side F-T or T-G of the triangle ahead of F -> G (absolute numbers).
bool SideOfAhead(int32_t a, int32_t b, int32_t f, int32_t g, int32_t t)
{
    return (a == f && b == t) || (a == t && b == g) || (a == t && b == f) || (a == g && b == t);
}

// 1 when the line crosses height h, else 0. An end exactly at h counts as below
// it, as it does for a level raised by the level tolerance: a line crosses when
// one end lies at or below h and the other above, so a line at h crosses nothing
// and a flat part at h is traced along the edge where the ground rises from it.
int8_t CrossingState(double zlo, double zhi, double h) { return zlo <= h && h < zhi ? 1 : 0; }

// The crossing point of height h on the line between the line's lower-numbered
// end a and its other end b (end heights not closer than CONTOUR_FLAT_LINE).
template <class P>
void CrossingPoint(const P& a, const P& b, double h, double* x, double* y)
{
    if (a.Z == h) {   // exactly the point, as every line through it gives it (b at h gives t = 0)
        *x = a.X;
        *y = a.Y;
        return;
    }
    const double t = (h - b.Z) / (a.Z - b.Z);
    *x = b.X + t * (a.X - b.X);
    *y = b.Y + t * (a.Y - b.Y);
}

// Room for n traced points in t, new room taken without copying what t held.
void ReserveTrace(stContourTrace& t, size_t n)
{
    const auto reserve = [n](auto& v) {
        if (v.capacity() >= n) return;
        v.clear();
        v.reserve(n);
    };
    reserve(t.x);
    reserve(t.y);
    reserve(t.from);
    reserve(t.to);
    reserve(t.pen);
}

} // namespace

// ---- Walking one level ------------------------------------------------------------------

// The walks over the crossings of one level: their per-point lists in a table
// sized by the crossing count, the state of each crossing, and the traced points.
class CContourLevelWalk {
public:
    // Crossing k's line fields at crossings[k x stride], its point (when listed) at
    // listed[k x stride], else worked out here.
    int Run(const stContourPoints& points, const CContourHoleSides& holeSides, const stContourCrossing* crossings,
            const uint8_t* kinds, const stContourXY* listed, int32_t stride, int32_t count, double h, int32_t triFlag,
            stContourTrace& out);
    // Traced points a level of count crossings may have at most: every walk start
    // and every step takes a crossing of its own and appends one point; closing
    // points, restarts and the ends on lines traced before add at most four times
    // as many again.
    static size_t Room(int32_t count) { return 5 * static_cast<size_t>(std::max(count, 0)) + 4; }
    // Room in the tables for levels of up to most crossings, taken now (on the
    // calling thread) rather than level after level as they grow.
    void Reserve(int32_t most);

private:
    struct stLine {
        int32_t f, g, t;
    };
    // The heads of a point's two lists; point 0 marks an empty slot.
    struct stSlot {
        int32_t point, start, end;
    };
    struct stWalk {
        bool reverse = false;
        bool candidateArmed = false;
        bool haveCandidate = false;
        int32_t candidateStart = 0, candidateEnd = 0;
    };

    // Slots of the point table for count crossings: at most a quarter in use.
    static size_t Slots(int32_t count)
    {
        size_t slots = 16;
        while (slots < 4 * static_cast<size_t>(std::max(count, 0))) slots *= 2;
        return slots;
    }
    const stSlot* Find(int32_t point) const;
    stSlot& Insert(int32_t point);
    void PlaceCrossings(double h);
    void ListCrossings();
    void Walk(int32_t k);
    int32_t Scan(const stLine& cur, stWalk& w, stLine* next, bool used);
    int32_t CrossingLine(int32_t a, int32_t b) const;
    int32_t HolePen(int32_t f, int32_t g, int32_t t, bool testT, const stLine& from) const;
    void Append(int32_t k, int32_t f, int32_t g, int32_t pen);
    void AppendCopy(int32_t index, bool atPoint, int32_t from, int32_t to, int32_t pen);
    void AppendPoint(double x, double y, bool atPoint, int32_t from, int32_t to, int32_t pen);
    bool DrawnBefore(double x, double y);

    const stContourCrossing& Line(int32_t k) const { return m_crossings[static_cast<size_t>(k) * m_stride]; }
    const stContourXY& Point(int32_t k) const { return m_xy[static_cast<size_t>(k) * m_xyStride]; }

    stContourPoints m_points;
    const CContourHoleSides* m_holeSides = nullptr;
    const stContourCrossing* m_crossings = nullptr;
    size_t m_stride = 1;
    const stContourXY* m_xy = nullptr;          // the crossing points: listed, or m_placed
    size_t m_xyStride = 1;
    const uint8_t* m_kinds = nullptr;
    int32_t m_count = 0;
    int32_t m_triFlag = 0;
    ContourArray<stContourXY> m_placed;         // the crossing points worked out (not of flat lines)
    ContourArray<int8_t> m_state;               // negated once used
    ContourArray<int32_t> m_nextStart, m_nextEnd;   // the next crossing in the lists of start and end point
    std::vector<stSlot> m_slots;
    size_t m_mask = 0;
    stContourTrace* m_out = nullptr;
    size_t m_room = 0;
    bool m_lastAtPoint = false;                 // the last point is a TIN point at the level
    std::set<std::array<double, 4>> m_pointToPoint;   // segments drawn between such points (ends ordered)
};

void CContourLevelWalk::Reserve(int32_t most)
{
    try {
        m_placed.reserve(static_cast<size_t>(most));
        m_state.reserve(static_cast<size_t>(most));
        m_nextStart.reserve(static_cast<size_t>(most));
        m_nextEnd.reserve(static_cast<size_t>(most));
        m_slots.reserve(Slots(most));
    } catch (const std::bad_alloc&) {
        // Run takes the room it needs, or reports the level as not traced.
    }
}

int CContourLevelWalk::Run(const stContourPoints& points, const CContourHoleSides& holeSides,
                           const stContourCrossing* crossings, const uint8_t* kinds, const stContourXY* listed,
                           int32_t stride, int32_t count, double h, int32_t triFlag, stContourTrace& out)
{
    m_points = points;
    m_holeSides = &holeSides;
    m_crossings = crossings;
    m_stride = static_cast<size_t>(std::max(stride, 1));
    m_kinds = kinds;
    m_count = count;
    m_triFlag = triFlag;
    m_out = &out;
    out.count = 0;
    try {
        // None of these is read before it is written: emptied first, they take new
        // room (when they must) without copying what they held.
        m_room = Room(count);
        const auto size = [](auto& v, size_t n) {
            v.clear();
            v.resize(n);
        };
        size(out.x, m_room);
        size(out.y, m_room);
        size(out.from, m_room);
        size(out.to, m_room);
        size(out.pen, m_room);
        if (!listed) size(m_placed, static_cast<size_t>(count));
        size(m_state, static_cast<size_t>(count));
        size(m_nextStart, static_cast<size_t>(count));
        size(m_nextEnd, static_cast<size_t>(count));
        const size_t slots = Slots(count);
        m_slots.assign(slots, stSlot{0, NO_CROSSING, NO_CROSSING});
        m_mask = slots - 1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (listed) {
        m_xy = listed;
        m_xyStride = m_stride;
    } else {
        PlaceCrossings(h);
        m_xy = m_placed.data();
        m_xyStride = 1;
    }
    ListCrossings();
    m_pointToPoint.clear();
    for (int32_t k = 0; k < count; ++k)
        if (m_state[static_cast<size_t>(k)] > 0) Walk(k);
    return 0;
}

const CContourLevelWalk::stSlot* CContourLevelWalk::Find(int32_t point) const
{
    for (size_t i = static_cast<uint32_t>(point) * 2654435761u & m_mask;; i = (i + 1) & m_mask) {
        const stSlot& s = m_slots[i];
        if (s.point == point) return &s;
        if (s.point == 0) return nullptr;
    }
}

CContourLevelWalk::stSlot& CContourLevelWalk::Insert(int32_t point)
{
    for (size_t i = static_cast<uint32_t>(point) * 2654435761u & m_mask;; i = (i + 1) & m_mask) {
        stSlot& s = m_slots[i];
        if (s.point == point) return s;
        if (s.point == 0) {
            s.point = point;
            return s;
        }
    }
}

// The crossing points of the level's lines that are not flat, in crossing order:
// a line's two points are asked for a few crossings before they are read (in the
// copy in memory order, their places twice as many before).
void CContourLevelWalk::PlaceCrossings(double h)
{
    const auto place = [&](int32_t k, auto point) {
        if (m_kinds[k] & CROSSING_FLAT) return;
        const int32_t s = Abs(Line(k).start), e = Abs(Line(k).end);
        stContourXY& p = m_placed[static_cast<size_t>(k)];
        CrossingPoint(point(std::min(s, e)), point(std::max(s, e)), h, &p.x, &p.y);
    };
    if (const stTinXYZ* xyz = m_points.xyz) {
        const int32_t* placeOf = m_points.placeOf;
        for (int32_t k = 0; k < m_count; ++k) {
            if (k + 2 * PLACE_AHEAD < m_count) {
                __builtin_prefetch(&placeOf[Abs(Line(k + 2 * PLACE_AHEAD).start)]);
                __builtin_prefetch(&placeOf[Abs(Line(k + 2 * PLACE_AHEAD).end)]);
            }
            if (k + PLACE_AHEAD < m_count) {
                __builtin_prefetch(&xyz[placeOf[Abs(Line(k + PLACE_AHEAD).start)]]);
                __builtin_prefetch(&xyz[placeOf[Abs(Line(k + PLACE_AHEAD).end)]]);
            }
            place(k, [&](int32_t v) -> const stTinXYZ& { return xyz[placeOf[v]]; });
        }
        return;
    }
    const stRndPoint* records = m_points.records;
    for (int32_t k = 0; k < m_count; ++k) {
        if (k + PLACE_AHEAD < m_count) {
            __builtin_prefetch(&records[Abs(Line(k + PLACE_AHEAD).start)]);
            __builtin_prefetch(&records[Abs(Line(k + PLACE_AHEAD).end)]);
        }
        place(k, [&](int32_t v) -> const stRndPoint& { return records[v]; });
    }
}

// The crossing lists of every point the level's crossings touch, each in crossing
// order: built backwards, each crossing put in front.
void CContourLevelWalk::ListCrossings()
{
    for (int32_t k = m_count - 1; k >= 0; --k) {
        const stContourCrossing& c = Line(k);
        m_state[static_cast<size_t>(k)] = 1;
        stSlot& s = Insert(Abs(c.start));
        m_nextStart[static_cast<size_t>(k)] = s.start;
        s.start = k;
        stSlot& e = Insert(Abs(c.end));
        m_nextEnd[static_cast<size_t>(k)] = e.end;
        e.end = k;
    }
}

// The point of crossing k, reached on the line f-g of the walk.
void CContourLevelWalk::Append(int32_t k, int32_t f, int32_t g, int32_t pen)
{
    const bool atPoint = (m_kinds[k] & CROSSING_TOUCH) != 0;
    if (m_kinds[k] & CROSSING_FLAT) {
        const stRndPoint& p = m_points.records[Abs(f)];
        AppendPoint(p.X, p.Y, atPoint, f, g, pen);
    } else {
        AppendPoint(Point(k).x, Point(k).y, atPoint, f, g, pen);
    }
}

// A copy of traced point index (a TIN point at the level when atPoint).
void CContourLevelWalk::AppendCopy(int32_t index, bool atPoint, int32_t from, int32_t to, int32_t pen)
{
    const size_t i = static_cast<size_t>(index);
    AppendPoint(m_out->x[i], m_out->y[i], atPoint, from, to, pen);
}

// Appends a point. Passing a TIN point at the level, the walk meets it on each
// line through it: a drawn point on the point before it draws nothing and is
// left out. A segment between two TIN points at the level runs along the
// triangle side joining them; where both triangles of that side rise above the
// level (a valley floor at the level) the walks on both sides meet it, and only
// the first draws it.
void CContourLevelWalk::AppendPoint(double x, double y, bool atPoint, int32_t from, int32_t to, int32_t pen)
{
    stContourTrace& o = *m_out;
    const size_t last = static_cast<size_t>(o.count);
    if (atPoint && m_lastAtPoint && pen == CONTOUR_PEN_DRAW && last > 0) {
        if (o.x[last] == x && o.y[last] == y) return;
        if (DrawnBefore(x, y)) pen = CONTOUR_PEN_MOVE;
    }
    const size_t i = static_cast<size_t>(++o.count);
    o.x[i] = x;
    o.y[i] = y;
    o.from[i] = from;
    o.to[i] = to;
    o.pen[i] = pen;
    m_lastAtPoint = atPoint;
}

// Whether the segment from the last point to (x, y) was drawn before at this
// level (in either direction); noted as drawn when not.
bool CContourLevelWalk::DrawnBefore(double x, double y)
{
    const size_t last = static_cast<size_t>(m_out->count);
    std::array<double, 4> s{m_out->x[last], m_out->y[last], x, y};
    if (std::make_pair(s[2], s[3]) < std::make_pair(s[0], s[1])) s = {x, y, s[0], s[1]};
    try {
        return !m_pointToPoint.insert(s).second;
    } catch (const std::bad_alloc&) {
        return false;   // drawn (perhaps again) rather than lost
    }
}

// The first crossing of this level (in crossing order) joining points a and b,
// either direction; NO_CROSSING when there is none.
int32_t CContourLevelWalk::CrossingLine(int32_t a, int32_t b) const
{
    const int32_t pb = Abs(b);
    const stSlot* l = Find(Abs(a));
    if (!l) return NO_CROSSING;
    int32_t found = NO_CROSSING;
    for (int32_t k = l->start; k != NO_CROSSING; k = m_nextStart[static_cast<size_t>(k)]) {
        if (Abs(Line(k).end) == pb) {
            found = k;
            break;
        }
    }
    for (int32_t k = l->end; k != NO_CROSSING && (found == NO_CROSSING || k < found);
         k = m_nextEnd[static_cast<size_t>(k)]) {
        if (Abs(Line(k).start) == pb) {
            found = k;
            break;
        }
    }
    return found;
}

int32_t CContourLevelWalk::HolePen(int32_t f, int32_t g, int32_t t, bool testT, const stLine& from) const
{
    const bool inverted = m_triFlag == 1;
    if (!inverted) {
        if (f >= 0 && g >= 0) return CONTOUR_PEN_DRAW;
        if (testT && t >= 0) return CONTOUR_PEN_DRAW;
    }
    const int32_t a = CrossingLine(f, g), b = CrossingLine(from.f, from.g);
    if (a == NO_CROSSING || b == NO_CROSSING) return CONTOUR_PEN_MOVE;
    const stContourCrossing& ca = Line(a);
    const stContourCrossing& cb = Line(b);
    const int32_t ends[4] = {ca.start, ca.end, cb.start, cb.end};
    const int positive = static_cast<int>(std::count_if(ends, ends + 4, [](int32_t v) { return v > 0; }));
    if (inverted ? positive != 4 : positive > 0) return inverted ? CONTOUR_PEN_MOVE : CONTOUR_PEN_DRAW;
    // Both crossed sides are hole lines (inverted: neither is): the third side of
    // the triangle ahead of the line from decides.
    const int32_t fa = Abs(from.f), ga = Abs(from.g), ta = AbsApex(from.t), na = Abs(f), nb = Abs(g);
    const auto joins = [na, nb](int32_t a, int32_t b) { return (na == a && nb == b) || (na == b && nb == a); };
    if (ta != NO_POINT && joins(fa, ta)) return m_holeSides->Hole(ta, ga) ? CONTOUR_PEN_MOVE : CONTOUR_PEN_DRAW;
    if (ta != NO_POINT && joins(ta, ga)) return m_holeSides->Hole(fa, ta) ? CONTOUR_PEN_MOVE : CONTOUR_PEN_DRAW;
    return inverted ? CONTOUR_PEN_DRAW : CONTOUR_PEN_MOVE;   // not a side of that triangle: the two lines alone
}

// The next crossing from the current line into the triangle ahead: its number
// with the new current line in *next, or NO_CROSSING. Notes the first candidate
// on the way. With used, the first crossing already walked that is a side of
// the triangle ahead, noting nothing.
int32_t CContourLevelWalk::Scan(const stLine& cur, stWalk& w, stLine* next, bool used)
{
    const int32_t fa = Abs(cur.f), ga = Abs(cur.g), ta = AbsApex(cur.t);
    const stSlot* lf = Find(fa);
    const stSlot* lg = Find(ga);
    const int32_t heads[4] = {lf ? lf->start : NO_CROSSING, lg ? lg->start : NO_CROSSING, lf ? lf->end : NO_CROSSING,
                              lg ? lg->end : NO_CROSSING};
    for (int list = 0; list < 4; ++list) {
        const bool starts = list < 2;
        for (int32_t k = heads[list]; k != NO_CROSSING;) {
            const stContourCrossing& c = Line(k);
            const int32_t here = k;
            const int8_t state = m_state[static_cast<size_t>(k)];
            k = starts ? m_nextStart[static_cast<size_t>(k)] : m_nextEnd[static_cast<size_t>(k)];
            if ((state > 0) == used) continue;
            if (w.candidateArmed && !used) {
                w.candidateStart = c.start;
                w.candidateEnd = c.end;
                w.haveCandidate = true;
                w.candidateArmed = false;
            }
            const int32_t s = Abs(c.start), e = Abs(c.end);
            if (s == fa && e == ta) *next = {cur.f, c.end, c.right};
            else if (s == ta && e == ga) *next = {c.start, cur.g, c.right};
            else if (s == ta && e == fa) *next = {cur.f, c.start, c.left};
            else if (s == ga && e == ta) *next = {c.end, cur.g, c.left};
            else continue;
            return here;
        }
    }
    return NO_CROSSING;
}

void CContourLevelWalk::Walk(int32_t k)
{
    const stContourCrossing& startLine = Line(k);
    const int32_t s0 = startLine.start, e0 = startLine.end, l0 = startLine.left;
    int8_t& startState = m_state[static_cast<size_t>(k)];
    startState = static_cast<int8_t>(-startState);
    stLine cur{s0, e0, startLine.right};
    stWalk w;
    const size_t room = m_room - 1;
    auto full = [&] { return static_cast<size_t>(m_out->count) + 1 > room; };

    for (;;) {
        // (Re)start: the start line's crossing with pen 3.
        if (full()) return;
        Append(k, cur.f, cur.g, CONTOUR_PEN_MOVE);
        const int32_t firstIndex = m_out->count;
        const stLine first = cur;
        w.candidateArmed = true;
        w.haveCandidate = false;

        for (;;) {
            stLine next{};
            const int32_t c = Scan(cur, w, &next, false);
            if (c != NO_CROSSING) {
                if (full()) return;
                // The segment runs through the triangle ahead of the current line.
                const int32_t pen = HolePen(next.f, next.g, next.t, true, cur);
                Append(c, next.f, next.g, pen);
                int8_t& state = m_state[static_cast<size_t>(c)];
                state = static_cast<int8_t>(-state);
                w.reverse = false;
                cur = next;
                continue;
            }
            if (cur.t == TRI_NO_SIDE) return;
            const int32_t fa = Abs(cur.f), ga = Abs(cur.g), ta = AbsApex(cur.t);
            const bool closes =
                SideOfAhead(Abs(e0), Abs(s0), fa, ga, ta) ||
                (w.haveCandidate && SideOfAhead(Abs(w.candidateStart), Abs(w.candidateEnd), fa, ga, ta));
            if (closes) {
                if (full()) return;
                AppendCopy(firstIndex, (m_kinds[k] & CROSSING_TOUCH) != 0, e0, s0,
                           HolePen(first.f, first.g, 0, false, cur));
                return;
            }
            // Blocked by a line traced before: the walk ends on that line's crossing
            // point, so no segment is missing between the two.
            if (!full()) {
                const int32_t met = Scan(cur, w, &next, true);
                if (met != NO_CROSSING) Append(met, next.f, next.g, HolePen(next.f, next.g, next.t, true, cur));
            }
            if (w.reverse) return;
            w.reverse = true;
            cur = {e0, s0, l0};
            break;
        }
    }
}

// ---- Preparing and planning -------------------------------------------------------------

CContourTracer::CContourTracer()
    : m_listBudget(LIST_BUDGET), m_sampleStep(PLAN_SAMPLE_STEP), m_linesAThread(PLAN_LINES_A_THREAD),
      m_crossingsAThread(WALK_CROSSINGS_A_THREAD)
{
}

CContourTracer::~CContourTracer() { Release(); }

bool CContourTracer::Prepare(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                             CTinOrder* order)
{
    Release();
    if (!points || !lines || pointCount < 0 || lineCount < 0) return false;
    try {
        for (int t = 0; t < TRACE_THREADS; ++t) m_walks.push_back(std::make_unique<CContourLevelWalk>());
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    m_points = points;
    m_pointCount = pointCount;
    m_lines = lines;
    m_lineCount = lineCount;
    if (order && order->MadeFor(points, pointCount) && !CopyInOrder(*order)) {
        Release();
        return false;
    }
    m_holeSides.Reset(lines, lineCount);
    return true;
}

void CContourHoleSides::Reset(const stTriLine* lines, int32_t lineCount)
{
    m_lines = lines;
    m_lineCount = lineCount;
    m_once = std::make_unique<std::once_flag>();
    m_keys = {};
    m_holes = true;
    m_short = false;
}

bool CContourHoleSides::Hole(int32_t a, int32_t b) const
{
    std::call_once(*m_once, [this] { List(); });
    return m_short || std::binary_search(m_keys.begin(), m_keys.end(), Key(a, b)) == m_holes;
}

void CContourHoleSides::List() const
{
    const auto hole = [](const stTriLine& l) { return l.start < 0 && l.end < 0; };
    int64_t holes = 0;
    for (int32_t i = 1; i <= m_lineCount; ++i) holes += hole(m_lines[i]) ? 1 : 0;
    m_holes = holes <= m_lineCount - holes;
    if (holes == 0) return;
    try {
        m_keys.reserve(static_cast<size_t>(m_holes ? holes : m_lineCount - holes));
        for (int32_t i = 1; i <= m_lineCount; ++i) {
            const stTriLine& l = m_lines[i];
            if (hole(l) == m_holes) m_keys.push_back(Key(Abs(l.start), Abs(l.end)));
        }
        std::sort(m_keys.begin(), m_keys.end());
    } catch (const std::bad_alloc&) {
        m_keys = {};
        m_short = true;
    }
}

// The points' X, Y and Z in the order, copied afresh into the order's room, and
// the lines' ends as places there (kept by the order for these lines).
bool CContourTracer::CopyInOrder(CTinOrder& order)
{
    const stTinLineEnds* ends = order.LineEnds(m_lines, m_lineCount);
    const stTinXYZ* xyz = ends ? order.CopyPoints() : nullptr;
    if (!xyz) return false;
    m_order = &order;
    m_xyz = xyz;
    m_pointAt = order.PointAt();
    m_ends = ends;
    m_placeOf = order.PlaceOf();
    return true;
}

void CContourTracer::Release()
{
    m_walks.clear();
    m_holeSides.Reset();
    m_order = nullptr;
    m_xyz = nullptr;
    m_pointAt = nullptr;
    m_ends = nullptr;
    m_placeOf = nullptr;
    m_points = nullptr;
    m_lines = nullptr;
    m_pointCount = m_lineCount = 0;
    m_planned.clear();
    m_listRoom.Free();
    m_listKinds.Free();
    m_listed.clear();
    m_joined.clear();
    m_single.clear();
    m_listedFirst = m_listedEnd = 0;
    m_last = stContourTrace{};
    m_lastCrossings = 0;
}

// What a pass over the lines reads, copied into a value of its own: the compiler
// then keeps it in registers while the pass stores crossings.
struct CContourTracer::stLinePass {
    const stRndPoint* points;
    int32_t pointCount;
    const stTinXYZ* xyz;         // the points in memory order, or null
    const stTinLineEnds* ends;   // each line's ends as places in xyz
    const int32_t* pointAt;      // the point number at each place
    bool* stale;                 // set when a line's ends in the order are not its ends
    const double* planned;       // the planned heights, increasing
    size_t plannedCount;
    double scale;                // positions per metre by their mean spacing
    double lastBelow;            // the last position that has a planned height above it

    // A line end that names a point of the TIN (0 and numbers above the count
    // wrap to numbers beyond it).
    bool Usable(int32_t v) const
    {
        return static_cast<uint32_t>(Abs(v)) - 1u < static_cast<uint32_t>(pointCount) && v != TRI_NO_SIDE;
    }

    // The heights of the ends of usable line i: from the copy in memory order where
    // there is one, else from the point records. The order's ends of a line are
    // checked against the line's own (the points at those places, near the
    // copy's records read): false, and the pass marked stale, when the lines
    // changed since the ends were looked up.
    bool EndHeights(const stTriLine& line, int64_t i, double* zs, double* ze) const
    {
        if (xyz) {
            const stTinLineEnds e = ends[i];
            if (pointAt[e.start] != Abs(line.start) || pointAt[e.end] != Abs(line.end)) {
                *stale = true;
                return false;
            }
            *zs = xyz[e.start].Z;
            *ze = xyz[e.end].Z;
        } else {
            *zs = points[Abs(line.start)].Z;
            *ze = points[Abs(line.end)].Z;
        }
        return true;
    }

    // Asks for what EndHeights reads of line i + PASS_AHEAD (its ends in the copy
    // and the point numbers there), in a pass in line order. Always inlined: a
    // call of it would be dropped as doing nothing.
    [[gnu::always_inline]] void Ahead(int64_t i, int64_t end) const
    {
        if (!xyz || i + PASS_AHEAD >= end) return;
        const stTinLineEnds e = ends[i + PASS_AHEAD];
        __builtin_prefetch(&xyz[e.start]);
        __builtin_prefetch(&xyz[e.end]);
        __builtin_prefetch(&pointAt[e.start]);
        __builtin_prefetch(&pointAt[e.end]);
    }

    // The lower and upper end height of usable line i whose heights are numbers.
    bool Heights(const stTriLine& line, int64_t i, double* zlo, double* zhi) const
    {
        if (!Usable(line.start) || !Usable(line.end)) return false;
        double zs = 0, ze = 0;
        if (!EndHeights(line, i, &zs, &ze) || !std::isfinite(zs) || !std::isfinite(ze)) return false;
        *zlo = std::min(zs, ze);
        *zhi = std::max(zs, ze);
        return true;
    }

    // The first planned position at or after from whose height is not below z
    // (the end when none): from a guess by the mean spacing, corrected by
    // comparisons (a binary search when the guess is far off).
    size_t FirstAtOrAbove(double z, size_t from) const
    {
        const auto n = static_cast<int64_t>(plannedCount), f = static_cast<int64_t>(from);
        const double guess = (z - planned[0]) * scale;
        int64_t q = !(guess > static_cast<double>(f)) ? f : guess >= static_cast<double>(n) ? n : static_cast<int64_t>(guess);
        for (int steps = 0; steps < 4; ++steps) {
            if (q > f && planned[q - 1] >= z) --q;
            else if (q < n && planned[q] < z) ++q;
            else return static_cast<size_t>(q);
        }
        return static_cast<size_t>(std::lower_bound(planned + f, planned + n, z) - planned);
    }

    // For usable line i whose heights are numbers: its heights, and the planned
    // positions [*first, *last) from position on and before end that they cross
    // (not below the lower, below the upper; see CrossingState). Most lines cross
    // no planned height: both ends lie between the two planned heights about the
    // lower end's guessed position (strictly above the lower one, at or below
    // the upper one), which two comparisons show (before the heights are checked:
    // no comparison with a height that is no number holds, so such a line
    // never passes for one that crosses nothing).
    bool Within(const stTriLine& line, int64_t i, size_t position, size_t end, double* zlo, double* zhi,
                size_t* first, size_t* last) const
    {
        if (!Usable(line.start) || !Usable(line.end)) return false;
        double zs = 0, ze = 0;
        if (!EndHeights(line, i, &zs, &ze)) return false;
        *zlo = std::min(zs, ze);
        *zhi = std::max(zs, ze);
        *first = *last = position;
        const double guess = (*zlo - planned[0]) * scale;
        if (guess >= 0.0 && guess < lastBelow) {
            const auto q = static_cast<int64_t>(guess);
            if (planned[q] < *zlo && *zhi <= planned[q + 1]) return true;
        }
        if (!std::isfinite(zs) || !std::isfinite(ze)) return false;
        *first = *last = FirstAtOrAbove(*zlo, position);
        while (*last < end && planned[*last] < *zhi) ++*last;
        return true;
    }

    // The crossing point at height h of usable line i that is not flat, from its
    // lower-numbered end (the line's ends checked by EndHeights before).
    stContourXY Point(const stTriLine& line, int64_t i, double h) const
    {
        stContourXY p{0.0, 0.0};
        const bool startFirst = Abs(line.start) < Abs(line.end);
        if (xyz) {
            const stTinXYZ &s = xyz[ends[i].start], &e = xyz[ends[i].end];
            CrossingPoint(startFirst ? s : e, startFirst ? e : s, h, &p.x, &p.y);
        } else {
            const stRndPoint &s = points[Abs(line.start)], &e = points[Abs(line.end)];
            CrossingPoint(startFirst ? s : e, startFirst ? e : s, h, &p.x, &p.y);
        }
        return p;
    }

    // The kind of a crossing at height h of a line with these end heights.
    static uint8_t Kind(double zlo, double zhi, double h)
    {
        const bool flat = zhi - zlo <= CONTOUR_FLAT_LINE;
        return static_cast<uint8_t>(CrossingState(zlo, zhi, h) | (zlo == h ? CROSSING_TOUCH : 0) |
                                    (flat ? CROSSING_FLAT : 0));
    }
};

CContourTracer::stLinePass CContourTracer::Pass(bool* stale) const
{
    const size_t n = m_planned.size();
    return {m_points, m_pointCount, m_ends ? m_xyz : nullptr, m_ends, m_pointAt, stale, m_planned.data(), n,
            m_plannedScale, n > 0 ? static_cast<double>(n - 1) : 0.0};
}

// The lines changed since their ends were looked up in the order: looked up
// again (without memory for them, the passes read the records).
void CContourTracer::RemakeEnds()
{
    m_ends = m_order ? m_order->LineEnds(m_lines, m_lineCount, true) : nullptr;
}

bool CContourTracer::PlanHeights(const double* heights, int32_t count)
{
    m_planned.clear();
    m_listed.clear();
    m_joined.clear();
    m_listedFirst = m_listedEnd = 0;
    if (!m_lines) return false;
    try {
        for (int32_t i = 0; i < count; ++i)
            if (std::isfinite(heights[i])) m_planned.push_back(heights[i]);
        std::sort(m_planned.begin(), m_planned.end());
        m_planned.erase(std::unique(m_planned.begin(), m_planned.end()), m_planned.end());
        m_listed.resize(m_planned.size());
        m_joined.resize(m_planned.size());
    } catch (const std::bad_alloc&) {
        m_planned.clear();
        m_listed.clear();
        m_joined.clear();
        return false;
    }
    const size_t n = m_planned.size();
    m_plannedScale = n > 1 && m_planned.back() > m_planned.front()
                         ? static_cast<double>(n - 1) / (m_planned.back() - m_planned.front())
                         : 0.0;
    return n == 0 || ListPlanned(0);
}

// What the lines of one stretch listed: for each level from the first listed
// one, where its room in m_listRoom starts, how much of it there is and how much
// was filled; crossings beyond a level's room (with its position) in line order.
struct CContourTracer::stStretchLists {
    int64_t* place = nullptr;
    int64_t* room = nullptr;
    int64_t* filled = nullptr;
    std::vector<std::tuple<size_t, stContourCrossing, uint8_t, stContourXY>> over;
    bool stale = false;   // a line's ends in the order were not its ends: the lists are void
};

// Adds the crossings of lines [from, to), one line in step, of the planned
// heights from position on to sampled[position's offset ...].
void CContourTracer::SampleLines(int32_t from, int32_t to, size_t position, int32_t step, int64_t* sampled) const
{
    bool stale = false;   // a line skipped only makes the estimate smaller; the listing finds it
    const stLinePass pass = Pass(&stale);
    double zlo = 0, zhi = 0;
    size_t first = 0, last = 0;
    for (int64_t i = from; i < to; i += step)
        if (pass.Within(m_lines[i], i, position, pass.plannedCount, &zlo, &zhi, &first, &last))
            for (size_t q = first; q < last; ++q) ++sampled[q - position];
}

// Lists the crossings of lines [from, to) at the planned heights of positions
// [position, end), each level's in line order.
void CContourTracer::ListLines(int32_t from, int32_t to, size_t position, size_t end, bool withPoints,
                               stStretchLists& out) const
{
    bool stale = false;
    const stLinePass pass = Pass(&stale);
    const stTriLine* lines = m_lines;
    // With the points: crossing j's point in record 2 j, its line's fields in 2 j + 1.
    const int64_t unit = withPoints ? 2 : 1;
    stContourCrossing* room = m_listRoom.Data() + (unit - 1);
    auto* points = reinterpret_cast<stContourXY*>(m_listRoom.Data());
    uint8_t* kinds = m_listKinds.Data();
    double zlo = 0, zhi = 0;
    size_t first = 0, last = 0;
    for (int32_t i = from; i < to; ++i) {
        pass.Ahead(i, to);
        const stTriLine& line = lines[i];
        if (!pass.Within(line, i, position, end, &zlo, &zhi, &first, &last)) continue;
        for (size_t q = first; q < last; ++q) {
            const size_t k = q - position;
            const uint8_t kind = stLinePass::Kind(zlo, zhi, pass.planned[q]);
            const stContourCrossing c{line.start, line.end, line.left, line.right};
            const stContourXY p =
                withPoints && !(kind & CROSSING_FLAT) ? pass.Point(line, i, pass.planned[q]) : stContourXY{0.0, 0.0};
            if (out.filled[k] < out.room[k]) {
                const int64_t at = out.place[k] + out.filled[k]++;
                room[at * unit] = c;
                kinds[at] = kind;
                if (withPoints) points[at * unit] = p;
            } else {
                out.over.emplace_back(q, c, kind, p);
            }
        }
    }
    out.stale = stale;
}

// Lists the crossings of the planned heights from position on, as many levels
// as the budget allows (at least one), in one pass over the lines, shared by up
// to TRACE_THREADS threads on a large TIN. Each level gets room for each stretch
// of lines, level by level and within a level stretch by stretch, so that each
// level's crossings lie together in line order whichever thread listed them.
// On one thread the room is estimated from a sample of the lines (room never
// written costs nothing); a level with more crossings than its room is put
// together apart. On several threads the lines are cut into stretches that the
// threads take as they come free, and a first pass counts each stretch's
// crossings of each level, so the rooms meet exactly.
bool CContourTracer::ListPlanned(size_t position)
{
    m_listedFirst = m_listedEnd = 0;
    const size_t n = m_planned.size();
    const size_t levels = n - position;
    const int threads = WorkThreads(m_lineCount, m_linesAThread, TRACE_THREADS);
    const int stretches = threads > 1 ? threads * STRETCHES_A_THREAD : 1;
    const auto stretchLines = [&](int s, int32_t* from, int32_t* to) {
        *from = static_cast<int32_t>(1 + int64_t{m_lineCount} * s / stretches);
        *to = static_cast<int32_t>(1 + int64_t{m_lineCount} * (s + 1) / stretches);
    };
    std::vector<int64_t> room, place, filled;
    std::vector<stStretchLists> lists;
    try {
        room.assign(static_cast<size_t>(stretches) * levels, 0);
        lists.resize(static_cast<size_t>(stretches));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // 1. Room by a sample of the lines, or by each stretch's count.
    const int32_t step = stretches > 1 ? 1 : std::max(m_sampleStep, 1);
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (int s = 0; s < stretches; ++s) {
        int32_t from = 0, to = 0;
        stretchLines(s, &from, &to);
        SampleLines(from, to, position, step, room.data() + static_cast<size_t>(s) * levels);
    }
    // A level's sampled count s stands for s x step crossings, give or take
    // sqrt(s) x step; its room takes two of those more (a level runs out of room
    // once in some forty), and never more than one crossing a line.
    if (step > 1) {
        for (int s = 0; s < stretches; ++s) {
            int32_t from = 0, to = 0;
            stretchLines(s, &from, &to);
            for (size_t k = 0; k < levels; ++k) {
                int64_t& r = room[static_cast<size_t>(s) * levels + k];
                const double sampled = static_cast<double>(r);
                r = std::min<int64_t>(static_cast<int64_t>((sampled + 2 * std::sqrt(sampled)) * step) + 16, to - from);
            }
        }
    }
    // 2. The levels listed, and where each one's room lies: level by level, and
    //    within a level stretch by stretch. When every level left fits the budget
    //    with its crossing points, the points are listed too.
    int64_t all = 0;
    for (const int64_t r : room) all += r;
    const bool withPoints = all * POINTS_LISTED_BYTES <= m_listBudget * CROSSING_LISTED_BYTES;
    const int64_t unit = withPoints ? 2 : 1;
    size_t end = position;
    int64_t total = 0;
    for (; end < n; ++end) {
        int64_t level = 0;
        for (int s = 0; s < stretches; ++s) level += room[static_cast<size_t>(s) * levels + (end - position)];
        if (end > position && total + level > m_listBudget) break;
        total += level;
    }
    const size_t listed = end - position;
    try {
        place.resize(room.size());
        filled.assign(room.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int64_t at = 0;
    for (size_t k = 0; k < listed; ++k) {
        for (int s = 0; s < stretches; ++s) {
            place[static_cast<size_t>(s) * levels + k] = at;
            at += room[static_cast<size_t>(s) * levels + k];
        }
    }
    stContourCrossing* roomData = m_listRoom.Ensure(static_cast<size_t>(total * unit));
    uint8_t* kindData = m_listKinds.Ensure(static_cast<size_t>(total));
    if (!roomData || !kindData) return false;
    auto* pointData = reinterpret_cast<stContourXY*>(roomData);
    for (int s = 0; s < stretches; ++s) {
        const size_t row = static_cast<size_t>(s) * levels;
        lists[static_cast<size_t>(s)].place = place.data() + row;
        lists[static_cast<size_t>(s)].room = room.data() + row;
        lists[static_cast<size_t>(s)].filled = filled.data() + row;
    }
    // 3. The pass over the lines.
    bool failed = false;
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (int s = 0; s < stretches; ++s) {
        int32_t from = 0, to = 0;
        stretchLines(s, &from, &to);
        try {
            ListLines(from, to, position, end, withPoints, lists[static_cast<size_t>(s)]);
        } catch (const std::bad_alloc&) {
#pragma omp atomic write
            failed = true;
        }
    }
    // Lines changed since their ends were looked up: the listing again, with the
    // ends looked up anew (or on the records).
    if (!failed && std::any_of(lists.begin(), lists.end(), [](const stStretchLists& l) { return l.stale; })) {
        RemakeEnds();
        return ListPlanned(position);
    }
    // 4. Each level's crossings together, in stretch order.
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (size_t k = 0; k < listed; ++k) {
        if (failed) continue;
        const size_t q = position + k;
        bool over = false;
        for (const stStretchLists& l : lists)
            for (const auto& o : l.over) over = over || std::get<0>(o) == q;
        stContourCrossings& joined = m_joined[q];
        joined = stContourCrossings{};
        stContourCrossing* out = roomData + place[k] * unit;
        uint8_t* outKinds = kindData + place[k];
        int64_t count = 0;
        try {
            for (const stStretchLists& l : lists) {
                const stContourCrossing* in = roomData + l.place[k] * unit;
                const uint8_t* inKinds = kindData + l.place[k];
                const auto n = static_cast<size_t>(l.filled[k]);
                if (over) {
                    for (size_t j = 0; j < n; ++j) {
                        const stContourCrossing& c = in[j * unit + unit - 1];
                        if (withPoints) joined.push_back(c, inKinds[j], pointData[(l.place[k] + j) * unit]);
                        else joined.push_back(c, inKinds[j]);
                    }
                    for (const auto& [oq, c, kind, p] : l.over) {
                        if (oq != q) continue;
                        if (withPoints) joined.push_back(c, kind, p);
                        else joined.push_back(c, kind);
                    }
                } else {
                    if (out + count * unit != in) {
                        std::memmove(out + count * unit, in, n * unit * sizeof(*in));
                        std::memmove(outKinds + count, inKinds, n);
                    }
                    count += l.filled[k];
                }
            }
        } catch (const std::bad_alloc&) {
#pragma omp atomic write
            failed = true;
        }
        m_listed[q] = over ? Of(joined)
                           : stCrossings{out + (unit - 1), outKinds, static_cast<int32_t>(count), true,
                                         withPoints ? reinterpret_cast<const stContourXY*>(out) : nullptr,
                                         static_cast<int32_t>(unit)};
    }
    if (failed) {
        for (auto& j : m_joined) j = stContourCrossings{};
        return false;
    }
    m_listedFirst = position;
    m_listedEnd = end;
    m_listedMost = 0;
    for (size_t q = position; q < end; ++q) m_listedMost = std::max(m_listedMost, m_listed[q].count);
    return true;
}

// The crossings of height h when it is planned (listing them when their turn
// comes); none when it is not, or when their listing found no memory.
CContourTracer::stCrossings CContourTracer::PlannedCrossings(double h)
{
    const auto planned = std::lower_bound(m_planned.begin(), m_planned.end(), h);
    if (planned == m_planned.end() || *planned != h) return {};
    const size_t p = static_cast<size_t>(planned - m_planned.begin());
    if ((p >= m_listedFirst && p < m_listedEnd) || ListPlanned(p)) return m_listed[p];
    return {};
}

// The crossings of one height that was not planned, in one pass over the lines.
bool CContourTracer::ListOne(double h, stContourCrossings& out)
{
    try {
        for (bool stale = true; stale;) {
            stale = false;
            out.clear();
            const stLinePass pass = Pass(&stale);
            double zlo = 0, zhi = 0;
            for (int32_t i = 1; i <= m_lineCount && !stale; ++i) {
                const stTriLine& line = m_lines[i];
                pass.Ahead(i, m_lineCount + 1);
                if (!pass.Heights(line, i, &zlo, &zhi) || !CrossingState(zlo, zhi, h)) continue;
                const uint8_t kind = stLinePass::Kind(zlo, zhi, h);
                out.push_back({line.start, line.end, line.left, line.right}, kind,
                              kind & CROSSING_FLAT ? stContourXY{0.0, 0.0} : pass.Point(line, i, h));
            }
            // Lines changed since their ends were looked up: again, with the ends looked up anew.
            if (stale) RemakeEnds();
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

// ---- Tracing ----------------------------------------------------------------------------------

int CContourTracer::TraceWith(CContourLevelWalk& walk, stCrossings crossings, double h, int32_t triFlag,
                              stContourTrace& out)
{
    out.count = 0;
    if (!crossings.listed) return -1;
    const stContourPoints points{m_points, m_placeOf ? m_xyz : nullptr, m_placeOf};
    return walk.Run(points, m_holeSides, crossings.data, crossings.kinds, crossings.points, crossings.stride, crossings.count, h,
                    triFlag, out);
}

int CContourTracer::Trace(double h, int32_t triFlag)
{
    m_last.count = 0;
    m_lastCrossings = 0;
    if (!m_lines || std::isnan(h)) return 0;
    stCrossings crossings = PlannedCrossings(h);
    if (!crossings.listed && ListOne(h, m_single)) crossings = Of(m_single);
    m_lastCrossings = crossings.count;
    return TraceWith(*m_walks[0], crossings, h, triFlag, m_last);
}

void CContourTracer::TraceMany(const double* heights, int32_t count, int32_t triFlag, std::vector<stContourTrace>& traces,
                               std::vector<int>& results)
{
    traces.resize(static_cast<size_t>(count));
    results.assign(static_cast<size_t>(count), 0);
    std::vector<stCrossings> crossings(static_cast<size_t>(count));
    std::vector<stContourCrossings> single(static_cast<size_t>(count));
    // The walks of heights [from, to) in parallel, each on its thread's walker.
    // Each trace first gets room for the most crossings of a listed level, so that
    // it takes new room at most once however its levels follow.
    auto walk = [&](int32_t from, int32_t to) {
        int64_t work = 0;
        for (int32_t i = from; i < to; ++i) {
            const int32_t n = std::max(crossings[static_cast<size_t>(i)].count, m_listedMost);
            ReserveTrace(traces[static_cast<size_t>(i)], CContourLevelWalk::Room(n));
            work += crossings[static_cast<size_t>(i)].count;
        }
        const int threads = std::min(WorkThreads(work, m_crossingsAThread, static_cast<int>(m_walks.size())),
                                     std::max(to - from, 1));
        for (int t = 0; t < threads; ++t) m_walks[static_cast<size_t>(t)]->Reserve(m_listedMost);
        const auto traceOne = [&](int32_t i, CContourLevelWalk& walker) {
            const size_t k = static_cast<size_t>(i);
            traces[k].count = 0;
            if (crossings[k].listed) results[k] = TraceWith(walker, crossings[k], heights[i], triFlag, traces[k]);
        };
        // One thread walks here: a team of one still costs its start and end, a
        // system call among them, at every level of a small TIN.
        if (threads == 1) {
            for (int32_t i = from; i < to; ++i) traceOne(i, *m_walks[0]);
            return;
        }
#pragma omp parallel for schedule(dynamic) num_threads(threads)
        for (int32_t i = from; i < to; ++i) traceOne(i, *m_walks[static_cast<size_t>(omp_get_thread_num())]);
    };
    // Listing runs here, on this thread. A height whose crossings need a new listing
    // would drop those gathered so far: they are walked first.
    int32_t gathered = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double h = heights[i];
        if (!m_lines || std::isnan(h)) continue;
        const auto planned = std::lower_bound(m_planned.begin(), m_planned.end(), h);
        const size_t p = static_cast<size_t>(planned - m_planned.begin());
        if (planned != m_planned.end() && *planned == h && (p < m_listedFirst || p >= m_listedEnd) && i > gathered) {
            walk(gathered, i);
            gathered = i;
        }
        crossings[k] = PlannedCrossings(h);
        if (!crossings[k].listed && ListOne(h, single[k])) crossings[k] = Of(single[k]);
        if (!crossings[k].listed) results[k] = -1;
    }
    walk(gathered, count);
}

int64_t CContourTracer::ListedCrossings() const
{
    int64_t n = 0;
    for (size_t q = m_listedFirst; q < m_listedEnd; ++q) n += m_listed[q].count;
    return n;
}

int32_t CContourTracer::LevelsAtOnce(int32_t most) const
{
    if (m_listedEnd <= m_listedFirst || most <= 1) return 1;
    const int64_t batch = ListedCrossings() / static_cast<int64_t>(m_listedEnd - m_listedFirst) * most;
    return WorkThreads(batch, m_crossingsAThread, static_cast<int>(m_walks.size())) > 1 ? most : 1;
}

// ---- The document's TIN ----------------------------------------------------------------

namespace {

CContourTracer& DocumentTracer()
{
    static CContourTracer tracer;
    return tracer;
}

// The traces of the last TraceContourLevels.
std::vector<stContourTrace>& LevelTraces()
{
    static std::vector<stContourTrace> traces;
    return traces;
}

void PublishTrace(const stContourTrace& t)
{
    g_TraceX = t.x.data();
    g_TraceY = t.y.data();
    g_TraceFrom = t.from.data();
    g_TraceTo = t.to.data();
    g_TracePen = t.pen.data();
    g_TracePointCount = t.count;
}

// One run u..v of the trace as parts of the method.
void WriteRun(CContourWorkFiles& files, int32_t method, double level, int32_t u, int32_t v,
              stContourLevelWrite& result)
{
    const double* x = g_TraceX;
    const double* y = g_TraceY;
    const int32_t n = v - u;
    const bool closed = x[u] == x[v] && y[u] == y[v];
    if (n == 1) {
        if (!closed && !files.WritePart(CONTOUR_CODE_STRAIGHT, level, x + u, y + u, 2)) result.fileFailed = true;
        return;
    }
    const int64_t capacity = std::max<int64_t>(g_RndCapacity, 1);
    if (!g_SplineOutX || !g_SplineOutY) method = CONTOUR_METHOD_LINES;   // no spline buffers: straight parts
    if (method == CONTOUR_METHOD_THROUGH_POINTS) {
        const double length = PolylineLength(x, y, u, v);
        const int32_t perSpan = ThroughPointsSamplesPerSpan(length, g_ContourSmoothness, n);
        int32_t count = 0;
        if (!SplineThroughPoints(u, v, closed ? 1 : 0, length, perSpan, &count))
            result.splineLimit = true;
        if (count >= 2 && !files.WritePart(CONTOUR_CODE_THROUGH_POINTS, level, g_SplineOutX + 1, g_SplineOutY + 1, count))
            result.fileFailed = true;
        return;
    }
    if (method == CONTOUR_METHOD_SMOOTHING) {
        const int32_t count = SmoothingSampleCount(PolylineLength(x, y, u, v), g_ContourSmoothness, n, 2 * capacity);
        BuildSplineKnots(n, closed ? 1 : 0);
        EvalSmoothingSpline(n, u, closed ? 1 : 0, count);
        if (!files.WritePart(CONTOUR_CODE_SMOOTHING, level, g_SplineOutX + 1, g_SplineOutY + 1, count))
            result.fileFailed = true;
        return;
    }
    if (!files.WritePart(CONTOUR_CODE_STRAIGHT, level, x + u, y + u, n + 1)) result.fileFailed = true;
}

} // namespace

const double* g_TraceX = nullptr;
const double* g_TraceY = nullptr;
const int32_t* g_TraceFrom = nullptr;
const int32_t* g_TraceTo = nullptr;
const int32_t* g_TracePen = nullptr;
int32_t g_TracePointCount = 0;

int32_t AllocContourTraceBuffers()
{
    FreeContourTraceBuffers();
    // A numbering that scatters neighbours over the points' memory is read through
    // the TIN's memory order; without memory for it, as it is.
    CTinOrder* order = StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount) ? nullptr : DocumentTinOrder();
    CContourTracer& tracer = DocumentTracer();
    if (tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, order)) return 0;
    return tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount) ? 0 : -1;
}

void PlanContourHeights(const double* heights, int32_t count) { DocumentTracer().PlanHeights(heights, count); }

int32_t ContourLevelsAtOnce(int32_t most) { return DocumentTracer().LevelsAtOnce(most); }

int64_t ContourListedCrossings() { return DocumentTracer().ListedCrossings(); }

bool ContourReadsInMemoryOrder() { return DocumentTracer().ReadsInMemoryOrder(); }

void FreeContourTraceBuffers()
{
    DocumentTracer().Release();
    std::vector<stContourTrace>().swap(LevelTraces());
    g_TraceX = g_TraceY = nullptr;
    g_TraceFrom = g_TraceTo = g_TracePen = nullptr;
    g_TracePointCount = 0;
}

int32_t TraceContourLevel(double height)
{
    MarkModified(DATA_PART_CONTOURS);
    CContourTracer& tracer = DocumentTracer();
    const int result = tracer.Trace(height, g_TriFlag);
    PublishTrace(tracer.Last());
    return result;
}

void TraceContourLevels(const double* heights, int32_t count, std::vector<int>& results)
{
    MarkModified(DATA_PART_CONTOURS);
    DocumentTracer().TraceMany(heights, count, g_TriFlag, LevelTraces(), results);
}

void UseTracedLevel(int32_t i) { PublishTrace(LevelTraces().at(static_cast<size_t>(i))); }

stContourLevelWrite WriteContourLevel(CContourWorkFiles& files, int32_t method, double level)
{
    stContourLevelWrite result;
    const int32_t n = g_TracePointCount;
    if (n < 2 || !g_TracePen) return result;
    const int32_t* pen = g_TracePen;
    int32_t u = 1;
    for (int32_t o = 2; o <= n && !result.fileFailed; ++o) {
        if (pen[o] == CONTOUR_PEN_MOVE && pen[o - 1] == CONTOUR_PEN_MOVE) {
            u = o;   // the lone point o - 1 is dropped
        } else if (pen[o] == CONTOUR_PEN_MOVE) {
            WriteRun(files, method, level, u, o - 1, result);
            u = o;
        } else if (o == n) {
            WriteRun(files, method, level, u, n, result);
        }
    }
    return result;
}
