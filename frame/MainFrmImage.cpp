// Background image commands of the frame: choosing an image file (and placing
// it over the data when no placement file exists) and saving the main image.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "background/BackImage.h"
#include "background/BmpListDlg.h"
#include "background/BmpPosSet.h"
#include "background/ImageCommands.h"
#include "background/MapTiles.h"
#include "background/Placement.h"
#include "background/Rndc2bmp.h"
#include "platform/res/Resources.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "ui/AlphaMessage.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT IDS_OPEN_FILTER = 5333;    // "画像ファイル(BMP,TIFF,JPEG,PNG)|…"
constexpr UINT IDS_OPEN_TITLE = 5722;     // "背景画像ファイルの選択"
constexpr double EMPTY_DATA_SIZE = 500;

// Fits the view and the data centre to a placed image when nothing else is loaded.
void CentreOnImage()
{
    const stBackImage& r = g_MainImage;
    // Each corner holds y at index 0 and x at index 1. The mean of all four corners is the centre
    // even when the image is rotated.
    const double x = (r.cornerNW[1] + r.cornerNE[1] + r.cornerSW[1] + r.cornerSE[1]) / 4;
    const double y = (r.cornerNW[0] + r.cornerNE[0] + r.cornerSW[0] + r.cornerSE[0]) / 4;
    g_ViewCenterX = g_DataCenterX = x;
    g_ViewCenterY = g_DataCenterY = y;
    // The data size is the length of the west edge alone: with NW at (300, 0) and SW at (0, 400)
    // it is 500. The width does not count.
    g_DataSize = std::hypot(r.cornerSW[0] - r.cornerNW[0], r.cornerSW[1] - r.cornerNW[1]);
    ResetViewToExtents();
}

} // namespace

void CMainFrame::OnBackImageSelect()
{
    if (!g_MainView) return;
    CEventModeParent* modes = MainModeHolder();
    // While the image list is open, the command only closes it.
    if (modes && modes->HasMode(MODE_BACK_BMP_LIST)) {
        modes->RemoveMode(MODE_BACK_BMP_LIST);
        g_MainView->Invalidate();
        g_MainView->UpdateWindow();
        return;
    }
    // With an image or map tiles already there, the command opens the list instead of asking for a
    // file.
    if (g_MainImageBits || g_TileShown) {
        ToggleBackImageList(nullptr);
        return;
    }
    // This runs before the file dialog, so cancelling does not restore what is released here.
    FreeBackgroundImages();
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_OPEN_FILTER));
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    const CString title = LoadStringOrEmpty(IDS_OPEN_TITLE);
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    if (ReadChosenBackgroundImage(path) != 1 || !g_MainImageBits) return;

    SetMonoImageColors();
    g_ShowBackImage = 1;
    g_MainImage.source = 1;
    const bool otherData = g_RndValid || g_DxfVertexCount > 0;
    // The second call runs only if the first succeeds, and the state is tested after both, so it
    // reflects what they read.
    if (ReadImagePlacementFiles(0) && ReadImagePlacementFiles(1) && g_MainImage.placeState != BACK_IMAGE_UNPLACED) {
        // Other data keeps its view and the placement is checked; an image alone moves the view
        // and data centre to itself.
        if (otherData) CheckImagePlacement();
        else CentreOnImage();
    }
    if (g_TriLineCount < 2) g_View3D = 0;
    if (!otherData) {
        // A placed image must not reach the reset below, which would move the view back to the
        // origin.
        if (g_MainImage.placeState != BACK_IMAGE_UNPLACED) {
            RedrawViewFull(g_MainView);
            return;
        }
        // With neither data nor placement, the view gets a fixed start at the origin with scale 1,
        // set before the default placement runs.
        g_ViewCenterX = g_ViewCenterY = g_DataCenterX = g_DataCenterY = 0;
        g_ViewScale = 1.0;
        g_DataSize = EMPTY_DATA_SIZE;
        ResetViewToExtents();
    }
    // Reached with other data loaded, or after the reset above; an image that already has a
    // placement keeps it.
    if (g_MainImage.placeState == BACK_IMAGE_UNPLACED) PlaceMainImageByDefault();
    RedrawViewFull(g_MainView);
}

void CMainFrame::OnUpdateBackImageSelect(CCmdUI* ui)
{
    CEventModeParent* modes = MainModeHolder();
    ui->SetCheck(modes && modes->HasMode(MODE_BACK_BMP_LIST) ? 1 : 0);
}

void CMainFrame::OnBackImagePlace()
{
    ToggleBmpPosSet(nullptr);
    if (g_MainView) {
        g_MainView->Invalidate();
        g_MainView->UpdateWindow();
    }
}

void CMainFrame::OnPointColorImage()
{
    RunVertexColorImageDialog(this);
}

void CMainFrame::OnBackImageSave()
{
    SaveMainBackgroundImage(".TIF");
}

void CMainFrame::OnUpdateBackImageSave(CCmdUI* ui)
{
    // Any nonzero source enables saving; choosing an image file sets it to 1.
    ui->Enable(g_MainImage.source != 0);
}

// ---- Map tiles -------------------------------------------------------------------------------

void CMainFrame::OnMapTilesShow()
{
    ToggleMapTileLayer(this, SafeHwnd(g_StatusBar));
}

void CMainFrame::OnUpdateMapTilesShow(CCmdUI* ui)
{
    ui->SetCheck(g_TileShown ? 1 : 0);
}

void CMainFrame::OnMapTilesReset()
{
    ResetMapTileLayer(this, SafeHwnd(g_StatusBar));
}

void CMainFrame::OnUpdateMapTilesReset(CCmdUI* ui)
{
    ui->Enable(g_TileShown && TileLibraryLoaded());
}

void CMainFrame::OnMapTilesToImage()
{
    ConvertMapTilesToImage(SafeHwnd(g_StatusBar));
}

void CMainFrame::OnUpdateMapTilesToImage(CCmdUI* ui)
{
    ui->Enable(TileLibraryLoaded());
}

LRESULT CMainFrame::OnMapTilesReady(WPARAM, LPARAM)
{
    // The message can arrive after the layer was switched off or the view went 3D, and is then
    // ignored. Invalidate without UpdateWindow lets several arrivals share one repaint.
    if (g_TileShown && g_MainView && !g_View3D) {
        g_RedrawFlags = -1;
        g_MainView->Invalidate();
    }
    return 0;
}
