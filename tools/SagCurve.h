#pragma once
// The hanging cable of the tower tools: a catenary z(s) = a (cosh(s / a) - 1) + z0
// about its lowest point, sampled between the tops of two supports.

#include <vector>

// Input of CSagCurve::Compute: the two cable attachments (plan position and
// height), the catenary parameter a in metres (horizontal tension over weight per
// metre; callers pass at least 1) and the horizontal sampling step (positive).
struct stSagSpan {
    double x1, y1, z1;
    double x2, y2, z2;
    double a;
    double step;
};

struct stSagPoint {
    double X, Y, Z;
};

class CSagCurve {
public:
    // Samples the cable strictly between the supports, ordered from support 1
    // towards support 2, on a grid of multiples of the step measured from the
    // vertex (the vertex itself listed when it lies inside the span). Fills the
    // vertex fields and the length. Returns 1, or -1 when the supports coincide in
    // plan (empty list, length 0, vertex fields kept) or the span gives no finite
    // curve.
    int Compute(const stSagSpan& span);

    std::vector<stSagPoint> points;
    double vertexX = 0.0, vertexY = 0.0, vertexZ = 0.0;
    unsigned char vertexInSpan = 0;
    double length = 0.0;
};
