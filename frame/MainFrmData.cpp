// The frame's data commands: the viewer snapshot with its companions, and the
// view over the whole data or the previous view.

#include "frame/MainFrm.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "platform/fs/Path.h"
#include "render/ViewHistory.h"
#include "sections/SectionStore.h"
#include "tin/TinOrder.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

#include <cstdio>
#include <string>

bool CMainFrame::OpenViewerData(const char* pathIn)
{
    // A copy: callers may pass g_DataFilePath itself, which is rewritten below.
    const CString copy(pathIn);
    const char* path = copy.GetString();
    // The snapshot is read into the arrays: what works on the points held goes first.
    CloseWindowsOfHeldPoints();
    if (ReadVewFile(path) != 0) {
        // Named: a file that is not there or cannot be opened has no other word.
        AfxMessageBox((std::string(path) + "\nVistolaファイルが読み込みできません").c_str(), MB_OK);
        return false;
    }
    DropAlignmentForNewData();
    char name[_MAX_FNAME];
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path);
    _splitpath(path, nullptr, nullptr, name, nullptr);
    std::snprintf(g_DataName, sizeof(g_DataName), "%s", name);
    ResetLayersForNewData();
    LoadDataSetCompanions();
    if (g_TriValid) {
        CDocFileBusy busy;
        MakeDocumentTinOrder();
    }
    g_RedrawFlags = -1;
    return true;
}

// Always enabled: a snapshot chosen in the work folder replaces the data.
void CMainFrame::OnOpenViewerDataFile()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, VIEWER_DATA_FILTER, this);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    dlg.m_ofn.lpstrTitle = VIEWER_DATA_TITLE;
    if (dlg.DoModal() != IDOK) return;
    // The path is kept whole, however long: the snapshot's companions are found by it.
    const CString path = dlg.GetPathName();
    // Unsaved changes of what the snapshot replaces are offered for saving first (cancel keeps them).
    if (g_MainDoc) {
        g_MainDoc->NoteFileToOpen(path);
        const BOOL mayGo = g_MainDoc->SaveModified();
        g_MainDoc->NoteFileToOpen(nullptr);
        if (!mayGo) return;
    }
    if (!OpenViewerData(path)) return;
    // The document is the snapshot now, as after opening it as a document: a
    // later save asks for a point-file name instead of writing over the file
    // that was held before.
    if (g_MainDoc) {
        g_MainDoc->SetPathName(path);
        if (g_RndValid) g_MainDoc->SetTitle(g_DataName);
        g_MainDoc->SetModifiedFlag(FALSE);
    }
    MarkUnmodified(DATA_PARTS_DATA_SET);
    RedrawMainViewFull();
}

void CMainFrame::OnViewWhole()
{
    ResetViewToExtents();
    // The whole view is the plan view: the 3D controls of the top bar go.
    SendMessage(WM_TIMER, FRAME_TIMER_3D_CONTROLS);
}

void CMainFrame::OnViewPrevious()
{
    RestorePreviousView();
    RedrawMainViewFull();
}
