#include "ui/BackupMsg.h"

#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/TerravaView.h"
#include "app/BackupSettings.h"
#include "frame/MainFrm.h"
#include "ui/PreferenceDlg.h"

#include <string>

CBackupMsg* g_BackupMsg = nullptr;

namespace {
constexpr UINT IDD_BACKUP_MSG = 1989;
constexpr int IDC_SAVE = 1747, IDC_SAVE_AS = 1748, IDC_BACKUP = 1749, IDC_DISMISS = 1453;
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kCloseAfterMs = 20000;

CDocument* ActiveDocument()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? frame->GetActiveDocument() : nullptr;
}

void SendFrameTimer(UINT_PTR id)
{
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) g_MainFrame->SendMessage(WM_TIMER, id);
}
} // namespace

void NameBackupFile(bool toWorkFolder)
{
    const std::string userFolder = DefaultBackupFolder();
    const char* folder = toWorkFolder ? g_WorkFolder : userFolder.c_str();
    std::string name = BACKUP_FILE_NAME;
    // Others may share the work folder, with documents of the same title: the
    // name tells this user's document from theirs.
    if (toWorkFolder)
        if (CDocument* doc = ActiveDocument())
            name = WorkFolderBackupName(doc->GetTitle(), doc->GetPathName(), userFolder.c_str());
    // A path the parameter file cannot keep is no backup's: the backup then says so.
    if (!ComposeBackupFilePath(folder, name.c_str(), g_BackupFilePath)) g_BackupFilePath[0] = '\0';
}

BEGIN_MESSAGE_MAP(CBackupMsg, CDialogEx)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_BN_CLICKED(IDC_SAVE_AS, OnSaveAs)
    ON_BN_CLICKED(IDC_BACKUP, OnBackup)
    ON_COMMAND(IDC_DISMISS, OnDismiss)
    ON_WM_TIMER()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CBackupMsg::CBackupMsg(CWnd* parent) : CDialogEx(IDD_BACKUP_MSG, parent)
{
    g_BackupMsg = this;
    Create(IDD_BACKUP_MSG, parent);
}

BOOL CBackupMsg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        CRect view, me;
        g_MainView->GetClientRect(&view);
        g_MainView->ClientToScreen(&view);
        GetWindowRect(&me);
        SetWindowPos(nullptr, view.left, view.bottom - me.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetTimer(kCloseTimer, kCloseAfterMs);
    return TRUE;
}

void CBackupMsg::OnSave()
{
    KillTimer(kCloseTimer);
    SendFrameTimer(FRAME_TIMER_SAVE);
    DestroyWindow();
}

void CBackupMsg::OnSaveAs()
{
    KillTimer(kCloseTimer);
    SendFrameTimer(FRAME_TIMER_SAVE_AS);
    DestroyWindow();
}

bool WriteReminderBackup()
{
    // Named after the document it holds (a name of the work folder the preferences
    // gave another document would replace that one's backup); while the preferences
    // window is open, its backup page names it as it shows.
    if (!g_PreferenceDlg) NameBackupFile(g_BackupToWorkFolder != 0);
    // The parameter file keeps no longer backup path (an empty one did not fit it).
    if (!g_BackupFilePath[0]) {
        CString text;
        text.Format("バックアップファイルのパスが、設定ファイルに記録できる %d バイトを超えるため、"
                    "バックアップできません。",
                    BACKUP_FILE_PATH_MAX);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The backup replaces the previous one only when it was written in full; one
    // that cannot be is told with its file and why (the previous one stays).
    const bool written = WriteVewFileWhole(g_BackupFilePath);
    // A parameter file with a line that could not be read stays for the user to mend.
    if (!g_ParamFileDamaged) WriteBackupSettings();
    return written;
}

void CBackupMsg::OnBackup()
{
    KillTimer(kCloseTimer);
    WriteReminderBackup();
    DestroyWindow();
}

void CBackupMsg::OnTimer(UINT_PTR id)
{
    if (id != kCloseTimer) {
        CDialogEx::OnTimer(id);
        return;
    }
    KillTimer(kCloseTimer);
    g_BackupMsg = nullptr;
    DestroyWindow();
}

void CBackupMsg::OnClose()
{
    g_BackupMsg = nullptr;
    DestroyWindow();
}

void CBackupMsg::OnCancel()
{
    g_BackupMsg = nullptr;
    DestroyWindow();
}

void CBackupMsg::PostNcDestroy()
{
    if (g_BackupMsg == this) g_BackupMsg = nullptr;
    delete this;
}
