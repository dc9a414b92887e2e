#pragma once
// Pixel memory as the raster engine sees it, and the row-wise primitives every
// drawing call ends in. A pixel is handled as a "value" in the target's own
// format: 0x00RRGGBB for 24 and 32 bits, the palette index for 1 and 8 bits.
// Mixing modes and raster operations are bitwise on values, as on Windows, and
// their results are masked to the target's bits (the X byte of 32-bit pixels is
// written as 0). Internal to the drawing module.

#include "GdiTypes.h"
#include "Region.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

struct PixelView {
    uint8_t* row0 = nullptr;   // the top row
    ptrdiff_t pitch = 0;       // bytes from a row to the one below (negative for bottom-up memory)
    int width = 0;
    int height = 0;
    int bpp = 32;              // 1, 8, 24 or 32
    const RGBQUAD* palette = nullptr;
    int paletteSize = 0;
    bool mono = false;         // a monochrome device bitmap: blits map it through the text colours

    bool Valid() const { return row0 != nullptr && width > 0 && height > 0; }
    uint8_t* Row(int y) const { return row0 + static_cast<ptrdiff_t>(y) * pitch; }
    uint32_t Mask() const { return bpp >= 24 ? 0x00FFFFFFu : (1u << bpp) - 1u; }
    bool Indexed() const { return bpp <= 8; }
};

// The black and white table of monochrome device bitmaps.
const RGBQUAD* MonoPalette();

// Colour to the target's value: the nearest palette entry for 1 and 8 bits
// (ties to the lower index).
uint32_t ColorToValue(const PixelView& v, COLORREF color);
COLORREF ValueToColor(const PixelView& v, uint32_t value);
inline COLORREF RgbToColor(uint32_t v) { return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16); }

uint32_t GetValue(const PixelView& v, int x, int y);
void ReadRow(const PixelView& v, int y, int x0, int n, uint32_t* out);
void WriteRow(const PixelView& v, int y, int x0, int n, const uint32_t* in);

// Mixing mode (R2_*) of pen value p over destination value d, unmasked.
inline uint32_t Rop2(int rop, uint32_t p, uint32_t d)
{
    switch (rop) {
    case 1: return 0;              // R2_BLACK
    case 2: return ~(d | p);       // R2_NOTMERGEPEN
    case 3: return d & ~p;         // R2_MASKNOTPEN
    case 4: return ~p;             // R2_NOTCOPYPEN
    case 5: return p & ~d;         // R2_MASKPENNOT
    case 6: return ~d;             // R2_NOT
    case 7: return d ^ p;          // R2_XORPEN
    case 8: return ~(d & p);       // R2_NOTMASKPEN
    case 9: return d & p;          // R2_MASKPEN
    case 10: return ~(d ^ p);      // R2_NOTXORPEN
    case 11: return d;             // R2_NOP
    case 12: return d | ~p;        // R2_MERGENOTPEN
    case 13: return p;             // R2_COPYPEN
    case 14: return p | ~d;        // R2_MERGEPENNOT
    case 15: return d | p;         // R2_MERGEPEN
    case 16: return ~0u;           // R2_WHITE
    }
    return d;
}

// Raster operation by its truth table (bits 16-23 of the ROP code): result bit
// i of the table is taken where pattern, source and destination bits are
// (i >> 2, i >> 1, i) & 1.
uint32_t Rop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d);
inline uint8_t RopTable(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
inline bool RopUsesSource(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
inline bool RopUsesPattern(uint8_t t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }
inline bool RopUsesDest(uint8_t t) { return ((t >> 1) & 0x55) != (t & 0x55); }

// What a brush or pen lays on the pixels: a solid value or a tiled pattern of
// values (with an optional mask: 0 = leave the pixel), and a mixing mode.
struct Paint {
    int rop2 = 13;   // R2_COPYPEN
    uint32_t value = 0;
    int pw = 0, ph = 0;              // pattern size; 0 = solid
    int orgX = 0, orgY = 0;          // device pixel where the pattern's (0, 0) lies
    std::vector<uint32_t> pattern;   // pw * ph values
    std::vector<uint8_t> patternMask;
    bool Solid() const { return pw == 0; }
    uint32_t At(int x, int y) const;
    bool Drawn(int x, int y) const;
};

// Turns source values into target values for blits. Indexed sources go through
// their colour table; a monochrome device source takes monoFg for 0 bits and
// monoBg for 1 bits; a colour source onto a monochrome device target gives 1
// where the colour equals srcBk (unless srcBk is CLR_INVALID: nearest then);
// other indexed targets take the nearest entry. Same formats pass unchanged.
class ValueConverter {
public:
    ValueConverter(const PixelView& src, const PixelView& dst, COLORREF monoFg, COLORREF monoBg, COLORREF srcBk);
    bool Identity() const { return m_kind == Kind::Identity; }
    void ConvertRow(uint32_t* values, int n);
    uint32_t Convert(uint32_t v);
    // The colour a source value stands for.
    COLORREF SourceColor(uint32_t v) const;

private:
    enum class Kind { Identity, Table, ToMono, ToIndexed };
    Kind m_kind = Kind::Identity;
    const PixelView& m_src;
    const PixelView& m_dst;
    COLORREF m_monoFg, m_monoBg;
    std::vector<uint32_t> m_table;
    uint32_t m_srcBk = 0;
    uint32_t m_lastIn = 0xFFFFFFFF, m_lastOut = 0;
};

// Lays paint on row y, columns [x0, x1) (already inside the target).
void PaintSpan(const PixelView& v, int y, int x0, int x1, const Paint& paint);

// Clips spans to a region (already inside the target) and paints them.
class SpanPainter {
public:
    SpanPainter(const PixelView& view, const RegionData& clip) : m_view(view), m_clip(clip) {}
    void Span(int y, int x0, int x1, const Paint& paint);
    // Calls f(y, x0, x1) for each clipped piece of the span.
    template <class F> void ForEachPiece(int y, int x0, int x1, F&& f);
    const PixelView& View() const { return m_view; }

private:
    const PixelView& m_view;
    const RegionData& m_clip;
    int m_band = 0;
};

template <class F> void SpanPainter::ForEachPiece(int y, int x0, int x1, F&& f)
{
    if (x0 >= x1) return;
    const std::vector<Band>& bands = m_clip.Bands();
    if (bands.empty()) return;
    if (m_band >= static_cast<int>(bands.size()) || bands[m_band].y0 > y || bands[m_band].y1 <= y) {
        m_band = m_clip.FindBand(y);
        if (m_band < 0) {
            m_band = 0;
            return;
        }
    }
    const std::vector<int>& xs = bands[m_band].xs;
    for (size_t i = 0; i < xs.size(); i += 2) {
        if (xs[i] >= x1) break;
        const int a = xs[i] > x0 ? xs[i] : x0;
        const int b = xs[i + 1] < x1 ? xs[i + 1] : x1;
        if (a < b) f(y, a, b);
    }
}

}  // namespace gdi
