#pragma once
// What the DXF information panel does to the background-drawing store: picks of
// an element or a part of it, the crossings of two picked ranges, the order of a
// dragged multi-selection, deletions that keep the pieces of a cut polyline
// apart, and the outline (".BN2") and hole (".HOL") files of a picked polyline.
// v is the store's 1-based record array.

#include "dxf/DxfPicks.h"
#include "dxf/DxfStore.h"

#include <cstdint>
#include <functional>
#include <vector>

// The picked record and the selected range; 0 for none.
struct stDxfRange {
    int32_t record = 0;
    int32_t first = 0, last = 0;
};

// The element holding record r: from the nearest first record at or before r
// through the continuation records after it. A point or a text stands alone.
stDxfRange FindDxfElement(const stDxfVertex* v, int32_t count, int32_t r);

// The pick after a plain click found record r, given the current pick:
//  - a point or text (found or picked before): that record alone;
//  - a second click on the polyline whose whole run is selected: the part
//    between the two picked records, the earlier pick kept;
//  - otherwise r and its whole element.
stDxfRange NextDxfPick(const stDxfVertex* v, int32_t count, const stDxfRange& current, int32_t r);

// The crossings of the segments of range a with those of range b (pairs of the
// same segment number left out).
std::vector<stDxfCrossPoint> DxfRangeCrossings(const stDxfVertex* v, const stDxfRange& a, const stDxfRange& b);

// Orders the polylines a drag crossed: one entry takes the height of its first
// record (or *given); more are sorted by their distance from the drag's start
// and numbered, each at row x interval.
void OrderDxfDragEntries(std::vector<stDxfEditEntry>& entries, const stDxfVertex* v, double interval,
                         const double* given);

// Removes the records of the store for which remove(index, record) is true,
// keeping the order; a kept continuation whose predecessor went becomes the
// first record of a new element. Returns the number removed.
int32_t RemoveDxfRecords(const std::function<bool(int32_t, const stDxfVertex&)>& remove);
// Records first..last, or with selectedOnly those whose selection byte is set.
int32_t DeleteDxfSelection(int32_t first, int32_t last, bool selectedOnly);
// Records outside the plan rectangle (X northing, Y easting, bounds kept).
int32_t DeleteDxfOutside(double minX, double minY, double maxX, double maxY);

// Closeness under which outline vertices count as one, metres.
constexpr double DXF_OUTLINE_MERGE = 0.002;

// Outline file lines "X,Y,Z" of records first..last: a record after the first is
// left out within DXF_OUTLINE_MERGE of its predecessor in the store or of the
// first record. Hole file: the same, only the last record compared with the
// first, then "E". False when the file could not be written: a file of that
// name then stays as it was.
bool WriteDxfOutlineFile(const char* path, const stDxfVertex* v, int32_t first, int32_t last);
bool WriteDxfHoleFile(const char* path, const stDxfVertex* v, int32_t first, int32_t last);
