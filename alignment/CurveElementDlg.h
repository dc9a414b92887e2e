#pragma once
// The curve-element window (dialog 2123 "曲線要素一覧"): the curve elements of
// one IP at a time, as the page of the curve-element list, stepped with 前 and
// 次 between IP 2 and the last IP before EP while the plan view marks the IP
// shown (g_IpListSel); the page can be copied to the clipboard and the whole
// list written to a text file. Modal; the frame's command 2420 runs it.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

class CYsoDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 2123;
    static constexpr int IDC_PAGE = 1544;
    static constexpr int IDC_COPY = 1048;
    static constexpr int IDC_TEXT_OUT = 1931;
    static constexpr int IDC_CLOSE = 1188;
    static constexpr int IDC_NEXT = 1582;
    static constexpr int IDC_PREVIOUS = 2199;

    explicit CYsoDlg(CWnd* parent = nullptr);
    ~CYsoDlg() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPrevious();
    void OnNext();
    void OnCloseButton();
    void OnCopy();
    void OnTextOut();
    void OnDestroy();
    void OnToolTipNeedText(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The page of g_IpListSel into the text control, the plan view repainted.
    void ShowPage();

    CSXButton m_CopyButton, m_TextOutButton, m_CloseButton, m_NextButton, m_PreviousButton;
    CFont m_PageFont;
    CToolTipCtrl m_Tips;
};

// The running curve-element window, set by the frame's command.
extern CYsoDlg* g_YsoDlg;
