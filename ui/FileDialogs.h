#pragma once
// The file dialogs of the program: every one starts in the shared initial
// folder, the user's work folder; the multi-select one refuses more than 1000
// files. LoadFileDialogInitialDir sets that folder from the work-folder file.

#include "platform/afx/Afx.h"

#include <vector>

class CKEZFileDialog : public CFileDialog {
public:
    CKEZFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                   DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                   CWnd* parent = nullptr);
};

class CKEZFileDialogEx : public CKEZFileDialog {
public:
    static constexpr int MAX_FILES = 1000;
    // The answer DoModal gives when more than MAX_FILES were chosen.
    static constexpr INT_PTR TOO_MANY_FILES = 3;
    CKEZFileDialogEx(DWORD flags, LPCSTR filter, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
};

// A save dialog (overwrite prompt, no read-only box) with the filter and title
// of these string ids; the chosen path, false when cancelled.
bool AskSavePath(const char* defaultExt, UINT filterId, UINT titleId, CString* path);

// Sets g_WorkFolder (the initial folder of every file dialog) from the first line
// of the work-folder file, in the per-user data folder or else the system
// folder: a line ending with a separator gives that folder, a line without one
// its parent. Empty when neither file can be read.
void LoadFileDialogInitialDir();
// Every full path chosen in a multi-select dialog, in the order of the selection.
void CollectSelectedFileNames(CKEZFileDialogEx& dialog, std::vector<CString>& names);
