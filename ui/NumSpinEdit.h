#pragma once
// The numeric edit box of the dialogs: a value shown with fixed digits or a
// format, stepped by the mouse wheel over the box, kept inside a range, painted
// light yellow while editable. Owners set the members after construction.

#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"

#include <string>

class CNumSpinEdit : public CEdit {
    DECLARE_DYNAMIC(CNumSpinEdit)
public:
    using MButtonCallback = void (*)(UINT flags, CPoint point);

    CNumSpinEdit();
    ~CNumSpinEdit() override;

    bool m_bMultiplyWheel = false;     // the wheel doubles and halves, rounded to 1, 2 or 5 x 10^n
    bool m_bWheelChanged = false;      // the last wheel event wrote a new value
    bool m_bWrapAround = false;        // stepping past one end gives the other
    CBrush m_NormalBrush;
    CBrush m_WhiteBrush;
    CBrush m_ReadOnlyBrush;
    COLORREF m_NormalBkColor = 0xD2FFFF;
    COLORREF m_ReadOnlyBkColor;
    bool m_bFocusSelected = false;
    MButtonCallback m_pMButtonCallback = nullptr;
    double m_dMin = 0;
    double m_dMax = 100;
    double m_dStep = 1.0;
    int32_t m_nTrimZeros = 1;
    char m_cDecimalPoint;
    int32_t m_nDigits = -1;            // -1: "%g"
    CString m_strFormat;               // not empty: the printf format instead of the digits

    double GetValue() const;
    void SetValue(double x);
    CString FormatValue(double x) const;
    // Reads the value, limits it to the range and writes it back reformatted.
    void ApplyLimits();
    // v as a whole multiple of the step, rounded towards zero.
    double SnapToStep(double v) const;
    // The value a wheel step of delta gives from v (shift: ten steps), before writing.
    double WheelValue(double v, short delta, bool shift) const;

    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    HBRUSH CtlColor(CDC* dc);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnMButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// v shown in edit as the edit formats it, the text kept in shown.
void ShowSpinValue(CShownNumbers& shown, CNumSpinEdit& edit, double v);
// An edit whose text changed since shown has it: its number held to the edit's
// range into *value and shown so. False, *value untouched, for an edit left as
// shown, whose text may be the value rounded.
bool TakeSpinValue(CShownNumbers& shown, CNumSpinEdit& edit, double* value);

// The text of any window read as a number (text that is not a number gives 0).
double GetWindowDouble(HWND window);
double GetWindowDouble(const CWnd* window);
