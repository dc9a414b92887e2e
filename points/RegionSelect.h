#pragma once
// Selecting random points for the valid/invalid region editor: a click (the
// nearest point), a screen rectangle, a sphere or a cone placed on a picked
// point, and a cone swept along a segment when its centre handle is dragged.
// Each selection sets RND_STATE_SELECTED | RND_STATE_BATCH on the points it
// adds and passes by outline points and points outside the processing range.
//
// Direction rows follow the camera convention: a row (r0, r1, r2) applied to
// a world difference (dX, dY, dZ) gives r0 dY + r1 dZ + r2 dX (east, up,
// north). With the identity frame the cone axis (row 1) points straight up.

#include "platform/base/Win32Types.h"

#include <cstdint>

struct stRndPoint;

constexpr int REGION_CLICK_MAX_DRAG = 8;     // a gesture of this many pixels or fewer is a click
constexpr int REGION_CLICK_RADIUS = 50;      // Manhattan pixels of a click pick
constexpr int REGION_SHAPE_RADIUS = 30;      // of the point a sphere or cone is placed on
constexpr int REGION_NEAR_PIXELS = 4;        // candidates this close compete by height or depth
constexpr double CONE_MIN_AXIAL = 0.001;     // points nearer the apex along the axis are out

// The shape settings and state of the region editor.
struct stRegionShape {
    int32_t sphere = 0;            // 球内選択
    int32_t cone = 0;              // 円錐内選択
    int32_t lowest = 0;            // 最下点指定: the shape rests on the picked point
    int32_t frameSet = 0;          // frame holds a turned axis
    int32_t screenUp = 0;          // 現在の画面上方を基準: the cone's axis is the 3D view's up
    double radius = 1.0;           // sphere radius, metres
    double lowestOffset = 0.0;     // raise of the shape above the picked point
    double coneAngle = 45.0;       // half opening, degrees
    double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t anchor = 0;            // point the cone sits on; 0 none
    int32_t shown = 0;             // the shape is drawn at centre
    double centre[3] = {0, 0, 0};  // X, Y, Z
};

// A row of the camera convention applied to a world difference.
inline double ApplyRow(const double* row, double dX, double dY, double dZ)
{
    return row[0] * dY + row[1] * dZ + row[2] * dX;
}

// Whether P (X, Y, Z) lies in the cone whose apex is e behind c along the
// axis row, with tan(half angle) t. With lowest, points below c + offset
// along the axis are out.
bool ConeContains(const double* p, const double* c, const double* axis, double e, double t, bool lowest,
                  double offset);

// Marking over points 1..n, passing by outline points and points outside the
// range; each returns the number of points it gave the selection bits.
// Points within radius of c (distance equal to the radius included).
int32_t MarkPointsInSphere(stRndPoint* points, int32_t n, const double* c, double radius);
// Points in the cone at c (see ConeContains).
int32_t MarkPointsInCone(stRndPoint* points, int32_t n, const double* c, const double* axis, double e, double t,
                         bool lowest, double offset);
// The cone at c swept along the unit direction u over length len: a point also
// passes when, moved back by s along u for 0 < s < len with s its distance
// along u from c, it lies in the cone at c.
int32_t MarkPointsInSweptCone(stRndPoint* points, int32_t n, const double* c, const double* axis, double e,
                              double t, bool lowest, double offset, const double* u, double len);

// One point as seen on the screen.
struct stScreenProbe {
    int32_t sx, sy;
    double key;        // plan: Z (lower wins); 3D: depth from the eye (nearer wins)
    bool visible;
};
// The point under (x, y) among probes 1..n within a Manhattan distance of
// radius: a point farther than REGION_NEAR_PIXELS is taken when it is no
// farther than the one taken; within REGION_NEAR_PIXELS every candidate
// competes by key, the smaller winning. Later points win ties. 0 when none.
int32_t ChooseScreenPoint(const stScreenProbe* probes, int32_t n, int x, int y, int radius);

// Points in play: 1..g_VisiblePointCount while that limits them, else all.
int32_t RegionPlayCount();
// Outline points and points outside the processing range are never selected.
bool RegionSelectable(const stRndPoint& p);
// Gives p the selection bits (RND_STATE_SELECTED | RND_STATE_BATCH).
void MarkRegionPoint(stRndPoint& p);
// The shape's cone: the apex distance e behind the picked point (the sphere's
// radius over t with the sphere on, else 0) and t = tan(half angle).
void RegionConeTerms(const stRegionShape& s, double* e, double* t);
// The points in play in the shape's cone at c; how many got the bits.
int32_t MarkPointsInShapeCone(stRegionShape& s, const double* c);
