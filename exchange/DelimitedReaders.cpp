// Point text readers: the fixed layouts of delimited text, the layouts of the
// custom column list, and the read loop all text readers share.

#include "exchange/ImportAppend.h"

#include "app/DocFileFormats.h"
#include "app/TextHelpers.h"
#include "exchange/TextLineSource.h"
#include "frame/MainFrm.h"

#include <cstring>
#include <ctime>

namespace {

constexpr int DELIMITED_FIELDS_MAX = 9;     // fields of a comma line (eight commas)
constexpr int BLANK_FIELDS_MAX = 8;
constexpr int COLOUR_COMMAS = 6;            // commas of the X Y Z I R G B layout
constexpr int COLOUR_FIELDS = 7;
constexpr int NAME_FIELD_BYTES = 11;        // bytes a name column gives
constexpr int32_t INTENSITY_MAX = 9999;
constexpr unsigned char BOM[] = {0xEF, 0xBB, 0xBF};
constexpr uint32_t PROGRESS_LINES_MASK = 1023;   // the clock is asked once in 1024 lines

bool IsBlankText(const char* line, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\x1A') return false;
    return true;
}

double Number(const stTextSpan& s) { return ParseDoubleSpan(s.begin, s.end); }

// The colour fields I R G B of a seven-field line.
void ReadColourFields(const stTextSpan* f, stParsedPoint* p)
{
    p->intensityF = static_cast<float>(ParseDoubleSpan(f[0].begin, f[0].end));
    p->intensity = ParseIntSpan(f[0].begin, f[0].end);
    p->red = ParseIntSpan(f[1].begin, f[1].end);
    p->green = ParseIntSpan(f[2].begin, f[2].end);
    p->blue = ParseIntSpan(f[3].begin, f[3].end);
    p->hasColour = p->hasIntensity = true;
}

void ShowStatusCount(const char* format)
{
    if (!g_MainFrame || !IsWindow(g_MainFrame->m_wndStatusBar.GetSafeHwnd())) return;
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(g_RndCount));
    InsertThousandsSeparators(digits);
    CString text;
    text.Format(format, digits);
    g_MainFrame->m_wndStatusBar.SetPaneText(0, text);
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

eLineParse ParseDelimitedThunk(void* context, char* line, size_t length, stParsedPoint* p)
{
    return ParseDelimitedLine(line, length, *static_cast<const bool*>(context), p);
}

eLineParse ParseSeparatedThunk(void* context, char* line, size_t length, stParsedPoint* p)
{
    auto* c = static_cast<stSeparatedContext*>(context);
    return ParseSeparatedLine(line, length, c->ids, c->spans, p);
}

} // namespace

// ---- Numbers in fields ---------------------------------------------------------------

bool StartsNumber(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p < end && *p == '.') ++p;
    return p < end && *p >= '0' && *p <= '9';
}

// ---- Delimited lines ------------------------------------------------------------------

eLineParse ParseDelimitedLine(char* line, size_t length, bool swapXY, stParsedPoint* p)
{
    *p = stParsedPoint{};
    if (IsBlankText(line, length)) return LINE_IGNORED;
    const char* end = line + length;
    if (std::memchr(line, ',', length)) {
        // One pass over the commas: the fields cut at the first eight, and where
        // two (or three) commas follow each other.
        const char* pair = nullptr;
        stTextSpan f[DELIMITED_FIELDS_MAX];
        int n = 0;
        const char* s = line;
        const char* fieldEnd = nullptr;
        for (const char* q = line; q < end; ++q) {
            if (*q != ',') continue;
            if (q + 1 < end && q[1] == ',') {
                if (q + 2 < end && q[2] == ',') return LINE_BAD;
                if (!pair) pair = q;
            }
            if (n < DELIMITED_FIELDS_MAX - 1) {
                f[n++] = {s, q};
                s = q + 1;
            } else if (!fieldEnd) {
                fieldEnd = q;
            }
        }
        if (pair) {
            // A missing field: at the end it is Z, elsewhere the name follows X and Y.
            stTextSpan t[3];
            const int k = CommaTokens(line, end, t, 3);
            if (k < 2 || !StartsNumber(t[0].begin, t[0].end) || !StartsNumber(t[1].begin, t[1].end)) return LINE_BAD;
            p->x = ParseCoordinateNumber(t[0].begin, t[0].end);
            p->y = ParseCoordinateNumber(t[1].begin, t[1].end);
            if (pair + 2 == end) {
                if (k > 2) {
                    p->z = ParseCoordinateNumber(t[2].begin, t[2].end);
                    p->hasZ = true;
                }
            } else if (k > 2) {
                p->name = t[2].begin;
                p->nameLength = static_cast<size_t>(t[2].end - t[2].begin);
            }
            return LINE_POINT;
        }
        f[n++] = {s, fieldEnd ? fieldEnd : end};
        const int commas = n - 1;
        const int xi = swapXY ? 1 : 0, yi = swapXY ? 0 : 1;
        if (!StartsNumber(f[xi].begin, f[xi].end) || !StartsNumber(f[yi].begin, f[yi].end)) return LINE_BAD;
        p->x = Number(f[xi]);
        p->y = Number(f[yi]);
        if (n >= 3) {
            if (!IsBlankText(f[2].begin, static_cast<size_t>(f[2].end - f[2].begin)) &&
                !StartsNumber(f[2].begin, f[2].end))
                return LINE_BAD;
            p->z = Number(f[2]);
            p->hasZ = true;
        }
        if (commas >= COLOUR_COMMAS) {
            ReadColourFields(&f[3], p);
        } else if (commas >= 3 && f[3].begin < f[3].end && static_cast<unsigned char>(*f[3].begin) >= 32) {
            p->name = f[3].begin;
            p->nameLength = static_cast<size_t>(f[3].end - f[3].begin);
        }
        return LINE_POINT;
    }
    char sep;
    if (std::memchr(line, ' ', length))
        sep = ' ';
    else if (std::memchr(line, '\t', length))
        sep = '\t';
    else
        return LINE_BAD;
    // A separator followed by a byte above it (as a signed byte) starts a field,
    // so a double-byte character after a blank starts none.
    stTextSpan f[BLANK_FIELDS_MAX];
    int n = 0;
    const char* q = line;
    while (q < end && *q == sep) ++q;
    if (q < end && static_cast<signed char>(*q) > sep) {
        f[n++] = {q, end};
        for (; q + 1 < end && n < BLANK_FIELDS_MAX; ++q) {
            if (*q == sep && static_cast<signed char>(q[1]) > sep) {
                f[n - 1].end = q;
                f[n++] = {q + 1, end};
            }
        }
    }
    if (n < 2) return LINE_BAD;
    const int xi = swapXY ? 1 : 0, yi = swapXY ? 0 : 1;
    if (!StartsNumber(f[xi].begin, f[xi].end) || !StartsNumber(f[yi].begin, f[yi].end)) return LINE_BAD;
    p->x = Number(f[xi]);
    p->y = Number(f[yi]);
    if (n >= 3) {
        if (!StartsNumber(f[2].begin, f[2].end)) return LINE_BAD;
        p->z = Number(f[2]);
        p->hasZ = true;
    }
    if (n >= COLOUR_FIELDS) {
        ReadColourFields(&f[3], p);
    } else if (n >= 4) {
        const char* e = f[3].end;
        while (e > f[3].begin && (e[-1] == sep || e[-1] == ' ')) --e;
        p->name = f[3].begin;
        p->nameLength = static_cast<size_t>(e - f[3].begin);
    }
    return LINE_POINT;
}

// ---- Lines of a column list -----------------------------------------------------------

eLineParse ParseSeparatedLine(char* line, size_t length, const std::vector<int32_t>& fieldIds,
                              std::vector<stFieldSpan>& spans, stParsedPoint* p)
{
    *p = stParsedPoint{};
    if (IsBlankText(line, length)) return LINE_IGNORED;
    char sep;
    if (std::memchr(line, ',', length))
        sep = ',';
    else if (std::memchr(line, ' ', length))
        sep = ' ';
    else if (std::memchr(line, '\t', length))
        sep = '\t';
    else
        return LINE_BAD;
    const int n = SplitFields(line, spans, sep);
    bool hasX = false, hasY = false, hasZ = false, hasR = false, hasG = false, hasB = false;
    for (int i = 0; i < n && i < static_cast<int>(fieldIds.size()); ++i) {
        const char* b = line + spans[i].start;
        const char* e = b + spans[i].length;
        switch (fieldIds[i]) {
        case COLUMN_X: hasX = StartsNumber(b, e); p->x = ParseDoubleSpan(b, e); break;
        case COLUMN_Y: hasY = StartsNumber(b, e); p->y = ParseDoubleSpan(b, e); break;
        case COLUMN_Z: hasZ = StartsNumber(b, e); p->z = ParseDoubleSpan(b, e); break;
        case COLUMN_R: hasR = true; p->red = ParseIntSpan(b, e); break;
        case COLUMN_G: hasG = true; p->green = ParseIntSpan(b, e); break;
        case COLUMN_B: hasB = true; p->blue = ParseIntSpan(b, e); break;
        case COLUMN_I:
            p->hasIntensity = true;
            p->intensityF = static_cast<float>(ParseDoubleSpan(b, e));
            p->intensity = std::min(ParseIntSpan(b, e), INTENSITY_MAX);
            break;
        case COLUMN_NAME:
            p->name = b;
            p->nameLength = std::min<size_t>(static_cast<size_t>(spans[i].length), NAME_FIELD_BYTES);
            break;
        default: break;
        }
    }
    if (!hasX || !hasY || !hasZ) return LINE_BAD;
    p->hasZ = true;
    const bool rgb = hasR && hasG && hasB;
    if (p->hasIntensity && !rgb) {
        p->red = p->green = p->blue = 255;
        p->hasColour = true;
    } else if (rgb) {
        p->hasColour = true;
    }
    return LINE_POINT;
}

// ---- The read loop --------------------------------------------------------------------

int ReadPointText(const char* path, const stImportOptions& options, const char* caption,
                  stImportFileReport* report, const stTextReadRules& rules,
                  eLineParse (*parse)(void* context, char* line, size_t length, stParsedPoint* p), void* context)
{
    g_DataModified = -1;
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
    CImportProgress progress(caption, static_cast<uint64_t>(std::max<int64_t>(source.FileBytes(), 1)));
    int result = IMPORT_DONE;
    int32_t colourBits = 0;
    bool anyIntensity = false;
    char* line;
    size_t length;
    stParsedPoint p;
    uint32_t sinceStep = 0;
    while (source.Next(&line, &length)) {
        const int64_t number = source.LineNumber();
        if (number <= rules.headerLines) continue;
        if (number == 1 && length >= 3 && std::memcmp(line, BOM, 3) == 0) {
            line += 3;
            length -= 3;
        }
        if (source.Overlong()) {
            report->NoteBad(number);
            continue;
        }
        if (rules.hashLinesIgnored && line[0] == '#') continue;
        const eLineParse r = parse(context, line, length, &p);
        if (r == LINE_IGNORED) continue;
        if (r == LINE_BAD) {
            // A first line that is no point is a heading.
            if (number > 1 || rules.headerLines > 0) report->NoteBad(number);
            continue;
        }
        const double z = p.hasZ ? p.z : 0.0;
        if (z == 0.0 && !options.readZeroZ) continue;
        if (options.addError) error.Apply(&p.x, &p.y);
        stRndPoint* rec = append.Add();
        if (!rec) {
            result = IMPORT_NO_MEMORY;
            break;
        }
        StoreParsedPoint(p, options.invertZ ? -z : z, static_cast<int16_t>(options.plotMode), rec);
        if (p.hasColour) colourBits |= p.red | p.green | p.blue;
        if (p.hasIntensity) {
            anyIntensity = true;
            if (p.intensity <= options.intensityLimit) {
                if (options.intensityAction == IMPORT_INTENSITY_INVALID) rec->flag1 = 1;
                if (options.intensityAction == IMPORT_INTENSITY_DISCARD) append.Drop();
            }
        }
        if ((++sinceStep & PROGRESS_LINES_MASK) == 0) progress.Step(source.BytesDone(), append.Added());
    }
    if (source.Failed()) report->damaged = true;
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
    bool swap = options.swapXY != 0;
    return ReadPointText(path, options, caption, report, rules, ParseDelimitedThunk, &swap);
}

int ImportSeparatedPoints(const char* path, const stImportOptions& options,
                          const std::vector<stColumnItem>& columns, const char* caption,
                          stImportFileReport* report)
{
    if (g_MainFrame && IsWindow(g_MainFrame->m_wndStatusBar.GetSafeHwnd()))
        g_MainFrame->m_wndStatusBar.SetPaneText(0, "file size Checking...");
    stSeparatedContext context;
    for (const stColumnItem& c : columns)
        if (c.enabled) context.ids.push_back(c.id);
    stTextReadRules rules;
    rules.hashLinesIgnored = options.kind == IMPORT_KIND_CUSTOM;
    rules.statusFormat = "%s Points";
    return ReadPointText(path, options, caption, report, rules, ParseSeparatedThunk, &context);
}
