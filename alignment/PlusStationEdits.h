#pragma once
// Edits of the plus stations g_PlusStations by the plus-station list and the
// reverse width stake: typed cells, copy, paste, insert, delete, the transfer of
// one chainage, and the sort that orders them and drops exact duplicates.

#include "alignment/StationEdits.h"

#include <string>
#include <string_view>
#include <vector>

// Sorts g_PlusStations[1..count] ascending and keeps one of equal values.
// 1 when there were fewer than two entries (nothing done), else 0.
int SortPlusStations();

// The value a typed cell text stands for: the number shown with three decimals
// ("12.34567" stores 12.346). False for a value that is no finite number.
bool PlusCellValue(std::string_view text, double* value);

// A text committed in row (0-based): an existing entry takes the value, the
// first empty row appends it (nothing at the limit), other rows are emptied.
StationEdit EditPlusCell(int row, std::string_view text);

// Results of insert, paste and transfer beyond StationEdit's.
constexpr const char PLUS_LIMIT_MESSAGE[] = "測点数が制限に達しました。";

// "挿入": the entry of the selected row doubled. *limit true when the list is full.
StationEdit InsertPlusCopy(const stCellSelection& selection, bool* limit);
// "削除": the entries of the selected rows (0-based flags) go.
StationEdit DeletePlusRows(const std::vector<uint8_t>& selectedRows);
// "表コピー": header "追加距離" and one "%14.5f" line per entry; empty without entries.
std::string CopyPlusStationsText();
// "貼り付け": the first field of every line appended; the list's own copied text
// pastes back as it was (its header line skipped). *dropped counts lines that
// found the list full; a field that is not one whole finite number refuses the
// paste (NotFinite; blank before other cells: BlankCell), a wholly blank line
// is passed over.
StationEdit PastePlusStations(std::string_view text, int* added, int* dropped, int* badLine);
// A chainage handed over by the reverse width stake: nothing when an entry lies
// within 0.001 of it; false (nothing added) when the list is full.
bool TransferPlusStation(double chainage, bool* added);
