#pragma once
// The changes the point tools make to the random-point store beside the
// appends of modes/AppendPoint.h: deleting one point or the unused ones,
// selecting the points inside a screen rectangle and acting on them by the
// current tool, picking a base line and adding points parallel to it, and the
// outline offset outward. UI thread only; the questions and reports are
// message boxes and the status bar.

#include <cstdint>
#include <vector>

struct stRndPoint;

// Removes point i (1..g_RndCount) by moving the records behind it, end mark
// included, down one place. Nothing while the progress window exists. The TIN,
// the outline and the chains are the caller's business.
void DeleteRandomPointAt(int32_t i);
// Removes the points numbered in sorted (ascending, without repeats; numbers
// outside 1..g_RndCount are ignored) in one pass, as DeleteRandomPointAt of
// each from the highest down would: the others keep their order and the end
// mark follows the last. Returns the number removed; 0 while the progress
// window exists.
int32_t DeleteRandomPoints(const std::vector<int32_t>& sorted);

// Takes back the points a tool's run appended: the count returns to countBefore
// (clamped into 0..g_RndCount), the end mark follows it, and the points are
// marked unsaved (a save may lie between the run and now); with none left
// g_RndValid is 0. The picks and pick chains are cleared as the frame's undo
// clears them.
void TakeBackAppendedPoints(int32_t countBefore);

// Removes every point that no TIN line (start or end) and no outline entry uses
// and that is invalid (first file flag not 0) or, when the user also chose the
// points outside the outline, lies outside it. Asks first: without an outline
// of three points "未使用点を削除します。" (Yes/No), with one "外周外の点も削除しますか
// ?" (Yes: outside too, No: invalid ones only, Cancel: nothing). With
// g_SilentRun set every question is answered Yes. Clears the undo history,
// renumbers the TIN lines (signs and TRI_NO_SIDE kept) and the outline, keeps
// the order of the kept points, recomputes g_RndZMin and g_RndZMax, reports
// "   %s 点削除しました。" in the status bar and shrinks the array when more than
// 299,999 records would stay free. With nothing left the count is 0 and
// g_RndValid 0.
void DeleteUnusedPoints();
// DeleteUnusedPoints for windows that hold point numbers of their own: each
// number in held (a picked point) follows its point to its new number and is 0
// when the point went; the points named in keep (a range built on them) stay,
// as the TIN's do, and their numbers follow them. Numbers naming no point stay
// as they are, and so does everything when the user declines.
void DeleteUnusedPoints(const std::vector<int32_t*>& held, const std::vector<int32_t*>& keep = {});

// Point numbers an open window holds while other windows may delete or
// reorder the points (the numbering's last point, the tunnel window's base
// points): every such deletion renumbers them as it renumbers held, 0 when the
// point went. A window holds them from its opening and lets go when it closes.
void HoldPointNumbers(const void* window, const std::vector<int32_t*>& numbers);
void ReleasePointNumbers(const void* window);
// held with the numbers the open windows hold, each once and none of those in
// skip (numbers a deletion handles otherwise).
std::vector<int32_t*> WithWindowsPointNumbers(std::vector<int32_t*> held, const std::vector<int32_t*>& skip = {});

// The work slot of stRndPoint that DeleteUnusedPoints renumbers through (free
// while no projection runs).
constexpr int RND_WORK_RENUMBER = 2;
constexpr int32_t RND_SHRINK_FREE = 299999;    // more free records than this: shrink
constexpr int32_t RND_SHRINK_SPARE = 100000;   // to the kept count plus this
constexpr int32_t RND_RENUMBER_USED = -1;      // renumber slot of a point the TIN or outline uses

// Sets the renumber slot of points 1..count: RND_RENUMBER_USED where a TIN line
// starts or ends or the outline lists the point, else 0.
void MarkPointsInUse(int32_t count);
// Once the renumber slot of points 1..count holds each point's new number (0
// for a point that goes): the four point fields of every TIN line (signs and
// TRI_NO_SIDE kept) and the outline entries through the new numbers. Fields
// naming no point 1..count stay.
void RenumberTinAndOutline(int32_t count);

// Marks (RND_STATE_MARKED) the points drawn inside the screen rectangle (client
// pixels, corners in any order) and acts on them by the current tool:
// g_RndEditMode 5 toggles them (ToggleSelectedPoints); g_TriEditMode 53 and 54
// make the TIN lines between them hole lines or plain lines after a question
// (g_DataModified -1 whatever the answer); 55 computes the TIN anew inside the
// boundary of the TIN lines between them after a question; g_RndEditMode 11
// computes the crossings of the two TIN surfaces among them into
// g_TinCrossBuffer and returns their number (CalcTinIntersections). The marks are
// cleared at the end. Returns the number of points inside; 0 without points,
// while the hole line tool runs (g_EditOp 4 with g_TriEditMode 5) or with none
// inside.
int32_t SelectPointsInRect(int left, int top, int right, int bottom);

// Valid or invalid, or a new name, for the marked points by the keys held: the
// space bar gives the empty name, a letter key "_" and the letter (the last of
// 'A'..'Z' held wins); Insert makes them valid and Delete invalid (outline
// points stay valid), each without a question and without more; otherwise,
// without a name key, the question "選択範囲の有効・無効を切替えます" and on Yes the
// validity of every marked point but the outline's is inverted. The marks are
// cleared. Nothing while the progress window exists.
void ToggleSelectedPoints();

// The boundary of the marked TIN lines of the partial-TIN tool as a closed ring
// in g_PickList (bit 0x02 on its points), started at the first boundary line
// and continued by the first boundary line that goes on from its end. A line
// is on the boundary when exactly one of its two apexes ends another marked
// line. Returns the ring's point count; 0 (the chain emptied) when the lines
// do not close a ring. lines: the marked lines' start, end, left, right as
// magnitudes.
int32_t ChainSelectionBoundary(const int32_t (*lines)[4], int32_t count);

// A click of the base-line pick: the point nearest (x, y) within 4800 squared
// pixels is appended to g_PickList2 (bit 0x04; the first one becomes pick A);
// clicking the chain's last point again takes it back; another point of the
// chain does nothing. Nothing while the progress window exists, with
// MK_SHIFT or MK_CONTROL in flags or with Alt held. A pick changes no data:
// nothing is marked unsaved.
void PickPolylinePoint(unsigned flags, int x, int y);

// How AddParallelPoints spaces and raises the new points.
constexpr int PARALLEL_ENDS_ONLY = 0;         // the offset vertices only
constexpr int PARALLEL_DIVISIONS = 1;         // the base line's length cut into n + 1 parts
constexpr int PARALLEL_SPACING = 2;           // a given spacing
constexpr int PARALLEL_Z_DIFFERENCE = 0;      // base elevation + dz
constexpr int PARALLEL_Z_GIVEN = 1;           // z
constexpr int PARALLEL_Z_TIN = 2;             // the TIN elevation (base + dz outside the TIN)
constexpr int PARALLEL_Z_SLOPE = 3;           // base elevation + |offset| x slope / 100
constexpr double PARALLEL_MIN_OFFSET = 0.001; // smaller offsets make no offset vertices
constexpr int32_t PARALLEL_MAX_NEW_POINTS = 5000000;

// Points along the line parallel to the base line in g_PickList2, offset
// sideways (positive to the right of its direction, on both sides with both =
// 1): the mitred offset vertices (when the offset is at least 0.001) and, with a
// spacing, points at every spacing along it, their elevations by zMethod. The
// vertices also form g_PickList (both = 0). After a full redraw "よろしいですか":
// Yes keeps the points (true), No takes them away again (false). False without
// a question when nothing was added. g_TakeBackCount is minus the number added.
// Too many points for the array, or for PARALLEL_MAX_NEW_POINTS, give
// "ランダムデータのメモリ確保に失敗しました。" and nothing is added.
bool AddParallelPoints(double offset, int method, int divisions, double spacing, int zMethod, double dz, double z,
                       double slope, int both);

// The outline g_BndList grown outward by |d| (a counter-clockwise outline):
// output record i - 1 is the mitred corner at outline vertex i + 1 (the last
// output at vertex 1), with X, Y and clip code 0, and the record after the last
// output carries the end mark. A corner that coincides with the one before
// (within 0.00001) moves that one halfway back towards its predecessor (a
// coincidence of the first two adds one vertex halfway instead). Returns the
// number of records written; -1 without an outline list, output or points, or
// for an outline of fewer than 3 or more than 200,000 entries.
constexpr int32_t OFFSET_OUTLINE_ROOM = 200000;   // records the output has room for
constexpr int32_t OFFSET_OUTLINE_MAX = 200000;
int32_t OffsetOutlinePolygon(double d, stRndPoint* out);
