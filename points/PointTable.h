#pragma once
// The point table as text, exchanged with other programs: every point on one
// line (number, X, Y, Z, name; tab-separated) behind a heading line (what the
// point list's "表コピー" puts on the clipboard, PointTableClipboard.h); and
// the points of pasted text ("貼り付け"), either such a table or X-first
// lines. The text is CP932.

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
// returns its bytes. The same bytes as the C library's printf, faster. The Z
// field is empty for a point without a height (RndPointWithoutHeight).
int FormatPointTableLine(int32_t number, const stRndPoint& p, char* out);

// The points of pasted text, each a cleared record with X, Y, Z, the name and
// the two flags set, in the order of the lines.
//  - Lines end at LF; text after the last LF is the last line. A CR before
//    the LF is dropped (and only that), so LF-only text loses no character.
//  - Fields are split at tabs, each tab one field. A first line whose first
//    field is text that does not begin like a number (a digit, a sign or a
//    point, in half or full width) is a heading and skipped; empty and blank
//    lines are skipped. A byte-order mark before the first line is passed over.
//  - When the first line read is the program's own heading the text is the
//    program's table: number, X, Y, Z, name (the number a whole number or
//    empty, no text past the name). Otherwise lines are X, Y, Z, name, first
//    flag, third flag.
//  - Every number is read whole (ReadNumberField; the flags as 16-bit
//    integers). X and Y must be there; an empty or missing Z is no height (Z 0
//    with the first flag 1, out of the TIN), an empty or missing flag 0, a
//    missing name empty. The name is trimmed of blanks and cut to 8 bytes on a
//    character boundary.
//  - A line whose numbers are not all numbers of their kind gives no point at
//    all: the result is empty and *fault (when given) names the 1-based line
//    and the reason.
struct stFileCheck;
std::vector<stRndPoint> ParsePointTableText(const char* text, size_t length, stFileCheck* fault = nullptr);
