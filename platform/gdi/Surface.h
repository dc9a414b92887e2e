#pragma once
// A retained picture that whoever draws owns (a window keeps one): 32 bits per
// pixel, rows top-down, bytes B, G, R, X in each pixel, so that a pixel read as
// a little-endian uint32 is 0x00RRGGBB, the layout of Qt's Format_RGB32. Device
// contexts over a surface draw straight into it.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <vector>

struct Surface {
public:
    Surface() = default;
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // New size; the pixels both sizes share keep their values, new ones are 0.
    void Resize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width * 4; }   // bytes from one row to the next
    uint8_t* Bits() { return reinterpret_cast<uint8_t*>(m_pixels.data()); }
    const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(m_pixels.data()); }
    uint32_t* Row(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    const uint32_t* Row(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    // Pixel as 0x00RRGGBB.
    uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    // Every pixel set to a colour (a COLORREF, red in the low byte).
    void Fill(COLORREF color);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

// A device context that draws into the surface. It has no bitmap of its own
// (SelectObject of a bitmap fails on it); DeleteDC releases it. When the surface
// goes away first, the context stays valid and draws nothing.
HDC CreateSurfaceDC(Surface* surface);
// The surface a context draws into (null for a memory context).
Surface* GetDCSurface(HDC hdc);
// A device-coordinate limit set by the window system (a paint's update region,
// say) that SelectClipRgn cannot widen; null removes it. The region is copied.
BOOL SetDCSystemClip(HDC hdc, HRGN rgn);
// The screen size that contexts without a surface report (HORZRES, VERTRES);
// the peer sets it from the real screen. 1920 x 1080 until then.
void SetGdiScreenSize(int width, int height);
struct PALETTEENTRY;
// Makes the screen a palette display of count entries, the first and last
// staticColors / 2 of them the fixed system colours (RASTERCAPS gains
// RC_PALETTE; NUMCOLORS, SIZEPALETTE and GetSystemPaletteEntries answer from
// it); null makes it the true-colour display again, as it starts.
void SetGdiSystemPalette(const PALETTEENTRY* entries, int count, int staticColors);
