#pragma once
// Small drawing targets for the pixel-rule tests: a memory context holding a
// DIB section, with its pixels readable as colours and as little pictures
// ('#' for ink, '.' for paper), so that an expected result reads like the
// pixels it names.

#include "platform/base/Geometry.h"
#include "platform/gdi/Gdi.h"

#include <string>
#include <vector>

class DibCanvas {
public:
    // bpp 1 and 8 take the table given (black and white for 1 bit when empty).
    DibCanvas(int width, int height, int bpp = 32, bool topDown = true, COLORREF paper = RGB(255, 255, 255),
              std::vector<RGBQUAD> palette = {});
    ~DibCanvas();
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0, bpp = 32;
    bool topDown = true;
    std::vector<RGBQUAD> palette;

    void Fill(COLORREF color);
    // The pixel as stored, read from the bits (whatever the context's origins
    // and clip).
    COLORREF Pixel(int x, int y) const;
    // One string per row: '#' where the pixel is not paper.
    std::vector<std::string> Picture(COLORREF paper = RGB(255, 255, 255)) const;
    // The bounding box of the pixels that are not paper (empty when none).
    RECT InkBox(COLORREF paper = RGB(255, 255, 255)) const;
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(bits, bits + stride * height); }

private:
    HGDIOBJ m_old = nullptr;
};

// Selects an object into a context for a scope and deletes it afterwards.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ obj) : m_dc(dc), m_obj(obj), m_old(SelectObject(dc, obj)) {}
    ~Selected()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_obj);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_obj;
    HGDIOBJ m_old;
};

std::string PictureText(const std::vector<std::string>& rows);

// Rectangles compare field by field in expectations.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
