// Delaunay triangulation by insertion with flips, and forced edges.
//
// Rules and choices:
// 1. The points are inserted in the caller's order (the TIN front gives them in
//    the order of a space-filling curve over its cells, so that each point lies
//    near the one before); each is located by walking from the last triangle
//    made, across any edge that has the point strictly on its right.
// 2. A point strictly inside a triangle splits it into three, a point on an edge
//    splits the two triangles beside it into four; a point on a vertex is a
//    duplicate and ends the triangulation (Degenerate). Then every edge opposite
//    the new point is flipped while the point beyond it lies strictly inside the
//    triangle's circle (exact predicates, so ties keep the edge).
// 3. A frame of four corners, as far beyond the points as they are wide, holds
//    every point strictly inside; triangles of the frame are never part of a TIN.
// 4. Forcing an edge a-b: the edges it crosses are collected walking from a;
//    each is flipped when its quadrilateral is strictly convex (else taken again
//    later), and the new edges that still cross a-b are taken again; then the new
//    edges are flipped back towards Delaunay, forced ones never. A vertex on a-b
//    or a forced edge across it ends the forcing (Degenerate).

#include "tin/TinDelaunay.h"

#include "tin/TinPredicates.h"

namespace {

constexpr int32_t NONE = -1;

// The places (0..2) after and before place i of a triangle, without a branch:
// the three answers packed two bits each.
inline int32_t NextPlace(int32_t i) { return (0b001001 >> (2 * i)) & 3; }
inline int32_t PrevPlace(int32_t i) { return (0b010010 >> (2 * i)) & 3; }

} // namespace

size_t CTinDelaunay::EntriesFor(int32_t vertices) { return 6 * (2 * (static_cast<size_t>(vertices) + 4) + 4); }

void CTinDelaunay::Attach(int32_t* triangleEntries, int32_t* vertexEdges)
{
    tv = triangleEntries;
    tn = triangleEntries + 3;
    m_vertexEdge = vertexEdges;
    triangles = 0;
    ClearForced();
}

double CTinDelaunay::Orient(int32_t a, int32_t b, int32_t c) const
{
    const stTinXY *pa = m_xy + a, *pb = m_xy + b, *pc = m_xy + c;
    return TinOrient(pa->x, pa->y, pb->x, pb->y, pc->x, pc->y);
}

// ---- Insertion ---------------------------------------------------------------------

// The triangle holding p, walking from t. *onEdges counts the edges p lies on and
// *edge is the last of them. The edges are tested in their order in the
// triangle, the one entered through left out (p lies on its left); the two
// vertices of that edge are carried over with their differences to p, so that a
// step loads only the triangle's third vertex.
int32_t CTinDelaunay::Locate(int32_t p, int32_t t, int* onEdges, int32_t* edge) const
{
    const stTinXY* xy = m_xy;
    const int32_t* vertex = tv;
    const int32_t* twin = tn;
    const double px = xy[p].x, py = xy[p].y;
    // The sign of p against the edge u -> w (corners relative to p), as TinOrient(u, w, p).
    auto side = [&](double ux, double uy, int32_t u, double wx, double wy, int32_t w) {
        return TinOrientOfDifferences(ux, uy, wx, wy, xy[u].x, xy[u].y, xy[w].x, xy[w].y, px, py);
    };

    // The first triangle: all three edges.
    int32_t next = NONE;
    int32_t a = 0, b = 0;               // next runs a -> b
    double ax = 0, ay = 0, bx = 0, by = 0;
    {
        int32_t v[3];
        double x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = vertex[6 * t + i];
            x[i] = xy[v[i]].x - px;
            y[i] = xy[v[i]].y - py;
        }
        int zeros = 0;
        int32_t zeroEdge = NONE;
        for (int i = 0; i < 3; ++i) {
            const int k = NextPlace(i);
            const double s = side(x[i], y[i], v[i], x[k], y[k], v[k]);
            if (s < 0) {
                next = 6 * t + i;
                a = v[i], ax = x[i], ay = y[i];
                b = v[k], bx = x[k], by = y[k];
                break;
            }
            if (s == 0) {
                ++zeros;
                zeroEdge = 6 * t + i;
            }
        }
        if (next == NONE) {
            *onEdges = zeros;
            *edge = zeroEdge;
            return t;
        }
    }
    // Entered through from (b -> a) of triangle [b, a, c]: the edges a -> c and
    // c -> b remain, tested in the triangle's order (c -> b first when from is
    // its middle edge); crossing a -> c makes c the new b, c -> b the new a.
    for (;;) {
        const int32_t from = twin[next];
        const auto base = static_cast<int32_t>(static_cast<uint32_t>(from) / 6 * 6);
        const int32_t j = from - base;
        const int32_t ac = base + NextPlace(j), cb = base + PrevPlace(j);
        const int32_t c = vertex[cb];
        const double cx = xy[c].x - px, cy = xy[c].y - py;
        double sAc, sCb;
        if (j != 1) {
            sAc = side(ax, ay, a, cx, cy, c);
            if (sAc < 0) {
                next = ac, b = c, bx = cx, by = cy;
                continue;
            }
        }
        sCb = side(cx, cy, c, bx, by, b);
        if (sCb < 0) {
            next = cb, a = c, ax = cx, ay = cy;
            continue;
        }
        if (j == 1) {
            sAc = side(ax, ay, a, cx, cy, c);
            if (sAc < 0) {
                next = ac, b = c, bx = cx, by = cy;
                continue;
            }
        }
        *onEdges = (sAc == 0) + (sCb == 0);
        *edge = j == 1 ? (sAc == 0 ? ac : sCb == 0 ? cb : NONE) : (sCb == 0 ? cb : sAc == 0 ? ac : NONE);
        return base / 6;
    }
}

TinMeshResult CTinDelaunay::InsertPoint(int32_t p, int32_t* start)
{
    int onEdges = 0;
    int32_t edge = NONE;
    const int32_t t = Locate(p, *start, &onEdges, &edge);
    int32_t first = NONE;
    if (onEdges >= 2) return TinMeshResult::Degenerate;
    if (onEdges == 1) {
        const int32_t a = tv[edge], b = tv[TinNext(edge)];
        if ((m_xy[a].x == m_xy[p].x && m_xy[a].y == m_xy[p].y) || (m_xy[b].x == m_xy[p].x && m_xy[b].y == m_xy[p].y))
            return TinMeshResult::Degenerate;
        first = SplitEdge(edge, p);
    } else {
        for (int i = 0; i < 3; ++i) {
            const stTinXY& v = m_xy[tv[6 * t + i]];
            if (v.x == m_xy[p].x && v.y == m_xy[p].y) return TinMeshResult::Degenerate;
        }
        first = SplitTriangle(t, p);
    }
    Legalize(p, first);
    *start = t;
    return TinMeshResult::Done;
}

void CTinDelaunay::Relink(int32_t e, int32_t twin)
{
    tn[e] = twin;
    if (twin != NONE) tn[twin] = e;
}

// Triangle [a, b, c] becomes [a, b, p], [b, c, p] and [c, a, p]; each has p last,
// so the edge opposite p is its first half-edge.
int32_t CTinDelaunay::SplitTriangle(int32_t t, int32_t p)
{
    const int32_t t1 = triangles++, t2 = triangles++;
    const int32_t a = tv[6 * t], b = tv[6 * t + 1], c = tv[6 * t + 2];
    const int32_t n1 = tn[6 * t + 1], n2 = tn[6 * t + 2];
    tv[6 * t + 2] = p;
    tv[6 * t1] = b, tv[6 * t1 + 1] = c, tv[6 * t1 + 2] = p;
    tv[6 * t2] = c, tv[6 * t2 + 1] = a, tv[6 * t2 + 2] = p;
    Relink(6 * t1, n1);
    Relink(6 * t2, n2);
    Relink(6 * t + 1, 6 * t1 + 2);
    Relink(6 * t + 2, 6 * t2 + 1);
    Relink(6 * t1 + 1, 6 * t2 + 2);
    PushEdges(6 * t, 6 * t1);
    return 6 * t2;
}

// p on the edge a -> b of [a, b, c], whose twin lies in [b, a, d]: four triangles
// [b, c, p], [c, a, p], [a, d, p] and [d, b, p].
int32_t CTinDelaunay::SplitEdge(int32_t e, int32_t p)
{
    const int32_t o = tn[e];
    const int32_t t0 = TinTriangle(e), t2 = TinTriangle(o);
    const int32_t t1 = triangles++, t3 = triangles++;
    const int32_t a = tv[e], b = tv[TinNext(e)], c = tv[TinPrev(e)], d = tv[TinPrev(o)];
    const int32_t nbc = tn[TinNext(e)], nca = tn[TinPrev(e)], nad = tn[TinNext(o)], ndb = tn[TinPrev(o)];
    tv[6 * t0] = b, tv[6 * t0 + 1] = c, tv[6 * t0 + 2] = p;
    tv[6 * t1] = c, tv[6 * t1 + 1] = a, tv[6 * t1 + 2] = p;
    tv[6 * t2] = a, tv[6 * t2 + 1] = d, tv[6 * t2 + 2] = p;
    tv[6 * t3] = d, tv[6 * t3 + 1] = b, tv[6 * t3 + 2] = p;
    Relink(6 * t0, nbc);
    Relink(6 * t1, nca);
    Relink(6 * t2, nad);
    Relink(6 * t3, ndb);
    Relink(6 * t0 + 1, 6 * t1 + 2);
    Relink(6 * t1 + 1, 6 * t2 + 2);
    Relink(6 * t2 + 1, 6 * t3 + 2);
    Relink(6 * t3 + 1, 6 * t0 + 2);
    PushEdges(6 * t0, 6 * t1, 6 * t2);
    return 6 * t3;
}

// Flips the edge first, then those on the stack (each the first half-edge of a
// triangle whose last vertex is p), while the vertex beyond lies strictly inside
// the circle. The flip is Flip's, written out here with the vertices already at
// hand. The circle test takes p as its reference point: the determinant of
// (v, u, q, p) is that of (u, v, p, q), and the terms of u and v are ready while
// q is still loading.
void CTinDelaunay::Legalize(int32_t p, int32_t first)
{
    int32_t* const vertex = tv;         // kept in registers: the stores below are to their entries
    int32_t* const twin = tn;
    const stTinXY* const xy = m_xy;
    auto relink = [twin](int32_t e, int32_t o) {
        twin[e] = o;
        if (o != NONE) twin[o] = e;
    };
    const double px = xy[p].x, py = xy[p].y;
    int32_t* stack = m_stack.data();
    size_t top = m_stackTop, room = m_stack.size();
    // First the edge first, then after a flip the edge q -> v it made (each would
    // be the top of the stack), with its twin and corners kept at hand.
    int32_t e = first, o = twin[first], u = vertex[first], v = vertex[first + 1];
    stTinXY uc = xy[u], vc = xy[v];
    if (o == NONE) e = NONE;
    for (;;) {
        if (e == NONE) {
            if (top == 0) break;
            e = stack[--top];
            o = twin[e];
            if (o == NONE) {
                e = NONE;
                continue;
            }
            u = vertex[e], v = vertex[e + 1];
            uc = xy[u], vc = xy[v];
        }
        const auto f = static_cast<int32_t>(static_cast<uint32_t>(o) / 6 * 6);
        const int32_t oi = o - f;                             // o's place in its triangle
        const int32_t oNext = f + NextPlace(oi), oPrev = f + PrevPlace(oi);
        const int32_t q = vertex[oPrev];
        const stTinXY qc = xy[q];
        if (TinInCircle(vc.x, vc.y, uc.x, uc.y, qc.x, qc.y, px, py) <= 0) {
            e = NONE;
            continue;
        }
        // [u, v, p] and [v, u, q] become [u, q, p] and [q, v, p].
        const int32_t nvp = twin[e + 1], npu = twin[e + 2], nuq = twin[oNext], nqv = twin[oPrev];
        vertex[e + 1] = q;
        vertex[f] = q, vertex[f + 1] = v, vertex[f + 2] = p;
        relink(e, nuq);
        relink(e + 2, npu);
        relink(f, nqv);
        relink(f + 1, nvp);
        relink(e + 1, f + 2);
        if (top + 1 > room) {
            room *= 2;
            m_stack.resize(room);
            stack = m_stack.data();
        }
        stack[top++] = e;
        e = nqv == NONE ? NONE : f;
        o = nqv;
        u = q;
        uc = qc;
    }
    m_stackTop = 0;
}

// The edge u -> v of [u, v, p] with twin in [v, u, q] becomes p-q: the triangles
// [u, q, p] (where u -> v was) and [q, v, p] (where its twin was).
void CTinDelaunay::Flip(int32_t e)
{
    const int32_t o = tn[e];
    const int32_t t1 = TinTriangle(e), t2 = TinTriangle(o);
    const int32_t u = tv[e], v = tv[TinNext(e)], p = tv[TinPrev(e)], q = tv[TinPrev(o)];
    const int32_t nvp = tn[TinNext(e)], npu = tn[TinPrev(e)], nuq = tn[TinNext(o)], nqv = tn[TinPrev(o)];
    tv[6 * t1] = u, tv[6 * t1 + 1] = q, tv[6 * t1 + 2] = p;
    tv[6 * t2] = q, tv[6 * t2 + 1] = v, tv[6 * t2 + 2] = p;
    Relink(6 * t1, nuq);
    Relink(6 * t1 + 2, npu);
    Relink(6 * t2, nqv);
    Relink(6 * t2 + 1, nvp);
    Relink(6 * t1 + 1, 6 * t2 + 2);
    if (m_tracking) {
        int32_t* ve = m_vertexEdge;
        ve[u] = 6 * t1;
        ve[q] = 6 * t1 + 1;
        ve[p] = 6 * t1 + 2;
        ve[v] = 6 * t2 + 1;
    }
}

// ---- Forced edges ------------------------------------------------------------------

void CTinDelaunay::PrepareForcing(const uint8_t* endsForced)
{
    for (int32_t t = triangles - 1; t >= 0; --t)
        for (int32_t e = 6 * t + 2; e >= 6 * t; --e) m_vertexEdge[tv[e]] = e;
    m_endsForced = endsForced;
    m_tracking = true;
}

void CTinDelaunay::ClearForced()
{
    m_forced.assign(FORCED_START_SLOTS, 0);
    m_forcedCount = 0;
    m_forcedShift = 64 - FORCED_START_BITS;
}

void CTinDelaunay::PlaceForced(uint64_t key)
{
    const size_t mask = m_forced.size() - 1;
    size_t i = ForcedSlot(key);
    while (m_forced[i] != 0) i = (i + 1) & mask;
    m_forced[i] = key;
}

void CTinDelaunay::AddForced(int32_t u, int32_t v)
{
    if (InForcedSet(u, v)) return;
    if (2 * (static_cast<size_t>(m_forcedCount) + 1) > m_forced.size()) {   // grow to four times the slots
        std::vector<uint64_t> old(m_forced.size() * 4, 0);
        old.swap(m_forced);
        m_forcedShift -= 2;
        for (const uint64_t key : old)
            if (key != 0) PlaceForced(key);
    }
    PlaceForced(ForcedKey(u, v));
    ++m_forcedCount;
}

// Around u counter-clockwise: from u -> x to the half-edge leaving u after it.
int32_t CTinDelaunay::FindHalfEdge(int32_t u, int32_t v) const
{
    const int32_t first = m_vertexEdge[u];
    int32_t e = first;
    do {
        if (tv[TinNext(e)] == v) return e;
        e = tn[TinPrev(e)];
    } while (e != NONE && e != first);
    if (e == NONE) {   // on the frame: go round the other way
        e = first;
        for (int32_t back = tn[e]; back != NONE; back = tn[e]) {
            e = TinNext(back);
            if (tv[TinNext(e)] == v) return e;
        }
    }
    return NONE;
}

// The two triangles of e form a strictly convex quadrilateral.
bool CTinDelaunay::ConvexQuad(int32_t e) const
{
    const int32_t o = tn[e];
    const int32_t u = tv[e], v = tv[TinNext(e)], p = tv[TinPrev(e)], q = tv[TinPrev(o)];
    return Orient(p, q, v) > 0 && Orient(q, p, u) > 0;
}

TinMeshResult CTinDelaunay::ForceEdge(int32_t a, int32_t b)
{
    struct Pair {
        int32_t u, v;
    };
    if (FindHalfEdge(a, b) != NONE) {
        AddForced(a, b);
        return TinMeshResult::Done;
    }
    // The first edge crossed: in the triangle at a whose corner holds the direction of b.
    std::vector<Pair> crossed;
    const int32_t first = m_vertexEdge[a];
    int32_t e = first, cross = NONE;
    do {
        const int32_t x = tv[TinNext(e)], y = tv[TinPrev(e)];
        const double sx = Orient(a, b, x);
        if (sx == 0 && (m_xy[x].x - m_xy[a].x) * (m_xy[b].x - m_xy[a].x) + (m_xy[x].y - m_xy[a].y) * (m_xy[b].y - m_xy[a].y) > 0)
            return TinMeshResult::Degenerate;         // x on the segment
        if (sx < 0 && Orient(a, b, y) > 0) {
            cross = TinNext(e);                       // x -> y, x on the right of a -> b
            break;
        }
        e = tn[TinPrev(e)];
    } while (e != NONE && e != first);
    if (cross == NONE) return TinMeshResult::Degenerate;
    for (;;) {
        const int32_t x = tv[cross], y = tv[TinNext(cross)];
        if (IsForced(x, y)) return TinMeshResult::Degenerate;
        crossed.push_back({x, y});
        const int32_t o = tn[cross];
        if (o == NONE) return TinMeshResult::Degenerate;
        const int32_t w = tv[TinPrev(o)];
        if (w == b) break;
        const double s = Orient(a, b, w);
        if (s == 0) return TinMeshResult::Degenerate;
        cross = s > 0 ? TinNext(o) : TinPrev(o);     // x -> w or w -> y
    }

    // Flip the crossed edges away, then back towards Delaunay.
    std::vector<Pair> made;
    size_t head = 0;
    while (head < crossed.size()) {
        const Pair c = crossed[head++];
        const int32_t h = FindHalfEdge(c.u, c.v);
        if (h == NONE) return TinMeshResult::Degenerate;
        if (!ConvexQuad(h)) {
            crossed.push_back(c);
            continue;
        }
        const int32_t p = tv[TinPrev(h)], q = tv[TinPrev(tn[h])];
        Flip(h);
        const bool stillCrosses = p != a && p != b && q != a && q != b && (Orient(a, b, p) > 0) != (Orient(a, b, q) > 0);
        (stillCrosses ? crossed : made).push_back({p, q});
        if (head > 64 && head * 2 > crossed.size()) {   // keep the queue short
            crossed.erase(crossed.begin(), crossed.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
    }
    AddForced(a, b);
    while (!made.empty()) {
        const Pair c = made.back();
        made.pop_back();
        if (IsForced(c.u, c.v)) continue;
        const int32_t h = FindHalfEdge(c.u, c.v);
        if (h == NONE) continue;
        const int32_t o = tn[h];
        if (o == NONE) continue;
        const stTinXY& u = m_xy[c.u];
        const stTinXY& v = m_xy[c.v];
        const stTinXY& p = m_xy[tv[TinPrev(h)]];
        const stTinXY& q = m_xy[tv[TinPrev(o)]];
        if (TinInCircle(u.x, u.y, v.x, v.y, p.x, p.y, q.x, q.y) <= 0) continue;
        const int32_t pv = tv[TinPrev(h)], qv = tv[TinPrev(o)];
        Flip(h);
        made.push_back({c.u, qv});
        made.push_back({qv, c.v});
        made.push_back({c.v, pv});
        made.push_back({pv, c.u});
    }
    return TinMeshResult::Done;
}
