#pragma once
// Lines of point text as the readers see them: the fields of a line (commas,
// tabs, or runs of blanks and tabs, with quoted fields), how a file's tabs
// separate its fields, and the line layouts of the delimited, custom-column,
// SIMA and fixed-column readers turned into a parsed point or the reason the
// line is no point. Every number is read whole by ReadNumberField. Nothing
// here touches a global or a window: the readers, the tests and the fuzz
// targets call these directly.

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- Fields ---------------------------------------------------------------------------

// A piece of a line, [begin, end).
struct stTextSpan {
    const char* begin;
    const char* end;
};

// Why a line of a point text gave no point.
enum eLineFault : uint8_t {
    LINE_FAULT_NONE = 0,
    LINE_FAULT_HEADING,     // the first line holds text where numbers belong: a heading
    LINE_FAULT_NUMBER,      // a field that must be a number is not one whole number
    LINE_FAULT_FIELDS,      // too few fields, or X, Y (or a colour field) empty
    LINE_FAULT_QUOTE,       // a quoted field is not closed, or text follows its closing quote
    LINE_FAULT_EMPTY_RUN,   // three commas in a row (a SIMA line)
    LINE_FAULT_NO_Z,        // Z missing or 0 while such points are not read
    LINE_FAULT_LONG,        // longer than a reader takes
    LINE_FAULT_RANGE,       // a number that is not finite ("nan", "inf", "1e400") or beyond its field
    LINE_FAULT_LAYOUT,      // tabs ran together in a line with fewer fields than the file's lines:
                            // a field may have been empty, the values after it would shift
    LINE_FAULT_CUT,         // the last line, without its line end, has fewer fields than every other line
    LINE_FAULT_COUNT
};

// The fields of [line, end) split at sep, at most max stored, returned in out:
// - sep ',': every comma separates, so empty fields count;
// - sep '\t': every tab separates, so empty fields count; blanks belong to
//   the fields;
// - sep ' ': runs of blanks and tabs separate; blanks and tabs at the ends of
//   the line add no field.
// A field whose first character after blanks is '"' is quoted: it runs to the
// next '"' that is not doubled, separators inside it belong to it, and its
// span leaves the quotes out (a doubled quote inside stays doubled). Only blanks
// may follow the closing quote. No byte of a double-byte character is ever
// taken for a separator or a quote (their second bytes are 0x40 and above, the
// separators and the quote below). Returns the
// number of fields stored, or -1 with *fault set for a quote that is not closed
// or is followed by other text.
int SplitPointFields(const char* line, const char* end, char sep, stTextSpan* out, int max, eLineFault* fault);
// Whether [line, end) holds a comma outside quotes: a comma line.
bool HasUnquotedComma(const char* line, const char* end);

struct stFieldSpan {
    int32_t start;
    int32_t length;
};
constexpr int SPLIT_FIELDS_MAX = 30;
// SplitPointFields over [line, line + length) as starts and lengths; an empty
// field keeps the start of the field before it. At most 30 fields; a line whose
// quotes do not close gives no field (and *fault, when given, says so). A NUL
// byte inside the line belongs to its field.
int SplitFields(const char* line, size_t length, std::vector<stFieldSpan>& fields, char sep,
                eLineFault* fault = nullptr);
// The same over a NUL-terminated line.
int SplitFields(const char* line, std::vector<stFieldSpan>& fields, char sep, eLineFault* fault = nullptr);

// ---- How a file's tabs separate -----------------------------------------------------------
//
// A spreadsheet writes one tab between two cells, so an empty cell is two tabs
// in a row; columns aligned by hand put any number of tabs (and blanks)
// between two values. Which one a file is, is decided over the whole file:
// when every tab line (a line holding a tab and no comma outside quotes) has
// the same number of tab-separated fields, each tab separates exactly one
// field. Otherwise runs of blanks and tabs are one separator, and a tab line
// that then has fewer fields than the longest tab line of the file while tabs
// ran together in it is refused (LINE_FAULT_LAYOUT): one of its fields may
// have been empty. Comma lines always keep their empty fields; lines of
// blanks alone always count runs as one.

struct stTabLayout {
    bool exact = false;    // each tab separates exactly one field
    int runsFields = 0;    // otherwise: the most fields a tab line has with runs as one separator
};

// Gathers the tab lines of a file's data lines (no blank, comment or heading
// line) and decides its stTabLayout. A last line without its line end that
// has fewer tab-separated fields than the others takes no part: the file cut
// it off (the reader refuses it as LINE_FAULT_CUT).
class CTabLayoutScan {
public:
    // One data line of the file; ended: it had its line end.
    void Add(const char* line, size_t length, bool ended);
    stTabLayout Layout() const;

private:
    void Take(int tabFields, int runsFields);
    int m_tabFields = -1;        // tab-separated fields of the tab lines; -2 once two differ
    int m_runsFields = 0;
    int m_openTabFields = -1;    // of a tab line without its line end, not taken yet
    int m_openRunsFields = 0;
};

// A point name from text: blanks, double quotes and control characters (tab,
// CR, LF and the others) removed, at most 11
// bytes taken, then cut to 8 bytes without splitting a double-byte character.
// out holds 12 bytes and is zero-filled behind the name.
void CutImportName(const char* text, size_t length, char* out);

// ---- Line layouts ---------------------------------------------------------------------

// Column ids of the custom layouts.
constexpr int32_t COLUMN_SKIP = 0;
constexpr int32_t COLUMN_X = 1, COLUMN_Y = 2, COLUMN_Z = 3;
constexpr int32_t COLUMN_R = 4, COLUMN_G = 5, COLUMN_B = 6;
constexpr int32_t COLUMN_I = 7, COLUMN_NAME = 8;

struct stParsedPoint {
    double x = 0, y = 0, z = 0;
    bool hasZ = false;            // a Z field was there (an empty one is no Z)
    bool hasColour = false;       // the seven-field colour layout, or colour columns
    bool hasIntensity = false;
    int32_t red = 0, green = 0, blue = 0;
    int32_t intensity = 0;
    float intensityF = 0;
    double intensityRead = 0;     // as the file holds it: the limit is taken on this
    const char* name = nullptr;   // inside the line; not cleaned yet
    size_t nameLength = 0;
    int16_t flag1 = 0;            // file flags of a ".RND" line
    uint8_t flag2 = 0;
    int16_t flag3 = -1;           // -1: the plot mode of the options
    int32_t fields = 0;           // fields of the line (bytes for the column layouts), to tell a cut last line
    eLineFault fault = LINE_FAULT_NONE;   // why a LINE_BAD line is none
};

enum eLineParse { LINE_POINT, LINE_IGNORED, LINE_BAD };

// One line of the delimited reader (the line without its end; it may be
// changed in place). Comma lines: X, Y [, Z [, name]] or X, Y, Z, I, R, G, B by
// position, empty fields at the end left out; tab lines the same, their tabs
// separating as the file's tabs says; lines of blanks with runs of blanks as
// separators. Every number is one whole field; an empty Z is no Z, whatever
// follows it.
eLineParse ParseDelimitedLine(char* line, size_t length, bool swapXY, stParsedPoint* p,
                              const stTabLayout& tabs = {});
// One line of the layout reader: the n-th field is what the n-th id says.
// X, Y and Z must all be there.
eLineParse ParseSeparatedLine(char* line, size_t length, const std::vector<int32_t>& fieldIds,
                              std::vector<stFieldSpan>& spans, stParsedPoint* p, const stTabLayout& tabs = {});
// One line of ImportTextPoints for a kind other than 0.
eLineParse ParseTextLine(int32_t kind, char* line, size_t length, stParsedPoint* p, const stTabLayout& tabs = {});
