// The step-back key of the picking tools: the list work in PickLists.cpp, the
// view moved to the new last point and repainted here.

#include "app/PickChains.h"
#include "app/PickLists.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <cstdlib>

namespace {

constexpr int32_t REDRAW_PICKS = 7;   // g_RedrawFlags of a repaint after a pick

// The view centre moves to point p when its projection lies more than half the
// view away from the screen centre (or behind the eye).
void CentreViewOnIfOffScreen(int32_t p)
{
    if (p < 1 || p > g_RndCount || !g_RndPoints) return;
    stRndPoint copy = g_RndPoints[p];
    POINT at{0, 0};
    const int code = ProjectPointRecord(&copy, &at);
    if (code == OUT_DEPTH || std::abs(at.x) > g_ViewWidth / 2 || std::abs(at.y) > g_ViewHeight / 2) {
        g_ViewCenterX = copy.X;
        g_ViewCenterY = copy.Y;
    }
}

} // namespace

void StepBackPick()
{
    const int32_t show = DropLastPickOfTool();
    if (show == PICK_STEP_NONE) return;
    CentreViewOnIfOffScreen(show);
    if (g_TriEditMode != 0 || g_RndEditMode != 0) {
        g_RedrawFlags = REDRAW_PICKS;
        RedrawMainView();
    }
}
