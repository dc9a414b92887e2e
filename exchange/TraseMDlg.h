#pragma once
// The plotter drawing dialog (2114): scale, straightness tolerance and paper;
// "出力" asks for the file name, takes the drawing origin from the data and
// writes the contour drawing with the two reference points the pick mode chose.

#include "ui/DlgNumbers.h"
#include "ui/OwnerDrawButtons.h"

class CTraseM : public CDialogEx {
public:
    static constexpr UINT IDD = 2114;
    explicit CTraseM(CWnd* parent = nullptr);
    ~CTraseM() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaper(UINT id);
    void OnScaleKillFocus();
    void OnToleranceKillFocus();
    void OnOutput();
    DECLARE_MESSAGE_MAP()

private:
    CSXButton m_Output;
    CSXButton m_Cancel;
    CShownNumbers m_Shown;   // the tolerance as last shown
};

// The dialog while it is open (the pick mode runs it); null otherwise.
extern CTraseM* g_TraseMDlg;
