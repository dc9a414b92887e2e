#pragma once
// The TIN search grid: which triangle lies under a plan point and at what height,
// and where a plan segment cuts the TIN (sections). Build once, query many times,
// from several threads at once if need be.
//
// The grid is a fixed TRI_GRID_SIDE x TRI_GRID_SIDE square of cells of side u over
// the TIN's extent. Each triangle (the right triangle of its owning line, see
// BuildLineTriangleIndex) is stored once, in the cell of its centroid. The
// neighbour range of a cell is the smallest rectangle of cells holding every
// triangle whose box (enlarged by u / 1024, and for a triangle on the TIN border
// also by that border's tolerance band) reaches into the cell, so the triangle
// under a point is found in the neighbour range of the point's cell.
//
// Each cell's triangles lie one after another as slots of the owning line and
// its corners' point numbers, with a compact plan box of each in a list beside
// them: a query reads the boxes of a few cells and the corners of the few
// triangles whose box holds the point.
//
// The build is a counting sort of the triangles by cell: one pass over the lines
// finds each triangle's cell and box and counts it, a second fills the slots.
// Both passes run on several threads for large TINs, each part of the lines
// counted apart; the parts' places in a cell follow one another in line order, so
// the grid is the same on any number of threads.

#include "app/MemVector.h"

#include <atomic>
#include <cstdint>
#include <mutex>

struct stRndPoint;
struct stTriLine;

constexpr int TRI_GRID_SIDE = 256;                       // cells along X and along Y
constexpr int TRI_GRID_CELLS = TRI_GRID_SIDE * TRI_GRID_SIDE;
constexpr int TRI_GRID_CELL_RECORDS = 65600;            // cell table records (TRI_GRID_CELLS used)
constexpr double TRI_GRID_EXTENT_PAD = 0.05;            // added to both extents before sizing
constexpr double TRI_GRID_GROWTH = 1.02;                // the grid's side over the padded extent
constexpr double TRI_GRID_BOX_MARGIN = 1.0 / 1024.0;    // triangle boxes widened by this many cells

// Border tolerance of FindZ: a point outside the TIN border side A -> B (length L)
// by less than TRI_BORDER_TOL_REL x L + TRI_BORDER_TOL_ABS, and not beyond its ends
// by more than TRI_BORDER_END_TOL, takes the height of the side (beyond an end,
// that end's height).
constexpr double TRI_BORDER_TOL_REL = 0.001;
constexpr double TRI_BORDER_TOL_ABS = 0.0005;
constexpr double TRI_BORDER_END_TOL = 0.0005;

// Cell (ix, iy) is record TRI_GRID_SIDE x ix + iy; ix counts along X (northing),
// iy along Y (easting).
struct stTriGridCell {
    int32_t first;      // first slot of the cell's triangles; slots start at 1
    int32_t count;      // triangles stored in the cell
    uint16_t iyLow, iyHigh, ixLow, ixHigh;   // neighbour range, the cell itself included
};
static_assert(sizeof(stTriGridCell) == 16);

// Border bits of a stored triangle (stTriGridSlot::Border).
constexpr int32_t TRI_BORDER_FIRST_SIDE = 1;    // start -> end is the TIN border (left apex TRI_NO_SIDE)
constexpr int32_t TRI_BORDER_SECOND_SIDE = 2;   // the next line runs end -> right apex on the border too

// One stored triangle: its owning line and the point numbers of that line's start,
// end and right apex (all above 0). The border bits ride on the signs: line is
// negated for TRI_BORDER_FIRST_SIDE, right for TRI_BORDER_SECOND_SIDE.
struct stTriGridSlot {
    int32_t signedLine;
    int32_t start, end;
    int32_t signedRight;

    int32_t Line() const { return signedLine < 0 ? -signedLine : signedLine; }
    int32_t Right() const { return signedRight < 0 ? -signedRight : signedRight; }
    int32_t Border() const
    {
        return (signedLine < 0 ? TRI_BORDER_FIRST_SIDE : 0) | (signedRight < 0 ? TRI_BORDER_SECOND_SIDE : 0);
    }
};
static_assert(sizeof(stTriGridSlot) == 16);

// Plan box of a slot's triangle in box units of the grid's side / TRI_GRID_BOX_UNITS
// from its origin, widened by TRI_GRID_FILTER_MARGIN cells and rounded outward: a
// cheap first test that every point the exact test finds in the triangle passes.
struct stTriGridBox {
    uint16_t minX, maxX, minY, maxY;
};
constexpr double TRI_GRID_BOX_UNITS = 65000.0;        // the grid's side; the rest is room outside
constexpr double TRI_GRID_FILTER_MARGIN = 1.0 / 64.0;

// A point's plan position, copied out of its record for the build's gathers.
struct TriPlanXY {
    double X, Y;
};

// A caller's place on the TIN between its height queries: the triangle (slot) of
// its last answer. Queries that follow each other closely (the nodes of a mesh
// row, the stations of a section run) pass the same cursor; each thread keeps its
// own, and a cursor serves one grid.
struct stTriCursor {
    int64_t slot = 0;   // 0: no answer to walk from
};

// Steps a walk from the cursor's triangle takes at most, and how far a query may
// lie from that triangle's centroid (along X plus along Y, in the triangle's
// largest such extent of a side) for a walk to be tried at all; beyond either the
// grid answers.
constexpr int TRI_WALK_MAX_STEPS = 64;
constexpr double TRI_WALK_NEAR_SIDES = 8.0;

class CTriMeshSearch {
public:
    CTriMeshSearch();
    virtual ~CTriMeshSearch();
    CTriMeshSearch(const CTriMeshSearch&) = delete;
    CTriMeshSearch& operator=(const CTriMeshSearch&) = delete;

    // Indexes the triangles of lines[1..lineCount] over points[1..pointCount]. Only
    // owned triangles whose start, end and right apex are point numbers (above 0
    // and at most pointCount; a hole mark keeps a triangle out) are stored. The grid
    // refers to both arrays until Release: rebuild it when they change or move.
    // 0 when built, 1 when memory cannot be had (the object is then empty).
    int BuildGrid(const stRndPoint* points, int64_t pointCount, const stTriLine* lines, int64_t lineCount);

    // The owning line of the triangle holding (x, y) and its plane height in z; 0
    // when there is none (z untouched). Search order: the point's own cell, then
    // the rest of its neighbour range (ix ascending, iy ascending within); the first
    // triangle that reports the point inside or on its boundary wins. Without one,
    // the border tolerance: the first listed border side (same order, own cell in
    // place) whose band holds the point gives its line and the height along it.
    int32_t FindZ(double x, double y, double* z) const;
    // As FindZ, but of all triangles holding the point the one with the strictly
    // lowest height (the first of equals) wins: the lower of two overlapping
    // surfaces. The neighbour range is walked once in order, own cell in place.
    int32_t FindZInRange(double x, double y, double* z) const;
    // The same answers (line and height, bit for bit) from a cursor: once the walk's
    // table is made (BuildWalk), a query near the cursor's triangle walks there
    // along a straight line over the triangles; where the walk cannot be sure its
    // triangle is the one FindZ takes (the point on or very near a side or a
    // corner, off the TIN, in a hole, too many steps, a TIN whose triangles overlap
    // or turn both ways) the grid answers. The cursor then holds this answer.
    int32_t FindZ(double x, double y, double* z, stTriCursor* cursor) const;
    int32_t FindZInRange(double x, double y, double* z, stTriCursor* cursor) const;
    // Makes the walk's table (24 bytes a stored triangle and 24 a point; a pass
    // over the triangles worth some grid queries per TIN line): for callers that
    // ask many times more heights than the TIN has lines. Safe to call from
    // several threads; the first makes it. False when it cannot be had or the TIN
    // is not one the walk answers on (cursor queries are then grid queries).
    bool BuildWalk() const;
    // Makes the grid's own copy of the stored triangles' corners (12 bytes a stored
    // triangle and 24 a point: the points in the order the cells first name them),
    // which the grid queries read instead of the point records: for a TIN whose
    // numbering scatters neighbouring points over memory, asked many heights. The
    // answers stay the same, bit for bit (copies of the same doubles). Call it
    // before queries begin, not while they run. False when the memory cannot be
    // had (the queries then read the records).
    bool BuildCornerCopy();
    bool HasCornerCopy() const { return m_CornerPlaces != nullptr; }

    // Frees the grid; queries return 0 until the next build.
    void Release();
    bool IsBuilt() const { return m_Ready != 0; }

    // For callers that share one object between threads and need to serialise
    // their own use; the queries never take it.
    std::mutex m_Lock;

protected:
    // A point's X, Y and Z as the walk's table and the corner copy hold them.
    struct stWalkPoint {
        double X, Y, Z;
    };
    // The first end of the lines, in line order, that is a point number; null
    // without one.
    const stRndPoint* FirstLineEnd() const;
    // marks (pointCount + 1 bytes): 1 for every point that starts or ends a line.
    void MarkLineEnds(uint8_t* marks) const;
    // Cell coordinate along one axis; false outside the grid (or not a number).
    bool CellOf(double v, double origin, double inverseCell, int* cell) const;
    // The cell of (x, y) with its coordinates; null without a grid or outside it.
    const stTriGridCell* CellAt(double x, double y, int* ix, int* iy) const;
    // f(slot) for the slots of the neighbour range of own in search order (cells ix
    // ascending, iy ascending, own cell in place) until f returns true.
    template <class F>
    void ForEachRangeSlot(const stTriGridCell& own, F f) const;
    void PrefetchBoxes(const stTriGridCell& c) const;
    void PrefetchSlots(const stTriGridCell& c) const;
    void PrefetchRange(const stTriGridCell& own) const;
    // FindZ's and FindZInRange's slot (holding or border), with its height in z;
    // 0 for none.
    int64_t FindSlot(double x, double y, double* z) const;
    int64_t FindLowestSlot(double x, double y, double* z) const;
    // A cursor query: the walk's answer, else byGrid's.
    int32_t FindFromCursor(double x, double y, double* z, stTriCursor* cursor,
                           int64_t (CTriMeshSearch::*byGrid)(double, double, double*) const) const;
    // The first slot of cell c whose triangle holds (x, y), with Holds' answer
    // for it in where; 0 for none (where untouched).
    int64_t ScanCell(const stTriGridCell& c, double x, double y, int* where) const;
    // Slot s's triangle holds (x, y), inside or on its boundary:
    // ClassifyPointInTriangle's answer (above TRI_POINT_OUTSIDE), else 0; and its
    // height at (x, y) for that answer (TrianglePlaneZ: exact at the corners and
    // on sides between equal heights). From the corner copy where there is one,
    // else from the records.
    int Holds(int64_t s, double x, double y) const;
    double PlaneZ(int64_t s, double x, double y, int where) const;
    // f(a, b, c) on slot s's corners (start, end, right apex) as the above read them.
    template <class F>
    auto OnCorners(int64_t s, F f) const;
    // The corners of the stored triangles as places in copy, a copy of the points
    // taken in the order the slots first name them: slot s's corner k (start, end,
    // right apex) at corners[s x stride + k]. place: pointCount + 1 entries of work
    // room. The number of places taken.
    int32_t CopyCorners(int32_t* place, stWalkPoint* copy, int32_t* corners, size_t stride) const;
    // The first slot of the border-tolerance search that holds (x, y); 0 for none.
    int64_t FindBorderSlot(double x, double y, const stTriGridCell& cell, double* z) const;
    // The slot the walk from the cursor's slot finds holding (x, y) clearly inside,
    // with its height in z; 0 when the grid must answer (z untouched).
    int64_t WalkTo(int64_t from, double x, double y, double* z) const;
    // The neighbour table of the stored triangles; false when it cannot be made or
    // the walk must not answer on this TIN.
    bool MakeWalkTable() const;
    void MarkWalkCells(int32_t* part) const;

    // The cell table (TRI_GRID_CELL_RECORDS), the slots' boxes and the slots (by
    // slot, from 1), one after the other in one block from a large-page boundary.
    CMemVector m_GridBlock;
    uint8_t m_Ready = 0;
    const stRndPoint* m_Points = nullptr;
    int64_t m_PointCount = 0;
    const stTriLine* m_Lines = nullptr;
    int64_t m_LineCount = 0;
    stTriGridCell* m_Cells = nullptr;   // by cell number
    stTriGridSlot* m_Slots = nullptr;   // by slot
    stTriGridBox* m_Boxes = nullptr;    // by slot
    double m_OriginX = 0.0, m_OriginY = 0.0;
    double m_InvCellX = 0.0, m_InvCellY = 0.0;
    double m_MinX = 0.0, m_MinY = 0.0, m_MaxX = 0.0, m_MaxY = 0.0;
    double m_CellSize = 0.0;
    double m_InvBoxUnit = 0.0;        // box units a metre
    int64_t m_ParallelFromLines;      // fewer lines: the grid is built on one thread
    int64_t m_SlotCount = 0;
    double m_Turn = 0.0;              // +1 most stored triangles turn counter-clockwise, -1 clockwise

    // The walk's table, made once, under m_WalkLock, at the first cursor query:
    // for slot s, m_WalkSlots[s] (its corners as places in m_WalkPoints, a copy of
    // the points in the order the slots first name them, and the slot across each
    // side), and by cell whether the walk may answer there. m_WalkState:
    // WALK_NOT_MADE, WALK_READY (every stored triangle turns one way, m_WalkTurn,
    // and each side borders at most one other, turned the other way) or
    // WALK_REFUSED.
    struct stWalkSlot {
        int32_t corner[3];   // start, end, right apex
        int32_t across[3];   // across start -> end, end -> right, right -> start; 0 for none
    };
    mutable std::mutex m_WalkLock;
    mutable std::atomic<int> m_WalkState{0};
    mutable CMemVector m_WalkBlock{1};           // the three arrays, from a large-page boundary
    mutable stWalkSlot* m_WalkSlots = nullptr;   // by slot
    mutable stWalkPoint* m_WalkPoints = nullptr;
    mutable uint8_t* m_WalkCells = nullptr;      // by cell: 1 where the walk may answer
    mutable double m_WalkTurn = 1.0;   // +1 counter-clockwise triangles, -1 clockwise

    // The corner copy (BuildCornerCopy): slot s's corners as places in
    // m_CornerPoints at m_CornerPlaces[3 s .. 3 s + 2]; null without one.
    CMemVector m_CornerBlock{1};
    int32_t* m_CornerPlaces = nullptr;
    stWalkPoint* m_CornerPoints = nullptr;
};

// ---- Cutting the TIN along plan segments --------------------------------------

// A stretch is the part of a segment inside one triangle: two points of 3 doubles
// (X, Y, Z) or, in the four-value layout, 4 (X, Y, Z and the plan distance from
// the segment's start; ChainSegments marks a break by negating it).
// The callback receives each stretch's points as 4 doubles with the arguments of
// IntersectSegment passed through.
typedef void (*TriStretchCallback)(const double* first, const double* second, double x1, double y1, void* buffer,
                                   int side, int station, double value, int extra);

// Results of ClipSegmentToTriangle.
constexpr int TRI_CLIP_NONE = 0;
constexpr int TRI_CLIP_INSIDE = 2;       // both ends inside, or the overlap with an edge
constexpr int TRI_CLIP_ONE_END = 3;      // one crossing and one end inside
constexpr int TRI_CLIP_CROSSING = 4;     // two crossings
constexpr double TRI_CLIP_VERTEX_PARAM = 1e-16;   // edge parameters below this lie at the first end
constexpr double TRI_CLIP_COLLINEAR = 1e-28;      // side values within this lie on the edge's line

// The part of the plan segment P -> Q inside triangle A B C (TIN order), as up to
// two points with heights in stretch[0], stretch[1] (X, Y, Z):
// 1. Crossings with the edges A-B, B-C, C-A in that order: P and Q on different
//    sides of the edge's line (product of side values <= 0), the crossing on the
//    edge from its first end (included) to its second (excluded), z along the
//    edge. A second crossing at the very first end of its edge (parameter below
//    TRI_CLIP_VERTEX_PARAM) replaces the first, so a vertex counts once. Two
//    crossings before the last edge end the test.
// 2. A segment on an edge's line (both side values within TRI_CLIP_COLLINEAR)
//    running the edge's way, or on a border edge (borderFlags TRI_BORDER_FIRST_SIDE
//    for A-B, TRI_BORDER_SECOND_SIDE for B-C; C-A only by direction) gives the
//    overlap with the edge as the stretch, TRI_CLIP_NONE when it is a single point.
// 3. One crossing: the end (P first) strictly inside becomes the second point.
// 4. No crossing: both ends strictly inside give P -> Q.
// Heights of ends inside are the triangle's plane heights.
int ClipSegmentToTriangle(const stRndPoint* A, const stRndPoint* B, const stRndPoint* C, double px, double py,
                          double qx, double qy, double stretch[2][3], int borderFlags);

class CTriMeshSearchODN : public CTriMeshSearch {
public:
    CTriMeshSearchODN() = default;

    // The stretches of the segment (x1, y1) -> (x2, y2) in the TIN, in the order of the
    // search area (the cells the segment crosses with their neighbour ranges, row
    // by row). The nearer point of each stretch comes first.
    // - maxStretches 0 with a callback: every stretch goes to the callback; afterwards,
    //   when the nearest stretch begins more than 1e-5 from (x1, y1), its first point
    //   is sent once more as both points.
    // - maxStretches >= 1 with a buffer: at most maxStretches stretches are stored at
    //   m_StretchStride. Normally the stretch nearest to (x1, y1) is kept in slot 0
    //   (the one it displaces goes to the end); in point-list mode slot 0 holds
    //   the nearest first point and each stretch adds its second point as the first
    //   point of the next slot (the count includes slot 0).
    // - Otherwise the stretches are only counted.
    // 0 without a grid, for a segment shorter than 1e-14, outside the grid, or with
    // maxStretches <= 0 and no callback. side, station, value and extra only reach
    // the callback.
    int IntersectSegment(double x1, double y1, double x2, double y2, void* buffer, int maxStretches, int side,
                         int station, double value, int extra) const;

    // Orders count stretches of a buffer (m_StretchStride, m_FourValues) into one
    // polyline, beginning with stretch 0: each next stretch is the one with an end
    // within squared 3D distance 0.5 of the last point (the nearest), else the one
    // with the nearest end, turned to start there; with markBreaks (four-value
    // layout only) a jump is marked by negating the distance of its first point.
    // Runs of stretches left far away are then moved behind the stretch that ends next
    // to them (not in point-list mode, and only from 32 stretches on).
    void ChainSegments(void* buffer, int count, int markBreaks) const;

    TriStretchCallback m_StretchCallback = nullptr;
    int64_t m_StretchStride = 48;     // bytes a stretch: 48 for three values a point, 64 for four
    int32_t m_ClassFilter = 0;        // plan points only: names "_?" with C, F, H or N second
    int32_t m_FourValues = 0;         // points carry the plan distance as a fourth value
    int32_t m_PointListMode = 0;

protected:
    void RepairChainJumps(void* buffer, int count) const;
};
