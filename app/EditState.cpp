#include "app/EditState.h"

int32_t g_TriEditMode = 0;
int32_t g_PickPointA = 0;
int32_t g_PickPointB = 0;
