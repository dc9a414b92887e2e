#pragma once
// HTF map files (records that begin with a "%" keyword, each followed by its
// coordinate lines) into the background vector store: "%LINE" and "%AREA"
// become polylines, "%POINT" a labelled text record, each on the layer and
// colour of its feature class. Coordinates are plane coordinates (REALM),
// latitude/longitude in seconds (BLSECOND) or degrees (BLDEGREE), or map
// coordinates (NORMALIZED) placed through the sheet of "%MESHCODE" with the
// range of "%COORDDOMAIN".

#include "xml/MapStore.h"

#include <cstdint>

// Feature classes in the order of the options dialog: 主曲線, 計曲線,
// 補助曲線, 海, 主要河川, 詳細河川, 湖沼, 湖沼（小）, 湿地, その他.
// Code 111 is a contour (subcode 2 index, 3 auxiliary); 121 and 122 are
// water (subcodes 2..6 the river and lake classes); any other code is その他.
int HtfFeatureClass(int32_t code, int32_t subcode);

// A map sheet in degrees.
struct stMapSheet {
    double south, west, north, east;
};
// The sheet of a mesh code: 1..10000 a first-level sheet pqrs (2/3° by 1°);
// above, the first six digits pqrstu of a second-level sheet (1/12° by 1/8°).
// False for 0 or less, for codes above 10000 with fewer than six digits and
// for a fifth or sixth digit of 8 or 9.
bool MapMeshSheet(int64_t code, stMapSheet* sheet);

constexpr int32_t HTF_READ = 0;
constexpr int32_t HTF_SCAN = 1;

// scan: only guess the zone (g_PlaneZone) from the first geographic position
// or mesh code, and stop there. Otherwise reads the file into the store with
// the classes' styles, on the ellipsoid of g_DatumChoice about the origin of
// g_PlaneZone; before the first file of a batch (fileIndex 0) it asks whether
// to discard the drawing held.
// 0 when the file was read (or the scan ended); -1 when it cannot be opened
// (no message) or the store could not grow (reported; this file's records are
// taken away, earlier files' stay). A read error is reported and keeps nothing
// of the file; a file without HTF records, records cut short by the end of the
// file and coordinate lines that are no two numbers are reported too (what was
// read stays).
int ImportHtfFile(int32_t scan, const char* path, int32_t fileIndex, const stMapClassStyle& style);
