// The window system's own rules, driven through the same entry points the peer
// uses: notifications of the standard controls, synchronous sizing, the
// destroy order, modal runs that disable their owner, the dialog keys, the
// posted queue with its quit message, and timers. No widgets.

#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A top-level window that records the notifications of its children.
struct Recorder {
    // Null outside the fixture. The message loop test uses the same window without a log, so each
    // use in Proc checks the pointer first.
    static std::vector<std::string>* log;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // Written as "id:code" with the code signed; a posted command 42 with nothing in the high
        // word reads "42:0".
        if (msg == WM_COMMAND && log)
            log->push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(static_cast<SHORT>(HIWORD(wParam))));
        if (msg == WM_CONTEXTMENU && log) log->push_back("contextmenu");
        if (msg == WM_SIZE && log)
            log->push_back("size " + std::to_string(LOWORD(lParam)) + "x" + std::to_string(HIWORD(lParam)));
        // Recorded messages go on to the default handling as well, so listening does not change
        // how the window behaves.
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};
std::vector<std::string>* Recorder::log = nullptr;

// The class is registered once for the process. Creating the window can itself log a size, so
// tests that compare the log empty it afterwards.
HWND MakeRecorderWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder::Proc;
        wc.lpszClassName = "TestRecorder";
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindowEx(0, "TestRecorder", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                          nullptr, nullptr, nullptr);
}

// For a child window the menu argument carries the control id, widened to pointer size before the
// cast.
HWND Child(HWND parent, const char* cls, DWORD style, int id, const char* text = "")
{
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override { Recorder::log = &log; }
    // Runs before the log member is destroyed, so a message that comes later finds a null pointer
    // and not a dead vector.
    void TearDown() override { Recorder::log = nullptr; }
    HeadlessUi ui;
    std::vector<std::string> log;
};

} // namespace

TEST_F(WindowSystemTest, NotificationsFollowTheSystemRules)
{
    HWND top = MakeRecorderWindow();
    HWND check = Child(top, WC_BUTTON, BS_AUTOCHECKBOX, 10);
    // WS_GROUP opens the group and radioB joins it by lacking the style; the exclusive choice
    // checked below depends on that.
    HWND radioA = Child(top, WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 11);
    HWND radioB = Child(top, WC_BUTTON, BS_AUTORADIOBUTTON, 12);
    HWND edit = Child(top, WC_EDIT, ES_AUTOHSCROLL, 13);
    HWND combo = Child(top, WC_COMBOBOX, CBS_DROPDOWNLIST, 14);
    // Without LBS_NOTIFY a list box sends its parent no LBN_SELCHANGE.
    HWND list = Child(top, WC_LISTBOX, LBS_NOTIFY, 15);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));

    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // An edit sends EN_UPDATE before EN_CHANGE, and the expected lists keep that order.
    const std::string en = std::to_string(EN_CHANGE), upd = std::to_string(EN_UPDATE);
    // The cases share their controls and run in order. BM_SETCHECK checks the box so that BM_CLICK
    // clears it again, and the user's list choice notifies although item 0 is already selected.
    const Case cases[] = {
        {"BM_SETCHECK is silent", [&] { SendMessage(check, BM_SETCHECK, BST_CHECKED, 0); }, {}},
        {"BM_CLICK notifies", [&] { SendMessage(check, BM_CLICK, 0, 0); }, {"10:0"}},
        {"a user click notifies", [&] { UserInputClick(radioB); }, {"12:0"}},
        {"SetWindowText on an edit changes it", [&] { SetWindowText(edit, "1.5"); }, {"13:" + upd, "13:" + en}},
        {"typing into an edit changes it", [&] { UserInputEditText(edit, "2"); }, {"13:" + upd, "13:" + en}},
        {"CB_SETCURSEL is silent", [&] { SendMessage(combo, CB_SETCURSEL, 1, 0); }, {}},
        {"a user selection notifies", [&] { UserInputSelect(combo, 0); },
         {"14:" + std::to_string(CBN_SELCHANGE), "14:" + std::to_string(CBN_SELENDOK)}},
        {"LB_SETCURSEL is silent", [&] { SendMessage(list, LB_SETCURSEL, 0, 0); }, {}},
        {"a user list selection notifies", [&] { UserInputSelect(list, 0); }, {"15:" + std::to_string(LBN_SELCHANGE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.act();
        std::vector<std::string> commands;
        // Sizes and the focus changes of the edit are side effects of the actions, so they are
        // dropped before the exact comparison.
        for (const auto& l : log)
            if (l.rfind("size", 0) != 0 && l.find(":" + std::to_string(EN_SETFOCUS)) == std::string::npos &&
                l.find(":" + std::to_string(EN_KILLFOCUS)) == std::string::npos)
                commands.push_back(l);
        EXPECT_EQ(commands, c.expected);
    }
    // The radio group stays exclusive, and the check box toggled on its click.
    EXPECT_EQ(SendMessage(radioA, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(radioB, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Going back to the first button shows that the group clears the other one in both directions.
    UserInputClick(radioA);
    EXPECT_EQ(SendMessage(radioB, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Unchecked after two changes: the first case set the box and the click of the second toggled
    // it.
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A disabled button ignores clicks.
    EnableWindow(check, FALSE);
    log.clear();
    UserInputClick(check);
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowSystemTest, SizingIsSynchronous)
{
    HWND top = MakeRecorderWindow();
    // Removes what the creation logged, so the last entry can only come from MoveWindow.
    log.clear();
    MoveWindow(top, 10, 20, 640, 480, TRUE);
    ASSERT_FALSE(log.empty());
    // No queue is pumped in between: WM_SIZE has arrived by the time MoveWindow returns.
    EXPECT_EQ(log.back(), "size 640x480");
    RECT r;
    GetClientRect(top, &r);
    // The client area is as wide as the whole window, so the frame takes no room here.
    EXPECT_EQ(r.right, 640);
    HWND child = Child(top, WC_STATIC, 0, 5);
    MoveWindow(child, 30, 40, 10, 10, TRUE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 40);   // 10 (frame) + 30
    // The child's place counts from its parent's client area: 20 for the window plus 40 for the
    // child.
    EXPECT_EQ(r.top, 60);
}

namespace {

// A modeless window that deletes itself when its window goes, as tool
// windows held in a global pointer do.
class CSelfDeleting;
// Set by the constructor and cleared by the destructor, so a null pointer tells that the object is
// gone.
CSelfDeleting* g_selfDeleting = nullptr;
// Null unless a test is listening. It points to a vector local to the test, which has to reset it
// before returning.
std::vector<std::string>* g_destroyLog = nullptr;

class CSelfDeleting : public CWnd {
public:
    CSelfDeleting() { g_selfDeleting = this; }
    ~CSelfDeleting() override
    {
        g_selfDeleting = nullptr;
        if (g_destroyLog) g_destroyLog->push_back("deleted");
    }
    // The last call the object gets for its window, and so the place to delete it. Objects of this
    // class must come from new, and nothing may touch a member after the delete.
    void PostNcDestroy() override
    {
        if (g_destroyLog) g_destroyLog->push_back("post-nc-destroy");
        delete this;
    }
    void OnDestroy()
    {
        if (g_destroyLog) g_destroyLog->push_back("destroy");
        CWnd::OnDestroy();
    }
    // DestroyWindow runs through PostNcDestroy, so the object is already deleted when it returns.
    // No statement that uses the object may follow it.
    void OnClose()
    {
        // Destroys itself inside its own handler.
        DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfDeleting, CWnd)
    ON_WM_DESTROY()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

} // namespace

TEST_F(WindowSystemTest, ModelessWindowDeletesItselfAndClearsItsPointer)
{
    std::vector<std::string> order;
    g_destroyLog = &order;
    // There is no matching delete in the test; closing the window frees the object.
    auto* w = new CSelfDeleting;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "tool", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    // Saved now because w dangles after the close, while the plain handle can still be given to
    // IsWindow.
    HWND h = w->m_hWnd;
    HWND child = Child(h, WC_BUTTON, 0, 7);
    ASSERT_EQ(g_selfDeleting, w);
    UserInputClose(h);
    EXPECT_EQ(g_selfDeleting, nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(child));
    // The destroy handler runs while the object is whole, PostNcDestroy follows once the window
    // has gone, and the destructor comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"destroy", "post-nc-destroy", "deleted"}));
    g_destroyLog = nullptr;
}

namespace {

// Has no default button and no IDOK button, which the Enter case relies on. It is registered by
// address, so it has to outlive the dialogs that use it.
const DialogTemplate kPlain = [] {
    DialogTemplate t;
    t.id = 9001;
    t.caption = "試験";
    t.controls = {Edit(100), Push(101, "実行"), Push(IDCANCEL, "キャンセル")};
    return t;
}();

// Button 101 is the default, and there is no IDCANCEL button: Escape has to give IDCANCEL without
// one to press.
const DialogTemplate kWithDefault = [] {
    DialogTemplate t;
    t.id = 9002;
    t.caption = "既定";
    t.controls = {Edit(100), DefPush(101, "実行"), Push(102, "中止")};
    return t;
}();

// Notes the id of each click command before acting on it, so a test can compare the first command
// with the result of the run.
class CRecordingDialog : public CDialog {
public:
    CRecordingDialog(UINT id, CWnd* parent) : CDialog(id, parent) {}
    std::vector<int> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
        // Button 101 ends the dialog with its own id. The rest goes to CDialog, whose handling of
        // IDOK and IDCANCEL closes the dialog.
        if (LOWORD(wParam) == 101) {
            EndDialog(101);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

} // namespace

TEST_F(WindowSystemTest, ModalDialogDisablesItsOwnerWhileItRuns)
{
    RegisterDialogTemplate(&kPlain);
    HWND top = MakeRecorderWindow();
    // Starts as true so that the test fails if the script below never runs.
    bool ownerEnabledInside = true;
    // The script has to be in place before DoModal, which does not return until the dialog has
    // ended. Clicking 101 inside it is what ends the run.
    ui.OnModal(9001, [&](DialogDriver& d) {
        ownerEnabledInside = IsWindowEnabled(top);
        EXPECT_EQ(d.Caption(), U8(u8"試験"));
        d.Click(101);
    });
    CRecordingDialog dlg(9001, CWnd::FromHandle(top));
    EXPECT_EQ(dlg.DoModal(), 101);
    EXPECT_FALSE(ownerEnabledInside);
    // The owner has to be enabled again and active once the run is over; otherwise the user would
    // be left with a window that takes no input.
    EXPECT_TRUE(IsWindowEnabled(top));
    EXPECT_EQ(GetActiveWindow(), top);
}

// A box, a modal dialog or a file dialog asked from a modeless window (a tool
// window the main window owns) disables the main window too, so that no command starts under
// it; both windows come back enabled after, and a main window another run
// disabled stays disabled.
TEST_F(WindowSystemTest, AModalRunFromAModelessWindowDisablesTheMainWindowToo)
{
    RegisterDialogTemplate(&kPlain);
    HWND main = MakeRecorderWindow();
    // For a popup the parent argument names the owner. The next check makes sure that the chain
    // from the tool window does lead to the main window.
    HWND tool = CreateWindowEx(0, "TestRecorder", "tool", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, main, nullptr,
                               nullptr, nullptr);
    ASSERT_EQ(GetAncestor(tool, GA_ROOTOWNER), main);
    bool mainEnabledInside = true, toolEnabledInside = true;
    // Called while a box or dialog is up, the only time at which the disabled state can be seen.
    const auto note = [&] {
        mainEnabledInside = IsWindowEnabled(main);
        toolEnabledInside = IsWindowEnabled(tool);
    };
    ui.OnMessageBox([&](const MessageBoxRecord&) { note(); });
    ui.OnModal(9001, [&](DialogDriver& d) {
        note();
        d.Click(101);
    });
    // Three ways into a modal run, each started from the tool window and never from the main
    // window.
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"message box", [&] { MessageBox(tool, "完了", nullptr, MB_OK); }},
        {"modal dialog", [&] { CRecordingDialog(9001, CWnd::FromHandle(tool)).DoModal(); }},
        {"file dialog",
         [&] {
             // Serves the next file dialog only, so it is set inside the case, just before the run
             // it belongs to.
             ui.NextFileDialogScript([&](FileDialogDriver& d) {
                 note();
                 d.Cancel();
             });
             CFileDialog(TRUE, nullptr, nullptr, 0, nullptr, CWnd::FromHandle(tool)).DoModal();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to true for each case: a script that did not run would otherwise pass on the values
        // of the case before.
        mainEnabledInside = toolEnabledInside = true;
        c.run();
        EXPECT_FALSE(mainEnabledInside);
        EXPECT_FALSE(toolEnabledInside);
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_TRUE(IsWindowEnabled(tool));
    }
    // Disabled before the box opens, as by an outer run. The box may enable again only what it
    // disabled itself, here the tool window.
    EnableWindow(main, FALSE);
    MessageBox(tool, "完了", nullptr, MB_OK);
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(tool));
    // The handler holds references to locals of this test, so it is removed before they go out of
    // scope.
    ui.OnMessageBox(nullptr);
    DestroyWindow(tool);
    DestroyWindow(main);
}

TEST_F(WindowSystemTest, DialogKeysFollowTheDefaultButton)
{
    RegisterDialogTemplate(&kPlain);
    RegisterDialogTemplate(&kWithDefault);
    struct Case {
        const char* name;
        int templateId;
        std::function<void(DialogDriver&)> act;
        INT_PTR result;
        int firstCommand;
    };
    // Enter gives IDOK on the plain template though it has no such button, and 101 where that is
    // the default. Escape and the close box both arrive as IDCANCEL.
    const Case cases[] = {
        {"Enter without a default button is IDOK", 9001, [](DialogDriver& d) { d.PressEnter(); }, IDOK, IDOK},
        {"Enter with a default button clicks it", 9002, [](DialogDriver& d) { d.PressEnter(); }, 101, 101},
        {"Escape is IDCANCEL", 9002, [](DialogDriver& d) { d.PressEscape(); }, IDCANCEL, IDCANCEL},
        {"the close box is IDCANCEL", 9001, [](DialogDriver& d) { d.Close(); }, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.OnModal(c.templateId, c.act);
        CRecordingDialog dlg(static_cast<UINT>(c.templateId), nullptr);
        EXPECT_EQ(dlg.DoModal(), c.result);
        // Guards the call of front() below, which is undefined on an empty vector.
        ASSERT_FALSE(dlg.commands.empty());
        EXPECT_EQ(dlg.commands.front(), c.firstCommand);
    }
}

TEST_F(WindowSystemTest, MessageBoxAnswersAreScriptedAndRecorded)
{
    HWND top = MakeRecorderWindow();
    // One answer for one box: the question takes IDNO, and the later box with only OK runs without
    // a scripted answer.
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBox(top, "保存しますか", "確認", MB_YESNOCANCEL), IDNO);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"保存しますか"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"確認"));
    // The record keeps the owner, so a test can tell which window a box was asked from.
    EXPECT_EQ(ui.MessageBoxes()[0].owner, top);
    // A box with only OK needs no answer.
    EXPECT_EQ(MessageBox(top, "完了", nullptr, MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(top));
}

TEST_F(WindowSystemTest, PostedQueueKeepsTheQuitMessageForTheMainLoop)
{
    HWND top = MakeRecorderWindow();
    PostMessage(top, WM_COMMAND, 42, 0);
    // Placed between two commands to show that the quit message does not hold back what was posted
    // after it.
    PostQuitMessage(3);
    PostMessage(top, WM_COMMAND, 43, 0);
    // Nothing posted has been delivered yet, so this removes only what came from creating the
    // window.
    log.clear();
    // FALSE means that no ordinary message is left; the quit message is not dispatched here.
    EXPECT_FALSE(UserDispatchPosted());   // both commands ran; the quit stays
    EXPECT_EQ(log, (std::vector<std::string>{"42:0", "43:0"}));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // The exit code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(m.wParam, 3u);
    // The quit message is handed out once; after it the queue is empty.
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowSystemTest, TimerFiresThroughTheQueue)
{
    HWND top = MakeRecorderWindow();
    // The timer callback is a plain function pointer, so the lambda cannot capture a local. A
    // static keeps its value between runs and is reset first.
    static int ticks = 0;
    ticks = 0;
    SetTimer(top, 99, 1000, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
    UINT period = 0;
    ASSERT_TRUE(ui.IsTimerArmed(top, 99, &period));
    EXPECT_EQ(period, 1000u);
    // The timer is due at 1000 and 2000, which makes two ticks; the remaining 500 milliseconds are
    // not enough for a third.
    ui.AdvanceClock(2500);
    EXPECT_EQ(ticks, 2);
    // Fires the timer at once, without waiting for the rest of its period.
    ui.FireTimer(top, 99);
    EXPECT_EQ(ticks, 3);
    KillTimer(top, 99);
    EXPECT_FALSE(ui.IsTimerArmed(top, 99));
}

namespace {

// An application that counts its idle runs.
class CIdleCountApp : public CWinApp {
public:
    CIdleCountApp() : CWinApp("idle test") {}
    int runs = 0;
    BOOL OnIdle(LONG count) override
    {
        // The count starts again at 0 for each new idle period, so this counts periods and not
        // calls. Returning FALSE asks for no further call in the same period.
        if (count == 0) ++runs;
        return FALSE;
    }
};

// A host whose waits end for what is no message (a repaint, the screen
// changes the idle work made), a message coming at the fifth.
class WakingHost : public HeadlessUi {
public:
    HWND target = nullptr;
    int wakes = 0;
    // The first four waits return with the queue still empty. The fifth posts the message that
    // lets GetMessage return; without it the loop would never end.
    void WaitForEvents() override
    {
        if (++wakes == 5) PostMessage(target, WM_COMMAND, 7, 0);
    }
};

} // namespace

// The idle work runs once when the queue is found empty: were it run after
// every wake-up, idle work that changes the screen would keep the program
// busy for ever.
TEST(MessageLoop, IdleWorkRunsOnceWhileTheHostWakesForNothing)
{
    // The test does without the fixture, which would bring a host of its own. This one's waits are
    // what the test controls.
    WakingHost host;
    CIdleCountApp app;
    AfxInitWindowLayer();
    host.target = MakeRecorderWindow();
    MSG m{};
    // Both the waiting and the idle work happen inside this call. The message is taken out but not
    // dispatched.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(host.wakes, 5);
    // Five waits but one idle run: a wake-up without a message does not start a new idle period.
    EXPECT_EQ(app.runs, 1);
    DestroyWindow(host.target);
}

// A descriptor that has something to read posts its message once; the watch
// then rests until it is set again, and the window's end ends it.
TEST_F(WindowSystemTest, AReadableDescriptorPostsItsMessageOnceAWatch)
{
    // Static so that the procedure of the local class below can reach it; such a class cannot use
    // the ordinary locals of the function.
    static std::vector<WPARAM> ready;
    ready.clear();
    struct Watcher {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            // The message carries the ready descriptor in wParam, which is what the test compares.
            if (msg == WM_APP + 3) ready.push_back(wParam);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = Watcher::Proc;
    wc.lpszClassName = "TestWatcher";
    RegisterClass(&wc);
    HWND top = CreateWindowEx(0, "TestWatcher", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A connected pair: what is written to the second end can be read from the first, so the test
    // decides when the watched one becomes ready.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_TRUE(WatchReadable(top, fds[0], WM_APP + 3));
    ui.Pump();
    EXPECT_TRUE(ready.empty()) << "nothing to read yet";
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    ui.Pump();
    // The second pump would add another message if the watch were still active, since the two
    // bytes have not been read.
    ui.Pump();
    EXPECT_EQ(ready, (std::vector<WPARAM>{static_cast<WPARAM>(fds[0])})) << "once, though unread";
    // The unread bytes are enough: setting the watch again posts at once, without new data.
    ASSERT_TRUE(WatchReadable(top, fds[0], WM_APP + 3));
    ui.Pump();
    EXPECT_EQ(ready.size(), 2u) << "set again while still readable";
    char buffer[2];
    // Empties the descriptor so that the next watch is waiting when the window is destroyed.
    // Otherwise it could be satisfied by the old bytes.
    ASSERT_EQ(read(fds[0], buffer, 2), 2);
    ASSERT_TRUE(WatchReadable(top, fds[0], WM_APP + 3));
    DestroyWindow(top);
    // Makes the descriptor readable after its window has gone. The count has to stay at 2.
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    ui.Pump();
    EXPECT_EQ(ready.size(), 2u) << "the window's end ended the watch";
    close(fds[0]);
    close(fds[1]);
}

namespace {

// Three kinds of command: one with a handler and an update rule, one with a handler only, and one
// that the frame does not know.
constexpr UINT ID_TEST_ON = 33001, ID_TEST_OFF = 33002, ID_TEST_NOHANDLER = 33003;

class CTestFrame : public CFrameWnd {
public:
    bool dataPresent = false;
    int runs = 0;
    void OnRun() { ++runs; }
    // A single flag drives both the enabled state and the check mark, so one change of dataPresent
    // shows in both.
    void OnUpdateRun(CCmdUI* ui) { ui->Enable(dataPresent); ui->SetCheck(dataPresent ? 1 : 0); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_COMMAND(ID_TEST_ON, OnRun)
    ON_UPDATE_COMMAND_UI(ID_TEST_ON, OnUpdateRun)
    ON_COMMAND(ID_TEST_OFF, OnRun)
END_MESSAGE_MAP()

} // namespace

TEST_F(WindowSystemTest, UpdateUiDisablesMenuItemsAndBlocksTheirCommands)
{
    // Made with new because a CFrameWnd deletes itself when its window is destroyed; the frame may
    // not be used after DestroyWindow.
    auto* frame = new CTestFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_TEST_ON, "実行");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, ID_TEST_NOHANDLER, "未実装");

    // TRUE lets commands without a handler be disabled as well, which is why the third entry turns
    // grey though no rule mentions it.
    AfxUpdateMenuCmdUI(&popup, frame, TRUE);
    EXPECT_EQ(popup.GetMenuState(ID_TEST_ON, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(popup.GetMenuState(ID_TEST_NOHANDLER, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    frame->dataPresent = true;
    AfxUpdateMenuCmdUI(&popup, frame, TRUE);
    // Testing both bits at once shows that the item is checked and no longer grey.
    EXPECT_EQ(popup.GetMenuState(ID_TEST_ON, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), MF_CHECKED);

    // A command whose update rule disables it does not run.
    frame->dataPresent = false;
    // Sent straight to the frame, without the menu: the update rule is asked here too, and OnRun
    // is not reached.
    frame->SendMessage(WM_COMMAND, ID_TEST_ON);
    EXPECT_EQ(frame->runs, 0);
    // Without an update rule nothing stops the command, so the same handler runs once.
    frame->SendMessage(WM_COMMAND, ID_TEST_OFF);
    EXPECT_EQ(frame->runs, 1);

    CmdUIState state = ui.QueryCmdUI(frame, ID_TEST_OFF);
    EXPECT_TRUE(state.enabled);
    // No update rule answered for this command, and it still counts as enabled because it has a
    // handler.
    EXPECT_FALSE(state.handled);
    frame->DestroyWindow();
}

namespace {

// A frame whose timer runs a command, as the backup timer does.
class CTimerFrame : public CFrameWnd {
public:
    int saves = 0;
    void OnSave() { ++saves; }
    void OnTimer(UINT_PTR id)
    {
        // Sent and not posted, so OnSave has finished before the timer handler returns. Other
        // timer ids do nothing.
        if (id == 99) SendMessage(WM_COMMAND, ID_FILE_SAVE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerFrame, CFrameWnd)
    ON_WM_TIMER()
    ON_COMMAND(ID_FILE_SAVE, OnSave)
END_MESSAGE_MAP()

} // namespace

TEST_F(WindowSystemTest, TimerRunsACommandOfTheFrame)
{
    auto* frame = new CTimerFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    frame->SetTimer(99, 300000);
    // One millisecond short of the period, to show that the first tick does not come early.
    ui.AdvanceClock(299999);
    EXPECT_EQ(frame->saves, 0);
    ui.AdvanceClock(1);
    EXPECT_EQ(frame->saves, 1);
    // Two more full periods of 300000 make three saves in all.
    ui.AdvanceClock(600000);
    EXPECT_EQ(frame->saves, 3);
    frame->DestroyWindow();
}

namespace {

// OnDraw is pure virtual in CView, so even a view that draws nothing has to define it.
class CPlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

} // namespace

TEST_F(WindowSystemTest, ClickingAViewGivesItTheFocusAndRightReleaseAsksForAMenu)
{
    HWND top = MakeRecorderWindow();
    HWND edit = Child(top, WC_EDIT, 0, 20);
    // Gives the focus to another control first, so that the click on the view has something to
    // change.
    SetFocus(edit);
    auto* view = new CPlainView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 30, 200, 100, top, nullptr));
    UserInputMouse(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    UserInputMouse(view->m_hWnd, WM_LBUTTONUP, 0, 10, 10);
    EXPECT_EQ(GetFocus(), view->m_hWnd);
    // Leaves only what the right button causes, so an earlier entry cannot satisfy the search
    // below.
    log.clear();
    UserInputMouse(view->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
    UserInputMouse(view->m_hWnd, WM_RBUTTONUP, 0, 10, 10);
    // The view does not take the request: it goes up to the top-level window.
    EXPECT_NE(std::find(log.begin(), log.end(), "contextmenu"), log.end());
    // The view was made with new and frees itself with its window, so it is not deleted here.
    view->DestroyWindow();
}
