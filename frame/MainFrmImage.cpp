// Background image commands of the frame: choosing an image file (and placing
// it over the data when no placement file exists) and saving the main image.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "background/BackImage.h"
#include "background/ImageCommands.h"
#include "background/Placement.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "ui/AlphaMessage.h"
#include "ui/FileDialogs.h"
#include "ui/NotAvailable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT IDS_OPEN_FILTER = 5333;    // "画像ファイル(BMP,TIFF,JPEG,PNG)|…"
constexpr UINT IDS_OPEN_TITLE = 5722;     // "背景画像ファイルの選択"
constexpr const char* IMAGE_LIST = "背景画像一覧";
constexpr double DEFAULT_SPAN = 0.45;     // half the share of the data size the longer side spans
constexpr double EMPTY_DATA_SIZE = 500;

// Corners around the data centre: the longer side spans 0.9 of the data size,
// the pixel aspect kept. The image stays unplaced (its label says so).
void PlaceByDefault()
{
    stBackImage& r = g_MainImage;
    const double ratio = static_cast<double>(r.width) / std::max(r.height, 1);
    const double A = g_DataSize * DEFAULT_SPAN * std::min(ratio, 1.0);
    const double B = g_DataSize * DEFAULT_SPAN * std::min(1.0 / ratio, 1.0);
    const double cx = g_DataCenterX, cy = g_DataCenterY;   // northing, easting
    r.mapKind = 0;
    r.cornerNW[0] = cy - A; r.cornerNW[1] = cx + B;
    r.cornerNE[0] = cy + A; r.cornerNE[1] = cx + B;
    r.cornerSW[0] = cy - A; r.cornerSW[1] = cx - B;
    r.cornerSE[0] = cy + A; r.cornerSE[1] = cx - B;
    r.sideTop = r.sideBottom = 2 * A;
    r.sideLeft = r.sideRight = 2 * B;
}

// Fits the view and the data centre to a placed image when nothing else is loaded.
void CentreOnImage()
{
    const stBackImage& r = g_MainImage;
    const double x = (r.cornerNW[1] + r.cornerNE[1] + r.cornerSW[1] + r.cornerSE[1]) / 4;
    const double y = (r.cornerNW[0] + r.cornerNE[0] + r.cornerSW[0] + r.cornerSE[0]) / 4;
    g_ViewCenterX = g_DataCenterX = x;
    g_ViewCenterY = g_DataCenterY = y;
    g_DataSize = std::hypot(r.cornerSW[0] - r.cornerNW[0], r.cornerSW[1] - r.cornerNW[1]);
    ResetViewToExtents();
}

} // namespace

void CMainFrame::OnBackImageSelect()
{
    if (!g_MainView) return;
    if (g_MainImageBits) {
        ReportNotAvailableYet(IMAGE_LIST);
        return;
    }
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
    if (ReadImagePlacementFiles(0) && ReadImagePlacementFiles(1) && g_MainImage.placeState != BACK_IMAGE_UNPLACED) {
        if (otherData) CheckImagePlacement();
        else CentreOnImage();
    }
    if (g_TriLineCount < 2) g_View3D = 0;
    if (!otherData) {
        if (g_MainImage.placeState != BACK_IMAGE_UNPLACED) {
            RedrawViewFull(g_MainView);
            return;
        }
        g_ViewCenterX = g_ViewCenterY = g_DataCenterX = g_DataCenterY = 0;
        g_ViewScale = 1.0;
        g_DataSize = EMPTY_DATA_SIZE;
        ResetViewToExtents();
    }
    if (g_MainImage.placeState == BACK_IMAGE_UNPLACED) PlaceByDefault();
    RedrawViewFull(g_MainView);
}

void CMainFrame::OnBackImageSave()
{
    SaveMainBackgroundImage(".TIF");
}

void CMainFrame::OnUpdateBackImageSave(CCmdUI* ui)
{
    ui->Enable(g_MainImage.source != 0);
}
