// World-to-screen projection: camera and plan set-up, point projection with
// outcodes, the pick ray, plan and 3D segment clipping, the plane pick.
#include "ViewProjection.h"

#include "ProjectionInline.h"

#include "app/DataStore.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace projection_detail;

namespace {

constexpr double PI = std::numbers::pi;

// 3 x 3 row-major matrices acting on (Y, Z, X) vectors.
using Mat3 = double[9];

// The product is built in a local array, so out may be the same matrix as a or b.
// SetupCameraProjection relies on this when it multiplies R in place.
void MatMul(const double* a, const double* b, double* out)
{
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    std::copy(r, r + 9, out);
}

// Leaves the Y component alone. At a = -PI/2 row 2 becomes (0, -1, 0), a viewing axis that points
// straight down.
void RotEast(double a, double* m)  // Rx: about the east axis
{
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    std::copy(r, r + 9, m);
}

// Leaves the Z component alone. At a = PI/2 row 2 becomes (-1, 0, 0), which turns the viewing axis
// from +X to -Y.
void RotUp(double a, double* m)  // Ry: about the vertical axis
{
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    std::copy(r, r + 9, m);
}

// Leaves the X component alone, so on its own it tilts the picture without changing the viewing
// axis.
void RotNorth(double a, double* m)  // Rz: about the north (front-back) axis
{
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    std::copy(r, r + 9, m);
}

// Camera-space normal n, normalised, turned into world coordinates (R^T n) and
// stored in the order (Y, X, Z).
void StorePlane(const double* R, double nx, double ny, double nz, double* out)
{
    // The normal must not be zero; the callers pass 1 or -1 in one component.
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
    // Multiplying by the columns of R applies its transpose, which is the inverse of a rotation.
    const double wy = R[0] * nx + R[3] * ny + R[6] * nz;
    const double wz = R[1] * nx + R[4] * ny + R[7] * nz;
    const double wx = R[2] * nx + R[5] * ny + R[8] * nz;
    out[0] = wy;
    out[1] = wx;
    out[2] = wz;
}

// Limits in camera units for the parallel side view, in the order left, right, top, bottom, with y
// pointing up. With p = 0.5, cy = 300 and a height of 600, top is 150 and bottom is -150. They
// depend on viewSize, so they must be recomputed whenever it changes.
void SetSideLimits(stViewProj* vp)
{
    const double p = vp->viewSize / vp->focal;
    const int cx = vp->screenCenterX, cy = vp->screenCenterY;
    vp->sideLimits[0] = static_cast<float>(-cx * p);
    vp->sideLimits[1] = static_cast<float>((vp->screenWidth - cx) * p);
    vp->sideLimits[2] = static_cast<float>(cy * p);
    vp->sideLimits[3] = static_cast<float>((cy - vp->screenHeight) * p);
}

// A point on the segment a-b (coordinates in the order given) where coordinate k
// equals v; the other coordinate is interpolated.
void PointAt(const double* a, const double* b, int k, double v, double* out)
{
    // k is 0 or 1, so this picks the other coordinate. From (0, 0) to (10, 20) with k = 1 and v =
    // 5, the result is (2.5, 5). The ends must differ in coordinate k.
    const int o = 1 - k;
    out[k] = v;
    out[o] = a[o] + (b[o] - a[o]) * (v - a[k]) / (b[k] - a[k]);
}

constexpr int KX = 0, KY = 1;  // coordinates of a plan point {X, Y}

// Clips the current ends a and b of the plan segment p1-p2 to lo..hi in
// coordinate k; false when both lie on one side of it. Every replacement lies
// on the segment as given, not on an already shortened one.
bool ClipToWindow(const double* p1, const double* p2, double* a, double* b, int k, double lo, double hi)
{
    // Segments that only touch the border or run along it are dropped too. What remains has its
    // ends on different sides of any limit it crosses, so PointAt does not divide by zero.
    if ((a[k] <= lo && b[k] <= lo) || (a[k] >= hi && b[k] >= hi)) return false;
    if (a[k] < lo)
        PointAt(p1, p2, k, lo, a);
    else if (b[k] < lo)
        PointAt(p1, p2, k, lo, b);
    if (b[k] > hi)
        PointAt(p1, p2, k, hi, b);
    else if (a[k] > hi)
        PointAt(p1, p2, k, hi, a);
    return true;
}

// Moves p1 or p2 (eye-relative, three components) onto the plane where the
// linear function e vanishes. Returns false when both ends are outside (e >= 0).
bool ClipByValue(double* p1, double* p2, double e1, double e2)
{
    // After this test a positive value at one end implies a negative one at the other, so the
    // divisors below are positive. With e1 = 2 and e2 = -6, t is 0.25 and p1 moves a quarter of
    // the way to p2.
    if (e1 >= 0.0 && e2 >= 0.0) return false;
    if (e1 > 0.0) {
        const double t = e1 / (e1 - e2);
        for (int i = 0; i < 3; ++i) p1[i] += (p2[i] - p1[i]) * t;
    } else if (e2 > 0.0) {
        const double t = e2 / (e2 - e1);
        for (int i = 0; i < 3; ++i) p2[i] += (p1[i] - p2[i]) * t;
    }
    return true;
}

double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

// Shared by drawing and picking. The last SetupViewProjection call decides its mode, so code that
// depends on a mode sets it first.
stViewProj g_ViewProj;

// ---- Set-up -------------------------------------------------------------------------

void SetupCameraProjection(stViewProj* vp)
{
    // Derives the rotation, focal length, eye and clip planes from angles, look-at point, scale
    // and screen size. SetupViewProjection reads the results, so after a camera change this has to
    // run first. Scale, heightScale and the screen centre coordinates must be nonzero, as they are
    // divisors here.
    std::fill(vp->camMatrix, vp->camMatrix + 9, 0.0);
    vp->camMatrix[0] = vp->camMatrix[4] = vp->camMatrix[8] = 1.0;
    // One turn is added or taken, enough for an angle up to 3 * PI either way: 3.5 becomes about
    // -2.78.
    if (vp->azimuth > PI)
        vp->azimuth -= 2.0 * PI;
    else if (vp->azimuth < -PI)
        vp->azimuth += 2.0 * PI;
    // The camera can look from straight down to 0.5 radians above the horizon. The limited angle
    // is stored back.
    vp->elevation = std::clamp(vp->elevation, -PI / 2.0, 0.5);

    // R = Rx(elevation) * Rz(roll) * Ry(azimuth), or with azimuth and roll
    // exchanged when the azimuth turns about the front-back axis.
    Mat3 rx, rz, ry, R;
    RotEast(vp->elevation, rx);
    if (vp->rotAxis == 0) {
        RotNorth(vp->roll, rz);
        RotUp(vp->azimuth, ry);
    } else {
        RotNorth(vp->azimuth, rz);
        RotUp(vp->roll, ry);
    }
    MatMul(rx, rz, R);
    MatMul(R, ry, R);

    // An unusable factor falls back to 1 before it serves as a divisor.
    if (vp->perspFactor < 1e-6 || vp->perspFactor > 1000.0) vp->perspFactor = 1.0;
    const int M = std::max(vp->screenWidth, vp->screenHeight);
    // World length covered by the longer screen side: 800 pixels at scale 2 give 400.
    const double m = M / vp->scale;
    vp->viewSize = static_cast<float>(m / vp->perspFactor);
    vp->invViewSize = static_cast<float>(vp->perspFactor / m);
    vp->viewSizeFifth = 0.2 * m;
    vp->farLimit = PROJ_FAR_LIMIT;
    vp->markerSizeCap = 2 * vp->markerSize;
    // The focal length grows with the screen, so the view angle depends on perspFactor alone. With
    // M = 801 and factor 1, focal is 1200 and the angle is 2 * atan(400 / 1200), about 36.9
    // degrees.
    vp->focal = (M - 1) * 1.5 * vp->perspFactor;
    vp->viewSizePerFocal = m / vp->focal;
    vp->fovDeg = 2.0 * std::atan((M - 1) * 0.5 / vp->focal) * 180.0 / PI;

    // The eye lies at distance d behind the look-at point along the viewing axis
    // (row 2 of R), in the exaggerated coordinates.
    const double d = m + (vp->sideView ? vp->sideExtraDist : 0.0);
    std::copy(R, R + 9, vp->rotMatrix);
    vp->eyeY = vp->centerY - d * R[6];
    vp->eyeX = vp->centerX - d * R[8];
    // d is measured in exaggerated height while eyeZ is a true elevation, hence the division.
    vp->eyeZ = vp->targetZ - (d / vp->heightScale) * R[7];

    double S[9];
    std::copy(R, R + 9, S);
    // Scaling the Z column builds the exaggeration into S, so S takes plain world offsets.
    // rotMatrix keeps the pure rotation, which the pick ray needs because its inverse is the
    // transpose.
    for (int i = 0; i < 3; ++i) S[i * 3 + 1] *= vp->heightScale;
    std::copy(S, S + 9, vp->projMatrix);
    std::copy(S, S + 9, vp->camMatrix);

    const double t = std::tan(vp->fovDeg * PI / 360.0);
    const double w = vp->screenWidth, h = vp->screenHeight;
    // The half-angle tangent t belongs to the longer side, and the shorter one gets its share: 800
    // x 400 gives ax = 1 and ay = 0.5.
    const double ax = w > h ? 1.0 : w / h;
    const double ay = w > h ? h / w : 1.0;
    const double cx = vp->screenCenterX, cy = vp->screenCenterY;
    // Normals point out of the view: a camera point has a positive product with the top plane when
    // y > t * ay * z. ClipByValue depends on this sign.
    StorePlane(R, 0.0, 1.0, -t * ay, vp->planeTop);
    // The ratio allows for a screen centre that is not in the middle. With h = 601 and cy = 300 it
    // is 1, and the bottom mirrors the top.
    StorePlane(R, 0.0, -1.0, -((h - cy - 1.0) / cy) * t * ay, vp->planeBottom);
    StorePlane(R, -1.0, 0.0, -t * ax, vp->planeLeft);
    StorePlane(R, 1.0, 0.0, -((w - cx - 1.0) / cx) * t * ax, vp->planeRight);
    std::fill(vp->sideLimits, vp->sideLimits + 4, 0.0f);

    // The side view has no vanishing point, so its normals are camera rows 1 and 0 reordered to
    // (Y, X, Z), and the distances of the borders go into sideLimits.
    if (vp->sideView) {
        const double top[3] = {S[3], S[5], S[4]};
        const double right[3] = {S[0], S[2], S[1]};
        for (int i = 0; i < 3; ++i) {
            vp->planeTop[i] = top[i];
            vp->planeBottom[i] = -top[i];
            vp->planeRight[i] = right[i];
            vp->planeLeft[i] = -right[i];
        }
        SetSideLimits(vp);
    }
}

// Prepares the plan factors, the world window and the perspective coefficients for one mode. Run
// it again after a change of centre, scale, screen size, camera or mode, since the projections use
// these stored values. Without a clip rectangle the wide default bounds apply.
void SetupViewProjection(stViewProj* vp, int mode, const RECT* clip)
{
    vp->setupMode = mode;
    vp->markerSize = std::max(vp->markerSize, PROJ_MIN_MARKER);
    vp->setupScale = vp->scale;
    vp->clipRect[0] = vp->clipRect[1] = -PROJ_DEFAULT_CLIP;
    vp->clipRect[2] = vp->clipRect[3] = PROJ_DEFAULT_CLIP;

    const double s = vp->scale;
    const int cx = vp->screenCenterX, cy = vp->screenCenterY;
    if (mode == VIEW_MODE_SCREEN) {
        // North is up while screen y grows downwards, so the X factor is negative. X * planFactorX
        // + planOffsetX equals cy - (X - centerX) * s: with s = 2, centerX = 100 and cy = 300, X =
        // 110 lands on row 280.
        vp->planFactorX = -s;
        vp->planOffsetY = cx - vp->centerY * s;
        vp->planOffsetX = vp->centerX * s + cy;
    } else {
        // Centred mode puts the origin at the view centre with y pointing up, so neither a flip
        // nor a centre offset is needed.
        vp->planFactorX = s;
        vp->planOffsetY = -vp->centerY * s;
        vp->planOffsetX = -vp->centerX * s;
    }
    vp->planMul[0] = vp->planFactorX;
    vp->planMul[1] = s;
    vp->planAdd[0] = vp->planOffsetX;
    vp->planAdd[1] = vp->planOffsetY;

    // The world window behind the screen, which ClipProjectSegment2D clips against. With centerY =
    // 1000, cx = 400, a width of 800 and s = 2, it runs from 800 to 1200 in Y.
    vp->winYMin = vp->centerY - cx / s;
    vp->winYMax = vp->centerY + (vp->screenWidth - cx) / s;
    vp->winXMax = vp->centerX + cy / s;
    vp->winXMin = vp->centerX + (cy - vp->screenHeight) / s;

    if (clip) {
        vp->clipRect[0] = clip->left - 1;
        vp->clipRect[1] = clip->top - 1;
        vp->clipRect[2] = clip->right;
        vp->clipRect[3] = clip->bottom;
    }

    // Flips the vertical coefficients for screen mode, where y grows downwards.
    const double f = mode == VIEW_MODE_SCREEN ? -1.0 : 1.0;
    const double K = vp->focal;
    const double* S = vp->projMatrix;
    // Each constant is minus the product of a row of S with the eye position, so a row applied to
    // plain world coordinates plus its constant equals the row applied to the eye-relative point.
    vp->depthConst = -(S[6] * vp->eyeY + S[7] * vp->eyeZ + S[8] * vp->eyeX);
    vp->camYConst = -(S[3] * vp->eyeY + S[4] * vp->eyeZ + S[5] * vp->eyeX);
    vp->camXConst = -(S[0] * vp->eyeY + S[1] * vp->eyeZ + S[2] * vp->eyeX);
    // The focal length is already multiplied in. Index 0 is the horizontal coefficient and index 1
    // the vertical one.
    vp->coefY[0] = K * S[0];
    vp->coefY[1] = K * S[3] * f;
    vp->coefZ[0] = K * S[1];
    vp->coefZ[1] = K * S[4] * f;
    vp->coefX[0] = K * S[2];
    vp->coefX[1] = K * S[5] * f;
    vp->coefConst[0] = K * vp->camXConst;
    vp->coefConst[1] = K * vp->camYConst * f;
    const bool screen = mode == VIEW_MODE_SCREEN;
    vp->screenOffset[0] = screen ? cx : 0;
    vp->screenOffset[1] = screen ? cy : 0;
    vp->screenOffset[2] = vp->screenOffset[3] = 0;

    const int M = std::max(vp->screenWidth, vp->screenHeight);
    vp->farLimitF = static_cast<float>(vp->farLimit);
    vp->markerSizeCap = 2 * vp->markerSize;
    // viewSizePerFocal times K cancels the focal length, leaving markerSize times the world extent
    // from the camera set-up.
    vp->markerScale[0] = vp->markerScale[1] = vp->markerSize * vp->viewSizePerFocal * K;
    vp->viewSizeFifthF = static_cast<float>(vp->viewSizeFifth);
    // Replaces the value from the camera set-up, which was divided by perspFactor. The side limits
    // below have to follow this new value.
    vp->viewSize = static_cast<float>(M / s);
    vp->invViewSize = static_cast<float>(s / M);
    if (vp->sideView)
        SetSideLimits(vp);
    else
        std::fill(vp->sideLimits, vp->sideLimits + 4, 0.0f);
}

stViewProj* InitMarkerSizes(stViewProj* vp)
{
    // Multiplied before the integer division: 32-pixel icons give 7 and 48-pixel icons give 10.
    const int size = GetSystemMetrics(SM_CXICON) * 7 / 32;
    for (int32_t& s : vp->iconMarkerSizes) s = size;
    return vp;
}

// ---- Points -------------------------------------------------------------------------

int ProjectPoint(const stViewProj* vp, const double* world, POINT* out)
{
    return ProjectPointXY(vp, world, &out->x, &out->y);
}

// Follows the current view type; world is {X, Y, Z}, and the height is not read in plan view.
int ProjectPointXY(const stViewProj* vp, const double* world, int* x, int* y)
{
    if (!vp->is3D) return ProjectPlan(vp, world[0], world[1], x, y);
    return Project3D(vp, world[0], world[1], world[2], x, y, nullptr);
}

// Takes the 3D path whatever is3D says, so the camera set-up must be valid.
int ProjectPoint3D(const stViewProj* vp, const double* world, POINT* out)
{
    return Project3D(vp, world[0], world[1], world[2], &out->x, &out->y, nullptr);
}

int ProjectPointSized3D(const stViewProj* vp, const stRndPoint* pt, POINT* out, int* size)
{
    return Project3D(vp, pt->X, pt->Y, pt->Z, &out->x, &out->y, size);
}

int ProjectXYZ(const stViewProj* vp, double X, double Y, double Z, int* x, int* y, int* size)
{
    return Project3D(vp, X, Y, Z, x, y, size);
}

int ProjectXYZDepth(const stViewProj* vp, double X, double Y, double Z, int* x, int* y, float* depth)
{
    const Projected3D p = Perspective(vp, X, Y, Z);
    // The depth is delivered even for a rejected point. A code of 0 or more then ends the call
    // before x and y are written.
    if (depth) *depth = p.depth;
    if (p.code >= 0) return p.code;
    ScreenXY(vp, p.q, X, Y, Z, x, y);
    return Outcode(vp, *x, *y);
}

// dx and dy are pixel offsets from the screen centre, dy pointing up. The result is a unit vector
// in true, not exaggerated, world coordinates.
void CalcPickRayDirection(const stViewProj* vp, int dx, int dy, double* dirY, double* dirZ, double* dirX)
{
    double c[3] = {0.0, 0.0, 1.0};
    // In side view all rays are parallel, so the viewing axis serves for every pixel.
    if (!vp->sideView) {
        const double a = dx / vp->focal, b = dy / vp->focal;
        const double n = std::sqrt(a * a + b * b + 1.0);
        c[0] = a / n;
        c[1] = b / n;
        c[2] = 1.0 / n;
    }
    const double* R = vp->rotMatrix;
    double wy = R[0] * c[0] + R[3] * c[1] + R[6] * c[2];
    double wz = R[1] * c[0] + R[4] * c[1] + R[7] * c[2];
    double wx = R[2] * c[0] + R[5] * c[1] + R[8] * c[2];
    // The rotation works in exaggerated heights. Dividing Z undoes that but changes the length, so
    // the vector is normalised again.
    if (vp->heightScale != 1.0) {
        wz /= vp->heightScale;
        const double n = std::sqrt(wy * wy + wz * wz + wx * wx);
        wy /= n;
        wz /= n;
        wx /= n;
    }
    *dirY = wy;
    *dirZ = wz;
    *dirX = wx;
}

// ---- Segments -----------------------------------------------------------------------

int ClipProjectSegment2D(const stViewProj* vp, const double* p1, const double* p2, POINT* out1, POINT* out2)
{
    // Points as {X, Y}; clipped in easting (Y) first, then in northing (X).
    double a[2] = {p1[0], p1[1]}, b[2] = {p2[0], p2[1]};
    // A rejected segment leaves out1 and out2 unwritten. The second pass tests the already
    // shortened ends, so a line that passes outside a corner is rejected there.
    if (!ClipToWindow(p1, p2, a, b, KY, vp->winYMin, vp->winYMax)) return SEGMENT_OUTSIDE_2D;
    if (!ClipToWindow(p1, p2, a, b, KX, vp->winXMin, vp->winXMax)) return SEGMENT_OUTSIDE_2D;
    ProjectPlan(vp, a[KX], a[KY], &out1->x, &out1->y);
    ProjectPlan(vp, b[KX], b[KY], &out2->x, &out2->y);
    return 0;
}

int ClipProjectSegment3D(const stViewProj* vp, double X1, double Y1, double Z1, double X2, double Y2, double Z2,
                         POINT* out1, POINT* out2)
{
    const double hs = vp->heightScale;
    // Eye-relative, exaggerated: (Y, X, Z) as the plane normals are stored.
    double a[3] = {Y1 - vp->eyeY, X1 - vp->eyeX, (Z1 - vp->eyeZ) * hs};
    double b[3] = {Y2 - vp->eyeY, X2 - vp->eyeX, (Z2 - vp->eyeZ) * hs};

    // The near cut comes first, because the perspective division has no meaning for points at or
    // behind the eye.
    if (!vp->sideView) {
        const double z1 = CameraDepth(vp, X1, Y1, Z1), z2 = CameraDepth(vp, X2, Y2, Z2);
        if (z1 < PROJ_NEAR_DEPTH && z2 < PROJ_NEAR_DEPTH) return SEGMENT_OUTSIDE_3D;
        if (z1 < PROJ_NEAR_DEPTH) {
            // t is the fraction of the segment, counted from b, that lies beyond the near depth.
            // Exactly one end is too near here, so the divisor is not zero.
            const double t = (z2 - PROJ_NEAR_DEPTH) / (z2 - z1);
            for (int i = 0; i < 3; ++i) a[i] = b[i] + (a[i] - b[i]) * t;
        } else if (z2 < PROJ_NEAR_DEPTH) {
            const double t = (z1 - PROJ_NEAR_DEPTH) / (z1 - z2);
            for (int i = 0; i < 3; ++i) b[i] = a[i] + (b[i] - a[i]) * t;
        }
        // The four planes pass through the eye, so a dot product with the eye-relative point is
        // enough. The values are computed anew for each plane because the previous one may have
        // moved a or b.
        for (const double* n : {vp->planeLeft, vp->planeRight, vp->planeTop, vp->planeBottom})
            if (!ClipByValue(a, b, Dot3(n, a), Dot3(n, b))) return SEGMENT_OUTSIDE_3D;
    } else {
        // Camera x and y from the rotation rows applied to (Y', Z', X').
        const double* R = vp->rotMatrix;
        // Points are held as (Y, X, Z) but the matrix columns are (Y, Z, X), hence the crossed
        // indices 2 and 1.
        const auto camX = [R](const double* p) { return R[0] * p[0] + R[1] * p[2] + R[2] * p[1]; };
        const auto camY = [R](const double* p) { return R[3] * p[0] + R[4] * p[2] + R[5] * p[1]; };
        const float* L = vp->sideLimits;
        // Each difference is written to be positive outside its limit, as ClipByValue expects.
        if (!ClipByValue(a, b, L[0] - camX(a), L[0] - camX(b))) return SEGMENT_OUTSIDE_3D;
        if (!ClipByValue(a, b, camX(a) - L[1], camX(b) - L[1])) return SEGMENT_OUTSIDE_3D;
        if (!ClipByValue(a, b, camY(a) - L[2], camY(b) - L[2])) return SEGMENT_OUTSIDE_3D;
        if (!ClipByValue(a, b, L[3] - camY(a), L[3] - camY(b))) return SEGMENT_OUTSIDE_3D;
    }

    // Back to world order {X, Y, Z}, with the height exaggeration removed, because the projection
    // applies it again.
    const double w1[3] = {a[1] + vp->eyeX, a[0] + vp->eyeY, a[2] / hs + vp->eyeZ};
    const double w2[3] = {b[1] + vp->eyeX, b[0] + vp->eyeY, b[2] / hs + vp->eyeZ};
    // The result is 0 only when both clipped ends project with code 0; otherwise it combines their
    // codes.
    return ProjectPoint3D(vp, w1, out1) | ProjectPoint3D(vp, w2, out2);
}

int ClipProjectSegment3DPts(const stViewProj* vp, const double* p1, const double* p2, POINT* out1, POINT* out2)
{
    return ClipProjectSegment3D(vp, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], out1, out2);
}

// ---- Plane pick ---------------------------------------------------------------------

int PickPointOnPlaneZ(int x, int y, double h, double* X, double* Y)
{
    stViewProj* vp = &g_ViewProj;
    // This changes the shared g_ViewProj, so drawing in screen mode afterwards needs its own
    // SetupViewProjection call.
    SetupViewProjection(vp, VIEW_MODE_CENTRED);
    double dY, dZ, dX;
    CalcPickRayDirection(vp, x - vp->screenCenterX, vp->screenCenterY - y, &dY, &dZ, &dX);
    const double d = vp->eyeZ - h;
    if (std::fabs(d) < 1e-5) return 0;
    // The ray has to head towards the plane: downwards from above, upwards from below. This also
    // keeps dZ away from zero for the division. On a miss X and Y stay unchanged.
    if ((d > 0.0 && dZ > -1e-6) || (d < 0.0 && dZ < 1e-6)) return 0;
    // With the eye 80 above the plane and dZ = -0.8, t is 100 units along the ray.
    const double t = -d / dZ;
    *X = vp->eyeX + t * dX;
    *Y = vp->eyeY + t * dY;
    return PLANE_PICK_HIT;
}
