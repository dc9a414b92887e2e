/*
 * Shows how far a long computation has come, either as a bar laid over part of a status-bar pane
 * or as a modeless dialog with two lines of text. The bar saves the pane's text when it is
 * created, writes its own message there, and Clear puts a text back. Counts are 64-bit, so one
 * right shift, fixed at construction, scales both the range and the positions. The dialog keeps no
 * text: a paint rebuilds its lines from the global kind and counters, so the computing routine
 * changes those and then has the window repainted.
 */
#include "ui/Progress.h"

#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "contour/ContourProgress.h"
#include "frame/MainFrm.h"

#include <cstring>

// Set by both constructors and reset to null by the destructor; it does not own the bar.
CProgressBar* g_ActiveProgressBar = nullptr;

namespace {

constexpr int PROGRESS_WINDOW_TEMPLATE = 114;
constexpr UINT IDS_LINES_MADE = 5547;         // "作成ライン数 %8ld"
constexpr UINT IDS_Q_TO_STOP = 5182;          // "[Qキー]:中止"
constexpr UINT IDS_CONTOUR_LEVEL = 5715;      // "等高線標高 %10.3lf"
constexpr UINT IDS_RECORD_OF = 5410;          // "レコード[%d]/[%d]"
constexpr UINT IDS_IDLE = AFX_IDS_IDLEMESSAGE;

// Text of a string resource as the window's 512-byte buffer holds it.
CString Resource(UINT id)
{
    CString s = LoadStringOrEmpty(id);
    // 511 characters leave one byte of the 512 for the terminating zero.
    return s.GetLength() > 511 ? s.Left(511) : s;
}

// The format must consume exactly one long. The separators are inserted into buf in place, so the
// text grows after snprintf has filled it.
CString WithSeparators(long value, const char* format)
{
    char buf[256];
    std::snprintf(buf, sizeof(buf), format, value);
    InsertThousandsSeparators(buf);
    return CString(buf);
}

} // namespace

// For 5000000000, i = 1 fails (limit 4294967296) and i = 2 passes (limit 8589934592), so the shift
// is 2 and the scaled maximum 1250000000. The test 31 + i >= 64 stands first because shifting a
// 64-bit one by 64 is undefined.
int ProgressRangeShift(uint64_t maximum)
{
    if (maximum <= 2147483647ull) return 0;
    // Counts of 2^63 and more would find no shift up to 32; 33 still fits them.
    for (int i = 1; i <= 33; ++i)
        if (31 + i >= 64 || maximum < (1ull << (31 + i))) return i;
    return 33;
}

// ---- The bar in a status-bar pane -----------------------------------------------------

IMPLEMENT_DYNCREATE(CProgressBar, CProgressCtrl)

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CProgressBar::CProgressBar() { g_ActiveProgressBar = this; }

CProgressBar::CProgressBar(const char* message, int size, uint64_t maximum, BOOL smooth, int pane,
                           CStatusBar* statusBar)
{
    // The shift and the status bar must be set before Create, which scales the range with the one
    // and places the bar in the other.
    m_nRangeShift = ProgressRangeShift(maximum);
    m_pStatusBar = statusBar;
    g_ActiveProgressBar = this;
    Create(message, size, maximum, smooth, pane);
    // Without a status bar Create leaves no window. The object can still be used: its methods test
    // m_hWnd and return early.
    if (m_hWnd) {
        SetBarColor(RGB(0, 205, 102));
        SetBkColor(RGB(5, 5, 5));
    }
}

CProgressBar::~CProgressBar()
{
    g_ActiveProgressBar = nullptr;
    // Clear needs the window, since it returns at once without one; after DestroyWindow the pane
    // would keep the progress message.
    Clear();
    if (m_hWnd) DestroyWindow();
}

CStatusBar* CProgressBar::GetStatusBar() { return m_pStatusBar ? m_pStatusBar : FindMainStatusBar(); }

CString MainStatusText()
{
    CStatusBar* bar = FindMainStatusBar();
    return bar ? bar->GetPaneText(0) : CString();
}

// Asks the frame for its message bar first and falls back to a search by control ID. Null when
// there is no main window or the window found is no CStatusBar.
CStatusBar* FindMainStatusBar()
{
    CWnd* main = AfxGetMainWnd();
    if (!main) return nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(main)) {
        if (auto* bar = dynamic_cast<CStatusBar*>(frame->GetMessageBar())) return bar;
    }
    // TRUE limits the search to permanent window objects; a temporary wrapper would be a plain
    // CWnd and fail the cast.
    return dynamic_cast<CStatusBar*>(main->GetDescendantWindow(static_cast<int>(AFX_IDW_STATUS_BAR), TRUE));
}

// A default-constructed bar has shift 0, so a maximum passed here directly must then fit 31 bits.
// FALSE means that no bar window was made.
BOOL CProgressBar::Create(const char* message, int size, uint64_t maximum, BOOL smooth, int pane)
{
    CStatusBar* bar = GetStatusBar();
    if (!bar) return FALSE;
    m_strMessage = message ? message : "";
    m_nSize = size;
    m_nPane = pane;
    // Saved before Resize, which overwrites the pane with the message.
    m_strPrevText = bar->GetPaneText(pane);
    CRect rect;
    bar->GetItemRect(pane, &rect);
    if (!CProgressCtrl::Create(WS_CHILD | WS_VISIBLE | (smooth ? PBS_SMOOTH : 0), rect, bar, 1)) return FALSE;
    SetRange(0, static_cast<int>(maximum >> m_nRangeShift), 1);
    ShowWindow(SW_SHOW);
    SetStep(1);
    Resize();
    return TRUE;
}

BOOL CProgressBar::SetRange(int lower, int upper, int step)
{
    if (!m_hWnd) return FALSE;
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step));
    return TRUE;
}

int CProgressBar::SetPos(uint64_t pos)
{
    if (!m_hWnd) return 0;
    ShowWindow(SW_SHOW);
    // Uses the shift of the range: with shift 2, position 2500000000 becomes 625000000, half of a
    // range of 1250000000. The result is the previous position in shifted units.
    return CProgressCtrl::SetPos(static_cast<int>(pos >> m_nRangeShift));
}

BOOL CProgressBar::Resize()
{
    if (!m_hWnd) return FALSE;
    CStatusBar* bar = GetStatusBar();
    if (!bar) return FALSE;
    // A hidden bar does not write its message, so a Resize after Clear leaves the restored pane
    // text alone.
    if (IsWindowVisible()) {
        bar->SetPaneText(m_nPane, m_strMessage, TRUE);
        bar->UpdateWindow();
    }
    // The message and four blanks come first, in the bar's font.
    SIZE text{0, 0}, blank{0, 0};
    // Should no device context be had, both extents stay 0 and the bar starts at the pane's left
    // edge.
    if (HDC dc = ::GetDC(bar->m_hWnd)) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bar->SendMessage(WM_GETFONT)));
        GetTextExtentPoint32(dc, m_strMessage, m_strMessage.GetLength(), &text);
        GetTextExtentPoint32(dc, " ", 1, &blank);
        SelectObject(dc, old);
        ::ReleaseDC(bar->m_hWnd, dc);
    }
    CRect rect;
    bar->GetItemRect(m_nPane, &rect);
    // A message 60 pixels wide with blanks of 5 moves the left edge by 60 + 4 * 5 = 80.
    if (!m_strMessage.IsEmpty()) rect.left += text.cx + 4 * blank.cx;
    // Width is taken after the left edge has moved: with 300 pixels left and m_nSize 40, the right
    // edge goes back by 180 and the bar is 120 wide.
    rect.right -= (rect.Width() * (100 - m_nSize)) / 100;
    // A message longer than the pane gives a negative width; the bar then shrinks to nothing.
    if (rect.right < rect.left) rect.right = rect.left;
    const int shrink = rect.Height() / 10;
    rect.top += shrink;
    rect.bottom -= shrink;
    // Resize also runs from OnEraseBkgnd, so the window is moved only when its place really
    // changed, not at each erase.
    if (rect != m_Rect) {
        MoveWindow(&rect);
        m_Rect = rect;
    }
    return TRUE;
}

// Hides the bar but keeps its window, and the next SetPos shows it again. Pane 0 gets the idle
// message, other panes the text saved by Create.
BOOL CProgressBar::Clear()
{
    if (!m_hWnd) return FALSE;
    ShowWindow(SW_HIDE);
    CStatusBar* bar = GetStatusBar();
    if (!bar) return FALSE;
    const CString text = (m_nPane == 0) ? CString(LoadStringOrEmpty(IDS_IDLE)) : m_strPrevText;
    bar->SetPaneText(m_nPane, text, TRUE);
    bar->UpdateWindow();
    return TRUE;
}

BOOL CProgressBar::OnEraseBkgnd(CDC* dc)
{
    // Placing the bar again here lets it follow a pane whose size or position has changed.
    Resize();
    return CProgressCtrl::OnEraseBkgnd(dc);
}

// ---- The progress window -------------------------------------------------------------------

void ProgressWindowLines(CString& first, CString& second)
{
    // Both lines are emptied first, so kinds with one line leave the second empty and an unknown
    // kind leaves both empty.
    first.Empty();
    second.Empty();
    switch (g_ProgressKind) {
    case 0:
        first = WithSeparators(g_TriLineCount, Resource(IDS_LINES_MADE));
        second = Resource(IDS_Q_TO_STOP);
        break;
    case 1:
        first.Format(Resource(IDS_CONTOUR_LEVEL), g_ContourCurrentLevel);
        second = Resource(IDS_Q_TO_STOP);
        break;
    case 2: {
        // Both numbers take the width of the point count, then get separators.
        static long seenCount = -1;
        static CString format;
        // The format is rebuilt only when the point count changes. A count of 12345 has 5 digits
        // and gives "%5ld", so 42 is padded to the same width as the total.
        if (seenCount != g_RndCount) {
            seenCount = g_RndCount;
            char digits[32];
            std::snprintf(digits, sizeof(digits), "%ld", static_cast<long>(g_RndCount));
            format.Format("%%%ldld", static_cast<long>(std::strlen(digits)));
        }
        // A computation that sets no total of its own is measured against the point count.
        const long total = g_ProgressTotalCount > 0 ? g_ProgressTotalCount : g_RndCount;
        first.Format(" [%s] / [%s]  ", WithSeparators(g_ProgressDoneCount, format).GetString(),
                     WithSeparators(total, format).GetString());
        second = Resource(IDS_Q_TO_STOP);
        break;
    }
    case 3: first = Resource(5235); break;
    case 4: first = Resource(5263); break;
    case 5: first = Resource(5056); break;
    case 6: first = Resource(5119); break;
    case 7:
    case 8:
    case 14:
        // These three kinds differ in the first line only and share the record counter below it.
        first = Resource(g_ProgressKind == 7 ? 5140 : g_ProgressKind == 8 ? 5133 : 5356);
        second.Format(Resource(IDS_RECORD_OF), g_ProgressRecordNo, g_ProgressRecordCount);
        break;
    case 9: first = Resource(5123); break;
    case 10: first = Resource(5061); break;
    case 11: first = Resource(5077); break;
    case 12: first = Resource(5094); break;
    case 13: first = Resource(5051); break;
    case 15: first = Resource(5832); break;
    case 16:
        first.Format("%s [%ld / %ld]", "地表面を抽出しています", static_cast<long>(g_ProgressStep),
                     static_cast<long>(g_ProgressStepCount));
        second = Resource(IDS_Q_TO_STOP);
        break;
    default: break;
    }
}

namespace {

// Draws through GetDC and does not validate the window; that is left to the default handling of
// WM_PAINT.
void PaintProgressWindow(HWND hwnd)
{
    CString first, second;
    ProgressWindowLines(first, second);
    HDC dc = ::GetDC(hwnd);
    if (!dc) return;
    RECT client;
    ::GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const int icon = GetSystemMetrics(SM_CXICON);
    // The layout scales with the system icon: at 32 pixels the factor is 1, which puts the lines
    // at y = 10 and 40; at 64 pixels, at 20 and 80.
    const int x = static_cast<int>(icon * 0.03125 * 10);
    TextOut(dc, x, x, first, first.GetLength());
    if (!second.IsEmpty()) TextOut(dc, x, static_cast<int>(icon * 0.03125 * 40), second, second.GetLength());
    SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
}

} // namespace

CProgressWindow::CProgressWindow(int32_t kind, const char* title, HWND owner)
{
    // The kind is set before the dialog exists because its first paint already chooses the texts
    // by it.
    g_ProgressKind = kind;
    // The handle is a global shared by all objects of this class, so one progress window at a time
    // can be tracked.
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_WINDOW_TEMPLATE), owner, ProgressDlgProc, 0);
    if (g_ProgressHwnd) {
        SetWindowText(g_ProgressHwnd, title ? title : "");
        ShowWindow(g_ProgressHwnd, SW_SHOW);
    }
}

// May be called again, as the destructor does: the handle is null by then and nothing happens.
void CProgressWindow::Close()
{
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
    g_ProgressHwnd = nullptr;
}

INT_PTR ProgressDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    // FALSE lets the dialog's default handling run as well, which validates the window and so ends
    // the paint requests.
    case WM_PAINT: PaintProgressWindow(hwnd); return FALSE;
    case WM_PROGRESS_STEP:
        // Only stores the counters; the new numbers appear with the next repaint.
        g_ProgressStep = static_cast<int32_t>(wParam);
        g_ProgressStepCount = static_cast<int32_t>(lParam);
        return FALSE;
    case WM_DESTROY:
        g_ProgressHwnd = nullptr;
        // Gives the activation back to the main window, which is tested first because it may
        // already be gone.
        if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) ::SetActiveWindow(g_MainFrame->m_hWnd);
        return FALSE;
    default: return FALSE;
    }
}
