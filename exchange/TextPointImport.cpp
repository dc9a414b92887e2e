// ImportTextPoints: the program's own ".RND" text, SIMA point records, point
// text and the fixed-column layouts, chosen by the kind of the options.

#include "exchange/ImportAppend.h"

#include "app/DocFileFormats.h"

#include <cstring>

namespace {

// Picks the rules and the line parser for the kind of import and leaves the reading to
// ReadPointText. The thunks fit two parsers to one callback signature, and each casts the untyped
// context to its own type, so thunk and context must be passed as a matching pair.
constexpr int TEXT_HEADER_LINES_RND = 5;
// Lives outside the thunk, so the parsed record and its name are still there after the thunk
// returns.
struct stRndContext {
    stRndPoint rec;
};

eLineParse ParseRndThunk(void* context, char* line, size_t length, const stTabLayout&, stParsedPoint* p)
{
    *p = stParsedPoint{};
    p->fields = static_cast<int32_t>(length);
    auto* c = static_cast<stRndContext*>(context);
    bool blank = true;
    for (size_t i = 0; i < length && blank; ++i) blank = line[i] == ' ' || line[i] == '\t';
    // Blank lines leave before ParseRndLine, so they are not reported as bad numbers.
    if (blank) return LINE_IGNORED;
    if (!ParseRndLine(line, length, &c->rec)) {
        p->fault = LINE_FAULT_NUMBER;
        return LINE_BAD;
    }
    p->x = c->rec.X;
    p->y = c->rec.Y;
    p->z = c->rec.Z;
    p->hasZ = true;
    p->name = c->rec.name;
    // The length is bounded because a name may fill all RND_NAME_BYTES without a NUL.
    p->nameLength = strnlen(c->rec.name, RND_NAME_BYTES);
    p->flag1 = c->rec.flag1;
    p->flag2 = c->rec.flag2;
    p->flag3 = c->rec.flag3;
    return LINE_POINT;
}

eLineParse ParseTextThunk(void* context, char* line, size_t length, const stTabLayout& tabs, stParsedPoint* p)
{
    return ParseTextLine(*static_cast<const int32_t*>(context), line, length, p, tabs);
}

} // namespace

int ImportTextPoints(const char* path, const stImportOptions& options, const char* caption,
                     stImportFileReport* report)
{
    stTextReadRules rules;
    rules.classes = options.kind == IMPORT_KIND_TEXT;
    rules.alwaysClasses = true;
    rules.headingLine = options.kind == IMPORT_KIND_TEXT;
    rules.tabLayout = options.kind == IMPORT_KIND_TEXT;
    if (options.kind == IMPORT_KIND_RANDOM) {
        rules.headerLines = TEXT_HEADER_LINES_RND;
        stRndContext context{};
        return ReadPointText(path, options, caption, report, rules, ParseRndThunk, &context);
    }
    int32_t kind = options.kind;
    return ReadPointText(path, options, caption, report, rules, ParseTextThunk, &kind);
}
