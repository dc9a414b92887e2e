#pragma once
// Checks of the TIN's line records after merges and edits: lines that describe
// a triangle the wrong way round are reversed, and the lines of triangles that
// no line owns are marked bad.
//
// Counts (BuildLineTriangleIndex, tin/LineTriangleIndex.h): the right count of a
// line is 1 + the lines that describe its right triangle in the same rotation,
// the left count the same for its left triangle. A triangle made by CalcTin lies
// on the right of at least one of its lines, so a left count of 3 means a
// triangle that all three of its lines see on their left: no line owns it.

#include <cstdint>

struct stTriLine;

// Lines whose start, end, left and right apex are all non-zero move down over the
// others, in order; only those four fields move, the flag stays with the record
// position. Returns the number kept.
int32_t CompactTinLines(stTriLine* lines, int32_t count);

// Up to five passes over the document's TIN: the first line whose left count is
// above 2 and right count above 1 is reversed (start and end, left and right
// swapped; hole marks are lost on it). True when none is left. After a fifth
// reversal the bad lines are marked (CheckBadTriangles without moving the view)
// and, unless quiet, the view is redrawn and "三角網発生に問題があります\n再計算が
// 必要です" shown; false. False also when the work memory cannot be had.
bool RepairTinOrientation(uint8_t quiet);

// Drops the lines that name a zero point (unfinished lines; the end record is
// written after the kept ones), then marks every line whose left count is above
// 2 as bad: its start and end become negative, so drawing and calculations pass
// it over like a hole line. firstBad (may be null) gets the index of the first
// bad line, 0 for none. Returns the number of bad lines, -1 when the work
// memory cannot be had (nothing is marked then).
int32_t MarkBadTriangles(int32_t* firstBad);

// With the windows (TinCheckCommand.cpp):
// MarkBadTriangles, and with centreView the plan view centred on the first bad
// line's four points.
int32_t CheckBadTriangles(int32_t centreView);
// The bad-triangle command: CheckBadTriangles with the view centred, then the
// number found, or that none was found, in a message box.
void RunBadTriangleCheck();
