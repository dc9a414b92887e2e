/*
 * Tests points against a sphere, a cone or a cone swept along a segment, sets the selection bits
 * on those inside, and picks one point from screen positions. The marking functions walk a 1-based
 * point array, filter through RegionSelectable and write through MarkRegionPoint, while the cone
 * variants share InCone. RegionConeTerms turns the editor's angle and radius into the e and t that
 * InCone takes. Marking only adds bits, so an earlier selection stays unless the caller clears it.
 */
#include "points/RegionSelect.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint8_t SKIP_BITS = RND_STATE_OUTLINE | RND_STATE_OUT_OF_RANGE;
constexpr double PI = 3.14159265358979323846;
constexpr double ON_AXIS_R2 = 1e-8;

// The cone test on a difference d = P - c (world X, Y, Z).
inline bool InCone(double dX, double dY, double dZ, const double* a, double e, double t, bool lowest, double offset)
{
    double b = ApplyRow(a, dX, dY, dZ);
    // b is still measured from c here; e is added afterwards, so the lowest-point cut does not
    // move with the apex.
    if (lowest && b - offset < 0) return false;
    b += e;
    if (b < CONE_MIN_AXIAL) return false;
    // d + e a in world axes (a's components are east, up, north).
    const double wX = dX + e * a[2], wY = dY + e * a[0], wZ = dZ + e * a[1];
    // Pythagoras gives the squared distance from the axis, which needs a to be a unit row. Upright
    // axis, e = 0, t = 1: d = (3, 0, 5) gives b = 5, r2 = 34 - 25 = 9 and 3 / 5 < 1, so the point
    // is in.
    const double r2 = wX * wX + wY * wY + wZ * wZ - b * b;
    return std::sqrt(std::max(r2, 0.0)) / b < t || std::fabs(r2) < ON_AXIS_R2;
}

}  // namespace

bool RegionSelectable(const stRndPoint& p) { return (p.state & SKIP_BITS) == 0; }

void MarkRegionPoint(stRndPoint& p) { p.state |= RND_STATE_SELECT_BITS; }

// e times t equals the radius, so with the sphere on, the cone is as wide as the sphere at the
// picked point: 45 degrees and radius 2 give t = 1 and e = 2.
void RegionConeTerms(const stRegionShape& s, double* e, double* t)
{
    *t = std::tan(s.coneAngle * PI / 180.0);
    *e = s.sphere ? s.radius / *t : 0.0;
}

int32_t MarkPointsInShapeCone(stRegionShape& s, const double* c)
{
    double e, t;
    RegionConeTerms(s, &e, &t);
    return MarkPointsInCone(g_RndPoints, RegionPlayCount(), c, s.frame + 3, e, t, s.lowest != 0, s.lowestOffset);
}

// ---- Shapes ------------------------------------------------------------------------

bool ConeContains(const double* p, const double* c, const double* axis, double e, double t, bool lowest,
                  double offset)
{
    return InCone(p[0] - c[0], p[1] - c[1], p[2] - c[2], axis, e, t, lowest, offset);
}

int32_t MarkPointsInSphere(stRndPoint* points, int32_t n, const double* c, double radius)
{
    const double r2 = radius * radius;
    // Each pass writes only its own point and the count is a reduction, so the loop can be split
    // among threads.
    int32_t count = 0;
#pragma omp parallel for reduction(+ : count) schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = points[i];
        if (!RegionSelectable(p)) continue;
        const double dX = p.X - c[0], dY = p.Y - c[1], dZ = p.Z - c[2];
        if (dX * dX + dY * dY + dZ * dZ <= r2) {
            MarkRegionPoint(p);
            ++count;
        }
    }
    return count;
}

int32_t MarkPointsInCone(stRndPoint* points, int32_t n, const double* c, const double* axis, double e, double t,
                         bool lowest, double offset)
{
    const double a[3] = {axis[0], axis[1], axis[2]};
    const double cX = c[0], cY = c[1], cZ = c[2];
    int32_t count = 0;
#pragma omp parallel for reduction(+ : count) schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = points[i];
        if (RegionSelectable(p) && InCone(p.X - cX, p.Y - cY, p.Z - cZ, a, e, t, lowest, offset)) {
            MarkRegionPoint(p);
            ++count;
        }
    }
    return count;
}

int32_t MarkPointsInSweptCone(stRndPoint* points, int32_t n, const double* c, const double* axis, double e,
                              double t, bool lowest, double offset, const double* u, double len)
{
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = points[i];
        if (!RegionSelectable(p)) continue;
        const double dX = p.X - c[0], dY = p.Y - c[1], dZ = p.Z - c[2];
        bool in = InCone(dX, dY, dZ, axis, e, t, lowest, offset);
        const double s = u[0] * dX + u[1] * dY + u[2] * dZ;
        // With u = (1, 0, 0), len = 10 and an upright cone of t = 1 and e = 0, d = (6, 0, 2) fails
        // at c (6 / 2 = 3), but moved back by s = 6 it lies on the axis and passes.
        if (!in && s > 0 && s < len) in = InCone(dX - s * u[0], dY - s * u[1], dZ - s * u[2], axis, e, t, lowest, offset);
        if (in) {
            MarkRegionPoint(p);
            ++count;
        }
    }
    return count;
}

// ---- Picking on the screen ---------------------------------------------------------

int32_t ChooseScreenPoint(const stScreenProbe* probes, int32_t n, int x, int y, int radius)
{
    int32_t taken = 0;
    double takenKey = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const stScreenProbe& q = probes[i];
        if (!q.visible) continue;
        const int m = std::abs(q.sx - x) + std::abs(q.sy - y);
        if (m > radius) continue;
        if (m > REGION_NEAR_PIXELS || taken == 0 || q.key <= takenKey) {
            taken = i;
            takenKey = q.key;
            // After points at distances 30 and 12 the radius is 12, so one at 15 is skipped; after
            // one at 1 it is 4.
            radius = std::max(m, REGION_NEAR_PIXELS);   // the near ones still compete by key
        }
    }
    return taken;
}

int32_t RegionPlayCount()
{
    // A count of 0 keeps the marking loops from touching a null array.
    if (!g_RndPoints) return 0;
    return (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) ? g_VisiblePointCount : g_RndCount;
}
