#pragma once
// Files dropped on a window from the desktop's file manager. A window that
// accepts files (WS_EX_ACCEPTFILES, set by DragAcceptFiles) is posted
// WM_DROPFILES with an HDROP in wParam; the handle names the dropped paths
// (CP932, as the program keeps paths) and the point of the drop, and lives
// until DragFinish. A drop on a window that does not accept files goes to its
// nearest ancestor that does. The host delivers drops through
// UserInputDropFiles (platform/user/UiHost.h).

#include "platform/user/WinUser.h"

#include <string>

TERRAVA_DECLARE_HANDLE(HDROP);

// The index of DragQueryFile that asks for the number of files.
constexpr UINT kDragQueryFileCount = 0xFFFFFFFF;

// Sets or clears WS_EX_ACCEPTFILES of the window (the peer hears of the change).
void DragAcceptFiles(HWND hwnd, BOOL accept);
// Path index of the drop into buffer (size bytes with the terminator): the bytes
// copied without the terminator. A path longer than the buffer is cut to
// size - 1 bytes, one byte fewer where the cut would split a double-byte
// character. index kDragQueryFileCount gives the number of paths; a null
// buffer gives the length of path index. 0 for an unknown handle, an index out
// of range or a buffer of size 0.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// Dropped paths the program cannot spell (Cp932PathOf: their CP932 form would
// name another file) are not among the paths above; this is the message that
// names them (CP932), "" when there are none.
std::string DragRefusedText(HDROP drop);
// The point of the drop in the client coordinates of the window the message
// went to; TRUE when it lies in that window's client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Lets go of the handle; an unknown handle is ignored.
void DragFinish(HDROP drop);
