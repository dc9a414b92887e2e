// The advancing-front triangulation of the usable points inside an outline:
// a constrained Delaunay TIN built line by line from the outline inwards.
//
// Rules and choices:
// 1. Side convention: for a directed line A -> B the side value of P is
//    s(P) = (X_B - X_A)(Y_P - Y_A) - (Y_B - Y_A)(X_P - X_A) on the stored X
//    (northing) and Y (easting). A line record keeps the apex with s > 0 as its
//    left apex (TRI_NO_SIDE on outline lines) and the apex with s < 0 as its right
//    apex (0 while the line is open, on the front).
// 2. The front: lines are taken in order; an open line A -> B gets the point P on
//    its side s < 0 whose circle through A and B bulges least into that side, the
//    triangle A, B, P is closed and its two other lines are appended when they do
//    not exist yet. The run is complete when every line before the last was
//    taken.
// 3. The circle of P: with M the middle of A-B, h half its length and w the
//    normal of length h towards s < 0, the centre is M + k w with
//    k = (|P - M|^2 - h^2) / (2 w.(P - M)); the smallest k wins. A k within 2 eps of
//    the best one is a tie: a candidate whose new lines would cross existing lines
//    loses, then the one seen from M nearer the direction of B wins, then a best
//    already joined to A or B stays.
// 4. Searching: a 400 x 400 grid of cells over the outline's extent holds the
//    usable points (and the outline points) in point order per cell. The search
//    starts on the cells spanned by A and B and grows by rings until the
//    search-side part of the best circle lies strictly inside the searched box;
//    cells wholly behind A-B or beyond the best circle are skipped. Points whose
//    fan of triangles is complete are never taken, and are dropped from their
//    cell the first time the search meets them.
// 5. The outline: a candidate whose new line A-P or B-P would cross an outline
//    line is passed over by the search, for the whole run and against every
//    outline line (found through the cells each outline line passes), so the TIN
//    never leaves the outline however concave it is; lines that only touch at a
//    shared end do not cross. Only when every point on the search side is passed
//    over is the nearest of them offered (ITinFrontEvents::AcceptCrossing). While
//    the line count is below 32 times the outline size and an outline point is
//    still open, closing an outline line also counts the points near it on its
//    outer side into its flag.
// 6. Jitter: 64 offset pairs of at most 7.63e-6 (a fixed sequence, so a
//    recalculation of the same data gives the same TIN) are added, by point number
//    modulo 64, to a working copy of the coordinates; the points themselves are
//    never moved. A point nearer an outline line than that takes an offset that
//    keeps it on its side of the line (tin/TinJitter.h), so that a point inside
//    the outline stays inside. The grid is built on the coordinates as stored.
// 7. Adjacency: every line is linked at the tail of its start point's start list
//    and of its end point's end list, through next-line indices kept per line, so
//    the links can never outgrow the line array.
// 8. Fans: a point's fan of triangles is complete when none of its lines has an
//    open right side; each point keeps the count of its open lines, so the test
//    costs nothing. (In a consistent front this is the walk around the point
//    through the triangles that have it as apex.)
// 9. Working numbers: while it runs the front numbers the points of the grid in
//    cell order (then the outline points left out of it) and keeps its lines in
//    those numbers, so that neighbours in the plane are neighbours in memory. The
//    order of the points within a cell, of the lines and of every list is the one
//    the point numbers give, so the TIN is the same; the lines are written in
//    point numbers at the end (and when asked to show them).
// 10. Flat triangles: a triangle whose corners lie on one line on the stored
//    coordinates (a row of points a hair inside an outline line, that the jitter
//    turned into a zigzag) is noted as it is closed; once the run is complete its
//    lines are flipped until no such triangle is left (tin/TinFlatTriangles.h),
//    on either way, so that both still give the same TIN.
// Not checked: that the outline runs counter-clockwise and does not cross itself.
// A clockwise outline finds no point on the search side of its first line; an
// outline that crosses itself can leave a base line with crossing points only.

#include "tin/TinFront.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "platform/kernel/VirtualMemory.h"
#include "tin/TinCoincident.h"
#include "tin/TinFlatTriangles.h"
#include "tin/TinJitter.h"
#include "tin/TinMeshFront.h"
#include "tin/TinPredicates.h"
#include "tin/WorkBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int GRID = TIN_GRID_CELLS;
constexpr int32_t GRID_CELL_COUNT = GRID * GRID;
constexpr double FAR_VALUE = 1e32;              // no circle found yet
constexpr double GRID_MARGIN_SHARE = 0.001;     // of the outline's extent, per side
constexpr double GRID_MARGIN = 1.0;             // metres, per side
constexpr double CELL_REACH = 0.51;             // of the cell diagonal: a cell's points from its centre
constexpr double BEYOND_CIRCLE_SHARE = 1.1;     // of R^2: the circle of the boundary-line count
constexpr int WATCH_FIRST_SHARE = 4;            // boundary counts re-evaluated once lines exceed 4 N
constexpr int WATCH_LAST_SHARE = 32;            // and ended at 32 N
constexpr int WATCH_PERIOD = 32;                // lines between two re-evaluations
constexpr double SLAB_MARGIN = 1e-9;            // of a cell: a segment on a cell border is in both cells
constexpr int32_t LINES_PER_TRIANGLE = 2;       // lines a closed triangle may append

// Bits of a point's slot in its cell.
constexpr uint8_t SLOT_REMOVED = 1;             // dropped from the cell
constexpr uint8_t SLOT_CLOSED = 2;              // work mark 2, not dropped yet

constexpr uint8_t MARK_USABLE = 0;
constexpr uint8_t MARK_CLOSED = 2;              // the point's fan of triangles is complete

// Cell number of grid indices (cells 1..160,000).
inline int32_t CellNumber(int ix, int iy) { return GRID * ix + iy + 1; }

struct XY {
    double x, y;
};

inline double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

template <typename T>
using WorkBlock = CWorkBlock<T>;

// One cell of the point grid: its run of working numbers and its centre.
struct stTinGridCell {
    int32_t first;          // working number of the cell's first point
    int32_t count;          // points of the cell, removed ones included
    int32_t live;           // points not yet removed
    double centerX;
    double centerY;
};

// A line in working numbers with its links: the next line of its start point's
// start list and of its end point's end list (0 ends a list).
struct stTinLineNode {
    int32_t start;
    int32_t end;
    int32_t left;
    int32_t right;
    int32_t nextStart;
    int32_t nextEnd;
};

// Records 1..capacity-1 cleared (the mesh front clears what follows its lines
// when it ends), then outline line i as record i: open on the right, no side on
// the left, flag 1.
void WriteOutlineLines(stTriLine* out, int32_t capacity, const int32_t* bnd, bool clear = true)
{
    if (clear) ZeroReleasingPages(out + 1, (static_cast<size_t>(capacity) - 1) * sizeof(stTriLine));
    for (int32_t i = 1; i <= bnd[0]; ++i) out[i] = stTriLine{bnd[i], bnd[i + 1], TRI_NO_SIDE, 0, 1};
}

} // namespace

stOutlineBox OutlineBox(const stRndPoint* points, const int32_t* outline)
{
    const stRndPoint& first = points[outline[1]];
    stOutlineBox box{first.X, first.X, first.Y, first.Y};
    for (int32_t i = 2; i <= outline[0]; ++i) {
        const stRndPoint& p = points[outline[i]];
        box.minX = std::min(box.minX, p.X);
        box.maxX = std::max(box.maxX, p.X);
        box.minY = std::min(box.minY, p.Y);
        box.maxY = std::max(box.maxY, p.Y);
    }
    return box;
}

stOutlineBox TinGridBox(const stRndPoint* points, const int32_t* outline)
{
    const auto [minX, maxX, minY, maxY] = OutlineBox(points, outline);
    const double marginX = (maxX - minX) * GRID_MARGIN_SHARE + GRID_MARGIN;
    const double marginY = (maxY - minY) * GRID_MARGIN_SHARE + GRID_MARGIN;
    return stOutlineBox{minX - marginX, maxX + marginX, minY - marginY, maxY + marginY};
}

double TinEpsilonFromTolerance(double tolerance)
{
    constexpr double SHIFT = 0.0005;
    constexpr double CEILING = 5e-7;
    constexpr double STEP = 0.08;
    constexpr double DEFAULT_TOLERANCE = 0.001;
    constexpr double DEFAULT_EPSILON = 2e-8;
    double eps = std::fabs(tolerance + SHIFT);
    while (eps > CEILING) eps *= STEP;
    if (tolerance == DEFAULT_TOLERANCE) eps = DEFAULT_EPSILON;
    return eps;
}

// ---- Work state ------------------------------------------------------------------

namespace {

// The arrays a run works on.
struct TinInputs {
    TinInputs(stRndPoint* p, int32_t n, const int32_t* o, stTriLine* l, int32_t c)
        : pts(p), count(n), bnd(o), outlineCount(o ? o[0] : 0), out(l), capacity(c)
    {
    }

    stRndPoint* pts;
    int32_t count;
    const int32_t* bnd;
    int32_t outlineCount;
    stTriLine* out;
    int32_t capacity;
};

struct TinSearchFront : TinInputs {
    TinSearchFront(const TinInputs& inputs, const std::vector<int32_t>& gone) : TinInputs(inputs), leftOut(gone) {}

    const std::vector<int32_t>& leftOut;   // points at the X, Y of a point kept (ascending)

    // ---- Work memory. Points by working number 1..pointsInUse, lines by line number.
    WorkBlock<int32_t> cellList;        // cells of the ring being searched
    WorkBlock<stTinGridCell> cells;     // 1..160,000
    WorkBlock<int32_t> working;         // per point number: working number, 0 when none
    WorkBlock<int32_t> number;          // per working number: point number
    WorkBlock<int32_t> cellOf;          // per working number: grid cell, 0 when not in the grid
    WorkBlock<uint8_t> slot;            // per working number: SLOT_ bits
    WorkBlock<int32_t> startHead, startTail, endHead, endTail;
    WorkBlock<stTinLineNode> lines;     // per line
    WorkBlock<XY> xy;                   // working (jittered) coordinates
    WorkBlock<uint8_t> mark;            // TIN work mark
    WorkBlock<int32_t> openLines;       // lines of the point whose right side is still open
    std::vector<int32_t> outline;       // the outline in working numbers
    int32_t gridPoints = 0;
    int32_t pointsInUse = 0;

    // ---- Grid geometry
    double gridX0 = 0, gridY0 = 0, extentX = 1, extentY = 1, cellX = 1, cellY = 1;
    double diagonal = 0, cellReach = 0;
    double boundX[GRID + 1] = {}, boundY[GRID + 1] = {};

    // ---- Run state
    double eps = 0, eps2 = 0;
    int32_t lineCount = 0;
    int32_t hits = 0;
    std::vector<int32_t> outlineFirst;  // per cell: first index into outlineInCell (CSR)
    std::vector<int32_t> outlineInCell; // outline lines passing each cell
    std::vector<int32_t> outlineSums;   // summed-area table of outline lines per cell, (GRID + 1)^2
    int32_t openOutlineCursor = 1;      // first outline entry whose point may still be open
    std::vector<TinTriangleCorners> flats;   // triangles closed flat on the stored coordinates

    // ---- Search state of the base line A -> B (working numbers)
    int32_t A = 0, B = 0;
    double ax = 0, ay = 0, bx = 0, by = 0;
    double mx = 0, my = 0, h2 = 0, invH = 0;
    double nx = 0, ny = 0;              // (B - A) / 2
    double wx = 0, wy = 0;              // normal of length h towards s < 0
    double r2max = FAR_VALUE, rmax = 1e16;
    int32_t listSize = 0;
    int boxX0 = 0, boxX1 = 0, boxY0 = 0, boxY1 = 0;   // ring-0 cell index range
    double boxMinX = 0, boxMaxX = 0, boxMinY = 0, boxMaxY = 0;
    int32_t crossing = 0;               // nearest candidate passed over for crossing the outline

    // ---- Steps
    bool Allocate();
    void BuildTinPointGrid();
    void InitTinFrontFromOutline();
    stTinFrontResult TriangulateFront(double epsilon, ITinFrontEvents* events, bool announce);

    void LinkTinLineToPoints(int32_t line);
    void SetRightApex(int32_t line, int32_t apex);
    void AppendLine(int32_t s, int32_t e, int32_t left, int32_t right);
    int32_t FindLine(int32_t s, int32_t e) const;
    void WriteLines(int32_t first, int32_t last) const;
    void SetBaseLine(int32_t a, int32_t b);
    int32_t Search();
    void SetInitialSearchBox(int32_t a, int32_t b);
    bool NextSearchRing(int ring);
    bool IsCellWorthSearching(const stTinGridCell& cell, bool haveBest) const;
    bool IsBestCircleInsideBox(double t) const;
    bool CandidateCrossesLines(int32_t p) const;
    bool LineCrossesNewEdges(int32_t e, int32_t g, int32_t p) const;
    bool PreferCurrentByDirection(int32_t p, int32_t best) const;
    void ResolveTie(int32_t p, double k, int32_t& best, double& bestK) const;
    void CheckPointFanClosed(int32_t v);
    void CountPointsBeyondBoundaryLine(int32_t p, int32_t line);
    bool NewEdgeCrossesOutline(int32_t p) const;
    bool SegmentCrossesOutline(int32_t a, int32_t b) const;
    bool AnyOutlinePointOpen();
    void BuildOutlineIndex();
    bool OutlineNear(int ix0, int ix1, int iy0, int iy1) const;
    template <typename Fn>
    void ForEachCellOnSegment(double x1, double y1, double x2, double y2, Fn fn) const;
    bool AtLineLimit(int32_t lines) const;
    void CellIndexOf(int32_t p, int* ix, int* iy) const;
    int ClampedIndex(double v, double origin, double extent) const;
};

} // namespace

bool TinSearchFront::Allocate()
{
    const size_t perPoint = static_cast<size_t>(count) + 5;
    const bool ok = cellList.Allocate(GRID_CELL_COUNT + 4) && cells.Allocate(GRID_CELL_COUNT + 2) &&
                    working.Allocate(perPoint) && number.Allocate(perPoint) && cellOf.Allocate(perPoint) &&
                    slot.Allocate(perPoint) && startHead.Allocate(perPoint) && startTail.Allocate(perPoint) &&
                    endHead.Allocate(perPoint) && endTail.Allocate(perPoint) && openLines.Allocate(perPoint) &&
                    lines.Allocate(static_cast<size_t>(capacity) + 1) && xy.Allocate(perPoint) &&
                    mark.Allocate(perPoint);
    if (!ok) {
        for (auto* b : {&cellList, &working, &number, &cellOf, &startHead, &startTail, &endHead, &endTail, &openLines})
            b->Free();
        cells.Free();
        slot.Free();
        lines.Free();
        xy.Free();
        mark.Free();
    }
    return ok;
}

// ---- The point grid --------------------------------------------------------------

int TinSearchFront::ClampedIndex(double v, double origin, double extent) const
{
    const double f = std::floor((v - origin) * GRID / extent);
    if (!(f >= 0)) return 0;
    return f > GRID - 1 ? GRID - 1 : static_cast<int>(f);
}

// Grid cell of a working point: its cell in the grid, else the cell its stored
// coordinates fall in, clamped to the grid (outline points that take no part
// still bound the search box).
void TinSearchFront::CellIndexOf(int32_t p, int* ix, int* iy) const
{
    const int32_t c = cellOf[p];
    if (c > 0) {
        *ix = (c - 1) / GRID;
        *iy = (c - 1) % GRID;
        return;
    }
    *ix = ClampedIndex(pts[number[p]].X, gridX0, extentX);
    *iy = ClampedIndex(pts[number[p]].Y, gridY0, extentY);
}

void TinSearchFront::BuildTinPointGrid()
{
    const stOutlineBox box = TinGridBox(pts, bnd);
    gridX0 = box.minX;
    gridY0 = box.minY;
    extentX = box.maxX - box.minX;
    extentY = box.maxY - box.minY;
    cellX = extentX / GRID;
    cellY = extentY / GRID;
    for (int i = 0; i <= GRID; ++i) {
        boundX[i] = gridX0 + i * cellX;
        boundY[i] = gridY0 + i * cellY;
    }
    diagonal = std::sqrt(cellX * cellX + cellY * cellY);
    cellReach = CELL_REACH * diagonal;

    for (int ix = 0; ix < GRID; ++ix) {
        for (int iy = 0; iy < GRID; ++iy) {
            stTinGridCell& c = cells[CellNumber(ix, iy)];
            c = stTinGridCell{0, 0, 0, gridX0 + (ix + 0.5) * cellX, gridY0 + (iy + 0.5) * cellY};
        }
    }

    // Cell of each usable point (kept for now in `working`): the index from the
    // coordinate, corrected by one against the stored boundaries so that a point
    // lies in [lower, upper).
    auto axisIndex = [](double v, double origin, double extent, const double* bounds) -> int {
        const double f = std::floor((v - origin) * GRID / extent);
        if (!(f >= 0 && f <= GRID - 1)) return -1;
        int i = static_cast<int>(f);
        if (v < bounds[i]) --i;
        else if (v >= bounds[i + 1]) ++i;
        return (i >= 0 && i < GRID) ? i : -1;
    };
    // An outline point is a vertex of the TIN whatever its exclusion flag says,
    // so it is searched like any usable point.
    const std::vector<uint8_t> onOutline = OutlineMembers(count, bnd);
    std::vector<uint8_t> left(static_cast<size_t>(count) + 1, 0);
    for (const int32_t k : leftOut) left[static_cast<size_t>(k)] = 1;
    working[0] = 0;
    for (int32_t k = 1; k <= count; ++k) {
        const stRndPoint& p = pts[k];
        working[k] = 0;
        if ((p.flag1 != 0 && !onOutline[static_cast<size_t>(k)]) || p.flag2 != MARK_USABLE) continue;
        if (left[static_cast<size_t>(k)]) continue;
        const int ix = axisIndex(p.X, gridX0, extentX, boundX);
        const int iy = axisIndex(p.Y, gridY0, extentY, boundY);
        if (ix < 0 || iy < 0) continue;
        const int32_t c = CellNumber(ix, iy);
        working[k] = c;
        ++cells[c].count;
    }
    // Counting sort: the points of a cell get consecutive working numbers, in
    // point order.
    int32_t next = 1;
    for (int32_t c = 1; c <= GRID_CELL_COUNT; ++c) {
        cells[c].first = next;
        next += cells[c].count;
        cells[c].count = 0;
    }
    gridPoints = next - 1;
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t c = working[k];
        if (c == 0) continue;
        stTinGridCell& cell = cells[c];
        const int32_t w = cell.first + cell.count;
        ++cell.count;
        cell.live = cell.count;
        working[k] = w;
        number[w] = k;
        cellOf[w] = c;
    }
    // Outline points left out of the grid (work mark not 0) still end lines.
    pointsInUse = gridPoints;
    for (int32_t i = 1; i <= outlineCount; ++i) {
        const int32_t k = bnd[i];
        if (working[k]) continue;
        const int32_t w = ++pointsInUse;
        working[k] = w;
        number[w] = k;
        cellOf[w] = 0;
    }
    number[0] = 0;
    cellOf[0] = 0;
    outline.resize(static_cast<size_t>(outlineCount) + 2);
    outline[0] = outlineCount;
    for (int32_t i = 1; i <= outlineCount + 1; ++i) outline[i] = working[bnd[i]];
}

// ---- Lines and their links ---------------------------------------------------------

void TinSearchFront::InitTinFrontFromOutline()
{
    WriteOutlineLines(out, capacity, bnd);
    const size_t heads = (static_cast<size_t>(pointsInUse) + 1) * sizeof(int32_t);
    for (auto* b : {&startHead, &startTail, &endHead, &endTail, &openLines}) std::memset(b->Data(), 0, heads);
    std::memset(static_cast<void*>(lines.Data()), 0, sizeof(stTinLineNode));
    for (int32_t i = 1; i <= outlineCount; ++i) {
        lines[i] = stTinLineNode{outline[i], outline[i + 1], TRI_NO_SIDE, 0, 0, 0};
    }
    lineCount = outlineCount;
    for (int32_t i = 1; i <= outlineCount; ++i) LinkTinLineToPoints(i);
}

void TinSearchFront::LinkTinLineToPoints(int32_t line)
{
    const int32_t s = lines[line].start, e = lines[line].end;
    if (lines[line].right == 0) {
        ++openLines[s];
        ++openLines[e];
    }
    if (startTail[s]) lines[startTail[s]].nextStart = line;
    else startHead[s] = line;
    startTail[s] = line;
    if (endTail[e]) lines[endTail[e]].nextEnd = line;
    else endHead[e] = line;
    endTail[e] = line;
}

void TinSearchFront::AppendLine(int32_t s, int32_t e, int32_t left, int32_t right)
{
    const int32_t line = ++lineCount;
    lines[line] = stTinLineNode{s, e, left, right, 0, 0};
    LinkTinLineToPoints(line);
}

void TinSearchFront::SetRightApex(int32_t line, int32_t apex)
{
    stTinLineNode& t = lines[line];
    if (t.right == 0 && apex != 0) {
        --openLines[t.start];
        --openLines[t.end];
    }
    t.right = apex;
}

// The line s -> e, from s's start list; 0 when there is none.
int32_t TinSearchFront::FindLine(int32_t s, int32_t e) const
{
    for (int32_t l = startHead[s]; l; l = lines[l].nextStart)
        if (lines[l].end == e) return l;
    return 0;
}

// Lines first..last into the line array in point numbers; outline lines keep
// their flag, the others have 0.
void TinSearchFront::WriteLines(int32_t first, int32_t last) const
{
    for (int32_t l = first; l <= last; ++l) {
        const stTinLineNode& t = lines[l];
        stTriLine& o = out[l];
        o.start = number[t.start];
        o.end = number[t.end];
        o.left = t.left < 0 ? t.left : number[t.left];
        o.right = number[t.right];
        if (l > outlineCount) o.flag = 0;
    }
}

bool TinSearchFront::AtLineLimit(int32_t n) const
{
    // The next triangle may append two lines and the end record follows the last.
    return static_cast<double>(n) >= 5.0 * static_cast<double>(count) ||
           static_cast<int64_t>(n) + LINES_PER_TRIANGLE + 1 >= capacity;
}

// ---- The search ------------------------------------------------------------------

void TinSearchFront::SetBaseLine(int32_t a, int32_t b)
{
    A = a;
    B = b;
    ax = xy[a].x;
    ay = xy[a].y;
    bx = xy[b].x;
    by = xy[b].y;
    mx = (ax + bx) / 2;
    my = (ay + by) / 2;
    nx = (bx - ax) / 2;
    ny = (by - ay) / 2;
    h2 = nx * nx + ny * ny;
    invH = 1.0 / std::sqrt(h2);
    wx = (by - ay) / 2;
    wy = (ax - bx) / 2;
}

void TinSearchFront::SetInitialSearchBox(int32_t a, int32_t b)
{
    int ixa, iya, ixb, iyb;
    CellIndexOf(a, &ixa, &iya);
    CellIndexOf(b, &ixb, &iyb);
    boxX0 = std::min(ixa, ixb);
    boxX1 = std::max(ixa, ixb);
    boxY0 = std::min(iya, iyb);
    boxY1 = std::max(iya, iyb);
    listSize = 0;
    for (int ix = boxX0; ix <= boxX1; ++ix)
        for (int iy = boxY0; iy <= boxY1; ++iy) cellList[listSize++] = CellNumber(ix, iy);
    boxMinX = gridX0 + boxX0 * cellX;
    boxMaxX = gridX0 + (boxX1 + 1) * cellX;
    boxMinY = gridY0 + boxY0 * cellY;
    boxMaxY = gridY0 + (boxY1 + 1) * cellY;
}

// The perimeter of the ring-0 box grown by `ring` cells, clipped to the grid:
// the two rows first, then the two columns without their corners. False when
// the ring lies wholly outside the grid.
bool TinSearchFront::NextSearchRing(int ring)
{
    const int x0 = boxX0 - ring, x1 = boxX1 + ring, y0 = boxY0 - ring, y1 = boxY1 + ring;
    listSize = 0;
    const int ylo = std::max(y0, 0), yhi = std::min(y1, GRID - 1);
    if (x0 >= 0)
        for (int iy = ylo; iy <= yhi; ++iy) cellList[listSize++] = CellNumber(x0, iy);
    if (x1 <= GRID - 1)
        for (int iy = ylo; iy <= yhi; ++iy) cellList[listSize++] = CellNumber(x1, iy);
    const int xlo = std::max(x0 + 1, 0), xhi = std::min(x1 - 1, GRID - 1);
    if (y0 >= 0)
        for (int ix = xlo; ix <= xhi; ++ix) cellList[listSize++] = CellNumber(ix, y0);
    if (y1 <= GRID - 1)
        for (int ix = xlo; ix <= xhi; ++ix) cellList[listSize++] = CellNumber(ix, y1);
    boxMinX = gridX0 + x0 * cellX;
    boxMaxX = gridX0 + (x1 + 1) * cellX;
    boxMinY = gridY0 + y0 * cellY;
    boxMaxY = gridY0 + (y1 + 1) * cellY;
    return listSize > 0;
}

// A cell is skipped when it lies wholly on the far side of A-B, or, once a best
// point is known, wholly beyond the distance bound. Neither drops a cell that
// holds a point the search would take (the points of a cell lie within 0.51
// diagonals of its centre), so the TIN does not depend on it.
bool TinSearchFront::IsCellWorthSearching(const stTinGridCell& cell, bool haveBest) const
{
    const double dx = cell.centerX - mx, dy = cell.centerY - my;
    if ((wx * dx + wy * dy) * invH + cellReach <= 0) return false;
    if (haveBest) {
        const double reach = rmax + cellReach;
        if (dx * dx + dy * dy > reach * reach) return false;
    }
    return true;
}

// The search-side part of the circle of value t (centre M + t w, radius
// h sqrt(t^2 + 1)) lies strictly inside the searched box.
bool TinSearchFront::IsBestCircleInsideBox(double t) const
{
    const double root = std::sqrt(t * t + 1);
    const double f = t + root;                  // cap height on the search side, in h
    const double g = t < 0 ? 1.0 : root;        // reach along n, in h
    auto inside = [this](double x, double y) { return x > boxMinX && x < boxMaxX && y > boxMinY && y < boxMaxY; };
    const double q1x = mx + g * nx, q1y = my + g * ny;
    const double q3x = mx - g * nx, q3y = my - g * ny;
    const double q2x = q1x + f * wx, q2y = q1y + f * wy;
    const double q4x = q3x + f * wx, q4y = q3y + f * wy;
    if (!inside(q2x, q2y) || !inside(q4x, q4y)) return false;
    return t < 0 || (inside(q1x, q1y) && inside(q3x, q3y));
}

// The point on the side s < 0 of A -> B with the smallest circle value, not
// set aside; 0 when the whole grid holds none.
int32_t TinSearchFront::Search()
{
    int32_t best = 0;
    double bestK = FAR_VALUE;
    double crossingK = FAR_VALUE;
    crossing = 0;
    r2max = FAR_VALUE;
    rmax = 1e16;
    SetInitialSearchBox(A, B);
    const double twoEps = 2 * eps;
    const double dxAB = ax - bx, dyAB = ay - by;
    for (int ring = 0;; ++ring) {
        if (ring > 0 && !NextSearchRing(ring)) return best;
        for (int32_t li = 0; li < listSize; ++li) {
            const int32_t c = cellList[li];
            stTinGridCell& cell = cells[c];
            if (cell.live < 1 || !IsCellWorthSearching(cell, best != 0)) continue;
            // The new lines of a point here stay within the cells of A, B and this
            // cell: only when an outline line passes near them are they tested.
            int outlineNear = -1;
            auto mayCrossOutline = [&] {
                if (outlineNear < 0) {
                    const int cx = (c - 1) / GRID, cy = (c - 1) % GRID;
                    outlineNear = OutlineNear(std::min(cx, boxX0), std::max(cx, boxX1), std::min(cy, boxY0),
                                              std::max(cy, boxY1));
                }
                return outlineNear != 0;
            };
            const int32_t end = cell.first + cell.count;
            for (int32_t p = cell.first; p < end; ++p) {
                const uint8_t state = slot[p];
                if ((state & SLOT_REMOVED) | (p == A) | (p == B)) continue;
                if (state & SLOT_CLOSED) {
                    slot[p] = SLOT_REMOVED | SLOT_CLOSED;
                    --cell.live;
                    continue;
                }
                // Distance bound, side and a division-free bound on the circle value
                // (a little wider than the tie window) are tested at once; only the
                // few points that pass get their circle value.
                const double px = xy[p].x - mx, py = xy[p].y - my;
                const double d2 = px * px + py * py;
                const double D = py * dxAB - px * dyAB;
                const double reach = bestK + 3 * eps + std::fabs(bestK) * 1e-12;
                if (!((d2 <= r2max) & (D > 0) & (d2 - h2 < reach * D))) continue;
                const double k = (d2 - h2) / D;
                const bool tie = std::fabs(k - bestK) < twoEps;
                const bool better = k < bestK;
                if (!(tie | better)) continue;
                if (mayCrossOutline() && NewEdgeCrossesOutline(p)) {
                    if (!crossing || k < crossingK) {
                        crossing = p;
                        crossingK = k;
                    }
                    continue;
                }
                if (tie) {
                    if (best) ResolveTie(p, k, best, bestK);
                } else {
                    best = p;
                    bestK = k + eps / 2;
                    if (bestK <= 0) {
                        r2max = h2;
                    } else {
                        const double t = bestK + std::sqrt(bestK * bestK + 1);
                        r2max = h2 * t * t;
                    }
                    rmax = std::sqrt(r2max);
                }
            }
        }
        if (best && IsBestCircleInsideBox(bestK)) {
            if (listSize == 1) ++hits;
            return best;
        }
    }
}

void TinSearchFront::ResolveTie(int32_t p, double k, int32_t& best, double& bestK) const
{
    const bool pCrosses = CandidateCrossesLines(p);
    const bool bestCrosses = CandidateCrossesLines(best);
    if (pCrosses && bestCrosses) {
        bestK = FAR_VALUE;          // any later candidate replaces it; the search does not stop on it
        return;
    }
    if (pCrosses != bestCrosses) {
        if (!pCrosses) {
            best = p;
            bestK = k;
        }
        return;
    }
    if (PreferCurrentByDirection(p, best)) return;
    if (FindLine(best, B) || FindLine(B, best) || FindLine(best, A) || FindLine(A, best)) return;
    best = p;
    bestK = k;
}

// Of two co-circular points the one seen from M nearer the direction of B wins.
bool TinSearchFront::PreferCurrentByDirection(int32_t p, int32_t best) const
{
    const double ux = xy[best].x - mx, uy = xy[best].y - my;
    const double vx = xy[p].x - mx, vy = xy[p].y - my;
    const double cosBest = (nx * ux + ny * uy) / std::sqrt(ux * ux + uy * uy);
    const double cosP = (nx * vx + ny * vy) / std::sqrt(vx * vx + vy * vy);
    return cosBest > cosP;
}

// Whether closing the triangle with p makes A-p or B-p cross a line: the other
// two sides of every triangle at p, and the lines at A and at B.
bool TinSearchFront::CandidateCrossesLines(int32_t p) const
{
    for (int32_t l = startHead[p]; l; l = lines[l].nextStart) {
        const stTinLineNode& t = lines[l];
        if (t.right > 0 && (LineCrossesNewEdges(t.start, t.right, p) || LineCrossesNewEdges(t.end, t.right, p)))
            return true;
    }
    for (int32_t l = endHead[p]; l; l = lines[l].nextEnd) {
        const stTinLineNode& t = lines[l];
        if (t.right > 0 && (LineCrossesNewEdges(t.start, t.right, p) || LineCrossesNewEdges(t.end, t.right, p)))
            return true;
    }
    for (int32_t l = startHead[A]; l; l = lines[l].nextStart)
        if (lines[l].end != B && LineCrossesNewEdges(lines[l].start, lines[l].end, p)) return true;
    for (int32_t l = endHead[A]; l; l = lines[l].nextEnd)
        if (LineCrossesNewEdges(lines[l].start, lines[l].end, p)) return true;
    for (int32_t l = startHead[B]; l; l = lines[l].nextStart)
        if (lines[l].end != A && LineCrossesNewEdges(lines[l].start, lines[l].end, p)) return true;
    for (int32_t l = endHead[B]; l; l = lines[l].nextEnd)
        if (LineCrossesNewEdges(lines[l].start, lines[l].end, p)) return true;
    return false;
}

// Whether the line e-g crosses A-p or B-p. Cross products are compared with
// eps^2; a line along A-p (or B-p) crosses only when A or p (B or p) lies
// strictly inside it; a line that merely ends at p does not cross.
bool TinSearchFront::LineCrossesNewEdges(int32_t e, int32_t g, int32_t p) const
{
    const double ex = xy[e].x, ey = xy[e].y, gx = xy[g].x, gy = xy[g].y;
    const double px = xy[p].x, py = xy[p].y;
    constexpr int CLEAR = 0, CROSSES = 1, ALONG_CLEAR = 2, ENDS_AT_P = 3;
    auto test = [&](double qx, double qy) -> int {
        const double c1 = Cross(px - ex, py - ey, gx - ex, gy - ey);
        const double c2 = Cross(qx - ex, qy - ey, gx - ex, gy - ey);
        const double c3 = Cross(ex - qx, ey - qy, px - qx, py - qy);
        const double c4 = Cross(gx - qx, gy - qy, px - qx, py - qy);
        if (!(c1 * c2 < eps2 && c3 * c4 < eps2)) return CLEAR;
        if (c3 * c3 + c4 * c4 < eps2) {
            const bool qInside = (ex - qx) * (gx - qx) + (ey - qy) * (gy - qy) < 0;
            const bool pInside = (ex - px) * (gx - px) + (ey - py) * (gy - py) < 0;
            return (qInside || pInside) ? CROSSES : ALONG_CLEAR;
        }
        return (p == e || p == g) ? ENDS_AT_P : CROSSES;
    };
    if (e != A && g != A) {
        const int r = test(ax, ay);
        if (r == CROSSES) return true;
        if (r == ALONG_CLEAR) return false;   // B-p is not tested then
    }
    if (e == B || g == B) return false;
    return test(bx, by) == CROSSES;
}

// ---- Fans, outline watch -------------------------------------------------------------

// Sets work mark 2 on v when the triangles around it are complete: v has lines
// and none of them is open.
void TinSearchFront::CheckPointFanClosed(int32_t v)
{
    if (v < 1 || mark[v] == MARK_CLOSED || startHead[v] == 0 || openLines[v] != 0) return;
    mark[v] = MARK_CLOSED;
    slot[v] |= SLOT_CLOSED;
    pts[number[v]].flag2 = MARK_CLOSED;
}

// Flag of outline line `line` (S -> E) closed with p: the points on its outer
// side or on it, S and E aside, within 1.1 R^2 of the circle through S, E, p.
void TinSearchFront::CountPointsBeyondBoundaryLine(int32_t p, int32_t line)
{
    const int32_t s = lines[line].start, e = lines[line].end;
    const double sx = xy[s].x, sy = xy[s].y;
    const double ux = xy[e].x - sx, uy = xy[e].y - sy;
    const double vx = xy[p].x - sx, vy = xy[p].y - sy;
    const double d = 2 * Cross(ux, uy, vx, vy);
    const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
    const double ox = (vy * uu - uy * vv) / d, oy = (ux * vv - vx * uu) / d;
    const double r2 = ox * ox + oy * oy;
    if (!std::isfinite(r2)) return;             // a flat triangle: the flag stays
    const double cx = sx + ox, cy = sy + oy, r = std::sqrt(r2);
    const int x0 = ClampedIndex(cx - r, gridX0, extentX), x1 = ClampedIndex(cx + r, gridX0, extentX);
    const int y0 = ClampedIndex(cy - r, gridY0, extentY), y1 = ClampedIndex(cy + r, gridY0, extentY);
    const double limit = BEYOND_CIRCLE_SHARE * r2;
    int32_t n = 0;
    for (int ix = x0; ix <= x1; ++ix) {
        for (int iy = y0; iy <= y1; ++iy) {
            const stTinGridCell& cell = cells[CellNumber(ix, iy)];
            for (int32_t q = cell.first; q < cell.first + cell.count; ++q) {
                if ((slot[q] & SLOT_REMOVED) || q == s || q == e) continue;
                const double qx = xy[q].x, qy = xy[q].y;
                if (Cross(ux, uy, qx - sx, qy - sy) < 0) continue;
                const double dx = qx - cx, dy = qy - cy;
                if (dx * dx + dy * dy <= limit) ++n;
            }
        }
    }
    out[line].flag = n;
}

// The cells a segment passes: per column of cells along X, the cells its Y
// range within that column covers, widened by a hair so that a segment on a
// cell border counts in both. Outside the grid the border cells stand in.
template <typename Fn>
void TinSearchFront::ForEachCellOnSegment(double x1, double y1, double x2, double y2, Fn fn) const
{
    const double loX = std::min(x1, x2), hiX = std::max(x1, x2);
    const int ix0 = ClampedIndex(loX - SLAB_MARGIN * cellX, gridX0, extentX);
    const int ix1 = ClampedIndex(hiX + SLAB_MARGIN * cellX, gridX0, extentX);
    for (int ix = ix0; ix <= ix1; ++ix) {
        double ya = y1, yb = y2;
        if (x1 != x2) {
            const double xa = std::max(loX, gridX0 + ix * cellX), xb = std::min(hiX, gridX0 + (ix + 1) * cellX);
            const double slope = (y2 - y1) / (x2 - x1);
            ya = y1 + slope * (xa - x1);
            yb = y1 + slope * (xb - x1);
        }
        const double loY = std::min(ya, yb) - SLAB_MARGIN * cellY, hiY = std::max(ya, yb) + SLAB_MARGIN * cellY;
        const int iy0 = ClampedIndex(loY, gridY0, extentY), iy1 = ClampedIndex(hiY, gridY0, extentY);
        for (int iy = iy0; iy <= iy1; ++iy) fn(CellNumber(ix, iy));
    }
}

// Outline lines by the cells they pass (a compressed row per cell).
void TinSearchFront::BuildOutlineIndex()
{
    outlineFirst.assign(static_cast<size_t>(GRID_CELL_COUNT) + 2, 0);
    auto each = [this](auto fn) {
        for (int32_t i = 1; i <= outlineCount; ++i) {
            const XY& s = xy[outline[i]];
            const XY& e = xy[outline[i + 1]];
            ForEachCellOnSegment(s.x, s.y, e.x, e.y, [&](int32_t c) { fn(c, i); });
        }
    };
    each([this](int32_t c, int32_t) { ++outlineFirst[c + 1]; });
    for (int32_t c = 1; c <= GRID_CELL_COUNT + 1; ++c) outlineFirst[c] += outlineFirst[c - 1];
    outlineInCell.assign(static_cast<size_t>(outlineFirst[GRID_CELL_COUNT + 1]), 0);
    std::vector<int32_t> fill(outlineFirst.begin(), outlineFirst.end());
    each([&](int32_t c, int32_t i) { outlineInCell[static_cast<size_t>(fill[c]++)] = i; });
    outlineSums.assign(static_cast<size_t>(GRID + 1) * (GRID + 1), 0);
    for (int ix = 0; ix < GRID; ++ix) {
        for (int iy = 0; iy < GRID; ++iy) {
            const int32_t c = CellNumber(ix, iy);
            const int32_t here = outlineFirst[c + 1] - outlineFirst[c];
            outlineSums[(ix + 1) * (GRID + 1) + iy + 1] = here + outlineSums[ix * (GRID + 1) + iy + 1] +
                                                          outlineSums[(ix + 1) * (GRID + 1) + iy] -
                                                          outlineSums[ix * (GRID + 1) + iy];
        }
    }
}

// Whether any outline line passes a cell of the index rectangle, widened by one
// cell (the working coordinates may stray a hair out of a point's cell).
bool TinSearchFront::OutlineNear(int ix0, int ix1, int iy0, int iy1) const
{
    ix0 = std::max(ix0 - 1, 0);
    iy0 = std::max(iy0 - 1, 0);
    ix1 = std::min(ix1 + 1, GRID - 1);
    iy1 = std::min(iy1 + 1, GRID - 1);
    const int32_t* t = outlineSums.data();
    const int w = GRID + 1;
    return t[(ix1 + 1) * w + iy1 + 1] - t[ix0 * w + iy1 + 1] - t[(ix1 + 1) * w + iy0] + t[ix0 * w + iy0] > 0;
}

// Whether A-p or B-p crosses an outline line.
bool TinSearchFront::NewEdgeCrossesOutline(int32_t p) const
{
    return SegmentCrossesOutline(A, p) || SegmentCrossesOutline(B, p);
}

// Outline lines that share an end with a-b do not count; the others cross when
// their ranges overlap by at least eps on both axes and the ends of each lie
// strictly on both sides of the other.
bool TinSearchFront::SegmentCrossesOutline(int32_t a, int32_t b) const
{
    const double x1 = xy[a].x, y1 = xy[a].y, x2 = xy[b].x, y2 = xy[b].y;
    const double loX = std::min(x1, x2), hiX = std::max(x1, x2), loY = std::min(y1, y2), hiY = std::max(y1, y2);
    bool crosses = false;
    ForEachCellOnSegment(x1, y1, x2, y2, [&](int32_t c) {
        for (int32_t k = outlineFirst[c]; k < outlineFirst[c + 1] && !crosses; ++k) {
            const int32_t i = outlineInCell[static_cast<size_t>(k)];
            const int32_t s = outline[i], e = outline[i + 1];
            if (s == a || s == b || e == a || e == b) continue;
            const double sx = xy[s].x, sy = xy[s].y, ex = xy[e].x, ey = xy[e].y;
            if (hiX - std::min(sx, ex) < eps || std::max(sx, ex) - loX < eps) continue;
            if (hiY - std::min(sy, ey) < eps || std::max(sy, ey) - loY < eps) continue;
            const double sa = Cross(ex - sx, ey - sy, x1 - sx, y1 - sy);
            const double sb = Cross(ex - sx, ey - sy, x2 - sx, y2 - sy);
            const double ss = Cross(x2 - x1, y2 - y1, sx - x1, sy - y1);
            const double se = Cross(x2 - x1, y2 - y1, ex - x1, ey - y1);
            crosses = sa * sb < 0 && ss * se < 0;
        }
    });
    return crosses;
}

// Marks only go from 0 to 2 during a run, so the first open outline point is
// found by a cursor that never moves back.
bool TinSearchFront::AnyOutlinePointOpen()
{
    while (openOutlineCursor <= outlineCount && mark[outline[openOutlineCursor]] != MARK_USABLE) ++openOutlineCursor;
    return openOutlineCursor <= outlineCount;
}

// ---- The front -------------------------------------------------------------------

stTinFrontResult TinSearchFront::TriangulateFront(double epsilon, ITinFrontEvents* events, bool announce)
{
    eps = epsilon;
    eps2 = epsilon * epsilon;
    hits = 0;

    const CTinJitter jitter(pts, bnd);
    xy[0] = XY{0, 0};
    mark[0] = MARK_USABLE;
    for (int32_t w = 1; w <= pointsInUse; ++w) {
        const int32_t k = number[w];
        const stTinOffset& j = jitter.Pair(k);
        xy[w] = XY{pts[k].X + j.x, pts[k].Y + j.y};
        mark[w] = pts[k].flag2;
        slot[w] = mark[w] == MARK_CLOSED ? SLOT_CLOSED : 0;
    }
    jitter.KeepOutlineSides(
        stTinCellFrame{gridX0, gridY0, extentX, extentY, GRID},
        [this](int ix, int iy, const CTinJitter::PointVisit& visit) {
            const stTinGridCell& cell = cells[CellNumber(ix, iy)];
            for (int32_t w = cell.first; w < cell.first + cell.count; ++w) visit(w, number[w]);
        },
        [this](int32_t w, const stTinOffset& j) {
            const stRndPoint& p = pts[number[w]];
            xy[w] = XY{p.X + j.x, p.Y + j.y};
        });
    int32_t usable = 0;
    for (int32_t k = 1; k <= count; ++k)
        if (pts[k].flag1 == 0 && pts[k].flag2 == MARK_USABLE) ++usable;
    for (const int32_t k : leftOut)
        if (pts[k].flag1 == 0) --usable;
    BuildOutlineIndex();
    openOutlineCursor = 1;

    stTinFrontResult result;
    result.usablePoints = usable;
    auto finish = [&](TinStop stop) {
        WriteLines(1, lineCount);
        result.stop = stop;
        result.lineCount = lineCount;
        result.gridHits = hits;
        if (events) events->FrontEnded();
        return result;
    };
    auto stopAt = [&](TinStop stop) {
        result.stopA = number[A];
        result.stopB = number[B];
        return finish(stop);
    };

    const int64_t n = outlineCount;
    if (events && announce) events->FrontStarted(3 * static_cast<int64_t>(usable) - n - 3, 0);
    if (AtLineLimit(lineCount)) return finish(TinStop::NoRoom);

    bool watch = true;
    for (int32_t j = 1; j != lineCount; ++j) {
        if (lines[j].right != 0) continue;
        SetBaseLine(lines[j].start, lines[j].end);
        int32_t best = Search();
        if (!best) {
            if (!crossing) return stopAt(TinStop::NoPoint);
            if (events && !events->AcceptCrossing(number[A], number[B])) return stopAt(TinStop::CrossingDeclined);
            best = crossing;
        }
        const bool watchNow = watch;
        if (watch && lineCount > WATCH_FIRST_SHARE * n && lineCount % WATCH_PERIOD == 0)
            watch = lineCount < WATCH_LAST_SHARE * n && AnyOutlinePointOpen();
        if (watchNow && lines[j].left < 0) CountPointsBeyondBoundaryLine(best, j);

        // Close the triangle A, B, P (clockwise: each of its lines has it on the right).
        const int32_t P = best;
        SetRightApex(j, P);
        if (const int32_t l = FindLine(P, A)) SetRightApex(l, B);
        else if (!FindLine(A, P)) AppendLine(A, P, B, 0);
        if (const int32_t l = FindLine(B, P)) SetRightApex(l, A);
        else if (!FindLine(P, B)) AppendLine(P, B, A, 0);

        if (TinJitteredMayBeFlat(xy[A].x, xy[A].y, xy[B].x, xy[B].y, xy[P].x, xy[P].y) &&
            TinStoredFlat(pts, number[A], number[B], number[P]))
            flats.push_back({number[A], number[B], number[P]});

        CheckPointFanClosed(P);
        if (lines[j].left >= 1) CheckPointFanClosed(lines[j].left);
        CheckPointFanClosed(B);
        CheckPointFanClosed(A);

        if (events) {
            const TinGoOn go = events->TriangleClosed(lineCount, number[A], number[B], hits);
            if (go == TinGoOn::Stop) return stopAt(TinStop::Aborted);
            if (go == TinGoOn::ShowLines) {
                WriteLines(1, lineCount);
                events->LinesShown();
            }
        }
        if (AtLineLimit(lineCount)) return finish(TinStop::LineLimit);
    }
    return finish(TinStop::Complete);
}

// ---- The class -------------------------------------------------------------------

// The mesh front when the input allows, else the search front; the search front
// allocates its work memory only when it takes over.
struct CTinFront::Impl : TinInputs {
    using TinInputs::TinInputs;
    bool searchOnly = false;
    bool deferMarks = false;
    std::unique_ptr<CTinMeshFront> mesh;
    stTinCoincidence coincidence;
    std::vector<int32_t> leftOut;        // for the search front
    bool leftOutFound = false;

    void FindLeftOut()
    {
        if (leftOutFound) return;
        const stOutlineBox box = TinGridBox(pts, bnd);
        leftOut = FindCoincidentPoints(pts, count, OutlineMembers(count, bnd), box.minX, box.maxX, box.minY, box.maxY,
                                       TinHeightStep(g_ElevDecimals), &coincidence);
        leftOutFound = true;
    }

    // The points of a complete run inside the outline by their marks (exclusion
    // flag 0, work mark 0) that no line reaches, less those at the X, Y of a
    // point kept: the jitter keeps a point on its side of the outline lines it
    // is near, so these lie on an outline line or beyond it, where the marks
    // are not current. A TIN of every usable point and outline point has
    // 3V - N - 3 lines: only a TIN of another count is looked into.
    void CountInsideLeftOut(stTinFrontResult* result)
    {
        int64_t vertices = result->usablePoints;
        for (int32_t i = 1; i <= outlineCount; ++i)
            if (pts[bnd[i]].flag1 != 0) ++vertices;
        if (result->lineCount == 3 * vertices - outlineCount - 3) return;
        std::vector<uint8_t> reached(static_cast<size_t>(count) + 1, 0);
        for (int32_t i = 1; i <= result->lineCount; ++i) {
            reached[static_cast<size_t>(TriPoint(out[i].start))] = 1;
            reached[static_cast<size_t>(TriPoint(out[i].end))] = 1;
        }
        FindLeftOut();
        for (int32_t k = 1; k <= count; ++k) {
            if (reached[static_cast<size_t>(k)] || pts[k].flag1 != 0 || pts[k].flag2 != MARK_USABLE) continue;
            if (std::binary_search(leftOut.begin(), leftOut.end(), k)) continue;
            if (result->insideLeftOut++ == 0) result->insideLeftOutExample = k;
        }
    }
};

CTinFront::CTinFront(stRndPoint* points, int32_t pointCount, const int32_t* outline, stTriLine* lines,
                     int32_t capacity)
    : m(std::make_unique<Impl>(points, pointCount, outline, lines, capacity))
{
}

CTinFront::~CTinFront() = default;

TinStop CTinFront::Check(int32_t* repeated, int32_t* other) const
{
    if (repeated) *repeated = 0;
    if (other) *other = 0;
    const int32_t n = m->outlineCount;
    if (!m->bnd || !m->pts || !m->out || n < 3 || n > BND_LIST_MAX_POINTS) return TinStop::NoOutline;
    for (int32_t i = 1; i < n; ++i) {
        if (m->bnd[i + 1] == m->bnd[i]) {
            if (repeated) *repeated = m->bnd[i];
            return TinStop::RepeatedOutlinePoint;
        }
    }
    for (int32_t i = 1; i <= n + 1; ++i)
        if (m->bnd[i] < 1 || m->bnd[i] > m->count) return TinStop::NoOutline;
    if (m->bnd[n + 1] != m->bnd[1]) return TinStop::NoOutline;
    // An outline point is a TIN vertex whatever its exclusion flag says.
    if (const int32_t k = FirstPointWithoutHeight(m->pts, m->count, m->bnd, n)) {
        if (repeated) *repeated = k;
        return TinStop::OutlinePointWithoutHeight;
    }
    if (static_cast<int64_t>(n) + LINES_PER_TRIANGLE + 2 > m->capacity) return TinStop::NoRoom;
    // Two outline points at one place (TinSamePlace, as the inner points): a line
    // of no length or one the jitter can turn over, or an outline that touches
    // itself.
    std::vector<int32_t> order(m->bnd + 1, m->bnd + n + 1);
    const stRndPoint* pts = m->pts;
    std::sort(order.begin(), order.end(), [pts](int32_t a, int32_t b) {
        return pts[a].X != pts[b].X ? pts[a].X < pts[b].X : (pts[a].Y != pts[b].Y ? pts[a].Y < pts[b].Y : a < b);
    });
    for (size_t i = 0; i < order.size(); ++i) {
        const int32_t a = order[i];
        for (size_t j = i + 1; j < order.size() && pts[order[j]].X - pts[a].X <= TIN_SAME_PLACE; ++j) {
            const int32_t b = order[j];
            if (a != b && TinSamePlace(pts[a], pts[b])) {
                if (repeated) *repeated = a;
                if (other) *other = b;
                return TinStop::OutlinePointsCoincide;
            }
        }
    }
    // Outline points on one straight line (exactly, by the orientation test)
    // would give triangles of no area reported as a TIN.
    const stRndPoint& a = pts[m->bnd[1]];
    const stRndPoint& b = pts[m->bnd[2]];
    for (int32_t i = 3; i <= n; ++i) {
        const stRndPoint& c = pts[m->bnd[i]];
        if (TinOrient(a.X, a.Y, b.X, b.Y, c.X, c.Y) != 0.0) return TinStop::Complete;
    }
    return TinStop::OutlineOnOneLine;
}

void CTinFront::PreferSearchFront() { m->searchOnly = true; }

bool CTinFront::Allocate()
{
    if (m->searchOnly) return true;
    m->mesh = std::make_unique<CTinMeshFront>(m->pts, m->count, m->bnd, m->out, m->capacity);
    if (m->mesh->Allocate()) return true;
    m->mesh.reset();
    return false;
}

void CTinFront::BuildTinPointGrid()
{
    if (m->mesh && !m->mesh->BuildGrid()) m->mesh.reset();
    if (m->mesh) m->coincidence = m->mesh->Coincidence();
    else m->FindLeftOut();
}

stTinCoincidence CTinFront::Coincidence() const { return m->coincidence; }

void CTinFront::InitTinFrontFromOutline() { WriteOutlineLines(m->out, m->capacity, m->bnd, !m->mesh); }

namespace {

// Flips the flat triangles out of the complete run's lines; those left, and the
// corners of one of them, go into the result to be told.
void UnfoldAndNoteFlats(const stRndPoint* points, int32_t pointCount, stTriLine* lines,
                        const std::vector<TinTriangleCorners>& flats, stTinFrontResult* result)
{
    TinTriangleCorners first = {0, 0, 0};
    result->flatLeft = UnfoldFlatTriangles(points, pointCount, lines, result->lineCount, flats, &first);
    for (int i = 0; i < 3; ++i) result->flatLeftCorners[i] = first[static_cast<size_t>(i)];
}

} // namespace

stTinFrontResult CTinFront::TriangulateFront(double eps, ITinFrontEvents* events)
{
    stTinFrontResult result;
    bool announced = false;
    if (m->mesh) {
        m->mesh->DeferClosedMarks(m->deferMarks);
        const bool made = m->mesh->Run(eps, events, &result, &announced);
        std::vector<TinTriangleCorners> flats;
        if (made) flats = m->mesh->FlatTriangles();
        // A complete run whose marks wait keeps its work memory until they are settled.
        if (!made || result.stop != TinStop::Complete || !m->deferMarks) m->mesh.reset();
        result.leftOut = m->coincidence.leftOut;
        if (made) {
            if (result.stop == TinStop::Complete) {
                UnfoldAndNoteFlats(m->pts, m->count, m->out, flats, &result);
                m->CountInsideLeftOut(&result);
            }
            return result;
        }
    }
    m->FindLeftOut();
    TinSearchFront search(*m, m->leftOut);
    if (!search.Allocate()) {
        if (events && announced) events->FrontEnded();
        result.stop = TinStop::NoMemory;
        result.lineCount = m->outlineCount;
        return result;
    }
    search.BuildTinPointGrid();
    search.InitTinFrontFromOutline();
    result = search.TriangulateFront(eps, events, !announced);
    result.searchFront = true;
    result.leftOut = m->coincidence.leftOut;
    if (result.stop == TinStop::Complete) {
        UnfoldAndNoteFlats(m->pts, m->count, m->out, search.flats, &result);
        m->CountInsideLeftOut(&result);
    }
    return result;
}

void CTinFront::DeferClosedMarks() { m->deferMarks = true; }

bool CTinFront::SettleClosedMarks(bool wanted)
{
    if (!m->mesh) return true;
    const bool left = wanted || m->mesh->ClosedMarksLeft();
    if (wanted) m->mesh->FlushClosedMarks();
    m->mesh.reset();
    return left;
}

stTinFrontResult TriangulateOutline(stRndPoint* points, int32_t pointCount, const int32_t* outline,
                                    stTriLine* lines, int32_t capacity, double tolerance, ITinFrontEvents* events,
                                    bool searchFront)
{
    CTinFront front(points, pointCount, outline, lines, capacity);
    if (searchFront) front.PreferSearchFront();
    stTinFrontResult result;
    result.stop = front.Check(&result.stopA);
    if (result.stop != TinStop::Complete) return result;
    if (!front.Allocate()) {
        result.stop = TinStop::NoMemory;
        return result;
    }
    front.BuildTinPointGrid();
    front.InitTinFrontFromOutline();
    return front.TriangulateFront(TinEpsilonFromTolerance(tolerance), events);
}
