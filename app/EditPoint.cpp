/*
 * Storage for the staging record and picked-point copies, zeroed at start.
 */
#include "app/EditPoint.h"

stRndPoint g_EditPoint{};
stRndPoint g_TraceRefPoint1{};
stRndPoint g_TraceRefPoint2{};
stRndPoint g_RefPointC{};
stRndPoint g_RefPointD{};
int32_t g_TakeBackCount = 0;
