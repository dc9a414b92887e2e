// The alignment's windows over the record functions.
#include "alignment/RouteWindows.h"

#include "alignment/IpEdits.h"
#include "alignment/IpPoints.h"
#include "alignment/ListText.h"
#include "alignment/MainPoints.h"
#include "alignment/PlusStationEdits.h"
#include "alignment/ReverseStakeDlg.h"
#include "alignment/StationCalc.h"
#include "alignment/StationCalcFields.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "contour/SliceContours.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "render/ViewHistory.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "ui/AlphaMessage.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Each pointer is set in its window's constructor and cleared again only while it still points at
// that window, so a late destructor cannot wipe out the pointer to a newer one. Null means the
// window is closed, which is what the Refresh functions below test.
CRsnCalc* g_RsnCalcDlg = nullptr;
CRsnlist* g_RsnlistDlg = nullptr;
CPlslist* g_PlslistDlg = nullptr;
CIplist* g_IplistDlg = nullptr;

namespace {

// The windows share these control numbers, so one constant serves several message maps: the
// station, IP and main-point lists all use IDC_COPY, while the plus-station list has
// IDC_PLUS_COPY. Changing a number here means changing it in each dialog resource that carries it.
constexpr UINT IDC_LIST = 1579;
constexpr UINT IDC_CLOSE = 2179;
constexpr UINT IDC_COPY = 1548;
constexpr UINT IDC_PLUS_COPY = 1183;
constexpr UINT IDC_INSERT = 1551;
constexpr UINT IDC_DELETE = 1550;
constexpr UINT IDC_DELETE_ALL = 1738;
constexpr UINT IDC_IP_DELETE_ALL = 1486;
constexpr UINT IDC_PASTE = 1186;
constexpr UINT IDC_SWAP = 1553;
constexpr UINT IDC_RENAME = 2568, IDC_WIDTH_STAKES = 2569;
constexpr UINT IDC_RENUMBER = 1590;
constexpr UINT IDC_START_NUMBER = 1410;
constexpr UINT IDC_UNTICK = 1048;
constexpr UINT IDC_CALC_START = 2177;
constexpr UINT IDC_CALC_IPS = 2581, IDC_NAME_STATIONS = 2582;
constexpr UINT IDC_NAMING_NO = 1584, IDC_NAMING_STA = 1792, IDC_NAMING_CHAINAGE = 1296;
constexpr UINT IDC_MAIN_BTC = 1035, IDC_MAIN_KA = 1512;
constexpr UINT IDC_SP_OUTPUT = 1141, IDC_AUX_STATIONS = 1142;
constexpr UINT IDI_START = 372, IDI_CANCEL = 373;
constexpr double ICON_UNITS = 16;

constexpr UINT IDS_NAME = 5692, IDS_CHAINAGE = 5685, IDS_CENTRE_X = 5669, IDS_CENTRE_Y = 5670;
constexpr UINT IDS_LEFT_X = 5520, IDS_LEFT_Y = 5521, IDS_RIGHT_X = 5412, IDS_RIGHT_Y = 5413;
constexpr UINT IDS_NUMBER = 5736, IDS_X = 5278, IDS_Y = 5280, IDS_RADIUS = 5732, IDS_A1 = 5328, IDS_A2 = 5330;
constexpr UINT IDS_NO_CLIPBOARD_DATA = 5827;   // "クリップボードにデータがありません"
constexpr UINT IDS_CLIPBOARD_NOT_OPEN = 5828;  // "クリップボードがオープンできません"
constexpr UINT IDS_CHOOSE_DELETE_ROW = 5551;   // "削除行を指定してください"
constexpr UINT IDS_IP_DELETE_ALL = 5251;       // "ＩＰ点を全て削除します。よろしいですか？"
constexpr UINT IDS_STATIONS_TOO = 5794;        // "路線データも削除しますか？"
constexpr UINT IDS_ONE_POINT_ONLY = 5201;      // "１点しか入力されていません"
constexpr UINT IDS_CHOOSE_INSERT_ROW = 5649;   // "挿入行を指定してください"

constexpr char ASK_DELETE_ALL_STATIONS[] = "路線データを全て削除します。よろしいですか？";

// A full redraw is asked for after data has changed; SelectRow and CellClicked pass false because
// only the highlighted entry differs.
void Redraw(bool full)
{
    // The flags must be set before the redraw is requested, since the request itself carries no
    // argument saying how much to draw.
    g_RedrawFlags = full ? -1 : 0;
    RedrawMainView();
}

// Shows the message of an edit result in the window; true when it had one.
bool ShowEditMessage(CWnd* owner, StationEdit result, const char* limitText = nullptr)
{
    // limitText replaces the standard text for NoMemory alone; other results keep the text of
    // StationEditMessage.
    const char* text = result == StationEdit::NoMemory && limitText ? limitText : StationEditMessage(result);
    // An empty text means the result needs no message, and the false returned here lets the caller
    // go on to refresh its list.
    if (!*text) return false;
    const bool error = result == StationEdit::NoMemory || result == StationEdit::NotFinite;
    owner->MessageBox(text, "", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    return true;
}

// A paste refused for a value that is no finite number, or for a blank cell
// that must hold one: says which line (and which column when known).
bool RefusedPaste(CWnd* owner, StationEdit result, int badLine, const std::string& column = std::string())
{
    // For any other result the caller carries on, so paste handlers call this before they touch
    // the list or the view.
    if (result != StationEdit::NotFinite && result != StationEdit::BlankCell) return false;
    CString message;
    if (column.empty()) message.Format("%d 行目: %s", badLine, StationEditMessage(result));
    else message.Format("%d 行目の %s: %s", badLine, column.c_str(), StationEditMessage(result));
    owner->MessageBox(message, "", MB_OK | MB_ICONERROR);
    return true;
}

// Rows are passed on as the list gives them, and s.any tells whether they form a usable range.
// Columns are forced into order: with rows 2 to 4 and no column (-1, -1) the result is any = true
// and columns 0 to 0.
stCellSelection ListSelection(EditListCtrl& list)
{
    stCellSelection s;
    s.firstRow = list.GetSelFirstRow();
    s.lastRow = list.GetSelLastRow();
    s.firstCol = list.GetSelFirstColumn();
    s.lastCol = list.GetSelLastColumn();
    s.any = s.firstRow >= 0 && s.lastRow >= s.firstRow;
    if (s.firstCol < 0) s.firstCol = 0;
    if (s.lastCol < s.firstCol) s.lastCol = s.firstCol;
    return s;
}

// Returns one flag per table entry, indexed by the 0-based row. Selected rows past the last entry,
// the blank ones kept for typing, are dropped: with count 3 and rows 1 and 4 selected the result
// is {0, 1, 0}. A negative count gives an empty vector.
std::vector<uint8_t> SelectedRows(EditListCtrl& list, int32_t count)
{
    std::vector<uint8_t> rows(static_cast<size_t>(std::max(count, 0)), 0);
    // Passing the last hit back to GetNextItem continues the search after it; -1 starts at the top
    // and also marks the end.
    for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list.GetNextItem(r, LVNI_SELECTED))
        if (r < count) rows[static_cast<size_t>(r)] = 1;
    return rows;
}

// The width of 60 is provisional, as each window calls its SetColumnWidths once its rows are
// filled. Both flags are inserted per column ahead of the column itself, so the list's flag arrays
// stay in step with its columns.
void AddColumns(EditListCtrl& list, const std::vector<const char*>& titles)
{
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
        list.InsertReadOnlyFlag(c);
        list.InsertAlignFlag(c);
        list.InsertColumn(c, titles[static_cast<size_t>(c)], LVCFMT_CENTER, 60);
    }
    list.LeftAlignFirstTwoColumns();
}

// Lays the buttons along the bottom (the close button 2 pixels above it) and the
// list above them.
void LayOutList(CWnd* dialog, EditListCtrl& list, std::initializer_list<UINT> buttons)
{
    CRect client;
    dialog->GetClientRect(&client);
    CWnd* close = dialog->GetDlgItem(IDC_CLOSE);
    // WM_SIZE can arrive when the controls do not exist; without the close button there is no
    // height to measure the button row by.
    if (!close || !list.m_hWnd) return;
    CRect r;
    close->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    // All buttons share this top edge, worked out from the height of the close button. With a
    // client height of 300 and a button 24 high, top is 274 and the list below gets a height of
    // 271.
    const int top = client.bottom - 2 - r.Height();
    for (UINT id : buttons) {
        CWnd* b = dialog->GetDlgItem(id);
        if (!b) continue;
        CRect br;
        b->GetWindowRect(&br);
        dialog->ScreenToClient(&br);
        // Only the vertical position changes; left edge and width stay as the dialog resource set
        // them, so widening the window does not spread the buttons.
        b->MoveWindow(br.left, top, br.Width(), br.Height());
    }
    // In a window too low for the button row the height stops at 0 instead of going negative.
    list.MoveWindow(0, 0, client.Width(), std::max(top - 3, 0));
}

// Columns: column 0 gets (W / div) x first, the others share the rest. A
// column whose heading or texts need more than its share keeps what they
// need (the list never sets one narrower), and the others share what is left
// in the same proportions, so that the columns together stay within W while
// their texts fit in it.
void ShareColumns(EditListCtrl& list, int columns, int div, int firstParts)
{
    CRect r;
    list.GetClientRect(&r);
    // Two scroll bar widths are held back, the same allowance FitListWindow adds when it widens
    // the window, so the two must be changed together.
    const int w = std::max(r.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL), 0);
    const size_t n = static_cast<size_t>(std::max(columns, 1));
    std::vector<double> share(n, 0.0);
    std::vector<bool> fixed(n, false);
    // The division is done in whole pixels first. For w = 600, div = 15, firstParts = 2 and 9
    // columns, column 0 gets 40 * 2 = 80 and each of the others (600 - 80) / 8 = 65.
    share[0] = (w / div) * firstParts;
    // With a single column this loop does not run, which also keeps columns - 1 from being a zero
    // divisor.
    for (size_t c = 1; c < n; ++c) share[c] = static_cast<double>((w - static_cast<int>(share[0])) / (columns - 1));
    // Every pass but the last fixes at least one more column, so n passes are enough to settle
    // them all.
    for (size_t pass = 0; pass < n; ++pass) {
        int fixedWidth = 0;
        double freeShare = 0;
        for (size_t c = 0; c < n; ++c) {
            if (fixed[c]) fixedWidth += list.GetColumnWidth(static_cast<int>(c));
            else freeShare += share[c];
        }
        // Continuing the example, if one column insists on 100, the free shares add up to 80 + 7 *
        // 65 = 535 and the scale becomes 500 / 535, about 0.93: column 0 gets 74 and the others
        // 60. The cap of 1 keeps columns from growing past their share, and the floor of 0 covers
        // fixed columns that already exceed w.
        const double scale = freeShare > 0 ? std::clamp((w - fixedWidth) / freeShare, 0.0, 1.0) : 0.0;
        bool grew = false;
        for (size_t c = 0; c < n; ++c) {
            if (fixed[c]) continue;
            const int asked = static_cast<int>(share[c] * scale);
            list.SetColumnWidth(static_cast<int>(c), asked);
            // The width is read back because the list may refuse to go as narrow as asked. Such a
            // column is left out of later sharing, and another pass is needed since it took room
            // from the others.
            if (list.GetColumnWidth(static_cast<int>(c)) > asked) fixed[c] = grew = true;
        }
        if (!grew) break;
    }
}

// The IP list and the main-point list: a committed cell's result shown in the
// list (the row rewritten, the name cut as the table keeps it, the old value
// back after a refusal).
struct stPointListKind {
    // Takes the 1-based table index, so a list row is passed as row + 1.
    std::string (*cellText)(int32_t i, int col);
    // Writes into a buffer of 64 bytes supplied by ShowCommittedCell, so a setter used here must
    // not write more than that, its terminating zero included.
    void (*setName)(char* name, std::string_view text);
    const char* limitText;
};

// The edit has already been applied to the table when this runs; here the list is only brought
// into line with it. text goes in as typed and comes out as the cell should show it. writeRow and
// refreshAll come from the window, so one body serves both lists.
void ShowCommittedCell(CWnd* owner, EditListCtrl& list, const stPointListKind& kind, StationEdit result, int row,
                       int col, CString& text, const std::function<void(int32_t)>& writeRow,
                       const std::function<void()>& refreshAll)
{
    switch (result) {
    case StationEdit::Stored:
        writeRow(row + 1);
        // Read back after the row was rewritten, so the cell shows the table's own formatting and
        // not the typed characters.
        text = list.GetItemText(row, col);
        Redraw(true);
        break;
    case StationEdit::Appended:
        // A new entry may need more rows than the list has, so the whole list is refreshed before
        // the cell is read back.
        refreshAll();
        text = list.GetItemText(row, col);
        g_IpListSel = 0;
        break;
    // The typed name stays in the list cell. A later commit on the same row reads column 1 and
    // hands it to the edit function, so the name is cut here just as the table would cut it.
    case StationEdit::KeepText: {
        char cut[64] = {};
        kind.setName(cut, text.GetString());
        text = cut;
        g_IpListSel = 0;
        break;
    }
    case StationEdit::NotFinite:
        ShowEditMessage(owner, result);
        // The refused value is replaced by what the table still holds for this entry.
        text = kind.cellText(row + 1, col).c_str();
        break;
    case StationEdit::NoMemory:
        owner->MessageBox(kind.limitText, "", MB_OK | MB_ICONERROR);
        text.Empty();
        break;
    default:
        text.Empty();
        g_IpListSel = 0;
        break;
    }
}

void MoveBesideView(CWnd* dialog)
{
    if (!g_MainView || !IsWindow(SafeHwnd(g_MainView))) return;
    CRect view, own;
    g_MainView->GetWindowRect(&view);
    // A view reaching the bottom of the screen leaves no room below it, so the dialog stays where
    // it opened.
    if (view.bottom >= GetSystemMetrics(SM_CYSCREEN)) return;
    dialog->GetWindowRect(&own);
    // The offset is counted from the dialog's present left edge, so a second call would move it
    // another 80 pixels. For a view from 100 to 700 and a dialog at left 200 the new corner is
    // (280, 420).
    dialog->MoveWindow(own.left + 80, (view.top + view.bottom) / 2 + 20, own.Width(), own.Height());
}

// A list window as it opens: widened so that every column of its list shows
// beside the vertical scroll bar, as far as the screen is wide (the list
// scrolls sideways for the rest), placed beside the main view, and moved so
// that it lies on the screen whole, its last rows and buttons included. The
// window must lay its list out when sized.
void FitListWindow(CWnd* dialog, EditListCtrl& list, int columns)
{
    int total = 0;
    for (int c = 0; c < columns; ++c) total += list.GetColumnWidth(c);
    CRect listClient, own;
    list.GetClientRect(&listClient);
    dialog->GetWindowRect(&own);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // With columns totalling 700, a scroll bar 17 wide and a list client width of 600, 134 pixels
    // are missing. A negative result means there is room to spare, and the window is not narrowed
    // for it.
    const int missing = total + 2 * GetSystemMetrics(SM_CXVSCROLL) - listClient.Width();
    const int width = std::min(own.Width() + std::max(0, missing), screenWidth);
    if (width != own.Width())
        dialog->SetWindowPos(nullptr, 0, 0, width, own.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveBesideView(dialog);
    // Both the widening and MoveBesideView may have changed the rectangle, so the earlier one is
    // stale.
    dialog->GetWindowRect(&own);
    // On a screen 1920 wide, a window 500 wide at left 1600 is pulled back to 1420. The inner max
    // keeps the range valid for a window larger than the screen, which is then pinned to 0.
    const int x = std::clamp(static_cast<int>(own.left), 0, std::max(0, screenWidth - own.Width()));
    const int y = std::clamp(static_cast<int>(own.top), 0, std::max(0, screenHeight - own.Height()));
    if (x != own.left || y != own.top)
        dialog->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Returns false after the user has been told why, or after RefusePasteNotHeld turned the text
// down, so callers just leave. True can still come with an empty text, when the clipboard data
// could not be fetched or locked. withNames is false for pastes that hold numbers only.
bool ReadClipboardTextFor(CWnd* owner, std::string* text, bool withNames)
{
    text->clear();
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        owner->MessageBox(LoadStringOrEmpty(IDS_NO_CLIPBOARD_DATA), "", MB_OK | MB_ICONERROR);
        return false;
    }
    if (!OpenClipboard(owner->m_hWnd)) {
        owner->MessageBox(LoadStringOrEmpty(IDS_CLIPBOARD_NOT_OPEN), "", MB_OK | MB_ICONERROR);
        return false;
    }
    if (HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // The length is bounded by the size of the memory block, so data without a terminating
            // zero is not read past its end.
            text->assign(bytes, strnlen(bytes, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    // Asked while the clipboard is still open, when no other program can replace its contents, so
    // the answer belongs to the text just read.
    const bool held = ClipboardTextHeld();
    CloseClipboard();
    // Checked after CloseClipboard, so other programs are not locked out of the clipboard
    // meanwhile. A refused text is emptied so that the caller cannot use it by mistake.
    if (withNames && RefusePasteNotHeld(owner->m_hWnd, held, *text)) {
        text->clear();
        return false;
    }
    return true;
}

// This and the next two functions may be called whether or not the list is open; a closed list
// needs nothing, as it reads the table afresh when it opens.
void RefreshRouteStationList()
{
    if (g_RsnlistDlg) g_RsnlistDlg->RefreshAll();
}

void RefreshPlusStationList()
{
    if (g_PlslistDlg) g_PlslistDlg->RefreshAll();
}

void RefreshIpList()
{
    if (g_IplistDlg) g_IplistDlg->RefreshAll();
}

// ---- 2097 ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRsnCalc, CDialogEx)
    ON_BN_CLICKED(IDC_CALC_START, OnStart)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1000, 1999, OnFieldDone)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_NAMING_CHAINAGE, IDC_NAMING_CHAINAGE, OnNaming)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_NAMING_NO, IDC_NAMING_NO, OnNaming)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_NAMING_STA, IDC_NAMING_STA, OnNaming)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_MAIN_BTC, IDC_MAIN_BTC, OnMainNaming)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_MAIN_KA, IDC_MAIN_KA, OnMainNaming)
    ON_BN_CLICKED(IDC_SP_OUTPUT, OnSpOutput)
    ON_BN_CLICKED(IDC_AUX_STATIONS, OnAuxStations)
    ON_WM_RBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRsnCalc::CRsnCalc(CWnd* parent) : CDialogEx(2097, parent) { g_RsnCalcDlg = this; }

CRsnCalc::~CRsnCalc()
{
    if (g_RsnCalcDlg == this) g_RsnCalcDlg = nullptr;
}

void CRsnCalc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CALC_START, m_Start);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CRsnCalc::OnInitDialog()
{
    // The base call runs DoDataExchange, which ties m_Start and m_Cancel to their controls; the
    // icon calls below need that done.
    CDialogEx::OnInitDialog();
    m_Start.SetIconAndText(IDI_START, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    // The settings are restored before ShowSettings, which fills the controls from the globals.
    RestoreStationCalcSettings();
    CheckDlgButton(IDC_AUX_STATIONS, g_RsnAuxStations ? BST_CHECKED : BST_UNCHECKED);
    ShowSettings();
    PlaceDialogOnView(this, 2, 0);
    return TRUE;
}

// Copies the globals to the controls, one way only; the handlers below carry changes back. The
// choices are normalised first, so that the comparisons here work on settled values.
void CRsnCalc::ShowSettings()
{
    NormaliseStationCalcChoices();
    for (int field : STATION_CALC_FIELDS) SetDlgItemText(field, StationCalcFieldText(field).c_str());
    // Any mode other than the two named ones shows as IDC_NAMING_NO, matching OnNaming, which
    // stores 0 for that button.
    const UINT naming = g_RsnCalcMode == RSN_NAMES_STA ? IDC_NAMING_STA
                        : g_RsnCalcMode == RSN_NAMES_CHAINAGE ? IDC_NAMING_CHAINAGE
                                                              : IDC_NAMING_NO;
    // CheckDlgButton changes one button and does not clear its neighbours, so each button of the
    // group is set explicitly.
    for (UINT id : {IDC_NAMING_NO, IDC_NAMING_STA, IDC_NAMING_CHAINAGE})
        CheckDlgButton(id, id == naming ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAIN_KA, g_MainPointNaming ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MAIN_BTC, g_MainPointNaming ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_SP_OUTPUT, g_RsnSpOutput == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AUX_STATIONS, g_RsnAuxStations ? BST_CHECKED : BST_UNCHECKED);
}

// Enter in a field is turned into Tab: the focus moves on, and the kill-focus message that follows
// has OnFieldDone take the value. On the start and cancel buttons Enter keeps its usual meaning.
BOOL CRsnCalc::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        CWnd* focus = GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        if (id != static_cast<int>(IDC_CALC_START) && id != IDCANCEL) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CRsnCalc::OnFieldDone(UINT id)
{
    CString text;
    GetDlgItemText(id, text);
    AcceptStationCalcField(static_cast<int>(id), text.GetString());
    // The field is rewritten from the stored setting, so it shows what was really accepted, in the
    // standard format, even if the typed text was not.
    SetDlgItemText(id, StationCalcFieldText(static_cast<int>(id)).c_str());
}

void CRsnCalc::OnNaming(UINT id)
{
    g_RsnCalcMode = id == IDC_NAMING_STA ? RSN_NAMES_STA : id == IDC_NAMING_CHAINAGE ? RSN_NAMES_CHAINAGE : 0;
}

void CRsnCalc::OnMainNaming(UINT id) { g_MainPointNaming = id == IDC_MAIN_KA ? MAIN_NAMES_KA : 0; }

// Flips the variable without reading the check box, so the two agree only because ShowSettings set
// the box from the same variable. Any value other than 1 turns into 1.
void CRsnCalc::OnSpOutput() { g_RsnSpOutput = g_RsnSpOutput == 1 ? 0 : 1; }

void CRsnCalc::OnAuxStations() { g_RsnAuxStations = IsDlgButtonChecked(IDC_AUX_STATIONS) ? 1 : 0; }

// The order matters: the fields are taken over first, then saved, and the calculation last, so
// that both the saved settings and the stations come from what is on the screen.
void CRsnCalc::OnStart()
{
    // A field still being typed in counts.
    for (int field : STATION_CALC_FIELDS) OnFieldDone(static_cast<UINT>(field));
    SaveStationCalcSettings();
    CalcAlignmentStations();
    g_RedrawFlags = -1;
    EndDialog(IDOK);
}

// Skips saving and calculating only. Values already taken over by OnFieldDone and the choice
// buttons stay in the globals.
void CRsnCalc::OnCancel()
{
    g_RedrawFlags = 0;
    EndDialog(IDCANCEL);
}

// A right click closes the dialog without calculating, although it ends with IDOK just as OnStart
// does.
void CRsnCalc::OnRButtonDown(UINT, CPoint) { EndDialog(IDOK); }

void CRsnCalc::OnDestroy()
{
    CDialogEx::OnDestroy();
    // Runs however the dialog was closed, and Redraw sets g_RedrawFlags to -1 itself, whatever
    // OnStart or OnCancel left in it.
    Redraw(true);
}

// ---- 2098 ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRsnlist, CDialogEx)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_DELETE_ALL, OnDeleteAll)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_SWAP, OnSwapSides)
    ON_BN_CLICKED(IDC_RENAME, OnRename)
    ON_BN_CLICKED(IDC_WIDTH_STAKES, OnWidthStakes)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_COMMAND(IDC_UNTICK, OnUntickAll)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRsnlist::CRsnlist(CWnd* parent) : CDialogEx(2098, parent)
{
    // The pointer is set before Create, so code run while the window is being built already finds
    // it. The window is modeless and deletes itself in PostNcDestroy, so it must be allocated with
    // new and not deleted by its creator.
    g_RsnlistDlg = this;
    Create(2098, parent);
}

CRsnlist::~CRsnlist()
{
    if (g_RsnlistDlg == this) g_RsnlistDlg = nullptr;
}

void CRsnlist::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

// Called once the window is gone, as the last message it gets; no member may be touched after the
// delete.
void CRsnlist::PostNcDestroy()
{
    if (g_RsnlistDlg == this) g_RsnlistDlg = nullptr;
    delete this;
}

BOOL CRsnlist::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AddColumns(m_List, {"No", LoadStringOrEmpty(IDS_NAME), LoadStringOrEmpty(IDS_CHAINAGE),
                        LoadStringOrEmpty(IDS_CENTRE_X), LoadStringOrEmpty(IDS_CENTRE_Y),
                        LoadStringOrEmpty(IDS_LEFT_X), LoadStringOrEmpty(IDS_LEFT_Y),
                        LoadStringOrEmpty(IDS_RIGHT_X), LoadStringOrEmpty(IDS_RIGHT_Y)});
    m_List.m_ColorCheckedRows = true;
    m_List.m_CheckedBack = RGB(255, 106, 106);
    m_List.m_CheckedText = RGB(255, 255, 255);
    // The callbacks capture this without owning it, which holds because the list is a member and
    // does not outlive the dialog.
    m_List.m_OnEditCommit = [this](int row, int col, CString& text) { CommitCell(row, col, text); };
    m_List.m_OnCellClicked = [this](int row, int) { SelectRow(row); };
    // The rows must exist before they are filled, since WriteRow skips a station that has no row.
    m_List.ResetRows(ListRowsAtOpening(g_RsnStationCount));
    for (int32_t n = 1; n <= g_RsnStationCount; ++n) WriteRow(n);
    SetColumnWidths();
    m_Rename.m_Settings = stRenameSettings{};
    // A pitch of zero or less cannot serve as an interval, so 20 is offered instead. These
    // starting values are set once per opening of the list, not each time OnRename shows its
    // dialog.
    m_Rename.m_Settings.interval = g_StationPitch[0] > 0 ? g_StationPitch[0] : 20.0;
    m_Rename.m_Settings.startNumber = g_RsnStartNumber;
    m_WidthStakes.m_Options = stWidthStakeOptions{};
    m_WidthStakes.m_Options.leftWidth = g_OdnWidth[0];
    m_WidthStakes.m_Options.rightWidth = g_OdnWidth[1];
    // Until now OnSize has ignored size messages sent while the window was being created. It has
    // to be on before FitListWindow, which counts on OnSize to lay the list out.
    m_Ready = true;
    FitListWindow(this, m_List, STATION_COLUMNS);
    return TRUE;
}

void CRsnlist::OnRename() { m_Rename.DoModal(); }

void CRsnlist::OnWidthStakes() { m_WidthStakes.DoModal(); }

// The number column gets two fifteenths of the width; the others share the rest equally.
void CRsnlist::SetColumnWidths() { ShareColumns(m_List, STATION_COLUMNS, 15, 2); }

void CRsnlist::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    if (!m_Ready) return;
    LayOutList(this, m_List, {IDC_COPY, IDC_INSERT, IDC_DELETE, IDC_DELETE_ALL, IDC_PASTE, IDC_SWAP, IDC_RENAME,
                              IDC_WIDTH_STAKES, 1500,
                              IDC_CLOSE});
    SetColumnWidths();
}

void CRsnlist::OnDestroy()
{
    CDialogEx::OnDestroy();
    // With the list closed no station is selected any more.
    g_StationListSel = 0;
}

// n is the 1-based station number, shown in row n - 1. Callers also pass numbers past the last
// station to have leftover rows rewritten, so StationCellText has to cope with those.
void CRsnlist::WriteRow(int32_t n)
{
    const int row = n - 1;
    if (row < 0 || row >= m_List.GetItemCount()) return;
    for (int c = 0; c < STATION_COLUMNS; ++c) m_List.SetItemText(row, c, StationCellText(n, c).c_str());
}

void CRsnlist::RefreshRow(int32_t n)
{
    const int rows = m_List.GetItemCount();
    // A different answer means the list must grow for entry n. Resetting the rows affects the
    // whole list, so all stations are written again, not just this one.
    if (ListRowsForEntry(n, rows) != rows) {
        m_List.ResetRows(ListRowsForEntry(n, rows));
        Rebuild();
        return;
    }
    WriteRow(n);
}

// Ticks and selection belong to row positions, not to stations. If station 2 of 5 is deleted,
// station 3 moves into its row and would inherit a tick left there, so all marks are dropped
// before the texts are rewritten.
void CRsnlist::Rebuild()
{
    m_List.ClearRowSelection();
    for (int r = 0; r < m_List.GetItemCount(); ++r) m_List.SetCheck(r, FALSE);
    m_List.ClearAllText();
    for (int32_t n = 1; n <= g_RsnStationCount; ++n) WriteRow(n);
}

void CRsnlist::RefreshAll()
{
    // g_RsnlistDlg is set before the window exists and is still set for a moment after it is gone,
    // so a refresh may come with no list to write to.
    if (!m_List.m_hWnd) return;
    const int rows = m_List.GetItemCount();
    if (ListRowsForEntry(g_RsnStationCount, rows) != rows) {
        // The list grows by at least three rows at a time, so that small additions do not force a
        // rebuild, with its loss of ticks, each time.
        m_List.ResetRows(std::max(ListRowsAtOpening(g_RsnStationCount), rows + 3));
        Rebuild();
        return;
    }
    // Runs on to the last row of the list, so rows whose station has gone are overwritten too.
    // Unlike Rebuild, this path keeps ticks and selection.
    for (int32_t n = 1; n <= std::max(g_RsnStationCount, rows); ++n) WriteRow(n);
}

// Ticks take precedence: if any station row is ticked the selection is ignored, otherwise the
// selected rows count. With rows 0 and 2 ticked and row 1 selected the marks are {1, 0, 1}.
// Returns false when nothing is marked; marks then still has one zero per station.
bool CRsnlist::GetMarkedStations(std::vector<uint8_t>* marks)
{
    marks->assign(static_cast<size_t>(std::max(g_RsnStationCount, 0)), 0);
    bool ticked = false;
    // A full pass of its own, because whether ticks or selection decide must be known before the
    // first row is marked. Ticks on blank rows do not count.
    for (int r = 0; r < m_List.GetItemCount() && r < g_RsnStationCount; ++r) ticked |= m_List.GetCheck(r) != 0;
    bool any = false;
    for (int32_t n = 1; n <= g_RsnStationCount && n <= m_List.GetItemCount(); ++n) {
        const int r = n - 1;
        const bool marked = ticked ? m_List.GetCheck(r) != 0 : (m_List.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        (*marks)[static_cast<size_t>(r)] = marked;
        any |= marked;
    }
    return any;
}

void CRsnlist::SelectRow(int row)
{
    // The selection is stored as a 1-based station number, with -1 for a blank row: with 5
    // stations, row 4 gives 5 and row 5 gives -1.
    g_StationListSel = row + 1 <= g_RsnStationCount ? row + 1 : -1;
    Redraw(false);
}

void CRsnlist::CommitCell(int row, int col, CString& text)
{
    SelectRow(row);
    const std::string name = m_List.GetItemText(row, 1).GetString();
    // The count is kept because one commit may append more than one station, and all from before +
    // 1 onwards then have to be written.
    const int32_t before = g_RsnStationCount;
    const StationEdit result = EditStationCell(row, col, text.GetString(), name);
    switch (result) {
    case StationEdit::Stored:
        WriteRow(row + 1);
        text = m_List.GetItemText(row, col);
        Redraw(true);
        break;
    case StationEdit::Appended:
        // Called for the last station first, so that the list has rows enough for all the new ones
        // before the loop writes them.
        RefreshRow(g_RsnStationCount);
        for (int32_t n = before + 1; n <= g_RsnStationCount; ++n) WriteRow(n);
        text = m_List.GetItemText(row, col);
        Redraw(true);
        break;
    case StationEdit::KeepText: break;
    case StationEdit::NotFinite:
        ShowEditMessage(this, result);
        text = StationCellText(row + 1, col).c_str();
        break;
    case StationEdit::NoMemory:
        ShowEditMessage(this, result);
        text.Empty();
        break;
    default: text.Empty(); break;
    }
}

void CRsnlist::OnCopy()
{
    std::vector<uint8_t> marks;
    // The result is ignored on purpose of the copy: with no station marked, CopyStationsText still
    // has the cell selection to go by. An empty text leaves the clipboard as it was.
    GetMarkedStations(&marks);
    const std::string text = CopyStationsText(marks, ListSelection(m_List));
    if (!text.empty()) PutSliceTextOnClipboard(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : m_hWnd, text.c_str());
}

void CRsnlist::OnInsert()
{
    const StationEdit result = InsertStationCopy(ListSelection(m_List));
    if (ShowEditMessage(this, result)) return;
    if (result == StationEdit::Done) RefreshAll();
}

void CRsnlist::OnDelete()
{
    std::vector<uint8_t> marks;
    if (!GetMarkedStations(&marks)) return;
    if (DeleteMarkedStations(marks) != StationEdit::Done) return;
    // Rebuild and not RefreshAll, because the ticks that chose the deleted stations would
    // otherwise stay on the rows and mark the stations that moved up.
    Rebuild();
    Redraw(true);
}

void CRsnlist::OnDeleteAll()
{
    if (MessageBox(ASK_DELETE_ALL_STATIONS, "", MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    // The old count is kept to know which rows need blanking. It is used only after
    // g_RsnStationCount is 0, so WriteRow sees those stations as gone.
    const int32_t old = g_RsnStationCount;
    g_RsnStationCount = 0;
    MarkModified(DATA_PART_ALIGNMENT);
    m_List.ClearRowSelection();
    for (int32_t n = 1; n <= old; ++n) WriteRow(n);
    Redraw(true);
}

void CRsnlist::OnPaste()
{
    std::string text;
    if (!ReadClipboardTextFor(this, &text)) return;
    // The scroll position is noted first, since RefreshAll may reset the rows and lose it.
    const int top = m_List.GetTopIndex();
    int added = 0, bad = 0;
    std::string column;
    const StationEdit result = PasteStations(text, &added, &bad, &column);
    if (RefusedPaste(this, result, bad, column)) return;
    RefreshAll();
    if (added > 0) {
        // The view is fitted to the data again only when stations were added; a paste that adds
        // none leaves the user's view alone.
        ResetViewToExtents();
        Redraw(true);
    }
    m_List.ScrollRowToTop(top + 1);
    ShowEditMessage(this, result);
}

void CRsnlist::OnSwapSides()
{
    SwapStationSides();
    RefreshAll();
    Redraw(true);
}

void CRsnlist::OnUntickAll()
{
    // Goes over every row, the blank ones at the end included.
    for (int r = 0; r < m_List.GetItemCount(); ++r) m_List.SetCheck(r, FALSE);
}

// ---- 2074 ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPlslist, CDialogEx)
    ON_BN_CLICKED(IDC_PLUS_COPY, OnCopy)
    ON_BN_CLICKED(IDC_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPlslist::CPlslist(CWnd* parent) : CDialogEx(2074, parent)
{
    g_PlslistDlg = this;
    Create(2074, parent);
}

CPlslist::~CPlslist()
{
    if (g_PlslistDlg == this) g_PlslistDlg = nullptr;
}

void CPlslist::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

void CPlslist::PostNcDestroy()
{
    if (g_PlslistDlg == this) g_PlslistDlg = nullptr;
    delete this;
}

BOOL CPlslist::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AddColumns(m_List, {"No", LoadStringOrEmpty(IDS_CHAINAGE)});
    // AddColumns left-aligns the first two columns, which suits a name in column 1. Here that
    // column holds a number, so the flag is taken back, and this must come after AddColumns.
    m_List.m_LeftAlign[1] = false;
    m_List.m_OnEditCommit = [this](int row, int col, CString& text) { CommitCell(row, col, text); };
    m_List.ResetRows(ListRowsAtOpening(g_PlusStationCount));
    for (int32_t n = 1; n <= g_PlusStationCount; ++n) WriteRow(n);
    SetColumnWidths();
    m_Ready = true;
    FitListWindow(this, m_List, 2);
    return TRUE;
}

// One fifth goes to the number and the rest to the value: 250 pixels are split into 50 and 200.
void CPlslist::SetColumnWidths() { ShareColumns(m_List, 2, 5, 1); }

void CPlslist::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    if (!m_Ready) return;
    LayOutList(this, m_List, {IDC_PLUS_COPY, IDC_INSERT, IDC_DELETE, IDC_PASTE, IDC_CLOSE});
    SetColumnWidths();
}

void CPlslist::OnDestroy()
{
    CDialogEx::OnDestroy();
    // No row is on show any more at this point, so the new order cannot put the list and the table
    // out of step.
    SortPlusStations();
}

void CPlslist::WriteRow(int32_t n)
{
    const int row = n - 1;
    if (row < 0 || row >= m_List.GetItemCount()) return;
    // Rows past the last plus station are blanked here directly, because the table has no value to
    // format for them.
    if (n > g_PlusStationCount) {
        m_List.SetItemText(row, 0, "");
        m_List.SetItemText(row, 1, "");
        return;
    }
    CString text;
    text.Format("%4d", n);
    m_List.SetItemText(row, 0, text);
    // The 3 given to NoNegativeZero matches the three decimals of the format, and both must change
    // together; a value such as -0.0004 would otherwise print as -0.000. The same pair is used in
    // CommitCell.
    text.Format(" %5.3f", NoNegativeZero(g_PlusStations[n], 3));
    m_List.SetItemText(row, 1, text);
}

void CPlslist::RefreshRow(int32_t n)
{
    const int rows = m_List.GetItemCount();
    if (ListRowsForEntry(n, rows) != rows) {
        m_List.ResetRows(ListRowsForEntry(n, rows));
        m_List.ClearAllText();
        for (int32_t k = 1; k <= g_PlusStationCount; ++k) WriteRow(k);
        return;
    }
    WriteRow(n);
}

void CPlslist::RefreshAll()
{
    if (!m_List.m_hWnd) return;
    const int rows = m_List.GetItemCount();
    // Four blank rows are kept below the last entry, so 10 plus stations need 14 rows. The list
    // only grows; after a deletion ClearAllText empties the rows left over.
    if (g_PlusStationCount + 4 > rows) m_List.ResetRows(g_PlusStationCount + 4);
    m_List.ClearAllText();
    for (int32_t n = 1; n <= g_PlusStationCount; ++n) WriteRow(n);
}

void CPlslist::CommitCell(int row, int col, CString& text)
{
    // Only the value in column 1 can be edited; the number in column 0 follows from the row.
    if (col != 1) {
        text.Empty();
        return;
    }
    const StationEdit result = EditPlusCell(row, text.GetString());
    if (result == StationEdit::Stored || result == StationEdit::Appended) {
        RefreshRow(row + 1);
        text = m_List.GetItemText(row, col);
        RefreshReverseStakePlusCopy();
        return;
    }
    if (result == StationEdit::NotFinite) {
        ShowEditMessage(this, result);
        CString shown;
        // A refused value on an existing row gives way to the stored one. On a blank row there is
        // nothing to go back to, so the cell ends up empty.
        if (row < g_PlusStationCount) shown.Format(" %5.3f", NoNegativeZero(g_PlusStations[row + 1], 3));
        text = shown;
        return;
    }
    text.Empty();
}

void CPlslist::OnCopy()
{
    const std::string text = CopyPlusStationsText();
    if (!text.empty()) PutSliceTextOnClipboard(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : m_hWnd, text.c_str());
    m_List.SetFocus();
}

void CPlslist::OnInsert()
{
    bool full = false;
    const StationEdit result = InsertPlusCopy(ListSelection(m_List), &full);
    if (full) {
        MessageBox(PLUS_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
        return;
    }
    if (ShowEditMessage(this, result)) return;
    // Inserting, deleting and pasting all go through PlusStationsChanged, so that this list and
    // the reverse-stake dialog's copy are updated together.
    if (result == StationEdit::Done) PlusStationsChanged();
}

void CPlslist::OnDelete()
{
    if (DeletePlusRows(SelectedRows(m_List, g_PlusStationCount)) == StationEdit::Done) PlusStationsChanged();
}

void CPlslist::PlusStationsChanged()
{
    RefreshAll();
    RefreshReverseStakePlusCopy();
}

void CPlslist::OnPaste()
{
    std::string text;
    if (!ReadClipboardTextFor(this, &text, false)) return;   // numbers only
    int added = 0, dropped = 0, bad = 0;
    const StationEdit result = PastePlusStations(text, &added, &dropped, &bad);
    if (RefusedPaste(this, result, bad)) return;
    PlusStationsChanged();
    // The limit message comes after the refresh, so the user already sees the values that did fit.
    if (dropped) MessageBox(PLUS_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
}

// ---- 2036 ----------------------------------------------------------------------------------------

constexpr int IP_COLUMNS = 8;   // No, name, number, X, Y, radius, parameters 1 and 2

BEGIN_MESSAGE_MAP(CIplist, CDialogEx)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_IP_DELETE_ALL, OnDeleteAll)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_RENUMBER, OnRenumber)
    ON_EN_KILLFOCUS(IDC_START_NUMBER, OnStartNumber)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CIplist::CIplist(CWnd* parent) : CDialogEx(2036, parent)
{
    g_IplistDlg = this;
    // Opening the list also switches the alignment display on; closing it does not switch it off
    // again.
    g_ShowAlignment = -1;
    Create(2036, parent);
}

CIplist::~CIplist()
{
    if (g_IplistDlg == this) g_IplistDlg = nullptr;
}

void CIplist::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

void CIplist::PostNcDestroy()
{
    if (g_IplistDlg == this) g_IplistDlg = nullptr;
    delete this;
}

BOOL CIplist::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AddColumns(m_List, {"No", LoadStringOrEmpty(IDS_NAME), LoadStringOrEmpty(IDS_NUMBER), LoadStringOrEmpty(IDS_X),
                        LoadStringOrEmpty(IDS_Y), LoadStringOrEmpty(IDS_RADIUS), LoadStringOrEmpty(IDS_A1),
                        LoadStringOrEmpty(IDS_A2)});
    m_List.m_OnEditCommit = [this](int row, int col, CString& text) { CommitCell(row, col, text); };
    // Unlike the station list, a click here may also prefill a blank row, so the handler is
    // CellClicked and not a plain row selection.
    m_List.m_OnCellClicked = [this](int row, int col) { CellClicked(row, col); };
    m_List.ResetRows(ListRowsAtOpening(g_IpCount));
    for (int32_t n = 1; n <= g_IpCount; ++n) WriteRow(n);
    SetColumnWidths();
    SetDlgItemText(IDC_START_NUMBER, "0");
    m_Ready = true;
    FitListWindow(this, m_List, IP_COLUMNS);
    return TRUE;
}

void CIplist::SetColumnWidths() { ShareColumns(m_List, IP_COLUMNS, 9, 1); }

void CIplist::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    if (!m_Ready) return;
    LayOutList(this, m_List, {IDC_COPY, IDC_INSERT, IDC_DELETE, IDC_IP_DELETE_ALL, IDC_PASTE, IDC_RENUMBER,
                              IDC_START_NUMBER, 1500, IDC_CLOSE});
    SetColumnWidths();
}

void CIplist::OnDestroy()
{
    CDialogEx::OnDestroy();
    g_IpListSel = 0;
}

void CIplist::WriteRow(int32_t n)
{
    const int row = n - 1;
    if (row < 0 || row >= m_List.GetItemCount()) return;
    for (int c = 0; c < IP_COLUMNS; ++c) m_List.SetItemText(row, c, IpCellText(n, c).c_str());
}

void CIplist::RefreshAll()
{
    if (!m_List.m_hWnd) return;
    // At least one blank row must follow the last IP for new entries. When it is missing the list
    // grows to g_IpCount + 4: with 10 rows and 10 IPs it becomes 14.
    if (g_IpCount + 1 > m_List.GetItemCount()) {
        m_List.ResetRows(m_List.GetItemCount() + 3 > g_IpCount + 4 ? m_List.GetItemCount() + 3 : g_IpCount + 4);
    }
    // Blank rows are rewritten as well, which also replaces a prefill from CellClicked that was
    // never committed.
    for (int32_t n = 1; n <= std::max(g_IpCount, m_List.GetItemCount()); ++n) WriteRow(n);
}

// The prefill goes into the list only; the table gets a new IP when a cell of that row is
// committed, and CommitCell then picks the name up from column 1.
void CIplist::CellClicked(int row, int)
{
    if (row == g_IpCount) {
        // The first empty row is prefilled with a name and the next number.
        if (m_List.GetItemText(row, 1).IsEmpty())
            m_List.SetItemText(row, 1, g_IpCount == 0 ? "BP" : g_IpCount == 1 ? "IP" : IpCellText(g_IpCount, 1).c_str());
        CString number;
        // g_IpPoints is 1-based, so g_IpCount indexes the last point. If that one has number 2,
        // the new row is offered 3; the very first point gets 0.
        number.Format("%d", g_IpCount == 0 ? 0 : g_IpPoints[g_IpCount].number + 1);
        m_List.SetItemText(row, 2, number);
    }
    // A blank row gives 0 here, where the station list stores -1.
    g_IpListSel = row < g_IpCount ? row + 1 : 0;
    Redraw(false);
}

void CIplist::CommitCell(int row, int col, CString& text)
{
    const std::string name = m_List.GetItemText(row, 1).GetString();
    const stPointListKind kind{IpCellText, SetIpName, IP_LIMIT_MESSAGE};
    // EditIpCell runs as an argument, so the table is already changed, or the edit refused, before
    // ShowCommittedCell starts.
    ShowCommittedCell(this, m_List, kind, EditIpCell(row, col, text.GetString(), name), row, col, text,
                      [this](int32_t n) { WriteRow(n); }, [this] { RefreshAll(); });
}

void CIplist::OnCopy()
{
    const std::string text = CopyIpsText(SelectedRows(m_List, g_IpCount), ListSelection(m_List));
    if (!text.empty()) PutSliceTextOnClipboard(m_hWnd, text.c_str());
    m_List.SetFocus();
}

void CIplist::OnInsert()
{
    const StationEdit result = InsertIpCopy(ListSelection(m_List));
    // Tested ahead of ShowEditMessage, so that the user reads the limit on IPs and not the general
    // NoMemory text.
    if (result == StationEdit::NoMemory) {
        MessageBox(IP_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
        return;
    }
    if (ShowEditMessage(this, result)) return;
    RefreshAll();
    m_List.SetFocus();
}

void CIplist::OnDelete()
{
    const StationEdit result = DeleteIpRows(ListSelection(m_List));
    if (result == StationEdit::NoRow) {
        MessageBox(LoadStringOrEmpty(IDS_CHOOSE_DELETE_ROW), "", MB_OK);
        return;
    }
    RefreshAll();
    Redraw(true);
    m_List.SetFocus();
}

void CIplist::OnDeleteAll()
{
    if (MessageBox(LoadStringOrEmpty(IDS_IP_DELETE_ALL), "", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    g_IpCount = 0;
    MarkModified(DATA_PART_ALIGNMENT);
    RefreshAll();
    Redraw(true);
    // The IPs are already gone when this question appears, so answering No keeps the stations but
    // does not bring the IPs back. It is not asked when there are no stations.
    if (g_RsnStationCount > 0 && MessageBox(LoadStringOrEmpty(IDS_STATIONS_TOO), "", MB_YESNO) == IDYES) {
        g_RsnStationCount = 0;
        RefreshRouteStationList();
        Redraw(true);
    }
}

void CIplist::OnPaste()
{
    std::string text;
    if (!ReadClipboardTextFor(this, &text)) return;
    int added = 0, dropped = 0, bad = 0;
    std::string column;
    const StationEdit result = PasteIps(text, &added, &dropped, &bad, &column);
    if (RefusedPaste(this, result, bad, column)) return;
    RefreshAll();
    if (added) {
        ResetViewToExtents();
        Redraw(true);
    }
    if (dropped) MessageBox(IP_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
}

void CIplist::OnStartNumber()
{
    CString text;
    GetDlgItemText(IDC_START_NUMBER, text);
    int32_t n = 0;
    // Text that is no integer leaves m_StartNumber at its last good value.
    if (ReadCellInteger(text.GetString(), &n)) m_StartNumber = n;
}

void CIplist::OnRenumber()
{
    // The field is read again here, so the number on the screen counts even if no kill-focus
    // message has come for it.
    OnStartNumber();
    RenumberIps(m_StartNumber);
    RefreshAll();
    Redraw(true);
}

// ---- 172 ----------------------------------------------------------------------------------------

namespace {

constexpr int MAIN_POINT_COLUMNS = 7;

// The IP list and the station list open when closed, else show the tables again.
void ShowIpList()
{
    // The result of new is not kept: the constructor records the window in g_IplistDlg, and
    // PostNcDestroy deletes it. ShowStationList works the same way.
    if (g_IplistDlg) RefreshIpList();
    else new CIplist(AfxGetMainWnd());
}

void ShowStationList()
{
    if (g_RsnlistDlg) RefreshRouteStationList();
    else new CRsnlist(AfxGetMainWnd());
}

}  // namespace

BEGIN_MESSAGE_MAP(CIpList2, CDialogEx)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_IP_DELETE_ALL, OnDeleteAll)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_CALC_IPS, OnCalcIps)
    ON_BN_CLICKED(IDC_NAME_STATIONS, OnNameStations)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CIpList2::CIpList2(CWnd* parent) : CDialogEx(DLG_MAIN_POINT_LIST, parent)
{
    g_MainPointList = this;
    Create(DLG_MAIN_POINT_LIST, parent);
}

CIpList2::~CIpList2()
{
    if (g_MainPointList == this) g_MainPointList = nullptr;
}

// Closing the list ends its mode; the slot is cleared first so that the holder
// does not close the window a second time.
BOOL CIpList2::DestroyWindow()
{
    if (g_MainPointList == this) g_MainPointList = nullptr;
    // Without a main view there is no mode to end, so only the window itself is destroyed.
    if (g_MainView) {
        HideAlphaMessage();
        if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_IP_BASE_P);
    }
    return CDialogEx::DestroyWindow();
}

void CIpList2::PostNcDestroy()
{
    if (g_MainPointList == this) g_MainPointList = nullptr;
    delete this;
}

void CIpList2::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

BOOL CIpList2::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AddColumns(m_List, {"No", LoadStringOrEmpty(IDS_NAME), "X", "Y", "始点半径", "パラメータ", "終点半径"});
    m_List.m_OnEditCommit = [this](int row, int col, CString& text) { CommitCell(row, col, text); };
    m_List.ResetRows(ListRowsAtOpening(g_MainPointCount));
    for (int32_t n = 1; n <= g_MainPointCount; ++n) WriteRow(n);
    SetColumnWidths();
    m_Ready = true;
    FitListWindow(this, m_List, MAIN_POINT_COLUMNS);
    return TRUE;
}

void CIpList2::SetColumnWidths() { ShareColumns(m_List, MAIN_POINT_COLUMNS, 8, 1); }

void CIpList2::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    if (!m_Ready) return;
    LayOutList(this, m_List, {IDC_COPY, IDC_INSERT, IDC_DELETE, IDC_IP_DELETE_ALL, IDC_PASTE, IDC_CALC_IPS,
                              IDC_NAME_STATIONS, IDC_CLOSE});
    SetColumnWidths();
}

void CIpList2::WriteRow(int32_t n)
{
    const int row = n - 1;
    if (row < 0 || row >= m_List.GetItemCount()) return;
    for (int c = 0; c < MAIN_POINT_COLUMNS; ++c) m_List.SetItemText(row, c, MainPointCellText(n, c).c_str());
}

void CIpList2::RefreshAll()
{
    if (!m_List.m_hWnd) return;
    // Grows to three rows more than the entry row needs, as the IP list does; a list with a blank
    // row left keeps its size.
    if (g_MainPointCount + 1 > m_List.GetItemCount()) m_List.ResetRows(g_MainPointCount + 4);
    for (int32_t n = 1; n <= std::max(g_MainPointCount, m_List.GetItemCount()); ++n) WriteRow(n);
}

void CIpList2::CommitCell(int row, int col, CString& text)
{
    const std::string name = m_List.GetItemText(row, 1).GetString();
    const stPointListKind kind{MainPointCellText, SetMainPointName, MAIN_POINT_LIMIT_MESSAGE};
    ShowCommittedCell(this, m_List, kind, EditMainPointCell(row, col, text.GetString(), name), row, col, text,
                      [this](int32_t n) { WriteRow(n); }, [this] { RefreshAll(); });
}

void CIpList2::OnCopy()
{
    const std::string text = CopyMainPointsText(SelectedRows(m_List, g_MainPointCount), ListSelection(m_List));
    if (!text.empty()) PutSliceTextOnClipboard(m_hWnd, text.c_str());
    m_List.SetFocus();
}

// Each refusal has its own wording here, so ShowEditMessage is not used; results not listed are
// passed over silently.
void CIpList2::OnInsert()
{
    const StationEdit result = InsertMainPointCopy(ListSelection(m_List));
    switch (result) {
    case StationEdit::OnePoint:
        MessageBox(LoadStringOrEmpty(IDS_ONE_POINT_ONLY), "", MB_OK);
        return;
    case StationEdit::NoRow:
        MessageBox(LoadStringOrEmpty(IDS_CHOOSE_INSERT_ROW), "", MB_OK);
        return;
    case StationEdit::NoMemory:
        MessageBox(MAIN_POINT_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
        return;
    case StationEdit::Done:
        RefreshAll();
        m_List.SetFocus();
        return;
    default:
        return;
    }
}

void CIpList2::OnDelete()
{
    if (DeleteMainPointRows(SelectedRows(m_List, g_MainPointCount)) != StationEdit::Done) return;
    // The row count stays the same; the rows are reset first and RefreshAll then fills each one
    // from the shortened table.
    m_List.ResetRows(m_List.GetItemCount());
    RefreshAll();
    Redraw(true);
    m_List.SetFocus();
}

void CIpList2::OnDeleteAll()
{
    if (MessageBox(ASK_DELETE_ALL_STATIONS, "", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    g_MainPointCount = 0;
    m_List.ResetRows(m_List.GetItemCount());
    RefreshAll();
    Redraw(true);
}

void CIpList2::OnPaste()
{
    std::string text;
    if (!ReadClipboardTextFor(this, &text)) return;
    int added = 0, dropped = 0, bad = 0;
    std::string column;
    const StationEdit result = PasteMainPoints(text, &added, &dropped, &bad, &column);
    if (RefusedPaste(this, result, bad, column)) return;
    RefreshAll();
    Redraw(true);
    if (dropped) MessageBox(MAIN_POINT_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
}

void CIpList2::OnCalcIps()
{
    // A curve needs a start and an end, so fewer than two main points give nothing to calculate.
    if (g_MainPointCount < 2) return;
    int32_t wideArc = 0;
    const bool complete = CalcIpsFromMainPoints(&wideArc);
    // wideArc is the 1-based number of the main point where the arc begins, 0 when there is none.
    // An IP lies where the tangents at both ends of a curve meet; at a turn of 180° they are
    // parallel, so no such point exists and nothing is shown in the IP list.
    if (wideArc > 0) {
        CString text;
        // The precision limits how many bytes of the name are read, so a name filling its whole
        // field needs no terminating zero.
        text.Format("主要点 %d \"%.*s\" からの円弧は 180°を超えて曲がるため、ＩＰ点を計算できません。", wideArc,
                    MAIN_POINT_NAME_BYTES, g_MainPoints[wideArc].name);
        MessageBox(text, "", MB_OK | MB_ICONERROR);
        return;
    }
    ShowIpList();
    Redraw(true);
    // An incomplete result is still shown in the list, and the message about the limit follows it.
    if (!complete) MessageBox(IP_LIMIT_MESSAGE, "", MB_OK | MB_ICONERROR);
}

void CIpList2::OnNameStations()
{
    if (g_MainPointCount < 1) return;
    NameStationsFromMainPoints();
    ShowStationList();
}

void DrawMainPointLine(CDC* dc)
{
    if (!dc || g_MainPointCount < 1) return;
    // The projection is set up anew on each call, so the line follows the present view and not
    // whatever g_ViewProj was last used for.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    CPen pen(PS_SOLID, 1, RGB(255, 165, 0));
    CPen* old = dc->SelectObject(&pen);
    bool started = false;
    int x = 0, y = 0;
    // Points before the first one that can be projected are skipped, as x and y hold nothing
    // useful yet. Later on such a point only yields a LineTo the place already reached, so the
    // line continues straight to the next good point.
    for (int32_t i = 1; i <= g_MainPointCount; ++i) {
        const double world[3] = {g_MainPoints[i].x, g_MainPoints[i].y, 0};
        // A point that cannot be projected keeps the position of the one before.
        if (ProjectPointXY(&g_ViewProj, world, &x, &y) == OUT_DEPTH && !started) continue;
        if (started) {
            dc->LineTo(x, y);
        } else {
            dc->MoveTo(x, y);
            started = true;
        }
    }
    // The old pen goes back before pen is destroyed at the end of the function, because a GDI pen
    // must not be deleted while it is selected into a device context.
    dc->SelectObject(old);
}
