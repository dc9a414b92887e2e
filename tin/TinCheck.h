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
#include <vector>

struct stRndPoint;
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

// Triangles of a TIN turned over or without area on the coordinates of a point
// set: count of them (each once), and the corners of the first in line order
// (start, end, apex), all 0 when there is none.
struct stTurnedTriangles {
    int32_t count = 0;
    int32_t first[3] = {0, 0, 0};
};
// Every line's right apex must lie strictly clockwise of start -> end, its left
// apex strictly counter-clockwise, by the exact orientation (TinOrient) on X
// and Y; point numbers are read through their hole marks, and an apex that is 0,
// TRI_NO_SIDE or beyond pointCount (or a line whose ends are) is passed over.
// One pass over lines 1..lineCount of points 1..pointCount.
stTurnedTriangles FindTurnedTriangles(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                      int32_t lineCount);
// The same over the given line numbers only. With the lines LinesAtPoint gives
// for point k these are the triangles with k as a corner, the only ones a move
// of k can turn: the change of their count is the change of the whole TIN's.
stTurnedTriangles FindTurnedTriangles(const stRndPoint* points, int32_t pointCount, const stTriLine* lines,
                                      const std::vector<int32_t>& only);
// The numbers of the lines (1..lineCount) that start or end at point k or hold
// it as an apex, read through the marks: every line that sees a triangle with k
// as a corner. One scan of the line records without any geometry.
std::vector<int32_t> LinesAtPoint(const stTriLine* lines, int32_t lineCount, int32_t point);
// The same on other coordinates of the points: X of point k at xy[2k], Y at
// xy[2k + 1] (k from 1 to pointCount).
stTurnedTriangles FindTurnedTriangles(const double* xy, int32_t pointCount, const stTriLine* lines,
                                      int32_t lineCount);

// With the windows (TinCheckCommand.cpp):
// MarkBadTriangles, and with centreView the plan view centred on the first bad
// line's four points.
int32_t CheckBadTriangles(int32_t centreView);
// The bad-triangle command: CheckBadTriangles with the view centred, then the
// number found, or that none was found, in a message box.
void RunBadTriangleCheck();
