// The frame's commands of the alignment files: reading an alignment set, other
// alignments and a route SIMA file, and writing the route, the sections in SIMA
// or as random points and the two text reports.

#include "frame/MainFrm.h"

#include "alignment/CurveElementDlg.h"
#include "alignment/IpPoints.h"
#include "alignment/PlusStationEdits.h"
#include "alignment/RouteWindows.h"
#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/SimaFiles.h"
#include "alignment/StationDialogs.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "exchange/RouteDataLoad.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "render/ViewHistory.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionState.h"
#include "ui/AlphaMessage.h"
#include "ui/FileDialogs.h"

#include <set>
#include <string>

namespace {

constexpr UINT IDS_ALG_TITLE = 5800;            // "路線ファイルの選択"
constexpr UINT IDS_ALG_XML_FILTER = 5842;
constexpr UINT IDS_OTHER_FILTER = 5843;
constexpr UINT IDS_OTHER_TITLE = 5656;          // "他路線データ読み込み"
constexpr UINT IDS_OTHER_CLEAR_ASK = 5655;      // "他路線データを消去します。\nよろしいですか。"
constexpr UINT IDS_SIMA_OPEN_FILTER = 5262;
constexpr UINT IDS_SIMA_OPEN_TITLE = 5267;
constexpr UINT IDS_SIMA_SAVE_FILTER = 5260;
constexpr UINT IDS_ROUTE_SIMA_TITLE = 5793;
constexpr UINT IDS_JDN_SIMA_TITLE = 5596;
constexpr UINT IDS_ODN_SIMA_TITLE = 5415;
constexpr UINT IDS_TEXT_FILTER = 5312;
constexpr UINT IDS_CURVE_TEXT_TITLE = 5479;
constexpr UINT IDS_STATION_TEXT_TITLE = 5803;
constexpr UINT IDS_JODN_RND_TITLE = 5590;     // "縦横断ランダムファイル名設定"
constexpr char JODN_RND_FILTER[] = "ランダムファイル (*.RND)|*.RND|CSVファイル (*.CSV)|*.CSV|すべてのファイル|*.*|";
constexpr char LANDXML_NOTE[] = " (LandXML は中心線形のみ)";

bool IsXml(const char* path)
{
    char ext[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    CString lower(ext);
    lower.MakeLower();
    return lower == ".xml";
}

// After new alignment data: the extents with the view fitted, the start tilt,
// an empty history and a full repaint.
void RefitAfterRead()
{
    RefitViewToData();
    g_RedrawFlags = -1;
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->InvalidateRect(nullptr, FALSE);
}

} // namespace

void CMainFrame::OnRouteRead()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_ALG_XML_FILTER));
    const CString title = CString(LoadStringOrEmpty(IDS_ALG_TITLE)) + LANDXML_NOTE;
    dlg.m_ofn.lpstrTitle = title;
    // The alignment set read replaces the one held: its unsaved changes are asked about first.
    if (dlg.DoModal() == IDOK && (!g_MainDoc || g_MainDoc->SaveModifiedParts(DATA_PARTS_ALIGNMENT_SET))) {
        const CString path = dlg.GetPathName();
        if (IsXml(path)) ReadRouteDataFile(this, path, 1);
        else if (g_MainDoc) g_MainDoc->OnOpenDocument(path);
    }
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        g_RedrawFlags = -1;
        g_MainView->InvalidateRect(nullptr, FALSE);
        g_MainView->UpdateWindow();
    }
    SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
}

void CMainFrame::OnRouteReadOther()
{
    CKEZFileDialogEx dlg(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                             OFN_ENABLESIZING,
                         LoadStringOrEmpty(IDS_OTHER_FILTER));
    const CString title = CString(LoadStringOrEmpty(IDS_OTHER_TITLE)) + LANDXML_NOTE;
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return;
    std::vector<CString> paths;
    CollectSelectedFileNames(dlg, paths);
    // Both files of a route are read from either of them: each route once.
    std::set<std::string> routesRead;
    for (const CString& path : paths) {
        if (IsXml(path)) {
            ReadRouteDataFile(this, path, 0);
            SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
            continue;
        }
        CString base = RouteCompanion(path, "").c_str();
        base.MakeUpper();
        if (!routesRead.insert(base.GetString()).second) continue;
        ReadOtherRsnFile(path);
        ReadOtherAlgFile(path);
    }
    RefitAfterRead();
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->UpdateWindow();
}

void CMainFrame::OnRouteClearOther()
{
    if (AfxMessageBox(LoadStringOrEmpty(IDS_OTHER_CLEAR_ASK), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    g_OtherRsnStationCount = 0;
    g_OtherRsnStationCapacity = 0;
    g_OtherIpCount = 0;
    if (g_MainView) RedrawMainViewFull();
}

void CMainFrame::OnUpdateRouteClearOther(CCmdUI* ui) { ui->Enable(g_OtherRsnStationCount >= 1); }

void CMainFrame::OnRouteSimaRead()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_SIMA_OPEN_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_SIMA_OPEN_TITLE);
    // The route read replaces the alignment held: its unsaved changes are asked about first.
    if (dlg.DoModal() != IDOK || !MayReplaceParts(DATA_PART_ALIGNMENT)) return;
    ReadRouteSima(dlg.GetPathName());
    RefitAfterRead();
}

void CMainFrame::OnRouteSimaWrite()
{
    CString path;
    if (AskSavePath("SIM", IDS_SIMA_SAVE_FILTER, IDS_ROUTE_SIMA_TITLE, &path)) WriteRouteSima(path);
}

void CMainFrame::OnUpdateRouteSimaWrite(CCmdUI* ui) { ui->Enable(g_IpCount > 0 || g_RsnStationCount > 0); }

void CMainFrame::OnJdnSimaWrite()
{
    CString path;
    if (AskSavePath("SIM", IDS_SIMA_SAVE_FILTER, IDS_JDN_SIMA_TITLE, &path)) WriteJdnSima(path);
}

void CMainFrame::OnOdnSimaWrite()
{
    CString path;
    if (AskSavePath("SIM", IDS_SIMA_SAVE_FILTER, IDS_ODN_SIMA_TITLE, &path)) WriteOdnSima(path);
}

void CMainFrame::OnJodnRndWrite()
{
    CJDN_RND_OUT options(this);
    if (options.DoModal() != IDOK) return;
    CKEZFileDialog dlg(FALSE, "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, JODN_RND_FILTER);
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_JODN_RND_TITLE);
    if (dlg.DoModal() != IDOK || !MayWriteOverDataSet(dlg.GetPathName())) return;
    // The writer gives -1 when the file was written, 0 when it was not.
    EndDataSetWrite(dlg.GetPathName(), WriteJodnAsRnd(dlg.GetPathName(), options.m_LongitudinalOnly,
                                                     options.m_WithCrossings, options.m_SkipOutside) != 0);
}

void CMainFrame::OnUpdateNeedsSections(CCmdUI* ui) { ui->Enable(g_SectionsComputed != 0); }

void CMainFrame::OnCurveElementText()
{
    CString path;
    if (AskSavePath("TXT", IDS_TEXT_FILTER, IDS_CURVE_TEXT_TITLE, &path)) WriteCurveElementText(path);
}

void CMainFrame::OnCurveElementList()
{
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    g_EditOp = 0;
    CloseModelessWindows();
    CYsoDlg dlg(this);
    g_YsoDlg = &dlg;
    dlg.DoModal();
}

void CMainFrame::OnUpdateCurveElements(CCmdUI* ui) { ui->Enable(g_IpCount >= 3); }

void CMainFrame::OnStationText()
{
    CString path;
    if (AskSavePath("TXT", IDS_TEXT_FILTER, IDS_STATION_TEXT_TITLE, &path) && g_RsnStations) WriteStationText(path);
}

void CMainFrame::OnUpdateStationText(CCmdUI* ui) { ui->Enable(g_RsnStationCount >= 1); }

// ---- The alignment's windows ----------------------------------------------------------------------

void CMainFrame::OnStationCalc()
{
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    g_EditOp = 0;
    CloseModelessWindows();
    if (g_PlslistDlg) {
        SortPlusStations();
        RefreshPlusStationList();
    }
    // The dialog writes the settings the alignment file holds as they are typed and
    // puts back those of its last computation on opening, computed or not.
    const stAlgSettings before = AlgSettingsFromGlobals();
    CRsnCalc dlg(this);
    dlg.DoModal();
    if (AlgSettingsFromGlobals() != before) MarkModified(DATA_PART_ALIGNMENT);
    RefreshRouteStationList();
}

void CMainFrame::OnUpdateStationCalc(CCmdUI* ui)
{
    ui->Enable(g_IpCount >= 2);
    ui->SetCheck(g_RsnCalcDlg != nullptr);
}

void CMainFrame::OnStationList()
{
    g_EditOp = 0;
    CloseModelessWindows();
    g_ShowAlignment = -1;
    if (g_RsnlistDlg) g_RsnlistDlg->DestroyWindow();
    else new CRsnlist(this);
}

void CMainFrame::OnUpdateStationList(CCmdUI* ui) { ui->SetCheck(g_RsnlistDlg != nullptr); }

void CMainFrame::OnPlusStations()
{
    g_EditOp = 0;
    CloseModelessWindows();
    if (g_PlslistDlg) g_PlslistDlg->DestroyWindow();
    else new CPlslist(this);
}

void CMainFrame::OnUpdatePlusStations(CCmdUI* ui) { ui->SetCheck(g_PlslistDlg != nullptr); }

void CMainFrame::OnIpList()
{
    if (!g_MainView) return;
    if (g_IplistDlg) g_IplistDlg->DestroyWindow();
    else new CIplist(this);
}

void CMainFrame::OnUpdateIpList(CCmdUI* ui) { ui->SetCheck(g_IplistDlg != nullptr); }

// 切り出し位置（路線）編集: the chooser picks the step of the station tool (mode 30)
// or clears stations or stakes, which ends the tool.
void CMainFrame::OnStationEdit()
{
    if (!g_MainView) return;
    CRsnEdit chooser(this);
    const INT_PTR result = chooser.DoModal();
    HideAlphaMessage();
    CEventModeParent* modes = MainModeHolder();
    if (result >= 1) {
        // Ending the modes clears g_EditOp: the step chosen goes back after.
        const int32_t step = g_EditOp;
        if (modes) modes->StartMode(MODE_RSN_EDIT, nullptr, false);
        g_EditOp = step;
    } else if (modes) {
        modes->RemoveMode(MODE_RSN_EDIT);
    }
    RedrawMainViewFull();
}

void CMainFrame::OnStationDelete() { ToggleViewMode(MODE_RSN_DELETE); }

void CMainFrame::OnUpdateStationDelete(CCmdUI* ui)
{
    ui->Enable(g_RsnStationCount >= 2);
    CEventModeParent* modes = MainModeHolder();
    ui->SetCheck(modes && modes->HasMode(MODE_RSN_DELETE));
}

// The IP tools and the arbitrary section: mode toggles. Inserting, editing and
// deleting IPs are refused in the 3D view; the section tool asks before it
// takes over the IP table.
namespace {

constexpr UINT IDS_SET_IN_3D = 5784;         // "立体表示中は設定できません"
constexpr UINT IDS_DISCARD_IPS = 5501;       // "現在のＩＰデータは破棄されますがよろしいですか"

struct stIpTool {
    UINT id;
    int mode;
    bool refusedIn3D;
};
constexpr stIpTool kIpTools[] = {
    {ID_IP_SET, MODE_IP_SET, false},         // 基準点（IP点）入力
    {ID_IP_INSERT, MODE_IP_INSERT, true},    // 基準点（IP点）挿入
    {ID_IP_EDIT, MODE_IP_EDIT, true},        // 基準点（IP点）変更
    {ID_IP_DELETE, MODE_IP_DELETE, true},    // 基準点（IP点）削除
    {ID_SECTION_SET, MODE_RSN_SET, false},   // 任意断面登録
};

const stIpTool* FindIpTool(UINT id)
{
    for (const stIpTool& t : kIpTools)
        if (t.id == id) return &t;
    return nullptr;
}

} // namespace

void CMainFrame::OnIpTool(UINT id)
{
    const stIpTool* tool = FindIpTool(id);
    CEventModeParent* modes = MainModeHolder();
    if (!tool || !g_MainView || !modes) return;
    if (!modes->HasMode(tool->mode)) {
        if (tool->refusedIn3D && g_View3D) {
            AfxMessageBox(LoadStringOrEmpty(IDS_SET_IN_3D), MB_ICONERROR);
            return;
        }
        if (id == ID_SECTION_SET && g_IpCount > 0 &&
            AfxMessageBox(LoadStringOrEmpty(IDS_DISCARD_IPS), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    ToggleViewMode(tool->mode);
}

void CMainFrame::OnUpdateIpTool(CCmdUI* ui)
{
    const stIpTool* tool = FindIpTool(ui->m_nID);
    CEventModeParent* modes = MainModeHolder();
    if (!tool || !g_MainView || !modes) return;
    bool enabled = true;
    switch (tool->id) {
    case ID_IP_INSERT: enabled = g_IpCount >= 2; break;
    case ID_IP_EDIT:
    case ID_IP_DELETE: enabled = g_IpCount > 0; break;
    case ID_SECTION_SET: enabled = g_RndValid != 0; break;
    default: break;
    }
    ui->Enable(enabled);
    ui->SetCheck(modes->HasMode(tool->mode) ? 1 : 0);
    if (tool->id == ID_IP_SET && modes->FrontModeId() != 0) modes->UpdateCommandUI();
}
