#pragma once
// The length units of a LAS file's coordinates, from its coordinate system
// records: the GeoTIFF keys of formats 0 to 5 and the OGC WKT text of version
// 1.4. The program works in metres: a file in feet is read as metres; a file
// whose points are latitudes and longitudes is refused; one whose unit cannot
// be read is read as it stands, and the reader says so.

#include <cstddef>
#include <string>

namespace cloudlink {

// Metres per unit of the plan coordinates and of the heights.
struct stLasUnits {
    double plan = 1.0;
    double height = 1.0;
    bool angles = false;   // the points are latitudes and longitudes
    bool heightsUnknown = false;   // the heights' system is named, not their unit: they take the plan unit
};

// The GeoKey directory (the record's bytes, an array of 16-bit values) and the
// double parameters it points into (may be empty). A unit key gives the unit;
// without one, the unit of the system the directory names by its EPSG number.
// A directory without either leaves *units as they are; heights without a unit
// of their own take the plan unit. Heights whose system is named (its number,
// its datum or its citation) with no unit the reader knows set heightsUnknown,
// and *why says why. False with *why for a unit or a projected system's number
// not known, a projected system of the file's own without a unit key, or a
// geographic or geocentric system (then angles is set).
bool UnitsFromGeoKeys(const unsigned char* keys, size_t keyBytes, const unsigned char* doubles, size_t doubleBytes,
                      stLasUnits* units, std::string* why);

// The WKT text of a coordinate system (WKT 1 or 2, a compound system's plan
// and height parts apart); text of nothing but blanks and NULs leaves *units
// as they are. False with *why as above, or for text that cannot be read.
bool UnitsFromWkt(const std::string& wkt, stLasUnits* units, std::string* why);

// What the EPSG registry says of a coordinate system's number (the table is
// made from PROJ's database by scripts/make-epsg-units.py): its kind and, for a
// projected or vertical system, the metres per unit of its length unit in
// *metres (left as it is for the other kinds).
enum class eEpsgSystem { UNKNOWN, PROJECTED, VERTICAL, GEOGRAPHIC, GEOCENTRIC };
eEpsgSystem EpsgSystemOf(unsigned code, double* metres);
// Metres per unit of a length unit by its EPSG number (a GeoTIFF unit key): the
// units the table's systems are given in; 0 for any other number.
double EpsgUnitMetres(unsigned code);
// The EPSG dataset the table of numbers was made from ("v10.076").
const char* EpsgTableVersion();

} // namespace cloudlink
