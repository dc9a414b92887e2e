// The water-run tool in the main view: the mouse of mode 48 (a click sets the
// start point, a drag draws out a square, the handles move its corners) and
// the drawing of the square and of the flow paths.

#include "tools/WaterRunMode.h"

#include "app/EditPoint.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/PressMode.h"
#include "modes/ToolWindows.h"
#include "modes/Trackers.h"
#include "render/FlowDraw.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"
#include "tools/FlowLines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns mouse messages into a start point or a square in g_FlowSettings, and draws that square and
// the flow paths from the same settings. A press saves the settings and picks a drag state, moves
// reshape the square and its rubber band, and the release fixes the kind and marks the settings
// valid. Each handled message then sets g_RedrawFlags, which DrawWaterRunPaths tests before it
// traces anything. All of it depends on the settings window: without g_FlowDlg the tool gives up
// its edit state and does nothing.
constexpr int HANDLE_REACH = 3;         // pixels around B, C and D that grab them
// Both reaches are one pixel more than the half-size of the handles drawn on the window: 4 for A's
// 3, and 3 for the 2 of the others.
constexpr int HANDLE_REACH_A = 4;
constexpr COLORREF HANDLE_A_COLOR = 0x0000FF;
constexpr COLORREF HANDLE_COLOR = 0x00FFFF;
constexpr COLORREF OUTLINE_COLOR = 0xFF8080;
// Buffer colours have red in the high byte, COLORREF in the low one, so 0x8080FF here is the same
// light blue as 0xFF8080 above.
constexpr uint32_t BUFFER_HANDLE_COLOR = 0xFF0000;
constexpr uint32_t BUFFER_OUTLINE_COLOR = 0x8080FF;

POINT g_FlowDragPolygon[4];        // the rubber band's screen corners; [0] is also the press
bool g_FlowFirstMove = true;       // no rubber band on the screen yet

bool ToolEditState() { return g_TriEditMode == TRI_EDIT_WATER_RUN && g_EditOp == 4; }

void ReleaseToolEditState()
{
    // Cleared only while this tool still owns the edit state; a tool that has taken over keeps its
    // own.
    if (ToolEditState()) g_TriEditMode = g_EditOp = 0;
}

// Screen position of a plan point; false when it is not in view.
bool Screen(double X, double Y, double Z, POINT* out)
{
    // g_ViewProj is shared, so it is set to screen mode for each point and the result does not
    // depend on its last user.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double w[3] = {X, Y, Z};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
    *out = {x, y};
    return true;
}

// The four corners A, B, C, D on the screen, with their visibility.
void SquareScreen(const stFlowSettings& s, POINT* corners, bool* visible)
{
    visible[0] = Screen(s.aX, s.aY, s.aZ, &corners[0]);
    visible[1] = Screen(s.bX, s.bY, s.bZ, &corners[1]);
    visible[2] = Screen(s.cX, s.cY, s.cZ, &corners[2]);
    visible[3] = Screen(s.dX, s.dY, s.dZ, &corners[3]);
}

// The plan point under the pointer; false when there is none (3D without a hit).
bool PointerPlan(CPoint point, double* X, double* Y, double* Z)
{
    if (g_View3D) {
        if (!g_TriValid) return false;
        // The picker is given pixels from the view's centre with y upwards, hence the two opposite
        // subtractions.
        return PickTinSurface3D(point.x - g_ViewWidth / 2, g_ViewHeight / 2 - point.y, X, Y, Z) != 0;
    }
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    // Plan X runs up the screen and plan Y to the right. At scale 2, a pointer 10 pixels above the
    // centre is 5 units further in X. A scale of zero or less is replaced by 1 to keep the
    // division defined.
    const double scale = g_ViewScale > 0 ? g_ViewScale : 1.0;
    *X = (g_ViewProj.screenCenterY - point.y) / scale + g_ViewCenterX;
    *Y = (point.x - g_ViewProj.screenCenterX) / scale + g_ViewCenterY;
    *Z = 0.0;
    // TinInterpolateZ leaves the height it finds in g_EditPoint.Z; outside the TIN Z stays 0.
    if (g_TriValid && g_TriLines && TinInterpolateZ(*X, *Y)) *Z = g_EditPoint.Z;
    return true;
}

bool Near(POINT a, CPoint b, int reach) { return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach; }

void DrawBand(CViewDrawDC& dc)
{
    POINT path[5] = {g_FlowDragPolygon[0], g_FlowDragPolygon[1], g_FlowDragPolygon[2], g_FlowDragPolygon[3],
                     g_FlowDragPolygon[0]};
    dc->Polyline(path, 5);
}

void RepaintSettingsWindow()
{
    if (g_FlowDlg && IsWindow(g_FlowDlg->GetSafeHwnd())) {
        g_FlowDlg->Invalidate(FALSE);
        // Painted at once, so the figures keep up with the drag.
        g_FlowDlg->UpdateWindow();
    }
}

} // namespace

// ---- Drawing ------------------------------------------------------------------------------------

void DrawWaterRunPaths()
{
    if (g_FlowDlg) {
        if (!ToolEditState()) {
            // Another tool took over: the window goes (and with it the mode).
            if (IsWindow(g_FlowDlg->GetSafeHwnd())) g_FlowDlg->DestroyWindow();
            return;
        }
    } else {
        ReleaseToolEditState();
        return;
    }
    stFlowSettings& s = g_FlowSettings;
    if (!s.valid || (g_RedrawFlags != 1 && g_RedrawFlags != -1)) return;
    const CFlowTin* tin = WaterRunFlowTin();
    if (!tin) return;
    const int options = s.arrowInterval > 0 ? FLOW_DRAW_DOTS | FLOW_DRAW_ARROWS : FLOW_DRAW_DOTS;
    if (s.kind == FLOW_KIND_POINT) {
        const stFlowPoint seed{s.startX, s.startY, s.startZ};
        DrawFlowLines(*tin, &seed, 1, options);
    } else if (s.kind == FLOW_KIND_AREA) {
        // The clamped count is written back: a typed 1 becomes 2 in the settings as well. The call
        // below gets the count less a side's two ends, so 5 passes 3 and 2 passes 0.
        s.count = std::clamp(s.count, FLOW_DRAWN_COUNT_MIN, FLOW_COUNT_MAX);
        const std::vector<stFlowPoint> seeds = FlowSeedsFromArea(*tin, {s.bX, s.bY, s.bZ}, {s.aX, s.aY, s.aZ},
                                                                 s.count - 2, s.count - 2);
        DrawFlowLines(*tin, seeds.data(), static_cast<int32_t>(seeds.size()), options);
    }
}

void DrawWaterRunArea(CDC* dc)
{
    stFlowSettings& s = g_FlowSettings;
    if (!g_FlowDlg || s.kind != FLOW_KIND_AREA || !s.valid) return;
    FlowSquareCorners(s);
    // TakeFlowTinHeight leaves its target alone where no triangle holds the point, so A's height
    // is put in first as the fallback.
    s.cZ = s.dZ = s.aZ;
    TakeFlowTinHeight(s.cX, s.cY, &s.cZ);
    TakeFlowTinHeight(s.dX, s.dY, &s.dZ);
    POINT p[4];
    bool visible[4];
    SquareScreen(s, p, visible);
    if (!visible[0]) return;
    if (dc) {
        dc->FillSolidRect(CRect(p[0].x - 3, p[0].y - 3, p[0].x + 3, p[0].y + 3), HANDLE_A_COLOR);
        for (int i = 1; i < 4; ++i)
            dc->FillSolidRect(CRect(p[i].x - 2, p[i].y - 2, p[i].x + 2, p[i].y + 2), HANDLE_COLOR);
        LOGBRUSH brush{BS_SOLID, OUTLINE_COLOR, 0};
        const DWORD dashes[2] = {2, 1};
        CPen pen(PS_GEOMETRIC | PS_USERSTYLE, 1, &brush, 2, dashes);
        CPen* old = dc->SelectObject(&pen);
        const int mix = dc->SetROP2(R2_COPYPEN);
        const POINT path[5] = {p[0], p[1], p[2], p[3], p[0]};
        dc->Polyline(path, 5);
        dc->SetROP2(mix);
        // The old pen must be selected back before pen goes out of scope, because GDI does not
        // delete an object that is still selected.
        dc->SelectObject(old);
        return;
    }
    if (!g_RenderTarget.pixels) return;
    const int x = p[0].x, y = p[0].y;
    const stFrameLine box[4] = {{x - 2, y - 2, x + 2, y - 2, BUFFER_HANDLE_COLOR},
                                {x + 2, y - 2, x + 2, y + 2, BUFFER_HANDLE_COLOR},
                                {x + 2, y + 2, x - 2, y + 2, BUFFER_HANDLE_COLOR},
                                {x - 2, y + 2, x - 2, y - 2, BUFFER_HANDLE_COLOR}};
    for (const stFrameLine& l : box) DrawFrameLineThick(&l);
    for (int i = 1; i < 4; ++i) PutTargetPoint(&g_RenderTarget, p[i].x, p[i].y, BUFFER_HANDLE_COLOR, POINT_SIZE_2);
    for (int i = 0; i < 4; ++i) {
        const stFrameLine l{p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y, BUFFER_OUTLINE_COLOR};
        DrawFrameLineDotted(&l);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------

int WaterRunModeMouse(UINT message, UINT flags, CPoint point)
{
    // With Ctrl or Alt held the message is passed over entirely, and a drag in progress keeps its
    // state.
    if ((flags & MK_CONTROL) || AltHeld()) return 0;
    if (!g_FlowDlg) {
        ReleaseToolEditState();
        return 0;
    }
    stFlowSettings& s = g_FlowSettings;
    double X = 0, Y = 0, Z = 0;
    const bool have = PointerPlan(point, &X, &Y, &Z);
    bool changed = false;

    if (message == WM_LBUTTONDOWN) {
        if (g_FlowDragState != FLOW_DRAG_IDLE) {
            s = g_FlowSettingsSaved;   // a second press cancels the drag
            g_FlowDragState = FLOW_DRAG_IDLE;
        } else {
            // Saved before the press changes anything, so a cancel also brings back the former
            // start point.
            g_FlowSettingsSaved = s;
            g_FlowFirstMove = true;
            g_FlowDragPolygon[0] = point;
            bool grabbed = false;
            if (s.kind == FLOW_KIND_AREA && s.valid) {
                FlowSquareCorners(s);
                POINT p[4];
                bool visible[4];
                SquareScreen(s, p, visible);
                const int order[4] = {1, 2, 3, 0};   // B, C, D, then A, a later hit winning
                for (int i : order) {
                    if (!visible[i] || !Near(p[i], point, i == 0 ? HANDLE_REACH_A : HANDLE_REACH)) continue;
                    // Corner indices 0 to 3 become FLOW_DRAG_A to FLOW_DRAG_D, which are 1 to 4.
                    g_FlowDragState = i + 1;
                    grabbed = true;
                }
                // Entry 0 now holds corner A instead of the press. The click test on release reads
                // it only for FLOW_DRAG_NEW, where it is still the press.
                if (grabbed) std::copy(p, p + 4, g_FlowDragPolygon);
            }
            if (!grabbed && have) {
                s.startX = X, s.startY = Y, s.startZ = Z;
                g_FlowDragState = FLOW_DRAG_NEW;
            }
        }
    } else if (message == WM_MOUSEMOVE && have) {
        if (g_FlowDragState == FLOW_DRAG_IDLE) {
            g_FlowDragPolygon[0] = point;
            g_FlowFirstMove = false;
        } else {
            if (g_FlowDragState == FLOW_DRAG_NEW) {
                // A moves to the press point only on the first move, so a press and release
                // without a move leaves the former square's corners alone.
                if (g_FlowFirstMove) s.aX = s.startX, s.aY = s.startY, s.aZ = s.startZ;
                s.bX = X, s.bY = Y, s.bZ = Z;
                FlowSquareCorners(s);
            } else {
                FlowDragCorner(s, g_FlowDragState, X, Y, Z);
                // Dragging A or B leaves C and D to be derived here; dragging C or D has already
                // placed the other corners.
                if (g_FlowDragState <= FLOW_DRAG_B) FlowSquareCorners(s);
            }
            changed = true;
            CViewDrawDC dc(true);
            if (dc) {
                // The previous band is drawn over with its stored corners, so this must come
                // before they are overwritten below.
                if (!g_FlowFirstMove) DrawBand(dc);
                if (flags & MK_LBUTTON) {
                    POINT p[4];
                    bool visible[4];
                    SquareScreen(s, p, visible);
                    std::copy(p, p + 4, g_FlowDragPolygon);
                    DrawBand(dc);
                }
            }
            g_FlowFirstMove = false;
        }
    } else if (message == WM_LBUTTONUP && have) {
        g_FlowFirstMove = true;
        const int32_t state = g_FlowDragState;
        if (state >= FLOW_DRAG_A && state <= FLOW_DRAG_D) {
            FlowDragCorner(s, state, X, Y, Z);
            if (state == FLOW_DRAG_C) {
                TakeFlowTinHeight(s.cX, s.cY, &s.cZ);
                TakeFlowTinHeight(s.bX, s.bY, &s.bZ);
            } else if (state == FLOW_DRAG_D) {
                TakeFlowTinHeight(s.cX, s.cY, &s.cZ);
            }
            s.valid = 1;
            changed = true;
        } else if (state == FLOW_DRAG_NEW) {
            // Travel is the sum of both axes: 3 + 3 = 6 is still a click, 4 + 3 = 7 makes a
            // square.
            const int travel = std::abs(point.x - g_FlowDragPolygon[0].x) + std::abs(point.y - g_FlowDragPolygon[0].y);
            if (travel < FLOW_CLICK_TRAVEL) {
                s.startX = X, s.startY = Y, s.startZ = Z;
                s.kind = FLOW_KIND_POINT;
            } else {
                s.kind = FLOW_KIND_AREA;
                s.aX = s.startX, s.aY = s.startY, s.aZ = s.startZ;
                s.bX = X, s.bY = Y, s.bZ = Z;
                changed = true;
            }
            s.valid = 1;
        }
        g_FlowDragState = FLOW_DRAG_IDLE;
        g_FlowDragPolygon[0] = {-1000, -1000};
    }

    // Interval and rotation are derived from the new A and B. A click skips this and keeps the
    // former values.
    if (changed) FlowTakeSquare(s);
    g_RedrawFlags = s.redrawAll ? -1 : 1;
    RepaintSettingsWindow();
    // Press and release are painted immediately; moves wait for the next ordinary paint, which
    // keeps the drag fluent.
    if (message != WM_MOUSEMOVE && g_MainView && IsWindow(g_MainView->GetSafeHwnd())) g_MainView->UpdateWindow();
    return 0;
}
