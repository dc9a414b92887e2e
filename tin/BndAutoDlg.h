#pragma once
// The automatic-outline dialog (1987 "外周自動設定", modal): the maximum distance
// and the run button. A run asks what to do with an existing outline (replace
// it, trace only inside it, or add to an open one), traces the outline
// (CalcAutoOutline) and closes the dialog; during the run the close button reads
// "中止" and only asks the walk to stop.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <vector>

class CBndAuto : public CDialogEx {
public:
    explicit CBndAuto(CWnd* parent = nullptr);
    // Clears g_BndAutoDlg.
    ~CBndAuto() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter: the focused button's action, nothing elsewhere.
    void OnOK() override;
    // During a run only the stop request; otherwise the dialog ends.
    void OnCancel() override;

    CNumSpinEdit m_DistanceEdit;
    CSXButton m_Run;
    CSXButton m_Close;
    uint8_t m_Busy = 0;            // 1 while the walk runs
    uint8_t m_AbortRequest = 0;    // set by the close button during a run; the walk reads and clears it
    double m_MaxDistance = 0.0;

    // The default maximum distance for n points over a data set of size s.
    static double DefaultDistance(int32_t n, double s);

protected:
    void OnExecute();
    void OnKillFocusDistance();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The edit's value clamped into its range, written back and taken over.
    void TakeDistance();
    // The outline as the user chose to treat it; false when the run does not go on.
    bool PrepareOutline(bool* insideOnly, std::vector<int32_t>* flagged);
};

// The dialog while it exists (set by the command before its modal loop).
extern CBndAuto* g_BndAutoDlg;
