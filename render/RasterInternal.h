#pragma once
// Pieces shared by the triangle set-ups, the polygon fill and the span
// routines: rounding, colour blends and the walk of one edge over its rows.
// Only render/Raster*.cpp include this.

#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

// Perspective index scales: q in (0, 1] to 16.16 fixed point with the integer
// part indexing g_RecipTable. The triangle set-ups use 512.4 * 65536 (in single
// precision), the polygon fill 512.5 * 65536.
constexpr float PERS_SCALE_TRIANGLE = 33580648.0f;
constexpr float PERS_SCALE_POLYGON = 33587200.0f;
constexpr int RECIP_TABLE_LAST = 513;
constexpr int WEIGHT_ONE = 16384;  // 1.0 in the 2.14 colour weights

inline int16_t AddSat16(int16_t a, int32_t b)
{
    return static_cast<int16_t>(std::clamp(a + b, -32768, 32767));
}

// Each of the four bytes of a and b weighted by wa and wb (2.14 fixed point),
// shifted right by `shift` and saturated to 0..255: the bytes widened to
// 16-bit lanes, multiplied and added pairwise into 32 bits, shifted, and
// packed back with saturation.
inline uint32_t BlendBytes(uint32_t a, uint32_t b, int32_t wa, int32_t wb, int shift)
{
    if (a == b && shift == 14) return a;  // wa + wb is exactly WEIGHT_ONE on every walk
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ca = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero);
    const __m128i cb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(ca, cb);
    const __m128i w = _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(wa) & 0xFFFF) |
                                                      (static_cast<uint32_t>(wb) << 16)));
    const __m128i sum = _mm_sra_epi32(_mm_madd_epi16(pairs, w), _mm_cvtsi32_si128(shift));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
#else
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const int32_t v = (static_cast<int32_t>((a >> s) & 0xFF) * wa + static_cast<int32_t>((b >> s) & 0xFF) * wb) >>
                          shift;
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << s;
    }
    return out;
#endif
}

// Index of g_RecipTable for a 16.16 perspective index, held within the table.
inline int RecipIndex(int32_t pers)
{
    return std::clamp(pers >> 16, 0, RECIP_TABLE_LAST);
}

inline int RecipIndex(float lane)
{
    return std::clamp(static_cast<int>(lane), 0, RECIP_TABLE_LAST);
}

// One end of an edge as the set-ups hand it to the walk.
struct EdgeVertex {
    int32_t x, y;      // raster position
    float rhw;
    float u, v;
    float q;           // perspective weight, 1 at the nearest vertex
    int32_t pers;      // 16.16 perspective index
    uint32_t color;
};

// Attribute sets of a walk.
enum EdgeAttrs : int {
    EDGE_COLOR14 = 1,  // colours with 2.14 weights in 16-bit lanes (triangles)
    EDGE_UV = 2,       // texture coordinates, linear
    EDGE_PERSP = 4,    // perspective index and perspective-correct texture coordinates
    EDGE_COLOR8 = 8,   // colours with an 8-bit weight (polygons)
};

// Writes the end values a walk with the given attributes produces (all of
// them for Attrs = -1).
template <int Attrs = -1>
inline void StoreEnd(stSpanEnd* e, const EdgeVertex& v)
{
    e->x = v.x;
    e->rhw = v.rhw;
    if constexpr ((Attrs & (EDGE_UV | EDGE_PERSP)) != 0) {
        e->u = v.u;
        e->v = v.v;
    }
    if constexpr ((Attrs & EDGE_PERSP) != 0) e->persIndex = v.pers;
    if constexpr ((Attrs & (EDGE_COLOR14 | EDGE_COLOR8)) != 0) e->color = v.color;
}

// Walks the edge lo -> hi over the rows lo.y .. hi.y - 1, handing each row and
// its end values to put(row, end). Row lo.y gets lo's values; every further row
// adds (hi - lo) * recip[dy] to each quantity, x accumulated in single
// precision and rounded on every row. Every user walks an edge from its lower
// end with the same arithmetic, so neighbouring triangles and polygons agree
// on the pixels of a shared edge.
template <int Attrs, class Put>
inline void WalkEdge(const float* recip, const EdgeVertex& lo, const EdgeVertex& hi, Put put)
{
    const int dy = hi.y - lo.y;
    if (dy <= 0) return;
    const float r = recip[dy];
    EdgeVertex e = lo;
    float xf = static_cast<float>(lo.x);
    const float xStep = static_cast<float>(hi.x - lo.x) * r;
    const float rhwStep = (hi.rhw - lo.rhw) * r;
    float uStep = 0.0f, vStep = 0.0f, au = 0.0f, av = 0.0f;
    int32_t persStep = 0;
    int16_t wl = WEIGHT_ONE, wr = 0;
    int32_t wStep = 0;
    float w8 = 0.0f, w8Step = 0.0f;
    if constexpr ((Attrs & EDGE_UV) != 0) {
        uStep = (hi.u - lo.u) * r;
        vStep = (hi.v - lo.v) * r;
    }
    if constexpr ((Attrs & EDGE_PERSP) != 0) {
        persStep = static_cast<int32_t>(static_cast<float>(hi.pers - lo.pers) * r);
        uStep = (hi.u - lo.u) * hi.q * r;
        vStep = (hi.v - lo.v) * hi.q * r;
    }
    if constexpr ((Attrs & EDGE_COLOR14) != 0) wStep = RoundEven(static_cast<float>(WEIGHT_ONE) * r);
    if constexpr ((Attrs & EDGE_COLOR8) != 0) w8Step = 256.0f * r;
    for (int k = 0; k < dy; ++k) {
        e.x = RoundEven(xf);
        put(lo.y + k, e);
        xf += xStep;
        e.rhw += rhwStep;
        if constexpr ((Attrs & EDGE_UV) != 0) {
            e.u += uStep;
            e.v += vStep;
        }
        if constexpr ((Attrs & EDGE_PERSP) != 0) {
            e.pers += persStep;
            au += uStep;
            av += vStep;
            const float w = g_RecipTable[RecipIndex(e.pers)][0];
            e.u = lo.u + w * au;
            e.v = lo.v + w * av;
        }
        if constexpr ((Attrs & EDGE_COLOR14) != 0) {
            wl = AddSat16(wl, -wStep);
            wr = AddSat16(wr, wStep);
            e.color = BlendBytes(lo.color, hi.color, wl, wr, 14);
        }
        if constexpr ((Attrs & EDGE_COLOR8) != 0) {
            w8 += w8Step;
            if (lo.color != hi.color) {
                const int32_t w = std::clamp(RoundEven(w8), 0, 256);
                e.color = BlendBytes(lo.color, hi.color, (256 - w) << 6, w << 6, 14);
            }
        }
    }
}

// The clipping path of RasterizeTriangle: some vertex has a code and the codes
// share no bit. RASTER_DRAWN_CLIPPED or RASTER_INVISIBLE.
int RasterizeClipped(stRasterContext* ctx, stRasterVertex* p, stRasterVertex* q, stRasterVertex* r);

// Clips the edge s -> e against the near plane and the screen sides: its
// clipped start goes to s (edgeStart, edgeStartUV, edgeStartColor, startCode,
// entrySide), its clipped end to e (edgeEnd, ...) and the side where it leaves
// to s->exitSide (RASTER_SIDE_INVISIBLE when nothing of it is visible). An end
// moved onto the near plane is copied into the first free near vertex, which
// is returned (null when none was made). The result depends only on the two
// vertices, not on the direction of the edge.
stRasterVertex* ClipEdge(stRasterContext* ctx, stRasterVertex* s, stRasterVertex* e);

}  // namespace raster
