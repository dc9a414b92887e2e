// The frame's commands of the section calculations along the alignment: from
// the TIN (or, without one, from the random points) and from the contours.
// The calculations ask whether their result is saved; a yes goes to the
// document's section-data save.

#include "frame/MainFrm.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/RouteSettings.h"
#include "app/AlignmentSet.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "modes/ModeFactory.h"
#include "sections/CrossOdn.h"
#include "sections/CrossSectionWindow.h"
#include "sections/ProfileWindow.h"
#include "sections/QdnSection.h"
#include "sections/QuickSections.h"
#include "sections/SectionCalc.h"
#include "sections/SectionCalcRun.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionSiblings.h"
#include "sections/SectionState.h"
#include "platform/fs/Path.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

#include <cstdio>

namespace {

constexpr int32_t MIN_TIN_LINES = 4;    // fewer lines: no usable TIN, the random points are taken
constexpr int32_t MIN_RND_POINTS = 4;
constexpr char QDN_FILTER[] = "簡易断面データ|*.QDN| すべてのファイル|*.*|";
constexpr char QDN_TITLE[] = "簡易断面ファイル名設定";

// Common start: the modes end; a running section sibling program stops the
// command (it has told the user); the edit state and modeless windows go, with
// the section windows, whose sections the calculation replaces.
bool BeginSectionCommand()
{
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    if (CheckSectionSiblingRunning()) return false;
    g_EditOp = 0;
    CloseModelessWindows();
    CloseSectionWindows();
    return true;
}

void SaveSectionData()
{
    if (g_MainFrameHwnd) ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_FILE_SAVE_ALG, 0);
}

// The quick sections with the alignment they belong to (SaveQuickSectionSet)
// under the chosen name, which the alignment save dialogs offer from then on.
void SaveQuickSections()
{
    CKEZFileDialog dlg(FALSE, "QDN", g_DefaultSaveName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, QDN_FILTER);
    dlg.m_ofn.lpstrTitle = QDN_TITLE;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    char name[_MAX_FNAME];
    _splitpath(path.GetString(), nullptr, nullptr, name, nullptr);
    std::snprintf(g_DefaultSaveName, sizeof g_DefaultSaveName, "%s", name);
    SaveQuickSectionSet(path.GetString());
}

} // namespace

void CMainFrame::OnJodnCalc()
{
    if (!BeginSectionCommand()) return;
    INT_PTR choice = 0;   // of dialog 2040; the random-point path counts as 0
    int answer = IDNO;
    if (g_TriLineCount < MIN_TIN_LINES) {
        CQodnParan settings(this);
        if (settings.DoModal() == IDCANCEL) return;
        answer = CalcJodnFromRnd();
    } else {
        CJodn_calc options(this);
        choice = options.DoModal();
        if (choice == IDOK) {
            answer = (g_OdnSource != 0 || g_OdnFollowSurface == 0) ? CalcJodnSections(JODN_SOURCE_TIN)
                                                                   : CalcJodnFollowTin();
        } else if (choice == IDCANCEL) {
            answer = CalcQdnSections();
        }
    }
    // In 3D the sections are switched on whatever was chosen.
    if (g_SectionsComputed && g_View3D == 1) {
        g_ShowSections = -1;
        RedrawMainViewFull();
    }
    if (answer != IDYES) return;
    if (choice == IDCANCEL) SaveQuickSections();
    else SaveSectionData();
}

void CMainFrame::OnUpdateJodnCalc(CCmdUI* ui)
{
    ui->Enable(g_RsnStationCount > 0 && (g_TriValid != 0 || g_RndCount >= MIN_RND_POINTS));
}

void CMainFrame::OnContourSections()
{
    if (!BeginSectionCommand()) return;
    CJodn_calc options(this);
    options.m_HideFlag = 1;
    if (options.DoModal() == 0) return;
    const int answer = CalcJodnFromContours(JODN_CONTOURS);
    MarkModified(DATA_PART_SECTIONS);
    if (answer != IDYES) return;
    if (g_View3D == 1) {
        g_ShowSections = -1;
        g_RedrawFlags = -1;
        if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) {
            g_MainView->InvalidateRect(nullptr, TRUE);
            g_MainView->UpdateWindow();
        }
    }
    SaveSectionData();
}

void CMainFrame::OnUpdateContourSections(CCmdUI* ui) { ui->Enable(g_ContourValid != 0 && g_RsnStationCount > 0); }

// 横断表示: opens or closes the cross-section window (and the shift window with
// it), and with them the quick-section window browsing the stored quick
// sections. A cross-shaped layout is shown with its arms. Without computed
// sections it only toggles the quick-section window.
void CMainFrame::OnCrossSectionWindow()
{
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    if (CheckSectionSiblingRunning()) return;
    g_EditOp = 0;
    const auto closeQuick = [] {
        if (g_QuickOdnDlg && ::IsWindow(g_QuickOdnDlg->m_hWnd)) g_QuickOdnDlg->DestroyWindow();
    };
    if (!g_SectionsComputed) {
        if (g_QuickOdnDlg) closeQuick();
        else if (g_QdnCount > 0) ShowQuickSectionsBrowser();
        return;
    }
    if (g_OdnSftDlg && ::IsWindow(g_OdnSftDlg->m_hWnd)) {
        g_OdnSftDlg->DestroyWindow();
        if (g_OudanDlg) g_OudanDlg->DestroyWindow();
        closeQuick();
        return;
    }
    if (g_OudanDlg) {
        g_OudanDlg->DestroyWindow();
        closeQuick();
        return;
    }
    CloseModelessWindows();
    COudanDlg* w = new COudanDlg(this);
    w->m_CrossSet = g_IpCount > 0 && g_RsnCalcMode == RSN_CALC_CROSS_SHAPED;
    ResetOudanView();
    if (g_QuickOdnDlg || g_QdnCount > 0) ShowQuickSectionsBrowser();
}

void CMainFrame::OnUpdateCrossSectionWindow(CCmdUI* ui)
{
    const bool enabled = g_SectionsComputed != 0 || g_QdnCount >= 1;
    ui->Enable(enabled);
    ui->SetCheck(enabled && (g_OudanDlg != nullptr || g_OdnSftDlg != nullptr));
}

// 十字横断: the pick of the cross-shaped sections' centre (mode 60); the next
// plan click lays the star and opens its window. A second choice ends it.
void CMainFrame::OnCrossShapedSections()
{
    CEventModeParent* modes = MainModeHolder();
    if (!modes) return;
    if (modes->HasMode(MODE_CROSS_ODN)) {
        modes->RemoveMode(MODE_CROSS_ODN);
        if (g_CrossOdnDlg && ::IsWindow(g_CrossOdnDlg->m_hWnd)) g_CrossOdnDlg->DestroyWindow();
        return;
    }
    modes->StartMode(MODE_CROSS_ODN, &g_CrossOdnDlg, true);
    g_EditOp = EDIT_OP_CROSS_ODN_CENTRE;
}

void CMainFrame::OnUpdateCrossShapedSections(CCmdUI* ui)
{
    CEventModeParent* modes = MainModeHolder();
    const bool enabled = g_RndCount > 0 || g_TriValid != 0;
    ui->Enable(enabled);
    ui->SetCheck(enabled && modes && modes->HasMode(MODE_CROSS_ODN) ? 1 : 0);
}

// 縦断表示: opens or closes the longitudinal profile window.
void CMainFrame::OnProfileWindow()
{
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    if (CheckSectionSiblingRunning()) return;
    if (g_ProfileDlg) {
        g_ProfileDlg->DestroyWindow();
        return;
    }
    CloseModelessWindows();
    new CVorikDlg(this);
}

void CMainFrame::OnUpdateProfileWindow(CCmdUI* ui)
{
    ui->Enable(g_SectionsComputed != 0 && g_RsnStationCount >= 2);
    ui->SetCheck(g_ProfileDlg != nullptr);
}
