/*
 * Places the staging point from a view pixel and appends it uncounted.
 */
#include "app/EditPointStage.h"

#include "app/DataStore.h"
#include "app/EditPoint.h"
#include "app/StartValues.h"

void PlaceEditPointAtPixel(int x, int y)
{
    const int centreX = g_ViewWidth / 2, centreY = g_ViewHeight / 2;
    g_EditPoint.Z = 0.0;
    if (g_ViewScale != 0.0) {
        g_EditPoint.Y = (x - centreX) / g_ViewScale + g_ViewCenterY;
        // Pixel rows grow downwards, so y is subtracted: at scale 2, a pixel 10 rows above the
        // centre gives g_ViewCenterX + 5.
        g_EditPoint.X = (centreY - y) / g_ViewScale + g_ViewCenterX;
    }
}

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
