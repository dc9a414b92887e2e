#include "ui/ColorNameEdit.h"

#include "app/StartValues.h"
#include "app/TextHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int NAME_LOOK_BYTES = 9;            // bytes of a name ParseColorName looks at
constexpr int MIN_COLOR_NAME_BYTES = 7;       // marker and six digits
constexpr const char* SWATCH_CLASS = "TerravaColorSwatch";
constexpr int HINT_WIDTH = 300;               // pixels; the hint breaks at its own line ends

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Blanks, tabs and line breaks that leaving the box trims.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

bool ParseColorName(const char* name, COLORREF* colour)
{
    if (!name) return false;
    const size_t n = strnlen(name, NAME_LOOK_BYTES);
    if (n < MIN_COLOR_NAME_BYTES || name[0] != g_ColorNameMarker) return false;
    for (int i = 1; i < MIN_COLOR_NAME_BYTES; ++i)
        if (!IsHexDigit(name[i])) return false;
    auto pair = [&](int i) { return static_cast<BYTE>(HexValue(name[i]) * 16 + HexValue(name[i + 1])); };
    *colour = RGB(pair(1), pair(3), pair(5));
    return true;
}

bool MakeColorName(COLORREF colour, char* name)
{
    const size_t n = strnlen(name, COLOR_NAME_BYTES);
    const auto tail = n >= COLOR_NAME_BYTES ? static_cast<unsigned char>(name[COLOR_NAME_BYTES - 1]) : 0u;
    // Below 32 (missing, control), 127 and every byte of a double-byte character.
    const char keep = (tail < 32 || tail >= 127) ? COLOR_NAME_DEFAULT_TAIL : static_cast<char>(tail);
    std::snprintf(name, COLOR_NAME_BYTES + 1, "#%02x%02x%02x%c", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour), keep);
    return true;
}

bool MakeColorName(COLORREF colour, CString& name)
{
    char buffer[COLOR_NAME_BYTES + 1] = {};
    std::strncpy(buffer, name.GetString(), COLOR_NAME_BYTES);
    MakeColorName(colour, buffer);
    name = buffer;
    return true;
}

// ---- The swatch window ------------------------------------------------------------------------

// Fills itself with the edit's colour and frames itself; a press goes to the
// edit's colour chooser. Its class cursor is the arrow.
class CColorNameSwatch : public CWnd {
public:
    explicit CColorNameSwatch(CKEZColorNameEdit* edit) : m_Edit(edit) {}

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    CKEZColorNameEdit* m_Edit;
};

BEGIN_MESSAGE_MAP(CColorNameSwatch, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CColorNameSwatch::OnPaint()
{
    PAINTSTRUCT ps;
    CDC* dc = CDC::FromHandle(::BeginPaint(m_hWnd, &ps));
    if (dc && dc->GetSafeHdc()) {
        CRect r;
        GetClientRect(&r);
        const bool enabled = m_Edit->IsWindowEnabled() != FALSE;
        const COLORREF fill = m_Edit->SwatchHasColour() ? m_Edit->SwatchColour()
                              : enabled                 ? m_Edit->m_BackColour
                                                        : GetSysColor(COLOR_BTNFACE);
        dc->FillSolidRect(&r, fill);
        CPen* old = dc->SelectObject(m_Edit->SwatchHasColour() ? &m_Edit->m_BlackPen : &m_Edit->m_GreyPen);
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.right - 1, r.top);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->LineTo(r.left, r.bottom - 1);
        dc->LineTo(r.left, r.top);
        dc->SelectObject(old);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CColorNameSwatch::OnLButtonDown(UINT, CPoint) { m_Edit->OnSwatchClick(); }

// ---- The edit ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKEZColorNameEdit, CEdit)

BEGIN_MESSAGE_MAP(CKEZColorNameEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CKEZColorNameEdit::CKEZColorNameEdit()
    : m_HintTitle("特殊な点名"), m_HintText("_F (路面)\n_C (路面:路線中心)\n_H (構造物)\n_N (法面)\n_W (水面)")
{
    m_BlackPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_GreyPen.CreatePen(PS_SOLID, 1, COLOR_SWATCH_GREY);
}

CKEZColorNameEdit::~CKEZColorNameEdit() = default;

HWND CKEZColorNameEdit::ColorNameSwatchHandle() const { return m_Swatch ? m_Swatch->m_hWnd : nullptr; }

void CKEZColorNameEdit::PreSubclassWindow() { BuildSwatch(); }

int CKEZColorNameEdit::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    const int result = static_cast<int>(Default());
    BuildSwatch();
    return result;
}

// The swatch and the hint, made anew each time the edit gets a window (a
// dialog run again binds the same object to its new control).
void CKEZColorNameEdit::BuildSwatch()
{
    if (!m_hWnd) return;
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, SWATCH_CLASS, &wc)) {
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = SWATCH_CLASS;
        RegisterClass(&wc);
    }
    if (!m_Swatch) m_Swatch = std::make_unique<CColorNameSwatch>(this);
    PlaceSwatch();
    if (!m_Swatch->m_hWnd) m_Swatch->CreateEx(0, SWATCH_CLASS, "", WS_CHILD | WS_VISIBLE, m_SwatchRect, this, 0);
    if (!m_ToolTip.m_hWnd && m_ToolTip.Create(this, TTS_ALWAYSTIP)) {
        m_ToolTip.SetMaxTipWidth(HINT_WIDTH);
        m_ToolTip.AddTool(this, m_HintTitle + "\n" + m_HintText);
        m_ToolTip.Activate(TRUE);
        m_ToolTipCreated = 1;
    }
    DrawSwatch();
}

// left = right - int(h * 1.2) - 2, right - 2, top + 1, bottom - 2 of the client area.
void CKEZColorNameEdit::PlaceSwatch()
{
    CRect c;
    GetClientRect(&c);
    const int h = c.Height();
    m_SwatchRect = CRect(c.right - static_cast<int>(h * 1.2) - 2, c.top + 1, c.right - 2, c.bottom - 2);
    if (m_Swatch && m_Swatch->m_hWnd)
        m_Swatch->SetWindowPos(nullptr, m_SwatchRect.left, m_SwatchRect.top, m_SwatchRect.Width(),
                               m_SwatchRect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKEZColorNameEdit::DrawSwatch()
{
    if (!m_hWnd) return;
    char text[NAME_LOOK_BYTES + 1] = {};
    ::GetWindowText(m_hWnd, text, sizeof(text));
    COLORREF colour = 0;
    m_HasColour = ParseColorName(text, &colour);
    m_Colour = m_HasColour ? colour : 0;
    if (HWND swatch = ColorNameSwatchHandle()) {
        ::InvalidateRect(swatch, nullptr, FALSE);
        ::UpdateWindow(swatch);
    }
}

void CKEZColorNameEdit::OnSwatchClick()
{
    char text[NAME_LOOK_BYTES + 1] = {};
    ::GetWindowText(m_hWnd, text, sizeof(text));
    COLORREF colour = GetSysColor(COLOR_BTNFACE);
    ParseColorName(text, &colour);
    CColorDialog dialog(colour, CC_FULLOPEN, GetParent());
    if (dialog.DoModal() == IDOK && IsWindow(m_hWnd)) {
        char name[COLOR_NAME_BYTES + 1] = {};
        MakeColorName(dialog.GetColor(), name);
        SetWindowText(name);
        SetFocus();
        const int end = GetWindowTextLength();
        SetSel(end, end);
    }
    if (!IsWindow(m_hWnd)) return;
    if (::GetFocus() != m_hWnd) SetFocus();
    DrawSwatch();
}

BOOL CKEZColorNameEdit::PreTranslateMessage(MSG* msg)
{
    if (m_ToolTipCreated && m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
    return CEdit::PreTranslateMessage(msg);
}

BOOL CKEZColorNameEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The parent goes on hearing the edit's own notifications.
    if (msg == WM_COMMAND) {
        const int code = static_cast<SHORT>(HIWORD(wParam));
        if (code == EN_CHANGE || code == EN_SETFOCUS) DrawSwatch();
    }
    return CEdit::OnChildNotify(msg, wParam, lParam, result);
}

void CKEZColorNameEdit::OnSize(UINT type, int cx, int cy)
{
    CEdit::OnSize(type, cx, cy);
    PlaceSwatch();
}

void CKEZColorNameEdit::OnSetFocus(CWnd* old)
{
    CEdit::OnSetFocus(old);
    DrawSwatch();
}

// Trims blanks, tabs and line breaks at both ends, then cuts to 8 bytes on a
// character boundary. The text is tidied before the default handling, so the
// owner's EN_KILLFOCUS reads the tidy name; text typed with characters the
// program's text lacks is left for the owner to refuse.
void CKEZColorNameEdit::OnKillFocus(CWnd* next)
{
    const int length = GetWindowTextLength();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::GetWindowText(m_hWnd, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    const std::string before = text;
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && IsTrimmed(text[start])) ++start;
    text = text.substr(start, end - start);
    TruncateSjisString(text.data(), COLOR_NAME_BYTES);
    text.resize(std::strlen(text.c_str()));
    // Text with characters the program's text lacks stays as typed, so that the
    // owner still sees it is no name the user gave (a new text counts as held).
    if (text != before && EditTextHeld(m_hWnd)) SetWindowText(text.c_str());
    CEdit::OnKillFocus(next);
    if (IsWindow(m_hWnd)) DrawSwatch();
}

// Enter and Escape that reach the box (a dialog takes them first) stay in it:
// the caret goes to the start.
void CKEZColorNameEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_RETURN || key == VK_ESCAPE) {
        SetSel(0, 0);
        SetFocus();
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
    DrawSwatch();
}

void CKEZColorNameEdit::OnEnable(BOOL enable)
{
    CEdit::OnEnable(enable);
    DrawSwatch();
}
