#pragma once
// Flat triangles of a made TIN: three points on one straight line on the stored
// coordinates (a row of points a hair inside an outline line, say) that the
// triangulation, working on jittered coordinates, closed as a triangle, or three
// points the jitter turned over (a corner a hair beyond the side facing it: points
// of a wall or a tree within a millimetre in plan). Both ways
// of the triangulation note them while they run; the lines are then flipped so
// that none is left. Internal to tin/.

#include "tin/TinFront.h"
#include "tin/TinHeight.h"
#include "tin/TinJitter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

struct stRndPoint;
struct stTriLine;

// A triangle by its three point numbers.
using TinTriangleCorners = std::array<int32_t, 3>;

// Whether the triangle of jittered corners a, b, c (TIN order) may be flat on the
// stored coordinates: its doubled area is below TRI_MIN_DOUBLE_AREA plus what the
// jitter (two offsets differ by less than TIN_JITTER_MAX and a few clearances on
// each axis, taken as twice TIN_JITTER_MAX for the rounding) can change it by.
// Almost every triangle of a TIN is far above that; the few below are tested on
// the stored coordinates.
inline bool TinJitteredMayBeFlat(double ax, double ay, double bx, double by, double cx, double cy)
{
    constexpr double REACH = 2 * TIN_JITTER_MAX;
    const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay;
    const double bound = REACH * (std::fabs(ux) + std::fabs(uy) + std::fabs(vx) + std::fabs(vy)) + 8 * REACH * REACH;
    return TriangleDoubleArea(ax, ay, bx, by, cx, cy) < TRI_MIN_DOUBLE_AREA + bound;
}

// The triangle a, b, c (TIN order) of the stored points is flat: its doubled
// area, turning the TIN's way, is below TRI_MIN_DOUBLE_AREA or within what the
// rounding of the coordinates makes of it (three points on one line at survey
// coordinates give a few 1e-11 either way).
bool TinStoredFlat(const stRndPoint* points, int32_t a, int32_t b, int32_t c);

// Rids lines 1..lineCount of a complete TIN of the flat triangles among `flats`
// (any corner order; those the lines do not hold are passed over). A flat
// triangle of three points on one line has its middle point on its longest side
// (a turned one has it a hair beyond that side); that side is flipped to join the
// middle point to the apex beyond it:
//
//        x                  x
//       / \                /|\
//      u-m-v     ->       u-m-v      (m on u-v; the flat triangle u, m, v goes)
//
// When the triangle beyond is flat too (x also on the line, between u and v) the
// side becomes m-x and both triangles stay flat but shorter; flat triangles are
// taken longest side first, so each flip leaves fewer flat triangles or shorter
// ones, and the flips end. A turned triangle whose middle point lies beyond a
// side of the triangle beyond (x a hair off the line too) has that side flipped
// first, when that gives proper triangles, and the first flip undone when the
// second cannot be done. A flip is left undone when it would not give proper
// triangles turning the TIN's way on each of their lines, and the side of an
// outline line is never flipped. Every triangle stays the right triangle of one
// of its lines. The number of lines, the outline lines and the points the lines
// use stay as they are. Returns the flat triangles left; the corners of one of
// them (the lowest point numbers first) go to *firstLeft when given and one is left.
int32_t UnfoldFlatTriangles(const stRndPoint* points, int32_t pointCount, stTriLine* lines, int32_t lineCount,
                            const std::vector<TinTriangleCorners>& flats, TinTriangleCorners* firstLeft = nullptr);
