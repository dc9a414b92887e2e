#pragma once
// Building the TIN from the random points inside the outline: what the other
// subsystems call in tin/.

#include <cstdint>

struct stRndPoint;

// Hole inversion flag of the TIN, stored in the headers of the TIN files; a new
// TIN starts with 0.
extern int32_t g_TriFlag;

// Values of g_TriEditMode that CalcTin reads.
constexpr int32_t TRI_EDIT_KEEP_MARKS = 55;   // run started by a mode: no closing message, marks 2 kept
constexpr int32_t TRI_EDIT_QUIET = 56;        // no closing message, marks 2 reset

// Triangulates the usable points inside g_BndList into g_TriLines. The caller has
// closed the outline, made it counter-clockwise (OrientPolygonCcw), marked the
// points outside it (MarkPointsOutsideOutline) and given the line array room for
// three lines a point. Afterwards g_TriValid is -1 exactly when a complete TIN was
// made; a run that stopped early (abort, failure, limit) leaves it 0, whatever
// lines it shows. In a silent run (a hand-off) no message is shown and every
// question takes its first answer. What it shows goes through tin/TinRun.h.
void CalcTin();

// One outline segment: start (Y1, X1), end (Y2, X2), easting first.
struct stOutlineSegment {
    double y1, x1, y2, x2;
};

// Writes the TIN work mark of every point 1..g_RndCount: 1 outside the outline
// (or on one of its lines, up to the rounding of the coordinates), 0 inside;
// outline points always 0. Nothing for an outline of fewer than three points.
void MarkPointsOutsideOutline();
// 1 when point p is outside the polygon the segments belong to or lies on one
// of them (up to the rounding of the coordinates), 0 when it is inside (the
// outline counter-clockwise).
int IsOutsideOutline(const stOutlineSegment* segments, int32_t count, const stRndPoint& p);
