#pragma once
// A rolling test TIN at survey coordinates (northing 4,000,000, easting
// 500,000) and its height worked out from the test TIN's own triangles, for
// checking the tools' numbers without their own TIN lookups.

#include "tests/tin/TestTin.h"

#include <cmath>

constexpr double FAR_X = 4000000.0, FAR_Y = 500000.0;

inline double Rolling(double X, double Y)
{
    const double x = X - FAR_X, y = Y - FAR_Y;
    return 120.0 + 0.04 * x - 0.03 * y + 6.0 * std::sin(x / 23.0) * std::cos(y / 31.0);
}

// The height of the first of the test TIN's triangles that holds (X, Y); false
// when none does.
inline bool TriangleHeight(const TestTin& t, double X, double Y, double* z)
{
    for (const auto& tri : t.triangles) {
        const stRndPoint &a = t.points[tri[0]], &b = t.points[tri[1]], &c = t.points[tri[2]];
        const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y, px = X - a.X, py = Y - a.Y;
        const double det = bx * cy - by * cx;
        const double u = (px * cy - py * cx) / det, v = (bx * py - by * px) / det;
        if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) continue;
        *z = a.Z + u * (b.Z - a.Z) + v * (c.Z - a.Z);
        return true;
    }
    return false;
}
