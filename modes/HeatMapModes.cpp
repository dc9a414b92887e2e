// The heat-map modes: legend clicks, point and segment input, keys and the
// calls into the heat-map drawing.

#include "modes/HeatMapModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/PlaneGeometry.h"
#include "contour/ElevColorParams.h"
#include "modes/PointModes.h"
#include "render/ElevColorTable.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tin/TinHeight.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/ColorNameEdit.h"
#include "ui/PointInputSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr COLORREF LINE_PEN_COLOR = 0x00FFF500;
constexpr COLORREF POINT_PEN_COLOR = 0x000000FF;
constexpr int32_t RND_EDIT_HMAP = 9;        // g_RndEditMode that shows the input cursor
constexpr int POINT_CIRCLE_RADIUS = 3;
constexpr double SEGMENT_TOLERANCE = 0.001;
constexpr size_t INPUT_RESERVE = 2000;

bool Shown(const CHmapPanel& panel) { return panel.m_Result && panel.m_Stage && panel.m_Legend; }

// Whether the panel still exists after a modal loop (its window may close meanwhile).
bool IsLivePanel(const CHmapPanel* panel)
{
    // Only addresses are compared and panel is never dereferenced, so a pointer to a panel that
    // has since been destroyed can be passed in.
    return panel && (panel == g_HmapListPanel || panel == g_HmapHosouPanel || panel == g_HmapSyunPanel ||
                     panel == g_HmapPmitudoPanel);
}

// The handle is tested first because IsWindowEnabled needs an existing window.
bool Enabled(const CHmapPanel& panel) { return panel.m_hWnd && panel.IsWindowEnabled(); }

// 0x00RRGGBB of a COLORREF.
int32_t PixelOf(COLORREF c)
{
    // A COLORREF holds red in its low byte, so red and blue change places: 0x000000FF becomes
    // 0x00FF0000.
    return static_cast<int32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

// Window pixel of a random point; false behind the eye.
bool RandomPointPixel(int32_t i, POINT* pixel)
{
    // The projection gets a copy, so whatever it writes into the record stays out of g_RndPoints.
    stRndPoint copy = g_RndPoints[i];
    POINT at{0, 0};
    // Only depth rejects the point; one beside the window still gets a pixel. The projected
    // position is relative to the screen centre with Y upwards: centre (400, 300) and (10, 20)
    // give pixel (410, 280).
    if (ProjectPointRecord(&copy, &at) == OUT_DEPTH) return false;
    *pixel = {g_ViewProj.screenCenterX + at.x, g_ViewProj.screenCenterY - at.y};
    return true;
}

// The nearest point of the panel's own point set that lands in the view,
// squared distance below the pick radius (the first of equal ones).
bool PickOwnPoint(const CHmapPanel& panel, CPoint click, double* X, double* Y, POINT* pixel)
{
    const stHmapTin& t = panel.m_Tin;
    if (t.pointCount < 1 || !t.points) return false;
    const auto* points = static_cast<const stRndPoint*>(GlobalLock(t.points));
    if (!points) return false;
    // Record 0 is not used, hence the minus 1. The count is capped by what the memory block holds,
    // so a pointCount that is too large cannot read past its end.
    const int64_t records = static_cast<int64_t>(GlobalSize(t.points) / sizeof(stRndPoint)) - 1;
    const int64_t count = std::min<int64_t>(t.pointCount, records);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    // Points are numbered from 1, so 0 can stand for "nothing found".
    int64_t best = 0;
    long bestD = MODE_PICK_RADIUS2;
    for (int64_t i = 1; i <= count; ++i) {
        int x = 0, y = 0;
        if (ProjectPointXY(&g_ViewProj, &points[i].X, &x, &y) == OUT_DEPTH) continue;
        if (x < 0 || y < 0 || x >= g_ViewWidth || y >= g_ViewHeight) continue;
        const long d = (x - click.x) * static_cast<long>(x - click.x) + (y - click.y) * static_cast<long>(y - click.y);
        if (d < bestD) {
            bestD = d;
            best = i;
            *pixel = {x, y};
        }
    }
    if (best) {
        *X = points[best].X;
        *Y = points[best].Y;
    }
    // X and Y have been copied out by now; points must not be used after the unlock.
    GlobalUnlock(t.points);
    return best != 0;
}

// The snap of the panel's pick method at the click.
bool SnapClick(const CHmapInputPanel& panel, CPoint click, double* X, double* Y, POINT* pixel)
{
    switch (panel.m_PickMethod) {
    case HMAP_PICK_DXF_VERTEX:
        // Only the vertex pick needs vertices in the drawing; after this test it shares the SnapAt
        // call with the line and crossing picks.
        if (g_DxfVertexCount < 1) return false;
        [[fallthrough]];
    case HMAP_PICK_DXF_LINE:
    case HMAP_PICK_DXF_CROSSING: {
        const stSnap s = SnapAt(panel.m_PickMethod, click.x, click.y);
        if (!s.found) return false;
        *X = s.X;
        *Y = s.Y;
        *pixel = s.pixel;
        return true;
    }
    case HMAP_PICK_RANDOM_POINT: {
        const int32_t i = PickNearestPoint(click.x, click.y, MODE_PICK_RADIUS2);
        // A point was picked but may still have no pixel; the snap then fails as a whole, and X
        // and Y stay untouched.
        if (i < 1 || !RandomPointPixel(i, pixel)) return false;
        *X = g_RndPoints[i].X;
        *Y = g_RndPoints[i].Y;
        return true;
    }
    case HMAP_PICK_OWN_POINT: return PickOwnPoint(panel, click, X, Y, pixel);
    default: return false;
    }
}

// Height of (X, Y): the panel's own TIN when it has lines, else the main TIN,
// else the mean of the panel's low and high elevation.
double PointHeight(const CHmapInputPanel& panel, double X, double Y)
{
    // Starting value for when no TIN can be searched: elevations 10 and 14 give 12.
    double z = (panel.m_Extents[2] + panel.m_Extents[5]) / 2;
    const stHmapTin& t = panel.m_Tin;
    // The choice is made by the line count alone. A panel with its own TIN does not fall back to
    // the main TIN when (X, Y) lies outside its own.
    if (t.lineCount > 0 && t.points && t.lines) {
        const auto* points = static_cast<const stRndPoint*>(GlobalLock(t.points));
        const auto* lines = static_cast<const stTriLine*>(GlobalLock(t.lines));
        const int64_t lineRecords = static_cast<int64_t>(GlobalSize(t.lines) / sizeof(stTriLine)) - 1;
        const auto count = static_cast<int32_t>(std::min<int64_t>(t.lineCount, lineRecords));
        // Both locks must have succeeded before the search, while each unlock below depends only
        // on its own lock.
        if (points && lines) TinFindTriangleZ(X, Y, points, lines, count, &z, nullptr);
        if (points) GlobalUnlock(t.points);
        if (lines) GlobalUnlock(t.lines);
    } else if (g_TriLineCount > 0 && g_TriLines && g_RndPoints) {
        TinFindTriangleZ(X, Y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr);
    }
    return z;
}

// Window position of an input point for the step back; (0, 0) when it lies
// outside the clip rectangle in plan.
bool InputPixel(const stHmapPoint& p, bool in3D, POINT* out)
{
    const int code = HmapWindowPoint(p.X, p.Y, p.Z, out);
    if (code == 0) return true;
    if (in3D) return false;
    *out = {0, 0};
    return true;
}

} // namespace

// ---- Shared ----------------------------------------------------------------------------------

CEModeHmapBase::CEModeHmapBase()
{
    m_LinePen.CreatePen(PS_SOLID, 2, LINE_PEN_COLOR);
    m_PointPen.CreatePen(PS_SOLID, 1, POINT_PEN_COLOR);
    // One more than HMAP_INPUT_LIMIT, so entering points up to the limit does not move the
    // vector's storage.
    m_Input.reserve(INPUT_RESERVE);
}

void CEModeHmapBase::Activate()
{
    // Only the drawn polyline is emptied; the points already entered in the panel's lists stay.
    m_Input.clear();
    RedrawMainView();
}

void CEModeHmapBase::OnEnd() { Activate(); }

int CEModeHmapBase::OnSetCursor(CWnd*, UINT, UINT)
{
    return g_RndEditMode == RND_EDIT_HMAP ? SetModeCursor(CURSOR_HMAP_INPUT) : 0;
}

void CEModeHmapBase::LegendClick(CHmapPanel* panel, CPoint point)
{
    // The legend takes clicks only while the result, stage and legend flags are all set.
    if (!panel || !Shown(*panel)) return;
    const int cls = HmapLegendClass(g_ViewWidth, point.x, point.y);
    if (cls < 0) return;
    CColorDialog dialog(panel->m_ClassColors[cls], CC_FULLOPEN);
    // The dialog runs its own message loop, in which the panel can be closed, so the panel is
    // checked before it is touched again.
    if (dialog.DoModal() != IDOK || !IsLivePanel(panel)) return;
    const COLORREF colour = dialog.GetColor();
    // The colour is kept twice, as 0x00RRGGBB for the elevation colours and as a COLORREF for the
    // panel; both must change together.
    g_ElevColorParams.StripeColors[cls] = PixelOf(colour);
    panel->m_ClassColors[cls] = colour;
    if (panel->m_ApplyToPoints) {
        char name[COLOR_NAME_BYTES + 1] = {};
        MakeColorName(colour, name);
        for (int32_t i = 1; i <= g_RndCount && g_RndPoints; ++i) {
            stRndPoint& p = g_RndPoints[i];
            // A point's flag3 holds its class number, so only the points of the clicked class are
            // renamed.
            if (p.flag3 != cls) continue;
            // The whole field is zeroed and at most its size minus 1 is copied, so the name stays
            // zero-terminated even when it is cut.
            std::memset(p.name, 0, sizeof(p.name));
            std::memcpy(p.name, name, std::min(std::strlen(name), sizeof(p.name) - 1));
            MarkModified(DATA_PART_POINTS);
        }
        g_ElevColorParams.ColorScheme = ELEV_SCHEME_CLASSES;
        g_ElevColorParams.UseVertexColors = 1;
    }
    // Must follow the changes to StripeColors and the scheme and come before the redraw, or the
    // view would show the old colours.
    BuildElevationColorBuffer();
    RedrawMainViewFull();
}

void CEModeHmapBase::DrawInputPolyline(CDC* dc) const
{
    if (m_Input.empty()) return;
    const bool in3D = g_View3D != 0;
    HmapSetupWindowProjection();
    if (m_Input.size() == 1) {
        POINT at;
        if (!InputPixel(m_Input[0], in3D, &at)) return;
        CPen* old = dc->SelectObject(const_cast<CPen*>(&m_PointPen));
        // Equal start and end points make Arc draw the full circle. The right and bottom edges are
        // exclusive in GDI, hence the 1 added: radius 3 spans x - 3 to x + 4.
        dc->Arc(at.x - POINT_CIRCLE_RADIUS, at.y - POINT_CIRCLE_RADIUS, at.x + POINT_CIRCLE_RADIUS + 1,
                at.y + POINT_CIRCLE_RADIUS + 1, at.x + POINT_CIRCLE_RADIUS, at.y, at.x + POINT_CIRCLE_RADIUS, at.y);
        // The old pen goes back so that the DC does not keep a pen owned by this mode.
        dc->SelectObject(old);
        return;
    }
    CPen* old = dc->SelectObject(const_cast<CPen*>(&m_LinePen));
    POINT last{0, 0};
    bool lastOn = false;
    for (size_t k = 0; k < m_Input.size(); ++k) {
        POINT at{0, 0};
        const int code = HmapWindowPoint(m_Input[k].X, m_Input[k].Y, m_Input[k].Z, &at);
        if (in3D) {
            // A segment only between two points on screen.
            if (code == 0 && lastOn) {
                dc->MoveTo(last.x, last.y);
                dc->LineTo(at.x, at.y);
            }
            lastOn = code == 0;
            last = at;
            continue;
        }
        // Points A, off, C draw A to A and then A to C, so the line skips the hidden point. A
        // first point that is off starts the line at (0, 0), the initial value of last.
        if (code != 0) at = last;   // off the clip rectangle: the last drawn position again
        if (k == 0)
            dc->MoveTo(at.x, at.y);
        else
            dc->LineTo(at.x, at.y);
        last = at;
    }
    dc->SelectObject(old);
}

// ---- Modes 65 and 69 --------------------------------------------------------------------------

void CEModeHmapInput::OnLButtonUp(UINT, CPoint point)
{
    CHmapInputPanel* panel = Panel();
    if (!panel) return;
    if (panel->m_InputKind == HMAP_INPUT_NONE) {
        LegendClick(panel, point);
        return;
    }
    double X = 0, Y = 0;
    POINT pixel{0, 0};
    const bool snapped = SnapClick(*panel, point, &X, &Y, &pixel);
    // From here on the click counts as made on the snapped pixel, so a second click that snaps to
    // the same place is recognised as a step back.
    if (snapped) point = CPoint(pixel.x, pixel.y);
    if (g_View3D)
        AddPoint3D(point, X, Y, snapped);
    else
        AddPointPlan(point, X, Y, snapped);
    RedrawMainView();
}

void CEModeHmapInput::AddPointPlan(CPoint point, double snapX, double snapY, bool snapped)
{
    CHmapInputPanel* panel = Panel();
    if (!panel) return;
    // Needed after the snap, since PickOwnPoint leaves g_ViewProj set up for the screen mode, and
    // the last point's pixel and the conversion below use the window projection.
    HmapSetupWindowProjection();
    if (!m_Input.empty()) {
        POINT last;
        InputPixel(m_Input.back(), false, &last);
        // With the last point at (100, 100), a click at (105, 96) removes it and one at (106, 100)
        // goes on as new input.
        if (std::abs(point.x - last.x) <= HMAP_STEP_BACK_PIXELS && std::abs(point.y - last.y) <= HMAP_STEP_BACK_PIXELS) {
            StepBack();
            return;
        }
    }
    double X, Y;
    // The high bit makes the value negative while Shift is held. The click then must hit a random
    // point; with none in reach nothing is entered.
    if (GetAsyncKeyState(VK_SHIFT) < 0) {
        const int32_t i = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
        if (i < 1) return;
        X = g_RndPoints[i].X;
        Y = g_RndPoints[i].Y;
    } else {
        const stViewProj& vp = g_ViewProj;
        if (vp.scale == 0) return;
        // X runs up the screen and Y to the right, so the pixel's y gives X. With screen centre y
        // 300, scale 2 and centerX 100, a click at y 260 gives X = 40 / 2 + 100 = 120.
        X = (vp.screenCenterY - point.y) / vp.scale + vp.centerX;
        Y = (point.x - vp.screenCenterX) / vp.scale + vp.centerY;
    }
    Add(point, X, Y, snapX, snapY, snapped, false);
}

void CEModeHmapInput::AddPoint3D(CPoint point, double snapX, double snapY, bool snapped)
{
    if (!Panel()) return;
    HmapSetupWindowProjection();
    if (!m_Input.empty()) {
        POINT last;
        // A last point that is off screen has no pixel here, so it cannot be removed by a click,
        // only with Delete.
        if (InputPixel(m_Input.back(), true, &last) && std::abs(point.x - last.x) <= HMAP_STEP_BACK_PIXELS &&
            std::abs(point.y - last.y) <= HMAP_STEP_BACK_PIXELS) {
            StepBack();
            return;
        }
    }
    double X = snapX, Y = snapY;
    // In 3D a pixel alone fixes no ground position, so without a snap the click must hit a random
    // point.
    if (!snapped) {
        const int32_t i = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
        if (i < 1) return;
        X = g_RndPoints[i].X;
        Y = g_RndPoints[i].Y;
    }
    Add(point, X, Y, snapX, snapY, snapped, true);
}

void CEModeHmapInput::Add(CPoint point, double X, double Y, double snapX, double snapY, bool snapped, bool in3D)
{
    CHmapInputPanel* panel = Panel();
    // At the limit new clicks are dropped, but a step back still works because the callers test
    // for it before calling here.
    if (m_Input.size() >= HMAP_INPUT_LIMIT) return;
    // Deletion stores no point, so it branches off before the height lookup and the push.
    if (panel->m_InputKind == HMAP_INPUT_DELETE_SEGMENT) {
        DeleteSegmentNear(X, Y, point, in3D);
        return;
    }
    // The exact snapped coordinates replace those worked out from the pixel, which are only as
    // fine as one pixel on the ground.
    if (snapped) {
        X = snapX;
        Y = snapY;
    }
    const stHmapPoint p{X, Y, PointHeight(*panel, X, Y)};
    // Joins the polyline before Enter, the order that Enter and StepBack overrides can count on.
    m_Input.push_back(p);
    Enter(p);
}

void CEModeHmapInput::Enter(const stHmapPoint& p)
{
    // An input kind without a list of its own gives null; the point then lives only in the
    // polyline.
    if (HmapPointList* list = Panel()->KindList(Panel()->m_InputKind)) list->push_back(p);
}

void CEModeHmapInput::StepBack()
{
    // Each list is tested for itself, since the panel's list and the polyline can differ in
    // length.
    if (HmapPointList* list = Panel()->KindList(Panel()->m_InputKind)) {
        if (!list->empty()) list->pop_back();
    }
    if (!m_Input.empty()) m_Input.pop_back();
}

void CEModeHmapInput::DrawOverlay(CDC* dc)
{
    CHmapInputPanel* panel = Panel();
    if (!panel) return;
    // The panel raises m_Refresh to have the polyline loaded again from its list. This happens
    // once, at the next paint, and a kind without a list empties the polyline.
    if (panel->m_Refresh) {
        const HmapPointList* list = panel->KindList(panel->m_InputKind);
        if (list)
            m_Input = *list;
        else
            m_Input.clear();
        // Keeps the first 1999 points of the copy; the panel's own list is not cut.
        if (m_Input.size() > HMAP_INPUT_LIMIT) m_Input.resize(HMAP_INPUT_LIMIT);
        panel->m_Refresh = 0;
    }
    // A disabled panel hides the heat map parts but not the input line, which depends on m_Stage
    // alone.
    if (Enabled(*panel)) DrawPanel(dc);
    if (!panel->m_Stage) DrawInputPolyline(dc);
}

void CEModeHmapInput::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (!Panel() || virtualKey != VK_DELETE) return;
    // Marked as handled even when there is nothing left to remove.
    MarkKeyHandled();
    StepBack();
    RedrawMainView();
}

// ---- Mode 65 --------------------------------------------------------------------------------

void CEModeHmapList::DrawBackBuffer()
{
    if (g_HmapListPanel) DrawHmapTinLines();
}

void CEModeHmapList::DrawPanel(CDC* dc)
{
    // The legend, frame and marks are drawn in both views, the figure only in the plan view.
    DrawHmapLegend(dc);
    if (!g_View3D) DrawHmapFigure(dc);
    DrawHmapAreaFrame(dc);
    DrawHmapMarks(dc);
}

void CEModeHmapList::Enter(const stHmapPoint& p)
{
    CHmapListPanel* panel = g_HmapListPanel;
    if (panel->m_InputKind != HMAP_INPUT_SEGMENTS) {
        CEModeHmapInput::Enter(p);
        return;
    }
    // Equal lists: a chain begins; otherwise the open segment closes and the next opens.
    if (panel->m_SegStarts.size() != panel->m_SegEnds.size()) panel->m_SegEnds.push_back(p);
    // Every click also starts the next segment: clicks A, B, C leave starts A, B, C and ends B, C,
    // that is AB, BC and an open start at C.
    panel->m_SegStarts.push_back(p);
}

void CEModeHmapList::StepBack()
{
    CHmapListPanel* panel = g_HmapListPanel;
    if (panel->m_InputKind != HMAP_INPUT_SEGMENTS) {
        CEModeHmapInput::StepBack();
        return;
    }
    if (m_Input.empty()) return;
    if (!panel->m_SegStarts.empty()) panel->m_SegStarts.pop_back();
    // The polyline's length tells whether the last click closed a segment. After A, B, C both C
    // entries go; with only A left just its start goes, because the last end then belongs to an
    // earlier chain. The test must come before m_Input shrinks.
    if (m_Input.size() > 1 && !panel->m_SegEnds.empty()) panel->m_SegEnds.pop_back();
    m_Input.pop_back();
}

void CEModeHmapList::DeleteSegmentNear(double X, double Y, CPoint click, bool in3D)
{
    CHmapListPanel* panel = g_HmapListPanel;
    m_Input.clear();
    // The shorter length leaves out the open start of an unfinished chain.
    const size_t n = std::min(panel->m_SegStarts.size(), panel->m_SegEnds.size());
    size_t found = n;
    double best = std::numeric_limits<double>::max(), footX = 0, footY = 0;
    for (size_t i = 0; i < n; ++i) {
        const stHmapPoint& a = panel->m_SegStarts[i];
        const stHmapPoint& b = panel->m_SegEnds[i];
        double d = 0, fx = 0, fy = 0;
        int where = SEG_POS_OUTSIDE;
        DistPointToSegment(a.X, a.Y, b.X, b.Y, X, Y, SEGMENT_TOLERANCE, &d, &fx, &fy, &where);
        // A segment counts only when the foot of the perpendicular falls on it; of equally near
        // ones the first wins.
        if (where == SEG_POS_OUTSIDE || d >= best) continue;
        best = d;
        found = i;
        footX = fx;
        footY = fy;
    }
    if (found == n) return;
    if (in3D) {
        // The 3D view compares ground distance; the plan view below compares pixels, so its reach
        // on the ground changes with the zoom.
        if (best >= HMAP_SEGMENT_PICK_3D) return;
    } else {
        POINT foot;
        InputPixel({footX, footY, 0}, false, &foot);
        if (std::abs(foot.x - click.x) > HMAP_STEP_BACK_PIXELS || std::abs(foot.y - click.y) > HMAP_STEP_BACK_PIXELS)
            return;
    }
    // The polyline is borrowed to mark the found segment while the question is open, and is
    // emptied again whatever the answer.
    m_Input = {panel->m_SegStarts[found], panel->m_SegEnds[found]};
    RedrawMainView();
    const bool yes = AfxMessageBox("よろしいですか？", MB_YESNO) == IDYES;
    // The message box also runs a message loop, so the panel and the index are both checked again
    // before erasing.
    if (yes && IsLivePanel(panel) && found < panel->m_SegStarts.size() && found < panel->m_SegEnds.size()) {
        // Starts and ends are paired by index, so both lists must lose the same entry.
        // Neighbouring segments keep their own end points and are not affected.
        panel->m_SegStarts.erase(panel->m_SegStarts.begin() + static_cast<std::ptrdiff_t>(found));
        panel->m_SegEnds.erase(panel->m_SegEnds.begin() + static_cast<std::ptrdiff_t>(found));
    }
    m_Input.clear();
}

void CEModeHmapList::OnKeyDown(UINT virtualKey, UINT repeat, UINT flags)
{
    CHmapListPanel* panel = g_HmapListPanel;
    if (!panel) return;
    if (virtualKey != VK_RETURN) {
        CEModeHmapInput::OnKeyDown(virtualKey, repeat, flags);
        return;
    }
    // Return is left unhandled for the other input kinds.
    if (panel->m_InputKind != HMAP_INPUT_SEGMENTS) return;
    MarkKeyHandled();
    // The open end of the chain goes; the next click begins a new chain.
    if (!panel->m_SegStarts.empty() && panel->m_SegEnds.size() < panel->m_SegStarts.size()) {
        // After clicks A, B, C the open start C goes and AB and BC stay. With both lists equal
        // again, the next click only adds a start.
        panel->m_SegStarts.pop_back();
        m_Input.clear();
        RedrawMainView();
    }
}

// ---- Mode 69 --------------------------------------------------------------------------------

void CEModeHmapList_syun::DrawBackBuffer()
{
    if (g_HmapSyunPanel) DrawSyunTinLines();
}

// Point input, step back and Delete are the inherited ones; this mode supplies only its panel and
// its drawing.
void CEModeHmapList_syun::DrawPanel(CDC* dc)
{
    DrawSyunLegend(dc);
    if (!g_View3D) DrawSyunFigure(dc);
    DrawSyunAreaFrame(dc);
    DrawSyunMarks(dc);
}

// ---- Mode 68 --------------------------------------------------------------------------------

void CEModeHmapList_hosou::OnLButtonUp(UINT, CPoint point) { LegendClick(g_HmapHosouPanel, point); }

void CEModeHmapList_hosou::DrawBackBuffer()
{
    if (!g_HmapHosouPanel) return;
    // Drawn in this order, so the design TIN can cover the points and the last TIN can cover both.
    DrawHosouPoints();
    DrawHosouDesignTinLines();
    DrawHosouTinLines();
}

void CEModeHmapList_hosou::DrawOverlay(CDC* dc)
{
    // The handle and enabled state are tested here because this mode does not pass through
    // CEModeHmapInput::DrawOverlay.
    if (!g_HmapHosouPanel || !Enabled(*g_HmapHosouPanel)) return;
    DrawHosouLegend(dc);
    if (!g_View3D) DrawHosouFigure(dc);
}

// ---- Mode 70 --------------------------------------------------------------------------------

void CEModeHmapList_pmitudo::DrawBackBuffer()
{
    const CHmapPmitudoPanel* panel = g_HmapPmitudoPanel;
    if (!panel) return;
    DrawPmitudoTinLines();
    // The grid belongs to display kind 0 only and comes before the triangles, which are drawn for
    // every kind.
    if (panel->m_DisplayKind == 0) DrawPmitudoGrid();
    DrawPmitudoTriangles();
    // The steps below draw through a GDI device context, so they are skipped while the render
    // target has none.
    if (!g_RenderTarget.hdc) return;
    // FromHandle gives a temporary wrapper owned by MFC; it must be neither deleted nor kept
    // beyond this call.
    CDC* dc = CDC::FromHandle(g_RenderTarget.hdc);
    if (panel->m_DisplayKind == 1)
        DrawPmitudoPanel(dc);
    else
        DrawPmitudoCellValues(dc);
}
