// The frame's surface export commands (OBJ, STL, DirectX) with their save
// dialogs and completion text, the empty LandXML output entry, and the start
// of the plotter-drawing mode, the 3D DXF export dialog.

#include "frame/MainFrm.h"
#include "app/ViewRequests.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "exchange/CustomTextOut.h"
#include "exchange/DxfoutDlg.h"
#include "exchange/SurfaceExport.h"
#include "exchange/TextExports.h"
#include "mesh/MeshModel.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/Path.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

namespace {

constexpr char SAVED[] = " に保存されました。";
constexpr char OBJ_FILTER[] =
    "OBJ 形式 (主画像がある場合は一緒に出力されます) (*.obj)|*.obj|OBJ 形式 (ミリ) x1000 (*.obj)|*.obj||";
constexpr char OBJ_TITLE[] = "Alias Wavefront Object ファイルの保存";
constexpr char STL_FILTER[] = "STL 形式 (背景画像は出力されません)(*.stl)|*.stl||";
constexpr char STL_TITLE[] = "Standard Triangulated Language ファイルの保存";
constexpr char STL_WALLS[] = "土台面 (外周に沿う垂直面) を付けて出力しますか ?";
constexpr char X_FILTER[] = "Microsoft DirectX 形式 (背景画像は出力されません)(*.x)|*.x||";
constexpr char X_TITLE[] = "Microsoft DirectX (.x) ファイルの保存";
constexpr UINT IDS_TEXT_FILTER = 5314;       // "テキストファイル (*.TXT)|*.TXT| すべてのファイル|*.*|"
constexpr UINT IDS_ALL_FILTER = 5308;        // "すべてのファイル|*.*||"
constexpr UINT IDS_MESH_TEXT_TITLE = 5357;   // "メッシュテキストデータ書き込み"

// The save dialog of a surface export, proposing the data file's base name with
// ext; false when cancelled.
bool AskSurfacePath(CWnd* owner, const char* ext, const char* filter, const char* title, CString* path,
                    int* filterIndex)
{
    char fname[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, fname, nullptr);
    CString initial;
    initial.Format("%s.%s", fname, ext);
    CKEZFileDialog dialog(FALSE, ext, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, owner);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    if (filterIndex) *filterIndex = static_cast<int>(dialog.m_ofn.nFilterIndex);
    return true;
}

bool SurfaceExportAllowed() { return !g_ProgressHwnd && g_MainView; }

void ReportSaved(int result, const CString& path)
{
    if (result == 1) ShowStatusText(path + SAVED);
}

} // namespace

void CMainFrame::OnObjExport()
{
    if (!SurfaceExportAllowed()) return;
    CString path;
    int type = 0;
    if (!AskSurfacePath(this, "obj", OBJ_FILTER, OBJ_TITLE, &path, &type)) return;
    if (type != 1 && type != 2) return;
    ReportSaved(WriteObjFile(path, type == 2 ? 1 : 0), path);
}

void CMainFrame::OnStlExport()
{
    if (!SurfaceExportAllowed()) return;
    CString path;
    if (!AskSurfacePath(this, "stl", STL_FILTER, STL_TITLE, &path, nullptr)) return;
    const int walls = AfxMessageBox(STL_WALLS, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
    ReportSaved(WriteStlFile(path, walls), path);
}

void CMainFrame::OnDirectXExport()
{
    if (!SurfaceExportAllowed()) return;
    CString path;
    if (!AskSurfacePath(this, "x", X_FILTER, X_TITLE, &path, nullptr)) return;
    ReportSaved(WriteDirectXFile(path, 1.0), path);
}

void CMainFrame::OnUpdateSurfaceExport(CCmdUI* ui) { ui->Enable(g_TriLineCount >= 1); }

// The entry is removed from the menu when the frame is made; the command does nothing.
void CMainFrame::OnLandXmlExport() {}

void CMainFrame::OnUpdateLandXmlExport(CCmdUI* ui)
{
    ui->Enable(g_TriValid || g_RndValid || g_ContourValid || (g_IpCount >= 2 && g_RsnStationCount >= 1));
}

void CMainFrame::OnTraceMasterExport()
{
    if (g_ProgressHwnd || !g_MainView) return;
    ToggleViewMode(MODE_TRACE_MASTER, 0, WindowBinding::None);
}

void CMainFrame::OnUpdateTraceMasterExport(CCmdUI* ui)
{
    ui->Enable(g_ContourValid != 0);
    ui->SetCheck(g_MainView && g_MainView->m_Modes.HasMode(MODE_TRACE_MASTER) ? 1 : 0);
}

// The 3D DXF export dialog runs modally and writes the file itself; a second
// choice of the command while it is open closes it.
void CMainFrame::OnDxf3DExport()
{
    if (g_ProgressHwnd) return;
    if (g_DxfoutWnd) {
        ::DestroyWindow(g_DxfoutWnd);
        g_DxfoutWnd = nullptr;
        return;
    }
    CloseModelessWindows();
    ClearEditState();
    CDxfout dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnUpdateDxf3DExport(CCmdUI* ui)
{
    ui->Enable(g_TriValid || g_ContourValid || (g_BndList && g_BndList[0] > 1));
    ui->SetCheck(g_DxfoutWnd ? 1 : 0);
}

// The points as text in the columns the user lays out; enabled with points.
void CMainFrame::OnPointTextExport()
{
    CCustomTextOutDlg dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnUpdatePointTextExport(CCmdUI* ui) { ui->Enable(g_RndCount >= 1); }

// The SIMA and SUNMAP export windows, each with its mode: the first choice
// opens both, the second ends the mode, which closes the window.
void CMainFrame::OnSimaExport()
{
    if (g_ProgressHwnd) return;
    ToggleViewMode(MODE_SIMA_OUT, DLG_SIMA_OUT);
}

void CMainFrame::OnUpdateSimaExport(CCmdUI* ui)
{
    const bool enabled = g_TriValid || g_ContourValid;
    ui->Enable(enabled);
    ui->SetCheck(enabled && g_MainView && g_MainView->m_Modes.HasMode(MODE_SIMA_OUT) ? 1 : 0);
}

void CMainFrame::OnSunmapExport()
{
    if (g_ProgressHwnd) return;
    ToggleViewMode(MODE_SUNMAP_OUT, DLG_SUNMAP_OUT);
}

void CMainFrame::OnUpdateSunmapExport(CCmdUI* ui)
{
    const bool enabled = g_ContourValid != 0;
    ui->Enable(enabled);
    ui->SetCheck(enabled && g_MainView && g_MainView->m_Modes.HasMode(MODE_SUNMAP_OUT) ? 1 : 0);
}

// The TIN's triangles as coordinate text, in the order the coordinate dialog
// chooses. Enabled with a TIN.
void CMainFrame::OnTinTextExport()
{
    CKEZFileDialog dialog(FALSE, "TXT", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_TEXT_FILTER), this);
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    CZahyoukei order(this);
    WriteTinCoordinateText(path, order.DoModal() == IDOK ? 1 : 0);
}

void CMainFrame::OnUpdateTinTextExport(CCmdUI* ui) { ui->Enable(g_TriValid && g_TriLineCount >= 1); }

// The mesh elevations as text; the path chosen stays in g_MeshFileName.
void CMainFrame::OnMeshTextExport()
{
    CKEZFileDialog dialog(FALSE, nullptr, g_MeshFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_ALL_FILTER), this);
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    dialog.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_MESH_TEXT_TITLE);
    if (dialog.DoModal() != IDOK) return;
    std::snprintf(g_MeshFileName, sizeof g_MeshFileName, "%s", dialog.GetPathName().GetString());
    WriteMeshElevationText(g_MeshFileName);
}
