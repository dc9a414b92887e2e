#pragma once
// A stand-in for the user in tests: scripts for modal dialogs by template id,
// answers to message boxes with a transcript of their texts (UTF-8, to compare
// with u8"" literals), answers to file, colour and folder dialogs and pop-up
// menus, timers fired by hand or by a fake clock, the key state ('Q' down at
// the Nth poll), idle runs and reading back the pixels a window painted.
// With the Qt peer (offscreen) the windows are real widgets too.

#include "platform/afx/AfxCore.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "platform/user/UiHost.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class HeadlessUi;

// Drives one open dialog from a script.
class DialogDriver {
public:
    DialogDriver(HeadlessUi& ui, HWND dialog) : m_ui(ui), m_dialog(dialog) {}
    HWND Handle() const { return m_dialog; }
    int TemplateId() const;
    HWND Item(int id) const;
    // A click as the user makes it (nothing happens on a disabled or hidden
    // control, nor on one its window cuts off).
    void Click(int id);
    // Typing into an edit as the user does (not into a hidden or cut-off one).
    void SetText(int id, const std::string& utf8);
    void SetCheck(int id, bool checked);
    void Select(int id, int index);
    void PressKey(int vk);
    void PressEnter() { PressKey(VK_RETURN); }
    void PressEscape() { PressKey(VK_ESCAPE); }
    void Close();
    std::string Text(int id) const;   // UTF-8
    // List views (report view): rows, cell texts (UTF-8), and clicks on a cell
    // as the user makes them (the row scrolled into view first; keys: MK_SHIFT,
    // MK_CONTROL held).
    int ListRowCount(int id) const;
    std::string ListText(int id, int row, int column) const;
    // What a user reads in a cell (row -1: the column's heading): the cell
    // scrolled into view, the list painted and the characters of the text
    // drawn in the cell that lie wholly inside it, UTF-8. A text cut by its
    // column lacks characters here, or ends in "..." when the list marks cuts.
    // Clears the text log (platform/gdi/TextLog.h).
    std::string ListShownText(int id, int row, int column);
    void ClickListCell(int id, int row, int column, UINT keys = 0);
    void DoubleClickListCell(int id, int row, int column);
    void RightClickListCell(int id, int row, int column);
    // A left-button drag from one cell to another: press, a first step past the
    // drag distance, moves to the target cell, release there.
    void DragListCells(int id, int row0, int column0, int row1, int column1);
    // A left click (press and release) at client point (x, y) of control id,
    // its centre when x or y is -1; id 0 is the dialog itself.
    void MouseClick(int id, int x = -1, int y = -1);
    std::string Caption() const;      // UTF-8
    int Check(int id) const;
    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;     // shown and not cut off by its window
    bool IsEnded() const;

private:
    void PressOnListCell(int id, int row, int column, UINT down, UINT up, UINT keys);

    HeadlessUi& m_ui;
    HWND m_dialog;
};

// Drives a file dialog while it is open: its extension panel, the file type
// and the user's accepting or cancelling.
class FileDialogDriver {
public:
    FileDialogDriver(HeadlessUi& ui, const FileDialogRequest& request);
    const FileDialogRequest& Request() const { return m_request; }
    bool HasPanel() const { return m_request.panel != nullptr; }
    // The extension panel's controls (a dialog without one fails the test).
    DialogDriver Panel();
    // The file type the dialog shows (1-based), and the user picking another.
    int Type() const { return m_result.filterIndex; }
    void SelectType(int index);
    // The user accepts these paths (UTF-8 or CP932); true when the dialog took
    // them and closed, false when the program refused them (it stays open).
    bool Accept(const std::vector<std::string>& paths);
    bool Accept(const std::string& path) { return Accept(std::vector<std::string>{path}); }
    void Cancel();
    // Shows the dialog as the Qt peer does (the kit started with the peer);
    // during() acts on it through the peer's file-dialog probes, and the
    // peer's answer becomes this dialog's.
    void ShowWithPeer(const std::function<void()>& during);
    // Closed: accepted, cancelled, or its frame hidden by the program.
    bool IsEnded() const;
    const FileDialogResult& Result() const { return m_result; }

private:
    HeadlessUi& m_ui;
    const FileDialogRequest& m_request;
    FileDialogResult m_result;
    bool m_ended = false;
};

struct MessageBoxRecord {
    std::string text;      // UTF-8
    std::string caption;   // UTF-8
    UINT type = 0;
    HWND owner = nullptr;
    RECT ownerRect{};      // the owner's window rectangle when the box showed
    int answer = 0;
};

// A pop-up menu the program opened: its command ids (sub-menus depth-first,
// separators left out) and those of them shown grey, where and for which owner.
struct PopupRecord {
    std::vector<UINT> ids;
    std::vector<UINT> grayed;
    POINT at{};
    HWND owner = nullptr;
};

struct CmdUIState {
    bool handled = false;   // an update handler answered
    bool enabled = true;
    int checked = 0;
    std::string text;       // UTF-8; empty when not set
    bool textSet = false;
};

class HeadlessUi : public IUiHost {
public:
    // withPeer: windows also get Qt widgets (offscreen), so that what the peer
    // draws can be grabbed; without it no widget exists at all.
    explicit HeadlessUi(bool withPeer = false);
    ~HeadlessUi() override;
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // ---- Scripts
    // Runs script whenever a modal dialog of templateId opens (until replaced).
    void OnModal(int templateId, std::function<void(DialogDriver&)> script);
    // The next modal dialogs answered with these results, in order (any template).
    void NextModalResults(std::vector<INT_PTR> results);
    // Answers for the next message boxes, in order. Unanswered boxes with one
    // button are answered with it; unanswered questions fail the test.
    void AnswerMessageBoxes(std::vector<int> answers);
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_boxes; }
    // The texts of the message boxes shown, in order (UTF-8).
    std::vector<std::string> MessageBoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : m_boxes) texts.push_back(box.text);
        return texts;
    }
    // Runs action whenever a message box shows, before it is answered (until
    // replaced; an empty function ends it): a look at the program while the box
    // stands in its way.
    void OnMessageBox(std::function<void(const MessageBoxRecord&)> action) { m_onBox = std::move(action); }
    void ClearMessageBoxes() { m_boxes.clear(); }
    // Next file dialog: choose these paths (CP932 or plain ASCII), or cancel.
    void NextFileDialog(std::vector<std::string> paths);
    void NextFileDialogCancel();
    // The next file dialog is driven by script (what it leaves open is cancelled).
    void NextFileDialogScript(std::function<void(FileDialogDriver&)> script);
    const std::vector<FileDialogRequest>& FileDialogs() const { return m_fileRequests; }
    void NextColor(COLORREF color);
    void NextColorCancel();
    void NextFolder(const std::string& folder);
    void NextPopupChoice(UINT id);
    const std::vector<PopupRecord>& Popups() const { return m_popups; }

    // ---- Time, timers and keys
    FakeClock clock;
    bool IsTimerArmed(HWND hwnd, UINT_PTR id, UINT* period = nullptr) const;
    // Every timer the program keeps running (window, id).
    std::vector<std::pair<HWND, UINT_PTR>> ArmedTimers() const;
    // The shown windows with a part waiting to be painted.
    static std::vector<HWND> WindowsToPaint();
    // Delivers one tick of a timer now (as the peer would) and dispatches it.
    void FireTimer(HWND hwnd, UINT_PTR id);
    // Moves the fake clock and fires the timers that came due, in time order.
    void AdvanceClock(uint64_t ms);
    void SetKeyDown(int vk, bool down);
    // The key reads as down from the nth poll of GetAsyncKeyState (1 = first).
    void KeyDownAtPoll(int vk, int n);
    int KeyPolls(int vk) const;

    // ---- Running
    // Reports the watched descriptors that have something to read,
    // dispatches posted messages, runs idle work and paints what is due.
    void Pump();
    void RunIdle();
    // Files (UTF-8 paths) dropped from the desktop at client point at of hwnd,
    // then a pump; false when no window took the drop.
    bool DropFiles(HWND hwnd, const std::vector<std::string>& utf8Paths, POINT at = {10, 10});
    // Update-UI of a command as a menu would see it, routed from target.
    CmdUIState QueryCmdUI(CCmdTarget* target, UINT id, bool autoDisable = true);
    // 0x00RRGGBB of a window's painted surface at client (x, y); paints first.
    uint32_t SurfacePixel(HWND hwnd, int x, int y);
    // Failures the kit saw (unscripted modals and questions); tests may expect some.
    std::vector<std::string> Problems() const { return m_problems; }
    void ExpectProblems() { m_expectProblems = true; }

    // ---- IUiHost
    IWindowPeer* CreatePeer(HWND hwnd) override;
    void ProcessEvents() override;
    void WaitForEvents() override;
    void Wake() override {}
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
    void ClipboardSet(const std::string& text) override
    {
        m_clipboard = text;
        m_hasClipboard = true;
        m_clipboardHeld = true;
    }
    bool ClipboardGet(std::string* text, bool* held = nullptr) override;
    SIZE ScreenSize() override { return {1920, 1080}; }

    HCURSOR Cursor() const { return m_cursor; }
    // Clipboard text as the program left it (CP932).
    const std::string& ClipboardText() const { return m_clipboard; }
    // Puts UTF-8 text on the clipboard as another program does: the program
    // reads it as CP932, characters CP932 lacks as '?'.
    void ClipboardSetUtf8(const std::string& utf8)
    {
        bool held = true;
        ClipboardSet(Utf8ToCp932(utf8, &held));
        m_clipboardHeld = held;
    }

private:
    friend class FileDialogDriver;
    void Problem(const std::string& what);

    IUiHost* m_previous = nullptr;
    IUiHost* m_peer = nullptr;
    std::map<int, std::function<void(DialogDriver&)>> m_scripts;
    std::deque<INT_PTR> m_modalResults;
    std::deque<int> m_answers;
    std::vector<MessageBoxRecord> m_boxes;
    std::function<void(const MessageBoxRecord&)> m_onBox;
    struct FileAnswer {
        bool ok = false;
        std::vector<std::string> paths;
        std::function<void(FileDialogDriver&)> script;
    };
    std::deque<FileAnswer> m_files;
    std::vector<FileDialogRequest> m_fileRequests;
    std::deque<std::pair<bool, COLORREF>> m_colors;
    std::deque<std::string> m_folders;
    std::deque<UINT> m_popupChoices;
    std::vector<PopupRecord> m_popups;
    struct Timer {
        UINT period;
        uint64_t due;
    };
    std::map<std::pair<HWND, UINT_PTR>, Timer> m_timers;
    std::set<int> m_watched;   // descriptors armed, each reported once when readable
    std::map<int, bool> m_keyDown;
    std::map<int, int> m_keyAtPoll;
    mutable std::map<int, int> m_keyPolls;
    HCURSOR m_cursor = nullptr;
    std::string m_clipboard;
    bool m_hasClipboard = false;
    bool m_clipboardHeld = true;
    std::vector<std::string> m_problems;
    bool m_expectProblems = false;
    int m_modalDepth = 0;
};
