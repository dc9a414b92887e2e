#pragma once
// Moving, turning and tilting the random points as a rigid body about a base
// point, in confirmed steps that can be taken back one at a time or all
// together, and the invalidation of the other points the moved TIN patch now
// covers. The moving set is the points carrying RND_STATE_MOVE_MARK; a point
// that is both protected and on the second pick chain never joins it.
//
// Angles are degrees; a turn is clockwise seen from above. Turning matrices
// work on (E, U, N) components: E easting (Y), U elevation (Z), N northing (X).

#include <cstdint>
#include <vector>

constexpr double MOVE_TILT_LIMIT = 180.0;
constexpr int32_t MOVE_STEP_NONE = 0;
constexpr int32_t MOVE_STEP_MOVED = 1;       // only moves confirmed
constexpr int32_t MOVE_STEP_TURNED = 3;      // a turn or a tilt confirmed
constexpr int32_t MOVE_BASE_FREE = -2;       // baseIndex of a base at a free position
constexpr int32_t PREVIEW_NONE = 0;
constexpr int32_t PREVIEW_DRAWN = 1;
constexpr int32_t PREVIEW_CONFIRMED = 2;     // a confirm ran after a preview

// An angle reduced into [0, 360).
double ReduceAngle360(double deg);
// A tilt kept within -180..180.
double ClampTilt(double deg);
// RotY(-a) x AxisAngle((-cos c, 0, sin c), -b): the orientation matrix of a
// turn a and a tilt b towards the direction c.
void BuildTiltMatrix(double a, double b, double c, double* m);
// transpose(B(from)) x B(to), transposed: what turns a point, (E, U, N)
// components, from the orientation (from) into (to).
void RelativeTurn(double fromRot, double fromTilt, double fromDir, double toRot, double toTilt, double toDir,
                  double* applied);

// The state of the tool.
struct stMoveRotate {
    double moveOffset[3] = {0, 0, 0};
    double rotAngle = 0;
    double tiltDirection = 0;
    double tiltAngle = 0;
    double lastMove[3] = {0, 0, 0};
    double lastRot = 0, lastTilt = 0;
    double lastCentre[3] = {0, 0, 0};
    double totalMove[3] = {0, 0, 0};
    double totalRot = 0, totalTilt = 0, totalTiltDir = 0;
    double refOrigin[2] = {0, 0}, refMoved[2] = {0, 0};
    int32_t stepState = MOVE_STEP_NONE;
    double base[3] = {0, 0, 0};
    int32_t baseIndex = 0;
    int32_t previewState = PREVIEW_NONE;
    // Points this tool made invalid (1 per point, index 0 unused); a confirm
    // makes only these valid again when they are in the moving set.
    std::vector<uint8_t> invalidated;
    // The points whose validity the last confirm changed: made invalid under
    // the moved patch, or made valid again in the moving set; 戻す turns them back.
    std::vector<int32_t> lastInvalidated, lastRevalidated;
    // Points without a height as the steps found them (1 per point, index 0
    // unused): they keep their Z placeholder through every step, 戻す and 全取消.
    std::vector<uint8_t> noHeight;
    // The height each of them moves and turns with in the steps (as noHeight):
    // it starts at the base's height, so that a tilt moves such a point in plan
    // as one standing there, and follows every step, so that 戻す and 全取消
    // take a tilt back exactly.
    std::vector<double> turnHeight;
    // DocumentDataPrint as the last step (確定, 戻す, 全取消) left the data: the
    // confirmed steps are taken back on the moving set's records only while the
    // data are so.
    uint64_t leftPrint = 0;
    // DocumentDataPrint as the base point was registered or the tool last moved
    // it: a base registered on a point follows that record only while the data are so.
    uint64_t basePrint = 0;
};

// The height point i turns with in the next step (its Z, or for a point
// without a height the one the steps keep for it), and *noHeight whether it
// has none of its own (its Z then stays).
double TurningHeight(const stMoveRotate& s, int32_t i, bool* noHeight);
// The moving set for a preview: every point but the protected ones on the
// second pick chain gets RND_STATE_MOVE_MARK; previewState becomes drawn.
void MarkMovingSet(stMoveRotate& s);
// Applies the pending move, turn and tilt to the moving set (確定).
// (centreX, centreY): the plan centre of the data (g_DataCenterX,
// g_DataCenterY), about which the invalidation mask is laid. A step that moves
// points marks them unsaved, as 戻す and 全取消 do.
void ConfirmMoveRotate(stMoveRotate& s, double centreX, double centreY);
// Takes back the last confirmed step, the validity it changed included; it
// becomes pending again (戻す). False,
// nothing changed, when a step is confirmed and other commands changed the data
// since the tool last left them (points edited, removed or read over them).
bool UndoMoveRotate(stMoveRotate& s);
// Takes back every confirmed step (全取消), the points the tool made invalid
// valid again; false as UndoMoveRotate.
bool CancelAllMoveRotate(stMoveRotate& s);
// Forgets the confirmed steps without moving a point (after a refused 戻す or
// 全取消): the moving points stay where they are, nothing is left to take back.
void DropMoveRotateSteps(stMoveRotate& s);
// A base registered on a point whose data changed since (other commands may have
// deleted, renumbered or replaced the points) names a record by number that may
// be another point: the registration goes (baseIndex 0) and true is returned.
bool ForgetChangedBase(stMoveRotate& s);
// With at least 3 points outside the moving set: the triangles of the marked
// TIN lines (start 0 or negative) are filled into a 4096 x 4096 plan mask; the
// moving points the tool had invalidated become valid, and every other valid
// point under the mask becomes invalid (and is remembered as such). The mask
// spans the data size (g_DataSize) about (centreX, centreY).
void InvalidatePointsUnderMarkedTin(stMoveRotate& s, double centreX, double centreY);
// The points to save: the moving set after a confirm that followed a preview,
// else every point. Returns what WriteRndTextFile returns.
int SaveMoveRotatePoints(const stMoveRotate& s, const char* path);
