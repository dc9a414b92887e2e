/*
 * Each entry point fills g_EditPoint in its own way, or leaves it as it stands, and then passes
 * StageEditPoint's result, a new index or 0, back to the caller.
 */
#include "modes/AppendPoint.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/EditPoint.h"
#include "app/EditPointStage.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"

int32_t AppendPointAtScreenPos(int x, int y, StagePosition position)
{
    PlaceEditPointAtPixel(x, y);
    if (position == StagePosition::AtPixel) TinInterpolateZ(g_EditPoint.X, g_EditPoint.Y);
    return StageEditPoint();
}

int32_t AppendEditPoint()
{
    if (!g_View3D && g_RndCount > 0) {
        const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
        const double world[3] = {g_EditPoint.X, g_EditPoint.Y, g_EditPoint.Z};
        POINT at{0, 0};
        ProjectPoint(&g_ViewProj, world, &at);
        // The distance is squared: a point 7 pixels off (49) refuses the append, one 8 off (64)
        // does not.
        if (PickNearestPoint(at.x, at.y, APPEND_NEAR_POINT_RADIUS2) != 0) return 0;
    }
    if (EnsureRndAppendRoom() != 0) return 0;
    // Clears the height an earlier entry left in the shared record.
    g_EditPoint.Z = 0.0;
    TinInterpolateZ(g_EditPoint.X, g_EditPoint.Y);
    return StageEditPoint();
}

int32_t AppendRandomPoint() { return StageEditPoint(); }
