// The frame's point import command: the question before adding to loaded
// points, the import dialog, and the redraw after it; the LAS export command.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "exchange/ImportDlg.h"
#include "exchange/LasOutDlg.h"
#include "ui/AlphaMessage.h"

namespace {
constexpr int IDS_ADD_TO_LOADED = 5467;   // "既にデータが読み込まれていますが\n追加してよろしいですか"
bool s_ImportRunning = false;             // a second entry while the dialog runs is refused
} // namespace

void CMainFrame::OnDataImport()
{
    if (s_ImportRunning) return;
    if (g_RndCount > 0 &&
        AfxMessageBox(LoadStringOrEmpty(IDS_ADD_TO_LOADED), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    s_ImportRunning = true;
    CTorikomiDlg dialog(this);
    dialog.DoModal();
    s_ImportRunning = false;
    RedrawMainViewFull();
}

void CMainFrame::OnLasExport()
{
    CLasOutDlg dialog(this);
    dialog.DoModal();
}
