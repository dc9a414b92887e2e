// Plane rectangular coordinates of Japan and the datum change: agreement with an
// outside reference in every zone on both ellipsoids, round trips up to three
// degrees from each origin, ellipsoid keys, the direction of the Helmert change
// and Bowring's inverse at height and on the polar axis. Pure arithmetic.
//
// The reference values below were computed once with PROJ 9.1 (cs2cs and cct) on
// ellipsoids given by the same a and 1/f as the table here; the commands are
// quoted above each table.

#include "app/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

constexpr double PLANE_TOL = 1e-4;     // metres
constexpr double ANGLE_TOL = 1e-9;     // degrees, about 0.1 mm on the ground
constexpr double M0 = 0.9999;

stEllipsoid Ellipsoid(int32_t key)
{
    stEllipsoid ell;
    InitEllipsoidByKey(&ell, key);
    return ell;
}

const char* EllipsoidName(int32_t key)
{
    return key == ELLIPSOID_KEY_GRS80 ? "GRS 1980" : "Bessel 1841";
}

std::string ZoneTrace(int32_t zone, int32_t key)
{
    return "zone " + std::to_string(zone) + ", " + EllipsoidName(key);
}

// ---- Projection against the reference ----------------------------------------

struct ZonePointCase {
    int32_t zone;
    int32_t key;
    double latitude, longitude;   // degrees
    double x, y;                  // metres: northing, easting
};

// cs2cs -f %.5f +proj=longlat <ell> +to +proj=tmerc +lat_0=<lat0> +lon_0=<lon0 as d'm>
//       +k=0.9999 +x_0=0 +y_0=0 <ell>
// <ell> = "+a=6378137 +rf=298.257222101" or "+a=6377397.155 +rf=299.152813"; input
// "longitude latitude", output "easting northing". One point per zone and
// ellipsoid, up to 3 degrees from the origin.
const ZonePointCase kZonePoints[] = {
    { 1, ELLIPSOID_KEY_GRS80, 33.58, 129.62, 64327.60595, 11139.32647},
    { 2, ELLIPSOID_KEY_GRS80, 30.88, 133.97, -231274.00543, 284034.45745},
    { 3, ELLIPSOID_KEY_GRS80, 37.03, 131.72, 114379.49874, -39739.05860},
    { 4, ELLIPSOID_KEY_GRS80, 31.33, 135.90, -182678.85128, 228425.17697},
    { 5, ELLIPSOID_KEY_GRS80, 37.48, 133.31, 164715.13909, -90505.04382},
    { 6, ELLIPSOID_KEY_GRS80, 34.78, 137.83, -133816.58584, 167496.52374},
    { 7, ELLIPSOID_KEY_GRS80, 37.93, 135.58, 215351.57980, -139483.65292},
    { 8, ELLIPSOID_KEY_GRS80, 35.23, 139.76, -84696.85884, 114691.96213},
    { 9, ELLIPSOID_KEY_GRS80, 38.38, 137.67, 266325.08214, -189017.72136},
    {10, ELLIPSOID_KEY_GRS80, 39.68, 141.52, -35301.16792, 58904.28332},
    {11, ELLIPSOID_KEY_GRS80, 46.83, 137.52, 318114.42104, -208264.76026},
    {12, ELLIPSOID_KEY_GRS80, 44.13, 142.37, 14450.31385, 9602.74284},
    {13, ELLIPSOID_KEY_GRS80, 41.43, 147.22, -281206.17260, 248239.65823},
    {14, ELLIPSOID_KEY_GRS80, 26.58, 141.55, 64331.96455, -44825.23153},
    {15, ELLIPSOID_KEY_GRS80, 23.88, 129.90, -232739.87316, 244454.11516},
    {16, ELLIPSOID_KEY_GRS80, 27.03, 122.98, 114517.85047, -101206.14734},
    {17, ELLIPSOID_KEY_GRS80, 24.33, 132.83, -183754.14296, 185730.27765},
    {18, ELLIPSOID_KEY_GRS80, 21.48, 134.41, 164677.26566, -164777.75088},
    {19, ELLIPSOID_KEY_GRS80, 24.78, 155.26, -134549.28400, 127416.63537},
    { 1, ELLIPSOID_KEY_BESSEL, 34.93, 131.33, 215564.04329, 167172.70153},
    { 2, ELLIPSOID_KEY_BESSEL, 32.23, 129.41, -84264.69384, -149843.39301},
    { 3, ELLIPSOID_KEY_BESSEL, 38.38, 133.43, 264836.24995, 110364.46078},
    { 4, ELLIPSOID_KEY_BESSEL, 32.68, 131.34, -33419.04820, -202560.28402},
    { 5, ELLIPSOID_KEY_BESSEL, 38.83, 135.02, 314247.94194, 59612.73634},
    { 6, ELLIPSOID_KEY_BESSEL, 36.13, 133.27, 17874.94068, -245716.88726},
    { 7, ELLIPSOID_KEY_BESSEL, 33.43, 137.29, -285038.64484, 11467.15404},
    { 8, ELLIPSOID_KEY_BESSEL, 36.58, 141.47, 68453.48850, 265788.00774},
    { 9, ELLIPSOID_KEY_BESSEL, 33.88, 139.38, -235050.92987, -41930.88104},
    {10, ELLIPSOID_KEY_BESSEL, 41.03, 143.23, 117119.65169, 201516.36514},
    {11, ELLIPSOID_KEY_BESSEL, 42.33, 139.23, -184987.46193, -84051.62329},
    {12, ELLIPSOID_KEY_BESSEL, 45.48, 144.08, 166061.94461, 143047.88089},
    {13, ELLIPSOID_KEY_BESSEL, 42.78, 142.66, -134287.87314, -130084.35323},
    {14, ELLIPSOID_KEY_BESSEL, 27.93, 143.26, 214445.31814, 123994.54131},
    {15, ELLIPSOID_KEY_BESSEL, 25.23, 125.34, -83535.91824, -217630.16554},
    {16, ELLIPSOID_KEY_BESSEL, 28.38, 124.69, 263859.95814, 67616.25458},
    {17, ELLIPSOID_KEY_BESSEL, 25.68, 128.27, -32613.41073, -274063.09686},
    {18, ELLIPSOID_KEY_BESSEL, 22.83, 136.12, 313287.42465, 12315.38408},
    {19, ELLIPSOID_KEY_BESSEL, 26.13, 156.97, 17792.24875, 297038.83289},
};

TEST(PlaneZones, MatchReferenceBothWaysInEveryZone)
{
    for (const auto& c : kZonePoints) {
        SCOPED_TRACE(ZoneTrace(c.zone, c.key));
        const stEllipsoid ell = Ellipsoid(c.key);
        const double lat0 = g_ZoneOrigins.latitude[c.zone];
        const double lon0 = g_ZoneOrigins.longitude[c.zone];

        double x = 0.0, y = 0.0;
        GeoToPlane(ell, &x, &y, lat0, lon0, c.latitude, c.longitude);
        EXPECT_NEAR(x, c.x, PLANE_TOL);
        EXPECT_NEAR(y, c.y, PLANE_TOL);

        double lat = 0.0, lon = 0.0;
        PlaneToGeo(ell, c.x, c.y, lat0, lon0, &lat, &lon);
        EXPECT_NEAR(lat, c.latitude, 1e-8);
        EXPECT_NEAR(lon, c.longitude, 1e-8);
    }
}

TEST(PlaneZones, OriginIsZeroZeroBothWays)
{
    for (int32_t key : {ELLIPSOID_KEY_GRS80, ELLIPSOID_KEY_BESSEL}) {
        const stEllipsoid ell = Ellipsoid(key);
        for (int32_t zone = 1; zone <= PLANE_ZONE_COUNT; ++zone) {
            SCOPED_TRACE(ZoneTrace(zone, key));
            const double lat0 = g_ZoneOrigins.latitude[zone];
            const double lon0 = g_ZoneOrigins.longitude[zone];
            double x = 1.0, y = 1.0;
            GeoToPlane(ell, &x, &y, lat0, lon0, lat0, lon0);
            EXPECT_NEAR(x, 0.0, 1e-6);
            EXPECT_NEAR(y, 0.0, 1e-6);
            double lat = 0.0, lon = 0.0;
            PlaneToGeo(ell, 0.0, 0.0, lat0, lon0, &lat, &lon);
            EXPECT_NEAR(lat, lat0, 1e-12);
            EXPECT_NEAR(lon, lon0, 1e-12);
        }
    }
}

// A grid of points up to 3 degrees north, south, east and west of each origin:
// geographic -> plane -> geographic, and the plane coordinates of the same grid
// plane -> geographic -> plane. The worst point of each zone is reported.
TEST(PlaneZones, RoundTripsUpToThreeDegreesFromTheOrigin)
{
    constexpr double STEP = 0.375;   // degrees
    for (int32_t key : {ELLIPSOID_KEY_GRS80, ELLIPSOID_KEY_BESSEL}) {
        const stEllipsoid ell = Ellipsoid(key);
        for (int32_t zone = 1; zone <= PLANE_ZONE_COUNT; ++zone) {
            SCOPED_TRACE(ZoneTrace(zone, key));
            const double lat0 = g_ZoneOrigins.latitude[zone];
            const double lon0 = g_ZoneOrigins.longitude[zone];
            double worstAngle = 0.0, worstPlane = 0.0;
            char whereAngle[64] = "", wherePlane[64] = "";
            for (double dLat = -3.0; dLat <= 3.0; dLat += STEP) {
                for (double dLon = -3.0; dLon <= 3.0; dLon += STEP) {
                    const double lat = lat0 + dLat, lon = lon0 + dLon;
                    double x, y, lat2, lon2, x2, y2;
                    GeoToPlane(ell, &x, &y, lat0, lon0, lat, lon);
                    PlaneToGeo(ell, x, y, lat0, lon0, &lat2, &lon2);
                    const double angle = std::fmax(std::fabs(lat2 - lat), std::fabs(lon2 - lon));
                    if (angle > worstAngle) {
                        worstAngle = angle;
                        std::snprintf(whereAngle, sizeof whereAngle, "at %+.3f, %+.3f deg", dLat, dLon);
                    }
                    // The plane point (x, y) as the start of the other round trip.
                    PlaneToGeo(ell, x, y, lat0, lon0, &lat2, &lon2);
                    GeoToPlane(ell, &x2, &y2, lat0, lon0, lat2, lon2);
                    const double plane = std::hypot(x2 - x, y2 - y);
                    if (plane > worstPlane) {
                        worstPlane = plane;
                        std::snprintf(wherePlane, sizeof wherePlane, "at x %.0f, y %.0f m", x, y);
                    }
                }
            }
            EXPECT_LE(worstAngle, ANGLE_TOL) << whereAngle;
            EXPECT_LE(worstPlane, PLANE_TOL) << wherePlane;
        }
    }
}

// The footpoint search far beyond the zones (x of several thousand kilometres)
// still lands on the latitude whose meridian arc it was given.
TEST(FootpointLatitude, ConvergesFarFromTheOrigin)
{
    const stEllipsoid ell = Ellipsoid(ELLIPSOID_KEY_GRS80);
    constexpr double D2R = 3.141592653589793 / 180.0;
    for (double lat : {-60.0, 0.0, 36.0, 80.0, 89.5}) {
        SCOPED_TRACE(lat);
        const double x = M0 * (MeridianArcLength(ell, lat * D2R) - MeridianArcLength(ell, 36.0 * D2R));
        EXPECT_NEAR(FootpointLatitude(ell, x, 36.0), lat, 1e-10);
    }
}

// ---- Meridian arc and ellipsoids -----------------------------------------------

struct ArcCase {
    const char* name;
    int32_t key;
    double latitude;   // degrees
    double arc;        // metres
};

// cs2cs -f %.5f +proj=longlat <ell> +to +proj=tmerc +lat_0=0 +lon_0=0 +k=1 <ell>
// at longitude 0: the northing is the meridian arc from the equator.
const ArcCase kArcs[] = {
    {"GRS 1980 at 36 degrees", ELLIPSOID_KEY_GRS80, 36.0, 3985542.67030},
    {"GRS 1980 quarter meridian", ELLIPSOID_KEY_GRS80, 90.0, 10001965.72923},
    {"Bessel at 45 degrees", ELLIPSOID_KEY_BESSEL, 45.0, 4984439.26548},
    {"Bessel south of the equator", ELLIPSOID_KEY_BESSEL, -20.5, -2267499.76011},
};

TEST(MeridianArcLength, MatchesReference)
{
    for (const auto& c : kArcs) {
        SCOPED_TRACE(c.name);
        const stEllipsoid ell = Ellipsoid(c.key);
        EXPECT_NEAR(MeridianArcLength(ell, c.latitude * 3.141592653589793 / 180.0), c.arc, 1e-4);
    }
}

struct KeyCase {
    const char* name;
    int32_t key;
    double a;
    double invF;
};

const KeyCase kKeys[] = {
    {"GRS 1980", 19, 6378137.0, 298.257222101},
    {"Bessel 1841", 4, 6377397.155, 299.152813},
    {"semi-minor axis row (Clarke 1866)", 8, 6378206.4, 6378206.4 / 21622.6},
    {"absent key keeps Bessel", 60, 6377397.155, 299.152813},
    {"end-row key keeps Bessel", ELLIPSOID_END_KEY, 6377397.155, 299.152813},
};

TEST(InitEllipsoidByKey, TakesTheRowOfTheKey)
{
    for (const auto& c : kKeys) {
        SCOPED_TRACE(c.name);
        stEllipsoid ell;
        InitEllipsoidByKey(&ell, c.key);
        EXPECT_DOUBLE_EQ(ell.a, c.a);
        EXPECT_NEAR(ell.invF, c.invF, 1e-9);
        EXPECT_NEAR(ell.e2, 2.0 / c.invF - 1.0 / (c.invF * c.invF), 1e-15);
        EXPECT_NEAR(ell.ep2, (2.0 * c.invF - 1.0) / ((c.invF - 1.0) * (c.invF - 1.0)), 1e-15);
    }
}

// A sphere row (a = b) has an infinite inverse flattening; it still projects,
// as a sphere. Reference: the cs2cs command above with +R=6371000.
TEST(InitEllipsoidByKey, SphereRowProjectsAsASphere)
{
    const stEllipsoid ell = Ellipsoid(35);
    EXPECT_TRUE(std::isinf(ell.invF));
    EXPECT_EQ(ell.e2, 0.0);
    EXPECT_EQ(ell.ep2, 0.0);
    const double lat0 = g_ZoneOrigins.latitude[9], lon0 = g_ZoneOrigins.longitude[9];
    double x, y, lat, lon;
    GeoToPlane(ell, &x, &y, lat0, lon0, 37.5, 141.2);
    EXPECT_NEAR(x, 167651.06745, PLANE_TOL);
    EXPECT_NEAR(y, 120553.95253, PLANE_TOL);
    PlaneToGeo(ell, x, y, lat0, lon0, &lat, &lon);
    EXPECT_NEAR(lat, 37.5, ANGLE_TOL);
    EXPECT_NEAR(lon, 141.2, ANGLE_TOL);
}

TEST(GeodesyStart, DatumChoiceStartsOnTheWorldSystemWithNoZone)
{
    EXPECT_EQ(g_PlaneZone, 0);
    const stEllipsoid ell = Ellipsoid(DatumEllipsoidKey(g_DatumChoice));
    EXPECT_EQ(ell.a, 6378137.0);
    EXPECT_EQ(ell.invF, 298.257222101);
    EXPECT_EQ(DatumEllipsoidKey(0), ELLIPSOID_KEY_BESSEL);
}

// ---- Datum change --------------------------------------------------------------

struct DatumCase {
    const char* name;
    stHelmertParams params;
    int32_t sourceKey, targetKey;
    double latitude, longitude;          // on the source datum, height 0
    double toLatitude, toLongitude;      // on the target datum
};

// cct -d 12 +proj=pipeline +step +proj=cart <source ell> +step +proj=helmert <params>
//     +step +inv +proj=cart <target ell>
// with the ellipsoids as above and the parameters in metres, ppm and arc seconds:
//   world to Tokyo: +x=146.414 +y=-507.337 +z=-680.507
//   Tokyo to world: +x=-146.414 +y=507.337 +z=680.507
//   seven parameters: +x=123.456 +y=-234.567 +z=345.678 +s=0.5 +rx=0.35 +ry=-1.2
//                     +rz=2.5 +convention=position_vector
const DatumCase kDatumChanges[] = {
    {"world to Tokyo (Tokyo station)", HELMERT_WORLD_TO_TOKYO, ELLIPSOID_KEY_GRS80,
     ELLIPSOID_KEY_BESSEL, 35.681236, 139.767125, 35.677996649669, 139.770359136412},
    {"Tokyo to world, inverted set (Sapporo)",
     {-14641.4, 50733.7, 68050.7, 0.0, 0.0, 0.0, 0.0}, ELLIPSOID_KEY_BESSEL,
     ELLIPSOID_KEY_GRS80, 43.0621, 141.3544, 43.064522232209, 141.350658045909},
    {"seven parameters, position-vector rotations",
     {12345.6, -23456.7, 34567.8, 50.0, 350.0, -1200.0, 2500.0}, ELLIPSOID_KEY_GRS80,
     ELLIPSOID_KEY_BESSEL, 31.59, 130.55, 31.593199085534, 130.551506183631},
};

TEST(TransformDatumHelmert, MatchesReferenceInEachDirection)
{
    for (const auto& c : kDatumChanges) {
        SCOPED_TRACE(c.name);
        double lat = c.latitude, lon = c.longitude;
        TransformDatumHelmert(c.params, Ellipsoid(c.sourceKey), Ellipsoid(c.targetKey), &lat, &lon);
        EXPECT_NEAR(lat, c.toLatitude, ANGLE_TOL);
        EXPECT_NEAR(lon, c.toLongitude, ANGLE_TOL);
    }
}

TEST(TransformDatumHelmert, InvertedWorldToTokyoSetIsTheTokyoToWorldSet)
{
    stHelmertParams inverse;
    InvertHelmertParams(HELMERT_WORLD_TO_TOKYO, &inverse);
    double lat = 43.0621, lon = 141.3544;
    TransformDatumHelmert(inverse, Ellipsoid(ELLIPSOID_KEY_BESSEL), Ellipsoid(ELLIPSOID_KEY_GRS80),
                          &lat, &lon);
    EXPECT_NEAR(lat, kDatumChanges[1].toLatitude, ANGLE_TOL);
    EXPECT_NEAR(lon, kDatumChanges[1].toLongitude, ANGLE_TOL);
}

TEST(TransformDatumHelmert, ZeroParametersOnOneEllipsoidKeepThePoint)
{
    const stHelmertParams zero = {};
    for (int32_t key : {ELLIPSOID_KEY_GRS80, ELLIPSOID_KEY_BESSEL}) {
        for (double latitude : {-45.0, 0.0, 24.3, 35.68, 45.5, 89.9}) {
            SCOPED_TRACE(std::string(EllipsoidName(key)) + " at " + std::to_string(latitude));
            double lat = latitude, lon = 139.77;
            TransformDatumHelmert(zero, Ellipsoid(key), Ellipsoid(key), &lat, &lon);
            EXPECT_NEAR(lat, latitude, ANGLE_TOL);
            EXPECT_NEAR(lon, 139.77, ANGLE_TOL);
        }
    }
}

TEST(ApplyHelmert, TranslationsAloneAreCentimetres)
{
    double X = -3959000.0, Y = 3352000.0, Z = 3697000.0;
    ApplyHelmert(HELMERT_WORLD_TO_TOKYO, &X, &Y, &Z);
    EXPECT_DOUBLE_EQ(X, -3959000.0 + 146.414);
    EXPECT_DOUBLE_EQ(Y, 3352000.0 - 507.337);
    EXPECT_DOUBLE_EQ(Z, 3697000.0 - 680.507);
}

// Bowring's inverse of the geodetic-to-geocentric formulas, off the ellipsoid.
TEST(GeocentricToGeodetic, RecoversLatitudeAtHeight)
{
    const stEllipsoid ell = Ellipsoid(ELLIPSOID_KEY_GRS80);
    constexpr double D2R = 3.141592653589793 / 180.0;
    for (double height : {-100.0, 0.0, 800.0, 5000.0}) {
        for (double latitude : {-33.9, 0.0, 20.4, 35.68, 45.5, 89.99}) {
            SCOPED_TRACE(std::to_string(latitude) + " deg, " + std::to_string(height) + " m");
            const double phi = latitude * D2R, lambda = 139.77 * D2R;
            const double n = ell.a / std::sqrt(1.0 - ell.e2 * std::sin(phi) * std::sin(phi));
            const double X = (n + height) * std::cos(phi) * std::cos(lambda);
            const double Y = (n + height) * std::cos(phi) * std::sin(lambda);
            const double Z = (n * (1.0 - ell.e2) + height) * std::sin(phi);
            double lat, lon;
            GeocentricToGeodetic(ell, X, Y, Z, &lat, &lon);
            EXPECT_NEAR(lat, latitude, ANGLE_TOL);
            EXPECT_NEAR(lon, 139.77, ANGLE_TOL);
        }
    }
}

TEST(GeocentricToGeodetic, PolarAxisGivesTheRightPoleAndLongitudeZero)
{
    const stEllipsoid ell = Ellipsoid(ELLIPSOID_KEY_BESSEL);
    const struct {
        const char* name;
        double Z, latitude;
    } cases[] = {
        {"north pole", 6356079.0, 90.0},
        {"south pole", -6356079.0, -90.0},
        {"above the north pole", 7000000.0, 90.0},
        {"centre", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double lat = 1.0, lon = 1.0;
        GeocentricToGeodetic(ell, 0.0, 0.0, c.Z, &lat, &lon);
        EXPECT_EQ(lat, c.latitude);
        EXPECT_EQ(lon, 0.0);
    }
}

}  // namespace

TEST(SplitDegrees, SecondsAndMinutesCarry)
{
    struct Case {
        const char* name;
        double degrees;
        int d, m;
        double s;
    };
    const Case cases[] = {
        {"plain", 35.5, 35, 30, 0.0},
        {"59.999995 s into the minutes", 35 + 29 / 60.0 + 59.999995 / 3600.0, 35, 30, 0.0},
        {"60 minutes into the degrees", 35 + 59 / 60.0 + 59.999995 / 3600.0, 36, 0, 0.0},
        {"59.99998 s stay", 35 + 59 / 60.0 + 59.99998 / 3600.0, 35, 59, 59.99998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stDms r = SplitDegrees(c.degrees);
        EXPECT_EQ(r.degrees, c.d);
        EXPECT_EQ(r.minutes, c.m);
        EXPECT_NEAR(r.seconds, c.s, 1e-6);
    }
    // Rounded to the decimals shown: four decimals carry 59.99996 s, six keep it.
    const stDms four = SplitDegrees(35 + 59 / 60.0 + 59.99996 / 3600.0, 4);
    EXPECT_EQ(four.degrees, 36);
    EXPECT_EQ(four.minutes, 0);
    EXPECT_EQ(four.seconds, 0.0);
    const stDms six = SplitDegrees(35 + 59 / 60.0 + 59.99996 / 3600.0, 6);
    EXPECT_EQ(six.minutes, 59);
    EXPECT_NEAR(six.seconds, 59.99996, 1e-9);
}
