#pragma once
// The grid of a survey-authority DEM file as its tags describe it: the envelope
// in latitude/longitude, the column and row index range and the start point of
// the values. The grid's corners are placed in plane coordinates at the centres
// of the corner cells; values run in rows from north to south, each row from
// west to east.

#include "app/DocFileFormats.h"
#include "app/Geodesy.h"

#include <cstdint>
#include <string>

class CTextLineSource;

// The text after tag in line up to the next "<" (the whole rest without one).
std::string MapTagText(const std::string& line, const char* tag);
// Two numbers separated by blanks and nothing else, each read whole (a and b
// are set only when both are numbers); the fault of the first that is not one
// (NUMBER_EMPTY when the text holds fewer than two, NUMBER_NOT_NUMBER more).
eNumberFault MapTwoNumbers(const std::string& text, double* a, double* b);
// NUMBER_OUT_OF_RANGE for a latitude beyond 90 or a longitude beyond 180
// degrees either way (a position given longitude first, or in another unit):
// projected, it would land far from anything the file describes.
eNumberFault MapLatLongFault(double latitude, double longitude);

struct stDemGrid {
    double south = 0, west = 0, north = 0, east = 0;
    int64_t lowCol = 0, lowRow = 0, highCol = 0, highRow = 0;
    int64_t nx = 1, ny = 1;
    bool ready = false;
    int coordValues = 0;        // "<jps:coordValues>" seen (the first: low, the second: high)
    double corner[4][2] = {};   // X, Y of the SW, SE, NE, NW cell centres

    // Places the corners in zone's plane on ell (zone 1..19).
    void Compute(const stEllipsoid& ell, int32_t zone);
    // The plane position of the cell at row and column (both from 1).
    void Point(int64_t row, int64_t col, double* X, double* Y) const;
    // Whether the grid is computed and has a cell at row and column (both from 1).
    bool Holds(int64_t row, int64_t col) const { return ready && row >= 1 && col >= 1 && row <= ny && col <= nx; }
};

// A grid value that marks no data (the files write -9999). Ground below sea
// level has negative heights of its own and is data.
inline bool DemNoData(double z) { return z < -9000; }

// Why a file's values cannot be placed: a value past the grid's last cell (or a
// start point outside it), or values in a file that gives no grid.
inline constexpr char DEM_VALUE_OUTSIDE_GRID[] = "格子のセルより多い値です（開始点から数えて格子の外になります）";
inline constexpr char DEM_NO_GRID[] = "値の格子 (範囲と図郭) がありません";

enum DemGridTag {
    DEM_TAG_NONE,           // none of the grid's tags
    DEM_TAG_READ,           // a bound or index read
    DEM_TAG_SOUTH_WEST,     // the south-west corner is known (a zone can be taken from it)
    DEM_TAG_RANGE,          // the index range is complete: the grid can be computed
    DEM_TAG_START,          // a start point: *startCol, *startRow (from 0)
    DEM_TAG_BAD,            // a tag whose numbers are no numbers of their kind (*fault, at src's line)
};

// Reads one line's envelope, index-range or start-point tag into grid. A
// "<jps:startSequence>" line takes its coordinates from the next line of src.
// Bounds are numbers read whole, latitudes within 90 and longitudes within 180
// degrees either way; indices whole numbers of 0 to a billion.
DemGridTag ReadDemGridTag(const std::string& line, CTextLineSource& src, stDemGrid* grid, int64_t* startCol,
                          int64_t* startRow, eNumberFault* fault);
