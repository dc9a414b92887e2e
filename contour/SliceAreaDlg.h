#pragma once
// The elevation-area dialog (1997 "標高面積計算"), modeless: the slice level
// table in an editable grid with its buttons (read a level list, batch input,
// sort, insert, delete, copy and paste), the range mode, the area decimals and
// tolerance, the area calculation and the conversion into ordinary contours;
// and the batch level input (1998 "標高値一括入力").

#include "platform/afx/Afx.h"
#include "ui/EditListCtrl.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <vector>

// ---- The level table as text ------------------------------------------------------------------

// The table copy: a heading line, then per row "%14.5f" level, tab, flag, tab,
// "%14.5f" area, LF.
CString SliceLevelTableText();

struct stFileCheck;

struct stPastedLevel {
    double level;
    int32_t levelFlag;
    double area;
};
// The rows of a pasted text: lines end at LF (a CR before it is dropped; text
// after the last LF is the last line), fields at TAB: level, flag, area, further
// fields passed over. Blank lines are passed over, and so are the lines before
// the first row none of whose fields begins like a number (a digit, a sign or a
// point, in half or full width: headings), so the table's own copy gives back
// its rows. Every field of a row is read whole: the
// level a finite number, the flag an integer, the area a finite number; an empty
// or missing flag or area is 0. A row with a field that is none, or a line after
// the first row that is no row, refuses the whole paste: the check names the
// 1-based line and the reason, and *rows is left empty.
stFileCheck ParseSliceLevelText(const char* text, size_t size, std::vector<stPastedLevel>* rows);

// Appends a row (flag and area as given); false when the table is full.
bool AppendSliceLevel(double level, int32_t levelFlag, double area);

// Batch input: from, the levels from + k interval towards "to" while before it
// by more than LevelSlack, and "to" itself; an interval below 1e-4 gives "from"
// only. Each level gets flag 1 when it is a multiple of the index interval (within 1e-6).
// A level within 0.001 of a row that was there before the batch resets that
// row's flag and area instead of adding one. With fresh the table is emptied
// first. The interval and index interval become the contour intervals. False
// when the table became full (the levels after that are not added).
bool AddSliceLevelBatch(double from, double to, double interval, double indexInterval, bool fresh);

// ---- Dialog 1998 ------------------------------------------------------------------------------

class CContStep : public CDialogEx {
public:
    explicit CContStep(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}

    double m_From = 0.0, m_To = 0.0, m_Interval = 0.0, m_IndexInterval = 0.0;
    int32_t m_Add = 1;     // 1 追加, 0 新規
    bool m_FromEntered = false, m_ToEntered = false, m_IntervalEntered = false, m_IndexEntered = false;

protected:
    void OnNew() { m_Add = 0; }
    void OnAdd() { m_Add = 1; }
    void OnFrom();
    void OnTo();
    void OnInterval();
    void OnIndexInterval();
    void OnRegister();
    void OnStop() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()
};

// ---- Dialog 1997 ------------------------------------------------------------------------------

class CContAreaCalc;
extern CContAreaCalc* g_ContAreaCalcDlg;

class CContAreaCalc : public CDialogEx {
public:
    // Forgets the picked points and creates the modeless window (g_ContAreaCalcDlg).
    explicit CContAreaCalc(CWnd* parent = nullptr);
    ~CContAreaCalc() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }

    // Every row of the grid written again from the table.
    void RefreshAllRows();

    EditListCtrl m_List;
    CSXButton m_Close, m_Calculate, m_Ascending, m_Descending;
    CComboBox m_Decimals;
    double m_AreaTolerance = 0.001;
    int32_t m_Erase = 1;

protected:
    void OnReadList();
    void OnBatch();
    void OnAscending() { SortRows(true); }
    void OnDescending() { SortRows(false); }
    void OnInsert();
    void OnDelete();
    void OnCopy();
    void OnPaste();
    void OnCalculate();
    void OnConvert();
    void OnClose() { DestroyWindow(); }
    void OnRange(UINT id);
    void OnDecimals();
    void OnTolerance();
    void OnEraseOn() { m_Erase = 1; }
    void OnEraseOff() { m_Erase = 0; }
    DECLARE_MESSAGE_MAP()

private:
    void SortRows(bool ascending);
    void RefreshRow(int32_t row);
    void WriteRowCells(int32_t row);
    void ShowRowCount();
    void ShowSettings();
    void SetColumnWidths();
    void CommitCell(int row, int column, CString& text);
    // The table or its settings changed: written with the data set (".HLT"),
    // the contours' part is left unsaved.
    void TableChanged();
};
