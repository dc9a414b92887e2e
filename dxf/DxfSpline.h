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

// The curve through the points P (plan only: z is 0) when a SPLINE carries no
// knots: a cubic with continuous curvature, the start and end tangents used
// when given (and the curve is open). A closed curve ends where it started.
// Returns the number of points (0 for fewer than two).
int EvaluateDxfFitSpline(const std::vector<stDxfPoint>& P, const stDxfPoint& startTangent,
                         const stDxfPoint& endTangent, int density, std::vector<stDxfPoint>& out);
