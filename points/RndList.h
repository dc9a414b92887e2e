#pragma once
// The random-point list (2094 "ランダム点一覧"): a modeless window that shows a
// run of consecutive points as a table, with an edit row under it for one
// point's coordinates and name, appending through the free row after the last
// point, deleting, the not-used switch, the label setting (2075 "作画設定"),
// and the exchange of the point table with the clipboard. Interaction mode 20
// keeps it tied to the plan view: a click on a point selects it in the list.
//
// The table is a virtual list: its rows are made from g_RndPoints only when
// they are shown, so nothing is kept per row however many rows it holds. Row r
// shows point m_FirstNumber + r; a row numbered g_RndCount + 1 is the free row.
// Any part of the program selects a point in the list by sending the window
// WM_TIMER with the point number as the timer id.

#include "app/EditState.h"
#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "platform/afx/AfxCmn.h"
#include "ui/ColorNameEdit.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

// Mode 20: a click on a point of the view (within 400 squared pixels) selects
// it in the open list.
class CEModeRndList : public CEventModeBase {
public:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void Activate() override;

    CPoint m_Press{-1, -1};
};

class CRndList : public CDialogEx {
public:
    static constexpr int ROWS_AT_OPENING = 200;
    static constexpr int MAX_ROWS = 3000;

    // Creates the modeless window (owned by the main window) and sets
    // g_RndListDlg; the object deletes itself when the window goes.
    CRndList();
    ~CRndList() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { OnClose(); }

    // The table from a first number and a row count (0 or less: every point);
    // the free row follows when the last point is shown. The table must be empty.
    void FillRows(int32_t first, int32_t rows);
    // Selects and focuses the row of the number in the point-number edit and
    // scrolls it into view.
    void SelectNumberRow();
    void ShowEditRow();
    void HideEditRow();
    bool IsEditRowShown() const;
    // Adds rows at the top or the bottom for the paging key held in
    // m_PendingKey (one for Up and Down, a page for Page Up and Down) and
    // refreshes the range texts.
    void ExtendRowsOnKey();
    // A line under the focused row while a point is selected.
    void MarkFocusedRow();

    int32_t FirstNumber() const { return m_FirstNumber; }
    int32_t RowCount() const { return m_RowCount; }

    CKEZColorNameEdit m_NameEdit;
    CListCtrl m_List;

protected:
    void OnListClick(NMHDR* nm, LRESULT* result);
    void OnListDblClick(NMHDR* nm, LRESULT* result);
    void OnListGetDispInfo(NMHDR* nm, LRESULT* result);
    void OnListKillFocus(NMHDR* nm, LRESULT* result);
    void OnListSetFocus(NMHDR* nm, LRESULT* result);
    void OnNumberKillFocus();
    void OnXKillFocus() { OnCoordinateKillFocus(IDC_X); }
    void OnYKillFocus() { OnCoordinateKillFocus(IDC_Y); }
    void OnZKillFocus() { OnCoordinateKillFocus(IDC_Z); }
    void OnNameKillFocus();
    void OnFirstSetFocus() { OnRangeSetFocus(IDC_FIRST); }
    void OnCountSetFocus() { OnRangeSetFocus(IDC_COUNT); }
    void OnFirstKillFocus();
    void OnCountKillFocus();
    void OnRegister();
    void OnDelete();
    void OnUse();
    void OnPlot();
    void OnClose();
    void OnCopyTable();
    void OnPaste();
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* old);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()

private:
    static constexpr int IDC_LIST = 1545, IDC_NUMBER = 1732, IDC_X = 1734, IDC_Y = 1735, IDC_Z = 1736,
                         IDC_NAME = 1731, IDC_USE = 1289, IDC_PLOT = 1621, IDC_FIRST = 1036, IDC_COUNT = 1583,
                         IDC_FROM_TEXT = 1880, IDC_SHOWN_TEXT = 1891, IDC_REGISTER = 1959, IDC_DELETE = 1290,
                         IDC_CLOSE = 1188, IDC_COPY = 1278, IDC_PASTE = 1186;

    void OnCoordinateKillFocus(int id);
    void OnRangeSetFocus(int id);
    // What the window's repaint shows: the edit row loaded from the point of the
    // point-number text, which becomes the list's selection when it is a point.
    void LoadEditRow();
    // Point n's coordinates into the edit row, kept as shown.
    void ShowCoordinates(int32_t n);
    static const char* CoordinateFormat(int id);
    // The edit row loaded, the window repainted.
    void RefreshWindow();
    // Row count as at opening: 200, or up to the free row when fewer remain.
    int32_t OpeningRowCount() const;
    void RefillTable(int32_t rows);
    // Row r of the table selected and focused, the others left as they are.
    void SelectRow(int row);
    int32_t NumberText() const;
    void SetNumberText(const char* format, int32_t n);
    void SetRangeTexts(const char* format);
    void ShowRangeTexts(const char* format);
    // Selected point in the list and the view marks it.
    void SelectPointInView(int32_t n);
    void RestartMode();

    int32_t m_FirstNumber = 1;
    int32_t m_RowCount = 0;
    int32_t m_PendingKey = 0;
    uint8_t m_HideEditRow = 0;
    int32_t m_ActiveRange = 0;
    int32_t m_ClickX = 0, m_ClickY = 0;
    CString m_Number;        // the point-number text
    CString m_FirstText;     // the texts of the two range edits
    CString m_CountText;
    CShownNumbers m_Shown;   // the coordinates of the edit row as last shown
    int32_t m_ShownPoint = 0;   // the point whose coordinates they are
};

// The label setting of the list (2075): DoModal gives 0 none, 1 name,
// 2 elevation, 3 both, or -1 for cancel.
class CPltcdin : public CDialogEx {
public:
    CPltcdin(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(-1); }

protected:
    void OnStop() { EndDialog(-1); }
    DECLARE_MESSAGE_MAP()
};
