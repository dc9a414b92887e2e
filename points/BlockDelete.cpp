/*
 * Checks the selected points for duplicates, optionally along a tilted axis, and turns the whole
 * point set about a centre with a way back. The axis is held as a 3x3 frame in (E, U, N)
 * components, where E is a point's Y, U its Z and N its X; the middle row of the frame is the axis
 * direction. The duplicate check turns only the selected points and puts them back before it
 * returns. RotatePointSet leaves the points turned until RestorePointSet runs. Points sit at
 * indices 1 to g_RndCount of g_RndPoints.
 */
#include "points/BlockDelete.h"

#include "app/DataStore.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "points/Matrix3.h"
#include "points/RegionRange.h"

#include <cmath>
#include <new>

stPointRotation g_PointRotation;
int32_t g_TunnelUnfolded = 0;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
// In radians, compared after the conversion from degrees.
constexpr double NO_TILT = 1e-9;
constexpr int16_t FLAG_DUPLICATE = 1;     // the mark of a rejected duplicate: invalid

const char* const TEXT_ROTATED = "回転状態です\n復元処理を行ってください。";
const char* const TEXT_UNFOLDED = "展開状態です\n復元処理を行ってください。";
const char* const TEXT_COUNT_CHANGED = "点数が変化しているので完全に復元できません";

void RotX(double a, double* m)
{
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    for (int k = 0; k < 9; ++k) m[k] = r[k];
}
void RotY(double a, double* m)
{
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    for (int k = 0; k < 9; ++k) m[k] = r[k];
}
void RotZ(double a, double* m)
{
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) m[k] = r[k];
}
// Right-handed rotation by a about the unit axis k.
void AxisAngle(const double* k, double a, double* m)
{
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    const double x = k[0], y = k[1], z = k[2];
    const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                         t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                         t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int i = 0; i < 9; ++i) m[i] = r[i];
}

// p' = c + m (p - c) on every point 1..n, in (E, U, N) components.
void TurnPoints(stRndPoint* pts, int32_t n, const double* m, const double* c)
{
#pragma omp parallel for schedule(static)
    // Each pass touches only its own point, so the loop can run in parallel.
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = pts[i];
        const double e = p.Y - c[1], u = p.Z - c[2], nn = p.X - c[0];
        p.Y = c[1] + m[0] * e + m[1] * u + m[2] * nn;
        p.Z = c[2] + m[3] * e + m[4] * u + m[5] * nn;
        p.X = c[0] + m[6] * e + m[7] * u + m[8] * nn;
    }
}

// X, Y, Z from xyz, in order, into the selected points 1..n.
void PutSelected(const std::vector<double>& xyz, int32_t n)
{
    // The selection must be the same as when xyz was gathered, since values are matched to points
    // by order alone.
    size_t k = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        if (!(p.state & RND_STATE_SELECTED)) continue;
        p.X = xyz[k];
        p.Y = xyz[k + 1];
        p.Z = xyz[k + 2];
        k += 3;
    }
}

}  // namespace

// ---- The axis frame ------------------------------------------------------------------

void BuildAxisFrame(double tiltDeg, double directionDeg, double* f)
{
    // The middle row comes out as (sin t sin d, cos t, sin t cos d) for tilt t and direction d:
    // tilt 0 points up, tilt 90 with direction 90 points east.
    double rx[9], ry[9];
    RotX(tiltDeg * DEG, rx);
    RotY(PI - directionDeg * DEG, ry);
    Multiply3x3(f, rx, ry);
}

void ReadAxisFrame(const double* f, double* tiltDeg, double* directionDeg)
{
    // Rounding can push the cosine just past 1, where acos would give NaN.
    const double u = std::fmax(-1.0, std::fmin(1.0, f[4]));
    *tiltDeg = std::acos(u) / DEG;
    double d = std::atan2(f[3], f[5]) / DEG;
    // atan2 gives -180 to 180; -90 becomes 270.
    if (d < 0) d += 360.0;
    // Near the vertical, up or down, the horizontal parts are almost zero and their angle is
    // noise, so the direction is fixed at 0.
    if (std::fabs(f[4]) >= AXIS_VERTICAL_COS) d = 0;
    *directionDeg = d;
}

void DragAxisPlan(double* f, int dx, int dy)
{
    // Multiplying on the right turns the frame about the fixed E axis for dy, then the N axis for
    // dx.
    double r[9];
    RotX(dy * AXIS_DRAG_RAD_PER_PIXEL, r);
    Multiply3x3(f, f, r);
    RotZ(dx * AXIS_DRAG_RAD_PER_PIXEL, r);
    Multiply3x3(f, f, r);
}

void DragAxis3D(double* f, const double* view, int dx, int dy, bool first, int* sign)
{
    // The view matrix must be a pure rotation, because its transpose serves as its inverse.
    double vt[9], g[9], r[9];
    Transpose3x3(view, vt);
    Multiply3x3(g, f, vt);
    // The side the axis faces in the view is read once, at the start of a drag. The caller keeps
    // sign between calls, so the horizontal drag does not reverse when the axis swings through the
    // view plane.
    if (first) *sign = g[5] > 0 ? -1 : 1;
    RotX(dy * AXIS_DRAG_RAD_PER_PIXEL, r);
    Multiply3x3(g, r, g);
    Multiply3x3(f, g, view);
    RotY(*sign * dx * AXIS_DRAG_RAD_PER_PIXEL, r);
    Multiply3x3(f, f, r);
}

void ToAxisFrame(double* xyz, int32_t count, const double* f, const double* c)
{
    // The minus signs on E and N cancel the half turn in BuildAxisFrame, so tilt 0 and direction 0
    // leave a point where it is. With tilt 90 and direction 0, a point 5 north of the centre ends
    // 5 above it.
    for (int32_t i = 0; i < count; ++i) {
        double* p = xyz + 3 * i;
        const double e = p[1] - c[1], u = p[2] - c[2], n = p[0] - c[0];
        const double ne = c[1] - (f[0] * e + f[1] * u + f[2] * n);
        const double nu = c[2] + (f[3] * e + f[4] * u + f[5] * n);
        const double nn = c[0] - (f[6] * e + f[7] * u + f[8] * n);
        p[0] = nn;
        p[1] = ne;
        p[2] = nu;
    }
}

// ---- The duplicate check -----------------------------------------------------------------

int32_t RunRegionDuplicateCheck(bool alongAxis, bool keepLowest, double judgeDistance, const double* frame,
                                const double* centre, const DuplicateMarker& markDuplicates)
{
    if (!g_RndPoints) return 0;
    const int32_t n = g_RndCount;
    int32_t selected = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        p.state &= static_cast<uint8_t>(~RND_STATE_BATCH);
        // Points already flagged or protected lose their selection and cannot be judged.
        if (p.flag1 != 0 || (p.state & RND_STATE_PROTECTED)) p.state &= static_cast<uint8_t>(~RND_STATE_SELECTED);
        if (p.state & RND_STATE_SELECTED) {
            ++selected;
        } else if (p.flag1 == 0) {
            // Valid points outside the selection are flagged for the duration of the check; the
            // batch bit remembers which ones to release.
            p.flag1 = FLAG_CHECK_EXCLUDED;
            p.state |= RND_STATE_BATCH;
        }
    }
    std::vector<double> saved;
    if (selected >= 2) {
        bool turned = false;
        if (alongAxis) {
            try {
                saved.reserve(static_cast<size_t>(selected) * 3);
            } catch (const std::bad_alloc&) {
                saved.clear();
            }
            // With the room reserved, the inserts below cannot reallocate.
            if (saved.capacity() >= static_cast<size_t>(selected) * 3) {
                for (int32_t i = 1; i <= n; ++i)
                    if (g_RndPoints[i].state & RND_STATE_SELECTED)
                        saved.insert(saved.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
                std::vector<double> turnedXyz = saved;
                ToAxisFrame(turnedXyz.data(), selected, frame, centre);
                PutSelected(turnedXyz, n);
                turned = true;
            }
        }
        if (!alongAxis || turned)
            markDuplicates(keepLowest, std::fmax(judgeDistance, JUDGE_DISTANCE_MIN), FLAG_DUPLICATE);
        // The saved values go back instead of a reverse turn, so no rounding stays in the
        // coordinates. The marker must leave the selection bits alone for this to match.
        if (turned) PutSelected(saved, n);
    }
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        p.state &= static_cast<uint8_t>(~RND_STATE_SELECTED);
        if (p.state & RND_STATE_BATCH) {
            // Only points whose flag was 0 got the batch bit, so 0 is their old value. The
            // selection is used up by the check.
            p.flag1 = 0;
            p.state &= static_cast<uint8_t>(~RND_STATE_BATCH);
        }
    }
    // This is the number of points compared, not of duplicates found.
    return selected >= 2 ? selected : 0;
}

// ---- Turning the point set -----------------------------------------------------------

bool RotatePointSet(stPointRotation& r, double tiltDeg, double directionDeg, const double* centre)
{
    // Any earlier backup is dropped here, so a turned set must be restored before it is turned
    // again.
    r.saved.clear();
    r.active = false;
    const int32_t n = g_RndCount;
    if (!g_RndPoints) return false;
    try {
        r.saved.resize(static_cast<size_t>(n) * 3);
    } catch (const std::bad_alloc&) {
        r.saved.clear();
        r.saved.shrink_to_fit();
        return false;
    }
    for (int32_t i = 1; i <= n; ++i) {
        // The backup is 0-based: point 3 is at 6 to 8.
        double* s = &r.saved[static_cast<size_t>(i - 1) * 3];
        s[0] = g_RndPoints[i].X;
        s[1] = g_RndPoints[i].Y;
        s[2] = g_RndPoints[i].Z;
    }
    r.savedCount = n;
    for (int k = 0; k < 3; ++k) r.centre[k] = centre[k];
    const double t = tiltDeg * DEG, d = directionDeg * DEG;
    if (std::fabs(t) > NO_TILT) {
        // Turning by the tilt about this horizontal line, square to the axis, brings the axis
        // upright.
        const double k[3] = {-std::cos(d), 0, std::sin(d)};
        AxisAngle(k, t, r.rotation);
    } else {
        // Without tilt the turn above would do nothing, so the direction is swung to north
        // instead: at 90, a point 1 east of the centre goes 1 north.
        RotY(-d, r.rotation);
    }
    TurnPoints(g_RndPoints, n, r.rotation, r.centre);
    r.active = true;
    return true;
}

bool RestorePointSet(stPointRotation& r)
{
    if (!r.active) return true;
    // The backup fits only while the count is unchanged; otherwise the points are turned back by
    // the transposed matrix, which can leave rounding, and the result is false.
    bool exact = g_RndPoints && g_RndCount == r.savedCount;
    if (exact) {
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            const double* s = &r.saved[static_cast<size_t>(i - 1) * 3];
            g_RndPoints[i].X = s[0];
            g_RndPoints[i].Y = s[1];
            g_RndPoints[i].Z = s[2];
        }
    } else if (g_RndPoints) {
        double back[9];
        Transpose3x3(r.rotation, back);
        TurnPoints(g_RndPoints, g_RndCount, back, r.centre);
    }
    r.saved.clear();
    r.saved.shrink_to_fit();
    // Cleared on the inexact path too, so a second call does nothing and returns true.
    r.active = false;
    return exact;
}

void RestorePointSetWithMessage()
{
    if (!RestorePointSet(g_PointRotation)) ReportMessage(TEXT_COUNT_CHANGED, MB_OK);
}

bool CheckDataRestored()
{
    // Rotation is tested first, so at most one message appears per call.
    if (g_PointRotation.active) {
        ReportMessage(TEXT_ROTATED, MB_OK);
        return false;
    }
    if (g_TunnelUnfolded) {
        ReportMessage(TEXT_UNFOLDED, MB_OK);
        return false;
    }
    return true;
}
