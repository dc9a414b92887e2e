#pragma once
// What the TIN routines show: message boxes owned by the main frame with an
// empty caption, status-bar texts and redraws of the main view. Each does
// nothing it cannot do while the frame or the view does not exist.

#include "platform/base/Win32Types.h"
#include "ui/AlphaMessage.h"   // RedrawMainViewFull

// The main frame's window, or null.
HWND TinMessageOwner();
// A message box owned by the main frame with an empty caption; the button pressed.
int TinMessageBox(const char* text, UINT type);
// The text of status-bar pane 0.
void SetTinStatusText(const char* text);
// The wait cursor, or the arrow back.
void ShowWaitCursor(bool wait);
