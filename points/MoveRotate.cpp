/*
 * Moves, turns and tilts the marked points in confirmed steps and takes the steps back. Axes are X
 * north, Y east and Z up, while the 3 x 3 matrices work in the order east, up, north.
 * MarkMovingSet marks the points; ConfirmMoveRotate applies the offsets and angles entered in
 * stMoveRotate and adds them to its totals. UndoMoveRotate reverses the last step,
 * CancelAllMoveRotate the totals. A change of the points ends in LeaveMovedPoints, whose print of
 * the data lets undo and cancel refuse once something else has changed them.
 */
#include "points/MoveRotate.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/UndoHistory.h"
#include "app/UnsavedParts.h"
#include "points/Matrix3.h"
#include "points/RegionRange.h"
#include "points/RndTextFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
// Totals below this count as zero, so rounding left by a step there and back does not pass for a
// confirmed step.
constexpr double STEP_EPS = 1e-5;
constexpr int MASK_SIDE = 4096;
constexpr double MASK_HALF = 2048.0;
// Data centred on the mask cover the pixels 1048 to 3048, which leaves about half the data size
// around them for moved points.
constexpr double MASK_SPAN = 2000.0;            // pixels the data size spans
constexpr uint8_t NEVER_MOVES = RND_STATE_PROTECTED | RND_STATE_PICK2;

bool InMovingSet(const stRndPoint& p)
{
    // A point is held back only when both bits of NEVER_MOVES are set; with just one of them it
    // still moves.
    return (p.state & RND_STATE_MOVE_MARK) && (p.state & NEVER_MOVES) != NEVER_MOVES;
}

// (p, z) = c + t ((p, z) - c) in (E, U, N) on point p at height z.
void TurnAbout(stRndPoint& p, double& z, const double* t, const double* c)
{
    // All three offsets are read before anything is written, because each result needs the old
    // values. The centre c is in the order X, Y, Z, so c[1] belongs to east and c[0] to north.
    const double e = p.Y - c[1], u = z - c[2], n = p.X - c[0];
    p.Y = c[1] + t[0] * e + t[1] * u + t[2] * n;
    z = c[2] + t[3] * e + t[4] * u + t[5] * n;
    p.X = c[0] + t[6] * e + t[7] * u + t[8] * n;
}

// Whether the notes of the points without a height hold: while the data are as
// the steps left them the notes of the earlier steps do, so that a kept-out
// point that a step brought to exactly 0 still has its height.
bool NotesHold(const stMoveRotate& s)
{
    return s.stepState != MOVE_STEP_NONE && DocumentDataPrint() == s.leftPrint &&
           s.noHeight.size() == static_cast<size_t>(g_RndCount) + 1 && s.turnHeight.size() == s.noHeight.size();
}

// Notes the points without a height before a step, each turning from the
// base's height.
void NoteNoHeight(stMoveRotate& s)
{
    if (NotesHold(s)) return;
    s.noHeight.assign(static_cast<size_t>(g_RndCount) + 1, 0);
    // Starting at the base's height gives such a point no height offset from the centre in its
    // first turn.
    s.turnHeight.assign(static_cast<size_t>(g_RndCount) + 1, s.base[2]);
    for (int32_t i = 1; i <= g_RndCount; ++i)
        s.noHeight[static_cast<size_t>(i)] = RndPointWithoutHeight(g_RndPoints[i]) ? 1 : 0;
}

// The height point i moves and turns with in a step: its Z, or for a point
// noted without a height the one the steps keep for it (its Z keeps its
// placeholder).
double& StepHeight(stMoveRotate& s, int32_t i)
{
    const size_t k = static_cast<size_t>(i);
    // Returns a reference, so a caller's change lands in the point or in the note. It must not be
    // kept beyond a call that refills or clears the notes.
    return k < s.noHeight.size() && s.noHeight[k] && k < s.turnHeight.size() ? s.turnHeight[k] : g_RndPoints[i].Z;
}

// A base on a point follows it; one without a height takes the height it
// turns with (the base's own until a step, then as the steps keep it).
void BaseFromIndex(stMoveRotate& s)
{
    if (s.baseIndex > 0 && s.baseIndex <= g_RndCount) {
        bool noHeight = false;
        // Without a base index, or with one beyond the points, the base is a free position and
        // stays as it is.
        s.base[2] = TurningHeight(s, s.baseIndex, &noHeight);
        s.base[0] = g_RndPoints[s.baseIndex].X;
        s.base[1] = g_RndPoints[s.baseIndex].Y;
    }
}

void AccumulateStep(stMoveRotate& s, const double* move, double cx, double cy, double r)
{
    // The first step's centre becomes a reference point that later steps carry along. Where it
    // started and where it stands give CancelAllMoveRotate the combined shift of all turns and
    // moves.
    if (s.stepState == MOVE_STEP_NONE) {
        s.refOrigin[0] = s.refMoved[0] = cx;
        s.refOrigin[1] = s.refMoved[1] = cy;
    }
    // The tilt is replaced, since the entered tilt is the whole attitude; moves and turns are
    // added up.
    s.totalTilt = s.tiltAngle;
    s.totalTiltDir = s.tiltDirection;
    for (int k = 0; k < 3; ++k) s.totalMove[k] += move[k];
    s.totalRot += r;
    // Keeps the total above -180 and up to 180: 170 and 20 make 190, which becomes -170. One
    // correction is enough while r stays within a full turn.
    if (s.totalRot <= -180.0) s.totalRot += 360.0;
    if (s.totalRot > 180.0) s.totalRot -= 360.0;
    const double th = -r * DEG, sn = std::sin(th), cs = std::cos(th);
    const double X = s.refMoved[0] - cx, Y = s.refMoved[1] - cy;
    // A positive r turns clockwise seen from above: with r = 90 about (0, 0), the reference point
    // (10, 0) goes to (0, 10), from north to east.
    s.refMoved[0] = Y * sn + X * cs + cx + move[0];
    s.refMoved[1] = -X * sn + Y * cs + cy + move[1];
    const bool moved = std::fabs(s.totalMove[0]) > STEP_EPS || std::fabs(s.totalMove[1]) > STEP_EPS ||
                       std::fabs(s.totalMove[2]) > STEP_EPS;
    const bool turned = std::fabs(s.totalRot) > STEP_EPS || std::fabs(s.lastTilt) > STEP_EPS;
    s.stepState = turned ? MOVE_STEP_TURNED : moved ? MOVE_STEP_MOVED : MOVE_STEP_NONE;
    // Clears what rounding left, as later code compares the totals with exactly 0.
    if (s.stepState == MOVE_STEP_NONE) {
        std::fill(s.totalMove, s.totalMove + 3, 0.0);
        s.totalRot = s.totalTilt = s.totalTiltDir = 0;
    }
}

// Points moved by a step: they differ from their file, and the step's print is
// what 戻す and 全取消 find the data as.
void LeaveMovedPoints(stMoveRotate& s)
{
    MarkModified(DATA_PART_POINTS);
    // The print has to be taken after the last change to the points, validity flags included;
    // otherwise the tool's own change would look like a foreign one.
    s.leftPrint = DocumentDataPrint();
    s.basePrint = s.leftPrint;
}

// Points i of `which` take flag1 `invalid` (0 valid, 1 invalid), and the tool
// remembers the invalid ones as its own.
void SetValidity(stMoveRotate& s, const std::vector<int32_t>& which, int16_t invalid)
{
    for (const int32_t i : which) {
        if (i < 1 || i > g_RndCount) continue;
        g_RndPoints[i].flag1 = invalid;
        // The list can be shorter than the point set, being empty until points are first
        // invalidated and after DropMoveRotateSteps.
        if (static_cast<size_t>(i) < s.invalidated.size()) s.invalidated[static_cast<size_t>(i)] = invalid ? 1 : 0;
    }
}

// Nothing confirmed: the totals and the last step are zero.
void ForgetSteps(stMoveRotate& s)
{
    // The invalidated list is left out on purpose of this reset: both callers deal with it
    // themselves.
    std::fill(s.totalMove, s.totalMove + 3, 0.0);
    std::fill(s.lastMove, s.lastMove + 3, 0.0);
    s.totalRot = s.totalTilt = s.totalTiltDir = s.lastRot = 0;
    s.stepState = MOVE_STEP_NONE;
    s.previewState = PREVIEW_NONE;
    s.lastInvalidated.clear();
    s.lastRevalidated.clear();
    s.noHeight.clear();
    s.turnHeight.clear();
}

// Whether 戻す and 全取消 may act: nothing confirmed and no point made invalid
// by the tool, or the data as the tool last left them.
bool DataAsLeft(const stMoveRotate& s)
{
    const bool held = s.stepState != MOVE_STEP_NONE ||
                      std::find(s.invalidated.begin(), s.invalidated.end(), 1) != s.invalidated.end();
    // With nothing held there is nothing to take back, so an outdated print does not matter.
    return !held || DocumentDataPrint() == s.leftPrint;
}

// The plan mask pixel of (X, Y); false outside the mask.
bool MaskPixel(double X, double Y, double c, double centreX, double centreY, int* px, int* py)
{
    // North is up: at 2 pixels per unit, a point 100 north of the centre falls on x 2048, y 1848.
    const double x = MASK_HALF + c * (Y - centreY), y = MASK_HALF - c * (X - centreX);
    // Written as a negated range so that NaN fails too, and tested before the casts, which are
    // undefined for values an int cannot hold.
    if (!(x >= 0 && x < MASK_SIDE && y >= 0 && y < MASK_SIDE)) return false;
    *px = static_cast<int>(x);
    *py = static_cast<int>(y);
    return true;
}

// Sets the mask pixels whose centres lie in the triangle (or on its edges).
void FillTriangle(std::vector<uint8_t>& mask, const double* x, const double* y)
{
    // The box around the triangle is cut to the mask; a triangle wholly outside gives an empty
    // range and sets nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
    const int x1 = std::min(MASK_SIDE - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    const int y1 = std::min(MASK_SIDE - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    auto edge = [&](int a, int b, double px, double py) {
        return (x[b] - x[a]) * (py - y[a]) - (y[b] - y[a]) * (px - x[a]);
    };
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            const double e0 = edge(0, 1, cx, cy), e1 = edge(1, 2, cx, cy), e2 = edge(2, 0, cx, cy);
            // Accepting all signs positive or all negative makes the order of the corners
            // irrelevant.
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                mask[static_cast<size_t>(py) * MASK_SIDE + static_cast<size_t>(px)] = 1;
        }
}

}  // namespace

void RelativeTurn(double fromRot, double fromTilt, double fromDir, double toRot, double toTilt, double toDir,
                  double* applied)
{
    // Points are turned by the transpose of a BuildTiltMatrix result. Going from attitude a to b
    // therefore takes b^T a, formed here as the transpose of a^T b; equal attitudes give the
    // identity up to rounding.
    double a[9], b[9], m[9];
    BuildTiltMatrix(fromRot, fromTilt, fromDir, a);
    BuildTiltMatrix(toRot, toTilt, toDir, b);
    Transpose3x3(a, a);
    Multiply3x3(m, a, b);
    Transpose3x3(m, applied);
}

// ---- Angles and matrices ---------------------------------------------------------

double ReduceAngle360(double deg)
{
    // Floor rounds down for negative angles too: -90 gives (-0.25 + 1) x 360 = 270.
    const double r = (deg / 360.0 - std::floor(deg / 360.0)) * 360.0;
    // A tiny negative angle can round up to exactly 360, which would leave the range.
    return r >= 360.0 ? 0.0 : r;
}

double ClampTilt(double deg) { return std::clamp(deg, -MOVE_TILT_LIMIT, MOVE_TILT_LIMIT); }

// The transpose of m, which RelativeTurn applies, first turns clockwise by a and then tilts by b
// about a horizontal axis. The side at azimuth c rises for a positive b: with a = 0, b = 10 and c
// = 0, a point 1 north of the centre goes up by sin 10 degrees, about 0.174.
void BuildTiltMatrix(double a, double b, double c, double* m)
{
    const double ra = -a * DEG, cs = std::cos(ra), sn = std::sin(ra);
    const double ry[9] = {cs, 0, sn, 0, 1, 0, -sn, 0, cs};
    const double kx = -std::cos(c * DEG), kz = std::sin(c * DEG);
    const double t = -b * DEG, ct = std::cos(t), st = std::sin(t), v = 1 - ct;
    // Rotation about the unit axis (kx, 0, kz).
    const double aa[9] = {v * kx * kx + ct, -st * kz,  v * kx * kz,
                          st * kz,          ct,        -st * kx,
                          v * kx * kz,      st * kx,   v * kz * kz + ct};
    Multiply3x3(m, ry, aa);
}

// ---- Steps ----------------------------------------------------------------------

double TurningHeight(const stMoveRotate& s, int32_t i, bool* noHeight)
{
    const stRndPoint& p = g_RndPoints[i];
    const size_t k = static_cast<size_t>(i);
    // During confirmed steps this takes a print of the whole document on each call, so it suits
    // single points rather than a loop over all.
    const bool held = NotesHold(s);
    *noHeight = held ? s.noHeight[k] != 0 : RndPointWithoutHeight(p);
    if (!*noHeight) return p.Z;
    return held ? s.turnHeight[k] : s.base[2];
}

void MarkMovingSet(stMoveRotate& s)
{
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        stRndPoint& p = g_RndPoints[i];
        // Marks are only added here; UndoMoveRotate removes them once no step is left.
        if ((p.state & NEVER_MOVES) != NEVER_MOVES) p.state |= RND_STATE_MOVE_MARK;
    }
    s.previewState = PREVIEW_DRAWN;
}

void ConfirmMoveRotate(stMoveRotate& s, double centreX, double centreY)
{
    double t[9];
    // The turn is relative while the tilt is absolute: with 30 degrees confirmed and 15 entered,
    // the points go from attitude 30 to 45 and from the old tilt to the entered one.
    RelativeTurn(s.totalRot, s.totalTilt, s.totalTiltDir, s.totalRot + s.rotAngle, s.tiltAngle, s.tiltDirection, t);
    // AccumulateStep reads lastTilt to decide whether the data count as turned, so it is set
    // first.
    s.lastTilt = s.tiltAngle;
    const bool any = s.moveOffset[0] != 0 || s.moveOffset[1] != 0 || s.moveOffset[2] != 0 || s.rotAngle != 0 ||
                     s.tiltAngle != 0;
    if (any) {
        s.lastInvalidated.clear();
        s.lastRevalidated.clear();
        const bool turn = s.rotAngle != 0 || s.tiltAngle != 0;
        // Must run before the first point changes, since NotesHold compares the present data with
        // the print of the previous step.
        NoteNoHeight(s);
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            stRndPoint& p = g_RndPoints[i];
            if (!InMovingSet(p)) continue;
            double& z = StepHeight(s, i);
            // Turn first, then move; UndoMoveRotate relies on this order and reverses it.
            if (turn) TurnAbout(p, z, t, s.base);
            p.X += s.moveOffset[0];
            p.Y += s.moveOffset[1];
            z += s.moveOffset[2];
        }
        AccumulateStep(s, s.moveOffset, s.base[0], s.base[1], s.rotAngle);
        std::copy(s.moveOffset, s.moveOffset + 3, s.lastMove);
        s.lastRot = s.rotAngle;
        std::copy(s.base, s.base + 3, s.lastCentre);
        if (s.previewState != PREVIEW_NONE) {
            s.previewState = PREVIEW_CONFIRMED;
            // Runs on the new positions, and before LeaveMovedPoints so that the print covers the
            // changed flags.
            InvalidatePointsUnderMarkedTin(s, centreX, centreY);
        }
        // The base moves on only now, because the totals and lastCentre need the centre the points
        // were turned about.
        s.base[0] += s.moveOffset[0];
        s.base[1] += s.moveOffset[1];
        LeaveMovedPoints(s);
    }
    // Needs the print just taken: without it the notes would not hold, and a base point without a
    // height would lose the height kept for it.
    BaseFromIndex(s);
    std::fill(s.moveOffset, s.moveOffset + 3, 0.0);
    s.rotAngle = 0;
}

bool UndoMoveRotate(stMoveRotate& s)
{
    if (!DataAsLeft(s)) return false;
    // 2 means a turn or tilt to reverse, 1 a plain move, 0 no last step, in which case the points
    // stay put.
    const int kind = (s.lastRot != 0 || s.totalTilt != 0) ? 2 : (s.lastMove[0] != 0 || s.lastMove[1] != 0 ||
                                                                 s.lastMove[2] != 0) ? 1 : 0;
    if (s.totalTilt == 0) s.tiltAngle = 0;
    double t[9];
    // The target is the rotation before the last step, with no tilt.
    RelativeTurn(s.totalRot, s.totalTilt, s.totalTiltDir, s.totalRot - s.lastRot, 0, 0, t);
    if (kind != 0) {
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            stRndPoint& p = g_RndPoints[i];
            if (!InMovingSet(p)) continue;
            double& z = StepHeight(s, i);
            // The shift comes off first, which puts the points back around lastCentre, the centre
            // they were turned about.
            p.X -= s.lastMove[0];
            p.Y -= s.lastMove[1];
            z -= s.lastMove[2];
            if (kind == 2) TurnAbout(p, z, t, s.lastCentre);
        }
        const double back[3] = {-s.lastMove[0], -s.lastMove[1], -s.lastMove[2]}, none[3] = {0, 0, 0};
        // AccumulateStep turns before it moves, so the reverse order takes two calls: the move
        // back alone, then the turn back alone.
        AccumulateStep(s, back, s.lastCentre[0], s.lastCentre[1], 0);
        AccumulateStep(s, none, s.lastCentre[0], s.lastCentre[1], -s.lastRot);
        // AccumulateStep has copied the entered tilt into the totals, although the points no
        // longer have one.
        s.totalTilt = s.totalTiltDir = 0;
        SetValidity(s, s.lastInvalidated, 0);
        SetValidity(s, s.lastRevalidated, 1);
        LeaveMovedPoints(s);
    }
    s.lastInvalidated.clear();
    s.lastRevalidated.clear();
    if (s.stepState == MOVE_STEP_NONE) {
        for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_MOVE_MARK);
        s.previewState = PREVIEW_NONE;
    }
    s.base[0] -= s.lastMove[0];
    s.base[1] -= s.lastMove[1];
    BaseFromIndex(s);
    // The undone step returns to the input values, ready to be altered and confirmed again. Only
    // then is lastMove cleared, so a second undo finds nothing more to reverse.
    std::copy(s.lastMove, s.lastMove + 3, s.moveOffset);
    s.rotAngle = s.lastRot;
    std::fill(s.lastMove, s.lastMove + 3, 0.0);
    s.lastRot = 0;
    return true;
}

bool CancelAllMoveRotate(stMoveRotate& s)
{
    if (!DataAsLeft(s)) return false;
    // The tilt goes first, because the formula below only reverses a turn in plan and a shift.
    if (s.totalTilt != 0) UndoMoveRotate(s);
    s.tiltAngle = s.lastTilt = 0;
    const bool any = s.totalMove[0] != 0 || s.totalMove[1] != 0 || s.totalMove[2] != 0 || s.totalRot != 0;
    if (any) {
        const double th = s.totalRot * DEG, sn = std::sin(th), cs = std::cos(th);
        // What remains between the reference point turned back and its start is the shift. Moved
        // from (0, 0) to (5, 0) without a turn, offX is 5 and each X loses 5.
        const double offX = s.refMoved[1] * sn + s.refMoved[0] * cs - s.refOrigin[0];
        const double offY = -s.refMoved[0] * sn + s.refMoved[1] * cs - s.refOrigin[1];
        auto back = [&](double& X, double& Y) {
            // Copies are needed, since X is overwritten before Y is worked out.
            const double x = X, y = Y;
            X = y * sn + x * cs - offX;
            Y = -x * sn + y * cs - offY;
        };
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            stRndPoint& p = g_RndPoints[i];
            if (!InMovingSet(p)) continue;
            back(p.X, p.Y);
            StepHeight(s, i) -= s.totalMove[2];
        }
        back(s.base[0], s.base[1]);
    }
    std::vector<int32_t> mine;
    for (size_t i = 1; i < s.invalidated.size(); ++i)
        if (s.invalidated[i]) mine.push_back(static_cast<int32_t>(i));
    // Restores only flags the tool set itself; points that were invalid beforehand are not in the
    // list.
    SetValidity(s, mine, 0);
    if (any || !mine.empty()) LeaveMovedPoints(s);
    BaseFromIndex(s);
    std::fill(s.moveOffset, s.moveOffset + 3, 0.0);
    s.rotAngle = 0;
    // Comes last, as BaseFromIndex still reads the noted heights that this clears.
    ForgetSteps(s);
    return true;
}

bool ForgetChangedBase(stMoveRotate& s)
{
    // After a change from elsewhere the number may name another point. The base lets go of it but
    // keeps its coordinates.
    if (s.baseIndex <= 0 || DocumentDataPrint() == s.basePrint) return false;
    s.baseIndex = 0;
    return true;
}

void DropMoveRotateSteps(stMoveRotate& s)
{
    ForgetSteps(s);
    s.tiltAngle = s.lastTilt = 0;
    s.invalidated.clear();   // its numbers may name other points now
}

// ---- Invalidation and saving ---------------------------------------------------------

void InvalidatePointsUnderMarkedTin(stMoveRotate& s, double centreX, double centreY)
{
    const int32_t n = g_RndCount;
    int32_t outside = 0;
    for (int32_t i = 1; i <= n && outside < 3; ++i)
        if (!InMovingSet(g_RndPoints[i])) ++outside;
    // With fewer than three points outside the moving set nothing is invalidated. The second test
    // also keeps a zero size out of the division below.
    if (outside < 3 || !(g_DataSize > 0)) return;
    std::vector<uint8_t> mask;
    try {
        mask.assign(static_cast<size_t>(MASK_SIDE) * MASK_SIDE, 0);
    } catch (const std::bad_alloc&) {
        // The mask takes 16 MB. When that cannot be had, the flags stay as they are and the step
        // itself still stands.
        return;
    }
    const double c = MASK_SPAN / g_DataSize;
    auto valid = [n](int32_t v) { return v >= 1 && v <= n; };
    for (int32_t i = 1; g_TriLines && i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        // Only lines with a negative start give a triangle here, the point being -start; a start
        // of 0 gets past this test but fails valid().
        if (l.start > 0) continue;
        const int32_t k[3] = {-l.start, TriPoint(l.end), TriPoint(l.right)};
        if (!valid(k[0]) || !valid(k[1]) || !valid(k[2])) continue;
        double x[3], y[3];
        for (int j = 0; j < 3; ++j) {
            const stRndPoint& p = g_RndPoints[k[j]];
            // Same mapping as MaskPixel, but corners may lie outside the mask because FillTriangle
            // cuts the triangle to it.
            x[j] = MASK_HALF + c * (p.Y - centreY);
            y[j] = MASK_HALF - c * (p.X - centreX);
        }
        FillTriangle(mask, x, y);
    }
    // Growing the list keeps earlier marks and gives new points 0.
    s.invalidated.resize(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        uint8_t& mine = s.invalidated[static_cast<size_t>(i)];
        if (InMovingSet(p)) {
            // A point the tool had invalidated and that now moves becomes valid again, and is
            // noted so that undo can invalidate it once more.
            if (mine) {
                p.flag1 = 0;
                s.lastRevalidated.push_back(i);
            }
            mine = 0;
            continue;
        }
        int px, py;
        // Points already invalid are passed over, so cancelling does not make them valid.
        // MaskPixel has to succeed before px and py may index the mask.
        if (p.flag1 == 0 && MaskPixel(p.X, p.Y, c, centreX, centreY, &px, &py) &&
            mask[static_cast<size_t>(py) * MASK_SIDE + static_cast<size_t>(px)]) {
            p.flag1 = 1;
            mine = 1;
            s.lastInvalidated.push_back(i);
        }
    }
}

int SaveMoveRotatePoints(const stMoveRotate& s, const char* path)
{
    std::vector<uint8_t> take;
    // A selection is built only once a previewed step is confirmed; otherwise take goes on empty.
    // Its entry 0 is unused, as points count from 1.
    if (s.previewState == PREVIEW_CONFIRMED) {
        take.assign(static_cast<size_t>(g_RndCount) + 1, 0);
        for (int32_t i = 1; i <= g_RndCount; ++i) take[static_cast<size_t>(i)] = InMovingSet(g_RndPoints[i]) ? 1 : 0;
    }
    return WriteRndTextFile(path, take);
}
