/*
 * Asks the user for file names through the common file dialogs, which start in g_WorkFolder;
 * LoadFileDialogInitialDir fills that folder from a one-line text file, so it has to run before a
 * dialog opens. AskSavePath and AskOpenPath run one modal dialog and hand back a single path. The
 * multiple-selection dialog limits the number of files, and its names are collected afterwards.
 * The picture dialog adds a panel for size and JPEG quality, whose members carry the starting
 * values in and the chosen ones out.
 */
#include "ui/FileDialogs.h"

#include "app/DocFileFormats.h"
#include "app/FileHelpers.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The number of files is checked only after OK in a multiple-selection dialog. Too many files give
// TOO_MANY_FILES in place of IDOK, so a caller that goes on only with IDOK drops the selection.
// Exactly MAX_FILES files still pass.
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

namespace {

// *path is written only after OK; on cancel the caller's string keeps its old text.
bool AskPath(BOOL open, const char* defaultExt, UINT filterId, UINT titleId, CString* path,
             const char* fileName = nullptr)
{
    CKEZFileDialog dlg(open, defaultExt, fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(filterId));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(titleId);
    if (dlg.DoModal() != IDOK) return false;
    *path = dlg.GetPathName();
    return true;
}

} // namespace

bool AskSavePath(const char* defaultExt, UINT filterId, UINT titleId, CString* path, const char* fileName)
{
    return AskPath(FALSE, defaultExt, filterId, titleId, path, fileName);
}

bool AskOpenPath(UINT filterId, UINT titleId, CString* path) { return AskPath(TRUE, nullptr, filterId, titleId, path); }

void CollectSelectedFileNames(CKEZFileDialogEx& dialog, std::vector<CString>& names)
{
    names.clear();
    // GetNextPathName moves pos on and makes it null after the last name, which ends the loop.
    POSITION pos = dialog.GetStartPosition();
    while (pos) names.push_back(dialog.GetNextPathName(pos));
}

// The folder is emptied first, so every early return leaves it empty rather than at an older
// value. The file in the user data folder comes first; the one in the Windows folder is tried only
// when that cannot be opened.
void LoadFileDialogInitialDir()
{
    g_WorkFolder[0] = '\0';
    char folder[MAX_PATH];
    FILE* fp = nullptr;
    if (GetUserDataFolder(folder) > 0) fp = kfopen((std::string(folder) + WORK_FOLDER_FILE).c_str(), "rt");
    if (!fp && GetWindowsDirectory(folder, sizeof(folder)) > 0)
        fp = kfopen((std::string(folder) + (PathEndsWithSeparator(folder) ? "" : "/") + WORK_FOLDER_FILE).c_str(), "rt");
    if (!fp) return;
    // With MAX_PATH 260 this is 265 bytes: 259 for the path, 3 for the mark, 2 for the line end
    // and 1 for the closing zero.
    char line[MAX_PATH + 5] = {};   // the longest path, a line end and a UTF-8 mark before it
    const bool got = std::fgets(line, sizeof(line), fp) != nullptr;
    std::fclose(fp);
    if (!got) return;
    // A line longer than any path names no folder: never the folder of its first part.
    size_t length = std::strcspn(line, "\r\n");
    line[length] = '\0';
    // A file saved by an editor with the UTF-8 mark before its line.
    const char* path = line;
    SkipUtf8Mark(1, &path, &length);
    // Tested after the mark is skipped, so a path of 259 characters passes with or without it. A
    // line that fgets had to cut holds 264 characters, still 261 without a mark, and is refused
    // here.
    if (length >= static_cast<size_t>(MAX_PATH)) return;
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, name, ext);
    // Only drive and directory are kept: "C:\data\plan.txt" gives "C:\data\". A last part without
    // a separator after it counts as a file name, so "C:\data" gives "C:\".
    std::snprintf(g_WorkFolder, MAX_PATH, "%s%s", drive, dir);
}

// ---- Picture save dialog -------------------------------------------------------------

namespace {
constexpr int IDC_MAX_SIZE = 1566, IDC_NORMAL_SIZE = 1587, IDC_WIDTH = 1202, IDC_HEIGHT = 1203;
constexpr int IDC_QUALITY_LABEL = 1506, IDC_QUALITY = 1505;
constexpr int LIST_START = 256;   // the smallest size the lists offer

// Sizes from LIST_START doubling while below max, then max itself; "%5d", so
// that the sorted lists keep their numeric order.
void FillSizeList(CComboBox& list, int32_t max)
{
    list.ResetContent();
    char text[16];
    // A max of 1000 lists 256, 512, 1000; a max of 1024 lists 256, 512, 1024, with max entered
    // once because the loop stops below it. A max of 256 or less is the only entry.
    for (int32_t v = LIST_START; v < max; v *= 2) {
        std::snprintf(text, sizeof(text), "%5d", v);
        list.AddString(text);
    }
    std::snprintf(text, sizeof(text), "%5d", max);
    list.AddString(text);
}

int32_t ClampedSize(CWnd* dialog, int id, int32_t max)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    const int32_t v = TypedInteger(text.GetString());
    // The upper bound is raised to SIZE_MIN when max is smaller, since std::clamp needs bounds in
    // order; any typed value then gives SIZE_MIN.
    return std::clamp<int32_t>(v, CBmpSetFileDialog::SIZE_MIN, std::max<int32_t>(max, CBmpSetFileDialog::SIZE_MIN));
}
} // namespace

BEGIN_MESSAGE_MAP(CBmpSetFileDialog, CKEZFileDialog)
    ON_BN_CLICKED(IDC_MAX_SIZE, OnMaxSize)
    ON_BN_CLICKED(IDC_NORMAL_SIZE, OnNormalSize)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CBmpSetFileDialog::CBmpSetFileDialog(CWnd* parent)
    : CKEZFileDialog(FALSE, ".BMP", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST,
                     nullptr, parent)
{
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD);
}

void CBmpSetFileDialog::DoDataExchange(CDataExchange* dx)
{
    CKEZFileDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HEIGHT, m_HeightList);
    DDX_Control(dx, IDC_WIDTH, m_WidthList);
    DDX_Slider(dx, IDC_QUALITY, m_SliderPos);
    DDX_Control(dx, IDC_QUALITY, m_QualitySlider);
}

BOOL CBmpSetFileDialog::OnInitDialog()
{
    // Runs the data exchange that binds the lists and the slider, so it must come before their
    // first use below.
    CKEZFileDialog::OnInitDialog();
    // The limits are lowered in the members themselves, so the lists, the maximum-size button and
    // the clamping on OK all use the same values.
    m_MaxWidth = std::min(m_MaxWidth, SIZE_LIMIT);
    m_MaxHeight = std::min(m_MaxHeight, SIZE_LIMIT);
    FillSizeList(m_WidthList, m_MaxWidth);
    FillSizeList(m_HeightList, m_MaxHeight);
    ShowSize(m_NormalWidth, m_NormalHeight);
    // Range before position, because a slider holds its position within the range it has at that
    // moment.
    m_QualitySlider.SetRange(1, 100);
    m_QualitySlider.SetPos(m_Quality);
    m_SliderPos = m_Quality;
    ShowQuality();
    ShowQualityControls();
    // The dialog's frame at least as wide as the panel reaches to the slider's right edge.
    if (CWnd* frame = GetParent(); frame && m_QualitySlider.m_hWnd) {
        CRect slider, box;
        m_QualitySlider.GetWindowRect(&slider);
        frame->GetWindowRect(&box);
        if (box.right < slider.right)
            frame->SetWindowPos(nullptr, 0, 0, slider.right - box.left, box.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    return TRUE;
}

void CBmpSetFileDialog::ShowSize(int32_t width, int32_t height)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%4d", width);
    SetDlgItemText(IDC_WIDTH, text);
    std::snprintf(text, sizeof(text), "%4d", height);
    SetDlgItemText(IDC_HEIGHT, text);
}

void CBmpSetFileDialog::ShowQuality()
{
    char text[32];
    std::snprintf(text, sizeof(text), "品質： %2d", m_Quality);
    SetDlgItemText(IDC_QUALITY_LABEL, text);
}

// Depends on the file type selected now, so it runs once at opening and again at each change of
// type.
void CBmpSetFileDialog::ShowQualityControls()
{
    const int show = m_ofn.nFilterIndex == JPEG_TYPE ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_QUALITY, IDC_QUALITY_LABEL})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(show);
}

void CBmpSetFileDialog::OnMaxSize() { ShowSize(m_MaxWidth, m_MaxHeight); }
void CBmpSetFileDialog::OnNormalSize() { ShowSize(m_NormalWidth, m_NormalHeight); }

void CBmpSetFileDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The position is read from the slider itself, as pos is meaningful only for some scroll
    // codes. The label is rewritten only when the value has really changed.
    if (m_QualitySlider.m_hWnd && m_QualitySlider.GetPos() != m_Quality) {
        m_Quality = m_QualitySlider.GetPos();
        m_SliderPos = m_Quality;
        ShowQuality();
    }
    CKEZFileDialog::OnHScroll(code, pos, bar);
}

void CBmpSetFileDialog::OnTypeChange() { ShowQualityControls(); }

// The normal size doubles as the result: the typed width and height, clamped, replace the values
// the dialog opened with. The base OnOK is not called here, so this only stores the values.
void CBmpSetFileDialog::OnOK()
{
    m_NormalWidth = ClampedSize(this, IDC_WIDTH, m_MaxWidth);
    m_NormalHeight = ClampedSize(this, IDC_HEIGHT, m_MaxHeight);
    UpdateData(TRUE);
}

BOOL CBmpSetFileDialog::OnFileNameOK()
{
    // Stores the panel's values while its controls still exist; returning FALSE then lets the
    // dialog accept the name and close.
    OnOK();
    return FALSE;
}

BOOL CBmpSetFileDialog::PreTranslateMessage(MSG* msg)
{
    // Tab does not move the focus (Escape cancels the dialog).
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) return TRUE;
    return CKEZFileDialog::PreTranslateMessage(msg);
}

// ---- List with a click callback ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

void CMyListCtrl::OnClick(NMHDR* nm, LRESULT* result)
{
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(nm);
    // A click beside the items arrives with row -1 and is passed on as such, so the callback has
    // to expect it.
    if (m_pClickCallback) m_pClickCallback(item->iItem, item->iSubItem);
    *result = 0;
}
