#pragma once
// The three colours of the stripe ramp (dialog 2031 縞段彩色指定): low, middle
// and high, with the switch that ignores the middle colour. The colour map
// builds its stripe colours from them when the dialog ends with OK. The colours
// persist between runs in g_StripeColorLow, g_StripeColorMid and
// g_StripeColorHigh (COLORREF).

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"

class CGcolSet : public CDialogEx {
public:
    static constexpr UINT IDD = 2031;
    explicit CGcolSet(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}
    BOOL OnInitDialog() override;

    COLORREF m_Low = 0, m_Mid = 0, m_High = 0;
    int m_IgnoreMid = 0;

protected:
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnIgnoreMid();
    void OnRegister();
    void OnStop();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF* SwatchColor(int i);
    CSwatchSet m_Swatches;   // high, middle, low
};
