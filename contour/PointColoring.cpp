// Colouring random points by elevation.

#include "contour/PointColoring.h"

#include "app/ColorNames.h"
#include "app/DataStore.h"
#include "contour/ElevColorParams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

double g_PointColorHigh = 0.0, g_PointColorLow = 0.0, g_PointColorCentre = 0.0;
uint8_t g_PointColorKept = 0;

namespace {

constexpr double SIDE_MIN = 0.001;        // a smaller side of the range counts this much
constexpr double RANGE_MIN = 0.1;         // a smaller range starts as -10..10
constexpr double START_RANGE = 10.0;
constexpr int TAIL_MARK_BYTE = 9;         // the lowest bit of bytes 9-11 marks a colour tail

// a * (1 - t) + b * t per channel, truncated.
uint32_t Blend(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // At t = 0 and t = 1 the end colours come out exactly; between them fractions are dropped,
        // so halfway from 0 to 255 is 127.
        out |= static_cast<uint32_t>(static_cast<int>(cb * t + ca * (1.0 - t))) << shift;
    }
    return out;
}

} // namespace

void PointElevationColor(double z, const stElevColorParams& p, uint32_t* color, char* intensity)
{
    // The minimum keeps the divisions below finite when a limit coincides with the centre. Each
    // side has its own scale, so with centre 50 and high 100 a z of 75 gives t = 0.5 whatever the
    // low limit is.
    const double up = std::max(std::fabs(p.HighElev - p.CentreElev), SIDE_MIN);
    const double down = std::max(std::fabs(p.LowElev - p.CentreElev), SIDE_MIN);
    const double w = z - p.CentreElev;
    double t;
    // The centre itself belongs to the upper side. The colour need not be continuous there, since
    // the sides start from different entries, 2 above and 1 below.
    if (w >= 0.0) {
        t = std::clamp(w / up, 0.0, 1.0);
        *color = Blend(p.GradientColors[2], p.GradientColors[3], t);
    } else {
        t = std::clamp(-w / down, 0.0, 1.0);
        *color = Blend(p.GradientColors[1], p.GradientColors[0], t);
    }
    *intensity = static_cast<char>(INTENSITY_FIRST + static_cast<int>(INTENSITY_COUNT * t));
}

void ColorPointsByElevation(stRndPoint* points, int32_t count, const stElevColorParams& p, bool overwrite, bool rename)
{
    // Points count from 1, so the array needs count + 1 entries and entry 0 is left untouched.
    for (int32_t i = 1; i <= count; ++i) {
        char* name = points[i].name;
        if (name[0] == '_' || (!overwrite && name[0] == '#')) continue;
        uint32_t c;
        char intensity;
        PointElevationColor(points[i].Z, p, &c, &intensity);
        const unsigned red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
        auto* b = reinterpret_cast<uint8_t*>(name);
        if (rename) {
            char text[RND_NAME_BYTES + 4];
            std::snprintf(text, sizeof(text), "#%02X%02X%02X%c", red, green, blue, intensity);
            // The text is one '#', six hex digits and the intensity character, eight characters in
            // all, and the copy takes the closing NUL with it.
            std::memcpy(name, text, NAME_CACHE_BYTE + 1);
            // No tail of an earlier colouring may stand for the new name's colour.
            std::fill(b + NAME_CACHE_BYTE + 1, b + RND_NAME_BYTES, uint8_t{0});
        } else {
            // The NUL ends the name before the tail, so the colour bytes are not read as text.
            // Setting the lowest bit keeps each tail byte nonzero even for black, at a cost of at
            // most one level per channel: 0x80 becomes 0x81.
            b[NAME_CACHE_BYTE] = 0;
            b[9] = static_cast<uint8_t>(blue | 1);
            b[10] = static_cast<uint8_t>(green | 1);
            b[11] = static_cast<uint8_t>(red | 1);
        }
    }
}

void ClearPointColors(stRndPoint* points, int32_t count, bool rename)
{
    for (int32_t i = 1; i <= count; ++i) {
        char* name = points[i].name;
        if (rename) {
            // Points without a colour name are passed over completely here, so a tail behind an
            // ordinary name survives a clear with rename.
            if (name[0] != '#') continue;
            name[0] = '\0';
        }
        // Clearing the first tail byte removes its mark bit; the other two bytes keep their old
        // contents.
        name[TAIL_MARK_BYTE] = '\0';
    }
}

void PointZRange(const stRndPoint* points, int32_t count, double* high, double* low)
{
    *high = *low = 0.0;
    // The first point seeds both limits, so the initial 0 does not enter the range when all points
    // lie above or below it.
    for (int32_t i = 1; i <= count; ++i) {
        const double z = points[i].Z;
        *high = i == 1 ? z : std::max(*high, z);
        *low = i == 1 ? z : std::min(*low, z);
    }
}

void StartPointColorRange(stElevColorParams& p, double pointsHigh, double pointsLow)
{
    // This default lasts only when a display file was read, because the other two branches below
    // replace all three values.
    if (std::fabs(p.HighElev - p.LowElev) < RANGE_MIN) {
        p.CentreElev = 0.0;
        p.HighElev = START_RANGE;
        p.LowElev = -START_RANGE;
    }
    if (g_DisplayFileRead) {
        // The older range is dropped for good, while g_DisplayFileRead stays set until
        // KeepPointColorRange runs, so starting again without applying still uses the record's
        // range.
        g_PointColorKept = 0;
    } else if (g_PointColorKept) {
        p.HighElev = g_PointColorHigh;
        p.LowElev = g_PointColorLow;
        p.CentreElev = g_PointColorCentre;
    } else {
        p.HighElev = pointsHigh;
        p.LowElev = pointsLow;
        p.CentreElev = (pointsHigh + pointsLow) / 2.0;
    }
}

void KeepPointColorRange(const stElevColorParams& p)
{
    g_PointColorHigh = p.HighElev;
    g_PointColorLow = p.LowElev;
    g_PointColorCentre = p.CentreElev;
    g_PointColorKept = 1;
    g_DisplayFileRead = 0;
}
