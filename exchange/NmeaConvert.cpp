#include "exchange/NmeaConvert.h"

#include "app/DocFileFormats.h"
#include "app/Feedback.h"
#include "app/Geodesy.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "exchange/ExportFile.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "xml/LandXml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t GRS80 = 1;
constexpr char STARS[] = "******************************\n";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// ddmm.mmmm (dddmm.mmmm) read whole, as degrees; maxDegrees bounds it, and
// minutes of 60 or more are out of range (they would pass for the next degree).
eNumberFault NmeaDegrees(const std::string& field, double maxDegrees, double* degrees)
{
    stNumberRule rule;
    rule.plus = false;
    rule.exponent = false;
    rule.low = 0;
    rule.high = maxDegrees * 100;
    double v = 0;
    const eNumberFault f = ReadNumberField(field.data(), field.data() + field.size(), &v, rule);
    if (f != NUMBER_OK) return f;
    const double d = std::trunc(v / 100);
    if (!IsDmsPart(v - d * 100)) return NUMBER_OUT_OF_RANGE;
    *degrees = d + (v / 100 - d) * 100 / 60;
    return NUMBER_OK;
}

bool IsOneOf(const std::string& field, char upper)
{
    return field.size() == 1 && (field[0] == upper || field[0] == upper - 'A' + 'a');
}

// Reads the log line by line (any length), each line ended by LF, CR LF or a
// lone CR (which some loggers write) and handed out without its end, with its
// 1-based number; stops when each returns false.
template <class Each>
bool ForEachLine(const char* path, Each each)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return false;
    std::string line;
    char buf[4096];
    bool more = true, afterCr = false;
    int64_t number = 0;
    size_t got = 0;
    while (more && (got = std::fread(buf, 1, sizeof buf, fp)) > 0) {
        for (size_t i = 0; i < got && more; ++i) {
            const char c = buf[i];
            const bool lfOfCrLf = afterCr && c == '\n';
            afterCr = c == '\r';
            if (lfOfCrLf) continue;
            if (c != '\n' && c != '\r') {
                line += c;
                continue;
            }
            more = each(line, ++number);
            line.clear();
        }
    }
    if (more && !line.empty()) each(line, ++number);
    std::fclose(fp);
    return true;
}

// Each marked fix with its number (from 1), pace ticked with every fix's index.
template <class Each>
void ForEachMarked(const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace, Each each)
{
    int32_t number = 0;
    for (size_t i = 0; i < fixes.size(); ++i) {
        if (pace) pace->Tick(i);
        if (fixes[i].output) each(fixes[i], ++number);
    }
}

// Five lines of stars, then one line per marked fix by write, which gives the
// field that does not fit its columns (null when the line was written). A fix
// with such a field leaves no file: its number would run into the next field.
template <class Write>
bool WriteMarked(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace, std::string* refusal,
                 Write write)
{
    CExportFile out;
    if (!out.Open(path, "wt")) return false;
    for (int k = 0; k < 5; ++k) std::fputs(STARS, out.Stream());
    const char* wide = nullptr;
    int32_t wideFix = 0;
    ForEachMarked(fixes, pace, [&](const stNmeaFix& f, int32_t number) {
        if (wide) return;
        wide = write(out.Stream(), f, number);
        wideFix = number;
    });
    if (wide) {
        if (refusal)
            *refusal = StringPrintf("%s\n%d 番目の点の%sが、ファイルの桁に収まりません。", path,
                                    static_cast<int>(wideFix), wide);
        return false;
    }
    return out.Close();
}

} // namespace

bool ParseGgaSentence(const char* line, std::vector<std::string>* fields)
{
    const char* start = std::strchr(line, '$');
    if (!start || std::strncmp(start + 1, "GPGGA", 5) != 0) return false;
    const char* star = std::strchr(start, '*');
    if (!star) return false;
    unsigned sum = 0;
    for (const char* p = start + 1; p < star; ++p) sum ^= static_cast<unsigned char>(*p);
    const int hi = HexDigit(star[1]), lo = hi < 0 ? -1 : HexDigit(star[2]);
    if (hi < 0 || lo < 0 || static_cast<unsigned>(hi * 16 + lo) != sum) return false;
    fields->clear();
    const char* p = start;
    for (;;) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(star - p)));
        const char* end = comma ? comma : star;
        fields->emplace_back(p, end);
        if (!comma) break;
        p = comma + 1;
    }
    return true;
}

eGgaFix GgaPosition(const std::vector<std::string>& f, double* latitude, double* longitude, double* altitude,
                    eNumberFault* fault, bool* hasAltitude)
{
    constexpr double LATITUDE_MAX = 90, LONGITUDE_MAX = 180;
    constexpr int32_t QUALITY_MAX = 9;
    constexpr size_t QUALITY = 6, ALTITUDE = 9, ALTITUDE_UNIT = 10;
    *fault = NUMBER_OK;
    if (f.size() <= QUALITY || f[2].empty() || f[4].empty() || !IsOneOf(f[3], 'N') || !IsOneOf(f[5], 'E'))
        return GGA_NO_FIX;
    int32_t quality = 0;
    *fault = ReadIntegerField(f[QUALITY].data(), f[QUALITY].data() + f[QUALITY].size(), 0, QUALITY_MAX, &quality);
    if (*fault == NUMBER_EMPTY) return GGA_NO_FIX;
    if (*fault == NUMBER_OK) *fault = NmeaDegrees(f[2], LATITUDE_MAX, latitude);
    if (*fault == NUMBER_OK) *fault = NmeaDegrees(f[4], LONGITUDE_MAX, longitude);
    // An empty altitude is 0, no height. Its unit is metres: another letter
    // there means the fields stand where they do not belong (a decimal comma in one).
    *altitude = 0;
    if (hasAltitude) *hasAltitude = f.size() > ALTITUDE && !f[ALTITUDE].empty();
    if (*fault == NUMBER_OK && f.size() > ALTITUDE && !f[ALTITUDE].empty()) {
        stNumberRule rule;
        rule.exponent = false;
        *fault = ReadNumberField(f[ALTITUDE].data(), f[ALTITUDE].data() + f[ALTITUDE].size(), altitude, rule);
        if (*fault == NUMBER_OK && f.size() > ALTITUDE_UNIT && !f[ALTITUDE_UNIT].empty() &&
            !IsOneOf(f[ALTITUDE_UNIT], 'M'))
            *fault = NUMBER_NOT_NUMBER;
    }
    if (*fault != NUMBER_OK) return GGA_BAD;
    return quality == 0 ? GGA_NO_FIX : GGA_FIX;
}

bool FirstNmeaPosition(const char* path, double* latitude, double* longitude)
{
    bool found = false;
    std::vector<std::string> fields;
    ForEachLine(path, [&](const std::string& line, int64_t) {
        double altitude = 0;
        eNumberFault fault;
        found = ParseGgaSentence(line.c_str(), &fields) &&
                GgaPosition(fields, latitude, longitude, &altitude, &fault) == GGA_FIX;
        return !found;
    });
    return found;
}

bool ReadNmeaFixes(const char* path, int32_t zone, std::vector<stNmeaFix>* fixes, stFileCheck* damage)
{
    fixes->clear();
    std::vector<std::string> fields;
    stFileCheck refused;
    const bool opened = ForEachLine(path, [&](const std::string& line, int64_t number) {
        if (!ParseGgaSentence(line.c_str(), &fields)) return true;
        double latitude, longitude, altitude;
        eNumberFault fault;
        bool hasAltitude = true;
        const eGgaFix r = GgaPosition(fields, &latitude, &longitude, &altitude, &fault, &hasAltitude);
        if (r == GGA_BAD) {
            refused = NumberDamage(number, fault);
            return false;
        }
        if (r == GGA_FIX) {
            stNmeaFix fix{};
            ZoneGeoToPlane(zone, GRS80, latitude, longitude, &fix.X, &fix.Y);
            fix.Z = altitude;
            fix.output = 1;
            fix.hasZ = hasAltitude;
            fixes->push_back(fix);
        }
        return true;
    });
    if (!refused.Sound()) {
        fixes->clear();
        if (damage) *damage = refused;
        return false;
    }
    return opened;
}

void ThinNmeaFixes(std::vector<stNmeaFix>* fixes, int32_t interval)
{
    if (interval <= 0) return;
    for (size_t i = 0; i < fixes->size(); ++i)
        if (i % static_cast<size_t>(interval) != 0) (*fixes)[i].output = 0;
}

std::string NmeaOutputPath(const std::string& typed, const char* ext)
{
    return PathWithoutExtension(typed.c_str()) + ext;
}

bool WriteNmeaRoute(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace,
                    std::string* refusal)
{
    double distance = 0;
    const stNmeaFix* previous = nullptr;
    std::string line;
    return WriteMarked(path, fixes, pace, refusal, [&](FILE* fp, const stNmeaFix& f, int32_t number) -> const char* {
        if (previous) distance += std::hypot(f.X - previous->X, f.Y - previous->Y);
        previous = &f;
        line = StringPrintf("%-12d", static_cast<int>(number));
        if (!AppendFixedColumn(line, distance, 12, 3)) return "追加距離";
        if (!AppendFixedColumn(line, f.X, 15, 4)) return "X座標";
        if (!AppendFixedColumn(line, f.Y, 15, 4)) return "Y座標";
        // A fix without altitude has its height columns blank: no height,
        // which the route's reader fills from the neighbouring stations.
        if (!f.hasZ) line.append(10, ' ');
        else if (!AppendFixedColumn(line, f.Z, 10, 3)) return "標高";
        std::fprintf(fp, "%s\n", line.c_str());
        return nullptr;
    });
}

bool WriteNmeaRandom(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace,
                     std::string* refusal)
{
    Rndout format;
    return WriteMarked(path, fixes, pace, refusal, [&](FILE* fp, const stNmeaFix& f, int32_t number) -> const char* {
        if (!format.Fits(f.X, f.Y, f.Z)) return "座標または標高";
        std::string line = format.FormatPoint(std::to_string(number).c_str(), f.X, f.Y, f.Z);
        // A fix without altitude carries the first flag: kept, but out of any TIN.
        if (!f.hasZ) AppendRndFlags(line, 1, 0, 0);
        std::fprintf(fp, "%s\n", line.c_str());
        return nullptr;
    });
}

bool WriteNmeaAlignment(const char* path, const std::vector<stNmeaFix>& fixes, ProgressFeedback* pace,
                        std::string* refusal)
{
    Algout format;
    format.header[0] = 10.0;
    // Every IP is checked before the file is begun: one that does not fit leaves none.
    int32_t number = 0;
    for (const stNmeaFix& f : fixes) {
        if (!f.output) continue;
        ++number;
        if (format.Fits(f.X, f.Y, 0, 0, 0, 0)) continue;
        if (refusal)
            *refusal = StringPrintf("%s\n%d 番目の点の座標が、ファイルの桁に収まりません。", path,
                                    static_cast<int>(number));
        return false;
    }
    CExportFile out;
    if (!out.Open(path, "wt")) return false;
    FILE* fp = out.Stream();
    std::fprintf(fp, "%s\n", format.FormatHeader().c_str());
    ForEachMarked(fixes, pace, [&](const stNmeaFix& f, int32_t n) {
        std::fprintf(fp, "%s\n", format.FormatIp(std::to_string(n).c_str(), f.X, f.Y, 0, 0, 0, 0).c_str());
    });
    std::fprintf(fp, "%s\n", format.FormatEndMarks(0, 0).c_str());
    return out.Close();
}
