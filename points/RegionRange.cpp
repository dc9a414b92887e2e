/*
 * Decides which points lie in the processing range and records the answer in one state bit per
 * point. ApplyProcessingRange resolves the shared range globals into plain coordinates, and
 * ApplyRangeMask tests the points against them, using the axes from MakeBandFrame for a band. The
 * plane's slope comes back the same way into g_RangeSlope, which FormatRangeSlope can turn into
 * text. The bits describe the range as of the last run, so ApplyProcessingRange has to run again
 * after the globals or the points change.
 */
#include "points/RegionRange.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "points/VisiblePoints.h"

#include <cmath>
#include <cstdio>
#include <limits>

int32_t g_RangePointA = 0;
int32_t g_RangePointB = 0;
int32_t g_RangePointC = 0;
double g_RangePosA[3] = {0, 0, 0};
double g_RangePosB[3] = {0, 0, 0};
double g_RangeHorzDist = 0;
double g_RangeVertDist = 0;
double g_RangeSlope = 0;
int32_t g_RangeState = 0;
int32_t g_RangeSide = 0;
uint32_t g_RangeVertMode = 0;
int32_t g_RangeActive = 0;
double g_RangeCircleRadius = 2.0;
// In circle mode this keeps the range alive with point A at 0; the centre is then read from
// g_RangePosA.
uint8_t g_RangeCentreHeld = 0;
double g_RangeCentrePos[3] = {0, 0, 0};
int32_t g_RangeCircleMode = 0;
int32_t g_RangeBandMode = 0;

namespace {

constexpr double BAND_MIN_LENGTH2 = 1e-8;    // squared length below which A-B gives no direction
// The one figure acts at two sizes: H must exceed 1e-4, but |V| only 1e-8.
constexpr double TEST_EPS2 = 1e-8;           // H^2 or |V| below this: no such test
constexpr double TILT_MIN_RUN2 = 1e-12;      // C on the line A-B: no tilt

struct Vec3 {
    double x, y, z;
};
inline Vec3 Sub(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The band's frame: u along A -> B (unit), n across it (towards C when C
// tilts the plane), b the plane's up direction; L the band's length.
struct BandFrame {
    Vec3 u{0, 0, 0}, n{0, 0, 0}, b{0, 0, 1};
    double length = 0;
    double slope = 0;
};

// Needs A and B apart, because it divides by their distance; ApplyRangeMask checks this first.
BandFrame MakeBandFrame(const stRangeSpec& s)
{
    BandFrame f;
    f.u = Sub(s.pb, s.pa);
    f.length = std::sqrt(Dot(f.u, f.u));
    f.u = {f.u.x / f.length, f.u.y / f.length, f.u.z / f.length};
    f.n = {-f.u.y, f.u.x, 0};
    if (s.hasC) {
        const Vec3 w = Sub(s.pc, s.pa);
        const double along = Dot(w, f.u);
        // Taking out the part along A-B leaves the offset of C square to the line, so moving C
        // parallel to the line changes nothing.
        const Vec3 wp{w.x - along * f.u.x, w.y - along * f.u.y, w.z - along * f.u.z};
        const double h = wp.x * wp.x + wp.y * wp.y;
        const double r = std::sqrt(h + wp.z * wp.z);
        if (h > TILT_MIN_RUN2) {
            f.n = {wp.x / r, wp.y / r, wp.z / r};
            f.slope = wp.z / std::sqrt(h);
            // Positive means rising to the left of A -> B. With a level line running north and C 2
            // m east and 0.1 m higher, the slope is -0.05, which FormatRangeSlope shows as +5.00%.
            if ((wp.y * f.u.x - wp.x * f.u.y) / r > 0) f.slope = -f.slope;
        }
        // C over the line or less than GRADE_MIN_RUN across from it: the plane
        // has no gradient to read (it stands upright, or is not tilted at all).
        if (!(std::sqrt(h) >= GRADE_MIN_RUN)) f.slope = std::numeric_limits<double>::quiet_NaN();
    }
    f.b = {f.u.y * f.n.z - f.u.z * f.n.y, f.u.z * f.n.x - f.u.x * f.n.z, f.u.x * f.n.y - f.u.y * f.n.x};
    // Turning both keeps b upward and n to the right of A -> B, which the side test relies on. For
    // a line running north with C to the west, n (0, -1, 0) and b (0, 0, -1) become (0, 1, 0) and
    // (0, 0, 1).
    if (f.b.z < 0) {
        f.b = {-f.b.x, -f.b.y, -f.b.z};
        f.n = {-f.n.x, -f.n.y, -f.n.z};
    }
    const double bl = std::sqrt(Dot(f.b, f.b));
    // Unit length makes the product with b a distance from the plane; a b of zero length is left
    // alone.
    if (bl > 1e-12) f.b = {f.b.x / bl, f.b.y / bl, f.b.z / bl};
    return f;
}

// True when p (height over or across the reference plane) fails the vertical limit.
inline bool OutsideVertically(double p, double v, uint32_t mode)
{
    switch (mode) {
    // With V = -2 a point at p = 1.5 is outside and one at p = 3 stays.
    case 0: return v >= 0 ? std::fabs(p) > v : std::fabs(p) <= -v;
    // The one-sided modes compare with the sign: V = -2 here drops p = -3 and keeps p = -1.
    case RANGE_AT_OR_ABOVE: return v > p;
    case RANGE_AT_OR_BELOW: return p > v;
    default: return false;
    }
}

void PointPosition(int32_t i, double* out)
{
    out[0] = g_RndPoints[i].X;
    out[1] = g_RndPoints[i].Y;
    out[2] = g_RndPoints[i].Z;
}

}  // namespace

// ---- The mask ----------------------------------------------------------------

double ApplyRangeMask(stRndPoint* points, int32_t n, const stRangeSpec& spec)
{
    const Vec3 ab = Sub(spec.pb, spec.pa);
    // Coinciding ends give no direction, so such a band takes the circle path and never reaches
    // MakeBandFrame.
    const bool band = spec.band && Dot(ab, ab) > BAND_MIN_LENGTH2;
    const BandFrame f = band ? MakeBandFrame(spec) : BandFrame{};
    const double h2 = spec.horz * spec.horz;
    const bool horzTest = h2 > TEST_EPS2;
    // V = 0 means no limit in mode 0, but a real limit at the plane itself in the one-sided modes.
    const bool vertTest = std::fabs(spec.vert) > TEST_EPS2 || spec.vertMode != 0;
    const bool sideTest = band && spec.side != 0;
    // Points away from the side to keep, so a positive product puts a point outside; points on the
    // line itself stay.
    const Vec3 side = spec.side == RANGE_RIGHT_SIDE ? Vec3{-f.n.x, -f.n.y, -f.n.z} : f.n;
    const double ax = spec.pa[0], ay = spec.pa[1], az = spec.pa[2];
    const uint8_t keep = static_cast<uint8_t>(~RND_STATE_OUT_OF_RANGE);

#pragma omp parallel for schedule(static)
    // The iterations run in parallel, so each may write only its own record; everything declared
    // above the loop is read only.
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& pt = points[i];
        Vec3 d{pt.X - ax, pt.Y - ay, pt.Z - az};
        bool out;
        double p;
        if (band) {
            const double t = Dot(d, f.u);
            out = t <= 0 || t >= f.length;
            // What remains is the offset square to the line. For A (0, 0, 0), B (10, 0, 0) and H =
            // 2, point (4, 1.5, 0) has 2.25 against 4 and stays, while (4, 3, 0) has 9 and is out.
            d = {d.x - t * f.u.x, d.y - t * f.u.y, d.z - t * f.u.z};
            if (sideTest && Dot(d, side) > 0) out = true;
            if (horzTest) {
                const double across = Dot(d, f.n);
                if (across * across > h2) out = true;
            }
            p = Dot(d, f.b);
        } else {
            out = horzTest && d.x * d.x + d.y * d.y > h2;
            p = d.z;
        }
        if (vertTest && OutsideVertically(p, spec.vert, spec.vertMode)) out = true;
        pt.state = out ? static_cast<uint8_t>(pt.state | RND_STATE_OUT_OF_RANGE) : static_cast<uint8_t>(pt.state & keep);
    }
    return band ? f.slope : 0.0;
}

// ---- On the document's points ------------------------------------------------------

void ApplyProcessingRange()
{
    // B and C mean nothing without the points before them, so losing one drops those that follow.
    if (g_RangePointA > g_RndCount) g_RangePointA = g_RangePointB = g_RangePointC = 0;
    if (g_RangePointB > g_RndCount) g_RangePointB = g_RangePointC = 0;
    if (g_RangePointC > g_RndCount) g_RangePointC = 0;
    g_RangeSlope = 0;
    if (!g_RndValid || !g_RndPoints) return;

    // Up to the end mark: the shown points while protected ones are hidden.
    const int32_t n = g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount ? g_VisiblePointCount : g_RndCount;
    const bool heldCentre = g_RangeCircleMode && g_RangeCentreHeld;
    if (g_RangePointA == 0 && !heldCentre) {
        for (int32_t i = 1; i <= n; ++i)
            g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_OUT_OF_RANGE);
        return;
    }
    stRangeSpec s;
    if (g_RangePointA > 0) PointPosition(g_RangePointA, s.pa);
    else for (int k = 0; k < 3; ++k) s.pa[k] = g_RangePosA[k];
    // Not a test for above 0, because RANGE_POS_ONLY also makes a band, with its end taken from
    // g_RangePosB.
    if (g_RangePointB != 0) {
        s.band = true;
        if (g_RangePointB > 0) PointPosition(g_RangePointB, s.pb);
        else for (int k = 0; k < 3; ++k) s.pb[k] = g_RangePosB[k];
        if (g_RangePointC > 0) {
            s.hasC = true;
            PointPosition(g_RangePointC, s.pc);
        }
    }
    s.horz = g_RangeHorzDist;
    s.vert = g_RangeVertDist;
    s.vertMode = g_RangeVertMode;
    s.side = g_RangeSide;
    g_RangeSlope = ApplyRangeMask(g_RndPoints, n, s);
}

void FormatRangeSlope(char* out, int size, double slope)
{
    // Catches the NaN that stands for a plane without a gradient.
    if (!std::isfinite(slope)) {
        std::snprintf(out, static_cast<size_t>(size), "---");
        return;
    }
    // A slope of 0.00003 gives -0.003, which would otherwise print as -0.00%.
    std::snprintf(out, static_cast<size_t>(size), "%+4.2f%%", NoNegativeZero(slope * -100.0, 2));
}
