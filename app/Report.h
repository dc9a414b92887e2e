#pragma once
// How computations tell the user something or ask a yes/no question without
// knowing about windows: through handlers the windows install when the main
// frame is made (a message box owned as the call says). Without windows a
// report shows nothing and answers with the box's default button, so a
// computation run without windows goes on as if the user had pressed Enter.
// Tests install their own handler to read the texts and give answers.

#include "platform/base/CString.h"
#include "platform/base/WinConst.h"
#include "platform/base/Win32Types.h"

struct ReportHandlers {
    // The program's message box (caption: the program's name); returns the button id.
    int (*message)(const char* text, UINT type) = nullptr;
    // A message box owned by owner (null: no owner) with this caption.
    int (*messageTo)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
};
void InstallReportHandlers(const ReportHandlers& handlers);
ReportHandlers InstalledReportHandlers();

// The program's message box with text; the button pressed.
int ReportMessage(const char* text, UINT type = MB_OK);
// The text of string resource id in the program's message box.
int ReportMessage(UINT stringId, UINT type = MB_OK);
// A message box owned by owner with caption.
int ReportMessageTo(HWND owner, const char* text, const char* caption, UINT type);
// "<path> に保存できませんでした。" with the reason for errno error, in the program's box.
void ReportSaveFailureText(const char* path, int error);

// The button a box of this type answers when no one presses one: its default
// button (MB_DEFBUTTON2/3 honoured), IDOK for a plain box.
int DefaultButtonOf(UINT type);
