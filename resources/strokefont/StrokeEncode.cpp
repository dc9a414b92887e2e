// Glyph strokes to code bytes. Steps: simplify each polyline, snap nearly
// horizontal and vertical runs to exact ones, round to the grid, drop
// zero-length and repeated segments, join collinear pieces, then walk the
// segment graph in as few pen moves as we can and write the codes.
#include "StrokeEncode.h"

#include "render/StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

namespace {

constexpr int DOT_SIZE = 3;  // units across; a closed polyline no larger is a dot

struct IPt {
    int x, y;
    auto operator<=>(const IPt&) const = default;
};

struct Seg {
    IPt a, b;  // a < b
    auto operator<=>(const Seg&) const = default;
};

Seg MakeSeg(IPt p, IPt q)
{
    return p < q ? Seg{p, q} : Seg{q, p};
}

// ---- Douglas-Peucker ------------------------------------------------------------

double DistToSegment(const GridPt& p, const GridPt& a, const GridPt& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

void KeepFarthest(const std::vector<GridPt>& pts, size_t first, size_t last, double tol, std::vector<bool>& keep)
{
    if (last <= first + 1) return;
    double worst = -1.0;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
        const double d = DistToSegment(pts[i], pts[first], pts[last]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst <= tol) return;
    keep[at] = true;
    KeepFarthest(pts, first, at, tol, keep);
    KeepFarthest(pts, at, last, tol, keep);
}

// ---- Snapping -------------------------------------------------------------------

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int Find(int i) { return parent[i] == i ? i : parent[i] = Find(parent[i]); }
    void Unite(int a, int b) { parent[Find(a)] = Find(b); }
};

// Mean of the coordinates in each group, rounded into the grid.
std::vector<int> SnapGroups(UnionFind& groups, const std::vector<double>& coord)
{
    std::map<int, std::pair<double, int>> sums;
    for (size_t i = 0; i < coord.size(); ++i) {
        auto& s = sums[groups.Find(static_cast<int>(i))];
        s.first += coord[i];
        ++s.second;
    }
    std::vector<int> out(coord.size());
    for (size_t i = 0; i < coord.size(); ++i) {
        const auto& s = sums[groups.Find(static_cast<int>(i))];
        out[i] = std::clamp(static_cast<int>(std::lround(s.first / s.second)), 0, STROKE_GRID - 1);
    }
    return out;
}

// Polylines as integer points. Points shared between polylines stay shared;
// a nearly axis-parallel piece has both ends put on one row or column.
std::vector<std::vector<IPt>> SnapToGrid(const GlyphStrokes& strokes, const EncodeParams& params)
{
    std::map<std::pair<double, double>, int> ids;
    std::vector<double> xs, ys;
    std::vector<std::vector<int>> lines;
    for (const auto& line : strokes) {
        std::vector<int> ids1;
        for (const GridPt& p : SimplifyPolyline(line, params.simplifyTol)) {
            auto [it, added] = ids.try_emplace({p.x, p.y}, static_cast<int>(xs.size()));
            if (added) {
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
            ids1.push_back(it->second);
        }
        lines.push_back(std::move(ids1));
    }
    UnionFind sameX(xs.size()), sameY(ys.size());
    for (const auto& line : lines) {
        for (size_t i = 1; i < line.size(); ++i) {
            const int a = line[i - 1], b = line[i];
            const double dx = std::abs(xs[b] - xs[a]), dy = std::abs(ys[b] - ys[a]);
            if (dy <= std::max(params.axisSlack, params.axisSlope * dx)) sameY.Unite(a, b);
            if (dx <= std::max(params.axisSlack, params.axisSlope * dy)) sameX.Unite(a, b);
        }
    }
    const std::vector<int> ix = SnapGroups(sameX, xs), iy = SnapGroups(sameY, ys);
    std::vector<std::vector<IPt>> out;
    for (const auto& line : lines) {
        std::vector<IPt> pts;
        for (int id : line) pts.push_back({ix[id], iy[id]});
        out.push_back(std::move(pts));
    }
    return out;
}

// ---- Segment set ------------------------------------------------------------------

struct Box {
    int minX, minY, maxX, maxY;
};

Box Bounds(const std::vector<IPt>& line)
{
    Box b{STROKE_GRID, STROKE_GRID, -1, -1};
    for (IPt p : line) b = {std::min(b.minX, p.x), std::min(b.minY, p.y), std::max(b.maxX, p.x), std::max(b.maxY, p.y)};
    return b;
}

// Segments of the snapped polylines without zero-length or repeated ones. A
// small closed polyline (a round dot), or one that shrank to a point, becomes a
// segment one unit long, unless the point is already drawn by another segment.
std::set<Seg> CollectSegments(const std::vector<std::vector<IPt>>& lines)
{
    std::set<Seg> segs;
    std::vector<IPt> dots;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        const Box box = Bounds(line);
        if (line.front() == line.back() && box.maxX - box.minX <= DOT_SIZE && box.maxY - box.minY <= DOT_SIZE) {
            dots.push_back({(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2});
            continue;
        }
        bool drawn = false;
        for (size_t i = 1; i < line.size(); ++i) {
            if (line[i] == line[i - 1]) continue;
            segs.insert(MakeSeg(line[i - 1], line[i]));
            drawn = true;
        }
        if (!drawn) dots.push_back(line.front());
    }
    std::set<IPt> ends;
    for (const Seg& s : segs) {
        ends.insert(s.a);
        ends.insert(s.b);
    }
    for (IPt p : dots) {
        if (ends.count(p)) continue;
        const IPt q{p.x < STROKE_GRID - 1 ? p.x + 1 : p.x - 1, p.y};
        segs.insert(MakeSeg(p, q));
        ends.insert(p);
        ends.insert(q);
    }
    return segs;
}

// Overlapping horizontal or vertical segments on one line become one.
std::set<Seg> MergeOverlaps(const std::set<Seg>& segs)
{
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> runs;  // (axis, line) -> intervals
    std::set<Seg> out;
    for (const Seg& s : segs) {
        if (s.a.y == s.b.y)
            runs[{0, s.a.y}].push_back({s.a.x, s.b.x});
        else if (s.a.x == s.b.x)
            runs[{1, s.a.x}].push_back({s.a.y, s.b.y});
        else
            out.insert(s);
    }
    for (auto& [key, spans] : runs) {
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& sp : spans) {
            if (!merged.empty() && sp.first < merged.back().second)
                merged.back().second = std::max(merged.back().second, sp.second);
            else
                merged.push_back(sp);
        }
        for (const auto& sp : merged) {
            if (key.first == 0)
                out.insert(MakeSeg({sp.first, key.second}, {sp.second, key.second}));
            else
                out.insert(MakeSeg({key.second, sp.first}, {key.second, sp.second}));
        }
    }
    return out;
}

// A point where exactly two segments meet in a straight line is dropped and the
// two become one.
std::set<Seg> JoinCollinear(std::set<Seg> segs)
{
    for (bool changed = true; changed;) {
        changed = false;
        std::map<IPt, std::vector<Seg>> at;
        for (const Seg& s : segs) {
            at[s.a].push_back(s);
            at[s.b].push_back(s);
        }
        for (const auto& [p, list] : at) {
            if (list.size() != 2) continue;
            const IPt u = list[0].a == p ? list[0].b : list[0].a;
            const IPt w = list[1].a == p ? list[1].b : list[1].a;
            const int cross = (u.x - p.x) * (w.y - p.y) - (u.y - p.y) * (w.x - p.x);
            const int dot = (u.x - p.x) * (w.x - p.x) + (u.y - p.y) * (w.y - p.y);
            if (cross != 0 || dot >= 0) continue;
            segs.erase(list[0]);
            segs.erase(list[1]);
            segs.insert(MakeSeg(u, w));
            changed = true;
            break;
        }
    }
    return segs;
}

// ---- Coding -----------------------------------------------------------------------

// Writes the codes while keeping the decoder's state: between segments start x
// equals current x, so the pen is at (x, y).
class CodeWriter {
public:
    // Bytes needed to move the pen to p without drawing.
    int MoveCost(IPt p) const { return (p.x != m_x ? 1 : 0) + (p.y != m_y ? 1 : 0); }
    IPt Pen() const { return {m_x, m_y}; }

    void MoveTo(IPt p)
    {
        if (p.x != m_x) Put(STROKE_OP_START_X, p.x);
        if (p.y != m_y) Put(STROKE_OP_SET_Y, p.y);
        m_x = p.x;
        m_y = p.y;
    }

    void LineTo(IPt p)
    {
        if (p.y == m_y) {
            Put(STROKE_OP_HLINE, p.x);
        } else {
            if (p.x != m_x) Put(STROKE_OP_NEXT_X, p.x);
            Put(STROKE_OP_LINE_Y, p.y);
        }
        m_x = p.x;
        m_y = p.y;
    }

    std::vector<uint8_t> Finish()
    {
        m_codes.push_back(STROKE_GLYPH_END);
        return std::move(m_codes);
    }

private:
    void Put(uint8_t op, int v) { m_codes.push_back(static_cast<uint8_t>(op | (v & STROKE_VALUE_MASK))); }

    std::vector<uint8_t> m_codes;
    int m_x = 0, m_y = 0;
};

// Walks the segments as trails: each starts at a point with an odd number of
// unused segments when there is one (so trails end where they must), else at
// the point cheapest to reach; the walk avoids stepping into a dead end while
// another way is open.
std::vector<uint8_t> WriteTrails(const std::set<Seg>& segs)
{
    std::map<IPt, std::vector<IPt>> adj;
    for (const Seg& s : segs) {
        adj[s.a].push_back(s.b);
        adj[s.b].push_back(s.a);
    }
    std::set<Seg> unused = segs;
    const auto freeDegree = [&](IPt p) {
        int n = 0;
        for (IPt q : adj[p]) n += unused.count(MakeSeg(p, q)) ? 1 : 0;
        return n;
    };

    CodeWriter out;
    while (!unused.empty()) {
        IPt best{};
        int bestKey = 1 << 30;
        for (const auto& [p, nbrs] : adj) {
            const int deg = freeDegree(p);
            if (deg == 0) continue;
            const int key = (deg % 2 == 1 ? 0 : 4) + out.MoveCost(p);
            if (key < bestKey) {
                bestKey = key;
                best = p;
            }
        }
        out.MoveTo(best);
        for (IPt at = best;;) {
            IPt next{};
            int nextKey = -1;
            for (IPt q : adj[at]) {
                if (!unused.count(MakeSeg(at, q))) continue;
                const int key = freeDegree(q) > 1 ? 2 : 1;
                if (key > nextKey) {
                    nextKey = key;
                    next = q;
                }
            }
            if (nextKey < 0) break;
            unused.erase(MakeSeg(at, next));
            out.LineTo(next);
            at = next;
        }
    }
    return out.Finish();
}

}  // namespace

std::vector<uint8_t> EncodeGlyph(const GlyphStrokes& strokes, const EncodeParams& params, int* segments)
{
    const std::set<Seg> segs = JoinCollinear(MergeOverlaps(CollectSegments(SnapToGrid(strokes, params))));
    if (static_cast<int>(segs.size()) > STROKE_MAX_GLYPH_SEGMENTS)
        throw std::runtime_error("glyph has more segments than a decode buffer holds");
    *segments = static_cast<int>(segs.size());
    return WriteTrails(segs);
}

std::vector<GridPt> SimplifyPolyline(const std::vector<GridPt>& pts, double tol)
{
    if (pts.size() < 3) return pts;
    std::vector<bool> keep(pts.size(), false);
    keep.front() = keep.back() = true;
    KeepFarthest(pts, 0, pts.size() - 1, tol, keep);
    std::vector<GridPt> out;
    for (size_t i = 0; i < pts.size(); ++i)
        if (keep[i]) out.push_back(pts[i]);
    return out;
}
