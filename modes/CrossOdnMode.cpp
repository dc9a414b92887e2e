// The cross-shaped section pick; see CrossOdnMode.h.

#include "modes/CrossOdnMode.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"
#include "sections/CrossOdn.h"
#include "sections/CrossOdnDlg.h"
#include "app/ViewRequests.h"

#include <cstdlib>

namespace {

constexpr int DRAG_PIXELS = 9;

// The static cast relies on g_CrossOdnDlg only ever pointing at a CCrossOdn.
CCrossOdn* Window()
{
    return g_CrossOdnDlg && ::IsWindow(g_CrossOdnDlg->m_hWnd) ? static_cast<CCrossOdn*>(g_CrossOdnDlg) : nullptr;
}

} // namespace

CEModeCrossOdn::CEModeCrossOdn()
{
    RedrawMainView();
    // Without stations the window stays hidden, and OnLButtonUp then takes the next click as the
    // centre.
    if (CCrossOdn* w = Window()) {
        w->ShowWindow(SW_HIDE);
        if (g_RsnStationCount > 0) RefreshWindow();
    }
}

void CEModeCrossOdn::RefreshWindow()
{
    CCrossOdn* w = Window();
    if (!w) return;
    w->ShowWindow(SW_SHOW);
    w->FillFromAlignment();
    w->RefreshControls();
}

void CEModeCrossOdn::OnLButtonDown(UINT, CPoint point)
{
    m_Press = point;
    m_Pressed = true;
}

void CEModeCrossOdn::OnLButtonUp(UINT flags, CPoint point)
{
    // A release whose press came before this mode started has no valid m_Press.
    if (!m_Pressed) return;
    m_Pressed = false;
    CCrossOdn* w = Window();
    if (w && !w->IsWindowVisible()) g_EditOp = EDIT_OP_CROSS_ODN_CENTRE;
    if (g_EditOp != EDIT_OP_CROSS_ODN_CENTRE) {
        RefreshWindow();
        return;
    }
    // Either axis alone decides: a move of 9 pixels is still a click, 10 is a drag.
    const bool dragged = std::abs(point.x - m_Press.x) > DRAG_PIXELS || std::abs(point.y - m_Press.y) > DRAG_PIXELS;
    SetCrossOdnCentreAtClick(flags, m_Press.x, m_Press.y, point.x, point.y, dragged);
    // Looked up again, because w may be null or out of date after the call.
    if (CCrossOdn* opened = Window()) opened->ShowWindow(SW_SHOW);
}

void CEModeCrossOdn::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_CROSS_ODN); }

void CEModeCrossOdn::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
}
