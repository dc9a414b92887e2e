#pragma once
// The positions random points are made at from background-drawing records:
// vertices, points at a fixed interval along polylines, texts read as
// elevations, and the heights of the height list. The walks hand positions to
// a callback; DxfPointAdder (dxf/DxfPointGen) turns them into random points.

#include "dxf/DxfStore.h"

#include <cstdint>
#include <functional>
#include <vector>

// How 追加 makes points.
constexpr int DXF_POINTS_VERTICES = 0;   // every record
constexpr int DXF_POINTS_INTERVAL = 1;   // first and last record, points every interval
constexpr int DXF_POINTS_BOTH = 2;       // every record and points every interval
constexpr int DXF_POINTS_TEXT = 3;       // texts whose text is an elevation

// Shortest interval the panel takes, metres.
constexpr double DXF_MIN_POINT_INTERVAL = 0.002;
// Interval points closer than this to a vertex are not made; shorter segments are skipped.
constexpr double DXF_POINT_VERTEX_TOL = 0.001;
// Above this estimate the whole-store interval run asks first.
constexpr int64_t DXF_POINTS_ASK_ABOVE = 999999;

// One generated position. record: the store record it copies (its layer names
// the point), 0 for a position between two records (the point keeps the name
// given last).
using DxfPointEmit = std::function<void(double X, double Y, double Z, int32_t record)>;

// The text of a text record read whole as one finite number (blanks around
// it allowed). False for any other text: "12.5m" or "12,5" is no elevation.
bool ParseDxfTextElevation(const char* text, double& z);

// Plan length of the polyline through records first..last.
double DxfPlanLength(const stDxfVertex* v, int32_t first, int32_t last);

// The walk along records first..last (v is 1-based) with method
// DXF_POINTS_INTERVAL or DXF_POINTS_BOTH and interval d:
//  - one record: only DXF_POINTS_BOTH makes it;
//  - a polyline shorter than d: its two end records;
//  - otherwise the first record, every record with DXF_POINTS_BOTH, points at
//    every multiple of d measured along the polyline from its start (none
//    within DXF_POINT_VERTEX_TOL of a vertex) and the last record. Segments
//    shorter than DXF_POINT_VERTEX_TOL are skipped, the last record with them.
// z, when given, replaces every elevation (the height of a contour or a typed one).
// shortGivesAll: a polyline shorter than d gives all its records instead of its ends.
void WalkDxfRange(const stDxfVertex* v, int32_t first, int32_t last, int method, double d,
                  const double* z, const DxfPointEmit& emit, bool shortGivesAll = false);

// Number of points an interval run over the whole store may make: the total
// plan length of all polylines, 10 % added, divided by the interval.
int64_t EstimateDxfIntervalPoints(const stDxfVertex* v, int32_t count, double d);

// Calls f(first, last) for every element of the store in order: a polyline
// from its first record to its last continuation, a point or a text alone.
// Records of other kinds are skipped.
void ForEachDxfElement(const stDxfVertex* v, int32_t count, const std::function<void(int32_t, int32_t)>& f);

// ---- Height list --------------------------------------------------------------

// The interval of the height list as typed: negative values become 0 (shown),
// and the value used is at least 0.001.
double ClampDxfContourInterval(double typed);

// Fills the ticked rows around row base (0-based) from its height: with
// ascending the k-th ticked row above base gets base - k * interval and the
// k-th ticked row below gets base + k * interval; descending reverses the
// signs. Unticked rows keep their value and are not counted.
void FillDxfContourHeights(std::vector<double>& heights, const std::vector<uint8_t>& ticked, int base,
                           double interval, bool ascending);
