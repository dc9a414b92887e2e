#pragma once
// The advancing-front triangulation on any arrays: the points inside an outline
// become TIN lines. CalcTin (tin/Tin.h) runs it on the document with progress,
// prompts and messages; tests and benchmarks call it directly.

#include <cstdint>
#include <memory>

struct stRndPoint;
struct stTriLine;
struct stTinCoincidence;

constexpr int TIN_GRID_CELLS = 400;               // cells along each axis of the point grid
constexpr int TIN_JITTER_PAIRS = 64;
constexpr double TIN_JITTER_UNIT = 2.3284912109375e-10;   // one step of a 15-bit draw

// The plan extent of the outline points outline[1..outline[0]].
struct stOutlineBox {
    double minX, maxX, minY, maxY;
};
stOutlineBox OutlineBox(const stRndPoint* points, const int32_t* outline);
// The box the point grid of a run covers: the outline's extent widened on each
// side by 0.001 of its extent plus 1 m, per axis.
stOutlineBox TinGridBox(const stRndPoint* points, const int32_t* outline);

// One jitter offset: added to X and to Y (tin/TinJitter.h makes them).
struct stTinOffset {
    double x, y;
};

// The orientation tolerance used while triangulating, from the duplicate-point
// distance: |tolerance + 0.0005| reduced by factors of 0.08 to at most 5e-7, and
// 2e-8 for the default distance 0.001.
double TinEpsilonFromTolerance(double tolerance);

// How a run ended.
enum class TinStop {
    Complete,            // every line closed
    NoOutline,           // fewer than three outline points, or an entry that names no point
    RepeatedOutlinePoint,// two consecutive equal outline entries (stopA names the point)
    OutlinePointsCoincide,// two outline points at one X, Y (stopA and stopB)
    OutlineOnOneLine,    // every outline point on one straight line: the outline encloses nothing
    OutlinePointWithoutHeight,// an outline point without a height (stopA), whose placeholder 0 is no ground
    NoMemory,            // work memory not available; nothing was changed but the outline lines
    NoRoom,              // the outline lines alone reach the line limit
    NoPoint,             // no point on the search side of base line stopA -> stopB
    LineLimit,           // the line count reached 5 x points or the room of the line array
    Aborted,             // the progress callback asked to stop
    CrossingDeclined,    // every point for base line stopA -> stopB crossed the outline and no was answered
};

struct stTinFrontResult {
    TinStop stop = TinStop::NoOutline;
    int32_t lineCount = 0;       // lines written when the front stopped (the outline lines first)
    int32_t stopA = 0;           // base line or point the stop refers to
    int32_t stopB = 0;
    int32_t usablePoints = 0;    // W: points with exclusion flag 0 and TIN work mark 0
    int32_t gridHits = 0;        // searches that stopped on a single cell
    bool searchFront = false;    // the search front made the lines (degenerate input, or asked for)
    int32_t leftOut = 0;         // points left out at the X, Y of a point kept
    // Of a complete run: points inside the outline by their marks (usable, not
    // at the X, Y of a point kept) that no line reaches: on an outline line or
    // beyond it, where the marks are not current, the jitter may put them
    // beyond it. One of them in insideLeftOutExample (0 when none).
    int32_t insideLeftOut = 0;
    int32_t insideLeftOutExample = 0;
    // Of a complete run: flat or turned triangles the flips could not take out
    // (a turned one lies over its neighbours and gives wrong heights there); the
    // corners of one of them in flatLeftCorners (0 when none).
    int32_t flatLeft = 0;
    int32_t flatLeftCorners[3] = {0, 0, 0};
};

// What the run does after a triangle.
enum class TinGoOn {
    Continue,
    ShowLines,           // copy the lines so far into the line array, then go on
    Stop,                // end the run (TinStop::Aborted)
};

// What the run reports while it works. The defaults go on without asking.
class ITinFrontEvents {
public:
    virtual ~ITinFrontEvents() = default;
    // The front is about to advance; expectedLines = 3W - N - 3. pointsToTriangulate
    // points are triangulated first (Preparing), 0 when the front starts at once.
    virtual void FrontStarted(int64_t expectedLines, int32_t pointsToTriangulate)
    {
        (void)expectedLines, (void)pointsToTriangulate;
    }
    // Every 65,536 points while the points are triangulated, before the first
    // line is added (done of the pointsToTriangulate): false stops the run
    // (TinStop::Aborted, the outline lines only).
    virtual bool Preparing(int32_t done) { (void)done; return true; }
    // After every triangle: lineCount lines exist, a -> b (point numbers) was the
    // base line. The line array holds them only after ShowLines or the end.
    virtual TinGoOn TriangleClosed(int32_t lineCount, int32_t a, int32_t b, int32_t gridHits)
    {
        (void)lineCount, (void)a, (void)b, (void)gridHits;
        return TinGoOn::Continue;
    }
    // The lines so far are in the line array (after ShowLines).
    virtual void LinesShown() {}
    // Every point on the search side of base line a -> b would make a line that
    // crosses the outline: true closes the triangle with the nearest of them, false
    // stops the run (TinStop::CrossingDeclined).
    virtual bool AcceptCrossing(int32_t a, int32_t b)
    {
        (void)a, (void)b;
        return true;
    }
    // The front stopped, whatever the reason.
    virtual void FrontEnded() {}
};

// One triangulation of the usable points inside an outline.
//
// Inputs: points 1..pointCount (X northing, Y easting; a point takes part when
// its TIN work mark flag2 is 0 and its exclusion flag flag1 is 0 or it is an
// outline point), the outline list (count N, point numbers, a closing copy of the
// first), counter-clockwise on the map so that the interior lies on the side
// s < 0 of each outline line.
// Output: lines 1..lineCount of the line array of `capacity` records; outline
// line i is line i. Work marks 2 are written on points whose fan is complete.
// A complete TIN holds no triangle flat on the stored coordinates where a flip
// can take it away (tin/TinFlatTriangles.h).
// The coordinates of the points are never changed: the jitter is applied to a
// working copy.
//
// Two ways make the same TIN: normally the front is read from the constrained
// Delaunay triangulation of the points (tin/TinMeshFront.h); degenerate points or
// outlines go to the search front, which finds each triangle's point in a grid.
//
// Steps in order: Check, Allocate, BuildTinPointGrid, InitTinFrontFromOutline,
// TriangulateFront. Each step assumes the earlier ones succeeded. TriangulateFront
// ends with NoMemory when the search front takes over and finds no work memory.
class CTinFront {
public:
    CTinFront(stRndPoint* points, int32_t pointCount, const int32_t* outline, stTriLine* lines,
              int32_t capacity);
    ~CTinFront();
    CTinFront(const CTinFront&) = delete;
    CTinFront& operator=(const CTinFront&) = delete;

    // The whole input before anything is changed: Complete when it can run, else
    // NoOutline, RepeatedOutlinePoint (point in *repeated), OutlinePointsCoincide
    // (the points in *repeated and *other) or NoRoom.
    TinStop Check(int32_t* repeated, int32_t* other = nullptr) const;
    // Every run takes the search front (tests and benchmarks compare the two ways).
    void PreferSearchFront();
    // false when a block of work memory cannot be had (none is kept then).
    bool Allocate();
    // Also finds the points at the X, Y of another point of the run: the TIN
    // takes one of each X, Y (TinKeepsFirst in tin/TinCoincident.h) and leaves
    // the others out.
    void BuildTinPointGrid();
    // The points left out (after BuildTinPointGrid).
    stTinCoincidence Coincidence() const;
    void InitTinFrontFromOutline();
    stTinFrontResult TriangulateFront(double eps, ITinFrontEvents* events);
    // Work marks 2 of a complete run: before TriangulateFront, DeferClosedMarks
    // leaves them unwritten by the mesh front until SettleClosedMarks writes them
    // (wanted) or drops them. SettleClosedMarks returns false only when no point
    // can hold mark 2 afterwards (none was written and none held it before).
    void DeferClosedMarks();
    bool SettleClosedMarks(bool wanted);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Every step in order (tests and benchmarks): a CTinFront run with the epsilon
// of the tolerance, on the search front alone when searchFront is set.
stTinFrontResult TriangulateOutline(stRndPoint* points, int32_t pointCount, const int32_t* outline,
                                    stTriLine* lines, int32_t capacity, double tolerance,
                                    ITinFrontEvents* events = nullptr, bool searchFront = false);
