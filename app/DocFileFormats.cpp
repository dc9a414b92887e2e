// Bytes of the document files to records and back, checked against the file's
// size and the point count before anything is stored.

#include "DocFileFormats.h"

#include "app/Geodesy.h"
#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

constexpr char CTRL_Z = 0x1A;
constexpr uint64_t PROGRESS_EVERY = 4096;           // points between two progress steps
constexpr size_t FIRST_BLOCK_BYTES = 4096;          // a line reader's first block
constexpr int32_t FLAG_MIN = -32768, FLAG_MAX = 32767;   // flag1 and flag3 are 16-bit fields
constexpr int32_t FLAG2_MAX = 255;                       // flag2 is one byte

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// [*b, *e) without blanks and tabs at either end.
void TrimBlanks(const char** b, const char** e)
{
    while (*b < *e && IsBlank(**b)) ++*b;
    while (*e > *b && IsBlank((*e)[-1])) --*e;
}

void ClearRecord(stRndPoint* p) { std::memset(p, 0, sizeof(*p)); }

void EndRecordAfter(stRndPoint* dest, int32_t count)
{
    ClearRecord(&dest[count]);
    dest[count].clipCode = RND_END_MARK;
}

void TriEndRecord(stTriLine* line)
{
    line->start = line->end = line->left = line->right = TRI_END_MARK;
}

// ---- Point lines -----------------------------------------------------------------

// The rule of a number field of a point line: sign, digits, one '.' (".5" and
// "5." too), no exponent.
stNumberRule RndNumberRule()
{
    stNumberRule rule;
    rule.exponent = false;
    return rule;
}

// A flag from its column up to colEnd: blank or beyond the line is 0, else an
// integer of low..high. False when it is neither.
bool ParseRndFlag(const char* line, size_t length, size_t col, size_t colEnd, int32_t low, int32_t high,
                  int32_t* value)
{
    *value = 0;
    if (col >= length) return true;
    const eNumberFault f = ReadIntegerField(line + col, line + std::min(length, colEnd), low, high, value);
    return f == NUMBER_OK || f == NUMBER_EMPTY;
}

// The name field of a record as text: up to its first control character, never
// beyond its 12 bytes.
void NameText(const char* field, char* out)
{
    size_t n = 0;
    while (n < RND_NAME_BYTES && static_cast<unsigned char>(field[n]) >= 0x20) {
        out[n] = field[n];
        ++n;
    }
    out[n] = '\0';
}

// Writes text right-aligned so that it ends before column fieldEnd; false (and
// '*' in the field) when it is wider than the field. With upTo above decimals,
// a value that decimals do not hold gets more of them, the fewest that do (at
// most upTo), as long as the text stays within the room columns that end the
// field (the columns it is read from): two points a hair apart at survey
// coordinates are not written as one place, nor a triangle of the TIN between
// them turned over by the rounding.
bool PlaceNumber(char* line, int field, int fieldEnd, int decimals, double value, int upTo = 0, int room = 0)
{
    char text[FORMAT_DECIMAL_MAX_BYTES + 8];
    if (!std::isfinite(value)) {
        std::memset(line + field, '*', static_cast<size_t>(fieldEnd - field));
        return false;
    }
    // The fewest decimals from decimals up to upTo that hold the value (upTo when
    // none does), fewer while the text is wider than room: one text formatted in
    // the common case.
    int shown = decimals;
    while (shown < upTo && RoundAsPrinted(value, shown) != value) ++shown;
    int n = FormatDecimalFast(text, shown, value);
    while (shown > decimals && n > room) n = FormatDecimalFast(text, --shown, value);
    // A value finer than the decimals written may end in zeros there: they go
    // (down to decimals), so that the value read back is written the same.
    while (shown > decimals && text[n - 1] == '0') {
        text[--n] = '\0';
        --shown;
    }
    if (n > fieldEnd - field) {
        std::memset(line + field, '*', static_cast<size_t>(fieldEnd - field));
        return false;
    }
    std::memcpy(line + fieldEnd - n, text, static_cast<size_t>(n));
    return true;
}

// X or Y in [field, fieldEnd) by the one rule of the point lines: four decimals,
// more (up to six) for a value four do not hold as far as the columns from
// readFrom on take them.
bool PlaceCoordinate(char* line, int field, int fieldEnd, int readFrom, double value)
{
    return PlaceNumber(line, field, fieldEnd, RND_XY_DECIMALS, value, RND_XY_MAX_DECIMALS, fieldEnd - readFrom);
}

// Z in [field, fieldEnd) by the same rule: three decimals, more (up to six) for a
// height three do not hold as far as the columns from readFrom on take them.
bool PlaceHeight(char* line, int field, int fieldEnd, int readFrom, double value)
{
    return PlaceNumber(line, field, fieldEnd, RND_Z_DECIMALS, value, RND_Z_MAX_DECIMALS, fieldEnd - readFrom);
}

// A flag digit at col; values beyond 0..9 take up to width columns from col on.
bool PlaceFlag(char* line, int col, int width, int32_t value)
{
    if (value >= 0 && value <= 9) {
        line[col] = static_cast<char>('0' + value);
        return true;
    }
    char text[16];
    const auto r = std::to_chars(text, text + sizeof(text), value);
    const int n = static_cast<int>(r.ptr - text);
    if (n > width) {
        std::memset(line + col, '*', static_cast<size_t>(width));
        return false;
    }
    std::memcpy(line + col, text, static_cast<size_t>(n));
    return true;
}

// ---- Binary records --------------------------------------------------------------------

int32_t Int32At(const unsigned char* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

bool ReadExact(FILE* fp, void* out, size_t bytes) { return std::fread(out, 1, bytes, fp) == bytes; }

bool ReadInt32(FILE* fp, int32_t* v) { return ReadExact(fp, v, sizeof(*v)); }

stFileCheck Damage(int32_t kind, int64_t record)
{
    stFileCheck c;
    c.damage = kind;
    c.record = record;
    return c;
}

// Truncated or a read error, whichever the stream says.
stFileCheck ShortRead(FILE* fp, int64_t record)
{
    return Damage(std::ferror(fp) ? FILE_READ_ERROR : FILE_TRUNCATED, record);
}

bool InRange(int32_t v, int32_t n)
{
    const int64_t a = v < 0 ? -static_cast<int64_t>(v) : v;
    return a >= 1 && a <= n;
}

// Reads `count` fixed-size records in blocks and hands each to visit(record, index).
// A short read gives TRUNCATED (or READ_ERROR) at the first missing record.
template <typename Visit>
stFileCheck ForEachRecord(FILE* fp, int64_t count, size_t recordBytes, const stFileProgress& progress,
                          uint64_t progressBase, Visit visit)
{
    std::vector<unsigned char> block(static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(DOC_RECORD_BLOCK))) * recordBytes);
    int64_t done = 0;
    while (done < count) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(DOC_RECORD_BLOCK), count - done));
        const size_t got = std::fread(block.data(), recordBytes, want, fp);
        for (size_t i = 0; i < got; ++i) {
            const stFileCheck c = visit(block.data() + i * recordBytes, done + static_cast<int64_t>(i) + 1);
            if (!c.Sound()) return c;
        }
        if (got < want) return ShortRead(fp, done + static_cast<int64_t>(got) + 1);
        done += static_cast<int64_t>(got);
        progress.Step(progressBase + static_cast<uint64_t>(done) * recordBytes);
    }
    return {};
}

} // namespace

// ---- Number fields -------------------------------------------------------------------

stFileCheck NumberDamage(int64_t line, eNumberFault fault)
{
    stFileCheck c;
    c.damage = FILE_BAD_VALUE;
    c.record = line;
    c.detail = NumberFaultText(fault);
    return c;
}

bool ParseNumberField(const char* text, const char* end, double* value)
{
    return ReadNumberField(text, end, value) == NUMBER_OK;
}

stFileCheck ReadCommaFields(const char* line, const char* end, int64_t lineNumber, const char* kinds, double* values)
{
    static constexpr char TOO_FEW_VALUES_TEXT[] = "値が足りません。";
    static constexpr char TOO_MANY_VALUES_TEXT[] = "値が多すぎます。";
    const char* at = line;
    for (size_t k = 0; kinds[k]; ++k) {
        if (!at) return {FILE_TRUNCATED, lineNumber, TOO_FEW_VALUES_TEXT};
        const auto* comma =
            at < end ? static_cast<const char*>(std::memchr(at, ',', static_cast<size_t>(end - at))) : nullptr;
        const char* stop = comma ? comma : end;
        eNumberFault fault;
        if (kinds[k] == 'i') {
            int32_t n = 0;
            fault = ReadIntegerField(at, stop, INT32_MIN, INT32_MAX, &n);
            values[k] = n;
        } else {
            fault = ReadNumberField(at, stop, &values[k]);
        }
        if (fault != NUMBER_OK) return NumberDamage(lineNumber, fault);
        at = comma ? comma + 1 : nullptr;
    }
    if (at) return {FILE_BAD_VALUE, lineNumber, TOO_MANY_VALUES_TEXT};
    return {};
}

eNumberFault ReadCoordinateLine(const char* line, const char* end, double* x, double* y, double* z, int* field,
                                bool* hasZ)
{
    double* fields[3] = {x, y, z};
    double values[3] = {0, 0, 0};
    bool zRead = false;
    const char* p = line;
    for (int i = 0; i < 3; ++i) {
        const char* comma = p ? static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p))) : nullptr;
        const eNumberFault f = p ? ReadNumberField(p, comma ? comma : end, &values[i]) : NUMBER_EMPTY;
        if (f != NUMBER_OK && !(i == 2 && f == NUMBER_EMPTY)) {
            *field = i + 1;
            return f;
        }
        zRead = i == 2 && f == NUMBER_OK;
        p = comma ? comma + 1 : nullptr;
    }
    // A further field holding anything is no place of this layout (a decimal
    // comma would shift every field after it).
    if (p) {
        const char* b = p;
        const char* e = end;
        TrimBlanks(&b, &e);
        if (b != e) {
            *field = 4;
            return NUMBER_NOT_NUMBER;
        }
    }
    for (int i = 0; i < 3; ++i) *fields[i] = values[i];
    if (hasZ) *hasZ = zRead;
    *field = 0;
    return NUMBER_OK;
}

eNumberFault ReadRndNumberField(const char* line, size_t length, size_t field, size_t fieldEnd, double* value)
{
    const size_t end = std::min(length, fieldEnd);
    size_t start = field + RND_NUMBER_SKIP;
    if (start >= end) return NUMBER_EMPTY;
    if (IsDigit(line[start]) || line[start] == '.') {
        while (start > field && (IsDigit(line[start - 1]) || line[start - 1] == '.')) --start;
        if (start > field && (line[start - 1] == '-' || line[start - 1] == '+')) --start;
    }
    return ReadNumberField(line + start, line + end, value, RndNumberRule());
}

eNumberFault ReadRndCoordinates(const char* line, size_t length, double* xyz, int* field)
{
    static constexpr size_t FIELDS[4] = {RND_X_FIELD, RND_Y_FIELD, RND_Z_FIELD, RND_Z_FIELD_END};
    double read[3] = {0, 0, 0};
    *field = 0;
    for (int k = 0; k < 3; ++k) {
        const eNumberFault fault = ReadRndNumberField(line, length, FIELDS[k], FIELDS[k + 1], &read[k]);
        if (fault == NUMBER_OK || (k == 2 && fault == NUMBER_EMPTY)) continue;
        *field = k + 1;
        return fault;
    }
    // The two columns between Z and flag1 belong to no field: text there is a
    // Z (or the line shifted by a number wider than its field) that ran out of
    // its columns, whose cut digits would be read, or a flag that ran back into
    // them (a control character, such as a CR left on the line, is no text).
    for (size_t c = RND_Z_FIELD_END; c < RND_FLAG1_COL && c < length; ++c)
        if (static_cast<unsigned char>(line[c]) > ' ') {
            *field = 3;
            return NUMBER_NOT_NUMBER;
        }
    std::copy(read, read + 3, xyz);
    return NUMBER_OK;
}

// ---- Lines ------------------------------------------------------------------------------

CLineReader::CLineReader(FILE* fp, size_t maxLine)
    : m_fp(fp), m_buf(std::min(DOC_TEXT_BLOCK_BYTES, FIRST_BLOCK_BYTES)), m_maxLine(maxLine)
{
}

bool CLineReader::Fill()
{
    if (m_begin > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    // The block grows up to its full size while reads fill it (small files take
    // little memory), and beyond for a line longer than the block.
    if (m_end == m_buf.size() || (m_full && m_buf.size() < DOC_TEXT_BLOCK_BYTES)) m_buf.resize(m_buf.size() * 2);
    const size_t want = m_buf.size() - m_end;
    const size_t got = m_fp ? std::fread(m_buf.data() + m_end, 1, want, m_fp) : 0;
    m_full = got == want;
    if (got == 0) {
        m_eof = true;
        m_failed = m_fp && std::ferror(m_fp);
        return false;
    }
    m_end += got;
    return true;
}

bool CLineReader::Deliver(size_t length, size_t ending, const char** line, size_t* out)
{
    ++m_line;
    if (length > m_maxLine) {
        m_tooLong = true;
        return false;
    }
    *line = m_buf.data() + m_begin;
    *out = length;
    m_begin += length + ending;
    m_ended = ending > 0;
    return true;
}

bool CLineReader::Next(const char** line, size_t* length)
{
    if (m_tooLong) return false;
    for (;;) {
        const char* b = m_buf.data() + m_begin;
        const size_t avail = m_end - m_begin;
        const void* nl = std::memchr(b, '\n', avail);
        const size_t upTo = nl ? static_cast<size_t>(static_cast<const char*>(nl) - b) : avail;
        if (const void* cr = std::memchr(b, '\r', upTo)) {
            const size_t n = static_cast<size_t>(static_cast<const char*>(cr) - b);
            // CR LF, or a lone CR; at the end of what is read the next byte decides.
            if (n + 1 < avail) return Deliver(n, b[n + 1] == '\n' ? 2 : 1, line, length);
            if (m_eof) return Deliver(n, 1, line, length);
        } else if (nl) {
            return Deliver(upTo, 1, line, length);
        }
        if (m_eof) {
            if (avail == 0) return false;
            return Deliver(avail, 0, line, length);   // the last line, without its end
        }
        if (avail > m_maxLine + 1) {
            ++m_line;
            m_tooLong = true;
            return false;
        }
        Fill();
    }
}

stFileCheck CLineReader::EndDamage() const
{
    if (m_tooLong) return {FILE_LINE_TOO_LONG, m_line};
    if (m_failed) return {FILE_READ_ERROR, m_line};
    return {};
}

bool IsBlankLine(const char* line, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = line[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != CTRL_Z) return false;
    }
    return true;
}

void SkipUtf8Mark(int64_t lineNumber, const char** line, size_t* length)
{
    if (lineNumber != 1 || *length < 3 || std::memcmp(*line, "\xEF\xBB\xBF", 3) != 0) return;
    *line += 3;
    *length -= 3;
}

bool NextTextLine(const char** next, const char* end, const char** line, const char** lineEnd)
{
    const char* begin = *next;
    if (begin >= end) return false;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
    const char* stop = lf ? lf : end;
    *next = lf ? lf + 1 : end;
    if (stop > begin && stop[-1] == '\r') --stop;
    *line = begin;
    *lineEnd = stop;
    return true;
}

// ---- Random-point text -----------------------------------------------------------------

std::string FitRndName(std::string_view name, stShortenedNames* noted)
{
    const std::string whole(name.substr(0, name.find('\0')));
    std::string fitted = ShortNameKeepingNumber(whole, RND_NAME_CHARS);
    if (!noted) return fitted;
    const bool shortened = fitted.size() < whole.size();
    if (shortened && noted->count++ == 0) {
        noted->firstLong = whole;
        noted->firstShort = fitted;
    }
    // Two names meet when one of them was shortened into the other.
    const auto [it, fresh] = noted->given.emplace(fitted, shortened);
    if (!fresh && (shortened || it->second) && noted->met++ == 0) {
        noted->firstMetLong = whole;
        noted->firstMetShort = fitted;
    }
    it->second = it->second || shortened;
    return fitted;
}

void NoteHeldName(std::string_view name, stShortenedNames* noted)
{
    noted->given.emplace(std::string(name.substr(0, name.find('\0'))), false);
}

std::string ShortenedNamesText(const stShortenedNames& noted)
{
    std::string text = StringPrintf("点名が点ファイルの %d バイトに入りきらない %d 点は、末尾の番号を残して短くしました。\n例: %s -> %s",
                                    RND_NAME_CHARS, static_cast<int>(noted.count), noted.firstLong.c_str(),
                                    noted.firstShort.c_str());
    if (noted.met > 0)
        text += StringPrintf("\n短くした名前のうち %d 点は、ほかの点と同じ名前になりました（最初: %s -> %s）。"
                             "点はすべて残してあります。名前を確かめてください。",
                             static_cast<int>(noted.met), noted.firstMetLong.c_str(), noted.firstMetShort.c_str());
    return text;
}

bool FormatRndLine(const stRndPoint* point, char* line)
{
    std::memset(line, ' ', RND_LINE_CHARS);
    line[RND_LINE_CHARS] = '\r';
    line[RND_LINE_CHARS + 1] = '\n';

    char name[RND_NAME_BYTES + 1];
    NameText(point->name, name);
    TruncateSjisString(name, RND_NAME_CHARS);
    std::memcpy(line, name, std::strlen(name));

    bool exact = PlaceCoordinate(line, RND_X_FIELD, RND_Y_FIELD, RND_X_FIELD + RND_NUMBER_SKIP, point->X);
    exact = PlaceCoordinate(line, RND_Y_FIELD, RND_Z_FIELD, RND_Y_FIELD + RND_NUMBER_SKIP, point->Y) && exact;
    exact = PlaceHeight(line, RND_Z_FIELD, RND_Z_FIELD_END, RND_Z_FIELD + RND_NUMBER_SKIP, point->Z) && exact;
    exact = PlaceFlag(line, RND_FLAG1_COL, RND_FLAG2_COL - RND_FLAG1_COL, point->flag1) && exact;
    exact = PlaceFlag(line, RND_FLAG2_COL, RND_FLAG3_COL - RND_FLAG2_COL, point->flag2) && exact;
    exact = PlaceFlag(line, RND_FLAG3_COL, RND_LINE_CHARS - RND_FLAG3_COL, point->flag3) && exact;
    return exact;
}

double RndCoordinateAsWritten(double value)
{
    // Four decimals that hold the value are written as they are and read back so.
    if (RoundAsPrinted(value, RND_XY_DECIMALS) == value) return value;
    constexpr int FIELD_COLUMNS = RND_Y_FIELD - RND_X_FIELD;
    std::string field(FIELD_COLUMNS, ' ');
    double read = value;
    if (PlaceCoordinate(field.data(), 0, FIELD_COLUMNS, RND_NUMBER_SKIP, value) &&
        ReadRndNumberField(field.data(), field.size(), 0, FIELD_COLUMNS, &read) == NUMBER_OK)
        return read;
    return value;
}

int FormatRndHeader(int32_t zone, char* out)
{
    char* w = out;
    for (int i = 0; i < RND_HEADER_LINES; ++i) {
        if (i == 0 && zone != 0) {
            w += std::snprintf(w, 16, "%s%2d\r\n", RND_ZONE_TAG, static_cast<int>(zone));
        } else {
            std::memcpy(w, DOC_ASTERISK_LINE, RND_HEADER_ASTERISKS);
            w += RND_HEADER_ASTERISKS;
            *w++ = '\r';
            *w++ = '\n';
        }
    }
    return static_cast<int>(w - out);
}

bool AppendRndFlags(std::string& line, int32_t flag1, int32_t flag2, int32_t flag3)
{
    constexpr size_t FLAG_COLUMNS = RND_FLAG2_COL - RND_FLAG1_COL;
    if (line.size() < RND_FLAG1_COL) line.append(RND_FLAG1_COL - line.size(), ' ');
    for (int32_t flag : {flag1, flag2}) {
        const std::string text = std::to_string(flag);
        if (text.size() > FLAG_COLUMNS) return false;
        line += text;
        line.append(FLAG_COLUMNS - text.size(), ' ');
    }
    line += std::to_string(flag3);
    return true;
}

bool FormatRndTextLine(std::string& line, const char* name, double x, double y, double z, int32_t flag1,
                       int32_t flag2, int32_t flag3)
{
    char text[RND_Z_FIELD_END];
    std::memset(text, ' ', sizeof(text));
    std::memcpy(text, name, std::min<size_t>(std::strlen(name), RND_TEXT_NAME_COLUMNS));
    bool exact = PlaceCoordinate(text, RND_TEXT_NAME_COLUMNS, RND_Y_FIELD, RND_TEXT_NAME_COLUMNS, x);
    exact = PlaceCoordinate(text, RND_Y_FIELD + 2, RND_Z_FIELD, RND_Y_FIELD + 2, y) && exact;
    exact = PlaceHeight(text, RND_Z_FIELD + 2, RND_Z_FIELD_END, RND_Z_FIELD + 2, z) && exact;
    line.assign(text, sizeof(text));
    return AppendRndFlags(line, flag1, flag2, flag3) && exact;
}

bool ParseRndLine(const char* line, size_t length, stRndPoint* point)
{
    ClearRecord(point);

    // The name: columns 0-7 up to the first control character. A colour name
    // ("#" and six digits) that lost its intensity character to the line end
    // gets a printable one, so that it stays a colour name.
    char name[RND_NAME_CHARS + 1] = {};
    size_t n = 0;
    while (n < RND_NAME_CHARS && n < length && static_cast<unsigned char>(line[n]) >= 0x20) {
        name[n] = line[n];
        ++n;
    }
    if (n == RND_NAME_CHARS - 1 && name[0] == '#') name[n++] = RND_COLOR_NAME_FILL;
    TruncateSjisString(name, RND_NAME_CHARS);
    n = std::strlen(name);
    while (n > 0 && name[n - 1] == ' ') name[--n] = '\0';
    std::memcpy(point->name, name, n);

    int field = 0;
    double xyz[3] = {0, 0, 0};
    const eNumberFault coordinates = ReadRndCoordinates(line, length, xyz, &field);
    point->X = xyz[0];
    point->Y = xyz[1];
    point->Z = xyz[2];
    // flag3 has one column; a blank after it starts a remark.
    size_t flag3End = RND_FLAG3_COL;
    while (flag3End < length && !IsBlank(line[flag3End])) ++flag3End;
    int32_t f1 = 0, f2 = 0, f3 = 0;
    const bool flags = ParseRndFlag(line, length, RND_FLAG1_COL, RND_FLAG2_COL, FLAG_MIN, FLAG_MAX, &f1) &&
                       ParseRndFlag(line, length, RND_FLAG2_COL, RND_FLAG3_COL, 0, FLAG2_MAX, &f2) &&
                       ParseRndFlag(line, length, RND_FLAG3_COL, flag3End, FLAG_MIN, FLAG_MAX, &f3);
    point->flag1 = static_cast<int16_t>(f1);
    point->flag2 = static_cast<uint8_t>(f2);
    point->flag3 = static_cast<int16_t>(f3);
    return coordinates == NUMBER_OK && flags;
}

eNumberFault ReadRndZone(const char* line, size_t length, int32_t* zone)
{
    const size_t tag = sizeof(RND_ZONE_TAG) - 1;
    if (length < tag || std::memcmp(line, RND_ZONE_TAG, tag) != 0) return NUMBER_EMPTY;
    const eNumberFault fault = ReadIntegerField(line + tag, line + length, 0, PLANE_ZONE_COUNT, zone);
    return fault == NUMBER_EMPTY ? NUMBER_NOT_NUMBER : fault;
}

bool ReadRndLines(FILE* fp, stRndReadCount* result, int32_t* zone, int32_t capacity, stRndPoint* dest,
                  const stFileProgress& progress)
{
    *result = stRndReadCount{};
    result->linesLeft = -1;
    if (!fp || !dest || capacity < 0) return false;
    std::rewind(fp);
    CLineReader lines(fp);
    const char* line;
    size_t length;
    for (int i = 0; i < RND_HEADER_LINES && lines.Next(&line, &length); ++i) {
        SkipUtf8Mark(lines.LineNumber(), &line, &length);
        int32_t z = 0;
        if (ReadRndZone(line, length, &z) == NUMBER_OK) *zone = z;
    }

    int32_t count = 0;
    while (lines.Next(&line, &length)) {
        if (IsBlankLine(line, length)) continue;
        if (!ParseRndLine(line, length, &dest[count])) {
            if (result->skipped < RND_SKIPPED_NOTED) result->skippedLines[result->skipped] = lines.LineNumber();
            ++result->skipped;
            continue;
        }
        if (result->skipped > 0 && result->movedAt == 0) result->movedAt = result->skippedLines[0];
        ++count;
        if (count > capacity) {
            int64_t left = 0;
            while (lines.Next(&line, &length))
                if (!IsBlankLine(line, length)) ++left;
            EndRecordAfter(dest, count);
            result->count = count;
            if (lines.Failed() || lines.TooLong()) return false;
            result->linesLeft = static_cast<int32_t>(std::min<int64_t>(left, std::numeric_limits<int32_t>::max()));
            return false;
        }
        if (static_cast<uint64_t>(count) % PROGRESS_EVERY == 0) progress.Step(static_cast<uint64_t>(count));
    }
    EndRecordAfter(dest, count);
    result->count = count;
    if (lines.Failed() || lines.TooLong()) return false;
    result->linesLeft = 0;
    return true;
}

namespace {

stFileCheck CheckRndLines(FILE* fp, const stFileProgress& progress)
{
    CLineReader lines(fp);
    const char* line;
    size_t length;
    bool point = false;
    stRndPoint scratch;
    while (lines.Next(&line, &length)) {
        if (static_cast<uint64_t>(lines.LineNumber()) % PROGRESS_EVERY == 0)
            progress.Step(static_cast<uint64_t>(lines.LineNumber()));
        if (std::memchr(line, '\0', length)) return Damage(FILE_NOT_TEXT, lines.LineNumber());
        int32_t zone = 0;
        const bool header = lines.LineNumber() <= RND_HEADER_LINES;
        SkipUtf8Mark(lines.LineNumber(), &line, &length);
        const eNumberFault fault = header ? ReadRndZone(line, length, &zone) : NUMBER_OK;
        if (fault != NUMBER_OK && fault != NUMBER_EMPTY) return NumberDamage(lines.LineNumber(), fault);
        if (!point && lines.LineNumber() > RND_HEADER_LINES && !IsBlankLine(line, length))
            point = ParseRndLine(line, length, &scratch);
    }
    if (lines.TooLong()) return Damage(FILE_LINE_TOO_LONG, lines.LineNumber());
    if (lines.Failed()) return Damage(FILE_READ_ERROR, lines.LineNumber());
    return point ? stFileCheck{} : Damage(FILE_NO_POINTS, 0);
}

} // namespace

stFileCheck CheckRndStream(FILE* fp, const stFileProgress& progress)
{
    std::rewind(fp);
    const stFileCheck check = CheckRndLines(fp, progress);
    std::clearerr(fp);
    std::rewind(fp);
    return check;
}

// ---- Outline list --------------------------------------------------------------------

constexpr char BND_HEADER_CUT_TEXT[] = "ファイルが見出しの行の途中で終わっています。";
constexpr char BND_NO_COUNT_TEXT[] = "点数の行がなく、一覧が途中で終わっています。";

stFileCheck ReadBndList(FILE* fp, int32_t pointCount, int32_t* list)
{
    CLineReader lines(fp);
    const char* line;
    size_t length;
    for (int i = 0; i < BND_HEADER_LINES; ++i) {
        if (lines.Next(&line, &length)) continue;
        if (lines.TooLong()) return Damage(FILE_LINE_TOO_LONG, lines.LineNumber());
        if (lines.Failed()) return Damage(FILE_READ_ERROR, 0);
        // The first header line the file does not hold.
        return {FILE_TRUNCATED, lines.LineNumber() + 1, BND_HEADER_CUT_TEXT};
    }

    std::vector<int32_t> entries;
    int32_t count = -1;
    int64_t i = 0;
    while (lines.Next(&line, &length)) {
        if (length == 0 || static_cast<unsigned char>(line[0]) < 0x20 || IsBlankLine(line, length)) break;
        int32_t v = 0;
        const eNumberFault read =
            ReadIntegerField(line, line + length, i == 0 ? 0 : 1, i == 0 ? BND_FILE_MAX_POINTS : pointCount, &v);
        if (read != NUMBER_OK && read != NUMBER_OUT_OF_RANGE) return NumberDamage(lines.LineNumber(), read);
        if (i == 0) {
            if (read != NUMBER_OK) return Damage(FILE_BAD_COUNT, 0);
            count = v;
            entries.reserve(static_cast<size_t>(count));
        } else {
            if (i > count) return Damage(FILE_BAD_ENTRY, i);
            if (read != NUMBER_OK) return Damage(FILE_BAD_INDEX, i);
            entries.push_back(v);
        }
        ++i;
    }
    if (lines.TooLong()) return Damage(FILE_LINE_TOO_LONG, lines.LineNumber());
    if (lines.Failed()) return Damage(FILE_READ_ERROR, i);
    // The count line missing, blank or empty: the file says nothing of its list.
    if (count < 0) return {FILE_TRUNCATED, BND_HEADER_LINES + 1, BND_NO_COUNT_TEXT};
    if (static_cast<int64_t>(entries.size()) != count) return Damage(FILE_TRUNCATED, i);

    list[0] = count;
    std::copy(entries.begin(), entries.end(), list + 1);
    if (count > 0) list[count + 1] = list[1];
    return {};
}

// ---- Binary TIN -----------------------------------------------------------------------

bool TriLineInRange(const stTriLine& line, int32_t n)
{
    const bool ends = line.start != TRI_NO_SIDE && line.end != TRI_NO_SIDE && InRange(line.start, n) &&
                      InRange(line.end, n);
    const bool left = line.left == TRI_NO_SIDE || line.left == 0 || InRange(line.left, n);
    const bool right = line.right == 0 || (line.right != TRI_NO_SIDE && InRange(line.right, n));
    return ends && left && right;
}

stFileCheck CheckTriRecords(FILE* fp, int32_t m, int32_t n, const stFileProgress& progress, uint64_t progressBase)
{
    return ForEachRecord(fp, m, TRI_RECORD_BYTES, progress, progressBase,
                         [n](const unsigned char* r, int64_t index) {
                             const stTriLine line{Int32At(r), Int32At(r + 4), Int32At(r + 8), Int32At(r + 12), 0};
                             return TriLineInRange(line, n) ? stFileCheck{} : Damage(FILE_BAD_INDEX, index);
                         });
}

stFileCheck ReadTriRecords(FILE* fp, int32_t m, int32_t n, stTriLine* dest, const stFileProgress& progress,
                           uint64_t progressBase)
{
    return ForEachRecord(fp, m, TRI_RECORD_BYTES, progress, progressBase,
                         [n, dest](const unsigned char* r, int64_t index) {
                             const stTriLine read{Int32At(r), Int32At(r + 4), Int32At(r + 8), Int32At(r + 12), 0};
                             if (!TriLineInRange(read, n)) return Damage(FILE_BAD_INDEX, index);
                             stTriLine& line = dest[index - 1];
                             line.start = read.start;
                             line.end = read.end;
                             line.left = read.left;
                             line.right = read.right;
                             return stFileCheck{};
                         });
}

namespace {

constexpr char TRI_BAD_FLAG_TEXT[] = "三角網の中抜フラグが 0 でも 1 でもありません。";

// The hole flag and the line count of a TIN header.
stFileCheck CheckTriHeaderFields(int32_t flag, int32_t m)
{
    if (m < 0) return Damage(FILE_BAD_COUNT, 0);
    if (flag != 0 && flag != 1) return {FILE_BAD_VALUE, 0, TRI_BAD_FLAG_TEXT};
    return {};
}

} // namespace

stFileCheck ReadTriHeader(FILE* fp, int32_t header[4])
{
    const int64_t bytes = StreamBytes(fp);
    std::rewind(fp);
    if (!ReadExact(fp, header, TRI_HEADER_BYTES)) return ShortRead(fp, 0);
    const int32_t m = header[TRI_HEADER_COUNT];
    const stFileCheck c = CheckTriHeaderFields(header[TRI_HEADER_FLAG], m);
    if (!c.Sound()) return c;
    const int64_t whole = TRI_HEADER_BYTES + static_cast<int64_t>(TRI_RECORD_BYTES) * m;
    if (whole > bytes) return Damage(FILE_TRUNCATED, 0);
    // Bytes beyond the records: the count is not that of this file.
    if (whole < bytes) return Damage(FILE_BAD_SIZE, 0);
    return {};
}

int64_t StreamBytes(FILE* fp)
{
    const off_t at = ftello(fp);
    if (at < 0 || fseeko(fp, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(fp);
    if (fseeko(fp, at, SEEK_SET) != 0) return -1;
    return size;
}

int64_t StreamBytesBeforeHole(FILE* fp)
{
    const int64_t size = StreamBytes(fp);
    const int fd = fileno(fp);
    if (fd < 0 || size < 0) return size;
    // The descriptor's offset goes back where it was: the stream's buffer stays valid.
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return size;
    const off_t hole = lseek(fd, 0, SEEK_HOLE);
    lseek(fd, at, SEEK_SET);
    return hole < 0 || hole > size ? size : hole;
}

// ---- Viewer snapshot ---------------------------------------------------------------------

namespace {

constexpr char VEW_CHANGED_TEXT[] = "読み込み中にファイルが変わりました。";

// A snapshot point whose coordinates are all numbers.
stFileCheck CheckVewPointRecord(const unsigned char* r, int64_t index)
{
    double xyz[3];
    std::memcpy(xyz, r + RND_NAME_BYTES, sizeof(xyz));
    const bool finite = std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
    return finite ? stFileCheck{} : Damage(FILE_BAD_VALUE, index);
}

} // namespace

stFileCheck CheckVewFile(FILE* fp, stVewLayout* layout, const stFileProgress& progress)
{
    const int64_t bytes = StreamBytes(fp);
    // A hole (never written) in the file: its counts and records are not what was saved.
    const int64_t written = StreamBytesBeforeHole(fp);
    if (written < bytes) return Damage(FILE_HOLE, written + 1);
    std::rewind(fp);
    int32_t n = 0;
    if (!ReadInt32(fp, &n)) return ShortRead(fp, 0);
    if (n < 0) return Damage(FILE_BAD_COUNT, 0);
    if (VewFileBytes(n, 0, 0) > bytes) return Damage(FILE_TRUNCATED, 0);

    bool longNames = false;
    stFileCheck c = ForEachRecord(fp, n, VEW_POINT_BYTES, progress, 4,
                                  [&longNames](const unsigned char* r, int64_t index) {
                                      longNames = longNames || strnlen(reinterpret_cast<const char*>(r),
                                                                       RND_NAME_BYTES) > RND_NAME_CHARS;
                                      return CheckVewPointRecord(r, index);
                                  });
    if (!c.Sound()) return c;

    unsigned char header[TRI_HEADER_BYTES];
    if (!ReadExact(fp, header, sizeof(header))) return ShortRead(fp, 0);
    const int32_t m = Int32At(header + 4 * TRI_HEADER_COUNT);
    c = CheckTriHeaderFields(Int32At(header + 4 * TRI_HEADER_FLAG), m);
    if (!c.Sound()) return c;
    if (VewFileBytes(n, m, 0) > bytes) return Damage(FILE_TRUNCATED, 0);
    if (m > 0) {
        c = CheckTriRecords(fp, m, n, progress, static_cast<uint64_t>(VewFileBytes(n, 0, 0) - 4));
        if (!c.Sound()) return c;
    }

    int32_t k = 0;
    if (!ReadInt32(fp, &k)) return ShortRead(fp, 0);
    if (k < 0 || k > BND_FILE_MAX_POINTS) return Damage(FILE_BAD_COUNT, 0);
    if (VewFileBytes(n, m, k) > bytes) return Damage(FILE_TRUNCATED, 0);
    // Bytes beyond what the counts say: the counts are not those of this file.
    if (VewFileBytes(n, m, k) < bytes) return Damage(FILE_BAD_SIZE, 0);
    c = ForEachRecord(fp, k, 4, progress, static_cast<uint64_t>(VewFileBytes(n, m, 0)),
                      [n](const unsigned char* r, int64_t index) {
                          const int32_t e = Int32At(r);
                          return (e >= 1 && e <= n) ? stFileCheck{} : Damage(FILE_BAD_INDEX, index);
                      });
    if (!c.Sound()) return c;

    layout->points = n;
    layout->triFlag = Int32At(header + 4 * TRI_HEADER_FLAG);
    layout->lines = m;
    layout->longNames = longNames;
    layout->outline = k;
    return {};
}

stFileCheck ReadVewContent(FILE* fp, const stVewLayout& layout, stRndPoint* points, stTriLine* lines,
                           int32_t* list, const stFileProgress& progress, stShortenedNames* shortened)
{
    const int32_t n = layout.points, m = layout.lines > 0 ? layout.lines : 0, k = layout.outline;
    std::rewind(fp);
    int32_t stored = 0;
    if (!ReadInt32(fp, &stored) || stored != n) return ShortRead(fp, 0);

    ClearRecord(&points[0]);
    // Every record is checked again as it is taken: a file written over in place
    // since the first pass is refused rather than held unchecked.
    stShortenedNames noted;
    // Names are noted (each kept to find those that meet) only when one is longer
    // than the point file's columns: most snapshots have none.
    stShortenedNames* toNote = layout.longNames ? &noted : nullptr;
    stFileCheck c = ForEachRecord(fp, n, VEW_POINT_BYTES, progress, 4, [points, toNote](const unsigned char* r,
                                                                                         int64_t index) {
        if (const stFileCheck bad = CheckVewPointRecord(r, index); !bad.Sound()) return bad;
        stRndPoint& p = points[index];
        ClearRecord(&p);
        // The field holds more than the point file's name columns: a longer name
        // is shortened now, keeping the number that tells it apart, and noted.
        const std::string name = FitRndName(
            SjisCut(std::string_view(reinterpret_cast<const char*>(r), RND_NAME_BYTES), RND_NAME_BYTES - 1), toNote);
        std::memcpy(p.name, name.data(), name.size());
        std::memcpy(&p.X, r + RND_NAME_BYTES, 3 * sizeof(double));
        std::memcpy(&p.flag1, r + RND_NAME_BYTES + 24, sizeof(int16_t));
        std::memcpy(&p.flag3, r + RND_NAME_BYTES + 26, sizeof(int16_t));
        return stFileCheck{};
    });
    if (!c.Sound()) return c;
    EndRecordAfter(points + 1, n);

    unsigned char header[TRI_HEADER_BYTES];
    if (!ReadExact(fp, header, sizeof(header))) return ShortRead(fp, 0);
    if (Int32At(header + 4 * TRI_HEADER_COUNT) != layout.lines) return Damage(FILE_BAD_COUNT, 0);
    if (Int32At(header + 4 * TRI_HEADER_FLAG) != layout.triFlag) return {FILE_BAD_VALUE, 0, VEW_CHANGED_TEXT};
    if (m > 0) {
        c = ReadTriRecords(fp, m, n, lines + 1, progress, static_cast<uint64_t>(VewFileBytes(n, 0, 0) - 4));
        if (!c.Sound()) return c;
        TriEndRecord(&lines[m + 1]);
    }

    int32_t storedK = 0;
    if (!ReadInt32(fp, &storedK) || storedK != k) return ShortRead(fp, 0);
    std::memset(list, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
    c = ForEachRecord(fp, k, 4, progress, static_cast<uint64_t>(VewFileBytes(n, m, 0)),
                      [n, list, points](const unsigned char* r, int64_t index) {
                          const int32_t e = Int32At(r);
                          if (e < 1 || e > n) return Damage(FILE_BAD_INDEX, index);
                          list[index] = e;
                          points[e].state = RND_STATE_OUTLINE;
                          return stFileCheck{};
                      });
    if (!c.Sound()) return c;
    list[0] = k;
    if (k > 0) list[k + 1] = list[1];
    if (shortened) *shortened = std::move(noted);
    return {};
}

void FormatVewPoint(const stRndPoint& point, unsigned char* out)
{
    std::memset(out, 0, RND_NAME_BYTES);
    std::memcpy(out, point.name, strnlen(point.name, RND_NAME_BYTES));
    std::memcpy(out + RND_NAME_BYTES, &point.X, 3 * sizeof(double));
    std::memcpy(out + RND_NAME_BYTES + 24, &point.flag1, sizeof(int16_t));
    std::memcpy(out + RND_NAME_BYTES + 26, &point.flag3, sizeof(int16_t));
}

// ---- Contour level index -------------------------------------------------------------------

stFileCheck ReadContourLevels(FILE* fp, double levels[CONTOUR_LEVEL_HEADER_RECORDS])
{
    unsigned char head[CONTOUR_LEVEL_RECORD_BYTES * CONTOUR_LEVEL_HEADER_RECORDS];
    if (!ReadExact(fp, head, sizeof(head))) return ShortRead(fp, 0);
    double read[CONTOUR_LEVEL_HEADER_RECORDS];
    for (int i = 0; i < CONTOUR_LEVEL_HEADER_RECORDS; ++i) {
        std::memcpy(&read[i], head + i * CONTOUR_LEVEL_RECORD_BYTES, sizeof(double));
        if (!std::isfinite(read[i])) return Damage(FILE_BAD_VALUE, i + 1);
    }
    std::copy(read, read + CONTOUR_LEVEL_HEADER_RECORDS, levels);
    return {};
}

// ---- Backup settings --------------------------------------------------------------------------

stFileCheck ReadBackupSettingsText(FILE* fp, stBackupSettings* out)
{
    static constexpr char LINE_TOO_LONG_TEXT[] = "行が長すぎます。";
    static constexpr char CUT_TEXT[] =
        "ファイルが行の途中で終わっています（途中で切れたファイルのため、どの行の設定も使いません）。";
    // The lines go into a copy: a file found cut changes none of the settings.
    stBackupSettings read = *out;
    stBackupSettings* s = &read;
    CLineReader lines(fp);
    const char* line;
    size_t length;
    int32_t v = 0;
    stFileCheck unread;   // the first line that could not be read
    const auto note = [&unread](const stFileCheck& c) {
        if (unread.Sound()) unread = c;
    };
    // The end of the file is no damage (the lines not there leave their settings);
    // a line too long for any reader, or a read error, is. The program ends each
    // of the first three lines with a line end (older files have only those
    // three): a file that ends inside one of them was cut there, its path cut to
    // a folder or its number to its first digits, and is no file of fewer lines.
    stFileCheck cut;
    const auto next = [&] {
        if (!lines.Next(&line, &length)) {
            note(lines.EndDamage());
            return false;
        }
        if (lines.Ended() || lines.LineNumber() > 3) return true;
        cut = {FILE_TRUNCATED, lines.LineNumber(), CUT_TEXT};
        return false;
    };
    // A line that is no whole number leaves its setting as it was.
    if (next()) {
        const eNumberFault fault = ReadIntegerField(line, line + length, INT32_MIN, INT32_MAX, &v);
        if (fault == NUMBER_OK) s->prompt = v;
        else note(NumberDamage(1, fault));
    }
    if (next()) {
        const eNumberFault fault = ReadIntegerField(line, line + length, 1, BACKUP_INTERVAL_MAX, &v);
        if (fault == NUMBER_OK) s->interval = v;
        else note(NumberDamage(2, fault));
    }
    // The limits count the line end, as the lines were counted when written; an
    // empty line is no path.
    if (next()) {
        if (length + 1 > BACKUP_LINE_MAX) {
            note({FILE_LINE_TOO_LONG, 3, LINE_TOO_LONG_TEXT});
        } else if (length >= 1) {
            std::memcpy(s->path, line, length);
            s->path[length] = '\0';
        }
    }
    // The fourth is 1 only for the number 1; missing, too long or another number, 0.
    const bool fourth = next();
    if (!cut.Sound()) return cut;
    if (fourth && length + 1 > BACKUP_LINE_MAX) note({FILE_LINE_TOO_LONG, 4, LINE_TOO_LONG_TEXT});
    if (!fourth || length + 1 > BACKUP_LINE_MAX) {
        s->toWorkFolder = 0;
    } else {
        const eNumberFault fault = ReadIntegerField(line, line + length, INT32_MIN, INT32_MAX, &v);
        if (fault == NUMBER_OK) s->toWorkFolder = v == 1 ? 1 : 0;
        else if (fault == NUMBER_OUT_OF_RANGE) s->toWorkFolder = 0;
        if (fault != NUMBER_OK) note(NumberDamage(4, fault));
    }
    *out = read;
    return unread;
}
