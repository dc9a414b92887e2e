// Curves of the background drawing as chords.

#include "dxf/DxfGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
// Finest step of an arc or circle, in degrees: at most 36,000 chords a turn,
// however large the radius against the chord length asked for.
constexpr double STEP_MIN_DEGREES = 0.01;

// An angle in degrees within [0, 360); one that is not finite is 0.
double TurnAngle(double a)
{
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

double ArcStepDegrees(double r, double spanDeg, const stDxfArcOptions& opt, double automaticCap)
{
    if (opt.arcDivision == 1 && r > 0 && opt.arcLength > 0) {
        const double step = 360.0 / (2 * PI * r / opt.arcLength);
        return std::clamp(std::isfinite(step) ? step : automaticCap, STEP_MIN_DEGREES, automaticCap);
    }
    if (automaticCap == 40) {   // circle: by radius
        if (r < 1) return 40;
        if (r < 10) return 30;
        if (r < 20) return 20;
        return 10;
    }
    if (spanDeg < 1) return 0.2;
    if (spanDeg < 10) return 1;
    if (spanDeg < 50) return 5;
    return 10;
}

}  // namespace

void DxfArcPoints(double cx, double cy, double cz, double r, double a0, double a1, const stDxfArcOptions& opt,
                  std::vector<stDxfPoint>& out)
{
    // Angles are taken within one turn: an arc spans one turn at most (a
    // whole one when its ends differ by whole turns).
    const double from = TurnAngle(a0), to = TurnAngle(a1);
    double span = to >= from ? to - from : to + 360 - from;
    if (span == 0 && a1 != a0) span = 360;
    a0 = from;
    a1 = from + span;
    const double step = ArcStepDegrees(r, span, opt, 10);
    // Whole steps, then the end point once: a span that is a multiple of the
    // step does not repeat its end.
    const int n = std::max(1, int(std::ceil(span / step - 1e-9)));
    for (int i = 0; i <= n; ++i) {
        const double a = (i == n ? a1 : a0 + i * step) * DEG;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cz});
    }
}

void DxfCirclePoints(double cx, double cy, double cz, double r, const stDxfArcOptions& opt,
                     std::vector<stDxfPoint>& out)
{
    const double step = ArcStepDegrees(r, 360, opt, 40);
    // Arc-length steps that do not divide the turn still close the circle.
    const int n = std::max(3, int(std::ceil(360.0 / step - 1e-9)));
    for (int i = 0; i <= n; ++i) {
        const double a = (i == n ? 0.0 : i * 360.0 / n) * DEG;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cz});
    }
}

bool DxfWholeTurn(double p0, double p1)
{
    return std::fabs(std::remainder(p1 - p0, 2 * PI)) < 1e-12;
}

void DxfEllipsePoints(const stDxfPoint& c, const stDxfPoint& major, double ratio, const double n[3], double p0,
                      double p1, const stDxfArcOptions& opt, std::vector<stDxfPoint>& out)
{
    // The extrusion as a unit vector; none (or one beyond a double) is straight up.
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const bool given = len > 0 && std::isfinite(len);
    const double N[3] = {given ? n[0] / len : 0, given ? n[1] / len : 0, given ? n[2] / len : 1};
    const stDxfPoint minor{ratio * (N[1] * major.z - N[2] * major.y), ratio * (N[2] * major.x - N[0] * major.z),
                           ratio * (N[0] * major.y - N[1] * major.x)};
    // The parameters as angles of a circle of the longer axis, which the arc and circle rules step.
    const double a = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
    double r = std::max(a, std::fabs(ratio) * a);
    if (!(r > 0) || !std::isfinite(r)) r = 1;
    std::vector<stDxfPoint> unit;
    const double from = TurnAngle(p0 / DEG), to = TurnAngle(p1 / DEG);
    if (DxfWholeTurn(p0, p1)) {
        DxfCirclePoints(0, 0, 0, r, opt, unit);
        // Started at p0: the circle's angles turned by it.
        const double cs = std::cos(from * DEG), sn = std::sin(from * DEG);
        for (stDxfPoint& u : unit) u = {u.x * cs - u.y * sn, u.x * sn + u.y * cs, 0};
    } else {
        DxfArcPoints(0, 0, 0, r, from, to, opt, unit);
    }
    for (const stDxfPoint& u : unit) {
        const double cs = u.x / r, sn = u.y / r;
        out.push_back({c.x + cs * major.x + sn * minor.x, c.y + cs * major.y + sn * minor.y,
                       c.z + cs * major.z + sn * minor.z});
    }
}

void BulgeArcPoints(const stDxfPoint& a, const stDxfPoint& b, double bulge, std::vector<stDxfPoint>& out)
{
    const double theta = 4 * std::atan(bulge);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double c = std::hypot(dx, dy);
    if (c == 0 || theta == 0 || !std::isfinite(c)) return;   // no arc: the straight segment stands
    const double r = (c / 2) / std::sin(std::fabs(theta) / 2);
    if (!std::isfinite(r)) return;
    const double u = (PI - std::fabs(theta)) / 2 * (theta > 0 ? 1 : -1);
    const double dir = std::atan2(dy, dx) + u;
    const double ox = a.x + r * std::cos(dir), oy = a.y + r * std::sin(dir);
    const double start = std::atan2(a.y - oy, a.x - ox);
    // Chords deviate from the arc by at most 0.001 drawing units.
    constexpr int PER_TURN_MAX = 10000;
    int perTurn = PER_TURN_MAX;
    if (r > 0.001) {
        const double turn = PI / std::acos((r - 0.001) / r);   // inf on a radius where 0.001 is lost
        if (turn < PER_TURN_MAX) perTurn = 1 + int(turn);
    }
    const int n = std::max(1, int(std::ceil(std::fabs(theta) / (2 * PI) * perTurn - 1e-9)));
    for (int i = 1; i < n; ++i) {
        const double t = start + theta * i / n;
        out.push_back({ox + r * std::cos(t), oy + r * std::sin(t), a.z + (b.z - a.z) * i / n});
    }
}

void ExpandDxfBulges(const std::vector<stDxfBulgeVertex>& v, std::vector<stDxfPoint>& out)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0 && v[i - 1].bulge != 0)
            BulgeArcPoints({v[i - 1].x, v[i - 1].y, v[i - 1].z}, {v[i].x, v[i].y, v[i].z}, v[i - 1].bulge, out);
        out.push_back({v[i].x, v[i].y, v[i].z});
    }
}

bool DxfHasObjectAxes(const double n[3])
{
    return !(n[0] == 0 && n[1] == 0 && n[2] >= 0);
}

void DxfObjectToWorld(const double n[3], std::vector<stDxfPoint>& points)
{
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len == 0 || !DxfHasObjectAxes(n)) return;
    const double N[3] = {n[0] / len, n[1] / len, n[2] / len};
    double W[3] = {0, 0, 1};
    if (std::fabs(N[0]) < 1.0 / 64 && std::fabs(N[1]) < 1.0 / 64) W[0] = 0, W[1] = 1, W[2] = 0;
    double ax[3] = {W[1] * N[2] - W[2] * N[1], W[2] * N[0] - W[0] * N[2], W[0] * N[1] - W[1] * N[0]};
    const double al = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double& c : ax) c /= al;
    const double ay[3] = {N[1] * ax[2] - N[2] * ax[1], N[2] * ax[0] - N[0] * ax[2], N[0] * ax[1] - N[1] * ax[0]};
    for (stDxfPoint& p : points) {
        const double x = p.x, y = p.y, z = p.z;
        p = {x * ax[0] + y * ay[0] + z * N[0], x * ax[1] + y * ay[1] + z * N[1], x * ax[2] + y * ay[2] + z * N[2]};
    }
}

double DxfObjectAngleToWorld(const double n[3], double degrees)
{
    if (!DxfHasObjectAxes(n) || !std::isfinite(degrees)) return degrees;
    std::vector<stDxfPoint> d{{std::cos(degrees * DEG), std::sin(degrees * DEG), 0}};
    DxfObjectToWorld(n, d);
    if (std::hypot(d[0].x, d[0].y) < 1e-12) return degrees;
    return std::atan2(d[0].y, d[0].x) / DEG;
}
