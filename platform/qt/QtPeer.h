#pragma once
// The Qt peer's face to the rest of the program. No Qt type appears here: the
// programs and the testkit start and stop the peer through these calls only.
//
// A program calls StartQtPeer, installs the host with SetUiHost(GetQtUiHost()),
// runs its message loop, destroys its windows and calls StopQtPeer. The testkit
// (HeadlessUi with a peer) starts the peer and installs itself as the host,
// handing the window peers and event runs on to this one.

#include "platform/base/Win32Types.h"

#include <functional>
#include <string>
#include <vector>

// Creates the application object (offscreen when QT_QPA_PLATFORM says so),
// puts numeric formatting back to the C locale, which Qt takes from the
// environment, installs the dialog font (IPAPGothic, 12 pixels) and hooks the
// posted queue and the idle run into Qt's event loop. False when no display
// can be opened.
bool StartQtPeer(int& argc, char** argv);
// Ends the peer; the host is uninstalled first when it is the installed one.
// Windows still open lose their widgets.
void StopQtPeer();
bool IsQtPeerRunning();
// The peer as the window system's host (null until started).
class IUiHost* GetQtUiHost();

struct FileDialogRequest;
struct FileDialogResult;
struct FolderDialogRequest;

// Renders a window with its children as the screen would show them into a PNG
// file (folders are created); false when the window has no widget or the file
// cannot be written.
bool GrabWindowToPng(HWND hwnd, const char* utf8Path);

// Writes what the screen shows of the program, one thing a line, fields
// separated by tabs, texts in UTF-8, rectangles as screen x, y, width, height:
//   window   <handle> <rect> <caption>             a visible top-level window
//   control  <handle> <window> <id> <rect> <class> <text> <text pixels> <room>
//            (the last two as PeerWidgetState's textWidth and textRoom)
//   column   <list> <index> <width> <heading>      of a report list
//   cell     <list> <row> <column> <pixels the text needs> <text> <rect>
//            (where the cell stands on the screen, scrolled as it is)
//   scroll   <list> <h|v> <last> <page> <position> a scroll bar the list shows
//            (h in pixels, v in rows)
//   focus    <handle>                              the window with the keyboard focus
//   menubar  0 <enabled> <rect> <title>            a title of a window's menu bar
//   menuitem <command id> <enabled> <rect> <text>  an item of an open pop-up (id 0: a sub-menu)
//   box      <rect> <caption> <text>               a message box
//   filedialog <rect> <title>
//   filetype <position from 1> <chosen 0/1> <text> an entry of its type list
//   shown    <handle> <shown at> <hidden at> <paints> <caption>
//            a top-level window shown since the start (the last 64), seconds
//            since the peer started (-1: still shown), its pictures put on the
//            screen: a window that came and went between two looks
// False when the file cannot be written.
bool PeerWriteScreenText(const char* path);
// With TERRAVA_AUTOMATION_DIR naming a folder, a test on a real display asks
// for that text by creating the file "ask" there; the program answers with
// "screen.txt" (written whole before it appears) and removes "ask".
void WatchForScreenQuestions();

// ---- Probes for tests ------------------------------------------------------------
// What the widget of a window shows, and user actions made on the widget itself,
// so that tests see the peer's side without including Qt.

struct PeerWidgetState {
    std::string widgetClass;   // Qt class name ("QPushButton", ...); "SurfaceWidget" for surfaces
    std::string text;          // UTF-8: caption, label, edit or current combo text
    bool visible = false;      // shown on the (offscreen) screen
    bool enabled = false;
    bool toolTip = false;      // a tool-tip window: above every window, never activated
    int check = -1;            // 0, 1, 2 for check boxes and radio buttons
    int index = -1;            // current combo item or list row
    int count = 0;             // combo or list items
    int value = 0;             // progress or slider position
    int minimum = 0;
    int maximum = 0;
    int x = 0, y = 0, width = 0, height = 0;   // in the parent's client area (screen for top-levels)
    // Caption of a button, check box, radio button, label or group box: the
    // pixels its shown text takes and the pixels the style gives it; the text
    // is cut when the first is larger. Both 0 without such a text.
    int textWidth = 0;
    int textRoom = 0;
};
// False when the window has no widget.
bool PeerWidgetStateOf(HWND hwnd, PeerWidgetState* out);
// 0x00RRGGBB of the window's widget as grabbed, at client point (x, y); 0 outside.
unsigned PeerGrabPixel(HWND hwnd, int x, int y);
// A text of Qt's own widgets as the peer shows it (UTF-8), for a source text
// of a Qt class ("QFileDialog", "&Open").
std::string PeerQtText(const char* context, const char* text);
// A click on a button widget, as its user makes it.
bool PeerSimulateClick(HWND hwnd);
// The close box of a top-level window.
bool PeerSimulateClose(HWND hwnd);
// The window system activating a top-level window (the user's click there as
// a window manager takes it, or the late answer to an earlier request).
bool PeerSimulateActivation(HWND hwnd);
// The shown top-level windows in the order the peer stacked them on the
// screen, bottom first.
std::vector<HWND> PeerStackingOrder();
// A key pressed and released on the window's widget: virtual-key code and the
// text it types (UTF-8, may be empty).
bool PeerSimulateKey(HWND hwnd, int vk, const char* utf8Text);
// Typing text into the window's widget one character at a time.
bool PeerSimulateTyping(HWND hwnd, const char* utf8Text);
// The user picking an item of a combo or list widget.
bool PeerSimulateSelect(HWND hwnd, int index);
// A turn of the mouse wheel by angleDelta (120 a notch, less for a fine wheel)
// at client point (x, y) of the window's widget.
bool PeerSimulateWheel(HWND hwnd, int x, int y, int angleDelta);
// A left click (or double click) at client point (x, y) of the window's widget.
bool PeerSimulateMouseClick(HWND hwnd, int x, int y, bool doubleClick);
// A drag of urls (UTF-8 URL texts, "file:///..." for local files) from another
// program, with their text as well, offering a copy or a move and proposing
// the move (Shift held): it enters the window's widget at client point (x, y), moves there and
// is dropped.
struct PeerDropOutcome {
    bool accepted = false;   // the drag was taken as it entered and moved
    bool dropped = false;    // the drop was taken
    bool copied = false;     // as a copy, so the other program keeps its file
};
PeerDropOutcome PeerSimulateFileDrop(HWND hwnd, int x, int y, const std::vector<std::string>& urls);
// The menu bar of a top-level window as text: pop-ups as "Title[...]", items
// separated by '|', separators as "-", disabled items and pop-ups with "!"
// after their text, checked items starting with "*" (UTF-8, texts as shown
// with their '&' and tab).
std::string PeerDescribeMenuBar(HWND hwnd);
// Opens the menu-bar pop-ups that lead to command id (each one's update runs as
// it opens) and chooses the command; false when no enabled item has that id.
bool PeerChooseMenuItem(HWND hwnd, UINT id);

// The peer's own file dialog for request (as when the peer is the host); while
// it is open, during() runs and may act on it with the probes below. Returns
// the dialog's answer; false when the peer is not running.
bool PeerRunFileDialog(const FileDialogRequest& request, const std::function<void()>& during,
                       FileDialogResult* result);
// The same for the peer's folder browser: true and the chosen folder (CP932)
// in folder when a folder was taken; false when none was or the peer is not
// running.
bool PeerRunFolderDialog(const FolderDialogRequest& request, const std::function<void()>& during,
                         std::string* folder);
// On the peer's open file dialog: whether the extension panel's widget is shown
// inside it, the user choosing file type index (1-based), and the user naming
// a file (UTF-8 path) and pressing the accept button.
bool PeerFileDialogHoldsPanel(HWND panel);
bool PeerFileDialogChooseType(int index);
bool PeerFileDialogAccept(const char* utf8Path);
bool PeerFileDialogCancel();
// What the peer's open file dialog shows: the file types as listed, where it
// stands on the screen, and the row of one entry of its list (waiting up to
// waitMs for the folder to be read): each cell's text (UTF-8) and whether the
// column is wide enough to show it whole.
struct PeerFileDialogLook {
    std::vector<std::string> types;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> cells;
    std::vector<bool> whole;
};
bool PeerFileDialogLookAt(const char* utf8Entry, int waitMs, PeerFileDialogLook* out);
