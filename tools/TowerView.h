#pragma once
// The arithmetic of the tower profile window: the ground line taken from the
// shared profile store, heights along the tower line, the picture's scale, the
// label steps, the clearance tests of the cable and the chord, and the report
// text. Chainage is the distance along the profile line; elevation is Z.

#include "platform/base/CString.h"
#include "tools/SagCurve.h"

#include <cstdint>
#include <vector>

struct stGroundPoint {
    double c, z;   // chainage, elevation
};

constexpr double TOWER_GROUND_MERGE = 0.001;   // ground points this near in chainage are one
constexpr double TOWER_CLEAR_BAND = 0.00001;   // metres of tolerance in the clearance tests
constexpr double TOWER_MIN_GRID = 0.001;       // smaller grid spacings draw no grid and no labels
constexpr int TOWER_MAX_LABELS = 19;

// ---- The profile store --------------------------------------------------------------------

// The number of profile entries (0 .. the store's limit), and whether they hold
// a second point each (segment form) instead of forming one polyline.
int32_t TowerEntryCount();
bool TowerSegmentForm();

// The first point of every profile entry and, in segment form, its second point,
// sorted by chainage; a point within TOWER_GROUND_MERGE of the last one kept goes.
std::vector<stGroundPoint> TowerGroundLine();

// The profile's extremes over the same points: chainages with the plan positions
// of their points, and elevations. False with fewer than two entries.
struct stProfileExtent {
    double minC, maxC, minZ, maxZ;
    double minX, minY, maxX, maxY;
};
bool TowerProfileExtent(stProfileExtent* e);

// The ground elevation under a plan point from the profile store: without
// entries the TIN's (z untouched off the TIN); in polyline form interpolated or
// extrapolated along the entries; in segment form the highest of the entries
// that enclose the point's chainage (z untouched without one).
void ProfileHeightAt(double X, double Y, double* z);

// ---- The picture --------------------------------------------------------------------------

// Screen mapping of (chainage, elevation) in a picture of width x height pixels.
struct stTowerScale {
    double s = 1.0;          // pixels per metre
    int centreX = 0, centreY = 0;
    double centreC = 0.0, centreZ = 0.0;
    double panC = 0.0, panZ = 0.0;
    double exaggeration = 1.0;

    int X(double c) const;
    int Y(double z) const;
    double C(int x) const;   // chainage under a screen column
    double Z(int y) const;   // elevation under a screen row
};
// s = min(width / chainage extent, height / elevation extent) x 1.2 x zoom.
double TowerPixelsPerMetre(int width, int height, double extentC, double extentZ, double zoom);

// The label step for a picture spanning metres: the grid times the first of 1, 2,
// 5, 10, 20, 50 that leaves at most TOWER_MAX_LABELS labels; 0 when none does.
double TowerLabelStep(double metres, double grid);
// How many grid lines at multiples of step fall in [from, to]; a count so large
// that the lines would fill the picture is not drawn (see the paint).
double TowerGridLineCount(double from, double to, double step);

// ---- Clearance ----------------------------------------------------------------------------

// Whether the cable samples (X is the chainage) touch the ground line: a sample
// below a ground segment it lies over, or, failing that, a ground point above a
// cable piece it lies under.
bool TowerCableTouchesGround(const std::vector<stGroundPoint>& ground, const std::vector<stSagPoint>& cable);
// Whether a ground point strictly between the post chainages rises above the
// chord from (cS, tS) to (cE, tE).
bool TowerChordTouchesGround(const std::vector<stGroundPoint>& ground, double cS, double tS, double cE, double tE);

// The lowest clearance of cable samples (plan X, Y and height) over the profile
// store's ground, starting from limit (the lower post): the ground under a
// sample is every segment-form entry that encloses its chainage, or in polyline
// form the entries around it (extrapolated at the ends). Samples outside every
// entry give nothing.
struct stTowerClearance {
    bool found = false;   // some sample came below limit
    bool below = false;   // some sample lies under the ground
    double clearance = 0.0;
    double X = 0.0, Y = 0.0, ground = 0.0;
};
stTowerClearance TowerLowestClearance(const std::vector<stSagPoint>& cable, double limit);
// The overlay's label of the lowest clearance ("LH=+3.25"); empty when the cable
// clears nothing found or touches the ground.
CString TowerClearanceLabel(const stTowerClearance& low);
// The overlay's sampling step for a plan span: 1 m, and 1 m per 100 m of span.
double TowerOverlayStep(double span);

// ---- Report -------------------------------------------------------------------------------

struct stTowerReport {
    double sX, sY, sZ, sTop;
    double eX, eY, eZ, eTop;
    double span;
    double coefficient, length;
    std::vector<stSagPoint> points;   // plan X, Y and elevation of each cable sample
};
// The clipboard text (CR LF line ends, CP932); the gradient as the window shows P (GradeText).
CString TowerReportText(const stTowerReport& r);
