#pragma once
// Map tiles under the data, the window side: choosing and binding the tile
// provider, the live tile layer, the tile area of the view and the background
// image built from its tiles, with the questions and messages they bring.
//
// The provider is a library "TILMOSA" in the program folder when one lies
// there (its entry points are checked), else the built-in provider that reads
// XYZ tiles from a local folder (background/LocalTiles). Tests bind their own
// through g_TileProviderLookup. The provider and the image from tiles without
// windows are in background/TileProvider.

#include "TileProvider.h"
#include "platform/base/Win32Types.h"

// Binds the provider (g_TileShown cleared, a bound one unbound first); a
// provider without one of the eight required entry points is refused with a
// message. True when bound.
bool LoadTileLibrary();

// The plan view window of g_ViewProj: smallest northing, easting, largest northing, easting.
void TileViewWindow(double window[4]);
// Stores the view window as g_TileRequestRect, asks for the tile area and
// returns the factor the view must zoom out by to show it all (at least 1).
double RequestMapTileArea();
// The main background image from the tiles of rect (the view window when null);
// the user is asked before a placed main image goes down the store.
bool MakeBackgroundFromTiles(HWND parent, const double* rect);

// The frame's commands: the layer on and off, choosing again, the tiles of the
// view as the main background image.
class CWnd;
void ToggleMapTileLayer(CWnd* frame, HWND statusBar);
void ResetMapTileLayer(CWnd* frame, HWND statusBar);
void ConvertMapTilesToImage(HWND statusBar);
