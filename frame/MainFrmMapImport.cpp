// The frame's map-import commands: several map files chosen at once, the
// options asked once for the first file, each file read in turn under the data.

#include "frame/MainFrm.h"
#include "frame/DerivedData.h"

#include "app/Geodesy.h"
#include "app/DataStore.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "dxf/DxfLayers.h"
#include "modes/PickLists.h"
#include "app/TerravaView.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "modes/ModeHolder.h"
#include "platform/res/Resources.h"
#include "ui/AlphaMessage.h"
#include "ui/FileDialogs.h"
#include "ui/HtfInput.h"
#include "ui/Progress.h"
#include "xml/GsiDemImport.h"
#include "xml/GsiXmlImport.h"
#include "xml/HtfImport.h"
#include "xml/NumericMap.h"

#include <algorithm>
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
    CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_NUMERIC_MAP_FILTER), this);
    if (dialog.DoModal() != IDOK) return;
    // A file that was not read leaves the data, and their saved state, as they were.
    if (ImportNumericMap(dialog.GetPathName()) && g_RndCount > 0) {
        if (g_RndValid == 0) g_RndValid = -1;
        g_FitRange = 0;
        RefitView();
        g_DataModified = -1;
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

void CMainFrame::OnGsiDemImport()
{
    if (g_RndCount != 0 && AfxMessageBox(LoadStringOrEmpty(IDS_DISCARD_DATA), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const std::vector<CString> paths = ChooseMapFiles(this, IDS_XML_FILTER, IDS_XML_TITLE);
    if (paths.empty()) {
        m_wndStatusBar.SetPaneText(0, "");
        return;
    }
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    // The files are read into empty data, over the old points: a copy of them
    // comes back when the batch reads nothing.
    std::vector<stRndPoint> kept;
    try {
        if (g_RndPoints) kept.assign(g_RndPoints, g_RndPoints + g_RndCount + 2);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR);
        return;
    }
    const int32_t rndCount = g_RndCount, rndValid = g_RndValid, lineCount = g_TriLineCount, triValid = g_TriValid;
    g_RndCount = g_RndValid = g_TriLineCount = g_TriValid = 0;
    if (ImportGsiDemFiles(paths) != 0) {
        if (!kept.empty()) std::copy(kept.begin(), kept.end(), g_RndPoints);
        g_RndCount = rndCount, g_RndValid = rndValid, g_TriLineCount = lineCount, g_TriValid = triValid;
        m_wndStatusBar.SetPaneText(0, "");
        return;
    }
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
    ClearContourData("");
    ClearOutline();
    ResetSelection();
    ClearSliceContourFlags();
    g_SliceContourCount = 0;
    g_SliceContourValid = 0;
    g_ShowSliceContours = 0;
    DiscardDxfStore();
    g_ShowSimpleContours = g_ShowPointNames = g_ShowGrid = g_ShowElevations = 0;
    ClearBackgroundImage();
    RefitAfterMapImport();
    m_wndStatusBar.SetPaneText(0, "");
}
