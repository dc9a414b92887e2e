// Three small layers drawn after the surface: the cross sections as 3D lines
// with their centre line and names, the orientation symbol in the lower-left
// corner of the 3D view, and the mark of the rotation centre.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "LayerDraw.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "StrokeFont.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <cmath>
#include <cstring>
#include <optional>

using namespace projection_detail;

namespace {

constexpr double CHAINAGE_MATCH = 0.001;
constexpr double EMPTY_SECTION_HEIGHT = 0.001;
constexpr int32_t KIND_CENTRE_LINE_BREAK = -2;   // a section that interrupts the centre line
constexpr int PAL_SECTION_LABEL = 58;
constexpr int SECTION_LABEL_MIN = 6;

// ---- Sections --------------------------------------------------------------------------------

// Kind of the route station a section belongs to: its own number when the
// chainages agree, else the first station at that chainage.
std::optional<int32_t> SectionKind(int32_t j, double chainage)
{
    // The section's own number goes first, so that of several stations sharing a chainage it takes
    // its own kind. The search below serves sections numbered differently from the stations, and
    // no match gives no kind.
    if (j <= g_RsnStationCount && std::fabs(chainage - g_RsnStations[j].chainage) < CHAINAGE_MATCH)
        return g_RsnStations[j].kind;
    for (int32_t i = 1; i <= g_RsnStationCount; ++i)
        if (std::fabs(chainage - g_RsnStations[i].chainage) < CHAINAGE_MATCH) return g_RsnStations[i].kind;
    return std::nullopt;
}

int SectionColorEntry(std::optional<int32_t> kind)
{
    // A section without a matching station is still drawn, in the alignment colour.
    if (!kind) return PAL_ALIGNMENT;
    return *kind == KIND_CENTRE_LINE_BREAK ? PAL_SECTION : StationColorEntry(*kind);
}

// One side of a section from the centre (or, with the start flag, from its
// first point) through its points.
void DrawSectionSide(const stOdnStation& s, bool left, uint32_t color)
{
    const int32_t n = OdnRowsHeld(&s, left ? s.leftCount : s.rightCount);
    double X = s.centreX, Y = s.centreY, Z = s.groundHeight;
    for (int32_t r = 1; r <= n; ++r) {
        const stOdnPoint& p = *OdnRow(&s, r);
        const double pX = left ? p.leftX : p.rightX, pY = left ? p.leftY : p.rightY;
        const double pZ = left ? p.leftHeight : p.rightHeight;
        // The centre flag drops only the first segment. Three points give three segments with the
        // flag 0, and two with it set, the line then starting at the first point.
        if (r > 1 || !s.centreFlag) DrawSegment3D(color, X, Y, Z, pX, pY, pZ);
        X = pX, Y = pY, Z = pZ;
    }
}

void LabelSection(const stOdnStation& s, uint32_t color)
{
    char name[ODN_NAME_BYTES + 1];
    // The name field may fill all its bytes without a terminator, so its length is bounded before
    // printing, and the buffer has one byte more.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(strnlen(s.name, ODN_NAME_BYTES)), s.name);
    DrawSectionLabel3D(s.centreX, s.centreY, s.groundHeight, name, color);
    for (bool left : {true, false}) {
        const int32_t n = OdnRowsHeld(&s, left ? s.leftCount : s.rightCount);
        for (int32_t r = 1; r <= n; ++r) {
            const stOdnPoint& p = *OdnRow(&s, r);
            if ((left ? p.leftNamed : p.rightNamed) != 1) continue;
            const char* field = left ? p.leftName : p.rightName;
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(strnlen(field, ODN_NAME_BYTES)), field);
            if (left) DrawSectionLabel3D(p.leftX, p.leftY, p.leftHeight, name, color);
            else DrawSectionLabel3D(p.rightX, p.rightY, p.rightHeight, name, color);
        }
    }
}

// ---- Gizmo -----------------------------------------------------------------------------------

struct GizmoSegment {
    // Two end points: a and b lie in the plane of the arrow, with b along it, and c stands up from
    // that plane.
    double a1, b1, c1, a2, b2, c2;
};
// A north arrow with a barb, a cross bar and a post standing up from it.
constexpr GizmoSegment GIZMO[] = {
    {0, 100, 0, 0, -100, 0},  {0, 100, 0, -20, 70, 0}, {-20, 70, 0, 20, 50, 0},
    {50, -40, 0, -50, -40, 0}, {0, -40, 0, 0, -40, 50},
};
constexpr int GIZMO_MARGIN = 50;
constexpr double GIZMO_EYE = 300.0, GIZMO_FOCAL = 100.0;
constexpr uint32_t GIZMO_UP_COLOR = 0xFF8080;
constexpr int PAL_GIZMO = 251;
constexpr double ROLL_SHOWN = 0.01;

// ---- Marks -----------------------------------------------------------------------------------

constexpr int MARK_SIDE = 13;
const char* const FIXED_CENTRE_MARK[MARK_SIDE] = {
    ".....RXR.....", ".....RXR.....", ".....RXR.....", ".....RXR.....", ".....RXR.....",
    "RRRRRR.RRRRRR", "XXXXX...XXXXX", "RRRRRR.RRRRRR", ".....RXR.....", ".....RXR.....",
    ".....RXR.....", ".....RXR.....", ".....RXR.....",
};
const char* const VIEW_CENTRE_MARK[MARK_SIDE] = {
    ".....KGK.....", "....KGGGK....", ".....KKK.....", ".....KKK.....", ".K...KGK...K.",
    "KGKKKGGGKKKGK", "GGKKGGGGGKKGG", "KGKKKGGGKKKGK", ".K...KGK...K.", ".....KKK.....",
    ".....KKK.....", "....KGGGK....", ".....KGK.....",
};

// Two pattern characters with their colours. A cell with another character, such as '.', leaves
// the pixel unchanged.
struct MarkColors {
    char a;
    uint32_t aColor;
    char b;
    uint32_t bColor;
};

// Row r of the pattern runs across x = r - 6, column c down y = c - 6 (the
// patterns are symmetric); pixels outside the target stay as they are.
void PaintMark(int x, int y, const char* const* rows, const MarkColors& colors)
{
    const stRenderTarget& t = g_RenderTarget;
    if (!t.pixels) return;
    for (int r = 0; r < MARK_SIDE; ++r) {
        const int px = x + r - MARK_SIDE / 2;
        // The bounds are the last valid column and row, so a pixel equal to them is still painted.
        // Clipping each pixel lets a mark be cut by the edge of the target.
        if (px < 0 || px > t.boundsRight) continue;
        for (int c = 0; c < MARK_SIDE; ++c) {
            const int py = y + c - MARK_SIDE / 2;
            if (py < 0 || py > t.boundsBottom) continue;
            const char cell = rows[r][c];
            if (cell == colors.a) t.pixels[static_cast<size_t>(py) * t.stride + px] = colors.aColor;
            else if (cell == colors.b) t.pixels[static_cast<size_t>(py) * t.stride + px] = colors.bColor;
        }
    }
}

// Screen pixel (y down) of a world point; false unless it projects.
bool ProjectToScreen(const stViewProj* vp, double X, double Y, double Z, int* x, int* y)
{
    const double world[3] = {X, Y, Z};
    if (ProjectPointXY(vp, world, x, y) != 0) return false;
    // In this mode the projection gives offsets from the screen centre with y up. With the centre
    // at (400, 300), an offset of (10, 20) becomes pixel (410, 280).
    if (vp->setupMode == VIEW_MODE_CENTRED) {
        *x = vp->screenCenterX + *x;
        *y = vp->screenCenterY - *y;
    }
    return true;
}

}  // namespace

void DrawSegment3D(uint32_t color, double X1, double Y1, double Z1, double X2, double Y2, double Z2)
{
    const stViewProj* vp = &g_ViewProj;
    POINT a{}, b{};
    // Leaves before the end points are used when the segment lies wholly outside. Otherwise a and
    // b hold the clipped ends, which need the same conversion to pixels as in ProjectToScreen.
    if (ClipProjectSegment3D(vp, X1, Y1, Z1, X2, Y2, Z2, &a, &b) == SEGMENT_OUTSIDE_3D) return;
    if (vp->setupMode == VIEW_MODE_CENTRED) {
        a = {vp->screenCenterX + a.x, vp->screenCenterY - a.y};
        b = {vp->screenCenterX + b.x, vp->screenCenterY - b.y};
    }
    const stFrameLine line{a.x, a.y, b.x, b.y, color};
    DrawTargetLine(&g_RenderTarget, &line);
}

void DrawSectionLabel3D(double X, double Y, double Z, const char* text, uint32_t color)
{
    const stViewProj* vp = &g_ViewProj;
    int32_t x = 0, y = 0;
    int size = 0;
    if (Project3D(vp, X, Y, Z, &x, &y, &size) != 0) return;
    // The reverse of the conversion in DrawSegment3D: the label takes offsets from the screen
    // centre with y up, so results already in pixels are turned back into offsets.
    if (vp->setupMode == VIEW_MODE_SCREEN) {
        x -= vp->screenCenterX;
        y = vp->screenCenterY - y;
    }
    // Distant labels stop shrinking at size 6.
    const int h = std::max(size, SECTION_LABEL_MIN);
    const int n = static_cast<int>(std::strlen(text));
    // The start moves left by 4 per byte of text whatever the size, so 5 bytes start 20 to the
    // left. The 3 * h / 4 is integer division: h = 6 gives 4.
    DrawStrokeLabel(text, x - 4 * n, y + 3, h, 3 * h / 4, color, vp->screenCenterX, vp->screenCenterY);
}

void DrawSections3D()
{
    if (!g_ViewProj.is3D || !g_RsnStations || g_RsnStationCount <= 0) return;
    // One station of kind RSN_KIND_SECTION turns the centre line off for the whole route; the
    // sections themselves are still drawn.
    bool centreLine = true;
    for (int32_t i = 1; i <= g_RsnStationCount; ++i)
        if (g_RsnStations[i].kind == RSN_KIND_SECTION) centreLine = false;
    // The index is built over the locked block and the stations are read through it, so the lock
    // has to last until the loop ends.
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return;
    const COdnIndex index(lock.Block(), g_OdnCount);
    const uint32_t* pal = g_DisplayPixelColors;
    bool havePrev = false;
    double prevX = 0.0, prevY = 0.0, prevZ = 0.0;
    for (int32_t j = 1; j <= g_OdnCount; ++j) {
        const stOdnStation* s = index.Station(j);
        if (!s) continue;
        // A section with no points and a height near zero counts as empty. It also leaves the
        // previous centre unchanged, so the centre line runs straight past it to the next section.
        if (s->leftCount <= 0 && s->rightCount <= 0 && std::fabs(s->groundHeight) < EMPTY_SECTION_HEIGHT) continue;
        const std::optional<int32_t> kind = SectionKind(j, s->chainage);
        const uint32_t color = pal[SectionColorEntry(kind)];
        DrawSectionSide(*s, true, color);
        DrawSectionSide(*s, false, color);
        // Six zeros mean the section has no position in plan. A centre at exactly (0, 0) still
        // counts when one of the direction components is set.
        const bool placed = s->centreX != 0.0 || s->centreY != 0.0 || s->leftUnitX != 0.0 || s->leftUnitY != 0.0 ||
                            s->rightUnitX != 0.0 || s->rightUnitY != 0.0;
        if (centreLine && placed) {
            // A breaking section gets no line to it but becomes the next starting point. If the
            // second of three sections breaks, 1 to 2 is missing and 2 to 3 is drawn. A section
            // without a kind counts as 0 and does not break the line.
            if (havePrev && kind.value_or(0) != KIND_CENTRE_LINE_BREAK)
                DrawSegment3D(pal[PAL_SECTION], prevX, prevY, prevZ, s->centreX, s->centreY, s->groundHeight);
            havePrev = true;
            prevX = s->centreX, prevY = s->centreY, prevZ = s->groundHeight;
        }
        if (g_ShowIpNames) LabelSection(*s, pal[PAL_SECTION_LABEL]);
    }
}

void DrawOrientationGizmo()
{
    const stViewProj& vp = g_ViewProj;
    double R[9];
    std::memcpy(R, vp.rotMatrix, sizeof R);
    if (g_SideView) {
        // R times the turn of -90 degrees about the first axis: the symbol
        // faces the viewer of the level side view.
        for (int row = 0; row < 3; ++row) {
            // Both old values are read first, since the second assignment needs the one that the
            // first overwrites.
            const double m1 = R[row * 3 + 1], m2 = R[row * 3 + 2];
            R[row * 3 + 1] = -m2;
            R[row * 3 + 2] = m1;
        }
    }
    // Without roll, the c part is dropped and both ends of the post fall on the same pixel,
    // leaving only the flat symbol.
    const double k = std::fabs(vp.roll) > ROLL_SHOWN ? 1.0 : 0.0;
    const int ox = GIZMO_MARGIN, oy = g_RenderTarget.boundsBottom - GIZMO_MARGIN;
    auto toScreen = [&](double a, double b, double c, int32_t* x, int32_t* y) {
        const double xp = R[0] * a + R[1] * k * c + R[2] * b;
        const double yp = R[3] * a + R[4] * k * c + R[5] * b;
        // Depth leaves out c, so both ends of the post are scaled alike.
        const double depth = R[6] * a + R[8] * b;
        // At depth 0 the factor is 100 / 300, so the 200 long shaft covers about 67 pixels and
        // fits the margin of 50 on each side. With a pure rotation the depth stays within 100
        // either way, which keeps the divisor at 200 or more.
        const double f = GIZMO_FOCAL / (depth + GIZMO_EYE);
        *x = ox + static_cast<int32_t>(std::lround(xp * f));
        *y = oy - static_cast<int32_t>(std::lround(yp * f));
    };
    const uint32_t flat = g_DisplayPixelColors[PAL_GIZMO];
    for (const GizmoSegment& s : GIZMO) {
        stFrameLine line{};
        toScreen(s.a1, s.b1, s.c1, &line.x1, &line.y1);
        toScreen(s.a2, s.b2, s.c2, &line.x2, &line.y2);
        // Only the post ends above the plane, so it alone gets the separate colour.
        line.color = s.c2 >= 1.0 ? GIZMO_UP_COLOR : flat;
        DrawTargetLine(&g_RenderTarget, &line);
    }
}

void DrawViewMarks()
{
    const stViewProj* vp = &g_ViewProj;
    int x = 0, y = 0;
    // While the rotation centre is fixed, its saved point is marked, in plan view too, and the
    // view centre mark is left out even when the point does not project.
    if (g_RotCenterMode) {
        if (ProjectToScreen(vp, g_RotCenterSaved[0], g_RotCenterSaved[1], g_RotCenterSaved[2], &x, &y))
            PaintMark(x, y, FIXED_CENTRE_MARK, {'R', 0xFF4040, 'X', 0xFFFFFF});
        return;
    }
    // The view centre has no height of its own here, so the projection's target height is used.
    if (vp->is3D && g_ShowRotCenterMark && ProjectToScreen(vp, g_ViewCenterX, g_ViewCenterY, vp->targetZ, &x, &y))
        PaintMark(x, y, VIEW_CENTRE_MARK, {'G', 0x00FA9A, 'K', 0x000000});
}
