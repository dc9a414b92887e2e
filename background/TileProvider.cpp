// Binding the map-tile provider, the tile area of a view and the background
// image built from the tiles of an area.

#include "TileProvider.h"

#include "BackImage.h"
#include "PlacementFit.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/Library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

TileEntryLookup g_TileProviderLookup = nullptr;
void* g_TileDll = nullptr;
stTileCalls g_TileCalls{};
int32_t g_TileZone = 0;
int32_t g_TileDatum = 1;
int32_t g_TileKind = 1;
int32_t g_TileImageKind = 3;
stTileArea g_TileArea{};
double g_TileRequestRect[4] = {};
stTileProgress g_TileProgress{};

namespace {

constexpr const char* NAME_STANDARD = "電子国土基本図";
constexpr const char* NAME_ORTHO = "電子国土基本図（オルソ）";

HMODULE g_TileModule = nullptr;   // the library file, when the provider is one

template <class T>
void BindEntry(T* slot, TileEntryLookup lookup, const char* name)
{
    *slot = reinterpret_cast<T>(lookup(name));
}

void ClearBinding()
{
    if (g_TileModule) FreeLibrary(g_TileModule);
    g_TileModule = nullptr;
    g_TileDll = nullptr;
    g_TileCalls = stTileCalls{};
}

// Output pixels of a size code: fixed squares, columns and rows of tiles in the
// two halves, else the view's size.
void SizeOfCode(int32_t code, int32_t screenWidth, int32_t screenHeight, int32_t* width, int32_t* height)
{
    switch (code) {
    case 101: *width = *height = 4096; return;
    case 102: *width = *height = 8192; return;
    case 103: *width = *height = 16384; return;
    default: break;
    }
    if (code > 256) {
        *width = (code >> 16) * TILE_SIDE;
        *height = (code & 0xFFFF) * TILE_SIDE;
        return;
    }
    *width = screenWidth;
    *height = screenHeight;
}

// Corner (northing, easting) of the provider into an image record's (easting, northing).
void PutCorner(double* to, const double* from)
{
    to[0] = from[1];
    to[1] = from[0];
}

} // namespace

// ---- Binding ------------------------------------------------------------------------------

bool BindTileProvider(TileEntryLookup lookup, HMODULE module)
{
    g_TileModule = module;
    stTileCalls& c = g_TileCalls;
    BindEntry(&c.stop, lookup, "StopGSILoadthread");
    BindEntry(&c.start, lookup, "StartGSILoadthread");
    BindEntry(&c.get, lookup, "GSILoadtreadTileGet");
    BindEntry(&c.request, lookup, "GSILoadtreadTileReq");
    BindEntry(&c.areaCode, lookup, "SetLoadTileCode");
    BindEntry(&c.select, lookup, "DatumSel19");
    BindEntry(&c.fill, lookup, "GetTILMOSAPrgbar");
    BindEntry(&c.info, lookup, "GSIInfoMessage");
    BindEntry(&c.drawStatus, lookup, "GSIDrawStatus");
    if (!c.stop || !c.start || !c.get || !c.request || !c.areaCode || !c.select || !c.fill || !c.info) {
        ClearBinding();
        return false;
    }
    g_TileDll = g_TileModule ? static_cast<void*>(g_TileModule) : reinterpret_cast<void*>(lookup);
    return true;
}

void UnloadTileLibrary()
{
    g_TileShown = 0;
    if (g_TileDll) {
        g_TileCalls.stop(0);
        Sleep(50);
    }
    ClearBinding();
}

// ---- Areas and the image ----------------------------------------------------------------------

double RequestTileArea(const double window[4], double centerN, double centerE, int32_t screenWidth,
                       int32_t screenHeight)
{
    double* r = g_TileRequestRect;
    std::memcpy(r, window, sizeof(g_TileRequestRect));
    g_TileCalls.areaCode(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, r[0], r[1], r[2], r[3], screenWidth, screenHeight,
                         &g_TileArea);
    const stTileArea& a = g_TileArea;
    const double cE = centerE, cN = centerN;
    const double w = std::min(a.sw[1], a.nw[1]), e = std::max(a.se[1], a.ne[1]);
    const double n = std::max(a.nw[0], a.ne[0]), s = std::min(a.sw[0], a.se[0]);
    double f = 1.0;
    const auto grow = [&f](double num, double den) {
        if (den != 0.0) f = std::max(f, num / den);
    };
    grow(cE - w, cE - r[1]);
    grow(cE - e, cE - r[3]);
    grow(cN - n, cN - r[2]);
    grow(cN - s, cN - r[0]);
    return f;
}

bool PlanTileImage(const double window[4], int32_t screenWidth, int32_t screenHeight, TileImagePlan* plan)
{
    constexpr int32_t SIZE_CODE_ASK = 100;
    if (!g_TileDll) return false;
    if (g_TileImageKind == 0) g_TileImageKind = 1;
    int32_t sizeCode = SIZE_CODE_ASK;
    if (g_TileCalls.select(&g_TileZone, &g_TileDatum, &g_TileImageKind, &sizeCode) != 1) return false;
    if (g_TileImageKind == 0) g_TileImageKind = 1;
    int32_t outW = 0, outH = 0;
    SizeOfCode(sizeCode, screenWidth, screenHeight, &outW, &outH);
    stTileArea& area = plan->area;
    area = stTileArea{};
    g_TileCalls.areaCode(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, window[0], window[1], window[2], window[3], outW,
                         outH, &area);
    if (area.columns <= 0 || area.rows <= 0) return false;
    // The provider's grid decides the size; a size beyond what a record holds is refused.
    const int64_t width = int64_t{area.columns} * TILE_SIDE, height = int64_t{area.rows} * TILE_SIDE;
    if (width > INT32_MAX / 4 || height >= INT32_MAX / width / 4) return false;
    area.width = static_cast<int32_t>(width);
    area.height = static_cast<int32_t>(height);
    return true;
}

bool TileImageReplacesPlaced()
{
    return g_MainImage.placeState != BACK_IMAGE_UNPLACED && g_MainImageBits;
}

bool FillTileImage(HWND parent, TileImagePlan* plan, stTileProgress* progress)
{
    stTileArea& area = plan->area;
    const int64_t width = area.width, height = area.height;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>((height + 1) * width * 4));
    void* pixels = block ? GlobalLock(block) : nullptr;
    area.pixels = pixels;
    if (pixels) g_TileCalls.fill(g_TileImageKind, parent, &area, progress);
    if (!pixels || area.failed) {
        if (pixels) GlobalUnlock(block);
        if (block) GlobalFree(block);
        return false;
    }
    MoveMainImageDown();
    stBackImage& r = g_MainImage;
    r = stBackImage{};
    r.width = area.width;
    r.height = area.height;
    r.stride = area.width * 4;
    PutCorner(r.cornerSW, area.sw);
    PutCorner(r.cornerSE, area.se);
    PutCorner(r.cornerNW, area.nw);
    PutCorner(r.cornerNE, area.ne);
    // Placed, with its sides, before the mapping is made: the area's corners are
    // no parallelogram (the tile grid narrows to the north in the plane zone), and
    // the image is drawn with the mapping its placement file gives it when read back.
    r.placeState = BACK_IMAGE_PLACED;
    SetSidesFromCorners(r);
    PrepareImageMapping(&r);
    r.overlayMode = 1;
    r.source = g_TileImageKind + TILE_SOURCE_BASE;
    g_MainImageBits = block;
    if (g_TileImageKind == 1) std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", NAME_STANDARD);
    else if (g_TileImageKind & 4) std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", NAME_ORTHO);
    GlobalUnlock(block);
    WorkingCopyIntoSlotZero();
    g_ShowBackImage = 1;
    return true;
}
