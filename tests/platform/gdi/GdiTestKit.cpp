/*
 * Gives tests a DIB section selected into a memory context of its own: drawing goes through the
 * context, while checks read the stored bytes. The constructor describes the bitmap, creates it
 * and paints it with the paper colour. Pixel hides row order and depth, and the picture and the
 * ink box are built on it. The canvas owns context and bitmap and releases them in its destructor.
 */
#include "GdiTestKit.h"

#include <algorithm>
#include <climits>

DibCanvas::DibCanvas(int w, int h, int depth, bool rowsTopDown, COLORREF paper, std::vector<RGBQUAD> table)
    : width(w), height(h), bpp(depth), topDown(rowsTopDown), palette(std::move(table))
{
    // BITMAPINFO declares a single colour entry, so the buffer leaves room for the 256 that 8-bit
    // pixels can address.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = w;
    bmi->bmiHeader.biHeight = topDown ? -h : h;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi->bmiHeader.biCompression = BI_RGB;
    if (bpp == 1 && palette.empty()) palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::copy(palette.begin(), palette.end(), bmi->bmiColors);
    bmi->bmiHeader.biClrUsed = static_cast<DWORD>(palette.size());
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    // Rounds a row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, giving 3 units or 12
    // bytes.
    stride = ((w * bpp + 31) / 32) * 4;
    m_old = SelectObject(dc, bitmap);
    Fill(paper);
}

DibCanvas::~DibCanvas()
{
    // The bitmap must leave the context first, as a selected one cannot be deleted.
    SelectObject(dc, m_old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

COLORREF DibCanvas::Pixel(int x, int y) const
{
    const uint8_t* row = bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    switch (bpp) {
    case 32:
    case 24: {
        const uint8_t* p = row + x * (bpp / 8);
        return RGB(p[2], p[1], p[0]);
    }
    case 8:
    case 1: {
        // For 1 bit, x 1 shifts its byte right by 6, since the leftmost pixel is the highest bit.
        const int index = bpp == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
        const RGBQUAD& q = palette[static_cast<size_t>(index)];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    }
    return CLR_INVALID;
}

void DibCanvas::Fill(COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT r = {0, 0, width, height};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

std::vector<std::string> DibCanvas::Picture(COLORREF paper) const
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += Pixel(x, y) == paper ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

RECT DibCanvas::InkBox(COLORREF paper) const
{
    // Starts inside out, so the first ink pixel sets all four edges. Right and bottom are
    // exclusive: ink at (2, 1) alone gives 2, 1, 3, 2.
    RECT r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Pixel(x, y) == paper) continue;
            r.left = std::min<LONG>(r.left, x);
            r.top = std::min<LONG>(r.top, y);
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    }
    if (r.left == INT_MAX) r = {0, 0, 0, 0};
    return r;
}

std::string PictureText(const std::vector<std::string>& rows)
{
    std::string s = "\n";
    for (const auto& r : rows) s += r + "\n";
    return s;
}
