// Visible-area maps: the height grid from the TIN, the ray scan and the
// operations that make, extend, clear and discard the map image.

#include "AreaMap.h"

#include "app/DataStore.h"
#include "background/BackImage.h"
#include "background/BmpListDlg.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/user/WinUser.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/TinOwners.h"
#include "tin/TinHeight.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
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

namespace {

constexpr int32_t LINES_PER_BLOCK = 1 << 16;    // lines between two progress checks
constexpr int32_t RAYS_PER_BLOCK = 256;         // rays between two progress checks
constexpr double MIN_EAST_RANGE = 1e-7;
constexpr double MIN_NORTH_RANGE = 1e-9;
constexpr double START_HORIZON = -20000.0;
constexpr double PI = 3.14159265358979323846;
constexpr double CENTRE_MOVED = 1e-6;            // metres: the grid no longer fits
constexpr double DATA_REPLACED = 1000.0;         // metres: the viewpoints no longer fit
constexpr int32_t MAP_COUNTER_LAST = 99;
constexpr int32_t OVERLAY_MAIN = 1;
constexpr int32_t MAP_SOURCE = 3;

int Threads(int threads)
{
    return threads > 0 ? threads : std::max(1, omp_get_max_threads());
}

// ---- Height grid -------------------------------------------------------------------------------------

struct GridGeometry {
    int32_t n;
    double eMin, nMin, h, m;
};

// The triangle of line `line` written into the rows [rowLo, rowHi) of the grid.
void FillTriangleRows(const stRndPoint& s, const stRndPoint& e, const stRndPoint& r, const GridGeometry& g,
                      int32_t rowLo, int32_t rowHi, float* grid)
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
    const double px[3] = {X1, X2, X3}, py[3] = {Y1, Y2, Y3};
    for (int32_t row = r0; row <= rLast; ++row) {
        const double x = firstRow + row * g.m;
        // Where the row crosses the triangle, a column to spare each side; the
        // edge tests below decide.
        double yLo = INFINITY, yHi = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const int j = (k + 1) % 3;
            if ((px[k] - x) * (px[j] - x) > 0.0) continue;
            double y;
            if (px[k] == px[j]) {
                yLo = std::min({yLo, py[k], py[j]});
                yHi = std::max({yHi, py[k], py[j]});
                continue;
            }
            y = py[k] + (py[j] - py[k]) * (x - px[k]) / (px[j] - px[k]);
            yLo = std::min(yLo, y);
            yHi = std::max(yHi, y);
        }
        if (!(yLo <= yHi)) continue;
        const int32_t c0 = std::max<int32_t>(0, static_cast<int32_t>(std::max(-1.0, std::ceil((yLo - firstCol) / g.h))) - 1);
        const int32_t c1 = std::min<int32_t>(
            g.n - 1, static_cast<int32_t>(std::min(double(g.n), std::floor((yHi - firstCol) / g.h))) + 1);
        // The edge tests at both ends of the span; the cells between lie inside
        // the (convex) triangle and take the plane height directly.
        const auto inside = [&](int32_t c) {
            const double y = firstCol + c * g.h;
            return (Y1 - y) * (X2 - x) - (Y2 - y) * (X1 - x) >= 0.0 && (X3 - x) * (Y2 - y) - (Y3 - y) * (X2 - x) >= 0.0 &&
                   (Y3 - y) * (X1 - x) - (X3 - x) * (Y1 - y) >= 0.0;
        };
        int32_t lo = c0, hi = c1;
        while (lo <= hi && !inside(lo)) ++lo;
        while (hi > lo && !inside(hi)) --hi;
        float* out = grid + static_cast<size_t>(row) * g.n;
        const double base = Z1 + gx * (x - X1);
        for (int32_t c = lo; c <= hi; ++c) out[c] = static_cast<float>(base + gy * (firstCol + c * g.h - Y1));
    }
}

// ---- Ray scan -------------------------------------------------------------------------------------------

inline void SetBit(uint8_t* bits, int32_t stride, int32_t c, int32_t r)
{
    std::atomic_ref<uint8_t> b(bits[static_cast<size_t>(r) * stride + (c >> 3)]);
    b.fetch_or(static_cast<uint8_t>(0x80u >> (c & 7)), std::memory_order_relaxed);
}

inline void ClearBit(uint8_t* bits, int32_t stride, int32_t c, int32_t r)
{
    std::atomic_ref<uint8_t> b(bits[static_cast<size_t>(r) * stride + (c >> 3)]);
    b.fetch_and(static_cast<uint8_t>(~(0x80u >> (c & 7))), std::memory_order_relaxed);
}

// sqrt(R^2 + d^2) - R, the drop of the ground below the tangent plane at
// distance d, by its series d^2 / 2R - d^4 / 8R^3: without the square root and
// the cancellation, and within 1e-9 m of the exact value up to 100 km.
inline double CurvatureDrop(double d2)
{
    constexpr double R = AREA_EARTH_RADIUS;
    return d2 / (2.0 * R) - d2 * d2 / (8.0 * R * R * R);
}

struct ScanSetup {
    int32_t n;
    double u, v, h, m;
    int32_t cu, cv;
    double limit2;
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

void ScanOneRay(const stAreaScanParams& p, const ScanSetup& s, const float* grid, uint8_t* bits, int32_t stride,
                int32_t tc, int32_t tr)
{
    const bool outside = OutsideSector(p, s, tc, tr);
    if (outside && p.operation != AREA_OP_MARK_OUTSIDE) return;
    const int32_t n = s.n;
    // Bresenham along the longer (major) axis from the viewpoint's cell, which is
    // itself excluded. Steps whose major coordinate lies off the grid are jumped:
    // after j steps the minor axis has moved ceil((j dMin - err0) / dMaj) times.
    const int32_t dx = std::abs(tc - s.cu), dy = std::abs(tr - s.cv);
    const bool xMajor = dx >= dy;
    const int64_t dMaj = xMajor ? dx : dy, dMin = xMajor ? dy : dx;
    const int32_t sMaj = (xMajor ? tc >= s.cu : tr >= s.cv) ? 1 : -1;
    const int32_t sMin = (xMajor ? tr >= s.cv : tc >= s.cu) ? 1 : -1;
    const int64_t maj0 = xMajor ? s.cu : s.cv, min0 = xMajor ? s.cv : s.cu;
    const int64_t kLo = std::max<int64_t>(1, sMaj > 0 ? -maj0 : maj0 - (n - 1));
    const int64_t kHi = std::min<int64_t>(dMaj, sMaj > 0 ? n - 1 - maj0 : maj0);
    if (kLo > kHi) return;
    const int64_t err0 = dMaj / 2, j = kLo - 1;
    const int64_t moved = j * dMin - err0 <= 0 ? 0 : (j * dMin - err0 + dMaj - 1) / dMaj;
    int64_t err = err0 - j * dMin + moved * dMaj;
    int64_t maj = maj0 + sMaj * j, minor = min0 + sMin * moved;
    double horizon = START_HORIZON;
    for (int64_t k = kLo; k <= kHi; ++k) {
        maj += sMaj;
        err -= dMin;
        if (err < 0) {
            minor += sMin;
            err += dMaj;
        }
        if (minor < 0 || minor >= n) continue;
        const int32_t col = static_cast<int32_t>(xMajor ? maj : minor), row = static_cast<int32_t>(xMajor ? minor : maj);
        const double de = (col + 0.5 - s.u) * s.h, dn = (row + 0.5 - s.v) * s.m;
        const double d2 = de * de + dn * dn;
        if (!(d2 > 0.0)) continue;
        const bool counts = !outside && d2 <= s.limit2;
        if (p.operation == AREA_OP_MARK_OUTSIDE) {
            if (!counts) SetBit(bits, stride, col, row);
            continue;
        }
        const double inv = 1.0 / std::sqrt(d2);
        const double drop = CurvatureDrop(d2);
        const double z = grid[static_cast<size_t>(row) * n + col];
        const bool noTin = z < AREA_NO_TIN_BELOW;
        const double slope = (z - drop - p.eyeZ) * inv;
        if (slope > horizon) {
            // The ground rises above the horizon: seen. A cell without TIN is made
            // hidden by operation 1 even beyond the limits, never visible.
            horizon = slope;
            if (noTin) {
                if (p.operation == AREA_OP_ADD_HIDDEN) SetBit(bits, stride, col, row);
            } else if (counts && p.operation == AREA_OP_ADD_VISIBLE) {
                ClearBit(bits, stride, col, row);
            }
            continue;
        }
        if (!counts) continue;
        const double target = ((noTin ? AREA_NO_TIN_BELOW : z + p.judgeHeight) - drop - p.eyeZ) * inv;
        if (target <= horizon) {
            if (p.operation == AREA_OP_ADD_HIDDEN) SetBit(bits, stride, col, row);
        } else if (p.operation == AREA_OP_ADD_VISIBLE && !noTin) {
            ClearBit(bits, stride, col, row);
        }
    }
}

// ---- Status of the operations ---------------------------------------------------------------------

// Status line every 100 ms by the layer's clock; Escape read at every check.
struct HostPace {
    CAreaMapHost* host;
    const char* format;
    DWORD last;
    bool stopped = false;

    static bool Tick(void* ctx, int64_t done, int64_t total)
    {
        auto* self = static_cast<HostPace*>(ctx);
        const DWORD now = GetTickCount();
        if (now - self->last >= AREA_STATUS_INTERVAL_MS) {
            self->last = now;
            char text[64];
            std::snprintf(text, sizeof text, self->format, static_cast<int>(done), static_cast<int>(total));
            if (self->host) self->host->SetAreaStatus(text);
        }
        if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) self->stopped = true;
        return self->stopped;
    }
};

void Status(CAreaMapHost* host, const char* text)
{
    if (host) host->SetAreaStatus(text);
}

void Finish(CAreaMapHost* host)
{
    if (host) host->RefreshAreaControls();
    RedrawMainViewFull();
}

void RefreshImageList()
{
    if (auto* list = dynamic_cast<CBmpListDlg*>(g_BackImageListDlg)) list->RefreshBackImageList();
}

stAreaScanParams CurrentScan(int32_t operation)
{
    stAreaScanParams p;
    p.size = g_AreaGridSize;
    std::memcpy(p.extent, g_AreaGridExtent, sizeof p.extent);
    const stAreaObserver& o = g_AreaObservers[AREA_OBSERVER_CURRENT];
    p.east = o.east;
    p.north = o.north;
    p.eyeZ = o.eyeZ;
    p.judgeHeight = g_AreaJudgeHeight;
    p.maxDistOn = g_AreaMaxDistOn;
    p.maxDist = g_AreaMaxDist;
    p.sectorOn = g_AreaSectorOn;
    p.sectorAzimuth = g_AreaSectorAzimuth;
    p.sectorWidth = g_AreaSectorWidth;
    p.operation = operation;
    return p;
}

// The main image's pixels when it is a map over the grid: locked, the caller unlocks.
uint8_t* LockMatchingMap()
{
    if (!g_MainImageBits || !g_MainImage.is1Bit || g_MainImage.width != g_AreaGridSize ||
        g_MainImage.height != g_AreaGridSize || g_AreaGridSize <= 0)
        return nullptr;
    if (GlobalSize(g_MainImageBits) < static_cast<SIZE_T>(AreaMapStride(g_AreaGridSize)) * g_AreaGridSize) return nullptr;
    return static_cast<uint8_t*>(GlobalLock(g_MainImageBits));
}

uint32_t BlueLow(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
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
    const size_t cells = static_cast<size_t>(n) * n;
    const int t = Threads(threads);
#pragma omp parallel for num_threads(t) schedule(static)
    for (int64_t i = 0; i < static_cast<int64_t>(cells); ++i) grid[i] = AREA_NO_TIN;
    const GridGeometry g{n, extent[AREA_EXT_EMIN], extent[AREA_EXT_NMIN],
                         (extent[AREA_EXT_EMAX] - extent[AREA_EXT_EMIN]) / n,
                         (extent[AREA_EXT_NMAX] - extent[AREA_EXT_NMIN]) / n};
    if (!(g.h > 0.0) || !(g.m > 0.0)) return true;
    const int bands = std::min<int>(t, n);
    for (int32_t first = 1; first <= lineCount; first += LINES_PER_BLOCK) {
        const int32_t last = std::min<int64_t>(lineCount, int64_t{first} + LINES_PER_BLOCK - 1);
        // Each band of rows is written by one thread walking the lines in order.
#pragma omp parallel for num_threads(bands) schedule(static, 1)
        for (int b = 0; b < bands; ++b) {
            const int32_t rowLo = static_cast<int32_t>(int64_t{n} * b / bands);
            const int32_t rowHi = static_cast<int32_t>(int64_t{n} * (b + 1) / bands);
            for (int32_t i = first; i <= last; ++i) {
                if (!owners[i]) continue;
                const stTriLine& l = lines[i];
                const int32_t a = TriPoint(l.start), e = TriPoint(l.end), r = TriPoint(l.right);
                if (a < 1 || a > pointCount || e < 1 || e > pointCount || r < 1 || r > pointCount) continue;
                FillTriangleRows(points[a], points[e], points[r], g, rowLo, rowHi, grid);
            }
        }
        if (progress.tick && progress.tick(progress.context, last, lineCount)) return false;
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
                  const stAreaProgress& progress)
{
    const int32_t n = p.size;
    const double eRange = p.extent[AREA_EXT_EMAX] - p.extent[AREA_EXT_EMIN];
    const double nRange = p.extent[AREA_EXT_NMAX] - p.extent[AREA_EXT_NMIN];
    if (n <= 0 || !(eRange >= MIN_EAST_RANGE) || !(nRange >= MIN_NORTH_RANGE)) return true;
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
    const double lim = p.maxDist * p.maxDist;
    if (p.maxDistOn && lim > 0.0) {
        s.limit2 = lim;
    } else {
        const double far = std::fabs(p.extent[AREA_EXT_NMIN] - p.north) + std::fabs(p.extent[AREA_EXT_EMIN] - p.east) +
                           eRange + nRange + 10000000.0;
        s.limit2 = 2.0 * far * far;
    }
    std::vector<int32_t> cols(4 * static_cast<size_t>(n)), rows(4 * static_cast<size_t>(n));
    const int32_t count = AreaRayTargets(p, cols.data(), rows.data());
    const int t = Threads(threads);
    const int64_t total = 4 * int64_t{n} - 4;
    for (int32_t first = 0; first < count; first += RAYS_PER_BLOCK * t) {
        const int32_t last = std::min(count, first + RAYS_PER_BLOCK * t);
#pragma omp parallel for num_threads(t) schedule(dynamic, 8)
        for (int32_t w = first; w < last; ++w) ScanOneRay(p, s, grid, bits, stride, cols[w], rows[w]);
        if (progress.tick && progress.tick(progress.context, std::min<int64_t>(last, total), total)) return false;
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

// ---- Operations on the program's state --------------------------------------------------------------

void DropAreaGrid()
{
    delete[] g_AreaGrid;
    g_AreaGrid = nullptr;
    g_AreaGridValid = 0;
}

bool CreateAreaHeightGrid(CAreaMapHost* host)
{
    const int32_t n = g_AreaGridSize;
    if (!g_AreaGrid || n <= 0) return false;
    if (!g_TriLines || !g_RndPoints ||
        !AreaTinExtent(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, g_AreaGridExtent)) {
        std::fill_n(g_AreaGrid, static_cast<size_t>(n) * n, AREA_NO_TIN);
        return true;
    }
    std::vector<uint8_t> owners;
    try {
        owners.resize(static_cast<size_t>(g_TriLineCount) + 1);
    } catch (const std::bad_alloc&) {
        DropAreaGrid();
        return false;
    }
    if (!FillTinOwnerBytes(owners.data())) {
        DropAreaGrid();
        return false;
    }
    HostPace pace{host, "Create Mesh %4d / %4d", GetTickCount()};
    const stAreaProgress progress{&HostPace::Tick, &pace};
    if (!FillAreaHeightGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), n,
                            g_AreaGridExtent, g_AreaGrid, 0, progress)) {
        DropAreaGrid();
        Status(host, "Break");
        return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Create Mesh  %4d / %4d", static_cast<int>(g_TriLineCount),
                  static_cast<int>(g_TriLineCount));
    Status(host, text);
    return true;
}

bool ScanAreaVisibility(CAreaMapHost* host, const float* grid, uint8_t* bits)
{
    const stAreaScanParams p = CurrentScan(host ? host->m_Operation : AREA_OP_ADD_VISIBLE);
    HostPace pace{host, "Profile Scan... %4d / %4d", GetTickCount()};
    const stAreaProgress progress{&HostPace::Tick, &pace};
    const bool done = ScanAreaRays(p, grid, bits, AreaMapStride(p.size), 0, progress);
    Status(host, done ? "Complete" : "Break");
    return done;
}

bool MakeAreaMap(CAreaMapHost* host, int32_t chosenSize)
{
    if (host) host->m_Operation = AREA_OP_ADD_VISIBLE;
    const int32_t n = AreaMapSizeFor(chosenSize);
    if (n != g_AreaGridSize) DropAreaGrid();
    g_AreaGridSize = n;
    ShowWaitCursor(true);
    const auto stop = [&] {
        ShowWaitCursor(false);
        Finish(host);
        return false;
    };
    if (!g_AreaGrid || !g_AreaGridValid) {
        DropAreaGrid();
        g_AreaGrid = new (std::nothrow) float[static_cast<size_t>(n) * n];
        if (!g_AreaGrid) return stop();
        g_AreaGridValid = 1;
        if (!CreateAreaHeightGrid(host) || !g_AreaGrid) return stop();
    }
    char name[BACK_IMAGE_NAME_BYTES];
    std::snprintf(name, sizeof name, "AREAMAP%02d.TIF", static_cast<int>(g_AreaMapCounter));
    g_AreaMapCounter = g_AreaMapCounter >= MAP_COUNTER_LAST ? 1 : g_AreaMapCounter + 1;

    // The map is made whole before the slots change: without memory nothing moves.
    const int32_t stride = AreaMapStride(n);
    const SIZE_T bytes = static_cast<SIZE_T>(stride) * n;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    auto* pixels = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!pixels) {
        if (block) GlobalFree(block);
        return stop();
    }
    std::memset(pixels, 0xFF, bytes);
    stBackImage map{};
    map.width = map.height = n;
    map.stride = stride;
    map.is1Bit = 1;
    map.source = MAP_SOURCE;
    map.overlayMode = OVERLAY_MAIN;
    const double* x = g_AreaGridExtent;
    const double nw[2] = {x[AREA_EXT_EMIN], x[AREA_EXT_NMAX]}, ne[2] = {x[AREA_EXT_EMAX], x[AREA_EXT_NMAX]};
    const double sw[2] = {x[AREA_EXT_EMIN], x[AREA_EXT_NMIN]}, se[2] = {x[AREA_EXT_EMAX], x[AREA_EXT_NMIN]};
    std::memcpy(map.cornerNW, nw, sizeof nw);
    std::memcpy(map.cornerNE, ne, sizeof ne);
    std::memcpy(map.cornerSW, sw, sizeof sw);
    std::memcpy(map.cornerSE, se, sizeof se);
    map.sideTop = map.sideBottom = x[AREA_EXT_EMAX] - x[AREA_EXT_EMIN];
    map.sideLeft = map.sideRight = x[AREA_EXT_NMAX] - x[AREA_EXT_NMIN];
    PrepareImageMapping(&map);
    map.placeState = BACK_IMAGE_PLACED;
    map.colorZero = static_cast<int32_t>(g_AreaVisibleColor);
    map.colorOne = static_cast<int32_t>(g_AreaInvisibleColor);
    ScanAreaVisibility(host, g_AreaGrid, pixels);
    GlobalUnlock(block);

    MoveMainImageDown();
    g_MainImage = map;
    g_MainImageBits = block;
    std::memcpy(g_MainImagePath, name, sizeof name);
    g_BackImages[0] = map;
    g_BackImageBits[0] = block;
    std::memcpy(g_BackImageNames[0], name, sizeof name);
    const uint32_t visible = BlueLow(g_AreaVisibleColor), hidden = BlueLow(g_AreaInvisibleColor);
    std::memcpy(&g_Palette[PAL_MONO_CLEAR], &visible, 4);
    std::memcpy(&g_Palette[PAL_MONO_SET], &hidden, 4);
    g_ShowBackImage = 1;
    ShowWaitCursor(false);
    Finish(host);
    RefreshImageList();
    return true;
}

void AddAreaMapViewpoint(CAreaMapHost* host, int32_t operation)
{
    if (host) host->m_Operation = operation;
    if (g_AreaGrid && g_AreaGridValid) {
        if (uint8_t* pixels = LockMatchingMap()) {
            ScanAreaVisibility(host, g_AreaGrid, pixels);
            GlobalUnlock(g_MainImageBits);
        }
    }
    Finish(host);
}

void ClearAreaMapToHidden(CAreaMapHost* host)
{
    if (uint8_t* pixels = LockMatchingMap()) {
        std::memset(pixels, 0xFF, static_cast<size_t>(AreaMapStride(g_AreaGridSize)) * g_AreaGridSize);
        GlobalUnlock(g_MainImageBits);
    }
    Finish(host);
}

void MarkAreaMapOutside(CAreaMapHost* host)
{
    if (host) host->m_Operation = AREA_OP_MARK_OUTSIDE;
    const int32_t keepShow = g_AreaShowProcess;
    g_AreaShowProcess = 0;
    if (g_AreaGrid && g_AreaGridValid) {
        if (uint8_t* pixels = LockMatchingMap()) {
            ScanAreaVisibility(host, g_AreaGrid, pixels);
            GlobalUnlock(g_MainImageBits);
        }
    }
    g_AreaShowProcess = keepShow;
    if (host) host->m_Operation = AREA_OP_ADD_VISIBLE;
    Finish(host);
}

void DiscardMainBackgroundImage(CAreaMapHost* host)
{
    DropAreaGrid();
    g_BackImages[0] = g_MainImage;
    g_BackImageBits[0] = g_MainImageBits;
    std::memcpy(g_BackImageNames[0], g_MainImagePath, BACK_IMAGE_NAME_BYTES);
    DeleteBackImageSlot(0);
    // The file name with its extension.
    const char* slash = std::strrchr(g_MainImagePath, '\\');
    const char* slash2 = std::strrchr(g_MainImagePath, '/');
    const char* name = std::max(slash ? slash + 1 : g_MainImagePath, slash2 ? slash2 + 1 : g_MainImagePath);
    Status(host, name);
    Finish(host);
    RefreshImageList();
}

void CheckAreaDataMoved(CAreaMapHost* host)
{
    const double moved = std::fabs(g_DataCenterX - g_AreaDataCentre[0]) + std::fabs(g_DataCenterY - g_AreaDataCentre[1]);
    if (!(moved > CENTRE_MOVED)) return;
    DropAreaGrid();
    if (moved > DATA_REPLACED)
        for (stAreaObserver& o : g_AreaObservers) o.state = AREA_OBSERVER_UNSET;
    g_AreaDataCentre[0] = g_DataCenterX;
    g_AreaDataCentre[1] = g_DataCenterY;
    if (host) host->RefreshAreaControls();
}

bool AreaMapMatchesGrid(int32_t chosenSize)
{
    return g_AreaGrid && g_AreaGridValid && g_AreaGridSize == AreaMapSizeFor(chosenSize) && g_MainImageBits &&
           g_MainImage.is1Bit && g_MainImage.width == g_AreaGridSize && g_MainImage.height == g_AreaGridSize;
}
