// Blits: PatBlt, BitBlt and StretchBlt with raster operations, TransparentBlt,
// AlphaBlend, and drawing caller rows (StretchDIBits, SetDIBitsToDevice).
//
// All of them run through one row loop: for each destination row inside the
// clip, the source row is sampled (the nearest pixel, i * source size / target
// size rounded down; a shrink in BLACKONWHITE or WHITEONBLACK mode ANDs or ORs
// the whole block of source pixels instead, so thin lines survive; HALFTONE
// samples like COLORONCOLOR), converted to the destination's values (ValueConverter: a
// monochrome device source takes the destination's text and background
// colours, a colour source onto a monochrome device target gives 1 where it
// equals the source context's background colour), and combined. Destination
// pixels whose source lies outside the source bitmap are left alone. A plain
// copy between equal formats is a memcpy per row.

#include "GdiInternal.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

enum class BlitMode { Rop, Transparent, Alpha };

struct Blit {
    const PixelView* dst = nullptr;
    const RegionData* clip = nullptr;
    const PixelView* src = nullptr;          // null for pattern-only operations
    int dx = 0, dy = 0, dw = 0, dh = 0;      // destination rectangle, device pixels
    int sx = 0, sy = 0, sw = 0, sh = 0;      // source rectangle, top-down rows
    DWORD rop = SRCCOPY;
    const Paint* pattern = nullptr;
    COLORREF monoFg = 0, monoBg = RGB(255, 255, 255), srcBk = RGB(255, 255, 255);
    BlitMode mode = BlitMode::Rop;
    COLORREF transparent = 0;
    BLENDFUNCTION blend{};
    int stretchMode = COLORONCOLOR;
};

// The mixing mode that does what a raster operation without source does.
int PatternRop2(uint8_t table)
{
    int r2 = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            if ((table >> ((p << 2) | d)) & 1) r2 |= 1 << ((p << 1) | d);
    return r2 + 1;
}

// Source columns (or rows) for destination positions 0..dn-1: position i
// shows source pixel pick[i] (i * sn / dn, rounded down) and covers the block
// [first[i], last[i]) that a shrink folds onto it; mirrored when asked.
struct Samples {
    std::vector<int> pick, first, last;
};
Samples SampleMap(int s0, int sn, int dn, bool mirror)
{
    Samples m;
    for (int i = 0; i < dn; ++i) {
        const int a = static_cast<int>(int64_t(i) * sn / dn);
        const int b = std::max(a + 1, static_cast<int>(int64_t(i + 1) * sn / dn));
        m.pick.push_back(s0 + (mirror ? sn - 1 - a : a));
        m.first.push_back(s0 + (mirror ? sn - b : a));
        m.last.push_back(s0 + (mirror ? sn - a : b));
    }
    return m;
}

void Normalize(int& pos, int& size, bool& mirror)
{
    if (size < 0) {
        pos += size;
        size = -size;
        mirror = !mirror;
    }
}

// A copy of the source rows a blit reads, when source and target share memory.
struct SourceCopy {
    std::vector<uint8_t> bytes;
    PixelView view;
};

void RunBlit(Blit b)
{
    const PixelView& dst = *b.dst;
    bool mirrorX = false, mirrorY = false;
    Normalize(b.dx, b.dw, mirrorX);
    Normalize(b.dy, b.dh, mirrorY);
    if (b.dw == 0 || b.dh == 0) return;
    const uint8_t table = RopTable(b.rop);
    const bool useSrc = b.mode != BlitMode::Rop || RopUsesSource(table);
    const uint32_t mask = dst.Mask();

    if (!useSrc) {
        // Pattern and destination only: a mixing mode over spans.
        Paint paint = b.pattern ? *b.pattern : Paint{};
        paint.rop2 = PatternRop2(table);
        if (!b.pattern && RopUsesPattern(table)) return;
        FillDeviceRect(dst, *b.clip, RECT{b.dx, b.dy, b.dx + b.dw, b.dy + b.dh}, paint);
        return;
    }
    if (!b.src || !b.src->Valid()) return;
    Normalize(b.sx, b.sw, mirrorX);
    Normalize(b.sy, b.sh, mirrorY);
    if (b.sw == 0 || b.sh == 0) return;

    SourceCopy copy;
    const PixelView* src = b.src;
    if (src->row0 == dst.row0) {
        // Overlapping source and target: read from a snapshot.
        const size_t rowBytes = static_cast<size_t>(src->pitch < 0 ? -src->pitch : src->pitch);
        copy.bytes.resize(rowBytes * static_cast<size_t>(src->height));
        for (int y = 0; y < src->height; ++y) std::memcpy(copy.bytes.data() + rowBytes * y, src->Row(y), rowBytes);
        copy.view = *src;
        copy.view.row0 = copy.bytes.data();
        copy.view.pitch = static_cast<ptrdiff_t>(rowBytes);
        src = &copy.view;
    }

    const Samples colMap = SampleMap(b.sx, b.sw, b.dw, mirrorX);
    const Samples rowMap = SampleMap(b.sy, b.sh, b.dh, mirrorY);
    const std::vector<int>& cols = colMap.pick;
    // A shrink in the AND and OR stretch modes folds every source pixel of a
    // block into its target pixel, so black (or white) lines survive.
    const bool fold = b.mode != BlitMode::Alpha && (b.sw > b.dw || b.sh > b.dh) &&
                      (b.stretchMode == BLACKONWHITE || b.stretchMode == WHITEONBLACK);
    auto folded = [&](int j, int i, uint32_t* out) {
        const bool andMode = b.stretchMode == BLACKONWHITE;
        uint32_t v = andMode ? ~0u : 0u;
        uint32_t px;
        for (int sy = std::max(0, rowMap.first[j]); sy < std::min(src->height, rowMap.last[j]); ++sy) {
            for (int sx = std::max(0, colMap.first[i]); sx < std::min(src->width, colMap.last[i]); ++sx) {
                ReadRow(*src, sy, sx, 1, &px);
                v = andMode ? (v & px) : (v | px);
            }
        }
        *out = v;
    };
    ValueConverter conv(*src, dst, b.monoFg, b.monoBg, b.srcBk);
    const bool unscaled = b.sw == b.dw && !mirrorX && !fold;
    const bool plainCopy = b.mode == BlitMode::Rop && table == 0xCC && unscaled && conv.Identity() &&
                           src->bpp == dst.bpp && dst.bpp >= 8;
    const uint32_t transparentRgb = ColorToRgb(b.transparent & 0x00FFFFFF);
    const bool needDst = b.mode != BlitMode::Rop || RopUsesDest(table);

    const bool convertingCopy = b.mode == BlitMode::Rop && table == 0xCC && unscaled;
    std::vector<uint32_t> s, d, raw;
    std::vector<bool> skip;
    SpanPainter clipper(dst, *b.clip);
    for (int j = 0; j < b.dh; ++j) {
        const int y = b.dy + j, srow = rowMap.pick[j];
        if (srow < 0 || srow >= src->height) continue;
        // Columns of this row whose source pixel exists.
        const int lo = std::max(b.dx, unscaled ? b.dx - b.sx : b.dx);
        const int hi = std::min(b.dx + b.dw, unscaled ? b.dx - b.sx + src->width : b.dx + b.dw);
        clipper.ForEachPiece(y, lo, hi, [&](int, int x0, int x1) {
            const int n = x1 - x0;
            const int first = x0 - b.dx;
            if (plainCopy) {
                const int bytesPerPixel = dst.bpp / 8;
                std::memcpy(dst.Row(y) + static_cast<ptrdiff_t>(x0) * bytesPerPixel,
                            src->Row(srow) + static_cast<ptrdiff_t>(cols[first]) * bytesPerPixel,
                            static_cast<size_t>(n) * bytesPerPixel);
                return;
            }
            s.resize(static_cast<size_t>(n));
            raw.resize(static_cast<size_t>(n));
            d.resize(static_cast<size_t>(n));
            if (convertingCopy) {
                // A plain copy between formats: read, convert, write.
                ReadRow(*src, srow, cols[first], n, s.data());
                conv.ConvertRow(s.data(), n);
                WriteRow(dst, y, x0, n, s.data());
                return;
            }
            skip.assign(static_cast<size_t>(n), false);
            if (unscaled) {
                ReadRow(*src, srow, cols[first], n, raw.data());
            } else {
                for (int i = 0; i < n; ++i) {
                    const int sc = cols[first + i];
                    if (sc < 0 || sc >= src->width) skip[i] = true;
                    else if (fold) folded(j, first + i, &raw[i]);
                    else ReadRow(*src, srow, sc, 1, &raw[i]);
                }
            }
            if (needDst || !unscaled) ReadRow(dst, y, x0, n, d.data());   // skipped pixels keep theirs
            for (int i = 0; i < n; ++i) s[i] = conv.Convert(raw[i]);
            for (int i = 0; i < n; ++i) {
                if (skip[i]) continue;
                switch (b.mode) {
                case BlitMode::Rop: {
                    const uint32_t p = b.pattern ? b.pattern->At(x0 + i, y) : 0;
                    d[i] = Rop3(table, p, s[i], d[i]) & mask;
                    break;
                }
                case BlitMode::Transparent: {
                    const bool clear = src->Indexed() ? conv.SourceColor(raw[i]) == (b.transparent & 0x00FFFFFF)
                                                      : raw[i] == transparentRgb;
                    if (!clear) d[i] = s[i];
                    break;
                }
                case BlitMode::Alpha: {
                    const int sca = b.blend.SourceConstantAlpha;
                    int alpha = sca;
                    if ((b.blend.AlphaFormat & AC_SRC_ALPHA) && src->bpp == 32) {
                        const uint32_t px = reinterpret_cast<const uint32_t*>(src->Row(srow))[cols[first + i]];
                        alpha = static_cast<int>(px >> 24) * sca / 255;
                    }
                    uint32_t out = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int sc = static_cast<int>((s[i] >> shift) & 0xFF) * sca / 255;
                        const int dc = static_cast<int>((d[i] >> shift) & 0xFF);
                        const int v = std::min(255, sc + dc * (255 - alpha) / 255);
                        out |= static_cast<uint32_t>(v) << shift;
                    }
                    d[i] = out;
                    break;
                }
                }
            }
            WriteRow(dst, y, x0, n, d.data());
        });
    }
}

// Fills in what both contexts give: target, clip, colours, pattern.
struct BlitContexts {
    DcObj* dst = nullptr;
    DcObj* src = nullptr;
    PixelView dstView, srcView;
    Paint pattern;
    bool hasPattern = false;
};

bool Prepare(HDC hdcDst, HDC hdcSrc, bool needSource, BlitContexts& c, Blit& b)
{
    c.dst = FindDc(hdcDst);
    if (!c.dst) return false;
    c.dstView = c.dst->Target();
    if (!c.dstView.Valid()) return false;
    b.dst = &c.dstView;
    b.clip = &c.dst->EffectiveClip(c.dstView);
    b.monoFg = c.dst->st.textColor;
    b.stretchMode = c.dst->st.stretchMode;
    b.monoBg = c.dst->st.bkColor;
    c.hasPattern = BrushPaint(*c.dst, c.dst->st.brush.get(), c.dstView, R2_COPYPEN, &c.pattern);
    b.pattern = c.hasPattern ? &c.pattern : nullptr;
    if (needSource) {
        c.src = FindDc(hdcSrc);
        if (!c.src) return false;
        c.srcView = c.src->Target();
        b.src = &c.srcView;
        b.srcBk = c.src->st.bkColor;
    }
    return true;
}

BOOL StretchCore(HDC hdcDst, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, int ws, int hs, Blit b)
{
    GDI_LOCK;
    const uint8_t table = RopTable(b.rop);
    const bool needSource = b.mode != BlitMode::Rop || RopUsesSource(table);
    BlitContexts c;
    if (!Prepare(hdcDst, hdcSrc, needSource, c, b)) return FindDc(hdcDst) && (!needSource || FindDc(hdcSrc)) ? TRUE : FALSE;
    const POINT d = c.dst->ToDevice(x, y);
    b.dx = d.x;
    b.dy = d.y;
    b.dw = w;
    b.dh = h;
    if (needSource) {
        const POINT s = c.src->ToDevice(xs, ys);
        b.sx = s.x;
        b.sy = s.y;
        b.sw = ws;
        b.sh = hs;
    }
    RunBlit(b);
    return TRUE;
}

// Draws caller rows: the source rectangle is in the rows' own top-down terms.
int DrawCallerRows(HDC hdc, int x, int y, int w, int h, const PixelView& rows, int sxTop, int syTop, int ws, int hs,
                   DWORD rop)
{
    BlitContexts c;
    Blit b;
    b.rop = rop;
    if (!Prepare(hdc, nullptr, false, c, b)) return 0;
    const POINT d = c.dst->ToDevice(x, y);
    b.dx = d.x;
    b.dy = d.y;
    b.dw = w;
    b.dh = h;
    b.src = &rows;
    b.sx = sxTop;
    b.sy = syTop;
    b.sw = ws;
    b.sh = hs;
    RunBlit(b);
    return std::abs(hs);
}

}  // namespace

}  // namespace gdi

using namespace gdi;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    Blit b;
    b.rop = rop;
    if (RopUsesSource(RopTable(rop))) return FALSE;
    return StretchCore(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, b);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    Blit b;
    b.rop = rop;
    return StretchCore(dst, x, y, width, height, src, xSrc, ySrc, width, height, b);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop)
{
    Blit b;
    b.rop = rop;
    return StretchCore(dst, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, b);
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                    UINT transparent)
{
    if (width <= 0 || height <= 0 || wSrc <= 0 || hSrc <= 0) return FALSE;
    Blit b;
    b.mode = BlitMode::Transparent;
    b.transparent = transparent;
    return StretchCore(dst, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, b);
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                BLENDFUNCTION blend)
{
    if (width <= 0 || height <= 0 || wSrc <= 0 || hSrc <= 0 || blend.BlendOp != AC_SRC_OVER) return FALSE;
    Blit b;
    b.mode = BlitMode::Alpha;
    b.blend = blend;
    return StretchCore(dst, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, b);
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    GDI_LOCK;
    if (!info || !bits || usage != DIB_RGB_COLORS) return 0;
    std::vector<RGBQUAD> pal;
    const PixelView rows = CallerRows(info, bits, pal, 0);
    if (!rows.Valid()) return 0;
    // A bottom-up image counts ySrc from its bottom row.
    const int top = info->bmiHeader.biHeight > 0 ? rows.height - ySrc - hSrc : ySrc;
    return DrawCallerRows(hdc, x, y, width, height, rows, xSrc, top, wSrc, hSrc, rop);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    GDI_LOCK;
    if (!info || !bits || usage != DIB_RGB_COLORS || lines == 0) return 0;
    std::vector<RGBQUAD> pal;
    const PixelView rows = CallerRows(info, bits, pal, static_cast<int>(lines));
    if (!rows.Valid()) return 0;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // The rows hold scan lines startScan.. only; find the source rectangle's top
    // among them.
    const int top = info->bmiHeader.biHeight > 0 ? static_cast<int>(startScan + lines) - ySrc - h
                                                 : ySrc - static_cast<int>(startScan);
    DrawCallerRows(hdc, x, y, w, h, rows, xSrc, top, w, h, SRCCOPY);
    return static_cast<int>(lines);
}
