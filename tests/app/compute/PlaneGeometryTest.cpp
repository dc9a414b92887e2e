// Plan geometry: each routine against a table of cases with its special result
// codes (coincident, degenerate, parallel, circle and polygon codes), the start
// values of the outputs, and the side conventions of the offset and side test.
// Pure arithmetic.

#include "app/PlaneGeometry.h"
#include "platform/base/CString.h"
#include "tests/support/SurveyPlaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Feeds hand-computed inputs to the plane geometry and angle routines and compares the return code
// and the outputs. Outputs are mostly preset to values such as 99, 9 or -1, so that one left
// unwritten differs from one set to zero. The tests share no changing state and can run in any
// order; only the offset test uses a second routine, the side test, to confirm its result. EPS is
// the absolute tolerance for results that need only a few operations; tests with longer
// calculations state their own.
constexpr double EPS = 1e-9;

TEST(ArePointsCoincident, DistanceAtMostTol)
{
    struct Case {
        const char* name;
        double x1, y1, x2, y2, tol;
        int expected;
    };
    // The two diagonal cases pin down the measure. Offsets 0.0006 and 0.0007 give 0.00092, within
    // 0.001 although their plain sum is not; 0.0008 on both axes gives 0.00113, too far although
    // each axis alone is within tol. The first case shows that a distance equal to tol still
    // counts as coincident.
    const Case cases[] = {
        {"0.001 apart, tol 0.001", 0.0, 0.0, 0.001, 0.0, 0.001, GEO_COINCIDENT},
        {"0.001 apart, tol 0.0009", 0.0, 0.0, 0.001, 0.0, 0.0009, GEO_DONE},
        {"diagonal within tol", 5.0, 5.0, 5.0006, 5.0007, 0.001, GEO_COINCIDENT},
        {"diagonal beyond tol on the sum of both axes", 5.0, 5.0, 5.0008, 5.0008, 0.001, GEO_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArePointsCoincident(c.x1, c.y1, c.x2, c.y2, c.tol), c.expected);
    }
}

TEST(IntersectLines, CrossingAndParallel)
{
    double x = -1.0, y = -1.0;
    EXPECT_EQ(IntersectLines(0, 0, 1, 1, 0, 1, 1, 0, &x, &y), GEO_DONE);
    EXPECT_NEAR(x, 0.5, EPS);
    EXPECT_NEAR(y, 0.5, EPS);
    // The crossing (96, 188) lies outside both point pairs, so the inputs define unlimited lines
    // and not segments.
    EXPECT_EQ(IntersectLines(100, 200, 110, 230, 120, 200, 130, 205, &x, &y), GEO_DONE);
    EXPECT_NEAR(x, 96.0, EPS);   // y = 200 + 3 (x - 100) and y = 200 + (x - 120) / 2
    EXPECT_NEAR(y, 188.0, EPS);

    // Preset again, because the crossing before left real values: parallel lines must leave both
    // outputs as the caller had them.
    x = y = -1.0;
    EXPECT_EQ(IntersectLines(0, 0, 1, 1, 0, 1, 1, 2, &x, &y), GEO_DEGENERATE);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -1.0);
}

TEST(IntersectSegments, MissFlagAndCodes)
{
    struct Case {
        const char* name;
        double s[8];
        int linesOnly;
        int code;
        double x, y;
        int miss;
    };
    const double T = 0.00001;
    // Whenever no crossing is computed, x and y hold the start of the second segment, as (2, -1)
    // in "boxes apart" and (1, 0) for two overlapping segments along x. GEO_DONE alone therefore
    // does not mean a crossing; miss must be 0 too. With linesOnly set, the same separate boxes
    // give the true crossing (2, 0) and miss 0, although it lies beyond the first segment. Where
    // oblique lines meet outside a segment, the crossing (2, 2) is returned with miss 1.
    const Case cases[] = {
        {"axis cross", {0, 0, 2, 0, 1, -1, 1, 1}, 0, GEO_DONE, 1, 0, 0},
        {"boxes apart", {0, 0, 1, 0, 2, -1, 2, 1}, 0, GEO_DONE, 2, -1, 1},
        {"boxes apart, lines only", {0, 0, 1, 0, 2, -1, 2, 1}, 1, GEO_DONE, 2, 0, 0},
        {"oblique cross", {0, 0, 2, 2, 0, 2, 2, 0}, 0, GEO_DONE, 1, 1, 0},
        {"lines meet beyond the first segment", {0, 0, 1, 1, 0, 4, 4, 0}, 0, GEO_DONE, 2, 2, 1},
        {"both along x", {0, 0, 2, 0, 1, 0, 3, 0}, 0, GEO_DONE, 1, 0, 1},
        {"oblique parallel", {0, 0, 2, 1, 0, 1, 2, 2}, 0, GEO_PARALLEL_SUBSTEP, 0, 1, 1},
        {"first segment a point", {1, 1, 1, 1, 0, 0, 2, 2}, 0, GEO_DEGENERATE, 0, 0, 1},
        {"second segment a point", {0, 0, 2, 2, 1, 1, 1, 1}, 0, GEO_DEGENERATE, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = 99, y = 99;
        int miss = 99;
        const double* s = c.s;
        // The two T arguments are the tolerances; all lengths in the table are either 0 or far
        // above them, so the cases do not depend on their exact size.
        EXPECT_EQ(IntersectSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], c.linesOnly, T, T, &x, &y, &miss),
                  c.code);
        EXPECT_NEAR(x, c.x, EPS);
        EXPECT_NEAR(y, c.y, EPS);
        EXPECT_EQ(miss, c.miss);
    }
}

TEST(DistPointToSegment, DistanceFootAndPositionClass)
{
    struct Case {
        const char* name;
        double s[4], px, py, tol;
        int code;
        double dist, footX, footY;
        int posClass;
    };
    // The distance is measured to the unlimited line, even when the foot is off the segment: (6,
    // 4) gives the square root of 2 with foot (5, 5), whereas the end (4, 4) is 2 away. A point
    // within tol of the line gets distance 0 and itself as foot, hence footY 0.0005 and not 0. A
    // segment without length gives zeros, so the code must be read before the distance.
    const Case cases[] = {
        {"above the middle", {0, 0, 2, 0}, 1, 1, 0.001, GEO_DONE, 1, 1, 0, SEG_POS_INSIDE},
        {"on the line at an end", {0, 0, 2, 0}, 0, 0.0005, 0.001, GEO_COINCIDENT, 0, 0, 0.0005, SEG_POS_END},
        {"beside, beyond the end", {0, 0, 2, 0}, 3, 1, 0.001, GEO_DONE, 1, 3, 0, SEG_POS_OUTSIDE},
        {"vertical segment", {5, 1, 5, 9}, 7, 4, 0.001, GEO_DONE, 2, 5, 4, SEG_POS_INSIDE},
        {"oblique, foot inside", {0, 0, 4, 4}, 0, 2, 0.001, GEO_DONE, std::sqrt(2.0), 1, 1, SEG_POS_INSIDE},
        {"oblique, foot at an end", {0, 0, 4, 4}, -1, 1, 0.001, GEO_DONE, std::sqrt(2.0), 0, 0, SEG_POS_END},
        {"oblique, foot beyond", {0, 0, 4, 4}, 6, 4, 0.001, GEO_DONE, std::sqrt(2.0), 5, 5, SEG_POS_OUTSIDE},
        {"segment a point", {3, 3, 3, 3}, 0, 0, 0.001, GEO_DEGENERATE, 0, 0, 0, SEG_POS_OUTSIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double dist = 99, fx = 99, fy = 99;
        int pos = 99;
        EXPECT_EQ(DistPointToSegment(c.s[0], c.s[1], c.s[2], c.s[3], c.px, c.py, c.tol, &dist, &fx, &fy, &pos), c.code);
        EXPECT_NEAR(dist, c.dist, EPS);
        EXPECT_NEAR(fx, c.footX, EPS);
        EXPECT_NEAR(fy, c.footY, EPS);
        EXPECT_EQ(pos, c.posClass);
    }
}

TEST(ClassifyPointSide, SidesAroundDirectedLines)
{
    struct Case {
        const char* name;
        double l[4], px, py, band;
        int code, side;
    };
    // Left is the side reached by a counter-clockwise quarter turn from the line's direction, with
    // x to the right and y up. For the direction (3, 4) and the point (4, 0) the cross product is
    // 3 * 0 - 4 * 4 = -16, divided by the length 5 a distance of 3.2 to the right. The band
    // includes its edge. The shortest length accepted is not an argument: a line of about 0.00007
    // is refused and reports SIDE_ON.
    const Case cases[] = {
        {"left of +x", {0, 0, 1, 0}, 0, 1, 0.1, GEO_DONE, SIDE_LEFT},
        {"right of +x", {0, 0, 1, 0}, 0, -1, 0.1, GEO_DONE, SIDE_RIGHT},
        {"inside the band", {0, 0, 1, 0}, 0, 0.05, 0.1, GEO_DONE, SIDE_ON},
        {"on the band's edge", {0, 0, 1, 0}, 0, 0.1, 0.1, GEO_DONE, SIDE_ON},
        {"left of +y", {0, 0, 0, 1}, -1, 0, 0.1, GEO_DONE, SIDE_LEFT},
        {"left of -y", {0, 1, 0, 0}, 1, 0, 0.1, GEO_DONE, SIDE_LEFT},
        {"left of -x", {1, 0, 0, 0}, 0, -1, 0.1, GEO_DONE, SIDE_LEFT},
        {"right of an oblique line", {0, 0, 3, 4}, 4, 0, 0.1, GEO_DONE, SIDE_RIGHT},
        {"left of an oblique line", {0, 0, 3, 4}, 0, 4, 0.1, GEO_DONE, SIDE_LEFT},
        {"oblique line too short", {0, 0, 0.00005, 0.00005}, 0, 4, 0.1, GEO_DEGENERATE, SIDE_ON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = 99;
        EXPECT_EQ(ClassifyPointSide(c.l[0], c.l[1], c.l[2], c.l[3], c.px, c.py, c.band, &side), c.code);
        EXPECT_EQ(side, c.side);
    }
}

TEST(CalcTurnAngle, SignedAndFullAngles)
{
    struct Case {
        const char* name;
        double p[6];
        int code;
        double signedAngle, fullAngle;
    };
    // The angle is taken at the middle point, from the leg towards the first point to the leg
    // towards the third, counter-clockwise positive. Going straight on is therefore 180 and
    // returning along the same leg is 0. The full angle adds 360 to a negative signed one: -90
    // becomes 270. A leg that is too short sets both to 0, which only the code tells apart from a
    // real 0.
    const Case cases[] = {
        {"left turn", {1, 0, 0, 0, 0, 1}, GEO_DONE, 90, 90},
        {"right turn", {1, 0, 0, 0, 0, -1}, GEO_DONE, -90, 270},
        {"straight on", {-1, 0, 0, 0, 1, 0}, GEO_DONE, 180, 180},
        {"back on itself", {1, 0, 0, 0, 2, 0}, GEO_DONE, 0, 0},
        {"45 degrees", {1, 0, 0, 0, 1, 1}, GEO_DONE, 45, 45},
        {"first leg too short", {0, 0, 0, 0, 1, 1}, GEO_DEGENERATE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double s = 99, f = 99;
        EXPECT_EQ(CalcTurnAngle(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], 0.001, &s, &f), c.code);
        EXPECT_NEAR(s, c.signedAngle, 1e-7);
        EXPECT_NEAR(f, c.fullAngle, 1e-7);
    }
}

TEST(OffsetSegment, PositiveDistanceMovesToTheRightSide)
{
    struct Case {
        const char* name;
        double s[4];
        double expected[4];
    };
    // The shift is the unit direction turned clockwise, times the distance. For (3, 4) of length 5
    // that is (0.8, -0.6) * 2 = (1.6, -1.2), added to both ends, so the length and direction of
    // the segment stay the same.
    const Case cases[] = {
        {"+x", {0, 0, 4, 0}, {0, -2, 4, -2}},
        {"-x", {4, 0, 0, 0}, {4, 2, 0, 2}},
        {"+y", {0, 0, 0, 4}, {2, 0, 2, 4}},
        {"-y", {0, 4, 0, 0}, {-2, 4, -2, 0}},
        {"oblique", {0, 0, 3, 4}, {1.6, -1.2, 4.6, 2.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double o[4];
        // The array has no start values, so the test must stop here if the call fails instead of
        // reading it below.
        ASSERT_EQ(OffsetSegment(c.s[0], c.s[1], c.s[2], c.s[3], 2.0, 0.001, &o[0], &o[1], &o[2], &o[3]), GEO_DONE);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(o[i], c.expected[i], EPS) << "value " << i;
        int side = SIDE_ON;
        // The middle of the shifted segment is put to ClassifyPointSide, so both routines must
        // agree on which side is right; changing the sign in just one of them fails here.
        ClassifyPointSide(c.s[0], c.s[1], c.s[2], c.s[3], (o[0] + o[2]) / 2, (o[1] + o[3]) / 2, 0.1, &side);
        EXPECT_EQ(side, SIDE_RIGHT);
    }
    // A segment shorter than the tolerance cannot give a direction. The unshifted end coordinate
    // is then handed out, not the preset 9.
    double o[4] = {9, 9, 9, 9};
    EXPECT_EQ(OffsetSegment(1, 1, 1, 1.0005, 2.0, 0.001, &o[0], &o[1], &o[2], &o[3]), GEO_DEGENERATE);
    EXPECT_EQ(o[3], 1.0005);
}

TEST(CalcTriangleArea2D, AreaOverTheBase)
{
    double area = 99;
    EXPECT_EQ(CalcTriangleArea2D(0, 0, 4, 0, 1, 3, 0.001, &area), GEO_DONE);
    EXPECT_NEAR(area, 6.0, EPS);
    // Two different causes share one code: here the height over the base is zero, in the last call
    // the base of 0.0005 is below the tolerance. The area still held 6 from the call before, so
    // the 0 was written by this one.
    EXPECT_EQ(CalcTriangleArea2D(0, 0, 4, 4, 7, 7, 0.001, &area), GEO_DEGENERATE);   // apex on the base line
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(CalcTriangleArea2D(0, 0, 0, 0.0005, 7, 7, 0.001, &area), GEO_DEGENERATE);
}

TEST(CalcCircleFrom3Points, CentreRadiusAndCodes)
{
    struct Case {
        const char* name;
        double p[6];
        int code;
        double cx, cy, r;
    };
    // In "one vertical leg" the right angle at (0, 2) makes (0, 0)-(2, 2) a diameter, hence centre
    // (1, 1); the leg has no finite slope, which a formula built on slopes could not handle. Two
    // equal points also lie on one line with the third, yet they must report CIRCLE_COINCIDENT, so
    // that check takes precedence. Both failures set centre and radius to 0.
    const Case cases[] = {
        {"unit circle", {1, 0, 0, 1, -1, 0}, CIRCLE_DONE, 0, 0, 1},
        {"offset circle", {15, 20, 10, 25, 5, 20}, CIRCLE_DONE, 10, 20, 5},
        {"one vertical leg", {0, 0, 0, 2, 2, 2}, CIRCLE_DONE, 1, 1, std::sqrt(2.0)},
        {"collinear", {0, 0, 1, 1, 2, 2}, CIRCLE_COLLINEAR, 0, 0, 0},
        {"collinear on a vertical line", {3, 0, 3, 1, 3, 5}, CIRCLE_COLLINEAR, 0, 0, 0},
        {"two points coincide", {0, 0, 0, 0, 2, 2}, CIRCLE_COINCIDENT, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double cx = 99, cy = 99, r = 99;
        EXPECT_EQ(CalcCircleFrom3Points(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], 0.001, &cx, &cy, &r), c.code);
        EXPECT_NEAR(cx, c.cx, 1e-9);
        EXPECT_NEAR(cy, c.cy, 1e-9);
        EXPECT_NEAR(r, c.r, 1e-9);
    }
}

// Three clicks on a small round feature (a manhole cover, a tree) of a placed
// image at survey coordinates: the same centre, shifted, and the same radius as
// at the origin, to far below the millimetre.
TEST(CalcCircleFrom3Points, FarFromTheOriginAsAtTheOrigin)
{
    for (const double radius : {0.3, 2.5, 40.0}) {
        // Three points round the circle at odd angles about a centre off the grid.
        const double cx = 1.234, cy = -5.678;
        double p[6];
        // In radians; the gaps between neighbours are 1.9, 2.2 and about 2.18, so the points
        // surround the centre and the circle is well determined. Errors then come from the size of
        // the coordinates and not from a poor choice of points.
        const double angles[3] = {0.3, 2.2, 4.4};
        for (int k = 0; k < 3; ++k) {
            p[2 * k] = cx + radius * std::cos(angles[k]);
            p[2 * k + 1] = cy + radius * std::sin(angles[k]);
        }
        for (const SurveyPlace& at : SURVEY_PLACES) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", " << at.name);
            const double o[2] = {at.x, at.y};
            double x = 0, y = 0, r = 0;
            // The places only shift the points, so the centre must shift with them and the radius
            // must stay. Squaring raw coordinates would break this: 5,000,000 squared is 2.5e13,
            // where neighbouring doubles are about 0.004 apart. Differences between the points
            // have to be formed first.
            ASSERT_EQ(CalcCircleFrom3Points(p[0] + o[0], p[1] + o[1], p[2] + o[0], p[3] + o[1], p[4] + o[0],
                                            p[5] + o[1], 0.001, &x, &y, &r),
                      CIRCLE_DONE);
            EXPECT_NEAR(x - o[0], cx, 1e-6);
            EXPECT_NEAR(y - o[1], cy, 1e-6);
            EXPECT_NEAR(r, radius, 1e-6);
        }
    }
}

// A closed contour of thousands of points (a traced and smoothed slice contour)
// far from the origin: the same area as the same ring at the origin, printed to
// the square millimetre (11661.255 here, whose next decimal is a 5) and well
// below it, and the same orientation.
TEST(SumTrapezoidArea, ARingFarFromTheOriginHasItsAreaAtTheOrigin)
{
    const int n = 3000;
    for (const SurveyPlace& at : SURVEY_PLACES) {
        SCOPED_TRACE(at.name);
        const double o[2] = {at.x, at.y};
        // The ring is laid far away, and brought back by exact subtractions: both
        // hold the very same shape.
        std::vector<double> farX(n + 1), farY(n + 1), homeX(n + 1), homeY(n + 1);
        for (int k = 0; k < n; ++k) {
            // Seven waves of one tenth of the radius make the ring uneven. Its smooth area is pi *
            // 60.7736 squared * 1.005, about 11661.270; the 3000 straight edges cut off roughly
            // 0.015 of that.
            const double a = 2.0 * M_PI * k / n, r = 60.7736 * (1.0 + 0.1 * std::sin(7.0 * a));
            farX[k] = o[0] + r * std::cos(a);
            farY[k] = o[1] + r * std::sin(a);
        }
        // The closing point is copied, not calculated for k = n, because the sine of the rounded 2
        // pi is not exactly 0 and the ring would not close exactly.
        farX[n] = farX[0];
        farY[n] = farY[0];
        for (int k = 0; k <= n; ++k) {
            homeX[k] = farX[k] - o[0];
            homeY[k] = farY[k] - o[1];
        }
        double home = 0.0, far = 0.0;
        // The routine clears the flag for one direction and leaves it alone for the other, so both
        // start at the same nonzero value to make the comparison meaningful.
        int homeFlag = 1, farFlag = 1;
        // The y values go in as the first axis. Swapping the axes reverses the orientation but not
        // the area, so both calls must use the same order.
        SumTrapezoidArea(homeY.data(), homeX.data(), n + 1, &home, &homeFlag);
        SumTrapezoidArea(farY.data(), farX.data(), n + 1, &far, &farFlag);
        EXPECT_EQ(StringPrintf("%.3f", home), "11661.255");
        // Comparing the printed text is stricter than it looks: close to a rounding limit, a tiny
        // error already changes the last digit.
        EXPECT_EQ(StringPrintf("%.3f", far), StringPrintf("%.3f", home));
        EXPECT_NEAR(far, home, 1e-7);
        EXPECT_EQ(farFlag, homeFlag);
    }
}

TEST(SumTrapezoidArea, AreaOfARingAndItsOrientation)
{
    // The count passed is five for four corners, as the first point is repeated at the end.
    // Summing (x2 - x1) * (y1 + y2) / 2 gives 0 + 100 + 0 + 0 here, and -100 for the reversed ring
    // below.
    const double xs[] = {0, 0, 10, 10, 0};
    const double ys[] = {0, 10, 10, 0, 0};
    double sum = 0.0;
    int flag = 7;
    EXPECT_EQ(SumTrapezoidArea(xs, ys, 5, &sum, &flag), GEO_DONE);
    EXPECT_NEAR(sum, 100.0, EPS);
    EXPECT_EQ(flag, 0);   // this direction sums positive

    const double rxs[] = {0, 10, 10, 0, 0};
    const double rys[] = {0, 0, 10, 10, 0};
    sum = 0.0;
    flag = 7;
    SumTrapezoidArea(rxs, rys, 5, &sum, &flag);
    // The sign is removed from the sum, so the flag is the only trace of the direction. A caller
    // must set it before the call to be able to tell the two apart.
    EXPECT_NEAR(sum, 100.0, EPS);
    EXPECT_EQ(flag, 7);   // the other direction keeps the caller's flag
}

TEST(TestPointInPolygon, InsideOutsideAndBoundary)
{
    const double sqX[] = {0, 0, 10, 10, 0};
    const double sqY[] = {0, 10, 10, 0, 0};
    // A "C" open towards +x: the notch 3 < x < 10, 3 < y < 7 lies outside.
    const double cX[] = {0, 0, 10, 10, 3, 3, 10, 10, 0};
    const double cY[] = {0, 10, 10, 7, 7, 3, 3, 0, 0};
    // A diamond whose test line X = 5 passes through two vertices.
    const double dX[] = {0, 5, 10, 5, 0};
    const double dY[] = {5, 10, 5, 0, 5};
    struct Case {
        const char* name;
        const double* xs;
        const double* ys;
        int count;
        double x, y;
        int checkVertical;
        int expected;
    };
    // Edges parallel to the test line have no single crossing with it, so a point on one is
    // recognised only with checkVertical set; without it, (0, 5) on the square's edge is outside.
    // The notch point (5, 5) has the two edges y = 7 and y = 10 above it, the arm point (5, 8)
    // only one. In the diamond, the vertex above (5, 2) belongs to two edges but must count as one
    // crossing, or the point would come out as outside.
    const Case cases[] = {
        {"square centre", sqX, sqY, 5, 5, 5, 0, POLY_INSIDE},
        {"square top edge", sqX, sqY, 5, 5, 10, 0, POLY_BOUNDARY},
        {"beside the square", sqX, sqY, 5, 15, 5, 0, POLY_OUTSIDE},
        {"edge at x = 0, vertical edges checked", sqX, sqY, 5, 0, 5, 1, POLY_BOUNDARY},
        {"edge at x = 0, not checked", sqX, sqY, 5, 0, 5, 0, POLY_OUTSIDE},
        {"square corner, vertical edges checked", sqX, sqY, 5, 0, 0, 1, POLY_BOUNDARY},
        {"C arm", cX, cY, 9, 5, 8, 0, POLY_INSIDE},
        {"C back", cX, cY, 9, 1, 5, 0, POLY_INSIDE},
        {"C notch", cX, cY, 9, 5, 5, 0, POLY_OUTSIDE},
        {"C notch edge", cX, cY, 9, 5, 7, 0, POLY_BOUNDARY},
        {"diamond, line through vertices", dX, dY, 5, 5, 2, 0, POLY_INSIDE},
        {"beyond the diamond's vertex", dX, dY, 5, 5, 12, 0, POLY_OUTSIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestPointInPolygon(c.xs, c.ys, c.count, c.x, c.y, c.checkVertical), c.expected);
    }
}

TEST(IntersectSegmentWithPolyline, CountsFirstAndLastCrossings)
{
    // Open polyline (0,0)-(0,10)-(10,10)-(10,0): three edges.
    const double xs[] = {0, 0, 10, 10};
    const double ys[] = {0, 10, 10, 0};
    double fx = 9, fy = 9, lx = 9, ly = 9;
    // The count argument is the number of edges, 3 for these four points, unlike the polygon test
    // above, which takes the number of points.
    EXPECT_EQ(IntersectSegmentWithPolyline(xs, ys, 3, -5, 5, 15, 5, &fx, &fy, &lx, &ly), 2);
    EXPECT_NEAR(fx, 0, EPS);
    EXPECT_NEAR(fy, 5, EPS);
    EXPECT_NEAR(lx, 10, EPS);
    EXPECT_NEAR(ly, 5, EPS);

    // Through the shared vertex (0, 10): counted for both edges.
    EXPECT_EQ(IntersectSegmentWithPolyline(xs, ys, 3, -5, 5, 5, 15, &fx, &fy, &lx, &ly), 2);
    // First and last are the same point although the result is 2, so the result counts edges hit
    // and not distinct crossings.
    EXPECT_NEAR(fx, 0, EPS);
    EXPECT_NEAR(fy, 10, EPS);
    EXPECT_NEAR(lx, 0, EPS);
    EXPECT_NEAR(ly, 10, EPS);

    EXPECT_EQ(IntersectSegmentWithPolyline(xs, ys, 3, 2, 2, 3, 3, &fx, &fy, &lx, &ly), 0);
    // Without a crossing the outputs are set to 0. As (0, 0) is also a vertex of this polyline,
    // only the returned count shows that nothing was hit.
    EXPECT_EQ(fx, 0.0);
    EXPECT_EQ(ly, 0.0);
}

TEST(CalcTrianglePlane, UnitNormalAndCollinearPoints)
{
    const double x[] = {0, 1, 0};
    const double y[] = {0, 0, 1};
    const double z[] = {5, 6, 5};   // z = 5 + x
    double a, b, c, d;
    // The coefficients have no start values, so a failed call must end the test before they are
    // read.
    ASSERT_EQ(CalcTrianglePlane(x, y, z, 1e-6, 1e-9, &a, &b, &c, &d), GEO_DONE);
    EXPECT_NEAR(a * a + b * b + c * c, 1.0, EPS);
    // Checking that points satisfy the equation, instead of comparing coefficients, accepts either
    // direction of the normal. The points reach beyond the triangle: at (3, 7) the height is 8,
    // and x - z + 5 = 0 holds there too.
    for (double px : {0.0, 3.0, -2.0})
        for (double py : {0.0, 7.0}) EXPECT_NEAR(a * px + b * py + c * (5 + px) + d, 0.0, EPS);

    const double lx[] = {0, 1, 2};
    const double ly[] = {0, 1, 2};
    const double lz[] = {5, 6, 7};
    EXPECT_EQ(CalcTrianglePlane(lx, ly, lz, 1e-6, 1e-9, &a, &b, &c, &d), GEO_DEGENERATE);
}

TEST(IntersectLineWithPlane, PointAndCodes)
{
    const double horizontal[] = {0, 0, 1, -3};   // z = 3
    const double p1[] = {2, 4, 10};
    const double p2[] = {2, 4, 8};
    double point[3] = {9, 9, 9};
    // Both points lie above the plane, at heights 10 and 8, so the crossing is found on the
    // extended line: (10 - 3) / (10 - 8) = 3.5 steps from p1 lead to height 3.
    EXPECT_EQ(IntersectLineWithPlane(p1, p2, horizontal, 1e-6, 1e-6, point), GEO_DONE);
    EXPECT_NEAR(point[0], 2, EPS);
    EXPECT_NEAR(point[1], 4, EPS);
    EXPECT_NEAR(point[2], 3, EPS);

    const double flat2[] = {5, 4, 10};
    EXPECT_EQ(IntersectLineWithPlane(p1, flat2, horizontal, 1e-6, 1e-6, point), GEO_PARALLEL_PLANE);
    EXPECT_EQ(point[2], 0.0);
    // Equal points have no direction and would also look parallel to the plane; they must be
    // reported as degenerate instead.
    EXPECT_EQ(IntersectLineWithPlane(p1, p1, horizontal, 1e-6, 1e-6, point), GEO_DEGENERATE);
    // This is the same plane z = 3 with all coefficients doubled. It is refused, so callers must
    // scale the normal to length 1 beforehand.
    const double longNormal[] = {0, 0, 2, -6};
    EXPECT_EQ(IntersectLineWithPlane(p1, p2, longNormal, 1e-6, 1e-6, point), GEO_NOT_UNIT_NORMAL);
}

TEST(ConvertDegDms, BothDirections)
{
    struct Case {
        const char* name;
        double value;
        int mode;
        double expected;
    };
    // The packed form is degrees, then two digits each for minutes and seconds: 35.5 degrees is 35
    // 30' and is written 35.30. Rounding must carry, as 35.999999 degrees is 3599.9964 seconds
    // past 35 and has to become 36, not 35.60. In the other direction 35.99999999999 would read as
    // 99 minutes, so it is first taken as 36. Negative values are split by magnitude and get their
    // sign back. An unknown mode copies the value.
    const Case cases[] = {
        {"35.5 degrees", 35.5, DMS_FROM_DEGREES, 35.3},
        {"seconds carry into degrees", 35.999999, DMS_FROM_DEGREES, 36.0},
        {"negative", -139.758333333, DMS_FROM_DEGREES, -139.453},
        {"35 30'", 35.3, DMS_TO_DEGREES, 35.5},
        {"-139 45' 30\"", -139.4530, DMS_TO_DEGREES, -(139 + 45 / 60.0 + 30 / 3600.0)},
        {"a rounding step below whole degrees", 35.99999999999, DMS_TO_DEGREES, 36.0},
        {"unknown mode", 12.34, 7, 12.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double out = 0.0;
        ConvertDegDms(c.value, c.mode, &out);
        EXPECT_NEAR(out, c.expected, 1e-9);
    }
}

TEST(IsDmsAngle, MinutesAndSecondsBelowSixty)
{
    struct Case {
        const char* name;
        double dms;
        bool angle;
    };
    // Validity is judged on the digits after the point: 12.5960 has 59 minutes but 60 seconds and
    // fails. The value just below 36 passes, since it is treated as 36 and not as 99 minutes. The
    // sign plays no part, and a value that is not a number is refused.
    const Case cases[] = {
        {"12 30' 15\"", 12.3015, true},
        {"59' 59\"", 12.5959, true},
        {"59.99 seconds", 12.595999, true},
        {"negative", -139.4530, true},
        {"zero", 0.0, true},
        {"a rounding step below whole degrees", 35.99999999999, true},
        {"60 minutes", 12.6000, false},
        {"60 seconds", 12.5960, false},
        {"99 minutes", 12.9900, false},
        {"60 seconds, negative", -12.0060, false},
        {"not finite", std::nan(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDmsAngle(c.dms), c.angle);
    }
    // The range for minutes or seconds is half open: 0 belongs to it, 60 does not.
    EXPECT_TRUE(IsDmsPart(0));
    EXPECT_TRUE(IsDmsPart(59.999));
    EXPECT_FALSE(IsDmsPart(60));
    EXPECT_FALSE(IsDmsPart(-1));
}

TEST(DirectionDms, StaysBelowAFullTurn)
{
    struct Case {
        const char* name;
        double degrees, expected;
    };
    // Wrapping the input alone is not enough: 359 59' 59.75" is below a full turn, but rounding
    // lifts it to 360, which must become 0 again. Larger inputs lose whole turns, 725.5 - 720 =
    // 5.5 degrees, written 5.30; negative ones gain a turn, so -90 becomes 270.
    const Case cases[] = {
        {"east of north", 90.5, 90.3},
        {"a quarter second short of north rounds to north", 360.0 - 0.25 / 3600.0, 0.0},
        {"a full turn is north", 360.0, 0.0},
        {"negative wraps", -90.0, 270.0},
        {"beyond a full turn wraps", 725.5, 5.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DirectionDms(c.degrees), c.expected, 1e-9);
    }
}

} // namespace
