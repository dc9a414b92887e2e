#pragma once
// The LAS export settings (dialog 2587): the LAS version, what becomes of
// points without colour, valid points only; "出 力" asks for the file and
// writes it through the point-cloud library.

#include "exchange/LasExport.h"
#include "ui/ColorSwatches.h"
#include "ui/OwnerDrawButtons.h"

class CLasOutDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 2587;
    explicit CLasOutDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOutput();
    void OnVersionChange();
    void OnValidOnly();
    void OnNoColourChoice();
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void OnPickFillColour();
    CComboBox m_Version;
    CSXButton m_Output;
    CSXButton m_Cancel;
    CSwatchSet m_Swatch;
};

// Arrow cursor, the main frame enabled again when it was before the run, status
// bar text cleared.
void RestoreUiAfterLasExport(bool frameWasEnabled);
