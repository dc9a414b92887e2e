#pragma once
// The water-run settings window (流水設定): the seed square's origin, spacing,
// count and rotation on the first tab, the arrow spacing, the line colours and
// whether old paths stay on the screen on the second. Modeless, one at a time
// (g_FlowDlg); bound to mode 48, which ends when the window goes.

#include "platform/afx/Afx.h"
#include "platform/afx/AfxTab.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <string>

class CFlowDlg : public CDialogEx {
public:
    enum { IDD = 2030 };
    CFlowDlg();
    ~CFlowDlg() override;

    CTabCtrl m_Tab;
    int m_Page = 0;   // the tab shown

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTabChange(NMHDR* hdr, LRESULT* result);
    void OnEditLeft(UINT id);
    void OnRedraw();
    void OnClear();
    void OnKeepOld();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPage(int page);
    void WriteFields();
    // Shows text in edit id unless it already shows it, and keeps it.
    void ShowField(int id, const std::string& text);
    CSwatchSet m_Swatches;
    CShownNumbers m_Shown;   // the number fields as last shown
};
