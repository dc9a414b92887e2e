#pragma once
// The point projections of the main projection as inline code, for the loops
// that project every point of a document (drawing, picking) and must give the
// same pixels as ProjectPoint and its kind.

#include "ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace projection_detail {

// Nearest integer, ties to even, held within the int32 range so that a far-off
// point still gets the outcode of its side. Within the range, adding and
// taking away 1.5 * 2^52 rounds as nearbyint does in the default rounding mode,
// without a call into the maths library (projections run for every point).
inline int32_t RoundPixel(double v)
{
    if (!(v > -2.0e9)) return -2000000000;  // also NaN
    if (v > 2.0e9) return 2000000000;
    constexpr double ROUNDER = 6755399441055744.0;
    return static_cast<int32_t>((v + ROUNDER) - ROUNDER);
}

inline int Outcode(const stViewProj* vp, int32_t x, int32_t y)
{
    int code = 0;
    if (x <= vp->clipRect[0]) code |= OUT_LEFT;
    if (y <= vp->clipRect[1]) code |= OUT_TOP;
    if (x > vp->clipRect[2]) code |= OUT_RIGHT;
    if (y > vp->clipRect[3]) code |= OUT_BOTTOM;
    return code;
}

// Camera depth of a world point, double precision.
inline double CameraDepth(const stViewProj* vp, double X, double Y, double Z)
{
    const double* S = vp->projMatrix;
    return S[6] * Y + S[7] * Z + S[8] * X + vp->depthConst;
}

struct Projected3D {
    int code;      // OUT_DEPTH, or -1 when projected
    float depth;   // camera depth, single precision
    double q;      // factor of the screen terms
};

// The 3D formula up to the division: depth and factor, or OUT_DEPTH.
inline Projected3D Perspective(const stViewProj* vp, double X, double Y, double Z)
{
    const float z = static_cast<float>(CameraDepth(vp, X, Y, Z));
    if (vp->sideView) return {-1, z, vp->invViewSize};
    if (z < PROJ_NEAR_DEPTH || z > vp->farLimitF) return {OUT_DEPTH, z, 0.0};
    return {-1, z, 1.0f / z};
}

inline void ScreenXY(const stViewProj* vp, double q, double X, double Y, double Z, int32_t* x, int32_t* y)
{
    *x = RoundPixel(q * (vp->coefY[0] * Y + vp->coefX[0] * X + vp->coefZ[0] * Z + vp->coefConst[0])) +
         vp->screenOffset[0];
    *y = RoundPixel(q * (vp->coefY[1] * Y + vp->coefX[1] * X + vp->coefZ[1] * Z + vp->coefConst[1])) +
         vp->screenOffset[1];
}

inline int MarkerSize(const stViewProj* vp, double q)
{
    return std::min(RoundPixel(vp->markerScale[0] * q), vp->markerSizeCap);
}

inline int Project3D(const stViewProj* vp, double X, double Y, double Z, int32_t* x, int32_t* y, int* size)
{
    const Projected3D p = Perspective(vp, X, Y, Z);
    if (p.code >= 0) return p.code;
    ScreenXY(vp, p.q, X, Y, Z, x, y);
    if (size) *size = MarkerSize(vp, p.q);
    return Outcode(vp, *x, *y);
}

inline int ProjectPlan(const stViewProj* vp, double X, double Y, int32_t* x, int32_t* y)
{
    *x = RoundPixel(Y * vp->planMul[1] + vp->planAdd[1]);
    *y = RoundPixel(X * vp->planMul[0] + vp->planAdd[0]);
    return Outcode(vp, *x, *y);
}

} // namespace projection_detail
