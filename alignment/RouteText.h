#pragma once
// The texts of the alignment data set, made and read in memory: the alignment
// file ".ALG", the station file ".RSN", the curve-element file ".YSO" and the
// route file ".RUT". Nothing here touches a global, a file or a window: the
// file routines of RouteFiles.h do, and the tests and fuzz targets call these.
//
// The texts are CP932 with CR LF line ends. Fixed-column fields are counted in
// bytes, 1-based; a field is read only when the whole of its columns is one
// finite number (blanks around it), else the text is refused with the line and
// the reason. A line longer than the format's reader ever took is refused too.
// A text that would put a value outside its columns, or a value that is no
// finite number, is not made: the writer names the record and field.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DocFileFormats.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct stOdnStation;

// ---- Making a text ----------------------------------------------------------------

// Why a text could not be made.
enum eTextFault : int32_t {
    TEXT_SOUND = 0,
    TEXT_TOO_WIDE,       // a value needs more characters than its columns
    TEXT_NOT_FINITE,     // not a number, or infinite
};

class CRouteText {
public:
    // The record the following fields belong to (1-based) and its name ("IP3").
    void Record(int64_t record, std::string name);
    void Raw(std::string_view s) { text += s; }
    void Eol() { text += "\r\n"; }
    // printf "%<width>.<decimals>f"; strict: the text must fit the width. A value
    // that rounds to zero is written without a sign ("0.000", never "-0.000").
    void Fixed(double v, int width, int decimals, const char* field, bool strict = true);
    // A left point's offset as -|offset| in "%<width>.<decimals>f" (no width: any
    // length): the minus stays when it rounds to zero, as the section readers
    // and other programs tell a left point by its sign.
    void LeftOffset(double offset, int width, int decimals, const char* field);
    // "%.<decimals>f" of a finite value.
    void Free(double v, int decimals, const char* field) { Fixed(v, 0, decimals, field, false); }
    // "%<width>d" (left-aligned with a negative width); it must fit.
    void Int(int64_t v, int width, const char* field, bool strict = true);
    // "%-<width>.<width>s" on a character boundary: the name cut to at most width
    // bytes without splitting a double-byte character, padded with blanks.
    void Name(const char* name, int width);
    // "%.<bytes>s" on a character boundary, not padded.
    void Cut(const char* name, int bytes);

    bool Ok() const { return fault == TEXT_SOUND; }

    std::string text;
    int32_t fault = TEXT_SOUND;
    int64_t faultRecord = 0;
    std::string faultName;        // the record's name when the fault arose
    const char* faultField = "";

private:
    void Fail(int32_t why, const char* field);
    void PutNumber(double v, int width, int decimals, const char* field, bool strict, bool keepZeroSign);
    int64_t m_record = 0;
    std::string m_name;
};

// The message of a text that could not be made: path, the record (its number
// and name, or the heading line) and the field that did not fit or is no number.
std::string TextFaultMessage(const char* path, const CRouteText& t);

// ---- Reading a text -------------------------------------------------------------------

// The lines of a text: LF, CR LF or a lone CR ends a line (as the point-file
// readers take them), a Ctrl-Z that is the last byte is the end. The views point
// into the text, which must outlive them.
std::vector<std::string_view> SplitTextLines(std::string_view text);
// The line starting at *at (without its end) and *at moved past its end; false
// at the end of the text.
bool NextTextLine(std::string_view text, size_t* at, std::string_view* line);
// A reader's refusal: *why (when not null) gets the damage, the 1-based line
// (0: none in particular) and the reader's own words (a static text); false.
bool RefuseText(stFileCheck* why, int32_t damage, int64_t line, const char* detail = nullptr);
// True when the text holds a NUL byte (it is then no text of ours).
bool HasNulByte(std::string_view text);
// The lines of a text as SplitTextLines gives them, refused (false, *why set)
// when there is none (an empty text) or when a line holds more than maxBytes
// bytes (its end not counted): the format's reader never took such a line whole.
bool SplitFormatLines(std::string_view text, size_t maxBytes, std::vector<std::string_view>* lines,
                      stFileCheck* why);
// A reader's refusal of a field of its 1-based line that gave no number.
bool RefuseNumber(stFileCheck* why, int64_t line, eNumberFault fault);
// The first field of a text that gave no number, with its 1-based line.
struct stNumberFaultAt {
    eNumberFault fault = NUMBER_OK;
    int64_t line = 0;
    void Note(eNumberFault f, int64_t at)
    {
        if (f != NUMBER_OK && fault == NUMBER_OK) fault = f, line = at;
    }
    // True when no fault was noted; else the refusal of the first one.
    bool Sound(stFileCheck* why) const { return fault == NUMBER_OK || RefuseNumber(why, line, fault); }
};
// What stands in the column after a number field of a fixed-column line.
enum eColumnAfter : uint8_t {
    FIELD_AFTER,      // the next field (whose number may fill it from its first column)
    NO_FIELD_AFTER,   // a gap or the line's end
};
// Columns first..last (1-based, inclusive) of a line as one number: the whole
// of the columns, blanks around it; a field past the line's end is empty. With
// NO_FIELD_AFTER a digit, sign or point in the column after last is a number
// that ran on past the field (or moved the fields by a column): no number, as
// the field holds only a part of it.
eNumberFault ReadColumnNumber(std::string_view line, int first, int last, double* value,
                              eColumnAfter after = FIELD_AFTER);
// The same as one integer of the int32 range.
eNumberFault ReadColumnInteger(std::string_view line, int first, int last, int32_t* value,
                               eColumnAfter after = FIELD_AFTER);
// The whole line as one number.
eNumberFault ReadLineNumber(std::string_view line, double* value);
// Bytes first..last of a line (last 0: to the line's end), cut on a character
// boundary to at most maxBytes.
std::string ColumnText(std::string_view line, int first, int last, int maxBytes);
// A name as one field of a comma-separated line: each single-byte comma becomes
// the full-width "，" (a reader would take it for the end of the field).
std::string CommaFreeName(std::string_view name);
// True when fields past the last one a record's layout has (index last) hold
// nothing but blanks: a field with a decimal comma ("12,5") or a name with a
// comma leaves one more.
bool NoFieldsPast(const std::vector<std::string_view>& fields, size_t last);
// Copies text into a zero-terminated field of fieldBytes, cut on a character boundary.
void CopyName(char* field, int fieldBytes, std::string_view text);

// ---- Alignment file ".ALG" ---------------------------------------------------------------
//
// The settings line "%10.3lf" x 5, "%4d%2d%2d"; one IP line per entry: name
// "%-5.5s", number "%3d" (three blanks for BP and EP), X and Y "%15.5lf", R, A1,
// A2, R2 "%10.3lf"; "++++++++%15.5lf" with the stationing after EP,
// "--------%15.5lf" with the stationing before BP; one "%15.5lf" line per plus
// station.

constexpr char ALG_SEPARATOR[] = "++++++++";
constexpr int ALG_NAME_BYTES = 5;
// The longest line the format's reader takes whole (a buffer of 255 bytes held
// it with its line feed and terminator).
constexpr size_t ALG_LINE_MAX_BYTES = 253;

struct stAlgSettings {
    double pitch[2] = {};
    double width[2] = {};
    double startChainage = 0.0;
    int32_t startNumber = 0;
    int32_t calcMode = 0;
    int32_t mainNaming = 0;
    double extension[2] = {};     // [0] before BP, [1] after EP
    bool operator==(const stAlgSettings&) const = default;
};

struct stAlgFile {
    stAlgSettings settings;
    std::vector<stIpPoint> ips;   // input fields only, in file order
    bool ipsCut = false;          // more IP lines than the limit; the rest were passed over
    bool hasSeparator = false;    // the "++++++++" line was found
    std::vector<double> plus;
    bool plusCut = false;         // more plus stations than the limit
};

void FormatAlgText(const stAlgSettings& settings, const stIpPoint* ips, int32_t ipCount, const double* plus,
                   int32_t plusCount, CRouteText* out);
// ipLimit and plusLimit: the IP lines and plus stations kept (lines past a
// limit are not read). Every field of the
// settings line, of an IP line (blank number columns read as 0: BP and EP have
// none), of the two stationing lines and of a plus-station line (blank lines
// among them hold none) must be one number. Refused, the line named: an empty
// text, one with NUL bytes, a line too long, a field that is no number, and a
// text that ends before its "++++++++" line or the line after it (cut short).
bool ParseAlgText(std::string_view text, int32_t ipLimit, stAlgFile* out, stFileCheck* why,
                  int32_t plusLimit = PLUS_STATION_LIMIT);

// ---- Station file ".RSN" --------------------------------------------------------------------
//
// Five lines per station: "%15.5lf%5d%5d       %s" (chainage, kind, number,
// name from column 33), the centre, the left and the right stake as
// "%15.5lf%15.5lf" Y first, then "E". "**" at the start of a line ends the file.

constexpr int RSN_FILE_NAME_BYTES = 14;
constexpr size_t RSN_LINE_MAX_BYTES = 253;   // as ALG_LINE_MAX_BYTES

void FormatRsnText(const stRsnStation* stations, int32_t count, CRouteText* out);
// Every number field must hold one number. A station block cut short, a text
// without its "**" line, and a line too long are refused.
bool ParseRsnText(std::string_view text, std::vector<stRsnStation>* out, stFileCheck* why);

// ---- Curve-element file ".YSO" ------------------------------------------------------------------

constexpr size_t YSO_LINE_MAX_BYTES = 254;   // the longest line its reader takes whole

void FormatYsoText(const stIpPoint* ips, int32_t count, CRouteText* out);
// Writes the curve values into ips[1..count] (a scratch copy of the table):
// blocks beyond count are not read. Every value line and the three fields of
// every main-point line of a block read must hold one number (the name lines
// and the lines the reader skips are not read); a block cut short, a field that
// is no number and a line too long refuse the text.
bool ParseYsoText(std::string_view text, stIpPoint* ips, int32_t count, stFileCheck* why);

// ---- Route file ".RUT" ------------------------------------------------------------------------

// Five lines of 30 asterisks, then "%-12.12s%12.3f%15.4f%15.4f%10.3f" per section;
// a section whose centre has no ground (OdnCentreHasGround) has ten blanks for
// its height.
void FormatRutText(const std::vector<const stOdnStation*>& sections, CRouteText* out);
