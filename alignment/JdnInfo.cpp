/*
 * Keeps two text lines in global buffers and shows them in a modeless window that deletes itself.
 * SetJdnInfoLines fills the buffers and forces a paint, and OnPaint moves them into the controls.
 * A CJdnInfoScope inside another only replaces the lines; closing it does not bring the earlier
 * ones back.
 */
#include "alignment/JdnInfo.h"

#include "app/TextHelpers.h"

#include <cstring>

CJdnInfo* g_JdnInfoDlg = nullptr;
char g_JdnInfoLine1[JDN_INFO_LINE_BYTES] = "";
char g_JdnInfoLine2[JDN_INFO_LINE_BYTES] = "";

namespace {

void CopyLine(char* to, const char* text)
{
    // strncpy writes no terminator when the text has 255 bytes or more, hence the zero set next.
    std::strncpy(to, text, JDN_INFO_LINE_BYTES - 1);
    to[JDN_INFO_LINE_BYTES - 1] = '\0';
    TruncateSjisString(to, JDN_INFO_LINE_BYTES - 1);
}

// Sets a text only when it changed, so a repaint does not start another.
void ShowLine(CWnd* dialog, int id, const char* text)
{
    char shown[JDN_INFO_LINE_BYTES] = "";
    dialog->GetDlgItemText(id, shown, sizeof(shown));
    if (std::strcmp(shown, text) != 0) dialog->SetDlgItemText(id, text);
}

} // namespace

BEGIN_MESSAGE_MAP(CJdnInfo, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CJdnInfo::CJdnInfo(CWnd* parent) : CDialog(IDD, parent)
{
    g_JdnInfoDlg = this;
    Create(IDD, parent);
}

CJdnInfo::~CJdnInfo()
{
    // Clears the pointer only if it still names this object, so that a later window's pointer
    // survives.
    if (g_JdnInfoDlg == this) g_JdnInfoDlg = nullptr;
}

BOOL CJdnInfo::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) msg->wParam = VK_TAB;
    return CDialog::PreTranslateMessage(msg);
}

void CJdnInfo::PostNcDestroy()
{
    if (g_JdnInfoDlg == this) g_JdnInfoDlg = nullptr;
    // The object must therefore come from new and must not be touched after DestroyWindow.
    delete this;
}

void CJdnInfo::OnPaint()
{
    // The default handling validates the window; without it WM_PAINT would keep coming.
    Default();
    ShowLine(this, IDC_LINE1, g_JdnInfoLine1);
    ShowLine(this, IDC_LINE2, g_JdnInfoLine2);
}

void SetJdnInfoLines(const char* line1, const char* line2)
{
    if (line1) CopyLine(g_JdnInfoLine1, line1);
    if (line2) CopyLine(g_JdnInfoLine2, line2);
    const HWND hwnd = JdnInfoWindow();
    if (!hwnd) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

HWND JdnInfoWindow()
{
    return g_JdnInfoDlg && IsWindow(g_JdnInfoDlg->GetSafeHwnd()) ? g_JdnInfoDlg->GetSafeHwnd() : nullptr;
}

CJdnInfoScope::CJdnInfoScope(const char* line1, const char* line2, CWnd* parent)
{
    CopyLine(g_JdnInfoLine1, line1 ? line1 : "");
    CopyLine(g_JdnInfoLine2, line2 ? line2 : "");
    if (!JdnInfoWindow()) {
        auto* window = new CJdnInfo(parent);
        m_opened = JdnInfoWindow() != nullptr;
        if (!m_opened) delete window;   // no window was made, so nothing else deletes it
    }
    // Two nulls keep the lines just copied and only repaint, which a window that was already open
    // needs.
    SetJdnInfoLines(nullptr, nullptr);
}

void CJdnInfoScope::Close()
{
    if (!m_opened) return;
    // Cleared first, so the destructor does nothing after an explicit Close.
    m_opened = false;
    if (const HWND hwnd = JdnInfoWindow()) DestroyWindow(hwnd);
}
