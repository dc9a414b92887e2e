#pragma once
// The built-in tile provider: XYZ tiles of a local folder,
// <folder>/<kind>/<z>/<x>/<y>.png (or .jpg), in the Web Mercator grid, with an
// attribution text "attribution.txt" beside the kind folders. Tile corners go
// to the plane rectangular zone through the zone's projection. The live layer
// loads on a worker thread of its own; images are filled on the calling thread
// with the decoding spread over the cores.

#include "TileProvider.h"

#include <cstdint>
#include <string>

// The entry point of this provider with that name, or null.
void* LocalTileEntry(const char* name);

// The tile folder (CP932), kept in the user's settings. False when the
// settings refuse to keep it (the folder before stays).
std::string LocalTileFolder();
bool SetLocalTileFolder(const std::string& folder);

// How many level folders have been looked for so far (for the tests: the
// folder's levels are read once until the folder or the layer changes).
int32_t LocalTileLevelProbes();

// Tile grid arithmetic, shared with the tests: the level whose pixels come
// nearest to metresPerPixel at that latitude (0..18), and the tile column and
// row of a latitude and longitude (degrees) at a level.
int32_t TileLevelFor(double metresPerPixel, double latitude);
void TileOfGeo(int32_t level, double latitude, double longitude, double* column, double* row);
void GeoOfTile(int32_t level, double column, double row, double* latitude, double* longitude);

// Kinds of this provider and their folder names.
constexpr int32_t LOCAL_TILE_KINDS = 4;
const char* LocalTileKindFolder(int32_t kind);

// The selection window (dialog 7046).
constexpr UINT IDD_LOCAL_TILES = 7046;
constexpr int IDC_TILE_FOLDER = 1001;
constexpr int IDC_TILE_ZONE = 1002;
constexpr int IDC_TILE_DATUM = 1003;
constexpr int IDC_TILE_KIND = 1004;
constexpr int IDC_TILE_SIZE = 1005;
