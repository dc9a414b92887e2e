#pragma once
// The modal dialog "点追加（平行）" (dialog 2073) of the parallel point tool: the
// sideways offset of a line parallel to the base line in g_PickList2 (negative
// left, positive right of its direction), one or both sides, which points are
// made (offset vertices only, divisions, or a spacing) and how high. "追加"
// ends it with IDOK and the tool adds the points with the nine values
// (app/StoreEdits.h AddParallelPoints); "終了", Escape or closing end it
// with 0. While it is up, the tool's overlay draws DrawParallelPreview.
//
// The values outlive the dialog object in g_ParallelSettings (0 at program
// start): the constructor takes them, the destructor gives them back.

#include "ui/NumSpinEdit.h"

#include <cstdint>

constexpr int DLG_PARALLEL = 2073;

struct stParallelSettings {
    double offset;        // metres; negative left, positive right of the base line's direction
    int32_t both;         // 1: both sides
    int32_t method;       // PARALLEL_ENDS_ONLY, PARALLEL_DIVISIONS, PARALLEL_SPACING
    int32_t divisions;
    double spacing;
    int32_t zMethod;      // PARALLEL_Z_*
    double dz;
    double z;
    double slope;         // percent
};
extern stParallelSettings g_ParallelSettings;

class CParallel : public CDialogEx {
public:
    explicit CParallel(CWnd* parent = nullptr);
    ~CParallel() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The offset line (both lines with "両側に発生") over the main view's
    // picture: pieces between the mitred vertices in the dashed orange pen,
    // a small circle at each end; in 3D at the base points' elevations.
    // Nothing for an offset below 0.001 or a base line of fewer than 2 points.
    void DrawParallelPreview(CDC* dc);

    stParallelSettings m_Values{};
    CNumSpinEdit m_OffsetEdit;      // 1409
    CNumSpinEdit m_DivisionsEdit;   // 1416
    CNumSpinEdit m_SpacingEdit;     // 1357
    CNumSpinEdit m_DzEdit;          // 1372
    CNumSpinEdit m_ZEdit;           // 1427
    CNumSpinEdit m_SlopeEdit;       // 1384
    CPen m_PreviewPen;
    CBrush m_PreviewBrush;
    CToolTipCtrl m_ToolTip;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }
    void OnMethod(UINT id);
    void OnZMethod(UINT id);
    void OnBoth();
    void OnEditKillFocus(UINT id);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnShowWindow(BOOL show, UINT status);
    void OnMoveBaseLine();
    DECLARE_MESSAGE_MAP()

private:
    void EnableEdits();
    void TakeEdit(int id);
};

extern CParallel* g_ParallelDlg;
