#pragma once
// The TIN made again inside the outline or inside a polygon and merged with the
// lines of the existing TIN around it. The TIN command that builds a new TIN or
// keeps the existing one is tin/TinCommand.h.
//
// Merging. The new TIN is built by CalcTin inside a boundary polygon (the outline,
// or the polygon of a partial recalculation) while the old lines wait in a copy.
// Point state bits mark the area: RND_STATE_MARKED (0x10) on the points inside
// it, polygon points included, and RND_STATE_WORK (0x20) on the polygon points.
// 1. Boundary merge: every new line t -> u without a left triangle (a line of the
//    polygon) takes the old triangle beyond it from the first old line joining t
//    and u. Running the same way, the old line's left apex becomes the new left
//    apex. Running the other way, the old right apex F becomes the new left apex;
//    when no old line that stays (step 2) owns the triangle u-t-F (F -> u with
//    right apex t, or t -> F with right apex u), the new line is turned round into
//    u -> t with left apex D (its former right apex) and right apex F, so that it
//    owns that triangle, and a new line D -> t with right apex u is made to own
//    the new triangle (a new line t -> D with left apex u is turned round if need
//    be). The full form (whole TIN) also clears state bit 0x01 of t and u.
// 2. Compaction: an old line with both ends on the polygon goes when it is a
//    polygon edge or runs inside the polygon (judged by the interior angle the
//    polygon makes at its end); any other old line goes when both its ends are
//    inside the area. The old lines that stay keep their order and the new
//    lines follow them.
// A new TIN is merged only when CalcTin finished it (g_TriValid set): a run that
// stopped early leaves the existing TIN as it was.

#include <cstdint>

struct stRndPoint;
struct stTriLine;

constexpr int32_t TIN_MAX_POINTS = 500000000;      // the TIN command refuses more points

// -1 while the TIN command's calculation runs; a second command returns at once.
extern int32_t g_TinCalcRunning;

// Outline segments (outline[i] to outline[i + 1], i = 1..N) that would cut
// through the TIN of lines 1..lineCount. Only a segment whose two ends both carry
// RND_STATE_MARKED (used by the TIN) is judged: it passes when a line joins its
// ends, or when at least two outline lines of the TIN (no left triangle) that
// share exactly one end with it have its other end on their outer side. -1 when
// the work memory cannot be had.
int32_t CountOffendingOutlineSegments(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                      int32_t lineCount, const int32_t* outline);

// Steps 1 and 2 above. lines holds the new TIN in records 1..newCount and has room
// for capacity records; oldLines holds the old TIN. Returns the merged count with
// the end record after it, or -1 (nothing changed) when the merged lines and the
// end record would not fit or the work memory cannot be had.
int32_t MergeTinLines(stRndPoint* points, int32_t pointCount, const stTriLine* oldLines, int32_t oldCount,
                      stTriLine* lines, int32_t newCount, int32_t capacity, const int32_t* polygon, bool fullForm);

// The inside of the closed outline triangulated anew and merged with the existing
// lines outside it. An outline segment that would cut through the existing TIN
// gets "既存三角網を残す場合は\n外周が三角網に沿うようにしてください" and changes
// nothing.
void CalcWholeTin();
// Whether every point of list (count list[0], points list[1..]: an outline, a
// polygon or a breakline) has a height: these become TIN corners whatever
// their exclusion flag says.
// If not, the first without one is picked (g_PickPointA) and named in a
// message, and false is returned. CalcWholeTin and CalcPartialTin ask it
// before they change a flag; a caller that marks lines first asks it before.
bool CornersHaveHeights(const int32_t* list);
// The inside of the polygon in g_PickList (closed, counter-clockwise) triangulated
// anew and merged into the TIN; quiet passes on to RepairTinOrientation.
void CalcPartialTin(uint8_t quiet);

// A new TIN inside the closed outline, without questions: the line array grown to
// linesPerPoint lines a point when it can be (the capacity changes only then), the
// outline made counter-clockwise, the points outside it marked, CalcTin.
void BuildNewTinInsideOutline(int32_t linesPerPoint);
