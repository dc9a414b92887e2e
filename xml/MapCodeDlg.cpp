// The code choice dialog over the digital mapping code table.

#include "xml/MapCodeDlg.h"

#include "app/WindowHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Lets the user build a three-level code by choosing a layer, then an item, then a figure class,
// each choice filling the next list. List clicks arrive through the free callbacks and
// g_MapCodeDlg, selection changes through the LVN_ITEMCHANGED handlers, and both end in the same
// selection methods, which store code and name in the members and refresh the code text. A row
// carries its code as text, so a choice is read back from the row and looked up in m_Table. Codes
// preset through SetCode are replayed into the lists, from the layer down, when the window is
// shown.
CJPDigitalMapCodeDlg* g_MapCodeDlg = nullptr;

namespace {

constexpr int IDC_CODE = 1314, IDC_LAYERS = 1545, IDC_ITEMS = 1546, IDC_FIGURES = 1547;
constexpr char CAPTION[] = "数値図化コード";
constexpr char SEPARATOR[] = " : ";
constexpr char CHOOSE_ITEM[] = "項目を選択してください。";
constexpr int COLUMN_MARGIN = 5;
constexpr int PLACE_LEFT = 0, PLACE_TOP = 0;

CString RowText(const MapCodeEntry& e)
{
    CString s;
    // RowCode reads the two digits back and RowName cuts at the separator, so all three depend on
    // this layout. Code 7 with the name "Road" gives "07 : Road".
    s.Format("%02d%s%s", static_cast<int>(e.code), SEPARATOR, e.name.c_str());
    return s;
}

void FillRows(CListCtrl& list, const std::vector<MapCodeEntry>& entries)
{
    // Appends without clearing, so callers empty the list first. Row r then stands for entries[r],
    // which OnItemSelected relies on.
    for (const MapCodeEntry& e : entries) list.InsertItem(list.GetItemCount(), RowText(e));
}

// The code at the start of a row text; false when the text is shorter than two bytes.
bool RowCode(const CString& text, int32_t* code)
{
    if (text.GetLength() < 2) return false;
    const char digits[3] = {text[0], text[1], '\0'};
    *code = std::atoi(digits);   // not file data: the two digits the program wrote into the row
    return true;
}

// The text and code of a list row; false for no row or a text shorter than two bytes.
bool RowAt(const CListCtrl& list, int row, int column, CString* text, int32_t* code)
{
    if (row < 0) return false;
    *text = list.GetItemText(row, column);
    return RowCode(*text, code);
}

// The name of a row: everything after the first " : " (names may hold blanks and
// colons of their own); empty when there is none.
CString RowName(const CString& text)
{
    const std::string s(static_cast<const char*>(text));
    const size_t at = s.find(SEPARATOR);
    // "07 : A : B" gives "A : B", since only the first separator is cut away.
    return at == std::string::npos ? CString() : CString(s.substr(at + std::strlen(SEPARATOR)).c_str());
}

// The first row whose code is code; -1 when none.
int RowOfCode(CListCtrl& list, int32_t code)
{
    for (int r = 0; r < list.GetItemCount(); ++r) {
        int32_t c;
        // c is set only when RowCode succeeds, so the order of the two tests matters.
        if (RowCode(list.GetItemText(r, 0), &c) && c == code) return r;
    }
    return -1;
}

// Scrolls to the row, selects and focuses it alone; false when there is none.
bool SelectRow(CListCtrl& list, int row)
{
    if (row < 0) return false;
    list.SetFocus();
    list.EnsureVisible(row, FALSE);
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(row);
    return true;
}

// The selection mark when it is a selected row; -1 otherwise.
int MarkedRow(const CListCtrl& list)
{
    const int row = list.GetSelectionMark();
    // The mark can stay on a row that is no longer selected, so the state is asked too. Otherwise
    // the notification for a row losing its selection would count as a choice.
    return row >= 0 && (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) ? row : -1;
}

} // namespace

void OnMapCodeLayerSelect(int row, int column)
{
    // A plain function pointer carries no object, so the dialog is found through the global.
    // Without a dialog the click is dropped.
    if (g_MapCodeDlg) g_MapCodeDlg->OnLayerSelected(row, column);
}

void OnMapCodeItemSelect(int row, int column)
{
    if (g_MapCodeDlg) g_MapCodeDlg->OnItemSelected(row, column);
}

void OnMapCodeFigureSelect(int row, int column)
{
    if (g_MapCodeDlg) g_MapCodeDlg->OnFigureSelected(row, column);
}

BEGIN_MESSAGE_MAP(CJPDigitalMapCodeDlg, CDialogEx)
    ON_WM_SHOWWINDOW()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_LAYERS, OnLayerChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_ITEMS, OnItemChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_FIGURES, OnFigureChanged)
END_MESSAGE_MAP()

CJPDigitalMapCodeDlg::CJPDigitalMapCodeDlg(CWnd* parent) : CDialogEx(IDD, parent)
{
    g_MapCodeDlg = this;
    LoadMapCodeTable(m_Table);   // without a table the lists stay empty
}

CJPDigitalMapCodeDlg::~CJPDigitalMapCodeDlg()
{
    // Cleared only while it still points here, so that destroying this dialog does not cut off one
    // constructed later.
    if (g_MapCodeDlg == this) g_MapCodeDlg = nullptr;
}

void CJPDigitalMapCodeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CODE, m_CodeEdit);
    DDX_Control(dx, IDC_LAYERS, m_LayerList);
    DDX_Control(dx, IDC_ITEMS, m_ItemList);
    DDX_Control(dx, IDC_FIGURES, m_FigureList);
}

BOOL CJPDigitalMapCodeDlg::OnInitDialog()
{
    // The base call comes first: it runs DoDataExchange, which binds the list members to their
    // controls. Before that they have no window to work on.
    CDialogEx::OnInitDialog();
    const struct {
        CMyListCtrl* list;
        const char* title;
        CMyListCtrl::ClickCallback callback;
    } lists[] = {{&m_LayerList, "レイヤ", OnMapCodeLayerSelect},
                 {&m_ItemList, "項目", OnMapCodeItemSelect},
                 {&m_FigureList, "図形区分", OnMapCodeFigureSelect}};
    for (const auto& l : lists) {
        CRect r;
        l.list->GetWindowRect(&r);
        l.list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        // Leaves room for a vertical scroll bar and a margin, so the column fits without sideways
        // scrolling. A list 200 wide with a 17 wide bar gets 200 - 17 - 5 = 178; a very narrow
        // list gets 0 rather than a negative width.
        l.list->InsertColumn(0, l.title, LVCFMT_CENTER, std::max(0, r.Width() - GetSystemMetrics(SM_CXVSCROLL) - COLUMN_MARGIN));
        l.list->m_pClickCallback = l.callback;
    }
    // A layer listed twice in a row (a stray item of no layer) shows once.
    const MapCodeEntry* before = nullptr;
    for (const MapCodeEntry& e : m_Table.m_Layers) {
        // Skipped entries make row numbers differ from positions in m_Layers, so OnLayerSelected
        // must find the layer by code and not by row.
        if (!before || e.parentCode != before->parentCode) m_LayerList.InsertItem(m_LayerList.GetItemCount(), RowText(e));
        before = &e;
    }
    PlaceDialogOnView(this, PLACE_LEFT, PLACE_TOP);
    SetWindowText(CAPTION);
    ShowCurrentCode();
    return TRUE;
}

void CJPDigitalMapCodeDlg::SetCode(int32_t layer, int32_t item, int32_t figure)
{
    // An empty layer name means nothing was looked up or found yet, so the look-up runs even for
    // unchanged codes.
    if (layer == m_Layer && item == m_Item && figure == m_Figure && !m_LayerName.IsEmpty()) return;
    m_Layer = layer;
    m_Item = item;
    m_Figure = figure;
    m_LayerName = m_ItemName = m_FigureName = "";
    // The codes are kept even when a level is not found; only the names from that level down stay
    // empty.
    if (const MapCodeEntry* l = FindMapCodeLayer(m_Table.m_Layers, layer)) m_LayerName = l->name.c_str();
    else return;
    if (const MapCodeEntry* i = FindMapCodeItem(m_Table.m_Layers, layer, item)) m_ItemName = i->name.c_str();
    else return;
    if (const MapCodeEntry* f = FindMapCodeFigure(m_Table.m_Layers, layer, item, figure)) m_FigureName = f->name.c_str();
}

void CJPDigitalMapCodeDlg::ClearFigure()
{
    m_Figure = -1;
    m_FigureName = "";
    // The list has no window until the dialog is created, and MFC list calls need one.
    if (m_FigureList.m_hWnd) m_FigureList.DeleteAllItems();
}

void CJPDigitalMapCodeDlg::ClearItem()
{
    m_Item = -1;
    m_ItemName = "";
    if (m_ItemList.m_hWnd) m_ItemList.DeleteAllItems();
    // An item's figure classes mean nothing without the item, so clearing always runs on to the
    // level below.
    ClearFigure();
}

void CJPDigitalMapCodeDlg::OnLayerSelected(int row, int column)
{
    // Happens before the row is checked: an invalid row empties the lower lists but leaves the
    // former layer code and name in place.
    ClearItem();
    CString text;
    int32_t code;
    if (RowAt(m_LayerList, row, column, &text, &code)) {
        if (const MapCodeEntry* l = FindMapCodeLayer(m_Table.m_Layers, code)) {
            m_Layer = code;
            m_LayerName = l->name.c_str();
            FillRows(m_ItemList, l->children);
        }
    }
    ShowCurrentCode();
}

void CJPDigitalMapCodeDlg::OnItemSelected(int row, int column)
{
    ClearFigure();
    CString text;
    int32_t code;
    if (RowAt(m_ItemList, row, column, &text, &code)) {
        m_Item = code;
        // Taken from the row itself and not by code, because a look-up would return the first of
        // two items sharing a code.
        m_ItemName = RowName(text);
    }
    // The figure classes of the row chosen (an item code may stand twice).
    if (m_Layer >= 0 && m_Item >= 0) {
        const MapCodeEntry* l = FindMapCodeLayer(m_Table.m_Layers, m_Layer);
        const MapCodeEntry* item = nullptr;
        // The item list was filled in the order of children, so the row is also the position
        // there. The code comparison confirms it; if it does not hold, the first item of that code
        // is used.
        if (l && row >= 0 && row < static_cast<int>(l->children.size()) && l->children[row].code == m_Item)
            item = &l->children[row];
        else item = FindMapCodeItem(m_Table.m_Layers, m_Layer, m_Item);
        if (item) FillRows(m_FigureList, item->children);
    }
    ShowCurrentCode();
}

void CJPDigitalMapCodeDlg::OnFigureSelected(int row, int column)
{
    CString text;
    int32_t code;
    // There is no level below to clear, and an invalid row leaves the former figure as it was.
    if (RowAt(m_FigureList, row, column, &text, &code)) {
        m_Figure = code;
        m_FigureName = RowName(text);
    }
    ShowCurrentCode();
}

void CJPDigitalMapCodeDlg::ShowCurrentCode()
{
    if (!m_CodeEdit.m_hWnd) return;
    CString s;
    // A level not chosen is held as -1 but shown as 00: layer 21, item 3 and no figure read
    // 210300.
    s.Format("現在のコード %02d%02d%02d", std::max(0, m_Layer), std::max(0, m_Item), std::max(0, m_Figure));
    m_CodeEdit.SetWindowText(s);
}

void CJPDigitalMapCodeDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialogEx::OnShowWindow(show, status);
    if (!show) return;
    // Kept aside because selecting the layer below resets item and figure to -1, and selecting the
    // item resets the figure again.
    const int32_t item = m_Item, figure = m_Figure;
    if (m_Layer >= 0) {
        const int row = RowOfCode(m_LayerList, m_Layer);
        if (SelectRow(m_LayerList, row)) OnLayerSelected(row, 0);
    }
    // Put back only now, after the layer has filled the item list that is searched next. The
    // figure follows the same order after the item.
    m_Item = item;
    if (m_Item >= 0) {
        const int row = RowOfCode(m_ItemList, m_Item);
        if (SelectRow(m_ItemList, row)) OnItemSelected(row, 0);
    }
    m_Figure = figure;
    if (m_Figure >= 0) {
        const int row = RowOfCode(m_FigureList, m_Figure);
        if (SelectRow(m_FigureList, row)) OnFigureSelected(row, 0);
    }
    ShowCurrentCode();
}

void CJPDigitalMapCodeDlg::OnLayerChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = MarkedRow(m_LayerList);
    // Deselection yields row -1 and is ignored. The same row may also arrive by click callback,
    // which is harmless because the selection methods clear the lower list before filling it.
    if (row >= 0) OnLayerSelected(row, 0);
}

void CJPDigitalMapCodeDlg::OnItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = MarkedRow(m_ItemList);
    if (row >= 0) OnItemSelected(row, 0);
}

void CJPDigitalMapCodeDlg::OnFigureChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = MarkedRow(m_FigureList);
    if (row >= 0) OnFigureSelected(row, 0);
}

void CJPDigitalMapCodeDlg::OnOK()
{
    // Layer 0 needs no item: the code becomes 000000 and the dialog closes at once.
    if (m_Layer == 0) {
        m_Item = m_Figure = 0;
        m_ItemName = m_FigureName = "";
        EndDialog(IDOK);
        return;
    }
    // A figure class is not demanded, so callers can read back m_Figure as -1 after OK.
    if (m_Item < 0) {
        MessageBox(CHOOSE_ITEM, "", MB_OK);
        return;
    }
    EndDialog(IDOK);
}
