// Stroke-font text: the style record and the five drawers (styled single-byte
// and Shift-JIS text and the two small labels into the render target, rotated
// text onto a device context).
#include "StrokeFont.h"

#include "RenderTarget.h"
#include "ViewProjection.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float LABEL_WIDTH_SCALE = 0.0666f;   // label pixels per glyph unit, per pixel of width
constexpr float LABEL_HEIGHT_SCALE = 0.04f;    // label pixels per glyph unit, per pixel of height
constexpr float LABEL_ASCII_ADVANCE = 1.3f;    // single-byte label advance, in label widths
constexpr float LABEL_GAP = 0.25f;             // Shift-JIS label gap, in label widths

// A zero byte and all bytes from 128 up fail, so the single-byte drawers stop at the end of the
// text or at the first Shift-JIS lead byte.
bool IsTableChar(unsigned char b)
{
    return b >= 32 && b <= 127;
}

// In the default rounding mode halves go to the even pixel: 2.5 gives 2 and 3.5 gives 4.
int RoundPixel(float v)
{
    return static_cast<int>(std::nearbyint(v));
}

// Walks the Shift-JIS characters of a text: each(segs, count, advance) for a
// character with a glyph, none(advance) for one without, where advance is the
// glyph's (or, without a glyph, the previous character's) advance in units.
template <class Glyph, class NoGlyph>
void ForEachStrokeGlyph(const char* text, Glyph each, NoGlyph none)
{
    // The buffer is reused for every character, so a callback has to draw its segments before it
    // returns.
    stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
    stStrokeCursor cur{text, 0, 0};
    // Still 0 when the text opens with a character that has no glyph, which then moves the origin
    // only by the caller's gap.
    int advance = 0;
    for (;;) {
        const int r = DecodeStrokeGlyph(&cur, segs);
        if (r == STROKE_TEXT_END) break;
        // The decoder has already stepped past the character, so going on cannot loop on it.
        if (r == STROKE_NO_GLYPH) {
            none(advance);
            continue;
        }
        advance = cur.advance;
        each(segs, cur.segCount, advance);
    }
}

// Glyph point (gx, gy) of a styled text whose character origin is (ox, oy).
struct StyleMap {
    // The text runs along (c, s) on the screen, where y grows downwards, while glyph y grows
    // upwards; hence the subtraction in Y. With c = 1, s = 0 and both scales 0.5, glyph point (16,
    // 32) from origin (100, 200) lands on (108, 184).
    float c, s, along, across;
    float X(float ox, int gx, int gy) const { return ox + c * gx * along + s * gy * across; }
    float Y(float oy, int gx, int gy) const { return oy - (-s * gx * along + c * gy * across); }
};

// The ends stay fractional here, unlike those of the labels, which are rounded to pixels.
void DrawStyledSegs(const StyleMap& m, const stStrokeSeg* segs, int n, float ox, float oy, uint32_t color)
{
    for (int i = 0; i < n; ++i) {
        const stStrokeSeg& g = segs[i];
        const stFrameLineF line = {m.X(ox, g.x1, g.y1), m.Y(oy, g.x1, g.y1), m.X(ox, g.x2, g.y2),
                                   m.Y(oy, g.x2, g.y2), color};
        DrawFrameLineF(&line);
    }
}

// Start of a styled text of length L pixels: alignX of the length along the
// text, alignY cells across it.
void StyledStart(const stStrokeTextStyle* style, float L, float x, float y, float* x0, float* y0)
{
    // Positive alignments shift forwards and upwards, so -0.5 along the text centres it. For level
    // text with L = 60, alignX = -0.5, alignY = 0.3 and a cell 20 pixels high, the start is 30
    // pixels left of the anchor and 6 above it.
    const float c = style->rot[0], s = style->rot[1];
    if (style->alignX == 0.0f) L = 0.0f;
    const float cell = 32.0f * style->acrossScale * style->alignY;
    *x0 = x + c * L * style->alignX + s * cell;
    *y0 = y - (c * cell - s * L * style->alignX);
}

// Each end is rounded from the unrounded origin, so errors do not add up along the text and
// strokes that share a point meet on the same pixel.
void DrawLabelSegs(const stStrokeSeg* segs, int n, float ox, float oy, float xs, float ys, uint32_t color)
{
    for (int i = 0; i < n; ++i) {
        const stStrokeSeg& g = segs[i];
        const stFrameLine line = {RoundPixel(ox + g.x1 * xs), RoundPixel(oy + g.y1 * ys), RoundPixel(ox + g.x2 * xs),
                                  RoundPixel(oy + g.y2 * ys), color};
        DrawTargetLine(&g_RenderTarget, &line);
    }
}

}  // namespace

// ---- Style --------------------------------------------------------------------------

void InitStrokeTextStyle(stStrokeTextStyle* style, int heightUnits, int widthUnits, int pitchUnits)
{
    // Sizes follow the system icon width, 32 pixels being scale 1. With 48 pixel icons, units of
    // 10, 6, 8 give a height of 15, a width of 9, a pitch of 12 and a gap of 3.
    const double u = GetSystemMetrics(SM_CXICON) / 32.0;
    const int charWidth = std::clamp(static_cast<int>(std::floor(u * widthUnits)), 4, 80);
    const int charHeight = std::clamp(static_cast<int>(std::floor(u * heightUnits)), 5, 100);
    style->alongScale = charWidth / 16.0f;
    style->acrossScale = charHeight / 32.0f;
    style->pitch = std::clamp(static_cast<int>(std::floor(u * pitchUnits)), 1, 100);
    style->alignX = -0.5f;
    style->alignY = 0.3f;
    // This resets the text to level, so a caller that wants another direction must set it after
    // this call.
    SetStrokeTextDirection(style, 0.0, 0.0);
    // The gap is used by DrawStrokeTextStyled, whereas DrawStrokeTextAscii steps by the pitch; a
    // pitch narrower than the character leaves no gap.
    style->gap = std::max(style->pitch - charWidth, 0);
}

// ---- Styled text ----------------------------------------------------------------------

void DrawStrokeTextAscii(const stStrokeTextStyle* style, uint32_t color, const char* text, float x, float y)
{
    if (!text) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int n = 0;
    while (IsTableChar(p[n])) ++n;
    float ox, oy;
    // The length counts a full pitch for the last character too: three characters at pitch 12 make
    // 36.
    StyledStart(style, static_cast<float>(n * style->pitch), x, y, &ox, &oy);
    const StyleMap m{style->rot[0], style->rot[1], style->alongScale, style->acrossScale};
    for (int i = 0; i < n; ++i) {
        // BuildStrokeGlyphTable must have run before; until then all counts are zero and nothing
        // is drawn. A character without segments still takes its pitch.
        DrawStyledSegs(m, g_StrokeSegPool + g_StrokeSegStart[p[i]], g_StrokeSegCount[p[i]], ox, oy, color);
        ox += style->pitch * m.c;
        oy += style->pitch * m.s;
    }
}

void DrawStrokeTextStyled(const stStrokeTextStyle* style, uint32_t color, const char* text, float x, float y)
{
    if (!text) return;
    // Length: every character one pitch, double-byte ones 16 units more.
    int chars = 0, doubles = 0;
    // This must split the text as the decoder does, including the stop at a lead byte followed by
    // the zero. One single-byte and one double-byte character at pitch 12 and alongScale 0.5625
    // give 24 + 9 = 33 pixels.
    for (const char* p = text; *p;) {
        const bool lead = g_SjisLeadRow[static_cast<unsigned char>(*p)] != 0;
        if (lead && p[1] == '\0') break;
        ++chars;
        doubles += lead;
        p += lead ? 2 : 1;
    }
    float ox, oy;
    StyledStart(style, chars * style->pitch + doubles * 16.0f * style->alongScale, x, y, &ox, &oy);
    const StyleMap m{style->rot[0], style->rot[1], style->alongScale, style->acrossScale};
    // The advance is in glyph units and has to be scaled, while the gap is already in pixels. It
    // also serves characters without a glyph, leaving a blank as wide as the previous step.
    const auto move = [&](int advance) {
        const float d = advance * style->alongScale + style->gap;
        ox += d * m.c;
        oy += d * m.s;
    };
    ForEachStrokeGlyph(
        text,
        [&](const stStrokeSeg* segs, int n, int advance) {
            DrawStyledSegs(m, segs, n, ox, oy, color);
            move(advance);
        },
        move);
}

// ---- Labels ---------------------------------------------------------------------------

void DrawStrokeLabelAscii(const char* text, int x, int y, int height, int width, uint32_t color)
{
    if (!text) return;
    // The height scale is negative because glyph y grows upwards; a height of 25 gives one pixel
    // per unit.
    const float xs = width * LABEL_WIDTH_SCALE, ys = -height * LABEL_HEIGHT_SCALE;
    // x and y count from the screen centre in g_ViewProj, y upwards, so that projection has to be
    // set up first.
    float ox = static_cast<float>(g_ViewProj.screenCenterX + x);
    const float oy = static_cast<float>(g_ViewProj.screenCenterY - y);
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); IsTableChar(*p); ++p) {
        DrawLabelSegs(g_StrokeSegPool + g_StrokeSegStart[*p], g_StrokeSegCount[*p], ox, oy, xs, ys, color);
        // A fixed step whatever the glyph: 13 pixels at width 10.
        ox += LABEL_ASCII_ADVANCE * width;
    }
}

void DrawStrokeLabel(const char* text, int x, int y, int height, int width, uint32_t color, int originX,
                     int originY)
{
    if (!text) return;
    const float xs = width * LABEL_WIDTH_SCALE, ys = -height * LABEL_HEIGHT_SCALE;
    float ox = static_cast<float>(originX + x);
    const float oy = static_cast<float>(originY - y);
    // The step follows the glyph's advance: at width 10, an advance of 16 units moves 10.66 + 2.5
    // pixels.
    const auto move = [&](int advance) { ox += advance * xs + width * LABEL_GAP; };
    ForEachStrokeGlyph(
        text,
        [&](const stStrokeSeg* segs, int n, int advance) {
            DrawLabelSegs(segs, n, ox, oy, xs, ys, color);
            move(advance);
        },
        move);
}

// ---- Rotated text on a device context ----------------------------------------------------

void DrawStrokeTextRotated(HDC dc, const char* text, double x, double y, double dx, double dy, double size,
                           double spacing, double alignAlong, double alignAcross)
{
    if (!text) return;
    double c = 1.0, s = 0.0;
    // With dy zero the text runs level to the right, even for a zero or negative dx; this also
    // keeps len from being zero below. Other directions are used as given, without the flip that
    // SetStrokeTextDirection makes.
    if (dy != 0.0) {
        const double len = std::sqrt(dx * dx + dy * dy);
        c = dx / len;
        s = dy / len;
    }
    const double k = size / 32.0;
    stStrokeCursor measure{text, 0, 0};
    const int n = MeasureStrokeText(&measure);
    // There is one spacing fewer than there are glyphs. Three glyphs of 16 units at size 16 and
    // spacing 2 measure 24 + 4 = 28 pixels, and alignAlong 0.5 moves the start back by 14.
    const double extent = (measure.advance * k + (n - 1) * spacing) * alignAlong;
    // The alignments count the opposite way to those of a style: positive values move the start
    // back and down, so 0.5 centres the text both ways.
    double ox = x - size * alignAcross * s - extent * c;
    double oy = y + size * alignAcross * c - extent * s;
    // ox and oy are captured by reference, so the points follow the origin as move shifts it.
    const auto point = [&](int gx, int gy, int* px, int* py) {
        const double u = gx * k, v = gy * k;
        *px = static_cast<int>(std::nearbyint(ox + u * c + v * s));
        *py = static_cast<int>(std::nearbyint(oy + u * s - v * c));
    };
    const auto move = [&](int advance) {
        const double d = advance * k + spacing;
        ox += d * c;
        oy += d * s;
    };
    ForEachStrokeGlyph(
        text,
        [&](const stStrokeSeg* segs, int count, int advance) {
            for (int i = 0; i < count; ++i) {
                int x1, y1, x2, y2;
                point(segs[i].x1, segs[i].y1, &x1, &y1);
                point(segs[i].x2, segs[i].y2, &x2, &y2);
                // No colour is passed in: the strokes take the pen the caller has selected into
                // dc, and the current position of dc is changed.
                MoveToEx(dc, x1, y1, nullptr);
                LineTo(dc, x2, y2);
            }
            move(advance);
        },
        move);
}
