#pragma once
// The small modal dialog that types a position in: X, Y and Z, shown and
// re-shown with three decimals; the caller gives the caption.

#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"
#include "ui/OwnerDrawButtons.h"

class CPosInputDlg : public CDialogEx {
public:
    CPosInputDlg(const char* title, double x, double y, double z, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_Title;
    double m_X, m_Y, m_Z;
    CSXButton m_Ok;
    CSXButton m_Cancel;

protected:
    void OnEditLeft(UINT id);
    DECLARE_MESSAGE_MAP()

    CShownNumbers m_Shown;   // the coordinates as shown at opening
};
