#pragma once
// Edits of the route stations g_RsnStations by the station list and the station
// chooser: typed cells, copy, paste, insert, delete, left-right swap, and the
// clearing of stakes. Window-free: the windows pass the cell selection and the
// marked rows and show the messages the results name.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

constexpr int STATION_NAME_KEEP = 14;   // bytes of a name the list keeps
constexpr int STATION_COLUMNS = 9;      // No, name, chainage, centre X/Y, left X/Y, right X/Y

// A rectangular cell selection of a list (rows and columns 0-based).
struct stCellSelection {
    bool any = false;
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    bool OneCellOrNone() const { return !any || (firstRow == lastRow && firstCol == lastCol); }
};

// Results of the edits. The window shows the message of a result that has one.
enum class StationEdit {
    None,          // nothing changed, no message
    Stored,        // an existing station changed: its row is rewritten, the view redrawn
    Appended,      // a station was added at the end: the rows are rewritten
    KeepText,      // the text stays in the cell, nothing is stored yet
    ClearCell,     // the cell is emptied
    NoMemory,      // "路線データ用のメモリが確保できませんでした。"
    NotFinite,     // the value is no finite number: refused, the row shown as it was
    BlankCell,     // a pasted cell that must hold a coordinate or a chainage is blank: refused
    Empty,         // "データが入力されていません"
    OnePoint,      // "１点しか入力されていません"
    NoRow,         // "挿入行を指定してください"
    Done,          // the table changed: the list is rebuilt
};
// The message text of a result (empty for results without one).
const char* StationEditMessage(StationEdit result);
// result, once the alignment is marked modified: what an edit that changed the
// IPs, the stations or the plus stations returns.
StationEdit AlignmentChanged(StationEdit result);

// Text of cell col of station n (1-based) in the list's formats; empty past the count.
std::string StationCellText(int32_t n, int col);

// A text committed in cell (row, col): the row of an existing station stores
// the name (col 1, cut to 14 bytes on a character boundary) or the value; the
// first empty row appends a station when a chainage is typed (col 2), named
// after nameCell (the text in col 1 of that row); any other cell is emptied.
StationEdit EditStationCell(int row, int col, std::string_view text, std::string_view nameCell);

// The text "表コピー" puts on the clipboard; empty when there is nothing to copy.
// marks: one byte per station (0-based), any non-zero marks rows to copy.
std::string CopyStationsText(const std::vector<uint8_t>& marks, const stCellSelection& selection);

// A pasted blank cell where a number must stand (it would be 0): the paste is
// refused, and line i (0-based) and the column's title given back.
StationEdit RefuseBlankCell(size_t i, const char* header, int* badLine, std::string* badColumn);
// The first of the required columns that a pasted line of fieldCount fields,
// field f filling column columns[f], does not reach (it would stay 0); 0 when
// the line holds them all.
int MissingPastedColumn(size_t fieldCount, const std::vector<int>& columns, std::initializer_list<int> required);

// "貼り付け": every line appends a station (name, chainage, centre X/Y, left X/Y,
// right X/Y, tab-separated; kind 2). The list's own copied text (its header line
// first) pastes back the stations it holds, by its column headers. A cell that
// is neither blank (0) nor one whole finite number refuses the whole paste
// (*badLine its 1-based line). A blank cell of the chainage or a coordinate
// refuses it too (BlankCell; *badColumn, when given, the column's title), and
// so does a line that ends before them: a station is not put at 0. A wholly
// blank line is passed over.
StationEdit PasteStations(std::string_view text, int* added, int* badLine, std::string* badColumn = nullptr);

// "挿入": the station of the selected row is doubled (the copy takes the next place).
StationEdit InsertStationCopy(const stCellSelection& selection);
// "削除": the marked stations go; the others close up in order.
StationEdit DeleteMarkedStations(const std::vector<uint8_t>& marks);
// "左右反転": left and right stake coordinates exchanged (heights stay).
void SwapStationSides();

// The station chooser: (number - 1) of the first station whose left (or right)
// stake lies within 0.001 of its centre in X and Y; 0 when there is none.
int32_t FirstStationWithStakeOnCentre(bool left);
// Every left (or right) stake back on its centre.
void ClearStationStakes(bool left);
// "全ての測点削除": stakes back on their centres and no stations; the IPs stay.
void ClearAllRouteStations();

// Room for at least need stations: grows g_RsnStations to need + 50 records
// (or half as much again when that is more). False when the memory is not there.
bool ReserveRouteStations(int64_t need);
