// The curve-element window; see CurveElementDlg.h.

#include "alignment/CurveElementDlg.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

#include <cstdio>

// Shows one page of curve elements at a time and keeps the plan view in step through the shared
// index g_IpListSel. Opening the window and stepping set that index first and then call ShowPage,
// which repaints the view and fills the text control from it. Closing puts the index back to 0,
// which is no IP's number in the table.
CYsoDlg* g_YsoDlg = nullptr;

namespace {
constexpr UINT IDS_TEXT_FILTER = 5312;   // "テキストデータ|*.TXT| すべてのファイル|*.*|"
constexpr UINT IDI_COPY = 377, IDI_TEXT_OUT = 182, IDI_CLOSE = 373, IDI_NEXT = 2129, IDI_PREVIOUS = 2128;
constexpr double COPY_ICON_UNITS = 24;
constexpr double ICON_UNITS = 16;
constexpr int FIRST_IP = 2;
} // namespace

BEGIN_MESSAGE_MAP(CYsoDlg, CDialogEx)
    ON_BN_CLICKED(CYsoDlg::IDC_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(CYsoDlg::IDC_NEXT, OnNext)
    ON_BN_CLICKED(CYsoDlg::IDC_CLOSE, OnCloseButton)
    ON_BN_CLICKED(CYsoDlg::IDC_COPY, OnCopy)
    ON_BN_CLICKED(CYsoDlg::IDC_TEXT_OUT, OnTextOut)
    ON_WM_DESTROY()
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipNeedText)
END_MESSAGE_MAP()

CYsoDlg::CYsoDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

CYsoDlg::~CYsoDlg()
{
    // A pointer that has since been set to another window is left alone.
    if (g_YsoDlg == this) g_YsoDlg = nullptr;
}

void CYsoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_COPY, m_CopyButton);
    DDX_Control(dx, IDC_TEXT_OUT, m_TextOutButton);
    DDX_Control(dx, IDC_CLOSE, m_CloseButton);
    DDX_Control(dx, IDC_NEXT, m_NextButton);
    DDX_Control(dx, IDC_PREVIOUS, m_PreviousButton);
}

BOOL CYsoDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button members to their controls; the
    // icons below need that done.
    CDialogEx::OnInitDialog();
    g_IpListSel = FIRST_IP;
    // The page is laid out in columns: a fixed-pitch face keeps them.
    if (m_PageFont.CreatePointFont(90, "ＭＳ ゴシック"))
        if (CWnd* page = GetDlgItem(IDC_PAGE)) page->SetFont(&m_PageFont);
    ShowPage();
    m_CopyButton.SetIcon(IDI_COPY, COPY_ICON_UNITS, COPY_ICON_UNITS);
    m_TextOutButton.SetIconAndText(IDI_TEXT_OUT, ICON_UNITS, ICON_UNITS);
    m_CloseButton.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    m_NextButton.SetIconAndText(IDI_NEXT, ICON_UNITS, ICON_UNITS);
    m_PreviousButton.SetIconAndText(IDI_PREVIOUS, ICON_UNITS, ICON_UNITS);
    if (m_Tips.Create(this)) m_Tips.AddWindowTool(this, &m_CopyButton);
    return TRUE;
}

BOOL CYsoDlg::PreTranslateMessage(MSG* msg)
{
    // Messages can arrive before the tooltip window has been created.
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CYsoDlg::ShowPage()
{
    g_RedrawFlags = 0;
    RedrawMainView();
    SetDlgItemText(IDC_PAGE, CurveElementPageText(g_IpListSel).c_str());
}

void CYsoDlg::OnPrevious()
{
    if (g_IpListSel <= FIRST_IP) return;
    --g_IpListSel;
    ShowPage();
}

void CYsoDlg::OnNext()
{
    // EP is the last record and has no page: with 5 records the steps run from 2 to 4.
    if (g_IpListSel >= g_IpCount - 1) return;
    ++g_IpListSel;
    ShowPage();
}

void CYsoDlg::OnCloseButton()
{
    g_IpListSel = 0;
    EndDialog(0);
}

void CYsoDlg::OnDestroy()
{
    // Repeated here for a window destroyed without its close button.
    g_IpListSel = 0;
    CDialogEx::OnDestroy();
}

void CYsoDlg::OnCopy()
{
    CString text;
    GetDlgItemText(IDC_PAGE, text);
    CopyTextToClipboard(text);
}

void CYsoDlg::OnTextOut()
{
    CString path;
    // The file gets the list from WriteCurveElementText, not the page shown; a cancelled dialog
    // writes nothing.
    if (AskSavePath("TXT", IDS_TEXT_FILTER, 0, &path)) WriteCurveElementText(path);
}

void CYsoDlg::OnToolTipNeedText(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    // With TTF_IDISHWND set, idFrom is the tool's window handle and not a control number.
    if (!(info->uFlags & TTF_IDISHWND) || ::GetDlgCtrlID(reinterpret_cast<HWND>(nm->idFrom)) != IDC_COPY) return;
    std::snprintf(info->szText, sizeof(info->szText), "%s", "表示情報をクリップボードにコピー");
    *result = 1;
}
