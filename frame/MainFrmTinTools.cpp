// The frame's TIN tool commands: the automatic outline, the ridge and valley
// correction, the deletion of lines at unused points, and the bridge and tunnel
// merges with the portal arches.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "tin/BndAutoDlg.h"
#include "tin/RidgeValley.h"
#include "tin/TinCrossings.h"
#include "tin/TinUi.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <vector>

namespace {

constexpr UINT IDS_MERGE_FILTER = 5395;     // "ランダムデータファイル (*.RND)|*.RND|すべてのファイル|*.*||"
constexpr UINT IDS_MERGE_TITLE = 5477;      // "橋梁、トンネルランダムデータ読み込み"
constexpr UINT IDS_ROUTE_FILTER = 5801;     // "路線ルートデータファイル (*.RUT)|*.RUT|すべてのファイル|*.*||"
constexpr UINT IDS_PORTAL_TITLE = 5325;     // "トンネル開口部データ登録"
// The same string number as IDS_NO_TIN in MainFrmTin.cpp, so a change to the resource text shows
// in the TIN editing message too.
constexpr UINT IDS_WATER_NO_TIN = 5553;     // "三角網が計算されていません"
constexpr const char* TEXT_DELETE_MERGED_ASK =
    "合成した橋梁・トンネルの三角網 %d 本も削除されます。\nよろしいですか";

// Repaints the view at once. The flags are set before UpdateWindow because that call runs the
// paint handler before it returns; FALSE skips erasing the background. Without a view or its
// window nothing happens, so callers need no check of their own.
void RepaintMainView()
{
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd)) return;
    g_RedrawFlags = -1;
    g_MainView->InvalidateRect(nullptr, FALSE);
    g_MainView->UpdateWindow();
}

} // namespace

void CMainFrame::OnAutoOutline()
{
    if (g_ProgressHwnd) return;
    // Pending edit operations end and modeless windows close before the modal dialog opens. The
    // progress test comes first, so a running computation leaves all of this untouched.
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
    CloseModelessWindows();
    CBndAuto dialog(this);
    g_BndAutoDlg = &dialog;
    dialog.m_Busy = 0;
    dialog.m_AbortRequest = 1;
    dialog.DoModal();
}

void CMainFrame::OnUpdateAutoOutline(CCmdUI* ui) { ui->Enable(g_RndValid != 0); }

void CMainFrame::OnUpdateTriValid(CCmdUI* ui) { ui->Enable(g_TriValid != 0); }

void CMainFrame::OnRidgeValley()
{
    ShowWaitCursor(true);
    CorrectRidgeValley();
    ShowWaitCursor(false);
    RepaintMainView();
}

void CMainFrame::OnDeleteUnusedTriangles()
{
    // Lines of a merged bridge or tunnel carry negated numbers; losing them is asked first.
    const stUnusedLineCount count = CountUnusedPointLines();
    // With marked at 0 the deletion goes ahead without a question. With 12 the text names 12
    // lines, and any answer but Yes leaves before anything is deleted.
    if (count.marked > 0) {
        CString text;
        // The cast matches the %d in the text: a variadic argument is not converted to the type
        // the format expects.
        text.Format(TEXT_DELETE_MERGED_ASK, static_cast<int>(count.marked));
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    DeleteUnusedPointTriangles();
    RepaintMainView();
}

void CMainFrame::OnBridgeTunnelMerge()
{
    CKEZFileDialogEx dialog(OFN_ENABLESIZING | OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY |
                                OFN_OVERWRITEPROMPT,
                            LoadStringOrEmpty(IDS_MERGE_FILTER));
    dialog.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_MERGE_TITLE);
    if (dialog.DoModal() != IDOK) return;
    std::vector<CString> paths;
    CollectSelectedFileNames(dialog, paths);
    // Files are merged one by one in the order of the collected list. One that cannot be opened is
    // skipped and the rest still go on; the view is repainted once, after the last.
    for (const CString& path : paths)
        if (FILE* fp = kfopen(path, "rt")) MergeBridgeTunnelPoints(path, fp);
    RepaintMainView();
}

void CMainFrame::OnTunnelPortals()
{
    CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_ROUTE_FILTER));
    dialog.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_PORTAL_TITLE);
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    // Cancel has already returned above, so the repaint below runs for every chosen file, even one
    // that could not be opened.
    if (FILE* fp = kfopen(path, "rt")) GetTunnelOpeningPoints(fp, path);
    RepaintMainView();
}

// For commands that stay greyed whatever the state of the data.
void CMainFrame::OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }

void CMainFrame::OnBreakLineTool()
{
    ToggleViewMode(MODE_BREAK_LINE, DLG_BREAK_LINE, WindowBinding::Bound);
}

void CMainFrame::OnUpdateBreakLineTool(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    // The counts are strict: at least 2 TIN lines and 4 points are needed, so 3 points leave the
    // tool disabled even with a valid TIN.
    ui->Enable(g_TriValid != 0 && g_TriLineCount > 1 && g_RndValid != 0 && g_RndCount > 3);
    // Checked only while this is the front mode. Unlike the HasMode tests in the other handlers
    // here, a break-line mode that is held behind another one shows no check.
    ui->SetCheck(modes && modes->FrontModeId() == MODE_BREAK_LINE ? 1 : 0);
}

void CMainFrame::OnTinCrossings() { ToggleViewMode(MODE_TRI_CROSS); }

void CMainFrame::OnUpdateTinCrossings(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_RndValid != 0 && g_TriValid != 0);
    ui->SetCheck(modes && modes->HasMode(MODE_TRI_CROSS) ? 1 : 0);
}

// ---- Water divide --------------------------------------------------------------------------

void CMainFrame::OnWaterDivide()
{
    if (g_ProgressHwnd) return;
    // Runs before the TIN test, so even a refused command clears the edit state and closes the
    // modeless windows. OnWaterRun differs: it clears only g_TriEditMode, and only when it
    // refuses.
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    CloseModelessWindows();
    if (!g_TriValid) {
        AfxMessageBox(LoadStringOrEmpty(IDS_WATER_NO_TIN), MB_ICONINFORMATION | MB_OK);
        g_TriEditMode = 0;
        // Without a TIN the mode is removed if it is held, not toggled, since a toggle would start
        // it when it was off.
        if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_WATER_DIVIDE))
            modes->RemoveMode(MODE_WATER_DIVIDE);
        return;
    }
    ToggleViewMode(MODE_WATER_DIVIDE);
    // Only marks the view for a full redraw; unlike RepaintMainView, this line does not itself
    // cause a paint.
    g_RedrawFlags = -1;
}

void CMainFrame::OnUpdateWaterDivide(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_TriValid != 0);
    ui->SetCheck(modes && modes->HasMode(MODE_WATER_DIVIDE) ? 1 : 0);
}

// ---- Water run ---------------------------------------------------------------------------------

void CMainFrame::OnWaterRun()
{
    // A running computation or a missing view ends the command silently, while a missing TIN is
    // reported to the user. In that case a water-run mode already held is left as it is.
    if (g_ProgressHwnd || !g_MainView) return;
    if (!g_TriValid) {
        AfxMessageBox(LoadStringOrEmpty(IDS_WATER_NO_TIN), MB_ICONINFORMATION | MB_OK);
        g_TriEditMode = 0;
        return;
    }
    ToggleViewMode(MODE_WATER_RUN, DLG_FLOW);
}

void CMainFrame::OnUpdateWaterRun(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_TriValid != 0);
    ui->SetCheck(modes && modes->HasMode(MODE_WATER_RUN) ? 1 : 0);
}

// ---- Visible area ------------------------------------------------------------------------------

void CMainFrame::OnVisibleArea()
{
    // The TIN is not tested here; that condition sits in OnUpdateVisibleArea, which greys the
    // command while g_TriValid is 0.
    if (g_ProgressHwnd || !g_MainView) return;
    ToggleViewMode(MODE_VISIBLE_AREA_CALC, DLG_AREA_MAP);
}

void CMainFrame::OnUpdateVisibleArea(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_TriValid != 0);
    ui->SetCheck(modes && modes->HasMode(MODE_VISIBLE_AREA_CALC) ? 1 : 0);
}

// ---- Sag curve ---------------------------------------------------------------------------------

void CMainFrame::OnTower()
{
    if (g_ProgressHwnd || !g_MainView) return;
    ToggleViewMode(MODE_TOWER, DLG_TOWER);
}

void CMainFrame::OnUpdateTower(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    // Needs points but no TIN: one loaded point is enough to enable the command.
    ui->Enable(g_RndCount > 0);
    ui->SetCheck(modes && modes->HasMode(MODE_TOWER) ? 1 : 0);
}
