#pragma once
// Inside the Qt peer: the host object, the widgets kept for each window and the
// helpers the peer's sources share. Only platform/qt's own sources include this.
//
// Who calls what:
//   the program     StartQtPeer, then SetUiHost(GetQtUiHost()), its message
//                   loop, and StopQtPeer once its windows are gone;
//   the testkit     StartQtPeer and SetUiHost(itself); it hands CreatePeer,
//                   ProcessEvents and CursorChanged on to this host and answers
//                   modal loops, boxes and file dialogs itself;
//   the core        CreatePeer for every new window, then Changed and Detach on
//                   the returned peer, and the IUiHost services;
//   this peer       the UserInput* entry points for what the user does, and
//                   UserDispatchPosted / UserPaintPending / UserRunIdle from the
//                   Qt event loop (the last two only while it is the UI host).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/user/UiHost.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QApplication;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QPaintEvent;
class QShowEvent;
class QSocketNotifier;
class QTimer;
class QTreeWidget;

namespace qtpeer {

// The menu handle a pop-up shows (a property of the QMenu).
constexpr const char* kMenuHandleProperty = "terravaMenu";

// What shows a window: a top-level window, a surface the core paints, or one of
// the native widgets standing for a standard control.
enum class WidgetKind {
    TopLevel,
    Surface,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    LineEdit,
    TextEdit,
    Label,
    ComboBox,
    ListBox,
    Tree,
    Progress,
    Slider,
};

struct PeerWindow {
    HWND hwnd = nullptr;
    WidgetKind kind = WidgetKind::Surface;
    QPointer<QWidget> widget;     // the top-level window, or the child's own widget
    QPointer<QWidget> client;     // where the surface shows and child windows go
    QPointer<QMenuBar> menuBar;   // top-level windows only
    bool menuSyncQueued = false;  // a menu-bar rebuild waits in the Qt queue
    bool menuSyncAfterPopup = false;  // rebuild once the open pop-up closes
    QString menuSignature;            // the menu as the bar shows it
};

// A top-level window as it stood on the screen: tests on a real display read
// this to see a window that came and went between two of their looks.
struct ShownWindow {
    HWND hwnd = nullptr;
    QString caption;        // its text when last shown or painted
    double shownAt = 0;     // seconds since the peer started
    double hiddenAt = -1;   // -1 while it stands
    int paints = 0;         // pictures of its client area put on the screen
};

// The one widget class the core paints: its paint event brings the window's
// surface up to date and copies it to the screen.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(HWND hwnd, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    HWND m_hwnd;
};

// The host: one object for the whole peer. It filters every event of the
// application (installed on construction) and keeps the widgets of each window.
class QtUiHost final : public QObject, public IUiHost {
public:
    QtUiHost();
    ~QtUiHost() override;
    // The running host (null before StartQtPeer and after StopQtPeer).
    static QtUiHost* Instance();

    // ---- IUiHost (QtHost.cpp; CreatePeer in QtWindows.cpp, TrackPopupMenu in QtMenus.cpp)
    IWindowPeer* CreatePeer(HWND hwnd) override;
    void ProcessEvents() override;
    void WaitForEvents() override;
    void Wake() override;
    void RunModalLoop(HWND modal, const std::function<bool()>& done) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    FileDialogResult FileDialog(const FileDialogRequest& request) override;
    bool ChooseColor(HWND owner, COLORREF* color, COLORREF* customColors) override;
    bool BrowseFolder(const FolderDialogRequest& request, std::string* folder) override;
    UINT TrackPopupMenu(HMENU menu, int x, int y, HWND owner) override;
    void TimerSet(HWND hwnd, UINT_PTR id, UINT elapseMs) override;
    void TimerKilled(HWND hwnd, UINT_PTR id) override;
    bool WatchDescriptor(int fd, bool on) override;
    void CursorChanged(HCURSOR cursor) override;
    void WarpCursor(int x, int y) override;
    void ClipboardSet(const std::string& text) override;
    bool ClipboardGet(std::string* text, bool* held = nullptr) override;
    SIZE ScreenSize() override;
    int MenuBarHeight() override;

    // Connects the idle run to the event dispatcher (after the application exists).
    void HookEventLoop();
    // Input arrived: the idle work runs again before the next wait.
    void IdleDue() { m_idleDue = true; }

    // ---- Window peers (QtWindows.cpp)
    void Changed(HWND hwnd, unsigned changes, const RECT* dirty);
    void Detach(HWND hwnd);
    PeerWindow* Find(HWND hwnd);
    // The window a widget (or a part of one, such as a list's viewport) stands
    // for; null for widgets of no window and for pop-ups of a control.
    HWND HwndOf(const QObject* object) const;
    // The window whose own widget (or top-level client) is exactly this one.
    HWND ExactHwndOf(const QObject* object) const;
    // The outermost widget of a window: the top-level window or the child's widget.
    QWidget* OuterWidget(HWND hwnd);
    // The widget the window's surface shows in, if it has one.
    QWidget* SurfaceOf(HWND hwnd);
    void PaintSurface(QWidget* widget, HWND hwnd, QPaintEvent* event);
    // The top-level windows shown since the start, the last kShownKept of them.
    const std::deque<ShownWindow>& ShownWindows() const { return m_shown; }
    static constexpr size_t kShownKept = 64;
    // A top-level window was moved or resized (by the user when fromUser).
    void TopLevelGeometryChanged(HWND hwnd, bool fromUser);
    // Qt activated a top-level window.
    void TopLevelActivated(HWND hwnd);
    // Brings the core's active window to the front of the screen, the windows
    // it owns above it, and a modal dialog of the peer's own above all.
    void RaiseActiveWindow();
    // The shown top-level windows as the peer stacked them, bottom first.
    const std::vector<HWND>& Stacking() const { return m_stacking; }
    // The widget under the mouse that the cursor of the core applies to.
    void SetMouseWidget(QWidget* widget) { m_mouseWidget = widget; }
    // Runs a user's action on a window's widget: while it runs, changes the
    // core reports for that window do not move the widget's caret; afterwards
    // the widget takes the core's state again (the core decides, as with a
    // check box whose click the program ignores).
    template <class F>
    void FromUser(HWND hwnd, F&& action);

    // ---- Menus (QtMenus.cpp)
    void QueueMenuSync(HWND hwnd);
    void SyncMenuBar(HWND hwnd);
    // Fills menu from hmenu; items of a menu bar report their commands to owner.
    void PopulateMenu(QMenu* menu, HMENU hmenu, HWND owner, bool fromMenuBar);
    // A pop-up of a menu bar or of a tracked menu is about to open.
    void PopupOpening(QMenu* menu);
    // A pop-up for hmenu (position within its parent menu) that updates itself as it opens.
    QMenu* NewPopup(const QString& title, QWidget* parent, HMENU hmenu, HWND owner, int position, bool fromMenuBar);

    // ---- Input (QtInput.cpp)
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A drag entering or moving over top-level window top: accepted, as a
    // copy, when it carries local files and the window under it takes them.
    void DragOver(HWND top, QDragMoveEvent* event);
    // The drop: its local files go to the core at the point in the client area
    // of the window under it.
    void Drop(HWND top, QDropEvent* event);

protected:
    bool event(QEvent* event) override;

private:
    void CreateWidgets(PeerWindow& w);
    void Apply(PeerWindow& w, unsigned changes, const RECT* dirty);
    void ApplyGeometry(PeerWindow& w);
    void LayoutTopLevel(PeerWindow& w);
    int MenuBarHeight(const PeerWindow& w) const;
    void ApplyStyle(PeerWindow& w);
    void ApplyText(PeerWindow& w);
    void ApplyItems(PeerWindow& w);
    void ApplyTreeItems(HWND hwnd, QTreeWidget* tree);
    void ApplySelection(PeerWindow& w);
    void ApplyImage(PeerWindow& w);
    void ApplyFont(PeerWindow& w);
    void ApplyFocus(PeerWindow& w);
    void ApplyDropAcceptance(HWND hwnd);
    // The window under pos of top-level window top (pos in its widget's
    // coordinates), with pos in that window's client area.
    HWND DropWindowAt(HWND top, const QPoint& pos, POINT* client);
    void ConnectInput(PeerWindow& w);
    // Notes a top-level window shown or hidden in the list of shown windows.
    void NoteShown(HWND hwnd, bool visible);
    // Raises a top-level window and then the shown windows it owns above it.
    void RaiseWithOwned(HWND hwnd);
    // Moves a window to the top of the stacking order, or takes it out.
    void NoteStacked(HWND hwnd, bool onTop);
    ShownWindow* OpenShown(HWND hwnd);
    void RunIdle();
    bool KeyEvent(HWND hwnd, QKeyEvent* event);
    // The whole notches of a wheel turn over hwnd, parts kept for the next turn.
    int WheelNotches(HWND hwnd, int delta);
    bool MouseEvent(HWND hwnd, QWidget* widget, QEvent* event);

    std::unordered_map<HWND, std::unique_ptr<PeerWindow>> m_windows;
    std::map<std::pair<HWND, UINT_PTR>, QTimer*> m_timers;
    std::map<int, QSocketNotifier*> m_watches;   // by descriptor
    std::atomic<bool> m_wakePending{false};
    bool m_inIdle = false;
    bool m_idleDue = true;         // input or messages came since the last idle run
    bool m_wakeFromIdle = false;   // the pending wake-up is for what idle work posted
    HWND m_painting = nullptr;     // window whose surface is being shown
    HWND m_inputFrom = nullptr;    // window whose widget reports a user action
    int m_applying = 0;            // depth of the peer's own changes to widgets
    // The last window the peer asked the window system to activate, and when:
    // activations of other windows arriving shortly after are answers to
    // earlier requests, not the user's.
    HWND m_activationAsked = nullptr;
    std::chrono::steady_clock::time_point m_activationAskedAt;
    QPointer<QWidget> m_mouseWidget;
    HWND m_wheelWindow = nullptr;   // where the wheel's parts of a notch were gathered
    int m_wheelRest = 0;
    bool m_overrideCursor = false;
    std::deque<ShownWindow> m_shown;
    std::vector<HWND> m_stacking;   // shown top-level windows, bottom first
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};

template <class F>
void QtUiHost::FromUser(HWND hwnd, F&& action)
{
    const HWND saved = m_inputFrom;
    m_inputFrom = hwnd;
    action();
    if (PeerWindow* w = Find(hwnd)) {
        ++m_applying;
        Apply(*w, PeerChange::Text | PeerChange::Check | PeerChange::Selection | PeerChange::Range, nullptr);
        --m_applying;
    }
    m_inputFrom = saved;
}

// ---- Text -----------------------------------------------------------------------

QString FromCp932(const std::string& cp932);
std::string ToCp932(const QString& text);
// The user's text of an edit told to the program as CP932, with whether every
// character was held (one CP932 lacks becomes '?': the program's path fields
// refuse such text instead of taking it as a name).
void UserTypedText(HWND hwnd, const QString& text);
// A window's text as Qt text.
QString WindowTextOf(HWND hwnd);
// Win32 '&' mnemonics removed ("&&" stays one '&'), for widgets that show no mnemonic.
QString WithoutMnemonics(const QString& text);

// ---- File dialogs (QtHost.cpp) ----------------------------------------------------

// The text a cell of a file dialog's list shows (the dates in the Japanese form).
QString ShownFileListText(const class QModelIndex& index);

// ---- Input helpers (QtInput.cpp) --------------------------------------------------

// The application object: a QApplication that notes which object a key event
// is delivered to first, so that the event filter hands each key to the core
// once although Qt passes an ignored key on to the parent widgets.
QApplication* CreatePeerApplication(int& argc, char** argv);
// True while Qt delivers a key event (focus moves made then are the user's).
bool DeliveringKey();

// The virtual-key code of a Qt key (0 when there is none).
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key a virtual-key code stands for (for simulated input).
int QtKeyOf(int vk);

} // namespace qtpeer
