#pragma once
// Plane rectangular coordinates of Japan (19 transverse Mercator zones, scale
// 0.9999 on each central meridian) to and from latitude and longitude, and the
// change of a latitude and longitude between geodetic datums by a 7-parameter
// Helmert transformation. Pure arithmetic: no allocation; of the globals only
// the constant ellipsoid table is read.
//
// Axes and units everywhere: x is the northing from the zone origin (the
// survey X), y the easting (the survey Y), both in metres (in feet for the
// ellipsoids the table gives in feet); angles in decimal degrees unless a
// name says radians.

#include <cstdint>

// ---- Records ---------------------------------------------------------------

// One reference ellipsoid with its derived values, kept by value in the objects
// that convert. Fill it with InitEllipsoidBessel or InitEllipsoidByKey; a sphere
// has invF = +infinity and e2 = ep2 = 0.
struct stEllipsoid {
    double a;      // semi-major axis
    double invF;   // inverse flattening 1/f
    double e2;     // first eccentricity squared
    double ep2;    // second eccentricity squared
    double arcA, arcB, arcC, arcD, arcE, arcF, arcG, arcH, arcI;   // meridian-arc series
};
static_assert(sizeof(stEllipsoid) == 13 * sizeof(double));

// Seven Helmert parameters in this order: translations in centimetres, scale in
// units of 1e-8 (0.01 ppm), rotations in milliarcseconds (position-vector
// convention).
struct stHelmertParams {
    double tx, ty, tz;
    double scale;
    double rx, ry, rz;
};
static_assert(sizeof(stHelmertParams) == 7 * sizeof(double));

// Translation-only change from the world geodetic system (GRS 1980) to the
// Tokyo datum (Bessel 1841); InvertHelmertParams gives the way back.
constexpr stHelmertParams HELMERT_WORLD_TO_TOKYO = {14641.4, -50733.7, -68050.7, 0.0, 0.0, 0.0, 0.0};

// ---- Tables and globals ----------------------------------------------------

constexpr int32_t PLANE_ZONE_COUNT = 19;

// Origins of the zones 1..19 in decimal degrees (entry 0 unused), stored as
// 20 longitudes followed by 20 latitudes.
struct stZoneOrigins {
    double longitude[PLANE_ZONE_COUNT + 1];
    double latitude[PLANE_ZONE_COUNT + 1];
};
extern const stZoneOrigins g_ZoneOrigins;

// One row of the ellipsoid table. second is the inverse flattening when
// positive and the negated semi-minor axis when negative.
struct stEllipsoidRow {
    int32_t key;
    double a;
    double second;
    const char* name;
};
constexpr int32_t ELLIPSOID_ROW_COUNT = 50;       // keys 0..49
constexpr int32_t ELLIPSOID_END_KEY = -1;         // key of the row after the last
extern const stEllipsoidRow g_EllipsoidTable[ELLIPSOID_ROW_COUNT + 1];

constexpr int32_t ELLIPSOID_KEY_BESSEL = 4;       // Bessel 1841, Tokyo datum
constexpr int32_t ELLIPSOID_KEY_GRS80 = 19;       // GRS 1980, world geodetic system

extern int32_t g_PlaneZone;     // zone of the current data, 1..19; 0 = not set
extern int32_t g_DatumChoice;   // 1 = world geodetic system; any other value = Tokyo datum

// Ellipsoid key of a datum choice as g_DatumChoice holds it.
inline int32_t DatumEllipsoidKey(int32_t datumChoice)
{
    return datumChoice == 1 ? ELLIPSOID_KEY_GRS80 : ELLIPSOID_KEY_BESSEL;
}

// ---- Ellipsoids ------------------------------------------------------------

void InitEllipsoidBessel(stEllipsoid* ell);
void ResetEllipsoidBessel(stEllipsoid* ell);
// Row of the table with this key; an absent key gives Bessel 1841.
void InitEllipsoidByKey(stEllipsoid* ell, int32_t key);
// e2, ep2 and the meridian-arc coefficients from a and invF.
void CalcMeridianArcCoeffs(stEllipsoid* ell);
// Length of the meridian from the equator to latitude phi (radians), in metres.
double MeridianArcLength(const stEllipsoid& ell, double phi);

// ---- Plane rectangular coordinates -----------------------------------------

void GeoToPlane(const stEllipsoid& ell, double* x, double* y, double originLatitude,
                double originLongitude, double latitude, double longitude);
void PlaneToGeo(const stEllipsoid& ell, double x, double y, double originLatitude,
                double originLongitude, double* latitude, double* longitude);
// Latitude on the central meridian whose arc from the origin is x / 0.9999.
double FootpointLatitude(const stEllipsoid& ell, double x, double originLatitude);

// ---- Datum change ----------------------------------------------------------

// Moves latitude and longitude (height 0 on the source ellipsoid) by the Helmert
// parameters onto the target ellipsoid; the new height is dropped.
void TransformDatumHelmert(const stHelmertParams& params, const stEllipsoid& source,
                           const stEllipsoid& target, double* latitude, double* longitude);
// Geocentric X, Y, Z in metres, changed in place.
void ApplyHelmert(const stHelmertParams& params, double* X, double* Y, double* Z);
void GeocentricToGeodetic(const stEllipsoid& ell, double X, double Y, double Z,
                          double* latitude, double* longitude);
// Every value negated: the approximate inverse of a small Helmert change.
void InvertHelmertParams(const stHelmertParams& params, stHelmertParams* inverse);

// ---- Zones of the program's datum choices ------------------------------------

// The ellipsoid of a datum choice as g_DatumChoice holds it (1 GRS80, otherwise Bessel).
stEllipsoid DatumEllipsoid(int32_t datumChoice);
// Latitude and longitude of a plane point (X north, Y east) in zone 1..19 and
// back, on the ellipsoid of the datum choice (1 GRS80, otherwise Bessel).
void ZonePlaneToGeo(int32_t zone, int32_t datumChoice, double X, double Y, double* latitude, double* longitude);
void ZoneGeoToPlane(int32_t zone, int32_t datumChoice, double latitude, double longitude, double* X, double* Y);

// The angle split for showing: whole degrees, whole minutes and seconds rounded
// to secondsDecimals decimals (0..9), a carry going into the minutes and the
// degrees. Degrees are cut downwards (floor), so a negative angle has positive
// minutes and seconds.
struct stDms {
    int degrees;
    int minutes;
    double seconds;
};
stDms SplitDegrees(double degrees, int secondsDecimals = 5);

// An angle shown with one sign in front of the whole of it (-0.5 degree is
// "-0 30'"): *parts split from its magnitude as SplitDegrees does, *negative when
// a minus goes before them (not for an angle whose parts all show as 0). False,
// with nothing to show, for an angle that is no position: not finite or beyond
// a full turn.
bool SplitSignedDegrees(double degrees, int secondsDecimals, stDms* parts, bool* negative);
