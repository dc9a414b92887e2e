// Outline glyphs to centre-line strokes.
//  1. FreeType renders the glyph unhinted at the given size; grey >= 128 is ink.
//  2. A chamfer distance transform gives each ink pixel its distance to the
//     background (half the local stroke width on the centre line).
//  3. Zhang-Suen thinning leaves a skeleton one pixel wide. A small square dot,
//     which it can wipe out entirely, is kept as its centre point.
//  4. The skeleton becomes a graph: pixels with other than two neighbours are
//     nodes (touching junction pixels form one node), runs between them edges.
//     A diagonal neighbour counts only when no shared side neighbour is ink, so
//     staircases are plain runs.
//  5. Clean-up: junction pairs closer than a stroke width merge (crossings), short
//     spurs at junctions go (corner artefacts of the thinning), and nodes left
//     with two edges join them.
//  6. Stroke ends are drawn out by half the stroke width, which thinning took off.
// Solid shapes (a component wider somewhere than any stroke, such as a filled
// circle) skip the skeleton and are hatched with horizontal lines one unit apart.
#include "OutlineStrokes.h"

#include "render/StrokeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

struct OutlineStrokeTracer::Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

namespace {

constexpr int PAD = 2;                  // blank pixels round the rendered bitmap
constexpr int INK_LEVEL = 128;
constexpr double CONTRACT_WIDTHS = 1.5; // junctions closer than this many half widths merge
constexpr double SPUR_WIDTHS = 2.5;     // spurs shorter than this many half widths go
constexpr double LOOP_WIDTHS = 4.0;     // loops at one junction shorter than this go
constexpr double END_EXTEND = 0.8;      // stroke ends drawn out by this many half widths
constexpr int CLEANUP_ROUNDS = 4;
constexpr double SOLID_HALF_WIDTH = 0.1; // em; strokes are about 0.04 em across on each side

struct Pt {
    double x, y;
};

// Ink mask and distance to the background in pixels, on a padded canvas.
struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> ink;
    std::vector<float> dist;
    int left = 0, top = 0;  // FreeType's bitmap_left and bitmap_top
};

// Chamfer distance with steps 3 (side) and 4 (diagonal), then in pixels.
void DistanceTransform(Canvas& c)
{
    constexpr float BIG = 1e9f;
    c.dist.assign(c.ink.size(), 0.0f);
    for (size_t i = 0; i < c.ink.size(); ++i) c.dist[i] = c.ink[i] ? BIG : 0.0f;
    const auto relax = [&](int p, int q, float step) {
        if (c.dist[q] + step < c.dist[p]) c.dist[p] = c.dist[q] + step;
    };
    for (int y = 1; y < c.h - 1; ++y)
        for (int x = 1; x < c.w - 1; ++x) {
            const int p = y * c.w + x;
            relax(p, p - 1, 3);
            relax(p, p - c.w, 3);
            relax(p, p - c.w - 1, 4);
            relax(p, p - c.w + 1, 4);
        }
    for (int y = c.h - 2; y >= 1; --y)
        for (int x = c.w - 2; x >= 1; --x) {
            const int p = y * c.w + x;
            relax(p, p + 1, 3);
            relax(p, p + c.w, 3);
            relax(p, p + c.w + 1, 4);
            relax(p, p + c.w - 1, 4);
        }
    for (float& d : c.dist) d /= 3.0f;
}

// Pixel lists of the 8-connected ink components.
std::vector<std::vector<int>> InkComponents(const Canvas& c)
{
    std::vector<uint8_t> seen(c.ink.size(), 0);
    std::vector<std::vector<int>> parts;
    for (int start = 0; start < c.w * c.h; ++start) {
        if (!c.ink[start] || seen[start]) continue;
        std::vector<int> members{start};
        seen[start] = 1;
        for (size_t k = 0; k < members.size(); ++k)
            for (int d : {-c.w - 1, -c.w, -c.w + 1, -1, 1, c.w - 1, c.w, c.w + 1}) {
                const int q = members[k] + d;
                if (c.ink[q] && !seen[q]) {
                    seen[q] = 1;
                    members.push_back(q);
                }
            }
        parts.push_back(std::move(members));
    }
    return parts;
}

// Zhang-Suen thinning of a mask whose border pixels are blank.
std::vector<uint8_t> Thin(const Canvas& c)
{
    std::vector<uint8_t> s = c.ink;
    const int w = c.w;
    // Neighbours in the order N, NE, E, SE, S, SW, W, NW.
    const int off[8] = {-w, -w + 1, 1, w + 1, w, w - 1, -1, -w - 1};
    std::vector<int> drop;
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            drop.clear();
            for (int y = 1; y < c.h - 1; ++y)
                for (int x = 1; x < c.w - 1; ++x) {
                    const int p = y * w + x;
                    if (!s[p]) continue;
                    int n[8], count = 0, rises = 0;
                    for (int k = 0; k < 8; ++k) count += n[k] = s[p + off[k]];
                    for (int k = 0; k < 8; ++k) rises += (!n[k] && n[(k + 1) % 8]) ? 1 : 0;
                    if (count < 2 || count > 6 || rises != 1) continue;
                    if (pass == 0 && ((n[0] && n[2] && n[4]) || (n[2] && n[4] && n[6]))) continue;
                    if (pass == 1 && ((n[0] && n[2] && n[6]) || (n[0] && n[4] && n[6]))) continue;
                    drop.push_back(p);
                }
            for (int p : drop) s[p] = 0;
            changed = changed || !drop.empty();
        }
    }
    return s;
}

// ---- Skeleton graph ------------------------------------------------------------

struct Node {
    Pt pos;
    double halfWidth;
    bool alive = true;
};

struct Edge {
    int a, b;
    std::vector<Pt> inner;  // pixel centres between the two nodes, from a to b
    bool alive = true;
};

class SkeletonGraph {
public:
    SkeletonGraph(const Canvas& c, const std::vector<uint8_t>& skel);
    void CleanUp();
    void ExtendEnds();
    // Polylines in canvas pixels: one per edge, a single point per lone node.
    std::vector<std::vector<Pt>> Polylines() const;

private:
    std::vector<int> Neighbours(int p) const;
    int Degree(int n) const;
    double Length(const Edge& e) const;
    std::vector<Pt> Line(const Edge& e) const;
    bool ContractCrossings();
    bool DropSpurs();
    bool JoinThroughNodes();

    const Canvas& m_c;
    const std::vector<uint8_t>& m_skel;
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
};

Pt Centre(const Canvas& c, int p)
{
    return {p % c.w + 0.5, p / c.w + 0.5};
}

Pt Centroid(const Canvas& c, const std::vector<int>& pixels)
{
    Pt sum{0, 0};
    for (int p : pixels) {
        sum.x += Centre(c, p).x;
        sum.y += Centre(c, p).y;
    }
    return {sum.x / pixels.size(), sum.y / pixels.size()};
}

double Dist(Pt a, Pt b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::vector<int> SkeletonGraph::Neighbours(int p) const
{
    const int w = m_c.w;
    std::vector<int> out;
    for (int d : {-w, 1, w, -1})
        if (m_skel[p + d]) out.push_back(p + d);
    const int diag[4][3] = {{-w + 1, -w, 1}, {w + 1, w, 1}, {w - 1, w, -1}, {-w - 1, -w, -1}};
    for (const auto& d : diag)
        if (m_skel[p + d[0]] && !m_skel[p + d[1]] && !m_skel[p + d[2]]) out.push_back(p + d[0]);
    return out;
}

SkeletonGraph::SkeletonGraph(const Canvas& c, const std::vector<uint8_t>& skel) : m_c(c), m_skel(skel)
{
    const int size = c.w * c.h;
    std::vector<int> degree(size, 0), node(size, -1);
    std::vector<uint8_t> walked(size, 0);
    for (int p = 0; p < size; ++p)
        if (skel[p]) degree[p] = static_cast<int>(Neighbours(p).size());

    // Nodes: an end or lone pixel alone, touching junction pixels together.
    const auto addNode = [&](int p) {
        const int id = static_cast<int>(m_nodes.size());
        std::vector<int> members{p};
        node[p] = id;
        for (size_t k = 0; k < members.size() && degree[p] >= 3; ++k)
            for (int q : Neighbours(members[k]))
                if (degree[q] >= 3 && node[q] < 0) {
                    node[q] = id;
                    members.push_back(q);
                }
        double half = 0;
        for (int q : members) half = std::max(half, static_cast<double>(c.dist[q]));
        m_nodes.push_back({Centroid(c, members), half});
    };
    for (int p = 0; p < size; ++p)
        if (skel[p] && degree[p] != 2 && node[p] < 0) addNode(p);

    // Follows the run of two-neighbour pixels that starts with step from -> first.
    const auto walk = [&](int from, int first) {
        Edge e{node[from], -1, {}};
        int prev = from, cur = first;
        while (node[cur] < 0) {
            walked[cur] = 1;
            e.inner.push_back(Centre(c, cur));
            const std::vector<int> nb = Neighbours(cur);
            const int next = nb[0] == prev ? nb[1] : nb[0];
            prev = cur;
            cur = next;
            if (walked[cur] && node[cur] < 0) return;  // cannot happen on a clean skeleton
        }
        e.b = node[cur];
        m_edges.push_back(std::move(e));
    };
    for (int p = 0; p < size; ++p) {
        if (node[p] < 0) continue;
        for (int q : Neighbours(p)) {
            if (node[q] == node[p]) continue;
            if (node[q] >= 0) {
                if (p < q) m_edges.push_back({node[p], node[q], {}});
            } else if (!walked[q]) {
                walk(p, q);
            }
        }
    }
    // Closed runs without any node: a node on one pixel opens them.
    for (int p = 0; p < size; ++p) {
        if (!skel[p] || node[p] >= 0 || walked[p]) continue;
        addNode(p);
        walk(p, Neighbours(p)[0]);
    }
}

int SkeletonGraph::Degree(int n) const
{
    int d = 0;
    for (const Edge& e : m_edges)
        if (e.alive) d += (e.a == n ? 1 : 0) + (e.b == n ? 1 : 0);
    return d;
}

std::vector<Pt> SkeletonGraph::Line(const Edge& e) const
{
    std::vector<Pt> line{m_nodes[e.a].pos};
    line.insert(line.end(), e.inner.begin(), e.inner.end());
    line.push_back(m_nodes[e.b].pos);
    return line;
}

double SkeletonGraph::Length(const Edge& e) const
{
    const std::vector<Pt> line = Line(e);
    double len = 0;
    for (size_t i = 1; i < line.size(); ++i) len += Dist(line[i - 1], line[i]);
    return len;
}

// Two junctions a short edge apart are one crossing: merge them at the middle.
bool SkeletonGraph::ContractCrossings()
{
    for (Edge& e : m_edges) {
        if (!e.alive || e.a == e.b || Degree(e.a) < 3 || Degree(e.b) < 3) continue;
        Node& a = m_nodes[e.a];
        Node& b = m_nodes[e.b];
        if (Length(e) >= CONTRACT_WIDTHS * std::max(a.halfWidth, b.halfWidth)) continue;
        a.pos = {0.5 * (a.pos.x + b.pos.x), 0.5 * (a.pos.y + b.pos.y)};
        a.halfWidth = std::max(a.halfWidth, b.halfWidth);
        b.alive = false;
        e.alive = false;
        const int from = e.b, to = e.a;
        for (Edge& f : m_edges) {
            if (f.a == from) f.a = to;
            if (f.b == from) f.b = to;
        }
        return true;
    }
    return false;
}

// Spurs: edges from a junction to a free end, shorter than the stroke is wide,
// and small loops at one junction. A junction keeps at least one edge.
bool SkeletonGraph::DropSpurs()
{
    std::vector<int> degree(m_nodes.size(), 0);
    for (int n = 0; n < static_cast<int>(m_nodes.size()); ++n)
        if (m_nodes[n].alive) degree[n] = Degree(n);
    std::vector<int> doomed;
    for (int i = 0; i < static_cast<int>(m_edges.size()); ++i) {
        const Edge& e = m_edges[i];
        if (!e.alive) continue;
        if (e.a == e.b) {
            if (degree[e.a] > 2 && Length(e) < LOOP_WIDTHS * m_nodes[e.a].halfWidth) doomed.push_back(i);
            continue;
        }
        const bool endA = degree[e.a] == 1, endB = degree[e.b] == 1;
        if (endA == endB) continue;
        const int junction = endA ? e.b : e.a;
        if (degree[junction] >= 3 && Length(e) < SPUR_WIDTHS * m_nodes[junction].halfWidth) doomed.push_back(i);
    }
    if (doomed.empty()) return false;
    std::vector<int> lost(m_nodes.size(), 0);
    for (int i : doomed) {
        ++lost[m_edges[i].a];
        ++lost[m_edges[i].b];
    }
    bool changed = false;
    for (int i : doomed) {
        const Edge& e = m_edges[i];
        const int junction = degree[e.a] == 1 ? e.b : e.a;
        if (lost[junction] >= degree[junction]) continue;  // would strip the junction bare
        m_edges[i].alive = false;
        if (degree[e.a] == 1) m_nodes[e.a].alive = false;
        if (degree[e.b] == 1) m_nodes[e.b].alive = false;
        changed = true;
    }
    return changed;
}

// A node with exactly two edges (other than a loop) joins them into one.
bool SkeletonGraph::JoinThroughNodes()
{
    bool changed = false;
    for (int n = 0; n < static_cast<int>(m_nodes.size()); ++n) {
        if (!m_nodes[n].alive || Degree(n) != 2) continue;
        int first = -1, second = -1;
        for (int i = 0; i < static_cast<int>(m_edges.size()); ++i) {
            const Edge& e = m_edges[i];
            if (!e.alive || (e.a != n && e.b != n)) continue;
            (first < 0 ? first : second) = i;
        }
        if (second < 0) continue;  // a loop through n alone
        Edge& e1 = m_edges[first];
        Edge& e2 = m_edges[second];
        if (e1.b != n) {
            std::swap(e1.a, e1.b);
            std::reverse(e1.inner.begin(), e1.inner.end());
        }
        if (e2.a != n) {
            std::swap(e2.a, e2.b);
            std::reverse(e2.inner.begin(), e2.inner.end());
        }
        e1.inner.push_back(m_nodes[n].pos);
        e1.inner.insert(e1.inner.end(), e2.inner.begin(), e2.inner.end());
        e1.b = e2.b;
        e2.alive = false;
        m_nodes[n].alive = false;
        changed = true;
    }
    return changed;
}

void SkeletonGraph::CleanUp()
{
    for (int round = 0; round < CLEANUP_ROUNDS; ++round) {
        bool changed = false;
        while (ContractCrossings()) changed = true;
        changed = DropSpurs() || changed;
        changed = JoinThroughNodes() || changed;
        if (!changed) break;
    }
}

void SkeletonGraph::ExtendEnds()
{
    for (int n = 0; n < static_cast<int>(m_nodes.size()); ++n) {
        if (!m_nodes[n].alive || Degree(n) != 1) continue;
        const Edge* edge = nullptr;
        for (const Edge& e : m_edges)
            if (e.alive && (e.a == n || e.b == n)) edge = &e;
        std::vector<Pt> line = Line(*edge);
        if (edge->a == n) std::reverse(line.begin(), line.end());
        // Direction over the last stretch of about one stroke width.
        const Pt end = line.back();
        const double reach = std::max(3.0, 2.0 * m_nodes[n].halfWidth);
        Pt back = line.front();
        for (int i = static_cast<int>(line.size()) - 2; i >= 0; --i) {
            back = line[i];
            if (Dist(back, end) >= reach) break;
        }
        const double len = Dist(back, end);
        if (len <= 0) continue;
        const double grow = END_EXTEND * m_nodes[n].halfWidth / len;
        m_nodes[n].pos = {end.x + (end.x - back.x) * grow, end.y + (end.y - back.y) * grow};
    }
}

std::vector<std::vector<Pt>> SkeletonGraph::Polylines() const
{
    std::vector<std::vector<Pt>> out;
    for (const Edge& e : m_edges)
        if (e.alive) out.push_back(Line(e));
    for (int n = 0; n < static_cast<int>(m_nodes.size()); ++n)
        if (m_nodes[n].alive && Degree(n) == 0) out.push_back({m_nodes[n].pos});
    return out;
}

}  // namespace

// ---- Tracer -------------------------------------------------------------------------

OutlineStrokeTracer::OutlineStrokeTracer(const std::string& fontPath, int pixelsPerEm)
    : m_face(std::make_unique<Face>()), m_pixelsPerEm(pixelsPerEm)
{
    if (FT_Init_FreeType(&m_face->lib) != 0 || FT_New_Face(m_face->lib, fontPath.c_str(), 0, &m_face->face) != 0)
        throw std::runtime_error("cannot open font " + fontPath);
    FT_Set_Pixel_Sizes(m_face->face, 0, pixelsPerEm);
}

OutlineStrokeTracer::~OutlineStrokeTracer() = default;

bool OutlineStrokeTracer::HasGlyph(char32_t code) const
{
    return FT_Get_Char_Index(m_face->face, code) != 0;
}

GlyphStrokes OutlineStrokeTracer::Trace(char32_t code, const OutlinePlacement& place) const
{
    FT_Face face = m_face->face;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
        throw std::runtime_error("FreeType cannot render a glyph");
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.rows == 0 || bm.width == 0) return {};

    Canvas c;
    c.w = static_cast<int>(bm.width) + 2 * PAD;
    c.h = static_cast<int>(bm.rows) + 2 * PAD;
    c.left = face->glyph->bitmap_left;
    c.top = face->glyph->bitmap_top;
    c.ink.assign(c.w * c.h, 0);
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned col = 0; col < bm.width; ++col)
            c.ink[(r + PAD) * c.w + col + PAD] = bm.buffer[r * bm.pitch + col] >= INK_LEVEL ? 1 : 0;
    DistanceTransform(c);

    // Solid components leave the ink for the hatching below.
    std::vector<std::vector<int>> parts = InkComponents(c);
    std::vector<uint8_t> solid(c.ink.size(), 0);
    std::erase_if(parts, [&](const std::vector<int>& part) {
        float widest = 0;
        for (int p : part) widest = std::max(widest, c.dist[p]);
        if (widest <= SOLID_HALF_WIDTH * m_pixelsPerEm) return false;
        for (int p : part) {
            solid[p] = 1;
            c.ink[p] = 0;
        }
        return true;
    });

    const std::vector<uint8_t> skel = Thin(c);
    SkeletonGraph graph(c, skel);
    graph.CleanUp();
    graph.ExtendEnds();
    std::vector<std::vector<Pt>> lines = graph.Polylines();
    // Thinning can wipe out a small square (a dot) entirely: keep its centre.
    for (const std::vector<int>& part : parts) {
        if (std::any_of(part.begin(), part.end(), [&](int p) { return skel[p] != 0; })) continue;
        lines.push_back({Centroid(c, part)});
    }

    const double kx = place.xUnitsPerEm / m_pixelsPerEm, ky = place.yUnitsPerEm / m_pixelsPerEm;
    const auto toGrid = [&](Pt p) {
        return GridPt{place.originX + (c.left + p.x - PAD) * kx, place.originY + (c.top - p.y + PAD) * ky};
    };
    GlyphStrokes out;
    for (const auto& line : lines) {
        std::vector<GridPt> pts;
        for (const Pt& p : line) pts.push_back(toGrid(p));
        out.push_back(std::move(pts));
    }
    for (int gy = 0; gy < STROKE_GRID; ++gy) {
        const int row = static_cast<int>(std::floor(c.top + PAD - (gy - place.originY) / ky));
        if (row < 0 || row >= c.h) continue;
        const uint8_t* px = &solid[row * c.w];
        for (int x = 0; x < c.w; ++x) {
            if (!px[x]) continue;
            const int first = x;
            while (x + 1 < c.w && px[x + 1]) ++x;
            const double y = row + 0.5;
            out.push_back({toGrid({first + 0.5, y}), toGrid({x + 0.5, y})});
        }
    }
    return out;
}
