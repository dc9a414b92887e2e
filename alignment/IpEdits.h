#pragma once
// Edits of the IP table by the IP list and the IP entry dialog, and of the
// main-point table by the main-point list, with the IP calculation that
// rebuilds the IPs from the main points and the naming of stations after them.

#include "alignment/StationEdits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int IP_NAME_KEEP = 5;            // bytes of an IP name the windows keep
constexpr int MAIN_POINT_NAME_KEEP = 14;
constexpr char IP_LIMIT_MESSAGE[] = "ＩＰ点数が制限に達しました";
constexpr char MAIN_POINT_LIMIT_MESSAGE[] = "点数が制限に達しました";

// An IP name as the windows keep it: at most 5 bytes, cut on a character boundary.
void SetIpName(char* name, std::string_view text);
// A main-point name as the list keeps it: at most 14 bytes, cut likewise.
void SetMainPointName(char* name, std::string_view text);

// ---- IP list ----------------------------------------------------------------

// Cell text of IP i (1-based), columns No, name, number, X, Y, radius, A1, A2.
std::string IpCellText(int32_t i, int col);
// A committed cell text; the number column of the first empty row appends an IP
// named after nameCell. Limit: StationEdit::NoMemory stands for the full table.
StationEdit EditIpCell(int row, int col, std::string_view text, std::string_view nameCell);
// "表コピー": the selection's columns (one cell or none: all), of the selected
// rows when any row is (rowSelected 0-based), else of the selection's rows.
std::string CopyIpsText(const std::vector<uint8_t>& rowSelected, const stCellSelection& selection);
// "挿入": IP c = first selected row + 1 doubled. NoMemory: the table is full.
StationEdit InsertIpCopy(const stCellSelection& selection);
// "削除": the IPs of the selection's rows (first .. last, those that exist).
StationEdit DeleteIpRows(const stCellSelection& selection);
// "貼り付け": every line appends an IP (name, number, X, Y, R, A1, A2); the list's
// own copied table pastes back as it was. *dropped: lines that found the table
// full (500). A cell that is neither blank (0) nor one whole finite number
// (the number column: one integer) refuses the paste; so does a blank X or Y
// cell or a line that ends before them (BlankCell; *badColumn, when given,
// the column's title): an IP is not put at 0. A wholly blank line is passed over.
StationEdit PasteIps(std::string_view text, int* added, int* dropped, int* badLine, std::string* badColumn = nullptr);
// "番号再登録": IP i gets start + i - 1.
void RenumberIps(int32_t start);

// ---- Main-point list --------------------------------------------------------

std::string MainPointCellText(int32_t i, int col);
StationEdit EditMainPointCell(int row, int col, std::string_view text, std::string_view nameCell);
std::string CopyMainPointsText(const std::vector<uint8_t>& rowSelected, const stCellSelection& selection);
StationEdit InsertMainPointCopy(const stCellSelection& selection);
StationEdit DeleteMainPointRows(const std::vector<uint8_t>& rowSelected);
// "貼り付け": every line appends a main point (name, X, Y, start radius,
// parameter, end radius), lines and cells as PasteIps reads them (a blank or
// missing X or Y refuses the paste).
StationEdit PasteMainPoints(std::string_view text, int* added, int* dropped, int* badLine,
                            std::string* badColumn = nullptr);

// "ＩＰ点計算": the IP table rebuilt from the main points (at least two). False
// when the table filled up before the last main point (the IPs made are kept),
// or, with the table untouched and the main point's number in wideArc, when
// an arc turns through more than 180 degrees (a straight meeting it, or a
// clothoid between it and a straight, shows it), which no IP can hold.
bool CalcIpsFromMainPoints(int32_t* wideArc = nullptr);
// "路線点名登録": every station within 0.002 of a main point takes its name.
void NameStationsFromMainPoints();
