// The window system's drawing helpers: system colours and their brushes, 3-D
// edges, the focus rectangle and DrawState.
//
// DrawEdge draws the outer border first and the inner one a pixel further in;
// each border's top and left lines stop short of the far corners, which its
// bottom and right lines take. Raised: outer 3DLIGHT over 3DDKSHADOW, inner
// 3DHILIGHT over 3DSHADOW; sunken the other way round. BF_FLAT and BF_MONO draw
// both sides alike (shadow and face, frame and window); BF_SOFT and
// BF_DIAGONAL are not drawn differently. DrawState's disabled look embosses the
// image's shape (dark pixels of a bitmap, opaque ones of an icon, the glyphs
// of text): 3DHILIGHT one pixel right and down, 3DSHADOW on top. DST_COMPLEX
// calls the drawing procedure at the position and draws no disabled look.

#include "GdiInternal.h"

#include "platform/gdi/Gdi.h"

#include <array>
#include <cstring>

namespace gdi {

namespace {

constexpr int kSysColors = COLOR_MENUBAR + 1;

// The classic ("Windows Standard") scheme.
std::array<COLORREF, kSysColors>& SysColors()
{
    static std::array<COLORREF, kSysColors> c = {
        RGB(212, 208, 200),   // COLOR_SCROLLBAR
        RGB(58, 110, 165),    // COLOR_BACKGROUND
        RGB(10, 36, 106),     // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),   // COLOR_INACTIVECAPTION
        RGB(212, 208, 200),   // COLOR_MENU
        RGB(255, 255, 255),   // COLOR_WINDOW
        RGB(0, 0, 0),         // COLOR_WINDOWFRAME
        RGB(0, 0, 0),         // COLOR_MENUTEXT
        RGB(0, 0, 0),         // COLOR_WINDOWTEXT
        RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
        RGB(212, 208, 200),   // COLOR_ACTIVEBORDER
        RGB(212, 208, 200),   // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),   // COLOR_APPWORKSPACE
        RGB(10, 36, 106),     // COLOR_HIGHLIGHT
        RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
        RGB(212, 208, 200),   // COLOR_BTNFACE
        RGB(128, 128, 128),   // COLOR_BTNSHADOW
        RGB(128, 128, 128),   // COLOR_GRAYTEXT
        RGB(0, 0, 0),         // COLOR_BTNTEXT
        RGB(212, 208, 200),   // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),   // COLOR_BTNHIGHLIGHT
        RGB(64, 64, 64),      // COLOR_3DDKSHADOW
        RGB(212, 208, 200),   // COLOR_3DLIGHT
        RGB(0, 0, 0),         // COLOR_INFOTEXT
        RGB(255, 255, 225),   // COLOR_INFOBK
        RGB(181, 181, 181),   // 25, unused
        RGB(0, 0, 128),       // COLOR_HOTLIGHT
        RGB(166, 202, 240),   // COLOR_GRADIENTACTIVECAPTION
        RGB(192, 192, 192),   // COLOR_GRADIENTINACTIVECAPTION
        RGB(10, 36, 106),     // COLOR_MENUHILIGHT
        RGB(212, 208, 200),   // COLOR_MENUBAR
    };
    return c;
}

std::array<std::shared_ptr<BrushObj>, kSysColors>& SysBrushes()
{
    static std::array<std::shared_ptr<BrushObj>, kSysColors> b;
    return b;
}

IconBitmapsLookup g_iconLookup = nullptr;

COLORREF Sys(int index) { return SysColors()[static_cast<size_t>(index)]; }

// One border line of DrawEdge: a device rectangle in a solid colour.
void EdgeLine(Canvas& c, int l, int t, int r, int b, COLORREF color)
{
    FillDeviceRect(c.v, *c.clip, RECT{l, t, r, b}, SolidPaint(c.v, color, R2_COPYPEN));
}

// Draws colour over the set pixels of a w x h mask placed at device (x, y).
void PaintMask(Canvas& c, const std::vector<uint8_t>& mask, int w, int h, int x, int y, COLORREF color)
{
    const Paint ink = SolidPaint(c.v, color, R2_COPYPEN);
    SpanPainter painter(c.v, *c.clip);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w;) {
            while (col < w && !mask[static_cast<size_t>(row) * w + col]) ++col;
            const int start = col;
            while (col < w && mask[static_cast<size_t>(row) * w + col]) ++col;
            if (col > start) painter.Span(y + row, x + start, x + col, ink);
        }
    }
}

// The drawn shape of a bitmap: its dark pixels (luminance under one half).
std::vector<uint8_t> InkOf(BitmapObj& bm, int w, int h)
{
    PixelView v = bm.View();
    ValueConverter conv(v, v, RGB(0, 0, 0), RGB(255, 255, 255), CLR_INVALID);
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h, 0);
    std::vector<uint32_t> row(static_cast<size_t>(v.width));
    for (int y = 0; y < h && y < v.height; ++y) {
        ReadRow(v, y, 0, v.width, row.data());
        for (int x = 0; x < w && x < v.width; ++x) {
            const COLORREF c = conv.SourceColor(row[x]);
            const int luma = (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
            ink[static_cast<size_t>(y) * w + x] = luma < 128 ? 1 : 0;
        }
    }
    return ink;
}

// The opaque pixels of an icon's mask (bit 0 = drawn).
std::vector<uint8_t> OpaqueOf(BitmapObj& mask, int w, int h)
{
    PixelView v = mask.View();
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h && y < v.height; ++y)
        for (int x = 0; x < w && x < v.width; ++x) out[static_cast<size_t>(y) * w + x] = GetValue(v, x, y) ? 0 : 1;
    return out;
}

// The drawn shape of an icon without a mask: its pixels at least half opaque
// (alpha in the top byte).
std::vector<uint8_t> AlphaShapeOf(BitmapObj& bm, int w, int h)
{
    PixelView v = bm.View();
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    if (v.bpp != 32) return out;
    for (int y = 0; y < h && y < v.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(v.Row(y));
        for (int x = 0; x < w && x < v.width; ++x) out[static_cast<size_t>(y) * w + x] = (row[x] >> 24) >= 128 ? 1 : 0;
    }
    return out;
}

void Emboss(Canvas& c, const std::vector<uint8_t>& shape, int w, int h, int x, int y)
{
    PaintMask(c, shape, w, h, x + 1, y + 1, Sys(COLOR_3DHILIGHT));
    PaintMask(c, shape, w, h, x, y, Sys(COLOR_3DSHADOW));
}

// Copies a bitmap into the context at logical (x, y) with a raster operation.
void BlitBitmap(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h, DWORD rop)
{
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(hdc, x, y, w, h, mem, 0, 0, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Lays a bitmap of premultiplied pixels (alpha in the top byte) over the context.
void BlendBitmap(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h, int sw, int sh)
{
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(hdc, x, y, w, h, mem, 0, 0, sw, sh, blend);
    SelectObject(mem, old);
    DeleteDC(mem);
}

}  // namespace

}  // namespace gdi

using namespace gdi;

DWORD GetSysColor(int index)
{
    GDI_LOCK;
    return (index >= 0 && index < kSysColors) ? Sys(index) : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    GDI_LOCK;
    if (index < 0 || index >= kSysColors) return nullptr;
    auto& brush = SysBrushes()[static_cast<size_t>(index)];
    if (!brush) {
        brush = std::make_shared<BrushObj>();
        brush->color = Sys(index);
        brush->stock = true;
        Register(brush);
    }
    return HandleOf<HBRUSH>(brush.get());
}

BOOL SetSysColors(int count, const INT* indices, const COLORREF* colors)
{
    GDI_LOCK;
    if (!indices || !colors) return FALSE;
    for (int i = 0; i < count; ++i) {
        const int index = indices[i];
        if (index < 0 || index >= kSysColors) continue;
        SysColors()[static_cast<size_t>(index)] = colors[i] & 0x00FFFFFF;
        if (auto& brush = SysBrushes()[static_cast<size_t>(index)]) brush->color = colors[i] & 0x00FFFFFF;
    }
    return TRUE;
}

void SetIconBitmapsLookup(IconBitmapsLookup lookup)
{
    GDI_LOCK;
    g_iconLookup = lookup;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !rect) return FALSE;
    Canvas c(*dc);
    RECT r = *rect;
    OffsetRect(&r, dc->OffsetX(), dc->OffsetY());
    // Outer border first, then the inner one a pixel further in.
    const UINT borders[2] = {edge & BDR_OUTER, edge & BDR_INNER};
    for (int k = 0; k < 2; ++k) {
        const UINT b = borders[k];
        if (!b) continue;
        COLORREF tl, br;
        if (flags & BF_MONO) {
            tl = br = Sys(k == 0 ? COLOR_WINDOWFRAME : COLOR_WINDOW);
        } else if (flags & BF_FLAT) {
            tl = br = Sys(k == 0 ? COLOR_3DSHADOW : COLOR_3DFACE);
        } else if (k == 0) {
            const bool raised = b & BDR_RAISEDOUTER;
            tl = Sys(raised ? COLOR_3DLIGHT : COLOR_3DSHADOW);
            br = Sys(raised ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT);
        } else {
            const bool raised = b & BDR_RAISEDINNER;
            tl = Sys(raised ? COLOR_3DHILIGHT : COLOR_3DDKSHADOW);
            br = Sys(raised ? COLOR_3DSHADOW : COLOR_3DLIGHT);
        }
        if (c.Ok()) {
            // Top and left stop short of the far corners, which the bottom and
            // right lines take.
            if (flags & BF_TOP) EdgeLine(c, r.left, r.top, r.right - 1, r.top + 1, tl);
            if (flags & BF_LEFT) EdgeLine(c, r.left, r.top, r.left + 1, r.bottom - 1, tl);
            if (flags & BF_BOTTOM) EdgeLine(c, r.left, r.bottom - 1, r.right, r.bottom, br);
            if (flags & BF_RIGHT) EdgeLine(c, r.right - 1, r.top, r.right, r.bottom, br);
        }
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if ((flags & BF_MIDDLE) && c.Ok())
        EdgeLine(c, r.left, r.top, r.right, r.bottom, Sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    if (flags & BF_ADJUST) {
        OffsetRect(&r, -dc->OffsetX(), -dc->OffsetY());
        *rect = r;
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !rect) return FALSE;
    Canvas c(*dc);
    if (!c.Ok()) return TRUE;
    RECT r = *rect;
    OffsetRect(&r, dc->OffsetX(), dc->OffsetY());
    // Every other pixel of the one-pixel border, inverted: drawing it again
    // removes it.
    Paint dots;
    dots.rop2 = R2_XORPEN;
    dots.pw = dots.ph = 2;
    const uint32_t all = c.v.Mask();
    dots.pattern = {all, 0, 0, all};
    const RegionData ring = RegionData::Combine(RegionData::FromRect(r),
                                                RegionData::FromRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1),
                                                RegionData::Op::Diff);
    FillRegion(c.v, *c.clip, ring, dots);
    return TRUE;
}

BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const UINT kind = flags & 0x000F;
    const bool disabled = flags & DSS_DISABLED;
    switch (kind) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        const char* text = reinterpret_cast<const char*>(data);
        if (!text) return FALSE;
        const int len = wData ? static_cast<int>(wData) : static_cast<int>(std::strlen(text));
        UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP;
        if (kind == DST_TEXT) format |= DT_NOPREFIX;
        if (flags & DSS_HIDEPREFIX) format |= DT_HIDEPREFIX;
        RECT r = {x, y, x + cx, y + cy};
        const COLORREF oldColor = dc->st.textColor;
        const int oldMode = dc->st.bkMode;
        dc->st.bkMode = TRANSPARENT;
        if (disabled) {
            RECT shifted = r;
            OffsetRect(&shifted, 1, 1);
            dc->st.textColor = Sys(COLOR_3DHILIGHT);
            DrawTextA(hdc, text, len, &shifted, format);
            dc->st.textColor = Sys(COLOR_3DSHADOW);
        } else if (flags & DSS_MONO) {
            if (BrushObj* b = ResolveBrush(brush)) dc->st.textColor = b->color;
        }
        DrawTextA(hdc, text, len, &r, format);
        dc->st.textColor = oldColor;
        dc->st.bkMode = oldMode;
        return TRUE;
    }
    case DST_BITMAP:
    case DST_ICON: {
        HBITMAP color = nullptr, mask = nullptr;
        if (kind == DST_BITMAP) color = reinterpret_cast<HBITMAP>(data);
        else if (!g_iconLookup || !g_iconLookup(reinterpret_cast<HICON>(data), &color, &mask)) return FALSE;
        BitmapObj* bm = FindBitmap(color);
        BitmapObj* mk = FindBitmap(mask);
        if (!bm && !mk) return FALSE;
        BitmapObj& shapeSource = mk ? *mk : *bm;
        const int w = cx > 0 ? cx : shapeSource.width, h = cy > 0 ? cy : shapeSource.height;
        if (disabled || (flags & DSS_MONO)) {
            Canvas c(*dc);
            if (!c.Ok()) return TRUE;
            const std::vector<uint8_t> shape = mk                      ? OpaqueOf(*mk, w, h)
                                               : kind == DST_ICON ? AlphaShapeOf(*bm, w, h)
                                                                  : InkOf(*bm, w, h);
            const POINT p = dc->ToDevice(x, y);
            if (disabled) {
                Emboss(c, shape, w, h, p.x, p.y);
            } else if (BrushObj* b = ResolveBrush(brush)) {
                PaintMask(c, shape, w, h, p.x, p.y, b->color);
            }
            return TRUE;
        }
        if (mk) {
            // An icon with a mask: keep the screen where the mask is set, then lay the colours.
            BlitBitmap(hdc, mask, x, y, w, h, SRCAND);
            if (bm) BlitBitmap(hdc, color, x, y, w, h, SRCINVERT);
        } else if (kind == DST_ICON) {
            // An icon without one: its colours carry their coverage.
            BlendBitmap(hdc, color, x, y, w, h, bm->width, bm->height);
        } else {
            BlitBitmap(hdc, color, x, y, w, h, SRCCOPY);
        }
        return TRUE;
    }
    case DST_COMPLEX: {
        if (!proc) return FALSE;
        const int saved = SaveDC(hdc);
        OffsetViewportOrgEx(hdc, x, y, nullptr);
        const BOOL ok = proc(hdc, data, wData, cx, cy);
        RestoreDC(hdc, saved);
        return ok;
    }
    }
    return FALSE;
}
