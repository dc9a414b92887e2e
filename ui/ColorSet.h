#pragma once
// The colours of the section windows (dialog 1993 色設定): eleven swatches of
// g_OdnColors, changed in place so that open section windows show a change at
// once; "初期化" puts entries 0 to 10 back to their start colours, "閉じる"
// keeps what was chosen (IDOK) and "キャンセル" restores the whole table as it
// was when the dialog opened (result 0). The caller redraws its window after
// DoModal, whatever the result.

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"

constexpr int COLOR_SET_SWATCHES = 11;

class CColorSet : public CDialogEx {
public:
    static constexpr UINT IDD = 1993;
    explicit CColorSet(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnCancel() override { OnCancelButton(); }

    // The sixteen custom colours the colour chooser shows (black at every paint).
    COLORREF m_CustomColors[16] = {};

protected:
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnReset();
    void OnCloseButton() { EndDialog(IDOK); }
    void OnCancelButton();
    DECLARE_MESSAGE_MAP()

private:
    // The swatch with the point strictly inside its rectangle; -1 none.
    int SwatchAt(CPoint point) const;
    void RepaintWithShiftWindow();

    CSwatchSet m_Swatches;                    // in table order, entries 0 to 10
    COLORREF m_Saved[16] = {};                // g_OdnColors as it was at opening
};
