/*
 * Skips the duplicate search unless two valid points exist, then resets what a changed marking
 * leaves stale in the point array.
 */
#include "tools/DupInvalidate.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "platform/user/WinUser.h"
#include "points/DupRemoval.h"

int RunDuplicatePointCheck(HWND status, bool keepLowest, double distance, int mark)
{
    if (!g_RndPoints) return 0;
    int32_t valid = 0;
    // Points count from 1, and the loop stops at the second valid one, since one alone has no
    // duplicate.
    for (int32_t i = 1; i <= g_RndCount && valid < 2; ++i)
        if (g_RndPoints[i].flag1 == 0) ++valid;
    if (valid < 2) return 0;
    RemoveDuplicatePoints(status, keepLowest ? DUP_KEEP_LOWEST : DUP_KEEP_HIGHEST, distance, g_RndPoints, false, true,
                          mark);
    if (status) SetWindowText(status, " ");
    for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].clipCode = 0;
    g_RndPoints[g_RndCount + 1].clipCode = RND_END_MARK;
    MarkModified(DATA_PART_POINTS, 1);
    return 0;
}
