#pragma once
// The point colouring window (dialog 2093 頂点段彩設定): while no TIN exists the
// random points themselves are coloured by elevation. It takes a range split
// at a centre and the four gradient colours of the colouring record, and on
// 適用 writes every ordinary point's colour into its name field (see
// contour/PointColoring.h). The window is tied to the view's point-colouring
// mode; ending the mode closes it and closing it ends the mode.

#include "platform/afx/Afx.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

class CContourRnd : public CDialogEx {
public:
    static constexpr UINT IDD = 2093;
    CContourRnd() : CDialogEx(IDD) {}
    ~CContourRnd() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override;       // 適用
    void OnCancel() override;   // 閉じる

    int m_Overwrite = 1;        // also recolour points that already have a colour name
    int m_Rename = 0;           // write colour names (else colour tails)

protected:
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRangeEdited(UINT id);
    void OnKeepColors();
    void OnRenameColors();
    void OnClearAll();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPointRange();
    void ShowRange();
    CSwatchSet m_Swatches;
    CShownNumbers m_Shown;   // the range as last shown
};

// The point colouring window while it is open (a window pointer, as the mode
// holder binds it).
extern CWnd* g_ContourRndDlg;

// Command 2240 without a TIN: closes the point colouring window when it runs,
// otherwise opens it bound to the view's point-colouring mode.
void TogglePointColoring();
