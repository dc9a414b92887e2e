// Row primitives of the raster engine: colour matching, reading and writing
// rows of values at every depth, and span painting with the mixing modes.
// Solid spans are filled word- or byte-wise; only patterns and unusual depths
// go value by value.

#include "Raster.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

// Black for 0 and white for 1, the fallback for indexed views without a palette.
const RGBQUAD kMono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// Squared distance in RGB. The largest possible value is 3 * 255 * 255 = 195075, well under the
// starting bound of 1 << 30 in ColorToValue.
inline int Dist2(const RGBQUAD& q, COLORREF c)
{
    const int dr = q.rgbRed - GetRValue(c), dg = q.rgbGreen - GetGValue(c), db = q.rgbBlue - GetBValue(c);
    return dr * dr + dg * dg + db * db;
}

inline uint32_t Get24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }
inline void Put24(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// Fills bits [x0, x1) of a 1-bit row with op(pen, old) for an all-0 or all-1 pen.
void FillBits(uint8_t* row, int x0, int x1, uint32_t pen, int rop)
{
    const uint8_t penByte = pen ? 0xFF : 0x00;
    int x = x0;
    while (x < x1) {
        const int byte = x >> 3;
        const int first = x & 7;
        const int last = std::min(8, first + (x1 - x));   // exclusive bit position within the byte
        // Selects the pixels of this byte that lie in the span, leftmost pixel in the top bit. For
        // x0 = 3 and x1 = 6, first is 3 and last is 6, so the mask is 0x1F & 0xFC = 0x1C.
        const uint8_t mask = static_cast<uint8_t>((0xFF >> first) & (0xFF << (8 - last)));
        uint8_t& b = row[byte];
        // A full mask means x is on a byte boundary with at least 8 pixels left, so the run below
        // has at least one byte and the loop advances. Leftover pixels return to the masked path.
        if (mask == 0xFF && rop == 13) {
            // Whole bytes of a copy: one memset for the run.
            const int bytes = (x1 - x) >> 3;
            std::memset(&b, penByte, static_cast<size_t>(bytes));
            x += bytes * 8;
            continue;
        }
        const uint8_t res = static_cast<uint8_t>(Rop2(rop, penByte, b));
        // Pixels of the byte outside the span keep their old bits.
        b = static_cast<uint8_t>((b & ~mask) | (res & mask));
        x += last - first;
    }
}

}  // namespace

const RGBQUAD* MonoPalette() { return kMono; }

// For direct-colour views this only reorders the channels; for indexed ones it searches for the
// nearest palette entry, the lowest index winning a tie. Without a palette, grey 127 is 48387 from
// black and 49152 from white and gives 0, while grey 128 gives 1.
uint32_t ColorToValue(const PixelView& v, COLORREF color)
{
    color &= 0x00FFFFFF;
    if (!v.Indexed()) return ColorToRgb(color);
    const RGBQUAD* pal = v.palette ? v.palette : kMono;
    // The cap at 1 << bpp keeps the index within what a pixel can hold, even if the palette is
    // longer.
    const int n = v.palette ? std::min(v.paletteSize, 1 << v.bpp) : 2;
    int best = 0, bestDist = 1 << 30;
    for (int i = 0; i < n; ++i) {
        const int d = Dist2(pal[i], color);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return static_cast<uint32_t>(best);
}

COLORREF ValueToColor(const PixelView& v, uint32_t value)
{
    if (!v.Indexed()) return RgbToColor(value);
    const RGBQUAD* pal = v.palette ? v.palette : kMono;
    const int n = v.palette ? v.paletteSize : 2;
    // An index past the end of the palette reads as black.
    if (static_cast<int>(value) >= n) return 0;
    return RGB(pal[value].rgbRed, pal[value].rgbGreen, pal[value].rgbBlue);
}

uint32_t GetValue(const PixelView& v, int x, int y)
{
    uint32_t out;
    ReadRow(v, y, x, 1, &out);
    return out;
}

// Does no clipping: the row and the n pixels from x0 must lie inside the view.
void ReadRow(const PixelView& v, int y, int x0, int n, uint32_t* out)
{
    const uint8_t* row = v.Row(y);
    switch (v.bpp) {
    case 32: {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(row) + x0;
        // The unused top byte is dropped, so equal colours compare equal whatever it held.
        // WriteRow stores it as zero.
        for (int i = 0; i < n; ++i) out[i] = p[i] & 0x00FFFFFF;
        break;
    }
    case 24:
        for (int i = 0; i < n; ++i) out[i] = Get24(row + 3 * (x0 + i));
        break;
    case 8:
        for (int i = 0; i < n; ++i) out[i] = row[x0 + i];
        break;
    case 1:
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted right by 5.
            out[i] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        break;
    }
}

void WriteRow(const PixelView& v, int y, int x0, int n, const uint32_t* in)
{
    uint8_t* row = v.Row(y);
    switch (v.bpp) {
    case 32: {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x0;
        for (int i = 0; i < n; ++i) p[i] = in[i] & 0x00FFFFFF;
        break;
    }
    case 24:
        for (int i = 0; i < n; ++i) Put24(row + 3 * (x0 + i), in[i]);
        break;
    case 8:
        for (int i = 0; i < n; ++i) row[x0 + i] = static_cast<uint8_t>(in[i]);
        break;
    case 1:
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            if (in[i] & 1) row[x >> 3] |= bit;
            else row[x >> 3] &= static_cast<uint8_t>(~bit);
        }
        break;
    }
}

// Each bit of table is the result for one combination of inputs, numbered 4 for p, 2 for s and 1
// for d. The cases are shortcuts for what the loop would compute. Results use all 32 bits, so
// callers must mask them to the pixel depth.
uint32_t Rop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d)
{
    switch (table) {
    case 0x00: return 0;
    case 0x11: return ~(s | d);
    case 0x33: return ~s;
    case 0x44: return s & ~d;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xAA: return d;
    case 0xBB: return ~s | d;
    case 0xC0: return p & s;
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0xF0: return p;
    case 0xFB: return p | ~s | d;
    case 0xFF: return ~0u;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((table >> i) & 1)) continue;
        // Adds the bits where p, s and d match combination i. Table 0xB8 has bits 3, 4, 5 and 7
        // set, so four such terms are joined.
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

uint32_t Paint::At(int x, int y) const
{
    if (pw == 0) return value;
    // The remainder takes the sign of the dividend, so positions left of or above the origin need
    // the correction below. With x = 2, orgX = 5 and pw = 8 it is -3, which becomes column 5.
    int px = (x - orgX) % pw, py = (y - orgY) % ph;
    if (px < 0) px += pw;
    if (py < 0) py += ph;
    return pattern[static_cast<size_t>(py) * pw + px];
}

bool Paint::Drawn(int x, int y) const
{
    // Solid paints and patterns without a mask cover every pixel.
    if (pw == 0 || patternMask.empty()) return true;
    int px = (x - orgX) % pw, py = (y - orgY) % ph;
    if (px < 0) px += pw;
    if (py < 0) py += ph;
    return patternMask[static_cast<size_t>(py) * pw + px] != 0;
}

// Paints pixels x0 up to but not including x1 and does no clipping, so the span must lie inside
// the view. An empty or reversed span does nothing.
void PaintSpan(const PixelView& v, int y, int x0, int x1, const Paint& paint)
{
    if (x0 >= x1 || paint.rop2 == 11) return;
    const int rop = paint.rop2;
    const uint32_t mask = v.Mask();
    uint8_t* row = v.Row(y);
    if (paint.Solid()) {
        const uint32_t pen = paint.value;
        switch (v.bpp) {
        case 32: {
            uint32_t* p = reinterpret_cast<uint32_t*>(row);
            if (rop == 13) {
                std::fill(p + x0, p + x1, pen & mask);
            } else if (rop == 6) {
                // Inversion ignores the pen. The mask clears the top byte, which the complement
                // would otherwise set.
                for (int x = x0; x < x1; ++x) p[x] = ~p[x] & mask;
            } else {
                for (int x = x0; x < x1; ++x) p[x] = Rop2(rop, pen, p[x]) & mask;
            }
            return;
        }
        case 24:
            for (int x = x0; x < x1; ++x) Put24(row + 3 * x, Rop2(rop, pen, Get24(row + 3 * x)) & mask);
            return;
        case 8:
            if (rop == 13) {
                std::memset(row + x0, static_cast<int>(pen & 0xFF), static_cast<size_t>(x1 - x0));
                return;
            }
            for (int x = x0; x < x1; ++x) row[x] = static_cast<uint8_t>(Rop2(rop, pen, row[x]));
            return;
        case 1:
            FillBits(row, x0, x1, pen & 1, rop);
            return;
        }
        return;
    }
    // Patterns: value by value through a row buffer.
    const int n = x1 - x0;
    std::vector<uint32_t> buf(static_cast<size_t>(n));
    // The old pixels are needed both as input to the mixing mode and because the whole span is
    // written back, including pixels the mask leaves undrawn.
    ReadRow(v, y, x0, n, buf.data());
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        if (paint.Drawn(x, y)) buf[i] = Rop2(rop, paint.At(x, y), buf[i]) & mask;
    }
    WriteRow(v, y, x0, n, buf.data());
}

ValueConverter::ValueConverter(const PixelView& src, const PixelView& dst, COLORREF monoFg, COLORREF monoBg,
                               COLORREF srcBk)
    : m_src(src), m_dst(dst), m_monoFg(monoFg), m_monoBg(monoBg)
{
    const bool srcMono = src.bpp == 1, dstMono = dst.bpp == 1;
    if (srcMono && dstMono) return;   // bits stay bits
    if (!src.Indexed() && !dst.Indexed()) return;
    // With identical palettes the indices can be copied as they are. Matching by colour would
    // merge duplicates: if entries 0 and 5 were equal, 5 would turn into 0.
    if (src.bpp == 8 && dst.bpp == 8 && src.palette && dst.palette && src.paletteSize == dst.paletteSize &&
        std::memcmp(src.palette, dst.palette, sizeof(RGBQUAD) * static_cast<size_t>(src.paletteSize)) == 0)
        return;
    // For a mono destination, pixels of the source background colour become 1 and all others 0.
    // Passing 0xFFFFFFFF as srcBk turns this off, and the nearest of the two colours is used
    // instead.
    const bool bkRule = dst.mono && srcBk != 0xFFFFFFFF;
    if (src.Indexed()) {
        m_kind = Kind::Table;
        // An indexed source has few enough values to convert all of them in advance: 2 at 1 bit,
        // 256 at 8 bits.
        const int n = 1 << src.bpp;
        m_table.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const COLORREF c = SourceColor(static_cast<uint32_t>(i));
            m_table[i] = bkRule ? (c == (srcBk & 0x00FFFFFF) ? 1u : 0u) : ColorToValue(dst, c);
        }
        return;
    }
    if (bkRule) {
        m_kind = Kind::ToMono;
        m_srcBk = ColorToRgb(srcBk);
        return;
    }
    // Direct colour has too many values for a table, so Convert looks them up as they come.
    m_kind = Kind::ToIndexed;
}

COLORREF ValueConverter::SourceColor(uint32_t v) const
{
    // A mono source takes its colours from the caller, not from a palette: 0 is the foreground and
    // 1 the background.
    if (m_src.mono) return (v & 1) ? m_monoBg : m_monoFg;
    return ValueToColor(m_src, v);
}

uint32_t ValueConverter::Convert(uint32_t v)
{
    switch (m_kind) {
    case Kind::Identity: return v;
    case Kind::Table: return v < m_table.size() ? m_table[v] : 0;
    case Kind::ToMono: return v == m_srcBk ? 1u : 0u;
    case Kind::ToIndexed:
        // Remembers the last colour, so a run of equal pixels costs one palette search. This makes
        // Convert change the object, so threads must not share a converter without locking.
        if (v != m_lastIn) {
            m_lastIn = v;
            m_lastOut = ColorToValue(m_dst, RgbToColor(v));
        }
        return m_lastOut;
    }
    return v;
}

// Converts in place, so the caller's buffer holds destination values afterwards.
void ValueConverter::ConvertRow(uint32_t* values, int n)
{
    if (m_kind == Kind::Identity) return;
    for (int i = 0; i < n; ++i) values[i] = Convert(values[i]);
}

void SpanPainter::Span(int y, int x0, int x1, const Paint& paint)
{
    // Each piece is painted with its own coordinates and the same Paint. Patterns are anchored to
    // the paint's origin, not to the start of a span, so they line up across pieces.
    ForEachPiece(y, x0, x1, [&](int yy, int a, int b) { PaintSpan(m_view, yy, a, b, paint); });
}

}  // namespace gdi
