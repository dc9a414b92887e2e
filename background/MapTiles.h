#pragma once
// Map tiles under the data: the tile provider behind nine entry points, the
// live tile layer, the requested tile area and the background image built from
// the tiles of an area.
//
// The provider is a library "TILMOSA" in the program folder when one lies
// there (its entry points are checked), else the built-in provider that reads
// XYZ tiles from a local folder (background/LocalTiles). Tests bind their own
// through g_TileProviderLookup.

#include "platform/base/Win32Types.h"
#include "platform/user/WinUser.h"

#include <cstdint>

// One delivered tile: 256 x 256 pixels of blue, green, red, 0, bottom row first.
struct stTileRecord {
    uint8_t providerData[48];
    int32_t ready1, ready2;       // both non-zero: the tile is drawn
    double sw[2], se[2], nw[2], ne[2];   // corners: northing, easting
    const uint8_t* pixels;        // 1024 bytes a row
};
static_assert(sizeof(stTileRecord) == 128);

// A tile-aligned area, exchanged with the provider.
struct stTileArea {
    void* pixels;                 // the block the provider fills (program)
    int32_t width, height;        // pixels: columns x 256, rows x 256 (program)
    int32_t columns, rows;        // provider
    uint8_t providerData[20];
    int32_t failed;               // provider: non-zero when filling failed or was cancelled
    uint8_t providerData2[32];
    double sw[2], se[2], nw[2], ne[2];   // provider: corners, northing then easting
};
static_assert(sizeof(stTileArea) == 144);

struct stTileProgress;
using TileProgressProc = void (*)(stTileProgress* progress);
struct stTileProgress {
    TileProgressProc callback;
    int32_t position;
    int32_t one;                  // 1
    char text[256];
};
static_assert(sizeof(stTileProgress) == 272);

// The entry points, as a provider exports them.
using PFN_StopGSILoadthread = void (*)(int32_t);
using PFN_StartGSILoadthread = void (*)(HWND frame, HWND statusBar);
using PFN_GSILoadtreadTileGet = int32_t (*)(int32_t count, stTileRecord* records);
using PFN_GSILoadtreadTileReq = void (*)(int32_t zone, int32_t datum, int32_t level, int32_t kind, double minN,
                                         double minE, double maxN, double maxE, int32_t width, int32_t height);
using PFN_SetLoadTileCode = void (*)(int32_t zone, int32_t datum, int32_t level, double minN, double minE,
                                     double maxN, double maxE, int32_t width, int32_t height, stTileArea* area);
using PFN_DatumSel19 = int32_t (*)(int32_t* zone, int32_t* datum, int32_t* kind, int32_t* sizeCode);
using PFN_GetTILMOSAPrgbar = void (*)(int32_t kind, HWND parent, stTileArea* area, stTileProgress* progress);
using PFN_GSIInfoMessage = void (*)();
using PFN_GSIDrawStatus = void (*)(int32_t drawing);

struct stTileCalls {
    PFN_StopGSILoadthread stop;
    PFN_StartGSILoadthread start;
    PFN_GSILoadtreadTileGet get;
    PFN_GSILoadtreadTileReq request;
    PFN_SetLoadTileCode areaCode;
    PFN_DatumSel19 select;
    PFN_GetTILMOSAPrgbar fill;
    PFN_GSIInfoMessage info;
    PFN_GSIDrawStatus drawStatus;   // may be missing
};

constexpr int32_t TILE_RECORDS_PER_FRAME = 84;
constexpr int32_t TILE_LEVEL_MAX = 18;
constexpr int32_t TILE_SIDE = 256;
constexpr int32_t TILE_SOURCE_BASE = 16;     // source of an image from tiles: 16 + kind

// The provider's worker posts this to the frame when tiles became ready.
constexpr UINT WM_MAP_TILES_READY = WM_APP + 0x46;

// Where a provider's entry points come from: null for a missing one.
using TileEntryLookup = void* (*)(const char* name);
// Null: the library in the program folder, else the built-in provider.
extern TileEntryLookup g_TileProviderLookup;

extern void* g_TileDll;            // non-null while a provider is bound
extern stTileCalls g_TileCalls;    // all null when none is bound
extern int32_t g_TileZone;
extern int32_t g_TileDatum;
extern int32_t g_TileKind;
extern int32_t g_TileImageKind;
extern stTileArea g_TileArea;
extern double g_TileRequestRect[4];   // smallest northing, easting, largest northing, easting
extern stTileProgress g_TileProgress;

// Binds the provider (g_TileShown cleared, a bound one unbound first); a
// provider without one of the eight required entry points is refused with a
// message. True when bound.
bool LoadTileLibrary();
void UnloadTileLibrary();
inline bool TileLibraryLoaded() { return g_TileDll != nullptr; }

// The plan view window of g_ViewProj: smallest northing, easting, largest northing, easting.
void TileViewWindow(double window[4]);
// Stores the view window as g_TileRequestRect, asks for the tile area and
// returns the factor the view must zoom out by to show it all (at least 1).
double RequestMapTileArea();
// The main background image from the tiles of rect (the view window when null).
bool MakeBackgroundFromTiles(HWND parent, const double* rect);

// The frame's commands: the layer on and off, choosing again, the tiles of the
// view as the main background image.
class CWnd;
void ToggleMapTileLayer(CWnd* frame, HWND statusBar);
void ResetMapTileLayer(CWnd* frame, HWND statusBar);
void ConvertMapTilesToImage(HWND statusBar);
