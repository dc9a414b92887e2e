// Points inside the outline: the marks on named cases (outline points, points on
// a line or level with a vertex, far points, short outlines), agreement with a
// plain crossing count on concave outlines, and the same marks when the frame's
// work memory cannot be had. No window.

#include "app/DataStore.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class OutlineInside : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeDocumentArrays();
        g_RndCapacity = 10000;
        g_TriLineCapacity = 40000;
        InitDocumentData();
    }
    void TearDown() override
    {
        FailNextGlobalAllocations(0);
        FreeDocumentArrays();
        g_RndCount = 0;
    }
};

// Even-odd test along X = x, independent of the code under test; the sites
// used never lie on the outline.
bool Inside(const std::vector<Site>& ring, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Site &a = ring[i], &b = ring[j];
        if ((a.x > x) != (b.x > x) && y < a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)) in = !in;
    }
    return in;
}

bool OnOutline(const std::vector<Site>& ring, double x, double y)
{
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Site &a = ring[i], &b = ring[j];
        const bool within =
            x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y);
        if (within && (b.x - a.x) * (y - a.y) == (b.y - a.y) * (x - a.x)) return true;
    }
    return false;
}

// Counter-clockwise: a spine along Y with 40 teeth along X whose tips all differ
// and lie close together, so that the rows holding the tips are cut into many
// slabs, each spanned by most of the teeth's long sides.
std::vector<Site> TeethOfManyLengths()
{
    std::vector<Site> ring{{0, 80}, {0, 0}};
    for (int t = 0; t < 40; ++t) {
        const double tip = 50 + 0.01 * t;
        ring.push_back({tip, 2.0 * t});
        ring.push_back({tip, 2.0 * t + 1});
        ring.push_back({10, 2.0 * t + 1});
        ring.push_back({10, 2.0 * t + 2});
    }
    return ring;
}

std::vector<Site> Star()
{
    std::vector<Site> ring;
    for (int i = 0; i < 14; ++i) {
        const double r = i % 2 ? 20.0 : 48.0, a = i * 3.14159265358979 / 7;
        ring.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
    }
    return ring;
}

TEST_F(OutlineInside, NamedPointsGetTheirMarks)
{
    struct Case {
        const char* name;
        Site site;
        int mark;
    };
    // The square (0,0)-(10,10) with an extra vertex at (5,10) on its east side.
    const std::vector<Site> ring = {{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}};
    const Case cases[] = {
        {"inside", {3, 3}, 0},
        {"outside beside it", {3, 11}, 1},
        {"on an outline line", {0, 4}, 1},
        {"on the line through a vertex", {5, 10}, 1},
        {"level with a vertex, inside", {5, 4}, 0},
        {"level with a vertex, outside", {5, 12}, 1},
        {"far away", {1000, -1000}, 1},
        {"next to a corner, inside", {9.999, 0.001}, 0},
    };
    std::vector<Site> sites;
    for (const Case& c : cases) sites.push_back(c.site);
    LoadDocument(ring, sites);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 7;
    PrepareOutline();
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(g_RndPoints[k].flag2, 0) << "outline point " << k;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(g_RndPoints[6 + i].flag2, cases[i].mark);
    }
}

// Points of a file on one straight line in their decimals lie on it only up to
// the rounding of their coordinates, a hair (some 1e-11 m) to either side: the
// points of a grid's edge row slanted 3 : 4 at survey coordinates, on an outline
// line through its ends, are all on it, outside; points a nanometre and a
// micrometre inside are inside.
TEST_F(OutlineInside, PointsOnAnOutlineLineUpToTheRoundingAreOutside)
{
    // Thousandths of a metre, as a file gives them.
    auto at = [](int64_t x, int64_t y) {
        return Site{static_cast<double>(123456789 + x) / 1000, static_cast<double>(234567891 + y) / 1000};
    };
    const std::vector<Site> ring = {at(0, 0), at(12000, 16000), at(-4000, 19000)};
    std::vector<Site> sites;
    for (int i = 1; i < 40; ++i) sites.push_back(at(300 * i, 400 * i));
    const Site middle = at(6000, 8000);
    for (const double inside : {1e-9, 1e-6}) sites.push_back({middle.x - 0.8 * inside, middle.y + 0.6 * inside});
    LoadDocument(ring, sites);
    PrepareOutline();
    for (int32_t k = 4; k < 43; ++k) EXPECT_EQ(g_RndPoints[k].flag2, 1) << "point " << k << " on the line";
    EXPECT_EQ(g_RndPoints[43].flag2, 0) << "1 nm inside";
    EXPECT_EQ(g_RndPoints[44].flag2, 0) << "1 um inside";
}

TEST_F(OutlineInside, ShortOutlineLeavesTheMarks)
{
    LoadDocument({{0, 0}, {0, 10}}, {{1, 1}, {50, 50}});
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 7;
    MarkPointsOutsideOutline();
    for (int32_t k = 1; k <= g_RndCount; ++k) EXPECT_EQ(g_RndPoints[k].flag2, 7);
}

TEST_F(OutlineInside, AgreesWithACrossingCountOnConcaveOutlines)
{
    struct Case {
        const char* name;
        std::vector<Site> ring;
        bool failMemory;
    };
    const Case cases[] = {
        {"comb", CombOutline(), false},
        {"star", Star(), false},
        {"comb without work memory", CombOutline(), true},
        {"star without work memory", Star(), true},
    };
    const std::vector<Site> sites = UniformSites(4000, -5, 105, 21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDocument(c.ring, sites);
        FailNextGlobalAllocations(c.failMemory ? 1 : 0);
        PrepareOutline();
        FailNextGlobalAllocations(0);
        const int32_t r = static_cast<int32_t>(c.ring.size());
        int wrong = 0;
        for (int32_t k = r + 1; k <= g_RndCount; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            wrong += p.flag2 != (Inside(c.ring, p.X, p.Y) ? 0 : 1);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Points level with the outline's vertices (the ends of the slabs a row is cut
// into) and just beside them, in rows crossed by the outline: the marks agree
// with the crossing count wherever a point is not on the outline.
TEST_F(OutlineInside, AgreesWithACrossingCountLevelWithTheVertices)
{
    for (const std::vector<Site>& ring : {CombOutline(), Star()}) {
        std::vector<Site> sites;
        for (const Site& v : ring) {
            for (const double dx : {0.0, 1e-9, -1e-9, 0.25}) {
                for (int i = 0; i < 60; ++i) {
                    const Site s{v.x + dx, -5 + i * 1.83};
                    if (!OnOutline(ring, s.x, s.y)) sites.push_back(s);
                }
            }
        }
        LoadDocument(ring, sites);
        PrepareOutline();
        const int32_t r = static_cast<int32_t>(ring.size());
        int wrong = 0;
        for (int32_t k = r + 1; k <= g_RndCount; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            wrong += p.flag2 != (Inside(ring, p.X, p.Y) ? 0 : 1);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Rows whose slabs would hold many times their segments keep the whole test:
// the marks still agree with the crossing count, there and in the other rows.
TEST_F(OutlineInside, AgreesWithACrossingCountWhereSlabsWouldBeCrowded)
{
    const std::vector<Site> ring = TeethOfManyLengths();
    std::vector<Site> sites;
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 80; ++j) {
            const Site s{44.003 + 0.1013 * j, -0.5 + 1.0137 * i};
            if (!OnOutline(ring, s.x, s.y)) sites.push_back(s);
        }
    LoadDocument(ring, sites);
    PrepareOutline();
    const int32_t r = static_cast<int32_t>(ring.size());
    int wrong = 0, inside = 0;
    for (int32_t k = r + 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        const bool in = Inside(ring, p.X, p.Y);
        inside += in;
        wrong += p.flag2 != (in ? 0 : 1);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 1000);
}

TEST(IsOutsideOutline, CountsCrossingsOnBothSides)
{
    // The square (0,0)-(10,10), counter-clockwise on the map, as (Y1, X1, Y2, X2).
    const stOutlineSegment square[] = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
    struct Case {
        const char* name;
        double x, y;
        int outside;
    };
    const Case cases[] = {{"inside", 5, 5, 0}, {"outside", 5, 15, 1}, {"on a line", 5, 10, 1},
                          {"on the top line", 10, 5, 1}, {"no segments", 5, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stRndPoint p{};
        p.X = c.x;
        p.Y = c.y;
        const int count = std::string(c.name) == "no segments" ? 0 : 4;
        EXPECT_EQ(IsOutsideOutline(square, count, p), c.outside);
    }
}

} // namespace
