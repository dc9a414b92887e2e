#pragma once
// A second surface beside the ground, a bridge or a tunnel: its points carry the
// first file flag 1 (out of the ground TIN) and its TIN lines negated point
// numbers (the hole mark), so that contours, areas and volumes leave it out.
// Here: merging such a surface from a point file and its ".tri", the points where
// the edges of one surface pierce the triangles of the other, deleting the lines
// that use unused points, and the arches of points at tunnel portals.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

struct stRndPoint;
struct stTriLine;

// ---- Bridge and tunnel merge ----------------------------------------------------------

// Appends the points of a random-point file (after its five header lines: name
// in columns 0-7, X, Y and Z read as a point file's fields, blank lines passed
// over) with first flag 1, then the lines of the ".tri" beside it, every point
// number moved past the points there were and negated; a record without a left
// triangle gets its right apex in both apex fields. A line between two points
// whose names hold "_FB" or "_CB" is added a second time with start and end
// exchanged. Records naming no point of the file are skipped. Reads and closes
// fp. A line whose X or Y is no number (or Z, when it is not blank) refuses the
// whole file before anything is added (named with its line in a message): 0.
// 1 when points and lines were added; 0 when only the points were (no ".tri",
// no line in it, or a damaged one, which is named), or when the point array
// could not grow (message; the points read stay).
int MergeBridgeTunnelPoints(const char* path, FILE* fp);

// ---- Crossings of two surfaces ------------------------------------------------------

constexpr int32_t TIN_CROSS_MAX_SELECTED = 1000000;   // selected points at most
constexpr int32_t TIN_CROSS_CAPACITY = 1000000;       // records of the crossing buffer
constexpr double TIN_CROSS_SAME = 0.001;              // crossings nearer in X, Y and Z are one

// The crossing buffer of mode 55: TIN_CROSS_CAPACITY records in the stRndPoint
// layout, allocated by the mode before each rectangle and freed after it;
// CalcTinIntersections writes X, Y and Z of record k (from 0).
extern stRndPoint* g_TinCrossBuffer;

struct stCrossPoint {
    double x, y, z;
};

// Per-triangle progress of FindTinCrossings: thread 0 calls it before each of its
// triangles with its estimate of the triangles done.
using TinCrossProgress = std::function<void(int64_t done, int64_t total)>;

// Where segments of one surface pierce triangles of the other, among the lines
// whose ends carry state bit 0x10 (selected): segments are the selected lines;
// triangles the owned right triangles (owners, BuildLineTriangleIndex) with all
// three corners selected. A pair is tested when exactly one of the two lines'
// start numbers is negative and the segment's ends are not strictly on one side
// of the triangle's plane (IntersectSegmentTriangle). The crossings come in
// triangle order, and per triangle in segment order, at any thread count; those
// within TIN_CROSS_SAME in X, Y and Z of a crossing kept before are dropped.
// false when the work memory cannot be had.
bool FindTinCrossings(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                      const uint8_t* owners, std::vector<stCrossPoint>* crossings,
                      const TinCrossProgress& progress = nullptr);

// CalcTinIntersections, the search on the document with its windows: tin/TinCrossingsCommand.h.

// ---- Unused points --------------------------------------------------------------------

// Lines that DeleteUnusedPointTriangles would delete, and how many of them are
// negated (hole or merged-surface lines).
struct stUnusedLineCount {
    int32_t lines = 0;
    int32_t marked = 0;
};
stUnusedLineCount CountUnusedPointLines();

// Removes the TIN lines and triangles that use unused points (first flag exactly
// 1): a line with an unused end goes; an unused left apex is dropped; with an
// unused right apex the line keeps its left triangle turned to its right, or goes
// without one; a line whose two apexes are unused goes too (no triangle is left
// to it). Signs stay. Sets g_DataModified.
void DeleteUnusedPointTriangles();
// The same rule over a list of lines whose points unused(index) judges.
void DropLinesOfUnusedPoints(std::vector<stTriLine>* lines, const std::function<bool(int32_t point)>& unused);

// ---- Tunnel portals -------------------------------------------------------------------

constexpr int ARCH_POINTS = 9;

// The arches of points "T" at the tunnel portals of a route file (after its five
// header lines: X in columns 24-38, Y 39-53, Z 54-63, kind 64-66, width 67-76,
// height 77-86; kind 2 or -2 takes part, a blank kind is 0). Each arch is a half
// ellipse of nine points across the route, 0.5 inside the tunnel, standing at
// Z + 1 on either side and reaching Z + H at its crown. A portal of width 0 adds
// nothing. Reads and closes fp. A kind that is no integer, or a value of a
// portal record that is no number, refuses the whole file before any arch is
// added (named with its line in a message, path may be null): 0. 1 when read
// to its end; 0 when the point array could not grow (message; the arches
// before stay).
int GetTunnelOpeningPoints(FILE* fp, const char* path = nullptr);
