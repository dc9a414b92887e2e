// The frame's map-import commands: several map files chosen at once, the
// options asked once for the first file, each file read in turn under the data.

#include "frame/MainFrm.h"
#include "frame/DerivedData.h"

#include "alignment/RouteWindows.h"
#include "alignment/IpPoints.h"
#include "app/Geodesy.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "contour/ElevColorParams.h"
#include "render/ViewHistory.h"
#include "tin/AutoOutlineCommand.h"
#include "tin/TinMerge.h"
#include "tin/TinUi.h"
#include "contour/ContourState.h"
#include "dxf/DxfLayers.h"
#include "app/PickLists.h"
#include "app/TerravaView.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "modes/ModeHolder.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"
#include "ui/HtfInput.h"
#include "ui/Set19.h"
#include "ui/Progress.h"
#include "xml/GsiDemImport.h"
#include "xml/GsiXmlImportRun.h"
#include "xml/HtfImport.h"
#include "xml/NumericMap.h"
#include "xml/RoadGmImport.h"
#include "xml/TsAsBuiltImportRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_HTF_FILTER = 5835;   // "HTFファイル (*.HTF)|*.HTF|すべてのファイル|*.*||"
constexpr UINT IDS_HTF_TITLE = 5836;    // "HTFファイル読込"
constexpr UINT IDS_XML_FILTER = 5833;   // "XMLファイル (*.XML)|*.XML|すべてのファイル|*.*||"
constexpr UINT IDS_XML_TITLE = 5834;    // "XMLファイル読込"
constexpr UINT IDS_DISCARD_DATA = 5507; // "現在読み込んでいるデータは破棄されますがよろしいですか"
constexpr UINT IDS_NO_MEMORY = 5387;    // "メモリ不足で読み込めません"
constexpr UINT IDS_POINT_MEMORY = 5405; // "ランダム点データのメモリ確保に失敗しました。"
constexpr UINT IDS_NUMERIC_MAP_FILTER = 5631;   // "数値地図データ|*.?EM|"
constexpr const char* TEXT_IP_METHOD =
    "【IP法】の路線データです。\n必要に応じて【断面】－【IP一覧】で半径、クロソイドパラメータを入力し\n"
    "【断面】－【路線計算】を実行し【ファイル】－【縦横断】－【縦横断データ保存】でファイル保存してください。\n"
    "路線座標データを未使用点ランダムデータとして取り込みました。\n不必要なら［点編集］メニュー内の［未使用点削除］で削除してください。";
constexpr const char* TEXT_ELEMENT_METHOD =
    "【要素法】の路線データです。\nIP点座標を計算し【断面】－【IP一覧】【IP入力】でIP点を作成し\n"
    "【断面】－【路線計算】を実行し【ファイル】－【縦横断】－【縦横断データ保存】でファイル保存してください。\n"
    "路線座標データを未使用点ランダムデータとして取り込みました。\n不必要なら［点編集］メニュー内の［未使用点削除］で削除してください。";
constexpr DWORD MAP_FILE_FLAGS =
    OFN_ENABLESIZING | OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// The files chosen in the multi-select dialog; empty when cancelled.
std::vector<CString> ChooseMapFiles(CWnd* owner, UINT filterId, UINT titleId)
{
    CKEZFileDialogEx dialog(MAP_FILE_FLAGS, LoadStringOrEmpty(filterId), owner);
    dialog.m_ofn.lpstrTitle = LoadStringOrEmpty(titleId);
    std::vector<CString> paths;
    if (dialog.DoModal() == IDOK) CollectSelectedFileNames(dialog, paths);
    return paths;
}

// The view after an import: fitted to the data, the start tilt, redrawn whole.
void RefitAfterMapImport()
{
    g_FitRange = 0;
    RefitView();
    RedrawMainViewFull();
}

stMapClassStyle StyleOf(const CMapImportOptions& options)
{
    stMapClassStyle style;
    for (int i = 0; i < MAP_CLASS_COUNT; ++i) style.layer[i] = options.m_Layer[i], style.colour[i] = options.m_Color[i];
    style.textHeight = options.m_TextHeight;
    return style;
}

} // namespace

void CMainFrame::OnHtfImport()
{
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    CHTF_inp options(this);
    const std::vector<CString> paths = ChooseMapFiles(this, IDS_HTF_FILTER, IDS_HTF_TITLE);
    stMapClassStyle style;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i == 0) {
            ImportHtfFile(HTF_SCAN, paths[i], 0, style);
            // The close box and 中止 both stop before anything is read.
            if (options.DoModal() != IDOK) return;
            style = StyleOf(options);
        }
        if (ImportHtfFile(HTF_READ, paths[i], int32_t(i), style) != 0) break;
    }
    RefitAfterMapImport();
}

void CMainFrame::OnNumericMapRead()
{
    if (g_ProgressHwnd) return;
    if (g_RndCount > 0 && AfxMessageBox(LoadStringOrEmpty(IDS_DISCARD_DATA), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    // The grid replaces the point set: its unsaved changes are asked about first.
    if (!MayReplaceParts(DATA_PARTS_POINT_SET)) return;
    CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_NUMERIC_MAP_FILTER), this);
    if (dialog.DoModal() != IDOK) return;
    // A file that was not read leaves the data, and their saved state, as they were.
    if (ImportNumericMap(dialog.GetPathName()) && g_RndCount > 0) {
        if (g_RndValid == 0) g_RndValid = -1;
        g_FitRange = 0;
        RefitView();
        MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
    }
    g_RedrawFlags = -1;
    Invalidate(FALSE);
    UpdateWindow();
}

void CMainFrame::OnGsiXmlImport()
{
    CXML_inp options(this);
    const std::vector<CString> paths = ChooseMapFiles(this, IDS_XML_FILTER, IDS_XML_TITLE);
    stMapClassStyle style;
    bool read = !paths.empty();
    for (size_t i = 0; i < paths.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "  %d/%d", int(i + 1), int(paths.size()));
        m_wndStatusBar.SetPaneText(0, text);
        if (i == 0) {
            ImportGsiXml(GSI_SCAN, paths[i], 0, style);
            if (options.DoModal() != IDOK) {
                read = false;
                break;
            }
            style = StyleOf(options);
        }
        if (ImportGsiXml(GSI_READ, paths[i], int32_t(i), style) != 0) break;
    }
    if (read) RefitAfterMapImport();
    m_wndStatusBar.SetPaneText(0, "");
}

namespace {

// The points as they were before a DEM import reads over them from index 1: the
// counts go to 0 for the read, and Restore() puts points and counts back.
class CKeptPoints {
public:
    // False (with the memory message) when the copy cannot be had; nothing changed.
    bool Keep()
    {
        try {
            if (g_RndPoints) m_points.assign(g_RndPoints, g_RndPoints + g_RndCount + 2);
        } catch (const std::bad_alloc&) {
            AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
            return false;
        }
        m_rndCount = g_RndCount, m_rndValid = g_RndValid, m_lineCount = g_TriLineCount, m_triValid = g_TriValid;
        g_RndCount = g_RndValid = g_TriLineCount = g_TriValid = 0;
        return true;
    }
    void Restore()
    {
        if (!m_points.empty() && g_RndPoints) std::copy(m_points.begin(), m_points.end(), g_RndPoints);
        g_RndCount = m_rndCount, g_RndValid = m_rndValid, g_TriLineCount = m_lineCount, g_TriValid = m_triValid;
    }

private:
    std::vector<stRndPoint> m_points;
    int32_t m_rndCount = 0, m_rndValid = 0, m_lineCount = 0, m_triValid = 0;
};

// Once DEM points replaced the data: the array shrunk to them and some room,
// and everything derived from the old points cleared.
void ClearDataAfterDemRead()
{
    constexpr int32_t SPARE_POINTS = 100000;
    if (g_RndCapacity - g_RndCount > SPARE_POINTS) {
        const int32_t old = g_RndCapacity;
        if (ResizeRndArray(g_RndCount + SPARE_POINTS) == 0) {
            g_RndCapacity = g_RndCount + SPARE_POINTS;
        } else {
            ResizeRndArray(old);
            AfxMessageBox(LoadStringOrEmpty(IDS_POINT_MEMORY), MB_OK | MB_ICONERROR);
        }
    }
    ClearUndoHistoryOfMainView();
    ForgetContoursOfOldGround();
    ClearOutline();
    // The outline and the TIN held went with the old points.
    MarkModified(DATA_PART_OUTLINE | DATA_PART_TIN);
    ResetSelection();
    DiscardDxfStore();
    g_ShowSimpleContours = g_ShowPointNames = g_ShowGrid = g_ShowElevations = 0;
    ClearBackgroundImage();
}

// The single-file XML dialog of the DEM, road and as-built reads; empty when cancelled.
CString ChooseXmlFile(CWnd* owner)
{
    CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_XML_FILTER), owner);
    const CString title = LoadStringOrEmpty(IDS_XML_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

// After the alignment was read (or not): the open lists shown again, the view refitted.
void RefreshAfterRouteImport()
{
    if (g_IplistDlg) RefreshIpList();
    if (g_RsnlistDlg) RefreshRouteStationList();
    RefitAfterMapImport();
}

// The DEM read replaces the point set and the drawing: the points' discard is
// confirmed, then the unsaved changes of what goes are asked about.
bool AskDiscardPoints()
{
    if (g_RndCount > 0 && AfxMessageBox(LoadStringOrEmpty(IDS_DISCARD_DATA), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    return MayReplaceParts(DATA_PARTS_POINT_SET | DATA_PART_DRAWINGS);
}

void ResetMainModes()
{
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
}

} // namespace

void CMainFrame::OnGsiDemImport()
{
    if (!AskDiscardPoints()) return;
    const std::vector<CString> paths = ChooseMapFiles(this, IDS_XML_FILTER, IDS_XML_TITLE);
    if (paths.empty()) {
        m_wndStatusBar.SetPaneText(0, "");
        return;
    }
    ResetMainModes();
    // The files are read into empty data, over the old points: a copy of them
    // comes back when the batch reads nothing.
    CKeptPoints kept;
    if (!kept.Keep()) return;
    if (ImportGsiDemFiles(paths) != 0) {
        kept.Restore();
        m_wndStatusBar.SetPaneText(0, "");
        return;
    }
    ClearDataAfterDemRead();
    RefitAfterMapImport();
    m_wndStatusBar.SetPaneText(0, "");
}

void CMainFrame::OnGsiDemFileImport()
{
    if (!AskDiscardPoints()) return;
    const CString path = ChooseXmlFile(this);
    if (path.IsEmpty()) return;
    ResetMainModes();
    CloseModelessWindows();
    CKeptPoints kept;
    if (!kept.Keep()) return;
    const int32_t zone = g_PlaneZone;
    g_PlaneZone = 0;
    ShowWaitCursor(true);
    // The file's zone first, then its points; the reader leaves the frame disabled.
    const bool read = ImportGsiDemXml(DEM_SCAN, path) == 0 && g_PlaneZone != 0 && ImportGsiDemXml(DEM_READ, path) == 0 &&
                      g_RndCount > 0;
    EnableWindow(TRUE);
    ShowWaitCursor(false);
    if (!read) {
        // What was there stays: points, TIN, outline, drawing and zone.
        kept.Restore();
        g_PlaneZone = zone;
        AfxMessageBox("Not Mesh Data", MB_OK | MB_ICONERROR);
        return;
    }
    ClearDataAfterDemRead();
    g_RndValid = -1;
    g_FitRange = 0;
    RefitView();
    g_View3D = 0;
    ResetViewToExtents();
    g_ShowRnd = 1, g_ShowTri = 0, g_RndDotSize = 1, g_ShowElevColor = 0;
    g_ColorNameMarker = 27;   // no name counts as a colour name
    RedrawMainViewFull();

    // A 50 m outline and the TIN inside it, asking nothing.
    CalcAutoOutline(50.0);
    if (g_BndList[0] >= 3) {
        g_BndList[g_BndList[0] + 1] = g_BndList[1];
        BuildNewTinInsideOutline(4);
    }

    ResetViewToExtents();
    g_ShowRnd = 1, g_ShowTri = 0, g_RndDotSize = 1, g_ShowElevColor = 0;
    g_ElevColorParams.ColorScheme = 0;
    g_ElevColorParams.Shading = 1;
    g_View3D = 1;
    g_ViewScale *= 2.5;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        stRndPoint& p = g_RndPoints[k];
        if (p.flag1 == 0 && p.flag2 == 0 && p.name[0] == '#') p.name[0] = p.name[9] = 0;
    }
    SetElevationRangeAndContourDefaults();
    g_ContourLow = std::trunc(g_RndZMin);
    g_ContourHigh = std::trunc(g_RndZMax);
    g_SimpleContourInterval = 10.0;
    g_ContourInterval = 10.0;
    g_ContourIndexInterval = 50.0;
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
    SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
    RedrawMainViewFull();
}

void CMainFrame::OnRoadGmImport()
{
    const CString path = ChooseXmlFile(this);
    // The road or track read replaces the alignment and its sections: their unsaved changes are asked about first.
    if (!path.IsEmpty() && MayReplaceParts(DATA_PARTS_ALIGNMENT_SET)) {
        char ext[_MAX_EXT] = {};
        _splitpath(path, nullptr, nullptr, nullptr, ext);
        // A track in any spelling of its extension (".Gpx" too) goes to the track reader.
        for (char* c = ext; *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
        if (std::strstr(ext, "gpx") == nullptr) {
            CloseSectionWindows();   // the import replaces stations and sections
            ImportRoadGmXml(path);
        } else {
            const int32_t zone = g_PlaneZone;
            g_PlaneZone = 0;
            ImportGpxFile(GPX_SCAN, path);
            if (g_PlaneZone == 0) {
                g_PlaneZone = zone;
                return;
            }
            CSet_19 dialog(this);
            dialog.m_Zone = g_PlaneZone;
            dialog.m_SourceDatum = 1;
            dialog.m_Convert = 1;
            if (dialog.DoModal() != IDOK) {
                g_PlaneZone = zone;
                return;
            }
            g_PlaneZone = dialog.m_Zone;
            g_DatumChoice = dialog.m_ChosenDatum == 1 ? 1 : 0;
            CloseSectionWindows();
            ImportGpxFile(GPX_READ, path);
        }
    }
    RefreshAfterRouteImport();
}

void CMainFrame::OnTsAsBuiltImport()
{
    const CString path = ChooseXmlFile(this);
    // The read replaces the alignment and its sections: their unsaved changes are asked about first.
    if (!path.IsEmpty() && MayReplaceParts(DATA_PARTS_ALIGNMENT_SET) && ImportTsAsBuiltXml(path) == 1) {
        if (g_RndCount > 0) g_RndValid = -1, g_ShowPointNames = -1;
        if (g_OtherIpCount > 0 || g_OtherRsnStationCount > 0) g_ShowOtherAlignments = 1;
        g_RsnSpOutput = 1;
        AfxMessageBox(g_IpCount > 0 ? TEXT_IP_METHOD : TEXT_ELEMENT_METHOD, MB_OK | MB_ICONINFORMATION);
    }
    g_RedrawFlags = -1;
    RefreshAfterRouteImport();
}
