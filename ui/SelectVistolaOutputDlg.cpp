// The viewer-folder choice; see SelectVistolaOutputDlg.h.

#include "ui/SelectVistolaOutputDlg.h"

#include "app/ViewerFolderCommand.h"
#include "background/BackImage.h"
#include "background/MapTiles.h"
#include "frame/MainFrm.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Path.h"

#include <cstdio>

namespace {

constexpr int IDC_TEXT_FLAGS = 1086, IDC_ALIGNMENT = 1087, IDC_DRAWING = 1088, IDC_CONTOURS = 1089;
constexpr int IDC_BACKGROUND = 1085, IDC_SAVE_BACKGROUND = 1052, IDC_SAVE_NOTE = 2467, IDC_NOTE = 1795;
constexpr UINT IDI_SAVE = 182, IDI_CREATE = 372, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;

constexpr char BACKGROUND[] = "背景画像";
constexpr char MAIN_IMAGE[] = "主画像";
constexpr char SAVE_NOTE[] = "背景画像はファイル保存してある必要があります。";
constexpr char FIXED_NOTE[] = "ドットサイズ・段彩設定・3D表示位置は、\n\n現在表示している通りに出力されます。";

// Each data box and the bottom-bar command that shows those data: a box is
// offered when the bar's button of its command is enabled.
struct stDataBox {
    // Control id of the check box in this dialog.
    int box;
    // Id by which the bottom bar is asked whether its button is enabled.
    UINT command;
};
constexpr stDataBox kDataBoxes[] = {
    {IDC_TEXT_FLAGS, 2391},
    {IDC_ALIGNMENT, 2364},
    {IDC_DRAWING, 2265},
    {IDC_CONTOURS, 2338},
};

// Gives the menu's own wording for a command, so the dialog title and the popup entries match the
// frame's menu. The text stays empty when there is no frame window.
CString FrameMenuText(UINT id)
{
    CString text;
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) FindMenuTextByCommand(g_MainFrame->GetMenu(), id, text);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CSelectVistolaOutputDlg, CDialogEx)
    ON_BN_CLICKED(IDC_SAVE_BACKGROUND, OnSaveBackground)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSelectVistolaOutputDlg::CSelectVistolaOutputDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

void CSelectVistolaOutputDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_Create);
    DDX_Control(dx, IDCANCEL, m_Cancel);
    DDX_Control(dx, IDC_SAVE_BACKGROUND, m_SaveBackground);
}

BOOL CSelectVistolaOutputDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_SaveBackground.SetIconAndText(IDI_SAVE, ICON_UNITS, ICON_UNITS);
    m_Create.SetIconAndText(IDI_CREATE, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    UpdateBackgroundItem();
    // Without a live bottom bar the pointer is null, and each data box below ends up unticked and
    // disabled.
    CKEZDialogBar* bar = g_MainFrame && IsWindow(g_MainFrame->m_wndUnderBar.m_hWnd) ? &g_MainFrame->m_wndUnderBar
                                                                                  : nullptr;
    for (const stDataBox& d : kDataBoxes) {
        const bool offered = bar && bar->IsButtonEnabled(static_cast<int>(d.command));
        CheckDlgButton(d.box, offered ? BST_CHECKED : BST_UNCHECKED);
        if (CWnd* box = GetDlgItem(d.box)) box->EnableWindow(offered);
    }
    SetDlgItemText(IDC_SAVE_NOTE, SAVE_NOTE);
    SetDlgItemText(IDC_NOTE, FIXED_NOTE);
    SetWindowText(FrameMenuText(ID_VIEWER_FOLDER));
    return TRUE;
}

// Starts from a plain label and a disabled box, then works through the cases and returns at the
// first that applies. It can be called again at any time: OnInitDialog uses it for the first state
// and OnSaveBackground after a menu choice.
void CSelectVistolaOutputDlg::UpdateBackgroundItem()
{
    SetDlgItemText(IDC_BACKGROUND, BACKGROUND);
    CWnd* box = GetDlgItem(IDC_BACKGROUND);
    if (box) box->EnableWindow(FALSE);
    CWnd* save = GetDlgItem(IDC_SAVE_BACKGROUND);
    CWnd* note = GetDlgItem(IDC_SAVE_NOTE);
    // The button and its note appear and disappear together; either control may be absent from the
    // dialog.
    const auto showSave = [&](bool shown) {
        if (save) save->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        if (note) note->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    // Shown map tiles count as a background even without a usable main image, so both have to be
    // missing before the save button is hidden.
    if (!UsableImageHandle(g_MainImageBits) && !g_TileShown) {
        showSave(false);
        return;
    }
    showSave(true);
    if (box) box->EnableWindow(TRUE);
    // An empty path means no file, and a path whose file no longer exists is treated the same way:
    // the save button stays visible.
    if (!g_MainImagePath[0] || GetFileAttributes(g_MainImagePath) == INVALID_FILE_ATTRIBUTES) return;
    char name[_MAX_FNAME] = "", ext[_MAX_EXT] = "";
    _splitpath(g_MainImagePath, nullptr, nullptr, name, ext);
    char text[_MAX_PATH + 64];
    // For an image file plan.bmp the label becomes "背景画像 [ 主画像 : plan.bmp ]". The folder is left
    // out, and snprintf cuts a text that would not fit.
    std::snprintf(text, sizeof text, "%s [ %s : %s%s ]", BACKGROUND, MAIN_IMAGE, name, ext);
    SetDlgItemText(IDC_BACKGROUND, text);
    CheckDlgButton(IDC_BACKGROUND, BST_CHECKED);
    showSave(false);
}

// The frame's own image save or tile conversion, chosen from a menu at the
// cursor and run by the frame; the box then shows what the image file holds.
void CSelectVistolaOutputDlg::OnSaveBackground()
{
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    // Each entry has its own condition: saving needs an image source, converting needs a loaded
    // tile library. An entry that cannot run is still listed, but greyed.
    const bool canSave = g_MainImage.source != 0, canConvert = TileLibraryLoaded();
    menu.AppendMenu(MF_STRING | (canSave ? 0u : MF_GRAYED), ID_BACK_IMAGE_SAVE, FrameMenuText(ID_BACK_IMAGE_SAVE));
    menu.AppendMenu(MF_STRING | (canConvert ? 0u : MF_GRAYED), ID_MAP_TILES_TO_IMAGE,
                    FrameMenuText(ID_MAP_TILES_TO_IMAGE));
    POINT at{};
    GetCursorPos(&at);
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, this));
    // A dismissed menu returns 0, which matches neither command, so nothing is sent to the frame.
    const bool enabled = (chosen == ID_BACK_IMAGE_SAVE && canSave) || (chosen == ID_MAP_TILES_TO_IMAGE && canConvert);
    // SendMessage returns only after the frame has handled the command, so the update below looks
    // for the file after the save or conversion and not before it. A posted command would run too
    // late for that.
    if (enabled && g_MainFrame) g_MainFrame->SendMessage(WM_COMMAND, chosen);
    UpdateBackgroundItem();
}

void CSelectVistolaOutputDlg::WriteDistribution()
{
    const auto ticked = [&](int id) {
        CWnd* box = GetDlgItem(id);
        // A box counts only when it exists, is enabled and is ticked, so a tick left on a disabled
        // box does not put its data into the output.
        return box && box->IsWindowEnabled() && IsDlgButtonChecked(id) == BST_CHECKED;
    };
    stViewerFolderParts parts;
    parts.image = ticked(IDC_BACKGROUND);
    parts.alignment = ticked(IDC_ALIGNMENT);
    parts.textFlags = ticked(IDC_TEXT_FLAGS);
    parts.drawing = ticked(IDC_DRAWING);
    parts.contours = ticked(IDC_CONTOURS);
    // The dialog closes only on success. After a failure it stays open with the choices as they
    // were.
    if (WriteViewerFolderAndReport(parts)) EndDialog(IDOK);
}

HBRUSH CSelectVistolaOutputDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    const HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
    // Set after the base class call, which may set colours of its own on the same device context.
    if (wnd && wnd->GetDlgCtrlID() == IDC_SAVE_NOTE) dc->SetTextColor(RGB(255, 0, 0));
    return brush;
}
