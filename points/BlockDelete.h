#pragma once
// The duplicate-point region editor's arithmetic and its hold on the point
// set: the axis frame of a tilt and a direction, turning it by handle drags,
// the duplicate check along the vertical or along that axis over the selected
// points, turning the whole point set so that the axis stands vertical and
// giving the coordinates back, and the guard that refuses changes while the
// points are turned.
//
// Frames are 3 x 3, row-major, in (E, U, N) components: E easting (Y of a
// point), U elevation (Z), N northing (X). Row 1 of the axis frame is the axis;
// it leans from the vertical by the tilt t towards the azimuth d (clockwise
// from north): row 0 = (-cos d, 0, sin d), row 1 = (sin t sin d, cos t,
// sin t cos d), row 2 = (-cos t sin d, sin t, -cos t cos d).

#include <cstdint>
#include <functional>
#include <vector>

constexpr double AXIS_DRAG_RAD_PER_PIXEL = 0.005;
constexpr double AXIS_VERTICAL_COS = 0.999999;   // the axis counts as vertical: direction 0
constexpr int16_t FLAG_CHECK_EXCLUDED = 99;       // first flag of valid points left out of a check
constexpr double JUDGE_DISTANCE_MIN = 0.001;

// The axis frame of tilt and direction (degrees).
void BuildAxisFrame(double tiltDeg, double directionDeg, double* frame);
// Tilt and direction (degrees, direction in [0, 360)) read back from a frame;
// a vertical axis reads direction 0.
void ReadAxisFrame(const double* frame, double* tiltDeg, double* directionDeg);
// A handle drag of (dx, dy) pixels in the plan view: frame x Rx(dy k) x Rz(dx k).
void DragAxisPlan(double* frame, int dx, int dy);
// The same in 3D against the view rotation; *sign is fixed when first is true
// (-1 when the axis points away from the viewer).
void DragAxis3D(double* frame, const double* view, int dx, int dy, bool first, int* sign);

// Transforms point coordinates into the axis frame about centre (X, Y, Z): the
// axis becomes vertical. xyz holds X, Y, Z per point.
void ToAxisFrame(double* xyz, int32_t count, const double* frame, const double* centre);

// The duplicate check over the selected points: invalid and protected ones are
// dropped from the selection first; the other valid points are left out for
// the check (FLAG_CHECK_EXCLUDED) and given back afterwards. Along the axis
// the selected points are judged in the axis frame about centre and keep
// their coordinates. Of each group the lowest (keepLowest) or highest along
// the axis stays; the others become invalid. Returns the number of points
// selected (0 and nothing done below 2). markDuplicates does the check on
// the points whose first flag is 0 (the windows' RunDuplicatePointCheck):
// of each group within distance it marks all but the lowest (keepLowest) or
// the highest with mark.
using DuplicateMarker = std::function<void(bool keepLowest, double distance, int mark)>;
int32_t RunRegionDuplicateCheck(bool alongAxis, bool keepLowest, double judgeDistance, const double* frame,
                                const double* centre, const DuplicateMarker& markDuplicates);

// The point set turned by the editor. The coordinates of every point are kept
// until they are given back.
struct stPointRotation {
    std::vector<double> saved;      // X, Y, Z per point
    int32_t savedCount = 0;
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double centre[3] = {0, 0, 0};
    bool active = false;
};
extern stPointRotation g_PointRotation;
// Non-zero while the tunnel tool's points are unfolded.
extern int32_t g_TunnelUnfolded;

// Turns every point about centre: by the tilt about the horizontal axis
// (-cos d, 0, sin d), or with no tilt in plan so that the direction points
// north. False (nothing turned) without memory for the copy.
bool RotatePointSet(stPointRotation& r, double tiltDeg, double directionDeg, const double* centre);
// Gives the coordinates back: exactly when the count is unchanged; otherwise
// every current point, appended ones too, is turned back by the inverse
// rotation and false is returned (the caller tells the user).
bool RestorePointSet(stPointRotation& r);

// True when the points are neither turned here nor unfolded by the tunnel
// tool; otherwise tells the user and returns false.
bool CheckDataRestored();
// Gives the coordinates back, telling the user when the count had changed.
void RestorePointSetWithMessage();
