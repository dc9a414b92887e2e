#pragma once
// Numeric maps (数値地図): gridded elevations in a fixed-column text file, one
// header line and one line per grid row. The grid becomes one point per node,
// on a local metric grid or in plane rectangular coordinates of a zone
// (optionally changing the datum between the Tokyo datum and the world geodetic
// system), with the grid's TIN and outline built directly: two triangles per
// cell, split from the north-west to the south-east corner, with no Delaunay
// step.

#include "app/DataStore.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t NUMERIC_MAP_MIN_SIDE = 2;     // fewest rows and columns of a grid
constexpr int32_t NUMERIC_MAP_MAX_SIDE = 999;   // the header's three-digit fields
constexpr int32_t NUMERIC_MAP_NO_DATA = -9999;  // decimetres

// The header's fields and the elevations of every node, row by row from the
// north (node of row r, column c at r x columns + c), in metres.
struct stNumericMap {
    int32_t datum = 0;           // 2000 or more: world geodetic system
    int32_t columns = 0, rows = 0;
    double southLat = 0, westLon = 0, northLat = 0, eastLon = 0;   // degrees
    std::vector<double> z;       // 0 at a node without data
    std::vector<uint8_t> noData; // 1 at a node without data (-9999, or a row the header's flags leave out)
    int64_t zeroNodes = 0;       // how many nodes are without data (at Z 0)
};

// Reads and checks a whole file without touching the program's data. An empty
// string when it was read; otherwise why not (the file cannot be opened, the
// header is short or its grid is under 2 x 2 or over 999 x 999, the file ends
// before the rows its header announces, a read error).
std::string ReadNumericMapFile(const char* path, stNumericMap* map);

// Node positions (X north, Y east) in point order.
struct stGridPlace {
    std::vector<double> X, Y;
};
// The local grid: cell size 50 m for a file extension starting with "M", 250 m
// for "S", 1000 m otherwise; the south-west node at (0, 0).
double NumericMapCellSize(const char* path);
void PlaceLocalGrid(const stNumericMap& map, double cell, stGridPlace* place);
// Public coordinates: every node at its cell centre, changed from the source
// datum (1 world, 0 Tokyo) to the other one when convert, projected about the
// origin of zone on the target datum.
void PlaceZoneGrid(const stNumericMap& map, int32_t zone, int32_t sourceDatum, bool convert, stGridPlace* place);

// Lines of the grid TIN of rows x columns points (numbered row by row from 1):
// 3 rows columns - 2 rows - 2 columns + 1.
int64_t GridTinLineCount(int32_t rows, int32_t columns);
// Writes them to lines[1..count] (the outline first, the outside on the left,
// then cell by cell its top edge, its left edge and its diagonal) and the end
// record after them.
void BuildGridTin(int32_t rows, int32_t columns, stTriLine* lines);
// The outline round the grid into bnd: [0] the 2 rows + 2 columns - 4 points,
// then the points from the north-west corner down the west side, along the
// south, up the east and back along the north, and the first point again.
void BuildGridOutline(int32_t rows, int32_t columns, int32_t* bnd);

// "<path>\n<what>": how the messages about a numeric map name it.
std::string NumericMapMessage(const char* path, const char* what);

// Room for the grid's points and TIN lines, made before anything is replaced.
enum class NumericMapRoom { Made, NoPointMemory, NoLineMemory };
NumericMapRoom MakeRoomForNumericMap(int32_t rows, int32_t columns);
// The points, the TIN and the outline replaced by the grid's (room made first).
// A node without data comes in at Z 0 with the invalid first flag (1): no TIN
// line or triangle uses it, and the outline round the grid is kept only when
// none of its nodes is without data (there is none otherwise).
void StoreNumericMapGrid(const stNumericMap& map, const stGridPlace& place);

// The writer's fixed grid: 136 x 165 nodes of 50 m.
constexpr int32_t MESH_COLUMNS = 136, MESH_ROWS = 165;
// The first of points 1..136 x 165 whose height the grid's five columns cannot
// hold in decimetres (one that rounds past 9999.9 m, or to -999.9 m and below,
// which would read as the no-data mark); 0 when every height fits. A point with
// the invalid first flag (1), as a node without data comes in, is written as
// the no-data mark -9999 whatever its Z.
int32_t FirstNumericMapHeightOutside();
// Points 1.. (row by row from the north) written to path as such a numeric
// map, through a temporary file that replaces path only when it was written
// whole. False when it could not be written, or when a height does not fit
// (FirstNumericMapHeightOutside): nothing is then written.
bool WriteNumericMapMeshFile(const std::string& path);
