#pragma once
// Flat-point deletion: points in the middle of a plane add nothing to the
// TIN. FindFlatPoints marks the points whose surrounding triangles all face
// within an angle of each other; the dialog (2029 "平坦点削除") shows the marks,
// takes them back, or makes the marked points invalid when it closes, so that
// the next TIN leaves them out.

#include "platform/afx/Afx.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <vector>

constexpr int16_t FLAT_MARK = 2;              // first flag of a point marked by the dialog
constexpr double FLAT_ANGLE_DEFAULT = 5.0;    // degrees
constexpr double FLAT_ANGLE_MIN = 0.001;
constexpr double FLAT_ANGLE_MAX = 85.0;

// Marks (first flag FLAT_MARK) every valid point of the TIN that is no outline
// point, has no name starting with '_', is neither a local pit nor a peak
// among its TIN neighbours, and whose triangles' unit normals all lie within
// angle degrees of the most tilted one: the smallest dot product with that
// normal exceeds cos(angle). The triangles of a point are, for each TIN line
// it starts or ends, the one on the line's right. A point that no TIN line
// uses is no candidate. Marked points that are TIN neighbours form a patch
// whose gap the kept points span; a point joins the patch of its marked
// neighbours only when its triangles also lie within the angle of the normal
// the patch started with, and a point next to two patches stays, so that the
// points taken out together lie within the angle of one plane (on a curved
// surface the run takes out part and leaves the rest to a later run). Returns the number marked; 0 without a TIN; -1 when
// the work lists cannot be had. marked (may be null) receives the points marked.
int32_t FindFlatPoints(double angle, std::vector<int32_t>* marked = nullptr);

// Modal dialog 2029. 実行 takes back the marks of an earlier 実行, marks
// (FindFlatPoints) and shows the count in the caption, the restore button
// clears the marks, 閉じる makes the marked points invalid (first flag 1) and
// ends the dialog with IDOK; Esc and the close box clear the marks and end it
// with IDCANCEL. The dialog touches only the points it marked itself: a point
// that came with first flag 2 keeps it.
class CFlatDel : public CDialogEx {
public:
    explicit CFlatDel(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

    CSXButton m_Run;
    CSXButton m_Restore;
    CSXButton m_Close;
    CNumSpinEdit m_AngleEdit;
    double m_Angle = FLAT_ANGLE_DEFAULT;
    CWnd* m_View = nullptr;      // the main view, as the command sets it

protected:
    void OnRun();
    void OnRestore();
    void OnAngleEdited();
    DECLARE_MESSAGE_MAP()

private:
    // Every marked point gets first flag `to`; the marks are gone.
    void EndMarks(int16_t to);

    std::vector<int32_t> m_Marked;   // the points the last 実行 marked
};
