// The default mode and the view modes 35, 36, 59 and 64.

#include "modes/ViewModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PendingServices.h"
#include "modes/TextFlagLink.h"
#include "modes/ToolWindows.h"
#include "render/Picking.h"
#include "render/ViewState.h"
#include "sections/CrossSectionWindow.h"
#include "tools/TextFlagDlg.h"
#include "tools/TextFlags.h"
#include "app/ViewRequests.h"

namespace {

constexpr const char* TEXT_PICK_ROTATION_CENTRE = "  回転の中心点を左クリックしてください。  ";

} // namespace

// ---- No tool ------------------------------------------------------------------------------------

void CENoMode::OnLButtonDown(UINT flags, CPoint point) { m_Robber.OnLButtonDown(flags, point); }

void CENoMode::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) && g_EditOp == 0) m_Robber.OnMouseMove(flags, point);
}

// Any left button-up, also the end of a drag: the open cross-section window
// takes it; otherwise the text flag under it may open its linked file.
void CENoMode::OnLButtonUp(UINT flags, CPoint point)
{
    m_Robber.OnLButtonUp(flags, point);
    if (g_OudanDlg) {
        SelectOudanSectionAtClick(point.x, point.y);
    } else {
        g_SelectedTextFlag = 0;
        PickTextFlagAt(flags, point);
        if (g_SelectedTextFlag > 0) OfferTextFlagLink(TextFlagLinkedFile(g_SelectedTextFlag));
    }
    g_RedrawFlags = -1;
    RedrawMainView();
}

void CENoMode::Activate() {}

// ---- Overview (35) ----------------------------------------------------------------------------

CEModeAllView::CEModeAllView() { RedrawMainView(); }

void CEModeAllView::Activate() { RedrawMainView(); }

// Runs at the end of every paint of the main view: the overview shows the
// frame of the view just painted.
void CEModeAllView::DrawOverlay(CDC*)
{
    if (!g_AllViewDlg || !IsWindow(g_AllViewDlg->GetSafeHwnd())) return;
    g_AllViewDlg->InvalidateRect(nullptr, FALSE);
    g_AllViewDlg->UpdateWindow();
}

// ---- Zoom by rectangle (36) ---------------------------------------------------------------------

CEModeRectZoom::CEModeRectZoom() = default;   // the tracker starts hidden and repaints

void CEModeRectZoom::OnLButtonDown(UINT flags, CPoint point) { m_Rect.OnLButtonDown(flags, point); }

void CEModeRectZoom::OnMouseMove(UINT flags, CPoint point) { m_Rect.OnMouseMove(flags, point); }

// A rectangle without width is no zoom and no repaint; ZoomToScreenRect
// ignores one of 3 pixels or less, the repaint removes its outline.
void CEModeRectZoom::OnLButtonUp(UINT flags, CPoint point)
{
    m_Rect.OnLButtonUp(flags, point);
    RECT r = m_Rect.m_Result;
    if (r.right - r.left <= 0) return;
    ZoomToScreenRect(&r);
    g_RedrawFlags = -1;
    RedrawMainView();
}

void CEModeRectZoom::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_RECT_ZOOM); }

int CEModeRectZoom::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_ZOOM); }

void CEModeRectZoom::Activate() { m_Rect.Reset(); }

// ---- Rotation centre (64) -----------------------------------------------------------------------

CEModeFixRotation::CEModeFixRotation() : m_Press(0, 0)
{
    ShowModePrompt(TEXT_PICK_ROTATION_CENTRE, true, MB_OK);
}

void CEModeFixRotation::OnLButtonDown(UINT, CPoint point) { m_Press = point; }

// A click near a random point makes it the centre the 3D view turns about and
// ends the mode; a click beside every point keeps it.
void CEModeFixRotation::OnLButtonUp(UINT, CPoint point)
{
    if (!IsModeClick(m_Press, point)) return;
    const int32_t picked = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
    if (picked >= 1 && picked <= g_RndCount) {
        const stRndPoint& p = g_RndPoints[picked];
        g_RotCenterMode = ROT_CENTER_FIXED;
        g_RotCenterSaved[0] = p.X;
        g_RotCenterSaved[1] = p.Y;
        g_RotCenterSaved[2] = p.Z;
        EndOwnMode(MODE_FIX_ROTATION);
    }
    g_RedrawFlags = -1;
    RedrawMainView();
}

void CEModeFixRotation::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_FIX_ROTATION); }

int CEModeFixRotation::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_ROTATION_CENTRE); }

void CEModeFixRotation::Activate() { m_Press = CPoint(0, 0); }

// ---- Preferences (59) ---------------------------------------------------------------------------

CEModeMainColorSet::CEModeMainColorSet()
{
    OnEnd();
    RedrawMainView();
}

void CEModeMainColorSet::Activate() { RedrawMainView(); }

void CEModeMainColorSet::OnEnd()
{
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
}

CEModeExportWindow::CEModeExportWindow()
{
    CloseModelessWindows();
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
    RedrawMainView();
}

void CEModeExportWindow::Activate() { RedrawMainView(); }

CEModeSetting::CEModeSetting() { RedrawMainView(); }

void CEModeSetting::Activate() { RedrawMainView(); }
