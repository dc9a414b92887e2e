/*
 * Turns drawing records into pixels in a buffer the caller owns. RasterizeDxf walks the records in
 * order, converts each position to a fractional column and row, and keeps a pen position that
 * joins a continuing record to the one before it, so the order of records matters. Lines, the
 * strokes of text glyphs among them, are clipped as doubles and then stepped in integers. Plot
 * alone writes pixels, and it tests the bounds again because thick lines and pluses reach past a
 * clipped position.
 */
#include "dxf/DxfRaster.h"

#include "render/StrokeFont.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t FIRST_DXF_COLOUR_ENTRY = 60;
constexpr int32_t LAST_INDEXED_DXF_COLOUR = 15;

class CDxfPainter {
public:
    // The picture is placed by its outer edges (the centre ± size / 2): pixel k
    // covers the ground from k to k + 1 pixel widths past the edge, so a position
    // falls in the pixel its distance from the edge truncates to.
    CDxfPainter(const stDxfRasterSpec& spec, uint8_t* pixels)
        : m_Spec(spec), m_Pixels(pixels), m_Scale(spec.width / spec.size), m_Offset(spec.width / 2.0),
          m_Max(spec.width - 2)
    {
    }

    // Easting (Y) gives the column and northing (X) the row. With width 100 and size 50 the scale
    // is 2 and the offset 50, so a point 10 east of the centre lands at column 70.
    double Column(const stDxfVertex& r) const { return (r.Y - m_Spec.centerY) * m_Scale + m_Offset; }
    double Row(const stDxfVertex& r) const { return (r.X - m_Spec.centerX) * m_Scale + m_Offset; }

    void Plot(int32_t col, int32_t row, uint8_t entry)
    {
        if (col < 0 || row < 0 || col > m_Max || row > m_Max) return;
        uint8_t* line = m_Pixels + static_cast<int64_t>(row) * m_Spec.stride;
        // Column 10 sets bit 0x20 of byte 1.
        if (m_Spec.oneBit) line[col >> 3] |= static_cast<uint8_t>(0x80u >> (col & 7));
        else line[col] = entry;
    }

    // A line between two ground positions in pixel units, clipped to the
    // picture first so that far ends cost nothing.
    void Line(double c0, double r0, double c1, double r1, uint8_t entry)
    {
        // Must come before the casts below: a far position may not fit an int32_t.
        if (!Clip(c0, r0, c1, r1)) return;
        const auto x0 = static_cast<int32_t>(c0), y0 = static_cast<int32_t>(r0);
        const auto x1 = static_cast<int32_t>(c1), y1 = static_cast<int32_t>(r1);
        Steps(x0, y0, x1, y1, entry);
        if (!m_Spec.thick) return;
        static constexpr int OFFSETS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        // Shifting the clipped ends by one pixel can cross the picture's edge; Plot drops those
        // pixels.
        for (const auto& o : OFFSETS) Steps(x0 + o[0], y0 + o[1], x1 + o[0], y1 + o[1], entry);
    }

    // A text from its insertion point: each glyph's segments, turned by the
    // text angle, the pen moving on by the glyph's advance.
    void Text(const stDxfVertex& r, uint8_t entry)
    {
        const double unit = r.textHeight * m_Spec.textScale / STROKE_GRID;
        // A text at 30 degrees with a turn of 10 is drawn at 20.
        const double angle = (r.textAngle - m_Spec.textTurnDeg) * 3.14159265358979323846 / 180;
        const double ce = std::cos(angle), sn = std::sin(angle);
        char text[DXF_TEXT_BYTES + 1] = {};
        std::memcpy(text, r.text, DXF_TEXT_BYTES);
        stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
        stStrokeCursor cur{text, 0, 0};
        double penY = r.Y, penX = r.X;
        for (int result; (result = DecodeStrokeGlyph(&cur, segs)) != STROKE_TEXT_END;) {
            // Skipped before the pen moves, so such a glyph takes up no width.
            if (result != STROKE_GLYPH_DECODED) continue;
            auto column = [&](int u, int v) { return (penY + (u * ce - v * sn) * unit - m_Spec.centerY) * m_Scale + m_Offset; };
            auto row = [&](int u, int v) { return (penX + (u * sn + v * ce) * unit - m_Spec.centerX) * m_Scale + m_Offset; };
            for (int k = 0; k < cur.segCount; ++k) {
                const stStrokeSeg& g = segs[k];
                Line(column(g.x1, g.y1), row(g.x1, g.y1), column(g.x2, g.y2), row(g.x2, g.y2), entry);
            }
            penY += cur.advance * unit * ce;
            penX += cur.advance * unit * sn;
        }
    }

    void Plus(double c, double r, uint8_t entry)
    {
        // Tested as doubles so that NaN and huge values never reach the casts. With width 100 the
        // centre must lie in pixels 1 to 98; an arm that reaches 99 is dropped by Plot.
        if (!(c >= 1 && r >= 1 && c < m_Max + 1 && r < m_Max + 1)) return;
        const auto x = static_cast<int32_t>(c), y = static_cast<int32_t>(r);
        Plot(x, y, entry);
        Plot(x + 1, y, entry);
        Plot(x - 1, y, entry);
        Plot(x, y + 1, entry);
        Plot(x, y - 1, entry);
    }

private:
    // Integer stepping along the major axis with an error term, both ends drawn.
    void Steps(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t entry)
    {
        const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        if (dx >= dy) {
            // For dx 4 and dy 2 the term starts at 2 and falls below zero after the second and
            // fourth pixels, giving rows 0, 0, 1, 1, 2.
            int32_t err = dx / 2;
            for (int32_t i = 0, y = y0, x = x0; i <= dx; ++i, x += sx) {
                Plot(x, y, entry);
                if ((err -= dy) < 0) y += sy, err += dx;
            }
        } else {
            int32_t err = dy / 2;
            for (int32_t i = 0, x = x0, y = y0; i <= dy; ++i, y += sy) {
                Plot(x, y, entry);
                if ((err -= dx) < 0) x += sx, err += dy;
            }
        }
    }

    // Liang-Barsky clipping to [0, width - 1) on both axes; false when nothing is left.
    bool Clip(double& c0, double& r0, double& c1, double& r1) const
    {
        // Just under width - 1, so that a clipped end truncates to m_Max at most.
        const double lo = 0, hi = m_Max + 1 - 1e-9;
        double t0 = 0, t1 = 1;
        const double dc = c1 - c0, dr = r1 - r0;
        // Narrows the kept part t0..t1 of the line against one edge; p < 0 means the line enters
        // there, p > 0 that it leaves. With width 100, a level line from column -50 to 150 gets t0
        // = 0.25 and t1 of about 0.745, which are columns 0 and 99.
        auto edge = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double t = q / p;
            if (p < 0) {
                if (t > t1) return false;
                if (t > t0) t0 = t;
            } else {
                if (t < t0) return false;
                if (t < t1) t1 = t;
            }
            return true;
        };
        if (!(edge(-dc, c0 - lo) && edge(dc, hi - c0) && edge(-dr, r0 - lo) && edge(dr, hi - r0))) return false;
        if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
        // The new start waits in temporaries because the new end is still worked out from the old
        // one.
        const double nc0 = c0 + t0 * dc, nr0 = r0 + t0 * dr;
        c1 = c0 + t1 * dc, r1 = r0 + t1 * dr;
        c0 = nc0, r0 = nr0;
        // Rounding of far ends may leave a clipped end a hair outside.
        auto clamp = [&](double& x) { x = std::fmin(std::fmax(x, lo), hi); };
        clamp(c0), clamp(r0), clamp(c1), clamp(r1);
        return true;
    }

    // Held by reference, so the spec must outlive the painter.
    const stDxfRasterSpec& m_Spec;
    uint8_t* m_Pixels;
    double m_Scale, m_Offset;
    int32_t m_Max;
};

} // namespace

uint8_t DxfColourEntry(int32_t colour)
{
    // Widened first, since the absolute value of INT32_MIN does not fit 32 bits. Colour -7 gives
    // entry 67, and 256 gives 60.
    const int64_t c = std::llabs(static_cast<int64_t>(colour));
    return static_cast<uint8_t>(FIRST_DXF_COLOUR_ENTRY + (c <= LAST_INDEXED_DXF_COLOUR ? c : 0));
}

void RasterizeDxf(const stDxfVertex* v, int32_t count, const stDxfRasterSpec& spec, uint8_t* pixels)
{
    // Written as !(size > 0) so that a NaN size is turned away along with zero, which the scale
    // divides by.
    if (!v || !pixels || count <= 0 || spec.width < 3 || !(spec.size > 0)) return;
    CDxfPainter painter(spec, pixels);
    double penC = 0, penR = 0;
    // Records count from 1, so v must hold count + 1 of them; v[0] is not read.
    for (int32_t i = 1; i <= count; ++i) {
        const stDxfVertex& r = v[i];
        const bool visible = spec.showHidden || r.colour >= 0;
        const double c = painter.Column(r), row = painter.Row(r);
        switch (r.kind) {
        case DXF_KIND_FIRST:
            penC = c, penR = row;
            break;
        case DXF_KIND_CONTINUE:
        case DXF_KIND_POINT:
            // Leaves the pen where it was, whereas a DXF_KIND_FIRST record moves it even when
            // hidden.
            if (!visible) break;
            if (r.kind == DXF_KIND_CONTINUE) painter.Line(penC, penR, c, row, DxfColourEntry(r.colour));
            else painter.Plus(c, row, DxfColourEntry(r.colour));
            penC = c, penR = row;
            break;
        case DXF_KIND_TEXT:
            if (visible && r.text[0]) painter.Text(r, DxfColourEntry(r.colour));
            break;
        default:
            break;
        }
    }
}
