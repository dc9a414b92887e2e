// The TIN's orientation and in-circle tests at survey coordinates (UTM, metres
// with millimetres): the sign each gives must be the sign of the determinant of
// the stored doubles worked out exactly. The expected signs were worked out in
// rational arithmetic; the coordinates are written as hexadecimal doubles so
// that the test holds exactly the values it names. Points in a row, a
// rectangle of a gridded scan (exactly on one circle whatever its decimals)
// and the same a last binary place off.

#include "tin/TinPredicates.h"

#include <gtest/gtest.h>

namespace {

int Sign(double v) { return (v > 0) - (v < 0); }

struct OrientCase {
    const char* name;
    double ax, ay, bx, by, cx, cy;
    int sign;
};

const OrientCase kOrientCases[] = {
    // 600000.125 5000000.25, 600000.375 5000000.75, 600000.25 5000000.5
    {"a row of binary fractions", 0x1.24f8040000000p+19, 0x1.312d010000000p+22, 0x1.24f80c0000000p+19,
     0x1.312d030000000p+22, 0x1.24f8080000000p+19, 0x1.312d020000000p+22, 0},
    {"its middle point a last place up in X", 0x1.24f8040000000p+19, 0x1.312d010000000p+22, 0x1.24f80c0000000p+19,
     0x1.312d030000000p+22, 0x1.24f8080000001p+19, 0x1.312d020000000p+22, -1},
    // 600000.001 5000000.002, 600000.003 5000000.006, 600000.002 5000000.004: no row in binary
    {"a row in millimetres", 0x1.24f800083126fp+19, 0x1.312d00020c49cp+22, 0x1.24f800189374cp+19,
     0x1.312d000624dd3p+22, 0x1.24f80010624ddp+19, 0x1.312d000418937p+22, -1},
    // 600000.001 5000000.001, 601000.001 5001000.001, 600500.001 5000500.001
    {"a row a kilometre long", 0x1.24f800083126fp+19, 0x1.312d00010624ep+22, 0x1.257500083126fp+19,
     0x1.313ca0010624ep+22, 0x1.253680083126fp+19, 0x1.3134d0010624ep+22, 0},
};

struct InCircleCase {
    const char* name;
    double ax, ay, bx, by, cx, cy, dx, dy;   // a, b, c counter-clockwise
    int sign;
};

const InCircleCase kInCircleCases[] = {
    // 600000 5000000 with a side of 0.125
    {"a square of binary fractions", 0x1.24f8000000000p+19, 0x1.312d000000000p+22, 0x1.24f8040000000p+19,
     0x1.312d000000000p+22, 0x1.24f8040000000p+19, 0x1.312d008000000p+22, 0x1.24f8000000000p+19,
     0x1.312d008000000p+22, 0},
    {"its fourth corner a last place inside", 0x1.24f8000000000p+19, 0x1.312d000000000p+22, 0x1.24f8040000000p+19,
     0x1.312d000000000p+22, 0x1.24f8040000000p+19, 0x1.312d008000000p+22, 0x1.24f8000000001p+19,
     0x1.312d008000000p+22, 1},
    // 600000.123 5000000.456 with a side of 0.1: plain doubles call the fourth corner inside
    {"a 10 cm grid cell in millimetres", 0x1.24f803ef9db23p+19, 0x1.312d01d2f1aa0p+22, 0x1.24f80722d0e56p+19,
     0x1.312d01d2f1aa0p+22, 0x1.24f80722d0e56p+19, 0x1.312d023958106p+22, 0x1.24f803ef9db23p+19,
     0x1.312d023958106p+22, 0},
    // 600541.726 5000029.61 to 600541.803 5000029.806: plain doubles call it outside
    {"a 7.7 by 19.6 cm cell", 0x1.253bb73b645a2p+19, 0x1.312d7670a3d71p+22, 0x1.253bb9b22d0e5p+19,
     0x1.312d7670a3d71p+22, 0x1.253bb9b22d0e5p+19, 0x1.312d773958106p+22, 0x1.253bb73b645a2p+19,
     0x1.312d773958106p+22, 0},
    // a square of 1e-6 at 600000.123 5000000.456
    {"a square of a micrometre", 0x1.24f803ef9db23p+19, 0x1.312d01d2f1aa0p+22, 0x1.24f803ef9fcb1p+19,
     0x1.312d01d2f1aa0p+22, 0x1.24f803ef9fcb1p+19, 0x1.312d01d2f1ed2p+22, 0x1.24f803ef9db23p+19,
     0x1.312d01d2f1ed2p+22, 0},
};

} // namespace

TEST(TinPredicates, OrientationIsExactAtSurveyCoordinates)
{
    for (const OrientCase& c : kOrientCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sign(TinOrient(c.ax, c.ay, c.bx, c.by, c.cx, c.cy)), c.sign);
        // Turning the three round keeps the sign; swapping two turns it over.
        EXPECT_EQ(Sign(TinOrient(c.bx, c.by, c.cx, c.cy, c.ax, c.ay)), c.sign);
        EXPECT_EQ(Sign(TinOrient(c.bx, c.by, c.ax, c.ay, c.cx, c.cy)), -c.sign);
    }
}

TEST(TinPredicates, InCircleIsExactAtSurveyCoordinates)
{
    for (const InCircleCase& c : kInCircleCases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(TinOrient(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), 0.0);
        EXPECT_EQ(Sign(TinInCircle(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy)), c.sign);
        EXPECT_EQ(Sign(TinInCircle(c.bx, c.by, c.cx, c.cy, c.ax, c.ay, c.dx, c.dy)), c.sign);
    }
}
