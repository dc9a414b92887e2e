#include "ui/NumSpinEdit.h"

#include "ui/DlgNumbers.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWheelShiftFactor = 10;

// Multiplicative wheel: v doubled or halved, then rounded to 1, 2 or 5 times a
// power of ten. The rounding works on the mantissa m in [0.999, 9.99):
// 1.8 < m < 2.9 -> 2, 3.9 < m < 6 -> 5, m < 1.2 -> 1, m > 6 -> 10, other m stay.
// Only positive finite values have a mantissa; others are left to the range.
double MultiplyStep(double v, short delta)
{
    if (delta < 0) v *= 0.5;
    else if (delta > 0) v *= 2;
    if (!(v > 0) || !std::isfinite(v)) return v;
    double scale = 1;
    if (v >= 10) {
        while (v >= 9.99) {
            v *= 0.1;
            scale *= 10;
        }
    } else {
        while (v < 0.999) {
            v *= 10;
            scale *= 0.1;
        }
    }
    if (v > 1.8 && v < 2.9) v = 2;
    else if (v > 3.9 && v < 6) v = 5;
    else if (v < 1.2) v = 1;
    else if (v > 6) v = 10;
    return v * scale;
}

} // namespace

IMPLEMENT_DYNAMIC(CNumSpinEdit, CEdit)

BEGIN_MESSAGE_MAP(CNumSpinEdit, CEdit)
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MBUTTONDOWN()
END_MESSAGE_MAP()

CNumSpinEdit::CNumSpinEdit() : m_ReadOnlyBkColor(GetSysColor(COLOR_BTNFACE))
{
    const char* point = std::localeconv()->decimal_point;
    m_cDecimalPoint = point && *point ? *point : '.';
    m_NormalBrush.CreateSolidBrush(m_NormalBkColor);
    m_WhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    m_ReadOnlyBrush.CreateSolidBrush(m_ReadOnlyBkColor);
}

CNumSpinEdit::~CNumSpinEdit() = default;

double CNumSpinEdit::GetValue() const { return GetWindowDouble(m_hWnd); }

void CNumSpinEdit::SetValue(double x) { SetWindowText(FormatValue(x)); }

CString CNumSpinEdit::FormatValue(double x) const
{
    CString text;
    if (!m_strFormat.IsEmpty()) {
        text.Format(m_strFormat, x);
        return text;
    }
    if (m_nDigits == -1) {
        text.Format("%g", x);
        return text;
    }
    CString format;
    format.Format(" %%.%df", m_nDigits);
    text.Format(format, x);
    if (m_nTrimZeros && text.Find(m_cDecimalPoint) >= 0) {
        int end = text.GetLength();
        while (end > 0 && text[end - 1] == '0') --end;
        if (end > 0 && text[end - 1] == m_cDecimalPoint) --end;
        text = text.Left(end);
    }
    return text;
}

void CNumSpinEdit::ApplyLimits()
{
    double v = GetValue();
    if (v > m_dMax) v = m_dMax;
    if (v < m_dMin) v = m_dMin;
    SetValue(v);
}

double CNumSpinEdit::SnapToStep(double v) const
{
    if (m_dStep == 0) return v;   // no multiples of nothing
    const double steps = v / m_dStep;
    const int size = std::snprintf(nullptr, 0, "%f", steps);
    std::vector<char> text(static_cast<size_t>(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", steps);
    for (char& c : text)
        if (c == '.') c = '\0';
    return std::atof(text.data()) * m_dStep;   // not file data: the step count as printed above
}

double CNumSpinEdit::WheelValue(double v, short delta, bool shift) const
{
    if (m_bMultiplyWheel) {
        v = MultiplyStep(v, delta);
        // Not above the minimum: the minimum; not below the maximum: the maximum.
        if (!(v > m_dMin)) v = m_dMin;
        if (!(v < m_dMax)) v = m_dMax;
    } else {
        const double step = shift ? m_dStep * kWheelShiftFactor : m_dStep;
        if (delta < 0) v -= step;
        else if (delta > 0) v += step;
        v = SnapToStep(v);
    }
    if (m_bWrapAround) {
        if (v > m_dMax) v = m_dMin;
        if (v < m_dMin) v = m_dMax;
    } else {
        if (v > m_dMax) v = m_dMax;
        if (v < m_dMin) v = m_dMin;
    }
    return v;
}

BOOL CNumSpinEdit::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    m_bWheelChanged = false;
    if ((GetStyle() & ES_READONLY) || !IsWindowEnabled()) return TRUE;
    // The wheel acts while the mouse is over the box or within half its height of it.
    CRect zone;
    GetWindowRect(&zone);
    const int margin = zone.Height() / 2;
    zone.InflateRect(margin, margin);
    if (!zone.PtInRect(point)) return CEdit::OnMouseWheel(flags, delta, point);
    const double v = WheelValue(GetValue(), delta, (flags & MK_SHIFT) != 0);
    m_bWheelChanged = true;
    SetValue(v);
    // The parent windows hear of the wheel after the box has its new value.
    return CEdit::OnMouseWheel(flags, delta, point);
}

BOOL CNumSpinEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) {
        HBRUSH brush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        if (result) *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
    return CEdit::OnChildNotify(msg, wParam, lParam, result);
}

HBRUSH CNumSpinEdit::CtlColor(CDC* dc)
{
    const bool editable = !(GetStyle() & ES_READONLY) && IsWindowEnabled();
    if (dc) dc->SetBkColor(editable ? m_NormalBkColor : m_ReadOnlyBkColor);
    return editable ? static_cast<HBRUSH>(m_NormalBrush) : static_cast<HBRUSH>(m_ReadOnlyBrush);
}

void CNumSpinEdit::OnSetFocus(CWnd* old)
{
    CEdit::OnSetFocus(old);
    if (m_bFocusSelected) return;
    // Posted, so that the selection outlasts the click that gave the focus.
    PostMessage(EM_SETSEL, 0, -1);
    m_bFocusSelected = true;
}

void CNumSpinEdit::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    m_bFocusSelected = false;
}

void CNumSpinEdit::OnLButtonDblClk(UINT flags, CPoint point)
{
    PostMessage(EM_SETSEL, 0, -1);
    CEdit::OnLButtonDblClk(flags, point);
}

void CNumSpinEdit::OnMButtonDown(UINT flags, CPoint point)
{
    if (m_pMButtonCallback) m_pMButtonCallback(flags, point);
    CEdit::OnMButtonDown(flags, point);
}

double GetWindowDouble(HWND window)
{
    const int length = GetWindowTextLength(window);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    GetWindowText(window, text.data(), static_cast<int>(text.size()));
    // "nan", "inf" and numbers beyond a double read as text with no number does:
    // a box's limits cannot hold them back.
    return TypedNumber(text.data());
}

double GetWindowDouble(const CWnd* window) { return GetWindowDouble(SafeHwnd(window)); }

void ShowSpinValue(CShownNumbers& shown, CNumSpinEdit& edit, double v)
{
    if (CWnd* dialog = edit.GetParent()) shown.ShowText(dialog, edit.GetDlgCtrlID(), edit.FormatValue(v).GetString());
}

bool TakeSpinValue(CShownNumbers& shown, CNumSpinEdit& edit, double* value)
{
    CWnd* dialog = edit.GetParent();
    if (!dialog || !shown.Changed(dialog, edit.GetDlgCtrlID())) return false;
    *value = std::clamp(edit.GetValue(), edit.m_dMin, edit.m_dMax);
    ShowSpinValue(shown, edit, *value);
    return true;
}
