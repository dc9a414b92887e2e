// The spline methods on plain arrays: method 1 against an independent cubic
// B-spline on the same knots; method 2's control polyline, its passing through
// the run's points, the joints of its last chunk and its output limit.

#include "contour/ContourSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// RunPoints points at indexes first.. of two arrays, as the trace buffer holds them.
struct RunPoints {
    std::vector<double> x, y;
    // A run that does not start at index 0 shows whether a method adds the offset everywhere. The
    // initializer has run before the constructor body, which relies on it.
    int32_t first = 3;
    int32_t Last() const { return static_cast<int32_t>(x.size()) - 1; }
    // One less than the number of points; an empty run gives -1, since Last() is then 2.
    int32_t Segments() const { return Last() - first; }
    RunPoints(std::initializer_list<std::array<double, 2>> points)
    {
        // Slots 0 to 2 get -99, far from the runs used here, so a read before first pulls the
        // curve visibly away.
        x.assign(first, -99);
        y.assign(first, -99);
        for (const auto& p : points) {
            x.push_back(p[0]);
            y.push_back(p[1]);
        }
    }
    double Length() const
    {
        double sum = 0;
        // Starts at first + 1 so that the filler never enters the sum; a single point gives 0.
        for (int32_t i = first + 1; i <= Last(); ++i) sum += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
        return sum;
    }
};

// Points in angular order round an ellipse with half axes 20 and 15, each coordinate shifted by up
// to 1. An open run has n points and n - 1 segments; a closed one repeats its first point exactly
// and has n segments.
RunPoints RandomRun(int n, unsigned seed, bool closed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    RunPoints r({});
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        r.x.push_back(100 + 20 * std::cos(a) + d(random));
        r.y.push_back(50 + 15 * std::sin(a) + d(random));
    }
    if (closed) {
        r.x.push_back(r.x[r.first]);
        r.y.push_back(r.y[r.first]);
    }
    return r;
}

// The textbook recursion for the cubic B-spline N(i, 3) over knots t[-3..n+3]
// (knot(k) gives t[k]); the last knot interval is closed when it ends the curve.
double Basis(const std::function<double(int)>& knot, int i, int p, double x, double end, bool clampedEnd)
{
    if (p == 0) {
        const double a = knot(i), b = knot(i + 1);
        // The interval is half open, so an x on a knot belongs to one interval only, and repeated
        // knots make empty ones.
        if (a <= x && x < b) return 1;
        // At the clamped end no half-open interval holds x, and without this case the curve would
        // drop to the origin there. The test a < b picks the last interval that has a width.
        return (clampedEnd && x == end && a < b && b == end) ? 1 : 0;
    }
    double v = 0;
    const double d1 = knot(i + p) - knot(i), d2 = knot(i + p + 1) - knot(i + 1);
    // Repeated knots make the divisor 0; such a term counts as 0 by convention and is skipped.
    if (d1 != 0) v += (x - knot(i)) / d1 * Basis(knot, i, p - 1, x, end, clampedEnd);
    if (d2 != 0) v += (knot(i + p + 1) - x) / d2 * Basis(knot, i + 1, p - 1, x, end, clampedEnd);
    return v;
}

std::array<double, 2> ReferenceCurve(const RunPoints& r, bool closed, double x)
{
    const int n = r.Segments();
    // Clamping repeats the knots 0 and n four times each, which makes an open curve start and end
    // on its end points. A closed curve keeps evenly spaced knots beyond both ends.
    auto knot = [&](int k) { return closed ? double(k) : double(std::clamp(k, 0, n)); };
    auto control = [&](int k) {
        if (!closed) return r.first + static_cast<int>(knot(k));
        // Wraps round the n distinct points: with n = 9, -1 becomes 8 and 10 becomes 1. Index 9
        // needs no wrapping, as it holds the copy of point 0.
        return r.first + (k < 0 ? k + n : k > n ? k - n : k);
    };
    std::array<double, 2> c{0, 0};
    // These are the n + 3 basis functions that reach into 0..n. Function i peaks about knot i + 2,
    // hence the control index, which runs from -1 to n + 1.
    for (int i = -3; i <= n - 1; ++i) {
        const double b = Basis(knot, i, 3, x, n, !closed);
        c[0] += b * r.x[control(i + 2)];
        c[1] += b * r.y[control(i + 2)];
    }
    return c;
}

std::vector<std::array<double, 2>> Samples(const std::vector<double>& x, const std::vector<double>& y, int32_t count)
{
    std::vector<std::array<double, 2>> s;
    // The spline methods fill their output from index 1; slot 0 is not a sample.
    for (int32_t i = 1; i <= count; ++i) s.push_back({x[i], y[i]});
    return s;
}

} // namespace

TEST(SmoothingSpline, EqualsAnIndependentBSplineOnTheSameKnots)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const RunPoints r = RandomRun(9, closed ? 3 : 4, closed);
        const int32_t n = r.Segments(), count = 61;
        // Fills g_SplineKnots, which the next call is given, so it has to run first and with the
        // same n and closed flag.
        BuildSplineKnots(n, closed ? 1 : 0);
        std::vector<double> ox(count + 1), oy(count + 1);
        SmoothingSplineSamples(r.x.data(), r.y.data(), n, r.first, closed ? 1 : 0, g_SplineKnots, count, ox.data(),
                               oy.data());
        for (int32_t e = 0; e < count; ++e) {
            // The samples divide 0..n evenly with both ends included: for the closed run, n = 9
            // and 61 samples give steps of 0.15.
            const auto c = ReferenceCurve(r, closed, double(n) * e / (count - 1));
            EXPECT_NEAR(ox[e + 1], c[0], 1e-9) << e;
            EXPECT_NEAR(oy[e + 1], c[1], 1e-9) << e;
        }
        if (closed) {
            // A closed curve: it ends where it starts, and passes through no run point.
            EXPECT_NEAR(ox[count], ox[1], 1e-9);
            EXPECT_NEAR(oy[count], oy[1], 1e-9);
            // At a whole knot an even cubic B-spline gives 4/6 of the run point and 1/6 of each
            // neighbour, so it meets the run point only where that is the midpoint of its
            // neighbours.
            EXPECT_GT(std::hypot(ox[1] - r.x[r.first], oy[1] - r.y[r.first]), 1e-3);
        } else {
            EXPECT_DOUBLE_EQ(ox[1], r.x[r.first]);
            EXPECT_DOUBLE_EQ(oy[1], r.y[r.first]);
            EXPECT_DOUBLE_EQ(ox[count], r.x[r.Last()]);
            EXPECT_DOUBLE_EQ(oy[count], r.y[r.Last()]);
        }
    }
}

TEST(SplineThroughPoints, ControlPolylineGetsMidpointsAndPointsNearLongSegments)
{
    struct Case {
        const char* name;
        RunPoints run;
        bool closed;
        std::vector<std::array<double, 2>> controls;
    };
    // In the first run the segment of length 10 gets its midpoint 6 and points 2 in from each end,
    // 3 and 9, while the segments of length 1 get nothing. The square has 5 run points and 4
    // midpoints, and the two extra points at its ends make 11. In the last run the segment without
    // length adds neither a midpoint nor a second control point.
    const Case cases[] = {
        {"short then long then short: ratio below 0.25 and above 4",
         RunPoints({{0, 0}, {1, 0}, {11, 0}, {12, 0}}),
         false,
         {{0, 0}, {1, 0}, {3, 0}, {6, 0}, {9, 0}, {11, 0}, {12, 0}}},
        {"closed square: a point ahead of the start, the second point again at the end",
         RunPoints({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}),
         true,
         {{2, 0}, {0, 0}, {0, 2}, {0, 4}, {2, 4}, {4, 4}, {4, 2}, {4, 0}, {2, 0}, {0, 0}, {0, 4}}},
        {"a repeated point adds nothing",
         RunPoints({{0, 0}, {1, 0}, {1, 0}, {2, 0}}),
         false,
         {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto controls =
            SplineControlPoints(c.run.x.data(), c.run.y.data(), c.run.first, c.run.Last(), c.closed, c.run.Length());
        ASSERT_EQ(controls.size(), c.controls.size());
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_NEAR(controls[i].x, c.controls[i][0], 1e-12) << i;
            EXPECT_NEAR(controls[i].y, c.controls[i][1], 1e-12) << i;
        }
    }
}

TEST(SplineThroughPoints, PassesThroughEveryRunPointAcrossChunks)
{
    const RunPoints r = RandomRun(40, 9, false);   // about 80 control points: several chunks
    // Samples go to indexes 1 to 99999, the limit passed below, so the arrays need one slot more
    // than the limit.
    std::vector<double> ox(100000), oy(100000);
    int32_t count = 0;
    ASSERT_TRUE(SplineThroughPointsOn(r.x.data(), r.y.data(), r.first, r.Last(), 0, r.Length(), 6, ox.data(),
                                      oy.data(), 99999, &count));
    const auto s = Samples(ox, oy, count);
    for (int32_t i = r.first; i <= r.Last(); ++i) {
        bool hit = false;
        // Some sample must meet the run point in both coordinates at once; a curve merely passing
        // near it does not count.
        for (const auto& p : s) hit = hit || (std::fabs(p[0] - r.x[i]) < 1e-9 && std::fabs(p[1] - r.y[i]) < 1e-9);
        EXPECT_TRUE(hit) << i;
    }
    EXPECT_EQ(s.front()[0], r.x[r.first]);
    EXPECT_EQ(s.back()[0], r.x[r.Last()]);
    // A stretch lost between two chunks would show up as a long step between neighbouring samples.
    for (size_t i = 1; i < s.size(); ++i) EXPECT_LT(std::hypot(s[i][0] - s[i - 1][0], s[i][1] - s[i - 1][1]), 2.5) << i;
}

TEST(SplineThroughPoints, TheLastChunkOutputsEveryJointTwice)
{
    // Four points 1 apart (half mean segment 0.5): midpoints make 7 control points,
    // one chunk of 6 spans, each sampled 0..m.
    const RunPoints r({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    std::vector<double> ox(100), oy(100);
    int32_t count = 0;
    ASSERT_TRUE(SplineThroughPointsOn(r.x.data(), r.y.data(), r.first, r.Last(), 0, r.Length(), 5, ox.data(),
                                      oy.data(), 99, &count));
    // With 5 passed, each of the 6 spans gives the samples 0 to 5, so 6 * 6 = 36.
    ASSERT_EQ(count, 36);
    int repeats = 0;
    for (int32_t i = 2; i <= count; ++i) repeats += ox[i] == ox[i - 1] && oy[i] == oy[i - 1];
    // Six spans meet at five inner joints, and each repeat must be equal to the last bit, as the
    // comparison has no tolerance.
    EXPECT_EQ(repeats, 5);
}

TEST(SplineThroughPoints, StopsAtTheOutputLimitKeepingItsSamples)
{
    const RunPoints r = RandomRun(30, 2, true);
    std::vector<double> fullX(100000), fullY(100000), ox(100000), oy(100000);
    int32_t full = 0, count = 0;
    ASSERT_TRUE(SplineThroughPointsOn(r.x.data(), r.y.data(), r.first, r.Last(), 1, r.Length(), 20, fullX.data(),
                                      fullY.data(), 99999, &full));
    // The unlimited run has to exceed 500 samples, or the limit below would never be reached.
    ASSERT_GT(full, 500);
    EXPECT_FALSE(SplineThroughPointsOn(r.x.data(), r.y.data(), r.first, r.Last(), 1, r.Length(), 20, ox.data(),
                                       oy.data(), 500, &count));
    EXPECT_EQ(count, 500);
    // The limit may only cut the output short: the samples kept are exactly the first 500 of the
    // full run.
    for (int32_t i = 1; i <= count; ++i) {
        EXPECT_EQ(ox[i], fullX[i]);
        EXPECT_EQ(oy[i], fullY[i]);
    }
}
