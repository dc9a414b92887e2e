#pragma once
// The staging record of the point being entered or edited by the point tools
// and dialogs (callers copy it whole into the point array), the copies of
// picked points the tools hand to their dialogs, and the take-back count.

#include "app/DataStore.h"

extern stRndPoint g_EditPoint;
// Copies of picked points A and B: the two points of the two-point dialogs,
// the reference points of the Trace Master output, the ends of a base-line
// segment while parallel points are made.
extern stRndPoint g_TraceRefPoint1;
extern stRndPoint g_TraceRefPoint2;
// Copies of picks C and D (the four-point intersection; the point after a
// base-line segment).
extern stRndPoint g_RefPointC;
extern stRndPoint g_RefPointD;
// What the point tools' Delete key may take back: after a register the index
// of the replaced point, -1 after one appended point, minus the number of
// points added by the parallel tool, 0 for nothing.
extern int32_t g_TakeBackCount;
