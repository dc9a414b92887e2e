#pragma once
// The survey authority's DEM XML files (one map cell each: a grid envelope in
// latitude/longitude, its index range, the values row by row from the north-west
// and a start point) read line by line into the random points: one point per
// value at the centre of its cell, in plane coordinates of g_PlaneZone on the
// datum of g_DatumChoice. A no-data value becomes a point named "_W" at 0 that
// is kept out of the TIN.

#include <cstdint>

constexpr int32_t DEM_READ = 0;
constexpr int32_t DEM_SCAN = 1;

// How the read of one file ended.
enum class GsiDemResult {
    Read,          // read (or scanned)
    NoValues,      // no elevation in it
    NotOpened,     // the file cannot be opened
    OutOfMemory,   // the point array could not grow
    TooLarge,      // a grid too large for the point array
    Unreadable,    // a read error
    BadValue,      // a value or a grid tag that is no number of its kind, or the file ends before its DEM
};

// scan: only sets g_PlaneZone from the grid's south-west corner. Otherwise
// appends the file's values after the points held (the data then count as
// modified). After OutOfMemory, TooLarge, Unreadable or BadValue (*fault,
// when given, the line and why) none of this file's points stay (the points
// before it do).
struct stMapNumberFault;
GsiDemResult ReadGsiDemFile(int32_t scan, const char* path, stMapNumberFault* fault = nullptr);
// g_RndValid for the points held after a read.
void SettleGsiDemPoints();

// The point array sized once for a batch of files of totalBytes in all (70
// points per KiB after the points held); false when it could not grow.
bool ReserveGsiDemPoints(int64_t totalBytes);
