// The frame's commands of the section calculations along the alignment: from
// the TIN (or, without one, from the random points) and from the contours.
// The calculations ask whether their result is saved; a yes goes to the
// document's section-data save.

#include "frame/MainFrm.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "sections/CrossSectionWindow.h"
#include "sections/ProfileWindow.h"
#include "sections/SectionCalc.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionEdits.h"
#include "sections/SectionState.h"
#include "ui/AlphaMessage.h"
#include "ui/NotAvailable.h"

namespace {

constexpr int32_t MIN_TIN_LINES = 4;    // fewer lines: no usable TIN, the random points are taken
constexpr int32_t MIN_RND_POINTS = 4;
constexpr char QUICK_SECTIONS[] = "簡易断面";

// Common start: the modes end; a running section sibling program stops the
// command (it has told the user); the edit state and modeless windows go.
bool BeginSectionCommand()
{
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    if (CheckSectionSiblingRunning()) return false;
    g_EditOp = 0;
    CloseModelessWindows();
    return true;
}

void SaveSectionData()
{
    if (g_MainFrameHwnd) ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_FILE_SAVE_ALG, 0);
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
            ReportNotAvailableYet(QUICK_SECTIONS);
        }
    }
    // In 3D the sections are switched on whatever was chosen.
    if (g_SectionsComputed && g_View3D == 1) {
        g_ShowSections = -1;
        RedrawMainViewFull();
    }
    if (answer == IDYES && choice != IDCANCEL) SaveSectionData();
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
    g_DataModified = -1;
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
// it). A cross-shaped layout is shown with its arms.
void CMainFrame::OnCrossSectionWindow()
{
    g_EditOp = 0;
    if (!g_SectionsComputed) return;
    if (g_OdnSftDlg && ::IsWindow(g_OdnSftDlg->m_hWnd)) {
        g_OdnSftDlg->DestroyWindow();
        if (g_OudanDlg) g_OudanDlg->DestroyWindow();
        return;
    }
    if (g_OudanDlg) {
        g_OudanDlg->DestroyWindow();
        return;
    }
    CloseModelessWindows();
    COudanDlg* w = new COudanDlg(this);
    w->m_CrossSet = g_IpCount > 0 && g_RsnCalcMode == RSN_CALC_CROSS_SHAPED;
    ResetOudanView();
}

void CMainFrame::OnUpdateCrossSectionWindow(CCmdUI* ui)
{
    ui->Enable(g_SectionsComputed != 0);
    ui->SetCheck(g_OudanDlg != nullptr);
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
