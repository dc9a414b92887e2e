#pragma once
// Helpers every long computation and every command uses with windows: the
// message pump between work steps, placing a dialog over the main view, and
// message boxes centred on the main view.

class CWnd;

// Lets waiting messages run (input, repaints, timers). 1 when the queue is
// empty again, 0 when a quit message was met (it is posted again, so the main
// loop still ends).
int PumpPendingMessages();
// The same, but commands (WM_COMMAND) stay queued and run after the loop that
// pumps: a long computation is not re-entered by a menu, a key or a button.
int PumpPendingMessagesExceptCommands();
// Shows the main window at once, with its first paint, while it is still
// hidden: a data set named at start-up is read after the window is on the
// screen, so that the read's progress shows in it. Nothing when it shows.
void ShowMainWindowNow();
// Moves dialog over the main view: horizontal 0 left, 6 centre, 2 right;
// vertical 0 top, 6 centre, 8 bottom; any other code leaves that axis alone.
void PlaceDialogOnView(CWnd* dialog, int horizontal, int vertical);
// A message box centred on the main view with title as its caption; returns
// the button pressed.
int ShowShadowMessage(const char* title, const char* text, unsigned style);
