// Transverse Mercator series of the plane rectangular coordinate system of
// Japan (meridian arc to e^16, projection series to the eighth power of the
// longitude difference) and the Helmert datum change through geocentric
// coordinates with Bowring's inverse.

#include "Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double GEO_PI = 3.141592653589793;
constexpr double FULL_TURN_DEGREES = 360.0;   // an angle beyond it is no position
constexpr int DMS_MAX_DECIMALS = 9;   // decimals of the seconds SplitDegrees rounds to, at most
constexpr double DEG_TO_RAD = GEO_PI / 180.0;
constexpr double RAD_TO_DEG = 180.0 / GEO_PI;

constexpr double PLANE_SCALE = 0.9999;                   // m0, scale on the central meridian

constexpr double BESSEL_A = 6377397.155;                 // metres
constexpr double BESSEL_INV_F = 299.152813;

constexpr int FOOTPOINT_MAX_STEPS = 30;
// A Newton step below 1e-5 of 1/1800 degree (about 0.6 mm on the ground) ends
// the footpoint search.
constexpr double FOOTPOINT_STEP_TOL = DEG_TO_RAD * (1.0 / 1800.0) * 1e-5;

constexpr double HELMERT_CM_TO_M = 0.01;
constexpr double HELMERT_SCALE_UNIT = 1e-8;
constexpr double HELMERT_MAS_TO_RAD = GEO_PI / 648000000.0;
// Below this sum of |scale| and |rotations| only the translations apply.
constexpr double HELMERT_TRANSLATION_ONLY = 1e-14;

// Sets a and invF and derives the rest.
void SetEllipsoid(stEllipsoid* ell, double a, double invF)
{
    ell->a = a;
    ell->invF = invF;
    CalcMeridianArcCoeffs(ell);
}

// Meridian arc from the equator to phi (radians), given sin phi and cos phi.
// The sine series sum c_k sin(2k phi), k = 1..8, is summed by Clenshaw's
// recurrence on theta = 2 phi, so one sine and cosine serve all eight terms.
double ArcLength(const stEllipsoid& ell, double phi, double sinPhi, double cosPhi)
{
    const double c[9] = {0.0,
                         -ell.arcB / 2.0, ell.arcC / 4.0,   -ell.arcD / 6.0,  ell.arcE / 8.0,
                         -ell.arcF / 10.0, ell.arcG / 12.0, -ell.arcH / 14.0, ell.arcI / 16.0};
    const double sin2 = 2.0 * sinPhi * cosPhi;
    const double twoCos2 = 2.0 * (cosPhi - sinPhi) * (cosPhi + sinPhi);   // 2 cos 2phi
    double b1 = 0.0;
    double b2 = 0.0;
    for (int k = 8; k >= 1; --k) {
        const double b0 = c[k] + twoCos2 * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return ell.a * (1.0 - ell.e2) * (ell.arcA * phi + b1 * sin2);
}

// Footpoint latitude in radians: Newton's method on the meridian arc from
// phi0, with the exact derivative M = a (1 - e2) / (1 - e2 sin^2 phi)^1.5. The
// first step is always taken; after 30 steps the latest iterate is returned.
double FootpointRadians(const stEllipsoid& ell, double x, double phi0)
{
    const double target = MeridianArcLength(ell, phi0) + x / PLANE_SCALE;
    const double invM0 = 1.0 / (ell.a * (1.0 - ell.e2));
    double phi = phi0;
    for (int step = 1; step <= FOOTPOINT_MAX_STEPS; ++step) {
        const double s = std::sin(phi);
        const double c = std::cos(phi);
        const double w = 1.0 - ell.e2 * s * s;
        const double delta = (ArcLength(ell, phi, s, c) - target) * w * std::sqrt(w) * invM0;
        phi -= delta;
        if (step >= 2 && std::fabs(delta) < FOOTPOINT_STEP_TOL)
            break;
    }
    return phi;
}

// The latitude terms both series use: t = tan phi, its even powers, eta2 =
// ep2 cos^2 phi and its square, and the prime vertical radius N.
struct LatitudeTerms {
    double s, c, t, t2, t4, t6, eta2, eta4, n;
    LatitudeTerms(const stEllipsoid& ell, double phi)
        : s(std::sin(phi)), c(std::cos(phi)), t(s / c), t2(t * t), t4(t2 * t2), t6(t4 * t2),
          eta2(ell.ep2 * c * c), eta4(eta2 * eta2), n(ell.a / std::sqrt(1.0 - ell.e2 * s * s))
    {
    }
};

}  // namespace

// ---- Ellipsoids ------------------------------------------------------------

void InitEllipsoidBessel(stEllipsoid* ell)
{
    SetEllipsoid(ell, BESSEL_A, BESSEL_INV_F);
}

void ResetEllipsoidBessel(stEllipsoid* ell)
{
    InitEllipsoidBessel(ell);
}

// Rows with a negative second value give the semi-minor axis b: invF = a / (a - b),
// infinite for a sphere. The end row is never matched.
void InitEllipsoidByKey(stEllipsoid* ell, int32_t key)
{
    InitEllipsoidBessel(ell);
    for (const stEllipsoidRow* row = g_EllipsoidTable; row->key != ELLIPSOID_END_KEY; ++row) {
        if (row->key != key)
            continue;
        double invF = row->second;
        if (invF < 0.0) {
            const double b = -row->second;
            invF = row->a > b ? row->a / (row->a - b) : std::numeric_limits<double>::infinity();
        }
        SetEllipsoid(ell, row->a, invF);
        return;
    }
}

// e2 = 2f - f^2 and ep2 = e2 / (1 - f)^2 with f = 1 / invF: the same values as
// 2/invF - 1/invF^2 and (2 invF - 1) / (invF - 1)^2, and 0 for a sphere.
void CalcMeridianArcCoeffs(stEllipsoid* ell)
{
    const double f = 1.0 / ell->invF;
    const double e2 = (2.0 - f) * f;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e6 * e2;
    const double e10 = e8 * e2;
    const double e12 = e10 * e2;
    const double e14 = e12 * e2;
    const double e16 = e14 * e2;
    ell->e2 = e2;
    ell->ep2 = e2 / ((1.0 - f) * (1.0 - f));

    ell->arcA = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8 +
                43659.0 / 65536.0 * e10 + 693693.0 / 1048576.0 * e12 + 2760615.0 / 4194304.0 * e14 +
                703956825.0 / 1073741824.0 * e16;
    ell->arcB = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8 +
                72765.0 / 65536.0 * e10 + 297297.0 / 262144.0 * e12 + 19324305.0 / 16777216.0 * e14 +
                78217425.0 / 67108864.0 * e16;
    ell->arcC = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8 + 10395.0 / 16384.0 * e10 +
                1486485.0 / 2097152.0 * e12 + 6441435.0 / 8388608.0 * e14 +
                109504395.0 / 134217728.0 * e16;
    ell->arcD = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8 + 31185.0 / 131072.0 * e10 +
                165165.0 / 524288.0 * e12 + 6441435.0 / 16777216.0 * e14 + 29864835.0 / 67108864.0 * e16;
    ell->arcE = 315.0 / 16384.0 * e8 + 3465.0 / 65536.0 * e10 + 99099.0 / 1048576.0 * e12 +
                585585.0 / 4194304.0 * e14 + 49774725.0 / 268435456.0 * e16;
    ell->arcF = 693.0 / 131072.0 * e10 + 9009.0 / 524288.0 * e12 + 585585.0 / 16777216.0 * e14 +
                3828825.0 / 67108864.0 * e16;
    ell->arcG = 3003.0 / 2097152.0 * e12 + 45045.0 / 8388608.0 * e14 + 1640925.0 / 134217728.0 * e16;
    ell->arcH = 6435.0 / 16777216.0 * e14 + 109395.0 / 67108864.0 * e16;
    ell->arcI = 109395.0 / 1073741824.0 * e16;
}

double MeridianArcLength(const stEllipsoid& ell, double phi)
{
    return ArcLength(ell, phi, std::sin(phi), std::cos(phi));
}

// ---- Plane rectangular coordinates -----------------------------------------
// With phi the latitude, t = tan phi, eta2 = ep2 cos^2 phi, N the prime
// vertical radius a / sqrt(1 - e2 sin^2 phi) and m0 = 0.9999, the series are
// written in Horner form in l^2 = (cos phi * dl)^2 (forward) and u^2 =
// (y / m0 / N)^2 (inverse).

void GeoToPlane(const stEllipsoid& ell, double* x, double* y, double originLatitude,
                double originLongitude, double latitude, double longitude)
{
    const double phi = latitude * DEG_TO_RAD;
    const LatitudeTerms lt(ell, phi);
    const double arc =
        ArcLength(ell, phi, lt.s, lt.c) - MeridianArcLength(ell, originLatitude * DEG_TO_RAD);
    const double t = lt.t, t2 = lt.t2, t4 = lt.t4, t6 = lt.t6;
    const double eta2 = lt.eta2, eta4 = lt.eta4, n = lt.n;
    const double l = lt.c * (longitude - originLongitude) * DEG_TO_RAD;
    const double l2 = l * l;

    const double x4 = (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0;
    const double x6 = (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 720.0;
    const double x8 = (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0;
    *x = PLANE_SCALE * (arc + n * t * l2 * (0.5 + l2 * (x4 + l2 * (x6 + l2 * x8))));

    const double y3 = (1.0 - t2 + eta2) / 6.0;
    const double y5 = (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0;
    const double y7 = (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0;
    *y = PLANE_SCALE * n * l * (1.0 + l2 * (y3 + l2 * (y5 + l2 * y7)));
}

void PlaneToGeo(const stEllipsoid& ell, double x, double y, double originLatitude,
                double originLongitude, double* latitude, double* longitude)
{
    const double phi1 = FootpointRadians(ell, x, originLatitude * DEG_TO_RAD);
    const LatitudeTerms lt(ell, phi1);
    const double t = lt.t, t2 = lt.t2, t4 = lt.t4, t6 = lt.t6;
    const double eta2 = lt.eta2, eta4 = lt.eta4, n = lt.n;
    const double u = y / PLANE_SCALE / n;
    const double u2 = u * u;

    const double p2 = (1.0 + eta2) / 2.0;
    const double p4 = (5.0 + 3.0 * t2 + 6.0 * eta2 - 6.0 * t2 * eta2 - 3.0 * eta4 - 9.0 * t2 * eta4) / 24.0;
    const double p6 =
        (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * eta2 - 162.0 * t2 * eta2 - 45.0 * t4 * eta2) / 720.0;
    const double p8 = (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) / 40320.0;
    const double phi = phi1 - t * u2 * (p2 - u2 * (p4 - u2 * (p6 - u2 * p8)));

    const double q3 = (1.0 + 2.0 * t2 + eta2) / 6.0;
    const double q5 = (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) / 120.0;
    const double q7 = (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / 5040.0;
    const double dl = u / lt.c * (1.0 - u2 * (q3 - u2 * (q5 - u2 * q7)));

    *latitude = phi * RAD_TO_DEG;
    *longitude = originLongitude + dl * RAD_TO_DEG;
}

double FootpointLatitude(const stEllipsoid& ell, double x, double originLatitude)
{
    return FootpointRadians(ell, x, originLatitude * DEG_TO_RAD) * RAD_TO_DEG;
}

// ---- Datum change ----------------------------------------------------------

// Steps: geodetic (height 0) to geocentric on the source ellipsoid, the Helmert
// change, geocentric to geodetic on the target ellipsoid.
void TransformDatumHelmert(const stHelmertParams& params, const stEllipsoid& source,
                           const stEllipsoid& target, double* latitude, double* longitude)
{
    const double phi = *latitude * DEG_TO_RAD;
    const double lambda = *longitude * DEG_TO_RAD;
    const double f = 1.0 / source.invF;
    const double e2 = (2.0 - f) * f;
    const double s = std::sin(phi);
    const double n = source.a / std::sqrt(1.0 - e2 * s * s);
    double X = n * std::cos(phi) * std::cos(lambda);
    double Y = n * std::cos(phi) * std::sin(lambda);
    double Z = (1.0 - e2) * n * s;
    ApplyHelmert(params, &X, &Y, &Z);
    GeocentricToGeodetic(target, X, Y, Z, latitude, longitude);
}

// Small-angle position-vector form:
//   X' = X + tx + s X + ry Z - rz Y
//   Y' = Y + ty + s Y + rz X - rx Z
//   Z' = Z + tz + s Z + rx Y - ry X
void ApplyHelmert(const stHelmertParams& params, double* X, double* Y, double* Z)
{
    const double tx = params.tx * HELMERT_CM_TO_M;
    const double ty = params.ty * HELMERT_CM_TO_M;
    const double tz = params.tz * HELMERT_CM_TO_M;
    if (std::fabs(params.scale) + std::fabs(params.rx) + std::fabs(params.ry) + std::fabs(params.rz) <
        HELMERT_TRANSLATION_ONLY) {
        *X += tx;
        *Y += ty;
        *Z += tz;
        return;
    }
    const double s = params.scale * HELMERT_SCALE_UNIT;
    const double rx = params.rx * HELMERT_MAS_TO_RAD;
    const double ry = params.ry * HELMERT_MAS_TO_RAD;
    const double rz = params.rz * HELMERT_MAS_TO_RAD;
    const double x0 = *X;
    const double y0 = *Y;
    const double z0 = *Z;
    *X = x0 + tx + s * x0 + ry * z0 - rz * y0;
    *Y = y0 + ty + s * y0 + rz * x0 - rx * z0;
    *Z = z0 + tz + s * z0 + rx * y0 - ry * x0;
}

// Bowring's method, with the parametric latitude u and the latitude taken by
// atan2 so that the quadrant is right everywhere. On the polar axis (p = 0)
// the latitude is +90 or -90 by the sign of Z (0 at the centre) and the
// longitude 0.
void GeocentricToGeodetic(const stEllipsoid& ell, double X, double Y, double Z,
                          double* latitude, double* longitude)
{
    const double p2 = X * X + Y * Y;
    *longitude = p2 > 0.0 ? std::atan2(Y, X) * RAD_TO_DEG : 0.0;
    if (p2 == 0.0) {
        *latitude = Z > 0.0 ? 90.0 : (Z < 0.0 ? -90.0 : 0.0);
        return;
    }
    const double f = 1.0 / ell.invF;
    const double e2 = (2.0 - f) * f;
    const double p = std::sqrt(p2);
    const double r = std::sqrt(p2 + Z * Z);
    const double u = std::atan2(Z * ((1.0 - f) + e2 * ell.a / r), p);
    const double su = std::sin(u);
    const double cu = std::cos(u);
    const double phi = std::atan2(Z * (1.0 - f) + e2 * ell.a * su * su * su,
                                  (1.0 - f) * (p - e2 * ell.a * cu * cu * cu));
    *latitude = phi * RAD_TO_DEG;
}

void InvertHelmertParams(const stHelmertParams& params, stHelmertParams* inverse)
{
    *inverse = {-params.tx, -params.ty, -params.tz, -params.scale, -params.rx, -params.ry, -params.rz};
}

// ---- Zones of the program's datum choices ------------------------------------

stEllipsoid DatumEllipsoid(int32_t datumChoice)
{
    stEllipsoid e{};
    InitEllipsoidByKey(&e, DatumEllipsoidKey(datumChoice));
    return e;
}

void ZonePlaneToGeo(int32_t zone, int32_t datumChoice, double X, double Y, double* latitude, double* longitude)
{
    const stEllipsoid e = DatumEllipsoid(datumChoice);
    PlaneToGeo(e, X, Y, g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], latitude, longitude);
}

void ZoneGeoToPlane(int32_t zone, int32_t datumChoice, double latitude, double longitude, double* X, double* Y)
{
    const stEllipsoid e = DatumEllipsoid(datumChoice);
    GeoToPlane(e, X, Y, g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], latitude, longitude);
}

bool SplitSignedDegrees(double degrees, int secondsDecimals, stDms* parts, bool* negative)
{
    *parts = {};
    *negative = false;
    if (!(std::fabs(degrees) <= FULL_TURN_DEGREES)) return false;
    *parts = SplitDegrees(std::fabs(degrees), secondsDecimals);
    *negative = degrees < 0 && (parts->degrees != 0 || parts->minutes != 0 || parts->seconds != 0.0);
    return true;
}

stDms SplitDegrees(double degrees, int secondsDecimals)
{
    // Rounded once, in units of the last decimal of the seconds, and split after:
    // the seconds never read 60 and the minutes never 60.
    const double unit = std::pow(10.0, std::clamp(secondsDecimals, 0, DMS_MAX_DECIMALS));
    const double n = std::floor(degrees * 3600.0 * unit + 0.5);
    const double d = std::floor(n / (3600.0 * unit));
    const double rest = n - d * 3600.0 * unit;
    const double m = std::floor(rest / (60.0 * unit));
    stDms r{};
    r.degrees = static_cast<int>(d);
    r.minutes = static_cast<int>(m);
    r.seconds = (rest - m * 60.0 * unit) / unit;
    return r;
}
