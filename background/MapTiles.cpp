// Choosing the tile provider, the tile area of the view, the background image
// built from tiles with its question, and the frame's three tile commands.

#include "MapTiles.h"

#include "BackImage.h"
#include "BmpListDlg.h"
#include "ImageCommands.h"
#include "LocalTiles.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/Clock.h"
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

namespace {

constexpr UINT ID_VIEW_3D = 2227;
// Copied to the bar's m_nSize before Resize in MakeBackgroundFromTiles.
constexpr int32_t PROGRESS_BAR_PERCENT = 64;
// Extra zoom-out on top of the factor from RequestMapTileArea: a factor of 1.5 becomes 1.8, so a
// view scale of 900 drops to 500 during the conversion.
constexpr double CONVERT_MARGIN = 1.2;
constexpr const char* NOT_FOUND = "TILMOSA.dllが見つかりません";
constexpr const char* WRONG_VERSION = "TILMOSA.dllのバージョンが正しくありません";
constexpr const char* PLAN_ONLY = "地理院タイルは平面表示時のみ利用できます。\n平面表示にしますか ?";
constexpr const char* SAVE_QUESTION = "背景画像をファイルに保存しますか？";

// A lookup receives only an entry name, so LibraryEntry finds its module here. LoadTileLibrary
// sets it before binding; it stays null for the built-in provider and for an injected lookup.
HMODULE g_OpenedModule = nullptr;   // the library being bound, when the provider is one

void* LibraryEntry(const char* name)
{
    return g_OpenedModule ? reinterpret_cast<void*>(GetProcAddress(g_OpenedModule, name)) : nullptr;
}

// Reads g_ActiveProgressBar afresh on each call, so a fill started without a bar simply reports
// nothing.
void ProgressCallback(stTileProgress* progress)
{
    CProgressBar* bar = g_ActiveProgressBar;
    if (!bar || !progress) return;
    // The text is a fixed array assigned as a C string; the forced terminator stops the copy at
    // its end.
    progress->text[sizeof(progress->text) - 1] = '\0';
    bar->m_strMessage = progress->text;
    bar->Resize();
    // Clamped before the cast, since -1 would become a huge unsigned position.
    bar->SetPos(static_cast<uint64_t>(std::max(progress->position, 0)));
}

// The library's selection dialog for the live layer: true when confirmed with a zone.
bool ChooseZoneAndKind()
{
    // The dialog starts from the plane zone. The chosen zone reaches g_PlaneZone only in
    // StartLayer, so cancelling leaves the plane zone as it was.
    g_TileZone = g_PlaneZone;
    if (g_TileKind == 0) g_TileKind = 1;
    const int32_t r = g_TileCalls.select(&g_TileZone, &g_TileDatum, &g_TileKind, nullptr);
    if (g_TileKind == 0) g_TileKind = 1;
    // A confirmed dialog with zone 0 counts as a cancel.
    return r == 1 && g_TileZone != 0;
}

void OfferPlanView(CWnd* frame)
{
    // Answering no does not stop the callers; they start the layer either way. SendMessage returns
    // only after the command is handled, so the view has switched before the layer starts.
    if (g_View3D && AfxMessageBox(PLAN_ONLY, MB_YESNO | MB_ICONQUESTION) == IDYES && frame)
        frame->SendMessage(WM_COMMAND, ID_VIEW_3D, 0);
}

// Needs a bound provider and the zone and kind left by ChooseZoneAndKind.
void StartLayer(CWnd* frame, HWND statusBar)
{
    g_TileShown = 1;
    g_PlaneZone = g_TileZone;
    g_TileCalls.start(SafeHwnd(frame), statusBar);
    DrawMapTiles(1);
}

} // namespace

// ---- Binding ------------------------------------------------------------------------------

bool LoadTileLibrary()
{
    g_TileShown = 0;
    UnloadTileLibrary();
    // An injected lookup wins, and then no library is loaded at all.
    TileEntryLookup lookup = g_TileProviderLookup;
    g_OpenedModule = nullptr;
    if (!lookup) {
        g_OpenedModule = LoadLibrary("TILMOSA");
        if (!g_OpenedModule) g_OpenedModule = LoadLibrary("TILMOSA_d");
        lookup = g_OpenedModule ? LibraryEntry : LocalTileEntry;
    }
    if (!BindTileProvider(lookup, g_OpenedModule)) {
        AfxMessageBox(WRONG_VERSION, MB_OK);
        return false;
    }
    return true;
}

// ---- Areas and the image ----------------------------------------------------------------------

void TileViewWindow(double window[4])
{
    const stViewProj& p = g_ViewProj;
    // A scale of zero or less would divide by zero or flip the window, so 1 stands in.
    const double s = p.scale > 0 ? p.scale : 1.0;
    // X runs north and Y east, so screen height goes with X. With centerX 1000, scale 2, height
    // 600 and screenCenterY 300, the northings run from 850 to 1150.
    window[0] = p.centerX - (p.screenHeight - p.screenCenterY) / s;
    window[1] = p.centerY - p.screenCenterX / s;
    window[2] = p.centerX + p.screenCenterY / s;
    window[3] = p.centerY + (p.screenWidth - p.screenCenterX) / s;
}

double RequestMapTileArea()
{
    double window[4];
    TileViewWindow(window);
    return RequestTileArea(window, g_ViewProj.centerX, g_ViewProj.centerY, g_ViewProj.screenWidth,
                           g_ViewProj.screenHeight);
}

bool MakeBackgroundFromTiles(HWND parent, const double* rect)
{
    g_TileProgress = stTileProgress{};
    g_TileProgress.callback = ProgressCallback;
    g_TileProgress.one = 1;
    double window[4];
    if (rect) std::memcpy(window, rect, sizeof(window));
    else TileViewWindow(window);
    TileImagePlan plan;
    // Planned before the question, so the user is not asked about an image that cannot be planned;
    // a refusal then returns before any filling.
    if (!PlanTileImage(window, g_ViewProj.screenWidth, g_ViewProj.screenHeight, &plan)) return false;
    if (TileImageReplacesPlaced() && !ConfirmDropLastSlot()) return false;
    if (g_ActiveProgressBar) {
        g_ActiveProgressBar->m_nSize = PROGRESS_BAR_PERCENT;
        g_ActiveProgressBar->Resize();
        // One step per tile: 6 columns by 4 rows give a range of 24.
        g_ActiveProgressBar->SetRange(0, plan.area.columns * plan.area.rows, 1);
        g_ActiveProgressBar->SetPos(0);
    }
    return FillTileImage(parent, &plan, &g_TileProgress);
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
    // Binding is tried only while g_TileDll is unset; a provider bound earlier is used again.
    if (!g_TileDll && !LoadTileLibrary()) {
        if (!g_TileDll) AfxMessageBox(NOT_FOUND, MB_OK);
        return;
    }
    // g_TileShown is set only in StartLayer, so cancelling here leaves the layer off.
    if (!ChooseZoneAndKind()) return;
    OfferPlanView(frame);
    StartLayer(frame, statusBar);
    RedrawMainViewFull();
}

void ResetMapTileLayer(CWnd* frame, HWND statusBar)
{
    // The choice comes before the stop, so a cancelled dialog leaves the running layer going.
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
        // The bar lives only in this block and is gone before the final redraw and the save
        // question.
        CProgressBar bar("", 0, 0);
        AfxGetApp()->BeginWaitCursor();
        g_TileGridShown = 1;
        g_TileArea = stTileArea{};
        double s = RequestMapTileArea();
        if (g_TileShown) {
            s *= CONVERT_MARGIN;
            // The live layer is shown zoomed out while its tiles are requested; multiplying by the
            // same s below restores the scale.
            g_ViewScale /= s;
            RedrawMainViewFull();
            Sleep(100);
            const double* r = g_TileRequestRect;
            g_TileCalls.request(g_TileZone, g_TileDatum, TILE_LEVEL_MAX, g_TileKind, r[0], r[1], r[2], r[3],
                                g_ViewProj.screenWidth, g_ViewProj.screenHeight);
        } else {
            // Without the live layer the scale was not touched, so the restoring multiplication
            // must change nothing.
            s = 1.0;
        }
        // The stored rectangle is passed explicitly, because null would take the window from
        // g_ViewProj, which the zoom-out may have widened.
        made = MakeBackgroundFromTiles(statusBar, g_TileRequestRect);
        g_TileGridShown = 0;
        g_ViewScale *= s;
        AfxGetApp()->EndWaitCursor();
        bar.DestroyWindow();
    }
    RedrawMainViewFull();
    if (made && AfxMessageBox(SAVE_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES) SaveMainBackgroundImage(".BMP");
}
