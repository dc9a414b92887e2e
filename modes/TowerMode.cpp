// The tower-point mode; see TowerMode.h.

#include "modes/TowerMode.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"
#include "modes/Trackers.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "sections/SectionState.h"
#include "tools/TowerDlg.h"
#include "tools/TowerIP.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const TOWER_PROMPT = "画面上の2点を指定してください。";
constexpr int32_t TOWER_PICK_RADIUS2 = 4800;

// The pointer is tested first, so the handle is asked for only when there is a window object.
bool TowerWindowOpen() { return g_TowerDlg && IsWindow(SafeHwnd(g_TowerDlg)); }

// Where E is drawn now: projected in the plan view, the click that gave it in 3D.
void RememberEndScreen(CPoint click)
{
    stLineEnd& e = g_LineEnds[1];
    // The click is stored first as the fallback; it stays in 3D and when the projection below
    // fails.
    e.screenX = click.x, e.screenY = click.y;
    if (g_View3D) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double w[3] = {e.X, e.Y, e.Z};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y)) e.screenX = x, e.screenY = y;
}

} // namespace

// A virtual call in a constructor runs this class's own version, so a new mode starts with its
// prompt and a zero count.
CEModeTower::CEModeTower() { Activate(); }

void CEModeTower::Activate()
{
    ShowModePrompt(TOWER_PROMPT, true);
    g_EditOp = EDIT_OP_TOWER;
    g_QdnClickCount = 0;
    RedrawMainView();
}

void CEModeTower::OnLButtonUp(UINT, CPoint point)
{
    if (g_View3D) {
        const int32_t picked = PickNearestPoint(point.x, point.y, TOWER_PICK_RADIUS2);
        // A click that hits no valid point changes nothing and opens no dialog.
        if (picked < 1 || picked > g_RndCount) return;
        g_PickPointA = picked;
        const stRndPoint& p = g_RndPoints[picked];
        g_CursorWorldX = p.X, g_CursorWorldY = p.Y;
        // An even count writes the first end and an odd one the second: 0 gives index 0, 1 gives
        // index 1, 2 gives index 0 again.
        g_LineEnds[g_QdnClickCount % 2 == 0 ? 0 : 1].Z = p.Z;
        RedrawMainView();
    } else {
        ViewPixelToWorld(point.x, point.y, &g_CursorWorldX, &g_CursorWorldY);
    }
    // With both ends set, a click within reach of E on both axes, limits included, only steps the
    // count back to 1.
    if (g_QdnClickCount >= 2 && TowerWindowOpen()) {
        g_TowerDlg->ShowWindow(SW_SHOW);
        if (std::abs(point.x - g_LineEnds[1].screenX) <= TOWER_REPICK_REACH &&
            std::abs(point.y - g_LineEnds[1].screenY) <= TOWER_REPICK_REACH) {
            g_QdnClickCount = 1;   // the next click gives E anew
            return;
        }
    }
    // Kept because the count is read again after the dialog, which may have moved it.
    const int32_t before = g_QdnClickCount;
    CTowerIP dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK) {
        // Cancelling with both ends set starts over from the first point; cancelling earlier
        // leaves the count alone.
        if (before >= 2) {
            g_QdnClickCount = 0;
            if (TowerWindowOpen()) g_TowerDlg->ShowWindow(SW_HIDE);
        }
    } else if (g_QdnClickCount == 2) {
        RememberEndScreen(point);
    }
    RedrawMainView();
}

void CEModeTower::OnMouseMove(UINT, CPoint point)
{
    if (g_QdnClickCount != 1 || g_View3D) return;
    // The repaint comes before the drawing, so that it does not wipe out the new line.
    RedrawMainView();
    double X = 0, Y = 0;
    ViewPixelToWorld(point.x, point.y, &X, &Y);
    CViewDrawDC dc(false);
    if (!dc) return;
    dc->MoveTo(static_cast<int>(g_LineEnds[0].screenX), static_cast<int>(g_LineEnds[0].screenY));
    dc->LineTo(point.x, point.y);
    CString text;
    // Plan distance without Z: offsets of 3 and 4 show 5.000.
    text.Format("L:%10.3f  ", std::hypot(X - g_LineEnds[0].X, Y - g_LineEnds[0].Y));
    dc->TextOut(20, 10, text);
}

void CEModeTower::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_TOWER); }

void CEModeTower::OnEnd()
{
    // Both globals outlive the mode object, so they are cleared here.
    g_EditOp = 0;
    g_QdnClickCount = 0;
}

void CEModeTower::DrawOverlay(CDC* dc)
{
    if (TowerWindowOpen()) DrawTowerOverlay(dc);
}
