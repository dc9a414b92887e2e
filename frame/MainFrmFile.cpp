// The frame's work-folder command (ファイル > 作業フォルダ指定): the folder
// browser, the work-folder file and what follows a new folder.

#include "frame/MainFrm.h"

#include "app/FileHelpers.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "ui/FileDialogs.h"
#include "ui/PreferenceDlg.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kWorkFolderTitle = "作業フォルダの選択";
constexpr const char* kWorkFolderHelp = "作業フォルダ指定";
constexpr const char* kFolderTooLong =
    "作業フォルダを設定できませんでした。\n\nフォルダパスが長すぎる事が原因の場合があります。\n別フォルダを指定してみてください。";
constexpr const char* kFolderFileNotWritten =
    "作業フォルダを記録できませんでした。\n作業フォルダの一覧ファイルに書き込めません。";

bool IsExistingFolder(const char* path)
{
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

enum class BrowseResult { Cancelled, Chosen, TooLong };

// Asks for an existing folder, opening on the work folder. A typed name that
// is no folder is refused with a warning and the browser opens again.
BrowseResult BrowseWorkFolder(CWnd* owner, CString& folder)
{
    for (;;) {
        if (!AfxBrowseForFolder(owner, kWorkFolderTitle, g_WorkFolder, folder)) return BrowseResult::Cancelled;
        // The work-folder file keeps the folder as one line: a line break in its
        // name cannot be kept.
        const bool lineBreak = folder.FindOneOf("\r\n") >= 0;
        if (IsExistingFolder(folder) && !lineBreak) break;
        CString warning;
        warning.Format("%s\n%s\n%s", "フォルダー :", static_cast<const char*>(folder),
                       lineBreak ? "は名前に改行を含むため、作業フォルダに設定できません。別のフォルダーを選択してください。"
                                 : "は存在しません。別のフォルダーを選択してください。");
        AfxMessageBox(warning, MB_ICONWARNING);
    }
    if (!PathEndsWithSeparator(folder)) folder += '/';
    return folder.GetLength() < MAX_PATH ? BrowseResult::Chosen : BrowseResult::TooLong;
}

} // namespace

void CMainFrame::OnSelectWorkFolder()
{
    CString folder;
    BrowseResult result = BrowseWorkFolder(this, folder);
    while (result == BrowseResult::TooLong) {
        if (AfxMessageBox(kFolderTooLong, MB_ICONWARNING | MB_RETRYCANCEL) != IDRETRY) break;
        result = BrowseWorkFolder(this, folder);
    }
    if (result == BrowseResult::Chosen) {
        std::snprintf(g_WorkFolder, MAX_PATH, "%s", static_cast<const char*>(folder));
        if (WriteWorkFolderFile()) {
            CString status;
            status.Format("%s%s", g_WorkFolder, " が設定されました。");
            if (g_StatusBar) g_StatusBar->SetPaneText(0, status);
        } else {
            AfxMessageBox(kFolderFileNotWritten, MB_ICONWARNING);
        }
    }
    // Whatever happened, the folder is the one the file holds.
    LoadFileDialogInitialDir();
    if (g_WorkFolder[0]) SetCurrentDirectory(g_WorkFolder);
    if (CPreferenceDlg* window = PreferenceWindow()) {
        if (window->m_BackupPage.m_hWnd) window->m_BackupPage.UpdateBackupFileName();
        if (window->m_ParamPage.m_hWnd) window->m_ParamPage.ShowWorkFolder();
    }
}

void CMainFrame::OnUpdateSelectWorkFolder(CCmdUI* ui)
{
    ui->Enable(TRUE);
    CString help;
    help.Format("%s [ %s ]", kWorkFolderHelp, g_WorkFolder);
    SetBarHelpText(&m_wndTopBar, stBarHelpText{static_cast<int>(ID_SELECT_WORK_FOLDER), help});
}
