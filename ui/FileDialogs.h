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
// of these string ids, offering fileName when given; the chosen path, false
// when cancelled.
bool AskSavePath(const char* defaultExt, UINT filterId, UINT titleId, CString* path, const char* fileName = nullptr);
// An open dialog with the filter and title of these string ids; the chosen
// path, false when cancelled.
bool AskOpenPath(UINT filterId, UINT titleId, CString* path);
// The picture save dialog: a save dialog with a panel (template 1992) for the
// picture's size and the JPEG quality. The owner sets the normal and maximum
// sizes, the quality, the filter (SetFilter; the second type is JPEG, the only
// one that shows the quality), m_ofn.lpstrTitle and m_ofn.nFilterIndex before
// DoModal, and reads the chosen size (m_NormalWidth, m_NormalHeight), the
// quality and the file type afterwards. Sizes typed are kept within 64 and the
// maximum (at most 16384); the lists offer the powers of two from 256 below
// the maximum and the maximum itself.
class CBmpSetFileDialog : public CKEZFileDialog {
public:
    static constexpr UINT IDD = 1992;
    static constexpr int32_t SIZE_LIMIT = 16384;
    static constexpr int32_t SIZE_MIN = 64;
    static constexpr DWORD JPEG_TYPE = 2;   // file type index that shows the quality

    explicit CBmpSetFileDialog(CWnd* parent = nullptr);

    int32_t m_NormalWidth = 0;
    int32_t m_NormalHeight = 0;
    int32_t m_MaxHeight = 0;
    int32_t m_MaxWidth = 0;
    CComboBox m_HeightList;
    CComboBox m_WidthList;
    int32_t m_Quality = 0;
    int m_SliderPos = 0;
    CSliderCtrl m_QualitySlider;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Reads the size fields (clamped) into the normal size and exchanges the data.
    void OnOK() override;
    BOOL OnFileNameOK() override;
    void OnTypeChange() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnMaxSize();
    void OnNormalSize();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowSize(int32_t width, int32_t height);
    void ShowQuality();
    void ShowQualityControls();
};

// A report list that tells a plain function of every click: row and column
// (-1 where none).
class CMyListCtrl : public CListCtrl {
public:
    using ClickCallback = void (*)(int row, int column);
    ClickCallback m_pClickCallback = nullptr;

protected:
    void OnClick(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// Sets g_WorkFolder (the initial folder of every file dialog) from the first line
// of the work-folder file, in the per-user data folder or else the system
// folder: a line ending with a separator gives that folder, a line without one
// its parent. Empty when neither file can be read.
void LoadFileDialogInitialDir();
// Every full path chosen in a multi-select dialog, in the order of the selection.
void CollectSelectedFileNames(CKEZFileDialogEx& dialog, std::vector<CString>& names);
