// Breaklines on small TINs, checked by brute force: every segment of the line
// is a run of TIN edges through the TIN points on it, and the points made on it
// take their heights from the line's own vertices (in proportion between the
// two survey points on either side); a segment the TIN does not get is
// reported. Lines through survey points and a hair beside them, crossing
// lines, lines along and across the outline, repeated and closed lines, and
// the same far from the origin.

#include "app/PickLists.h"
#include "tests/tin/TinArraysFixture.h"
#include "tin/Breaklines.h"
#include "tin/TinHoles.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Chain = std::vector<Site>;

struct BreakCase {
    const char* name;
    std::vector<Site> ring;
    std::vector<Site> sites;   // inside the ring
    std::vector<Chain> lines;  // plan places of survey points, made one line after the other
};

// A 4 x 4 grid of survey points 2 m apart in a square of 10 m, a little uneven
// so that the TIN has no co-circular quadruples; G(i, j) the one in column i,
// row j.
Site G(int i, int j) { return {2.0 + 2.0 * i + 0.013 * j * j, 2.0 + 2.0 * j + 0.021 * i * i}; }

std::vector<Site> GridSites()
{
    std::vector<Site> s;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s.push_back(G(i, j));
    return s;
}

// The place at fraction t from a to b, moved off the line by `off` metres to its left.
Site Beside(const Site& a, const Site& b, double t, double off)
{
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return {a.x + t * (b.x - a.x) - off * (b.y - a.y) / len, a.y + t * (b.y - a.y) + off * (b.x - a.x) / len};
}

std::vector<Site> With(std::vector<Site> s, const std::vector<Site>& more)
{
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

class BreaklineCasesTest : public TinArraysTest {
protected:
    // The document's TIN of the case, shifted by (dx, dy); heights uneven from
    // point to point so that a height taken from the TIN differs from one in
    // proportion along the line.
    void Make(const BreakCase& c, double dx, double dy)
    {
        std::vector<Site> ring = c.ring, sites = c.sites;
        for (Site& s : ring) s.x += dx, s.y += dy;
        for (Site& s : sites) s.x += dx, s.y += dy;
        MakeTin(ring, sites);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = 100.0 + 0.5 * k + 3.0 * (k % 3);
        shiftX = dx, shiftY = dy;
    }
    int32_t At(const Site& p) const
    {
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (std::fabs(g_RndPoints[k].X - (p.x + shiftX)) < 1e-9 && std::fabs(g_RndPoints[k].Y - (p.y + shiftY)) < 1e-9)
                return k;
        ADD_FAILURE() << "no survey point at " << p.x << ", " << p.y;
        return 1;
    }
    double shiftX = 0.0, shiftY = 0.0;
};

std::set<std::pair<int32_t, int32_t>> Edges()
{
    std::set<std::pair<int32_t, int32_t>> e;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const int32_t a = TriPoint(g_TriLines[i].start), b = TriPoint(g_TriLines[i].end);
        e.insert({std::min(a, b), std::max(a, b)});
    }
    return e;
}

// What the segment S -> E lacks in the TIN, "" when nothing: the TIN points
// within 1e-5 of it, in order along it, must be joined one to the next, and the
// points made after `before` must lie between their neighbouring older points'
// heights in proportion (the survey points on the line keep their own).
std::string SegmentFault(int32_t s, int32_t e, int32_t before)
{
    const stRndPoint &S = g_RndPoints[s], &E = g_RndPoints[e];
    const double len = std::hypot(E.X - S.X, E.Y - S.Y);
    if (len < 1e-9) return "";
    const double ux = (E.X - S.X) / len, uy = (E.Y - S.Y) / len;
    std::vector<std::pair<double, int32_t>> on;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        if (p.flag2 == 1 && k != s && k != e) continue;   // not in the TIN
        const double d = std::fabs((p.X - S.X) * uy - (p.Y - S.Y) * ux);
        const double t = (p.X - S.X) * ux + (p.Y - S.Y) * uy;
        if (d < 1e-5 && t > -1e-6 && t < len + 1e-6) on.push_back({t, k});
    }
    std::sort(on.begin(), on.end());
    const auto edges = Edges();
    std::ostringstream out;
    for (size_t k = 0; k + 1 < on.size(); ++k) {
        const int32_t a = on[k].second, b = on[k + 1].second;
        if (!edges.count({std::min(a, b), std::max(a, b)})) out << " no edge " << a << "-" << b << ";";
    }
    for (size_t k = 0; k < on.size(); ++k) {
        if (on[k].second <= before) continue;
        size_t lo = k, hi = k;
        while (lo > 0 && on[lo].second > before) --lo;
        while (hi + 1 < on.size() && on[hi].second > before) ++hi;
        const stRndPoint &A = g_RndPoints[on[lo].second], &B = g_RndPoints[on[hi].second];
        const double span = on[hi].first - on[lo].first;
        const double want = span > 0 ? A.Z + (on[k].first - on[lo].first) * (B.Z - A.Z) / span : A.Z;
        if (std::fabs(g_RndPoints[on[k].second].Z - want) > 1e-6)
            out << " point " << on[k].second << " at " << g_RndPoints[on[k].second].Z << " not " << want << ";";
    }
    return out.str();
}

const std::vector<Site> kSquare = SquareOutline(10.0);
// The square with its corner quarter (5..10, 5..10) cut away.
const std::vector<Site> kNotched = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};

const BreakCase kCases[] = {
    {"across the grid", kSquare, GridSites(), {{G(0, 0), G(3, 2)}}},
    {"through survey points on the line", kSquare, With(GridSites(), {Beside(G(0, 1), G(3, 2), 0.5, 0.0)}),
     {{G(0, 1), G(3, 2)}}},
    {"a hair beside a survey point", kSquare, With(GridSites(), {Beside(G(0, 1), G(3, 2), 0.5, 1e-6)}),
     {{G(0, 1), G(3, 2)}}},
    {"two millimetres beside a survey point", kSquare, With(GridSites(), {Beside(G(0, 1), G(3, 2), 0.5, 0.002)}),
     {{G(0, 1), G(3, 2)}}},
    {"a repeated vertex and a zero-length segment", kSquare, GridSites(), {{G(0, 0), G(0, 0), G(3, 2), G(3, 2)}}},
    {"a closed line", kSquare, GridSites(), {{G(0, 0), G(3, 1), G(1, 3), G(0, 0)}}},
    {"along the outline", kSquare, GridSites(), {{{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}}},
    {"from an outline corner across", kSquare, GridSites(), {{{0.0, 0.0}, G(3, 1)}}},
    {"two lines crossing", kSquare, GridSites(), {{G(0, 0), G(3, 2)}, {G(0, 3), G(3, 0)}}},
    {"three lines crossing", kSquare, GridSites(),
     {{G(0, 0), G(3, 2)}, {G(0, 3), G(3, 0)}, {G(0, 2), G(3, 1)}}},
    {"a survey point a hair beside the first line, the second through it", kSquare,
     With(GridSites(), {Beside(G(0, 0), G(3, 2), 0.5, 1e-6), {5.2, 0.5}, {4.6, 9.5}}),
     {{G(0, 0), G(3, 2)}, {{5.2, 0.5}, Beside(G(0, 0), G(3, 2), 0.5, 1e-6), {4.6, 9.5}}}},
    {"a line that crosses itself", kSquare, GridSites(), {{G(0, 0), G(3, 2), G(3, 0), G(0, 3)}}},
    {"a line that crosses itself many times", kSquare, GridSites(),
     {{G(0, 0), G(3, 2), G(0, 3), G(3, 0), G(0, 2), G(3, 1), G(1, 0), G(2, 3)}}},
    {"a second line ending a hair beside the first", kSquare,
     With(GridSites(), {Beside(G(0, 0), G(3, 2), 0.37, 1e-6)}),
     {{G(0, 0), G(3, 2)}, {G(0, 3), Beside(G(0, 0), G(3, 2), 0.37, 1e-6)}}},
    {"across the notch of the outline", kNotched, GridSites(), {{G(3, 1), G(1, 3)}}},
    {"along the notch of the outline", kNotched, GridSites(), {{{10.0, 5.0}, {5.0, 5.0}, {5.0, 10.0}}}},
    {"to a vertex outside the outline", kSquare, With(GridSites(), {{12.0, 5.0}}), {{G(0, 1), {12.0, 5.0}}}},
    {"from a vertex outside the outline", kSquare, With(GridSites(), {{12.0, 5.0}}), {{{12.0, 5.0}, G(0, 1)}}},
};

TEST_F(BreaklineCasesTest, EverySegmentIsMadeOfTinEdgesWithHeightsFromTheLineOrReported)
{
    for (const double far : {0.0, 1e6}) {
        for (const BreakCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (far > 0 ? " far from the origin" : ""));
            ResetArrays();
            ResetTinState();
            Make(c, far, -far);
            ASSERT_EQ(CheckTinLines(), "");
            for (size_t n = 0; n < c.lines.size(); ++n) {
                const Chain& line = c.lines[n];
                g_PickList2[0] = static_cast<int32_t>(line.size());
                for (size_t k = 0; k < line.size(); ++k) g_PickList2[k + 1] = At(line[k]);
                const int32_t before = g_RndCount;
                const std::vector<stRndPoint> old(g_RndPoints + 1, g_RndPoints + before + 1);
                const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
                const bool told =
                    r.segmentsFailed > 0 || r.leftover > 0 || r.badTriangles > 0 || r.crossingsAtTwoHeights > 0;
                EXPECT_EQ(CheckTinLines(), "") << "line " << n;
                for (int32_t k = 1; k <= before; ++k)
                    EXPECT_EQ(g_RndPoints[k].Z, old[static_cast<size_t>(k - 1)].Z) << "survey point " << k;
                // The line just made is whole. (A later line that crosses it re-triangulates
                // across it like across any TIN line: the program keeps no record of it.)
                for (size_t k = 0; k + 1 < line.size(); ++k) {
                    const std::string fault = SegmentFault(At(line[k]), At(line[k + 1]), before);
                    if (!told) EXPECT_EQ(fault, "") << "line " << n << " segment " << k;
                }
            }
        }
    }
}

// A hole on the grid's middle square and a breakline across it: the lines inside
// the hole stay hole lines, the TIN round it gets the line.
TEST_F(BreaklineCasesTest, ALineAcrossAHoleLeavesTheHole)
{
    Make({"", kSquare, GridSites(), {}}, 0.0, 0.0);
    const std::vector<int32_t> ring{4, At(G(1, 1)), At(G(2, 1)), At(G(2, 2)), At(G(1, 2)), At(G(1, 1))};
    std::copy(ring.begin(), ring.end(), g_PickList);
    g_PickList[ring.size()] = 0;
    MarkLinesInSelectionPolygon(5, 0);
    auto inHole = [](const stTriLine& l) {
        const stRndPoint &a = g_RndPoints[TriPoint(l.start)], &b = g_RndPoints[TriPoint(l.end)];
        const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
        const Site lo = G(1, 1), hi = G(2, 2);
        return mx > lo.x + 0.05 && mx < hi.x - 0.05 && my > lo.y + 0.05 && my < hi.y - 0.05;
    };
    auto outside = [](const stTriLine& l) {
        const stRndPoint &a = g_RndPoints[TriPoint(l.start)], &b = g_RndPoints[TriPoint(l.end)];
        const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
        const Site lo = G(1, 1), hi = G(2, 2);
        return mx < lo.x - 0.05 || mx > hi.x + 0.05 || my < lo.y - 0.05 || my > hi.y + 0.05;
    };
    int32_t marked = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) marked += g_TriLines[i].start < 0;
    ASSERT_GT(marked, 0);
    g_PickList2[0] = 2;
    g_PickList2[1] = At(G(0, 1));
    g_PickList2[2] = At(G(3, 2));
    const int32_t before = g_RndCount;
    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_EQ(CheckTinLines(), "");
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (inHole(l)) EXPECT_LT(l.start, 0) << TriPoint(l.start) << "-" << TriPoint(l.end);
        if (outside(l)) EXPECT_GT(l.start, 0) << TriPoint(l.start) << "-" << TriPoint(l.end);
    }
    EXPECT_EQ(SegmentFault(At(G(0, 1)), At(G(3, 2)), before), "");
    EXPECT_EQ(r.segmentsFailed, 0);
}

} // namespace

// A breakline that needs no new point (along TIN lines) reports nothing left
// over, though the last survey point is one the TIN leaves out: the count of
// leftover points looks at the points the breakline made, none here.
TEST_F(BreaklineCasesTest, ALineThatAddsNothingReportsNothingLeftOver)
{
    Make({"", kNotched, GridSites(), {}}, 0.0, 0.0);
    ASSERT_EQ(g_RndPoints[g_RndCount].flag2, 1) << "the last point lies in the cut-away corner";
    const std::vector<Site> along{{10.0, 5.0}, {5.0, 5.0}, {5.0, 10.0}};
    g_PickList2[0] = static_cast<int32_t>(along.size());
    for (size_t k = 0; k < along.size(); ++k) g_PickList2[k + 1] = At(along[k]);
    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.leftover, 0);
    EXPECT_EQ(r.segmentsFailed, 0);
}

// A line that crosses itself: where the later segment's rule gives the crossing
// another height than the earlier segment has there, the place is counted (the
// window says so); heights from the TIN or one given height agree and are not.
TEST_F(BreaklineCasesTest, ALineCrossingItselfAtTwoHeightsIsCounted)
{
    struct Case {
        int rule;
        double value;
        bool counted;
    };
    const Case cases[] = {{BREAKLINE_RULE_PROPORTIONAL, 0.0, true},
                          {BREAKLINE_RULE_TIN_PLUS, 0.5, true},
                          {BREAKLINE_RULE_TIN, 0.0, false},
                          {BREAKLINE_RULE_FIXED, 104.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ResetArrays();
        ResetTinState();
        Make({"", kSquare, GridSites(), {}}, 0.0, 0.0);
        const std::vector<Site> line{G(0, 0), G(3, 2), G(3, 0), G(0, 3)};
        g_PickList2[0] = static_cast<int32_t>(line.size());
        for (size_t k = 0; k < line.size(); ++k) g_PickList2[k + 1] = At(line[k]);
        const stBreaklineResult r = MakeBreakline(c.rule, c.value, nullptr);
        EXPECT_EQ(r.segmentsFailed, 0);
        EXPECT_EQ(r.crossingsAtTwoHeights, c.counted ? 1 : 0);
        EXPECT_EQ(CheckTinLines(), "");
    }
}

// A line picked at a second survey point at a TIN vertex's place (the TIN leaves
// the second one out): the heights along it start from the vertex the TIN has there.
TEST_F(BreaklineCasesTest, ALineFromAPointTheTinLeavesOutStartsAtTheTinsHeight)
{
    Make({"", kSquare, With(GridSites(), {G(1, 1)}), {}}, 0.0, 0.0);
    int32_t twin = g_RndCount, kept = At(G(1, 1));
    ASSERT_NE(twin, kept);
    std::set<int32_t> used;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) used.insert({TriPoint(g_TriLines[i].start), TriPoint(g_TriLines[i].end)});
    if (!used.count(kept)) std::swap(twin, kept);
    ASSERT_TRUE(used.count(kept));
    ASSERT_FALSE(used.count(twin));
    ASSERT_NE(g_RndPoints[twin].Z, g_RndPoints[kept].Z);
    g_PickList2[0] = 2;
    g_PickList2[1] = twin;
    g_PickList2[2] = At(G(3, 2));
    const int32_t before = g_RndCount;
    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_GT(r.added, 0);
    EXPECT_EQ(SegmentFault(kept, At(G(3, 2)), before), "");
}
