// Drawing of the as-built heat maps: TIN lines, measured points, density grid
// and triangles into the frame buffer; legend, orientation figure, area frame,
// marks, cell values and the result panel with GDI.

#include "mesh/HeatMaps.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "render/ColorTable.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Draws the overlays of four heat map panels, each reached through a global pointer that may be
// null, in which case its drawing calls do nothing. Calls without a CDC write lines and points to
// the frame buffer through the screen projection; calls with a CDC paint through GDI, and where
// they place world points they use the centred projection. Both projections live in the one
// g_ViewProj, so each drawing pass sets up the mode it needs before it projects a point. A panel's
// stage and switches decide what is shown, and the shared helpers then do the drawing.
// HmapLegendClass turns a position in the legend back into a class, so it must stay in step with
// the boxes built by LegendBoxes.
CHmapListPanel* g_HmapListPanel = nullptr;
CHmapHosouPanel* g_HmapHosouPanel = nullptr;
CHmapSyunPanel* g_HmapSyunPanel = nullptr;
CHmapPmitudoPanel* g_HmapPmitudoPanel = nullptr;

// Gives the panel's own list, not a copy, and null for a kind it does not know, so the result
// needs a test before use.
HmapPointList* CHmapInputPanel::KindList(int32_t kind)
{
    return kind == 1 ? &m_Line1 : kind == 2 ? &m_Line2 : nullptr;
}

// Adds kinds 3, 6 and 7; the rest falls through to the base, which answers 1 and 2 and gives null
// otherwise.
HmapPointList* CHmapListPanel::KindList(int32_t kind)
{
    switch (kind) {
    case 3: return &m_Line3;
    case 6: return &m_Line6;
    case 7: return &m_Line7;
    default: return CHmapInputPanel::KindList(kind);
    }
}

namespace {

// Positive infinity in Z marks a point without data. HasData compares for exactly this value.
constexpr double NO_DATA = std::numeric_limits<double>::infinity();
constexpr int FIGURE_ORIGIN = 60;
constexpr int LABEL_DISTANCE = 60;        // cell centres nearer than this: no value texts
constexpr int PANEL_TEXT_X = 10;
constexpr int PANEL_TEXT_Y = 20;          // first line; the others follow every 20 pixels
constexpr COLORREF BLACK = 0;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF VALUE_TEXT_COLOR = 0x0000FF;
constexpr int PALETTE_LEGEND_TEXT_BACK = 14;

// The orientation figure in a 200 x 200 frame: a staff, its flag and a cross bar.
struct stFigureSegment {
    int32_t x1, y1, x2, y2;
};
constexpr stFigureSegment FIGURE[] = {{0, 100, 0, -100}, {0, 100, 20, 70}, {20, 70, -20, 50}, {50, -40, -50, -40}};

bool HasData(double z) { return z != NO_DATA; }

void SetupFrameProjection() { SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN); }

// Frame-buffer position of a world point; its outcode.
int FramePoint(double X, double Y, double Z, POINT* out)
{
    const double w[3] = {X, Y, Z};
    int x = 0, y = 0;
    const int code = ProjectPointXY(&g_ViewProj, w, &x, &y);
    *out = {x, y};
    return code;
}

// Rule of every TIN of the panels: lines whose two ends have data and are
// visible, in `pixel`. Point numbers are read through their absolute values;
// one outside the panel's point records draws nothing.
void DrawTinLines(const stHmapTin& tin, uint32_t pixel)
{
    if (tin.pointCount < 1 || tin.lineCount < 1 || !tin.points || !tin.lines) return;
    const auto* points = static_cast<const stRndPoint*>(GlobalLock(tin.points));
    const auto* lines = static_cast<const stTriLine*>(GlobalLock(tin.lines));
    if (points && lines) {
        // Counts beyond the blocks are cut to what the blocks hold.
        const int64_t pointRecords = static_cast<int64_t>(GlobalSize(tin.points) / sizeof(stRndPoint)) - 1;
        const int64_t lineRecords = static_cast<int64_t>(GlobalSize(tin.lines) / sizeof(stTriLine)) - 1;
        const int64_t pointCount = std::min<int64_t>(tin.pointCount, pointRecords);
        const int64_t lineCount = std::min<int64_t>(tin.lineCount, lineRecords);
        SetupFrameProjection();
        for (int64_t i = 1; i <= lineCount; ++i) {
            // Widened before the absolute value is taken, because the lowest 32-bit number has no
            // positive counterpart in 32 bits.
            const int64_t s = std::llabs(static_cast<int64_t>(lines[i].start));
            const int64_t e = std::llabs(static_cast<int64_t>(lines[i].end));
            if (s < 1 || e < 1 || s > pointCount || e > pointCount) continue;
            const stRndPoint& a = points[s];
            const stRndPoint& b = points[e];
            if (!HasData(a.Z) || !HasData(b.Z)) continue;
            POINT p1, p2;
            // A line with one end out of view is left out whole, not clipped at the border. The
            // second point is projected only when the first is visible.
            if (FramePoint(a.X, a.Y, a.Z, &p1) == 0 && FramePoint(b.X, b.Y, b.Z, &p2) == 0)
                DrawFrameLine(p1.x, p1.y, p2.x, p2.y, pixel);
        }
    }
    // Each block is tested by itself, since one lock may have succeeded where the other failed.
    if (points) GlobalUnlock(tin.points);
    if (lines) GlobalUnlock(tin.lines);
}

// TIN lines in the set-up stage, and in result stage 1 with the switch on.
bool TinShownInStage(const CHmapPanel& panel)
{
    return panel.m_Stage == 0 || (panel.m_Stage == 1 && panel.m_TinInResult == 1);
}

// A result overlay needs three things at once: a result, a stage other than 0 and its own switch
// turned on.
bool ResultShown(const CHmapPanel& panel, int32_t sw) { return panel.m_Result && panel.m_Stage && sw; }

// Expects the boxes from top to bottom as LegendBoxes builds them. The first has no label, and the
// title is written in its place.
void DrawLegend(CDC* dc, const char* title, const std::vector<stHmapLegendBox>& boxes)
{
    const int x0 = g_ViewWidth - HMAP_LEGEND_RIGHT_GAP;
    const stPaletteEntry& e = g_Palette[PALETTE_LEGEND_TEXT_BACK];
    const COLORREF textBack = RGB(e.red, e.green, e.blue);
    CPen pen(PS_SOLID, 1, BLACK);
    CPen* oldPen = dc->SelectObject(&pen);
    for (size_t k = 0; k < boxes.size(); ++k) {
        const stHmapLegendBox& b = boxes[k];
        dc->FillSolidRect(x0, b.top, HMAP_LEGEND_BOX_W, HMAP_LEGEND_BOX_H, b.color);
        dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
        dc->SetBkColor(textBack);
        // Text is aligned by its bottom right corner, 10 pixels below the top edge of the box, so
        // a label stands beside the border whose bound it names. Labels end in a space that keeps
        // them off the box; the title has none and is moved one pixel left instead.
        if (k == 0)
            dc->TextOut(x0 - 1, HMAP_LEGEND_TOP + 10, title);
        else
            dc->TextOut(x0, b.top + 10, b.label.c_str());
    }
    // The old pen goes back before the local one is destroyed, because GDI does not delete a pen
    // that is still selected. The other drawing functions here follow the same order.
    dc->SelectObject(oldPen);
}

void DrawFigure(CDC* dc)
{
    CPen pen(PS_SOLID, 1, BLACK);
    CPen* old = dc->SelectObject(&pen);
    for (const stFigureSegment& s : FIGURE) {
        // Halves the figure and turns its y axis over, as device y grows downwards: the staff from
        // (0, 100) to (0, -100) runs from pixel (60, 10) to (60, 110).
        dc->MoveTo(FIGURE_ORIGIN + s.x1 / 2, FIGURE_ORIGIN - s.y1 / 2);
        dc->LineTo(FIGURE_ORIGIN + s.x2 / 2, FIGURE_ORIGIN - s.y2 / 2);
    }
    dc->SelectObject(old);
}

// Draws nothing unless both ends are visible; there is no clipping of a partly visible segment.
void SegmentIfVisible(CDC* dc, const stHmapPoint& a, const stHmapPoint& b)
{
    POINT p1, p2;
    if (HmapWindowPoint(a.X, a.Y, a.Z, &p1) != 0 || HmapWindowPoint(b.X, b.Y, b.Z, &p2) != 0) return;
    dc->MoveTo(p1.x, p1.y);
    dc->LineTo(p2.x, p2.y);
}

void DrawAreaFrame(CDC* dc, const CHmapInputPanel& panel)
{
    if (panel.m_Stage != 0 || !g_RndValid) return;
    HmapSetupWindowProjection();
    // The first three values are one corner of the box and the last three the opposite one. The
    // frame lies flat at the middle height.
    const double* e = panel.m_Extents;
    const double z = (e[2] + e[5]) / 2;
    const stHmapPoint corners[4] = {{e[0], e[1], z}, {e[3], e[1], z}, {e[3], e[4], z}, {e[0], e[4], z}};
    CPen pen(PS_SOLID, 2, HMAP_AREA_FRAME_COLOR);
    CPen* old = dc->SelectObject(&pen);
    for (int k = 0; k < 4; ++k) SegmentIfVisible(dc, corners[k], corners[(k + 1) % 4]);
    dc->SelectObject(old);
}

void DrawPolyline(CDC* dc, const HmapPointList& line, COLORREF color)
{
    CPen pen(PS_SOLID, 2, color);
    CPen* old = dc->SelectObject(&pen);
    // Starting at 1 and looking back lets a list of no points or one point draw nothing, without
    // an unsigned size - 1 wrapping round.
    for (size_t k = 1; k < line.size(); ++k) SegmentIfVisible(dc, line[k], line[k - 1]);
    dc->SelectObject(old);
}

// The two edge lines in black, joined into one closed outline without
// crossing: the end of line 2 nearer the end of line 1 is joined to it.
void DrawOutline(CDC* dc, const CHmapInputPanel& panel)
{
    DrawPolyline(dc, panel.m_Line1, BLACK);
    DrawPolyline(dc, panel.m_Line2, BLACK);
    if (panel.m_Line1.empty() || panel.m_Line2.empty()) return;
    const stHmapPoint& a0 = panel.m_Line1.front();
    const stHmapPoint& an = panel.m_Line1.back();
    const stHmapPoint& b0 = panel.m_Line2.front();
    const stHmapPoint& bn = panel.m_Line2.back();
    const double d1 = std::hypot(b0.X - an.X, b0.Y - an.Y);
    const double d2 = std::hypot(bn.X - an.X, bn.Y - an.Y);
    CPen pen(PS_SOLID, 2, BLACK);
    CPen* old = dc->SelectObject(&pen);
    if (d2 > d1) {
        SegmentIfVisible(dc, an, b0);
        SegmentIfVisible(dc, a0, bn);
    } else {
        SegmentIfVisible(dc, a0, b0);
        SegmentIfVisible(dc, an, bn);
    }
    dc->SelectObject(old);
}

void DrawEdgeMarks(CDC* dc, const CHmapInputPanel& panel)
{
    // Set up here before any branch; DrawHmapMarks relies on it for the further lines it draws
    // after this call.
    HmapSetupWindowProjection();
    if (panel.m_Stage == 0) {
        DrawPolyline(dc, panel.m_Line1, HMAP_EDGE_LINE_COLOR);
        DrawPolyline(dc, panel.m_Line2, HMAP_EDGE_LINE_COLOR);
    } else if (panel.m_Outline) {
        DrawOutline(dc, panel);
    }
}

// The format must hold exactly one conversion for a double, and FormatInt's one for an int. Text
// beyond 63 bytes is cut off.
std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string FormatInt(const char* format, int v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Cell corners (X + h, Y + h), (X - h, Y + h), (X - h, Y - h), (X + h, Y - h).
void CellCorners(const stHmapCell& c, double h, double z, stHmapPoint* out)
{
    out[0] = {c.X + h, c.Y + h, z};
    out[1] = {c.X - h, c.Y + h, z};
    out[2] = {c.X - h, c.Y - h, z};
    out[3] = {c.X + h, c.Y - h, z};
}

// The colour array holds the 20 classes first and, at indexes of their own, the colours for above,
// below and a side that is not evaluated.
COLORREF AboveColor(const COLORREF* colors, bool upperEvaluated)
{
    return colors[upperEvaluated ? HMAP_CLASS_ABOVE : HMAP_CLASS_OFF_SIDE];
}

COLORREF BelowColor(const COLORREF* colors, bool lowerEvaluated)
{
    return colors[lowerEvaluated ? HMAP_CLASS_BELOW : HMAP_CLASS_OFF_SIDE];
}

// Decimals of the legend labels: none for a whole class step, else as many as
// the step needs (at most LEGEND_MAX_DECIMALS), so that neighbouring class
// bounds never read alike.
constexpr int LEGEND_MAX_DECIMALS = 3;
// Multiplies the step by ten until it is whole: 10 gives 0 decimals, 0.5 gives 1, and 0.25 goes
// through 2.5 to 25 and gives 2. The small tolerance absorbs binary rounding, and a step such as
// 1/3 ends at the limit of 3.
int LegendDecimals(double step)
{
    double scaled = std::fabs(step);
    for (int d = 0; d < LEGEND_MAX_DECIMALS; ++d, scaled *= 10)
        if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled)) return d;
    return LEGEND_MAX_DECIMALS;
}

// Labels top, top - step, ... on boxes 2-21 and top - 20 step on box 22 ("%+.0f "
// for a whole step, with the step's decimals otherwise; a bound that reads as
// zero has no minus).
std::vector<stHmapLegendBox> LegendBoxes(const COLORREF* colors, double top, double step, COLORREF above,
                                         COLORREF below)
{
    // The decimals follow from the step alone and are shared by all labels of the legend.
    const int d = LegendDecimals(step);
    const auto label = [&](int k) { return StringPrintf("%+.*f ", d, NoNegativeZero(top - k * step, d)); };
    std::vector<stHmapLegendBox> boxes;
    boxes.push_back({HMAP_LEGEND_TOP, above, ""});
    // Class 19 is the uppermost, so colours run backwards. With top 100 and step 10, k = 0 is
    // class 19 labelled +100 and k = 19 is class 0 labelled -90. Each label is the upper bound of
    // its box, so class 19 covers 90 to 100.
    for (int k = 0; k < 20; ++k)
        boxes.push_back({HMAP_LEGEND_TOP + HMAP_LEGEND_BOX_H * (k + 1), colors[19 - k], label(k)});
    // Its label is the lower bound of class 0: 100 - 20 * 10 = -100 in the percent legends.
    boxes.push_back({HMAP_LEGEND_TOP + HMAP_LEGEND_BOX_H * 21, below, label(20)});
    return boxes;
}

} // namespace

// ---- Shared rules ----------------------------------------------------------------------------

std::vector<stHmapLegendBox> HmapListLegend(const CHmapListPanel& p)
{
    return LegendBoxes(p.m_ClassColors, 100, 10, AboveColor(p.m_ClassColors, p.m_SideA >= 0 && p.m_SideB >= 0),
                       BelowColor(p.m_ClassColors, p.m_SideA <= 0 && p.m_SideB <= 0));
}

// One side setting decides here: 0 evaluates both sides, a positive value only the upper and a
// negative value only the lower.
std::vector<stHmapLegendBox> HosouLegend(const CHmapHosouPanel& p)
{
    return LegendBoxes(p.m_ClassColors, 100, 10, AboveColor(p.m_ClassColors, p.m_Side >= 0),
                       BelowColor(p.m_ClassColors, p.m_Side <= 0));
}

// The step is a tenth of the range, so the 20 classes reach from +range to -range: a range of 20
// gives a step of 2 and labels from +20 down to -20. Both outer boxes keep their own colours.
std::vector<stHmapLegendBox> SyunLegend(const CHmapSyunPanel& p)
{
    return LegendBoxes(p.m_ClassColors, p.m_Range, p.m_Range / 20 * 2, p.m_ClassColors[HMAP_CLASS_ABOVE],
                       p.m_ClassColors[HMAP_CLASS_BELOW]);
}

// Returns the class index under a window position, or -1 outside the boxes. The width must be that
// of the view the legend was drawn in, because the boxes are placed from its right edge.
int HmapLegendClass(int width, int x, int y)
{
    if (x < width - HMAP_LEGEND_RIGHT_GAP || x > width - 10) return -1;
    // With boxes 25 pixels high, y = 69 gives 19 - 24 / 25 = 19, y = 70 gives 18 and y = 544 gives
    // 0. The top border at 45 itself still counts as above.
    const int classTop = HMAP_LEGEND_TOP + HMAP_LEGEND_BOX_H;   // 45: top of class 19
    const int belowTop = classTop + 20 * HMAP_LEGEND_BOX_H;     // 545
    if (y >= HMAP_LEGEND_TOP && y <= classTop) return HMAP_CLASS_ABOVE;
    // A border between two classes belongs to the lower box; 545 still to class 0.
    if (y > classTop && y < belowTop) return 19 - (y - classTop) / HMAP_LEGEND_BOX_H;
    // Needs its own case: the formula above would give 19 - 20 = -1 here, which means no class.
    if (y == belowTop) return 0;
    if (y > belowTop && y <= belowTop + HMAP_LEGEND_BOX_H) return HMAP_CLASS_BELOW;
    return -1;
}

void HmapSetupWindowProjection() { SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED); }

int HmapWindowPoint(double X, double Y, double Z, POINT* out)
{
    // Repairs the mode if a frame buffer pass left its own behind, but looks at nothing except the
    // mode. A projection that is already centred is used as it stands, so drawing passes call the
    // setup themselves first.
    if (g_ViewProj.setupMode != VIEW_MODE_CENTRED) HmapSetupWindowProjection();
    // The projection gives offsets from the view centre with v upwards, while window y grows
    // downwards. With the centre at (400, 300), an offset of (10, 20) becomes (410, 280).
    const double w[3] = {X, Y, Z};
    int u = 0, v = 0;
    const int code = ProjectPointXY(&g_ViewProj, w, &u, &v);
    *out = {g_ViewProj.screenCenterX + u, g_ViewProj.screenCenterY - v};
    return code;
}

// ---- List heat map ---------------------------------------------------------------------------

void DrawHmapLegend(CDC* dc)
{
    const CHmapListPanel* p = g_HmapListPanel;
    if (!p || !ResultShown(*p, p->m_Legend)) return;
    DrawLegend(dc, "(%)", HmapListLegend(*p));
}

void DrawHmapFigure(CDC* dc)
{
    const CHmapListPanel* p = g_HmapListPanel;
    if (p && ResultShown(*p, p->m_Figure)) DrawFigure(dc);
}

void DrawHmapAreaFrame(CDC* dc)
{
    if (g_HmapListPanel) DrawAreaFrame(dc, *g_HmapListPanel);
}

void DrawHmapMarks(CDC* dc)
{
    const CHmapListPanel* p = g_HmapListPanel;
    if (!p) return;
    // Must come before the stage test, as the edge lines or their outline may also appear in later
    // stages.
    DrawEdgeMarks(dc, *p);
    if (p->m_Stage != 0) return;
    DrawPolyline(dc, p->m_Line3, HMAP_RED_LINE_COLOR);
    DrawPolyline(dc, p->m_Line6, HMAP_ORANGE_LINE_COLOR);
    DrawPolyline(dc, p->m_Line7, HMAP_ORANGE_LINE_COLOR);
    CPen pen(PS_SOLID, 2, HMAP_SEGMENT_COLOR);
    CPen* old = dc->SelectObject(&pen);
    // A start still waiting for its end is left out: 3 starts and 2 ends draw 2 segments.
    const size_t n = std::min(p->m_SegStarts.size(), p->m_SegEnds.size());
    for (size_t k = 0; k < n; ++k) SegmentIfVisible(dc, p->m_SegStarts[k], p->m_SegEnds[k]);
    dc->SelectObject(old);
}

void DrawHmapTinLines()
{
    const CHmapListPanel* p = g_HmapListPanel;
    if (p && TinShownInStage(*p)) DrawTinLines(p->m_Tin, HMAP_TIN_PIXEL);
}

// ---- Paving --------------------------------------------------------------------------------

void DrawHosouLegend(CDC* dc)
{
    const CHmapHosouPanel* p = g_HmapHosouPanel;
    if (!p || !ResultShown(*p, p->m_Legend)) return;
    DrawLegend(dc, "(%)", HosouLegend(*p));
}

void DrawHosouFigure(CDC* dc)
{
    const CHmapHosouPanel* p = g_HmapHosouPanel;
    if (p && ResultShown(*p, p->m_Figure)) DrawFigure(dc);
}

void DrawHosouPoints()
{
    const CHmapHosouPanel* p = g_HmapHosouPanel;
    // All the tests stand before the lock, so an early return here leaves nothing locked.
    if (!p || p->m_MeasuredCount < 1 || g_RndCount < 1 || p->m_ShowPoints != 1 || !p->m_Measured) return;
    const auto* points = static_cast<const stRndPoint*>(GlobalLock(p->m_Measured));
    if (!points) return;
    // As with the TIN blocks, record 0 is not used and a count beyond the block is cut to what it
    // holds.
    const int64_t records = static_cast<int64_t>(GlobalSize(p->m_Measured) / sizeof(stRndPoint)) - 1;
    const int64_t count = std::min<int64_t>(p->m_MeasuredCount, records);
    SetupFrameProjection();
    const int maxX = g_RenderTarget.width - 1, maxY = g_RenderTarget.height - 1;
    for (int64_t i = 1; i <= count; ++i) {
        const stRndPoint& pt = points[i];
        if (!HasData(pt.Z)) continue;
        POINT at;
        if (FramePoint(pt.X, pt.Y, pt.Z, &at) != 0) continue;
        // Keeps the pixel within the render target in addition to the visibility test, so rounding
        // at the border cannot lead to a position outside the buffer.
        if (at.x >= 0 && at.x <= maxX && at.y >= 0 && at.y <= maxY)
            PutTargetPoint(&g_RenderTarget, at.x, at.y, HMAP_POINT_PIXEL, POINT_SIZE_1);
    }
    GlobalUnlock(p->m_Measured);
}

void DrawHosouDesignTinLines()
{
    const CHmapHosouPanel* p = g_HmapHosouPanel;
    // Unlike the measured TIN, the design TIN does not depend on the stage, only on its switch and
    // on a drawing with points.
    if (p && g_RndCount >= 1 && p->m_ShowDesignTin == 1) DrawTinLines(p->m_DesignTin, HMAP_DESIGN_TIN_PIXEL);
}

void DrawHosouTinLines()
{
    const CHmapHosouPanel* p = g_HmapHosouPanel;
    if (p && TinShownInStage(*p)) DrawTinLines(p->m_Tin, HMAP_TIN_PIXEL);
}

// ---- Completed work ------------------------------------------------------------------------

void DrawSyunLegend(CDC* dc)
{
    const CHmapSyunPanel* p = g_HmapSyunPanel;
    if (!p || !ResultShown(*p, p->m_Legend)) return;
    DrawLegend(dc, "(cm)", SyunLegend(*p));
}

void DrawSyunFigure(CDC* dc)
{
    const CHmapSyunPanel* p = g_HmapSyunPanel;
    if (p && ResultShown(*p, p->m_Figure)) DrawFigure(dc);
}

void DrawSyunAreaFrame(CDC* dc)
{
    if (g_HmapSyunPanel) DrawAreaFrame(dc, *g_HmapSyunPanel);
}

void DrawSyunMarks(CDC* dc)
{
    if (g_HmapSyunPanel) DrawEdgeMarks(dc, *g_HmapSyunPanel);
}

void DrawSyunTinLines()
{
    const CHmapSyunPanel* p = g_HmapSyunPanel;
    if (p && TinShownInStage(*p)) DrawTinLines(p->m_Tin, HMAP_TIN_PIXEL);
}

// ---- Point density -------------------------------------------------------------------------

COLORREF PmitudoCellFill(const CHmapPmitudoPanel& panel, int32_t value)
{
    if (panel.m_Precision) return value / 10000.0 > panel.m_Criterion ? HMAP_FILL_SHORT : HMAP_FILL_OK;
    if (value < panel.m_Threshold) return HMAP_FILL_SHORT;
    return value == panel.m_Threshold ? HMAP_FILL_EXACT : HMAP_FILL_OK;
}

std::string PmitudoValueText(const CHmapPmitudoPanel& panel, int32_t value)
{
    // Every decimal the value has, so that no cell shows a figure equal to the
    // criterion while its fill says it fails it.
    return panel.m_Precision ? Format("%.4f", value / 10000.0) : FormatInt("%d", value);
}

// Both modes give six lines in the same order: title, grid width, criterion, number of cells,
// number of failing cells and achievement rate. DrawPmitudoPanel places them by their index.
std::vector<std::string> PmitudoPanelLines(const CHmapPmitudoPanel& p)
{
    const int cells = static_cast<int>(p.m_Cells.size());
    if (p.m_Precision)
        return {"精度判定（井桁計測）", Format("格子幅：%.3fm", p.m_GridWidth), Format("評価基準：%.3fm", p.m_Criterion),
                FormatInt("全格子数：%d", cells), FormatInt("精度不足格子数：%d", p.m_ShortCount),
                Format("達成率：%.1f%%", p.m_Achievement)};
    return {"点密度判定", Format("格子幅：%.3fm", p.m_GridWidth), FormatInt("判定個数：%d", p.m_Threshold),
            FormatInt("全格子数：%d", cells), FormatInt("点不足格子数：%d", p.m_ShortCount),
            Format("達成率：%.1f%%", p.m_Achievement)};
}

// Takes the first two cells as the measure of spacing for the whole grid; a single cell has no
// neighbour to crowd and passes. With two or more cells it also leaves g_ViewProj in centred mode,
// so a frame buffer pass must set up its projection after this call.
bool PmitudoLabelTest(const CHmapPmitudoPanel& panel)
{
    if (panel.m_Cells.empty()) return false;
    if (panel.m_Cells.size() == 1) return true;
    HmapSetupWindowProjection();
    POINT a, b;
    HmapWindowPoint(panel.m_Cells[0].X, panel.m_Cells[0].Y, 0, &a);
    HmapWindowPoint(panel.m_Cells[1].X, panel.m_Cells[1].Y, 0, &b);
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y)) >= LABEL_DISTANCE;
}

void DrawPmitudoTinLines()
{
    const CHmapPmitudoPanel* p = g_HmapPmitudoPanel;
    if (p && p->m_ShowTin == 1) DrawTinLines(p->m_Tin, HMAP_TIN_PIXEL);
}

void DrawPmitudoGrid()
{
    const CHmapPmitudoPanel* p = g_HmapPmitudoPanel;
    if (!p || p->m_Cells.empty()) return;
    SetupFrameProjection();
    const double h = p->m_GridWidth / 2;
    for (const stHmapCell& c : p->m_Cells) {
        stHmapPoint corner[4];
        CellCorners(c, h, 0, corner);
        POINT at[4];
        int code[4];
        // All four corners are projected first, since each one serves two edges. A cell at the
        // border of the view keeps those edges whose two ends are visible.
        for (int k = 0; k < 4; ++k) code[k] = FramePoint(corner[k].X, corner[k].Y, 0, &at[k]);
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            if (code[k] == 0 && code[n] == 0) DrawFrameLine(at[k].x, at[k].y, at[n].x, at[n].y, HMAP_GRID_PIXEL);
        }
    }
}

// Outlines the triangle to the right of each listed TIN line. The list holds line numbers counted
// from 1 in g_TriLines, so it is valid only for the TIN it was made from.
void DrawPmitudoTriangles()
{
    CHmapPmitudoPanel* p = g_HmapPmitudoPanel;
    if (!p || p->m_ListedCount < 1) return;
    if (g_TriLineCount != p->m_ListedLineCount) {
        // Clearing the count changes the panel itself: later calls stop at the first test until a
        // new list is made.
        p->m_ListedCount = 0;   // the list belongs to an older TIN
        return;
    }
    if (p->m_Listed.empty() || !g_TriLines || !g_RndPoints) return;
    SetupFrameProjection();
    // The stored count may differ from the size of the list, and the smaller one bounds the loop.
    const size_t n = std::min(p->m_Listed.size(), static_cast<size_t>(p->m_ListedCount));
    for (size_t k = 0; k < n; ++k) {
        const int32_t line = p->m_Listed[k];
        if (line < 1 || line > g_TriLineCount) continue;
        const stTriLine& l = g_TriLines[line];
        if (l.right == TRI_NO_SIDE) continue;   // no triangle on its right: nothing to outline
        const int64_t ids[3] = {std::llabs(static_cast<int64_t>(l.start)), std::llabs(static_cast<int64_t>(l.end)),
                                std::llabs(static_cast<int64_t>(l.right))};
        POINT at[3];
        bool ok[3];
        // A position is filled in only for a corner that exists, has data and is visible. The edge
        // loop tests both flags before it reads at[], so one bad corner drops two edges and leaves
        // the third.
        for (int i = 0; i < 3; ++i) {
            ok[i] = ids[i] >= 1 && ids[i] <= g_RndCount;
            if (!ok[i]) continue;
            const stRndPoint& pt = g_RndPoints[ids[i]];
            ok[i] = HasData(pt.Z) && FramePoint(pt.X, pt.Y, pt.Z, &at[i]) == 0;
        }
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            if (ok[i] && ok[j]) DrawFrameLine(at[i].x, at[i].y, at[j].x, at[j].y, HMAP_TRIANGLE_PIXEL);
        }
    }
}

void DrawPmitudoCellValues(CDC* dc)
{
    const CHmapPmitudoPanel* p = g_HmapPmitudoPanel;
    if (!p || p->m_Cells.empty() || !PmitudoLabelTest(*p)) return;
    // Still needed after PmitudoLabelTest, which returns for a single cell without setting up a
    // projection.
    HmapSetupWindowProjection();
    const COLORREF oldColor = dc->SetTextColor(VALUE_TEXT_COLOR);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_CENTER);
    for (const stHmapCell& c : p->m_Cells) {
        POINT at;
        if (HmapWindowPoint(c.X, c.Y, 0, &at) == 0) dc->TextOut(at.x, at.y, PmitudoValueText(*p, c.value).c_str());
    }
    dc->SetTextColor(oldColor);
}

void DrawPmitudoPanel(CDC* dc)
{
    const CHmapPmitudoPanel* p = g_HmapPmitudoPanel;
    if (!p || p->m_Cells.empty()) return;
    CPen penYellow(PS_SOLID, 1, HMAP_FILL_EXACT), penBlue(PS_SOLID, 1, HMAP_FILL_OK), penPink(PS_SOLID, 1, HMAP_FILL_SHORT),
        penBlack(PS_SOLID, 1, BLACK);
    CBrush brushYellow(HMAP_FILL_EXACT), brushBlue(HMAP_FILL_OK), brushPink(HMAP_FILL_SHORT);
    const COLORREF oldColor = dc->SetTextColor(BLACK);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_CENTER);
    dc->SetPolyFillMode(ALTERNATE);
    CPen* oldPen = dc->SelectObject(&penBlue);
    CBrush* oldBrush = dc->SelectObject(&brushBlue);
    // Cells carry no height of their own here, so all are laid at the middle of the panel's height
    // range.
    const double zc = (p->m_LowZ + p->m_HighZ) / 2;
    // Evaluated once before the loop, because it depends on the view and the first two cells, not
    // on the cell being drawn.
    const bool labels = PmitudoLabelTest(*p);
    HmapSetupWindowProjection();
    const double h = p->m_GridWidth / 2;
    for (const stHmapCell& c : p->m_Cells) {
        stHmapPoint corner[4];
        CellCorners(c, h, zc, corner);
        POINT at[4];
        bool all = true;
        // The call stands before "&& all", so every corner is projected even after one has failed.
        for (int k = 0; k < 4; ++k) all = HmapWindowPoint(corner[k].X, corner[k].Y, zc, &at[k]) == 0 && all;
        // A cell is filled only as a whole: one corner out of view leaves it out, though its value
        // may still be written if its centre is visible.
        if (all) {
            const COLORREF fill = PmitudoCellFill(*p, c.value);
            CBrush* brush = fill == HMAP_FILL_SHORT ? &brushPink : fill == HMAP_FILL_EXACT ? &brushYellow : &brushBlue;
            // Without the black outline the pen takes the colour of the fill, so no separate
            // border shows.
            CPen* pen = p->m_BlackOutline == 1 ? &penBlack
                        : fill == HMAP_FILL_SHORT ? &penPink
                        : fill == HMAP_FILL_EXACT ? &penYellow
                                                  : &penBlue;
            dc->SelectObject(pen);
            dc->SelectObject(brush);
            dc->Polygon(at, 4);
        }
        POINT centre;
        if (HmapWindowPoint(c.X, c.Y, zc, &centre) == 0 && p->m_ShowValues == 1 && labels)
            dc->TextOut(centre.x, centre.y, PmitudoValueText(*p, c.value).c_str());
    }
    // The summary is written after the cells and so lies on top of them. Its lines are aligned by
    // their bottom edge, at y = 20 for the first and y = 120 for the sixth.
    dc->SetTextColor(WHITE);
    dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    const std::vector<std::string> lines = PmitudoPanelLines(*p);
    for (size_t k = 0; k < lines.size(); ++k)
        dc->TextOut(PANEL_TEXT_X, PANEL_TEXT_Y * static_cast<int>(k + 1), lines[k].c_str());
    dc->SetTextColor(oldColor);
    // Pen and brush of the last cell may still be selected, so the old ones return before the
    // local objects are destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}
