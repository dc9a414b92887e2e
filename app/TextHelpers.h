#pragma once
// Shift-JIS-safe truncation and tokenising, thousands separators, the decimals of
// a number text, and the fixed-decimal formatter of the point files and labels.
// Lead bytes are 0x81-0x9F and 0xE0-0xFC, trail bytes 0x40-0xFC without 0x7F.

#include "platform/base/CString.h"

#include <string>
#include <string_view>

// Cuts text to at most n bytes (n >= 1) on a character boundary: a double-byte
// character that the cut would split goes, and the text never ends in a lone lead
// byte. Shorter text is left as it is.
void TruncateSjisString(char* text, int n);
// The same on a CString; n <= 0 leaves it unchanged.
void TruncateSjisCString(CString& text, int n);
// text up to its first NUL, cut as TruncateSjisString cuts it.
std::string SjisCut(std::string_view text, int n);
// A point name as typed into a field: control characters (a pasted tab or line
// end, at which the point writers would cut the name) dropped, then cut as
// SjisCut cuts it.
std::string TypedPointName(std::string_view text, int n);
// A name made by the program cut to at most n bytes (n >= 1) so that names
// that differ only in their trailing number stay apart: the run of ASCII digits
// at its end is kept (its last n digits when it is longer) and the text before
// it is cut as SjisCut cuts it. A name of n bytes or fewer is returned whole.
std::string ShortNameKeepingNumber(std::string_view name, int n);
// Removes the double-byte characters of text in place, keeping the single-byte
// ones in order; a lead byte without a trail byte after it goes alone.
void DropDoubleByteChars(char* text);

// A strtok that knows double-byte characters: the first character of delimiters
// separates tokens, a trail byte equal to it never does, and two delimiters in a
// row give an empty token. Pass the text first, then null for the next tokens;
// null once the text is used up. One text at a time: the position is kept here.
char* NextMbcsToken(char* text, const char* delimiters);

// Inserts "," every three digits into the first run of digits, in place:
// "-1234567.891" becomes "-1,234,567.891". A result longer than
// THOUSANDS_MAX_BYTES - 1 bytes is not made; the text is then left as it is.
constexpr int THOUSANDS_MAX_BYTES = 256;
void InsertThousandsSeparators(char* text);
// The same on a CString, without the length limit.
void FormatWithSeparators(CString& text);

// Whether a field begins like a number after blanks and tabs: a digit, a sign
// or a point, in half or full width (CP932). Pasted tables tell a heading from a
// bad number by it.
bool BeginsLikeNumber(const char* begin, const char* end);

// Significant decimals of a number text: "1.500" gives 1, "2.000" 0, "0.125" 3.
int CountDecimals(const char* text);

// Writes x with d decimals (0..6), rounded half away from zero, into out and
// returns the characters written (sign, digits and point; the text is
// zero-terminated). A value that rounds to zero has no sign; non-finite values
// are written as zero; at most FORMAT_DECIMAL_MAX_DIGITS digits, each 0-9.
constexpr int FORMAT_DECIMAL_MAX_DIGITS = 24;
constexpr int FORMAT_DECIMAL_MAX_BYTES = FORMAT_DECIMAL_MAX_DIGITS + 3;   // sign, point, zero
int FormatDecimalFast(char* out, int d, double x);

// The double that printing x with "%.*f" (d decimals) and reading the text back
// gives: x rounded to d decimals, an exact tie to the even last digit, the sign
// kept (also on a zero result). Decimals outside 0..6, magnitudes of 2^52 / 10^d
// and more and non-finite values go through the text itself.
double RoundAsPrinted(double x, int d);

// x, or +0 when x printed with d decimals reads as zero, so that a printf of it
// never shows "-0.000" for a value a hair below zero.
double NoNegativeZero(double x, int d);

// x as a file stores it: with d decimals ("%.*f") when that text reads back as x,
// else with the fewest decimals that do, so that a value the user dragged or
// computed (a frame 9.9996 long, a level of 100.0625) is not written as another
// one that gives a different result when read back. Non-finite values are
// written as "%.*f" writes them.
std::string ExactDecimalText(double x, int d);
// x with d decimals, or the fewest more up to upTo (at most 17) that hold it,
// as the point file writes a number for a reader that takes any decimals: a
// level of 100.0625 is not written 100.063, nor one a hair below zero "-0.000".
std::string DecimalsThatHold(double x, int d, int upTo);
// A level as the lists and messages name it: DecimalsThatHold with three
// decimals, up to six.
std::string LevelText(double level);
// "X,Y,Z" of a coordinate text line (no line end): each as ExactDecimalText
// writes it with d decimals, a zero without its sign, so that the point a line
// names is told from one a hair away when the line is read back.
std::string ExactCoordinateLine(double x, double y, double z, int d);
// The same in a fixed column of width characters, right-aligned, for files read
// by columns: the decimals beyond d go only as far as leave a blank before the
// number (the most that do when more would be needed), and a number that
// is wider than the column with d decimals is written as "%*.*f" writes it.
std::string ExactDecimalColumn(double x, int d, int width);

// x as "%*.*f" writes it, right-aligned in width columns with d decimals and a
// zero without its sign (NoNegativeZero), in *text. False when x is no number or
// its text takes more than most columns (width when most is 0): nothing
// separates fixed columns, so a wider number would run into the next one.
bool FixedColumn(double x, int width, int d, std::string* text, int most = 0);
// The text of FixedColumn appended to out whether it fits or not; whether it
// fits (a caller that needs it to throws the line away when it does not).
bool AppendFixedColumn(std::string& out, double x, int width, int d);
// The same with the text of ExactDecimalColumn, for files read back exactly.
bool ExactFixedColumn(double x, int width, int d, std::string* text);

// A gradient in per cent, rise over horizontal run, as the read-outs show it:
// "%.3f", or "---" when the run is under GRADE_MIN_RUN and the line has no gradient.
constexpr double GRADE_MIN_RUN = 0.01;   // metres
CString GradeText(double rise, double run);
// The gradient itself, 100 rise / run; NaN, no gradient, when the run is under
// GRADE_MIN_RUN (the ends one place in plan, or all but).
double GradePercent(double rise, double run);
