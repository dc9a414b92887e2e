#include "TextFlags.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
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
#include <cstring>
#include <string>
#include <vector>

stTextFlag g_TextFlags[TEXT_FLAG_LIMIT + 1];
int32_t g_TextFlagCount = 0;
int32_t g_SelectedTextFlag = 0;
int32_t g_ShowTextFlags = 0;
bool g_TextFlagsModified = false;
int32_t g_TextFlagSizes[TEXT_FLAG_SIZE_CLASSES + 1] = {14, 14, 17, 20};

namespace {

constexpr char WIDE_COMMA[] = "\x81\x43";   // "，" in CP932
// The longest line the writer makes: three numbers of up to 313 characters,
// three integers, the label and the link, and the commas.
constexpr size_t TFG_LINE_MAX_BYTES = 2048;


constexpr int32_t COLOR_VALUE_MAX = 0xFFFFFF;   // red + 256 green + 65536 blue
constexpr size_t FLAG_FIELDS = 8;               // x, y, z, leader, size, colour, label, link

// A field as one number, or as one integer within low..high.
eNumberFault FieldNumber(const char* text, double* value)
{
    return ReadNumberField(text, text + std::strlen(text), value);
}
eNumberFault FieldInt(const char* text, int32_t low, int32_t high, int32_t* value)
{
    return ReadIntegerField(text, text + std::strlen(text), low, high, value);
}

COLORREF FlagColorRef(int index)
{
    return ColorToRgb(PaletteBgr(PAL_TEXT_FLAG + index - 1));
}

// What a file holds, read whole before the table changes.
struct stFlagFile {
    int32_t colors[TEXT_FLAG_COLORS + 1] = {};
    size_t colorCount = 0;                     // colours 1..colorCount given
    int32_t sizes[TEXT_FLAG_SIZE_CLASSES + 1] = {};
    size_t sizeCount = 0;                      // classes 1..sizeCount given
    std::vector<stTextFlag> flags;
    bool full = false;                         // flags past the room were left
};

// The fields of text separated by delimiter; two in a row give an empty one,
// and a trail byte of a double-byte character never separates.
std::vector<std::string> SplitFields(std::string text, const char* delimiter)
{
    std::vector<std::string> fields;
    for (char* f = NextMbcsToken(text.data(), delimiter); f; f = NextMbcsToken(nullptr, delimiter))
        fields.emplace_back(f);
    return fields;
}

// The header (line `line`): four colour values separated by commas up to the
// first asterisk, then the class heights each after an asterisk; either part
// may hold fewer. The check of the first field that gives no number, or of a
// colour field more than four.
stFileCheck ReadHeader(const std::string& header, int64_t line, stFlagFile* out)
{
    const size_t star = header.find('*');
    const std::vector<std::string> colors = SplitFields(header.substr(0, star), ",");
    if (colors.size() > TEXT_FLAG_COLORS) return {FILE_BAD_VALUE, line, MANY_FIELDS_TEXT};
    for (const std::string& field : colors) {
        const eNumberFault f = FieldInt(field.c_str(), 0, COLOR_VALUE_MAX, &out->colors[++out->colorCount]);
        if (f != NUMBER_OK) return NumberDamage(line, f);
    }
    if (star == std::string::npos) return {};
    std::vector<std::string> sizes = SplitFields(header.substr(star + 1), "*");
    if (sizes.size() > TEXT_FLAG_SIZE_CLASSES) sizes.resize(TEXT_FLAG_SIZE_CLASSES);
    for (const std::string& field : sizes) {
        const eNumberFault f = FieldInt(field.c_str(), TEXT_FLAG_MIN_HEIGHT, TEXT_FLAG_MAX_HEIGHT,
                                        &out->sizes[++out->sizeCount]);
        if (f != NUMBER_OK) return NumberDamage(line, f);
    }
    return {};
}

// One flag line (line `line`) into f: x, y and z must be there; leader, size
// and colour index, the label and the link may be left off (a new flag's
// defaults then). The check of the first field that gives no number, or of a
// field past the link (a decimal comma, or a comma in a link: labels are
// written with full-width commas).
stFileCheck ReadFlagLine(const std::string& text, int64_t line, stTextFlag* f)
{
    const std::vector<std::string> fields = SplitFields(text, ",");
    if (fields.size() > FLAG_FIELDS) return {FILE_BAD_VALUE, line, MANY_FIELDS_TEXT};
    *f = stTextFlag{};
    f->leader = TEXT_FLAG_DEFAULT_LEADER;
    f->size = 1;
    f->color = 1;
    double* coords[] = {&f->x, &f->y, &f->z};
    int32_t* ints[] = {&f->leader, &f->size, &f->color};
    for (size_t i = 0; i < fields.size() && i < 6; ++i) {
        const char* field = fields[i].c_str();
        const eNumberFault fault = i < 3 ? FieldNumber(field, coords[i]) : FieldInt(field, INT32_MIN, INT32_MAX, ints[i - 3]);
        if (fault != NUMBER_OK) return NumberDamage(line, fault);
    }
    if (fields.size() < 3) return NumberDamage(line, NUMBER_EMPTY);
    if (fields.size() > 6 && !SetTextFlagLabel(*f, fields[6].c_str()))
        return {FILE_BAD_VALUE, line, TEXT_FLAG_LABEL_TOO_LONG_TEXT};
    if (fields.size() > 7 && !SetTextFlagLink(*f, fields[7].c_str()))
        return {FILE_BAD_VALUE, line, TEXT_FLAG_LINK_TOO_LONG_TEXT};
    return {};
}

// The whole file: the header and the flags up to room of them. Reading ends at
// the end of the file or a line starting with a NUL byte; a NUL byte later in a
// line refuses the file (the fields are split as text); empty lines hold no
// flag.
stFileCheck ReadFlagFile(FILE* fp, int32_t room, stFlagFile* out)
{
    CLineReader lines(fp, TFG_LINE_MAX_BYTES);
    const char* text = nullptr;
    size_t length = 0;
    bool header = false;
    while (lines.Next(&text, &length)) {
        if (length > 0 && text[0] == '\0') break;
        const int64_t at = lines.LineNumber();
        if (std::memchr(text, '\0', length)) return {FILE_NOT_TEXT, at};
        const std::string line(text, length);
        if (!header) {
            header = true;
            const stFileCheck check = ReadHeader(line, at, out);
            if (!check.Sound()) return check;
        } else if (!line.empty()) {
            if (static_cast<int32_t>(out->flags.size()) >= room) {
                out->full = true;
                break;
            }
            const stFileCheck check = ReadFlagLine(line, at, &out->flags.emplace_back());
            if (!check.Sound()) return check;
        }
    }
    if (lines.TooLong()) return {FILE_LINE_TOO_LONG, lines.LineNumber(), LINE_TOO_LONG_TEXT};
    if (lines.Failed()) return {FILE_READ_ERROR, 0};
    if (!header) return {FILE_TRUNCATED, 0, EMPTY_FILE_TEXT};
    return {};
}

} // namespace

// ---- Record text ------------------------------------------------------------------------------

std::string TextFlagLabelText(const char* text)
{
    std::string s;
    for (const char* p = text; *p; p = MbcsNext(p)) {
        const size_t n = MbcsCharLen(p);
        if (n == 1 && *p == ',') s += WIDE_COMMA;
        else if (n == 1 && (*p == '\n' || *p == '\r')) s += ' ';
        else s.append(p, n);
    }
    return s;
}

const char TEXT_FLAG_LABEL_TOO_LONG_TEXT[] = "ラベルの文字が長すぎます（257 バイトまで）。";
static_assert(TEXT_FLAG_LABEL_MAX == 257, "the text names the limit");

bool SetTextFlagLabel(stTextFlag& f, const char* text)
{
    const std::string s = TextFlagLabelText(text);
    if (s.size() > static_cast<size_t>(TEXT_FLAG_LABEL_MAX)) return false;
    std::memcpy(f.label, s.c_str(), s.size() + 1);
    return true;
}

const char TEXT_FLAG_LINK_TOO_LONG_TEXT[] = "リンクファイルの名前が長すぎます（261 バイトまで）。";
static_assert(TEXT_FLAG_LINK_MAX == 261, "the text names the limit");

bool SetTextFlagLink(stTextFlag& f, const char* text)
{
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(TEXT_FLAG_LINK_MAX)) return false;
    std::memcpy(f.link, text, length + 1);
    return true;
}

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
        // A label set directly may still hold commas.
        const std::string label = TextFlagLabelText(g_TextFlags[i].label);
        const stTextFlag& f = g_TextFlags[i];
        ok = std::fprintf(fp, "%.3f,%.3f,%.3f,%d,%d,%d,%s,%.*s\n", f.x, f.y, f.z, f.leader, f.size, f.color,
                          label.c_str(), static_cast<int>(strnlen(f.link, sizeof f.link)), f.link) >= 0;
    }
    return (std::fclose(fp) == 0 && ok) ? 0 : -1;
}

void ClearTextFlags()
{
    g_TextFlagCount = 0;
    g_TextFlagsModified = false;
    // The flag picked was one of those cleared: a flag read later under its
    // number is not the one picked.
    g_SelectedTextFlag = 0;
}

bool ReadTextFlagFile(const char* path, int32_t append)
{
    FILE* fp = kfopen(path, "rt");
    if (!fp) return false;
    stFlagFile file;
    const stFileCheck check = ReadFlagFile(fp, TEXT_FLAG_LIMIT - (append ? g_TextFlagCount : 0), &file);
    std::fclose(fp);
    if (!check.Sound()) {
        ShowFileRefused(path, check);
        return false;
    }
    for (size_t i = 1; i <= file.colorCount; ++i)
        SetPaletteBgr(PAL_TEXT_FLAG + static_cast<int>(i) - 1, ColorToRgb(static_cast<uint32_t>(file.colors[i])));
    for (size_t cls = 1; cls <= file.sizeCount; ++cls) g_TextFlagSizes[cls] = file.sizes[cls];
    if (!append) ClearTextFlags();
    for (const stTextFlag& f : file.flags) g_TextFlags[++g_TextFlagCount] = f;
    if (file.full) ReportMessage(LoadStringOrEmpty(IDS_TEXT_FLAG_LIMIT), MB_OK);
    g_ShowTextFlags = 1;
    return true;
}
