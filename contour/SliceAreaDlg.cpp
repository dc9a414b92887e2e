/*
 * Keeps a table of elevation levels, each with a flag and an area, which the user fills by typing,
 * by batch, from a list file or from the clipboard before running the slice area calculation. The
 * table is the global g_SliceLevels with its count g_SliceLevelCount, numbered from 1; the grid of
 * dialog 1997 only mirrors it, grid row r - 1 showing table row r. Handlers that edit rows
 * therefore change the table first, then call TableChanged, then rewrite grid cells from the
 * table. Dialog 1998 collects the parameters of a level series, which OnBatch passes to
 * AddSliceLevelBatch.
 */
#include "contour/SliceAreaDlg.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "contour/ContDlg.h"
#include "contour/ContourState.h"
#include "contour/SliceCalc.h"
#include "contour/SliceContours.h"
#include "app/PickLists.h"
#include "app/TextHelpers.h"
#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/NumSpinEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT IDS_NO_DATA = 5311;            // "データが入力されていません"
constexpr UINT IDS_ONE_POINT = 5201;          // "１点しか入力されていません"
constexpr UINT IDS_CHOOSE_DELETE_ROW = 5551;  // "削除行を指定してください"
constexpr UINT IDS_LIMIT = 5638;              // "制限に達しました。"
constexpr UINT IDS_CHOOSE_INSERT_ROW = 5649;  // "挿入行を指定してください"
constexpr UINT IDS_ALL_PARAMETERS = 5332;     // "パラメータをすべて入力してください。"
constexpr UINT IDS_LIST_FILTER = 5743;        // "標高リスト(*.HLT) |*.HLT;|すべてのファイル|*.*||"
constexpr UINT IDS_LIST_TITLE = 5744;         // "標高リストファイルの選択"
constexpr UINT IDS_COL_LEVEL = 5751;          // "標高値"
constexpr UINT IDS_COL_FLAG = 5654;           // "属性"
constexpr UINT IDS_COL_AREA = 5515;           // "合計面積"
constexpr UINT IDS_COPY_LEVEL = 5049;         // "        標高\t"
constexpr UINT IDS_COPY_FLAG = 5829;          // "属性\t"
constexpr UINT IDS_COPY_AREA = 5830;          // "合計面積\t"
constexpr UINT IDS_NO_CLIPBOARD_DATA = 5827;  // "クリップボードにデータがありません"
constexpr UINT IDS_CLIPBOARD_NOT_OPEN = 5828; // "クリップボードがオープンできません"

constexpr double MULTIPLE_TOLERANCE = 1e-6;   // a level this close to a multiple of the index interval is one
constexpr double MIN_BATCH_INTERVAL = 1e-4;
constexpr double MIN_STEP_INTERVAL = 1e-5;

// The first field of a pasted line begins a number: blanks, a sign, then a digit
// (or a point and a digit). Lines before the first that does are headings.
bool StartsWithNumber(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p < end && *p == '.') ++p;
    // A digit must follow the optional sign and point, so "-.5" passes while a lone "-" or "."
    // does not.
    return p < end && *p >= '0' && *p <= '9';
}

bool IsMultiple(double level, double indexInterval)
{
    // An index interval of 0 means no level is flagged, and the division below is avoided.
    if (indexInterval == 0.0) return false;
    const double q = level / indexInterval;
    return std::fabs(q - std::round(q)) < MULTIPLE_TOLERANCE;
}

} // namespace

// ---- The level table as text --------------------------------------------------------------------

CString SliceLevelTableText()
{
    CString text;
    text += LoadStringOrEmpty(IDS_COPY_LEVEL);
    text += LoadStringOrEmpty(IDS_COPY_FLAG);
    text += LoadStringOrEmpty(IDS_COPY_AREA);
    text += "\n";
    for (int32_t i = 1; i <= g_SliceLevelCount; ++i) {
        const stSliceLevel& r = g_SliceLevels[i];
        // Tabs separate the fields in the order ParseSliceLevelText reads them. Five decimals are
        // written, so a level that is copied and pasted back is rounded to 0.00001.
        text.AppendFormat("%14.5f\t%d\t%14.5f\n", NoNegativeZero(r.level, 5), r.levelFlag, NoNegativeZero(r.area, 5));
    }
    return text;
}

// Turns pasted text into rows, all or nothing: rows are gathered in a local vector and handed over
// only at the end, so after a damaged line the caller's vector is empty. The result then carries
// the line number and the fault.
stFileCheck ParseSliceLevelText(const char* text, size_t size, std::vector<stPastedLevel>* rows)
{
    rows->clear();
    std::vector<stPastedLevel> read;
    const char* end = text + size;
    int64_t lineNumber = 0;
    const char* line = text;
    const char* stop = text;
    for (const char* next = text; NextTextLine(&next, end, &line, &stop);) {
        // Headings and blank lines are counted too, so the number reported matches the line in the
        // pasted text, starting from 1.
        ++lineNumber;
        const bool isRow = StartsWithNumber(line, stop);
        // Before the first row a line is a heading only when none of its fields
        // begins like a number: a first row with a bad level is no heading.
        bool rowLike = !read.empty();
        // Without a further tab std::find returns stop, so field becomes stop + 1 and the loop
        // ends. The test is <= so that an empty last field is still looked at.
        for (const char* field = line; !isRow && !rowLike && field <= stop;) {
            const char* tab = std::find(field, stop, '\t');
            rowLike = BeginsLikeNumber(field, tab);
            field = tab + 1;
        }
        // Blank lines are skipped anywhere. Once a row has been read, any other line that does not
        // start with a number is damage, not a heading.
        if (!isRow && rowLike && !IsBlankLine(line, static_cast<size_t>(stop - line))) {
            double level = 0.0;
            // The first field is read again only to learn which fault to report; the level itself
            // is dropped.
            return NumberDamage(lineNumber, ReadNumberField(line, std::find(line, stop, '\t'), &level));
        }
        if (isRow) {
            stPastedLevel row{0.0, 0, 0.0};
            const char* field = line;
            // Only the level is required. When the tabs run out, field becomes null and fault
            // stays NUMBER_EMPTY, which is accepted for flag and area, so a line "12.5" gives
            // level 12.5, flag 0, area 0. Fields after the third are ignored.
            for (int f = 0; f < 3; ++f) {
                const char* tab = field ? static_cast<const char*>(std::memchr(field, '\t', static_cast<size_t>(stop - field)))
                                        : nullptr;
                const char* fieldEnd = tab ? tab : stop;
                eNumberFault fault = NUMBER_EMPTY;
                if (field && f == 0) fault = ReadNumberField(field, fieldEnd, &row.level);
                else if (field && f == 1) fault = ReadIntegerField(field, fieldEnd, INT32_MIN, INT32_MAX, &row.levelFlag);
                else if (field) fault = ReadNumberField(field, fieldEnd, &row.area);
                if (fault != NUMBER_OK && !(f > 0 && fault == NUMBER_EMPTY)) return NumberDamage(lineNumber, fault);
                field = tab ? tab + 1 : nullptr;
            }
            read.push_back(row);
        }
    }
    *rows = std::move(read);
    return {};
}

// Adds a row at the end, or returns false and changes nothing when the table is full. It does not
// mark the data set modified; that is left to the caller.
bool AppendSliceLevel(double level, int32_t levelFlag, double area)
{
    if (g_SliceLevelCount >= SLICE_LEVEL_MAX_ROWS) return false;
    g_SliceLevelsOfSet = 1;
    stSliceLevel& r = g_SliceLevels[++g_SliceLevelCount];
    // The slot may still hold a row that was deleted or dropped by a fresh batch, so the whole
    // entry is reset before the three values go in.
    r = stSliceLevel{};
    r.level = level;
    r.levelFlag = levelFlag;
    r.area = area;
    return true;
}

// Adds the levels from "from" to "to", both ends included, rising or falling as the two require.
// False means the table filled up; the levels added until then stay.
bool AddSliceLevelBatch(double from, double to, double interval, double indexInterval, bool fresh)
{
    g_SliceLevelsOfSet = 1;
    if (fresh) g_SliceLevelCount = 0;
    // Taken after a fresh start has emptied the table. New levels are compared only with rows that
    // were there before the batch, not with each other.
    const int32_t before = g_SliceLevelCount;
    bool full = false;
    auto add = [&](double level) {
        const int32_t flag = IsMultiple(level, indexInterval) ? 1 : 0;
        for (int32_t i = 1; i <= before; ++i) {
            // A level already in the table is not added twice: its row takes the new flag, and its
            // area is cleared.
            if (std::fabs(g_SliceLevels[i].level - level) <= SLICE_LEVEL_MATCH) {
                g_SliceLevels[i].levelFlag = flag;
                g_SliceLevels[i].area = 0.0;
                return;
            }
        }
        if (!AppendSliceLevel(level, flag, 0.0)) full = true;
    };
    add(from);
    // Written as a negation so that a NaN interval also ends here. Such a batch adds "from" alone
    // and leaves the contour interval settings as they were.
    if (!(interval >= MIN_BATCH_INTERVAL)) return !full;
    g_ContourInterval = interval;
    g_ContourIndexInterval = indexInterval;
    // Level k is from plus k whole steps (see LevelSlack and SeriesLevel); one
    // within the slack of "to" is "to" itself, added once after the loop.
    const double step = to > from ? interval : -interval;
    // The loop stops short of "to", and the last add supplies it exactly. From 0 to 1 at 0.3 gives
    // 0, 0.3, 0.6, 0.9 and then 1, so the last step may be shorter than the interval.
    const double end = to > from ? to - LevelSlack(to, interval) : to + LevelSlack(to, interval);
    double last = from;
    for (int64_t k = 1; !full; ++k) {
        const double h = SeriesLevel(from, step, static_cast<double>(k));
        if (!(step > 0 ? h < end : h > end)) break;
        // Near 1e13 neighbouring doubles lie about 0.002 apart, so a step of 0.0001 gives the same
        // level again. Stopping here keeps equal levels from filling the table.
        if (h == last) break;   // the interval no longer moves the level on
        add(h);
        last = h;
    }
    if (!full) add(to);
    return !full;
}

// ---- Dialog 1998 ------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_CONT_STEP = 1998;
constexpr int IDC_NEW = 1581, IDC_ADD = 2197, IDC_FROM = 1430, IDC_TO = 1363, IDC_INTERVAL = 1413;
constexpr int IDC_INDEX = 1385, IDC_REGISTER = 1765, IDC_STEP_STOP = 1072;
constexpr double INDEX_FACTOR = 5.0;

void ShowLevel(CWnd* dialog, int id, double value)
{
    CString text;
    text.Format("%8.3f", value);
    dialog->SetDlgItemText(id, text);
}

double FieldNumber(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return TypedNumber(text);
}

} // namespace

// The four number fields are taken over when they lose the focus, not when the dialog closes.
// OnRegister therefore works from the members and their "entered" marks and does not read the
// fields again.
BEGIN_MESSAGE_MAP(CContStep, CDialogEx)
    ON_BN_CLICKED(IDC_NEW, OnNew)
    ON_BN_CLICKED(IDC_ADD, OnAdd)
    ON_EN_KILLFOCUS(IDC_FROM, OnFrom)
    ON_EN_KILLFOCUS(IDC_TO, OnTo)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnInterval)
    ON_EN_KILLFOCUS(IDC_INDEX, OnIndexInterval)
    ON_BN_CLICKED(IDC_REGISTER, OnRegister)
    ON_BN_CLICKED(IDC_STEP_STOP, OnStop)
END_MESSAGE_MAP()

CContStep::CContStep(CWnd* parent) : CDialogEx(IDD_CONT_STEP, parent) {}

BOOL CContStep::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // OnBatch reads the same member afterwards: m_Add of 0 replaces the table, anything else adds
    // to it.
    CheckRadioButton(IDC_NEW, IDC_ADD, m_Add ? IDC_ADD : IDC_NEW);
    return TRUE;
}

BOOL CContStep::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        const int id = focus && ::IsChild(m_hWnd, focus) ? ::GetDlgCtrlID(focus) : 0;
        // Enter is turned into Tab before the base class sees it, so it moves on to the next
        // control, and the field left behind gets its kill-focus handler. On the two buttons Enter
        // keeps its usual effect.
        if (id != IDC_REGISTER && id != IDC_STEP_STOP) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CContStep::OnFrom()
{
    m_From = FieldNumber(this, IDC_FROM);
    ShowLevel(this, IDC_FROM, m_From);
    // Leaving the field counts as entering it, whatever it holds.
    m_FromEntered = true;
}

void CContStep::OnTo()
{
    m_To = FieldNumber(this, IDC_TO);
    ShowLevel(this, IDC_TO, m_To);
    m_ToEntered = true;
}

// An interval above 1e-5 also sets the index interval: 5 x the interval from an
// interval of 1 on, else 1.
void CContStep::OnInterval()
{
    // The sign is dropped because the direction of the series comes from the two end levels.
    const double v = std::fabs(FieldNumber(this, IDC_INTERVAL));
    // A rejected interval blanks the field, but an interval accepted earlier stays in m_Interval
    // with its mark. The negated test also catches NaN.
    if (!(v > MIN_STEP_INTERVAL)) {
        SetDlgItemText(IDC_INTERVAL, "");
        return;
    }
    m_Interval = v;
    // An interval of 2 gives 10, one of 0.5 gives 1.
    m_IndexInterval = v >= 1.0 ? INDEX_FACTOR * v : 1.0;
    m_IntervalEntered = m_IndexEntered = true;
    ShowLevel(this, IDC_INTERVAL, m_Interval);
    ShowLevel(this, IDC_INDEX, m_IndexInterval);
}

void CContStep::OnIndexInterval()
{
    // Replaces the index interval derived by OnInterval. Leaving the interval field again with a
    // valid value derives it anew and overwrites what was typed here.
    m_IndexInterval = FieldNumber(this, IDC_INDEX);
    ShowLevel(this, IDC_INDEX, m_IndexInterval);
    m_IndexEntered = true;
}

void CContStep::OnRegister()
{
    // The dialog closes with IDOK only when all four values are there; the caller reads them from
    // the members after DoModal returns.
    if (m_FromEntered && m_ToEntered && m_IntervalEntered && m_IndexEntered) {
        EndDialog(IDOK);
        return;
    }
    MessageBox(LoadStringOrEmpty(IDS_ALL_PARAMETERS), "", MB_OK | MB_ICONINFORMATION);
}

// ---- Dialog 1997 ------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_AREA_CALC = 1997;
constexpr int IDC_LIST = 1579, IDC_ROW_COUNT = 1279, IDC_LOWEST = 1933, IDC_HIGHEST = 1932;
constexpr int IDC_STORAGE = 1022, IDC_GROUND = 1021, IDC_CLOSED_ONLY = 1600, IDC_DECIMALS = 1235;
constexpr int IDC_TOLERANCE = 1366, IDC_ERASE = 1667, IDC_KEEP = 1690;
constexpr int IDC_READ_LIST = 1552, IDC_BATCH = 1029, IDC_ASCENDING = 1960, IDC_DESCENDING = 1299;
constexpr int IDC_INSERT = 1551, IDC_DELETE = 1550, IDC_COPY = 1183, IDC_PASTE = 1186;
constexpr int IDC_CALCULATE = 1071, IDC_CONVERT = 1276, IDC_CLOSE = 1188;
constexpr UINT IDI_CLOSE = 373, IDI_CALCULATE = 372, IDI_ASCENDING = 393, IDI_DESCENDING = 394;
constexpr int ICON_UNITS = 16;
constexpr int COL_NUMBER = 0, COL_LEVEL = 1, COL_FLAG = 2, COL_AREA = 3;
constexpr int MIN_LIST_ROWS = 40;
constexpr int EXTRA_LIST_ROWS = 4;     // blank rows after the last level
constexpr int ROWS_AHEAD = 10;         // rows the grid grows to beyond an edited row near its end
constexpr int NEAR_END_ROWS = 3;
constexpr int DECIMAL_ITEMS = 7;       // " 0 桁" .. " 6 桁"

// The range radios and the mode each stands for.
constexpr std::pair<int, int32_t> RANGE_RADIOS[] = {
    {IDC_STORAGE, SLICE_MODE_STORAGE}, {IDC_GROUND, SLICE_MODE_GROUND}, {IDC_CLOSED_ONLY, SLICE_MODE_CLOSED_ONLY}};

} // namespace

// The dialog that was created last, or null. The constructor sets it and the destructor clears it.
CContAreaCalc* g_ContAreaCalcDlg = nullptr;

// ON_COMMAND_RANGE takes the lower id first, hence ground (1021) before storage (1022). The third
// range radio, 1600, lies apart and gets a range of its own.
BEGIN_MESSAGE_MAP(CContAreaCalc, CDialogEx)
    ON_BN_CLICKED(IDC_READ_LIST, OnReadList)
    ON_BN_CLICKED(IDC_BATCH, OnBatch)
    ON_BN_CLICKED(IDC_ASCENDING, OnAscending)
    ON_BN_CLICKED(IDC_DESCENDING, OnDescending)
    ON_BN_CLICKED(IDC_INSERT, OnInsert)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_CALCULATE, OnCalculate)
    ON_BN_CLICKED(IDC_CONVERT, OnConvert)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_COMMAND_RANGE(IDC_GROUND, IDC_STORAGE, OnRange)
    ON_COMMAND_RANGE(IDC_CLOSED_ONLY, IDC_CLOSED_ONLY, OnRange)
    ON_CBN_SELCHANGE(IDC_DECIMALS, OnDecimals)
    ON_EN_KILLFOCUS(IDC_TOLERANCE, OnTolerance)
    ON_BN_CLICKED(IDC_ERASE, OnEraseOn)
    ON_BN_CLICKED(IDC_KEEP, OnEraseOff)
END_MESSAGE_MAP()

CContAreaCalc::CContAreaCalc(CWnd* parent) : CDialogEx(IDD_AREA_CALC, parent)
{
    // The members are set before Create because Create runs OnInitDialog before it returns, and
    // that already shows m_AreaTolerance.
    ResetSelection();
    m_Erase = 1;
    m_AreaTolerance = 0.001;
    g_ContAreaCalcDlg = this;
    Create(IDD_AREA_CALC, parent);
}

CContAreaCalc::~CContAreaCalc()
{
    // A newer dialog may have taken over the pointer; it must not be cleared then.
    if (g_ContAreaCalcDlg == this) g_ContAreaCalcDlg = nullptr;
}

void CContAreaCalc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
    DDX_Control(dx, IDC_CLOSE, m_Close);
    DDX_Control(dx, IDC_CALCULATE, m_Calculate);
    DDX_Control(dx, IDC_ASCENDING, m_Ascending);
    DDX_Control(dx, IDC_DESCENDING, m_Descending);
    DDX_Control(dx, IDC_DECIMALS, m_Decimals);
}

// The dialog owns itself: it has to be allocated with new, and no pointer to it may be used once
// its window is destroyed.
void CContAreaCalc::PostNcDestroy() { delete this; }

BOOL CContAreaCalc::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; none of them has a
    // window before it.
    CDialogEx::OnInitDialog();
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    m_Calculate.SetIconAndText(IDI_CALCULATE, ICON_UNITS, ICON_UNITS);
    m_Ascending.SetIconAndText(IDI_ASCENDING, ICON_UNITS, ICON_UNITS);
    m_Descending.SetIconAndText(IDI_DESCENDING, ICON_UNITS, ICON_UNITS);

    const stPointExtent e = PointsInUseExtent();
    // Without points both limits are 0, and the labels show 0.000.
    g_RndZMin = e.any ? e.zmin : 0.0;
    g_RndZMax = e.any ? e.zmax : 0.0;
    CString text;
    text.Format("(%8.3f ) m", g_RndZMin);
    SetDlgItemText(IDC_LOWEST, text);
    text.Format("(%8.3f ) m", g_RndZMax);
    SetDlgItemText(IDC_HIGHEST, text);

    {
        CComboBox* combo = &m_Decimals;
        for (int d = 0; d < DECIMAL_ITEMS; ++d) {
            text.Format(" %d 桁", d);
            combo->AddString(text);
        }
    }
    // Comes after the combo box is filled, since an item can be selected only once it exists.
    ShowSettings();
    text.Format("%.3f", m_AreaTolerance);
    SetDlgItemText(IDC_TOLERANCE, text);
    CheckRadioButton(IDC_ERASE, IDC_KEEP, IDC_ERASE);

    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const UINT titles[] = {0, IDS_COL_LEVEL, IDS_COL_FLAG, IDS_COL_AREA};
    for (int c = COL_NUMBER; c <= COL_AREA; ++c) {
        m_List.InsertReadOnlyFlag(c);
        m_List.InsertAlignFlag(c);
        m_List.InsertColumn(c, c == COL_NUMBER ? "No" : LoadStringOrEmpty(titles[c]), LVCFMT_CENTER, 60);
    }
    m_List.m_ReadOnly[COL_AREA] = true;
    // The text is passed by reference: CommitCell replaces it with what the cell is to show after
    // the edit.
    m_List.m_OnEditCommit = [this](int row, int column, CString& t) { CommitCell(row, column, t); };
    SetColumnWidths();
    RefreshAllRows();
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

// "No" w/8, "合計面積" 2 x (w/8), the other two share the rest (w: the list's
// width less two scroll-bar widths).
void CContAreaCalc::SetColumnWidths()
{
    CRect r;
    m_List.GetClientRect(&r);
    // A client width of 434 with 17-pixel scroll bars leaves 400: 50 for the number, 125 each for
    // level and flag, 100 for the area.
    const int w = r.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL);
    const int eighth = std::max(w / 8, 0);
    const int other = std::max((w - 3 * eighth) / 2, 0);
    m_List.SetColumnWidth(COL_NUMBER, eighth);
    m_List.SetColumnWidth(COL_LEVEL, other);
    m_List.SetColumnWidth(COL_FLAG, other);
    m_List.SetColumnWidth(COL_AREA, 2 * eighth);
}

void CContAreaCalc::ShowSettings()
{
    for (const auto& [id, mode] : RANGE_RADIOS) CheckDlgButton(id, g_SliceMode == mode ? BST_CHECKED : BST_UNCHECKED);
    // Selects nothing when the stored number of decimals is outside 0 to 6, as the list has no
    // item for it.
    if (CComboBox* combo = m_Decimals.m_hWnd ? &m_Decimals : nullptr)
        combo->SetCurSel(g_SliceAreaDecimals >= 0 && g_SliceAreaDecimals < DECIMAL_ITEMS ? g_SliceAreaDecimals : -1);
}

void CContAreaCalc::ShowRowCount()
{
    CString text;
    text.Format("%4d ", g_SliceLevelCount);
    SetDlgItemText(IDC_ROW_COUNT, text);
}

// Row r (1-based) in grid row r - 1: number, level, flag and area, or blanks
// beyond the table.
void CContAreaCalc::WriteRowCells(int32_t r)
{
    const int row = static_cast<int>(r) - 1;
    // Rows outside the grid are ignored, so a caller may pass a table row the grid does not show.
    if (row < 0 || row >= m_List.GetItemCount()) return;
    if (r > g_SliceLevelCount) {
        for (int c = COL_NUMBER; c <= COL_AREA; ++c) m_List.SetItemText(row, c, "");
        return;
    }
    const stSliceLevel& level = g_SliceLevels[r];
    CString text;
    text.Format("%4d", r);
    m_List.SetItemText(row, COL_NUMBER, text);
    m_List.SetItemText(row, COL_LEVEL, LevelText(level.level).c_str());
    text.Format("%4d", level.levelFlag);
    m_List.SetItemText(row, COL_FLAG, text);
    text.Format("%.3f", NoNegativeZero(level.area, 3));
    m_List.SetItemText(row, COL_AREA, text);
}

// Rewrites one row, or grows the grid when the row is among the last few. In a grid of 40 rows an
// edit of row 37 leaves 3 below it, so the grid is reset to 47 rows and written in full; row 36 is
// simply rewritten.
void CContAreaCalc::RefreshRow(int32_t r)
{
    ShowRowCount();
    if (m_List.GetItemCount() - r <= NEAR_END_ROWS) {
        m_List.ResetRows(r + ROWS_AHEAD);
        for (int32_t i = 1; i <= m_List.GetItemCount(); ++i) WriteRowCells(i);
        return;
    }
    WriteRowCells(r);
}

// The data set's end (quit, another set, a new document) asks about the change.
// A table changed for the set open is its table, saved beside it.
void CContAreaCalc::TableChanged()
{
    g_SliceLevelsOfSet = 1;
    MarkModified(DATA_PART_CONTOURS);
}

void CContAreaCalc::RefreshAllRows()
{
    if (!m_List.m_hWnd) return;
    ShowRowCount();
    // With 36 levels the minimum of 40 rows is enough, with 37 it takes 41. The grid is not shrunk
    // here; surplus rows are blanked by WriteRowCells.
    const int rows = std::max(MIN_LIST_ROWS, g_SliceLevelCount + EXTRA_LIST_ROWS);
    if (m_List.GetItemCount() < rows) m_List.ResetRows(rows);
    for (int32_t i = 1; i <= m_List.GetItemCount(); ++i) WriteRowCells(i);
}

// An edit of the grid: a level or flag of a row in the table, or a level typed
// into the first empty row (a new row); typing anywhere else is undone.
void CContAreaCalc::CommitCell(int row, int column, CString& text)
{
    text.Trim();
    const double real = TypedNumber(text);
    const int32_t integer = static_cast<int32_t>(TypedInteger(text));
    const CString number = m_List.GetItemText(row, COL_NUMBER);
    // A blank number cell gives 0, which marks the row as lying beyond the table.
    const int32_t n = number.IsEmpty() ? 0 : TypedInteger(number.GetString());   // the row number the table shows
    if (n >= 1 && n <= g_SliceLevelCount) {
        if (column == COL_LEVEL) g_SliceLevels[n].level = real;
        else if (column == COL_FLAG) g_SliceLevels[n].levelFlag = integer;
        TableChanged();
        RefreshRow(n);
        // Read back after the refresh, so the cell shows the stored value in the table's own
        // format.
        text = m_List.GetItemText(row, column);
        return;
    }
    // Grid rows count from 0, so with 5 levels grid row 5 is the first empty one. AppendSliceLevel
    // stands last because it changes the table; if the table is full it returns false and the
    // typed text is emptied below.
    if (row == g_SliceLevelCount && column == COL_LEVEL && !text.IsEmpty() && AppendSliceLevel(real, 0, 0.0)) {
        TableChanged();
        RefreshRow(g_SliceLevelCount);
        text = m_List.GetItemText(row, column);
        return;
    }
    text.Empty();
}

void CContAreaCalc::OnReadList()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LoadStringOrEmpty(IDS_LIST_FILTER));
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_LIST_TITLE);
    if (dlg.DoModal() != IDOK) return;
    // A cancelled dialog or any result other than Read returns before the data set is marked
    // modified.
    if (ReadHltFile(dlg.GetPathName()) != HltRead::Read) return;
    TableChanged();
    RefreshAllRows();
    ShowSettings();
}

void CContAreaCalc::OnBatch()
{
    CContStep step(this);
    if (step.DoModal() != IDOK) return;
    // A batch that hits the limit keeps its first levels, so the table is marked and redrawn in
    // either case, before the message.
    const bool complete = AddSliceLevelBatch(step.m_From, step.m_To, step.m_Interval, step.m_IndexInterval, step.m_Add == 0);
    TableChanged();
    RefreshAllRows();
    if (!complete) MessageBox(LoadStringOrEmpty(IDS_LIMIT), "", MB_OK | MB_ICONERROR);
}

void CContAreaCalc::SortRows(bool ascending)
{
    if (g_SliceLevelCount < 2) return;
    stSliceLevel* first = g_SliceLevels + 1;
    // Whole entries are moved, so flag and area stay with their level. The sort is stable: rows of
    // equal level keep their order in both directions.
    std::stable_sort(first, first + g_SliceLevelCount, [ascending](const stSliceLevel& a, const stSliceLevel& b) {
        return ascending ? a.level < b.level : a.level > b.level;
    });
    TableChanged();
    RefreshAllRows();
}

void CContAreaCalc::OnInsert()
{
    if (g_SliceLevelCount < 1) {
        MessageBox(LoadStringOrEmpty(IDS_NO_DATA), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int selected = m_List.GetNextItem(-1, LVNI_SELECTED);
    // The selection counts from 0, the table from 1. A blank row below the table is refused as
    // well.
    const int32_t p = selected + 1;
    if (selected < 0 || p > g_SliceLevelCount) {
        MessageBox(LoadStringOrEmpty(IDS_CHOOSE_INSERT_ROW), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (g_SliceLevelCount < 2) {
        MessageBox(LoadStringOrEmpty(IDS_ONE_POINT), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Checked before the move, which writes one entry beyond the current last row.
    if (g_SliceLevelCount + 1 > SLICE_LEVEL_MAX_ROWS) {
        MessageBox(LoadStringOrEmpty(IDS_LIMIT), "", MB_OK | MB_ICONERROR);
        return;
    }
    // Opens a gap by shifting row p and those below it down: with 5 rows and p = 3, rows 3 to 5
    // become 4 to 6. Row p itself is not cleared and still holds a copy of the old row.
    std::memmove(g_SliceLevels + p + 1, g_SliceLevels + p,
                 static_cast<size_t>(g_SliceLevelCount - p + 1) * sizeof(stSliceLevel));
    ++g_SliceLevelCount;
    TableChanged();
    RefreshAllRows();
    // Blanks only the cell, after the redraw, to show where a level is to be typed; the table
    // entry is unchanged until then.
    m_List.SetItemText(p - 1, COL_LEVEL, "");
}

void CContAreaCalc::OnDelete()
{
    if (g_SliceLevelCount < 1) return;
    const int first = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (first < 0 || first + 1 > g_SliceLevelCount) {
        MessageBox(LoadStringOrEmpty(IDS_CHOOSE_DELETE_ROW), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // First and last selected row bound one block, and everything between goes with it: with grid
    // rows 1 and 3 selected, table rows 2 to 4 are deleted.
    int last = first;
    for (int r = m_List.GetNextItem(first, LVNI_SELECTED); r >= 0; r = m_List.GetNextItem(r, LVNI_SELECTED)) last = r;
    // The selection may reach into the blank rows. With 5 levels and a selection down to grid row
    // 7, "to" is 5 and the move below copies nothing.
    const int32_t from = first + 1, to = std::min<int32_t>(last + 1, g_SliceLevelCount);
    std::memmove(g_SliceLevels + from, g_SliceLevels + to + 1,
                 static_cast<size_t>(g_SliceLevelCount - to) * sizeof(stSliceLevel));
    g_SliceLevelCount -= to - from + 1;
    TableChanged();
    ShowRowCount();
    // Rows above the block are unchanged. The loop runs to the end of the grid so that the rows
    // freed at the bottom are blanked.
    for (int32_t i = from; i <= m_List.GetItemCount(); ++i) WriteRowCells(i);
}

void CContAreaCalc::OnCopy()
{
    if (g_SliceLevelCount < 1) return;
    PutSliceTextOnClipboard(m_hWnd, SliceLevelTableText());
}

void CContAreaCalc::OnPaste()
{
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        MessageBox(LoadStringOrEmpty(IDS_NO_CLIPBOARD_DATA), "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!OpenClipboard(m_hWnd)) {
        MessageBox(LoadStringOrEmpty(IDS_CLIPBOARD_NOT_OPEN), "", MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<stPastedLevel> rows;
    stFileCheck check;
    if (HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            // Parsed while the memory is locked, as the text belongs to the clipboard. GlobalSize
            // limits the search for the terminating null to the block.
            check = ParseSliceLevelText(text, strnlen(text, GlobalSize(data)), &rows);
            GlobalUnlock(data);
        }
    }
    // Closed before any message box, which would otherwise keep the clipboard from other programs
    // while it waits.
    CloseClipboard();
    if (!check.Sound()) {
        // Nothing of a paste with a value that is no number is added.
        CString message;
        message.Format("%lld 行目: %s", static_cast<long long>(check.record), check.detail);
        MessageBox(message, "", MB_OK | MB_ICONERROR);
        return;
    }
    bool full = false;
    // Pasted rows go after the existing ones, without a search for equal levels. At the limit the
    // rows already added stay.
    for (const stPastedLevel& r : rows)
        if (!AppendSliceLevel(r.level, r.levelFlag, r.area)) {
            full = true;
            break;
        }
    if (!rows.empty()) TableChanged();
    RefreshAllRows();
    if (full) MessageBox(LoadStringOrEmpty(IDS_LIMIT), "", MB_OK | MB_ICONERROR);
}

void CContAreaCalc::OnCalculate()
{
    // Reads the tolerance field directly, so a value just typed counts even if the field has not
    // lost the focus.
    OnTolerance();
    RunSliceAreaCalculation(this, m_AreaTolerance, m_Erase);
    RefreshAllRows();
}

void CContAreaCalc::OnConvert() { ConvertSliceContoursToContours(m_hWnd, true); }

void CContAreaCalc::OnRange(UINT id)
{
    for (const auto& [radio, mode] : RANGE_RADIOS)
        if (radio == static_cast<int>(id) && g_SliceMode != mode) {
            g_SliceMode = mode;
            TableChanged();
        }
}

void CContAreaCalc::OnDecimals()
{
    const int s = m_Decimals.GetCurSel();
    // The items run from 0 to 6 in order, so the index is the number of decimals. No selection
    // gives -1 and is ignored.
    if (s >= 0 && s != g_SliceAreaDecimals) {
        g_SliceAreaDecimals = s;
        TableChanged();
    }
}

void CContAreaCalc::OnTolerance()
{
    // A minus sign is dropped, so the tolerance is not negative; the field then shows it with
    // three decimals.
    m_AreaTolerance = std::fabs(GetWindowDouble(GetDlgItem(IDC_TOLERANCE)));
    CString text;
    text.Format("%.3f", m_AreaTolerance);
    SetDlgItemText(IDC_TOLERANCE, text);
}
