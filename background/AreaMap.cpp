// Visible-area maps: the height grid from the TIN and the ray scan, on the
// arguments they are given (the operations on the program's state are in
// background/AreaMapOps).

#include "AreaMap.h"

#include "app/DataStore.h"
#include "app/WorkThreads.h"
#include "background/BackImage.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <new>
#include <type_traits>
#include <omp.h>
#include <vector>

stAreaObserver g_AreaObservers[AREA_OBSERVER_RECORDS];
int32_t g_AreaObserverIndex = 0;
double g_AreaEyeHeight = 20.0;
double g_AreaJudgeHeight = 1.0;
int32_t g_AreaMaxDistOn = 0;
double g_AreaMaxDist = 1000.0;
int32_t g_AreaSectorOn = 0;
double g_AreaSectorAzimuth = 0.0;
double g_AreaSectorWidth = 30.0;
COLORREF g_AreaVisibleColor = RGB(255, 255, 255);
COLORREF g_AreaInvisibleColor = RGB(255, 128, 0);
int32_t g_AreaShowProcess = 0;
float* g_AreaGrid = nullptr;
int32_t g_AreaGridSize = 0;
int32_t g_AreaGridValid = 0;
double g_AreaGridExtent[4];
double g_AreaDataCentre[2];
int32_t g_AreaMapCounter = 1;
int32_t g_AreaScanLanes = 0;

namespace {

constexpr int32_t LINES_PER_BLOCK = 1 << 16;    // lines between two progress checks
constexpr int32_t RAYS_PER_BLOCK = 256;         // rays between two progress checks; rays swept together
constexpr int32_t RUNS_PER_THREAD = 4;          // runs of rays per thread between two progress checks
constexpr double START_HORIZON = -20000.0;
constexpr double PI = 3.14159265358979323846;
constexpr int64_t AREA_CELLS_A_THREAD = 1 << 20;   // a few milliseconds of a grid's work on one thread

// Threads for a grid of n x n cells: as many as asked for, or (0) one for each
// AREA_CELLS_A_THREAD cells, up to all that OpenMP offers.
int Threads(int threads, int32_t n)
{
    return threads > 0 ? threads : WorkThreads(int64_t{n} * n, AREA_CELLS_A_THREAD);
}

// ---- Height grid -------------------------------------------------------------------------------------

struct GridGeometry {
    int32_t n;
    double eMin, nMin, h, m;
    double invH;          // 1 / h
    const double* colY;   // easting of each column's centre, eMin + 0.5 h + c h
};

// floor(v) and ceil(v) for v within the int range, as exact as std::floor and
// std::ceil but without their long form on processors without a rounding
// instruction.
inline int32_t FloorIndex(double v)
{
    const auto i = static_cast<int32_t>(v);
    return i - (i > v);
}
inline int32_t CeilIndex(double v)
{
    const auto i = static_cast<int32_t>(v);
    return i + (i < v);
}

// Two cells' edge tests at once: the same arithmetic as one by one, lane by lane.
using CellPair = double __attribute__((vector_size(16)));
using CellPairMask = long long __attribute__((vector_size(16)));

// The edge tests of the triangle (corners 1, 2, 3 in TIN order) at the columns
// c0, c0 + 1, c1 - 1 and c1 of row x: true in the usual case, where the first and
// the last column lie outside (the spare columns) and the two within inside.
inline bool SpareColumnsOnly(const double* colY, int32_t c0, int32_t c1, double X1, double Y1, double X2, double Y2,
                             double X3, double Y3, double x)
{
    const double dx1 = X1 - x, dx2 = X2 - x, dx3 = X3 - x;
    const auto inside = [&](CellPair y) {
        const CellPairMask in1 = (Y1 - y) * dx2 - (Y2 - y) * dx1 >= 0.0;
        const CellPairMask in2 = dx3 * (Y2 - y) - (Y3 - y) * dx2 >= 0.0;
        const CellPairMask in3 = (Y3 - y) * dx1 - dx3 * (Y1 - y) >= 0.0;
        return in1 & in2 & in3;
    };
    const CellPairMask ends = inside(CellPair{colY[c0], colY[c1]});
    const CellPairMask within = inside(CellPair{colY[c0 + 1], colY[c1 - 1]});
    return (ends[0] | ends[1]) == 0 && (within[0] & within[1]) == -1;
}

// The triangle written into the cells of rows [rowLo, rowHi) and columns
// [colLo, colHi) of the grid. Which cells of a row it covers does not depend on
// the window, so windows that part the grid write what the whole grid would.
void FillTriangleRows(const stRndPoint& s, const stRndPoint& e, const stRndPoint& r, const GridGeometry& g,
                      int32_t rowLo, int32_t rowHi, int32_t colLo, int32_t colHi, float* grid)
{
    // X is northing (rows), Y easting (columns); corners in TIN order.
    const double X1 = s.X, Y1 = s.Y, Z1 = s.Z, X2 = e.X, Y2 = e.Y, Z2 = e.Z, X3 = r.X, Y3 = r.Y, Z3 = r.Z;
    const double d = (X3 - X1) * (Y2 - Y1) - (X2 - X1) * (Y3 - Y1);
    if (!(d >= TRI_MIN_DOUBLE_AREA)) return;
    const double xLo = std::min({X1, X2, X3}), xHi = std::max({X1, X2, X3});
    const double firstRow = g.nMin + 0.5 * g.m;
    int32_t r0 = static_cast<int32_t>(std::max(std::ceil((xLo - firstRow) / g.m), double(rowLo)));
    const double rLast = std::min((xHi - firstRow) / g.m, double(rowHi - 1));
    if (!(r0 <= rLast)) return;
    const double gx = ((Z3 - Z1) * (Y2 - Y1) - (Z2 - Z1) * (Y3 - Y1)) / d;
    const double gy = ((X3 - X1) * (Z2 - Z1) - (X2 - X1) * (Z3 - Z1)) / d;
    const double firstCol = g.eMin + 0.5 * g.h;
    // The corners by northing (a lowest, c highest) and the eastings per metre of
    // northing of the long edge a-c and of the short edges a-b and b-c, so that a
    // row finds where it crosses the triangle without a division.
    struct Corner {
        double x, y;
    } k[3] = {{X1, Y1}, {X2, Y2}, {X3, Y3}};
    if (k[1].x < k[0].x) std::swap(k[0], k[1]);
    if (k[2].x < k[1].x) std::swap(k[1], k[2]);
    if (k[1].x < k[0].x) std::swap(k[0], k[1]);
    const Corner a = k[0], b = k[1], c = k[2];
    const double slopeAC = (c.y - a.y) / (c.x - a.x);
    const double slopeAB = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0;
    const double slopeBC = c.x > b.x ? (c.y - b.y) / (c.x - b.x) : 0.0;
    const bool upperFlat = !(c.x > b.x);
    const double invH = g.invH;
    const double* colY = g.colY;
    for (int32_t row = r0; row <= rLast; ++row) {
        const double x = firstRow + row * g.m;
        // Where the row crosses the triangle, a column to spare each side: the
        // edge tests below decide, so the crossing needs no exact rounding.
        const double yLong = a.y + (x - a.x) * slopeAC;
        const double yShort = x < b.x || upperFlat ? a.y + (x - a.x) * slopeAB : b.y + (x - b.x) * slopeBC;
        // Columns kept within -2 .. n + 1 before rounding, so they fit an int.
        const double span = double(g.n) + 1.0;
        const double vLo = std::min(span, std::max(-2.0, (std::min(yLong, yShort) - firstCol) * invH));
        const double vHi = std::min(span, std::max(-2.0, (std::max(yLong, yShort) - firstCol) * invH));
        const int32_t c0 = std::max<int32_t>(0, std::max(-1, CeilIndex(vLo)) - 1);
        const int32_t c1 = std::min<int32_t>(g.n - 1, std::min(g.n, FloorIndex(vHi)) + 1);
        if (c1 < colLo || c0 >= colHi) continue;
        // The edge tests at both ends of the span; the cells between lie inside
        // the (convex) triangle and take the plane height directly. The three
        // tests are all taken, without branches between them.
        const double dx1 = X1 - x, dx2 = X2 - x, dx3 = X3 - x;
        const auto inside = [&](int32_t c) {
            const double y = colY[c];
            return ((Y1 - y) * dx2 - (Y2 - y) * dx1 >= 0.0) & (dx3 * (Y2 - y) - (Y3 - y) * dx2 >= 0.0) &
                   ((Y3 - y) * dx1 - dx3 * (Y1 - y) >= 0.0);
        };
        int32_t lo = c0, hi = c1;
        if (c1 - c0 >= 2 && SpareColumnsOnly(colY, c0, c1, X1, Y1, X2, Y2, X3, Y3, x)) {
            ++lo;
            --hi;
        } else {
            while (lo <= hi && !inside(lo)) ++lo;
            while (hi > lo && !inside(hi)) --hi;
        }
        lo = std::max(lo, colLo);
        hi = std::min(hi, colHi - 1);
        float* out = grid + static_cast<size_t>(row) * g.n;
        const double base = Z1 + gx * (x - X1);
        for (int32_t c = lo; c <= hi; ++c) out[c] = static_cast<float>(base + gy * (colY[c] - Y1));
    }
}

// The TIN as the height grid reads it.
struct GridTin {
    const stRndPoint* points;
    int32_t pointCount;
    const stTriLine* lines;
    const uint8_t* owners;
};

// The corners of the triangle line i owns; false when it owns none or a corner
// lies outside the point array.
bool OwnedTriangle(const GridTin& tin, int32_t i, const stRndPoint** a, const stRndPoint** e, const stRndPoint** r)
{
    if (!tin.owners[i]) return false;
    const stTriLine& l = tin.lines[i];
    const int32_t ia = TriPoint(l.start), ie = TriPoint(l.end), ir = TriPoint(l.right);
    if (ia < 1 || ia > tin.pointCount || ie < 1 || ie > tin.pointCount || ir < 1 || ir > tin.pointCount) return false;
    *a = &tin.points[ia];
    *e = &tin.points[ie];
    *r = &tin.points[ir];
    return true;
}

// A tile's lines, and the lines in the lists' making, reach corners scattered
// through the point array: the corners of the line PREFETCH_LINES ahead are
// asked for early, so they wait in the cache when their turn comes.
constexpr int32_t PREFETCH_LINES = 8;

void PrefetchCorners(const GridTin& tin, int32_t i)
{
    const stTriLine& l = tin.lines[i];
    for (const int32_t v : {l.start, l.end, l.right}) {
        const int32_t k = TriPoint(v);
        if (k >= 1 && k <= tin.pointCount) __builtin_prefetch(&tin.points[k]);
    }
}

// Rows of lines [first, last] shared among `bands` threads, each walking the
// lines in order over its own rows: no lists besides the grid.
void FillByBands(const GridTin& tin, const GridGeometry& g, int32_t first, int32_t last, int bands, float* grid)
{
#pragma omp parallel for num_threads(bands) schedule(static, 1)
    for (int b = 0; b < bands; ++b) {
        const int32_t rowLo = static_cast<int32_t>(int64_t{g.n} * b / bands);
        const int32_t rowHi = static_cast<int32_t>(int64_t{g.n} * (b + 1) / bands);
        const stRndPoint *pa, *pe, *pr;
        for (int32_t i = first; i <= last; ++i)
            if (OwnedTriangle(tin, i, &pa, &pe, &pr)) FillTriangleRows(*pa, *pe, *pr, g, rowLo, rowHi, 0, g.n, grid);
    }
}

// Tiles of TILE_ROWS x TILE_COLS cells: a tile stays in the cache while the
// triangles over it are drawn, instead of every triangle reaching into rows far
// apart of a grid much larger than the cache.
constexpr int32_t TILE_ROWS = 64;
constexpr int32_t TILE_COLS = 256;
constexpr int32_t TILE_SPARE_COLS = 2;   // beyond a triangle's columns: the row spans may pass them by rounding

// A cell index from a computed position, within 0 .. n - 1 (NaN to 0).
int32_t ClampedCell(double v, int32_t n)
{
    if (!(v >= 0.0)) return 0;
    return v < n - 1 ? static_cast<int32_t>(v) : n - 1;
}

// For each tile, the lines whose triangles may write into it, in line order: one
// list per tile for each of `parts` consecutive runs of the lines, so that the
// runs can be sorted out in parallel.
struct TileLists {
    int32_t across = 0, down = 0, parts = 0;
    std::vector<std::vector<int32_t>> lists;   // [part * across * down + tile]
};

// Puts each owned triangle of lines [first, last] on the lists of the tiles its
// cells may lie in (rows as FillTriangleRows takes them, columns from its extent
// with a spare); skips the triangles that write nothing.
void ListTriangles(const GridTin& tin, const GridGeometry& g, int32_t first, int32_t last,
                   std::vector<int32_t>* lists, int32_t across)
{
    const double firstRow = g.nMin + 0.5 * g.m, firstCol = g.eMin + 0.5 * g.h;
    const stRndPoint *pa, *pe, *pr;
    for (int32_t i = first; i <= last; ++i) {
        if (i + PREFETCH_LINES <= last) PrefetchCorners(tin, i + PREFETCH_LINES);
        if (!OwnedTriangle(tin, i, &pa, &pe, &pr)) continue;
        const double X1 = pa->X, Y1 = pa->Y, X2 = pe->X, Y2 = pe->Y, X3 = pr->X, Y3 = pr->Y;
        const double d = (X3 - X1) * (Y2 - Y1) - (X2 - X1) * (Y3 - Y1);
        if (!(d >= TRI_MIN_DOUBLE_AREA)) continue;
        const double rA = std::ceil((std::min({X1, X2, X3}) - firstRow) / g.m);
        const double rB = (std::max({X1, X2, X3}) - firstRow) / g.m;
        const double cA = std::floor((std::min({Y1, Y2, Y3}) - firstCol) / g.h) - TILE_SPARE_COLS;
        const double cB = std::floor((std::max({Y1, Y2, Y3}) - firstCol) / g.h) + TILE_SPARE_COLS;
        if (!(rA <= rB) || rB < 0.0 || rA > g.n - 1 || !(cA <= cB) || cB < 0.0 || cA > g.n - 1) continue;
        const int32_t tr0 = ClampedCell(rA, g.n) / TILE_ROWS, tr1 = ClampedCell(rB, g.n) / TILE_ROWS;
        const int32_t tc0 = ClampedCell(cA, g.n) / TILE_COLS, tc1 = ClampedCell(cB, g.n) / TILE_COLS;
        for (int32_t tr = tr0; tr <= tr1; ++tr)
            for (int32_t tc = tc0; tc <= tc1; ++tc) lists[tr * across + tc].push_back(i);
    }
}

// Sorts the lines out into tiles; false when the lists do not fit in memory.
bool MakeTileLists(const GridTin& tin, const GridGeometry& g, int32_t lineCount, int t, TileLists* out)
{
    out->across = (g.n + TILE_COLS - 1) / TILE_COLS;
    out->down = (g.n + TILE_ROWS - 1) / TILE_ROWS;
    out->parts = std::max(1, std::min<int>(t, lineCount));
    const size_t tiles = static_cast<size_t>(out->across) * out->down;
    try {
        out->lists.resize(tiles * out->parts);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::atomic<bool> failed{false};
#pragma omp parallel for num_threads(out->parts) schedule(static, 1)
    for (int part = 0; part < out->parts; ++part) {
        const auto first = static_cast<int32_t>(1 + int64_t{lineCount} * part / out->parts);
        const auto last = static_cast<int32_t>(int64_t{lineCount} * (part + 1) / out->parts);
        try {
            ListTriangles(tin, g, first, last, &out->lists[tiles * part], out->across);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    if (failed) out->lists = {};
    return !failed;
}

// One tile: no TIN first, then its triangles in line order, each clipped to the tile.
void FillTile(const GridTin& tin, const GridGeometry& g, const TileLists& tl, int32_t tr, int32_t tc, float* grid)
{
    const int32_t rowLo = tr * TILE_ROWS, rowHi = std::min(g.n, rowLo + TILE_ROWS);
    const int32_t colLo = tc * TILE_COLS, colHi = std::min(g.n, colLo + TILE_COLS);
    for (int32_t row = rowLo; row < rowHi; ++row)
        std::fill(grid + static_cast<size_t>(row) * g.n + colLo, grid + static_cast<size_t>(row) * g.n + colHi,
                  AREA_NO_TIN);
    const size_t tiles = static_cast<size_t>(tl.across) * tl.down;
    const stRndPoint *pa, *pe, *pr;
    for (int part = 0; part < tl.parts; ++part) {
        const std::vector<int32_t>& list = tl.lists[part * tiles + static_cast<size_t>(tr) * tl.across + tc];
        const auto count = static_cast<int32_t>(list.size());
        for (int32_t j = 0; j < count; ++j) {
            if (j + 2 * PREFETCH_LINES < count) __builtin_prefetch(&tin.lines[list[j + 2 * PREFETCH_LINES]]);
            if (j + PREFETCH_LINES < count) PrefetchCorners(tin, list[j + PREFETCH_LINES]);
            if (OwnedTriangle(tin, list[j], &pa, &pe, &pr))
                FillTriangleRows(*pa, *pe, *pr, g, rowLo, rowHi, colLo, colHi, grid);
        }
    }
}

// ---- Ray scan -------------------------------------------------------------------------------------------

// One bit of the map: plain when one thread writes the bits, atomic when rays
// run in parallel (two rays may share a byte). A bit already in the wanted state
// is left alone, so the cells visited by many rays near the viewpoint cost a load.
template <bool Shared>
inline void SetBit(uint8_t* bits, int32_t stride, int32_t c, int32_t r)
{
    uint8_t& byte = bits[static_cast<size_t>(r) * stride + (c >> 3)];
    const auto mask = static_cast<uint8_t>(0x80u >> (c & 7));
    if constexpr (Shared) {
        std::atomic_ref<uint8_t> b(byte);
        if (!(b.load(std::memory_order_relaxed) & mask)) b.fetch_or(mask, std::memory_order_relaxed);
    } else {
        byte |= mask;
    }
}

template <bool Shared>
inline void ClearBit(uint8_t* bits, int32_t stride, int32_t c, int32_t r)
{
    uint8_t& byte = bits[static_cast<size_t>(r) * stride + (c >> 3)];
    const auto mask = static_cast<uint8_t>(0x80u >> (c & 7));
    if constexpr (Shared) {
        std::atomic_ref<uint8_t> b(byte);
        if (b.load(std::memory_order_relaxed) & mask) b.fetch_and(static_cast<uint8_t>(~mask), std::memory_order_relaxed);
    } else {
        byte &= static_cast<uint8_t>(~mask);
    }
}

// sqrt(R^2 + d^2) - R, the drop of the ground below the tangent plane at
// distance d, by its series d^2 / 2R - d^4 / 8R^3: without the square root and
// the cancellation, and within 1e-9 m of the exact value up to 100 km.
inline double CurvatureDrop(double d2)
{
    constexpr double R = AREA_EARTH_RADIUS;
    constexpr double HALF_INV_R = 1.0 / (2.0 * R), EIGHTH_INV_R3 = 1.0 / (8.0 * R * R * R);
    return d2 * HALF_INV_R - d2 * d2 * EIGHTH_INV_R3;
}

// rise / d > slope for d = sqrt(d2) > 0, without the root: slope2d2 is slope^2 d2.
inline bool RisesAbove(double rise, double slope, double slope2d2)
{
    return slope >= 0.0 ? rise > 0.0 && rise * rise > slope2d2 : rise >= 0.0 || rise * rise < slope2d2;
}

struct ScanSetup {
    int32_t n;
    double u, v, h, m;
    int32_t cu, cv;
    double limit2;
    // Squared offsets of each column's and each row's centre from the viewpoint
    // (metres^2): a cell's squared distance is one of each, added.
    std::vector<double> east2, north2;
    // The viewpoint's cell lies at or right of column 0 and at or above row 0, so
    // the distance grows along every ray (a ray past the limit ends there).
    bool growing;
};

// True when the ray to (col, row) lies outside the viewing sector.
bool OutsideSector(const stAreaScanParams& p, const ScanSetup& s, int32_t col, int32_t row)
{
    if (!p.sectorOn) return false;
    double a = std::atan2((col - s.u) * s.h, (row - s.v) * s.m) * 180.0 / PI;
    if (a < 0.0) a += 360.0;
    a -= p.sectorAzimuth;
    a = std::fmod(a, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    return std::fabs(2.0 * a) > std::fabs(p.sectorWidth);
}

// The scan without a view.
struct NoScanView {
    static constexpr bool shown = false;
    void Cell(int32_t, int32_t, float, bool) const {}
};

// The scan shown: every decided cell within the limits goes to the view.
struct ShownScan {
    static constexpr bool shown = true;
    CAreaScanView* view;
    void Cell(int32_t col, int32_t row, float z, bool seen) const { view->ScanCell(col, row, z, seen); }
};

// Where a Bresenham line of dMaj major and dMin minor steps from major
// coordinate maj0 (direction sMaj) enters the grid: steps kLo..kHi lie on it
// (none when kLo > kHi); the steps before are jumped, after which the minor axis
// has moved `moved` times (ceil((j dMin - err0) / dMaj) after j steps) and the
// error term is err.
struct LineEntry {
    int64_t kLo, kHi, err, moved;
};

// The first step whose major coordinate lies on the grid.
inline int64_t FirstStepOnGrid(int64_t maj0, int32_t sMaj, int32_t n)
{
    return std::max<int64_t>(1, sMaj > 0 ? -maj0 : maj0 - (n - 1));
}

inline LineEntry EnterGrid(int64_t dMaj, int64_t dMin, int64_t maj0, int32_t sMaj, int32_t n)
{
    LineEntry e;
    e.kLo = FirstStepOnGrid(maj0, sMaj, n);
    e.kHi = std::min<int64_t>(dMaj, sMaj > 0 ? n - 1 - maj0 : maj0);
    const int64_t err0 = dMaj / 2, j = e.kLo - 1;
    e.moved = j * dMin - err0 <= 0 ? 0 : (j * dMin - err0 + dMaj - 1) / dMaj;
    e.err = err0 - j * dMin + e.moved * dMaj;
    return e;
}

// Calls visit(col, row, d2) for the cells of the Bresenham line from the
// viewpoint's cell (itself excluded) towards (tc, tr), along the longer (major)
// axis; cells off the grid are skipped. visit returns false to end the line.
template <class Visit>
inline void WalkRayCells(const ScanSetup& s, int32_t tc, int32_t tr, Visit visit)
{
    const int32_t n = s.n;
    const int32_t dx = std::abs(tc - s.cu), dy = std::abs(tr - s.cv);
    const bool xMajor = dx >= dy;
    const int64_t dMaj = xMajor ? dx : dy, dMin = xMajor ? dy : dx;
    const int32_t sMaj = (xMajor ? tc >= s.cu : tr >= s.cv) ? 1 : -1;
    const int32_t sMin = (xMajor ? tr >= s.cv : tc >= s.cu) ? 1 : -1;
    const int64_t maj0 = xMajor ? s.cu : s.cv, min0 = xMajor ? s.cv : s.cu;
    const LineEntry e = EnterGrid(dMaj, dMin, maj0, sMaj, n);
    if (e.kLo > e.kHi) return;
    const int64_t kLo = e.kLo, kHi = e.kHi;
    int64_t err = e.err;
    int64_t maj = maj0 + sMaj * (kLo - 1), minor = min0 + sMin * e.moved;
    const double* east2 = s.east2.data();
    const double* north2 = s.north2.data();
    for (int64_t k = kLo; k <= kHi; ++k) {
        maj += sMaj;
        err -= dMin;
        if (err < 0) {
            minor += sMin;
            err += dMaj;
        }
        if (minor < 0 || minor >= n) continue;
        const auto col = static_cast<int32_t>(xMajor ? maj : minor), row = static_cast<int32_t>(xMajor ? minor : maj);
        if (!visit(col, row, east2[col] + north2[row])) return;
    }
}

// Operation 3 along one ray: cells beyond the distance, or all cells of a ray
// outside the sector, become hidden.
template <bool Shared>
void MarkRayOutside(const stAreaScanParams& p, const ScanSetup& s, uint8_t* bits, int32_t stride, int32_t tc,
                    int32_t tr)
{
    const bool outside = OutsideSector(p, s, tc, tr);
    WalkRayCells(s, tc, tr, [&](int32_t col, int32_t row, double d2) {
        if (d2 > 0.0 && (outside || d2 > s.limit2)) SetBit<Shared>(bits, stride, col, row);
        return true;
    });
}

// What a ray's cells are judged with.
template <class View>
struct RayScene {
    const stAreaScanParams& p;
    const ScanSetup& s;
    const float* grid;
    uint8_t* bits;
    int32_t stride;
    const View& view;
    // Copies of what every cell reads, kept apart from the bits (stores into the
    // bits may alias anything else in memory).
    int32_t n;
    double limit2, eyeZ, judge;
    bool growing;
};

// Operations 0 and 1 along one ray: the steepest ground slope seen so far (the
// horizon), and the rule for each further cell: it is seen when its ground, or
// its target height above the ground, rises above the horizon. Slopes are
// compared squared, so the square root and the division are taken only when the
// horizon rises.
template <int32_t Op, bool Shared>
struct RayHorizon {
    double horizon = START_HORIZON;
    double horizon2 = START_HORIZON * START_HORIZON;

    // False when nothing further along the ray can change.
    template <class View>
    bool Visit(const RayScene<View>& c, int32_t col, int32_t row, double d2)
    {
        if (!(d2 > 0.0)) return true;
        const bool counts = d2 <= c.limit2;
        // Beyond the limit operation 0 changes nothing any more; operation 1 still
        // hides ground without TIN seen over the horizon.
        if (Op == AREA_OP_ADD_VISIBLE && !counts && c.growing) return false;
        const float z = c.grid[static_cast<size_t>(row) * c.n + col];
        const bool noTin = z < AREA_NO_TIN_BELOW;
        const double drop = CurvatureDrop(d2);
        const double rise = z - drop - c.eyeZ;
        const double horizon2d2 = horizon2 * d2;
        if (RisesAbove(rise, horizon, horizon2d2)) {
            // The ground rises above the horizon: seen. A cell without TIN is made
            // hidden by operation 1 even beyond the limits, never visible.
            horizon = rise / std::sqrt(d2);
            horizon2 = horizon * horizon;
            if (noTin) {
                if (Op == AREA_OP_ADD_HIDDEN) SetBit<Shared>(c.bits, c.stride, col, row);
            } else if (counts && Op == AREA_OP_ADD_VISIBLE) {
                ClearBit<Shared>(c.bits, c.stride, col, row);
            }
            if (View::shown && counts) c.view.Cell(col, row, z, !noTin);
            return true;
        }
        if (!counts) return true;
        const double target = (noTin ? AREA_NO_TIN_BELOW : z + c.judge) - drop - c.eyeZ;
        const bool seen = RisesAbove(target, horizon, horizon2d2);
        if (!seen) {
            if (Op == AREA_OP_ADD_HIDDEN) SetBit<Shared>(c.bits, c.stride, col, row);
        } else if (Op == AREA_OP_ADD_VISIBLE && !noTin) {
            ClearBit<Shared>(c.bits, c.stride, col, row);
        }
        if (View::shown) c.view.Cell(col, row, z, seen && !noTin);
        return true;
    }
};

template <int32_t Op, bool Shared, class View>
void ScanRay(const RayScene<View>& c, int32_t tc, int32_t tr)
{
    if (OutsideSector(c.p, c.s, tc, tr)) return;
    RayHorizon<Op, Shared> h;
    WalkRayCells(c.s, tc, tr, [&](int32_t col, int32_t row, double d2) { return h.Visit(c, col, row, d2); });
}

// Rays heading the same way (east, west, north or south of the 45 degree lines)
// taken together, one step at a time: at step k every ray of the group stands in
// column cu +- k (east, west) or row cv +- k (north, south), neighbouring rays in
// neighbouring cells. So the cells a step reads lie close together in memory and
// stay in the cache for the next steps, where one ray after the other would
// read a new row of the grid at nearly every cell. Each ray keeps its own
// Bresenham state and horizon; the cells and their order along each ray are
// those of WalkRayCells, so the result is the same.
template <int32_t Op, bool Shared>
struct SweepRay {
    int64_t err, minor, dMaj, dMin, kHi;
    int32_t sMin;
    bool live;
    RayHorizon<Op, Shared> h;
};

template <int32_t Op, bool Shared, bool XMajor>
void SweepRays(const RayScene<NoScanView>& scene, const int32_t* cols, const int32_t* rows, int32_t count,
               int32_t sMaj)
{
    const RayScene<NoScanView> c = scene;
    const ScanSetup& s = c.s;
    const int32_t n = s.n;
    const int64_t maj0 = XMajor ? s.cu : s.cv, min0 = XMajor ? s.cv : s.cu;
    // Every ray of the group enters the grid at the same step.
    const int64_t kLo = FirstStepOnGrid(maj0, sMaj, n);
    std::vector<SweepRay<Op, Shared>> rays;
    rays.reserve(static_cast<size_t>(count));
    int64_t kEnd = 0;
    for (int32_t w = 0; w < count; ++w) {
        if (OutsideSector(c.p, s, cols[w], rows[w])) continue;
        const int32_t tMaj = XMajor ? cols[w] : rows[w], tMin = XMajor ? rows[w] : cols[w];
        SweepRay<Op, Shared> r{};
        r.dMaj = std::abs(tMaj - maj0);
        r.dMin = std::abs(tMin - min0);
        r.sMin = tMin >= min0 ? 1 : -1;
        const LineEntry e = EnterGrid(r.dMaj, r.dMin, maj0, sMaj, n);
        if (e.kLo > e.kHi) continue;
        r.kHi = e.kHi;
        r.err = e.err;
        r.minor = min0 + r.sMin * e.moved;
        r.live = true;
        kEnd = std::max(kEnd, r.kHi);
        rays.push_back(r);
    }
    const double* east2 = s.east2.data();
    const double* north2 = s.north2.data();
    size_t live = rays.size();
    for (int64_t k = kLo; k <= kEnd && live > 0; ++k) {
        const auto maj = static_cast<int32_t>(maj0 + sMaj * k);
        const double maj2 = XMajor ? east2[maj] : north2[maj];
        const double* min2 = XMajor ? north2 : east2;
        for (SweepRay<Op, Shared>& r : rays) {
            if (!r.live) continue;
            if (k > r.kHi) {
                r.live = false;
                --live;
                continue;
            }
            r.err -= r.dMin;
            const int64_t step = r.err >> 63;   // all ones when the minor axis moves
            r.minor += r.sMin & step;
            r.err += r.dMaj & step;
            if (r.minor < 0 || r.minor >= n) continue;
            const auto minor = static_cast<int32_t>(r.minor);
            if (!r.h.Visit(c, XMajor ? maj : minor, XMajor ? minor : maj, maj2 + min2[minor])) {
                r.live = false;
                --live;
            }
        }
    }
}

// ---- Ray scan four rays at a time ----------------------------------------------------------------

// RisesAbove lane by lane; up: the lanes whose slope is at or above zero.
__attribute__((target("avx2"), always_inline)) inline __m256d RisesAbove4(__m256d rise, __m256d rise2,
                                                                          __m256d slope2d2, __m256d up)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d a = _mm256_and_pd(_mm256_cmp_pd(rise, zero, _CMP_GT_OQ), _mm256_cmp_pd(rise2, slope2d2, _CMP_GT_OQ));
    const __m256d b = _mm256_or_pd(_mm256_cmp_pd(rise, zero, _CMP_GE_OQ), _mm256_cmp_pd(rise2, slope2d2, _CMP_LT_OQ));
    return _mm256_blendv_pd(b, a, up);
}

// Four 64-bit lanes from memory and back.
__attribute__((target("avx2"), always_inline)) inline __m256i Lanes4(const int64_t* v)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
}
__attribute__((target("avx2"), always_inline)) inline void Store4(int64_t* to, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
}

// How far ahead (steps) the cells of the rays are asked for: the rays of a run
// read a new row (or column) of the grid at nearly every step.
constexpr int64_t SWEEP_PREFETCH_STEPS = 8;
// Steps a vector of rays takes at a time along a row (along a column: the steps
// within one tile of columns).
constexpr int64_t SWEEP_BLOCK_STEPS = 16;

// Ray state of a run by lanes, W to a vector: the Bresenham terms, the horizon
// and its square, and the last step of each ray.
template <size_t W>
struct SweepLanes {
    std::vector<int64_t> err, minor, dMin, dMaj, sMin, kHi;
    std::vector<double> horizon, horizon2;
    size_t live = 0;
    // The viewpoint's cell along the major and the minor axis; the steps the
    // rays take on the grid, the first the same for all.
    int64_t maj0 = 0, min0 = 0, kLo = 0, kEnd = 0;

    // The rays of the run that lie within the sector and meet the grid.
    template <bool XMajor>
    void Start(const RayScene<NoScanView>& c, const int32_t* cols, const int32_t* rows, int32_t count, int32_t sMaj)
    {
        const ScanSetup& s = c.s;
        maj0 = XMajor ? s.cu : s.cv;
        min0 = XMajor ? s.cv : s.cu;
        kLo = FirstStepOnGrid(maj0, sMaj, s.n);
        const size_t lanes = (static_cast<size_t>(count) + W - 1) / W * W;
        for (auto* v : {&err, &minor, &dMin, &dMaj, &sMin, &kHi}) v->resize(lanes);
        horizon.resize(lanes);
        horizon2.resize(lanes);
        for (int32_t w = 0; w < count; ++w) {
            if (OutsideSector(c.p, s, cols[w], rows[w])) continue;
            const int32_t tMaj = XMajor ? cols[w] : rows[w], tMin = XMajor ? rows[w] : cols[w];
            const int64_t dMj = std::abs(tMaj - maj0), dMn = std::abs(tMin - min0);
            const int64_t sMn = tMin >= min0 ? 1 : -1;
            const LineEntry e = EnterGrid(dMj, dMn, maj0, sMaj, s.n);
            if (e.kLo > e.kHi) continue;
            err[live] = e.err;
            minor[live] = min0 + sMn * e.moved;
            dMin[live] = dMn;
            dMaj[live] = dMj;
            sMin[live] = sMn;
            kHi[live] = e.kHi;
            horizon[live] = START_HORIZON;
            horizon2[live] = START_HORIZON * START_HORIZON;
            kEnd = std::max(kEnd, e.kHi);
            ++live;
        }
        Pad(min0);
    }
    // The step after which the next ray ends: its lane is dropped then.
    int64_t FirstEnd() const
    {
        int64_t k = kEnd;
        for (size_t i = 0; i < live; ++i) k = std::min(k, kHi[i]);
        return k;
    }
    // The rays of the lanes i + set bits of `lanes` end at step k at the latest.
    void EndAt(size_t i, unsigned lanes, int64_t k)
    {
        for (; lanes; lanes &= lanes - 1) {
            int64_t& last = kHi[i + static_cast<size_t>(__builtin_ctz(lanes))];
            last = std::min(last, k);
        }
    }
    // Drops the lanes of the rays that end at step k.
    void Drop(int64_t k)
    {
        size_t kept = 0;
        for (size_t i = 0; i < live; ++i) {
            if (kHi[i] <= k) continue;
            for (auto* v : {&err, &minor, &dMin, &dMaj, &sMin, &kHi}) (*v)[kept] = (*v)[i];
            horizon[kept] = horizon[i];
            horizon2[kept] = horizon2[i];
            ++kept;
        }
        live = kept;
        Pad(min0);
    }

private:
    // Lanes [live, next multiple of W) as rays that stand still at minor
    // coordinate `at` and never count (their last step lies before all).
    void Pad(int64_t at)
    {
        for (size_t i = live; i < (live + W - 1) / W * W; ++i) {
            err[i] = 0;
            minor[i] = at;
            dMin[i] = 0;
            dMaj[i] = 1;
            sMin[i] = 0;
            kHi[i] = -1;
            horizon[i] = horizon2[i] = 0.0;
        }
    }
};

// The cells of the lanes set in `lanes` (minor coordinates `minors`, major
// coordinate maj) changed as operation Op changes them (Shared: where several
// threads share the bits).
template <int32_t Op, bool XMajor, bool Shared = true>
void MarkLanes(const RayScene<NoScanView>& c, int32_t maj, const int64_t* minors, unsigned lanes)
{
    for (; lanes; lanes &= lanes - 1) {
        const auto mn = static_cast<int32_t>(minors[__builtin_ctz(lanes)]);
        if (Op == AREA_OP_ADD_VISIBLE) ClearBit<Shared>(c.bits, c.stride, XMajor ? maj : mn, XMajor ? mn : maj);
        else SetBit<Shared>(c.bits, c.stride, XMajor ? maj : mn, XMajor ? mn : maj);
    }
}

// SweepRays with four rays a vector: the same cells in the same order along each
// ray and, lane by lane, the same arithmetic as RayHorizon::Visit (no fused
// multiply-add: the function is compiled for AVX2 alone), so the bits are those
// of the one-ray rule. Only for a viewpoint whose cell lies on the grid: every
// ray's cells then lie on it too.
template <int32_t Op, bool Shared, bool XMajor>
__attribute__((target("avx2"))) void SweepRays4(const RayScene<NoScanView>& scene, const int32_t* cols,
                                                const int32_t* rows, int32_t count, int32_t sMaj)
{
    const RayScene<NoScanView> c = scene;
    const ScanSetup& s = c.s;
    const int32_t n = s.n;
    SweepLanes<4> L;
    L.Start<XMajor>(c, cols, rows, count, sMaj);
    const int64_t maj0 = L.maj0, kEnd = L.kEnd;
    size_t live = L.live;
    int64_t kNext = L.FirstEnd();
    const double* east2 = s.east2.data();
    const double* north2 = s.north2.data();
    const __m256d zero = _mm256_setzero_pd();
    const __m256i zeroI = _mm256_setzero_si256();
    const __m256d halfInvR = _mm256_set1_pd(1.0 / (2.0 * AREA_EARTH_RADIUS));
    const __m256d eighthInvR3 = _mm256_set1_pd(1.0 / (8.0 * AREA_EARTH_RADIUS * AREA_EARTH_RADIUS * AREA_EARTH_RADIUS));
    const __m256d eyeZ = _mm256_set1_pd(c.eyeZ), judge = _mm256_set1_pd(c.judge), limit2 = _mm256_set1_pd(c.limit2);
    const __m256d noTinBelow = _mm256_set1_pd(AREA_NO_TIN_BELOW);
    // The minor axis's squared offsets as ScanAreaRays fills east2 and north2.
    const __m256d half = _mm256_set1_pd(0.5), minAt = _mm256_set1_pd(XMajor ? s.v : s.u);
    const __m256d minCell = _mm256_set1_pd(XMajor ? s.m : s.h);
    const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i gridRow = _mm256_set1_epi64x(n), bitsRow = _mm256_set1_epi64x(c.stride);
    const __m256i seven = _mm256_set1_epi64x(7), highBit = _mm256_set1_epi64x(0x80);
    // Without a distance limit every cell counts (limit2 lies beyond the grid).
    const bool limited = c.p.maxDistOn != 0;
    for (int64_t k = L.kLo; k <= kEnd && live > 0; ++k) {
        const auto maj = static_cast<int32_t>(maj0 + sMaj * k);
        const __m256d maj2 = _mm256_set1_pd(XMajor ? east2[maj] : north2[maj]);
        const __m256i kBefore = _mm256_set1_epi64x(k - 1);
        const int64_t ahead = (std::min(kEnd, k + SWEEP_PREFETCH_STEPS) - k) * sMaj * (XMajor ? 1 : int64_t{n});
        bool cut = false;
        for (size_t i = 0; i < live; i += 4) {
            __m256i err = _mm256_sub_epi64(Lanes4(&L.err[i]), Lanes4(&L.dMin[i]));
            const __m256i step = _mm256_cmpgt_epi64(zeroI, err);   // all ones where the minor axis moves
            err = _mm256_add_epi64(err, _mm256_and_si256(step, Lanes4(&L.dMaj[i])));
            const __m256i minor = _mm256_add_epi64(Lanes4(&L.minor[i]), _mm256_and_si256(step, Lanes4(&L.sMin[i])));
            Store4(&L.err[i], err);
            Store4(&L.minor[i], minor);
            const __m128i minor32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(minor, lowHalves));
            const __m256d dm = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(_mm256_cvtepi32_pd(minor32), half), minAt), minCell);
            const __m256d d2 = _mm256_add_pd(maj2, _mm256_mul_pd(dm, dm));
            const __m256i on = _mm256_cmpgt_epi64(Lanes4(&L.kHi[i]), kBefore);
            __m256d valid = _mm256_and_pd(_mm256_castsi256_pd(on), _mm256_cmp_pd(d2, zero, _CMP_GT_OQ));
            const __m256d counts = _mm256_cmp_pd(d2, limit2, _CMP_LE_OQ);
            if (Op == AREA_OP_ADD_VISIBLE && c.growing && limited) {
                // Beyond the limit operation 0 changes nothing any more: the ray ends.
                if (const int m = _mm256_movemask_pd(_mm256_andnot_pd(counts, valid))) {
                    L.EndAt(i, static_cast<unsigned>(m), k);
                    cut = true;
                    valid = _mm256_and_pd(valid, counts);
                }
            }
            const __m256i at = XMajor ? _mm256_add_epi64(_mm256_mul_epu32(minor, gridRow), _mm256_set1_epi64x(maj))
                                      : _mm256_add_epi64(minor, _mm256_set1_epi64x(int64_t{maj} * n));
            alignas(32) int64_t later[4];
            Store4(later, _mm256_add_epi64(at, _mm256_set1_epi64x(ahead)));
            for (const int64_t cell : later) __builtin_prefetch(c.grid + cell);
            const __m256d z = _mm256_cvtps_pd(_mm256_i64gather_ps(c.grid, at, 4));
            const __m256d noTin = _mm256_cmp_pd(z, noTinBelow, _CMP_LT_OQ);
            const __m256d drop = _mm256_sub_pd(_mm256_mul_pd(d2, halfInvR), _mm256_mul_pd(_mm256_mul_pd(d2, d2), eighthInvR3));
            const __m256d rise = _mm256_sub_pd(_mm256_sub_pd(z, drop), eyeZ);
            const __m256d ground = _mm256_blendv_pd(_mm256_add_pd(z, judge), noTinBelow, noTin);
            const __m256d target = _mm256_sub_pd(_mm256_sub_pd(ground, drop), eyeZ);
            __m256d horizon = _mm256_loadu_pd(&L.horizon[i]);
            __m256d horizon2 = _mm256_loadu_pd(&L.horizon2[i]);
            const __m256d horizon2d2 = _mm256_mul_pd(horizon2, d2);
            const __m256d up = _mm256_cmp_pd(horizon, zero, _CMP_GE_OQ);
            const __m256d rises = _mm256_and_pd(RisesAbove4(rise, _mm256_mul_pd(rise, rise), horizon2d2, up), valid);
            const __m256d seen = RisesAbove4(target, _mm256_mul_pd(target, target), horizon2d2, up);
            if (_mm256_movemask_pd(rises)) {
                const __m256d h = _mm256_div_pd(rise, _mm256_sqrt_pd(d2));
                horizon = _mm256_blendv_pd(horizon, h, rises);
                horizon2 = _mm256_blendv_pd(horizon2, _mm256_mul_pd(h, h), rises);
                _mm256_storeu_pd(&L.horizon[i], horizon);
                _mm256_storeu_pd(&L.horizon2[i], horizon2);
            }
            // The cells to change: seen ground with TIN within the limits (operation
            // 0); ground without TIN over the horizon, or hidden within the limits (1).
            const __m256d mark =
                Op == AREA_OP_ADD_VISIBLE
                    ? _mm256_andnot_pd(noTin, _mm256_and_pd(_mm256_and_pd(valid, counts), _mm256_or_pd(rises, seen)))
                    : _mm256_and_pd(valid, _mm256_blendv_pd(_mm256_andnot_pd(seen, counts), noTin, rises));
            if (!Shared) {
                // Every lane without branches: an unmarked lane gets an empty bit.
                const __m256i col = XMajor ? _mm256_set1_epi64x(maj) : minor;
                const __m256i rowStart =
                    XMajor ? _mm256_mul_epu32(minor, bitsRow) : _mm256_set1_epi64x(int64_t{maj} * c.stride);
                const __m256i bitOf = _mm256_srlv_epi64(highBit, _mm256_and_si256(col, seven));
                alignas(32) int64_t byteAt[4], bit[4];
                Store4(byteAt, _mm256_add_epi64(rowStart, _mm256_srli_epi64(col, 3)));
                Store4(bit, _mm256_and_si256(_mm256_castpd_si256(mark), bitOf));
                for (int l = 0; l < 4; ++l) {
                    if (Op == AREA_OP_ADD_VISIBLE) c.bits[byteAt[l]] &= static_cast<uint8_t>(~bit[l]);
                    else c.bits[byteAt[l]] |= static_cast<uint8_t>(bit[l]);
                }
            } else if (const int m = _mm256_movemask_pd(mark)) {
                alignas(32) int64_t minors[4];
                Store4(minors, minor);
                MarkLanes<Op, XMajor>(c, maj, minors, static_cast<unsigned>(m));
            }
        }
        if (k >= kNext || cut) {
            L.Drop(k);
            live = L.live;
            kNext = L.FirstEnd();
        }
    }
}

// The cells of one cache line's columns of the grid over the rows the rays of a
// run reach, copied row after row into a small block of their own. Along a
// column every ray of the run reads its own row of the grid; those rows lie a
// power of two apart in memory when the grid's size is one, so their lines
// crowd into a few sets of the caches and are lost before the rays come back
// to them, 16 steps in a row. In the block they lie side by side.
struct ColumnTile {
    static constexpr int32_t WIDTH = 16;          // columns: one cache line of the grid's floats
    std::vector<float> cells;                     // (row - firstRow) * WIDTH + column - firstColumn
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0;

    bool Covers(int32_t column) const { return column >= firstColumn && column <= lastColumn; }

    // Takes the columns of the grid line holding `column` (within the grid) over rows lo..hi.
    void Fill(const float* grid, int32_t n, int32_t column, int32_t lo, int32_t hi)
    {
        const int32_t width = std::min(WIDTH, n);
        const auto inLine = static_cast<int32_t>((reinterpret_cast<uintptr_t>(grid + column) & 63) / sizeof(float));
        firstColumn = std::clamp(column - inLine, 0, n - width);
        lastColumn = firstColumn + width - 1;
        firstRow = std::max(lo, 0);
        hi = std::min(hi, n - 1);
        cells.resize(static_cast<size_t>(std::max(hi - firstRow + 1, 0)) * WIDTH);
        for (int32_t r = firstRow; r <= hi; ++r)
            std::memcpy(&cells[static_cast<size_t>(r - firstRow) * WIDTH],
                        grid + static_cast<size_t>(r) * n + firstColumn, sizeof(float) * static_cast<size_t>(width));
    }
};

// ---- Ray scan eight rays at a time ---------------------------------------------------------------

// No multiply and add contracted into one in this code: clang contracts none
// across the intrinsics anyway, GCC is told.
#if defined(__clang__)
#define AREA_EIGHT_LANES __attribute__((target("avx512f,avx512dq")))
#else
#define AREA_EIGHT_LANES __attribute__((target("avx512f,avx512dq"), optimize("fp-contract=off")))
#endif

// RisesAbove lane by lane; up: the lanes whose slope is at or above zero.
AREA_EIGHT_LANES __attribute__((always_inline)) inline __mmask8 RisesAbove8(__m512d rise, __m512d rise2,
                                                                            __m512d slope2d2, __mmask8 up)
{
    const __m512d zero = _mm512_setzero_pd();
    const __mmask8 a = _mm512_cmp_pd_mask(rise, zero, _CMP_GT_OQ) & _mm512_cmp_pd_mask(rise2, slope2d2, _CMP_GT_OQ);
    const __mmask8 b = _mm512_cmp_pd_mask(rise, zero, _CMP_GE_OQ) | _mm512_cmp_pd_mask(rise2, slope2d2, _CMP_LT_OQ);
    return static_cast<__mmask8>((a & up) | (b & ~up));
}

// Eight 64-bit lanes from memory.
AREA_EIGHT_LANES __attribute__((always_inline)) inline __m512i Lanes8(const int64_t* v)
{
    return _mm512_loadu_si512(v);
}

// The bits bits[l] (in the low byte) of the lanes l set in `lanes` into byte
// column `byte` of rows rows[l] of the map, as operation Op changes them.
template <int32_t Op>
AREA_EIGHT_LANES void PutLaneBits(const RayScene<NoScanView>& c, __m512i bits, __m512i rows, int64_t byte,
                                  __mmask8 lanes)
{
    alignas(64) int64_t b[8], r[8];
    _mm512_store_si512(b, bits);
    _mm512_store_si512(r, rows);
    for (unsigned m = lanes; m; m &= m - 1) {
        const int l = __builtin_ctz(m);
        uint8_t& at = c.bits[r[l] * c.stride + byte];
        if (Op == AREA_OP_ADD_VISIBLE) at &= static_cast<uint8_t>(~b[l]);
        else at |= static_cast<uint8_t>(b[l]);
    }
}

// SweepRays4 with eight rays a vector, lane by lane the same arithmetic (the
// function contracts no multiply and add into one), so the bits are again
// those of the one-ray rule.
template <int32_t Op, bool Shared, bool XMajor>
AREA_EIGHT_LANES void SweepRays8(const RayScene<NoScanView>& scene, const int32_t* cols, const int32_t* rows,
                                 int32_t count, int32_t sMaj)
{
    const RayScene<NoScanView> c = scene;
    const ScanSetup& s = c.s;
    const int32_t n = s.n;
    SweepLanes<8> L;
    L.Start<XMajor>(c, cols, rows, count, sMaj);
    const int64_t maj0 = L.maj0, kEnd = L.kEnd;
    size_t live = L.live;
    int64_t kNext = L.FirstEnd();
    const double* east2 = s.east2.data();
    const double* north2 = s.north2.data();
    const __m512d zero = _mm512_setzero_pd();
    const __m512i zeroI = _mm512_setzero_si512();
    const __m512d halfInvR = _mm512_set1_pd(1.0 / (2.0 * AREA_EARTH_RADIUS));
    const __m512d eighthInvR3 = _mm512_set1_pd(1.0 / (8.0 * AREA_EARTH_RADIUS * AREA_EARTH_RADIUS * AREA_EARTH_RADIUS));
    const __m512d eyeZ = _mm512_set1_pd(c.eyeZ), judge = _mm512_set1_pd(c.judge), limit2 = _mm512_set1_pd(c.limit2);
    const __m512d noTinBelow = _mm512_set1_pd(AREA_NO_TIN_BELOW);
    const __m512d half = _mm512_set1_pd(0.5), minAt = _mm512_set1_pd(XMajor ? s.v : s.u);
    const __m512d minCell = _mm512_set1_pd(XMajor ? s.m : s.h);
    const __m512i seven = _mm512_set1_epi64(7);
    const bool limited = c.p.maxDistOn != 0;
    static_assert(ColumnTile::WIDTH == 16);   // a lane's row in the tile: minor << 4
    ColumnTile tile;
    // The steps go in blocks: each vector of rays takes the block's steps one
    // after the other with its state in registers, then the next vector the
    // same steps. Along a column a block is the steps within one tile of
    // columns; along a row SWEEP_BLOCK_STEPS steps. A ray that ends within a
    // block stands still for the rest of it: it reads and marks nothing more
    // (its Bresenham terms run on; its places are not used), and its lane is
    // dropped after the block.
    for (int64_t k0 = L.kLo; k0 <= kEnd && live > 0;) {
        const auto maj0k = static_cast<int32_t>(maj0 + sMaj * k0);
        int64_t k1 = k0 + SWEEP_BLOCK_STEPS - 1;
        if (XMajor) {
            if (!tile.Covers(maj0k)) {
                // The rows the rays still on the grid reach within the tile's columns:
                // each moves at most one row a step.
                int64_t lo = n, hi = -1;
                for (size_t i = 0; i < live; ++i) {
                    if (L.kHi[i] < k0) continue;
                    lo = std::min(lo, L.minor[i]);
                    hi = std::max(hi, L.minor[i]);
                }
                tile.Fill(c.grid, n, maj0k, static_cast<int32_t>(lo - ColumnTile::WIDTH),
                          static_cast<int32_t>(hi + ColumnTile::WIDTH));
            }
            k1 = k0 + (sMaj > 0 ? tile.lastColumn - maj0k : maj0k - tile.firstColumn);
        }
        k1 = std::min(k1, kEnd);
        // Where a lane's cell is read: the row of the grid, or the tile of its column.
        const float* cells = XMajor ? tile.cells.data() : c.grid;
        bool cut = false;
        for (size_t i = 0; i < live; i += 8) {
            __m512i err = Lanes8(&L.err[i]), minor = Lanes8(&L.minor[i]), kHi = Lanes8(&L.kHi[i]);
            const __m512i dMin = Lanes8(&L.dMin[i]), dMaj = Lanes8(&L.dMaj[i]), sMin = Lanes8(&L.sMin[i]);
            __m512d horizon = _mm512_loadu_pd(&L.horizon[i]), horizon2 = _mm512_loadu_pd(&L.horizon2[i]);
            // Along a column: each lane's bits not yet in the map, their row, and their byte column.
            __m512i acc = zeroI, accRow = zeroI;
            int64_t accByte = -1;
            for (int64_t k = k0; k <= k1; ++k) {
                const auto maj = static_cast<int32_t>(maj0 + sMaj * k);
                const __m512d maj2 = _mm512_set1_pd(XMajor ? east2[maj] : north2[maj]);
                err = _mm512_sub_epi64(err, dMin);
                const __mmask8 step = _mm512_cmplt_epi64_mask(err, zeroI);   // where the minor axis moves
                err = _mm512_mask_add_epi64(err, step, err, dMaj);
                minor = _mm512_mask_add_epi64(minor, step, minor, sMin);
                const __m512d dm =
                    _mm512_mul_pd(_mm512_sub_pd(_mm512_add_pd(_mm512_cvtepi64_pd(minor), half), minAt), minCell);
                const __m512d d2 = _mm512_add_pd(maj2, _mm512_mul_pd(dm, dm));
                const __mmask8 on = _mm512_cmpgt_epi64_mask(kHi, _mm512_set1_epi64(k - 1));
                __mmask8 valid = on & _mm512_cmp_pd_mask(d2, zero, _CMP_GT_OQ);
                const __mmask8 counts = _mm512_cmp_pd_mask(d2, limit2, _CMP_LE_OQ);
                if (Op == AREA_OP_ADD_VISIBLE && c.growing && limited) {
                    // Beyond the limit operation 0 changes nothing any more: the ray ends.
                    if (const auto m = static_cast<__mmask8>(valid & ~counts)) {
                        kHi = _mm512_mask_mov_epi64(kHi, m, _mm512_set1_epi64(k));
                        cut = true;
                        valid &= counts;
                    }
                }
                // The places of the lanes still on the grid; the others stand at minor 0.
                const __m512i place = _mm512_maskz_mov_epi64(on, minor);
                const __m512i at =
                    XMajor ? _mm512_add_epi64(_mm512_slli_epi64(place, 4),
                                              _mm512_set1_epi64(int64_t{maj} - tile.firstColumn -
                                                                int64_t{tile.firstRow} * ColumnTile::WIDTH))
                           : _mm512_add_epi64(place, _mm512_set1_epi64(int64_t{maj} * n));
                if (!XMajor) {
                    // Along a row the lanes lie side by side: the first and the last
                    // cover the lines between.
                    const int64_t ahead = (std::min(kEnd, k + SWEEP_PREFETCH_STEPS) - k) * sMaj * int64_t{n};
                    alignas(64) int64_t later[8];
                    _mm512_store_si512(later, _mm512_add_epi64(at, _mm512_set1_epi64(ahead)));
                    __builtin_prefetch(c.grid + std::clamp<int64_t>(later[0], 0, int64_t{n} * n - 1));
                    __builtin_prefetch(c.grid + std::clamp<int64_t>(later[7], 0, int64_t{n} * n - 1));
                }
                const __m512d z = _mm512_cvtps_pd(_mm512_mask_i64gather_ps(_mm256_setzero_ps(), on, at, cells, 4));
                const __mmask8 noTin = _mm512_cmp_pd_mask(z, noTinBelow, _CMP_LT_OQ);
                const __m512d drop =
                    _mm512_sub_pd(_mm512_mul_pd(d2, halfInvR), _mm512_mul_pd(_mm512_mul_pd(d2, d2), eighthInvR3));
                const __m512d rise = _mm512_sub_pd(_mm512_sub_pd(z, drop), eyeZ);
                const __m512d ground = _mm512_mask_blend_pd(noTin, _mm512_add_pd(z, judge), noTinBelow);
                const __m512d target = _mm512_sub_pd(_mm512_sub_pd(ground, drop), eyeZ);
                const __m512d horizon2d2 = _mm512_mul_pd(horizon2, d2);
                const __mmask8 up = _mm512_cmp_pd_mask(horizon, zero, _CMP_GE_OQ);
                const __mmask8 rises = RisesAbove8(rise, _mm512_mul_pd(rise, rise), horizon2d2, up) & valid;
                const __mmask8 seen = RisesAbove8(target, _mm512_mul_pd(target, target), horizon2d2, up);
                if (rises) {
                    const __m512d h = _mm512_div_pd(rise, _mm512_sqrt_pd(d2));
                    horizon = _mm512_mask_mov_pd(horizon, rises, h);
                    horizon2 = _mm512_mask_mov_pd(horizon2, rises, _mm512_mul_pd(h, h));
                }
                // The cells to change, as SweepRays4 chooses them.
                const unsigned mark =
                    Op == AREA_OP_ADD_VISIBLE
                        ? valid & counts & (rises | seen) & static_cast<__mmask8>(~noTin)
                        : valid & ((rises & noTin) | (static_cast<__mmask8>(~rises) & counts & static_cast<__mmask8>(~seen)));
                if (!Shared) {
                    if (XMajor) {
                        // Along a column each lane gathers its bits of one byte (the
                        // same place in every lane's byte) while it stays in its row
                        // and the steps in the byte's columns; they go to the map when
                        // it moves on.
                        const int64_t byteColumn = maj >> 3;
                        const __mmask8 pending = _mm512_test_epi64_mask(acc, acc);
                        const __mmask8 flush =
                            byteColumn != accByte ? pending : pending & _mm512_cmpneq_epi64_mask(accRow, place);
                        if (flush) {
                            PutLaneBits<Op>(c, acc, accRow, accByte, flush);
                            acc = _mm512_maskz_mov_epi64(static_cast<__mmask8>(~flush), acc);
                        }
                        accByte = byteColumn;
                        accRow = _mm512_mask_mov_epi64(accRow, on, place);
                        acc = _mm512_mask_or_epi64(acc, static_cast<__mmask8>(mark), acc,
                                                   _mm512_set1_epi64(0x80 >> (maj & 7)));
                    } else if (mark) {
                        // Along a row the marked cells lie close together: as one word
                        // of the row's bits from the byte of the first of them, when
                        // the last lies within it (bit 7 - col % 8 of byte col / 8 is
                        // bit (col - first) ^ 7 of the word from first, a multiple of 8).
                        const auto m8 = static_cast<__mmask8>(mark);
                        const int64_t first = _mm512_mask_reduce_min_epi64(m8, place) & ~int64_t{7};
                        const int64_t last = _mm512_mask_reduce_max_epi64(m8, place);
                        const int64_t at0 = int64_t{maj} * c.stride + (first >> 3);
                        if (last - first < 64 && at0 + 8 <= int64_t{n} * c.stride) {
                            const __m512i pos = _mm512_xor_si512(_mm512_sub_epi64(place, _mm512_set1_epi64(first)), seven);
                            const auto word = static_cast<uint64_t>(
                                _mm512_mask_reduce_or_epi64(m8, _mm512_sllv_epi64(_mm512_set1_epi64(1), pos)));
                            uint64_t w;
                            std::memcpy(&w, c.bits + at0, sizeof w);
                            if (Op == AREA_OP_ADD_VISIBLE) w &= ~word;
                            else w |= word;
                            std::memcpy(c.bits + at0, &w, sizeof w);
                        } else {
                            alignas(64) int64_t minors[8];
                            _mm512_store_si512(minors, place);
                            MarkLanes<Op, false, false>(c, maj, minors, mark);
                        }
                    }
                } else if (mark) {
                    alignas(64) int64_t minors[8];
                    _mm512_store_si512(minors, minor);
                    MarkLanes<Op, XMajor>(c, maj, minors, mark);
                }
            }
            if (XMajor && !Shared) PutLaneBits<Op>(c, acc, accRow, accByte, _mm512_test_epi64_mask(acc, acc));
            _mm512_storeu_si512(&L.err[i], err);
            _mm512_storeu_si512(&L.minor[i], minor);
            _mm512_storeu_si512(&L.kHi[i], kHi);
            _mm512_storeu_pd(&L.horizon[i], horizon);
            _mm512_storeu_pd(&L.horizon2[i], horizon2);
        }
        if (k1 >= kNext || cut) {
            L.Drop(k1);
            live = L.live;
            kNext = L.FirstEnd();
        }
        k0 = k1 + 1;
    }
}

#undef AREA_EIGHT_LANES

// Whether the processor runs SweepRays4.
bool FourRayLanes()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Whether the processor runs SweepRays8.
bool EightRayLanes()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return avx512;
}

template <bool Shared, class View>
void ScanOneRay(const RayScene<View>& c, int32_t tc, int32_t tr)
{
    switch (c.p.operation) {
    case AREA_OP_ADD_VISIBLE:
        ScanRay<AREA_OP_ADD_VISIBLE, Shared>(c, tc, tr);
        break;
    case AREA_OP_ADD_HIDDEN:
        ScanRay<AREA_OP_ADD_HIDDEN, Shared>(c, tc, tr);
        break;
    case AREA_OP_MARK_OUTSIDE:
        MarkRayOutside<Shared>(c.p, c.s, c.bits, c.stride, tc, tr);
        break;
    default:
        break;
    }
}

// The sweeps ray by ray and four rays a vector, chosen by operation and axis.
struct PlainSweep {
    template <int32_t Op, bool Shared, bool XMajor>
    static void Sweep(const RayScene<NoScanView>& c, const int32_t* cols, const int32_t* rows, int32_t count,
                      int32_t sMaj)
    {
        SweepRays<Op, Shared, XMajor>(c, cols, rows, count, sMaj);
    }
};
struct FourRaySweep {
    template <int32_t Op, bool Shared, bool XMajor>
    static void Sweep(const RayScene<NoScanView>& c, const int32_t* cols, const int32_t* rows, int32_t count,
                      int32_t sMaj)
    {
        SweepRays4<Op, Shared, XMajor>(c, cols, rows, count, sMaj);
    }
};
struct EightRaySweep {
    template <int32_t Op, bool Shared, bool XMajor>
    static void Sweep(const RayScene<NoScanView>& c, const int32_t* cols, const int32_t* rows, int32_t count,
                      int32_t sMaj)
    {
        SweepRays8<Op, Shared, XMajor>(c, cols, rows, count, sMaj);
    }
};

template <class Lanes, bool Shared>
void SweepBy(const RayScene<NoScanView>& c, const int32_t* cols, const int32_t* rows, int32_t count, bool xMajor,
             int32_t sMaj)
{
    const bool visible = c.p.operation == AREA_OP_ADD_VISIBLE;
    if (xMajor) {
        if (visible) Lanes::template Sweep<AREA_OP_ADD_VISIBLE, Shared, true>(c, cols, rows, count, sMaj);
        else Lanes::template Sweep<AREA_OP_ADD_HIDDEN, Shared, true>(c, cols, rows, count, sMaj);
    } else {
        if (visible) Lanes::template Sweep<AREA_OP_ADD_VISIBLE, Shared, false>(c, cols, rows, count, sMaj);
        else Lanes::template Sweep<AREA_OP_ADD_HIDDEN, Shared, false>(c, cols, rows, count, sMaj);
    }
}

// Four rays a vector where the processor has them and the viewpoint's cell lies on the grid.
template <bool Shared>
void SweepGroup(const RayScene<NoScanView>& c, const int32_t* cols, const int32_t* rows, int32_t count, bool xMajor,
                int32_t sMaj)
{
    const int32_t min0 = xMajor ? c.s.cv : c.s.cu;
    const bool onGrid = min0 >= 0 && min0 < c.s.n;
    if (onGrid && EightRayLanes() && g_AreaScanLanes != 4) SweepBy<EightRaySweep, Shared>(c, cols, rows, count, xMajor, sMaj);
    else if (onGrid && FourRayLanes()) SweepBy<FourRaySweep, Shared>(c, cols, rows, count, xMajor, sMaj);
    else SweepBy<PlainSweep, Shared>(c, cols, rows, count, xMajor, sMaj);
}

} // namespace

// ---- Computations on arguments --------------------------------------------------------------------

bool AreaTinExtent(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                   double extent[4])
{
    double eMin = INFINITY, eMax = -INFINITY, nMin = INFINITY, nMax = -INFINITY;
    for (int32_t i = 1; i <= lineCount; ++i) {
        for (const int32_t v : {lines[i].start, lines[i].end}) {
            const int32_t k = TriPoint(v);
            if (k < 1 || k > pointCount) continue;
            const stRndPoint& q = points[k];
            eMin = std::min(eMin, q.Y);
            eMax = std::max(eMax, q.Y);
            nMin = std::min(nMin, q.X);
            nMax = std::max(nMax, q.X);
        }
    }
    if (!(eMin <= eMax)) return false;
    extent[AREA_EXT_EMAX] = eMax;
    extent[AREA_EXT_NMAX] = nMax;
    extent[AREA_EXT_EMIN] = eMin;
    extent[AREA_EXT_NMIN] = nMin;
    return true;
}

bool FillAreaHeightGrid(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                        const uint8_t* owners, int32_t n, const double extent[4], float* grid, int threads,
                        const stAreaProgress& progress)
{
    if (n <= 0) return true;
    const size_t cells = static_cast<size_t>(n) * n;
    const int t = Threads(threads, n);
    const std::unique_ptr<double[]> colY(new (std::nothrow) double[static_cast<size_t>(std::max(n, 1))]);
    if (!colY) return false;
    const GridGeometry g{n, extent[AREA_EXT_EMIN], extent[AREA_EXT_NMIN],
                         (extent[AREA_EXT_EMAX] - extent[AREA_EXT_EMIN]) / n,
                         (extent[AREA_EXT_NMAX] - extent[AREA_EXT_NMIN]) / n,
                         n / (extent[AREA_EXT_EMAX] - extent[AREA_EXT_EMIN]), colY.get()};
    for (int32_t c = 0; c < n; ++c) colY[c] = g.eMin + 0.5 * g.h + c * g.h;
    const GridTin tin{points, pointCount, lines, owners};
    const auto tick = [&](int64_t done) {
        return progress.tick && progress.tick(progress.context, done, lineCount);
    };
    // Several threads share the grid by tiles; one thread takes the lines in
    // order straight into the grid, where the lists would cost what they save.
    TileLists tl;
    if (t > 1 && g.h > 0.0 && g.m > 0.0 && MakeTileLists(tin, g, lineCount, t, &tl)) {
        // Sorting the lines out counts as a tenth of the work.
        const int64_t listed = lineCount / 10;
        if (tick(listed)) return false;
        for (int32_t tr = 0; tr < tl.down; ++tr) {
#pragma omp parallel for num_threads(std::min(t, tl.across)) schedule(dynamic, 1)
            for (int32_t tc = 0; tc < tl.across; ++tc) FillTile(tin, g, tl, tr, tc, grid);
            if (tick(listed + (lineCount - listed) * (tr + 1) / tl.down)) return false;
        }
        return true;
    }
#pragma omp parallel for num_threads(t) schedule(static)
    for (int64_t i = 0; i < static_cast<int64_t>(cells); ++i) grid[i] = AREA_NO_TIN;
    if (!(g.h > 0.0) || !(g.m > 0.0)) return true;
    for (int32_t first = 1; first <= lineCount; first += LINES_PER_BLOCK) {
        const int32_t last = std::min<int64_t>(lineCount, int64_t{first} + LINES_PER_BLOCK - 1);
        FillByBands(tin, g, first, last, std::min<int>(t, n), grid);
        if (tick(last)) return false;
    }
    return true;
}

int32_t AreaRayTargets(const stAreaScanParams& p, int32_t* columns, int32_t* rows)
{
    const int32_t n = p.size;
    const double eRange = p.extent[AREA_EXT_EMAX] - p.extent[AREA_EXT_EMIN];
    const double nRange = p.extent[AREA_EXT_NMAX] - p.extent[AREA_EXT_NMIN];
    const double u = (p.east - p.extent[AREA_EXT_EMIN]) / eRange * n;
    const double v = (p.north - p.extent[AREA_EXT_NMIN]) / nRange * n;
    const int32_t vc = static_cast<int32_t>(std::clamp(u, 0.0, double(n - 1)));
    int32_t k = 0;
    const auto put = [&](int32_t c, int32_t r) {
        columns[k] = c;
        rows[k] = r;
        ++k;
    };
    // A run is skipped when the viewpoint lies more than a cell beyond its edge.
    if (v <= n + 1)
        for (int32_t c = vc; c >= 1; --c) put(c, n - 1);
    if (u >= -1)
        for (int32_t r = n - 1; r >= 0; --r) put(0, r);
    if (v >= -1)
        for (int32_t c = 0; c < n; ++c) put(c, 0);
    if (u <= n + 1)
        for (int32_t r = 0; r < n; ++r) put(n - 1, r);
    if (v <= n + 1)
        for (int32_t c = n - 1; c >= vc; --c) put(c, n - 1);
    return k;
}

bool ScanAreaRays(const stAreaScanParams& p, const float* grid, uint8_t* bits, int32_t stride, int threads,
                  const stAreaProgress& progress, CAreaScanView* view)
{
    const int32_t n = p.size;
    const double eRange = p.extent[AREA_EXT_EMAX] - p.extent[AREA_EXT_EMIN];
    const double nRange = p.extent[AREA_EXT_NMAX] - p.extent[AREA_EXT_NMIN];
    if (n <= 0 || !(eRange >= AREA_MIN_EAST_RANGE) || !(nRange >= AREA_MIN_NORTH_RANGE)) return true;
    ScanSetup s;
    s.n = n;
    s.u = (p.east - p.extent[AREA_EXT_EMIN]) / eRange * n;
    s.v = (p.north - p.extent[AREA_EXT_NMIN]) / nRange * n;
    s.h = eRange / n;
    s.m = nRange / n;
    if (!std::isfinite(s.u) || !std::isfinite(s.v) || std::fabs(s.u) > 1e9 || std::fabs(s.v) > 1e9) return true;
    // Integer parts, as the cells are numbered.
    s.cu = static_cast<int32_t>(s.u);
    s.cv = static_cast<int32_t>(s.v);
    s.growing = s.u >= 0.0 && s.v >= 0.0;
    const double lim = p.maxDist * p.maxDist;
    if (p.maxDistOn && lim > 0.0) {
        s.limit2 = lim;
    } else {
        const double far = std::fabs(p.extent[AREA_EXT_NMIN] - p.north) + std::fabs(p.extent[AREA_EXT_EMIN] - p.east) +
                           eRange + nRange + 10000000.0;
        s.limit2 = 2.0 * far * far;
    }
    s.east2.resize(static_cast<size_t>(n));
    s.north2.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double de = (i + 0.5 - s.u) * s.h, dn = (i + 0.5 - s.v) * s.m;
        s.east2[static_cast<size_t>(i)] = de * de;
        s.north2[static_cast<size_t>(i)] = dn * dn;
    }
    std::vector<int32_t> cols(4 * static_cast<size_t>(n)), rows(4 * static_cast<size_t>(n));
    const int32_t count = AreaRayTargets(p, cols.data(), rows.data());
    const int64_t total = 4 * int64_t{n} - 4;
    int64_t done = 0;
    const auto tick = [&](int64_t rays) {
        done += rays;
        return progress.tick && progress.tick(progress.context, std::min<int64_t>(done, total), total);
    };
    if (view) {
        // Shown: ray by ray in order on this thread, the view pacing them.
        const ShownScan shown{view};
        const RayScene<ShownScan> scene{p, s, grid, bits, stride, shown, n, s.limit2, p.eyeZ, p.judgeHeight, s.growing};
        for (int32_t w = 0; w < count; ++w) {
            view->ScanRayStart();
            ScanOneRay<false>(scene, cols[w], rows[w]);
            view->ScanRayDone(w, total, cols[w], rows[w]);
            if (tick(1)) return false;
        }
        return true;
    }
    const int t = Threads(threads, n);
    const NoScanView none;
    const RayScene<NoScanView> scene{p, s, grid, bits, stride, none, n, s.limit2, p.eyeZ, p.judgeHeight, s.growing};
    // Operation 3 is cheap and goes ray by ray; the others go by groups of rays
    // heading the same way (east, west, north, south).
    if (p.operation == AREA_OP_MARK_OUTSIDE) {
        for (int32_t first = 0; first < count; first += RAYS_PER_BLOCK * t) {
            const int32_t last = std::min(count, first + RAYS_PER_BLOCK * t);
            if (t == 1) {
                for (int32_t w = first; w < last; ++w) ScanOneRay<false>(scene, cols[w], rows[w]);
            } else {
#pragma omp parallel for num_threads(t) schedule(dynamic, 8)
                for (int32_t w = first; w < last; ++w) ScanOneRay<true>(scene, cols[w], rows[w]);
            }
            if (tick(last - first)) return false;
        }
        return true;
    }
    struct Group {
        bool xMajor;
        int32_t sMaj;
        std::vector<int32_t> cols, rows;
    } groups[4] = {{true, 1, {}, {}}, {true, -1, {}, {}}, {false, 1, {}, {}}, {false, -1, {}, {}}};
    for (int32_t w = 0; w < count; ++w) {
        const bool xMajor = std::abs(cols[w] - s.cu) >= std::abs(rows[w] - s.cv);
        const bool ahead = xMajor ? cols[w] >= s.cu : rows[w] >= s.cv;
        Group& g = groups[(xMajor ? 0 : 2) + (ahead ? 0 : 1)];
        g.cols.push_back(cols[w]);
        g.rows.push_back(rows[w]);
    }
    // Runs of RAYS_PER_BLOCK neighbouring rays of one group, swept each on one
    // thread; a few runs per thread between two progress checks.
    struct Run {
        const Group* group;
        int32_t first, last;
    };
    std::vector<Run> runs;
    for (const Group& g : groups)
        for (int32_t first = 0; first < static_cast<int32_t>(g.cols.size()); first += RAYS_PER_BLOCK)
            runs.push_back({&g, first, std::min(static_cast<int32_t>(g.cols.size()), first + RAYS_PER_BLOCK)});
    const auto sweep = [&](const Run& r, auto shared) {
        SweepGroup<decltype(shared)::value>(scene, r.group->cols.data() + r.first, r.group->rows.data() + r.first,
                                            r.last - r.first, r.group->xMajor, r.group->sMaj);
    };
    const auto runsPerCheck = static_cast<int32_t>(RUNS_PER_THREAD * t);
    for (int32_t first = 0; first < static_cast<int32_t>(runs.size()); first += runsPerCheck) {
        const int32_t last = std::min(static_cast<int32_t>(runs.size()), first + runsPerCheck);
        int64_t rays = 0;
        for (int32_t i = first; i < last; ++i) rays += runs[i].last - runs[i].first;
        if (t == 1) {
            for (int32_t i = first; i < last; ++i) sweep(runs[i], std::false_type{});
        } else {
#pragma omp parallel for num_threads(t) schedule(dynamic, 1)
            for (int32_t i = first; i < last; ++i) sweep(runs[i], std::true_type{});
        }
        if (tick(rays)) return false;
    }
    return true;
}

int32_t AreaMapSizeFor(int32_t chosen)
{
    switch (chosen) {
    case 1024:
    case 2048:
    case 6144:
    case 8192:
        return chosen;
    default:
        return AREA_FALLBACK_GRID_SIZE;
    }
}
