#pragma once
// While the raster-tracing window is open, the edit keys (undo, cut, copy and
// paste) are its own commands: start a trace, cut it, drop the last traced
// point and restore one. The window registers the function that takes these
// key characters; without an open window or a registered function the keys do
// nothing.

constexpr char TRACE_KEY_START = '$';
constexpr char TRACE_KEY_CUT = '#';
constexpr char TRACE_KEY_DROP = '.';
constexpr char TRACE_KEY_RESTORE = '-';

using TraceKeyHandler = void (*)(char key);

// Registers handler (null: none) and gives the one it replaces.
TraceKeyHandler SetTraceKeyHandler(TraceKeyHandler handler);
// Passes key to the registered function while the raster-tracing window
// exists; false when nothing took it.
bool PassTraceKey(char key);
// The trace key of an edit command, or 0 for any other command.
char TraceKeyOfCommand(unsigned int id);
