#include "tin/TinFlatTriangles.h"

#include "app/DataStore.h"
#include "tin/TinPredicates.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

constexpr int FLIPS_PER_FLAT = 64;   // far above the flips a flat triangle takes: a guard only
constexpr double COORDINATE_ROUNDING = 8 * TIN_HALF_ULP;   // of the largest coordinate

// TRI_MIN_DOUBLE_AREA and what the rounding of the coordinates (a few units of
// the last place of the largest) makes of the doubled area of p, q, r.
double FlatBound(const stRndPoint& p, const stRndPoint& q, const stRndPoint& r)
{
    const double largest =
        std::max({std::fabs(p.X), std::fabs(p.Y), std::fabs(q.X), std::fabs(q.Y), std::fabs(r.X), std::fabs(r.Y)});
    const double sides = std::fabs(q.X - p.X) + std::fabs(q.Y - p.Y) + std::fabs(r.X - p.X) + std::fabs(r.Y - p.Y);
    return TRI_MIN_DOUBLE_AREA + COORDINATE_ROUNDING * largest * sides;
}

uint64_t EdgeKey(int32_t a, int32_t b)
{
    const auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

TinTriangleCorners Sorted(int32_t a, int32_t b, int32_t c)
{
    TinTriangleCorners t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

class CFlatUnfold {
public:
    CFlatUnfold(const stRndPoint* points, stTriLine* lines) : m_pts(points), m_lines(lines) {}

    // The lines that touch a corner of a flat triangle or a point joined to one,
    // by their two ends: those a flip and the flip before it (Flip's second way)
    // change.
    void IndexLines(int32_t pointCount, int32_t lineCount, const std::set<TinTriangleCorners>& flats)
    {
        constexpr uint8_t CORNER = 2, NEIGHBOUR = 1;
        std::vector<uint8_t> near(static_cast<size_t>(pointCount) + 1, 0);
        for (const TinTriangleCorners& t : flats)
            for (const int32_t k : t) near[static_cast<size_t>(k)] = CORNER;
        auto mark = [&](int32_t k) { return k > 0 ? near[static_cast<size_t>(k)] : uint8_t{0}; };
        for (int32_t i = 1; i <= lineCount; ++i) {
            const stTriLine& l = m_lines[i];
            if (mark(l.start) == CORNER || mark(l.end) == CORNER)
                for (const int32_t k : {l.start, l.end, l.left, l.right})
                    if (k > 0 && !near[static_cast<size_t>(k)]) near[static_cast<size_t>(k)] = NEIGHBOUR;
        }
        for (int32_t i = 1; i <= lineCount; ++i) {
            const stTriLine& l = m_lines[i];
            if (near[static_cast<size_t>(l.start)] || near[static_cast<size_t>(l.end)])
                m_lineOf[EdgeKey(l.start, l.end)] = i;
        }
    }

    int32_t LineOf(int32_t a, int32_t b) const
    {
        const auto it = m_lineOf.find(EdgeKey(a, b));
        return it == m_lineOf.end() ? 0 : it->second;
    }

    double DoubleArea(int32_t a, int32_t b, int32_t c) const
    {
        return TriangleDoubleArea(m_pts[a].X, m_pts[a].Y, m_pts[b].X, m_pts[b].Y, m_pts[c].X, m_pts[c].Y);
    }

    // Three points on one line: no turn either way beyond FlatBound.
    bool Collinear(int32_t a, int32_t b, int32_t c) const
    {
        return std::fabs(DoubleArea(a, b, c)) < FlatBound(m_pts[a], m_pts[b], m_pts[c]);
    }

    // A triangle of the lines would be flat.
    bool Flat(int32_t a, int32_t b, int32_t c) const { return TinStoredFlat(m_pts, a, b, c); }

    double Length2(int32_t a, int32_t b) const
    {
        const double dx = m_pts[b].X - m_pts[a].X, dy = m_pts[b].Y - m_pts[a].Y;
        return dx * dx + dy * dy;
    }

    // m lies strictly between u and v along their line.
    bool Between(int32_t u, int32_t m, int32_t v) const
    {
        const stRndPoint &a = m_pts[u], &b = m_pts[m], &c = m_pts[v];
        return (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y) > 0;
    }

    // A flat triangle the lines hold: corners on one line, its longest side a
    // line with the middle point as an apex.
    bool Holds(const TinTriangleCorners& t) const
    {
        int32_t u, m, v;
        if (!Split(t, &u, &m, &v)) return false;
        const int32_t e = LineOf(u, v);
        return e && (m_lines[e].left == m || m_lines[e].right == m);
    }

    double LongestSide2(const TinTriangleCorners& t) const
    {
        return std::max({Length2(t[0], t[1]), Length2(t[1], t[2]), Length2(t[0], t[2])});
    }

    // The longest side u-v and the middle point m (the corner facing it, taken
    // only when its angle is obtuse) of a triangle held as flat: three points on
    // one line, or three points the jitter turned over (a corner a hair beyond
    // the side facing it, as in a crowd of points within a millimetre).
    bool Split(const TinTriangleCorners& t, int32_t* u, int32_t* m, int32_t* v) const
    {
        const double a = Length2(t[1], t[2]), b = Length2(t[0], t[2]), c = Length2(t[0], t[1]);
        if (a >= b && a >= c) *u = t[1], *m = t[0], *v = t[2];
        else if (b >= c) *u = t[0], *m = t[1], *v = t[2];
        else *u = t[0], *m = t[2], *v = t[1];
        return Between(*u, *m, *v);
    }

    // The flip of the longest side of flat triangle t; the flat triangles it
    // removes and makes go out of and into `flats`. False, nothing changed, when
    // it cannot be done.
    //
    // A turned triangle u, m, v whose middle point m lies beyond a side of the
    // triangle u, v, x beyond u-v (beyond u-x, say: x a hair off the row u, m, v
    // as well) cannot be flipped at once, m-x would turn u, m, x over. Then that
    // side is flipped first, u-x to v-y where it gives proper triangles, so that
    // the triangle beyond u-v is u, v, y, and u-v is flipped to m-y; when that
    // cannot be done either, the first flip is undone.
    bool Flip(const TinTriangleCorners& t, std::set<TinTriangleCorners>* flats);

private:
    // What a flip changed, to undo it.
    struct stFlipped {
        int32_t lines[5];
        stTriLine before[5];
        uint64_t oldKey, newKey;
        bool hadFlat[2];
        TinTriangleCorners flat[2];
    };

    // The flip of line u-v, with m the apex of one of its triangles, to m-x (x
    // the apex of the other); `proper` asks for proper new triangles only, as
    // when u, v, x are not on one line. Without proper the triangles beyond are
    // flat on the line u-v as well. False, nothing changed, when it cannot be done.
    bool FlipLine(int32_t u, int32_t m, int32_t v, bool needProper, std::set<TinTriangleCorners>* flats,
                  stFlipped* done);
    void Undo(const stFlipped& done, std::set<TinTriangleCorners>* flats);

    // The triangle of line r with apex on its right (or left) turns the TIN's way.
    bool Proper(const stTriLine& r, int32_t apex, bool right) const
    {
        return right ? !Flat(r.start, r.end, apex) : !Flat(r.end, r.start, apex);
    }

    // Puts `now` into the slot of line l that holds `was`; with proper, the
    // triangle of that slot must turn the TIN's way. When `now` lies on the
    // line's other side and the triangle there is flat (its side tells nothing),
    // the line is turned round: the slots, and so the line that has each
    // triangle on its right, stay. An outline line is never turned.
    bool Replace(int32_t l, int32_t was, int32_t now, bool proper)
    {
        stTriLine& r = m_lines[l];
        const bool right = r.right == was;
        if (!right && r.left != was) return false;
        (right ? r.right : r.left) = now;
        if (!proper || Proper(r, now, right)) return true;
        const int32_t other = right ? r.left : r.right;
        if (other <= 0 || !Collinear(r.start, r.end, other)) return false;
        std::swap(r.start, r.end);
        return Proper(r, now, right);
    }

    const stRndPoint* m_pts;
    stTriLine* m_lines;
    std::unordered_map<uint64_t, int32_t> m_lineOf;
};

bool CFlatUnfold::FlipLine(int32_t u, int32_t m, int32_t v, bool needProper, std::set<TinTriangleCorners>* flats,
                           stFlipped* done)
{
    const int32_t e = LineOf(u, v);
    if (!e) return false;
    const stTriLine side = m_lines[e];
    const int32_t x = side.right == m ? side.left : (side.left == m ? side.right : 0);
    if (x <= 0) return false;   // an outline line, or no triangle beyond
    const bool proper = !Collinear(u, v, x);
    if (needProper && !proper) return false;
    if (!proper && !Between(u, x, v)) return false;   // the longer flat triangle beyond goes first
    const int32_t um = LineOf(u, m), mv = LineOf(m, v), ux = LineOf(u, x), vx = LineOf(v, x);
    if (!um || !mv || !ux || !vx || LineOf(m, x)) return false;

    const int32_t touched[4] = {um, mv, ux, vx};
    stTriLine before[4];
    for (int i = 0; i < 4; ++i) before[i] = m_lines[touched[i]];
    auto undo = [&] {
        for (int i = 0; i < 4; ++i) m_lines[touched[i]] = before[i];
        m_lines[e] = side;
        return false;
    };
    // Triangles u, m, x and m, v, x: the apices beyond the flat triangle's sides
    // and beyond the other triangle's sides change.
    if (!Replace(um, v, x, proper) || !Replace(mv, u, x, proper) || !Replace(ux, v, m, proper) ||
        !Replace(vx, u, m, proper))
        return undo();
    // The new line m-x has the triangle on its right that no other line has so.
    const bool firstOwned = m_lines[um].right == x || m_lines[ux].right == m;
    const int32_t right = firstOwned ? v : u, left = firstOwned ? u : v;
    stTriLine& n = m_lines[e];
    n.start = m;
    n.end = x;
    if (proper && Flat(m, x, right)) std::swap(n.start, n.end);
    n.right = right;
    n.left = left;
    if (proper && (Flat(n.start, n.end, right) || Flat(n.end, n.start, left))) return undo();
    done->lines[0] = e;
    done->before[0] = side;
    for (int i = 0; i < 4; ++i) done->lines[i + 1] = touched[i], done->before[i + 1] = before[i];
    done->oldKey = EdgeKey(u, v);
    done->newKey = EdgeKey(m, x);
    m_lineOf.erase(done->oldKey);
    m_lineOf[done->newKey] = e;
    done->flat[0] = Sorted(u, m, v);
    done->flat[1] = Sorted(u, v, x);
    for (int i = 0; i < 2; ++i) done->hadFlat[i] = flats->erase(done->flat[i]) > 0;
    if (!proper) {
        flats->insert(Sorted(u, m, x));
        flats->insert(Sorted(m, v, x));
    }
    return true;
}

void CFlatUnfold::Undo(const stFlipped& done, std::set<TinTriangleCorners>* flats)
{
    for (int i = 4; i >= 0; --i) m_lines[done.lines[i]] = done.before[i];
    m_lineOf.erase(done.newKey);
    m_lineOf[done.oldKey] = done.lines[0];
    for (int i = 0; i < 2; ++i)
        if (done.hadFlat[i]) flats->insert(done.flat[i]);
}

bool CFlatUnfold::Flip(const TinTriangleCorners& t, std::set<TinTriangleCorners>* flats)
{
    int32_t u, m, v;
    if (!Split(t, &u, &m, &v)) return false;
    stFlipped first, second;
    if (FlipLine(u, m, v, false, flats, &first)) return true;
    // The second way: a side of the triangle beyond first.
    const int32_t e = LineOf(u, v);
    if (!e) return false;
    const stTriLine& side = m_lines[e];
    const int32_t x = side.right == m ? side.left : (side.left == m ? side.right : 0);
    if (x <= 0 || Collinear(u, v, x)) return false;
    for (const auto& [a, b] : {std::pair{u, v}, std::pair{v, u}}) {
        if (!FlipLine(a, b, x, true, flats, &first)) continue;
        if (FlipLine(u, m, v, false, flats, &second)) return true;
        Undo(first, flats);
    }
    return false;
}

} // namespace

bool TinStoredFlat(const stRndPoint* points, int32_t a, int32_t b, int32_t c)
{
    const stRndPoint &p = points[a], &q = points[b], &r = points[c];
    return TriangleDoubleArea(p.X, p.Y, q.X, q.Y, r.X, r.Y) < FlatBound(p, q, r);
}

int32_t UnfoldFlatTriangles(const stRndPoint* points, int32_t pointCount, stTriLine* lines, int32_t lineCount,
                            const std::vector<TinTriangleCorners>& flats, TinTriangleCorners* firstLeft)
{
    if (flats.empty()) return 0;
    std::set<TinTriangleCorners> left;
    for (const TinTriangleCorners& t : flats) left.insert(Sorted(t[0], t[1], t[2]));
    CFlatUnfold unfold(points, lines);
    unfold.IndexLines(pointCount, lineCount, left);
    for (auto it = left.begin(); it != left.end();) it = unfold.Holds(*it) ? std::next(it) : left.erase(it);

    int64_t guard = FLIPS_PER_FLAT * static_cast<int64_t>(left.size());
    for (bool flipped = true; flipped && !left.empty() && guard > 0;) {
        flipped = false;
        std::vector<TinTriangleCorners> order(left.begin(), left.end());
        std::stable_sort(order.begin(), order.end(), [&](const TinTriangleCorners& a, const TinTriangleCorners& b) {
            return unfold.LongestSide2(a) > unfold.LongestSide2(b);
        });
        for (const TinTriangleCorners& t : order) {
            if (!left.count(t) || guard <= 0) continue;
            if (unfold.Flip(t, &left)) {
                flipped = true;
                --guard;
            }
        }
    }
    if (firstLeft && !left.empty()) *firstLeft = *left.begin();
    return static_cast<int32_t>(left.size());
}
