// Binding the tile provider, the tile area of the view, the background image
// built from tiles and the frame's three tile commands.

#include "MapTiles.h"

#include "BackImage.h"
#include "BmpListDlg.h"
#include "ImageCommands.h"
#include "LocalTiles.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/Library.h"
#include "render/SceneLayers.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "app/TerravaView.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"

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

constexpr UINT ID_VIEW_3D = 2227;
constexpr int32_t SIZE_CODE_ASK = 100;
constexpr int32_t PROGRESS_BAR_PERCENT = 64;
constexpr double CONVERT_MARGIN = 1.2;
constexpr const char* NOT_FOUND = "TILMOSA.dllが見つかりません";
constexpr const char* WRONG_VERSION = "TILMOSA.dllのバージョンが正しくありません";
constexpr const char* PLAN_ONLY = "地理院タイルは平面表示時のみ利用できます。\n平面表示にしますか ?";
constexpr const char* SAVE_QUESTION = "背景画像をファイルに保存しますか？";
constexpr const char* NAME_STANDARD = "電子国土基本図";
constexpr const char* NAME_ORTHO = "電子国土基本図（オルソ）";

HMODULE g_TileModule = nullptr;   // the library file, when the provider is one

void* LibraryEntry(const char* name)
{
    return g_TileModule ? reinterpret_cast<void*>(GetProcAddress(g_TileModule, name)) : nullptr;
}

template <class T>
void Bind(T* slot, TileEntryLookup lookup, const char* name)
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

void ProgressCallback(stTileProgress* progress)
{
    CProgressBar* bar = g_ActiveProgressBar;
    if (!bar || !progress) return;
    progress->text[sizeof(progress->text) - 1] = '\0';
    bar->m_strMessage = progress->text;
    bar->Resize();
    bar->SetPos(static_cast<uint64_t>(std::max(progress->position, 0)));
}

// The library's selection dialog for the live layer: true when confirmed with a zone.
bool ChooseZoneAndKind()
{
    g_TileZone = g_PlaneZone;
    if (g_TileKind == 0) g_TileKind = 1;
    const int32_t r = g_TileCalls.select(&g_TileZone, &g_TileDatum, &g_TileKind, nullptr);
    if (g_TileKind == 0) g_TileKind = 1;
    return r == 1 && g_TileZone != 0;
}

void OfferPlanView(CWnd* frame)
{
    if (g_View3D && AfxMessageBox(PLAN_ONLY, MB_YESNO | MB_ICONQUESTION) == IDYES && frame)
        frame->SendMessage(WM_COMMAND, ID_VIEW_3D, 0);
}

void StartLayer(CWnd* frame, HWND statusBar)
{
    g_TileShown = 1;
    g_PlaneZone = g_TileZone;
    g_TileCalls.start(SafeHwnd(frame), statusBar);
    DrawMapTiles(1);
}

// Output pixels of a size code: fixed squares, columns and rows of tiles in the
// two halves, else the view's size.
void SizeOfCode(int32_t code, int32_t* width, int32_t* height)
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
    *width = g_ViewProj.screenWidth;
    *height = g_ViewProj.screenHeight;
}

// Corner (northing, easting) of the provider into an image record's (easting, northing).
void PutCorner(double* to, const double* from)
{
    to[0] = from[1];
    to[1] = from[0];
}

} // namespace

// ---- Binding ------------------------------------------------------------------------------

bool LoadTileLibrary()
{
    g_TileShown = 0;
    UnloadTileLibrary();
    TileEntryLookup lookup = g_TileProviderLookup;
    if (!lookup) {
        g_TileModule = LoadLibrary("TILMOSA");
        if (!g_TileModule) g_TileModule = LoadLibrary("TILMOSA_d");
        lookup = g_TileModule ? LibraryEntry : LocalTileEntry;
    }
    stTileCalls& c = g_TileCalls;
    Bind(&c.stop, lookup, "StopGSILoadthread");
    Bind(&c.start, lookup, "StartGSILoadthread");
    Bind(&c.get, lookup, "GSILoadtreadTileGet");
    Bind(&c.request, lookup, "GSILoadtreadTileReq");
    Bind(&c.areaCode, lookup, "SetLoadTileCode");
    Bind(&c.select, lookup, "DatumSel19");
    Bind(&c.fill, lookup, "GetTILMOSAPrgbar");
    Bind(&c.info, lookup, "GSIInfoMessage");
    Bind(&c.drawStatus, lookup, "GSIDrawStatus");
    if (!c.stop || !c.start || !c.get || !c.request || !c.areaCode || !c.select || !c.fill || !c.info) {
        ClearBinding();
        AfxMessageBox(WRONG_VERSION, MB_OK);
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

void TileViewWindow(double window[4])
{
    const stViewProj& p = g_ViewProj;
    const double s = p.scale > 0 ? p.scale : 1.0;
    window[0] = p.centerX - (p.screenHeight - p.screenCenterY) / s;
    window[1] = p.centerY - p.screenCenterX / s;
    window[2] = p.centerX + p.screenCenterY / s;
    window[3] = p.centerY + (p.screenWidth - p.screenCenterX) / s;
}

double RequestMapTileArea()
{
    double* r = g_TileRequestRect;
    TileViewWindow(r);
    g_TileCalls.areaCode(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, r[0], r[1], r[2], r[3], g_ViewProj.screenWidth,
                         g_ViewProj.screenHeight, &g_TileArea);
    const stTileArea& a = g_TileArea;
    const double cE = g_ViewProj.centerY, cN = g_ViewProj.centerX;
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

bool MakeBackgroundFromTiles(HWND parent, const double* rect)
{
    g_TileProgress = stTileProgress{};
    g_TileProgress.callback = ProgressCallback;
    g_TileProgress.one = 1;
    if (!g_TileDll) return false;
    if (g_TileImageKind == 0) g_TileImageKind = 1;
    int32_t sizeCode = SIZE_CODE_ASK;
    if (g_TileCalls.select(&g_TileZone, &g_TileDatum, &g_TileImageKind, &sizeCode) != 1) return false;
    if (g_TileImageKind == 0) g_TileImageKind = 1;
    int32_t outW = 0, outH = 0;
    SizeOfCode(sizeCode, &outW, &outH);
    double window[4];
    if (rect) std::memcpy(window, rect, sizeof(window));
    else TileViewWindow(window);
    stTileArea area{};
    g_TileCalls.areaCode(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, window[0], window[1], window[2], window[3], outW,
                         outH, &area);
    if (area.columns <= 0 || area.rows <= 0) return false;
    // The provider's grid decides the size; a size beyond what a record holds is refused.
    const int64_t width = int64_t{area.columns} * TILE_SIDE, height = int64_t{area.rows} * TILE_SIDE;
    if (width > INT32_MAX / 4 || height >= INT32_MAX / width / 4) return false;
    if (g_MainImage.placeState != BACK_IMAGE_UNPLACED && g_MainImageBits && !ConfirmDropLastSlot()) return false;

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>((height + 1) * width * 4));
    void* pixels = block ? GlobalLock(block) : nullptr;
    area.pixels = pixels;
    area.width = static_cast<int32_t>(width);
    area.height = static_cast<int32_t>(height);
    if (g_ActiveProgressBar) {
        g_ActiveProgressBar->m_nSize = PROGRESS_BAR_PERCENT;
        g_ActiveProgressBar->Resize();
        g_ActiveProgressBar->SetRange(0, area.columns * area.rows, 1);
        g_ActiveProgressBar->SetPos(0);
    }
    if (pixels) g_TileCalls.fill(g_TileImageKind, parent, &area, &g_TileProgress);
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
    PrepareImageMapping(&r);
    r.placeState = BACK_IMAGE_PLACED;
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

// ---- Commands -----------------------------------------------------------------------------------

void ToggleMapTileLayer(CWnd* frame, HWND statusBar)
{
    if (g_TileShown) {
        g_TileShown = 0;
        if (g_TileDll) {
            g_TileCalls.stop(0);
            RedrawMainViewFull();
        }
        return;
    }
    if (!g_TileDll && !LoadTileLibrary()) {
        if (!g_TileDll) AfxMessageBox(NOT_FOUND, MB_OK);
        return;
    }
    if (!ChooseZoneAndKind()) return;
    OfferPlanView(frame);
    StartLayer(frame, statusBar);
    RedrawMainViewFull();
}

void ResetMapTileLayer(CWnd* frame, HWND statusBar)
{
    if (!g_TileDll || !ChooseZoneAndKind()) return;
    OfferPlanView(frame);
    g_TileCalls.stop(0);
    StartLayer(frame, statusBar);
    RedrawMainViewFull();
}

void ConvertMapTilesToImage(HWND statusBar)
{
    if (!g_TileDll) return;
    bool made = false;
    {
        CProgressBar bar("", 0, 0);
        AfxGetApp()->BeginWaitCursor();
        g_TileGridShown = 1;
        g_TileArea = stTileArea{};
        double s = RequestMapTileArea();
        if (g_TileShown) {
            s *= CONVERT_MARGIN;
            g_ViewScale /= s;
            RedrawMainViewFull();
            Sleep(100);
            const double* r = g_TileRequestRect;
            g_TileCalls.request(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, g_TileKind, r[0], r[1], r[2], r[3],
                                g_ViewProj.screenWidth, g_ViewProj.screenHeight);
        } else {
            s = 1.0;
        }
        made = MakeBackgroundFromTiles(statusBar, g_TileRequestRect);
        g_TileGridShown = 0;
        g_ViewScale *= s;
        AfxGetApp()->EndWaitCursor();
        bar.DestroyWindow();
    }
    RedrawMainViewFull();
    if (made && AfxMessageBox(SAVE_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES) SaveMainBackgroundImage(".BMP");
}
