#pragma once
// The choice of the data to clear (dialog 2006 指定データを消去): eight kinds,
// each ticked only when its data exist. The caller sets DATA_PRESENT in the
// words of the kinds that exist, runs the dialog, and on IDOK clears the kinds
// whose word has DATA_CHOSEN. Ticking the points ticks the TIN too (points
// without them would leave the TIN dangling); the TIN may be unticked again.
// "実行" and Enter end with IDOK, "中止" with 0, Escape and the close box with
// IDCANCEL.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>

enum DataClearKind {
    CLEAR_TIN,
    CLEAR_POINTS,
    CLEAR_MESH,
    CLEAR_ROUTE,            // the alignment and the other alignments
    CLEAR_IMAGE,            // background image
    CLEAR_DXF,              // background drawing
    CLEAR_CONTOUR_FILES,
    CLEAR_SLICE_CONTOURS,
    CLEAR_KIND_COUNT
};
constexpr int32_t DATA_PRESENT = 1;   // set by the caller: the data exist
constexpr int32_t DATA_CHOSEN = 2;    // set by the dialog: the user chose to clear them

class CDataClear : public CDialogEx {
public:
    static constexpr UINT IDD = 2006;
    explicit CDataClear(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int32_t m_Options[CLEAR_KIND_COUNT] = {};
    bool m_AllChecked = false;              // what button 1048 does next: false ticks all

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnBoxClicked(UINT id);
    void OnAllOrNone();
    void OnRun() { EndDialog(IDOK); }
    void OnStop() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()

private:
    CSXButton m_Run;
    CSXButton m_Stop;
    CWnd* m_Boxes[CLEAR_KIND_COUNT] = {};   // in the order the all-or-none button goes through them
};
