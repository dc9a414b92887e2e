// Point text readers: the fixed layouts of delimited text, the layouts of the
// custom column list, and the read loop all text readers share.

#include "exchange/ImportAppend.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

#include "app/DocFileFormats.h"
#include "app/TextHelpers.h"
#include "exchange/TextLineSource.h"

#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

constexpr unsigned char BOM[] = {0xEF, 0xBB, 0xBF};
constexpr uint32_t PROGRESS_LINES_MASK = 1023;   // the clock is asked once in 1024 lines

void ShowStatusCount(const char* format)
{
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(g_RndCount));
    InsertThousandsSeparators(digits);
    CString text;
    text.Format(format, digits);
    ShowStatusText(text);
}

double MonotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct stSeparatedContext {
    std::vector<int32_t> ids;
    std::vector<stFieldSpan> spans;
};

eLineParse ParseDelimitedThunk(void* context, char* line, size_t length, const stTabLayout& tabs,
                               stParsedPoint* p)
{
    return ParseDelimitedLine(line, length, *static_cast<const bool*>(context), p, tabs);
}

eLineParse ParseSeparatedThunk(void* context, char* line, size_t length, const stTabLayout& tabs,
                               stParsedPoint* p)
{
    auto* c = static_cast<stSeparatedContext*>(context);
    return ParseSeparatedLine(line, length, c->ids, c->spans, p, tabs);
}

// A line the read loop passes by without parsing it: a header line, or a
// comment line where the rules have them. The first line's byte-order mark
// is taken off.
bool SkipLine(const stTextReadRules& rules, int64_t number, char** line, size_t* length)
{
    if (number <= rules.headerLines) return true;
    if (number == 1 && *length >= 3 && std::memcmp(*line, BOM, 3) == 0) {
        *line += 3;
        *length -= 3;
    }
    return rules.hashLinesIgnored && (*line)[0] == '#';
}

// The file's tab layout from its data lines: blank lines, comment lines and a
// heading take no part. utf8: the file is read as UTF-8 (IsUtf8Text).
bool ScanTabLayout(const char* path, bool utf8, const stTextReadRules& rules, TextLineParser parse, void* context,
                   stTabLayout* layout)
{
    CTextLineSource source(path);
    if (!source.Opened()) return false;
    if (utf8) source.ConvertFromUtf8();
    CTabLayoutScan scan;
    char* line;
    size_t length;
    std::string first;
    while (source.Next(&line, &length)) {
        const int64_t number = source.LineNumber();
        if (source.Overlong() || SkipLine(rules, number, &line, &length) || IsBlankLine(line, length)) continue;
        if (number == 1 && rules.headingLine) {
            first.assign(line, length);
            stParsedPoint p;
            if (parse(context, first.data(), first.size(), stTabLayout{}, &p) == LINE_BAD &&
                p.fault == LINE_FAULT_NUMBER)
                continue;
        }
        scan.Add(line, length, source.LineEnded());
    }
    if (source.Failed()) return false;
    *layout = scan.Layout();
    return true;
}

// A name the point file could not hold as read (cut, or blanks, quotes or
// control characters taken out) is noted with its line; blanks around it are
// no part of it.
void NoteChangedName(const stParsedPoint& p, const stRndPoint& rec, int64_t line, int32_t point,
                     stImportFileReport* report)
{
    std::string_view read(p.name ? p.name : "", p.name ? p.nameLength : 0);
    read = read.substr(0, read.find('\0'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!read.empty() && blank(read.front())) read.remove_prefix(1);
    while (!read.empty() && blank(read.back())) read.remove_suffix(1);
    const std::string_view kept(rec.name, strnlen(rec.name, RND_NAME_BYTES));
    if (read == kept) return;
    if (report->changedNames.empty()) {
        report->firstNameRead.assign(read);
        report->firstNameKept.assign(kept);
    }
    report->changedNames.push_back({line, point});
}

} // namespace

// ---- The read loop --------------------------------------------------------------------

int ReadPointText(const char* path, const stImportOptions& options, const char* caption,
                  stImportFileReport* report, const stTextReadRules& rules, TextLineParser parse, void* context)
{
    MarkModified(DATA_PART_POINTS);
    stImportFileReport unused;
    if (!report) report = &unused;
    stAddedError error(options.errorDigits);
    double mark = MonotonicSeconds();
    // Seconds since the last mark, added to the timing part (only when timed).
    auto lap = [&mark](double stImportTimings::*part) {
        if (!g_ImportTimings) return;
        const double now = MonotonicSeconds();
        g_ImportTimings->*part += now - mark;
        mark = now;
    };
    const int32_t lines = CountTextLines(path);
    stTabLayout tabs;
    // A UTF-8 file (as most programs now write text) is read as the same
    // characters in CP932; the lines with characters CP932 lacks are noted.
    const bool utf8 = lines >= 0 && IsUtf8Text(path);
    if (lines >= 0 && rules.tabLayout && !ScanTabLayout(path, utf8, rules, parse, context, &tabs)) {
        report->openFailed = true;
        return IMPORT_UNUSABLE;
    }
    lap(&stImportTimings::count);
    if (lines < 0) {
        report->openFailed = true;
        return IMPORT_UNUSABLE;
    }
    CPointAppender append;
    if (!append.Room(lines, IMPORT_PRESIZE_MARGIN)) return IMPORT_NO_MEMORY;
    lap(&stImportTimings::memory);
    CTextLineSource source(path);
    if (!source.Opened()) {
        report->openFailed = true;
        return IMPORT_UNUSABLE;
    }
    if (utf8) source.ConvertFromUtf8();
    CImportProgress progress(caption, static_cast<uint64_t>(std::max<int64_t>(source.FileBytes(), 1)));
    int result = IMPORT_DONE;
    int32_t colourBits = 0;
    bool anyIntensity = false;
    char* line;
    size_t length;
    stParsedPoint p;
    uint32_t sinceStep = 0;
    int32_t pointFields = -1;   // fields of every point line so far; -2 once two differ
    while (source.Next(&line, &length)) {
        const int64_t number = source.LineNumber();
        if (number <= rules.headerLines) continue;
        if (source.Unheld() && report->unheldLines++ == 0) report->firstUnheldLine = number;
        if (source.Overlong()) {
            report->NoteBad(number, LINE_FAULT_LONG);
            continue;
        }
        if (SkipLine(rules, number, &line, &length)) continue;
        eLineParse r = parse(context, line, length, tabs, &p);
        if (r == LINE_IGNORED) continue;
        if (!source.LineEnded() && pointFields >= 0 && p.fields < pointFields) {
            p.fault = LINE_FAULT_CUT;
            r = LINE_BAD;
        }
        if (r == LINE_POINT) pointFields = pointFields == -1 || pointFields == p.fields ? p.fields : -2;
        if (r == LINE_BAD) {
            // Text where the numbers of a first line belong is a heading.
            const bool heading = number == 1 && rules.headingLine && p.fault == LINE_FAULT_NUMBER;
            report->NoteBad(number, heading ? LINE_FAULT_HEADING : p.fault);
            continue;
        }
        const double z = p.hasZ ? p.z : 0.0;
        if (z == 0.0 && !options.readZeroZ) {
            report->NoteBad(number, LINE_FAULT_NO_Z);
            continue;
        }
        if (options.addError) error.Apply(&p.x, &p.y);
        stRndPoint* rec = append.Add();
        if (!rec) {
            result = IMPORT_NO_MEMORY;
            break;
        }
        StoreParsedPoint(p, options.invertZ ? -z : z, static_cast<int16_t>(options.plotMode), rec);
        // An empty or missing Z is no height (our writers leave it so): the
        // point keeps its place but stays out of the TIN.
        if (!p.hasZ) rec->flag1 = 1;
        if (p.hasColour) colourBits |= p.red | p.green | p.blue;
        bool dropped = false;
        if (p.hasIntensity) {
            anyIntensity = true;
            // The value read, not the integer slot: 100.5 is above a limit of 100.
            if (p.intensityRead <= options.intensityLimit) {
                if (options.intensityAction == IMPORT_INTENSITY_INVALID) rec->flag1 = 1;
                if (options.intensityAction == IMPORT_INTENSITY_DISCARD) {
                    append.Drop();
                    ++report->discarded;
                    dropped = true;
                }
            }
        }
        if (!dropped && !p.hasColour) NoteChangedName(p, *rec, number, g_RndCount, report);
        if ((++sinceStep & PROGRESS_LINES_MASK) == 0) progress.Step(source.BytesDone(), append.Added());
    }
    if (source.Failed()) report->damaged = true;
    report->pointText = result == IMPORT_DONE;
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    ShowStatusCount(rules.statusFormat);
    lap(&stImportTimings::parse);
    if (append.Added() > 0) {
        if (rules.colourNames) WriteColourNames(&colourBits, append.First(), g_RndCount);
        if (rules.classes && (rules.alwaysClasses || anyIntensity))
            AssignIntensityClasses(g_RndPoints, append.First());
    }
    lap(&stImportTimings::classes);
    return result;
}

int ImportDelimitedPoints(const char* path, const stImportOptions& options, const char* caption,
                          stImportFileReport* report)
{
    stTextReadRules rules;
    rules.hashLinesIgnored = options.kind == IMPORT_KIND_CUSTOM;
    rules.alwaysClasses = true;
    rules.headingLine = true;
    rules.tabLayout = true;
    bool swap = options.swapXY != 0;
    return ReadPointText(path, options, caption, report, rules, ParseDelimitedThunk, &swap);
}

int ImportSeparatedPoints(const char* path, const stImportOptions& options,
                          const std::vector<stColumnItem>& columns, const char* caption,
                          stImportFileReport* report)
{
    ShowStatusText("file size Checking...");
    stSeparatedContext context;
    for (const stColumnItem& c : columns)
        if (c.enabled) context.ids.push_back(c.id);
    stTextReadRules rules;
    rules.hashLinesIgnored = options.kind == IMPORT_KIND_CUSTOM;
    rules.headingLine = true;
    rules.tabLayout = true;
    rules.statusFormat = "%s Points";
    return ReadPointText(path, options, caption, report, rules, ParseSeparatedThunk, &context);
}
