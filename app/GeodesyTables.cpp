// Start values of the geodesy globals: the zone origins, the ellipsoid table,
// the current plane zone and the datum choice. All are constant-initialised.

#include "Geodesy.h"

namespace {
// Degrees and minutes as published, as decimal degrees.
constexpr double Dm(double degrees, double minutes) { return degrees + minutes / 60.0; }
}

// ---- Zone origins ------------------------------------------------------------

const stZoneOrigins g_ZoneOrigins = {
    // longitude, zones 0 (unused) to 19
    {0.0, Dm(129, 30), Dm(131, 0), Dm(132, 10), Dm(133, 30), Dm(134, 20), Dm(136, 0),
     Dm(137, 10), Dm(138, 30), Dm(139, 50), Dm(140, 50), Dm(140, 15), Dm(142, 15),
     Dm(144, 15), Dm(142, 0), Dm(127, 30), Dm(124, 0), Dm(131, 0), Dm(136, 0), Dm(154, 0)},
    // latitude, zones 0 (unused) to 19
    {0.0, 33, 33, 36, 33, 36, 36, 36, 36, 36, 40, 44, 44, 44, 26, 26, 26, 26, 20, 26},
};

// ---- Ellipsoids --------------------------------------------------------------
// Keys 7, 9, 34 and 42 are in feet; keys 35, 47 and 48 are spheres (a = b).

const stEllipsoidRow g_EllipsoidTable[ELLIPSOID_ROW_COUNT + 1] = {
    {0, 6378137.0, 298.257222101, "default"},
    {1, 6377563.396, 299.3249646, "Airy 1830"},
    {2, 6377340.189, 299.3249646, "Airy Modified 1849"},
    {3, 6378160.0, 298.25, "Australian National Spheroid"},
    {4, 6377397.155, 299.152813, "Bessel 1841"},
    {5, 6377492.018, 299.1528128, "Bessel Modified"},
    {6, 6377483.865, 299.1528128, "Bessel Namibia"},
    {7, 20926348.0, -20855233.0, "Clarke 1858"},
    {8, 6378206.4, -6356583.8, "Clarke 1866"},
    {9, 20926631.531, -20855688.674, "Clarke 1866 Michigan"},
    {10, 6378300.789, -6356566.435, "Clarke 1880 (Benoit)"},
    {11, 6378249.2, -6356515.0, "Clarke 1880 (IGN)"},
    {12, 6378249.145, 293.465, "Clarke 1880 (RGS)"},
    {13, 6378249.145, 293.4663077, "Clarke 1880 (Arc)"},
    {14, 6378249.2, 293.46598, "Clarke 1880 (SGA 1922)"},
    {15, 6377276.345, 300.8017, "Everest 1830 (1937 Adjustment)"},
    {16, 6377298.556, 300.8017, "Everest 1830 (1967 Definition)"},
    {17, 6378137.0, 298.257222101, ""},
    {18, 6377304.063, 300.8017, "Everest 1830 Modified"},
    {19, 6378137.0, 298.257222101, "GRS 1980"},
    {20, 6378200.0, 298.3, "Helmert 1906"},
    {21, 6378160.0, 298.247, "Indonesian National Spheroid"},
    {22, 6378388.0, 297.0, "International 1924"},
    {23, 6378137.0, 298.257222101, ""},
    {24, 6378245.0, 298.3, "Krassowsky 1940"},
    {25, 6378145.0, 298.25, "NWL 9D"},
    {26, 6378137.0, 298.257222101, ""},
    {27, 6376523.0, 308.64, "Plessis 1817"},
    {28, 6378298.3, 294.73, "Struve 1860"},
    {29, 6378300.0, 296.0, "War Office"},
    {30, 6378137.0, 298.257223563, "WGS 84"},
    {31, 6378137.0, 298.257223563, "GEM 10C"},
    {32, 6378136.2, 298.257223563, "OSU86F"},
    {33, 6378136.3, 298.257223563, "OSU91A"},
    {34, 20926202.0, -20854895.0, "Clarke 1880"},
    {35, 6371000.0, -6371000.0, "Sphere"},
    {36, 6378160.0, 298.247167427, "GRS 1967"},
    {37, 6378137.0, 298.257222101, ""},
    {38, 6378137.0, 298.257222101, ""},
    {39, 6378137.0, 298.257222101, ""},
    {40, 6378137.0, 298.257222101, ""},
    {41, 6378135.0, 298.257, "Average Terrestrial System 1977"},
    {42, 20922931.8, -20853374.58, "Everest (1830 Definition)"},
    {43, 6378135.0, 298.26, "WGS 72"},
    {44, 6377301.243, 300.8017255, "Everest 1830 (1962 Definition)"},
    {45, 6377299.151, 300.8017255, "Everest 1830 (1975 Definition)"},
    {46, 6377397.155, 299.1528128, "Bessel Namibia (GLM)"},
    {47, 6370997.0, -6370997.0, "GRS 1980 Authalic Sphere from Clarke 1866"},
    {48, 6371007.0, -6371007.0, "GRS 1980 Authalic Sphere from GRS 1980"},
    {49, 6378140.0, 298.257, "Xian 1980"},
    {ELLIPSOID_END_KEY, 0.0, 0.0, ""},
};

// ---- Current zone and datum ----------------------------------------------------

int32_t g_PlaneZone = 0;
int32_t g_DatumChoice = 1;
