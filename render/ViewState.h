#pragma once
// The view state of the main view (centre, scale, angles, 2D/3D, side view,
// rotation centre), its loading into the main projection before a frame, the
// navigation operations, the projection wrappers on point, vertex and alignment
// records, the camera published for picking and the 3 x 3 matrix operations.
//
// The centre, scale, angles, exaggeration, 2D/3D switch, side view, data size
// and view size are in app/StartValues.h. World X is the northing, Y the
// easting, Z the elevation, metres; angles in radians.

#include "platform/base/Win32Types.h"

#include <cstdint>

struct stRndPoint;
struct stViewProj;

// g_RotCenterMode: 0 none; ROT_CENTER_FIXED a fixed rotation centre that the
// view moves to; any other non-zero value is set too.
constexpr uint8_t ROT_CENTER_FIXED = 2;

constexpr double VIEW_TILT_MAX = 0.5;              // g_ViewElevation upper limit
constexpr double VIEW_START_ELEVATION = -0.2;      // tilt of a reset view
constexpr int32_t PIVOT_SAMPLE_FROM = 5000000;     // from this many points the pivot search samples
constexpr int32_t PIVOT_SAMPLES = 100000;

// The 3D camera of the last frame, copied at every camera set-up for picking
// and for tools that cast rays: matrices row-major on (Y, Z, X).
struct stPickCamera {
    double rotMatrix[9];     // rotation alone
    double camMatrix[9];     // rotation with its elevation column times g_HeightScale
    double focal;            // pixels
    double viewSizeFifth;
    double eyeZ, eyeY, eyeX; // eye in world coordinates
};

// A vertex record: world position, its screen position and outcode.
struct stViewVertex {
    double X, Y, Z;
    int32_t sx, sy;
    uint8_t outcode;
};

extern double g_SideViewOffset;          // look-at elevation carried between frames
extern int32_t g_RotAxis;                // rotation-axis preference (projection rotAxis)
extern uint8_t g_RotCenterMode;
extern double g_RotCenterSaved[3];       // X, Y, Z of the rotation centre
extern uint8_t g_ViewRequestPending;     // a stored or typed view brings its own look-at elevation
extern double g_RequestedTargetZ;
extern double g_RequestedSideViewOffset;
extern int32_t g_SideViewPrev;           // g_SideView at the previous camera set-up
extern int32_t g_ProjectionLoaded;       // 1 once ApplyViewToProjection has run
extern stPickCamera g_PickCamera;

// ---- Loading the view into the projection -----------------------------------------------

// Marker sizes from the system icon width w: the three icon sizes and sizes 0, 1
// w * 7/32, sizes 2-4 w * 10/32. The main projection is constructed this way at
// its first loading.
stViewProj* InitViewProjection(stViewProj* vp);
// Angles normalised (azimuth into [0, 2 pi], tilt into [-pi/2, 0.5], roll one
// step towards [-pi, pi]), the view copied into g_ViewProj, the camera built,
// g_Raster bound to g_RenderTarget, a centred set-up.
void LoadViewIntoProjection();
// The view copied into g_ViewProj; in 3D the camera set-up follows.
void ApplyViewToProjection(int mode);
// Look-at elevation, rotation centre, camera and g_PickCamera of a 3D frame.
void SetupViewCamera();
// Elevation of the data near the view centre: the highest of the 8 nearest
// points (empty slots at g_RndZMin), a nearer station of the alignment, or the
// nearest background-drawing vertex when nothing else is loaded.
double FindPivotElevation();

// ---- Navigation ---------------------------------------------------------------------------

// The picture follows the mouse by (dx, dy) pixels (dy downwards).
void PanViewByPixels(int dx, int dy);
// Arrow keys: dx, dy each -1, 0 or 1 (right and up positive); pans, or with
// Shift in 3D turns and tilts; redraws the main view.
void NavigateViewByKey(int dx, int dy);
// 3D: the view centre to the TIN point under the pixel (dx, dy from the screen
// centre, dy upwards), or moved by the turned offset when no triangle is hit.
void CenterView3DAtPixel(int dx, int dy);
// Zooms the main view to the rectangle (client pixels, either corner first):
// its centre becomes the view centre (in 3D with a TIN the surface point under
// it) and it fills the view. A rectangle of 3 pixels or less in both axes
// changes nothing. Returns -1.
int ZoomToScreenRect(const RECT* rect);

// ---- Projection wrappers on g_ViewProj -------------------------------------------------------
// Point and vertex wrappers give centred coordinates (y upwards) and always write
// the position unless the point is behind the eye; results are outcodes.

// Position into out, or into the point's screen work fields when out is null;
// the perspective marker size into its marker work field; the outcode into its
// clip-code byte.
int ProjectPointRecord(stRndPoint* point, POINT* out);
int ProjectVertexRecord(stViewVertex* vertex);
// world {X, Y, Z}; the plan view writes x, y only for outcode 0.
int ProjectPointOnView(const double* world, int* x, int* y);
// Alignment record {X, Y, Z} in screen coordinates; in 3D at its own elevation
// when the stations come from the IP list, else at g_RndZMax; the plan view
// writes x, y only for outcode 0.
int ProjectIpRecord(const double* record, int* x, int* y);

// ---- 3 x 3 matrices, row-major; the output may be an input -------------------------------

void RotateMatX(double angle, double* m);                          // m * Rx(angle)
void RotateMatY(double angle, double* m);
void RotateMatZ(double angle, double* m);
void PreRotateMatX(double angle, double* m);                       // Rx(angle) * m
void PreRotateMatY(double angle, double* m);
// Row 1 keeps its direction; rows 0 and 2 rebuilt from cross products.
void OrthonormalizeMat(double* m);
// Rotation by angle about the unit axis (x, y, z).
void SetMatAxisAngle(double* m, double x, double y, double z, double angle);
