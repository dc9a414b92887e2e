/*
 * Turns the areas of traced slice contours into layer volumes between two rows of the level table,
 * then presents them as a message, a list, clipboard text and a text file. The settings dialog
 * works on its own copies and stores them in the shared globals when it is started. The
 * calculation then reads those globals and writes its results into the level table, and all the
 * outputs read them from there. So the calculation has to run before a list or text means
 * anything. Storage areas are negative in the table, and the sign is dropped only when values are
 * formatted for display.
 */
#include "contour/SliceVolumes.h"

#include "app/DocFileShared.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "contour/ContourRun.h"
#include "contour/ContourState.h"
#include "contour/SliceAreaDlg.h"
#include "contour/SliceContours.h"
#include "exchange/ExportFile.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "app/UnsavedParts.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr double CONTOUR_AT_LEVEL = 0.0001;   // contours this close to a row's level count for it

// The resource text is itself the format string, so it has to keep exactly one floating-point
// field for the total passed to it.
constexpr UINT IDS_TOTAL = 5636;              // "数量合計[%.3f]"
constexpr UINT IDS_TEXT_FILTER = 5315;        // "テキストファイル(*.TXT) |*.TXT;|すべてのファイル|*.*||"
constexpr UINT IDS_TEXT_TITLE = 5316;         // "テキストファイル名の入力"
constexpr UINT IDS_CANNOT_CREATE = 5338;      // "ファイル作成できません。"
constexpr UINT IDS_WITH_HEADINGS = 5513;      // "項目名も出力しますか。"
constexpr int MESSAGE_MAX = 511;
constexpr const char* LEVELS_WITHOUT_AREA =
    "次の標高は面積計算で等高線を求めていないため面積がありません（面積計算の中止など）。\n"
    "数量合計はこれらの標高の面積を 0 として計算しています。";

// Clipboard headings (tab-separated) and file headings (comma-separated), by format.
constexpr UINT EARTH_CLIPBOARD_HEADINGS[] = {5084, 5059, 5085, 5766, 5058, 5791, 5792};
constexpr UINT STORAGE_CLIPBOARD_HEADINGS[] = {5055, 5059, 5085, 5766, 5082, 5789, 5161, 5787};
constexpr UINT EARTH_FILE_HEADINGS[] = {5060, 5048, 5062, 5102, 5047, 5105, 5106};
constexpr UINT STORAGE_FILE_HEADINGS[] = {5045, 5048, 5062, 5102, 5057, 5104, 5090, 5103};
// The title arrays set the column count for the list and for the unit lines. Their order and
// length have to match the cells built by SliceVolumeRowCells, 7 for earth and 8 for storage, and
// the heading arrays have to follow the same order.
constexpr UINT EARTH_TITLES[] = {5749, 5741, 5770, 5765, 5696, 5790, 5792};
constexpr UINT STORAGE_TITLES[] = {5625, 5741, 5770, 5765, 5680, 5788, 5780, 5787};
constexpr int LENGTH_UNITS = 2, AREA_UNITS = 2;   // (m) columns, then (m2) columns; the rest (m3)

template <size_t N>
std::vector<UINT> Ids(const UINT (&ids)[N])
{
    // Copying into a vector gives both formats one type. The arrays have 7 and 8 elements, so they
    // could not be the two arms of one conditional expression as they are.
    return std::vector<UINT>(ids, ids + N);
}

// The rows the list shows: start .. end, none when they are not rows of the table.
bool VolumeRange(int32_t* first, int32_t* last)
{
    *first = g_SliceStartRow;
    *last = g_SliceEndRow;
    // Rows count from 1, so a start row of 0 fails here. The outputs are set even when the answer
    // is false, so callers have to test the result before using them.
    return *first >= 1 && *last <= g_SliceLevelCount && *first <= *last;
}

// The levels of rows start .. end that the area run did not trace, in row order.
std::vector<double> UntracedLevelsInRange()
{
    std::vector<double> out;
    int32_t first = 0, last = 0;
    // The range is read once in the loop's initialiser. When it is not valid, any is false and the
    // body never runs, which leaves the result empty.
    for (bool any = VolumeRange(&first, &last); any && first <= last; ++first) {
        const double level = g_SliceLevels[first].level;
        for (const double l : g_SliceLevelsNotTraced)
            if (std::fabs(l - level) < CONTOUR_AT_LEVEL) {
                // The row's own level is reported, and the break keeps a row from being listed
                // twice when several untraced levels lie within the tolerance.
                out.push_back(level);
                break;
            }
    }
    return out;
}

// The unit line: (m) twice, (m2) twice, then (m3) for every volume column.
CString UnitLine(size_t columns, const char* unit, const char* separator, int width, const char* end)
{
    CString line;
    for (size_t c = 0; c < columns; ++c) {
        // With the 8 storage columns this gives (m), (m), (m2), (m2) and then the volume unit four
        // times; with the 7 earth columns, three times.
        const char* u = c < LENGTH_UNITS ? "(m)" : c < LENGTH_UNITS + AREA_UNITS ? "(m2)" : unit;
        line.AppendFormat("%*s%s", width, u, c + 1 < columns ? separator : end);
    }
    return line;
}

} // namespace

CContVolList* g_ContVolListDlg = nullptr;

// ---- The calculation ------------------------------------------------------------------------

double CountedSliceArea(int32_t attribute, int32_t quantityUse, double area)
{
    // The use flag is tested before the kind, so a contour that is not valid adds nothing whatever
    // its attribute. At one level, a valid ground contour of 120 and a valid storage contour of 30
    // sum to 90.
    if (quantityUse != SLICE_USE_VALID) return 0.0;
    if (attribute == SLICE_ATTR_GROUND) return area;
    if (attribute == SLICE_ATTR_STORAGE) return -area;
    return 0.0;
}

// Only the area field of the matching rows is rewritten. Mean areas and volumes keep the values of
// the last CalcSliceVolumes run until it is run again.
void RecountSliceLevelArea(double level)
{
    double sum = 0.0;
    {
        // The inner scope releases the block lock once the sum is complete, before the table is
        // written and the window refreshed.
        CSliceBlockLock lock;
        // Contours are added in block order, the same order CalcSliceVolumes uses. Floating-point
        // sums depend on order, so a different one could round to another printed area for the
        // same contours.
        for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
            const stSliceContour* c = lock.Contour(i);
            if (!c) break;
            if (std::fabs(c->level - level) < CONTOUR_AT_LEVEL)
                sum += CountedSliceArea(c->attribute, c->quantityUse, c->area);
        }
    }
    for (int32_t i = 1; i <= g_SliceLevelCount; ++i)
        if (std::fabs(g_SliceLevels[i].level - level) < CONTOUR_AT_LEVEL)
            g_SliceLevels[i].area = RoundAsPrinted(sum, g_SliceAreaDecimals);
    if (g_ContAreaCalcDlg) g_ContAreaCalcDlg->RefreshAllRows();
}

// Works down the range once, each row building on the one before, then makes a second pass for
// values that need the final total. With levels 10, 11, 12 and ground areas 100, 80, 50, the means
// are 0, 90, 65, the layers 0, 90, 65 and the cumulative volumes 0, 90, 155. The total is 155 and
// the remaining volumes are 155, 65, 0.
int32_t CalcSliceVolumes()
{
    if (g_SliceLevelCount < 1 || !g_SliceContourMem) return 1;
    g_SliceLevelsOfSet = 1;   // the levels the volumes are written into are the set's
    CSliceBlockLock lock;
    std::vector<stSliceContour*> table;
    if (!BuildSliceContourTable(lock.Block(), table)) return 1;
    // The counted contours by level; a row's sum runs over them in block order.
    std::vector<std::pair<double, int32_t>> counted;
    // The table is indexed from 1 like the contour block, and the index is kept beside the level
    // so that block order can be restored later.
    for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
        const stSliceContour* c = table[static_cast<size_t>(i)];
        if (c && c->quantityUse == SLICE_USE_VALID && (c->attribute == SLICE_ATTR_GROUND || c->attribute == SLICE_ATTR_STORAGE))
            counted.emplace_back(c->level, i);
    }
    // Pairs sort by level first and by index second, which the binary search for each row depends
    // on.
    std::sort(counted.begin(), counted.end());

    const int32_t s = g_SliceStartRow, e = g_SliceEndRow;
    double total = 0.0;
    // With a range that is not valid the rows keep their earlier values, the total becomes 0 and
    // the function still returns 0 for done.
    if (s >= 1 && e <= g_SliceLevelCount && s <= e) {
        const double base = g_SliceLevels[s].level;
        std::vector<int32_t> atLevel;
        for (int32_t i = s; i <= e; ++i) {
            stSliceLevel& row = g_SliceLevels[i];
            const double L = row.level;
            atLevel.clear();
            // The search window is twice the tolerance, so that rounding at its edges cannot lose
            // a contour; the exact test below then decides. For level 10 it scans from 9.9998 up
            // to 10.0002 and keeps what is less than 0.0001 away. Index 0 sorts before every real
            // index, so contours exactly at the lower edge are included.
            auto it = std::lower_bound(counted.begin(), counted.end(), std::make_pair(L - 2 * CONTOUR_AT_LEVEL, 0));
            for (; it != counted.end() && it->first < L + 2 * CONTOUR_AT_LEVEL; ++it)
                if (std::fabs(it->first - L) < CONTOUR_AT_LEVEL) atLevel.push_back(it->second);
            // The matches arrive ordered by level, and slightly different levels can put them out
            // of block order. Sorting the indices restores it before the sum is taken.
            std::sort(atLevel.begin(), atLevel.end());
            double sum = 0.0;
            for (const int32_t k : atLevel) {
                const stSliceContour* c = table[static_cast<size_t>(k)];
                sum += CountedSliceArea(c->attribute, c->quantityUse, c->area);
            }
            // The mean and the layer are worked out from the two areas as the list
            // shows them: the contours' areas may have more decimals than the
            // list's, and a layer from one area as shown and one not would agree
            // with neither.
            const double area = RoundAsPrinted(sum, g_SliceAreaDecimals);
            double mean = 0.0, layer = 0.0, cumulative = 0.0;
            // The start row has no layer beneath it in the range, so its mean, layer and
            // cumulative volume stay 0 and the row before the range is never read.
            if (i > s) {
                // This is the rounded area stored by the previous pass of the loop, so the rows
                // have to be processed in ascending order.
                const double previous = g_SliceLevels[i - 1].area;
                // The absolute difference keeps the layer thickness positive whether the table's
                // levels rise or fall.
                const double step = std::fabs(L - g_SliceLevels[i - 1].level);
                mean = (area + previous) * 0.5;
                // The layer is worked out from the two areas and not from the rounded mean, so the
                // mean's decimals setting has no effect on the volumes.
                layer = (area + previous) * step * 0.5;
                // The sum of the layers as listed: a layer rounded on its own and
                // again inside the sum could round apart (0.25 lists as 0.2 while
                // 1.1 + 0.25 lists as 1.4).
                cumulative = RoundAsPrinted(g_SliceLevels[i - 1].cumulativeVolume +
                                                RoundAsPrinted(layer, g_SliceVolumeDecimals),
                                            g_SliceVolumeDecimals);
            }
            // All results go into the table together, after everything the row needs has been
            // read.
            row.heightFromStart = std::fabs(L - base);
            row.area = area;
            row.meanArea = RoundAsPrinted(mean, g_SliceMeanAreaDecimals);
            row.layerVolume = RoundAsPrinted(layer, g_SliceVolumeDecimals);
            row.cumulativeVolume = cumulative;
        }
        total = g_SliceLevels[e].cumulativeVolume;
        int32_t lwl = 0;
        for (int32_t i = s; i <= e; ++i) {
            // Both terms are already rounded to the volume decimals, so the remaining volume
            // agrees with the listed figures. It equals the total on the start row and 0 on the
            // end row.
            g_SliceLevels[i].remainingVolume = total - g_SliceLevels[i].cumulativeVolume;
            g_SliceLevels[i].capacityAboveLwl = 0.0;
            // When several rows match the low water level, the last one wins. As rows count from
            // 1, lwl staying 0 means that none matched, and every capacity in the range is left at
            // 0.
            if (std::fabs(g_SliceLevels[i].level - g_SliceLwlElev) <= SLICE_LEVEL_MATCH) lwl = i;
        }
        if (lwl) {
            const stSliceLevel& w = g_SliceLevels[lwl];
            // Rows are chosen by level and not by position, so this works for a falling table too.
            // With storage areas the cumulative volumes are negative: -90 at the low water row and
            // -155 higher up give -90 + 155 = 65.
            for (int32_t i = s; i <= e; ++i)
                if (i != lwl && g_SliceLevels[i].level > w.level)
                    g_SliceLevels[i].capacityAboveLwl = w.cumulativeVolume - g_SliceLevels[i].cumulativeVolume;
        }
    }
    g_SliceTotalVolume = total;
    MarkModified(DATA_PART_CONTOURS);
    return 0;
}

// ---- Texts --------------------------------------------------------------------------------------

std::vector<stSliceVolumeCell> SliceVolumeRowCells(int32_t row, bool earth)
{
    // The row is not checked here; callers pass rows that VolumeRange has accepted.
    const stSliceLevel& r = g_SliceLevels[row];
    const int32_t v = g_SliceVolumeDecimals;
    // The level is the one value that keeps its sign, as elevations can be below zero.
    // NoNegativeZero gets the decimals because they decide whether a small negative level would
    // print as zero.
    std::vector<stSliceVolumeCell> cells = {{r.heightFromStart, g_SliceDepthDecimals},
                                            {NoNegativeZero(r.level, g_SliceElevDecimals), g_SliceElevDecimals},
                                            {std::fabs(r.area), g_SliceAreaDecimals},
                                            {std::fabs(r.meanArea), g_SliceMeanAreaDecimals},
                                            {std::fabs(r.layerVolume), v}};
    // The two formats order the volumes differently: earth puts the cumulative volume before the
    // remaining one, while storage puts it last, after the capacity.
    if (earth) {
        cells.push_back({std::fabs(r.cumulativeVolume), v});
        cells.push_back({std::fabs(r.remainingVolume), v});
    } else {
        cells.push_back({std::fabs(r.remainingVolume), v});
        cells.push_back({std::fabs(r.capacityAboveLwl), v});
        cells.push_back({std::fabs(r.cumulativeVolume), v});
    }
    return cells;
}

std::vector<UINT> SliceVolumeColumnTitles(bool earth) { return earth ? Ids(EARTH_TITLES) : Ids(STORAGE_TITLES); }

CString SliceVolumeClipboardText(bool earth)
{
    CString text;
    // The strings are joined as they are, so the tabs between headings have to come from the
    // resources themselves.
    for (const UINT id : earth ? Ids(EARTH_CLIPBOARD_HEADINGS) : Ids(STORAGE_CLIPBOARD_HEADINGS))
        text += LoadStringOrEmpty(id);
    text += "\n";
    const size_t columns = SliceVolumeColumnTitles(earth).size();
    text += UnitLine(columns, "(m3)", "\t", 10, "\n");
    int32_t first = 0, last = 0;
    for (bool any = VolumeRange(&first, &last); any && first <= last; ++first) {
        const std::vector<stSliceVolumeCell> cells = SliceVolumeRowCells(first, earth);
        for (size_t c = 0; c < cells.size(); ++c)
            text.AppendFormat("%10.*f%s", cells[c].decimals, cells[c].value, c + 1 < cells.size() ? "\t" : "\n");
    }
    return text;
}

CString SliceVolumeFileText(bool earth, bool headings)
{
    CString text;
    const size_t columns = SliceVolumeColumnTitles(earth).size();
    if (headings) {
        // Neither commas nor a line break are added here, so the heading strings have to carry
        // both; the clipboard text differs in adding its own line break.
        for (const UINT id : earth ? Ids(EARTH_FILE_HEADINGS) : Ids(STORAGE_FILE_HEADINGS)) text += LoadStringOrEmpty(id);
        text += UnitLine(columns, "(m3)", ",", 12, "\n");
    }
    int32_t first = 0, last = 0;
    for (bool any = VolumeRange(&first, &last); any && first <= last; ++first) {
        const std::vector<stSliceVolumeCell> cells = SliceVolumeRowCells(first, earth);
        for (size_t c = 0; c < cells.size(); ++c)
            text.AppendFormat("%12.*f%s", cells[c].decimals, cells[c].value, c + 1 < cells.size() ? "," : "\n");
    }
    return text;
}

// ---- Command 2248 -----------------------------------------------------------------------------

void RunSliceVolumeCommand(CWnd* frame)
{
    ClearEditState();
    ResetSelection();
    CloseModelessWindows();
    CContVolCalc dialog(frame);
    // Leaving the dialog in any way but by starting it ends the command with the previous settings
    // and volumes untouched.
    if (dialog.DoModal() != IDOK) return;
    if (CalcSliceVolumes() != 0) return;
    // A total over levels the area run never traced is not the volume of the range.
    const std::vector<double> untraced = UntracedLevelsInRange();
    // This is a notice and does not stop the command: the total is still shown, with those levels
    // counted as area 0.
    if (!untraced.empty()) ShowSkippedLevels(SafeHwnd(frame), LEVELS_WITHOUT_AREA, untraced);
    CString text;
    text.Format(LoadStringOrEmpty(IDS_TOTAL), std::fabs(g_SliceTotalVolume));
    TruncateSjisCString(text, MESSAGE_MAX);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    // The pointer is not kept here because the constructor registers the window in
    // g_ContVolListDlg, and the window deletes itself when it is destroyed.
    if (!g_ContVolListDlg) new CContVolList(frame);
}

// ---- Dialog 1999 ------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_VOL_CALC = 1999;
constexpr int IDC_START_ROW = 1244, IDC_END_ROW = 1233, IDC_LWL_ROW = 1241;
constexpr int IDC_DEPTH_DECIMALS = 1240, IDC_ELEV_DECIMALS = 1238, IDC_AREA_DECIMALS = 1236;
constexpr int IDC_MEAN_DECIMALS = 1237, IDC_VOLUME_DECIMALS = 1239;
constexpr int IDC_START = 1793, IDC_STOP = 1878;
constexpr int DEPTH_DECIMAL_ITEMS = 4;     // "０桁" .. "３桁"
constexpr int OTHER_DECIMAL_ITEMS = 7;     // "０桁" .. "６桁"
constexpr const char* DECIMAL_ITEMS[] = {"０桁", "１桁", "２桁", "３桁", "４桁", "５桁", "６桁"};

// Ties a combo to the globals it edits. Position in ROW_COMBOS is also the index into m_Rows,
// m_Elevations and the first three of m_Combos, so a new entry needs those arrays enlarged.
struct stRowCombo {
    int id;
    int32_t* row;
    double* elevation;
};
const stRowCombo ROW_COMBOS[] = {{IDC_START_ROW, &g_SliceStartRow, &g_SliceStartElev},
                                 {IDC_END_ROW, &g_SliceEndRow, &g_SliceEndElev},
                                 {IDC_LWL_ROW, &g_SliceLwlRow, &g_SliceLwlElev}};

struct stDecimalsCombo {
    int id;
    int32_t* decimals;
    int items;
};
// These take the places after the row combos in m_Combos, 3 to 7, and their position here is the
// index into m_Decimals.
const stDecimalsCombo DECIMAL_COMBOS[] = {{IDC_DEPTH_DECIMALS, &g_SliceDepthDecimals, DEPTH_DECIMAL_ITEMS},
                                          {IDC_ELEV_DECIMALS, &g_SliceElevDecimals, OTHER_DECIMAL_ITEMS},
                                          {IDC_AREA_DECIMALS, &g_SliceAreaDecimals, OTHER_DECIMAL_ITEMS},
                                          {IDC_MEAN_DECIMALS, &g_SliceMeanAreaDecimals, OTHER_DECIMAL_ITEMS},
                                          {IDC_VOLUME_DECIMALS, &g_SliceVolumeDecimals, OTHER_DECIMAL_ITEMS}};

} // namespace

// The range runs from 1233 to 1244 and so takes in the decimals combos, 1236 to 1240, as well as
// the three row combos. All eight arrive at OnSelectRow, which passes on the ones it does not
// know.
BEGIN_MESSAGE_MAP(CContVolCalc, CDialogEx)
    ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_END_ROW, IDC_START_ROW, OnSelectRow)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CContVolCalc::CContVolCalc(CWnd* parent) : CDialogEx(IDD_VOL_CALC, parent) {}

// The row combos, then the decimals combos, each bound to its own control.
void CContVolCalc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    size_t k = 0;
    for (const stRowCombo& c : ROW_COMBOS) DDX_Control(dx, c.id, m_Combos[k++]);
    for (const stDecimalsCombo& c : DECIMAL_COMBOS) DDX_Control(dx, c.id, m_Combos[k++]);
}

CComboBox* CContVolCalc::Combo(int id)
{
    // Controls are found by id and not by position. Combos not attached to a window are passed
    // over, and callers have to handle a null result.
    for (CComboBox& combo : m_Combos)
        if (combo.m_hWnd && combo.GetDlgCtrlID() == id) return &combo;
    return nullptr;
}

BOOL CContVolCalc::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Has to come before the combos are filled, since their selections and the dialog's own copies
    // are taken from the row globals below.
    FindSliceRangeRows();
    for (const stRowCombo& c : ROW_COMBOS) {
        CComboBox* combo = Combo(c.id);
        if (!combo) continue;
        for (int32_t i = 1; i <= g_SliceLevelCount; ++i) {
            combo->AddString(StringPrintf("%8s", LevelText(g_SliceLevels[i].level).c_str()).c_str());
        }
        // Combo items count from 0 and rows from 1, so row 3 selects item 2. A row below 1 leaves
        // nothing selected.
        if (*c.row >= 1) combo->SetCurSel(*c.row - 1);
    }
    for (const stDecimalsCombo& c : DECIMAL_COMBOS) {
        CComboBox* combo = Combo(c.id);
        if (!combo) continue;
        for (int k = 0; k < c.items; ++k) combo->AddString(DECIMAL_ITEMS[k]);
        // The item index is the number of decimals itself. A value with no item, such as 5 for the
        // depth combo with its 4 items, shows no selection, yet it is still copied below and
        // written back unless the user picks another.
        combo->SetCurSel(*c.decimals >= 0 && *c.decimals < c.items ? *c.decimals : -1);
    }
    for (size_t k = 0; k < std::size(ROW_COMBOS); ++k) {
        m_Rows[k] = *ROW_COMBOS[k].row;
        m_Elevations[k] = *ROW_COMBOS[k].elevation;
    }
    for (size_t k = 0; k < std::size(DECIMAL_COMBOS); ++k) m_Decimals[k] = *DECIMAL_COMBOS[k].decimals;
    return TRUE;
}

void CContVolCalc::OnSelectRow(UINT id)
{
    for (size_t k = 0; k < std::size(ROW_COMBOS); ++k) {
        if (ROW_COMBOS[k].id != static_cast<int>(id)) continue;
        CComboBox* combo = Combo(ROW_COMBOS[k].id);
        const int s = combo ? combo->GetCurSel() : -1;
        // Without a usable selection the earlier choice stays, so row and elevation never come
        // from different selections.
        if (s < 0 || s >= g_SliceLevelCount) return;
        m_Rows[k] = s + 1;
        m_Elevations[k] = g_SliceLevels[s + 1].level;
        return;
    }
    OnSelectDecimals(id);
}

void CContVolCalc::OnSelectDecimals(UINT id)
{
    for (size_t k = 0; k < std::size(DECIMAL_COMBOS); ++k) {
        if (DECIMAL_COMBOS[k].id != static_cast<int>(id)) continue;
        CComboBox* combo = Combo(DECIMAL_COMBOS[k].id);
        const int s = combo ? combo->GetCurSel() : -1;
        if (s >= 0) m_Decimals[k] = s;
        return;
    }
}

// The one place where the dialog's choices reach the globals. Rows, elevations and decimals are
// all stored before the dialog closes, because the calculation reads them as soon as DoModal
// returns.
void CContVolCalc::OnStart()
{
    for (size_t k = 0; k < std::size(ROW_COMBOS); ++k) {
        *ROW_COMBOS[k].row = m_Rows[k];
        *ROW_COMBOS[k].elevation = m_Elevations[k];
    }
    for (size_t k = 0; k < std::size(DECIMAL_COMBOS); ++k) *DECIMAL_COMBOS[k].decimals = m_Decimals[k];
    EndDialog(IDOK);
}

// ---- Dialog 2000 ------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_VOL_LIST = 2000;
constexpr int IDC_LIST = 1470, IDC_EARTH = 1471, IDC_STORAGE = 1972, IDC_COPY = 1278, IDC_TEXT_FILE = 1931;
constexpr int EXTRA_ROWS = 4;
constexpr int LIST_GAP = 3;          // pixels between the list and the buttons

} // namespace

BEGIN_MESSAGE_MAP(CContVolList, CDialogEx)
    ON_BN_CLICKED(IDC_EARTH, OnEarth)
    ON_BN_CLICKED(IDC_STORAGE, OnStorage)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_TEXT_FILE, OnTextFile)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CContVolList::CContVolList(CWnd* parent) : CDialogEx(IDD_VOL_LIST, parent)
{
    // Set before Create, which runs OnInitDialog and fills the list, so the window is already
    // registered by then.
    g_ContVolListDlg = this;
    Create(IDD_VOL_LIST, parent);
}

CContVolList::~CContVolList()
{
    if (g_ContVolListDlg == this) g_ContVolListDlg = nullptr;
}

void CContVolList::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
}

// The object frees itself with its window, so it has to be allocated with new and must not be
// touched after DestroyWindow.
void CContVolList::PostNcDestroy() { delete this; }

BOOL CContVolList::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_List.m_EditDisabled = true;
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The slice mode only picks the format shown first; the radio buttons then change m_Earth and
    // leave the mode alone.
    m_Earth = g_SliceMode == 1 ? 1 : 0;
    CheckRadioButton(IDC_EARTH, IDC_STORAGE, m_Earth ? IDC_EARTH : IDC_STORAGE);
    FillList();
    return TRUE;
}

void CContVolList::OnEarth()
{
    m_Earth = 1;
    FillList();
}

void CContVolList::OnStorage()
{
    m_Earth = 0;
    FillList();
}

// Columns of the format ("No" of width 0, the others sharing the width) and a
// row per level of the range.
void CContVolList::FillList()
{
    if (!m_List.m_hWnd) return;
    while (m_List.GetColumnCount() > 0) m_List.DeleteColumn(0);
    // The flag arrays run parallel to the columns, so they are emptied with them and given one
    // entry per column again. The entry has to be inserted before m_ReadOnly is indexed below.
    m_List.m_ReadOnly.clear();
    m_List.m_LeftAlign.clear();
    const std::vector<UINT> titles = SliceVolumeColumnTitles(m_Earth != 0);
    m_List.InsertReadOnlyFlag(0);
    m_List.InsertAlignFlag(0);
    m_List.InsertColumn(0, "No", LVCFMT_LEFT, 0);
    for (size_t c = 0; c < titles.size(); ++c) {
        const int column = static_cast<int>(c) + 1;
        m_List.InsertReadOnlyFlag(column);
        m_List.InsertAlignFlag(column);
        m_List.m_ReadOnly[static_cast<size_t>(column)] = true;
        // The width of 60 is provisional, as LayOut at the end of the fill shares out the real
        // width.
        m_List.InsertColumn(column, LoadStringOrEmpty(titles[c]), LVCFMT_RIGHT, 60);
    }
    m_List.ResetRows(g_SliceLevelCount + EXTRA_ROWS);
    int32_t first = 0, last = 0;
    if (VolumeRange(&first, &last)) {
        for (int32_t i = first; i <= last; ++i) {
            // List rows start at 0 wherever the range starts: with start row 5, table row 5 goes
            // to list row 0, while the hidden first column keeps the number 5.
            const int row = i - first;
            CString text;
            text.Format("%d", i);
            m_List.SetItemText(row, 0, text);
            const std::vector<stSliceVolumeCell> cells = SliceVolumeRowCells(i, m_Earth != 0);
            for (size_t c = 0; c < cells.size(); ++c) {
                text.Format("%.*f", cells[c].decimals, cells[c].value);
                m_List.SetItemText(row, static_cast<int>(c) + 1, text);
            }
        }
    }
    CRect client;
    GetClientRect(&client);
    LayOut(client.Width(), client.Height());
}

void CContVolList::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    LayOut(cx, cy);
}

// The buttons stay at the bottom; the list fills the client area down to
// LIST_GAP pixels above them and its columns share its width.
void CContVolList::LayOut(int cx, int cy)
{
    // Size messages can arrive while the dialog is being created, before the list control is
    // attached.
    if (!m_List.m_hWnd) return;
    int buttonsTop = cy;
    for (const int id : {IDC_EARTH, IDC_STORAGE, IDC_COPY, IDC_TEXT_FILE}) {
        CWnd* button = GetDlgItem(id);
        if (!button) continue;
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        // With a client height of 400 and buttons 24 high, the top is 374 and the list below gets
        // 371 pixels. The smallest top counts, so the tallest button sets the limit.
        const int top = cy - r.Height() - 2;
        button->SetWindowPos(nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        buttonsTop = std::min(buttonsTop, top);
    }
    m_List.SetWindowPos(nullptr, 0, 0, cx, std::max(buttonsTop - LIST_GAP, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    // The hidden "No" column is left out of the count, so it keeps its width of 0.
    const int columns = m_List.GetColumnCount() - 1;
    if (columns <= 0) return;
    // Two scroll bar widths are held back so that the columns fit beside a vertical scroll bar.
    // With a width of 734 and a bar of 17, 700 remains, or 100 for each of 7 columns.
    const int w = cx - 2 * GetSystemMetrics(SM_CXVSCROLL);
    for (int c = 1; c <= columns; ++c) m_List.SetColumnWidth(c, std::max(w / columns, 0));
}

void CContVolList::OnCopy() { PutSliceTextOnClipboard(m_hWnd, SliceVolumeClipboardText(m_Earth != 0)); }

void CContVolList::OnTextFile()
{
    CString path;
    if (!AskSavePath("TXT", IDS_TEXT_FILTER, IDS_TEXT_TITLE, &path)) return;
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    // The file is opened before the question about headings, so a path that cannot be created is
    // reported first. Text mode turns each "\n" into the platform's line ending.
    if (!out.Open(path, "wt")) {
        AfxMessageBox(IDS_CANNOT_CREATE, MB_OK | MB_ICONERROR);
        return;
    }
    const bool headings = AfxMessageBox(IDS_WITH_HEADINGS, MB_YESNO | MB_ICONQUESTION) == IDYES;
    const CString text = SliceVolumeFileText(m_Earth != 0, headings);
    const bool written = std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), out.Stream()) ==
                         static_cast<size_t>(text.GetLength());
    // Close is reached only after a full write, and its own failure is reported in the same way as
    // a short write.
    if (!written || !out.Close()) ShowWriteFailed(path);
}
