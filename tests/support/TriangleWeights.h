#pragma once
// The weights of a plan point towards the corners of a triangle, for checks that
// work out by hand what a surface or a path should give inside one triangle.

// The weights of (x, y) towards corners a, b, c: w[0] + w[1] + w[2] = 1, all of
// them >= 0 inside the triangle or on its sides. Returns twice the triangle's
// signed area (positive for a, b, c counter-clockwise in these axes); at 0 the
// weights are not finite.
inline double TriangleWeights(double ax, double ay, double bx, double by, double cx, double cy, double x, double y,
                              double w[3])
{
    const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay, px = x - ax, py = y - ay;
    const double det = ux * vy - vx * uy;
    w[1] = (px * vy - vx * py) / det;
    w[2] = (ux * py - px * uy) / det;
    w[0] = 1.0 - w[1] - w[2];
    return det;
}
