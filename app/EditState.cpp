/*
 * Holds the editing tools' shared state and resets it in two independent groups.
 */
#include "app/EditState.h"

int32_t g_EditOp = 0;
int32_t g_EditSubOp = 0;
int32_t g_RndEditMode = 0;
int32_t g_TriEditMode = 0;
int32_t g_PickPointA = 0;
int32_t g_PickPointB = 0;
int32_t g_PickPointC = 0;
int32_t g_PickPointD = 0;
int32_t g_PickHoleA = 0;
int32_t g_PickHoleB = 0;
int32_t g_RndListSel = 0;

// g_EditSubOp and the picks keep their values.
void ClearEditState()
{
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
}

// The hole picks and list selection stay.
void ClearPickedPoints()
{
    g_PickPointA = 0;
    g_PickPointB = 0;
    g_PickPointC = 0;
    g_PickPointD = 0;
}
