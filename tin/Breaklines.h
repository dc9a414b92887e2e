#pragma once
// Breaklines: new points where a polyline of random points (g_PickList2) crosses
// the TIN lines, and the strip of triangles it crosses triangulated anew with
// them, so that the surface follows the line. The heights of the new points
// follow one of four rules.

#include <cstdint>

constexpr int BREAKLINE_RULE_TIN = 1;         // the TIN height
constexpr int BREAKLINE_RULE_PROPORTIONAL = 2;// between the segment's end heights by plan distance
constexpr int BREAKLINE_RULE_TIN_PLUS = 3;    // the TIN height plus a value
constexpr int BREAKLINE_RULE_FIXED = 4;       // one given height
constexpr double BREAKLINE_SAME = 0.001;      // plan points this near (in X and in Y) are one

// Results of CreateBreaklineSegment.
constexpr int BREAKLINE_DONE = 0;
constexpr int BREAKLINE_NO_PROFILE = -1;      // the segment gives a profile of two points or fewer
constexpr int BREAKLINE_NO_MEMORY = -2;
constexpr int BREAKLINE_FEW_VERTICES = -3;
constexpr int BREAKLINE_NOTHING_NEW = -4;
constexpr int BREAKLINE_NOT_CHAINED = -5;     // the strip's boundary is no closed ring: nothing re-triangulated

struct stBreakPoint {
    double x, y, z;
};

// Height of a new point by the rule; tinZ the TIN height there, value the added
// or given height, s and e the segment's ends.
double BreaklineHeight(int rule, double value, double tinZ, double x, double y, const stBreakPoint& s,
                       const stBreakPoint& e);

// Rewrites g_PickList2 so that it passes through every TIN vertex on it; a
// segment that crosses no TIN line (a TIN line already, off the TIN) stays as it
// is and the polyline goes on past it.
void RefineBreaklineThroughVertices();

// One segment S -> E: new points at the crossings with the TIN lines, the strip
// of crossed triangles triangulated anew with them (CalcPartialTin, quiet). A
// segment that is a TIN line already gives BREAKLINE_NOTHING_NEW.
int CreateBreaklineSegment(const stBreakPoint& s, const stBreakPoint& e, int rule, double value);

// Point numbers from min(first, last) to max(first, last) with TIN work mark 1
// (not joined to the TIN) into list; their number.
int32_t CollectLeftoverBreakPoints(int32_t first, int32_t last, int32_t* list, int32_t listEntries);

// When the point lies on a TIN line with triangles on both sides, the two
// triangles are triangulated anew with it.
void InsertPointOnTinLine(int32_t point);

struct stBreaklineResult {
    int32_t segmentsFailed = 0;   // segments not made (any result but DONE and NOTHING_NEW)
    int32_t badTriangles = 0;
    int32_t leftover = 0;         // new points still not joined
    int32_t added = 0;            // new points
    // Places where the line crosses itself and the later segment gave the
    // crossing another height than the earlier one has there (the later one's
    // is kept, so the earlier segment bends there).
    int32_t crossingsAtTwoHeights = 0;
};

// The whole breakline of g_PickList2 with the rule (steps after the question and
// the undo snapshot): refinement, every segment, leftover points inserted, the
// bad-triangle check; then every segment is checked: one the TIN does not have
// as a run of its lines counts as failed, and the places where the line
// crosses itself at two heights are counted. Hole and merge marks of the lines
// that keep their ends stay, and lines made anew inside a hole are hole lines.
// progress (may be null) gets 0..100.
stBreaklineResult MakeBreakline(int rule, double value, void (*progress)(int percent));
