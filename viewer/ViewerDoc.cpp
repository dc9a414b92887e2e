// The viewer's document commands; see ViewerDoc.h.
#include "viewer/ViewerDoc.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "frame/MainFrm.h"
#include "frame/SiblingPrograms.h"
#include "platform/kernel/Process.h"
#include "platform/res/Resources.h"
#include "ui/FileDialogs.h"
#include "viewer/ViewerApp.h"

#include <vector>

namespace {

constexpr UINT IDS_SAVE_FIRST = 5619;
constexpr UINT IDS_NO_MEMORY = 5386;
constexpr UINT IDS_MESH_NOT_INSTALLED = 5365;
constexpr UINT IDS_MESH_NO_PATH = 5364;
constexpr UINT IDS_MESH_BAD_FILE = 5366;
constexpr UINT IDS_NOTHING_TO_WRITE = 5614;   // "出力するデータがありません。"

} // namespace

UINT MeshProgramStartMessage(int startResult)
{
    switch (startResult) {
    case 0: return IDS_NO_MEMORY;
    case SE_ERR_FNF: return IDS_MESH_NOT_INSTALLED;
    case SE_ERR_PNF: return IDS_MESH_NO_PATH;
    // A file that is there and cannot run: not executable, or no program at all.
    case SE_ERR_ACCESSDENIED:
    case 11: return IDS_MESH_BAD_FILE;
    default: return 0;
    }
}

IMPLEMENT_DYNCREATE(CDunex_3DDoc, CTerravaDoc)

BEGIN_MESSAGE_MAP(CDunex_3DDoc, CTerravaDoc)
    ON_COMMAND(ID_START_MESH_PROGRAM, OnStartMeshProgram)
    ON_COMMAND(ID_SAVE_VIEWER_DATA, OnSaveViewerData)
END_MESSAGE_MAP()

BOOL CDunex_3DDoc::OnOpenDocument(LPCSTR path)
{
    const BOOL opened = CTerravaDoc::OnOpenDocument(path);
    if (auto* frame = dynamic_cast<CViewerMainFrame*>(AfxGetMainWnd())) frame->FollowHeldSet();
    return opened;
}

void CDunex_3DDoc::OnStartMeshProgram()
{
    if (BringSiblingProgramForward(MESH_PROGRAM_CLASS)) return;
    // The data go with the program when they are loaded, saved first when the
    // user agrees; unsaved data the user keeps are not handed over.
    bool withData = g_RndValid != 0;
    if (withData && IsModified()) {
        if (AfxMessageBox(LoadStringOrEmpty(IDS_SAVE_FIRST), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            if (CWnd* frame = AfxGetMainWnd()) frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
            // A cancelled or failed save leaves nothing the program could open.
            withData = !IsModified() && g_DataFilePath[0] != '\0';
        } else {
            withData = false;
        }
    }
    std::vector<CString> arguments;
    if (withData) arguments.emplace_back(g_DataFilePath);
    const int result = StartSiblingProgram(MESH_PROGRAM, arguments, g_ProgramFolder);
    if (const UINT message = MeshProgramStartMessage(result)) AfxMessageBox(LoadStringOrEmpty(message), MB_ICONERROR);
}

void CDunex_3DDoc::OnSaveViewerData()
{
    // A snapshot without points holds nothing: no file is asked for, and none
    // the user has is replaced by an empty one.
    if (g_RndCount < 1) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NOTHING_TO_WRITE), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CKEZFileDialog dlg(FALSE, "VEW", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, VIEWER_DATA_FILTER);
    dlg.m_ofn.lpstrTitle = VIEWER_DATA_TITLE;
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    // A snapshot another program has open, or the one held read-only, is not written over unasked.
    if (dlg.DoModal() != IDOK || !MayWriteOverDataSet(dlg.GetPathName())) return;
    EndDataSetWrite(dlg.GetPathName(), WriteVewFileWhole(dlg.GetPathName()));
}
