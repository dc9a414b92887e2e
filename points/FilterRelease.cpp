/*
 * Invalidates what still holds old point indices; the TIN goes by zeroing its valid flag and line
 * count.
 */
#include "points/FilterRelease.h"

#include "app/DataStore.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"

void ReleaseOutlineAndTin()
{
    ClearOutline();
    ResetSelection();
    g_TriValid = 0;
    g_TriLineCount = 0;
    ClearUndoHistoryOfMainView();
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN, 1);
}
