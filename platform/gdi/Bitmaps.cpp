// Bitmaps: DIB sections over memory the caller sees, device bitmaps, and the
// row copies between bitmaps and device-independent rows (GetDIBits,
// SetDIBits).

#include "GdiInternal.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

// Builds bitmaps as one zero-filled block of rows and moves pixels in and out of them. NewBitmap
// checks depth and size for the creation calls, which then add the palette or mono flag and
// register the object to get its handle. For transfers, BitmapObj::View and CallerRows each
// describe their memory as a PixelView whose row 0 is the top of the picture, so CopyScanLines
// need not care which way either memory runs. Views point into memory they do not own, so the
// calls that look up a handle keep GDI_LOCK until the last row is copied.
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 31;

// Rounds a row up to a multiple of align bytes. Five pixels at 24 bits are 120 bits; with align 4
// that is (120 + 31) / 32 = 3 whole units short of the last, so 4 units and 16 bytes.
int RowBytes(int width, int bpp, int align)
{
    const int64_t bits = int64_t(width) * bpp;
    const int64_t alignBits = int64_t(align) * 8;
    return static_cast<int>((bits + alignBits - 1) / alignBits * align);
}

bool SupportedDepth(int bpp) { return bpp == 1 || bpp == 8 || bpp == 24 || bpp == 32; }

// Colour table of a header: biClrUsed entries, or the full table for the depth.
int PaletteEntries(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8) return 0;
    const int full = 1 << h.biBitCount;
    // A count of zero means the full table: an 8-bit header with biClrUsed 16 has 16 entries, with
    // 0 it has 256.
    return (h.biClrUsed > 0 && static_cast<int>(h.biClrUsed) < full) ? static_cast<int>(h.biClrUsed) : full;
}

// A table for rows a caller asked for at 8 bits without giving one: 3-3-2 levels.
void StandardPalette8(RGBQUAD* pal)
{
    // The index is read as bits rrrgggbb and each level is spread over 0..255. Index 37 has red 1,
    // green 1 and blue 1, which gives 36, 36 and 85.
    for (int i = 0; i < 256; ++i) {
        pal[i].rgbRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
        pal[i].rgbGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
        pal[i].rgbBlue = static_cast<BYTE>((i & 3) * 255 / 3);
        pal[i].rgbReserved = 0;
    }
}

// Copies rows between a bitmap and caller rows: scan lines start.. counted from
// the bottom for bottom-up rows, from the top for top-down ones.
int CopyScanLines(const PixelView& from, const PixelView& to, int width, UINT start, UINT lines, bool toCaller,
                  const BITMAPINFOHEADER& h)
{
    // The height that bounds the scan lines is the bitmap's in both directions; the caller's view
    // may hold just a slice of it.
    const int height = toCaller ? from.height : to.height;
    ValueConverter conv(from, to, RGB(0, 0, 0), RGB(255, 255, 255), CLR_INVALID);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    int copied = 0;
    for (UINT k = 0; k < lines; ++k) {
        const int64_t scan = int64_t(start) + k;
        if (scan >= height) break;
        const int bitmapRow = h.biHeight > 0 ? static_cast<int>(height - 1 - scan) : static_cast<int>(scan);
        // The caller's rows hold only the scan lines asked for: line k of them.
        const int callerRow = h.biHeight > 0 ? static_cast<int>(lines - 1 - k) : static_cast<int>(k);
        const int fy = toCaller ? bitmapRow : callerRow;
        const int ty = toCaller ? callerRow : bitmapRow;
        // Rows missing on either side are skipped and do not count in the result.
        if (fy < 0 || fy >= from.height || ty < 0 || ty >= to.height) continue;
        ReadRow(from, fy, 0, width, row.data());
        conv.ConvertRow(row.data(), width);
        WriteRow(to, ty, 0, width, row.data());
        ++copied;
    }
    return copied;
}

}  // namespace

// The result borrows the pixel block and the palette, so it must not outlive this object or a
// change to its palette. Without memory it is an empty view.
PixelView BitmapObj::View()
{
    PixelView v;
    if (!memory) return v;
    v.width = width;
    v.height = height;
    v.bpp = bpp;
    v.pitch = topDown ? stride : -stride;
    // Bottom-up memory starts with the lowest row. The top row is therefore the last one stored,
    // and a negative pitch walks back from it.
    v.row0 = topDown ? memory.get() : memory.get() + static_cast<ptrdiff_t>(height - 1) * stride;
    v.mono = mono;
    if (bpp <= 8) {
        if (mono || palette.empty()) {
            v.palette = MonoPalette();
            v.paletteSize = 2;
        } else {
            v.palette = palette.data();
            v.paletteSize = static_cast<int>(palette.size());
        }
    }
    return v;
}

// Returns an unregistered bitmap, or null for a bad size, an unsupported depth or failed
// allocation. Callers must set the palette, mono and DIB fields themselves.
std::shared_ptr<BitmapObj> NewBitmap(int width, int height, int bpp, int rowAlign)
{
    if (width <= 0 || height <= 0 || !SupportedDepth(bpp)) return nullptr;
    const int stride = RowBytes(width, bpp, rowAlign);
    const int64_t bytes = int64_t(stride) * height;
    // Staying below 2^31 bytes also lets GetBitmapBits and SetBitmapBits hold stride * height in a
    // LONG.
    if (bytes <= 0 || bytes >= kMaxBitmapBytes) return nullptr;
    auto bm = std::make_shared<BitmapObj>();
    bm->width = width;
    bm->height = height;
    bm->bpp = bpp;
    bm->stride = stride;
    bm->memory.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    if (!bm->memory) return nullptr;
    return bm;
}

// The table is copied into pal and the view points at it, so pal must live as long as the view. An
// unusable header gives an empty view, which callers detect with Valid().
PixelView CallerRows(const BITMAPINFO* info, const void* bits, std::vector<RGBQUAD>& pal, int lines)
{
    PixelView v;
    if (!info || !bits) return v;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!SupportedDepth(h.biBitCount) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return v;
    // A positive line count replaces the header's height, because the buffer then holds just those
    // lines. For 3 lines of a 100-row bottom-up image, row 0 must be the third stored row, not the
    // hundredth.
    const int height = lines > 0 ? lines : std::abs(h.biHeight);
    const int stride = RowBytes(h.biWidth, h.biBitCount, 4);
    v.width = h.biWidth;
    v.height = height;
    v.bpp = h.biBitCount;
    // The const is dropped because GetDIBits writes through this view, while SetDIBits only reads
    // from it.
    auto* base = static_cast<uint8_t*>(const_cast<void*>(bits));
    v.pitch = h.biHeight < 0 ? stride : -stride;
    v.row0 = h.biHeight < 0 ? base : base + static_cast<ptrdiff_t>(height - 1) * stride;
    if (h.biBitCount <= 8) {
        const int n = PaletteEntries(h);
        pal.assign(info->bmiColors, info->bmiColors + n);
        v.palette = pal.data();
        v.paletteSize = n;
    }
    return v;
}

}  // namespace gdi

using namespace gdi;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    GDI_LOCK;
    // Cleared before any check, so a failed call leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (!info || section) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0 || !SupportedDepth(h.biBitCount)) return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && h.biBitCount == 32)) return nullptr;
    // The table is read as RGBQUAD colours below, so palette indices cannot be accepted in its
    // place.
    if (h.biBitCount <= 8 && usage != DIB_RGB_COLORS) return nullptr;
    auto bm = NewBitmap(h.biWidth, std::abs(h.biHeight), h.biBitCount, 4);
    if (!bm) return nullptr;
    bm->dib = true;
    bm->topDown = h.biHeight < 0;
    // GetDIBits later reports biHeight from this copy, sign included. The size is reset because
    // only the basic header is kept, even if the caller passed a longer one.
    bm->header = h;
    bm->header.biSize = sizeof(BITMAPINFOHEADER);
    if (h.biBitCount <= 8) bm->palette.assign(info->bmiColors, info->bmiColors + PaletteEntries(h));
    // The pixels stay owned by the bitmap; the caller's pointer is good only while the bitmap
    // exists.
    if (bits) *bits = bm->memory.get();
    return ToHandle<HBITMAP>(Register(bm));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    GDI_LOCK;
    DcObj* dc = hdc ? FindDc(hdc) : nullptr;
    if (hdc && !dc) return nullptr;
    // Only a memory context with a 1-bit bitmap selected gives a monochrome result. A null hdc or
    // a surface context gives 32 bits.
    const bool mono = dc && dc->memory && dc->st.bitmap && dc->st.bitmap->bpp == 1;
    if (width <= 0 || height <= 0) {
        width = 1;
        height = 1;
    }
    auto bm = NewBitmap(width, height, mono ? 1 : 32, mono ? 2 : 4);
    if (!bm) return nullptr;
    bm->mono = mono;
    return ToHandle<HBITMAP>(Register(bm));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    GDI_LOCK;
    const int bpp = static_cast<int>(planes * bitsPerPixel);
    if (bpp != 1 && bpp != 24 && bpp != 32) return nullptr;
    // Rows are padded to 2 bytes, the layout the caller's bits must have for the single memcpy
    // below. A 1-bit row of 10 pixels takes 2 bytes.
    auto bm = NewBitmap(width, height, bpp, 2);
    if (!bm) return nullptr;
    bm->mono = bpp == 1;
    if (bits) std::memcpy(bm->memory.get(), bits, static_cast<size_t>(bm->stride) * static_cast<size_t>(height));
    return ToHandle<HBITMAP>(Register(bm));
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

// A null buffer asks for the size needed. Otherwise the count is cut to the bitmap's size and
// returned.
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits)
{
    GDI_LOCK;
    BitmapObj* bm = FindBitmap(bitmap);
    if (!bm || bytes < 0) return 0;
    const LONG total = bm->stride * bm->height;
    if (!bits) return total;
    const LONG n = std::min(bytes, total);
    if (bm->topDown) {
        std::memcpy(bits, bm->memory.get(), static_cast<size_t>(n));
    } else {
        // Device order is top-down whatever the memory order.
        PixelView v = bm->View();
        // The last row may be partial: with a stride of 8 and n = 20 the copies are 8, 8 and 4
        // bytes.
        for (LONG off = 0, y = 0; off < n; off += bm->stride, ++y)
            std::memcpy(static_cast<uint8_t*>(bits) + off, v.Row(y), static_cast<size_t>(std::min(bm->stride, n - off)));
    }
    return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits)
{
    GDI_LOCK;
    BitmapObj* bm = FindBitmap(bitmap);
    if (!bm || !bits) return 0;
    const LONG total = bm->stride * bm->height;
    // The count is capped before the cast so that a large DWORD cannot turn into a negative LONG.
    const LONG n = std::min(static_cast<LONG>(std::min<DWORD>(bytes, 0x7FFFFFFF)), total);
    PixelView v = bm->View();
    for (LONG off = 0, y = 0; off < n; off += bm->stride, ++y)
        std::memcpy(v.Row(y), static_cast<const uint8_t*>(bits) + off, static_cast<size_t>(std::min(bm->stride, n - off)));
    return n;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage)
{
    GDI_LOCK;
    BitmapObj* bm = FindBitmap(bitmap);
    if (!bm || !info || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Describe the bitmap's own format.
        h.biWidth = bm->width;
        // A top-down section keeps its negative height here, so a caller that reuses this header
        // gets rows in the section's own order.
        h.biHeight = bm->dib ? bm->header.biHeight : bm->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bm->bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(RowBytes(bm->width, bm->bpp, 4) * bm->height);
        h.biClrUsed = 0;
        // This early return leaves the colour table unwritten. With a buffer, the call goes on and
        // copies in the format just described.
        if (!bits) return 1;
    }
    if (!SupportedDepth(h.biBitCount)) return 0;
    if (h.biBitCount <= 8) {
        // The table of the rows handed out: the bitmap's own at the same depth.
        PixelView src = bm->View();
        const int n = 1 << h.biBitCount;
        if (src.bpp == h.biBitCount && src.palette) {
            for (int i = 0; i < n; ++i)
                info->bmiColors[i] = i < src.paletteSize ? src.palette[i] : RGBQUAD{0, 0, 0, 0};
        } else if (h.biBitCount == 1) {
            info->bmiColors[0] = MonoPalette()[0];
            info->bmiColors[1] = MonoPalette()[1];
        } else {
            StandardPalette8(info->bmiColors);
        }
        // CallerRows reads the table back from info, so it must be filled first, and zero here
        // makes it take all the entries just written.
        h.biClrUsed = 0;
    }
    h.biSizeImage = static_cast<DWORD>(RowBytes(h.biWidth, h.biBitCount, 4) * std::abs(h.biHeight));
    if (!bits) return 1;
    std::vector<RGBQUAD> pal;
    PixelView to = CallerRows(info, bits, pal, static_cast<int>(lines));
    if (!to.Valid()) return 0;
    PixelView from = bm->View();
    // The narrower width wins; columns beyond it in wider caller rows keep what they held.
    return CopyScanLines(from, to, std::min(from.width, to.width), start, lines, true, h);
}

// The reverse of GetDIBits: the header describes the source, and lines sets how many rows the
// buffer is taken to hold. The result counts the rows written, which is fewer than lines when they
// run past the bitmap's last scan line.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    GDI_LOCK;
    BitmapObj* bm = FindBitmap(bitmap);
    if (!bm || !info || !bits || usage != DIB_RGB_COLORS) return 0;
    std::vector<RGBQUAD> pal;
    PixelView from = CallerRows(info, bits, pal, static_cast<int>(lines));
    if (!from.Valid()) return 0;
    PixelView to = bm->View();
    return CopyScanLines(from, to, std::min(from.width, to.width), start, lines, false, info->bmiHeader);
}
