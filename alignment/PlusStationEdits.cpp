// Edits of the plus stations.
#include "alignment/PlusStationEdits.h"

#include "alignment/IpPoints.h"
#include "alignment/ListText.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Written by CopyPlusStationsText and recognised by PastePlusStations, so one constant serves
// both; it is compared with trimmed text and must have no blanks around it.
constexpr char COPY_HEADER[] = "追加距離";

// Entries are 1-based, so the count is raised before the write. A full list is left unchanged.
bool AppendPlus(double v)
{
    if (g_PlusStationCount >= PLUS_STATION_LIMIT) return false;
    g_PlusStations[++g_PlusStationCount] = v;
    return true;
}

}  // namespace

int SortPlusStations()
{
    if (g_PlusStationCount < 2) return 1;
    double* begin = g_PlusStations + 1;
    double* end = begin + g_PlusStationCount;
    std::sort(begin, end);
    // std::unique drops only equal neighbours, which is why the sort comes first: 30, 10, 10
    // becomes 10, 30 and the count 2. Values that differ at all, such as 10 and 10.0005, both
    // stay.
    g_PlusStationCount = static_cast<int32_t>(std::unique(begin, end) - begin);
    return 0;
}

// A blank text gives 0 and true; a refused one also sets *value to 0, so the result must be
// checked.
bool PlusCellValue(std::string_view text, double* value)
{
    double v = 0.0;
    if (!ReadCellNumber(TrimCell(text), &v)) {
        *value = 0.0;
        return false;
    }
    *value = RoundAsPrinted(v, 3);
    return true;
}

// Row r stands for entry r + 1. With three entries, row 1 replaces entry 2, row 3 appends entry 4
// and row 5 is only cleared. Blank text stores 0 in an existing row but appends nothing.
StationEdit EditPlusCell(int row, std::string_view text)
{
    const std::string trimmed = TrimCell(text);
    double v = 0.0;
    const bool finite = PlusCellValue(trimmed, &v);
    if (row >= 0 && row < g_PlusStationCount) {
        if (!finite) return StationEdit::NotFinite;
        g_PlusStations[row + 1] = v;
        return AlignmentChanged(StationEdit::Stored);
    }
    if (row == g_PlusStationCount && !trimmed.empty()) {
        if (!finite) return StationEdit::NotFinite;
        return AppendPlus(v) ? StationEdit::Appended : StationEdit::ClearCell;
    }
    return StationEdit::ClearCell;
}

StationEdit InsertPlusCopy(const stCellSelection& selection, bool* limit)
{
    *limit = false;
    if (g_PlusStationCount < 1) return StationEdit::Empty;
    if (g_PlusStationCount == 1) return StationEdit::OnePoint;
    // A selection that ends in the very first cell counts as no selection.
    if (!selection.any || (selection.lastRow == 0 && selection.lastCol == 0)) return StationEdit::NoRow;
    if (selection.firstRow != selection.lastRow || selection.firstRow >= g_PlusStationCount) return StationEdit::None;
    if (g_PlusStationCount + 1 > PLUS_STATION_LIMIT) {
        *limit = true;
        return StationEdit::None;
    }
    const int32_t at = selection.firstRow + 1;
    // Moves entries at..count up by one, from the back because the ranges overlap. Slot at keeps
    // its value and so becomes the double: 10, 20, 30 with row 1 selected gives 10, 20, 20, 30.
    std::copy_backward(g_PlusStations + at, g_PlusStations + g_PlusStationCount + 1,
                       g_PlusStations + g_PlusStationCount + 2);
    ++g_PlusStationCount;
    return AlignmentChanged(StationEdit::Done);
}

// Closes the gaps in place; kept never passes n, so no entry is overwritten before it is read.
// Rows beyond the end of the flags are kept.
StationEdit DeletePlusRows(const std::vector<uint8_t>& selectedRows)
{
    int32_t kept = 0;
    for (int32_t n = 1; n <= g_PlusStationCount; ++n) {
        const bool gone = static_cast<size_t>(n) <= selectedRows.size() && selectedRows[static_cast<size_t>(n - 1)];
        if (!gone) g_PlusStations[++kept] = g_PlusStations[n];
    }
    if (kept == g_PlusStationCount) return StationEdit::None;
    g_PlusStationCount = kept;
    return AlignmentChanged(StationEdit::Done);
}

std::string CopyPlusStationsText()
{
    if (g_PlusStationCount < 1) return {};
    std::string text = std::string(COPY_HEADER) + "\n";
    // Holds any finite double: the largest takes 309 digits before the point, and sign, point,
    // decimals, line feed and terminator bring it to 318 bytes.
    char buf[400];
    for (int32_t n = 1; n <= g_PlusStationCount; ++n) {
        std::snprintf(buf, sizeof buf, "%14.5f\n", NoNegativeZero(g_PlusStations[n], 5));
        text += buf;
    }
    return text;
}

// All lines are read before the first value is appended, so a refused paste leaves the list as it
// was. Values go in as read, without the three-decimal rounding of typed cells.
StationEdit PastePlusStations(std::string_view text, int* added, int* dropped, int* badLine)
{
    *added = *dropped = *badLine = 0;
    std::vector<std::string_view> lines = SplitClipboardLines(text);
    std::vector<double> values;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankCell(lines[i])) continue;   // a blank line holds no chainage
        std::string_view field = SplitTabFields(lines[i])[0];
        if (i == 0 && TrimCell(field) == COPY_HEADER) continue;
        // Needs its own test because ReadCellNumber would accept the blank as 0. *badLine is
        // 1-based and counts skipped lines too.
        if (IsBlankCell(field)) {   // a chainage left out before other cells: no 0
            *badLine = static_cast<int>(i) + 1;
            return StationEdit::BlankCell;
        }
        double v = 0.0;
        if (!ReadCellNumber(field, &v)) {
            *badLine = static_cast<int>(i) + 1;
            return StationEdit::NotFinite;
        }
        values.push_back(v);
    }
    for (double v : values) {
        // With two places free, five values give *added 2 and *dropped 3.
        if (AppendPlus(v)) ++*added;
        else ++*dropped;
    }
    return *added ? AlignmentChanged(StationEdit::Done) : StationEdit::None;
}

// True with *added false means that a near entry was already there: 100.0005 is not added beside
// 100. The whole list is searched, as it need not be sorted.
bool TransferPlusStation(double chainage, bool* added)
{
    *added = false;
    for (int32_t n = 1; n <= g_PlusStationCount; ++n)
        if (std::fabs(g_PlusStations[n] - chainage) <= 0.001) return true;
    if (!AppendPlus(chainage)) return false;
    *added = true;
    MarkModified(DATA_PART_ALIGNMENT);
    return true;
}
