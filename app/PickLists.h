#pragma once
// The two pick chains of the editing modes and the helpers that clear them, empty
// the outline, orient a ring and mark the points inside a ring.
//
// A chain has the form of the outline list: [0] the count n, [1..n] point
// numbers, [n + 1] a copy of [1] when the ring is closed, then 0. Membership is
// mirrored in the state byte of the points: 0x02 for g_PickList, 0x04 for
// g_PickList2. "Every point" below means records 1 up to the end mark.

#include <cstdint>

constexpr int32_t PICK_LIST_ENTRIES = 200003;    // count included
constexpr int32_t PICK_LIST2_ENTRIES = 200004;

extern int32_t g_PickList[PICK_LIST_ENTRIES];    // outline stretch, hole ring, partial TIN polygon
extern int32_t g_PickList2[PICK_LIST2_ENTRIES];  // new points, breakline, point chains

// Modes of MarkPointsInPolygon.
constexpr int MARK_POLYGON_TIN = 0;              // TIN work mark: 1 outside (outline points 0)
constexpr int MARK_POLYGON_CLIP = 1;             // any other value: clip code 0 inside, 1 outside

// Empties g_BndList (all entries 0) and, while there are points, zeroes the TIN
// work mark and the state byte of every point.
void ClearOutline();
// Forgets picks A and B; with at least two points empties g_PickList and clears
// bit 0x02 of every point.
void ClearPointSelection();
// With at least two points empties g_PickList2 and clears bit 0x04 of every
// point (the picks stay).
void ClearPickedPolyline();
// Forgets picks A and B; with at least two points empties both chains and clears
// bits 0x02 and 0x04 of every point.
void ResetSelection();
// True while a tool runs (g_EditOp not 0) and one of the first four entries of
// g_PickList is set.
bool PickListInUse();

// Values of g_TriEditMode and g_RndEditMode that StepBackPick reads.
constexpr int32_t TRI_EDIT_OUTLINE_INPUT = 1;
constexpr int32_t TRI_EDIT_PICK1_CHAINS[] = {33, 53, 54, 55};   // chains in g_PickList
constexpr int32_t TRI_EDIT_PICK2_CHAINS[] = {34, 56};           // chains in g_PickList2
constexpr int32_t RND_EDIT_PICK2_CHAINS[] = {7, 9};
// The Delete key of the chain tools: takes back the last pick of the chain the
// current tool builds, chosen by g_TriEditMode, then g_RndEditMode.
// - Outline input: a closed outline is opened (its closing entry cleared);
//   an open one loses its last point (state byte 0). Nothing on an empty
//   outline, and then no repaint.
// - The g_PickList tools: the last entry goes with its bit 0x02; an emptied
//   chain clears pick A.
// - The g_PickList2 tools: the same with bit 0x04.
// When the new last point lies off the screen the view centre moves to it.
// With a tool running the main view is repainted (g_RedrawFlags 7).
void StepBackPick();
// Every TIN line whose start and end both carry RND_STATE_MARKED becomes a hole
// line (unmark 0: its point fields negative) or a plain line again (unmark not
// 0: positive); TRI_NO_SIDE is never changed. Lines naming no point are skipped.
void MarkSelectedLinesAsHole(int unmark);
// Makes the ring list[1..n] counter-clockwise on the map (X north, Y east): it is
// left alone when it has three points or more and its trapezoid sum is positive,
// otherwise entries 1..n are reversed and entry n + 1 becomes the new entry 1. The
// sum runs over the ring closed by entry 1. A list naming a point that does not
// exist, or whose work arrays cannot be had, is left unchanged.
void OrientPolygonCcw(int32_t* list);
// Marks each point 1..g_RndCount (1..g_VisiblePointCount while that limits the
// points) inside or outside the ring list[1..n] closed by list[1]: inside means
// strictly inside its bounding box and inside by TestPointInPolygon; a point on
// the ring is outside. Nothing for fewer than three entries or an entry that
// names no point.
void MarkPointsInPolygon(const int32_t* list, int mode);
