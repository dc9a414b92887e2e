#pragma once
// The version box: product line, version and build date, and a button that
// opens the program folder in the file manager.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    CSXButton m_OpenFolder;

protected:
    void OnOpenFolder();
    DECLARE_MESSAGE_MAP()
};
