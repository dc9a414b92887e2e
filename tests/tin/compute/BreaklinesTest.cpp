// Breaklines on a test terrain: each segment ends up covered by TIN edges, the
// new points sit on the line with their heights by the rule, the TIN stays
// sound, and the hole marks away from the strip survive.

#include "app/PickLists.h"
#include "tests/tin/BreaklineTerrain.h"
#include "tests/tin/TinArraysFixture.h"
#include "sections/QdnSection.h"
#include "tin/Breaklines.h"
#include "tin/TinHoles.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <random>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

class BreaklinesTest : public TinArraysTest {
protected:
    void SetUp() override
    {
        TinArraysTest::SetUp();
        MakeBreaklineTerrain();
    }
    static int32_t Nearest(double x, double y) { return NearestPoint(x, y); }
    std::set<std::pair<int32_t, int32_t>> Edges() const
    {
        std::set<std::pair<int32_t, int32_t>> e;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const int32_t a = TriPoint(g_TriLines[i].start), b = TriPoint(g_TriLines[i].end);
            e.insert({std::min(a, b), std::max(a, b)});
        }
        return e;
    }
};

// Distance of the point from the segment's line and its position along it.
std::pair<double, double> Along(const stRndPoint& s, const stRndPoint& e, const stRndPoint& p)
{
    const double len = std::hypot(e.X - s.X, e.Y - s.Y);
    const double ux = (e.X - s.X) / len, uy = (e.Y - s.Y) / len;
    return {std::fabs((p.X - s.X) * uy - (p.Y - s.Y) * ux), (p.X - s.X) * ux + (p.Y - s.Y) * uy};
}

// The TIN points on the segment S -> E by distance along it; consecutive ones
// are expected joined by a TIN line.
std::vector<std::pair<double, int32_t>> JoinedPointsOn(const stRndPoint& S, const stRndPoint& E,
                                                       const std::set<std::pair<int32_t, int32_t>>& edges)
{
    const double len = std::hypot(E.X - S.X, E.Y - S.Y);
    std::vector<std::pair<double, int32_t>> on;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const auto [d, t] = Along(S, E, g_RndPoints[k]);
        if (d < 1e-6 && t > -1e-6 && t < len + 1e-6) on.push_back({t, k});
    }
    std::sort(on.begin(), on.end());
    EXPECT_GE(on.size(), 3u);
    for (size_t k = 0; k + 1 < on.size(); ++k) {
        const int32_t a = on[k].second, b = on[k + 1].second;
        EXPECT_TRUE(edges.count({std::min(a, b), std::max(a, b)})) << a << "-" << b;
    }
    return on;
}

TEST_F(BreaklinesTest, SegmentsAreCoveredByTinEdgesWithNewPointsAtTheCrossings)
{
    const std::vector<int32_t> chain{Nearest(10, 10), Nearest(50, 80), Nearest(90, 30)};
    // A hole far from the line: the lines of one triangle near (85, 85).
    std::set<std::pair<int32_t, int32_t>> holeKeys;
    const int32_t far = Nearest(85, 85);
    for (int32_t i = 1; i <= g_TriLineCount && holeKeys.size() < 2; ++i) {
        stTriLine& l = g_TriLines[i];
        if (l.start != far || l.left == TRI_NO_SIDE) continue;
        l = {-l.start, -l.end, -l.left, -l.right, 0};
        holeKeys.insert({std::min(-l.start, -l.end), std::max(-l.start, -l.end)});
    }
    ASSERT_FALSE(holeKeys.empty());
    g_PickList2[0] = static_cast<int32_t>(chain.size());
    for (size_t k = 0; k < chain.size(); ++k) g_PickList2[k + 1] = chain[k];
    const int32_t before = g_RndCount;
    const std::vector<stRndPoint> ends{g_RndPoints[chain[0]], g_RndPoints[chain[1]], g_RndPoints[chain[2]]};

    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_EQ(r.segmentsFailed, 0);
    EXPECT_EQ(r.badTriangles, 0);
    EXPECT_EQ(r.leftover, 0);
    EXPECT_GT(r.added, 3);
    EXPECT_EQ(CheckTinLines(), "");
    const auto edges = Edges();
    for (size_t s = 0; s + 1 < ends.size(); ++s) {
        SCOPED_TRACE(s);
        const stRndPoint &S = ends[s], &E = ends[s + 1];
        const double len = std::hypot(E.X - S.X, E.Y - S.Y);
        const auto on = JoinedPointsOn(S, E, edges);
        // New points: height in proportion between the ends, by plan distance.
        for (const auto& [t, k] : on)
            if (k > before) EXPECT_NEAR(g_RndPoints[k].Z, S.Z + t * (E.Z - S.Z) / len, 1e-9) << k;
    }
    for (int32_t k = before + 1; k <= g_RndCount; ++k) {
        bool onLine = false;
        for (size_t s = 0; s + 1 < ends.size(); ++s) onLine = onLine || Along(ends[s], ends[s + 1], g_RndPoints[k]).first < 1e-6;
        EXPECT_TRUE(onLine) << k;
    }
    int32_t holesLeft = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const std::pair<int32_t, int32_t> key{std::min(TriPoint(l.start), TriPoint(l.end)),
                                              std::max(TriPoint(l.start), TriPoint(l.end))};
        if (holeKeys.count(key)) {
            EXPECT_LT(l.start, 0);
            ++holesLeft;
        } else {
            EXPECT_GT(l.start, 0);
        }
    }
    EXPECT_EQ(holesLeft, static_cast<int32_t>(holeKeys.size()));
    EXPECT_EQ(g_PickList2[0], 0);
}

// A segment the TIN already has as a line needs nothing and is no failure: a
// breakline between two neighbouring points, and a breakline made a second
// time, report no failed segment (so no whole-TIN question) and add nothing.
TEST_F(BreaklinesTest, SegmentsAlreadyOnTinLinesAreNotFailures)
{
    int32_t a = 0, b = 0;
    for (int32_t i = 1; i <= g_TriLineCount && !a; ++i)
        if (g_TriLines[i].left != TRI_NO_SIDE) a = TriPoint(g_TriLines[i].start), b = TriPoint(g_TriLines[i].end);
    ASSERT_NE(a, 0);
    struct Case {
        const char* name;
        std::vector<int32_t> chain;
        bool addsPoints;
    };
    const Case cases[] = {
        {"neighbours", {a, b}, false},
        {"the first breakline", {Nearest(10, 50), Nearest(90, 50)}, true},
        {"the same breakline again", {Nearest(10, 50), Nearest(90, 50)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_PickList2[0] = static_cast<int32_t>(c.chain.size());
        for (size_t k = 0; k < c.chain.size(); ++k) g_PickList2[k + 1] = c.chain[k];
        const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
        EXPECT_EQ(r.segmentsFailed, 0);
        EXPECT_EQ(r.badTriangles, 0);
        EXPECT_EQ(r.leftover, 0);
        EXPECT_EQ(CheckTinLines(), "");
        EXPECT_EQ(r.added > 0, c.addsPoints);
    }
}

// A chain whose middle segment needs nothing (a TIN line already, or a point
// picked twice in a row, or a second point at its X, Y) goes on past it: every
// segment after it is covered by TIN lines too.
TEST_F(BreaklinesTest, SegmentThatNeedsNothingDoesNotEndTheChain)
{
    const int32_t a = Nearest(50, 50);
    int32_t b = 0;
    for (int32_t i = 1; i <= g_TriLineCount && !b; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.left != TRI_NO_SIDE && TriPoint(l.start) == a) b = TriPoint(l.end);
    }
    ASSERT_NE(b, 0);
    // A second point at a's X, Y, and its number: the TIN leaves it out.
    ASSERT_EQ(EnsureRndRoomFor(1), 0);
    const int32_t twin = g_RndCount + 1;
    g_RndPoints[twin] = g_RndPoints[a];
    g_RndPoints[twin].Z += 1.0;
    g_RndPoints[twin].flag2 = 1;
    WriteRndEndRecord(g_RndPoints, ++g_RndCount);
    struct Case {
        const char* name;
        std::vector<int32_t> chain;
    };
    const Case cases[] = {
        {"a TIN line in the middle", {Nearest(10, 10), a, b, Nearest(90, 90)}},
        {"a point twice in a row", {Nearest(10, 10), a, a, Nearest(90, 90)}},
        {"a second point at one X, Y", {Nearest(10, 10), a, twin, Nearest(90, 90)}},
    };
    const std::vector<stRndPoint> saved(g_RndPoints, g_RndPoints + g_RndCount + 2);
    const std::vector<stTriLine> lines(g_TriLines, g_TriLines + g_TriLineCount + 2);
    const int32_t count = g_RndCount, lineCount = g_TriLineCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(saved.begin(), saved.end(), g_RndPoints);
        std::copy(lines.begin(), lines.end(), g_TriLines);
        g_RndCount = count;
        g_TriLineCount = lineCount;
        g_PickList2[0] = static_cast<int32_t>(c.chain.size());
        for (size_t k = 0; k < c.chain.size(); ++k) g_PickList2[k + 1] = c.chain[k];
        const stRndPoint S = g_RndPoints[c.chain[2]], E = g_RndPoints[c.chain[3]];
        const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
        EXPECT_EQ(r.segmentsFailed, 0);
        EXPECT_EQ(CheckTinLines(), "");
        // The last segment: the TIN points on it, by distance, joined one to the next.
        const double len = std::hypot(E.X - S.X, E.Y - S.Y);
        std::vector<std::pair<double, int32_t>> on;
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            if (g_RndPoints[k].flag2 == 1) continue;
            const auto [d, t] = Along(S, E, g_RndPoints[k]);
            if (d < 1e-6 && t > -1e-6 && t < len + 1e-6) on.push_back({t, k});
        }
        std::sort(on.begin(), on.end());
        EXPECT_GE(on.size(), 3u) << "the last segment crosses TIN lines and gains points";
        const auto edges = Edges();
        for (size_t k = 0; k + 1 < on.size(); ++k) {
            const int32_t p = on[k].second, q = on[k + 1].second;
            EXPECT_TRUE(edges.count({std::min(p, q), std::max(p, q)})) << p << "-" << q;
        }
    }
}

// A breakline across one TIN line gains the crossing, whatever height an
// earlier section left in the work record: none, the ground at the breakline's
// start (a section centred there), or one far below the ground.
TEST_F(BreaklinesTest, OneCrossingDoesNotDependOnAnEarlierSection)
{
    // Two apexes of an inner line whose join crosses it (a convex pair of triangles).
    int32_t a = 0, b = 0;
    for (int32_t i = 1; i <= g_TriLineCount && !a; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.left == TRI_NO_SIDE) continue;
        const stRndPoint &P = g_RndPoints[TriPoint(l.start)], &Q = g_RndPoints[TriPoint(l.end)];
        const stRndPoint &L = g_RndPoints[TriPoint(l.left)], &R = g_RndPoints[TriPoint(l.right)];
        auto side = [](const stRndPoint& u, const stRndPoint& v, const stRndPoint& w) {
            return (v.X - u.X) * (w.Y - u.Y) - (v.Y - u.Y) * (w.X - u.X);
        };
        if (side(L, R, P) * side(L, R, Q) < -1e-6) a = TriPoint(l.left), b = TriPoint(l.right);
    }
    ASSERT_NE(a, 0);
    const double startZ = g_RndPoints[a].Z;
    struct Case {
        const char* name;
        double leftHeight;
    };
    const Case cases[] = {
        {"no height left", QDN_NO_HEIGHT},
        {"the ground at the start", startZ},
        {"a height far below the ground", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBreaklineTerrain();
        g_QdnSection.groundHeight = c.leftHeight;
        g_PickList2[0] = 2;
        g_PickList2[1] = a;
        g_PickList2[2] = b;
        const int32_t before = g_RndCount;
        const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
        EXPECT_EQ(r.segmentsFailed, 0);
        EXPECT_EQ(r.added, 1);
        ASSERT_EQ(g_RndCount, before + 1);
        EXPECT_LT(Along(g_RndPoints[a], g_RndPoints[b], g_RndPoints[g_RndCount]).first, 1e-6);
        EXPECT_EQ(CheckTinLines(), "");
    }
}

// The strip a segment crosses is re-triangulated inside its rim, whichever of
// its lines comes first in the TIN: a segment whose first strip line lies
// inside the strip (here the second, after the first one's work) is made too.
TEST_F(BreaklinesTest, TheStripIsChainedFromItsRimWhateverLineComesFirst)
{
    const std::vector<int32_t> chain{Nearest(10, 10), Nearest(90, 60), Nearest(90, 10)};
    const std::vector<stRndPoint> ends{g_RndPoints[chain[0]], g_RndPoints[chain[1]], g_RndPoints[chain[2]]};
    g_PickList2[0] = static_cast<int32_t>(chain.size());
    for (size_t k = 0; k < chain.size(); ++k) g_PickList2[k + 1] = chain[k];
    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_EQ(r.segmentsFailed, 0);
    EXPECT_EQ(r.leftover, 0);
    EXPECT_EQ(CheckTinLines(), "");
    const auto edges = Edges();
    for (size_t s = 0; s + 1 < ends.size(); ++s) {
        SCOPED_TRACE(s);
        JoinedPointsOn(ends[s], ends[s + 1], edges);
    }
}


// A survey grid of 60 x 60 points 1 m apart, each moved by up to 0.3 m.
std::vector<Site> JitteredSurveyGrid()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<Site> sites;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) {
            const double x = i + 0.5 + jitter(rng), y = j + 0.5 + jitter(rng);
            sites.push_back({std::round(x * 1000.0) / 1000.0, std::round(y * 1000.0) / 1000.0});
        }
    return sites;
}

// The document's triangles by their corners' plan places in millimetres.
std::set<std::array<std::pair<long, long>, 3>> TrianglesInPlan()
{
    std::set<std::array<std::pair<long, long>, 3>> out;
    for (const auto& t : TriangleSet()) {
        std::array<std::pair<long, long>, 3> corners;
        for (size_t k = 0; k < 3; ++k)
            corners[k] = {std::lround(g_RndPoints[t[k]].X * 1000.0), std::lround(g_RndPoints[t[k]].Y * 1000.0)};
        std::sort(corners.begin(), corners.end());
        out.insert(corners);
    }
    return out;
}

// The triangles the walk meets along a segment can include one past its end
// that touches the others only at the end point. The strip is still
// triangulated anew as a whole with the segment's new points, so a segment
// drawn either way round gives the same TIN.
TEST_F(BreaklinesTest, ASegmentGivesOneTinWhicheverWayRoundItIsDrawn)
{
    struct Case {
        const char* name;
        Site from, to;
    };
    const Case cases[] = {
        {"a long segment falling to the west", {46.029, 18.850}, {11.856, 4.330}},
        {"a short segment rising to the north", {15.728, 44.633}, {19.649, 47.988}},
        {"a segment with the touching triangle at its start", {52.276, 36.593}, {30.367, 31.599}},
    };
    const std::vector<Site> sites = JitteredSurveyGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::array<std::pair<long, long>, 3>> made[2];
        for (int way = 0; way < 2; ++way) {
            ResetArrays();
            ResetTinState();
            MakeTin(SquareOutline(60.0), sites);
            const Site& a = way ? c.to : c.from;
            const Site& b = way ? c.from : c.to;
            g_PickList2[0] = 2;
            g_PickList2[1] = Nearest(a.x, a.y);
            g_PickList2[2] = Nearest(b.x, b.y);
            const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
            EXPECT_EQ(r.segmentsFailed, 0);
            EXPECT_EQ(r.leftover, 0);
            EXPECT_EQ(CheckTinLines(), "");
            made[way] = TrianglesInPlan();
        }
        EXPECT_TRUE(made[0] == made[1]);
    }
}


// Marking a hole leaves work marks on points; a breakline after it (here
// with the holes inverted, across the island) triangulates anew only the strip
// round its segment: the lines away from it keep their records.
TEST_F(BreaklinesTest, ABreaklineAfterMarkingHolesLeavesTheLinesAwayFromItAlone)
{
    MakeTin(SquareOutline(60.0), JitteredSurveyGrid());
    const int32_t ring[] = {Nearest(15, 15), Nearest(45, 15), Nearest(45, 45), Nearest(15, 45)};
    g_PickList[0] = 4;
    for (int k = 0; k < 4; ++k) g_PickList[k + 1] = ring[k];
    g_PickList[5] = ring[0];
    g_PickList[6] = 0;
    MarkLinesInSelectionPolygon(5, 0);
    auto flip = [](int32_t v) { return v == TRI_NO_SIDE ? v : -v; };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        l = {flip(l.start), flip(l.end), flip(l.left), flip(l.right), l.flag};
    }
    const stRndPoint S = g_RndPoints[Nearest(8.2, 27.3)], E = g_RndPoints[Nearest(52.1, 33.4)];
    // Lines with both ends more than 3 m from the segment's line.
    auto away = [&S, &E](const stTriLine& l) {
        return Along(S, E, g_RndPoints[TriPoint(l.start)]).first > 3.0 &&
               Along(S, E, g_RndPoints[TriPoint(l.end)]).first > 3.0;
    };
    auto records = [&away]() {
        std::set<std::array<int32_t, 4>> out;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            if (away(l)) out.insert({l.start, l.end, l.left, l.right});
        }
        return out;
    };
    const auto before = records();
    g_PickList2[0] = 2;
    g_PickList2[1] = Nearest(8.2, 27.3);
    g_PickList2[2] = Nearest(52.1, 33.4);
    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_EQ(r.segmentsFailed, 0);
    EXPECT_EQ(r.leftover, 0);
    EXPECT_EQ(CheckTinLines(), "");
    const auto after = records();
    std::vector<std::array<int32_t, 4>> lost;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " lines away from the segment changed";
}

} // namespace
