// Cut and fill areas against an exact integral of the gap between plan and
// ground, average-end volumes with the rounded distance, and the rounding rule.

#include "sections/EarthworkAreas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Line = std::vector<stOffsetHeight>;

double HeightAt(const Line& l, double x)   // l by growing |offset|
{
    for (size_t k = 1; k < l.size(); ++k) {
        const double a = std::fabs(l[k - 1].offset), b = std::fabs(l[k].offset);
        if (x >= a && x <= b) return l[k - 1].height + (l[k].height - l[k - 1].height) * (x - a) / (b - a);
    }
    return NAN;
}

// Integrals of max(plan - ground, 0) and max(ground - plan, 0) from the centre
// to the last crossing: the gap is linear between the lines' vertices and its
// zeros, so trapezoids on those breakpoints are exact.
void ExactGap(const Line& ground, const Line& plan, double* fill, double* cut)
{
    std::vector<double> xs;
    for (const auto& p : ground) xs.push_back(std::fabs(p.offset));
    for (const auto& p : plan) xs.push_back(std::fabs(p.offset));
    std::sort(xs.begin(), xs.end());
    const double end = std::min(std::fabs(ground.back().offset), std::fabs(plan.back().offset));
    std::vector<double> pts;
    double lastCrossing = 0.0;
    for (size_t k = 0; k < xs.size() && xs[k] <= end; ++k) {
        if (!pts.empty()) {
            const double a = pts.back(), b = xs[k];
            const double ga = HeightAt(plan, a) - HeightAt(ground, a), gb = HeightAt(plan, b) - HeightAt(ground, b);
            if (ga * gb < 0.0) {
                lastCrossing = a + (b - a) * ga / (ga - gb);
                pts.push_back(lastCrossing);
            }
        }
        pts.push_back(xs[k]);
    }
    *fill = *cut = 0.0;
    for (size_t k = 1; k < pts.size() && pts[k] <= lastCrossing; ++k) {
        const double a = pts[k - 1], b = pts[k];
        const double g = ((HeightAt(plan, a) - HeightAt(ground, a)) + (HeightAt(plan, b) - HeightAt(ground, b))) / 2;
        (g > 0 ? *fill : *cut) += std::fabs(g) * (b - a);
    }
}

// Height of a line (offsets growing) just right of x, so that a vertical step
// of the line counts with its outer height from x on.
double HeightRightOf(const Line& l, double x)
{
    for (size_t k = 1; k < l.size(); ++k) {
        const double a = l[k - 1].offset, b = l[k].offset;
        if (x >= a && x < b) return l[k - 1].height + (l[k].height - l[k - 1].height) * (x - a) / (b - a);
    }
    return NAN;
}

// The gap integrals by the midpoint rule on a fine grid whose nodes include
// every offset of the two lines (a vertical step falls on a node), from the
// centre to the last place where plan and ground change sides (found on the
// grid, then halved down to the crossing).
void SampledGap(const Line& ground, const Line& plan, double* fill, double* cut)
{
    const double end = std::min(ground.back().offset, plan.back().offset);
    std::vector<double> nodes{0.0};
    for (const Line* l : {&ground, &plan})
        for (const auto& p : *l)
            if (p.offset > 0.0 && p.offset <= end) nodes.push_back(p.offset);
    std::sort(nodes.begin(), nodes.end());
    std::vector<double> grid{0.0};
    for (size_t k = 1; k < nodes.size(); ++k)
        for (int j = 1; j <= 20000 && nodes[k] > nodes[k - 1]; ++j)
            grid.push_back(nodes[k - 1] + (nodes[k] - nodes[k - 1]) * j / 20000);
    auto gap = [&](double x) { return HeightRightOf(plan, x) - HeightRightOf(ground, x); };
    size_t lastCell = 0;   // the cell holding the last change of sides
    for (size_t k = 1; k + 1 < grid.size(); ++k)
        if ((gap((grid[k - 1] + grid[k]) / 2) > 0) != (gap((grid[k] + grid[k + 1]) / 2) > 0)) lastCell = k;
    *fill = *cut = 0.0;
    if (lastCell == 0) return;   // no crossing: no region counts
    double lo = grid[lastCell - 1], hi = grid[lastCell + 1];
    for (int k = 0; k < 60; ++k) {
        const double m = (lo + hi) / 2;
        ((gap(m) > 0) == (gap(lo) > 0) ? lo : hi) = m;
    }
    const double last = (lo + hi) / 2;
    for (size_t k = 1; k < grid.size() && grid[k - 1] < last; ++k) {
        const double b = std::min(grid[k], last), g = gap((grid[k - 1] + b) / 2);
        (g > 0 ? *fill : *cut) += std::fabs(g) * (b - grid[k - 1]);
    }
}

Line Mirror(const Line& l)
{
    Line m;
    for (const auto& p : l) m.push_back({-p.offset, p.height});
    return m;
}

// Both sides, the right as given and the left mirrored, against the fill and cut
// of an integral worked out apart, within tol.
void ExpectSidesEqual(const Line& ground, const Line& plan, const stEarthworkRounding& r, double fill, double cut,
                      double tol)
{
    stCutFillAreas a;
    ASSERT_TRUE(CalcCutFillAreas(Mirror(ground), ground, Mirror(plan), plan, r, &a));
    EXPECT_NEAR(a.rightFill, fill, tol);
    EXPECT_NEAR(a.rightCut, cut, tol);
    EXPECT_NEAR(a.leftFill, fill, tol);   // ground below plan is fill on both sides
    EXPECT_NEAR(a.leftCut, cut, tol);
}

TEST(EarthworkAreas, RegionsEqualTheExactGapIntegral)
{
    const Line ground{{0, 10}, {4, 10}, {8, 12}, {14, 9}, {20, 11}, {26, 10}, {30, 10}};
    const Line plan{{0, 11}, {10, 11}, {22, 10.5}, {26, 12}, {28, 12}};
    stEarthworkRounding exact;
    exact.areaTolerance = 0.0;
    exact.areaDecimals = 9;
    double fill = 0.0, cut = 0.0;
    ExactGap(ground, plan, &fill, &cut);
    ASSERT_GT(fill, 1.0);
    ASSERT_GT(cut, 1.0);
    stCutFillAreas a;
    ASSERT_TRUE(CalcCutFillAreas(Mirror(ground), ground, Mirror(plan), plan, exact, &a));
    EXPECT_NEAR(a.rightFill, fill, 1e-6);
    EXPECT_NEAR(a.rightCut, cut, 1e-6);
    EXPECT_NEAR(a.leftFill, fill, 1e-6);   // ground below plan is fill on both sides
    EXPECT_NEAR(a.leftCut, cut, 1e-6);

    // The same lines as one: nothing; a plan not starting at the centre: no region
    // before the first crossing.
    ASSERT_TRUE(CalcCutFillAreas(ground, ground, ground, ground, exact, &a));
    EXPECT_EQ(a.rightCut + a.rightFill + a.leftCut + a.leftFill, 0.0);
    const Line offCentre{{2, 11}, {10, 11}, {22, 10.5}, {26, 12}, {28, 12}};
    ASSERT_TRUE(CalcCutFillAreas({}, ground, {}, offCentre, exact, &a));
    EXPECT_LT(a.rightFill, fill);
}

// Plan lines meeting the ground where the regions are easily miscounted: at a
// ground point, at a plan point, touching without crossing, running along the
// ground for a while, crossing back and forth many times, road templates with
// vertical steps, lines of no width; each on both sides.
TEST(EarthworkAreas, CrossingsAtPointsTouchesAndRunsAlongEqualTheExactGapIntegral)
{
    struct Case {
        const char* name;
        Line ground, plan;
        void (*integral)(const Line&, const Line&, double*, double*) = ExactGap;
    };
    Line zigGround{{0, 10}}, flat{{0, 11}, {21, 11}};
    for (int k = 1; k <= 10; ++k) zigGround.push_back({2.0 * k, k % 2 ? 12.0 : 10.0});
    zigGround.push_back({21, 11.5});
    const Case cases[] = {
        {"crossing at a ground point", {{0, 10}, {5, 11}, {10, 12}, {20, 10}}, {{0, 11}, {20, 11}}},
        {"touching at a ground point", {{0, 10}, {5, 11}, {10, 10}, {20, 12}}, {{0, 11}, {20, 11}}},
        {"crossing at a plan point", {{0, 10}, {10, 12}, {20, 11}}, {{0, 11}, {5, 11}, {20, 13}}},
        {"running along the ground", {{0, 10}, {5, 11}, {10, 11}, {15, 12}, {20, 10}}, {{0, 11}, {20, 11}}},
        {"crossing many times", zigGround, flat},
        // Road templates: a bank wholly above the ground, a cutting wholly below
        // it with a kerb (a vertical step), a ground crossing a stepped template
        // several times; integrated on a fine grid.
        {"bank above the ground", {{0, 10}, {6, 10.2}, {20, 9.6}}, {{0, 12}, {3.5, 11.93}, {5, 11.9}, {12, 7.23}},
         SampledGap},
        {"cutting with a kerb", {{0, 10}, {9, 10.5}, {25, 11}},
         {{0, 8}, {3, 7.94}, {3, 8.09}, {5, 8.09}, {6, 7.6}, {6.5, 7.6}, {15, 13.27}}, SampledGap},
        {"ground crossing a stepped template",
         {{0, 10.4}, {1.5, 9.6}, {3.2, 10.6}, {4.1, 9.7}, {6, 10.8}, {7, 10.1}, {9, 12.5}, {16, 13}},
         {{0, 10}, {4, 10}, {4, 10.3}, {6.5, 10.3}, {7, 10.8}, {15, 8}}, SampledGap},
    };
    stEarthworkRounding exact;
    exact.areaTolerance = 0.0;
    exact.areaDecimals = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double fill = 0.0, cut = 0.0;
        c.integral(c.ground, c.plan, &fill, &cut);
        ExpectSidesEqual(c.ground, c.plan, exact, fill, cut, 1e-6);
    }
    // Zero width: a template or a ground of the centre point alone has no area.
    stCutFillAreas a;
    ASSERT_TRUE(CalcCutFillAreas({}, {{0, 10}}, {}, {{0, 12}, {5, 12}}, exact, &a));
    EXPECT_EQ(a.rightCut + a.rightFill, 0.0);
    ASSERT_TRUE(CalcCutFillAreas({}, {{0, 10}, {5, 10}}, {}, {{0, 12}}, exact, &a));
    EXPECT_EQ(a.rightCut + a.rightFill, 0.0);
}

TEST(EarthworkAreas, RoundingAndVolumes)
{
    struct Case {
        double v;
        int d;
        double r;
    };
    for (const Case& c : {Case{2.345, 2, 2.35}, Case{-2.345, 2, -2.35}, Case{0.125, 2, 0.13}, Case{20.004, 2, 20.0}}) {
        double r = 0.0;
        RoundToDecimals(c.v, c.d, &r);
        EXPECT_DOUBLE_EQ(r, c.r) << c.v;
    }
    stEarthworkRounding rounding;
    rounding.volumeDecimals = 3;
    std::vector<stEarthworkStation> st(3);
    st[0].CA = 10.0, st[0].BA = 5.0;
    st[1].distance = 20.004, st[1].CA = 12.4, st[1].BA = 6.0;
    st[2].distance = 10.0, st[2].CA = 0.0, st[2].BA = 0.0;
    const stEarthworkTotals t = CalcAverageEndVolumes(&st, rounding);
    EXPECT_EQ(st[0].MCA + st[0].CV + st[0].MBA + st[0].BV, 0.0);
    EXPECT_DOUBLE_EQ(st[1].MCA, 11.2);
    EXPECT_DOUBLE_EQ(st[1].CV, 224.0);   // 20.00 x 11.2
    EXPECT_DOUBLE_EQ(st[1].MBA, 5.5);
    EXPECT_DOUBLE_EQ(st[1].BV, 110.0);   // 20.00 x 5.5, not 110.022
    EXPECT_DOUBLE_EQ(st[2].CV, 62.0);
    EXPECT_DOUBLE_EQ(st[2].BV, 30.0);
    EXPECT_DOUBLE_EQ(t.cutVolume, 286.0);
    EXPECT_DOUBLE_EQ(t.fillVolume, 140.0);
    EXPECT_DOUBLE_EQ(t.balance, 146.0);
}

// Cut and fill volumes that are equal decimals, summed from other stations: the
// fill's sum comes out a hair above the reused cut (0.1 + 0.2 + 0.3 is
// 0.6000000000000001), which is no deficit; the balance is 0, not a negative
// zero that the lists and the .SD2 write as a deficit of -0.000.
TEST(EarthworkAreas, EqualCutAndFillBalanceAtZero)
{
    stEarthworkRounding rounding;
    std::vector<stEarthworkStation> st(4);
    st[1].distance = st[2].distance = st[3].distance = 1.0;
    st[1].CA = 0.6, st[1].BA = 0.2;
    st[2].CA = 0.0, st[2].BA = 0.2;
    st[3].CA = 0.0, st[3].BA = 0.4;
    const stEarthworkTotals t = CalcAverageEndVolumes(&st, rounding);
    EXPECT_NEAR(t.cutVolume, 0.6, 1e-12);
    EXPECT_NEAR(t.fillVolume, 0.6, 1e-12);
    EXPECT_EQ(t.balance, 0.0);
    EXPECT_FALSE(std::signbit(t.balance));
}

}   // namespace

// Long random lines (many segments, both directions of offset): every region is
// found, as the exact integral says.
TEST(EarthworkAreas, LongRandomLinesEqualTheExactGapIntegral)
{
    stEarthworkRounding exact;
    exact.areaTolerance = 0.0;
    exact.areaDecimals = 9;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        Line ground{{0, 10}}, plan{{0, 10.5 + next()}};
        for (int k = 1; k <= 120; ++k) ground.push_back({ground.back().offset + 0.1 + next(), 9 + 2 * next()});
        for (int k = 1; k <= 80; ++k) plan.push_back({plan.back().offset + 0.2 + next(), 9 + 2 * next()});
        ASSERT_LT(plan.back().offset, ground.back().offset);
        double fill = 0.0, cut = 0.0;
        ExactGap(ground, plan, &fill, &cut);
        ExpectSidesEqual(ground, plan, exact, fill, cut, 1e-6);
    }
}

