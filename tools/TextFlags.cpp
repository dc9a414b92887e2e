#include "TextFlags.h"

#include "app/Report.h"
#include "app/TextHelpers.h"
#include "background/ImageColors.h"
#include "platform/base/Win32Types.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

stTextFlag g_TextFlags[TEXT_FLAG_LIMIT + 1];
int32_t g_TextFlagCount = 0;
int32_t g_SelectedTextFlag = 0;
int32_t g_ShowTextFlags = 0;
int32_t g_TextFlagSizes[TEXT_FLAG_SIZE_CLASSES + 1] = {14, 14, 17, 20};

namespace {

constexpr char WIDE_COMMA[] = "\x81\x43";   // "，" in CP932

// Copies text into a record field of n bytes, cut on a character boundary.
void CopyCut(char* field, size_t n, const char* text)
{
    const size_t len = strnlen(text, n);
    std::memcpy(field, text, len);
    field[len < n ? len : n - 1] = '\0';
    TruncateSjisString(field, static_cast<int>(n - 1));
}

// Integer conversion of a field: leading blanks skipped, digits up to the first
// other character, 0 when there are none; values beyond int32 are clamped.
int32_t FieldInt(const char* text)
{
    const long v = std::strtol(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Floating-point conversion of a field; no number, infinities and NaN give 0.
double FieldDouble(const char* text)
{
    const double v = std::strtod(text, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// Reads one line of any length into line, without its line feed. False at the
// end of the file when nothing was read.
bool ReadLine(FILE* fp, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(fp)) != EOF) {
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

COLORREF FlagColorRef(int index)
{
    return ColorToRgb(PaletteBgr(PAL_TEXT_FLAG + index - 1));
}

void ReadHeader(std::string header)
{
    std::string copy = header;
    char* field = NextMbcsToken(copy.data(), ",");
    for (int i = 1; i <= TEXT_FLAG_COLORS && field; ++i, field = NextMbcsToken(nullptr, ",")) {
        const uint32_t ref = static_cast<uint32_t>(FieldInt(field));
        SetPaletteBgr(PAL_TEXT_FLAG + i - 1, ColorToRgb(ref));
    }
    if (!MbcsFindChar(header.c_str(), '*')) return;
    NextMbcsToken(header.data(), "*");   // the colours before the first asterisk
    field = NextMbcsToken(nullptr, "*");
    for (int cls = 1; cls <= TEXT_FLAG_SIZE_CLASSES && field; ++cls, field = NextMbcsToken(nullptr, "*"))
        g_TextFlagSizes[cls] = FieldInt(field);
}

// One flag line into record f; false when the line has no first field.
bool ReadFlagLine(std::string line, stTextFlag& f)
{
    char* field = NextMbcsToken(line.data(), ",");
    if (!field) return false;
    f = stTextFlag{};
    f.leader = TEXT_FLAG_DEFAULT_LEADER;
    f.size = 1;
    f.color = 1;
    f.x = FieldDouble(field);
    double* coords[] = {&f.y, &f.z};
    for (double* c : coords) {
        if (!(field = NextMbcsToken(nullptr, ","))) return true;
        *c = FieldDouble(field);
    }
    int32_t* ints[] = {&f.leader, &f.size, &f.color};
    for (int32_t* v : ints) {
        if (!(field = NextMbcsToken(nullptr, ","))) return true;
        *v = FieldInt(field);
    }
    if (!(field = NextMbcsToken(nullptr, ","))) return true;
    CopyCut(f.label, sizeof f.label, field);
    if (!(field = NextMbcsToken(nullptr, ","))) return true;
    CopyCut(f.link, sizeof f.link, field);
    return true;
}

} // namespace

// ---- Record text ------------------------------------------------------------------------------

void SetTextFlagLabel(stTextFlag& f, const char* text)
{
    std::string s;
    for (const char* p = text; *p; p = MbcsNext(p)) {
        const size_t n = MbcsCharLen(p);
        if (n == 1 && *p == ',') s += WIDE_COMMA;
        else if (n == 1 && (*p == '\n' || *p == '\r')) s += ' ';
        else s.append(p, n);
    }
    CopyCut(f.label, sizeof f.label, s.c_str());
}

void SetTextFlagLink(stTextFlag& f, const char* text) { CopyCut(f.link, sizeof f.link, text); }

// ---- File -------------------------------------------------------------------------------------

int WriteTextFlagFile(FILE* fp)
{
    if (!fp) return -1;
    bool ok = std::fprintf(fp, "%d,%d,%d,%d *%d *%d *%d\n", static_cast<int>(FlagColorRef(1)),
                           static_cast<int>(FlagColorRef(2)), static_cast<int>(FlagColorRef(3)),
                           static_cast<int>(FlagColorRef(4)), g_TextFlagSizes[1], g_TextFlagSizes[2],
                           g_TextFlagSizes[3]) >= 0;
    const int32_t count = std::min<int32_t>(g_TextFlagCount, TEXT_FLAG_LIMIT);
    for (int32_t i = 1; i <= count && ok; ++i) {
        stTextFlag label{};
        SetTextFlagLabel(label, g_TextFlags[i].label);   // a label set directly may still hold commas
        const stTextFlag& f = g_TextFlags[i];
        ok = std::fprintf(fp, "%.3f,%.3f,%.3f,%d,%d,%d,%s,%.*s\n", f.x, f.y, f.z, f.leader, f.size, f.color,
                          label.label, static_cast<int>(strnlen(f.link, sizeof f.link)), f.link) >= 0;
    }
    return (std::fclose(fp) == 0 && ok) ? 0 : -1;
}

void ReadTextFlagFile(const char* path, int32_t append)
{
    if (!append) g_TextFlagCount = 0;
    FILE* fp = kfopen(path, "rt");
    if (!fp) return;
    std::string line;
    if (ReadLine(fp, line)) {
        ReadHeader(line);
        while (ReadLine(fp, line) && (line.empty() || line[0] != '\0')) {
            if (line.empty()) continue;   // a blank line is no flag at the origin
            if (g_TextFlagCount >= TEXT_FLAG_LIMIT) {
                ReportMessage(LoadStringOrEmpty(IDS_TEXT_FLAG_LIMIT), MB_OK);
                break;
            }
            if (ReadFlagLine(line, g_TextFlags[g_TextFlagCount + 1])) ++g_TextFlagCount;
        }
        g_ShowTextFlags = 1;
    }
    std::fclose(fp);
}
