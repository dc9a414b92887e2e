#pragma once
// The message boxes of the TIN computations: owned by the main frame (when
// there is one) with an empty caption, as the TIN commands show theirs.

#include "platform/base/Win32Types.h"
#include "platform/base/WinConst.h"

// The button pressed (without windows: the box's default button).
int TinReportMessage(const char* text, UINT type);
