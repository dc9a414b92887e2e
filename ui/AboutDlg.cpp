/*
 * Fills a small information box once when it opens and starts the file manager on request. The
 * base dialog's initialisation runs the data exchange, which binds the icon button to its control;
 * only then are the icon and the texts set. The button's handler hands the program folder to the
 * shell and reports a failure in a message box.
 */
#include "ui/AboutDlg.h"

#include "app/DocumentFiles.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Process.h"

namespace {
constexpr UINT IDD_ABOUT = 1983;
constexpr int IDC_OPEN_FOLDER = 1052, IDC_PRODUCT = 1782, IDC_VERSION = 1970, IDC_EXTRA = 1966, IDC_DATE = 1286;
constexpr UINT IDI_OPEN_FOLDER = 180;
constexpr intptr_t SHELL_EXECUTE_FAILED_MAX = 32;   // ShellExecute's results up to this are errors
constexpr char kNoOpener[] = "プログラムの場所を開けませんでした。\n"
                             "フォルダを開くプログラム（xdg-open）がインストールされていません。\n\n%s";
constexpr char kNotOpened[] = "プログラムの場所を開けませんでした。\n\n%s";
} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
    ON_BN_CLICKED(IDC_OPEN_FOLDER, OnOpenFolder)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUT) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_OPEN_FOLDER, m_OpenFolder);
}

BOOL CAboutDlg::OnInitDialog()
{
    // Must run first: it calls DoDataExchange, which attaches m_OpenFolder to its window, and
    // SetIconAndText needs that.
    CDialogEx::OnInitDialog();
    m_OpenFolder.SetIconAndText(IDI_OPEN_FOLDER, 16, 16);
    CString text;
    text.Format("Product : %s", "Corventis");
    SetDlgItemText(IDC_PRODUCT, text);
    text.Format("Version : %s", "5.18AA");
    SetDlgItemText(IDC_VERSION, text);
    text.Format("%s", "");
    SetDlgItemText(IDC_EXTRA, text);
    text.Format("Date : %d-%d-%d", 2019, 2, 12);
    SetDlgItemText(IDC_DATE, text);
    char exe[MAX_PATH];
    GetModuleFileName(nullptr, exe, MAX_PATH);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    // Only the name part goes into the title, so a renamed executable changes the caption.
    _splitpath(exe, drive, dir, name, ext);
    text.Format("%s  %s", name, "バージョン情報");
    SetWindowText(text);
    return TRUE;
}

void CAboutDlg::OnOpenFolder()
{
    // The folder goes to the desktop's opener as one argument (no shell, no
    // quoting). When nothing opens it, the user learns why and where it is.
    const auto result = reinterpret_cast<intptr_t>(
        ShellExecute(m_hWnd, "explore", g_ProgramFolder, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > SHELL_EXECUTE_FAILED_MAX) return;
    CString text;
    // Both formats take exactly one %s, the folder, so either can be chosen here.
    text.Format(result == SE_ERR_NOASSOC ? kNoOpener : kNotOpened, g_ProgramFolder);
    MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}
