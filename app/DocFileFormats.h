#pragma once
// Layouts of the document files and the routines that turn their bytes into
// records and back: the random-point text (".RND"), the outline list (".BND"),
// the binary TIN (".TRI"), the viewer snapshot (".VEW"), the contour level index,
// the backup settings and the coordinate texts. Nothing here touches a global,
// a window or a message: the callers in DocumentFiles.h do, and the tests and
// fuzz targets call these directly.
//
// Every reader checks what it reads against the file's size and the counts it
// was given before it writes a destination record, so a damaged file is refused
// (a stFileCheck names what is wrong) and leaves the destination as it was.

#include "app/DataStore.h"
#include "platform/base/NumberField.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// ---- What a reader found wrong ------------------------------------------------

enum eFileDamage : int32_t {
    FILE_SOUND = 0,
    FILE_TRUNCATED,          // ends before what its counts promise
    FILE_BAD_COUNT,          // a count below zero or beyond what the format allows
    FILE_BAD_INDEX,          // a point index outside 1..n (or a missing-side mark where a point must be)
    FILE_BAD_VALUE,          // a coordinate or level that is not a finite number
    FILE_NOT_TEXT,           // a text file holding NUL bytes
    FILE_BAD_ENTRY,          // an outline list whose entries disagree with its count
    FILE_READ_ERROR,         // the system reported a read error
    FILE_LINE_TOO_LONG,      // a text line longer than DOC_LINE_MAX_BYTES
    FILE_NO_POINTS,          // a point file without a single point line
    FILE_BAD_SIZE,           // a binary file longer than its counts say
    FILE_HOLE,               // a region never written (a hole of a sparse file) from byte `record` (1-based) on
};

struct stFileCheck {
    int32_t damage = FILE_SOUND;
    int64_t record = 0;      // 1-based record, line or entry where it was found; 0 = the header
    // A text reader's own words for what is wrong (a static text); record is then
    // the 1-based line (0: none in particular).
    const char* detail = nullptr;
    bool Sound() const { return damage == FILE_SOUND; }
};

// Progress of a long read or write: done is the work so far in the reader's own
// unit (bytes of the file, records). A null step does nothing.
struct stFileProgress {
    void (*step)(void* context, uint64_t done) = nullptr;
    void* context = nullptr;
    void Step(uint64_t done) const
    {
        if (step) step(context, done);
    }
};

// ---- Number fields ----------------------------------------------------------------
//
// Every reader of numbers in a file goes through ReadNumberField, ReadIntegerField
// or ReadHexField (platform/base/NumberField.h): a field is a number only when the
// whole field is one number, finite and within the range the field holds.

// The damage a text reader reports for a field of its 1-based line that gave
// no number (the reason as the detail).
stFileCheck NumberDamage(int64_t line, eNumberFault fault);

// ReadNumberField with the default rule, true when it gave a number.
bool ParseNumberField(const char* text, const char* end, double* value);

// The comma-separated fields of a line [line, end) (its 1-based lineNumber for
// the refusal), each in its place and read whole as kinds says, one character a
// field: 'd' a finite number (ReadNumberField's default rule), 'i' a 32-bit
// integer (stored as an exact double). Refused (FILE_BAD_VALUE with the field's
// reason, or FILE_TRUNCATED "値が足りません。" when the line ends before a field,
// FILE_BAD_VALUE "値が多すぎます。" when a field follows the last) with values
// partly written.
stFileCheck ReadCommaFields(const char* line, const char* end, int64_t lineNumber, const char* kinds, double* values);

// A coordinate line: comma-separated X (northing), Y (easting) and an optional
// Z. X and Y must be numbers; an empty or missing Z is 0 (*hasZ false, when
// given); a fourth field may only be empty (NUMBER_NOT_NUMBER, field 4, when it
// holds anything). NUMBER_OK, or the fault of the first bad field with *field
// its 1-based number.
eNumberFault ReadCoordinateLine(const char* line, const char* end, double* x, double* y, double* z, int* field,
                                bool* hasZ = nullptr);

// ---- Lines of a text stream -------------------------------------------------------

// Bytes a text reader takes from its stream at once, records a binary reader
// takes at once, and the longest text line any reader accepts. The fuzz build
// makes them small, so that its short inputs cross every block boundary.
#ifdef TERRAVA_FUZZ_SMALL_BLOCKS
constexpr size_t DOC_TEXT_BLOCK_BYTES = 64;
constexpr size_t DOC_RECORD_BLOCK = 3;
constexpr size_t DOC_LINE_MAX_BYTES = 300;
#else
constexpr size_t DOC_TEXT_BLOCK_BYTES = 1 << 20;
constexpr size_t DOC_RECORD_BLOCK = 65536;
constexpr size_t DOC_LINE_MAX_BYTES = 65536;
#endif

// The reason a text reader gives for a file without a line (with FILE_TRUNCATED, line 0).
inline constexpr char EMPTY_FILE_TEXT[] = "ファイルが空です。";
// The reason a reader of a format with short lines gives for a line longer than
// any line of its format (with FILE_LINE_TOO_LONG and the line).
inline constexpr char LINE_TOO_LONG_TEXT[] = "行が長すぎます（この種類のファイルの行としてありえない長さです）。";
// A text that ends inside its last line right after a separator: the fields
// after it were cut off with the rest of the file.
inline constexpr char LINE_CUT_TEXT[] = "ファイルが行の途中（区切りの後）で終わっています。";
// The reason for a comma-separated line with more fields than its layout (with
// FILE_BAD_VALUE and the line): a decimal comma ("12,5") or a comma in a name.
inline constexpr char MANY_FIELDS_TEXT[] = "欄が多すぎます（「,」の入った数値や名前は読めません）。";

// Lines from a stream read in blocks (small at first, for small files); the line end
// (LF, CR LF or a lone CR) is not part of the line. Works on text and binary
// streams. A line longer than maxLine bytes ends the reading (TooLong), so a
// file without line ends never fills the memory.
class CLineReader {
public:
    explicit CLineReader(FILE* fp, size_t maxLine = DOC_LINE_MAX_BYTES);
    // The next line, or false at the end of the stream, a read error (Failed)
    // or a line that is too long (TooLong).
    bool Next(const char** line, size_t* length);
    bool Failed() const { return m_failed; }
    bool TooLong() const { return m_tooLong; }
    // What ended the reading early, at the line it was reading: FILE_LINE_TOO_LONG,
    // FILE_READ_ERROR, or sound.
    stFileCheck EndDamage() const;
    // 1-based number of the line Next gave last (of the line that was too long
    // after TooLong).
    int64_t LineNumber() const { return m_line; }
    // The line Next gave last had its line end (false only for a last line
    // the stream ends inside).
    bool Ended() const { return m_ended; }

private:
    bool Fill();
    bool Deliver(size_t length, size_t ending, const char** line, size_t* out);
    FILE* m_fp;
    std::vector<char> m_buf;
    size_t m_maxLine;
    size_t m_begin = 0, m_end = 0;
    int64_t m_line = 0;
    bool m_eof = false, m_failed = false, m_tooLong = false;
    bool m_ended = true;
    bool m_full = false;   // the last read filled the block
};

// True when the line holds nothing but blanks, tabs, CR and Ctrl-Z.
bool IsBlankLine(const char* line, size_t length);
// Takes the UTF-8 mark an editor may save before the first line off line 1
// (lineNumber 1-based); other lines are left as they are.
void SkipUtf8Mark(int64_t lineNumber, const char** line, size_t* length);

// The line of text in memory that begins at *next: up to the next LF, or to the
// end, since text after the last LF is a line too (pasted text often ends
// without one). A CR at its end (before the LF) is not part of the line. *next moves past
// the line and its LF; false when *next is already at end.
bool NextTextLine(const char** next, const char* end, const char** line, const char** lineEnd);

// ---- Random-point text ".RND" ---------------------------------------------------------
//
// Five header lines ("BL%2d" with the plane zone, or asterisks, then asterisks),
// then one 61-column line per point ended by CR LF:
//   0-7 name (left-aligned)   8-23 X, 4 decimals   24-39 Y, 4 decimals
//   40-51 Z, 3 decimals       54 flag1   57 flag2   60 flag3 (one digit each)
// An X or Y that four decimals do not hold is written with more, the fewest
// that do, at most six (a micrometre), as far as its reading columns take them.
// Numbers end at the last column of their field and are read from the third
// column of the field on; a number whose text fills the first two columns as
// well is read from where it starts (never before its field), so every value
// whose text fits its field reads back as written. Flags outside 0..9 use the
// blank columns after their digit column (flag1 up to 3 characters at 54-56,
// flag2 at 57-59); flag3 has its one column.

constexpr int RND_HEADER_LINES = 5;
constexpr int RND_LINE_CHARS = 61;
constexpr int RND_LINE_BYTES = RND_LINE_CHARS + 2;           // with CR LF
constexpr int RND_NAME_CHARS = 8;

// Names a reader or a tool shortened to fit RND_NAME_CHARS, for telling the user,
// and the shortened names that meet another name given in the same run (or held
// already: NoteHeldName), which two points would share.
struct stShortenedNames {
    int32_t count = 0;
    std::string firstLong, firstShort;   // the first name shortened, before and after
    int32_t met = 0;
    std::string firstMetLong, firstMetShort;   // the first such meeting: the name as given, and the one both have
    std::unordered_map<std::string, bool> given;   // every name given so far: whether it was shortened
};
// A name that points held already carry, for meetings with shortened names.
void NoteHeldName(std::string_view name, stShortenedNames* noted);
// name as a point record takes it from a file or another record: up to
// RND_NAME_CHARS bytes, a longer one shortened as ShortNameKeepingNumber
// shortens it (the trailing number kept) and noted in *noted when given.
std::string FitRndName(std::string_view name, stShortenedNames* noted = nullptr);
// The message that tells the user of the names noted: how many, and the first
// before and after; then how many shortened names meet another name, and the
// first of them.
std::string ShortenedNamesText(const stShortenedNames& noted);
constexpr int RND_X_FIELD = 8, RND_Y_FIELD = 24, RND_Z_FIELD = 40, RND_Z_FIELD_END = 52;
constexpr int RND_NUMBER_SKIP = 2;                            // columns of a field before its reading column
constexpr int RND_XY_DECIMALS = 4, RND_Z_DECIMALS = 3;
constexpr int RND_XY_MAX_DECIMALS = 6, RND_Z_MAX_DECIMALS = 6;   // for a value the fewer decimals do not hold
constexpr int RND_FLAG1_COL = 54, RND_FLAG2_COL = 57, RND_FLAG3_COL = 60;
constexpr char DOC_ASTERISK_LINE[] = "********************";   // header line of the program's text files
constexpr int RND_HEADER_ASTERISKS = sizeof(DOC_ASTERISK_LINE) - 1;
constexpr char RND_ZONE_TAG[] = "BL";
constexpr char RND_COLOR_NAME_FILL = '!';                     // stands for a missing intensity character
constexpr int32_t RND_READ_HEADROOM = 32;                     // records a reader's destination holds beyond its capacity

// X or Y as a point line holds it: the value its text in the line reads back as
// (the value itself when it has no text there, and the line is not written).
double RndCoordinateAsWritten(double value);
// The 61 columns and CR LF of a point into line (63 bytes, not terminated).
// False when a value has no exact text in its field (a number wider than its
// field, a value that is not finite, a flag outside what its columns hold); the
// line then carries '*' in that field and must not be written.
bool FormatRndLine(const stRndPoint* point, char* line);
// The header (5 lines with CR LF) into out; returns its bytes.
int FormatRndHeader(int32_t zone, char* out);
// For the writers of point lines with a free-width flag3 (files whose lines may
// be longer than RND_LINE_CHARS): line padded with blanks to RND_FLAG1_COL, then
// flag1 and flag2 each in their three columns (a flag of more than one character
// takes the columns up to the next flag's, never its column) and flag3 whole.
// False when flag1 or flag2 is wider than its columns.
bool AppendRndFlags(std::string& line, int32_t flag1, int32_t flag2, int32_t flag3);
// A whole point line of those files: the name in RND_TEXT_NAME_COLUMNS (cut by
// the caller, blank-padded), X and Y ending at RND_Y_FIELD and RND_Z_FIELD with
// the decimals the point file gives them (four, or up to six for a value four do
// not hold), Z ending at RND_Z_FIELD_END with three (or up to six for a height
// three do not hold, within its columns; two blanks before each of Y and Z), then the flags as AppendRndFlags puts them. False, and the line of no
// use, when a number is not finite or wider than its columns (it would move the
// columns after it) or a flag does not fit.
constexpr int RND_TEXT_NAME_COLUMNS = 10;
bool FormatRndTextLine(std::string& line, const char* name, double x, double y, double z, int32_t flag1,
                       int32_t flag2, int32_t flag3);

// Fills a point from one line (without its end); the whole record is rewritten.
// The name ends at a control character; a colour name ("#" and six characters)
// whose eighth character the line end took gets RND_COLOR_NAME_FILL there; a
// double-byte character cut by the eighth column and blanks at the end go.
// False when the line is no point: X or Y is missing, a number field holds
// anything but blanks around one decimal number (sign, digits, one '.'; no
// exponent, "nan" or "inf") or a value beyond a double, or a flag is not an
// integer its record field holds (flag1 and flag3 16-bit, flag2 0..255). A
// missing Z and missing or blank flags are 0; flag3 ends at the first blank, so
// text after the columns stays a remark.
bool ParseRndLine(const char* line, size_t length, stRndPoint* point);
// The number field [field, fieldEnd) of a point line, read as ParseRndLine
// reads it; NUMBER_EMPTY when it is blank or beyond the line.
eNumberFault ReadRndNumberField(const char* line, size_t length, size_t field, size_t fieldEnd, double* value);
// X, Y and Z of a point line into xyz[0..2] as ParseRndLine reads them (a blank
// or missing Z is 0): NUMBER_OK, or the fault of the first bad field with *field
// its number (1 X, 2 Y, 3 Z) and xyz untouched. Text in the two columns between
// Z and flag1 is a number that ran out of its field: NUMBER_NOT_NUMBER, field 3.
eNumberFault ReadRndCoordinates(const char* line, size_t length, double* xyz, int* field);
// The plane zone of a header line that begins with "BL": the integer after the
// tag, 0..PLANE_ZONE_COUNT. NUMBER_EMPTY for a line that does not begin with the
// tag (no zone line); a zone line without a zone is no number.
eNumberFault ReadRndZone(const char* line, size_t length, int32_t* zone);

constexpr int RND_SKIPPED_NOTED = 5;   // line numbers of skipped lines a read keeps

struct stRndReadCount {
    int32_t count = 0;       // points stored
    int32_t linesLeft = 0;   // lines not stored when the capacity was exceeded; -1 when nothing was read
    int64_t skipped = 0;     // lines that are no point (not blank, not header)
    int64_t skippedLines[RND_SKIPPED_NOTED] = {};   // the first of them, 1-based line numbers
    // The first such line with a point after it (0 for none): from there on the
    // points are numbered one less than their place among the file's lines, so a
    // TIN beside the file may name other points than it joined.
    int64_t movedAt = 0;
};

// Reads a point file from its start: the zone from a header line beginning with "BL",
// then every non-blank line that is a point into dest[0], dest[1], ... (dest is
// record 1 of an array); lines that are no point are counted as skipped. True
// when the file was read to its end. When more than capacity points come, false
// with the points stored and the lines left (dest must hold capacity + 2
// records: the point beyond the capacity and the end record). After the last
// stored point the end record follows. A read error or a line that is too long
// gives false with linesLeft -1. progress gets the points stored.
bool ReadRndLines(FILE* fp, stRndReadCount* result, int32_t* zone, int32_t capacity, stRndPoint* dest,
                  const stFileProgress& progress = {});
// A point file is checked before anything is replaced: FILE_NOT_TEXT when it
// holds a NUL byte, FILE_BAD_VALUE for a zone that is no zone number,
// FILE_LINE_TOO_LONG, FILE_READ_ERROR, or FILE_NO_POINTS when no line after the
// header is a point. The stream is rewound. progress is stepped with the lines read.
stFileCheck CheckRndStream(FILE* fp, const stFileProgress& progress = {});

// ---- Outline list ".BND" ----------------------------------------------------------------
//
// Five asterisk lines, "BOUND1", then "%6d" lines: the count N and the N point
// indices. The closing copy of the list is not written.

constexpr int BND_HEADER_LINES = 6;
constexpr char BND_TITLE[] = "BOUND1";
constexpr int32_t BND_FILE_MAX_POINTS = BND_LIST_MAX_POINTS - 1;   // room for the closing copy

// Reads the list into list[0..N] (list holds BND_LIST_ENTRIES) with the closing
// copy at N + 1. Refused unless the header and the count line are there, every
// line of the list is a decimal integer (blanks around it, no fraction,
// exponent or other text), N is 0..BND_FILE_MAX_POINTS, exactly N entries follow
// and each is a point 1..pointCount; list is written only when sound. The list
// ends at the end of the file or at the first empty, blank or control-character
// line.
stFileCheck ReadBndList(FILE* fp, int32_t pointCount, int32_t* list);

// ---- Binary TIN ".TRI" ------------------------------------------------------------------
//
// Header {0, g_TriFlag, m, 1}, then m records {start, end, left, right} (int32,
// little-endian). The same header and records sit inside the viewer snapshot.

constexpr int TRI_HEADER_BYTES = 16;
constexpr int TRI_RECORD_BYTES = 16;
constexpr int TRI_HEADER_FLAG = 1;     // header field of g_TriFlag
constexpr int TRI_HEADER_COUNT = 2;    // header field of m
constexpr int32_t TRI_HEADER_LAST = 1;

// A line's fields against a point count n: start and end are points 1..n (hole
// marks negate them), left is a point or TRI_NO_SIDE, right a point; 0 in an apex
// field (a triangle not yet found) is kept.
bool TriLineInRange(const stTriLine& line, int32_t n);

// Checks m records that start at the stream's position: each in range of n, all
// present. The stream is left after them.
stFileCheck CheckTriRecords(FILE* fp, int32_t m, int32_t n, const stFileProgress& progress = {},
                            uint64_t progressBase = 0);
// Reads m records from the stream's position into dest[0..m-1], checking each
// again (the file may have changed since it was checked); the flag fields are
// left alone. A refused record stops the read: the records before it are stored.
stFileCheck ReadTriRecords(FILE* fp, int32_t m, int32_t n, stTriLine* dest, const stFileProgress& progress = {},
                           uint64_t progressBase = 0);

// The header of a TIN file from the stream's start; refused when it is short, its
// count is below zero, its hole flag is neither 0 nor 1, or the file's size is
// not that of exactly so many records.
stFileCheck ReadTriHeader(FILE* fp, int32_t header[4]);

// Bytes of a stream (its position is kept); -1 when it cannot be told.
int64_t StreamBytes(FILE* fp);
// Bytes of a stream's file before its first hole (a region of a sparse file that
// was never written and reads as zeros); its size when it has none, or when the
// stream has no descriptor or the system cannot tell. The position is kept.
int64_t StreamBytesBeforeHole(FILE* fp);

// ---- Viewer snapshot ".VEW" -----------------------------------------------------------
//
//   n, n points {name[12], X, Y, Z, flag1 int16, flag3 int16} (40 bytes),
//   the TIN header and m lines, k, k outline entries (int32).
// m of 0 or less means no TIN and no lines.

constexpr int VEW_POINT_BYTES = 40;

struct stVewLayout {
    int32_t points = 0;
    int32_t triFlag = 0;
    int32_t lines = 0;       // m as stored (0: no TIN)
    int32_t outline = 0;     // k
    bool longNames = false;  // a point's name is longer than the point file's columns
};

constexpr int64_t VewFileBytes(int64_t n, int64_t m, int64_t k)
{
    return 4 + VEW_POINT_BYTES * n + TRI_HEADER_BYTES + TRI_RECORD_BYTES * (m > 0 ? m : 0) + 4 + 4 * k;
}

// Pass 1 over a whole snapshot: no hole in the file, no count below zero, the
// counts against the file's size (which must be exactly what they say), a TIN
// hole flag of 0 or 1, every point finite, every line and outline entry in
// range. progress gets the bytes checked.
stFileCheck CheckVewFile(FILE* fp, stVewLayout* layout, const stFileProgress& progress = {});
// Pass 2 after a sound check (each index is checked again): the points into points[1..n] with the end record
// after them (a name longer than the point file's RND_NAME_CHARS is shortened as
// ShortNameKeepingNumber shortens it, and noted in *shortened when given; all other
// fields 0 but state 1 on outline points), the lines into lines[1..m] with their
// end record, the outline into list[0..k + 1]. The arrays hold n + 2 and m + 2
// records and BND_LIST_ENTRIES entries. progress gets the bytes read.
stFileCheck ReadVewContent(FILE* fp, const stVewLayout& layout, stRndPoint* points, stTriLine* lines,
                           int32_t* list, const stFileProgress& progress = {}, stShortenedNames* shortened = nullptr);
// One point as the snapshot stores it (40 bytes): the name field with the bytes
// after its zero cleared.
void FormatVewPoint(const stRndPoint& point, unsigned char* out);

// ---- Contour level index -----------------------------------------------------------------
//
// The level index begins with four records of a double and an int32 (12 bytes,
// unpadded): lowest and highest level, interval and index interval.

constexpr int CONTOUR_LEVEL_RECORD_BYTES = 12;
constexpr int CONTOUR_LEVEL_HEADER_RECORDS = 4;

// The four doubles; refused when the file is shorter or one is not finite.
stFileCheck ReadContourLevels(FILE* fp, double levels[CONTOUR_LEVEL_HEADER_RECORDS]);

// ---- Backup settings ---------------------------------------------------------------------
//
// Four text lines: reminder switch, interval in minutes, backup path, the
// backup-to-work-folder switch (0 or 1).

constexpr int BACKUP_PATH_BYTES = 272;
constexpr int BACKUP_LINE_MAX = 259;          // longest line kept, its line end counted
constexpr int32_t BACKUP_INTERVAL_DEFAULT = 60;
constexpr int32_t BACKUP_INTERVAL_MAX = 1440;   // minutes: a day, the most the settings dialog takes

struct stBackupSettings {
    int32_t prompt = 0;
    int32_t interval = BACKUP_INTERVAL_DEFAULT;
    char path[BACKUP_PATH_BYTES] = {};
    uint8_t toWorkFolder = 1;
};

// Reads the lines into s: line 1 the switch; line 2 the interval when it is 1 to
// BACKUP_INTERVAL_MAX (a longer one would wrap as the timer's milliseconds);
// line 3 the path when it holds 1 to BACKUP_LINE_MAX - 1 characters; line 4 the
// work-folder switch (0 unless the line reads 1). A missing line leaves its
// setting (the fourth: 0); so does a line that is no whole number (the fourth
// too): a setting never takes the number a line begins with. Returns the first
// line that is there but could not be read (a number that is none or out of
// range, a line too long, a read error), sound when every line there was read.
// A file that ends inside one of its first three lines was cut: it changes no
// setting and gives FILE_TRUNCATED at that line.
stFileCheck ReadBackupSettingsText(FILE* fp, stBackupSettings* s);
