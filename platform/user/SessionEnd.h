#pragma once
// The program ended from outside: SIGTERM (a logout, `kill`, a shutdown),
// SIGHUP (the terminal or the session gone) and SIGINT (Ctrl+C in the terminal
// it was started from). The signal's handler does no work:
// it writes the signal's number into a pipe the window's loop watches, and the
// window gets msg posted to it on that loop (wParam the pipe's descriptor), as
// any other watched descriptor's message. The window does the work there and
// calls TakeSessionEndSignal to read what came.

#include "platform/base/Win32Types.h"

// Installs the handlers (a signal ignored when the program started stays
// ignored) and watches the pipe for hwnd. False, the handling of
// the signals left as it was, when the pipe cannot be made or the loop cannot
// watch descriptors.
bool WatchSessionEnd(HWND hwnd, UINT msg);
// The signal that came since the last call (the latest of several), 0 when
// none; the watch is set again, so that a later signal is posted again.
int TakeSessionEndSignal();
// The signals' earlier handling is back and the pipe is closed (the window's end).
void StopWatchingSessionEnd();
