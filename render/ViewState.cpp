// The view state: loading it into the main projection, the camera set-up and its
// pivot elevation, navigation, the projection wrappers and the matrix operations.

#include "ViewState.h"

#include "Raster.h"
#include "RenderTarget.h"
#include "Picking.h"
#include "ViewProjection.h"
#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "dxf/DxfStore.h"
#include "background/BackImage.h"
#include "platform/kernel/GlobalMemory.h"
#include "points/Matrix3.h"
#include "platform/user/WinUser.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Carries the view state from its globals into g_ViewProj, and changes those globals on
// navigation. ApplyViewToProjection copies the fields and in 3D goes on to SetupViewCamera, which
// settles the look-at elevation, has LoadViewIntoProjection build the camera and then publishes it
// in g_PickCamera. The navigation functions change the globals and not g_ViewProj, so a move shows
// once the view is loaded again. The projection wrappers share g_ViewProj and switch it between
// centred and screen coordinates as they need.
constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2.0 * PI;
constexpr double PIVOT_FAR = 1e36;          // squared distance of an empty slot
// Squared metres: background vertices 100 km or more from the view centre are passed over, since
// 100000 squared is 1e10.
constexpr double DXF_PIVOT_FAR = 1e10;
constexpr int PIVOT_SLOTS = 8;
constexpr double ZERO_HEIGHT = 1e-6;        // a station height this close to 0 counts as unset
constexpr double SIDE_EXTRA_FACTOR = 2.0;   // side view: extra eye distance in data sizes
constexpr int ICON_UNITS = 32;              // sizes are given in 1/32 of the icon width
constexpr int ZOOM_RECT_MIN = 3;           // pixels: a zoom rectangle must be larger in one axis

bool KeyDown(int vk)
{
    return GetAsyncKeyState(vk) < 0;
}

// The 8 nearest points kept sorted by squared distance.
struct NearestSlots {
    double dist[PIVOT_SLOTS];
    double z[PIVOT_SLOTS];
    // Empty slots hold a usable elevation because FindPivotElevation takes the maximum over all
    // eight, filled or not.
    explicit NearestSlots(double emptyZ)
    {
        std::fill(dist, dist + PIVOT_SLOTS, PIVOT_FAR);
        std::fill(z, z + PIVOT_SLOTS, emptyZ);
    }
    void Offer(double d, double elev)
    {
        if (d >= dist[PIVOT_SLOTS - 1]) return;
        int k = PIVOT_SLOTS - 1;
        // With distances 1, 4, 9 and the rest empty, offering 5 moves 9 to slot 3 and puts 5 in
        // slot 2; the eighth entry drops out.
        for (; k > 0 && dist[k - 1] > d; --k) {
            dist[k] = dist[k - 1];
            z[k] = z[k - 1];
        }
        dist[k] = d;
        z[k] = elev;
    }
};

double PlanDist2(double X, double Y, double cx, double cy)
{
    return (X - cx) * (X - cx) + (Y - cy) * (Y - cy);
}

// Nearest background-drawing vertex to (cx, cy): its elevation, or fallback.
double NearestDxfElevation(double cx, double cy, double fallback)
{
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return fallback;
    double best = DXF_PIVOT_FAR, e = fallback;
    for (int32_t i = 1; i <= g_DxfVertexCount; ++i) {
        const double d = PlanDist2(v[i].X, v[i].Y, cx, cy);
        if (d < best) {
            best = d;
            e = v[i].Z;
        }
    }
    GlobalUnlock(g_DxfVertices);
    return e;
}

// Projection in centred (or screen) coordinates before a wrapper projects.
void EnsureSetupMode(int mode)
{
    // Passes no clip, so a change of mode also brings back the default clip rectangle.
    if (g_ViewProj.setupMode != mode) SetupViewProjection(&g_ViewProj, mode);
}

// Plan position by the current set-up (written whatever the outcode) and its outcode.
int ProjectPlanXY(double X, double Y, int32_t* x, int32_t* y)
{
    const double p[3] = {X, Y, 0.0};
    return ProjectPointXY(&g_ViewProj, p, x, y);
}

// m := m R or, with pre, R m, for the rotation R by angle a about axis 0 (X), 1 (Y) or 2 (Z).
void Turn(int axis, double a, double* m, bool pre)
{
    const double c = std::cos(a), s = std::sin(a);
    const double rx[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    const double ry[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    const double rz[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    const double* r = axis == 0 ? rx : axis == 1 ? ry : rz;
    if (pre)
        Multiply3x3(m, r, m);
    else
        Multiply3x3(m, m, r);
}

void Normalize3(double* v)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0)
        for (int i = 0; i < 3; ++i) v[i] /= n;
}

void Cross3(const double* a, const double* b, double* out)
{
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::copy(r, r + 3, out);
}

}  // namespace

double g_SideViewOffset = 0.0;
int32_t g_RotAxis = 0;
uint8_t g_RotCenterMode = 0;
double g_RotCenterSaved[3] = {};
uint8_t g_ViewRequestPending = 0;
double g_RequestedTargetZ = 0.0;
double g_RequestedSideViewOffset = 0.0;
int32_t g_SideViewPrev = 0;
int32_t g_ProjectionLoaded = 0;
stPickCamera g_PickCamera;

// ---- Loading the view into the projection -----------------------------------------------

stViewProj* InitViewProjection(stViewProj* vp)
{
    InitMarkerSizes(vp);
    const int w = GetSystemMetrics(SM_CXICON);
    // Integer division truncates: an icon width of 32 gives 7 and 10, a width of 48 gives 10 and
    // 15.
    const int small = w * 7 / ICON_UNITS, large = w * 10 / ICON_UNITS;
    const int32_t sizes[5] = {small, small, large, large, large};
    std::copy(sizes, sizes + 5, vp->markerSizes);
    return vp;
}

void LoadViewIntoProjection()
{
    stViewProj* vp = &g_ViewProj;
    if (vp->markerSizes[0] == 0) InitViewProjection(vp);
    // For -0.5 the floor is -1, so a full turn is added and 5.783 goes back into the global.
    if (g_ViewAzimuth < 0.0 || g_ViewAzimuth > TWO_PI) g_ViewAzimuth -= std::floor(g_ViewAzimuth / TWO_PI) * TWO_PI;
    if (g_ViewElevation > VIEW_TILT_MAX)
        g_ViewElevation = VIEW_TILT_MAX;
    else if (g_ViewElevation < -PI / 2.0)
        g_ViewElevation = -PI / 2.0;
    if (g_ViewRoll > PI) g_ViewRoll -= TWO_PI;
    if (g_ViewRoll < -PI) g_ViewRoll += TWO_PI;

    vp->centerY = g_ViewCenterY;
    vp->centerX = g_ViewCenterX;
    vp->centerZ = g_ViewCenterZ;
    vp->scale = g_ViewScale;
    vp->dataSize = g_DataSize;
    vp->azimuth = g_ViewAzimuth;
    vp->elevation = g_ViewElevation;
    vp->roll = g_ViewRoll;
    vp->heightScale = g_HeightScale;
    vp->is3D = g_View3D;
    vp->sideView = g_SideView ? 1 : 0;
    vp->rotAxis = g_RotAxis;
    const bool bare = !g_ShowElevColor && !g_ShowBackImage;
    // Nonzero only for a 3D side view with neither elevation colours nor a background image; any
    // other load resets it to 0.
    vp->sideExtraDist = g_View3D && g_SideView && bare ? SIDE_EXTRA_FACTOR * g_DataSize : 0.0;
    // Needs the fields copied above. targetZ is not among them: it keeps the value SetupViewCamera
    // stored before calling here.
    SetupCameraProjection(vp);

    // No picture yet: nothing to bind the rasteriser to.
    if (g_RenderTarget.pixels) {
        BindRasterContext(&g_Raster, &g_RenderTarget, vp->fovDeg, vp);
        g_Raster.spanA = g_Raster.spanB = DrawSpanFlat;
        g_Raster.shadeIndex = RASTER_UNSHADED;
    }
    SetupViewProjection(vp, VIEW_MODE_CENTRED);
    g_PickCamera.focal = vp->focal;
}

void ApplyViewToProjection(int)
{
    stViewProj* vp = &g_ViewProj;
    vp->rotAxis = g_RotAxis;
    vp->is3D = g_View3D;
    vp->centerZ = g_ViewCenterZ;
    vp->azimuth = g_ViewAzimuth;
    vp->elevation = g_ViewElevation;
    vp->roll = g_ViewRoll;
    vp->heightScale = g_HeightScale;
    vp->dataSize = g_DataSize;
    vp->centerY = g_ViewCenterY;
    vp->centerX = g_ViewCenterX;
    vp->scale = g_ViewScale;
    g_ProjectionLoaded = 1;
    if (g_View3D) {
        SetupViewCamera();
        return;
    }
    vp->markerSize = vp->markerSizes[0];
}

// Settles the look-at elevation, then the rotation centre to remember, then builds the camera from
// them. It may move g_ViewCenterX and g_ViewCenterY.
void SetupViewCamera()
{
    stViewProj* vp = &g_ViewProj;
    double e;
    // Holding Alt or the first extra mouse button keeps the carried elevation, so the pivot does
    // not jump to other data while the centre moves. The first set-up after a side view does the
    // same, as g_SideViewPrev still has its old value here.
    if (KeyDown(VK_MENU) || KeyDown(VK_XBUTTON1) || g_SideViewPrev)
        e = g_SideViewOffset;
    else if (g_View3D && !g_SideView && g_RotCenterMode)
        e = g_RotCenterSaved[2];
    else
        e = FindPivotElevation();
    g_SideViewPrev = g_SideView;

    const bool request = g_View3D && g_ViewRequestPending;
    // Cleared before the choice below: a request in the side view then saves its centre, while one
    // in the ordinary 3D view saves nothing.
    if (request) g_RotCenterMode = 0;

    bool save;
    if (!g_View3D || g_SideView) {
        save = g_RotCenterMode == 0;
    } else if (g_RotCenterMode == ROT_CENTER_FIXED) {
        // A fixed centre overrides any pan since the last set-up: the view goes back to the saved
        // X and Y.
        g_ViewCenterX = g_RotCenterSaved[0];
        g_ViewCenterY = g_RotCenterSaved[1];
        save = true;
    } else {
        save = g_RotCenterMode != 0;
    }
    if (request && g_SideView) e = g_RequestedSideViewOffset;
    if (save) {
        g_RotCenterSaved[0] = g_ViewCenterX;
        g_RotCenterSaved[1] = g_ViewCenterY;
        g_RotCenterSaved[2] = e;
    }
    // A request brings two elevations: the camera looks at g_RequestedTargetZ, while
    // g_RequestedSideViewOffset is carried to later set-ups. Without a request both are e.
    if (request) {
        g_SideViewOffset = g_RequestedSideViewOffset;
        vp->targetZ = g_RequestedTargetZ;
    } else {
        vp->targetZ = e;
        g_SideViewOffset = e;
    }
    g_ViewRequestPending = 0;
    // Has to follow the targetZ assignment and precede the copies below, which read the eye and
    // rotation it computes.
    LoadViewIntoProjection();

    stPickCamera& cam = g_PickCamera;
    cam.eyeX = vp->eyeX;
    cam.eyeY = vp->eyeY;
    cam.eyeZ = vp->eyeZ;
    std::copy(vp->rotMatrix, vp->rotMatrix + 9, cam.rotMatrix);
    std::copy(vp->rotMatrix, vp->rotMatrix + 9, cam.camMatrix);
    // The matrices act on (Y, Z, X), so elevation is the middle column: entries 1, 4 and 7 are
    // scaled, the rest stay.
    for (int r = 0; r < 3; ++r) cam.camMatrix[3 * r + 1] *= g_HeightScale;
    std::copy(cam.camMatrix, cam.camMatrix + 9, vp->camMatrix);
    std::copy(cam.camMatrix, cam.camMatrix + 9, vp->projMatrix);
    cam.viewSizeFifth = vp->viewSizeFifth;
    vp->markerSize = vp->markerSizes[0];
    SetupViewProjection(vp, VIEW_MODE_CENTRED);
}

// Starts from g_RndZMax, which is the answer when no data qualifies. Points replace it, a station
// closer than the nearest point replaces their result, and the background drawing is asked only
// without valid points and stations.
double FindPivotElevation()
{
    const double cx = g_ViewCenterX, cy = g_ViewCenterY;
    double e = g_RndZMax;
    double best = PIVOT_FAR;
    if (g_RndValid && g_RndPoints) {
        NearestSlots slots(g_RndZMin);
        const int32_t n = g_RndCount;
        // 5000000 points give step 50 and about 100000 samples, so above the threshold the true
        // nearest point can be missed.
        const int32_t step = n >= PIVOT_SAMPLE_FROM ? n / PIVOT_SAMPLES : 1;
        const int32_t last = n >= PIVOT_SAMPLE_FROM ? n - 1 : n;
        for (int32_t i = 1; i <= last; i += step) {
            const stRndPoint& p = g_RndPoints[i];
            // A point without a height has no place in 3D to turn about.
            if (!RndPointWithoutHeight(p)) slots.Offer(PlanDist2(p.X, p.Y, cx, cy), p.Z);
        }
        best = slots.dist[0];
        // The highest of the eight, not the nearest: heights 10, 14 and 12 with g_RndZMin 8 in the
        // empty slots give 14.
        e = *std::max_element(slots.z, slots.z + PIVOT_SLOTS);
    }
    if (g_RsnStationCount > 0 && g_RsnStations && (g_ShowOwnOdnLines || g_ShowAlignment)) {
        for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
            const stRsnStation& s = g_RsnStations[i];
            const double d = PlanDist2(s.x, s.y, cx, cy);
            if (d >= best) continue;
            best = d;
            const bool unset = !g_ShowOwnOdnLines || std::fabs(s.profileHeight) < ZERO_HEIGHT;
            // The && binds before the ?:, so in cross-shaped mode a profile height of 0 is used as
            // it is.
            e = g_RsnCalcMode != RSN_CALC_CROSS_SHAPED && unset ? g_RndZMax : s.profileHeight;
        }
    }
    if (!g_RndValid && g_RsnStationCount == 0 && g_DxfGeoref.dxfLoaded && g_ShowBackDxf)
        e = NearestDxfElevation(cx, cy, e);
    return e;
}

// ---- Navigation ---------------------------------------------------------------------------

void PanViewByPixels(int dx, int dy)
{
    const double s = 1.0 / g_ViewScale;
    // The centre moves against the mouse. At 2 pixels per metre a drag of 10 right and 10 down
    // gives u = -5 and v = 5: 5 m left and 5 m up the picture.
    const double u = -dx * s, v = dy * s;
    if (!g_View3D) {
        g_ViewCenterY += u;
        g_ViewCenterX += v;
        return;
    }
    const double c = std::cos(g_ViewAzimuth), n = std::sin(g_ViewAzimuth);
    if (!g_SideView) {
        g_ViewCenterY += c * u - n * v;
        g_ViewCenterX += c * v + n * u;
    } else {
        g_ViewCenterX += n * u;
        g_ViewCenterY += c * u;
        // A vertical drag changes the look-at elevation, at half the rate of a pan.
        // SetupViewCamera picks it up because g_SideViewPrev is set after a side view frame.
        g_SideViewOffset += v * 0.5;
    }
}

void NavigateViewByKey(int dx, int dy)
{
    // With ratio 0.1, width 1000 and 2 pixels per metre, a step right is 50 m in plan, 5 m with
    // Shift, and 25 m in 3D.
    double t = g_CursorMoveRatio / g_ViewScale;
    const double W = g_ViewWidth, H = g_ViewHeight;
    const bool shift = KeyDown(VK_SHIFT);
    if (!g_View3D) {
        if (shift) t *= 0.1;
        g_ViewCenterY += dx * W * t;
        g_ViewCenterX += dy * H * t;
    } else if (shift) {
        g_ViewAzimuth += dx * g_RotateStep * 0.5;
        g_ViewElevation += dy * g_RotateStep * 0.3;
    } else {
        const double c = std::cos(g_ViewAzimuth), n = std::sin(g_ViewAzimuth);
        const double a = W * 0.5 * dx * t, b = H * 0.5 * dy * t;
        g_ViewCenterX += n * a + c * b;
        g_ViewCenterY += c * a - n * b;
    }
    RedrawMainViewFull();
}

void CenterView3DAtPixel(int dx, int dy)
{
    if (!g_View3D) return;
    double X, Y, Z;
    if (g_TriValid && PickTinSurface3D(dx, dy, &X, &Y, &Z)) {
        // Only X and Y are taken; the next camera set-up finds the look-at elevation by its own
        // rules, not from this Z.
        g_ViewCenterX = X;
        g_ViewCenterY = Y;
        return;
    }
    const double c = std::cos(g_ViewAzimuth), n = std::sin(g_ViewAzimuth);
    const double a = dx / g_ViewScale, b = dy / g_ViewScale;
    g_ViewCenterX += n * a + c * b;
    g_ViewCenterY += c * a - n * b;
}

int ZoomToScreenRect(const RECT* rect)
{
    const int dx = std::abs(rect->right - rect->left), dy = std::abs(rect->bottom - rect->top);
    if (dx <= ZOOM_RECT_MIN && dy <= ZOOM_RECT_MIN) return -1;
    const int mx = (rect->right + rect->left) / 2, my = (rect->bottom + rect->top) / 2;
    const int cx = g_ViewProj.screenCenterX, cy = g_ViewProj.screenCenterY;
    // The two calls want opposite signs: the offset of the rectangle's middle with y upwards, or
    // the drag that would bring that middle to the screen centre.
    if (g_View3D && g_TriValid)
        CenterView3DAtPixel(mx - cx, cy - my);
    else
        PanViewByPixels(cx - mx, cy - my);
    // Comes after the centring, which converts pixels with the old scale. The larger ratio is used
    // so that the whole rectangle fits: 400 by 100 in a view of 1000 by 800 gives 401/1001, about
    // 0.4, and the scale grows 2.5 times.
    g_ViewScale /= std::max((dx + 1.0) / (g_ViewWidth + 1.0), (dy + 1.0) / (g_ViewHeight + 1.0));
    return -1;
}

// ---- Projection wrappers ---------------------------------------------------------------------

int ProjectPointRecord(stRndPoint* point, POINT* out)
{
    EnsureSetupMode(VIEW_MODE_CENTRED);
    int32_t* pos = out ? &out->x : &point->work[RND_WORK_SCREEN_X];
    int32_t* posY = out ? &out->y : &point->work[RND_WORK_SCREEN_Y];
    int code;
    if (g_ViewProj.is3D) {
        // Cleared first because the projection leaves its outputs alone for OUT_DEPTH; such a
        // point would otherwise keep the size of an earlier frame.
        point->work[RND_WORK_MARKER_SIZE] = 0;
        POINT p{*pos, *posY};
        code = ProjectPointSized3D(&g_ViewProj, point, &p, &point->work[RND_WORK_MARKER_SIZE]);
        *pos = p.x;
        *posY = p.y;
    } else {
        code = ProjectPlanXY(point->X, point->Y, pos, posY);
    }
    point->clipCode = static_cast<uint8_t>(code);
    return code;
}

int ProjectVertexRecord(stViewVertex* vertex)
{
    EnsureSetupMode(VIEW_MODE_CENTRED);
    int code;
    if (g_ViewProj.is3D) {
        const double w[3] = {vertex->X, vertex->Y, vertex->Z};
        POINT p{vertex->sx, vertex->sy};
        code = ProjectPoint3D(&g_ViewProj, w, &p);
        vertex->sx = p.x;
        vertex->sy = p.y;
    } else {
        code = ProjectPlanXY(vertex->X, vertex->Y, &vertex->sx, &vertex->sy);
    }
    vertex->outcode = static_cast<uint8_t>(code);
    return code;
}

int ProjectPointOnView(const double* world, int* x, int* y)
{
    EnsureSetupMode(VIEW_MODE_CENTRED);
    if (g_ViewProj.is3D) return ProjectXYZ(&g_ViewProj, world[0], world[1], world[2], x, y);
    int32_t px, py;
    const int code = ProjectPlanXY(world[0], world[1], &px, &py);
    if (code == 0) {
        *x = px;
        *y = py;
    }
    return code;
}

int ProjectIpRecord(const double* record, int* x, int* y)
{
    // Leaves g_ViewProj in screen mode until a centred wrapper or set-up switches it back.
    EnsureSetupMode(VIEW_MODE_SCREEN);
    if (g_ViewProj.is3D) {
        const double z = g_RsnCalcMode == RSN_CALC_CROSS_SHAPED ? record[2] : g_RndZMax;
        return ProjectXYZ(&g_ViewProj, record[0], record[1], z, x, y);
    }
    int32_t px, py;
    const int code = ProjectPlanXY(record[0], record[1], &px, &py);
    if (code == 0) {
        *x = px;
        *y = py;
    }
    return code;
}

// ---- 3 x 3 matrices --------------------------------------------------------------------------

void RotateMatX(double angle, double* m)
{
    Turn(0, angle, m, false);
}

void RotateMatY(double angle, double* m)
{
    Turn(1, angle, m, false);
}

void RotateMatZ(double angle, double* m)
{
    Turn(2, angle, m, false);
}

void PreRotateMatX(double angle, double* m)
{
    Turn(0, angle, m, true);
}

void PreRotateMatY(double angle, double* m)
{
    Turn(1, angle, m, true);
}

// Reads rows 1 and 2 only; the old row 0 is ignored. Row 2 becomes row 0 x row 1, so the result is
// right-handed. If the cross product of rows 1 and 2 is zero, rows 0 and 2 come out zero.
void OrthonormalizeMat(double* m)
{
    double r0[3], r2[3];
    Cross3(m + 3, m + 6, r0);
    Normalize3(r0);
    Normalize3(m + 3);
    Cross3(r0, m + 3, r2);
    Normalize3(r2);
    std::copy(r0, r0 + 3, m);
    std::copy(r2, r2 + 3, m + 6);
}

// Overwrites m without reading it. An axis of another length than 1 gives a distorted matrix. For
// (0, 0, 1) the formula reduces to the rz matrix of Turn.
void SetMatAxisAngle(double* m, double x, double y, double z, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    const double r[9] = {x * x * k + c,     x * y * k - z * s, x * z * k + y * s,
                         x * y * k + z * s, y * y * k + c,     y * z * k - x * s,
                         x * z * k - y * s, y * z * k + x * s, z * z * k + c};
    std::copy(r, r + 9, m);
}
