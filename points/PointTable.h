#pragma once
// The point table as text, exchanged with other programs: every point on one
// line (number, X, Y, Z, name; tab-separated) behind a heading line, put on
// the clipboard or, when the clipboard cannot take it, written to a text file
// (the point list's "表コピー"); and points added from clipboard text
// ("貼り付け"), either such a table or X-first lines. Clipboard text is CP932.

#include "platform/afx/Afx.h"

#include <cstdint>
#include <string>
#include <vector>

struct stRndPoint;

constexpr int POINT_TABLE_LINE_EXTRA = 59;        // reserve per line beyond the number's digits
constexpr int POINT_TABLE_NUMBER_MIN_DIGITS = 4;
constexpr int POINT_TABLE_LINE_MAX = 1536;        // room for any one formatted line
constexpr int POINT_TABLE_NAME_BYTES = 8;         // names taken from pasted text

// The heading: the five column titles (point number, X, Y, elevation, name),
// each ended by a tab, then LF.
std::string PointTableHeading();
// Bytes reserved per line for count points: the digits of "%04d" of count
// (at least 4) plus 59.
int PointTableLineReserve(int32_t count);
// One line "%4d\t%12.3f\t%12.3f\t%12.3f\t%s\n" of point number with p's
// values and name into out (POINT_TABLE_LINE_MAX bytes, not terminated);
// returns its bytes. The same bytes as the C library's printf, faster.
int FormatPointTableLine(int32_t number, const stRndPoint& p, char* out);

// The points of pasted text, each a cleared record with X, Y, Z, the name and
// the two flags set, in the order of the lines.
//  - Lines end at LF; text after the last LF adds nothing. A CR before the LF
//    is dropped (and only that), so LF-only text loses no character.
//  - Fields are split at tabs. A line whose first field (blanks trimmed) is
//    not a number is a heading and skipped, as is an empty or blank line.
//  - When the first line read is the program's own heading the text is the
//    program's table: number, X, Y, Z, name. Otherwise lines are X, Y, Z,
//    name, first flag, third flag; missing fields are 0 or empty.
//  - Numbers are read as the C library reads a leading number (else 0); the
//    name is trimmed of blanks and cut to 8 bytes on a character boundary.
std::vector<stRndPoint> ParsePointTableText(const char* text, size_t length);

// Builds the table (size bytes at most, lineReserve bytes estimated per line)
// in moveable global memory under a status-bar progress bar and puts it on
// the clipboard as CF_TEXT; reports "クリップボードにコピーしました" owned by
// owner. False when points are missing, the memory cannot be had, a line would
// not fit the block or the clipboard refuses it (nothing then changed).
bool CopyTableToClipboard(int64_t size, int lineReserve, HWND owner);

// The list's "表コピー": the table to the clipboard when it fits 80 % of the
// free memory and 2 GB, else (after a question) to a text file. Nothing
// without points.
void CopyPointTable(HWND owner);

// The list's "貼り付け": the points of the clipboard text appended behind the
// last point (the array grows once), g_RndValid and g_DataModified set, the
// extents widened. Returns the number added; -1 when the clipboard had no text
// or could not be opened, or the array could not grow (each with its message;
// then nothing is added).
int32_t PastePointTable(HWND owner);
// The second half of the paste: points appended (growing once), or -1 with
// the memory message and nothing added.
int32_t AppendPastedPoints(const std::vector<stRndPoint>& points);

// True while a table copy runs (its progress lets messages through): the list
// refuses other changes of the points meanwhile.
bool PointTableBusy();
