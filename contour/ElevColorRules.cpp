// Shared rules of the elevation colouring record.

#include "contour/ElevColorRules.h"

#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "platform/base/Win32Types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double SPAN_MIN = 0.001;          // a smaller band span ...
constexpr double SPAN_STAND_IN = 0.00001;   // ... counts this much
constexpr int STEPS_PER_SIDE = 10;          // ElevStep: ten bands either side of the centre
constexpr double MAX_SLOPE_MIN = 0.001, MAX_SLOPE_MAX = 200.0;
constexpr double SLOPE_LINE_MAX = 89.0;
constexpr double PERCENT_ANGLE_MAX = 89.9;
constexpr double SLOPE_RUN = 0.9;            // plane marker: P2 and P4 lie 0.9 L ahead
constexpr double SLOPE_REFERENCE = 0.09;     // P3 lies 0.09 L over P4: a tenth of the run
constexpr int32_t HEAT_MAP_OUTSIDE = 0x1B1B1B;

constexpr int32_t PRESETS[STRIPE_PRESET_COUNT][ELEV_STRIPE_BANDS] = {
    // 赤階調
    {0xFF0000, 0xFF0033, 0xFF0066, 0xFF0099, 0xFF00CC, 0xFF00FF, 0xFF33FF, 0xFF33CC, 0xFF3399, 0xFF3366,
     0xFF3333, 0xFF3300, 0xFF6600, 0xFF6633, 0xFF6666, 0xFF6699, 0xFF66CC, 0xFF66FF, 0xFF99FF, 0xFF99CC},
    // 青→赤
    {0x00007F, 0x0000F4, 0x0034FF, 0x006DFF, 0x00A6FF, 0x00DFFF, 0x00DFFF, 0x00FFE6, 0x00FFAD, 0x00FF74,
     0x00FF03, 0x36FF00, 0x6FFF00, 0xA8FF00, 0xFFFF00, 0xFFE400, 0xFFAB00, 0xFF7200, 0xFF3900, 0xFF0000},
    // 緑階調
    {0x00FFFF, 0x00FFCC, 0x00FF99, 0x00FF66, 0x00FF33, 0x00FF00, 0x00CC00, 0x00CC33, 0x00CC66, 0x00CC99,
     0x00CCCC, 0x00CCFF, 0x0099FF, 0x0099CC, 0x009999, 0x009966, 0x009933, 0x009900, 0x006600, 0x006633},
    // 地図: the start values of the record
    {0x28E828, 0x3CD03C, 0x50BC28, 0x6EBC11, 0x90B000, 0xA0B800, 0xB0C000, 0xC0C800, 0xD0D000, 0xC8C000,
     0xC0B000, 0xB8A000, 0xB09000, 0xA88808, 0xA08010, 0x987010, 0x906010, 0x884808, 0x783808, 0x682808},
    // ヒートマップ
    {0x0000FF, 0x0000FF, 0x00BFFF, 0x00BFFF, 0x00BFFF, 0xDCDCDC, 0xDCDCDC, 0xDCDCDC, 0x00FF00, 0x00FF00,
     0x00FF00, 0x00FF00, 0xFFE4DB, 0xFFE4DB, 0xFFE4DB, 0xFFA78A, 0xFFA78A, 0xFFA78A, 0xFF0000, 0xFF0000},
    // 白→黒
    {0xFFFFFF, 0xF3F3F3, 0xE7E7E7, 0xDBDBDB, 0xCFCFCF, 0xC3C3C3, 0xB7B7B7, 0xABABAB, 0x9F9F9F, 0x939393,
     0x878787, 0x7B7B7B, 0x6F6F6F, 0x636363, 0x575757, 0x4B4B4B, 0x3F3F3F, 0x333333, 0x272727, 0x1B1B1B},
    // 迷彩
    {0xF1F2CE, 0xD9D5B5, 0xBDC5B1, 0x8CA97E, 0x628E68, 0x4F892C, 0x008040, 0x008000, 0x004000, 0x2C4015,
     0x395B22, 0x414B18, 0x748730, 0x748B78, 0x8B9669, 0xC4D1AF, 0xC0C0C0, 0xFFFFFF, 0xE6E6FF, 0xC8C8FF},
};

static_assert(PRESETS[STRIPE_PRESET_MAP][0] == ELEV_MAP_STRIPE_PRESET[0] &&
              PRESETS[STRIPE_PRESET_MAP][ELEV_STRIPE_BANDS - 1] == ELEV_MAP_STRIPE_PRESET[ELEV_STRIPE_BANDS - 1]);

// A span that is zero, tiny or negative becomes 0.00001, so the boundaries built on it still rise
// from band to band. With low and centre both 5, boundary 3 is 5 + 3 * 0.00001 / 10 = 5.000003.
double Span(double d) { return d < SPAN_MIN ? SPAN_STAND_IN : d; }

// Channel c (0, 8 or 16 bits up) of a colour.
int Channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// One band index from a band position q (a quotient of the band span).
int BandIndex(double q, int offset)
{
    // Zero divided by zero arrives here as NaN when z lies on the centre and the span is zero;
    // counted as 0, it yields the band given by the offset.
    if (std::isnan(q)) q = 0.0;
    // The clamp must come before the cast, because converting an infinite or very large double to
    // an integer is undefined. A zero span with z off the centre gives an infinity, which ends as
    // plus or minus 1e9 and so falls out of range below.
    const int64_t k = static_cast<int64_t>(std::clamp(q, -1.0e9, 1.0e9)) + offset;
    if (k < 0) return ELEV_STRIPE_BELOW;
    if (k >= ELEV_STRIPE_BANDS) return ELEV_STRIPE_ABOVE;
    return static_cast<int>(k);
}

// The comparison is exact, and an equal value returns false so that the edit functions skip their
// follow-up changes. A NaN equals nothing and therefore always counts as a change.
bool Store(double& field, double v)
{
    if (v == field) return false;
    field = v;
    return true;
}

void SetRangeBySteps(stElevColorParams& p)
{
    // With centre 100 and step 2 the range becomes 80 to 120, so each of the twenty bands is one
    // step high.
    p.LowElev = p.CentreElev - STEPS_PER_SIDE * p.ElevStep;
    p.HighElev = p.CentreElev + STEPS_PER_SIDE * p.ElevStep;
}

} // namespace

int32_t TruncToInt32(double v)
{
    // Infinities end here too and give 0; only finite values are saturated.
    if (!std::isfinite(v)) return 0;
    // Both limits are tested before the cast, which is undefined for a double outside the int32
    // range. A double holds either limit exactly, so the comparisons lose nothing.
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint32_t SwapRedBlue(uint32_t color)
{
    return ColorToRgb(color);
}

// ---- Labels and boundaries -------------------------------------------------------

int ElevLabelColorIndex(double z, const stElevColorParams& p)
{
    const double d = z - p.CentreElev;
    // The quotient is cut towards zero, hence the offset 9 below the centre and 10 from the centre
    // up. With low 50 and centre 100, z = 88 gives -2.4, cut to -2, and index 7, the band from 85
    // to 90. A z exactly on LowElev gives -10 + 9 = -1 and counts as below; one exactly on
    // HighElev gives 20 and counts as above.
    if (d < 0.0) return BandIndex(d * 10.0 / (p.CentreElev - p.LowElev), 9);
    return BandIndex(d * 10.0 / (p.HighElev - p.CentreElev), 10);
}

double StripeBoundary(int i, const stElevColorParams& p, bool relativeToCentre)
{
    // The two sides are divided separately, so their bands may differ in height. With low 0,
    // centre 50 and high 150, boundary 3 is 15, boundary 10 is the centre itself and boundary 12
    // is 70.
    const double b = i <= 9 ? p.LowElev + i * Span(p.CentreElev - p.LowElev) / 10.0
                            : p.CentreElev + (i - 10) * Span(p.HighElev - p.CentreElev) / 10.0;
    return relativeToCentre ? b - p.CentreElev : b;
}

double SlopeClassEnd(int k, const stElevColorParams& p) { return p.MaxSlopeAngle * 0.1 * k; }

// ---- Range edits -------------------------------------------------------------------

bool EditCentreElev(stElevColorParams& p, double v)
{
    if (!Store(p.CentreElev, v)) return false;
    // With ElevStep at 0 high and low stay where they are, so in inclined-reference mode the
    // offsets shown for them change instead.
    if (p.ElevStep > 0.0) SetRangeBySteps(p);
    return true;
}

bool EditHighElev(stElevColorParams& p, double v)
{
    // The offset is turned into an elevation before the comparison, since the record holds
    // elevations in both modes: with centre 100 a typed 15 is stored as 115.
    if (!Store(p.HighElev, p.InclinedReference ? p.CentreElev + v : v)) return false;
    // A limit set by hand no longer lies ten steps from the centre. Were the step kept, the next
    // centre edit would run SetRangeBySteps and overwrite the typed limit.
    p.ElevStep = 0.0;
    return true;
}

bool EditLowElev(stElevColorParams& p, double v)
{
    if (!Store(p.LowElev, p.InclinedReference ? p.CentreElev + v : v)) return false;
    p.ElevStep = 0.0;
    return true;
}

bool EditElevStep(stElevColorParams& p, double v)
{
    if (!Store(p.ElevStep, v)) return false;
    if (v > 0.0) {
        SetRangeBySteps(p);
    } else {
        // The centre is not moved to the middle of the data, so the bands above and below it can
        // differ in height afterwards.
        p.HighElev = p.DataMaxZ;
        p.LowElev = p.DataMinZ;
    }
    return true;
}

bool EditWaterLevel(stElevColorParams& p, double v) { return Store(p.WaterLevel, v); }

double ShownHighElev(const stElevColorParams& p) { return p.InclinedReference ? p.HighElev - p.CentreElev : p.HighElev; }
double ShownLowElev(const stElevColorParams& p) { return p.InclinedReference ? p.LowElev - p.CentreElev : p.LowElev; }

// ---- Schemes, presets and ramps ----------------------------------------------------

void SelectColorScheme(stElevColorParams& p, uint32_t scheme)
{
    // Selecting the same scheme again leaves the switch alone; only a change to another scheme
    // clears it.
    if (p.ColorScheme == ELEV_SCHEME_CLASSES && scheme != ELEV_SCHEME_CLASSES) p.UseVertexColors = 0;
    p.ColorScheme = scheme;
    // Shading is set on every call, even for an unchanged scheme, so a shading choice made before
    // the call is replaced.
    p.Shading = scheme == ELEV_SCHEME_SLOPE ? 0 : 1;
}

const int32_t* StripePresetColors(int preset)
{
    // An index outside the enum yields the first or last preset. The pointer leads into the
    // constant table, so the caller need not free it.
    return PRESETS[std::clamp(preset, 0, STRIPE_PRESET_COUNT - 1)];
}

void ApplyStripeColors(stElevColorParams& p, const int32_t* colors, bool heatMap)
{
    // The caller must supply 20 entries. The copy comes first because the two out-of-range colours
    // are read back from the new end bands; the water colour and the spare entry keep their
    // values.
    std::copy(colors, colors + ELEV_STRIPE_BANDS, p.StripeColors);
    p.StripeColors[ELEV_STRIPE_BELOW] = heatMap ? HEAT_MAP_OUTSIDE : p.StripeColors[0];
    p.StripeColors[ELEV_STRIPE_ABOVE] = heatMap ? HEAT_MAP_OUTSIDE : p.StripeColors[ELEV_STRIPE_BANDS - 1];
}

void BuildThreeColorRamp(uint32_t low, uint32_t middle, uint32_t high, bool ignoreMiddle, uint32_t out[ELEV_STRIPE_BANDS])
{
    // The channels are combined by OR below, so the output has to start at zero.
    std::fill(out, out + ELEV_STRIPE_BANDS, 0u);
    for (int shift = 0; shift <= 16; shift += 8) {
        const int l = Channel(low, shift), m = Channel(middle, shift), h = Channel(high, shift);
        int c[ELEV_STRIPE_BANDS];
        c[0] = l;
        c[ELEV_STRIPE_BANDS - 1] = h;
        if (ignoreMiddle) {
            // The step is a whole number, so the remainder falls on the last band: from 0 to 255
            // the step is 12, band 19 holds 216 and band 20 jumps to 255. Writing the ends
            // directly keeps the requested colours exact.
            for (int k = 1; k <= 18; ++k) c[k] = l + k * ((h - l) / 20);
        } else {
            // The middle colour is set directly as well, for from 0 to 255 the step of 25 only
            // reaches 200 in band 9. Steps cut towards zero never overshoot, so each value stays
            // within its channel and cannot spill into the next one.
            for (int k = 1; k <= 8; ++k) c[k] = l + k * ((m - l) / 10);
            c[9] = m;
            for (int k = 1; k <= 9; ++k) c[9 + k] = m + k * ((h - m) / 10);
        }
        for (int i = 0; i < ELEV_STRIPE_BANDS; ++i) out[i] |= static_cast<uint32_t>(c[i]) << shift;
    }
}

// ---- Light dial, plane values and clamps -----------------------------------------------

void LightDialClick(int dx, int dy, int r, double* azimuth, double* altitude)
{
    // The centre has no direction, so only the altitude changes. Elsewhere the angle is cut to
    // whole degrees before it is wrapped: a click at (-15, 20) gives -36.87, then -36, then 324.
    if (dx == 0 && dy == 0) {
        *altitude = 90.0;
        return;
    }
    *azimuth = WrapDegrees(std::trunc(std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * g_RadToDeg));
    // A click outside the dial counts as one on its rim, altitude 0, as does any click off the
    // centre when r is not positive. With r = 50, a click at (15, 20) is 25 away and gives 45
    // degrees.
    const double distance = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    const double d = r > 0 ? std::min(1.0, distance / r) : 1.0;
    *altitude = std::trunc((1.0 - d) * 90.0);
}

void LightDialMarker(double azimuth, double altitude, int r, int* x, int* y)
{
    // The reverse of LightDialClick: altitude 90 falls on the centre and 0 on the rim. The sign of
    // the altitude is dropped, so -30 and 30 share a marker position.
    const double a = azimuth * g_DegToRad, o = 1.0 - std::fabs(altitude) / 90.0;
    *x = static_cast<int>(std::sin(a) * r * o);
    *y = -static_cast<int>(std::cos(a) * r * o);
}

double WrapDegrees(double d)
{
    if (!std::isfinite(d)) return 0.0;
    // The remainder keeps the sign of d, so -370 becomes -10 and then 350.
    d = std::fmod(d, 360.0);
    if (d < 0.0) d += 360.0;
    // A tiny negative remainder plus 360 rounds to exactly 360, which lies outside the half-open
    // range and is folded to 0.
    return d >= 360.0 ? 0.0 : d;
}

double SlopePercent(double slopeDegrees)
{
    // The tangent grows without bound towards 90 degrees; holding the angle at 89.9 limits the
    // result to about 57296 per cent.
    return std::tan(std::clamp(slopeDegrees, -PERCENT_ANGLE_MAX, PERCENT_ANGLE_MAX) * g_DegToRad) * 100.0;
}

double PercentToSlope(double percent) { return std::atan(percent / 100.0) * g_RadToDeg; }

double ClampMaxSlopeAngle(double v)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(v > 0.0)) return MAX_SLOPE_MIN;
    return std::min(v, MAX_SLOPE_MAX);
}

// NaN is tested first because std::clamp would hand it back unchanged.
double ClampSlopeLineAngle(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, SLOPE_LINE_MAX); }

void PlaneMarkerGeometry(const stElevColorParams& p, double L, double out[PLANE_MARKER_POINTS][3])
{
    // Direction 0 points along +x, and B and C lie a quarter turn to either side of P1. With L =
    // 100 and a slope of 45 degrees, P2 stands 90 above P4 and P3 stands 9 above it; P2 and P3
    // meet at a slope of 10 per cent.
    const double d = p.PlaneDirection * g_DegToRad, s = p.PlaneSlope * g_DegToRad;
    const double c = std::cos(d), n = std::sin(d);
    auto set = [&](int i, double x, double y, double z) {
        out[i][0] = p.PlaneX + x;
        out[i][1] = p.PlaneY + y;
        out[i][2] = p.PlaneH + z;
    };
    set(PLANE_P0, 0, 0, 0);
    set(PLANE_P1, L * c, L * n, 0);
    set(PLANE_P2, SLOPE_RUN * L * c, SLOPE_RUN * L * n, SLOPE_RUN * L * std::tan(s));
    set(PLANE_P4, SLOPE_RUN * L * c, SLOPE_RUN * L * n, 0);
    set(PLANE_P3, SLOPE_RUN * L * c, SLOPE_RUN * L * n, SLOPE_REFERENCE * L);
    set(PLANE_A, 0, 0, L);
    set(PLANE_B, L * n, -L * c, 0);
    set(PLANE_C, -L * n, L * c, 0);
}

// ---- Cancel and refresh -------------------------------------------------------------

void RestoreElevColorParamsOnCancel()
{
    // The edited record must be copied before the assignment replaces every field, or the values
    // kept below would be lost.
    const stElevColorParams edited = g_ElevColorParams;
    g_ElevColorParams = g_ElevColorParamsSaved;
    stElevColorParams& p = g_ElevColorParams;
    p.Shading = edited.Shading;
    p.WaterLevel = edited.WaterLevel;
    p.BandTextColor = edited.BandTextColor;
    p.WaterMode = edited.WaterMode;
    p.WaterTransparent = edited.WaterTransparent;
    // The saved copy may hold older extents; keeping the current ones lets a later EditElevStep
    // with 0 fit the range to the present data.
    p.DataMaxZ = edited.DataMaxZ;
    p.DataMinZ = edited.DataMinZ;
}

void RepaintMainView(bool full)
{
    if (full) RedrawMainViewFull();
    else RedrawMainView();
}
