/*
 * Builds small TINs for tests, renumbers or damages them, and works out which line owns each
 * triangle, as an answer to compare with. Points and triangles go in first; MakeLines then derives
 * the line records from the triangles, so it has to run after the last AddTriangle. Line numbers
 * start at 1: lines[0] is a blank record and the last one holds TRI_END_MARK, so loops run over
 * the records between. Triangles are stored clockwise (Y upwards), which puts each on the right of
 * its sides followed along its rotation. Random steps start from a seed argument, so a case can be
 * repeated.
 */
#include "tests/tin/TestTin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <omp.h>
#include <random>
#include <set>

int32_t TestTin::AddPoint(double X, double Y, double Z, const char* name)
{
    stRndPoint p{};
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    // A longer name is cut; the last byte is not written and stays the 0 that p{} gave it.
    std::strncpy(p.name, name, RND_NAME_BYTES - 1);
    points.push_back(p);
    return PointCount();
}

// Holds the OpenMP thread count at n for the life of the object; the destructor puts back the
// count found here.
ThreadCount::ThreadCount(int n) : m_before(omp_get_max_threads()) { omp_set_num_threads(n); }
ThreadCount::~ThreadCount() { omp_set_num_threads(m_before); }

// Twice the signed area of a, b and (x, y): positive left of a -> b, negative right of it, 0 on
// the line. With a (0, 0) and b (1, 0), the point (1, 1) gives 1.
double SideValue(const stRndPoint& a, const stRndPoint& b, double x, double y)
{
    return (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
}

// Takes the corners in either rotation: if c is left of a -> b, swapping a and b makes the
// triangle clockwise. MakeLines relies on this for its border lines.
void TestTin::AddTriangle(int32_t a, int32_t b, int32_t c)
{
    if (SideValue(points[a], points[b], points[c].X, points[c].Y) > 0.0) std::swap(a, b);
    triangles.push_back({a, b, c});
}

namespace {
std::pair<int32_t, int32_t> SideKey(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }
} // namespace

// A side used by one triangle becomes a border line, any other an inner line. Border lines come
// first in the order their sides were met; only the inner ones are shuffled.
void TestTin::MakeLines(uint32_t seed)
{
    // Each side (low, high) with the triangles on it and their apices.
    struct Side {
        std::vector<std::pair<size_t, int32_t>> uses;   // triangle, apex
    };
    std::map<std::pair<int32_t, int32_t>, Side> sides;
    std::vector<std::pair<int32_t, int32_t>> order;
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = triangles[t][k], b = triangles[t][(k + 1) % 3];
            const auto key = SideKey(a, b);
            if (!sides.count(key)) order.push_back(key);
            sides[key].uses.push_back({t, triangles[t][(k + 2) % 3]});
        }
    }
    std::vector<stTriLine> border, inner;
    for (const auto& key : order) {
        const Side& s = sides[key];
        if (s.uses.size() == 1) {
            // Along the triangle's own rotation, so the triangle is on the right.
            const auto& tri = triangles[s.uses[0].first];
            // Ends at the latest at k = 2, since the key was made from one of this triangle's
            // sides.
            int k = 0;
            while (SideKey(tri[k], tri[(k + 1) % 3]) != key) ++k;
            border.push_back(stTriLine{tri[k], tri[(k + 1) % 3], TRI_NO_SIDE, tri[(k + 2) % 3], 0});
            continue;
        }
        // Inner lines run from the lower to the higher number. A clockwise triangle has at least
        // one side that rises that way, so it is the right triangle of at least one line: 7, 5, 2
        // rises only on 2 -> 7.
        stTriLine l{key.first, key.second, TRI_NO_SIDE, 0, 0};
        for (const auto& use : s.uses) {
            const bool right = SideValue(points[key.first], points[key.second], points[use.second].X,
                                         points[use.second].Y) < 0.0;
            (right ? l.right : l.left) = use.second;
        }
        inner.push_back(l);
    }
    std::mt19937 rng(seed);
    std::shuffle(inner.begin(), inner.end(), rng);
    lines.assign(1, stTriLine{});
    lines.insert(lines.end(), border.begin(), border.end());
    lines.insert(lines.end(), inner.begin(), inner.end());
    lines.push_back(stTriLine{TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
}

// Renumbers points 1..n at random and changes the lines to match, so the TIN keeps its shape. The
// lines are shuffled last, so one seed gives the same point numbers with or without shuffleLines.
void ShuffleTinNumbering(stRndPoint* points, int32_t pointCount, stTriLine* lines, int32_t lineCount, uint32_t seed,
                         bool shuffleLines)
{
    const int32_t n = pointCount, m = lineCount;
    std::mt19937 rng(seed);
    std::vector<int32_t> to(static_cast<size_t>(n) + 1);
    std::iota(to.begin(), to.end(), 0);
    std::shuffle(to.begin() + 1, to.end(), rng);
    std::vector<stRndPoint> moved(points + 1, points + n + 1);
    // Point k goes to slot to[k], read from a copy because the slots are overwritten in turn. With
    // to = {0, 3, 1, 2}, point 1 lands in slot 3 and a marked -1 becomes -3.
    for (int32_t k = 1; k <= n; ++k) points[to[static_cast<size_t>(k)]] = moved[static_cast<size_t>(k - 1)];
    const auto renumber = [&](int32_t v) {
        // TRI_NO_SIDE, 0 and numbers beyond the points name no point and stay as they are.
        if (v == TRI_NO_SIDE || v == 0 || std::abs(v) > n) return v;
        return v < 0 ? -to[static_cast<size_t>(-v)] : to[static_cast<size_t>(v)];
    };
    for (int32_t i = 1; i <= m; ++i) {
        stTriLine& l = lines[i];
        l = {renumber(l.start), renumber(l.end), renumber(l.left), renumber(l.right), l.flag};
    }
    if (shuffleLines) std::shuffle(lines + 1, lines + m + 1, rng);
}

// Only inner points are moved, so the outline stays a rectangle. A jitter below a quarter of the
// spacing keeps every cell convex, so either diagonal splits it into two triangles that do not
// overlap.
TestTin JitteredGrid(int nx, int ny, double spacing, double jitter, uint32_t seed,
                     const std::function<double(double, double)>& height, double x0, double y0)
{
    TestTin tin;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    std::vector<int32_t> id((nx + 1) * (ny + 1));
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= ny; ++j) {
            const bool inner = i > 0 && i < nx && j > 0 && j < ny;
            const double X = x0 + i * spacing + (inner ? shift(rng) : 0.0);
            const double Y = y0 + j * spacing + (inner ? shift(rng) : 0.0);
            char name[16];
            std::snprintf(name, sizeof(name), "P%d", i * (ny + 1) + j + 1);
            id[i * (ny + 1) + j] = tin.AddPoint(X, Y, height(X, Y), name);
        }
    }
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const int32_t a = id[i * (ny + 1) + j], b = id[(i + 1) * (ny + 1) + j];
            const int32_t c = id[(i + 1) * (ny + 1) + j + 1], d = id[i * (ny + 1) + j + 1];
            // One random bit per cell picks the diagonal, a-c or b-d.
            if (rng() & 1) {
                tin.AddTriangle(a, b, c);
                tin.AddTriangle(a, c, d);
            } else {
                tin.AddTriangle(a, b, d);
                tin.AddTriangle(b, c, d);
            }
        }
    }
    tin.MakeLines(seed);
    return tin;
}

// The smallest closed case: four border lines and one inner line, the diagonal from the first
// corner to the third.
TestTin SquareTin(double side, const std::function<double(double, double)>& height)
{
    TestTin tin;
    int32_t id[4];
    const double corner[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    for (int k = 0; k < 4; ++k) id[k] = tin.AddPoint(corner[k][0], corner[k][1], height(corner[k][0], corner[k][1]));
    tin.AddTriangle(id[0], id[1], id[2]);
    tin.AddTriangle(id[0], id[2], id[3]);
    tin.MakeLines();
    return tin;
}

// Leaves about 10 of 16 lines as they were and adds or changes records for the rest. Needs at
// least two points, as q must be a neighbour of p.
void DamageLines(TestTin* tin, uint32_t seed)
{
    std::mt19937 rng(seed);
    const int32_t points = tin->PointCount();
    auto any = [&] { return 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(points)); };
    std::vector<stTriLine> lines(tin->lines.begin() + 1, tin->lines.end() - 1), extra;
    for (stTriLine& l : lines) {
        const stTriLine copy = l;
        switch (rng() % 16) {
        case 0: extra.push_back(copy); break;                                                   // repeated
        case 1: extra.push_back({copy.end, copy.start, copy.right, copy.left, 0}); break;       // turned round
        case 2: extra.push_back({copy.end, copy.right, copy.left, copy.start, 0}); break;      // same rotation
        case 3: l.start = -l.start; break;                                                      // hole mark
        case 4: l.right = points + 1 + static_cast<int32_t>(rng() % 5); break;                 // beyond the points
        case 5: (rng() & 1 ? l.end : l.right) = rng() & 1 ? TRI_NO_SIDE : 0; break;
        default: break;
        }
    }
    // Adds 64 * 4 + 16 = 272 records. The three that use both p and q hold one two-point triangle
    // in its three rotations.
    for (int k = 0; k < 64; ++k) {   // one- and two-point triangles (neighbouring numbers), some repeated
        const int32_t p = any(), q = p < points ? p + 1 : p - 1;
        extra.push_back({p, p, TRI_NO_SIDE, p, 0});
        extra.push_back({p, q, TRI_NO_SIDE, p, 0});
        extra.push_back({q, p, p, p, 0});
        extra.push_back({p, p, q, q, 0});
        if (k % 4 == 0) extra.push_back({p, p, TRI_NO_SIDE, p, 0});
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
    std::shuffle(lines.begin(), lines.end(), rng);
    tin->lines.assign(1, stTriLine{});
    tin->lines.insert(tin->lines.end(), lines.begin(), lines.end());
    tin->lines.push_back(stTriLine{TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
}

// Goes up the lines and gives each triangle to the first line with it on the right; the left side
// is not looked at.
std::vector<uint8_t> ExpectedOwners(const TestTin& tin)
{
    std::vector<uint8_t> owners(tin.lines.size() - 1, 0);
    std::set<std::array<int32_t, 3>> seen;
    for (int32_t i = 1; i <= tin.LineCount(); ++i) {
        const stTriLine& l = tin.lines[i];
        if (l.right == TRI_NO_SIDE || l.right == 0) continue;
        std::array<int32_t, 3> key{TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
        // With the lowest number in front, (7, 5, 2) and (5, 2, 7) both become (2, 7, 5), while
        // the opposite rotation (2, 5, 7) stays another key.
        std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());   // one rotation
        if (seen.insert(key).second) owners[i] = 1;
    }
    return owners;
}

std::vector<uint8_t> OwnersByTheRule(const std::vector<stTriLine>& lines, int64_t lineCount, int64_t pointCount)
{
    auto point = [&](int32_t v) { return v != TRI_NO_SIDE && std::llabs(v) >= 1 && std::llabs(v) <= pointCount; };
    std::map<std::array<int64_t, 3>, int64_t> first;   // (start, end, right apex) -> lowest line
    // Counting down lets a lower line overwrite a higher one with the same key.
    for (int64_t i = lineCount; i >= 1; --i) {
        const stTriLine& l = lines[i];
        // End and right apex need no range check here: the lookups below use valid points only, so
        // a key with a bad number is never found.
        if (point(l.start) && l.right != TRI_NO_SIDE)
            first[{std::llabs(l.start), std::llabs(l.end), std::llabs(l.right)}] = i;
    }
    std::vector<uint8_t> owners(lineCount + 1, 0);
    for (int64_t i = 1; i <= lineCount; ++i) {
        const stTriLine& l = lines[i];
        if (!point(l.start) || !point(l.end) || !point(l.right)) continue;
        const int64_t s = std::llabs(l.start), e = std::llabs(l.end), r = std::llabs(l.right);
        int owned = 0;
        for (const std::array<int64_t, 3>& key : {std::array<int64_t, 3>{e, r, s}, std::array<int64_t, 3>{r, s, e}}) {
            const auto it = first.find(key);
            if (it != first.end()) owned += owners[it->second];
        }
        owners[i] = owned == 0;
    }
    return owners;
}
