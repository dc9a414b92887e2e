#pragma once
// The survey authority's DEM XML files (one map cell each: a grid envelope in
// latitude/longitude, its index range, the values row by row from the north-west
// and a start point) read line by line into the random points: one point per
// value at the centre of its cell, in plane coordinates of g_PlaneZone on the
// datum of g_DatumChoice. A no-data value becomes a point named "_W" at 0 that
// is kept out of the TIN.

#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

constexpr int32_t DEM_READ = 0;
constexpr int32_t DEM_SCAN = 1;

// scan: only sets g_PlaneZone from the grid's south-west corner. Otherwise
// appends the file's values after the points held. 0 when read or scanned; -1
// when the file cannot be opened (no message), cannot be read whole, holds a
// grid too large, or the point array cannot grow: then none of this file's
// points stay (the points before it do) and the file is named in a message.
// Shows the wait cursor and disables the main window; the caller enables it.
int ImportGsiDemXml(int32_t scan, const char* path);

// Reads the files in order after sizing the point array from their sizes, with
// the progress in the status bar. The first file gives the zone, which the user
// confirms (CSet_19). -1 when no zone was found, the zone was not confirmed or
// no point at all was read; 0 otherwise (also when a later file failed and
// ended the batch: the files before it stay).
int ImportGsiDemFiles(const std::vector<CString>& paths);
