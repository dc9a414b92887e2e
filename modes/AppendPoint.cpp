#include "modes/AppendPoint.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/EditPoint.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"

namespace {

// Growth, then g_EditPoint copied behind the last point with the end mark after it.
int32_t StageEditPoint()
{
    if (EnsureRndAppendRoom() != 0 || !g_RndPoints) return 0;
    g_EditPoint.clipCode = 0;
    g_EditPoint.state = 0;
    const int32_t index = g_RndCount + 1;
    g_RndPoints[index] = g_EditPoint;
    WriteRndEndRecord(g_RndPoints, index);
    return index;
}

} // namespace

int32_t AppendPointAtScreenPos(int x, int y, StagePosition position)
{
    const int centreX = g_ViewWidth / 2, centreY = g_ViewHeight / 2;
    g_EditPoint.Z = 0.0;
    if (g_ViewScale != 0.0) {
        g_EditPoint.Y = (x - centreX) / g_ViewScale + g_ViewCenterY;
        g_EditPoint.X = (centreY - y) / g_ViewScale + g_ViewCenterX;
    }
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
        if (PickNearestPoint(at.x, at.y, APPEND_NEAR_POINT_RADIUS2) != 0) return 0;
    }
    if (EnsureRndAppendRoom() != 0) return 0;
    g_EditPoint.Z = 0.0;
    TinInterpolateZ(g_EditPoint.X, g_EditPoint.Y);
    return StageEditPoint();
}

int32_t AppendRandomPoint() { return StageEditPoint(); }
