// The span routines: one family of ten members that walk the span records of a
// row range, test and write the depth buffer, and write a flat, Gouraud or
// texel colour, shaded or not, replacing the pixel or blending once per frame.
#include "Raster.h"

#include "RasterInternal.h"

#include <bit>
#include <cstring>

using namespace raster;

namespace {

constexpr uint32_t BLENDED = 0x80000000u;   // pixel already blended in this frame
constexpr uint32_t HALF_MASK = 0x7F7F7Fu;

enum class Source { Flat, Gouraud, TexAffine, TexPersp };
enum class Shading { Never, Always, WhenSet };

uint32_t ShadeColor(const uint8_t* row, uint32_t c)
{
    return (c & 0xFF000000u) | (uint32_t{row[(c >> 16) & 0xFF]} << 16) | (uint32_t{row[(c >> 8) & 0xFF]} << 8) |
           row[c & 0xFF];
}

// Blends `half` (a half colour, bit 31 set) into the pixel unless it was
// blended already in this frame.
void BlendOnce(uint32_t* px, uint32_t half)
{
    if (*px & BLENDED) return;
    *px = ((*px >> 1) & HALF_MASK) + half;
}

uint32_t HalfOf(uint32_t c)
{
    return ((c >> 1) & HALF_MASK) | BLENDED;
}

// The texture of the context, read once per call: the pixel stores could
// alias the context.
struct Texture {
    const uint8_t* data;
    const uint32_t* palette;
    uint32_t width, height;
    ptrdiff_t stride;
    int32_t bits;

    explicit Texture(const stRasterContext* ctx)
        : data(static_cast<const uint8_t*>(ctx->texData)), palette(ctx->texPalette), width(ctx->texWidth),
          height(ctx->texHeight), stride(ctx->texStride), bits(ctx->texBits)
    {
    }

    // The texel at the rounded coordinates; false outside the texture.
    bool Fetch(float u, float v, uint32_t* out) const
    {
        const auto c = static_cast<uint32_t>(RoundEven(u));
        const auto t = static_cast<uint32_t>(RoundEven(v));
        if (c >= width || t >= height) return false;
        const uint8_t* row = data + static_cast<ptrdiff_t>(t) * stride;
        if (bits > 8)
            std::memcpy(out, row + 4 * static_cast<size_t>(c), 4);
        else if (bits == 1)
            *out = palette[(row[c >> 3] >> (7 - (c & 7))) & 1];
        else
            *out = palette[row[c]];
        return true;
    }
};

// Four single-precision interpolants stepped together along a row, in one
// vector register: the four additions are those of four floats.
struct Lanes {
    typedef float Vec __attribute__((vector_size(16)));
    Vec v;
    void Add(const Lanes& s) { v += s.v; }
};

// The family. For each row: stop at a row whose right x is left of its left x
// or whose left x is negative; otherwise the len + 1 pixels from the left end
// take values stepped by (right - left) * recip[len] per pixel, and every pixel
// whose reciprocal depth is at least the stored one (bit patterns compared
// unsigned) stores its depth and then runs the colour step.
template <Source Src, Shading Shade, bool Blend>
void DrawSpans(stRasterContext* ctx, int first, int last)
{
    stRenderTarget* t = ctx->target;
    stSpanEnd* ends = t->edgeRecords;
    const float* recip = t->recip;
    const int shadeIndex = std::clamp(ctx->shadeIndex, 0, RASTER_UNSHADED);
    const uint8_t* shadeRow = g_ShadeTable + shadeIndex;
    const bool shadeOn = Shade == Shading::Always || (Shade == Shading::WhenSet && shadeIndex < RASTER_UNSHADED);

    uint32_t flat = ctx->color;
    if constexpr (Src == Source::Flat) {
        if (shadeOn) flat = ShadeColor(shadeRow, flat);
        if constexpr (Blend) flat = HalfOf(flat);
    }

    // Colour written for a pixel that passed the depth test.
    const auto write = [&](uint32_t* px, uint32_t c) {
        if constexpr (Blend)
            BlendOnce(px, c);
        else
            *px = c;
    };
    const Texture tex(ctx);
    const auto texel = [&](uint32_t* px, float u, float v) {
        uint32_t c;
        if (!tex.Fetch(u, v, &c)) return;
        if (shadeOn) c = ShadeColor(shadeRow, c);
        write(px, Blend ? HalfOf(c) : c);
    };

    uint32_t* const pixels = t->pixels;
    float* const depth = t->depth;
    const int bottom = t->boundsBottom, right = t->boundsRight;
    const size_t stride = static_cast<size_t>(t->stride);
    // A band draws its own rows only; the rows before it are still read for the
    // stop rule, so that the band stops where a whole drawing would.
    const int drawFrom = ctx->rowBand ? std::max(first, ctx->rowFirst) : first;
    if (ctx->rowBand) last = std::min(last, ctx->rowLast);
    for (int r = first; r <= last; ++r) {
        if (r < 0 || r > bottom) return;
        stSpanEnd& R = ends[2 * r];
        stSpanEnd& L = ends[2 * r + 1];
        int len = R.x - L.x;
        if (len < 0 || L.x < 0 || L.x > right) return;
        if (r < drawFrom) continue;
        len = std::min(len, right - L.x);
        const size_t at = static_cast<size_t>(bottom - r) * stride + L.x;
        uint32_t* px = pixels + at;
        float* dp = depth + at;

        if constexpr (Src == Source::Gouraud) {
            if (shadeOn) {
                L.color = ShadeColor(shadeRow, L.color);
                R.color = ShadeColor(shadeRow, R.color);
            }
        }
        float rhw = L.rhw;
        if constexpr (Src == Source::Flat) {
            if (len == 0) {  // one pixel: no set-up
                if (std::bit_cast<uint32_t>(rhw) >= std::bit_cast<uint32_t>(*dp)) {
                    *dp = rhw;
                    write(px, flat);
                }
                continue;
            }
        }
        const float rcp = recip[len];
        const float rhwStep = (R.rhw - L.rhw) * rcp;

        if constexpr (Src == Source::Flat) {
            for (int i = 0; i <= len; ++i, rhw += rhwStep) {
                if (std::bit_cast<uint32_t>(rhw) < std::bit_cast<uint32_t>(dp[i])) continue;
                dp[i] = rhw;
                write(px + i, flat);
            }
        } else if constexpr (Src == Source::Gouraud) {
            const int32_t wStep = RoundEven(static_cast<float>(WEIGHT_ONE) * rcp);
            int16_t wl = WEIGHT_ONE, wr = 0;
            constexpr int shift = Blend ? 15 : 14;
            for (int i = 0; i <= len; ++i, rhw += rhwStep) {
                if (std::bit_cast<uint32_t>(rhw) >= std::bit_cast<uint32_t>(dp[i])) {
                    dp[i] = rhw;
                    const uint32_t c = BlendBytes(L.color, R.color, wl, wr, shift);
                    write(px + i, Blend ? c | BLENDED : c);
                }
                wl = AddSat16(wl, -wStep);
                wr = AddSat16(wr, wStep);
            }
        } else if constexpr (Src == Source::TexAffine) {
            if (len == 0) {  // one pixel: the left end's values
                if (std::bit_cast<uint32_t>(rhw) >= std::bit_cast<uint32_t>(*dp)) {
                    *dp = rhw;
                    texel(px, L.u, L.v);
                }
                continue;
            }
            // The steps (R - L) * rcp of the three lanes at once.
            Lanes lanes = {{rhw, L.u, L.v, 0.0f}};
            const Lanes step = {(Lanes::Vec{R.rhw, R.u, R.v, 0.0f} - lanes.v) * rcp};
            for (int i = 0; i <= len; ++i, lanes.Add(step)) {
                const float z = lanes.v[0];
                if (std::bit_cast<uint32_t>(z) < std::bit_cast<uint32_t>(dp[i])) continue;
                dp[i] = z;
                texel(px + i, lanes.v[1], lanes.v[2]);
            }
        } else {
            // Lanes: table index, reciprocal depth, (v - vL) * q and (u - uL) * q
            // scaled by the right end's q; 512 / index is about 1/q.
            const int iL = RecipIndex(L.persIndex), iR = RecipIndex(R.persIndex);
            const float qR = g_RecipTable[iR][1];
            Lanes lanes = {{static_cast<float>(iL), rhw, 0.0f, 0.0f}};
            const Lanes step = {{static_cast<float>(iR - iL) * rcp, rhwStep, (R.v - L.v) * qR * rcp,
                                 (R.u - L.u) * qR * rcp}};
            for (int i = 0; i <= len; ++i, lanes.Add(step)) {
                const float z = lanes.v[1];
                if (std::bit_cast<uint32_t>(z) < std::bit_cast<uint32_t>(dp[i])) continue;
                dp[i] = z;
                const float w = g_RecipTable[RecipIndex(lanes.v[0])][0];
                texel(px + i, L.u + w * lanes.v[3], L.v + w * lanes.v[2]);
            }
        }
    }
}

}  // namespace

void DrawSpanFlat(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::Flat, Shading::Never, false>(ctx, first, last);
}

void DrawSpanFlatShaded(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::Flat, Shading::Always, false>(ctx, first, last);
}

void DrawSpanFlatBlend(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::Flat, Shading::Never, true>(ctx, first, last);
}

void DrawSpanFlatShadedBlend(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::Flat, Shading::Always, true>(ctx, first, last);
}

void DrawSpanGouraud(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::Gouraud, Shading::WhenSet, false>(ctx, first, last);
}

void DrawSpanGouraudBlend(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::Gouraud, Shading::WhenSet, true>(ctx, first, last);
}

void DrawSpanTexAffine(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::TexAffine, Shading::WhenSet, false>(ctx, first, last);
}

void DrawSpanTexPersp(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::TexPersp, Shading::WhenSet, false>(ctx, first, last);
}

void DrawSpanTexAffineBlend(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::TexAffine, Shading::WhenSet, true>(ctx, first, last);
}

void DrawSpanTexPerspBlend(stRasterContext* ctx, int first, int last)
{
    DrawSpans<Source::TexPersp, Shading::WhenSet, true>(ctx, first, last);
}
