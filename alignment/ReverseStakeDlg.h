#pragma once
// The reverse width-stake window (174 "逆幅杭計算"): the point picked in the
// plan view (mode 71) is placed against the alignment and shown; the chainage
// and the offset can be typed or stepped, the result copied as a table row,
// its chainage handed to the plus stations and the stations computed again.
// The computation is ReverseStake's; this window keeps the copies it works on.

#include "alignment/AlignmentRecords.h"
#include "alignment/ReverseStake.h"
#include "alignment/StationCalc.h"
#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"

// The step of the two value fields, kept between openings.
extern double g_ReverseStakeStep;

// Snap choices of the window's 参照 group.
constexpr int STAKE_SNAP_FREE = 0;
constexpr int STAKE_SNAP_VERTEX = 1;
constexpr int STAKE_SNAP_LINE = 2;
constexpr int STAKE_SNAP_INTERSECTION = 3;
constexpr int STAKE_SNAP_POINT = 4;

class CHaba_Gyaku : public CDialogEx {
public:
    enum { IDD = 174 };
    CHaba_Gyaku();
    ~CHaba_Gyaku() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL DestroyWindow() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

    int SnapChoice() const { return m_Snap; }
    const stReverseStake& Result() const { return m_Result; }
    // The point picked in the view: the result computed and shown.
    void ComputeAt(double x, double y);
    // The plus stations changed elsewhere: the result is dropped.
    void RefreshPlusCopy();

    CNumSpinEdit m_ChainageEdit, m_OffsetEdit;

protected:
    void OnSnap(UINT id);
    void OnChainageDone();
    void OnOffsetDone();
    void OnStepDone();
    void OnCopy();
    void OnTransfer();
    void OnRecalculate();
    void OnClose() { DestroyWindow(); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    static stStakeAlignment Alignment();
    void SetRanges();
    void ShowResult();
    void ClearResult();
    void EnableResult(bool on);
    bool Transfer();

    int m_Snap = STAKE_SNAP_FREE;
    stReverseStake m_Result;
    double m_Step = 0.01;
    double m_FirstChainage = 0, m_LastChainage = 10;
    bool m_HeaderCopied = false;
};

// The plus stations were changed in their list: the open window (if any)
// drops its result and disables the controls that act on it.
void RefreshReverseStakePlusCopy();

// The lines of the result in the plan view: red from the given point to the
// centre point, green from the chord point to its foot for the clothoids.
void DrawReverseWidthStake(CDC* dc);
