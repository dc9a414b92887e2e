#include "ui/FileDialogs.h"

#include "app/FileHelpers.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"

#include <cstring>

CKEZFileDialog::CKEZFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                               CWnd* parent)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags, filter, parent)
{
    m_ofn.lpstrInitialDir = g_WorkFolder;
}

CKEZFileDialogEx::CKEZFileDialogEx(DWORD flags, LPCSTR filter, CWnd* parent)
    : CKEZFileDialog(TRUE, nullptr, nullptr, flags, filter, parent)
{
}

INT_PTR CKEZFileDialogEx::DoModal()
{
    const INT_PTR result = CKEZFileDialog::DoModal();
    if (result != IDOK || !(m_ofn.Flags & OFN_ALLOWMULTISELECT)) return result;
    if (m_paths.size() > static_cast<size_t>(MAX_FILES)) {
        CString msg;
        msg.Format("選択したファイルが多すぎます。%ld個以下にしてください。", static_cast<long>(MAX_FILES));
        AfxMessageBox(msg, MB_OK);
        return TOO_MANY_FILES;
    }
    return IDOK;
}

bool AskSavePath(const char* defaultExt, UINT filterId, UINT titleId, CString* path)
{
    CKEZFileDialog dlg(FALSE, defaultExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(filterId));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(titleId);
    if (dlg.DoModal() != IDOK) return false;
    *path = dlg.GetPathName();
    return true;
}

void CollectSelectedFileNames(CKEZFileDialogEx& dialog, std::vector<CString>& names)
{
    names.clear();
    POSITION pos = dialog.GetStartPosition();
    while (pos) names.push_back(dialog.GetNextPathName(pos));
}

void LoadFileDialogInitialDir()
{
    g_WorkFolder[0] = '\0';
    char folder[MAX_PATH];
    char path[MAX_PATH * 2];
    FILE* fp = nullptr;
    if (GetUserDataFolder(folder) > 0) {
        std::snprintf(path, sizeof(path), "%s%s", folder, WORK_FOLDER_FILE);
        fp = kfopen(path, "rt");
    }
    if (!fp && GetWindowsDirectory(folder, sizeof(folder)) > 0) {
        const size_t n = std::strlen(folder);
        std::snprintf(path, sizeof(path), "%s%s%s", folder, (n && folder[n - 1] != '/' && folder[n - 1] != '\\') ? "/" : "",
                      WORK_FOLDER_FILE);
        fp = kfopen(path, "rt");
    }
    if (!fp) return;
    char line[1024] = {};
    const bool got = std::fgets(line, sizeof(line), fp) != nullptr;
    std::fclose(fp);
    if (!got) return;
    line[std::strcspn(line, "\r\n")] = '\0';
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(line, drive, dir, name, ext);
    std::snprintf(g_WorkFolder, MAX_PATH, "%s%s", drive, dir);
}
