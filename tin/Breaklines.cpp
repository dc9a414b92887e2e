// Breaklines: the polyline refined through TIN vertices, new points at its
// crossings with the TIN lines, the crossed strip triangulated anew.

#include "tin/Breaklines.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "tin/TinMerge.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t STATE_CROSSED = 0x10;
constexpr uint8_t STATE_PICKS = RND_STATE_PICK1 | 0x04;
constexpr double MIN_SEGMENT = 0.001;

bool Same(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) < BREAKLINE_SAME && std::fabs(y1 - y2) < BREAKLINE_SAME;
}

// The walk profile of s -> e in g_QdnSection and the vertices of the crossed
// triangles. The walk starts without a height, so the start is written and the
// first piece is the one at it in plan, whatever an earlier section left in the
// record.
int32_t Profile(const stBreakPoint& s, const stBreakPoint& e, std::vector<int32_t>* vertices)
{
    CalcTinProfileWithTriangles(s.x, s.y, e.x, e.y, PROFILE_WALK_MODE, 1, QDN_NO_HEIGHT, vertices);
    return g_QdnSection.right.count;
}

void ForgetPicks()
{
    ClearPickedPoints();
    g_PickList[0] = 0;
    g_PickList2[0] = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~STATE_PICKS);
}

using LineKey = std::pair<int32_t, int32_t>;
LineKey KeyOf(const stTriLine& l)
{
    const int32_t a = TriPoint(l.start), b = TriPoint(l.end);
    return {std::min(a, b), std::max(a, b)};
}

// Whether (x, y) lies inside the ring of n point numbers (crossings counted).
bool InRing(const int32_t* ring, size_t n, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const stRndPoint &a = g_RndPoints[ring[i]], &b = g_RndPoints[ring[j]];
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
    }
    return in;
}

// How many of the plan points lie inside the ring of point numbers.
size_t CountInRing(const std::vector<int32_t>& ring, const std::vector<stBreakPoint>& points)
{
    size_t count = 0;
    for (const stBreakPoint& p : points) count += InRing(ring.data(), ring.size(), p.x, p.y) ? 1 : 0;
    return count;
}

// Chains the boundary lines into a closed ring in g_PickList, from the first
// of them (the first line collected can lie inside the strip); false when they
// do not close. The lines can make more than one ring: the strip can touch
// itself at a point (a triangle the walk met past the segment's end shares
// only that end with the rest), and the rim of an island the segment crosses
// can be among them. A ring that closes with boundary lines left over is one
// of several, and the chaining goes on from the next line left; the ring that
// holds the most of the segment's new points (`fresh`) is taken, the first of
// those that hold as many.
bool ChainStrip(const std::vector<std::array<int32_t, 4>>& lines, const std::vector<uint8_t>& boundary,
                const std::vector<stBreakPoint>& fresh)
{
    g_PickList[0] = 0;
    std::vector<uint8_t> used(lines.size(), 0);
    std::vector<int32_t> best;
    size_t bestHolds = 0;
    for (bool firstRing = true;; firstRing = false) {
        size_t first = 0;
        while (first < lines.size() && (!boundary[first] || used[first])) ++first;
        if (first >= lines.size()) break;
        std::vector<int32_t> ring{lines[first][0], lines[first][1]};
        used[first] = 1;
        bool closed = false;
        for (;;) {
            const int32_t last = ring.back();
            bool appended = false;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (!boundary[i] || used[i]) continue;
                int32_t other = 0;
                if (lines[i][0] == last) other = lines[i][1];
                else if (lines[i][1] == last) other = lines[i][0];
                if (!other) continue;
                used[i] = 1;
                if (other == ring.front()) {
                    closed = true;
                } else {
                    ring.push_back(other);
                    appended = true;
                }
                break;
            }
            if (closed || !appended) break;
        }
        if (!closed || ring.size() < 3 || ring.size() + 3 > PICK_LIST_ENTRIES) {
            // The first chain decides; one after a ring that closed is left out.
            if (firstRing) return false;
            continue;
        }
        const size_t holds = CountInRing(ring, fresh);
        if (best.empty() || holds > bestHolds) best = ring, bestHolds = holds;
    }
    if (best.empty()) return false;
    const auto n = static_cast<int32_t>(best.size());
    for (int32_t k = 1; k < n; ++k) g_RndPoints[best[static_cast<size_t>(k)]].state |= RND_STATE_PICK1;
    g_PickList[0] = n;
    for (int32_t k = 0; k < n; ++k) g_PickList[k + 1] = best[static_cast<size_t>(k)];
    g_PickList[n + 1] = best.front();
    g_PickList[n + 2] = 0;
    return true;
}

// What a breakline's strips held before they were triangulated anew, kept when
// the TIN has marked lines: each line of a strip as it stood in the TIN before
// the breakline (the apexes of its two triangles; NEW_LINE for a line an
// earlier strip made), and the hole triangles among the strips' triangles (all
// three lines hole lines before the breakline). Only the strips: the rest of
// the TIN keeps its lines.
constexpr std::pair<int32_t, int32_t> NEW_LINE{INT32_MIN, INT32_MIN};

bool IsMarkedLine(const stTriLine& l)
{
    return l.start < 0 || l.end < 0 || (l.left < 0 && l.left != TRI_NO_SIDE) || l.right < 0;
}

// The TIN's marked lines by their ends, as they stood before the breakline (a
// later record of the same ends replaces an earlier one). A hash table of
// fixed size: with the holes inverted every line of the TIN is marked, and a
// tree of a million lines would cost more than the breakline.
class MarkedLines {
public:
    MarkedLines()
    {
        size_t count = 0;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) count += IsMarkedLine(g_TriLines[i]) ? 1 : 0;
        if (!count) return;
        // At most three quarters full.
        size_t size = 16;
        while (size < count + count / 3 + 1) size *= 2;
        m_mask = size - 1;
        m_slots.assign(size, Entry{});
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            if (!IsMarkedLine(l)) continue;
            Entry& e = m_slots[Slot(KeyOf(l))];
            e.key = Packed(KeyOf(l));
            e.line = l;
        }
    }
    bool Empty() const { return m_slots.empty(); }
    const stTriLine* Find(const LineKey& key) const
    {
        if (m_slots.empty()) return nullptr;
        const Entry& e = m_slots[Slot(key)];
        return e.key ? &e.line : nullptr;
    }

private:
    // Never 0, the mark of an empty slot.
    static uint64_t Packed(const LineKey& key)
    {
        return ((static_cast<uint64_t>(static_cast<uint32_t>(key.first)) << 32) |
                static_cast<uint32_t>(key.second)) + 1;
    }
    // The key's slot, or the empty one where it would go.
    size_t Slot(const LineKey& key) const
    {
        const uint64_t packed = Packed(key);
        size_t slot = static_cast<size_t>((packed * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
        while (m_slots[slot].key && m_slots[slot].key != packed) slot = (slot + 1) & m_mask;
        return slot;
    }
    struct Entry {
        uint64_t key = 0;
        stTriLine line{};
    };
    size_t m_mask = 0;
    std::vector<Entry> m_slots;
};

struct StripRecord {
    const MarkedLines* marked = nullptr;
    std::map<LineKey, std::pair<int32_t, int32_t>> before;
    std::set<std::array<int32_t, 3>> holes;
};

// The points of the ring in g_PickList, the points inside it and the new points
// from firstMade on.
std::vector<int32_t> PointsInRing(int32_t firstMade)
{
    const int32_t n = g_PickList[0];
    std::vector<int32_t> out(g_PickList + 1, g_PickList + 1 + n);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const int32_t k : out) {
        x0 = std::min(x0, g_RndPoints[k].X), x1 = std::max(x1, g_RndPoints[k].X);
        y0 = std::min(y0, g_RndPoints[k].Y), y1 = std::max(y1, g_RndPoints[k].Y);
    }
    for (int32_t k = 1; k < firstMade; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        if (p.X < x0 || p.X > x1 || p.Y < y0 || p.Y > y1) continue;
        if (InRing(g_PickList + 1, static_cast<size_t>(n), p.X, p.Y)) out.push_back(k);
    }
    for (int32_t k = firstMade; k <= g_RndCount; ++k) out.push_back(k);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::pair<int32_t, int32_t> SidesOf(const stTriLine& l)
{
    auto plainApex = [](int32_t v) { return v == TRI_NO_SIDE ? v : TriPoint(v); };
    const int32_t a = plainApex(l.left), b = plainApex(l.right);
    return {std::min(a, b), std::max(a, b)};
}

// A strip line before its strip is triangulated anew: the first record of a
// line is the TIN's before the breakline (a line an earlier strip made is
// recorded as new by that strip), and its triangles that are hole triangles then.
void RecordStripLine(StripRecord* record, const stTriLine& l)
{
    const LineKey key = KeyOf(l);
    if (!record->before.emplace(key, SidesOf(l)).second) return;
    const auto& marked = *record->marked;
    auto isMarked = [&marked](int32_t a, int32_t b) { return marked.Find({std::min(a, b), std::max(a, b)}) != nullptr; };
    if (!isMarked(key.first, key.second)) return;
    for (const int32_t apex : {l.left, l.right}) {
        if (apex == TRI_NO_SIDE) continue;
        const int32_t c = TriPoint(apex);
        if (!isMarked(key.first, c) || !isMarked(key.second, c)) continue;
        std::array<int32_t, 3> t{key.first, key.second, c};
        std::sort(t.begin(), t.end());
        record->holes.insert(t);
    }
}

// Whether the plan point lies in the triangle or on its sides.
bool InTriangle(const std::array<int32_t, 3>& t, double x, double y)
{
    const stRndPoint &A = g_RndPoints[t[0]], &B = g_RndPoints[t[1]], &C = g_RndPoints[t[2]];
    auto side = [x, y](const stRndPoint& p, const stRndPoint& q) {
        const double ex = q.X - p.X, ey = q.Y - p.Y;
        const double cross = ex * (y - p.Y) - ey * (x - p.X);
        // Within a micrometre of the side counts as on it.
        return std::fabs(cross) <= 1e-6 * std::hypot(ex, ey) ? 0 : (cross > 0 ? 1 : -1);
    };
    const int a = side(A, B), b = side(B, C), c = side(C, A);
    return !((a > 0 || b > 0 || c > 0) && (a < 0 || b < 0 || c < 0));
}

constexpr double ON_LINE = 1e-6;       // a point this near a segment lies on it
constexpr double SAME_HEIGHT = 0.001;  // heights this near are one

// The points of `points` on the segment a -> b, with their distance along it, in
// that order.
std::vector<std::pair<double, int32_t>> PointsOnSegment(int32_t a, int32_t b, const std::vector<int32_t>& points)
{
    std::vector<std::pair<double, int32_t>> on;
    const stRndPoint &A = g_RndPoints[a], &B = g_RndPoints[b];
    const double length = std::hypot(B.X - A.X, B.Y - A.Y);
    if (!(length > 0.0)) return on;
    const double ux = (B.X - A.X) / length, uy = (B.Y - A.Y) / length;
    for (const int32_t k : points) {
        const stRndPoint& p = g_RndPoints[k];
        const double t = (p.X - A.X) * ux + (p.Y - A.Y) * uy;
        if (t < -ON_LINE || t > length + ON_LINE) continue;
        if (std::fabs((p.X - A.X) * uy - (p.Y - A.Y) * ux) < ON_LINE) on.push_back({t, k});
    }
    std::sort(on.begin(), on.end());
    return on;
}

// After the breakline: each segment of the chain whose TIN points are not joined
// one to the next (though making it reported no failure) into *failed; the
// points a later segment made on an earlier one at another height than the
// earlier one had there into *twoHeights. firstNew[i] is the first point number
// segment i made (firstNew[last segment + 1] one past the last new point).
void CheckMadeSegments(const std::vector<int32_t>& chain, const std::vector<int>& made,
                       const std::vector<int32_t>& firstNew, int32_t* failed, int32_t* twoHeights)
{
    const int32_t oldCount = firstNew.front(), endNew = firstNew.back();
    std::vector<int32_t> points(chain);
    for (int32_t k = oldCount; k < endNew; ++k) points.push_back(k);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Points the TIN leaves out are reported as left over already.
    points.erase(std::remove_if(points.begin(), points.end(), [](int32_t k) { return g_RndPoints[k].flag2 == 1; }),
                 points.end());
    // The TIN lines between two of those points (points is sorted).
    std::set<LineKey> edges;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const LineKey key = KeyOf(g_TriLines[i]);
        if (std::binary_search(points.begin(), points.end(), key.first) &&
            std::binary_search(points.begin(), points.end(), key.second))
            edges.insert(key);
    }
    auto madeBy = [&firstNew](int32_t k) {
        return static_cast<size_t>(std::upper_bound(firstNew.begin(), firstNew.end(), k) - firstNew.begin()) - 1;
    };
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const stRndPoint &S = g_RndPoints[chain[i]], &E = g_RndPoints[chain[i + 1]];
        if (Same(S.X, S.Y, E.X, E.Y)) continue;
        const auto on = PointsOnSegment(chain[i], chain[i + 1], points);
        bool whole = true;
        for (size_t k = 0; k + 1 < on.size(); ++k) {
            const int32_t a = on[k].second, b = on[k + 1].second;
            whole = whole && edges.count({std::min(a, b), std::max(a, b)}) != 0;
        }
        if (!whole && (made[i] == BREAKLINE_DONE || made[i] == BREAKLINE_NOTHING_NEW)) ++*failed;
        // A point a later segment made here: the height this segment had there,
        // between its points on either side that stood before that segment.
        for (size_t k = 0; k < on.size(); ++k) {
            const int32_t p = on[k].second;
            if (p < oldCount) continue;
            const size_t by = madeBy(p);
            if (by <= i) continue;
            auto older = [&](size_t j) { return on[j].second < firstNew[by]; };
            size_t lo = k, hi = k;
            while (lo > 0 && !older(lo)) --lo;
            while (hi + 1 < on.size() && !older(hi)) ++hi;
            if (!older(lo) || !older(hi) || !(on[hi].first > on[lo].first)) continue;
            const double za = g_RndPoints[on[lo].second].Z, zb = g_RndPoints[on[hi].second].Z;
            const double was = za + (on[k].first - on[lo].first) * (zb - za) / (on[hi].first - on[lo].first);
            if (std::fabs(g_RndPoints[p].Z - was) > SAME_HEIGHT) ++*twoHeights;
        }
    }
}

} // namespace

double BreaklineHeight(int rule, double value, double tinZ, double x, double y, const stBreakPoint& s,
                       const stBreakPoint& e)
{
    switch (rule) {
    case BREAKLINE_RULE_PROPORTIONAL: {
        const double length = std::max(std::hypot(e.x - s.x, e.y - s.y), MIN_SEGMENT);
        return s.z + std::hypot(x - s.x, y - s.y) * (e.z - s.z) / length;
    }
    case BREAKLINE_RULE_TIN_PLUS: return tinZ + value;
    case BREAKLINE_RULE_FIXED: return value;
    default: return tinZ;
    }
}

void RefineBreaklineThroughVertices()
{
    const int32_t count = g_PickList2[0];
    if (count < 2) return;
    std::vector<int32_t> out;
    std::vector<int32_t> vertices;
    for (int32_t i = 1; i < count; ++i) {
        const stRndPoint& A = g_RndPoints[g_PickList2[i]];
        const stRndPoint& B = g_RndPoints[g_PickList2[i + 1]];
        const int32_t m = Profile({A.X, A.Y, A.Z}, {B.X, B.Y, B.Z}, &vertices);
        // An end the TIN leaves out (a second point at a vertex's place) gives
        // way to the vertex there: the heights along the line start from the
        // height the TIN has at that place.
        auto tinPointAt = [&vertices](int32_t point) {
            const stRndPoint& p = g_RndPoints[point];
            int32_t near = 0;
            for (const int32_t v : vertices) {
                if (TriPoint(v) == point) return point;
                const stRndPoint& q = g_RndPoints[TriPoint(v)];
                if (!near && Same(p.X, p.Y, q.X, q.Y)) near = TriPoint(v);
            }
            return near ? near : point;
        };
        std::vector<int32_t> list{tinPointAt(g_PickList2[i])};
        // A profile of two points or fewer (a TIN line already, a point picked
        // twice, a segment off the TIN) leaves the segment as it is and the chain
        // goes on past it: making it adds nothing or counts as failed.
        double ux = A.X, uy = A.Y;
        const stQdnSide& r = g_QdnSection.right;
        for (int32_t k = 1; k <= m; ++k) {
            const double px = r.x[k], py = r.y[k];
            if (Same(px, py, A.X, A.Y) || Same(px, py, B.X, B.Y) || Same(px, py, ux, uy)) continue;
            int32_t found = 0;
            for (const int32_t v : vertices) {
                const stRndPoint& q = g_RndPoints[TriPoint(v)];
                if (Same(px, py, q.X, q.Y)) {
                    found = TriPoint(v);
                    break;
                }
            }
            if (found) list.push_back(found);
            else ux = px, uy = py;
        }
        list.push_back(tinPointAt(g_PickList2[i + 1]));
        for (const int32_t p : list)
            if (out.empty() || out.back() != p) out.push_back(p);
    }
    const auto n = static_cast<int32_t>(std::min<size_t>(out.size(), PICK_LIST2_ENTRIES - 4));
    for (int32_t k = 0; k < n; ++k) g_PickList2[k + 1] = out[static_cast<size_t>(k)];
    g_PickList2[0] = n;
}

namespace {

// CreateBreaklineSegment, recording the strip into *record when given.
int MakeSegment(const stBreakPoint& s, const stBreakPoint& e, int rule, double value, StripRecord* record)
{
    // Ends at one place in plan (a second point at a vertex's X, Y): nothing to follow.
    if (Same(s.x, s.y, e.x, e.y)) return BREAKLINE_NOTHING_NEW;
    std::vector<int32_t> vertices;
    const int32_t m = Profile(s, e, &vertices);
    if (m <= 2) {
        // Crossing no line from one vertex of the triangles met to another, the
        // segment is a TIN line already: nothing to add, nothing failed.
        auto atVertex = [&vertices](const stBreakPoint& p) {
            return std::any_of(vertices.begin(), vertices.end(), [&p](int32_t v) {
                const stRndPoint& q = g_RndPoints[TriPoint(v)];
                return Same(p.x, p.y, q.X, q.Y);
            });
        };
        return m == 2 && atVertex(s) && atVertex(e) ? BREAKLINE_NOTHING_NEW : BREAKLINE_NO_PROFILE;
    }
    if (EnsureRndRoomFor(m) != 0) return BREAKLINE_NO_MEMORY;
    for (int32_t& v : vertices) v = TriPoint(v);
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    if (vertices.size() < 3) return BREAKLINE_FEW_VERTICES;

    std::vector<stBreakPoint> fresh;
    double lx = s.x, ly = s.y;
    const stQdnSide& r = g_QdnSection.right;
    for (int32_t k = 1; k <= m; ++k) {
        const double px = r.x[k], py = r.y[k];
        if (Same(px, py, s.x, s.y) || Same(px, py, e.x, e.y) || Same(px, py, lx, ly)) continue;
        bool onVertex = false;
        for (const int32_t v : vertices) onVertex = onVertex || Same(px, py, g_RndPoints[v].X, g_RndPoints[v].Y);
        if (onVertex) continue;
        fresh.push_back({px, py, r.height[k]});
        lx = px, ly = py;
    }
    // One pass over the points for both bits. The crossing bit is the one
    // marking a hole leaves on the points it took lines from: one left from
    // before would draw lines away from the segment into the strip. The first
    // pick list is made anew from the strip below.
    auto clearBits = [](uint8_t bits) {
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~bits);
    };
    if (fresh.empty()) {
        clearBits(STATE_CROSSED);
        return BREAKLINE_NOTHING_NEW;
    }
    clearBits(STATE_CROSSED | RND_STATE_PICK1);
    const int32_t firstMade = g_RndCount + 1;
    for (const stBreakPoint& f : fresh) {
        stRndPoint& p = g_RndPoints[++g_RndCount];
        std::memset(&p, 0, sizeof(p));
        p.X = f.x;
        p.Y = f.y;
        p.Z = BreaklineHeight(rule, value, f.z, f.x, f.y, s, e);
    }
    WriteRndEndRecord(g_RndPoints, g_RndCount);

    // The strip: the lines between crossed-triangle vertices, marked and collected.
    for (const int32_t v : vertices) g_RndPoints[v].state |= STATE_CROSSED;
    auto crossed = [](int32_t v) { return v != TRI_NO_SIDE && (g_RndPoints[TriPoint(v)].state & STATE_CROSSED); };
    std::vector<std::array<int32_t, 4>> strip;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        if (!crossed(l.start) || !crossed(l.end)) continue;
        auto neg = [](int32_t v) { return v == TRI_NO_SIDE ? v : -TriPoint(v); };
        l = {neg(l.start), neg(l.end), neg(l.left), neg(l.right), l.flag};
        strip.push_back({TriPoint(l.start), TriPoint(l.end), TriPoint(l.left), TriPoint(l.right)});
    }
    std::map<int32_t, int> ends;
    for (const auto& l : strip) ++ends[l[0]], ++ends[l[1]];
    std::vector<uint8_t> boundary(strip.size(), 0);
    for (size_t i = 0; i < strip.size(); ++i) {
        const bool leftIn = strip[i][2] != TRI_NO_SIDE && ends.count(strip[i][2]);
        const bool rightIn = ends.count(strip[i][3]) != 0;
        boundary[i] = leftIn != rightIn;
    }
    ClearPickedPoints();
    g_PickList[0] = 0;
    int result = BREAKLINE_DONE;
    if (std::count(boundary.begin(), boundary.end(), 1) > 2 && ChainStrip(strip, boundary, fresh)) {
        OrientPolygonCcw(g_PickList);
        // What is triangulated anew is all inside the ring, which can hold more
        // than the crossed triangles (those of a hole the walk passes over):
        // every line between points in or on it is recorded.
        // The area's marks do not outlive the partial TIN, which clears every
        // point's state: each look at the lines marks it for itself.
        std::vector<int32_t> area;
        auto eachLineInArea = [&area, &crossed](auto&& take) {
            for (const int32_t k : area) g_RndPoints[k].state |= STATE_CROSSED;
            for (int32_t i = 1; i <= g_TriLineCount; ++i)
                if (crossed(g_TriLines[i].start) && crossed(g_TriLines[i].end)) take(g_TriLines[i]);
            for (const int32_t k : area) g_RndPoints[k].state &= static_cast<uint8_t>(~STATE_CROSSED);
        };
        if (record) {
            area = PointsInRing(firstMade);
            eachLineInArea([record](const stTriLine& l) { RecordStripLine(record, l); });
        }
        MarkLinesInSelectionPolygon(g_PickList[0] + 1, 0);
        CalcPartialTin(1);
        // The lines the ring holds now that it did not before are new.
        if (record) eachLineInArea([record](const stTriLine& l) { record->before.emplace(KeyOf(l), NEW_LINE); });
    } else {
        result = BREAKLINE_NOT_CHAINED;
    }
    for (const int32_t v : vertices)
        if (v <= g_RndCount) g_RndPoints[v].state &= static_cast<uint8_t>(~STATE_CROSSED);
    return result;
}

} // namespace

int CreateBreaklineSegment(const stBreakPoint& s, const stBreakPoint& e, int rule, double value)
{
    return MakeSegment(s, e, rule, value, nullptr);
}

int32_t CollectLeftoverBreakPoints(int32_t first, int32_t last, int32_t* list, int32_t listEntries)
{
    const int32_t lo = std::min(first, last), hi = std::max(first, last);
    if (hi <= 0 || lo > g_RndCount) return 0;
    int32_t n = 0;
    for (int32_t k = std::max(lo, 1); k <= std::min(hi, g_RndCount) && n < listEntries; ++k)
        if (g_RndPoints[k].flag2 == 1) list[n++] = k;
    return n;
}

void InsertPointOnTinLine(int32_t point)
{
    if (point < 1 || point > g_RndCount) return;
    const stRndPoint& P = g_RndPoints[point];
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.left == TRI_NO_SIDE) continue;
        const int32_t a = TriPoint(l.start), b = TriPoint(l.end);
        if (a == point || b == point) continue;
        const stRndPoint &A = g_RndPoints[a], &B = g_RndPoints[b];
        if (P.X < std::min(A.X, B.X) || P.X > std::max(A.X, B.X) || P.Y < std::min(A.Y, B.Y) ||
            P.Y > std::max(A.Y, B.Y))
            continue;
        double dist = 0.0, fx = 0.0, fy = 0.0;
        int pos = 0;
        DistPointToSegment(A.X, A.Y, B.X, B.Y, P.X, P.Y, BREAKLINE_SAME, &dist, &fx, &fy, &pos);
        if (!(dist < BREAKLINE_SAME)) continue;
        g_PickList[0] = 4;
        g_PickList[1] = a;
        g_PickList[2] = TriPoint(l.left);
        g_PickList[3] = b;
        g_PickList[4] = TriPoint(l.right);
        g_PickList[5] = a;
        g_PickList[6] = 0;
        MarkLinesInSelectionPolygon(5, 0);
        CalcPartialTin(1);
        return;
    }
}

stBreaklineResult MakeBreakline(int rule, double value, void (*progress)(int percent))
{
    stBreaklineResult result;
    RefineBreaklineThroughVertices();
    const int32_t count = g_PickList2[0];
    if (count < 2) return result;
    // Hole and merge marks of the lines before: restored on the lines that keep their ends.
    const MarkedLines marked;
    // With marked lines, the strips are recorded to find the lines the
    // breakline made anew inside a hole.
    StripRecord strips;
    strips.marked = &marked;
    StripRecord* record = marked.Empty() ? nullptr : &strips;
    const int32_t oldCount = g_RndCount;
    const std::vector<int32_t> chain(g_PickList2 + 1, g_PickList2 + 1 + count);
    std::vector<int> made;
    std::vector<int32_t> firstNew;
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (progress) progress(static_cast<int>((i + 1) * 100 / (count - 1)));
        const stRndPoint& S = g_RndPoints[chain[static_cast<size_t>(i)]];
        const stRndPoint& E = g_RndPoints[chain[static_cast<size_t>(i + 1)]];
        firstNew.push_back(g_RndCount + 1);
        const int r = MakeSegment({S.X, S.Y, S.Z}, {E.X, E.Y, E.Z}, rule, value, record);
        made.push_back(r);
        if (r != BREAKLINE_DONE && r != BREAKLINE_NOTHING_NEW) ++result.segmentsFailed;
    }
    firstNew.push_back(g_RndCount + 1);
    ForgetPicks();
    const std::vector<std::array<int32_t, 3>> holes(strips.holes.begin(), strips.holes.end());
    // The points of the strips' lines: a line with an end elsewhere was in no strip.
    std::vector<uint8_t> inStrips(static_cast<size_t>(g_RndCount) + 1, 0);
    for (const auto& entry : strips.before) {
        inStrips[static_cast<size_t>(entry.first.first)] = 1;
        inStrips[static_cast<size_t>(entry.first.second)] = 1;
    }
    auto plain = [](int32_t v) { return v == TRI_NO_SIDE ? v : TriPoint(v); };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        l = {plain(l.start), plain(l.end), plain(l.left), plain(l.right), l.flag};
        if (!holes.empty()) {
            // A line made anew (or between new triangles) inside a hole's area
            // is a hole line: the breakline does not fill the hole it crosses.
            // Lines no strip held keep their triangles.
            const LineKey key = KeyOf(l);
            const bool both = static_cast<size_t>(key.second) < inStrips.size() &&
                              inStrips[static_cast<size_t>(key.first)] && inStrips[static_cast<size_t>(key.second)];
            const auto was = both ? strips.before.find(key) : strips.before.end();
            if (was != strips.before.end() && was->second != SidesOf(l)) {
                const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end];
                const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
                if (std::any_of(holes.begin(), holes.end(), [mx, my](const auto& t) { return InTriangle(t, mx, my); })) {
                    l = {-l.start, -l.end, l.left == TRI_NO_SIDE ? l.left : -l.left, -l.right, l.flag};
                    continue;
                }
            }
        }
        const stTriLine* it = marked.Find(KeyOf(l));
        if (!it) continue;
        // The same line between the same triangles (either way round) keeps its old record.
        const stTriLine& was = *it;
        const int32_t wl = plain(was.left), wr = plain(was.right);
        if ((l.left == wl && l.right == wr) || (l.left == wr && l.right == wl)) l = was;
    }
    if (marked.Empty()) g_TriFlag = 0;
    // Only the points this breakline made: with none, the range would run back
    // to the last old point (the collector takes its bounds either way round).
    std::vector<int32_t> leftover(static_cast<size_t>(std::max(g_RndCount - oldCount, 0)) + 1);
    const bool madePoints = g_RndCount > oldCount;
    const int32_t n = madePoints ? CollectLeftoverBreakPoints(oldCount + 1, g_RndCount, leftover.data(),
                                                              static_cast<int32_t>(leftover.size()))
                                 : 0;
    for (int32_t k = 0; k < n; ++k) {
        if (progress) progress(static_cast<int>(k * 100 / n));
        InsertPointOnTinLine(leftover[static_cast<size_t>(k)]);
    }
    CheckMadeSegments(chain, made, firstNew, &result.segmentsFailed, &result.crossingsAtTwoHeights);
    result.badTriangles = MarkBadTriangles(nullptr);
    result.leftover = madePoints ? CollectLeftoverBreakPoints(oldCount + 1, g_RndCount, leftover.data(),
                                                              static_cast<int32_t>(leftover.size()))
                                 : 0;
    result.added = g_RndCount - oldCount;
    ForgetPicks();
    return result;
}
