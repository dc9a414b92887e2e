#pragma once
// The world-to-screen projection of the plan and 3D views: the record, its two
// set-up steps, point projection with clip outcodes and perspective marker
// sizes, the pick ray through a pixel, segment clipping, and the pick of a plan
// point on a horizontal plane.
//
// World: X northing (drawn vertically), Y easting, Z elevation, metres. The
// camera works on vectors ordered (east, up, north) = (Y, Z, X); camera
// coordinates have x right, y up, z forward (depth). Angles are radians.

#include "platform/base/Win32Types.h"

#include <cstdint>

struct stRndPoint;

// Screen conventions of SetupViewProjection.
constexpr int VIEW_MODE_CENTRED = 0;  // pixels from the screen centre, y upwards
constexpr int VIEW_MODE_SCREEN = 1;   // pixels from the top-left corner, y downwards

// Outcodes of the point projections: the OR of the four side bits, or
// OUT_DEPTH alone for a perspective point nearer than PROJ_NEAR_DEPTH or beyond
// the far limit.
constexpr int OUT_LEFT = 1;
constexpr int OUT_TOP = 2;
constexpr int OUT_RIGHT = 4;
constexpr int OUT_BOTTOM = 8;
constexpr int OUT_DEPTH = 16;

constexpr int SEGMENT_OUTSIDE_2D = 1;  // ClipProjectSegment2D: nothing of the segment in the window
constexpr int SEGMENT_OUTSIDE_3D = 3;  // ClipProjectSegment3D: the segment is invisible

constexpr double PROJ_NEAR_DEPTH = 0.001;   // metres in front of the eye
constexpr double PROJ_FAR_LIMIT = 1e27;
constexpr int32_t PROJ_DEFAULT_CLIP = 32000;  // default clip rectangle: what graphics calls can take
constexpr int PROJ_MIN_MARKER = 7;           // SetupViewProjection raises markerSize to this

struct stViewProj {
    double centerY;        // world Y at the screen centre and of the 3D look-at point
    double centerX;        // world X at the screen centre and of the 3D look-at point
    double centerZ;        // elevation of the view centre as copied from the view state
    double targetZ;        // elevation of the 3D look-at point
    double scale;          // plan scale, pixels per metre
    double dataSize;       // size of the data set, metres
    double winYMin, winYMax, winXMax, winXMin;  // world window of the plan view
    double azimuth, elevation, roll;            // view angles, radians
    double heightScale;    // vertical exaggeration of the 3D view
    double fovDeg;         // horizontal field of view of the 3D camera, degrees
    int32_t is3D;          // 0 plan view
    int32_t sideView;      // non-zero: parallel projection
    int32_t rotAxis;       // 0: azimuth about the vertical axis; else about the front-back axis
    int32_t screenCenterX, screenCenterY;
    int32_t screenWidth, screenHeight;
    RECT boundsRect;       // (0, 0, width - 1, height - 1)
    RECT viewportRect;     // the clip rectangle of a screen-mode set-up
    int32_t markerSize;    // marker size of the next drawing pass, pixels
    int32_t iconMarkerSizes[3];
    int32_t setupMode;     // VIEW_MODE_* of the last SetupViewProjection
    double setupScale;     // scale at the last set-up
    double planFactorX, planOffsetY, planOffsetX;
    double planMul[2];     // factors of (X, Y): (planFactorX, scale)
    double planAdd[2];     // offsets of (X, Y): (planOffsetX, planOffsetY)
    int32_t clipRect[4];   // outcode rectangle stored as (left - 1, top - 1, right, bottom)
    double coefY[2], coefZ[2], coefX[2], coefConst[2];  // 3D screen terms for (screen x, screen y)
    double markerScale[2];
    int32_t screenOffset[4];
    double depthConst, camYConst, camXConst;
    double perspFactor;
    double focal;          // focal length, pixels
    double viewSizeFifth;
    double farLimit;
    double viewSizePerFocal;
    float viewSizeFifthF, farLimitF;
    float viewSize;        // max(screen width, height) / scale, metres
    float invViewSize;     // its reciprocal: the projection factor of the side view
    float sideLimits[4];   // side view: left, right, top, bottom in camera coordinates
    int32_t markerSizeCap; // 2 * markerSize
    double sideExtraDist;  // extra eye distance of the side view
    double camMatrix[9];   // S: rotation with its middle column times heightScale, row-major on (Y, Z, X)
    double projMatrix[9];  // a copy of S for the projection operations
    double rotMatrix[9];   // the rotation R alone
    double eyeY, eyeX, eyeZ;
    // Unit normals of the side planes of the view pyramid in world coordinates,
    // components (Y, X, Z); a point is outside when the normal's dot product with
    // its eye-relative position is 0 or more.
    double planeTop[3], planeBottom[3], planeLeft[3], planeRight[3];
    int32_t markerSizes[5];
};

extern stViewProj g_ViewProj;  // the main view's projection

// ---- Set-up -------------------------------------------------------------------------
void SetupCameraProjection(stViewProj* vp);
// clip: (left, top, right, bottom) inclusive, or null for the default rectangle.
void SetupViewProjection(stViewProj* vp, int mode, const RECT* clip = nullptr);
stViewProj* InitMarkerSizes(stViewProj* vp);

// ---- Points -------------------------------------------------------------------------
// world: {X, Y, Z}. Outputs are left untouched when the result is OUT_DEPTH.
int ProjectPoint(const stViewProj* vp, const double* world, POINT* out);
int ProjectPointXY(const stViewProj* vp, const double* world, int* x, int* y);
int ProjectPoint3D(const stViewProj* vp, const double* world, POINT* out);
int ProjectPointSized3D(const stViewProj* vp, const stRndPoint* pt, POINT* out, int* size);
int ProjectXYZ(const stViewProj* vp, double X, double Y, double Z, int* x, int* y, int* size = nullptr);
int ProjectXYZDepth(const stViewProj* vp, double X, double Y, double Z, int* x, int* y, float* depth = nullptr);

// Direction (Y, Z, X) of the view ray through the pixel (dx, dy) from the screen
// centre, dy upwards.
void CalcPickRayDirection(const stViewProj* vp, int dx, int dy, double* dirY, double* dirZ, double* dirX);

// ---- Segments -----------------------------------------------------------------------
// p1, p2: {X, Y}. SEGMENT_OUTSIDE_2D (outputs untouched) or 0.
int ClipProjectSegment2D(const stViewProj* vp, const double* p1, const double* p2, POINT* out1, POINT* out2);
// SEGMENT_OUTSIDE_3D (outputs untouched) or the OR of the two end outcodes.
int ClipProjectSegment3D(const stViewProj* vp, double X1, double Y1, double Z1, double X2, double Y2, double Z2,
                         POINT* out1, POINT* out2);
int ClipProjectSegment3DPts(const stViewProj* vp, const double* p1, const double* p2, POINT* out1, POINT* out2);

// ---- Plane pick ---------------------------------------------------------------------
constexpr int PLANE_PICK_HIT = 3;
// Plan point (X, Y) under the pixel (x, y) of the main view at elevation h;
// PLANE_PICK_HIT, or 0 when the ray runs along the plane or away from it.
int PickPointOnPlaneZ(int x, int y, double h, double* X, double* Y);
