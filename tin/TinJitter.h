#pragma once
// The offsets both ways of the triangulation add to their working copy of the
// coordinates (tin/TinFront.h): each point its pair of the fixed sequence, but a
// point nearer an outline line than the jitter reaches an offset that keeps it on
// its side of the line. Internal to tin/.

#include "tin/TinFront.h"

#include <cstdint>
#include <functional>

struct stRndPoint;

// How far on its side of an outline line a point near it is kept on the
// jittered coordinates, at the least: far above the rounding of survey
// coordinates and the search front's tolerances, far below the jitter.
constexpr double TIN_OUTLINE_CLEARANCE = 1e-6;
// No component of an offset is this large: the pairs reach 32767 steps, an
// offset that keeps a point on its side goes beyond them (or below 0) by at
// most a few clearances.
constexpr double TIN_JITTER_MAX = 32768 * TIN_JITTER_UNIT + 4 * TIN_OUTLINE_CLEARANCE;

// A grid of side x side cells over [x0, x0 + extentX) x [y0, y0 + extentY): cell
// (ix, iy) holds the points whose (X - x0) * side / extentX truncates to ix and
// (Y - y0) * side / extentY to iy, give or take a cell for the rounding.
struct stTinCellFrame {
    double x0, y0, extentX, extentY;
    int side;
};

// The offsets of one run.
//
// Rules:
// 1. Point k takes pair k % 64 of a fixed sequence of 15-bit draws times
//    TIN_JITTER_UNIT (so a recalculation of the same data gives the same TIN),
//    outline points always: their jittered coordinates make the jittered
//    outline lines.
// 2. A point of the run (not an outline point) within NEAR_REACH (twice what the
//    jitter can move a point and a line apart) of an outline line keeps its pair
//    when, on the jittered coordinates, it lies on the side of every such line
//    it lies on stored (by the exact orientation), at least
//    TIN_OUTLINE_CLEARANCE from it.
// 3. Otherwise it takes the offset of the nearest line it fails at the place
//    beside it (the two ends' pairs weighed by where along the line it lies), so
//    that it keeps its distance from that line as stored, and is moved straight
//    away from each line it is still nearer than the clearance to, to between
//    one and two clearances from it (where between is drawn from its own
//    pair). A point a hair inside an outline line so stays inside it.
// 4. The new offset is taken when it keeps the point on its side of each line,
//    by the exact orientation and by half a clearance, within TIN_JITTER_MAX;
//    else (points in a corner sharper than any survey, say) the pair stays.
// A point on the line of an outline line (orientation 0) keeps its pair: by
// the outline marks it is outside and takes no part.
class CTinJitter {
public:
    CTinJitter(const stRndPoint* points, const int32_t* outline);

    const stTinOffset& Pair(int32_t k) const { return m_pairs[k % TIN_JITTER_PAIRS]; }

    // visit(w, k) for each point of the run in cell (ix, iy): its working number
    // and its point number.
    using PointVisit = std::function<void(int32_t w, int32_t k)>;
    using CellPoints = std::function<void(int ix, int iy, const PointVisit& visit)>;
    // The working coordinates of w become its stored ones plus offset.
    using Place = std::function<void(int32_t w, const stTinOffset& offset)>;

    // Rules 2 to 4 over the points of the run in the cells of `frame` (every
    // point already placed with its pair): place() for each point whose offset
    // changes. Returns how many.
    int32_t KeepOutlineSides(const stTinCellFrame& frame, const CellPoints& cellPoints, const Place& place) const;

private:
    const stRndPoint* m_pts;
    const int32_t* m_outline;
    stTinOffset m_pairs[TIN_JITTER_PAIRS];
};
