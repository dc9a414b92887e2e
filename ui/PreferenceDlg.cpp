// The preferences window and its backup page.

#include "ui/PreferenceDlg.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "app/BackupSettings.h"
#include "contour/ContourState.h"
#include "modes/ModeHolder.h"
#include "render/ElevColorTable.h"
#include "ui/AlphaMessage.h"
#include "ui/BackupMsg.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CWnd* g_PreferenceDlg = nullptr;

namespace {

constexpr int IDC_PAGE_LIST = 1545, IDC_PAGE_FRAME = 2548, IDC_CLOSE = 8;
constexpr UINT IDI_CLOSE = 373, IDI_LOAD = 180;
// The position in this array is the image number used by the list rows, so kParamImage and
// kColorImage must be adjusted if entries are moved.
constexpr UINT kPageIcons[] = {2549, 182, 2543, 390, 372, 372};
constexpr int kParamImage = 0, kColorImage = 2;
constexpr int ICON_UNITS = 16;

// Backup page.
constexpr int IDC_PROMPT = 1076, IDC_INTERVAL = 1345, IDC_SHOW_REMINDER = 1032, IDC_TO_WORK_FOLDER = 1085;
constexpr int IDC_BACKUP_PATH = 1322, IDC_LOAD_BACKUP = 1033;
// Pairs of label and pattern separated by bars, with a double bar at the end, as the MFC file
// dialog expects.
constexpr char kBackupFilter[] = "Backup File(*.$BK)|*.$BK|All Files|*.*||";
constexpr char kBackupTitle[] = "BackUp Files";
constexpr char kBackupUnreadable[] = "一時ファイルが読み込みできません。";

// Scales a length given for 32-pixel icons to the system's icon size. With 48-pixel icons 16
// becomes 24 and 7 becomes 10, the fraction being dropped.
int IconUnits(int numerator) { return GetSystemMetrics(SM_CXICON) * numerator / 32; }

} // namespace

// The cast holds because only the CPreferenceDlg constructor stores an object here; a null pointer
// stays null.
CPreferenceDlg* PreferenceWindow() { return static_cast<CPreferenceDlg*>(g_PreferenceDlg); }

// ---- The window -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreferenceDlg, CDialogEx)
    ON_LBN_SELCHANGE(IDC_PAGE_LIST, OnPageChosen)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CPreferenceDlg::CPreferenceDlg() : CDialogEx(IDD, nullptr)
{
    // Set before Create, because OnInitDialog runs inside that call and PreferenceWindow must
    // already find the window.
    g_PreferenceDlg = this;
    // Modes and tool windows are ended and the edit states zeroed before the window is created, so
    // no edit is left half active beneath it.
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    CloseModelessWindows();
    g_EditOp = 0;
    g_TriEditMode = 0;
    g_RndEditMode = 0;
    if (!Create(IDD, nullptr) && g_PreferenceDlg == this) g_PreferenceDlg = nullptr;
}

CPreferenceDlg::~CPreferenceDlg()
{
    // Cleared only if it still points to this object, so the pointer to another window would
    // survive.
    if (g_PreferenceDlg == this) g_PreferenceDlg = nullptr;
    // The reminder flag comes back as the backup page left it.
    if (g_BackupPromptHeld >= 0) {
        g_BackupPrompt = g_BackupPromptHeld;
        // -1 marks that nothing is held. The backup page's OnDestroy has already run by now and
        // put its final setting into the held value.
        g_BackupPromptHeld = -1;
    }
    // The message and the mode belong to the view, so they are left alone when there is none.
    if (g_MainView) {
        HideAlphaMessage();
        if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_SETTING);
    }
}

void CPreferenceDlg::PostNcDestroy()
{
    CDialogEx::PostNcDestroy();
    // The object must come from new, and nothing may touch a member after this line.
    delete this;
}

void CPreferenceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAGE_LIST, m_PageList);
    DDX_Control(dx, IDC_CLOSE, m_CloseButton);
}

BOOL CPreferenceDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (CWnd* frame = GetDlgItem(IDC_PAGE_FRAME)) frame->ShowWindow(SW_HIDE);
    m_CloseButton.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    // Each page only when the one before it could be made.
    if (m_BackupPage.Create(CPrefBackupForm::IDD, this) && m_ColorPage.Create(CPrefColorForm::IDD, this))
        m_ParamPage.Create(CPrefParamForm::IDD, this);

    const int size = IconUnits(16);
    // Room for five images, growing by one, so the sixth icon still fits.
    m_Images.Create(size, size, ILC_COLOR32 | ILC_MASK, 5, 1);
    for (UINT icon : kPageIcons) m_Images.Add(LoadIcon(nullptr, MAKEINTRESOURCE(icon)));
    m_PageList.SetImageList(&m_Images);
    m_PageList.Invalidate();
    // The row order must match the page order in ShowPage, because the selected row is passed
    // there as the page number.
    m_PageList.AddString(" パラメータ設定", kParamImage);
    m_PageList.AddString(" 色設定　　", kColorImage);

    // The reminder waits while the window is open; the parameter file still records it.
    if (g_BackupPromptHeld < 0) g_BackupPromptHeld = m_BackupPage.m_hWnd ? m_BackupPage.m_Prompt : g_BackupPrompt;
    // Must follow the line that fills the held value, which may read this flag; zeroed earlier,
    // the user's setting would be lost.
    g_BackupPrompt = 0;

    m_PageList.SetCurSel(0);
    // Setting the selection from code sends no selection message, so the first page has to be
    // shown explicitly.
    ShowPage(0);
    // Sizes come from the pages, so they must exist by now; the window is placed only after it has
    // its final size.
    LayOut();
    PlaceDialogOnView(this, 6, 0);
    return TRUE;
}

void CPreferenceDlg::LayOut()
{
    const int m = IconUnits(7);
    int pageWidth = 0, pageHeight = 0;
    // The largest width and height over the created pages size the window, so switching pages
    // never needs a new layout.
    for (CWnd* page : std::initializer_list<CWnd*>{&m_ParamPage, &m_ColorPage, &m_BackupPage}) {
        if (!page->m_hWnd) continue;
        CRect r;
        page->GetClientRect(&r);
        pageWidth = std::max(pageWidth, r.Width());
        pageHeight = std::max(pageHeight, r.Height());
    }
    CRect listClient, listWindow, buttonClient, buttonWindow;
    m_PageList.GetClientRect(&listClient);
    m_PageList.GetWindowRect(&listWindow);
    m_CloseButton.GetClientRect(&buttonClient);
    m_CloseButton.GetWindowRect(&buttonWindow);
    // The list is widened where the font makes a page name longer than its template.
    const int border = listWindow.Width() - listClient.Width();
    const int listClientWidth = std::max(listClient.Width(), m_PageList.WidestRowWidth());
    // With a margin m of 7, a list 100 wide and a page 400 wide, the window gets 528. The page
    // ends at 514 plus the list's border, which leaves the rest for the right margin and the
    // window frame.
    SetWindowPos(nullptr, 0, 0, listClientWidth + pageWidth + 4 * m,
                 pageHeight + buttonClient.Height() + 3 * m + IconUnits(30), SWP_NOMOVE | SWP_NOZORDER);
    const int listWidth = listClientWidth + border;
    // The list starts one margin down and ends level with the lower edge of the close button,
    // which sits one margin below the page.
    m_PageList.MoveWindow(m, m, listWidth, pageHeight + buttonClient.Height() + m);
    const CRect pageArea(2 * m + listWidth, m, 2 * m + listWidth + pageWidth, m + pageHeight);
    if (CWnd* frame = GetDlgItem(IDC_PAGE_FRAME)) frame->MoveWindow(&pageArea);
    // Right-aligned with the page area.
    m_CloseButton.MoveWindow(pageArea.right - buttonWindow.Width(), pageHeight + 2 * m, buttonWindow.Width(),
                             buttonWindow.Height());
    for (CWnd* page : std::initializer_list<CWnd*>{&m_ParamPage, &m_ColorPage, &m_BackupPage})
        if (page->m_hWnd)
            page->SetWindowPos(nullptr, pageArea.left, pageArea.top, pageArea.Width(), pageArea.Height(),
                               SWP_NOZORDER | SWP_NOREDRAW);
}

void CPreferenceDlg::ShowPage(int page)
{
    CWnd* pages[] = {&m_ParamPage, &m_ColorPage, &m_BackupPage};
    // Also catches the -1 of a list without a selection, in which case the visible page stays.
    if (page < 0 || page >= static_cast<int>(std::size(pages))) return;
    for (int i = 0; i < static_cast<int>(std::size(pages)); ++i)
        if (pages[i]->m_hWnd) pages[i]->ShowWindow(i == page ? SW_SHOW : SW_HIDE);
}

void CPreferenceDlg::OnPageChosen() { ShowPage(m_PageList.GetCurSel()); }

// ---- The backup page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrefBackupForm, CDialogEx)
    ON_BN_CLICKED(IDC_PROMPT, OnPromptCheck)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnIntervalDone)
    ON_BN_CLICKED(IDC_SHOW_REMINDER, OnShowReminder)
    ON_BN_CLICKED(IDC_TO_WORK_FOLDER, UpdateBackupFileName)
    ON_BN_CLICKED(IDC_LOAD_BACKUP, OnLoadBackup)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CPrefBackupForm::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_INTERVAL, m_IntervalEdit);
    DDX_Control(dx, IDC_LOAD_BACKUP, m_LoadButton);
}

BOOL CPrefBackupForm::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_PromptControls[0] = IDC_SHOW_REMINDER;
    m_PromptControls[1] = IDC_INTERVAL;
    m_PromptControls[2] = IDC_TO_WORK_FOLDER;
    m_Prompt = BackupPromptSetting();
    m_Interval = g_BackupInterval;
    m_ToWorkFolder = g_BackupToWorkFolder != 0;
    // The limits are set before the value is put into the field.
    m_IntervalEdit.m_nDigits = 0;
    m_IntervalEdit.m_dMin = INTERVAL_MIN;
    m_IntervalEdit.m_dMax = INTERVAL_MAX;
    m_IntervalEdit.m_dStep = 1;
    m_IntervalEdit.SetValue(m_Interval);
    CheckDlgButton(IDC_PROMPT, m_Prompt ? BST_CHECKED : BST_UNCHECKED);
    EnableByPrompt();
    m_LoadButton.SetIconAndText(IDI_LOAD, ICON_UNITS, ICON_UNITS);
    CheckDlgButton(IDC_TO_WORK_FOLDER, m_ToWorkFolder ? BST_CHECKED : BST_UNCHECKED);
    // Reads the work-folder check back from the dialog, so it has to come after the check is set;
    // otherwise m_ToWorkFolder would be overwritten with false.
    UpdateBackupFileName();
    return TRUE;
}

void CPrefBackupForm::EnableByPrompt()
{
    for (int id : m_PromptControls)
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_Prompt != 0);
}

void CPrefBackupForm::UpdateBackupFileName()
{
    m_ToWorkFolder = IsDlgButtonChecked(IDC_TO_WORK_FOLDER) == BST_CHECKED;
    // g_BackupFilePath is shown afterwards, not a path composed here, so the field always gives
    // the path in use.
    NameBackupFile(m_ToWorkFolder);
    SetDlgItemText(IDC_BACKUP_PATH, g_BackupFilePath);
}

void CPrefBackupForm::OnPromptCheck()
{
    m_Prompt = IsDlgButtonChecked(IDC_PROMPT) == BST_CHECKED ? 1 : 0;
    // While a value is held, the change goes there and g_BackupPrompt stays 0, so checking the box
    // does not start the reminder under the open window.
    if (g_BackupPromptHeld >= 0) g_BackupPromptHeld = m_Prompt;
    EnableByPrompt();
}

void CPrefBackupForm::OnIntervalDone()
{
    // Rounded first and then limited: 12.6 gives 13, and 0.4 rounds to 0 and is raised to 1. The
    // global interval is written only when the page is destroyed.
    const double v = std::clamp(std::round(m_IntervalEdit.GetValue()), double{INTERVAL_MIN}, double{INTERVAL_MAX});
    m_IntervalEdit.SetValue(v);
    m_Interval = static_cast<int32_t>(v);
}

void CPrefBackupForm::OnShowReminder()
{
    // A reminder that is already open is kept, and no second one is created.
    if (!g_BackupMsg) new CBackupMsg(this);
}

void CPrefBackupForm::OnLoadBackup()
{
    // The backup replaces the points, the outline, the TIN and the contours held:
    // what of them is not saved is asked about first.
    if (!MayReplaceParts(DATA_PARTS_POINT_SET)) return;
    CKEZFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kBackupFilter, this);
    dialog.m_ofn.lpstrTitle = kBackupTitle;
    if (dialog.DoModal() != IDOK) return;
    // A result other than 0 is a failure. The return comes before the contours, drawing and
    // colouring are dropped.
    if (ReadVewFile(dialog.GetPathName()) != 0) {
        AfxMessageBox(kBackupUnreadable, MB_OK);
        return;
    }
    // The ground read back is not the one the contours held or saved with the set
    // were traced on: they go, and a save removes the set's contour files.
    ForgetContoursOfOldGround();
    // The snapshot replaces the data: the drawing, the image and the colouring
    // of the data before go, the view fits the new data.
    ResetDrawingAndSwitches();
    FreeElevationColorBuffer();   // stale: built again when the colouring is switched on
    SetColoringStartKeys();
    // The view is fitted to the new data before the redraw at the end.
    RefitView();
    // The data read back counts as unsaved, so it will be asked about before being replaced in
    // turn.
    MarkModified(DATA_PARTS_POINT_SET);
    RedrawMainViewFull();
    // Once points have been loaded the button is disabled; a backup without points leaves it
    // usable.
    if (g_RndCount > 0) m_LoadButton.EnableWindow(FALSE);
}

void CPrefBackupForm::OnDestroy()
{
    // The page's settings reach the globals here. The reminder goes into the held value while
    // there is one, and the window's destructor, which runs later, moves it to g_BackupPrompt;
    // with nothing held it is written directly.
    g_BackupInterval = m_Interval;
    g_BackupToWorkFolder = m_ToWorkFolder ? 1 : 0;
    if (g_BackupPromptHeld >= 0)
        g_BackupPromptHeld = m_Prompt;
    else
        g_BackupPrompt = m_Prompt;
    CDialogEx::OnDestroy();
}
