// Colour swatches of dialogs.

#include "ui/ColorSwatches.h"

#include "ui/DlgNumbers.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int NUMBER_CHARS = 60;   // characters of an edit read as a number
} // namespace

BEGIN_MESSAGE_MAP(CSwatchFrame, CStatic)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CSwatchFrame::OnLButtonUp(UINT flags, CPoint point)
{
    // The point arrives relative to the frame, so it goes through screen coordinates into the
    // parent's, where the swatch rectangles are kept. The WORD casts keep the low 16 bits, so a
    // negative coordinate such as -3 travels as 0xFFFD.
    CWnd* parent = GetParent();
    if (!parent) return;
    ClientToScreen(&point);
    parent->ScreenToClient(&point);
    parent->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void CSwatchSet::Take(CWnd* dialog, const std::vector<int>& ids)
{
    m_Rects.clear();
    m_Frames.clear();
    for (int id : ids) {
        // A rectangle is stored for a missing control too, so that index i keeps matching the i-th
        // id.
        m_Rects.push_back(DialogItemRect(dialog, id));
        // A control that already has a permanent window object cannot be subclassed again; it
        // keeps that object and only its rectangle is recorded.
        if (!dialog || !::GetDlgItem(dialog->m_hWnd, id) || CWnd::FromHandlePermanent(::GetDlgItem(dialog->m_hWnd, id)))
            continue;
        auto frame = std::make_unique<CSwatchFrame>();
        if (frame->SubclassDlgItem(static_cast<UINT>(id), dialog)) m_Frames.push_back(std::move(frame));
    }
}

int CSwatchSet::HitTest(CPoint point) const
{
    // PtInRect counts the left and top borders as inside, the right and bottom ones as outside.
    // Where rectangles overlap, the lower index wins.
    for (int i = 0; i < Count(); ++i)
        if (!m_Rects[static_cast<size_t>(i)].IsRectEmpty() && m_Rects[static_cast<size_t>(i)].PtInRect(point)) return i;
    return -1;
}

void CSwatchSet::Fill(CDC* dc, int i, COLORREF color) const
{
    if (i < 0 || i >= Count() || Rect(i).IsRectEmpty()) return;
    // The mask drops the top byte, which is no part of red, green or blue: 0x01FF8000 fills as
    // 0xFF8000.
    dc->FillSolidRect(&Rect(i), color & 0xFFFFFFu);
}

CRect DialogItemRect(CWnd* dialog, int id)
{
    CRect r(0, 0, 0, 0);
    HWND item = dialog ? ::GetDlgItem(dialog->m_hWnd, id) : nullptr;
    if (!item) return r;
    ::GetWindowRect(item, &r);
    dialog->ScreenToClient(&r);
    return r;
}

bool ChooseSwatchColor(CWnd* owner, COLORREF* color, COLORREF* customColors)
{
    CColorDialog dlg(*color, CC_FULLOPEN, owner);
    // The array must have room for 16 colours, since the chooser reads and writes that many.
    if (customColors) dlg.m_cc.lpCustColors = customColors;
    if (dlg.DoModal() != IDOK) return false;
    *color = dlg.GetColor();
    return true;
}

CPaintScope::CPaintScope(CWnd* window) : m_Window(window->m_hWnd)
{
    // Without a device context Dc() stays null, so callers test it before drawing. The destructor
    // calls EndPaint either way.
    if (HDC hdc = ::BeginPaint(m_Window, &m_Paint)) m_Dc = CDC::FromHandle(hdc);
}

CPaintScope::~CPaintScope() { ::EndPaint(m_Window, &m_Paint); }

bool GetDlgItemNumber(CWnd* dialog, int id, double* v)
{
    char text[NUMBER_CHARS + 1] = {};
    dialog->GetDlgItemText(id, text, sizeof(text));
    if (!text[0]) return false;
    *v = TypedNumber(text);
    return true;
}

void SetDlgItemNumber(CWnd* dialog, int id, const char* format, double v)
{
    dialog->SetDlgItemText(id, ShownNumberText(format, v).c_str());
}

void TurnEnterIntoTab(MSG* msg)
{
    // The message is changed in place, so this has to run before the dialog's own key handling
    // sees it.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
}
