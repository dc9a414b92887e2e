// The live map-tile layer of the plan view: the tiles the provider has ready,
// drawn as placed 256 x 256 images, its attribution, the request of the view's
// window; and the requested tile area as a grid while an image is built.

#include "BackImageDraw.h"
#include "ElevColorTable.h"
#include "RenderTarget.h"
#include "SceneLayers.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "background/BackImage.h"
#include "background/MapTiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiConst.h"

#include <cstring>

namespace {

// Paints the ready map tiles into the 2D frame and asks the tile library for those of the current
// window; separately it outlines the requested area as a grid. A tile record becomes a temporary
// placed image, which goes through the same mapping and quad drawing as a back image. Both entry
// points return at once in 3D or without the tile library. They share the global projection,
// render target and tile state.
constexpr COLORREF SHADOW = RGB(0x0F, 0x0F, 0x0F);
constexpr COLORREF LIGHT = RGB(0xC1, 0xFF, 0xC1);
constexpr const char* ATTRIBUTION = " 地理院タイル ";
constexpr const char* TILE_LIST_ADDRESS = "https://maps.gsi.go.jp/development/ichiran.html";
// Red is in the high byte here, the reverse of a COLORREF, where 0xFF0000 would be blue; the two
// kinds of colour can't be swapped.
constexpr uint32_t GRID_RED = 0xFF0000;
constexpr uint32_t REQUEST_GREEN = 0x3CC800;

// Swaps the two coordinates, so {1, 2} becomes {2, 1}. The arrays must be distinct: in place, the
// first write would destroy the value the second needs.
void PutCorner(double* to, const double* from)
{
    to[0] = from[1];
    to[1] = from[0];
}

void DrawTile(const stTileRecord& t)
{
    stBackImage rec{};
    rec.width = rec.height = TILE_SIDE;
    rec.stride = TILE_SIDE * 4;
    PutCorner(rec.cornerSW, t.sw);
    PutCorner(rec.cornerSE, t.se);
    PutCorner(rec.cornerNW, t.nw);
    PutCorner(rec.cornerNE, t.ne);
    PrepareImageMapping(&rec);
    rec.source = 1;
    rec.placeState = BACK_IMAGE_PLACED;
    rec.overlayMode = 1;
    stTextureDesc tex{};
    tex.pixels = t.pixels;
    tex.width = tex.height = TILE_SIDE;
    tex.bitsPerPixel = 32;
    tex.stride = TILE_SIDE * 4;
    DrawImageQuad2D(&g_RenderTarget, rec, tex, g_ViewProj, IMAGE_MODE_OPAQUE);
}

// Two dark passes, one a pixel to the right, then a light one a pixel higher, leave a dark edge
// right of and below the letters. The text colour stays light, so the caller restores it.
void ShadowedText(HDC dc, int x, int y, const char* text)
{
    const int n = static_cast<int>(std::strlen(text));
    SetTextColor(dc, SHADOW);
    TextOutA(dc, x + 1, y, text, n);
    TextOutA(dc, x, y, text, n);
    SetTextColor(dc, LIGHT);
    TextOutA(dc, x, y - 1, text, n);
}

void DrawAttribution()
{
    const HDC dc = g_RenderTarget.hdc;
    if (!dc) return;
    const int w = g_ViewProj.screenWidth, h = g_ViewProj.screenHeight;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    ShadowedText(dc, w - 256, h - 60, ATTRIBUTION);
    ShadowedText(dc, w - 321, h - 30, TILE_LIST_ADDRESS);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

// Point at fraction f from a to b (northing, easting).
void Along(const double* a, const double* b, double f, double* out)
{
    out[0] = a[0] + (b[0] - a[0]) * f;
    out[1] = a[1] + (b[1] - a[1]) * f;
}

void GridSegment(const double* p1, const double* p2, uint32_t color)
{
    POINT a{}, b{};
    if (ClipProjectSegment2D(&g_ViewProj, p1, p2, &a, &b) != 0) return;
    const stFrameLine line{a.x, a.y, b.x, b.y, color};
    DrawFrameLineThick(&line);
}

} // namespace

void DrawMapTiles(int mode)
{
    if (!TileLibraryLoaded() || g_ViewProj.is3D) return;
    if (mode == 0) {
        if (g_TileCalls.drawStatus) g_TileCalls.drawStatus(1);
        // Static storage is reused between frames, hence the clearing: an old ready mark or pixel
        // pointer must not pass the test below.
        static stTileRecord records[TILE_RECORDS_PER_FRAME];
        std::memset(records, 0, sizeof(records));
        const int32_t n = g_TileCalls.get(TILE_RECORDS_PER_FRAME, records);
        for (int32_t i = 0; i < n && i < TILE_RECORDS_PER_FRAME; ++i)
            if (records[i].ready1 && records[i].ready2 && records[i].pixels) DrawTile(records[i]);
        // The image drawing that follows dims the frame itself: once is enough.
        if (!(g_ShowBackImage && g_MainImage.source != 0)) DimRenderTarget(&g_RenderTarget);
        // Drawn after the dimming above, which would otherwise darken the text too.
        DrawAttribution();
    }
    double r[4];
    TileViewWindow(r);
    // Reached in every mode, so a nonzero mode requests tiles without drawing any.
    g_TileCalls.request(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, g_TileKind, r[0], r[1], r[2], r[3],
                        g_ViewProj.screenWidth, g_ViewProj.screenHeight);
}

void DrawMapTileGrid()
{
    const stTileArea& a = g_TileArea;
    if (!TileLibraryLoaded() || g_ViewProj.is3D || a.columns <= 0 || a.rows <= 0) return;
    double p[2], q[2];
    // Both edges count: 4 columns give 5 lines, at f = 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= a.columns; ++i) {
        const double f = static_cast<double>(i) / a.columns;
        Along(a.sw, a.se, f, p);
        Along(a.nw, a.ne, f, q);
        GridSegment(p, q, GRID_RED);
    }
    for (int i = 0; i <= a.rows; ++i) {
        const double f = static_cast<double>(i) / a.rows;
        Along(a.sw, a.nw, f, p);
        Along(a.se, a.ne, f, q);
        GridSegment(p, q, GRID_RED);
    }
    const double* r = g_TileRequestRect;
    // Corners run around the rectangle, so that joining neighbours draws sides, not diagonals; for
    // i = 3 the index wraps to 0 and closes it.
    const double c[4][2] = {{r[0], r[1]}, {r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}};
    for (int i = 0; i < 4; ++i) GridSegment(c[i], c[(i + 1) % 4], REQUEST_GREEN);
}
