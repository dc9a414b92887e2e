#pragma once
// The height list of the background-drawing panel (dialog 2027, modeless): the
// polylines of the multi-selection in the order the drag crossed them, one
// elevation each. Rows are ticked to be used; one row's elevation fills the
// other ticked rows at a fixed interval, upwards or downwards.

#include "ui/ColorSwatches.h"
#include "ui/EditListCtrl.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <vector>

extern CWnd* g_DxfContourListDlg;

class CDxfContourList : public CDialogEx {
public:
    static constexpr UINT IDD = 2027;
    explicit CDxfContourList(double interval);
    ~CDxfContourList() override;
    // Creates the modeless window owned by owner.
    BOOL Make(CWnd* owner);
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override { DestroyWindow(); }   // the close box and Escape destroy the list
    void OnOK() override {}
    BOOL PreTranslateMessage(MSG* msg) override;

    // Rows from g_DxfEditList; ReadBack writes the rows' heights and ticks back.
    void Refill();
    void ReadBack();
    double Interval() const { return m_Interval; }

    CToolTipCtrl m_Tips;   // the swatch's tip

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    void OnSetFocus(CWnd* old);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnToolTipText(NMHDR* nm, LRESULT* result);
    void OnIntervalLeft();
    void OnAscending();
    void OnDescending();
    DECLARE_MESSAGE_MAP()

private:
    void Fill(bool ascending);
    void Layout();

    double m_Interval;
    EditListCtrl m_List;
    CNumSpinEdit m_IntervalEdit;
    CSXButton m_Up, m_Down;
    CSwatchSet m_Swatch;
    std::vector<int> m_RowOf;    // entry position to row
    bool m_LaidOut = false;      // OnSize places the list once the controls are bound
    bool m_Filling = false;      // rows being rebuilt: tick changes are not the user's
};
