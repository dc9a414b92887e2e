// View modes of the background image windows.

#include "BackImageModes.h"

#include "BackImage.h"
#include "BmpPosSet.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"

namespace {

// Turns clicks in the main view into ground coordinates for the placement window and draws that
// window's overlay; both modes redraw the view when made and when activated.
constexpr UINT CURSOR_IMAGE_POINT = 146;

} // namespace

CEModeBackBmpList::CEModeBackBmpList() { RedrawMainView(); }

void CEModeBackBmpList::Activate() { RedrawMainView(); }

CEModeBmpPosSet::CEModeBmpPosSet() { RedrawMainView(); }

void CEModeBmpPosSet::Activate() { RedrawMainView(); }

void CEModeBmpPosSet::OnLButtonUp(UINT, CPoint point)
{
    const double scale = g_ViewScale > 0.0 ? g_ViewScale : 1.0;
    // Element 0 is the easting, whose view centre is in g_ViewCenterY: with width 800 and scale 2,
    // x = 500 lands 50 units east of it.
    g_MainImage.editPoint[0] = g_ViewCenterY - (g_ViewWidth / 2.0 - point.x) / scale;
    g_MainImage.editPoint[1] = (g_ViewHeight / 2.0 - point.y) / scale + g_ViewCenterX;
    if (g_BmpPosDlg) g_BmpPosDlg->SendMessage(WM_TIMER, BMP_POS_CLICK_TIMER);
}

int CEModeBmpPosSet::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_IMAGE_POINT); }

void CEModeBmpPosSet::DrawOverlay(CDC* dc)
{
    if (auto* window = dynamic_cast<CBmpPosSet*>(g_BmpPosDlg)) window->DrawImageControlPoints(dc);
}
