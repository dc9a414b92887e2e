// Visible-area maps on the program's state: the grid of the document's TIN,
// the map as the main background image, the scan shown in the main view and
// the status the visible-area window shows.

#include "AreaMapOps.h"

#include "app/DataStore.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/WorkThreads.h"
#include "background/BackImage.h"
#include "background/BmpListDlg.h"
#include "platform/fs/Path.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/user/WinUser.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/TinOwners.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Builds and edits a one-bit visibility map of the ground as seen from the current viewpoint.
// Control runs from a ground check, through a height grid sampled from the TIN, to a ray scan that
// writes into the pixels of the main image. The grid, its size and its extent are globals shared
// by the operations, so a map can take another viewpoint while the grid is still there and the
// image still has its dimensions. A change of ground or data centre drops the grid, and adding a
// viewpoint then leaves the map untouched. A scan works on a copy of the pixels, so stopping it
// leaves no half-done result.
constexpr double CENTRE_MOVED = 1e-6;            // metres: the grid no longer fits
constexpr double DATA_REPLACED = 1000.0;         // metres: the viewpoints no longer fit
constexpr int32_t MAP_COUNTER_LAST = 99;
constexpr int32_t OVERLAY_MAIN = 1;
constexpr int32_t MAP_SOURCE = 3;
// The ground's change count when the height grid was sampled.
uint64_t s_GridGroundCount = 0;


// ---- Status of the operations ---------------------------------------------------------------------

// Status line every 100 ms by the layer's clock; Escape read at every check.
struct HostPace {
    // May be null; the scan then runs without status text, but Escape still stops it.
    CAreaMapHost* host;
    // A printf format with two int fields, the done and total counts, which Tick casts down from
    // 64 bits to match.
    const char* format;
    DWORD last;
    // Stays set once Escape has been seen down, so a key released between two checks still stops
    // the work.
    bool stopped = false;

    static bool Tick(void* ctx, int64_t done, int64_t total)
    {
        auto* self = static_cast<HostPace*>(ctx);
        const DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps to zero. Because last
        // starts at the creation time, quick work finishes without writing any progress text.
        if (now - self->last >= AREA_STATUS_INTERVAL_MS) {
            self->last = now;
            char text[64];
            std::snprintf(text, sizeof text, self->format, static_cast<int>(done), static_cast<int>(total));
            if (self->host) self->host->SetAreaStatus(text);
        }
        // The high bit tells that the key is down at this moment.
        if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) self->stopped = true;
        return self->stopped;
    }
};

void Status(CAreaMapHost* host, const char* text)
{
    if (host) host->SetAreaStatus(text);
}

// Shared ending of the operations, called after failures too, since a failed one may already have
// dropped the grid that the controls depend on.
void Finish(CAreaMapHost* host)
{
    if (host) host->RefreshAreaControls();
    RedrawMainViewFull();
}

void RefreshImageList()
{
    // The cast yields null for a null pointer as well as for another window type, so a list that
    // is not open is simply skipped.
    if (auto* list = dynamic_cast<CBmpListDlg*>(g_BackImageListDlg)) list->RefreshBackImageList();
}

// Gathers the settings into one value, so that the scan and its painter work from the same
// viewpoint, limits and extent.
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
    // A grid cell and a map pixel share column and row numbers, so the dimensions must agree
    // exactly before a scan may write.
    if (!g_MainImageBits || !g_MainImage.is1Bit || g_MainImage.width != g_AreaGridSize ||
        g_MainImage.height != g_AreaGridSize || g_AreaGridSize <= 0)
        return nullptr;
    // The record's dimensions alone do not prove the block is large enough, and callers write
    // stride times size bytes into it.
    if (GlobalSize(g_MainImageBits) < static_cast<SIZE_T>(ImageStride(g_AreaGridSize, 1)) * g_AreaGridSize)
        return nullptr;
    return static_cast<uint8_t*>(GlobalLock(g_MainImageBits));
}

// The scan shown in the main view (NewAreaScanPainter). The screen is told of
// the changes every AREA_STATUS_INTERVAL_MS.
class ScanPainter final : public CAreaScanView {
public:
    ScanPainter(const stAreaScanParams& p, const float* grid, double groundZ)
        : m_P(p), m_Grid(grid), m_GroundZ(groundZ),
          m_H((p.extent[AREA_EXT_EMAX] - p.extent[AREA_EXT_EMIN]) / p.size),
          m_M((p.extent[AREA_EXT_NMAX] - p.extent[AREA_EXT_NMIN]) / p.size),
          m_Seen(Half(g_AreaVisibleColor)), m_Hidden(Half(g_AreaInvisibleColor))
    {
        m_View = g_MainView ? g_MainView->GetSafeHwnd() : nullptr;
        // The view's projection in pixels from its top-left corner.
        m_Proj = g_ViewProj;
        // Works on a copy of the projection, so the main view's own g_ViewProj keeps its setup.
        SetupViewProjection(&m_Proj, VIEW_MODE_SCREEN);
        Acquire();
        if (!m_Surface) return;
        for (int y = 0; y < m_Surface->Height(); ++y) {
            uint32_t* row = m_Surface->Row(y);
            // Halving leaves each channel at 0x7F or less, so half a colour can be added later
            // without a carry into the next channel. For example 0x00FF8040 becomes 0x007F4020.
            // The cleared lowest bit marks the pixel as not yet painted.
            for (int x = 0; x < m_Surface->Width(); ++x) row[x] = (row[x] >> 1) & DARK_MASK;
        }
        // Needs the surface from Acquire, because Project also tests against its bounds. An eye
        // outside the view turns off the ray lines, while cells are still painted.
        m_EyeShown = Project(p.north, p.east, p.eyeZ, &m_Eye);
        m_Start = m_LastFlush = GetTickCount();
    }
    ~ScanPainter() override
    {
        // Takes the last ray off the picture while the device context is still held; after Release
        // the line could not be inverted back.
        ScanRayStart();
        Release();
    }
    ScanPainter(const ScanPainter&) = delete;
    ScanPainter& operator=(const ScanPainter&) = delete;

    bool Ready() const { return m_Surface != nullptr; }

    void ScanCell(int32_t col, int32_t row, float z, bool seen) override
    {
        POINT pt;
        // The half-cell offset aims at the centre of the cell, and row 0 is the southernmost row.
        if (!m_Surface || !Project(m_P.extent[AREA_EXT_NMIN] + (row + 0.5) * m_M,
                                   m_P.extent[AREA_EXT_EMIN] + (col + 0.5) * m_H, Ground(z), &pt))
            return;
        uint32_t& px = m_Surface->Row(pt.y)[pt.x];
        // Several cells can fall on one pixel, and the first one decides its colour. With the
        // darkened 0x007F4020 and a pure green 0x0000FF00, whose half is 0x00007F00, the sum is
        // 0x007FBF20 and the stored pixel 0x007FBF21.
        if (!(px & PAINTED)) px = (px + (seen ? m_Seen : m_Hidden)) | PAINTED;
    }

    void ScanRayStart() override
    {
        // Inverting the same line a second time restores the pixels. This has to happen before
        // more cells are painted, as the inversion also flips the PAINTED bit.
        if (m_RayShown) ToggleRay();
        m_RayShown = false;
    }

    void ScanRayDone(int32_t w, int64_t total, int32_t col, int32_t row) override
    {
        const float z = m_Grid[static_cast<size_t>(row) * m_P.size + col];
        m_RayShown = m_EyeShown && Project(m_P.extent[AREA_EXT_NMIN] + (row + 0.5) * m_M,
                                           m_P.extent[AREA_EXT_EMIN] + (col + 0.5) * m_H, Ground(z), &m_RayEnd);
        if (m_RayShown) ToggleRay();
        // Ray w is due w / total of the show after the start: ahead, wait a step;
        // far behind, the show goes on from here.
        const DWORD now = GetTickCount();
        // Ray 50 of 200 is due after a quarter of AREA_SHOW_MS. The product is formed in 64 bits,
        // and the lower bound of 1 avoids a division by zero.
        const auto due = static_cast<DWORD>(static_cast<int64_t>(w) * AREA_SHOW_MS / std::max<int64_t>(1, total));
        const auto elapsed = static_cast<int64_t>(now - m_Start);
        // Waits at most one step for each ray instead of the whole remainder, so Escape is still
        // checked often.
        if (elapsed < due) Sleep(AREA_SHOW_STEP_MS);
        else if (elapsed > static_cast<int64_t>(due) + AREA_SHOW_LAG_MS) m_Start = now - due;
        // If the context cannot be had again, m_Surface is null: painting stops, but the scan
        // itself goes on.
        if (now - m_LastFlush >= AREA_STATUS_INTERVAL_MS) {
            m_LastFlush = now;
            Release();   // tells the screen
            Acquire();
        }
    }

private:
    static constexpr uint32_t DARK_MASK = 0x007F7F7E;
    static constexpr uint32_t PAINTED = 1;

    // The mask removes the bit that each channel's shift pushes into the channel below.
    static uint32_t Half(COLORREF c) { return (ColorToRgb(c) >> 1) & 0x007F7F7F; }
    // A cell without TIN has no height of its own, so it is placed at the ground height given for
    // the viewpoint.
    double Ground(float z) const { return z < AREA_NO_TIN_BELOW ? m_GroundZ : z; }

    bool Project(double north, double east, double z, POINT* out) const
    {
        const double world[3] = {north, east, z};
        // Points rejected for depth have no usable pixel. Others may still lie beside the view,
        // and the bounds test keeps the callers' direct access to Row inside the surface.
        if (ProjectPoint(&m_Proj, world, out) == OUT_DEPTH) return false;
        return m_Surface && out->x >= 0 && out->y >= 0 && out->x < m_Surface->Width() && out->y < m_Surface->Height();
    }
    void Acquire()
    {
        m_Dc = m_View ? ::GetDC(m_View) : nullptr;
        m_Surface = m_Dc ? GetDCSurface(m_Dc) : nullptr;
    }
    void Release()
    {
        // Also covers a context that was obtained without a surface.
        if (m_Dc) ::ReleaseDC(m_View, m_Dc);
        m_Dc = nullptr;
        m_Surface = nullptr;
    }
    void ToggleRay()
    {
        if (!m_Dc) return;
        const int old = SetROP2(m_Dc, R2_NOT);
        MoveToEx(m_Dc, m_Eye.x, m_Eye.y, nullptr);
        LineTo(m_Dc, m_RayEnd.x, m_RayEnd.y);
        SetROP2(m_Dc, old);
    }

    stAreaScanParams m_P;
    stViewProj m_Proj;
    const float* m_Grid;
    double m_GroundZ, m_H, m_M;
    uint32_t m_Seen, m_Hidden;
    HWND m_View = nullptr;
    HDC m_Dc = nullptr;
    Surface* m_Surface = nullptr;
    POINT m_Eye{}, m_RayEnd{};
    bool m_EyeShown = false, m_RayShown = false;
    DWORD m_Start = 0, m_LastFlush = 0;
};

} // namespace

// ---- Operations on the program's state --------------------------------------------------------------

void DropAreaGrid()
{
    delete[] g_AreaGrid;
    g_AreaGrid = nullptr;
    g_AreaGridValid = 0;
}

// Fills the buffer that the caller has allocated with g_AreaGridSize squared floats. Each failure
// after the first check frees that buffer, so callers must read g_AreaGrid again instead of
// keeping an old pointer.
bool CreateAreaHeightGrid(CAreaMapHost* host)
{
    const int32_t n = g_AreaGridSize;
    if (!g_AreaGrid || n <= 0) return false;
    // Taken before sampling, so a change counted later makes CheckAreaDataMoved drop this grid.
    s_GridGroundCount = PartChangeCount(DATA_PARTS_GROUND);
    if (!g_TriLines || !g_RndPoints ||
        !AreaTinExtent(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, g_AreaGridExtent)) {
        // Having no usable TIN is not a failure: the grid is valid and marks each cell as having
        // no ground.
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
    // Tick writes at intervals and may miss the last count, so the full count is written here.
    std::snprintf(text, sizeof text, "Create Mesh  %4d / %4d", static_cast<int>(g_TriLineCount),
                  static_cast<int>(g_TriLineCount));
    Status(host, text);
    return true;
}

std::unique_ptr<CAreaScanView> NewAreaScanPainter(const stAreaScanParams& p, const float* grid, double groundZ)
{
    const bool spread = p.extent[AREA_EXT_EMAX] - p.extent[AREA_EXT_EMIN] >= AREA_MIN_EAST_RANGE &&
                        p.extent[AREA_EXT_NMAX] - p.extent[AREA_EXT_NMIN] >= AREA_MIN_NORTH_RANGE;
    // Checked before construction, because the painter divides the extent by the size to get its
    // cell dimensions.
    if (!grid || p.size <= 0 || !spread) return nullptr;
    auto painter = std::make_unique<ScanPainter>(p, grid, groundZ);
    if (!painter->Ready()) return nullptr;
    return painter;
}

bool ScanAreaVisibility(CAreaMapHost* host, const float* grid, uint8_t* bits)
{
    const stAreaScanParams p = CurrentScan(host ? host->m_Operation : AREA_OP_ADD_VISIBLE);
    // The rays go into a copy of the map, which replaces the map only when
    // every ray is done: a scan ended by Escape leaves the map as it was.
    const int32_t stride = ImageStride(p.size, 1);
    std::vector<uint8_t> scanned;
    try {
        scanned.assign(bits, bits + static_cast<size_t>(stride) * static_cast<size_t>(std::max(p.size, 0)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    HostPace pace{host, "Profile Scan... %4d / %4d", GetTickCount()};
    const stAreaProgress progress{&HostPace::Tick, &pace};
    std::unique_ptr<CAreaScanView> painter;
    // The painter stays null for a hidden scan or when there is no view to paint on; the rays are
    // then computed without display.
    if (g_AreaShowProcess && p.operation != AREA_OP_MARK_OUTSIDE)
        painter = NewAreaScanPainter(p, grid, g_AreaObservers[AREA_OBSERVER_CURRENT].groundZ);
    const bool done = ScanAreaRays(p, grid, scanned.data(), stride, 0, progress, painter.get());
    // Destroyed before the status is written and the caller redraws, so the ray line is erased and
    // the view's context is given back first.
    painter.reset();
    if (done) std::copy(scanned.begin(), scanned.end(), bits);
    Status(host, done ? "Complete" : "Break");
    return done;
}

// Reuses a valid grid of the same size and samples a new one otherwise. The image slots change
// only after the scan has succeeded, so each earlier exit leaves the present main image in place.
bool MakeAreaMap(CAreaMapHost* host, int32_t chosenSize)
{
    if (host) host->m_Operation = AREA_OP_ADD_VISIBLE;
    // No host is passed, because Finish refreshes the controls on each way out.
    CheckAreaDataMoved(nullptr);
    const int32_t n = AreaMapSizeFor(chosenSize);
    // The buffer holds size times size floats, so it must go before the size changes.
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
        // Set before sampling; CreateAreaHeightGrid resets it through DropAreaGrid when it fails.
        g_AreaGridValid = 1;
        if (!CreateAreaHeightGrid(host) || !g_AreaGrid) return stop();
    }
    char name[BACK_IMAGE_NAME_BYTES];
    std::snprintf(name, sizeof name, "AREAMAP%02d.TIF", static_cast<int>(g_AreaMapCounter));

    // The map is made whole before the slots change: without memory nothing moves.
    const int32_t stride = ImageStride(n, 1);
    const SIZE_T bytes = static_cast<SIZE_T>(stride) * n;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    auto* pixels = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!pixels) {
        if (block) GlobalFree(block);
        return stop();
    }
    // All bits set means hidden everywhere, matching colorOne below; the scan then adds the
    // visible cells.
    std::memset(pixels, 0xFF, bytes);
    stBackImage map{};
    map.width = map.height = n;
    map.stride = stride;
    map.is1Bit = 1;
    map.source = MAP_SOURCE;
    map.overlayMode = OVERLAY_MAIN;
    const double* x = g_AreaGridExtent;
    // Corners are (easting, northing). An extent of 100 to 300 east and 50 to 150 north gives NW
    // (100, 150) and SE (300, 50), with top and bottom sides of 200 and left and right sides of
    // 100.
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
    const bool scanned = ScanAreaVisibility(host, g_AreaGrid, pixels);
    GlobalUnlock(block);
    // A scan ended by Escape makes no map: the images and the next name stay.
    if (!scanned) {
        GlobalFree(block);
        return stop();
    }
    // The name was formed from the old value, so a failed map uses up no number. After 98 comes
    // 99, and after 99 comes 1.
    g_AreaMapCounter = g_AreaMapCounter >= MAP_COUNTER_LAST ? 1 : g_AreaMapCounter + 1;

    // Must come before the assignments below: it saves the old working copy into the slots, which
    // the new record and handle would otherwise overwrite.
    MoveMainImageDown();
    g_MainImage = map;
    g_MainImageBits = block;
    std::memcpy(g_MainImagePath, name, sizeof name);
    // Slot 0 was emptied by the move and has to mirror the new main image again.
    WorkingCopyIntoSlotZero();
    const uint32_t visible = ColorToRgb(g_AreaVisibleColor), hidden = ColorToRgb(g_AreaInvisibleColor);
    std::memcpy(&g_Palette[PAL_MONO_CLEAR], &visible, 4);
    std::memcpy(&g_Palette[PAL_MONO_SET], &hidden, 4);
    g_ShowBackImage = 1;
    ShowWaitCursor(false);
    Finish(host);
    RefreshImageList();
    return true;
}

// Combines the current viewpoint with the existing map. Without a valid grid and a matching image
// the scan is skipped and only the controls and the view are refreshed.
void AddAreaMapViewpoint(CAreaMapHost* host, int32_t operation)
{
    if (host) host->m_Operation = operation;
    CheckAreaDataMoved(nullptr);
    if (g_AreaGrid && g_AreaGridValid) {
        if (uint8_t* pixels = LockMatchingMap()) {
            ScanAreaVisibility(host, g_AreaGrid, pixels);
            GlobalUnlock(g_MainImageBits);
        }
    }
    Finish(host);
}

// Needs no height grid: the size outlives DropAreaGrid, so a matching map can still be cleared
// after the ground has changed.
void ClearAreaMapToHidden(CAreaMapHost* host)
{
    if (uint8_t* pixels = LockMatchingMap()) {
        std::memset(pixels, 0xFF, static_cast<size_t>(ImageStride(g_AreaGridSize, 1)) * g_AreaGridSize);
        GlobalUnlock(g_MainImageBits);
    }
    Finish(host);
}

// Runs one scan with a temporary operation and with the show turned off. Afterwards the show
// setting is restored and the host is left on AREA_OP_ADD_VISIBLE, whatever it held before.
void MarkAreaMapOutside(CAreaMapHost* host)
{
    if (host) host->m_Operation = AREA_OP_MARK_OUTSIDE;
    const int32_t keepShow = g_AreaShowProcess;
    g_AreaShowProcess = 0;
    CheckAreaDataMoved(nullptr);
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
    // Refreshes the mirror first, so that the deletion frees the block now in use and clears
    // g_MainImageBits with it.
    WorkingCopyIntoSlotZero();
    DeleteBackImageSlot(0);
    // The file name with its extension.
    const char* name = g_MainImagePath + PathNameOffset(g_MainImagePath);
    Status(host, name);
    Finish(host);
    RefreshImageList();
}

void CheckAreaDataMoved(CAreaMapHost* host)
{
    // Adds the two axis distances: 600 east and 500 north count as 1100 and unset the viewpoints,
    // although the straight distance is about 781.
    const double moved = std::fabs(g_DataCenterX - g_AreaDataCentre[0]) + std::fabs(g_DataCenterY - g_AreaDataCentre[1]);
    // Points, outline or TIN changed since the grid was sampled (an edit, its
    // undo): the grid, and a map made from it, belong to the ground before.
    if (g_AreaGrid && PartChangeCount(DATA_PARTS_GROUND) != s_GridGroundCount) {
        DropAreaGrid();
        if (host) host->RefreshAreaControls();
    }
    // Returns without storing the new centre, so tiny shifts add up against the old one until they
    // pass the limit.
    if (!(moved > CENTRE_MOVED)) return;
    DropAreaGrid();
    if (moved > DATA_REPLACED)
        for (stAreaObserver& o : g_AreaObservers) o.state = AREA_OBSERVER_UNSET;
    g_AreaDataCentre[0] = g_DataCenterX;
    g_AreaDataCentre[1] = g_DataCenterY;
    if (host) host->RefreshAreaControls();
}

// Tests without locking or changing anything. It does not compare change counts, so it relies on
// CheckAreaDataMoved having dropped an outdated grid.
bool AreaMapMatchesGrid(int32_t chosenSize)
{
    return g_AreaGrid && g_AreaGridValid && g_AreaGridSize == AreaMapSizeFor(chosenSize) && g_MainImageBits &&
           g_MainImage.is1Bit && g_MainImage.width == g_AreaGridSize && g_MainImage.height == g_AreaGridSize;
}
