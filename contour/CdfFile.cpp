// Reading and writing the display file ".CDF". The look-at values of the 3D view
// come and go through stCdfLookAt; the view's own are taken and set in CdfView.cpp.

#include "contour/CdfFile.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "contour/ElevColorRules.h"
#include "dxf/DxfStore.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/TempFiles.h"
#include "platform/res/Resources.h"
#include "render/ColorTable.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr UINT IDS_CDF_GRADIENT = 5177;    // ";グラデーション配色"
constexpr UINT IDS_CDF_SLOPE = 5178;       // ";傾斜段彩配色"
constexpr UINT IDS_CDF_STRIPES = 5179;     // ";縞段彩配色"
constexpr UINT IDS_CDF_PARAMETERS = 5180;  // ";段彩パラメータ"
constexpr UINT IDS_CDF_BIRDSEYE = 5181;    // ";鳥瞰図配色"

constexpr char CDF_VERSION[] = "ver1.2";
constexpr int CDF_MIN_LINE = 5;            // shorter lines (line end included) are skipped
constexpr int32_t CDF_KEY_MAX = 999;       // a key has three digits
constexpr int CDF_HEX_DIGITS = 6;

// Colour keys: first key of each table and its length.
constexpr int KEY_STRIPES = 101, KEY_GRADIENT = 201, KEY_BIRDSEYE = 301, KEY_SLOPE = 401;
constexpr int KEY_STRIPE_BELOW = KEY_STRIPES + ELEV_STRIPE_BELOW;   // c122
constexpr int KEY_STRIPE_ABOVE = KEY_STRIPES + ELEV_STRIPE_ABOVE;   // c123
constexpr int KEY_STRIPE_SPARE = KEY_STRIPES + 23;                  // c124

constexpr int SCHEME_COUNT = 4;            // ColorScheme 0-3
constexpr int DOT_SIZE_CODES = 4;          // g_RndDotSize 0-3
constexpr int REFERENCE_KINDS = 2;         // InclinedReference 0-1

bool BackImageLoaded() { return g_MainImageBits != nullptr && g_MainImage.source != 0; }

// Stores v in field when it is one of the count codes 0..count-1; otherwise the
// field keeps its value (a wrong code would index past a table).
template <typename T>
void SetCode(T& field, int32_t v, int count)
{
    if (v >= 0 && v < count) field = static_cast<T>(v);
}

// The d and v keys whose value is a decimal number; every other one holds an integer.
bool IsDecimalKey(char group, int key)
{
    if (group == 'd') return (key >= 6 && key <= 12) || (key >= 22 && key <= 26);
    return (key >= 1 && key <= 5) || key == 19 || key == 20;
}

// One key line of the groups d, c, v and p, its value read whole.
struct stCdfEntry {
    char group = 0;
    int32_t key = 0;
    double value = 0;     // d and v
    uint32_t color = 0;   // c and p: one to six hexadecimal digits, last digit lowest
};

// The value [b, e) of key in group as its kind into entry: a colour for c and
// p, a decimal number or an integer for d and v (IsDecimalKey); blanks around it.
eNumberFault ReadEntry(char group, int32_t key, const char* b, const char* e, stCdfEntry* entry)
{
    entry->group = group;
    entry->key = key;
    if (group == 'c' || group == 'p') {
        uint64_t v = 0;
        const eNumberFault f = ReadHexField(b, e, CDF_HEX_DIGITS, &v);
        entry->color = static_cast<uint32_t>(v);
        return f;
    }
    if (IsDecimalKey(group, key)) return ReadNumberField(b, e, &entry->value);
    int32_t n = 0;
    const eNumberFault f = ReadIntegerField(b, e, INT32_MIN, INT32_MAX, &n);
    entry->value = n;
    return f;
}

void ApplyDKey(int key, double v)
{
    stElevColorParams& p = g_ElevColorParams;
    const int32_t n = TruncToInt32(v);
    switch (key) {
    case 1: SetCode(p.ColorScheme, n, SCHEME_COUNT); break;
    case 2: p.BandTextColor = static_cast<uint32_t>(n); break;
    case 3: p.Shading = n; break;
    case 4: p.WaterMode = n; break;
    case 5: p.WaterTransparent = static_cast<uint32_t>(n); break;
    case 6: p.CentreElev = v; break;
    case 7: p.HighElev = v; break;
    case 8: p.LowElev = v; break;
    case 9: p.ElevStep = v; break;
    case 10: p.WaterLevel = v; break;
    case 11: p.LightAzimuth = v; break;
    case 12: p.LightAltitude = v; break;
    case 13: p.TwoColorSlope = static_cast<uint32_t>(n); break;
    case 14: p.PlannedOnly = static_cast<uint32_t>(n); break;
    case 15: p.UseVertexColors = n; break;
    case 21: SetCode(p.InclinedReference, n, REFERENCE_KINDS); break;
    case 22: p.PlaneX = v; break;
    case 23: p.PlaneY = v; break;
    case 24: p.PlaneH = v; break;
    case 25: p.PlaneDirection = v; break;
    case 26: p.PlaneSlope = v; break;
    default: break;
    }
}

void ApplyCKey(int key, uint32_t color)
{
    stElevColorParams& p = g_ElevColorParams;
    if (key >= KEY_STRIPES && key < KEY_STRIPES + ELEV_STRIPE_COLORS)
        p.StripeColors[key - KEY_STRIPES] = static_cast<int32_t>(color);
    else if (key >= KEY_GRADIENT && key < KEY_GRADIENT + ELEV_GRADIENT_COLORS)
        p.GradientColors[key - KEY_GRADIENT] = color;
    else if (key >= KEY_BIRDSEYE && key < KEY_BIRDSEYE + ELEV_BIRDSEYE_COLORS)
        p.BirdsEyeColors[key - KEY_BIRDSEYE] = color;
    else if (key >= KEY_SLOPE && key < KEY_SLOPE + ELEV_SLOPE_COLORS)
        p.SlopeColors[key - KEY_SLOPE] = static_cast<int32_t>(color);
}

// One v key; returns the mask bit it reports (0 for an unknown key).
uint32_t ApplyVKey(int key, double v, stCdfLookAt* lookAt)
{
    const int32_t n = TruncToInt32(v);
    uint32_t bit = 0;
    switch (key) {
    case 1: g_ViewCenterX = v; bit = 0x1; break;
    case 2: g_ViewCenterY = v; bit = 0x2; break;
    case 3: g_ViewScale = v; bit = 0x4; break;
    case 4: g_ViewAzimuth = v * g_DegToRad; bit = 0x8; break;
    case 5: g_ViewElevation = v * g_DegToRad; bit = 0x10; break;
    case 6: g_View3D = n; bit = 0x20; break;
    case 7: g_ShowTri = n; bit = 0x40; break;
    case 8: g_ShowRnd = n; bit = 0x80; break;
    case 9: SetCode(g_RndDotSize, n, DOT_SIZE_CODES); bit = 0x100; break;
    case 10: g_RndIntensityMode = n; bit = 0x200; break;
    case 11: g_ShowBackImage = n; bit = 0x400; break;
    case 12: g_ShowElevColor = n; bit = 0x400; break;
    case 13: g_ShowContours = n; bit = 0x800; break;
    case 14: g_ShowSliceContours = n; bit = 0x1000; break;
    case 15: g_ShowBackDxf = n; bit = 0x2000; break;
    case 16:
        if (g_MainImageMode == 0 && n != 0) g_MainImageMode = n;
        bit = 0x400;
        break;
    case 17: g_RndDepthSort = n; bit = 0x4000; break;
    case 18:
        g_SideView = n != 0 ? 1 : 0;
        lookAt->requested = 1;
        bit = CDF_MASK_SIDE_VIEW;
        break;
    case 19:
        lookAt->targetZ = v;
        lookAt->requested = 1;
        bit = CDF_MASK_SIDE_VIEW;
        break;
    case 20:
        lookAt->sideViewOffset = v;
        lookAt->requested = 1;
        bit = CDF_MASK_SIDE_VIEW;
        break;
    default: break;
    }
    if (!BackImageLoaded()) g_ShowBackImage = 0;
    return bit;
}

// p key: the colour table entry it names takes the COLORREF value, blue in bits
// 16-23. p000 counts as a palette key but is not read back.
uint32_t ApplyPKey(int key, uint32_t value)
{
    if (key < 0 || key >= PALETTE_KEY_COUNT) return 0;
    if (key == 0) return CDF_MASK_PALETTE;
    const int entry = g_PaletteIndex[key];
    if (entry >= 1 && entry <= 254) {
        stPaletteEntry& e = g_Palette[entry];
        e.blue = static_cast<uint8_t>(value >> 16);
        e.green = static_cast<uint8_t>(value >> 8);
        e.red = static_cast<uint8_t>(value);
        e.reserved = 0;
    }
    return CDF_MASK_PALETTE;
}

// The comma that ends the key: the first one not directly followed by another
// comma, at positions 0 .. length - 2; -1 when there is none.
int KeyComma(const char* line, int length)
{
    for (int i = 0; i <= length - 2; ++i)
        if (line[i] == ',' && line[i + 1] != ',') return i;
    return -1;
}

// ---- Writing -----------------------------------------------------------------

class CdfWriter {
public:
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        m_text += buffer;
        m_text += "\r\n";
    }
    void Comment(UINT id) { Line("%s", LoadStringOrEmpty(id)); }
    void Colors(int firstKey, const uint32_t* colors, int count)
    {
        for (int i = 0; i < count; ++i) Line("c%03d,%06X", firstKey + i, colors[i] & 0xFFFFFFu);
    }
    void Colors(int firstKey, const int32_t* colors, int count)
    {
        for (int i = 0; i < count; ++i) Line("c%03d,%06X", firstKey + i, static_cast<uint32_t>(colors[i]) & 0xFFFFFFu);
    }
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

int AsInt(uint32_t v) { return static_cast<int>(v); }

} // namespace

// ---- Reading -------------------------------------------------------------------

int ReadCdfFile(const char* path, uint32_t flags, uint32_t* mask, stCdfLookAt* lookAt)
{
    lookAt->requested = 0;
    if (mask) *mask = 0;
    FILE* fp = kfopen(path, "rt");
    if (!fp) return 0;

    // The whole file is read before a setting changes: a key line whose value
    // is no value of its kind refuses it with its line.
    std::vector<stCdfEntry> entries;
    stFileCheck refused;
    CLineReader lines(fp);
    const char* line;
    size_t length;
    while (lines.Next(&line, &length)) {
        // A file saved by an editor with the UTF-8 mark before its first line.
        SkipUtf8Mark(lines.LineNumber(), &line, &length);
        // A NUL byte: no text of the program's (a UTF-16 file), whose keys
        // would all be passed over and the file taken as read.
        if (std::memchr(line, '\0', length)) {
            refused = {FILE_NOT_TEXT, lines.LineNumber()};
            break;
        }
        // Comments and short lines (the line end counted) are passed over.
        if (length == 0 || line[0] == ';' || static_cast<int>(length) + 1 < CDF_MIN_LINE) continue;
        const int comma = KeyComma(line, static_cast<int>(length));
        if (comma <= 0) continue;
        int32_t key = 0;
        if (ReadIntegerField(line + 1, line + comma, 0, CDF_KEY_MAX, &key) != NUMBER_OK) continue;
        const char group = line[0];
        if (group != 'd' && group != 'c' && group != 'v' && group != 'p') continue;
        stCdfEntry entry;
        const eNumberFault f = ReadEntry(group, key, line + comma + 1, line + length, &entry);
        if (f != NUMBER_OK) {
            refused = NumberDamage(lines.LineNumber(), f);
            break;
        }
        entries.push_back(entry);
    }
    if (refused.Sound()) refused = lines.EndDamage();
    std::fclose(fp);
    if (!refused.Sound()) {
        ShowFileRefused(path, refused);
        return 0;
    }

    uint32_t bits = 0;
    bool belowSeen = false, aboveSeen = false, spareSeen = false;
    for (const stCdfEntry& e : entries) {
        switch (e.group) {
        case 'd': ApplyDKey(e.key, e.value); break;
        case 'c':
            ApplyCKey(e.key, e.color);
            belowSeen |= e.key == KEY_STRIPE_BELOW;
            aboveSeen |= e.key == KEY_STRIPE_ABOVE;
            spareSeen |= e.key == KEY_STRIPE_SPARE;
            break;
        case 'v':
            if (flags & CDF_READ_VIEW) bits |= ApplyVKey(e.key, e.value, lookAt);
            break;
        case 'p':
            if (flags & CDF_READ_PALETTE) bits |= ApplyPKey(e.key, e.color);
            break;
        default: break;
        }
    }

    // Older files lack the out-of-range colours: the end bands stand in. A file
    // that has c122 keeps it even without the spare c124.
    stElevColorParams& p = g_ElevColorParams;
    if (!aboveSeen) p.StripeColors[ELEV_STRIPE_ABOVE] = p.StripeColors[ELEV_STRIPE_BANDS - 1];
    if (!spareSeen && !belowSeen) p.StripeColors[ELEV_STRIPE_BELOW] = p.StripeColors[0];
    g_StripeColorsLoaded = 1;
    g_DisplayFileRead = 1;
    if (mask) *mask = bits;
    return 1;
}

// ---- Writing -------------------------------------------------------------------

std::string FormatCdfText(const stCdfLookAt& lookAt)
{
    const stElevColorParams& p = g_ElevColorParams;
    CdfWriter w;
    w.Comment(IDS_CDF_PARAMETERS);
    w.Line("%s", CDF_VERSION);
    w.Line("d001,%2d", AsInt(p.ColorScheme));
    w.Line("d002,%2d", AsInt(p.BandTextColor));
    w.Line("d003,%2d", p.Shading);
    w.Line("d004,%2d", p.WaterMode);
    w.Line("d005,%2d", AsInt(p.WaterTransparent));
    // The levels and the step in ten columns as always, with the digits that read
    // back as they are when three decimals do not (a step of 0.0625 read as 0.063
    // would move every band).
    w.Line("d006,%10s", ExactDecimalText(p.CentreElev, 3).c_str());
    w.Line("d007,%10s", ExactDecimalText(p.HighElev, 3).c_str());
    w.Line("d008,%10s", ExactDecimalText(p.LowElev, 3).c_str());
    w.Line("d009,%10s", ExactDecimalText(p.ElevStep, 3).c_str());
    w.Line("d010,%10s", ExactDecimalText(p.WaterLevel, 3).c_str());
    w.Line("d011,%7.3f", p.LightAzimuth);
    w.Line("d012,%7.3f", p.LightAltitude);
    w.Line("d013,%2d", AsInt(p.TwoColorSlope));
    w.Line("d014,%2d", AsInt(p.PlannedOnly));
    w.Line("d015,%2d", p.UseVertexColors != 0 ? 1 : 0);
    w.Line("d021,%2d", AsInt(p.InclinedReference));
    w.Line("d022,%12.5f", p.PlaneX);
    w.Line("d023,%12.5f", p.PlaneY);
    w.Line("d024,%8.4f", p.PlaneH);
    w.Line("d025,%7.3f", p.PlaneDirection);
    w.Line("d026,%7.3f", p.PlaneSlope);
    w.Comment(IDS_CDF_STRIPES);
    w.Colors(KEY_STRIPES, p.StripeColors, ELEV_STRIPE_COLORS);
    w.Comment(IDS_CDF_GRADIENT);
    w.Colors(KEY_GRADIENT, p.GradientColors, ELEV_GRADIENT_COLORS);
    w.Comment(IDS_CDF_BIRDSEYE);
    w.Colors(KEY_BIRDSEYE, p.BirdsEyeColors, ELEV_BIRDSEYE_USED);
    w.Comment(IDS_CDF_SLOPE);
    w.Colors(KEY_SLOPE, p.SlopeColors, ELEV_SLOPE_COLORS);

    w.Line(";ViewParametars");
    w.Line("v001,%14.4f", g_ViewCenterX);
    w.Line("v002,%14.4f", g_ViewCenterY);
    // Twelve columns as always; a scale five decimals do not hold (a view zoomed
    // out below 0.000005 pixels per metre) gets the digits that read back as it,
    // not "0.00000", which would open as a view of no size.
    w.Line("v003,%12s", ExactDecimalText(g_ViewScale, 5).c_str());
    w.Line("v004,%10.6f", g_ViewAzimuth * g_RadToDeg);
    w.Line("v005,%10.6f", g_ViewElevation * g_RadToDeg);
    w.Line("v006,%2d", g_View3D);
    w.Line("v007,%2d", g_ShowTri);
    w.Line("v008,%2d", g_ShowRnd);
    w.Line("v009,%2d", g_RndDotSize);
    w.Line("v010,%2d", g_RndIntensityMode);
    w.Line("v011,%2d", g_ShowBackImage);
    w.Line("v012,%2d", g_ShowElevColor);
    w.Line("v013,%2d", g_ShowContours);
    w.Line("v014,%2d", g_ShowSliceContours);
    w.Line("v015,%2d", g_ShowBackDxf);
    w.Line("v016,%2d", g_MainImageMode);
    w.Line("v017,%2d", g_RndDepthSort);
    if (g_View3D) {
        w.Line("v018,%d", g_SideView != 0 ? 1 : 0);
        w.Line("v019,%f", lookAt.targetZ);
        w.Line("v020,%f", lookAt.sideViewOffset);
    }

    w.Line(";PaletteData");
    for (int key = 0; key < PALETTE_KEY_COUNT; ++key) {
        const stPaletteEntry& e = g_Palette[g_PaletteIndex[key]];
        w.Line("p%03d,%06X", key, (uint32_t{e.blue} << 16) | (uint32_t{e.green} << 8) | e.red);
    }
    return w.Take();
}

int WriteCdfFile(const char* path, const stCdfLookAt& lookAt)
{
    const std::string text = FormatCdfText(lookAt);
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    const std::string folder = std::string(drive) + dir;
    // Written beside the target first, so that a failure leaves the old file whole.
    char* temp = MakeUniqueTempName(folder.empty() ? "." : folder.c_str(), "cdf");
    if (!temp) return -1;
    bool ok = false;
    if (FILE* fp = kfopen(temp, "wb")) {
        ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
        ok = std::fclose(fp) == 0 && ok;
    }
    ok = ok && MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFile(temp);
    std::free(temp);
    return ok ? 0 : -1;
}
