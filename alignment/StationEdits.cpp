// Edits of the route stations by the station list and the station chooser.
#include "alignment/StationEdits.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/ListText.h"
#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Headers of the copied table, columns 1-8; the same texts name the columns
// when such a table is pasted back.
const char* const COPY_HEADERS[STATION_COLUMNS] = {
    "Ｎｏ", "点名", "    追加距離", "  センターＸ", "  センターＹ",
    "    左測点Ｘ", "    左測点Ｙ", "    右測点Ｘ", "    右測点Ｙ",
};

// The number behind a list column. Columns 0 and 1, the station number and the name, have none and
// give null, so a caller that has not ruled them out must test the result.
double* ValueField(stRsnStation& s, int col)
{
    switch (col) {
    case 2: return &s.chainage;
    case 3: return &s.x;
    case 4: return &s.y;
    case 5: return &s.leftX;
    case 6: return &s.leftY;
    case 7: return &s.rightX;
    case 8: return &s.rightY;
    default: return nullptr;
    }
}

// Builds the name in a zeroed buffer and copies all of it, so nothing of a longer old name
// remains. The text carries its own length and needs no closing zero; what exceeds the field is
// cut off, keeping one byte for the zero.
void SetName(stRsnStation& s, std::string_view text)
{
    char name[RSN_NAME_BYTES] = {};
    const size_t n = text.size() < sizeof name - 1 ? text.size() : sizeof name - 1;
    std::memcpy(name, text.data(), n);
    TruncateSjisString(name, STATION_NAME_KEEP);
    std::memcpy(s.name, name, sizeof name);
}

// A straight station with all numbers 0; coordinates that the caller does not fill in stay 0.
stRsnStation NewStation()
{
    stRsnStation s;
    std::memset(&s, 0, sizeof s);
    s.kind = RSN_KIND_STRAIGHT;
    return s;
}

// s must not refer to a record of g_RsnStations, because reserving may move the array before s is
// copied.
bool AppendStation(const stRsnStation& s)
{
    if (!ReserveRouteStations(static_cast<int64_t>(g_RsnStationCount) + 1)) return false;
    g_RsnStations[++g_RsnStationCount] = s;
    return true;
}

std::string Format(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

const char* StationEditMessage(StationEdit result)
{
    // Results without a text of their own give an empty string, not null.
    switch (result) {
    case StationEdit::NoMemory: return "路線データ用のメモリが確保できませんでした。";
    case StationEdit::NotFinite: return "数値が正しくありません。";
    case StationEdit::BlankCell: return "値が入力されていません。";
    case StationEdit::Empty: return "データが入力されていません";
    case StationEdit::OnePoint: return "１点しか入力されていません";
    case StationEdit::NoRow: return "挿入行を指定してください";
    default: return "";
    }
}

// Flags the alignment as modified and passes the result through, so an edit can do both in its
// return statement.
StationEdit AlignmentChanged(StationEdit result)
{
    MarkModified(DATA_PART_ALIGNMENT);
    return result;
}

bool ReserveRouteStations(int64_t need)
{
    // Room for record 0 and ten to spare, as the list asks before every append.
    if (g_RsnStations && g_RsnStationCapacity >= need + 10) return true;
    // Grows by at least 50 records, or to one and a half times the current count when that is
    // more, so that long runs of appends resize seldom. For need = count + 1, a count of 100 gives
    // 151 records and a count of 1000 gives 1500.
    int64_t records = need + 50;
    const int64_t half = static_cast<int64_t>(g_RsnStationCount) * 3 / 2;
    if (half > records) records = half;
    // The size in bytes has to fit an int32_t. The sum is done in 64 bits so that the test comes
    // before any overflow, and the capacity is updated only after the resize succeeded.
    if (records > INT32_MAX / RSN_STATION_BYTES || ResizeRsnArray(static_cast<int32_t>(records)) != 0 ||
        !g_RsnStations)
        return false;
    g_RsnStationCapacity = static_cast<int32_t>(records);
    return true;
}

std::string StationCellText(int32_t n, int col)
{
    if (n < 1 || n > g_RsnStationCount) return {};
    stRsnStation& s = g_RsnStations[n];
    if (col == 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%4d ", n);
        return buf;
    }
    if (col == 1) {
        // One byte longer than the field, so the copy ends in a zero even if the name fills the
        // record's field completely.
        char name[RSN_NAME_BYTES + 1] = {};
        std::memcpy(name, s.name, RSN_NAME_BYTES);
        TruncateSjisString(name, STATION_NAME_KEEP);
        return name;
    }
    const double* v = ValueField(s, col);
    // Plain %.5f would print -0.000001 as -0.00000, which is what NoNegativeZero is called for.
    return v ? Format(" %.5f", NoNegativeZero(*v, 5)) : std::string();
}

StationEdit EditStationCell(int row, int col, std::string_view text, std::string_view nameCell)
{
    const std::string trimmed = TrimCell(text);
    double value = 0.0;
    const bool finite = ReadCellNumber(trimmed, &value);
    // Rows count from 0 and stations from 1, so row 0 edits record 1.
    if (row >= 0 && row < g_RsnStationCount) {
        stRsnStation& s = g_RsnStations[row + 1];
        if (col == 1) {
            SetName(s, trimmed);
            return AlignmentChanged(StationEdit::Stored);
        }
        double* field = ValueField(s, col);
        if (!field) return StationEdit::None;
        if (!finite) return StationEdit::NotFinite;
        *field = value;
        return AlignmentChanged(StationEdit::Stored);
    }
    // The row below the last station is where a new one is typed. The chainage is what creates it,
    // together with the name cell typed before; text in another column is kept in the cell until
    // then. An empty text there, or a row further down, clears the cell.
    if (row == g_RsnStationCount && !trimmed.empty()) {
        if (col != 2) return StationEdit::KeepText;
        if (!finite) return StationEdit::NotFinite;
        stRsnStation s = NewStation();
        SetName(s, TrimCell(nameCell));
        s.chainage = value;
        return AppendStation(s) ? StationEdit::Appended : StationEdit::NoMemory;
    }
    return StationEdit::ClearCell;
}

std::string CopyStationsText(const std::vector<uint8_t>& marks, const stCellSelection& selection)
{
    if (g_RsnStationCount < 1) return {};
    std::vector<int32_t> rows;
    int firstCol = 1, lastCol = STATION_COLUMNS - 1;
    // Marked stations take precedence over the cell selection and are copied with all columns. A
    // marks list shorter than the stations counts the rest as unmarked.
    for (int32_t n = 1; n <= g_RsnStationCount && static_cast<size_t>(n) <= marks.size(); ++n)
        if (marks[static_cast<size_t>(n - 1)]) rows.push_back(n);
    if (rows.empty()) {
        int32_t first = 1, last = g_RsnStationCount;
        // One cell or none means the whole table. Otherwise the rows are turned into station
        // numbers and cut at the last station: rows 2 to 4 give stations 3 to 5.
        if (!selection.OneCellOrNone()) {
            // The number column is written in any case, so the range starts at 1 at the earliest.
            firstCol = selection.firstCol < 1 ? 1 : selection.firstCol;
            lastCol = selection.lastCol > STATION_COLUMNS - 1 ? STATION_COLUMNS - 1 : selection.lastCol;
            first = selection.firstRow + 1;
            last = selection.lastRow + 1 < g_RsnStationCount ? selection.lastRow + 1 : g_RsnStationCount;
            if (first > g_RsnStationCount) return {};
        }
        for (int32_t n = first; n <= last; ++n) rows.push_back(n);
    }
    std::string text = std::string(COPY_HEADERS[0]) + "\t";
    for (int c = firstCol; c <= lastCol; ++c) text += std::string(COPY_HEADERS[c]) + "\t";
    text += "\n";
    char buf[64];
    for (int32_t n : rows) {
        std::snprintf(buf, sizeof buf, "%4d", n);
        text += buf;
        stRsnStation& s = g_RsnStations[n];
        for (int c = firstCol; c <= lastCol; ++c) {
            if (c == 1) {
                char name[RSN_NAME_BYTES + 1] = {};
                std::memcpy(name, s.name, RSN_NAME_BYTES);
                text += std::string("\t") + name;
            } else {
                // The range has been limited to columns up to 8 and the name is handled above, so
                // ValueField is not null here.
                std::snprintf(buf, sizeof buf, "\t%14.5f", NoNegativeZero(*ValueField(s, c), 5));
                text += buf;
            }
        }
        text += "\n";
    }
    return text;
}

// Fills in where the paste stopped, for the message. i counts from 0 over all lines, a header
// included, while badLine counts from 1.
StationEdit RefuseBlankCell(size_t i, const char* header, int* badLine, std::string* badColumn)
{
    *badLine = static_cast<int>(i) + 1;
    if (badColumn) *badColumn = TrimCell(header);
    return StationEdit::BlankCell;
}

// Tells which required column a line is too short to reach. With the default order and 2 fields,
// columns 1 and 2 are reached and of {2, 3, 4} the answer is 3. 0 means none is missing, which is
// unambiguous as the number column is never asked for.
int MissingPastedColumn(size_t fieldCount, const std::vector<int>& columns, std::initializer_list<int> required)
{
    const size_t reached = std::min(fieldCount, columns.size());
    for (int col : required)
        if (std::find(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(reached), col) ==
            columns.begin() + static_cast<std::ptrdiff_t>(reached))
            return col;
    return 0;
}

StationEdit PasteStations(std::string_view text, int* added, int* badLine, std::string* badColumn)
{
    *added = 0;
    *badLine = 0;
    std::vector<std::string_view> lines = SplitClipboardLines(text);
    // Which column each field fills: name, chainage, centre, left, right; or, for
    // the list's own table, the columns its header names after the No column.
    std::vector<int> columns = {1, 2, 3, 4, 5, 6, 7, 8};
    size_t first = 0;
    if (!lines.empty() && MapCopiedHeader(lines[0], COPY_HEADERS, STATION_COLUMNS, &columns)) first = 1;
    // Lines are collected here first and appended after the last one was read, so an error in any
    // line leaves the stations as they were.
    std::vector<stRsnStation> stations;
    stations.reserve(lines.size());
    for (size_t i = first; i < lines.size(); ++i) {
        if (IsBlankCell(lines[i])) continue;   // a blank line holds no station
        stRsnStation s = NewStation();
        std::vector<std::string_view> fields = SplitTabFields(lines[i]);
        for (size_t f = 0; f < fields.size() && f < columns.size(); ++f) {
            const int col = columns[f];
            // A field whose column is neither the name nor a number, such as the pasted station
            // number, is passed over: stations are numbered by their place.
            if (col == 1) {
                SetName(s, TrimCell(fields[f]));
            } else if (col >= 2 && ValueField(s, col)) {
                // The chainage and the centre: a blank cell is no 0. Left and right
                // points are often left empty in a spreadsheet: a blank keeps the new
                // station's own value.
                if (IsBlankCell(fields[f]) && col > 4) continue;
                if (IsBlankCell(fields[f])) return RefuseBlankCell(i, COPY_HEADERS[col], badLine, badColumn);
                if (!ReadCellNumber(fields[f], ValueField(s, col))) {
                    *badLine = static_cast<int>(i) + 1;
                    return StationEdit::NotFinite;
                }
            }
        }
        // A line that ends before the chainage or the centre would put them at 0: refused.
        if (const int missing = MissingPastedColumn(fields.size(), columns, {2, 3, 4}))
            return RefuseBlankCell(i, COPY_HEADERS[missing], badLine, badColumn);
        stations.push_back(s);
    }
    for (const stRsnStation& s : stations) {
        // Memory may run out halfway. The stations appended so far stay and are counted in added,
        // and the alignment is flagged as modified only if there are some.
        if (!AppendStation(s)) return *added ? AlignmentChanged(StationEdit::NoMemory) : StationEdit::NoMemory;
        ++*added;
    }
    return *added ? AlignmentChanged(StationEdit::Done) : StationEdit::None;
}

StationEdit InsertStationCopy(const stCellSelection& selection)
{
    if (g_RsnStationCount < 1) return StationEdit::None;
    if (g_RsnStationCount == 1) return StationEdit::OnePoint;
    if (!selection.any || (selection.lastRow == 0 && selection.lastCol == 0)) return StationEdit::NoRow;
    // Works on exactly one row, and that row must hold a station.
    if (selection.firstRow != selection.lastRow || selection.firstRow >= g_RsnStationCount) return StationEdit::None;
    if (!ReserveRouteStations(static_cast<int64_t>(g_RsnStationCount) + 1)) return StationEdit::NoMemory;
    const int32_t at = selection.firstRow + 1;
    // Moves the chosen record and all after it up by one. The chosen place keeps its contents, so
    // the station now stands there twice. With 5 stations and at = 2, four records move from 2-5
    // to 3-6.
    std::memmove(&g_RsnStations[at + 1], &g_RsnStations[at],
                 sizeof(stRsnStation) * static_cast<size_t>(g_RsnStationCount - at + 1));
    ++g_RsnStationCount;
    return AlignmentChanged(StationEdit::Done);
}

StationEdit DeleteMarkedStations(const std::vector<uint8_t>& marks)
{
    int32_t kept = 0;
    for (int32_t n = 1; n <= g_RsnStationCount; ++n) {
        const bool marked = static_cast<size_t>(n) <= marks.size() && marks[static_cast<size_t>(n - 1)];
        // Closes the gaps in place: kept never runs ahead of n, so no record is overwritten before
        // it was read. Of 5 stations with 2 and 4 marked, 1, 3 and 5 end up as 1, 2 and 3.
        if (!marked) g_RsnStations[++kept] = g_RsnStations[n];
    }
    if (kept == g_RsnStationCount) return StationEdit::None;
    g_RsnStationCount = kept;
    return AlignmentChanged(StationEdit::Done);
}

// The centres stay, so a second call undoes the first.
void SwapStationSides()
{
    for (int32_t n = 1; n <= g_RsnStationCount; ++n) {
        stRsnStation& s = g_RsnStations[n];
        std::swap(s.leftX, s.rightX);
        std::swap(s.leftY, s.rightY);
    }
}

// Gives the number before the first station whose stake lies on its centre, in the sense of the
// last station done that StepStakeAt goes on from. 0 means either that station 1 is the first or
// that no such station exists.
int32_t FirstStationWithStakeOnCentre(bool left)
{
    for (int32_t n = 1; n <= g_RsnStationCount; ++n) {
        const stRsnStation& s = g_RsnStations[n];
        const double x = left ? s.leftX : s.rightX, y = left ? s.leftY : s.rightY;
        if (std::fabs(x - s.x) <= 0.001 && std::fabs(y - s.y) <= 0.001) return n - 1;
    }
    return 0;
}

// A stake on its centre is how an unset stake is recognised, so clearing moves it there instead of
// to 0.
void ClearStationStakes(bool left)
{
    for (int32_t n = 1; n <= g_RsnStationCount; ++n) {
        stRsnStation& s = g_RsnStations[n];
        (left ? s.leftX : s.rightX) = s.x;
        (left ? s.leftY : s.rightY) = s.y;
    }
    AlignmentChanged(StationEdit::Done);
}

// The IP table is kept on purpose: the question the user answered names the
// stations only, and the IPs are the alignment the stations are computed from
// (the IP list has its own command to clear them).
void ClearAllRouteStations()
{
    // Both calls loop up to g_RsnStationCount and have to come before it is set to 0. They also
    // flag the alignment as modified. The array itself stays allocated for the next stations.
    ClearStationStakes(true);
    ClearStationStakes(false);
    g_RsnStationCount = 0;
}
