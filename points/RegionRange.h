#pragma once
// The processing range of the valid/invalid region editor: a horizontal circle
// around point A, or a band along A -> B (optionally one side only), with an
// optional vertical limit against a reference plane through A. Points outside
// get state bit RND_STATE_OUT_OF_RANGE; the region tools pass them by.
//
// Axes: X northing, Y easting, Z elevation (metres). The reference plane is
// horizontal for the circle; for the band it holds the line A-B and is tilted
// across it towards the optional third point C.

#include <cstdint>

struct stRndPoint;

constexpr uint8_t RND_STATE_OUT_OF_RANGE = 0x40;   // outside the processing range
constexpr uint8_t RND_STATE_PROTECTED = 0x80;      // validity and name are not changed
constexpr uint8_t RND_STATE_BATCH = 0x10;          // added by the latest selection step
constexpr uint8_t RND_STATE_SELECTED = 0x02;       // selected by a region tool
constexpr uint8_t RND_STATE_SELECT_BITS = RND_STATE_SELECTED | RND_STATE_BATCH;

// g_RangeVertMode values: keep the points at or above / at or below V over the
// plane; both together mean no vertical limit.
constexpr uint32_t RANGE_AT_OR_ABOVE = 1;
constexpr uint32_t RANGE_AT_OR_BELOW = 2;
// g_RangeSide values.
constexpr int32_t RANGE_RIGHT_SIDE = 1;
constexpr int32_t RANGE_LEFT_SIDE = -1;
// g_RangeState values.
constexpr int32_t RANGE_STATE_INITIAL = 1;
constexpr int32_t RANGE_STATE_WIDTH_SET = 3;
constexpr int32_t RANGE_POS_ONLY = -1;             // g_RangePointB: only g_RangePosB is known

extern int32_t g_RangePointA;        // circle centre or band start; 0 none
extern int32_t g_RangePointB;        // band end; 0 circle; RANGE_POS_ONLY
extern int32_t g_RangePointC;        // tilts the band's plane; 0 none
extern double g_RangePosA[3];        // X, Y, Z of A and B as last picked
extern double g_RangePosB[3];
extern double g_RangeHorzDist;       // H: circle radius, band half width
extern double g_RangeVertDist;       // V
extern double g_RangeSlope;          // rise over run of the plane across the band
extern int32_t g_RangeState;         // 0 until the editor first opens
extern int32_t g_RangeSide;
extern uint32_t g_RangeVertMode;
extern int32_t g_RangeActive;        // the range was set by the mouse tools
extern double g_RangeCircleRadius;   // H remembered for the circle
extern uint8_t g_RangeCentreHeld;    // the circle's centre point was deleted
extern double g_RangeCentrePos[3];
extern int32_t g_RangeCircleMode;    // 1 while the circle range (円形) is chosen
extern int32_t g_RangeBandMode;      // 1 while the band range (矩形) is chosen

// One range, resolved to coordinates.
struct stRangeSpec {
    double pa[3] = {0, 0, 0};
    bool band = false;
    double pb[3] = {0, 0, 0};
    bool hasC = false;
    double pc[3] = {0, 0, 0};
    double horz = 0;                 // H
    double vert = 0;                 // V
    uint32_t vertMode = 0;
    int32_t side = 0;
};

// Sets or clears RND_STATE_OUT_OF_RANGE on points 1..n for the range and returns the plane's slope across the band (0
// for a circle or without C; NaN, no gradient, when C lies over the line A-B or less than GRADE_MIN_RUN across
// from it). A band's ends are outside (t = 0 and t = L).
// A band whose ends coincide acts as the circle of radius H around A. A
// vertical limit with V >= 0 keeps |p| <= V, with V < 0 keeps |p| > |V|.
double ApplyRangeMask(stRndPoint* points, int32_t n, const stRangeSpec& spec);

// The range globals on the document's points (the shown ones while protected
// points are hidden): drops range points beyond the count, resolves A, B and C, and recomputes the mask and g_RangeSlope. No
// range (A 0 and no held circle centre) clears the bit on every point.
void ApplyProcessingRange();

// The read-out of the range while C is set: the slope x -100 in percent with two
// decimals and a sign, "+0.00%" when it rounds to zero, "---" without a gradient.
void FormatRangeSlope(char* out, int size, double slope);
