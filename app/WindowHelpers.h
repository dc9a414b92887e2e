#pragma once
// Helpers every long computation and every command uses with windows: the
// message pump between work steps, placing a dialog over the main view, and
// message boxes centred on the main view.

#include <initializer_list>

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
// Moves dialog, already placed over the main view, off those of others that
// it covers: to the top of the view's other side, else under a window it
// covered, shortened to end at the view's bottom (never to less than half its
// height). Where no place is free it stays. Null or closed others are left out.
void MoveDialogOffWindows(CWnd* dialog, std::initializer_list<const CWnd*> others);
// A message box centred on the main view with title as its caption; returns
// the button pressed.
int ShowShadowMessage(const char* title, const char* text, unsigned style);

// Says once, at start-up, which of the config and data folders the program
// cannot name (settings and recent files are then neither read nor kept);
// nothing when it can name both.
void SayUnheldUserFolders();

// The windows' answers to app/BusyWindows.h (InstallWindowRequests calls it).
void InstallBusyWindows();
// Places each modeless tool window as it first shows, so that it covers no
// other: where the user last left it (kept in the settings), else where its
// own code put it, else the first free place from the main view's corner
// (InstallWindowRequests calls it).
void InstallToolWindowPlacement();
