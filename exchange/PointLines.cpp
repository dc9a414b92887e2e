// Lines of point text: fields with quotes, how a file's tabs separate, whole-field
// numbers, and the line layouts of the delimited, custom-column, SIMA and
// fixed-column readers.

#include "exchange/PointLines.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "platform/base/FieldEdge.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int DELIMITED_FIELDS_MAX = 9;     // fields of a line the fixed layouts look at
constexpr int COLOUR_FIELDS = 7;            // X Y Z I R G B
constexpr int NAME_FIELD = 3;
constexpr int NAME_FIELD_BYTES = 11;        // bytes a name column gives
constexpr int NAME_TAKE_BYTES = 11;         // bytes of a name text looked at
constexpr int NAME_KEEP_BYTES = 8;          // bytes a point name keeps
constexpr int32_t INTENSITY_MAX = 9999;
constexpr int32_t KIND_TOKENS = 13;         // name, X, Y, Z in comma fields 3 to 6
constexpr char SIMA_POINT_RECORD[] = "A01";
constexpr int SIMA_FIELDS_MAX = 8;

// Columns of a fixed layout: 1-based start and width of each field.
struct stColumnsLayout {
    int32_t kind;
    int nameAt, nameWidth, xAt, xWidth, yAt, yWidth, zAt, zWidth;
};
constexpr stColumnsLayout FIXED_LAYOUTS[] = {
    {8, 12, 8, 35, 14, 56, 14, 83, 8},
    {9, 7, 8, 24, 15, 40, 15, 56, 15},
    {10, 8, 8, 17, 14, 32, 14, 51, 11},
    {11, 6, 15, 21, 15, 36, 15, 51, 12},
    {12, 59, 8, 32, 13, 19, 13, 45, 13},   // the coded record: Y stands before X
};
constexpr int CODED_KIND = 12;
constexpr int CODED_CODE_WIDTH = 4;
constexpr int32_t CODED_POINT_CODES[] = {1, 2, 5, 19, 27, 32};

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\x1A'; }

bool IsBlankSpan(const char* b, const char* e)
{
    for (; b < e; ++b)
        if (!IsBlankByte(*b)) return false;
    return true;
}

bool IsBlankSpan(const stTextSpan& s) { return IsBlankSpan(s.begin, s.end); }

// Separators and quotes are bytes below 0x40, which is below every second
// byte of a double-byte character: a byte that equals one is always a
// character of its own, so the walks below go byte by byte and still split a
// line only between characters.
static_assert(',' < 0x40 && '"' < 0x40 && ' ' < 0x40 && '\t' < 0x40);

bool IsSeparator(char c, char sep) { return sep == ' ' ? (c == ' ' || c == '\t') : c == sep; }

bool HasTab(const char* line, const char* end)
{
    return std::memchr(line, '\t', static_cast<size_t>(end - line)) != nullptr;
}

// The separator of a line: a comma outside quotes makes a comma line; a tab
// line's tabs separate as the file's layout says; otherwise runs of blanks.
char LineSeparator(const char* line, const char* end, const stTabLayout& tabs)
{
    if (HasUnquotedComma(line, end)) return ',';
    return tabs.exact && HasTab(line, end) ? '\t' : ' ';
}

// Two or more blanks and tabs in a row, a tab among them, between two fields
// (outside quotes): where runs count as one separator, an empty field may
// have stood there.
bool HasInnerTabRun(const char* line, const char* end)
{
    while (line < end && IsSeparator(*line, ' ')) ++line;
    while (end > line && IsSeparator(end[-1], ' ')) --end;
    bool quoted = false;
    int run = 0;
    bool tab = false;
    for (const char* q = line; q < end; ++q) {
        if (*q == '"') quoted = !quoted;
        if (quoted || !IsSeparator(*q, ' ')) {
            run = 0;
            tab = false;
            continue;
        }
        ++run;
        tab = tab || *q == '\t';
        if (run >= 2 && tab) return true;
    }
    return false;
}

// A line split with runs as one separator may have lost an empty field: a tab
// line with fewer fields than the file's longest tab line, tabs run together.
bool MayHaveLostField(const char* line, const char* end, char sep, int fields, const stTabLayout& tabs)
{
    return sep == ' ' && fields < tabs.runsFields && HasTab(line, end) && HasInnerTabRun(line, end);
}

eLineParse Bad(stParsedPoint* p, eLineFault why)
{
    p->fault = why;
    return LINE_BAD;
}

// A number field into *v: LINE_FAULT_FIELDS when it is empty, LINE_FAULT_NUMBER
// when it holds anything but one number, LINE_FAULT_RANGE for a number that
// is not finite or outside the rule's range.
eLineFault NumberField(const stTextSpan& s, double* v, const stNumberRule& rule = stNumberRule{})
{
    if (IsBlankSpan(s)) return LINE_FAULT_FIELDS;
    switch (ReadNumberField(s.begin, s.end, v, rule)) {
    case NUMBER_OK: return LINE_FAULT_NONE;
    case NUMBER_EMPTY:
    case NUMBER_NOT_NUMBER: return LINE_FAULT_NUMBER;
    default: return LINE_FAULT_RANGE;
    }
}

// A whole number of 0 or more (a colour value); "255.0" is 255.
eLineFault CountField(const stTextSpan& s, int32_t* v)
{
    stNumberRule rule;
    rule.low = 0;
    rule.high = std::numeric_limits<int32_t>::max();
    double d = 0;
    const eLineFault f = NumberField(s, &d, rule);
    if (f != LINE_FAULT_NONE) return f;
    if (d != std::floor(d)) return LINE_FAULT_NUMBER;
    *v = static_cast<int32_t>(d);
    return LINE_FAULT_NONE;
}

// The intensity as the float slot and the integer slot (truncated, held within int32).
eLineFault IntensityField(const stTextSpan& s, stParsedPoint* p)
{
    double d = 0;
    const eLineFault f = NumberField(s, &d);
    if (f != LINE_FAULT_NONE) return f;
    p->intensityF = static_cast<float>(d);
    p->intensityRead = d;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    p->intensity = static_cast<int32_t>(std::clamp(std::trunc(d), lo, hi));
    p->hasIntensity = true;
    return LINE_FAULT_NONE;
}

// X and Y from their fields; Z when z is given and not blank.
eLineParse TakeCoordinates(const stTextSpan& x, const stTextSpan& y, const stTextSpan* z, stParsedPoint* p)
{
    eLineFault f = NumberField(x, &p->x);
    if (f == LINE_FAULT_NONE) f = NumberField(y, &p->y);
    if (f != LINE_FAULT_NONE) return Bad(p, f);
    if (z && !IsBlankSpan(*z)) {
        f = NumberField(*z, &p->z);
        if (f != LINE_FAULT_NONE) return Bad(p, f);
        p->hasZ = true;
    }
    return LINE_POINT;
}

void TakeName(const stTextSpan& s, stParsedPoint* p)
{
    p->name = s.begin;
    p->nameLength = static_cast<size_t>(s.end - s.begin);
}

// Three commas in a row outside quotes.
bool HasCommaRun(const char* line, const char* end)
{
    bool quoted = false;
    int run = 0;
    for (const char* q = line; q < end; ++q) {
        if (*q == '"') quoted = !quoted;
        run = (!quoted && *q == ',') ? run + 1 : 0;
        if (run == 3) return true;
    }
    return false;
}

eLineParse ParseSimaLine(const char* line, size_t length, stParsedPoint* p)
{
    const char* end = line + length;
    stTextSpan f[SIMA_FIELDS_MAX];
    const int n = SplitPointFields(line, end, ',', f, SIMA_FIELDS_MAX, &p->fault);
    if (n < 0) return LINE_BAD;
    stTextSpan record = f[0];
    while (record.begin < record.end && IsBlankByte(*record.begin)) ++record.begin;
    while (record.end > record.begin && IsBlankByte(record.end[-1])) --record.end;
    const size_t recordBytes = sizeof(SIMA_POINT_RECORD) - 1;
    if (static_cast<size_t>(record.end - record.begin) != recordBytes ||
        std::memcmp(record.begin, SIMA_POINT_RECORD, recordBytes) != 0)
        return LINE_IGNORED;
    if (HasCommaRun(line, end)) return Bad(p, LINE_FAULT_EMPTY_RUN);
    // A01, number, name, X, Y, Z: an empty name is no name, an empty Z no Z.
    p->fields = n;
    if (n < 5) return Bad(p, LINE_FAULT_FIELDS);
    const eLineParse r = TakeCoordinates(f[3], f[4], n > 5 ? &f[5] : nullptr, p);
    if (r == LINE_POINT) TakeName(f[2], p);
    return r;
}

eLineParse ParseTokenLine(const char* line, size_t length, stParsedPoint* p)
{
    stTextSpan f[6];
    const int n = SplitPointFields(line, line + length, ',', f, 6, &p->fault);
    if (n < 0) return LINE_BAD;
    p->fields = n;
    if (n < 5) return Bad(p, LINE_FAULT_FIELDS);
    const eLineParse r = TakeCoordinates(f[3], f[4], n > 5 ? &f[5] : nullptr, p);
    if (r == LINE_POINT) TakeName(f[2], p);
    return r;
}

// The part of [line, end) at the 1-based column at with width bytes (empty
// beyond the line's end).
stTextSpan Columns(const char* line, const char* end, int at, int width)
{
    const char* b = line + (at - 1);
    if (b >= end) return {end, end};
    const char* e = end - b > width ? b + width : end;
    return {b, e};
}

// Whether the 1-based column lies in a field of the layout (the record code
// of the coded layout included).
bool InLayoutField(const stColumnsLayout& c, int column)
{
    auto in = [column](int at, int width) { return column >= at && column < at + width; };
    return in(c.nameAt, c.nameWidth) || in(c.xAt, c.xWidth) || in(c.yAt, c.yWidth) || in(c.zAt, c.zWidth) ||
           (c.kind == CODED_KIND && in(1, CODED_CODE_WIDTH));
}

// A number of the number field at column at runs on across the field's edge
// into a column no field has: the field holds only a part of it ("11.250"
// begun one column early would read as "1.250").
bool RunsPastField(const stColumnsLayout& c, const char* line, size_t length, int at, int width)
{
    const auto n = static_cast<int>(length);
    const int first = at - 1, last = at - 1 + width - 1;   // 0-based columns of the field
    const bool before = first > 0 && first < n && IsNumberByte(line[first]) && IsNumberByte(line[first - 1]) &&
                        !InLayoutField(c, first);
    const bool after = last + 1 < n && IsNumberByte(line[last]) && IsNumberByte(line[last + 1]) &&
                       !InLayoutField(c, last + 2);
    return before || after;
}

eLineParse ParseFixedColumns(const stColumnsLayout& c, const char* line, size_t length, stParsedPoint* p)
{
    const char* end = line + length;
    p->fields = static_cast<int32_t>(length);
    if (c.kind == CODED_KIND) {
        // The record code: a blank code column is no record; text is no code.
        const stTextSpan code = Columns(line, end, 1, CODED_CODE_WIDTH);
        int32_t v = 0;
        const eNumberFault f = ReadIntegerField(code.begin, code.end, INT32_MIN, INT32_MAX, &v);
        if (f == NUMBER_EMPTY) return LINE_IGNORED;
        if (f != NUMBER_OK) return Bad(p, f == NUMBER_NOT_NUMBER ? LINE_FAULT_NUMBER : LINE_FAULT_RANGE);
        bool point = false;
        for (int32_t k : CODED_POINT_CODES) point = point || v == k;
        if (!point) return LINE_IGNORED;
    }
    if (RunsPastField(c, line, length, c.xAt, c.xWidth) || RunsPastField(c, line, length, c.yAt, c.yWidth) ||
        RunsPastField(c, line, length, c.zAt, c.zWidth))
        return Bad(p, LINE_FAULT_NUMBER);
    const stTextSpan z = Columns(line, end, c.zAt, c.zWidth);
    const eLineParse r =
        TakeCoordinates(Columns(line, end, c.xAt, c.xWidth), Columns(line, end, c.yAt, c.yWidth), &z, p);
    if (r == LINE_POINT) TakeName(Columns(line, end, c.nameAt, c.nameWidth), p);
    return r;
}

} // namespace

// ---- Fields ---------------------------------------------------------------------------

int SplitPointFields(const char* line, const char* end, char sep, stTextSpan* out, int max, eLineFault* fault)
{
    const bool runs = sep == ' ';
    // Blanks around a field (tabs too, but where they separate).
    auto isPad = [sep](char c) { return c == ' ' || (c == '\t' && sep == ','); };
    int n = 0;
    const char* q = line;
    if (runs) {
        while (q < end && IsSeparator(*q, sep)) ++q;
        if (q == end) return 0;
    }
    while (n < max) {
        const char* s = q;
        while (s < end && (isPad(*s) || (runs && *s == '\t'))) ++s;
        stTextSpan field;
        if (s < end && *s == '"') {
            // Quoted: up to the quote that is not doubled; then only blanks.
            const char* c = s + 1;
            while (c < end) {
                if (*c == '"') {
                    if (c + 1 < end && c[1] == '"') {
                        c += 2;
                        continue;
                    }
                    break;
                }
                ++c;
            }
            if (c >= end) {
                *fault = LINE_FAULT_QUOTE;
                return -1;
            }
            field = {s + 1, c};
            q = c + 1;
            if (!runs)
                while (q < end && isPad(*q)) ++q;
            if (q < end && !IsSeparator(*q, sep)) {
                *fault = LINE_FAULT_QUOTE;
                return -1;
            }
        } else {
            if (runs) {
                while (q < end && *q != ' ' && *q != '\t') ++q;
            } else {
                const void* at = std::memchr(q, sep, static_cast<size_t>(end - q));
                q = at ? static_cast<const char*>(at) : end;
            }
            field = {s, q};
        }
        out[n++] = field;
        if (q == end) break;
        // Past the separator: one comma or tab, or a run of blanks and tabs.
        ++q;
        if (runs) {
            while (q < end && IsSeparator(*q, sep)) ++q;
            if (q == end) break;
        }
    }
    return n;
}

bool HasUnquotedComma(const char* line, const char* end)
{
    const size_t length = static_cast<size_t>(end - line);
    if (!std::memchr(line, '"', length)) return std::memchr(line, ',', length) != nullptr;
    bool quoted = false;
    for (const char* q = line; q < end; ++q) {
        if (*q == '"') quoted = !quoted;
        else if (*q == ',' && !quoted) return true;
    }
    return false;
}

int SplitFields(const char* line, std::vector<stFieldSpan>& fields, char sep, eLineFault* fault)
{
    return SplitFields(line, std::strlen(line), fields, sep, fault);
}

int SplitFields(const char* line, size_t length, std::vector<stFieldSpan>& fields, char sep, eLineFault* fault)
{
    fields.clear();
    stTextSpan spans[SPLIT_FIELDS_MAX];
    eLineFault why = LINE_FAULT_NONE;
    const int n = SplitPointFields(line, line + length, sep, spans, SPLIT_FIELDS_MAX, &why);
    if (fault) *fault = why;
    int32_t prevStart = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t length = static_cast<int32_t>(spans[i].end - spans[i].begin);
        const int32_t start = length ? static_cast<int32_t>(spans[i].begin - line) : prevStart;
        fields.push_back({start, length});
        prevStart = start;
    }
    return static_cast<int>(fields.size());
}

void CutImportName(const char* text, size_t length, char* out)
{
    std::memset(out, 0, RND_NAME_BYTES);
    if (!text) return;
    unsigned char kept[NAME_TAKE_BYTES];
    int n = 0;
    for (size_t i = 0; i < length && text[i] && n < NAME_TAKE_BYTES; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A tab or other control character would end the name in the point
        // writers that separate fields by it; it goes as a blank does.
        if (c == ' ' || c == '"' || c < 0x20 || c == 0x7f) continue;
        kept[n++] = c;
    }
    // Walk whole characters; a double-byte character that would pass byte 8, or a
    // lead byte without its trail, is left out.
    int cut = 0;
    while (cut < n) {
        const bool pair = IsSjisLeadByte(kept[cut]) && cut + 1 < n && IsSjisTrailByte(kept[cut + 1]);
        const int width = pair ? 2 : 1;
        if (!pair && IsSjisLeadByte(kept[cut])) break;
        if (cut + width > NAME_KEEP_BYTES) break;
        cut += width;
    }
    std::memcpy(out, kept, static_cast<size_t>(cut));
}

// ---- How a file's tabs separate -----------------------------------------------------------

void CTabLayoutScan::Add(const char* line, size_t length, bool ended)
{
    const char* end = line + length;
    if (!HasTab(line, end) || HasUnquotedComma(line, end)) return;
    stTextSpan f[SPLIT_FIELDS_MAX];
    eLineFault fault = LINE_FAULT_NONE;
    const int tabFields = SplitPointFields(line, end, '\t', f, SPLIT_FIELDS_MAX, &fault);
    const int runsFields = SplitPointFields(line, end, ' ', f, SPLIT_FIELDS_MAX, &fault);
    if (tabFields < 0 || runsFields < 0) return;   // refused for its quotes whatever the layout
    if (m_openTabFields >= 0) Take(m_openTabFields, m_openRunsFields);
    m_openTabFields = -1;
    if (ended) {
        Take(tabFields, runsFields);
    } else {
        m_openTabFields = tabFields;
        m_openRunsFields = runsFields;
    }
}

void CTabLayoutScan::Take(int tabFields, int runsFields)
{
    m_tabFields = m_tabFields == -1 || m_tabFields == tabFields ? tabFields : -2;
    m_runsFields = std::max(m_runsFields, runsFields);
}

stTabLayout CTabLayoutScan::Layout() const
{
    int tabFields = m_tabFields, runsFields = m_runsFields;
    // A last line without its end takes part unless it is shorter than the others.
    if (m_openTabFields >= 0 && !(tabFields >= 0 && m_openTabFields < tabFields)) {
        tabFields = tabFields == -1 || tabFields == m_openTabFields ? m_openTabFields : -2;
        runsFields = std::max(runsFields, m_openRunsFields);
    }
    stTabLayout layout;
    layout.exact = tabFields >= 0;
    layout.runsFields = runsFields;
    return layout;
}

// ---- Delimited lines ------------------------------------------------------------------

eLineParse ParseDelimitedLine(char* line, size_t length, bool swapXY, stParsedPoint* p, const stTabLayout& tabs)
{
    *p = stParsedPoint{};
    const char* end = line + length;
    if (IsBlankSpan(line, end)) return LINE_IGNORED;
    stTextSpan f[DELIMITED_FIELDS_MAX];
    const char sep = LineSeparator(line, end, tabs);
    int n = SplitPointFields(line, end, sep, f, DELIMITED_FIELDS_MAX, &p->fault);
    if (n < 0) return LINE_BAD;
    p->fields = n;
    if (MayHaveLostField(line, end, sep, n, tabs)) return Bad(p, LINE_FAULT_LAYOUT);
    // Empty fields at the end hold nothing (spreadsheets pad their rows with
    // them; a row of empty fields is no line). A colour line keeps its empty
    // fields when a colour (fields 5 to 7) is there.
    const int written = n;
    while (n > 0 && IsBlankSpan(f[n - 1])) --n;
    if (n == 0) return LINE_IGNORED;
    if (written >= COLOUR_FIELDS && !(IsBlankSpan(f[4]) && IsBlankSpan(f[5]) && IsBlankSpan(f[6])))
        n = std::max(n, COLOUR_FIELDS);
    if (n < 2) return Bad(p, LINE_FAULT_FIELDS);
    const eLineParse r = TakeCoordinates(f[swapXY ? 1 : 0], f[swapXY ? 0 : 1], n >= 3 ? &f[2] : nullptr, p);
    if (r != LINE_POINT) return r;
    if (n >= COLOUR_FIELDS) {
        eLineFault why = IntensityField(f[3], p);
        if (why == LINE_FAULT_NONE) why = CountField(f[4], &p->red);
        if (why == LINE_FAULT_NONE) why = CountField(f[5], &p->green);
        if (why == LINE_FAULT_NONE) why = CountField(f[6], &p->blue);
        if (why != LINE_FAULT_NONE) return Bad(p, why);
        p->hasColour = true;
    } else if (n > NAME_FIELD && f[NAME_FIELD].begin < f[NAME_FIELD].end &&
               static_cast<unsigned char>(*f[NAME_FIELD].begin) >= 32) {
        TakeName(f[NAME_FIELD], p);
    }
    return LINE_POINT;
}

// ---- Lines of a column list -----------------------------------------------------------

eLineParse ParseSeparatedLine(char* line, size_t length, const std::vector<int32_t>& fieldIds,
                              std::vector<stFieldSpan>& spans, stParsedPoint* p, const stTabLayout& tabs)
{
    *p = stParsedPoint{};
    const char* end = line + length;
    if (IsBlankSpan(line, end)) return LINE_IGNORED;
    const char sep = LineSeparator(line, end, tabs);
    const int n = SplitFields(line, length, spans, sep, &p->fault);
    if (p->fault != LINE_FAULT_NONE) return LINE_BAD;
    p->fields = n;
    if (MayHaveLostField(line, end, sep, n, tabs)) return Bad(p, LINE_FAULT_LAYOUT);
    stTextSpan f[SPLIT_FIELDS_MAX];
    for (int i = 0; i < n; ++i) f[i] = {line + spans[i].start, line + spans[i].start + spans[i].length};
    bool hasX = false, hasY = false, hasZ = false, hasR = false, hasG = false, hasB = false;
    eLineFault why = LINE_FAULT_NONE;
    for (int i = 0; i < n && i < static_cast<int>(fieldIds.size()) && why == LINE_FAULT_NONE; ++i) {
        const int32_t id = fieldIds[i];
        // An empty colour or intensity field is no value, an empty Z field no
        // height (the reader keeps such a point out of the TIN); X and Y are
        // checked below.
        if (IsBlankSpan(f[i]) && id != COLUMN_NAME) {
            hasZ = hasZ || id == COLUMN_Z;
            continue;
        }
        switch (id) {
        case COLUMN_X: why = NumberField(f[i], &p->x); hasX = true; break;
        case COLUMN_Y: why = NumberField(f[i], &p->y); hasY = true; break;
        case COLUMN_Z: why = NumberField(f[i], &p->z); hasZ = p->hasZ = true; break;
        case COLUMN_R: why = CountField(f[i], &p->red); hasR = true; break;
        case COLUMN_G: why = CountField(f[i], &p->green); hasG = true; break;
        case COLUMN_B: why = CountField(f[i], &p->blue); hasB = true; break;
        case COLUMN_I:
            why = IntensityField(f[i], p);
            p->intensity = std::min(p->intensity, INTENSITY_MAX);
            break;
        case COLUMN_NAME:
            p->name = f[i].begin;
            p->nameLength = std::min<size_t>(static_cast<size_t>(f[i].end - f[i].begin), NAME_FIELD_BYTES);
            break;
        default: break;
        }
    }
    if (why != LINE_FAULT_NONE) return Bad(p, why);
    if (!hasX || !hasY || !hasZ) return Bad(p, LINE_FAULT_FIELDS);
    const bool rgb = hasR && hasG && hasB;
    if (p->hasIntensity && !rgb) {
        p->red = p->green = p->blue = 255;
        p->hasColour = true;
    } else if (rgb) {
        p->hasColour = true;
    }
    return LINE_POINT;
}

// ---- SIMA, token and fixed-column lines ---------------------------------------------------

eLineParse ParseTextLine(int32_t kind, char* line, size_t length, stParsedPoint* p, const stTabLayout& tabs)
{
    *p = stParsedPoint{};
    if (IsBlankSpan(line, line + length)) return LINE_IGNORED;
    if (kind == 1) return ParseSimaLine(line, length, p);
    if (kind == 2) return ParseDelimitedLine(line, length, false, p, tabs);
    if (kind == KIND_TOKENS) return ParseTokenLine(line, length, p);
    for (const stColumnsLayout& c : FIXED_LAYOUTS)
        if (c.kind == kind) return ParseFixedColumns(c, line, length, p);
    return LINE_IGNORED;
}
