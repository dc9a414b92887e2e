// Building the elevation colour table from the colouring parameters.

#include "ElevColorTable.h"

#include "contour/ElevColorParams.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>

namespace {

constexpr int ROW_ABOVE_COPY = ELEV_TABLE_BAND_FIRST + ELEV_TABLE_BAND_ROWS;   // 368
constexpr int STRIPE_BAND_ROWS = 12;     // 20 stripes
constexpr int SLOPE_BAND_ROWS = 24;      // 10 slope classes
constexpr int GRADIENT_HALF_ROWS = 120;

uint32_t* Row(uint32_t* table, int r)
{
    return table + static_cast<size_t>(r) * ELEV_TABLE_SIDE;
}

void FillRow(uint32_t* table, int r, uint32_t color)
{
    std::fill(Row(table, r), Row(table, r) + ELEV_TABLE_SIDE, color & 0xFFFFFFu);
}

// Row i of n from a to b: each channel a + (b - a) i / (n - 1), truncated.
uint32_t GradientColor(uint32_t a, uint32_t b, int i, int n)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        const auto c = static_cast<int>(ca + static_cast<double>(cb - ca) * i / (n - 1));
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

void FillGradient(uint32_t* table, int first, int n, uint32_t a, uint32_t b)
{
    for (int i = 0; i < n; ++i) FillRow(table, first + i, GradientColor(a, b, i, n));
}

void FillBands(uint32_t* table, int rowsPerBand, const int32_t* colors, int bands)
{
    for (int i = 0; i < bands; ++i)
        for (int k = 0; k < rowsPerBand; ++k)
            FillRow(table, ELEV_TABLE_BAND_FIRST + i * rowsPerBand + k, static_cast<uint32_t>(colors[i]));
}

uint32_t ScaleColor(uint32_t c, double f)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(static_cast<int>(((c >> shift) & 0xFF) * f)) << shift;
    return out;
}

}  // namespace

uint32_t* g_ElevColorBuf = nullptr;
stTextureDesc g_ElevColorTexture;
stBackImage g_ElevColorImage;

uint32_t* BuildElevationColorBuffer()
{
    FreeElevationColorBuffer();
    uint32_t* t = reinterpret_cast<uint32_t*>(GlobalAlloc(GPTR, ELEV_TABLE_BYTES));
    if (!t) return nullptr;
    g_ElevColorBuf = t;
    g_ElevColorTexture.pixels = t;
    g_ElevColorTexture.bitsPerPixel = 32;
    g_ElevColorTexture.width = g_ElevColorTexture.height = ELEV_TABLE_SIDE;
    g_ElevColorTexture.stride = ELEV_TABLE_STRIDE;

    const stElevColorParams& p = g_ElevColorParams;
    auto below = static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_BELOW]);
    auto above = static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_ABOVE]);
    switch (p.ColorScheme) {
    case ELEV_SCHEME_STRIPES:
        FillBands(t, STRIPE_BAND_ROWS, p.StripeColors, ELEV_STRIPE_BANDS);
        break;
    case ELEV_SCHEME_GRADIENT:
        FillGradient(t, ELEV_TABLE_BAND_FIRST, GRADIENT_HALF_ROWS, p.GradientColors[0], p.GradientColors[1]);
        FillGradient(t, ELEV_TABLE_BAND_FIRST + GRADIENT_HALF_ROWS, GRADIENT_HALF_ROWS, p.GradientColors[2],
                     p.GradientColors[3]);
        below = p.GradientColors[0];
        above = p.GradientColors[3];
        break;
    case ELEV_SCHEME_SLOPE:
        if (p.TwoColorSlope)
            FillGradient(t, ELEV_TABLE_BAND_FIRST, ELEV_TABLE_BAND_ROWS, static_cast<uint32_t>(p.SlopeColors[10]),
                         static_cast<uint32_t>(p.SlopeColors[11]));
        else
            FillBands(t, SLOPE_BAND_ROWS, p.SlopeColors, 10);
        break;
    default:
        break;
    }
    for (int r = 0; r < ELEV_TABLE_BAND_FIRST; ++r) FillRow(t, r, below);
    for (int r = ROW_ABOVE_COPY; r < ELEV_TABLE_SIDE; ++r) FillRow(t, r, above);
    std::copy(Row(t, ROW_ABOVE_COPY - 1), Row(t, ROW_ABOVE_COPY), Row(t, ROW_ABOVE_COPY));

    for (int r = 0; r < ELEV_TABLE_SIDE; ++r) {
        uint32_t* row = Row(t, r);
        const uint32_t base = row[0];
        for (int k = 1; k <= ELEV_TABLE_SHADE_COLUMNS; ++k)
            row[k] = ScaleColor(base, 0.3 + 0.7 * (ELEV_TABLE_SHADE_COLUMNS - k) / ELEV_TABLE_SHADE_COLUMNS);
        row[ELEV_TABLE_DARK_COLUMN] = ScaleColor(base, 0.2);
    }

    stBackImage& img = g_ElevColorImage;
    img.width = img.height = ELEV_TABLE_SIDE;
    img.placeState = BACK_IMAGE_PLACED;
    img.source = 1;
    img.is1Bit = img.is8Bit = 0;
    img.stride = ELEV_TABLE_STRIDE;
    return t;
}

void FreeElevationColorBuffer()
{
    if (g_ElevColorBuf) GlobalFree(reinterpret_cast<HGLOBAL>(g_ElevColorBuf));
    g_ElevColorBuf = nullptr;
    g_ElevColorTexture.pixels = nullptr;
}
