#pragma once
// The custom text layout (dialog 121 "  カスタム読込設定"): which columns of a point
// text file are read, in which order, which are skipped, and whether Z is
// inverted, with the first 100 lines of the file as a preview. The layout is
// remembered for the program run and shown again at the next opening.

#include "exchange/PointImport.h"
#include "ui/OwnerDrawButtons.h"

#include <vector>

constexpr UINT_PTR CUSTOM_TEXT_REFILL_TIMER = 333222111;   // refills the list after a check change
constexpr int CUSTOM_TEXT_PREVIEW_LINES = 100;

// The layout the next dialog starts from; empty until a dialog ran.
extern std::vector<stColumnItem> g_CustomTextColumns;

// "読込順 : X , Y , Z": the letters of the enabled items, "-" before Z when inverted
// (lead in place of "読込順 : ").
CString ReadingOrderText(const std::vector<stColumnItem>& columns, bool invertZ, const char* lead = nullptr);
// The items after a check change of item i to checked: names exclude intensity
// and colours, R, G and B go together, X, Y and Z stay enabled.
void ApplyColumnCheck(std::vector<stColumnItem>& columns, size_t i, bool checked);

// The column list control of a layout: as many rows as items, "  " + letter,
// label and the check box of each.
void ShowColumnItems(CListCtrl& list, const std::vector<stColumnItem>& columns);
// The first and the last selected row; -1 when none.
int FirstSelectedRow(CListCtrl& list);
int LastSelectedRow(CListCtrl& list);
// Selects and focuses row alone.
void SelectOnlyRow(CListCtrl& list, int row);
// The item index and new check state of a list notification that changed an
// item's check box; false for any other change.
bool ColumnCheckChange(const NMHDR* nm, size_t count, size_t* item, bool* checked);

class CCustomTextDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 121;
    explicit CCustomTextDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void SetPath(const char* path);

    std::vector<stColumnItem> m_Default;
    std::vector<stColumnItem> m_Columns;
    int32_t m_InvertZ = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnUp();
    void OnDown();
    void OnReset();
    void OnAddBlank();
    void OnInvertZ();
    void OnItemChanged(NMHDR* nm, LRESULT* result);
    void OnTimer(UINT_PTR id);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void RefreshOrder();
    void BuildPreview();
    char m_Path[MAX_PATH] = {};
    CListCtrl m_List;
    CSXButton m_Up, m_Down, m_Ok, m_Cancel;
    CBrush m_White;
    bool m_Filling = false;
    CString m_Order;
};
