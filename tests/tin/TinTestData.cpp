/*
 * Makes repeatable point sets and outlines, loads them into the global point, line and outline
 * arrays, and checks the TIN found there. LoadDocument numbers the ring points first,
 * PrepareOutline readies the outline, and CalcTin then fills g_TriLines. The checks read the same
 * globals; those that return text give an empty string when the rules hold and otherwise describe
 * the first breach. Points, lines and outline entries count from 1, and a negative number is a
 * hole mark that TriPoint reads through.
 */
#include "tests/tin/TinTestData.h"

#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "tin/Tin.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

namespace {

// Twice the signed area of the triangle a, b, p: positive with p on the left of a to b, negative
// on the right, 0 on the line. For (0,0), (10,0) and (3,2) it is 20.
double Side(const stRndPoint& a, const stRndPoint& b, const stRndPoint& p)
{
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

// The point must lie exactly on the line, with the two ends in opposite directions from it, which
// makes the dot product negative. An end itself gives 0 and does not count as inside.
bool InsideSegment(const stRndPoint& a, const stRndPoint& b, const stRndPoint& p)
{
    return Side(a, b, p) == 0 && (p.X - a.X) * (p.X - b.X) + (p.Y - a.Y) * (p.Y - b.Y) < 0;
}

// Proper crossing of a-b and c-d (no shared end).
bool Cross(const stRndPoint& a, const stRndPoint& b, const stRndPoint& c, const stRndPoint& d)
{
    // Both tests are strict, so a mere touch or an overlap along one line gives 0 and is no
    // crossing. CheckTinRecords finds those by its search for points inside lines.
    return Side(a, b, c) * Side(a, b, d) < 0 && Side(c, d, a) * Side(c, d, b) < 0;
}

bool CrossesOutline(const stRndPoint& a, const stRndPoint& b)
{
    const int32_t n = g_BndList[0];
    // Entry n + 1 repeats the first point, so the closing side is tested too.
    for (int32_t i = 1; i <= n; ++i)
        if (Cross(a, b, g_RndPoints[g_BndList[i]], g_RndPoints[g_BndList[i + 1]])) return true;
    return false;
}

// 1 for the points a TIN may use: the outline points and the points with
// exclusion flag 0 and TIN work mark 0.
std::vector<uint8_t> TinVertexFlags()
{
    // One element more than there are points, so that a point number serves as the index.
    std::vector<uint8_t> vertex(static_cast<size_t>(g_RndCount) + 1, 0);
    for (int32_t i = 1; i <= g_BndList[0]; ++i) vertex[static_cast<size_t>(g_BndList[i])] = 1;
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (g_RndPoints[k].flag1 == 0 && g_RndPoints[k].flag2 == 0) vertex[static_cast<size_t>(k)] = 1;
    return vertex;
}

std::string Describe(const std::string& rule, int32_t line)
{
    // Prints the raw record, hole marks included.
    std::ostringstream s;
    const stTriLine& t = g_TriLines[line];
    s << rule << " at line " << line << " {" << t.start << ", " << t.end << ", " << t.left << ", " << t.right << "}";
    return s.str();
}

} // namespace

std::vector<Site> UniformSites(int n, double lo, double hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<Site> s(static_cast<size_t>(n));
    // Braces fix the order of the two draws, x before y, so that a seed keeps giving the same
    // points.
    for (Site& p : s) p = {u(rng), u(rng)};
    return s;
}

// Gives n * n points with whole coordinates. The four corners of each cell lie on one circle, so
// either diagonal is equally good there.
std::vector<Site> LatticeSites(int n)
{
    std::vector<Site> s;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) s.push_back({double(i), double(j)});
    return s;
}

std::vector<Site> ClusteredSites(int clusters, int perCluster, double sigma, double lo, double hi, unsigned seed)
{
    std::mt19937 rng(seed);
    // Centres keep 4 sigma away from the limits, so few points fall outside. The range hi - lo has
    // to exceed 8 sigma.
    std::uniform_real_distribution<double> centre(lo + 4 * sigma, hi - 4 * sigma);
    std::normal_distribution<double> spread(0.0, sigma);
    std::vector<Site> s;
    for (int c = 0; c < clusters; ++c) {
        const double cx = centre(rng), cy = centre(rng);
        for (int i = 0; i < perCluster; ++i) {
            const Site p{cx + spread(rng), cy + spread(rng)};
            // Points on or beyond the limits are dropped, so the result can be shorter than
            // clusters * perCluster.
            if (p.x > lo && p.x < hi && p.y > lo && p.y < hi) s.push_back(p);
        }
    }
    return s;
}

// A comb: a spine from X = 0 to 20 and ten teeth reaching to X = 100, each 5 high with gaps of 5
// between. The top tooth covers Y 95 to 100, the lowest 5 to 10. The ring has 3 + 10 * 4 - 1 = 42
// points.
std::vector<Site> CombOutline()
{
    std::vector<Site> ring = {{0, 0}, {0, 100}, {100, 100}};
    for (int t = 9; t >= 0; --t) {
        const double y = 10.0 * t;
        ring.push_back({100, y + 5});
        ring.push_back({20, y + 5});
        ring.push_back({20, y});
        // For t = 0 the ring ends at (20, 0) and closes from there to (0, 0).
        if (t > 0) ring.push_back({100, y});
    }
    return ring;
}

// Seen with X to the right and Y up the corners run clockwise. The inside is then on the right of
// each side, as CheckTin expects of outline lines.
std::vector<Site> SquareOutline(double side) { return {{0, 0}, {0, side}, {side, side}, {side, 0}}; }

// Replaces points, lines and outline. Ring points take the numbers 1 to ringCount and the sites
// follow, so behind four corners the first site is point 5. Callers that need heights write Z
// afterwards. No TIN is calculated here.
void LoadDocument(const std::vector<Site>& ring, const std::vector<Site>& sites)
{
    const int32_t ringCount = static_cast<int32_t>(ring.size());
    const int32_t count = ringCount + static_cast<int32_t>(sites.size());
    // Two more than the points: numbering starts at 1, and the end record needs a place behind the
    // last point.
    g_RndCapacity = count + 2;
    // A triangulation has fewer than three lines for each point, so this leaves room to spare.
    g_TriLineCapacity = 4 * count + 16;
    ResizeRndArray(g_RndCapacity);
    ResizeTriLineArray(g_TriLineCapacity);
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        const Site& s = k <= ringCount ? ring[static_cast<size_t>(k - 1)] : sites[static_cast<size_t>(k - ringCount - 1)];
        p.X = s.x;
        p.Y = s.y;
        if (k <= ringCount) p.state = RND_STATE_OUTLINE;
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_TriLineCount = 0;
    g_BndList[0] = ringCount;
    for (int32_t i = 1; i <= ringCount; ++i) g_BndList[i] = i;
    // The first point again closes the ring, and a 0 follows it.
    g_BndList[ringCount + 1] = 1;
    g_BndList[ringCount + 2] = 0;
}

// A tilted rectangle far from the origin, with a row of count points parallel to its first side at
// the distance inset. Y grows by half the X step, so neighbours are step * sqrt(5) / 2 apart. The
// first side is 20 long in X, so step * count has to stay below about 20.
void LoadRowInsideOutline(double step, int count, double inset)
{
    constexpr double X0 = -29950.123, Y0 = 49870.456;
    const std::vector<Site> ring = {{X0, Y0}, {X0 + 20, Y0 + 10}, {X0 + 14, Y0 + 22}, {X0 - 6, Y0 + 12}};
    // Unit normal of the first line, towards the inside.
    const double nx = -1 / std::sqrt(5.0), ny = 2 / std::sqrt(5.0);
    std::vector<Site> sites;
    const double rowX = X0 + inset * nx, rowY = Y0 + inset * ny;
    for (int i = 1; i <= count; ++i) sites.push_back({rowX + step * i, rowY + step / 2 * i});
    // Six more rows of 39 points fill the inside. The remainders shift a point by up to 0.04 in X
    // and 0.03 in Y, so these rows are not quite straight.
    for (int r = 1; r <= 6; ++r)
        for (int i = 1; i <= 39; ++i)
            sites.push_back({X0 + 0.5 * i - 0.25 * r + 0.01 * ((7 * i + 3 * r) % 5),
                             Y0 + 0.25 * i + 0.5 * r + 0.01 * ((3 * i + r) % 4)});
    LoadDocument(ring, sites);
    // Small differences in height, from 100 to 100.018.
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = 100.0 + 0.003 * ((5 * k) % 7);
    PrepareOutline();
}

// A turned grid: one column is a step of (0.3, 0.4), one row a step of (-0.4, 0.3), both 0.5 long
// and at right angles. Grid points along the border are plain sites, at most a rounding error off
// the line between two corners. Needs at least two columns and two rows, or corners would
// coincide.
void LoadRoundedGridScan(int columns, int rows)
{
    // Thousandths of a metre: the quotient is the double nearest the decimals.
    auto at = [](int i, int r) {
        return Site{static_cast<double>(123456789 + 300 * i - 400 * r) / 1000,
                    static_cast<double>(234567891 + 400 * i + 300 * r) / 1000};
    };
    const int lastI = columns - 1, lastR = rows - 1;
    const std::vector<Site> ring = {at(0, 0), at(lastI, 0), at(lastI, lastR), at(0, lastR)};
    std::vector<Site> sites;
    for (int r = 0; r <= lastR; ++r) {
        for (int i = 0; i <= lastI; ++i) {
            // The four corners are in the ring already and would otherwise exist twice.
            if ((i == 0 || i == lastI) && (r == 0 || r == lastR)) continue;
            sites.push_back(at(i, r));
        }
    }
    LoadDocument(ring, sites);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = 50.0 + 0.001 * ((7 * k) % 11);
    PrepareOutline();
}

// Belongs between LoadDocument and CalcTin, since it works on the loaded ring and points.
void PrepareOutline()
{
    OrientPolygonCcw(g_BndList);
    MarkPointsOutsideOutline();
}

std::set<std::array<int32_t, 3>> TriangleSet()
{
    std::set<std::array<int32_t, 3>> set;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& t = g_TriLines[i];
        for (const int32_t apex : {t.left, t.right}) {
            if (apex == TRI_NO_SIDE || apex == 0) continue;
            std::array<int32_t, 3> tri = {TriPoint(t.start), TriPoint(t.end), TriPoint(apex)};
            std::sort(tri.begin(), tri.end());
            set.insert(tri);
        }
    }
    return set;
}

// As TriangleSet, but a triangle named only on the left of its lines is missing here.
std::set<std::array<int32_t, 3>> RightTriangleSet()
{
    std::set<std::array<int32_t, 3>> set;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& t = g_TriLines[i];
        if (t.right == TRI_NO_SIDE || t.right == 0) continue;
        std::array<int32_t, 3> tri = {TriPoint(t.start), TriPoint(t.end), TriPoint(t.right)};
        std::sort(tri.begin(), tri.end());
        set.insert(tri);
    }
    return set;
}

std::string HeightMissAtPoints(double tolerance)
{
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        // An excluded point need not lie on the TIN.
        if (p.flag1 != 0) continue;
        double z = 0;
        if (!TinFindTriangleZ(p.X, p.Y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr))
            return "no triangle at point " + std::to_string(k);
        if (std::fabs(z - p.Z) > tolerance) {
            std::ostringstream s;
            s << "point " << k << ": height " << z << " found, " << p.Z << " its own";
            return s.str();
        }
    }
    return "";
}

int32_t TinVertexCount()
{
    const std::vector<uint8_t> vertex = TinVertexFlags();
    return static_cast<int32_t>(std::count(vertex.begin(), vertex.end(), 1));
}

namespace {

// The rules of CheckTin but the empty circles; the triangles with the number of
// line sides that name each go into sidesOf.
std::string CheckTinRecords(bool outlineFirst, std::map<std::array<int32_t, 3>, int>& sidesOf)
{
    // With n at 0 no line is held to the outline rule, and a line without a left triangle may
    // stand anywhere.
    const int32_t n = outlineFirst ? g_BndList[0] : 0;
    const int32_t lines = g_TriLineCount;
    const std::vector<uint8_t> vertex = TinVertexFlags();
    auto isVertex = [&](int32_t k) { return k >= 1 && k <= g_RndCount && vertex[static_cast<size_t>(k)]; };
    auto P = [](int32_t k) -> const stRndPoint& { return g_RndPoints[k]; };
    // The records with hole marks read through (TRI_NO_SIDE stays).
    std::vector<stTriLine> records(static_cast<size_t>(lines) + 1);
    for (int32_t i = 1; i <= lines; ++i) {
        const stTriLine& t = g_TriLines[i];
        records[static_cast<size_t>(i)] = {TriPoint(t.start), TriPoint(t.end), TriPoint(t.left), TriPoint(t.right), 0};
    }
    auto line = [&](int32_t i) -> const stTriLine& { return records[static_cast<size_t>(i)]; };

    // Sides, outline, vertices, repeated lines.
    std::set<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 1; i <= lines; ++i) {
        const stTriLine& t = line(i);
        if (!isVertex(t.start) || !isVertex(t.end)) return Describe("an end that is no TIN vertex", i);
        // Outline line i runs from entry i to entry i + 1 and has no triangle on its left.
        if (i <= n && (t.start != g_BndList[i] || t.end != g_BndList[i + 1] || t.left != TRI_NO_SIDE))
            return Describe("not the outline line", i);
        // When the outline comes first, each later line must have a left triangle; otherwise
        // TRI_NO_SIDE passes. isVertex is asked before P, so a number out of range never becomes
        // an index.
        if (i > n && (outlineFirst || t.left != TRI_NO_SIDE) &&
            (!isVertex(t.left) || Side(P(t.start), P(t.end), P(t.left)) <= 0))
            return Describe("left apex missing or not on the left", i);
        if (!isVertex(t.right) || Side(P(t.start), P(t.end), P(t.right)) >= 0)
            return Describe("right apex missing or not on the right", i);
        // The smaller number goes first, so 4-9 and 9-4 count as the same line.
        if (!pairs.insert({std::min(t.start, t.end), std::max(t.start, t.end)}).second)
            return Describe("repeated line", i);
        for (const int32_t apex : {t.left, t.right}) {
            if (apex <= 0) continue;
            std::array<int32_t, 3> tri = {t.start, t.end, apex};
            std::sort(tri.begin(), tri.end());
            ++sidesOf[tri];
        }
    }
    for (const auto& [tri, sides] : sidesOf) {
        // Each of a triangle's three sides must name it exactly once. Fewer means a missing line
        // or a wrong apex.
        if (sides != 3) {
            std::ostringstream s;
            s << "triangle " << tri[0] << "-" << tri[1] << "-" << tri[2] << " described by " << sides << " lines";
            return s.str();
        }
    }

    // Crossings and points inside lines, by a sweep along X.
    std::vector<int32_t> order(static_cast<size_t>(lines));
    for (int32_t i = 0; i < lines; ++i) order[static_cast<size_t>(i)] = i + 1;
    auto lo = [&](int32_t i) { return std::min(P(line(i).start).X, P(line(i).end).X); };
    auto hi = [&](int32_t i) { return std::max(P(line(i).start).X, P(line(i).end).X); };
    // Sorted by smallest X, the inner loop can stop at the first line that begins beyond the
    // current line's largest X, because the rest begin no earlier.
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return lo(a) < lo(b); });
    for (size_t a = 0; a < order.size(); ++a) {
        const stTriLine& s = line(order[a]);
        for (size_t b = a + 1; b < order.size() && lo(order[b]) <= hi(order[a]); ++b) {
            const stTriLine& t = line(order[b]);
            // Lines with a common end meet there rightly. If they overlap, the end of the shorter
            // one lies inside the longer one and the search below reports it.
            if (s.start == t.start || s.start == t.end || s.end == t.start || s.end == t.end) continue;
            if (Cross(P(s.start), P(s.end), P(t.start), P(t.end)))
                return Describe("crosses line " + std::to_string(order[b]) + ",", order[a]);
        }
    }
    // Tries every vertex on every line, so the time grows with points times lines.
    for (int32_t i = 1; i <= lines; ++i) {
        const stTriLine& t = line(i);
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (isVertex(k) && k != t.start && k != t.end && InsideSegment(P(t.start), P(t.end), P(k)))
                return Describe("point " + std::to_string(k) + " inside", i);
    }
    return "";
}

} // namespace

// For a TIN whose outline lines need not come first, as after a merge. The empty circles are not
// tested.
std::string CheckTinLines()
{
    std::map<std::array<int32_t, 3>, int> sidesOf;
    return CheckTinRecords(false, sidesOf);
}

std::string CheckTin(double slack)
{
    std::map<std::array<int32_t, 3>, int> sidesOf;
    // Broken records end the check here. The triangles that remain have an apex strictly to one
    // side of their line, which the division by d below relies on.
    if (std::string problem = CheckTinRecords(true, sidesOf); !problem.empty()) return problem;
    const std::vector<uint8_t> vertex = TinVertexFlags();
    auto isVertex = [&](int32_t k) { return k >= 1 && k <= g_RndCount && vertex[static_cast<size_t>(k)]; };
    auto P = [](int32_t k) -> const stRndPoint& { return g_RndPoints[k]; };

    // Empty circles among the vertices each triangle can see.
    for (const auto& [tri, sides] : sidesOf) {
        const stRndPoint &a = P(tri[0]), &b = P(tri[1]), &c = P(tri[2]);
        // Taken relative to a, which keeps the squares small far from the origin. (ux, uy) is the
        // circle's centre seen from a, so its length is the radius. For (0,0), (4,0) and (0,4), d
        // is 32 and the centre (2, 2).
        const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
        const double d = 2 * (bx * cy - by * cx);
        const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
        const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
        const double r = std::hypot(ux, uy);
        stRndPoint centroid{};
        centroid.X = (a.X + b.X + c.X) / 3;
        centroid.Y = (a.Y + b.Y + c.Y) / 3;
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            if (!isVertex(k) || k == tri[0] || k == tri[1] || k == tri[2]) continue;
            const double dist = std::hypot(P(k).X - (a.X + ux), P(k).Y - (a.Y + uy));
            // The slack counts both relative to the radius and as a length: with r = 100 and slack
            // 0.001 a point may lie 0.101 inside the circle.
            if (r - dist <= slack * r + slack) continue;
            // A point behind an outline side, such as one on the next tooth of a comb, cannot be
            // joined to this triangle and may lie in its circle.
            if (CrossesOutline(P(k), centroid)) continue;
            std::ostringstream s;
            s << "point " << k << " inside the circle of " << tri[0] << "-" << tri[1] << "-" << tri[2] << " by "
              << r - dist;
            return s.str();
        }
    }
    return "";
}

// Leaves out element 0, so line i is element i - 1 of the copy.
std::vector<stTriLine> LineRecords() { return {g_TriLines + 1, g_TriLines + 1 + g_TriLineCount}; }

// Compares four fields and leaves the fifth out. Lists of different length are unequal.
bool SameLineRecords(const std::vector<stTriLine>& a, const std::vector<stTriLine>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const stTriLine& x, const stTriLine& y) {
        return x.start == y.start && x.end == y.end && x.left == y.left && x.right == y.right;
    });
}

bool MakeDocumentTin(const std::vector<Site>& ring, const std::vector<Site>& sites)
{
    LoadDocument(ring, sites);
    PrepareOutline();
    // Quiet for this one calculation; the mode goes back to 0 straight after it.
    g_TriEditMode = TRI_EDIT_QUIET;
    CalcTin();
    g_TriEditMode = 0;
    return g_TriValid == -1;
}
