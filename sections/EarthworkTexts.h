#pragma once
// The texts of the average-end-area earthwork: the result message, the list's
// cells and the table copied to the clipboard, from the earthwork stores and totals.

#include <string>
#include <vector>

constexpr int DORYO_LIST_COLUMNS = 10;   // cells of a list row

// The result message of the command (5639 with a surplus or none, 5640 with a
// deficit), and its first four lines that go to the clipboard.
std::string DoryoResultMessage();
std::string DoryoResultLines(const std::string& message);

// The list's cells: one row of ten texts per station 1..g_DoryoSectionCount
// (empty when a store lacks its record), the three total rows and an empty
// row. Empty when either store is missing.
std::vector<std::vector<std::string>> DoryoListRows();
// The tab-separated table of the copy (header, stations, three total lines).
std::string DoryoListTableText();
