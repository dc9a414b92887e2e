// The coordinate grid: northing and easting lines over the plan view, a
// vertical grid facing the viewer in the side view, and grid walls with a floor
// around the data in the perspective view, every fifth line a major one, with
// elevation labels in 3D.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "DataExtents.h"
#include "LayerDraw.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "StrokeFont.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace projection_detail;

namespace {

// The major interval M is this many times the grid interval. The 5.1 in the wall row counter of
// DrawPerspectiveGrid repeats the value as a literal, so the two must change together.
constexpr int MAJOR_EVERY = 5;
constexpr int PLAN_MINOR_MIN_PIXELS = 10;   // five intervals must span this many pixels for minor lines
constexpr int64_t MAX_LINES = 20000;        // per family: more would be a grid no one can read
// Marks a slot not yet filled and also acts as a very low screen position, so that the first real
// candidate wins the smaller-y comparison.
constexpr int LABEL_EMPTY_Y = 65000;
constexpr int LABEL_TOP_LIMIT = -19;
constexpr int LABEL_MIN_Y = 12;
constexpr int LABEL_GAP = 4;
// Squared pixels: a label must start more than 16 pixels from the previous one, and comparing
// squares spares the root.
constexpr int64_t SIDE_LABEL_SPACING2 = 256;

// Minor or major by the line counter: it starts at a value that puts the first
// major line on a multiple of the major interval.
struct LineCounter {
    int n;
    // Started at 5, the first call answers major and leaves 1, the next four answer minor while n
    // climbs back to 5, and the sixth is major again. Call it once for each position, even one
    // that is not drawn, or the later majors shift.
    bool NextIsMajor()
    {
        bool major = false;
        if (n >= MAJOR_EVERY) {
            major = true;
            n -= MAJOR_EVERY;
        }
        ++n;
        return major;
    }
};

// Shared by the three views for one draw: d is the line interval and M the major interval, both in
// world units. The projection is only pointed to and must be set up beforehand.
struct Grid {
    const stViewProj* vp;
    double d, M;
    uint32_t minor, major;
    uint32_t Color(bool isMajor) const { return isMajor ? major : minor; }
};

// ---- Plan view --------------------------------------------------------------------------------

void DrawPlanGrid(const Grid& g)
{
    const stViewProj* vp = g.vp;
    const double k = vp->scale;
    // The world range of the window: X runs up the screen and Y to the right. With scale 2, height
    // 800 and the centre at row 400, Xb and Xt lie 200 units below and above centerX.
    const double Xb = (vp->screenCenterY - vp->screenHeight) / k + vp->centerX;
    const double Xt = vp->screenCenterY / k + vp->centerX;
    const double Yl = -vp->screenCenterX / k + vp->centerY;
    const double Yr = (vp->screenWidth - vp->screenCenterX) / k + vp->centerY;
    // Width of a major interval in whole pixels. At interval 1, a view scale of 1.5 gives 7 and
    // only majors are drawn, while a scale of 2 gives 10 and the minors appear.
    const auto q = static_cast<int64_t>(g.M * g_ViewScale);
    const bool minors = q >= PLAN_MINOR_MIN_PIXELS;
    // Without minor lines only every fifth position is visited.
    const double step = minors ? g.d : g.M;
    // Both families start on the multiple of M at or before the window edge, so the first line is
    // a major one and the lines stay on round coordinates when the view moves.
    const double X0 = std::floor(Xb / g.M) * g.M, Y0 = std::floor(Yl / g.M) * g.M;
    // Tested for both families before either is drawn, so that a tiny interval gives no grid at
    // all instead of half of one.
    if ((Xt - X0) / step > MAX_LINES || (Yr - Y0) / step > MAX_LINES) return;

    LineCounter rows{MAJOR_EVERY};
    for (int64_t i = 0;; ++i) {
        // Computed from the index rather than by repeated addition, so rounding errors do not
        // build up across many lines.
        const double X = X0 + i * step;
        if (X > Xt) break;
        const bool major = minors ? rows.NextIsMajor() : true;
        // The row of the line across the whole view; one on the top edge stays.
        const int32_t y = RoundPixel(X * vp->planMul[0] + vp->planAdd[0]);
        const stFrameLine line{0, y, vp->screenWidth - 1, y, g.Color(major)};
        DrawTargetLine(&g_RenderTarget, &line);
    }
    LineCounter cols{MAJOR_EVERY};
    for (int64_t i = 0;; ++i) {
        const double Y = Y0 + i * step;
        if (Y > Yr) break;
        const bool major = minors ? cols.NextIsMajor() : true;
        const int32_t x = RoundPixel(Y * vp->planMul[1] + vp->planAdd[1]);
        const stFrameLine line{x, vp->screenHeight - 1, x, 0, g.Color(major)};
        DrawTargetLine(&g_RenderTarget, &line);
    }
}

// ---- Labels -----------------------------------------------------------------------------------

int ElevationText(double z, char* out)
{
    // The result is the text length, which the perspective labels use to find where a label ends.
    // The buffer needs FORMAT_DECIMAL_MAX_BYTES + 1 bytes, as both callers provide.
    return FormatDecimalFast(out, 3, z);
}

// ---- Side view --------------------------------------------------------------------------------

void DrawSideGrid(const Grid& g, bool labels)
{
    const stViewProj* vp = g.vp;
    const double dY = std::cos(-vp->azimuth), dX = -std::sin(-vp->azimuth);   // along the plane
    // Diagonal of a square with the data size as its side, so the plane spans the data from any
    // azimuth.
    const double hs = std::sqrt(2.0 * vp->dataSize * vp->dataSize);
    // Half the diagonal, raised to the next multiple of M. For size 100 and M 50, half of 141.4 is
    // 70.7 and R becomes 100. Since R is a multiple of M, the vertical through the data centre is
    // a major one.
    const double R = (std::floor(hs * 0.5 / g.M) + 1.0) * g.M;
    // Half the height, at least five intervals, so flat data or data without heights still get a
    // grid.
    const double S = std::max(10.0 * g.d, std::fabs(g_DataZRange[1] - g_DataZRange[0])) / 2.0;
    const double zb = std::floor((g_DataCenterZ - S) / g.M) * g.M;
    const double zt = (std::floor((g_DataCenterZ + S) / g.M) + 1.0) * g.M;
    const double cX = g_DataCenterX, cY = g_DataCenterY;
    // Number of lines, one more than the intervals. The added eighth of an interval keeps a
    // quotient such as 19.9999 from losing the last line; R 100 and d 10 give 21.
    const auto across = static_cast<int64_t>(std::floor((2.0 * R + g.d / 8.0) / g.d)) + 1;
    const auto up = static_cast<int64_t>(std::floor((zt - zb + g.d / 8.0) / g.d)) + 1;
    if (across > MAX_LINES || up > MAX_LINES) return;

    LineCounter verticals{MAJOR_EVERY};
    for (int64_t k = 0; k < across; ++k) {
        const double t = -R + k * g.d;
        DrawWorldSegment(vp, cX + t * dX, cY + t * dY, zb, cX + t * dX, cY + t * dY, zt,
                         g.Color(verticals.NextIsMajor()));
    }
    stStrokeTextStyle style{};
    InitStrokeTextStyle(&style, 12, 6, 7);
    style.alignX = 0.0f;
    style.alignY = 0.3f;
    // Minor rows go first, so a major row and its label are painted over them where rows crowd
    // together. The counter restarts in each pass and advances before the skip, so both passes
    // classify a row alike.
    for (bool majorPass : {false, true}) {
        LineCounter rows{MAJOR_EVERY};
        POINT lastLabel{0, 0};
        for (int64_t k = 0; k < up; ++k) {
            const bool major = rows.NextIsMajor();
            if (major != majorPass) continue;
            const double z = zb + k * g.d;
            POINT a, b;
            if (ClipProjectSegment3D(vp, cX - R * dX, cY - R * dY, z, cX + R * dX, cY + R * dY, z, &a, &b) ==
                SEGMENT_OUTSIDE_3D)
                continue;
            const stFrameLine line{a.x, a.y, b.x, b.y, g.Color(major)};
            DrawTargetLine(&g_RenderTarget, &line);
            if (!major || !labels) continue;
            // Measured from the last label actually drawn, not the last row, so labels thin out
            // evenly when the majors are close together. The first is measured from the screen
            // origin.
            const int64_t ex = a.x - lastLabel.x, ey = a.y - lastLabel.y;
            if (ex * ex + ey * ey <= SIDE_LABEL_SPACING2) continue;
            lastLabel = a;
            char text[FORMAT_DECIMAL_MAX_BYTES + 1];
            ElevationText(z, text);
            // The text follows the projected slope of its row, starting at the end that lies at
            // -R.
            SetStrokeTextDirection(&style, b.x - a.x, b.y - a.y);
            DrawStrokeTextAscii(&style, g.major, text, static_cast<float>(a.x + LABEL_GAP), static_cast<float>(a.y));
        }
    }
}

// ---- Perspective view -------------------------------------------------------------------------

struct LabelSlot {
    int x = 0, y = LABEL_EMPTY_Y;
    double z = 0.0;
    void Take(const POINT& p, double zz) { x = p.x, y = p.y, z = zz; }
};

// The grid box in world units; nX, nY and nZ count intervals, so the loops run to and including
// them.
struct Box {
    double X0, X1, Y0, Y1, Z0, Z1;
    int64_t nX, nY, nZ;
};

// Draws the walls seen from their inner side, then the floor, and last the labels, over all lines.
// While drawing the walls it keeps up to four label candidates, which are shared by all walls.
void DrawPerspectiveGrid(const Grid& g, bool labels)
{
    const stViewProj* vp = g.vp;
    const double d = g.d, M = g.M;
    const double h = g_DataSize / 2.0, S = std::fabs(g_DataZRange[1] - g_DataZRange[0]) / 2.0;
    const double Xc = g_DataCenterX, Yc = g_DataCenterY, Zc = g_DataCenterZ;
    Box b{};
    // The sides are widened to multiples of M. With centre 1000, half size 60 and M 50, they
    // become 900 and 1100. The base below is rounded only to d, so it may fall between majors.
    b.X0 = std::floor((Xc - h) / M) * M, b.X1 = (std::floor((Xc + h) / M) + 1.0) * M;
    b.Y0 = std::floor((Yc - h) / M) * M, b.Y1 = (std::floor((Yc + h) / M) + 1.0) * M;
    b.Z0 = std::floor((Zc - S) / d) * d, b.Z1 = (std::floor((Zc + S) / M) + 1.0) * M;
    b.nX = static_cast<int64_t>(std::floor((b.X1 - b.X0 + d / 8.0) / d));
    b.nY = static_cast<int64_t>(std::floor((b.Y1 - b.Y0 + d / 8.0) / d));
    b.nZ = static_cast<int64_t>(std::floor((b.Z1 - b.Z0 + d / 8.0) / d));
    if (b.nX > MAX_LINES || b.nY > MAX_LINES || b.nZ > MAX_LINES) return;

    struct C2 {
        double X, Y;
    };
    // The four corners in ring order with the first two repeated, so that the neighbours i - 1 and
    // i + 1 exist for every wall i from 1 to 4.
    const C2 C[6] = {{b.X1, b.Y0}, {b.X0, b.Y0}, {b.X0, b.Y1}, {b.X1, b.Y1}, {b.X1, b.Y0}, {b.X0, b.Y0}};
    LabelSlot slot[4];
    auto segment = [&](double X1, double Y1, double Z1, double X2, double Y2, double Z2, bool major, POINT* upper) {
        const double p1[3] = {X1, Y1, Z1}, p2[3] = {X2, Y2, Z2};
        POINT a, e;
        if (ClipProjectSegment3DPts(vp, p1, p2, &a, &e) == SEGMENT_OUTSIDE_3D) return false;
        const stFrameLine line{a.x, a.y, e.x, e.y, g.Color(major)};
        DrawTargetLine(&g_RenderTarget, &line);
        // Screen y grows downward, so the upper end has the smaller y. When the segment is
        // outside, upper is left unset and the caller must not read it.
        if (upper) *upper = e.y < a.y ? e : a;
        return true;
    };
    for (int i = 1; i <= 4; ++i) {
        const C2 &prev = C[i - 1], &from = C[i], &to = C[i + 1];
        // The edge from this corner to the previous one points into the box, so a negative product
        // means the eye is outside this wall. With X0 900, X1 1100 and the eye at X 800, the wall
        // at 900 is skipped and the one at 1100 drawn.
        const double facing = (prev.X - from.X) * (vp->eyeX - from.X) + (prev.Y - from.Y) * (vp->eyeY - from.Y);
        if (facing < 0.0) continue;
        // Makes the first major row fall on a multiple of M although the base need not. For d 1
        // and base 7, the next multiple is 10 and the start value is 2, so 7, 8 and 9 are minor
        // and 10 is major. The extra 0.1 absorbs rounding.
        LineCounter rows{static_cast<int>(std::floor((b.Z0 - (std::floor(b.Z0 / M) + 1.0) * M) / d + 5.1))};
        int majors = 0;
        for (int64_t k = 0; k <= b.nZ; ++k) {
            const double z = b.Z0 + k * d;
            const bool major = rows.NextIsMajor();
            if (major) ++majors;
            POINT p;
            if (!segment(from.X, from.Y, z, to.X, to.Y, z, major, &p)) continue;
            // Slot 0 holds the first major row, slot 1 the highest later major on screen, slot 2
            // the highest row of either kind, and slot 3 the first row found above the bottom
            // edge.
            LabelSlot& s = slot[majors <= 1 ? 0 : 1];
            if (major && p.y > 0 && p.y < s.y) s.Take(p, z);
            if (p.y > 0 && p.y < slot[2].y) slot[2].Take(p, z);
            if (slot[3].y == LABEL_EMPTY_Y && p.y < vp->screenHeight) slot[3].Take(p, z);
        }
        // A minor candidate at the same height as a major label would overprint it. This runs
        // after each wall, so a cleared slot can be filled again by the next.
        for (int k : {2, 3})
            if (slot[k].y == slot[0].y || slot[k].y == slot[1].y) slot[k] = LabelSlot{};
        // Walls 1 and 3 stand at a northing, 2 and 4 at an easting.
        LineCounter cols{MAJOR_EVERY};
        const bool atX = (i % 2) == 1;
        for (int64_t k = 0; k <= (atX ? b.nY : b.nX); ++k) {
            const double X = atX ? from.X : b.X0 + k * d, Y = atX ? b.Y0 + k * d : from.Y;
            segment(X, Y, b.Z0, X, Y, b.Z1, cols.NextIsMajor(), nullptr);
        }
    }
    LineCounter eastings{MAJOR_EVERY};
    for (int64_t k = 0; k <= b.nY; ++k) {
        const double Y = b.Y0 + k * d;
        segment(b.X0, Y, b.Z0, b.X1, Y, b.Z0, eastings.NextIsMajor(), nullptr);
    }
    LineCounter northings{MAJOR_EVERY};
    for (int64_t k = 0; k <= b.nX; ++k) {
        const double X = b.X0 + k * d;
        segment(X, b.Y0, b.Z0, X, b.Y1, b.Z0, northings.NextIsMajor(), nullptr);
    }
    if (!labels) return;
    stStrokeTextStyle style{};
    InitStrokeTextStyle(&style, 12, 6, 7);
    SetStrokeTextDirection(&style, 1.0, 0.0);
    style.alignY = 0.3f;
    for (const LabelSlot& s : slot) {
        // Only slot 3 can hold a negative y, since the others demand y above 0. Rows slightly
        // above the window still get a label, pushed down to LABEL_MIN_Y.
        if (s.y == LABEL_EMPTY_Y || s.y < LABEL_TOP_LIMIT) continue;
        char text[FORMAT_DECIMAL_MAX_BYTES + 1];
        const int n = ElevationText(s.z, text);
        int x = std::max(s.x + LABEL_GAP, LABEL_GAP);
        style.alignX = 0.0f;
        // A label that would pass the right edge is anchored there and extends leftward instead.
        // The alignment is set anew for each label because of this change.
        if (x + n * style.pitch > vp->screenWidth) {
            x = vp->screenWidth - LABEL_GAP;
            style.alignX = -1.0f;
        }
        DrawStrokeTextAscii(&style, g.major, text, static_cast<float>(x),
                            static_cast<float>(std::max(s.y, LABEL_MIN_Y)));
    }
}

}  // namespace

void DrawCoordinateGrid(int elevationLabels)
{
    const double d = g_GridInterval;
    // Written as a negated comparison so that NaN is refused as well; the interval is a divisor in
    // all three views.
    if (!(d > 0.0) || !std::isfinite(d)) return;
    stViewProj* vp = &g_ViewProj;
    // Must come before the choice of view, which reads is3D and sideView from the projection
    // filled here.
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    const Grid g{vp, d, MAJOR_EVERY * d, g_DisplayPixelColors[PAL_GRID], g_DisplayPixelColors[PAL_GRID + 1]};
    if (!vp->is3D)
        DrawPlanGrid(g);
    else if (vp->sideView)
        DrawSideGrid(g, elevationLabels != 0);
    else
        DrawPerspectiveGrid(g, elevationLabels != 0);
}
