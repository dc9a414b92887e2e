#pragma once
// Curves of the background drawing as chords: arcs, circles, polyline bulges, and
// the object coordinate system of extruded entities.

#include <vector>

struct stDxfPoint {
    double x, y, z;
};

struct stDxfBulgeVertex {
    double x, y, z, bulge;
};

struct stDxfArcOptions {
    int arcDivision = 0;     // 0 automatic angle steps, 1 steps of arcLength
    double arcLength = 1.0;
};

// Arc about (cx, cy, cz) from a0 to a1 degrees counter-clockwise (a1 below a0
// wraps past 0). The end point is made once.
void DxfArcPoints(double cx, double cy, double cz, double r, double a0, double a1, const stDxfArcOptions& opt,
                  std::vector<stDxfPoint>& out);
// Circle as a closed polygon starting at angle 0; the last point repeats the first.
void DxfCirclePoints(double cx, double cy, double cz, double r, const stDxfArcOptions& opt,
                     std::vector<stDxfPoint>& out);
// Ellipse about centre with the major axis (from the centre) and the minor
// axis ratio times as long, square to it and to extrusion n (all in world
// coordinates), from parameter p0 to p1 radians counter-clockwise about n:
// chords by the arc rule on the longer axis, a whole ellipse (ends a whole
// turn apart, or equal: DxfWholeTurn) by the circle rule, closed at p0.
bool DxfWholeTurn(double p0, double p1);
void DxfEllipsePoints(const stDxfPoint& centre, const stDxfPoint& major, double ratio, const double n[3], double p0,
                      double p1, const stDxfArcOptions& opt, std::vector<stDxfPoint>& out);
// Points of the arc of a bulge strictly between a and b (both left out); chords
// stay within 0.001 drawing units of the arc.
void BulgeArcPoints(const stDxfPoint& a, const stDxfPoint& b, double bulge, std::vector<stDxfPoint>& out);
// The vertices with their bulge arcs in between (z runs linearly along an arc).
void ExpandDxfBulges(const std::vector<stDxfBulgeVertex>& vertices, std::vector<stDxfPoint>& out);
// Whether extrusion n sets object coordinates apart from the world's: false
// for (0, 0, 0) and for any direction straight up.
bool DxfHasObjectAxes(const double n[3]);
// Maps object coordinates of an entity with extrusion n to world coordinates;
// nothing happens without object axes (DxfHasObjectAxes).
void DxfObjectToWorld(const double n[3], std::vector<stDxfPoint>& points);
// A direction at angle degrees (counter-clockwise) in the object plane of
// extrusion n, as an angle in the world's plan: a plane seen from below turns
// 30 degrees into 150. The angle unchanged without object axes, or when the
// direction runs straight up or down.
double DxfObjectAngleToWorld(const double n[3], double degrees);
