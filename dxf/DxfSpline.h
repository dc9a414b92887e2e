#pragma once
// SPLINE entities of the background drawing as polylines.

#include "dxf/DxfGeometry.h"

#include <vector>

// Samples per knot span and the direction change (tenths of a degree) below
// which a sample replaces the one before, for a density of 0..100.
struct stSplineSampling {
    int samplesPerSpan;
    int thinningTenths;
};
stSplineSampling DxfSplineSampling(int density);

// Evaluates a (rational when weights are given) B-spline over its whole knot
// domain. Returns the number of points, or -1 when the knots do not fit the
// control points (too few, decreasing, an empty domain, order above 11).
int EvaluateDxfBSpline(const std::vector<stDxfPoint>& control, const std::vector<double>& weights,
                       const std::vector<double>& knots, int density, std::vector<stDxfPoint>& out);
