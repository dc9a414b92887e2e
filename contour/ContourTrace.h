#pragma once
// Contour lines of one level on the TIN: which lines the level crosses, the walk
// from triangle to triangle along the crossings, and the pens that keep the
// segments through holes undrawn. CContourTracer works on any point and line
// arrays; the functions at the end run it on the document's TIN for the contour
// calculation and hand the traced points to the work-file writer.

#include "tin/WorkBlock.h"

#include <cstdint>
#include <vector>

struct stRndPoint;
struct stTriLine;
class CContourWorkFiles;

constexpr int32_t CONTOUR_PEN_MOVE = 3;      // the point starts a new run: nothing is drawn towards it
constexpr int32_t CONTOUR_PEN_DRAW = 2;      // the segment from the previous point is drawn
constexpr double CONTOUR_FLAT_LINE = 1e-6;   // end heights closer than this: the crossing is the first end

constexpr int32_t CONTOUR_METHOD_LINES = 0;          // straight polylines
constexpr int32_t CONTOUR_METHOD_SMOOTHING = 1;      // smoothing spline (the run's points are control points)
constexpr int32_t CONTOUR_METHOD_THROUGH_POINTS = 2; // spline through the run's points

// Tracing levels on one TIN. The heights to trace are planned ahead: one pass
// over the lines lists the crossings of every planned height, each height's in
// line order, for as many heights from the lowest as a memory budget allows (the
// rest get a pass of their own when their turn comes). Tracing a planned height
// then costs about the number of lines it crosses; any other height costs one
// pass over the lines.
// Per height, the crossings are listed per point (crossings that start there,
// crossings that end there, each in crossing order) under a level stamp, so
// nothing is cleared between heights.
//
// Trace(h), with h the level plus the level tolerance:
// 1. A line crosses the level strictly when one end lies below h and the other
//    above (state 1), and touches it when an end lies exactly at h (state 2).
//    Crossings are numbered in line order.
// 2. For each crossing not yet used, in that order, one walk: it appends the
//    crossing point with pen 3 and goes into the triangle on the right of the
//    directed line F -> G, whose third point is T. The next crossing is the first
//    unused one found in four lists, in this order: crossings starting at F,
//    starting at G, ending at F, ending at G; it must be the line F-T or T-G of
//    the triangle ahead. Its crossing point is appended with the pen of the hole
//    rule and the walk goes on beyond it.
// 3. Without a next crossing the walk ends at the outline (T is TRI_NO_SIDE), or
//    closes (the triangle ahead has the start line, or the first line found after
//    the start, as one of its other two sides: a copy of the first point is
//    appended), or it has met a line an earlier walk took (that crossing point is
//    appended) and walks once the other way from its start line (the start point
//    is appended again with pen 3). A line that starts in the middle is thus
//    traced in pieces that meet at shared points.
// 4. Two touching crossings in a row (the level passes through a TIN point) make
//    the walk look again from the triangle before the touch ("vertex mode"): a
//    crossing found there replaces the duplicated point.
// Hole rule, for the new line F'-G' (third point T') reached through the triangle
// ahead of the current line P: with holes as stored (triFlag 0) the segment is
// drawn when F' and G' are not negated, else when T' is a point and not negated,
// else when the crossing lines F'-G' and P exist and one of their four stored
// ends is positive; with holes inverted (triFlag 1) only when both lines exist
// and all four ends are positive. Signs are read as stored; every comparison of
// points uses absolute values.
class CContourTracer {
public:
    CContourTracer() = default;
    CContourTracer(const CContourTracer&) = delete;
    CContourTracer& operator=(const CContourTracer&) = delete;

    // points 1..pointCount and lines 1..lineCount (1-based). A line whose ends are
    // not point numbers or have no finite height is never a crossing. The arrays
    // must stay as they are until Release. False when the memory for the point
    // lists cannot be had (nothing kept).
    bool Prepare(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount);
    void Release();
    bool Prepared() const { return m_lines != nullptr; }
    // The heights the next Trace calls will ask for, in any order. False when
    // their plan found no memory (those heights are then traced one by one).
    bool PlanHeights(const double* heights, int32_t count);

    // Traces height h; triFlag 1: holes inverted. 0 when done (also when nothing
    // crosses), -1 when the memory for the level cannot be had (the trace is then
    // empty).
    int Trace(double h, int32_t triFlag);

    // The traced points of the last level, 1-based: 1..Count().
    int32_t Count() const { return m_count; }
    const double* X() const { return m_x.data(); }
    const double* Y() const { return m_y.data(); }
    const int32_t* From() const { return m_from.data(); }   // the two stored point numbers of the
    const int32_t* To() const { return m_to.data(); }       // TIN line the point lies on
    const int32_t* Pen() const { return m_pen.data(); }
    // Lines the last level crossed.
    int32_t CrossingCount() const { return m_crossingCount; }

private:
    // A crossing of the level; crossings are numbered from 0 in line order.
    struct stCrossing {
        double x, y;                  // the crossing point (unless the line is flat)
        int32_t start, end, left, right;
        int32_t nextStart, nextEnd;   // the next crossing in the lists of start and end point; -1 none
        int8_t state;                 // 1 strict, 2 touch; negated once used
        bool flat;                    // end heights closer than CONTOUR_FLAT_LINE
    };
    // The heads of a point's two crossing lists, valid while serial is the level's.
    struct stPointLists {
        int32_t serial, start, end;
    };
    struct stWalkLine {
        int32_t f, g, t;
    };
    struct stWalk;

    bool LineHeights(const stTriLine& line, double* zlo, double* zhi) const;
    stCrossing MakeCrossing(const stTriLine& line, double zlo, double zhi, double h) const;
    size_t FirstPlannedAtOrAbove(double z, size_t from) const;
    bool ListPlanned(size_t position);
    void ListLines(int32_t from, int32_t to, size_t position, int64_t budget,
                   std::vector<std::vector<stCrossing>>& lists, size_t* end) const;
    bool ListOne(double h);
    void ListCrossings();
    void Walk(int32_t k, stWalk& w);
    int32_t Scan(const stWalkLine& cur, stWalk& w, stWalkLine* next, bool used);
    int32_t CrossingLine(int32_t a, int32_t b) const;
    int32_t HolePen(int32_t f, int32_t g, int32_t t, bool testT, const stWalkLine& from) const;
    double Height(int32_t v) const;
    void Append(int32_t k, int32_t f, int32_t g, int32_t pen, bool replaceLast);
    void AppendCopy(int32_t index, int32_t from, int32_t to, int32_t pen);

    const stRndPoint* m_points = nullptr;
    const stTriLine* m_lines = nullptr;
    int32_t m_pointCount = 0;
    int32_t m_lineCount = 0;
    CWorkBlock<stPointLists> m_pointLists;
    int32_t m_serial = 0;

    // The planned heights in increasing order (with positions per metre by their
    // mean spacing, where the search for a height's position starts); the
    // crossings of positions m_listedFirst .. m_listedEnd - 1 listed in m_lists.
    std::vector<double> m_planned;
    double m_plannedScale = 0.0;
    size_t m_listedFirst = 0, m_listedEnd = 0;
    std::vector<std::vector<stCrossing>> m_lists;
    std::vector<stCrossing> m_single;
    stCrossing* m_crossings = nullptr;   // the level being traced
    int32_t m_crossingCount = 0;

    double m_h = 0.0;
    int32_t m_triFlag = 0;
    int32_t m_count = 0;
    std::vector<double> m_x, m_y;
    std::vector<int32_t> m_from, m_to, m_pen;
};

// ---- The document's TIN ----------------------------------------------------------------

// The traced points of the last level (1-based, g_TracePointCount of them);
// null while no level was traced.
extern const double* g_TraceX;
extern const double* g_TraceY;
extern const int32_t* g_TraceFrom;
extern const int32_t* g_TraceTo;
extern const int32_t* g_TracePen;
extern int32_t g_TracePointCount;

// Readies the document's TIN (g_RndPoints, g_TriLines) for tracing. 0, or -1
// when the memory cannot be had (nothing kept).
int32_t AllocContourTraceBuffers();
void FreeContourTraceBuffers();
// The heights the next TraceContourLevel calls will trace (see PlanHeights).
void PlanContourHeights(const double* heights, int32_t count);
// Traces height h on the document's TIN with g_TriFlag and sets g_DataModified.
// 0 when done, -1 when the level's points found no memory.
int32_t TraceContourLevel(double height);

// What writing one level gave.
struct stContourLevelWrite {
    bool splineLimit = false;    // a spline through the points reached its output limit
    bool fileFailed = false;     // a work file could not be written
};
// Writes the runs of the traced points as parts of the work files at the
// nominal level: a run starts at a pen-3 point and takes the pen-2 points after
// it; lone points and closed two-point runs are dropped; runs of two points are
// straight parts; longer runs are smoothed by the method (spline samples about
// g_ContourSmoothness apart). Reads the spline output buffers of ContourSpline.h.
stContourLevelWrite WriteContourLevel(CContourWorkFiles& files, int32_t method, double level);
