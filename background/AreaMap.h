#pragma once
// Visible-area maps: the TIN sampled on a square height grid, straight rays from
// a viewpoint to every border cell of the grid with the earth's curvature, and
// the one-bit main background image that shows the result (bit 0 visible, bit 1
// hidden, rows bottom-up). Several viewpoints combine into one map by union of
// their visible cells or by union of their hidden cells.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <memory>

struct stRndPoint;
struct stTriLine;

// One viewpoint; state AREA_OBSERVER_ values.
struct stAreaObserver {
    double east;
    double north;
    double eyeZ;      // ground elevation + eye height
    double groundZ;
    int32_t state;
};
constexpr int32_t AREA_OBSERVER_UNSET = 0;
constexpr int32_t AREA_OBSERVER_SET = 1;
constexpr int32_t AREA_OBSERVER_DEFAULT = 9;   // default position, not picked yet

constexpr int AREA_OBSERVER_RECORDS = 5;       // A, B, C, a spare record, the current viewpoint
constexpr int AREA_OBSERVER_CURRENT = 4;

// Scan operations.
constexpr int32_t AREA_OP_ADD_VISIBLE = 0;     // the viewpoint's visible cells become visible
constexpr int32_t AREA_OP_ADD_HIDDEN = 1;      // its hidden cells become hidden
constexpr int32_t AREA_OP_MARK_OUTSIDE = 3;    // cells outside the sector or distance become hidden

constexpr float AREA_NO_TIN = -9999.0f;        // grid cell the TIN does not cover
constexpr double AREA_NO_TIN_BELOW = -9000.0;  // heights below this are no TIN
constexpr double AREA_EARTH_RADIUS = 6377397.155;   // metres, used for the curvature drop
constexpr int32_t AREA_DEFAULT_GRID_SIZE = 2048;
constexpr int32_t AREA_FALLBACK_GRID_SIZE = 4096;
constexpr DWORD AREA_STATUS_INTERVAL_MS = 100;
// A grid extent narrower than these (metres) has no cells to scan.
constexpr double AREA_MIN_EAST_RANGE = 1e-7;
constexpr double AREA_MIN_NORTH_RANGE = 1e-9;

// Grid extent: largest easting, largest northing, smallest easting, smallest northing.
enum { AREA_EXT_EMAX, AREA_EXT_NMAX, AREA_EXT_EMIN, AREA_EXT_NMIN };

extern stAreaObserver g_AreaObservers[AREA_OBSERVER_RECORDS];
extern int32_t g_AreaObserverIndex;
extern double g_AreaEyeHeight;
extern double g_AreaJudgeHeight;
extern int32_t g_AreaMaxDistOn;
extern double g_AreaMaxDist;
extern int32_t g_AreaSectorOn;
extern double g_AreaSectorAzimuth;
extern double g_AreaSectorWidth;
extern COLORREF g_AreaVisibleColor;
extern COLORREF g_AreaInvisibleColor;
extern int32_t g_AreaShowProcess;
extern float* g_AreaGrid;                      // size x size, row 0 southernmost; null when none
extern int32_t g_AreaGridSize;
extern int32_t g_AreaGridValid;
extern double g_AreaGridExtent[4];
extern double g_AreaDataCentre[2];
extern int32_t g_AreaMapCounter;

// ---- Computations on arguments ------------------------------------------------------------------

// Asked between blocks of work: true stops the run (the caller's abort rule follows).
// done counts lines or rays.
struct stAreaProgress {
    bool (*tick)(void* context, int64_t done, int64_t total) = nullptr;
    void* context = nullptr;
};

// The plan extent (AREA_EXT_ order) of the points that start or end a TIN line;
// false without lines.
bool AreaTinExtent(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                   double extent[4]);

// Fills grid (n x n floats) from the triangles owned by their lines (owners: one
// byte per line, 1-based): every cell AREA_NO_TIN first, then each cell whose
// centre a triangle holds (InterpolateTriangleZ's rule, edges inside) gets that
// triangle's plane height, a later line overwriting an earlier one. Several
// threads (`threads`; 0: one for each 1,048,576 cells, at most all) share the
// grid by tiles, each tile taking its triangles in line order, so the grid is
// the same on any number of them.
// false when progress asked to stop or a work table could not be allocated (the
// grid is then partly filled).
bool FillAreaHeightGrid(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                        const uint8_t* owners, int32_t n, const double extent[4], float* grid, int threads,
                        const stAreaProgress& progress);

// What one scan needs besides the grid and the bits.
struct stAreaScanParams {
    int32_t size = 0;                    // cells per side
    double extent[4] = {};               // AREA_EXT_ order
    double east = 0.0, north = 0.0;      // viewpoint
    double eyeZ = 0.0;                   // eye elevation
    double judgeHeight = 1.0;            // target height above the ground
    int32_t maxDistOn = 0;
    double maxDist = 0.0;
    int32_t sectorOn = 0;
    double sectorAzimuth = 0.0, sectorWidth = 0.0;   // degrees clockwise from north; full width
    int32_t operation = AREA_OP_ADD_VISIBLE;
};

// A scan shown while it runs (the animation): told of every ray and of every
// decided cell within the limits, the rays in order on the scanning thread.
class CAreaScanView {
public:
    virtual ~CAreaScanView() = default;
    // seen: the cell's ground or target is in sight and the cell has TIN.
    virtual void ScanCell(int32_t col, int32_t row, float z, bool seen) = 0;
    virtual void ScanRayStart() = 0;
    // After ray w (of total) to the cell (col, row).
    virtual void ScanRayDone(int32_t w, int64_t total, int32_t col, int32_t row) = 0;
};
constexpr DWORD AREA_SHOW_MS = 10000;       // a shown scan lasts at least this long
constexpr DWORD AREA_SHOW_STEP_MS = 10;     // the wait of a ray ahead of its time
constexpr DWORD AREA_SHOW_LAG_MS = 20;      // a ray later than this moves the show's start

// The border cells the rays run to, in scan order (column, row); duplicates kept.
int32_t AreaRayTargets(const stAreaScanParams& p, int32_t* columns, int32_t* rows);

// The ray scan into bits (one-bit rows of `stride` bytes, row r = grid row r,
// bit 7 of byte 0 = column 0). Each ray walks the cells of its Bresenham line
// from the viewpoint's cell (itself excluded), keeping the steepest ground slope
// seen so far; a cell is seen when its ground, or its target height above the
// ground, rises above that horizon. Cells beyond the distance limit or outside
// the sector are not changed by operations 0 and 1. A cell without TIN is never
// made visible. Rays run in parallel (threads as above); results do not depend
// on the order. With a view the rays run in order on this thread and the view
// sees each one. False when progress asked to stop (the bits as far as the scan got).
bool ScanAreaRays(const stAreaScanParams& p, const float* grid, uint8_t* bits, int32_t stride, int threads,
                  const stAreaProgress& progress, CAreaScanView* view = nullptr);

// The most rays the scan takes a vector at (4 or 8; anything else: as many as
// the processor allows), so the ways can be compared on one machine.
extern int32_t g_AreaScanLanes;

// The size a map is made at: 1024, 2048, 6144 and 8192 as chosen, anything else 4096.
int32_t AreaMapSizeFor(int32_t chosen);
