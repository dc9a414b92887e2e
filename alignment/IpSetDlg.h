#pragma once
// The IP entry dialog (2037 "座標データの登録"): one IP, g_EditIp, shown and
// edited; 登録 writes it into the table at g_IpListSel (one past the count for
// a new IP). DoModal gives 0 after 登録, non-zero after キャンセル, Escape or a
// right click, and the opener keeps or withdraws a new IP by it.

#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"
#include "ui/OwnerDrawButtons.h"

class CIpSet : public CDialogEx {
public:
    enum { IDD = 2037 };
    explicit CIpSet(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override;

    CSXButton m_Register, m_Cancel;

protected:
    void OnRegister();
    void OnFieldDone(UINT id);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowFields(bool always);

    CShownNumbers m_Shown;   // the coordinates and curve values as last shown
};
