// Points drawn one by one with their names and elevations, and texts lying on
// the ground (plan and 3D) drawn with the stroke font.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "PointColors.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "StrokeFont.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "contour/ElevColorParams.h"
#include "points/VisiblePoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace projection_detail;

namespace {

// Smallest label height in pixels that is still drawn. Names and elevations are tested separately,
// each against its own size, so in 3D a distant point can lose one before the other.
constexpr int LABEL_MIN_SIZE = 5;
// Bands 0 to 9 lie below the base level, with 9 next to it, and bands 10 to 19 lie at or above it,
// with 10 next to it.
constexpr int BAND_BELOW_BASE = 9;    // band index of the first band under the base level
constexpr int BAND_ABOVE_BASE = 10;
constexpr int BAND_LAST = 19;
constexpr int LABEL_SIZE_ENTRY = 1;   // marker size entry of the point names
constexpr double GLYPH_UNITS = 32.0;

// The band colour of an elevation label.
uint32_t BandColor(double Z, double base, double kUp, double kDown)
{
    const stElevColorParams& p = g_ElevColorParams;
    int index;
    if (Z < base) {
        // The cast truncates towards zero, so levels just under the base stay in band 9. With base
        // 100 and LowElev 50, kDown is 0.2: Z 88 gives -2.4, then -2, band 7; Z 50 gives -10,
        // index -1, and so takes the stripe for levels below the range.
        index = static_cast<int>((Z - base) * kDown) + BAND_BELOW_BASE;
        if (index < 0) index = ELEV_STRIPE_BELOW;
    } else {
        // With base 100 and HighElev 150, kUp is 0.2: Z 112 gives 2.4, then 2, band 12. HighElev
        // itself gives index 20, past the last band, and so takes the stripe for levels above the
        // range.
        index = static_cast<int>((Z - base) * kUp) + BAND_ABOVE_BASE;
        if (index > BAND_LAST) index = ELEV_STRIPE_ABOVE;
    }
    return static_cast<uint32_t>(p.StripeColors[index]) & 0xFFFFFFu;
}

int32_t DrawnPointCount()
{
    // A visible count of 0, or one not below g_RndCount, selects the whole point array.
    if (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) return g_VisiblePointCount;
    return g_RndCount;
}

// The segments of a stroke text laid in the ground plane: world easting and
// northing of each segment end go to draw(e1, n1, e2, n2). Returns when the
// text ends.
template <typename Draw>
void ForEachWorldSegment(const char* text, double easting, double northing, double height, double spacing,
                         double angleDeg, double align, Draw draw)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double k = height / GLYPH_UNITS;
    stStrokeCursor cur{text, 0, 0};
    const int n = MeasureStrokeText(&cur);
    if (align != 0.0 && n > 0) {
        // align is the fraction of the text length lying before the given position: 0 starts the
        // text there, 0.5 centres it, 1 ends it there. Spacing counts only between glyphs, hence n
        // - 1.
        const double L = (cur.advance * k + (n - 1) * spacing) * align;
        easting -= L * ca;
        northing -= L * sa;
    }
    // Measuring has used the cursor, so decoding starts again from the beginning of the text.
    cur = {text, 0, 0};
    // One buffer per thread, shared by the calls with the same Draw type: draw must not start
    // another such text, or the segments still to be read would be overwritten.
    static thread_local stStrokeSeg segs[STROKE_MAX_GLYPH_SEGMENTS];
    for (;;) {
        const int r = DecodeStrokeGlyph(&cur, segs);
        if (r == STROKE_TEXT_END) break;
        if (r == STROKE_GLYPH_DECODED) {
            for (int i = 0; i < cur.segCount; ++i) {
                const stStrokeSeg& s = segs[i];
                draw(easting + k * (s.x1 * ca - s.y1 * sa), northing + k * (s.x1 * sa + s.y1 * ca),
                     easting + k * (s.x2 * ca - s.y2 * sa), northing + k * (s.x2 * sa + s.y2 * ca));
            }
        }
        // The pen also advances for a result that is neither a decoded glyph nor the end of the
        // text, so such a character leaves its gap.
        const double step = cur.advance * k + spacing;
        easting += step * ca;
        northing += step * sa;
    }
}

}  // namespace

// ---- Points with names and elevations -------------------------------------------------------

void DrawPointsAndLabels(int labelsOnly)
{
    // Neither dots nor names nor heights: nothing to draw, the points are not walked.
    if (!g_RndPoints || ((!g_ShowRnd || labelsOnly) && !g_ShowPointNames && !g_ShowElevations)) return;
    const stViewProj* vp = &g_ViewProj;
    // Names use a copy of the projection with the label size as marker size.
    stViewProj names = *vp;
    if (g_ShowPointNames) {
        names.markerSize = vp->markerSizes[LABEL_SIZE_ENTRY];
        // Outcode counts x <= clipRect[0] and y <= clipRect[1] as outside, so the first column and
        // row inside are one further; the right and bottom limits are themselves inside.
        const RECT clip{vp->clipRect[0] + 1, vp->clipRect[1] + 1, vp->clipRect[2], vp->clipRect[3]};
        SetupViewProjection(&names, VIEW_MODE_SCREEN, &clip);
    }
    const stElevColorParams& prm = g_ElevColorParams;
    const double base = prm.CentreElev;
    // Ten bands span each side of the base. A side without extent gets factor 0, which avoids the
    // division by zero and puts its levels in the band next to the base.
    const double kUp = prm.HighElev != base ? 10.0 / (prm.HighElev - base) : 0.0;
    const double kDown = base != prm.LowElev ? 10.0 / (base - prm.LowElev) : 0.0;
    const uint32_t* pal = g_DisplayPixelColors;
    const int cx = g_RenderTarget.centreX, cy = g_RenderTarget.centreY;
    const bool dots = g_ShowRnd && !labelsOnly;
    char text[FORMAT_DECIMAL_MAX_BYTES + 1];
    char name[RND_NAME_BYTES + 1];

    const int32_t count = DrawnPointCount();
    // Points are numbered from 1; entry 0 is not drawn.
    for (int32_t i = 1; i <= count; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        int32_t sx = 0, sy = 0;
        int s = vp->markerSize;
        int code = vp->is3D ? Project3D(vp, p.X, p.Y, p.Z, &sx, &sy, &s) : ProjectPlan(vp, p.X, p.Y, &sx, &sy);
        // The stored clip code replaces the fresh one, but the projection above is still needed
        // for the position and size of the labels.
        if (labelsOnly) code = p.clipCode;
        if (code != 0) continue;
        uint32_t c = 0;
        if (!RndPointColor(p, &c)) continue;
        if (dots) PutTargetPoint(&g_RenderTarget, sx, sy, c, g_RndDotSize);
        // A non-zero state takes precedence over a class name, and that over the point's own
        // colour.
        const uint32_t labelColor = p.state ? pal[PAL_RND] : p.name[0] == '_' ? pal[PAL_RND_PICK1] : c;

        if (g_ShowPointNames && p.name[0] && p.name[0] != '#') {
            // The copy guarantees a terminator and lets DropDoubleByteChars shorten the text
            // without changing the point.
            std::memcpy(name, p.name, RND_NAME_BYTES);
            name[RND_NAME_BYTES] = 0;
            if (g_ShiftLabelToggle) DropDoubleByteChars(name);
            int h = names.markerSize;
            if (vp->is3D) {
                POINT q{};
                // Only the size is taken from this second projection; the position stays sx, sy.
                // Height 0 fails the size test below, so the name is skipped.
                if (ProjectPointSized3D(&names, &p, &q, &h) == OUT_DEPTH) h = 0;
            }
            if (h >= LABEL_MIN_SIZE) {
                const int w = h * 3 / 4;
                const int n = static_cast<int>(std::strlen(name));
                // Centred over the point: 4 characters at h 12 have w 9 and start 18 pixels to its
                // left. Positions are relative to the centre with y upwards, so + 3 lifts the name
                // above the point, while the elevation below goes under it by its height and 2
                // pixels.
                DrawStrokeLabel(name, sx - n * w / 2 - cx, cy - sy + 3, h, w, labelColor, cx, cy);
            }
        }
        // A point without a height has none to show (its Z 0 is no measured height).
        if (g_ShowElevations && s >= LABEL_MIN_SIZE && !RndPointWithoutHeight(p)) {
            const uint32_t color = prm.BandTextColor ? BandColor(p.Z, base, kUp, kDown) : labelColor;
            const int n = FormatDecimalFast(text, std::clamp(g_ElevDecimals, 0, 6), p.Z);
            const int w = s * 3 / 4;
            DrawStrokeLabelAscii(text, sx - n * w / 2 - vp->screenCenterX, vp->screenCenterY - sy - s - 2, s, w, color);
        }
    }
}

// ---- Texts on the ground --------------------------------------------------------------------

int DrawWorldText(const char* text, uint32_t color, double easting, double northing, double height, double spacing,
                  double angleDeg, double align)
{
    if (!text) return 0;
    const stViewProj* vp = &g_ViewProj;
    ForEachWorldSegment(text, easting, northing, height, spacing, angleDeg, align,
                        [&](double e1, double n1, double e2, double n2) {
                            int32_t x1, y1, x2, y2;
                            // The projections take X as northing and Y as easting, hence the
                            // swapped order. The outcode is ignored, so a segment reaching outside
                            // the clip rectangle is still passed on.
                            ProjectPlan(vp, n1, e1, &x1, &y1);
                            ProjectPlan(vp, n2, e2, &x2, &y2);
                            const stFrameLine line{x1, y1, x2, y2, color};
                            DrawTargetLine(&g_RenderTarget, &line);
                        });
    return 0;
}

void DrawWorldText3D(const char* text, uint32_t color, double easting, double northing, double elevation,
                     double height, double spacing, double angleDeg)
{
    if (!text) return;
    const stViewProj* vp = &g_ViewProj;
    ForEachWorldSegment(text, easting, northing, height, spacing, angleDeg, 0.0,
                        [&](double e1, double n1, double e2, double n2) {
                            int32_t x1, y1, x2, y2;
                            // A segment is dropped whole when either end is outside the view or
                            // the depth range; for a depth failure x1 and y1 are not even set.
                            if (Project3D(vp, n1, e1, elevation, &x1, &y1, nullptr) != 0) return;
                            if (Project3D(vp, n2, e2, elevation, &x2, &y2, nullptr) != 0) return;
                            const stFrameLine line{x1, y1, x2, y2, color};
                            DrawTargetLine(&g_RenderTarget, &line);
                        });
}
