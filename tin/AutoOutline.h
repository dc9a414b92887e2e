#pragma once
// The automatic outline: a circle of fixed radius (the maximum distance w) is
// rolled counter-clockwise around the outside of the usable points (first flag
// 0); each point it pivots on becomes the next outline point, so points farther
// apart than 2 w are not joined and the outline follows the bays of the survey
// area. Where no point is in reach the radius doubles until one is (bridging a
// gap between clusters) and returns to w after the step.
//
// It starts at the westernmost point (smallest Y, the lowest number on a tie),
// continues an open outline from its last point, or follows a guide ring (the
// closed outline the user chose to keep) from the inside using only the points
// inside it.
//
// Plan directions: X north, Y east; for plan vectors a, b the side value
// aY bX - aX bY is positive when b lies left of a (counter-clockwise).

#include <cstdint>
#include <functional>

struct stRndPoint;

// Results of CalcAutoOutline and TraceAutoOutline.
constexpr int AUTO_OUTLINE_DONE = 0;       // closed, or the list's limit reached
constexpr int AUTO_OUTLINE_FAILED = 1;
constexpr int AUTO_OUTLINE_STOPPED = 3;    // the user stopped it

// Why a run failed (or ended at the limit).
enum class AutoOutlineEnd {
    Closed,
    Limit,             // the list is full: 199,999 entries
    NoUsablePoint,
    NoPointInReach,    // nothing within reach even with the radius doubled past the data
    Crossing,          // the next edge would cross the outline (it is not kept)
    GuideExhausted,    // the guide ring ended without the outline closing
    NoMemory,
    Stopped,
};

constexpr int32_t AUTO_OUTLINE_MAX_ENTRIES = 199999;
constexpr int AUTO_OUTLINE_GRID = 16;            // cells of the walk's order along each axis
constexpr double AUTO_OUTLINE_WIDEN = 1.0;       // metres around the points' box
constexpr double AUTO_OUTLINE_EPS = 1e-5;        // the crossing test's tolerance
constexpr uint32_t AUTO_OUTLINE_POLL_POINTS = 301;
constexpr uint32_t AUTO_OUTLINE_REDRAW_MS = 1000;

// What the run asks of its surroundings; every member may be empty.
struct stAutoOutlineHooks {
    // The walk's progress: about once a second (and on every step while the
    // primary button is held) with the list's element 0 updated.
    std::function<void()> redraw;
    // Polled every AUTO_OUTLINE_POLL_POINTS points: true when the user asked to
    // stop and confirmed it.
    std::function<bool()> stop;
    // Milliseconds of a clock (for the redraw interval and the timing).
    std::function<uint32_t()> clock;
    // Whether the primary mouse button is held.
    std::function<bool()> primaryHeld;
};

struct stAutoOutlineReport {
    AutoOutlineEnd end = AutoOutlineEnd::Closed;
    int32_t edgeFrom = 0, edgeTo = 0;   // the offending edge of a crossing (not in the list)
    int32_t crossedFrom = 0, crossedTo = 0;   // the outline edge it crosses
    uint32_t elapsedMs = 0;
    double distance = 0.0;              // the maximum distance used
};

// The walk on any arrays: points[1..pointCount] (state bytes set as described
// below), list in the outline's form with room for listEntries entries, guide in
// the same form (null or fewer than three points: no guide; it is made
// counter-clockwise and closed). A maximum distance of 0 or less becomes 0.1 x the
// diagonal of the widened box of the usable points. Afterwards the list holds
// the outline as far as it got (a closed one with its first point repeated after
// the counted entries) and the state bytes are 1 exactly on its points. With no
// usable point, or without work memory, nothing is changed.
int TraceAutoOutline(stRndPoint* points, int32_t pointCount, int32_t* list, int32_t listEntries, int32_t* guide,
                     double distance, const stAutoOutlineHooks& hooks, stAutoOutlineReport* report);

// CalcAutoOutline, the walk on the document with its windows: tin/AutoOutlineCommand.h.

// The smallest of the maximum distances w x 1.5, 2, 3, 4, 6, 8, 12, 16, then
// w x 0.75 and 0.5, with which the walk closes the outline from the same start
// (list and guide as TraceAutoOutline takes them); 0 when none does. Nothing is
// changed: each try works on copies, and the state bytes are put back.
double FindClosingAutoOutlineDistance(stRndPoint* points, int32_t pointCount, const int32_t* list,
                                      int32_t listEntries, const int32_t* guide, double w);

// The segment crossing test of the walk (tolerance AUTO_OUTLINE_EPS) between the
// new edge a-b and an outline edge c-d, points as (X, Y).
bool AutoOutlineEdgesCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
