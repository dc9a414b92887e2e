#pragma once
// What the TIN commands show: message boxes owned by the main frame with an
// empty caption. Does nothing it cannot do while the frame does not exist.

#include "platform/base/Win32Types.h"
#include "app/ViewRequests.h"   // RedrawMainViewFull, ShowStatusText, ShowWaitCursor

// The main frame's window, or null.
HWND TinMessageOwner();
// A message box owned by the main frame with an empty caption; the button pressed.
int TinMessageBox(const char* text, UINT type);
