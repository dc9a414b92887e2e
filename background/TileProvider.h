#pragma once
// The map-tile provider behind nine entry points and the background image
// built from the tiles of an area, without windows: the commands in
// background/MapTiles choose the provider, ask the user and show the results.

#include "platform/base/WinConst.h"
#include "platform/base/Win32Types.h"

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

// Binds the entry points lookup gives (module: the library they come from, or
// null). False, with nothing bound, when one of the eight required ones is missing.
bool BindTileProvider(TileEntryLookup lookup, HMODULE module);
void UnloadTileLibrary();
inline bool TileLibraryLoaded() { return g_TileDll != nullptr; }

// Stores window (smallest northing, easting, largest northing, easting) as
// g_TileRequestRect, asks the provider for the tile area of a screenWidth x
// screenHeight view centred on (centerN, centerE) and returns the factor the
// view must zoom out by to show it all (at least 1).
double RequestTileArea(const double window[4], double centerN, double centerE, int32_t screenWidth,
                       int32_t screenHeight);

// The background image from the tiles of an area, in two steps around the
// question whether a placed main image may go (TileImageReplacesPlaced).
struct TileImagePlan {
    stTileArea area{};
};
// The provider's choice of kind and size (screenWidth x screenHeight for the
// view's size) and the tile area of window. False when the choice was not
// confirmed, the area is empty or too large for an image record.
bool PlanTileImage(const double window[4], int32_t screenWidth, int32_t screenHeight, TileImagePlan* plan);
// True when a new main image pushes a placed one down the store.
bool TileImageReplacesPlaced();
// Fills the planned area (progress goes to the provider's callback) and makes
// it the placed main background image. False, the store untouched, when memory
// or the provider fails.
bool FillTileImage(HWND parent, TileImagePlan* plan, stTileProgress* progress);
