#pragma once
// The seam between the window system's own state and whatever shows it. A host
// (the Qt peer on a display or offscreen, the testkit's scripted host, or none)
// receives what the core decides and feeds user input back through the
// UserInput* calls below, the same entry points tests use. Without a host the
// core still works: modal dialogs and questions end at once with their cancel
// or default answer, timers fire only when told.

#include "platform/user/WinUser.h"

#include <functional>
#include <string>
#include <vector>

struct Surface;

// What changed in a window's state, for the peer to pull with ordinary calls.
enum class PeerChange : unsigned {
    Text = 1u << 0,
    Geometry = 1u << 1,
    Visible = 1u << 2,
    Enabled = 1u << 3,
    Check = 1u << 4,        // button check or pushed state
    Items = 1u << 5,        // list or combo items
    Selection = 1u << 6,    // list or combo selection, edit selection
    Range = 1u << 7,        // progress or slider range and position
    Style = 1u << 8,
    Font = 1u << 9,
    Focus = 1u << 10,
    Menu = 1u << 11,
    Surface = 1u << 12,     // the retained surface has new pixels
    Cursor = 1u << 13,
    Image = 1u << 14,       // icon or bitmap of a static or button
};
constexpr unsigned operator|(PeerChange a, PeerChange b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr unsigned operator|(unsigned a, PeerChange b) { return a | static_cast<unsigned>(b); }

// The peer of one window.
class IWindowPeer {
public:
    virtual ~IWindowPeer() = default;
    // changes is a set of PeerChange bits.
    virtual void Changed(HWND hwnd, unsigned changes, const RECT* dirty) = 0;
    // The window is going; the peer lets go of it (it may be deleted later).
    virtual void Detach(HWND hwnd) = 0;
};

// A request for a file dialog, and its answer.
struct FileDialogRequest {
    bool open = true;                     // false: save
    bool multiSelect = false;
    bool overwritePrompt = false;
    bool fileMustExist = false;
    std::string title;                    // CP932
    std::string initialDir;               // CP932
    std::string fileName;                 // CP932, initial name
    std::string defaultExt;
    // Filters as (description, pattern list) pairs, patterns separated by ';'.
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;                  // 1-based
    HWND owner = nullptr;
    // An extension panel: a child dialog of the dialog's frame window (a window
    // of the program that the host does not show itself) to be shown with the
    // file chooser. While the dialog runs the host reports the user's choice of
    // another file type, and asks before it accepts the chosen names (false:
    // refused, the dialog stays). The frame hidden or gone means cancelled.
    HWND panel = nullptr;
    std::function<void(int filterIndex)> typeChanged;
    std::function<bool(const std::vector<std::string>& paths, int filterIndex)> nameAccepted;
};
// Class name of the frame window that carries a file dialog's extension panel.
constexpr const char* FILE_DIALOG_FRAME_CLASS = "TerravaFileDialogFrame";
struct FileDialogResult {
    bool ok = false;
    std::vector<std::string> paths;       // CP932, full paths
    int filterIndex = 1;
};

struct FolderDialogRequest {
    std::string title;                    // CP932
    std::string initialDir;
    HWND owner = nullptr;
};

// The host: the peer, or the testkit standing in for the user.
class IUiHost {
public:
    virtual ~IUiHost() = default;

    // A new window: the host may give it a peer (null: no visual).
    virtual IWindowPeer* CreatePeer(HWND hwnd) = 0;
    // Lets pending input and repaints of the host run once, without waiting.
    virtual void ProcessEvents() = 0;
    // Waits until a message is posted, input arrives or a timer fires.
    virtual void WaitForEvents() = 0;
    // Another thread posted a message: wake the waiting UI thread.
    virtual void Wake() = 0;
    // Runs until done() answers true (a modal dialog ended, a quit came).
    virtual void RunModalLoop(HWND modal, const std::function<bool()>& done) = 0;
    // Shows a message box and returns the button pressed.
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    virtual FileDialogResult FileDialog(const FileDialogRequest& request) = 0;
    // true and *color set when the user chose a colour.
    virtual bool ChooseColor(HWND owner, COLORREF* color, COLORREF* customColors) = 0;
    // true and *folder (CP932) set when the user chose a folder.
    virtual bool BrowseFolder(const FolderDialogRequest& request, std::string* folder) = 0;
    // The id chosen from a pop-up menu at a screen point, 0 for none.
    virtual UINT TrackPopupMenu(HMENU menu, int x, int y, HWND owner) = 0;
    // A window timer was set (or reset) or killed.
    virtual void TimerSet(HWND hwnd, UINT_PTR id, UINT elapseMs) = 0;
    virtual void TimerKilled(HWND hwnd, UINT_PTR id) = 0;
    // Watch fd (on) until it has something to read, then call
    // UserInputDescriptorReady(fd) once and rest until asked again; off ends
    // the watch. False when this host cannot watch descriptors.
    virtual bool WatchDescriptor(int /*fd*/, bool /*on*/) { return false; }
    // The cursor shown over the application (a cursor handle of LoadCursor).
    virtual void CursorChanged(HCURSOR cursor) = 0;
    virtual void WarpCursor(int x, int y) = 0;
    // The clipboard's text was set by the program (CP932), or is read; held
    // (when given) false when the text read had characters CP932 lacks ('?'
    // in their place).
    virtual void ClipboardSet(const std::string& text) = 0;
    virtual bool ClipboardGet(std::string* text, bool* held = nullptr) = 0;
    // Size of the screen in pixels.
    virtual SIZE ScreenSize() = 0;
    // Height of a window's menu bar, which sits above its client area.
    virtual int MenuBarHeight() { return 20; }
};

// Installs the host (null: none). The host outlives every window it peers.
void SetUiHost(IUiHost* host);
IUiHost* GetUiHost();

// ---- Input from the host ------------------------------------------------------------
// Each runs what a user's action does in the system: the pre-translate chain
// first for keys and mouse, then the window's messages and notifications.

// Mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) at client point (x, y);
// keys are MK_* flags. The cursor position and button states follow.
void UserInputMouse(HWND hwnd, UINT msg, UINT keys, int x, int y);
void UserInputWheel(HWND hwnd, int delta, UINT keys, int screenX, int screenY);
// The mouse left every window of the program (windows tracking leave hear of it).
void UserInputMouseGone();
// A key went down or up (WM_KEYDOWN/WM_KEYUP/WM_SYSKEYDOWN/WM_SYSKEYUP). Returns
// true when the system consumed it; false lets a native control of the peer
// handle it (typing into an edit).
bool UserInputKey(HWND hwnd, UINT msg, int vk, LPARAM flags = 0);
// A character typed (CP932 code, a double-byte character as lead << 8 | trail).
// Returns true when the window's handlers consumed it; false lets a native
// control of the peer insert it.
bool UserInputChar(HWND hwnd, unsigned ch);
// A push button, check box or radio button clicked (enabled ones only).
void UserInputClick(HWND hwnd);
// The user changed an edit's text (or a combo's edit part) to text (CP932);
// held false when the typed text had characters CP932 lacks ('?' in text).
void UserInputEditText(HWND hwnd, const std::string& text, bool held = true);
// The user picked item index of a list or combo box (-1: none).
void UserInputSelect(HWND hwnd, int index);
// A list box item was double-clicked.
void UserInputDoubleClick(HWND hwnd, int index);
// The user moved a slider to pos (code TB_THUMBTRACK while dragging, TB_ENDTRACK at the end).
void UserInputSlider(HWND hwnd, int pos, int code);
// The keyboard focus moved to hwnd (null: away from the application).
void UserInputFocus(HWND hwnd);
// The user activated a top-level window.
void UserInputActivate(HWND hwnd);
// The close box of a top-level window.
void UserInputClose(HWND hwnd);
// The user moved or resized a top-level window (rectangle in screen coordinates).
void UserInputGeometry(HWND hwnd, const RECT& rect);
// A menu item chosen from the menu bar of hwnd.
void UserInputMenuCommand(HWND hwnd, UINT id);
// A pop-up of the menu bar is about to open: update-UI runs through WM_INITMENUPOPUP.
void UserInputMenuOpening(HWND hwnd, HMENU popup, int position);
// A timer of the host fired.
void UserInputTimer(HWND hwnd, UINT_PTR id);
// A watched descriptor has something to read: its message is posted.
void UserInputDescriptorReady(int fd);
// Files dropped from the desktop (UTF-8 paths) at client point of hwnd:
// WM_DROPFILES is posted to the window that takes the drop (UserDropTarget)
// with an HDROP of the paths in CP932 and the point in that window's client
// coordinates. False, with nothing posted, when no window takes the drop or
// no path is given.
bool UserInputDropFiles(HWND hwnd, const std::vector<std::string>& utf8Paths, POINT clientPoint);
// The window a drop of files on hwnd goes to: hwnd itself or its nearest
// ancestor that accepts files; null when none does, or while the top-level
// window is disabled (a modal dialog runs over it).
HWND UserDropTarget(HWND hwnd);
// The host saw a key or button go down or up (also while no window of ours has
// the focus, where it can tell).
void UserSetKeyState(int vk, bool down);
// Dispatches every posted message waiting, each after the pre-translate chain;
// a quit message stays queued for the main loop. False when a quit is pending.
bool UserDispatchPosted();
// Paints every window whose surface is out of date (the peer calls it before it
// shows a surface; the testkit after each step).
void UserPaintPending();
// The surface of a window, created on demand at the window's size; null for a
// window that does not exist.
Surface* UserWindowSurface(HWND hwnd);

// ---- Hooks ------------------------------------------------------------------------------

// Key state for tests: when set, GetAsyncKeyState and GetKeyState ask it first;
// it returns -1 to fall back to the recorded state.
using KeyStateHook = std::function<int(int vk, bool async)>;
void SetKeyStateHook(KeyStateHook hook);
// The pre-translate chain (the framework installs it): true consumes the message.
using PreTranslateHook = bool (*)(MSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);
// Run by the queue when it has nothing left (the framework's idle handler).
using IdleHook = void (*)();
void SetIdleHook(IdleHook hook);
// Runs the idle handler once (hosts call it when their event loop is about to wait).
void UserRunIdle();
// Called for every new window right after it exists and before its first
// message: the framework attaches its object and its window procedure here.
using CreateHook = void (*)(HWND hwnd, const CREATESTRUCT* cs);
void SetCreateHook(CreateHook hook);
// Called for every window just before its record goes (after WM_NCDESTROY).
using DestroyHook = void (*)(HWND hwnd);
void SetDestroyHook(DestroyHook hook);
// Where top-level windows go (the program installs it): firstShow runs just
// before a top-level window shows for the first time, where it may move it;
// userMoved after the user moved or sized one (UserInputGeometry).
struct PlacementHooks {
    void (*firstShow)(HWND hwnd) = nullptr;
    void (*userMoved)(HWND hwnd) = nullptr;
};
void SetPlacementHooks(const PlacementHooks& hooks);
// System metric override for tests (SM_CXICON and its like); value < 0 removes it.
void SetSystemMetricForTesting(int index, int value);
