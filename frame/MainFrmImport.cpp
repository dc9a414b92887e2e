// The frame's point import command: the question before adding to loaded
// points, the import dialog, and the redraw after it; the LandXML import
// command; the LAS export command.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "exchange/ImportDlg.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/LasOutDlg.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

namespace {
constexpr int IDS_ADD_TO_LOADED = 5467;   // "既にデータが読み込まれていますが\n追加してよろしいですか"
bool s_ImportRunning = false;             // a second entry while the dialog runs is refused
} // namespace

void CMainFrame::OnDataImport()
{
    CTorikomiDlg dialog(this);
    RunDataImport(&dialog);
}

void CMainFrame::RunDataImport(CTorikomiDlg* dialog)
{
    if (s_ImportRunning) return;
    if (g_RndCount > 0 &&
        AfxMessageBox(LoadStringOrEmpty(IDS_ADD_TO_LOADED), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    s_ImportRunning = true;
    dialog->DoModal();
    s_ImportRunning = false;
    RedrawMainViewFull();
}

void CMainFrame::OnLandXmlImport()
{
    CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          ImportKindFilter(IMPORT_KIND_LANDXML), this);
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    const CString path = dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
    std::vector<LandXmlImportItem> items;
    if (!path.IsEmpty() && ChooseLandXmlItems(this, path, LANDXML_IMPORT_KINDS, LANDXML_COMMAND_NOTE, &items)) {
        Invalidate();
        UpdateWindow();
        if (!items.empty()) {
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            ImportLandXmlChoice(this, path, items);
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
    }
    RedrawMainViewFull();
    SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
}

void CMainFrame::OnLasExport()
{
    CLasOutDlg dialog(this);
    dialog.DoModal();
}
