#pragma once
// Contour lines of one level on the TIN: which lines the level crosses, the walk
// from triangle to triangle along the crossings, and the pens that keep the
// segments through holes undrawn. CContourTracer works on any point and line
// arrays; the functions at the end run it on the document's TIN for the contour
// calculation and hand the traced points to the work-file writer.

#include "tin/HugeBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

struct stRndPoint;
struct stTinLineEnds;
struct stTinXYZ;
struct stTriLine;
class CContourWorkFiles;
class CTinOrder;

constexpr int32_t CONTOUR_PEN_MOVE = 3;      // the point starts a new run: nothing is drawn towards it
constexpr int32_t CONTOUR_PEN_DRAW = 2;      // the segment from the previous point is drawn
constexpr double CONTOUR_FLAT_LINE = 1e-6;   // end heights closer than this: the crossing is the first end

constexpr int32_t CONTOUR_METHOD_LINES = 0;          // straight polylines
constexpr int32_t CONTOUR_METHOD_SMOOTHING = 1;      // smoothing spline (the run's points are control points)
constexpr int32_t CONTOUR_METHOD_THROUGH_POINTS = 2; // spline through the run's points

// Tracing levels on one TIN. The heights to trace are planned ahead: one pass
// over the lines (shared by a few threads on a large TIN) lists the crossings of
// every planned height, each height's in line order, for as many heights from
// the lowest as a memory budget allows (the rest get a pass of their own when
// their turn comes). A listed crossing is the crossed line's four point fields
// alone (17 bytes with its kind), so that the budget holds every level of a large
// TIN and the lines are read once; its crossing point is worked out when the
// level is walked, unless every planned level fits the budget with the points as
// well (16 bytes more a crossing, beside its line's fields): then the pass lists
// them, while it has the lines' points at hand. Tracing a planned height then
// costs about the number of lines
// it crosses, and several planned heights can be traced at once; any other
// height costs one pass over the lines. Per height, the crossings are listed per
// point (those that start there, those that end there, each in crossing order)
// in a table sized by the height's crossings.
//
// Tracing height h, the level plus the level tolerance:
// 1. A line crosses the level when one end lies at or below h and the other
//    above it: an end exactly at h counts as below, as it does for a level
//    raised by the level tolerance, so a line at h crosses nothing and a flat
//    part at h is traced along the edge where the ground rises from it. The
//    crossing point of a line with an end at h is that TIN point. Crossings are
//    numbered in line order.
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
// 4. Through a TIN point at h the walk meets the point on each line through it:
//    a drawn point on the point before it is left out. A segment between two
//    TIN points at h (along the triangle side joining them) is drawn once: on a
//    valley floor at h the walks on both of its sides meet it, and the later
//    one moves to its end instead.
// Hole rule, for the new line F'-G' (third point T') reached through the triangle
// ahead of the current line P: with holes as stored (triFlag 0) the segment is
// drawn when F' and G' are not negated, else when T' is a point and not negated,
// else when the crossing lines F'-G' and P exist and one of their four stored
// ends is positive; with holes inverted (triFlag 1) only when both lines exist
// and all four ends are positive. When both crossing lines are hole lines (with
// holes inverted: both are not), the triangle's third side decides: the segment
// is drawn when that side is no hole line (so also with holes inverted). At a
// corner where a hole's edge turns inwards, the triangle outside it has two
// sides on the edge and only its third side outside the hole. A hole line has
// both ends negated. Signs are read as stored; every comparison of points uses
// absolute values. Crossing points away from flat lines are computed
// from the line's lower-numbered end, so walks that meet on a line share the point.

// A crossing of a level, as the plan lists it: the crossed line's point fields as
// stored; its kind (CROSSING_ bits) is kept apart, so that a record takes 16 bytes.
struct stContourCrossing {
    int32_t start, end, left, right;
};
static_assert(sizeof(stContourCrossing) == 16);
constexpr uint8_t CROSSING_STRICT = 1;   // one end lies at or below the height, the other above it
constexpr uint8_t CROSSING_TOUCH = 2;    // the lower end lies exactly at the height: the point is that end
constexpr uint8_t CROSSING_FLAT = 4;     // end heights closer than CONTOUR_FLAT_LINE: the point is the walk's first end

// Where the walks read the points: the records, and with a memory order the copy
// of X, Y and Z in that order with each point number's place in it.
struct stContourPoints {
    const stRndPoint* records = nullptr;
    const stTinXYZ* xyz = nullptr;
    const int32_t* placeOf = nullptr;
};

// The hole lines of a TIN by their ends (absolute point numbers), for the
// third side of a triangle whose two crossed sides are hole lines: the lines
// with both ends negated, or when those are most of the lines (holes inverted),
// the others; sorted keys, whichever list is shorter. Asked at every step whose
// two crossed sides are both hole lines (every step inside a hole; with holes
// inverted, every drawn step); listed at the first ask, on any thread, so that a
// TIN without holes never pays a pass over its lines for it.
class CContourHoleSides {
public:
    void Reset(const stTriLine* lines = nullptr, int32_t lineCount = 0);
    // Whether the line between points a and b (absolute numbers) is a hole line
    // (taken as one when memory for the list could not be had: the contour is
    // then left out there, as the two crossed sides alone would have it).
    bool Hole(int32_t a, int32_t b) const;

private:
    static uint64_t Key(int32_t a, int32_t b)
    {
        return (uint64_t{static_cast<uint32_t>(std::min(a, b))} << 32) | static_cast<uint32_t>(std::max(a, b));
    }
    void List() const;

    const stTriLine* m_lines = nullptr;
    int32_t m_lineCount = 0;
    std::unique_ptr<std::once_flag> m_once = std::make_unique<std::once_flag>();
    mutable std::vector<uint64_t> m_keys;
    mutable bool m_holes = true;   // keys are the hole lines (else the lines that are none)
    mutable bool m_short = false;  // no memory for the list
};

// A crossing point (X, Y), listed with its crossing while the plan has room.
struct stContourXY {
    double x, y;
};
static_assert(sizeof(stContourXY) == sizeof(stContourCrossing));

// Crossings with their kinds, side by side, and their points (all or none).
struct stContourCrossings {
    std::vector<stContourCrossing> at;
    std::vector<uint8_t> kind;
    std::vector<stContourXY> xy;
    void clear()
    {
        at.clear();
        kind.clear();
        xy.clear();
    }
    void push_back(const stContourCrossing& c, uint8_t k)
    {
        at.push_back(c);
        kind.push_back(k);
    }
    void push_back(const stContourCrossing& c, uint8_t k, const stContourXY& p)
    {
        push_back(c, k);
        xy.push_back(p);
    }
};

// An allocator whose new elements are left as they are: arrays that are written
// before they are read take no time, and no memory, for the room never used.
template <class T>
struct stUninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = stUninitAllocator<U>;
    };
    stUninitAllocator() = default;
    template <class U>
    stUninitAllocator(const stUninitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T>
using ContourArray = std::vector<T, stUninitAllocator<T>>;

// The traced points of one level, 1-based: 1..count (the rest of the arrays is
// undefined).
struct stContourTrace {
    int32_t count = 0;
    ContourArray<double> x, y;
    ContourArray<int32_t> from, to;   // the two stored point numbers of the TIN line the point lies on
    ContourArray<int32_t> pen;
};

class CContourLevelWalk;

class CContourTracer {
public:
    CContourTracer();
    ~CContourTracer();
    CContourTracer(const CContourTracer&) = delete;
    CContourTracer& operator=(const CContourTracer&) = delete;

    // points 1..pointCount and lines 1..lineCount (1-based). A line whose ends are
    // not point numbers or have no finite height is never a crossing. The arrays
    // must stay as they are until Release. With an order made for these points,
    // the passes and walks read the order's copy of the points (copied afresh
    // here, into room the order keeps) instead of the records: the same traces,
    // with memory read near memory read before whatever the numbering. The hole
    // lines are listed by their ends (see CContourHoleSides). False when memory
    // cannot be had (nothing kept).
    bool Prepare(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                 CTinOrder* order = nullptr);
    void Release();
    bool Prepared() const { return m_lines != nullptr; }
    // The heights the next traces will ask for, in any order. False when their
    // plan found no memory (those heights are then traced one by one).
    bool PlanHeights(const double* heights, int32_t count);
    // How many crossings are listed at a time (the default keeps to about 140 MB).
    void SetListBudget(int64_t crossings) { m_listBudget = crossings; }
    // One line in sampleStep estimates the room each level needs on one thread
    // (rooms found too small cost a copy); a further thread (up to four) shares
    // the pass over the lines for each linesAThread lines, and the walks of the
    // levels traced at once for each crossingsAThread crossings. Tests make them
    // small to reach every way through.
    void SetSharing(int32_t sampleStep, int64_t linesAThread, int64_t crossingsAThread)
    {
        m_sampleStep = sampleStep;
        m_linesAThread = linesAThread;
        m_crossingsAThread = crossingsAThread;
    }

    // Traces height h; triFlag 1: holes inverted. 0 when done (also when nothing
    // crosses), -1 when the memory for the level cannot be had (the trace is then
    // empty). The result stays until the next Trace.
    int Trace(double h, int32_t triFlag);
    // Traces heights[0..count-1] at once, on up to four threads, into traces[i]
    // (resized to count) with results[i] as Trace gives them.
    void TraceMany(const double* heights, int32_t count, int32_t triFlag, std::vector<stContourTrace>& traces,
                   std::vector<int>& results);

    // How many of the listed levels are worth tracing at once (see ContourLevelsAtOnce).
    int32_t LevelsAtOnce(int32_t most) const;

    // The last Trace's points, 1-based: 1..Count().
    const stContourTrace& Last() const { return m_last; }
    int32_t Count() const { return m_last.count; }
    const double* X() const { return m_last.x.data(); }
    const double* Y() const { return m_last.y.data(); }
    const int32_t* From() const { return m_last.from.data(); }
    const int32_t* To() const { return m_last.to.data(); }
    const int32_t* Pen() const { return m_last.pen.data(); }
    // Lines the last Trace crossed.
    int32_t CrossingCount() const { return m_lastCrossings; }
    // Crossings the plan lists now, and whether the points are read through a
    // memory order.
    int64_t ListedCrossings() const;
    bool ReadsInMemoryOrder() const { return m_placeOf != nullptr; }

private:
    // The crossings of one level in line order; not listed when they could not be.
    // Crossing k's line fields are data[k x stride], its point (when listed)
    // points[k x stride]: side by side in one block (stride 2), or in arrays of
    // their own (stride 1).
    struct stCrossings {
        const stContourCrossing* data = nullptr;
        const uint8_t* kinds = nullptr;
        int32_t count = 0;
        bool listed = false;
        const stContourXY* points = nullptr;
        int32_t stride = 1;
    };
    static stCrossings Of(const stContourCrossings& c)
    {
        const bool points = !c.xy.empty() && c.xy.size() == c.at.size();
        return {c.at.data(), c.kind.data(), static_cast<int32_t>(c.at.size()), true, points ? c.xy.data() : nullptr, 1};
    }
    // Where the lines of one stretch put the crossings of each listed level.
    struct stStretchLists;
    // What a pass over the lines reads.
    struct stLinePass;

    stLinePass Pass(bool* stale) const;
    bool CopyInOrder(CTinOrder& order);
    void RemakeEnds();
    bool ListPlanned(size_t position);
    void SampleLines(int32_t from, int32_t to, size_t position, int32_t step, int64_t* sampled) const;
    void ListLines(int32_t from, int32_t to, size_t position, size_t end, bool withPoints, stStretchLists& out) const;
    stCrossings PlannedCrossings(double h);
    bool ListOne(double h, stContourCrossings& out);
    int TraceWith(CContourLevelWalk& walk, stCrossings crossings, double h, int32_t triFlag, stContourTrace& out);

    const stRndPoint* m_points = nullptr;
    const stTriLine* m_lines = nullptr;
    int32_t m_pointCount = 0;
    int32_t m_lineCount = 0;
    // With a memory order, its own arrays: the points' X, Y and Z in it, each
    // line's ends as places there (checked in the passes against the lines), the
    // point at each place and each point number's place.
    CTinOrder* m_order = nullptr;
    const stTinXYZ* m_xyz = nullptr;
    const stTinLineEnds* m_ends = nullptr;
    const int32_t* m_pointAt = nullptr;
    const int32_t* m_placeOf = nullptr;

    // The planned heights in increasing order (with positions per metre by their
    // mean spacing, where the search for a height's position starts).
    std::vector<double> m_planned;
    double m_plannedScale = 0.0;
    int64_t m_listBudget;
    int32_t m_sampleStep;
    int64_t m_linesAThread;
    int64_t m_crossingsAThread;
    // The crossings of positions m_listedFirst .. m_listedEnd - 1, listed level by
    // level in m_listRoom (or, for a level whose estimated room was too small, in
    // m_joined at its position). With the points listed, each crossing takes two
    // records of m_listRoom: its point, then its line's fields.
    size_t m_listedFirst = 0, m_listedEnd = 0;
    int32_t m_listedMost = 0;   // the most crossings of a listed level
    CHugeBlock<stContourCrossing> m_listRoom;
    CHugeBlock<uint8_t> m_listKinds;   // beside m_listRoom
    std::vector<stCrossings> m_listed;
    std::vector<stContourCrossings> m_joined;

    CContourHoleSides m_holeSides;
    std::vector<std::unique_ptr<CContourLevelWalk>> m_walks;   // one per thread; the first serves Trace
    stContourCrossings m_single;
    stContourTrace m_last;
    int32_t m_lastCrossings = 0;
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
// The document tracer's ListedCrossings and ReadsInMemoryOrder (for measuring).
int64_t ContourListedCrossings();
bool ContourReadsInMemoryOrder();
// Traces height h on the document's TIN with g_TriFlag and sets g_DataModified.
// 0 when done, -1 when the level's points found no memory.
int32_t TraceContourLevel(double height);
// How many of the next planned levels are worth tracing at once: most when
// their walks would share threads, else 1 (each level then reuses the memory
// of the one before).
int32_t ContourLevelsAtOnce(int32_t most);
// Traces heights[0..count-1] at once (planned ones on several threads); each
// result as TraceContourLevel gives it. UseTracedLevel(i) then makes trace i the
// traced points the writer reads.
void TraceContourLevels(const double* heights, int32_t count, std::vector<int>& results);
void UseTracedLevel(int32_t i);

// What writing one level gave.
struct stContourLevelWrite {
    bool splineLimit = false;    // a spline through the points reached its output limit
    bool fileFailed = false;     // a work file could not be written
};
// Writes the runs of the traced points as parts of the work files at the
// nominal level: a run starts at a pen-3 point and takes the pen-2 points after
// it; lone points and closed two-point runs are dropped; runs of two points are
// straight parts; longer runs are smoothed by the method (spline samples about
// g_ContourSmoothness apart) into the spline output buffers of ContourSpline.h
// (without them every run is a straight part).
stContourLevelWrite WriteContourLevel(CContourWorkFiles& files, int32_t method, double level);
