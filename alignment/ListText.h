#pragma once
// Text rules the alignment tables share: numbers typed into cells or pasted,
// clipboard text split into lines and tab-separated fields, and the row counts
// of the list windows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A cell typed into a table or dialog, or pasted from another program (such as
// a spreadsheet): a blank cell is 0; anything else must be one whole finite
// number (an integer of the int32 range for the integer form). False, *value
// untouched, otherwise: the value is refused ("12abc" is no 12), never taken
// as a prefix.
bool ReadCellNumber(std::string_view text, double* value);
bool ReadCellInteger(std::string_view text, int32_t* value);

// Whether a cell holds nothing but blanks, tabs and line ends.
bool IsBlankCell(std::string_view text);

// Blanks, tabs and line ends removed at both ends.
std::string TrimCell(std::string_view text);

// Lines ended by a line feed; a carriage return before the line feed is not part
// of the line, and a last line without a line feed is a line too (a trailing
// line feed adds no empty line).
std::vector<std::string_view> SplitClipboardLines(std::string_view text);
// Fields separated by tabs; empty fields kept.
std::vector<std::string_view> SplitTabFields(std::string_view line);

// Rows of a list window at opening: never fewer than 40, always 4 to spare.
inline int ListRowsAtOpening(int count) { return count + 4 > 40 ? count + 4 : 40; }
// Rows after entry n (1-based) is written to a list of rows rows: three more
// when n reaches the last two rows.
inline int ListRowsForEntry(int n, int rows) { return n >= rows - 2 ? rows + 3 : rows; }

// The header line of a table the program copied itself: headers[0] names the
// No column, headers[1..columns-1] the others (compared without surrounding
// blanks). True when line is such a header; *map then gives, per field of
// the lines below, its column (-1: the No column or one not known).
bool MapCopiedHeader(std::string_view line, const char* const* headers, int columns, std::vector<int>* map);
