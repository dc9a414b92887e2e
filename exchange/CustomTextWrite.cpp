// The custom point text export: the points by the chosen columns into a text file.

#include "exchange/CustomTextWrite.h"

#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/Geodesy.h"
#include "app/PointHeight.h"
#include "app/TextHelpers.h"
#include "exchange/ExportFile.h"
#include "platform/base/CString.h"
#include "render/PointColors.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

std::vector<stColumnItem> g_TextOutColumns;
uint8_t g_TextOutValidOnly = 1;
uint8_t g_TextOutRoundCm = 0;
uint8_t g_TextOutLatLong = 0;
uint8_t g_TextOutDms = 0;
uint8_t g_TextOutWorldDatum = 1;
int32_t g_TextOutUseFillColour = 1;
COLORREF g_TextOutFillColour = RGB(255, 255, 255);

namespace {

constexpr int TEXT_OUT_SECONDS_DECIMALS = 5;   // "DDMMSS.SSSSS"

// The name as stored (at most the field's bytes).
std::string PointName(const stRndPoint& p) { return std::string(p.name, strnlen(p.name, sizeof p.name)); }

bool IsColourName(const std::string& name) { return name.size() > 6 && name[0] == '#'; }

// The name as a field: quoted (inner quotes doubled) when it holds what would
// split it for a reader: the separator, or for blank-separated files a blank,
// a tab or a comma (a comma makes a reader take the line as comma-separated),
// or a quote (a bare one opens a quoted field that hides the separators after it).
std::string NameField(const std::string& name, char separator)
{
    const char* splitters = separator == ' ' ? " \t,\"" : ",\"";
    if (name.find_first_of(splitters) == std::string::npos) return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

bool TextOutColourColumn(int32_t id) { return id == COLUMN_R || id == COLUMN_G || id == COLUMN_B; }

stColumnItem TextOutBlankItem() { return {1, COLUMN_SKIP, "--", "書き飛ばし"}; }

std::string FormatTextOutCoordinate(double v, bool roundCm)
{
    // Whole however wide: a far coordinate is not cut to its first digits.
    if (roundCm) {
        const double rounded = std::floor(std::fabs(v) * 100 + 0.5) * (v < 0 ? -1 : 1) / 100;
        return StringPrintf("%.2f0", NoNegativeZero(rounded, 2));
    }
    return StringPrintf("%.4f", NoNegativeZero(v, 4));
}

std::string FormatTextOutAngle(double degrees, bool dms)
{
    // An angle that is no position is written as no number, as the windows show none.
    if (!dms) return std::isfinite(degrees) ? StringPrintf("%.9f", NoNegativeZero(degrees, 9)) : std::string();
    // Split as the windows split it, without the sign, which goes in front of the
    // whole number: -1.5 is -13000, not -2 and 30 minutes.
    stDms split;
    bool negative = false;
    if (!SplitSignedDegrees(degrees, TEXT_OUT_SECONDS_DECIMALS, &split, &negative)) return std::string();
    return StringPrintf("%s%d%02d%08.5f", negative ? "-" : "", split.degrees, split.minutes, split.seconds);
}

int WriteCustomPointText(const char* path, const std::vector<stColumnItem>& columns, int32_t* count,
                         ProgressFeedback* pace, int32_t* withoutHeight)
{
    *count = 0;
    if (withoutHeight) *withoutHeight = 0;
    const char* dot = std::strrchr(path, '.');
    const char separator = dot && strcasecmp(dot, ".XYZ") == 0 ? ' ' : ',';
    int last = -1;
    bool colourColumn = false, zColumn = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].enabled) continue;
        last = static_cast<int>(i);
        colourColumn = colourColumn || TextOutColourColumn(columns[i].id);
        zColumn = zColumn || columns[i].id == COLUMN_Z;
    }
    CExportFile out;
    if (!out.Open(path, "wt")) return TEXT_OUT_NOT_OPENED;
    const int fill[3] = {GetRValue(g_TextOutFillColour), GetGValue(g_TextOutFillColour), GetBValue(g_TextOutFillColour)};
    const int32_t datum = g_TextOutWorldDatum ? 1 : 0;
    int32_t written = 0;
    std::string line;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        if (g_TextOutValidOnly && p.flag1 != 0) continue;
        if (pace) pace->Tick(static_cast<uint64_t>(i));
        const std::string name = PointName(p);
        const bool colourName = IsColourName(name);
        if (colourColumn && !colourName && !g_TextOutUseFillColour) continue;
        // Between blanks, which run together, an empty Z field cannot be
        // written: a quoted "" is refused by some readers and read as 0 by
        // others. Such a point is left out there and counted.
        if (zColumn && separator == ' ' && RndPointWithoutHeight(p)) {
            if (withoutHeight) ++*withoutHeight;
            continue;
        }
        std::string lat, lon;
        if (g_TextOutLatLong) {
            double latitude = 0, longitude = 0;
            ZonePlaneToGeo(g_PlaneZone, datum, p.X, p.Y, &latitude, &longitude);
            lat = FormatTextOutAngle(latitude, g_TextOutDms != 0);
            lon = FormatTextOutAngle(longitude, g_TextOutDms != 0);
        }
        line.clear();
        for (int k = 0; k <= last; ++k) {
            const stColumnItem& c = columns[static_cast<size_t>(k)];
            if (!c.enabled) continue;
            switch (c.id) {
            case COLUMN_X: line += g_TextOutLatLong ? lat : FormatTextOutCoordinate(p.X, g_TextOutRoundCm != 0); break;
            case COLUMN_Y: line += g_TextOutLatLong ? lon : FormatTextOutCoordinate(p.Y, g_TextOutRoundCm != 0); break;
            case COLUMN_Z:
                // A point without a height holds Z 0, no height: its field stays
                // empty, and the readers keep the point out of the TIN again.
                if (!RndPointWithoutHeight(p)) line += FormatTextOutCoordinate(p.Z, g_TextOutRoundCm != 0);
                break;
            case COLUMN_R:
            case COLUMN_G:
            case COLUMN_B: {
                const int band = c.id - COLUMN_R;
                const int value = colourName ? 16 * HexDigitValue(name[1 + 2 * band]) + HexDigitValue(name[2 + 2 * band])
                                             : fill[band];
                line += std::to_string(value);
                break;
            }
            case COLUMN_I:
                line += std::to_string(name.size() > 7 && name[0] == '#' ? static_cast<int>(static_cast<int8_t>(name[7]))
                                                                         : static_cast<int>('~'));
                break;
            case COLUMN_NAME:
                if (!colourName) line += NameField(name, separator);
                break;
            default: break;
            }
            if (k != last) line += separator;
        }
        // An empty Z field at the end keeps its separator: without it the Z would be missing.
        if (!line.empty() && line.back() == separator && columns[static_cast<size_t>(last)].id != COLUMN_Z)
            line.pop_back();
        std::fprintf(out.Stream(), "%s\n", line.c_str());
        ++written;
    }
    if (written == 0) return TEXT_OUT_NO_POINT;   // not put in place
    if (!out.Close()) return TEXT_OUT_FAILED;
    *count = written;
    return TEXT_OUT_WRITTEN;
}
