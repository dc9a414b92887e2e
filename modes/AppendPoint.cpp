#include "modes/AppendPoint.h"

#include "app/DataStore.h"

int32_t AppendPointAtScreenPos(int, int)
{
    if (EnsureRndAppendRoom() != 0 || !g_RndPoints) return 0;
    const int32_t index = g_RndCount + 1;
    ClearRndPoint(&g_RndPoints[index]);
    WriteRndEndRecord(g_RndPoints, index);
    return index;
}
