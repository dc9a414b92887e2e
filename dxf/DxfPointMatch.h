#pragma once
// Random points lying on a picked background-drawing element or range, and the
// changes the DXF panel makes to them (used / unused, a new name).
//
// A point lies on records first..last when it is within tol of a record in X
// and in Y, or within tol of a segment between two records with its foot on the
// segment or within tol of an end (DistPointToSegment). The geometric search
// finds them through a grid over the segments; the simple search takes the run
// of point numbers between the points found at the two end records.

#include "app/DataStore.h"
#include "dxf/DxfStore.h"

#include <cstdint>
#include <vector>

// Whether point (X, Y) lies on records first..last (v 1-based) as stated above.
bool IsPointOnDxfRange(const stDxfVertex* v, int32_t first, int32_t last, double X, double Y, double tol);

// Indices (ascending) of the points 1..count of pts that lie on records
// first..last: through a segment grid, the same points as testing every point
// against every record.
std::vector<int32_t> FindPointsOnDxfRange(const stRndPoint* pts, int32_t count, const stDxfVertex* v,
                                          int32_t first, int32_t last, double tol);
// The same by testing every pair (reference for the grid).
std::vector<int32_t> FindPointsOnDxfRangeAllPairs(const stRndPoint* pts, int32_t count, const stDxfVertex* v,
                                                  int32_t first, int32_t last, double tol);
// The simple search: the inclusive run of point numbers between the lowest
// numbered point within the tol box of record first and that of record last
// (in either order); empty when either has none.
std::vector<int32_t> FindPointRunOnDxfRange(const stRndPoint* pts, int32_t count, const stDxfVertex* v,
                                            int32_t first, int32_t last, double tol);

// What 未使用点, 使用点 and 点名変更 do to a point.
struct stDxfPointChange {
    bool rename = false;
    int16_t flag1 = 0;            // 1 unused, 0 used (without rename)
    char name[RND_NAME_BYTES] = {};   // the new name, at most 8 bytes
};

// Applies change to the points made from crossings (indices beyond the point
// count are skipped), then, when first is a record (1..vertex count), to the
// points on first..last by the geometric or the simple search. Returns the
// number of points changed, crossing points included.
int32_t ChangePointsOnDxfPick(const stDxfPointChange& change, const std::vector<int32_t>& crossings,
                              const stDxfVertex* v, int32_t vertexCount, int32_t first, int32_t last, double tol,
                              bool simple);
