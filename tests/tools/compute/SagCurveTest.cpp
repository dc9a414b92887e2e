// The cable catenary between two support tops: known sags and lengths, the order
// and range of the samples, and spans that must neither hang nor give non-finite
// points. Pure computation.

#include "tools/SagCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plan distance of a sample from support 1.
double Along(const stSagSpan& s, const stSagPoint& p) { return std::hypot(p.X - s.x1, p.Y - s.y1); }

// Every sample, and both tops, lie on z(d) = zv + a (cosh((d - dv) / a) - 1), the
// catenary about the reported vertex at plan distance dv from support 1.
void ExpectOnCatenary(const stSagSpan& s, const CSagCurve& c)
{
    const double h = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    double dv = std::hypot(c.vertexX - s.x1, c.vertexY - s.y1);
    // The vertex lies before support 1 when it is farther from support 2 than h.
    if (std::hypot(c.vertexX - s.x2, c.vertexY - s.y2) > h + 1e-9 && dv < std::hypot(c.vertexX - s.x2, c.vertexY - s.y2))
        dv = -dv;
    auto z = [&](double d) { return c.vertexZ + s.a * (std::cosh((d - dv) / s.a) - 1.0); };
    const double tol = 1e-6 * std::max(1.0, std::fabs(s.z1) + std::fabs(s.z2));
    EXPECT_NEAR(z(0.0), s.z1, tol);
    EXPECT_NEAR(z(h), s.z2, tol);
    double last = 0.0;
    for (const stSagPoint& p : c.points) {
        const double d = Along(s, p);
        EXPECT_GT(d, last);                  // strictly inside, ordered from support 1
        EXPECT_LT(d, h);
        EXPECT_NEAR(p.Z, z(d), tol);
        // On the line between the supports in plan.
        EXPECT_NEAR((p.X - s.x1) * (s.y2 - s.y1) - (p.Y - s.y1) * (s.x2 - s.x1), 0.0, 1e-6 * h);
        // On the grid of whole steps from the vertex.
        const double k = (d - dv) / s.step;
        EXPECT_NEAR(k, std::round(k), 1e-6);
        last = d;
    }
}

}  // namespace

TEST(SagCurve, LevelSpanSagLengthAndSymmetry)
{
    CSagCurve c;
    const stSagSpan s{0, 0, 50, 60, 80, 50, 100, 1.0};     // 100 m apart in plan
    ASSERT_EQ(c.Compute(s), 1);
    EXPECT_NEAR(50 - c.vertexZ, 100 * (std::cosh(0.5) - 1), 1e-9);
    EXPECT_NEAR(50 - c.vertexZ, 12.76, 0.005);
    EXPECT_NEAR(c.length, 104.22, 0.005);
    EXPECT_EQ(c.vertexInSpan, 1);
    EXPECT_NEAR(c.vertexX, 30, 1e-9);
    EXPECT_NEAR(c.vertexY, 40, 1e-9);
    // 49 on each side of the vertex plus the vertex, mirrored about it.
    ASSERT_EQ(c.points.size(), 99u);
    for (size_t i = 0; i < c.points.size(); ++i)
        EXPECT_NEAR(c.points[i].Z, c.points[c.points.size() - 1 - i].Z, 1e-9);
    EXPECT_NEAR(c.points[49].Z, c.vertexZ, 1e-12);
    ExpectOnCatenary(s, c);
}

TEST(SagCurve, SamplesLieOnTheCatenaryThroughBothTops)
{
    struct Case { const char* name; stSagSpan span; int inSpan; };
    const Case cases[] = {
        {"slightly unequal", {0, 0, 20, 0, 120, 23, 150, 1.0}, 1},
        {"diagonal, step 2.5", {10, 10, 5, 70, -70, 0, 300, 2.5}, 1},
        {"vertex before support 1", {0, 0, 0, 40, 0, 60, 20, 1.0}, 0},
        {"vertex beyond support 2", {0, 0, 80, 0, 40, 10, 20, 3.0}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CSagCurve c;
        ASSERT_EQ(c.Compute(k.span), 1);
        EXPECT_EQ(c.vertexInSpan, k.inSpan);
        EXPECT_FALSE(c.points.empty());
        ExpectOnCatenary(k.span, c);
        if (!k.inSpan) {
            const double lower = std::min(k.span.z1, k.span.z2);
            EXPECT_LT(c.vertexZ, lower);
            for (const stSagPoint& p : c.points)
                EXPECT_GT(p.Z, lower);
        }
    }
}

TEST(SagCurve, StepAtLeastTheSpanListsOnlyTheVertex)
{
    CSagCurve c;
    ASSERT_EQ(c.Compute({0, 0, 10, 0, 40, 10, 50, 40.0}), 1);
    ASSERT_EQ(c.points.size(), 1u);
    EXPECT_NEAR(c.points[0].Y, 20, 1e-12);
}

TEST(SagCurve, CoincidentSupportsGiveMinusOneAndKeepTheVertex)
{
    CSagCurve c;
    ASSERT_EQ(c.Compute({0, 0, 10, 0, 40, 10, 50, 1.0}), 1);
    const double vz = c.vertexZ;
    EXPECT_EQ(c.Compute({5, 5, 10, 5, 5, 30, 50, 1.0}), -1);
    EXPECT_TRUE(c.points.empty());
    EXPECT_EQ(c.length, 0.0);
    EXPECT_EQ(c.vertexZ, vz);
}

TEST(SagCurve, ExtremeCoefficientsStayBoundedAndFinite)
{
    CSagCurve c;
    // A huge coefficient with unequal tops puts the vertex ~1e12 m away: only the
    // span's own hundred samples are visited.
    ASSERT_EQ(c.Compute({0, 0, 10, 0, 100, 20, 1e12, 1.0}), 1);
    EXPECT_EQ(c.vertexInSpan, 0);
    EXPECT_LE(c.points.size(), 100u);
    EXPECT_GE(c.points.size(), 99u);
    for (const stSagPoint& p : c.points) {
        EXPECT_TRUE(std::isfinite(p.Z));
        EXPECT_GT(p.Z, 10.0 - 1e-6);
        EXPECT_LT(p.Z, 20.0 + 1e-6);
    }
    EXPECT_NEAR(c.length, std::hypot(100.0, 10.0), 1e-3);
    // The largest coefficient the window allows.
    EXPECT_EQ(c.Compute({0, 0, 10, 0, 100, 20, 8.98e307, 1.0}), 1);
    for (const stSagPoint& p : c.points)
        EXPECT_TRUE(std::isfinite(p.Z));
    // cosh overflows on a long span with a = 1: no curve instead of infinite points.
    EXPECT_EQ(c.Compute({0, 0, 10, 0, 5000, 10, 1.0, 1.0}), -1);
    EXPECT_TRUE(c.points.empty());
}
