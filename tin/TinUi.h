#pragma once
// The main frame as the owner the TIN commands disable while they run. Their
// messages go through TinReportMessage (tin/TinMessages.h).

#include "platform/base/Win32Types.h"
#include "app/ViewRequests.h"   // RedrawMainViewFull, ShowStatusText, ShowWaitCursor

// The main frame's window, or null.
HWND TinMessageOwner();
