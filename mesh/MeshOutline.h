#pragma once
// The TIN outline laid over the mesh grid: every outline vertex and every point
// where an outline segment crosses a grid line, in outline order, with its
// elevation along the outline and its place in the grid. The current surface's
// crossings go to the OUTLINE array, each plan computation's to one more closed
// polyline of the PLANLINE array; the volume methods cut the cells the outline
// crosses with them. And the rule by which a plan segment meets a grid line,
// which the mesh computations from contours share.

#include "mesh/MeshModel.h"

#include <cstdint>
#include <vector>

struct stRndPoint;

// Tolerances of CrossMeshSegment.
struct stMeshCrossTols {
    double length;     // shorter segments or lines meet nothing; boxes widened by it
    double coincide;   // a point this near a segment's end lies on the segment
    double axis;       // extents up to it make a segment parallel to an axis
};
constexpr stMeshCrossTols MESH_OUTLINE_TOLS = {0.001, 0.001, 0.0001};
constexpr stMeshCrossTols MESH_CONTOUR_TOLS = {0.0001, 0.0001, 0.0001};

// Where segment P1-P2 meets line Q1-Q2 (both finite):
// 1. A segment or line shorter than length meets nothing; the boxes of both,
//    widened by length, must overlap.
// 2. A segment fixed in X (X extent <= axis) and a line fixed in Y meet at (segment
//    X, line Y), and the reverse at (line X, segment Y). Other pairs, two fixed in
//    the same axis among them, meet where their infinite lines cross (none when
//    parallel: the cross product of their directions under GEO_LENGTH_TOL).
// 3. The point belongs to each when it coincides with one of its ends, or lies
//    within its range along the axis of its larger extent (X on a tie); both must
//    hold.
// True with the point.
bool CrossMeshSegment(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x, double q2y,
                      const stMeshCrossTols& tols, double* x, double* y);

// The grid the outline is laid over: lines along L at u = 0, pitchW, ..
// nW pitchW, lines along W at v = 0, pitchL, .. nL pitchL; an optional calculation
// area (closed polygon, areaCount points) that crossings must not leave.
struct stMeshOutlineGrid {
    stMeshAxes axes;
    double pitchL = 0.0, pitchW = 0.0;
    int32_t nL = 0, nW = 0;
    const double* areaX = nullptr;
    const double* areaY = nullptr;
    int32_t areaCount = 0;
};

// The records of the closed ring ring[1..n] (point numbers, ring[n + 1] = ring[1])
// without the closing copy. For each segment k, from point ring[k] to ring[k + 1]:
// 1. Its start as a vertex: Dist 0, Z = PlanZ = the point's, Kind against the area
//    (or the grid rectangle without one); outside gives Col = Row = 0, else Row =
//    int(|u| / pitchW) + 1 and Col = int(|v| / pitchL) + 1.
// 2. Its crossings with the row lines 1..nW + 1, then the column lines 1..nL + 1,
//    those outside the area dropped: Dist from the segment's start, Z along the
//    segment, Kind 0; a row-line crossing has Row = j and Col = -(int(s / pitchL)
//    + 1), a column-line crossing Col = j and Row = -(int(s / pitchW) + 1), s its
//    distance from the start of its grid line.
//    In 1 and 2 a distance within a micrometre short of a node counts as at the
//    node (on a turned grid a node on the outline comes out a hair short of it),
//    so the record goes to the span starting there.
// 3. The crossings in ascending Dist (equal ones keep rows before columns).
std::vector<stMeshOutlinePt> MeshOutlineRecords(const stRndPoint* points, const int32_t* ring, int32_t n,
                                                const stMeshOutlineGrid& grid);

// Results of CalcMeshOutlineCrossings.
constexpr int32_t MESH_OUTLINE_DONE = 0;
constexpr int32_t MESH_OUTLINE_TOO_FEW = -1;     // fewer than 4 outline points (or a point number not loaded)
constexpr int32_t MESH_OUTLINE_NO_MEMORY = -2;   // an array could not be had (message shown)
constexpr int32_t MESH_OUTLINE_NO_LOCK = -3;     // the array could not be locked

// The TIN outline g_BndList over the current frame and area. toPlan 0 rebuilds the
// OUTLINE array (its record after the last repeats the first, not counted);
// otherwise a plan list entry is appended and its polyline, closed by a counted
// copy of its first record, goes after the PLANLINE records. When the PLANLINE
// cannot grow the entry stays with Last 0 and the polylines before stay.
int32_t CalcMeshOutlineCrossings(int32_t toPlan);
