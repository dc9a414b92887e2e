// The custom text layout dialog.

#include "exchange/CustomTextDlg.h"

#include "exchange/TextLineSource.h"

#include <cstdio>
#include <string>

namespace {

// Edits a list of text columns in a check-box list and shows the start of the chosen file.
// m_Columns is the master copy: the handlers change it and FillList writes it to the control.
// RefreshOrder also copies it to g_CustomTextColumns, so a layout is kept even when the dialog is
// cancelled; the Z inversion is not stored there. SetPath has to come before the dialog runs,
// because OnInitDialog builds the preview. The free functions work on the list or control they are
// given, and the export dialog uses them too.
constexpr int IDC_PATH = 1320, IDC_PREVIEW = 1314, IDC_HASH_NOTE = 1795, IDC_ORDER = 2435, IDC_LIST = 1545,
              IDC_INVERT_Z = 2440, IDC_RESET = 2438, IDC_ADD_BLANK = 2439, IDC_UP = 2436, IDC_DOWN = 2437;
constexpr UINT IDI_UP = 2130, IDI_DOWN = 2127, IDI_OK = 372, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr size_t PREVIEW_LINE_BYTES = 1024;   // bytes of a line shown before it is cut
constexpr UINT REFILL_DELAY_MS = 100;
constexpr int COLUMN_WIDTH = 70;
constexpr char TITLE[] = "  カスタム読込設定";
constexpr char HASH_NOTE[] = "# で始まる行は無視されます。";
constexpr char ORDER_LEAD[] = "読込順 : ";
constexpr char CANNOT_OPEN[] = "ファイルを開けませんでした。";

bool IsColourOrIntensity(int32_t id) { return id == COLUMN_I || id == COLUMN_R || id == COLUMN_G || id == COLUMN_B; }
bool IsRgb(int32_t id) { return id == COLUMN_R || id == COLUMN_G || id == COLUMN_B; }
bool IsCoordinate(int32_t id) { return id == COLUMN_X || id == COLUMN_Y || id == COLUMN_Z; }

} // namespace

std::vector<stColumnItem> g_CustomTextColumns;

// With X, Y and Z enabled and invertZ set, the default lead gives "読込順 : X , Y , -Z". An empty
// lead stays empty; only a null one is replaced.
CString ReadingOrderText(const std::vector<stColumnItem>& columns, bool invertZ, const char* lead)
{
    CString text = lead ? lead : ORDER_LEAD;
    bool first = true;
    for (const stColumnItem& c : columns) {
        if (!c.enabled) continue;
        if (!first) text += " , ";
        first = false;
        if (c.id == COLUMN_Z && invertZ) text += "-";
        text += c.letter;
    }
    return text;
}

// The caller must pass i below the size. Checking R while the name is on turns the name off and G
// and B on; checking intensity turns only the name off.
void ApplyColumnCheck(std::vector<stColumnItem>& columns, size_t i, bool checked)
{
    const int32_t id = columns[i].id;
    if (checked) {
        columns[i].enabled = 1;
        for (stColumnItem& c : columns) {
            if (IsColourOrIntensity(id) && c.id == COLUMN_NAME) c.enabled = 0;
            if (id == COLUMN_NAME && IsColourOrIntensity(c.id)) c.enabled = 0;
            if (IsRgb(id) && IsRgb(c.id)) c.enabled = 1;
        }
    } else if (!IsCoordinate(id)) {
        // Unchecking X, Y or Z never gets here: the item stays enabled, and the next refill puts
        // the tick back in the control.
        columns[i].enabled = 0;
        if (IsRgb(id))
            for (stColumnItem& c : columns)
                if (IsRgb(c.id)) c.enabled = 0;
    }
}

// Rows are added and removed at the end only, so a selection stays on its row number, not on its
// item. SetCheck sends change notifications, which the dialogs hold off with m_Filling.
void ShowColumnItems(CListCtrl& list, const std::vector<stColumnItem>& columns)
{
    const int n = static_cast<int>(columns.size());
    while (list.GetItemCount() < n) list.InsertItem(list.GetItemCount(), "");
    while (list.GetItemCount() > n) list.DeleteItem(list.GetItemCount() - 1);
    for (int i = 0; i < n; ++i) {
        const stColumnItem& c = columns[static_cast<size_t>(i)];
        list.SetItemText(i, 0, "  " + c.letter);
        list.SetItemText(i, 1, c.label);
        list.SetCheck(i, c.enabled != 0);
    }
}

int FirstSelectedRow(CListCtrl& list)
{
    POSITION pos = list.GetFirstSelectedItemPosition();
    return pos ? list.GetNextSelectedItem(pos) : -1;
}

int LastSelectedRow(CListCtrl& list)
{
    int row = -1;
    // GetNextSelectedItem returns the row at pos and moves pos on, to null after the last one, so
    // row ends as the last selected.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) row = list.GetNextSelectedItem(pos);
    return row;
}

void SelectOnlyRow(CListCtrl& list, int row)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, i == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
}

bool ColumnCheckChange(const NMHDR* nm, size_t count, size_t* item, bool* checked)
{
    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
    if (!(lv->uChanged & LVIF_STATE)) return false;
    // The check box is the state image: index 1 is unchecked, 2 checked. Selection and focus
    // changes leave these bits alike and are dropped below.
    const UINT oldCheck = lv->uOldState & LVIS_STATEIMAGEMASK, newCheck = lv->uNewState & LVIS_STATEIMAGEMASK;
    if (oldCheck == newCheck || lv->iItem < 0 || static_cast<size_t>(lv->iItem) >= count) return false;
    *item = static_cast<size_t>(lv->iItem);
    *checked = newCheck == INDEXTOSTATEIMAGEMASK(2);
    return true;
}

BEGIN_MESSAGE_MAP(CCustomTextDlg, CDialogEx)
    ON_BN_CLICKED(IDC_UP, OnUp)
    ON_BN_CLICKED(IDC_DOWN, OnDown)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_ADD_BLANK, OnAddBlank)
    ON_BN_CLICKED(IDC_INVERT_Z, OnInvertZ)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, OnItemChanged)
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCustomTextDlg::CCustomTextDlg(CWnd* parent) : CDialogEx(IDD, parent) { m_White.CreateSolidBrush(RGB(255, 255, 255)); }

void CCustomTextDlg::SetPath(const char* path) { std::snprintf(m_Path, sizeof(m_Path), "%s", path); }

void CCustomTextDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
    DDX_Control(dx, IDC_UP, m_Up);
    DDX_Control(dx, IDC_DOWN, m_Down);
    DDX_Control(dx, IDOK, m_Ok);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CCustomTextDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetWindowText(TITLE);
    SetDlgItemText(IDC_PREVIEW, "");
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    m_List.InsertColumn(0, "   項目", LVCFMT_CENTER, COLUMN_WIDTH);
    m_List.InsertColumn(1, "説明", LVCFMT_LEFT, COLUMN_WIDTH);
    m_Up.SetIconAndText(IDI_UP, ICON_UNITS, ICON_UNITS);
    m_Down.SetIconAndText(IDI_DOWN, ICON_UNITS, ICON_UNITS);
    m_Ok.SetIconAndText(IDI_OK, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    m_Default = DefaultColumnItems();
    // An empty remembered layout means none was kept yet, so the defaults are used.
    m_Columns = g_CustomTextColumns.empty() ? m_Default : g_CustomTextColumns;
    FillList();
    BuildPreview();
    m_InvertZ = 0;
    CheckDlgButton(IDC_INVERT_Z, BST_UNCHECKED);
    SetDlgItemText(IDC_HASH_NOTE, HASH_NOTE);
    return TRUE;
}

void CCustomTextDlg::FillList()
{
    // The flag keeps OnItemChanged from taking the fill's own check changes for clicks, which
    // would alter m_Columns while it is being shown.
    m_Filling = true;
    ShowColumnItems(m_List, m_Columns);
    m_Filling = false;
    RefreshOrder();
}

void CCustomTextDlg::RefreshOrder()
{
    const CString text = ReadingOrderText(m_Columns, m_InvertZ != 0);
    // The text is set only when it differs, which spares a redraw of the control.
    if (text != m_Order) {
        m_Order = text;
        SetDlgItemText(IDC_ORDER, text);
    }
    // Outside the test above, since a change can leave the text as it was.
    g_CustomTextColumns = m_Columns;
}

void CCustomTextDlg::BuildPreview()
{
    SetDlgItemText(IDC_PATH, m_Path);
    std::string preview;
    if (!NumberedLinesPreview(m_Path, CUSTOM_TEXT_PREVIEW_LINES, PREVIEW_LINE_BYTES, &preview)) {
        // The dialog stays usable after this: the columns can be set with an empty preview.
        MessageBox(CANNOT_OPEN, "", MB_OK | MB_ICONERROR);
        return;
    }
    SetDlgItemText(IDC_PREVIEW, preview.c_str());
}

void CCustomTextDlg::OnItemChanged(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    if (m_Filling) return;
    size_t item;
    bool checked;
    if (!ColumnCheckChange(nm, m_Columns.size(), &item, &checked)) return;
    ApplyColumnCheck(m_Columns, item, checked);
    RefreshOrder();
    // The list is refilled after the notification has returned, to show the items that
    // ApplyColumnCheck changed along with this one. A further change within the delay restarts the
    // same timer, so one refill serves both.
    SetTimer(CUSTOM_TEXT_REFILL_TIMER, REFILL_DELAY_MS, nullptr);
}

void CCustomTextDlg::OnTimer(UINT_PTR id)
{
    if (id != CUSTOM_TEXT_REFILL_TIMER) return;
    // Windows timers repeat until killed; this one is meant to fire once.
    KillTimer(id);
    FillList();
}

void CCustomTextDlg::OnUp()
{
    const int row = FirstSelectedRow(m_List);
    // Covers no selection (-1) and the top row, which has nothing above it. With several rows
    // selected only the first moves.
    if (row <= 0) return;
    std::swap(m_Columns[static_cast<size_t>(row)], m_Columns[static_cast<size_t>(row - 1)]);
    FillList();
    // The refill leaves the selection on the old row number, so it is moved after the item;
    // repeated clicks then carry the same item on.
    SelectOnlyRow(m_List, row - 1);
}

void CCustomTextDlg::OnDown()
{
    const int row = LastSelectedRow(m_List);
    if (row < 0 || row + 1 >= static_cast<int>(m_Columns.size())) return;
    std::swap(m_Columns[static_cast<size_t>(row)], m_Columns[static_cast<size_t>(row + 1)]);
    FillList();
    SelectOnlyRow(m_List, row + 1);
}

void CCustomTextDlg::OnReset()
{
    m_Columns = m_Default;
    m_InvertZ = 0;
    CheckDlgButton(IDC_INVERT_Z, BST_UNCHECKED);
    FillList();
}

void CCustomTextDlg::OnAddBlank()
{
    // The blank goes before the last selected row, or to the end without a selection. The
    // selection keeps its row number and so lands on the new blank.
    const int row = LastSelectedRow(m_List);
    if (row < 0)
        m_Columns.push_back(SkipColumnItem());
    else
        m_Columns.insert(m_Columns.begin() + row, SkipColumnItem());
    FillList();
}

void CCustomTextDlg::OnInvertZ()
{
    m_InvertZ = IsDlgButtonChecked(IDC_INVERT_Z) == BST_CHECKED ? 1 : 0;
    RefreshOrder();
}

HBRUSH CCustomTextDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    // Chosen by control id, whatever kind is passed. The brush stays owned by m_White and has to
    // live as long as the dialog.
    if (wnd && wnd->GetDlgCtrlID() == IDC_PREVIEW) {
        dc->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_White.GetSafeHandle());
    }
    return CDialogEx::OnCtlColor(dc, wnd, kind);
}
