// ImportTextPoints: the program's own ".RND" text, SIMA point records, point
// text and the fixed-column layouts, chosen by the kind of the options.

#include "exchange/ImportAppend.h"

#include "app/DocFileFormats.h"

#include <cstring>

namespace {

constexpr int TEXT_HEADER_LINES_RND = 5;
constexpr int TOKENS_MAX = 6;
constexpr char SIMA_POINT_RECORD[] = "A01";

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

// The part of [line, end) at the 1-based column at with width bytes (empty
// beyond the line's end).
stTextSpan Columns(const char* line, const char* end, int at, int width)
{
    const char* b = line + (at - 1);
    if (b >= end) return {end, end};
    const char* e = end - b > width ? b + width : end;
    return {b, e};
}

bool IsBlank(const stTextSpan& s)
{
    for (const char* p = s.begin; p < s.end; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

// X, Y, optional Z and the name from spans; false when X or Y is no number.
bool TakeSpans(const stTextSpan* name, const stTextSpan& x, const stTextSpan& y, const stTextSpan* z, stParsedPoint* p)
{
    if (!StartsNumber(x.begin, x.end) || !StartsNumber(y.begin, y.end)) return false;
    p->x = ParseCoordinateNumber(x.begin, x.end);
    p->y = ParseCoordinateNumber(y.begin, y.end);
    if (z && !IsBlank(*z)) {
        if (!StartsNumber(z->begin, z->end)) return false;
        p->z = ParseCoordinateNumber(z->begin, z->end);
        p->hasZ = true;
    }
    if (name) {
        p->name = name->begin;
        p->nameLength = static_cast<size_t>(name->end - name->begin);
    }
    return true;
}

eLineParse ParseTokens(const char* line, const char* end, int from, stParsedPoint* p)
{
    stTextSpan t[TOKENS_MAX];
    const int n = CommaTokens(line, end, t, TOKENS_MAX);
    if (n < from + 3) return LINE_BAD;
    return TakeSpans(&t[from], t[from + 1], t[from + 2], n > from + 3 ? &t[from + 3] : nullptr, p) ? LINE_POINT
                                                                                                 : LINE_BAD;
}

eLineParse ParseSimaLine(const char* line, size_t length, stParsedPoint* p)
{
    if (!std::strstr(line, SIMA_POINT_RECORD)) return LINE_IGNORED;
    if (std::strstr(line, ",,,")) return LINE_BAD;
    const char* end = line + length;
    const char* pair = std::strstr(line, ",,");
    if (!pair) return ParseTokens(line, end, 2, p);
    stTextSpan t[TOKENS_MAX];
    const int n = CommaTokens(line, end, t, TOKENS_MAX);
    if (pair + 2 == end) {   // the line ends with an empty Z
        if (n < 5) return LINE_BAD;
        return TakeSpans(&t[2], t[3], t[4], nullptr, p) ? LINE_POINT : LINE_BAD;
    }
    if (n < 4) return LINE_BAD;   // an empty name: X, Y and Z move up
    return TakeSpans(nullptr, t[2], t[3], n > 4 ? &t[4] : nullptr, p) ? LINE_POINT : LINE_BAD;
}

eLineParse ParseFixedColumns(const stColumnsLayout& c, const char* line, size_t length, stParsedPoint* p)
{
    const char* end = line + length;
    if (c.kind == CODED_KIND) {
        const stTextSpan code = Columns(line, end, 1, CODED_CODE_WIDTH);
        const int32_t v = ParseIntSpan(code.begin, code.end);
        bool point = false;
        for (int32_t k : CODED_POINT_CODES) point = point || v == k;
        if (!point) return LINE_IGNORED;
    }
    const stTextSpan name = Columns(line, end, c.nameAt, c.nameWidth);
    const stTextSpan x = Columns(line, end, c.xAt, c.xWidth);
    const stTextSpan y = Columns(line, end, c.yAt, c.yWidth);
    const stTextSpan z = Columns(line, end, c.zAt, c.zWidth);
    return TakeSpans(&name, x, y, &z, p) ? LINE_POINT : LINE_BAD;
}

struct stRndContext {
    stRndPoint rec;
};

eLineParse ParseRndThunk(void* context, char* line, size_t length, stParsedPoint* p)
{
    *p = stParsedPoint{};
    auto* c = static_cast<stRndContext*>(context);
    bool blank = true;
    for (size_t i = 0; i < length && blank; ++i) blank = line[i] == ' ' || line[i] == '\t';
    if (blank) return LINE_IGNORED;
    if (!ParseRndLine(line, length, &c->rec)) return LINE_BAD;
    p->x = c->rec.X;
    p->y = c->rec.Y;
    p->z = c->rec.Z;
    p->hasZ = true;
    p->name = c->rec.name;
    p->nameLength = strnlen(c->rec.name, RND_NAME_BYTES);
    p->flag1 = c->rec.flag1;
    p->flag2 = c->rec.flag2;
    p->flag3 = c->rec.flag3;
    return LINE_POINT;
}

eLineParse ParseTextThunk(void* context, char* line, size_t length, stParsedPoint* p)
{
    return ParseTextLine(*static_cast<const int32_t*>(context), line, length, p);
}

} // namespace

eLineParse ParseTextLine(int32_t kind, char* line, size_t length, stParsedPoint* p)
{
    *p = stParsedPoint{};
    bool blank = true;
    for (size_t i = 0; i < length && blank; ++i) blank = line[i] == ' ' || line[i] == '\t';
    if (blank) return LINE_IGNORED;
    if (kind == IMPORT_KIND_SIMA) return ParseSimaLine(line, length, p);
    if (kind == IMPORT_KIND_TEXT) return ParseDelimitedLine(line, length, false, p);
    if (kind == 13) return ParseTokens(line, line + length, 2, p);
    for (const stColumnsLayout& c : FIXED_LAYOUTS)
        if (c.kind == kind) return ParseFixedColumns(c, line, length, p);
    return LINE_IGNORED;
}

int ImportTextPoints(const char* path, const stImportOptions& options, const char* caption,
                     stImportFileReport* report)
{
    stTextReadRules rules;
    rules.classes = options.kind == IMPORT_KIND_TEXT;
    rules.alwaysClasses = true;
    if (options.kind == IMPORT_KIND_RANDOM) {
        rules.headerLines = TEXT_HEADER_LINES_RND;
        stRndContext context{};
        return ReadPointText(path, options, caption, report, rules, ParseRndThunk, &context);
    }
    int32_t kind = options.kind;
    return ReadPointText(path, options, caption, report, rules, ParseTextThunk, &kind);
}
