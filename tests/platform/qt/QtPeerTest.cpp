// The Qt peer offscreen: it draws the windows (a dialog with its Japanese
// texts, the pixels a window painted), the widgets follow the program's
// changes silently, and what a user does on a widget reaches the program once,
// through the same rules as the core's own input (files dragged from another
// program too); what the screen shows, in words, for a test on a real display.

#include "platform/afx/Afx.h"
#include "platform/gdi/Gdi.h"
#include "platform/qt/QtPeer.h"
#include "platform/text/Cp932.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/TreeView.h"
#include "platform/user/UpDown.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/SmallRndParaDlg.h"
#include "ui/SyosuSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

PeerWidgetState State(HWND hwnd)
{
    PeerWidgetState s;
    EXPECT_TRUE(PeerWidgetStateOf(hwnd, &s)) << "no widget";
    return s;
}

// A top-level window that records its children's notifications ("id:code"),
// menu commands and menu openings and the files dropped on it ("drop path|path
// @x,y", UTF-8), and paints itself in g_fill.
struct Recorder {
    static std::vector<std::string>* log;
    static COLORREF fill;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_COMMAND && log)
            log->push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(static_cast<SHORT>(HIWORD(wParam))));
        if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && log) log->push_back("scroll " + std::to_string(LOWORD(wParam)));
        if (msg == WM_MOUSEWHEEL && log) log->push_back("wheel " + std::to_string(static_cast<SHORT>(HIWORD(wParam))));
        if (msg == WM_DROPFILES && log) {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            std::string entry = "drop";
            for (UINT i = 0; i < DragQueryFile(drop, kDragQueryFileCount, nullptr, 0); ++i) {
                char path[MAX_PATH];
                DragQueryFile(drop, i, path, sizeof(path));
                entry += (i ? "|" : " ") + Cp932ToUtf8(path);
            }
            POINT p{};
            DragQueryPoint(drop, &p);
            log->push_back(entry + " @" + std::to_string(p.x) + "," + std::to_string(p.y));
            DragFinish(drop);
        }
        if (msg == WM_INITMENUPOPUP) {
            if (log) log->push_back("opening");
            HMENU menu = reinterpret_cast<HMENU>(wParam);
            EnableMenuItem(menu, 101, MF_ENABLED);
            CheckMenuItem(menu, 100, MF_CHECKED);
        }
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HBRUSH brush = CreateSolidBrush(fill);
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};
std::vector<std::string>* Recorder::log = nullptr;
COLORREF Recorder::fill = RGB(0, 0, 0);

void RegisterClassOnce(const char* name, WNDPROC proc)
{
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, name, &wc)) return;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

HWND Child(HWND parent, const char* cls, DWORD style, int id, const char* text = "", RECT r = {10, 10, 110, 34})
{
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                          nullptr);
}

class QtPeerTest : public ::testing::Test {
protected:
    QtPeerTest() : ui(true) {}
    void SetUp() override
    {
        Recorder::log = &log;
        RegisterClassOnce("PeerTestRecorder", Recorder::Proc);
    }
    void TearDown() override { Recorder::log = nullptr; }
    HWND MakeTop(int width = 400, int height = 300)
    {
        return CreateWindowEx(0, "PeerTestRecorder", "peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, width, height,
                              nullptr, nullptr, nullptr, nullptr);
    }
    HeadlessUi ui;
    std::vector<std::string> log;
};

} // namespace

TEST_F(QtPeerTest, DecimalPlacesDialogIsDrawnAndDrivenThroughItsWidgets)
{
    RegisterTerravaResources();
    const std::string png = std::string(TERRAVA_ARTIFACTS_DIR) + "/dialog2110.png";
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> script;
        INT_PTR result;
    };
    const Case cases[] = {
        {"grabbed, then started",
         [&](DialogDriver& d) {
             EXPECT_EQ(State(d.Handle()).text, U8(u8"小数桁設定"));
             EXPECT_EQ(State(d.Item(1637)).check, 1);   // set by the dialog's initialisation
             EXPECT_EQ(State(d.Item(1633)).text, U8(u8"１桁"));
             EXPECT_FALSE(State(d.Item(1638)).visible);
             EXPECT_TRUE(State(d.Item(1793)).visible);
             ASSERT_TRUE(GrabWindowToPng(d.Handle(), png.c_str()));
             PeerSimulateClick(d.Item(1793));
         },
         3},
        {"two places by the widgets", [](DialogDriver& d) {
             PeerSimulateClick(d.Item(1636));
             EXPECT_EQ(State(d.Item(1637)).check, 0);   // the core keeps the group exclusive
             PeerSimulateClick(d.Item(1793));
         }, 2},
        {"Enter typed on a radio button starts", [](DialogDriver& d) { PeerSimulateKey(d.Item(1633), VK_RETURN, "\r"); }, 3},
        {"Escape typed cancels", [](DialogDriver& d) { PeerSimulateKey(d.Item(1633), VK_ESCAPE, "\x1b"); }, 0},
        {"the close box cancels and the window stays", [](DialogDriver& d) {
             PeerSimulateClose(d.Handle());
             EXPECT_TRUE(State(d.Handle()).visible);   // hidden by the core, not by Qt's close
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.OnModal(2110, c.script);
        CSyosuSet dlg;
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
    // A dialog of some 150 x 80 units with text in it, not an empty picture.
    EXPECT_GT(ReadFileBytes(png).size(), 3000u);
}

TEST_F(QtPeerTest, WidgetsFollowTheProgramSilentlyAndReportTheUserOnce)
{
    HWND top = MakeTop();
    HWND push = Child(top, WC_BUTTON, BS_PUSHBUTTON, 9, "push");
    HWND check = Child(top, WC_BUTTON, BS_AUTOCHECKBOX, 10, "check");
    HWND plainCheck = Child(top, WC_BUTTON, BS_CHECKBOX, 16, "plain");
    HWND edit = Child(top, WC_EDIT, ES_AUTOHSCROLL, 13);
    HWND combo = Child(top, WC_COMBOBOX, CBS_DROPDOWNLIST, 14, "", {10, 40, 110, 140});
    HWND list = Child(top, WC_LISTBOX, LBS_NOTIFY, 15, "", {120, 40, 220, 140});
    HWND progress = Child(top, PROGRESS_CLASS, 0, 17);
    HWND slider = Child(top, TRACKBAR_CLASS, 0, 18);
    HWND memo = Child(top, WC_EDIT, ES_MULTILINE, 19, "", {230, 40, 330, 140});
    for (const char* item : {"a", "b"}) {
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessage(slider, TBM_SETRANGE, 0, MAKELPARAM(0, 10));
    ui.Pump();

    const std::string en = std::to_string(EN_CHANGE), upd = std::to_string(EN_UPDATE);
    auto coreText = [](HWND h) {
        char buf[64];
        GetWindowText(h, buf, sizeof(buf));
        return std::string(buf);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> expect;
        std::vector<std::string> notifications;
    };
    const Case cases[] = {
        // The program's changes reach the widgets and notify nothing more than the core's rules.
        {"SetWindowText", [&] { SetWindowText(push, "実行"); }, [&] { EXPECT_EQ(State(push).text, U8(u8"実行")); }, {}},
        {"BM_SETCHECK", [&] { SendMessage(check, BM_SETCHECK, BST_CHECKED, 0); },
         [&] { EXPECT_EQ(State(check).check, 1); }, {}},
        {"CB_SETCURSEL", [&] { SendMessage(combo, CB_SETCURSEL, 1, 0); },
         [&] { EXPECT_EQ(State(combo).index, 1); EXPECT_EQ(State(combo).text, "b"); }, {}},
        {"LB_SETCURSEL", [&] { SendMessage(list, LB_SETCURSEL, 1, 0); },
         [&] { EXPECT_EQ(State(list).count, 2); EXPECT_EQ(State(list).index, 1); }, {}},
        {"EnableWindow", [&] { EnableWindow(push, FALSE); }, [&] { EXPECT_FALSE(State(push).enabled); }, {}},
        {"ShowWindow", [&] { ShowWindow(push, SW_HIDE); }, [&] { EXPECT_FALSE(State(push).visible); }, {}},
        {"MoveWindow", [&] { MoveWindow(edit, 20, 200, 150, 22, TRUE); },
         [&] {
             const PeerWidgetState s = State(edit);
             EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{20, 200, 150, 22}));
         },
         {}},
        {"PBM_SETPOS", [&] { SendMessage(progress, PBM_SETPOS, 40, 0); }, [&] { EXPECT_EQ(State(progress).value, 40); }, {}},
        {"TBM_SETPOS", [&] { SendMessage(slider, TBM_SETPOS, TRUE, 7); },
         [&] { EXPECT_EQ(State(slider).value, 7); EXPECT_EQ(State(slider).maximum, 10); }, {}},
        {"SetWindowText on an edit changes it", [&] { SetWindowText(edit, "1"); },
         [&] { EXPECT_EQ(State(edit).text, "1"); }, {"13:" + upd, "13:" + en}},
        // The user's actions on the widgets.
        {"a click on an auto check box", [&] { PeerSimulateClick(check); },
         [&] { EXPECT_EQ(State(check).check, 0); }, {"10:0"}},
        {"Space typed on a check box is one click, taken by the core", [&] { PeerSimulateKey(check, VK_SPACE, " "); },
         [&] { EXPECT_EQ(State(check).check, 1); }, {"10:0"}},
        {"a click on a plain check box leaves the check to the program", [&] { PeerSimulateClick(plainCheck); },
         [&] { EXPECT_EQ(State(plainCheck).check, 0); }, {"16:0"}},
        {"typing into an edit at the caret the program set", [&] {
             SendMessage(edit, EM_SETSEL, 1, 1);
             PeerSimulateTyping(edit, "23");
         },
         [&] { EXPECT_EQ(coreText(edit), "123"); EXPECT_EQ(State(edit).text, "123"); },
         {"13:" + upd, "13:" + en, "13:" + upd, "13:" + en}},
        {"typing into a multi-line edit keeps its CR LF line ends", [&] {
             SetWindowText(memo, "a\r\nb");
             PeerSimulateTyping(memo, "x");
         },
         [&] { EXPECT_EQ(coreText(memo), "xa\r\nb"); EXPECT_EQ(State(memo).text, "xa\nb"); },
         {"19:" + upd, "19:" + en, "19:" + upd, "19:" + en}},
        {"a click on an edit gives it the focus", [&] { PeerSimulateMouseClick(edit, 5, 5, false); },
         [&] { EXPECT_EQ(GetFocus(), edit); }, {"13:" + std::to_string(EN_SETFOCUS)}},
        {"picking a combo item", [&] { PeerSimulateSelect(combo, 0); },
         [&] { EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0); },
         {"14:" + std::to_string(CBN_SELCHANGE), "14:" + std::to_string(CBN_SELENDOK)}},
        {"picking a list row", [&] { PeerSimulateSelect(list, 0); },
         [&] { EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0); }, {"15:" + std::to_string(LBN_SELCHANGE)}},
        {"a key the slider handles", [&] { PeerSimulateKey(slider, VK_RIGHT, ""); },
         [&] { EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 8); },
         {"scroll " + std::to_string(TB_LINEDOWN), "scroll " + std::to_string(TB_ENDTRACK)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.act();
        ui.Pump();
        c.expect();
        EXPECT_EQ(log, c.notifications);
    }
}

// A radio button or check box takes a click anywhere inside the control, also
// right of its short label, as the system's do.
TEST_F(QtPeerTest, ACheckMarkTakesAClickAnywhereInsideItsControl)
{
    HWND top = MakeTop();
    HWND radio = Child(top, WC_BUTTON, BS_AUTORADIOBUTTON, 20, "A", {10, 10, 210, 30});
    HWND check = Child(top, WC_BUTTON, BS_AUTOCHECKBOX, 21, "B", {10, 40, 210, 60});
    ui.Pump();
    for (HWND button : {radio, check}) {
        SCOPED_TRACE(button == radio ? "radio button" : "check box");
        ASSERT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        PeerSimulateMouseClick(button, 180, 10, false);
        ui.Pump();
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(State(button).check, 1);
    }
    DestroyWindow(top);
}

TEST_F(QtPeerTest, ATreeViewIsATreeWidgetThatFollowsTheCoreAndReportsTheUsersChoice)
{
    HWND top = MakeTop();
    HWND tree = Child(top, WC_TREEVIEW, TVS_HASBUTTONS, 20, "", {10, 10, 200, 200});
    auto insert = [&](const char* text, HTREEITEM parent) {
        TVINSERTSTRUCT is{};
        is.hParent = parent;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT;
        is.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    };
    HTREEITEM points = insert("点データ", TVI_ROOT);
    insert("a", points);
    HTREEITEM b = insert("b", points);
    ui.Pump();
    EXPECT_EQ(State(tree).widgetClass, "QTreeWidget");
    EXPECT_EQ(State(tree).count, 3);

    // The program's caret shows silently; the user's choice reaches the core once.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
    ui.Pump();
    EXPECT_EQ(State(tree).text, "b");
    EXPECT_EQ(State(tree).index, 2);
    ASSERT_TRUE(PeerSimulateSelect(tree, 0));
    ui.Pump();
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), points);
    EXPECT_EQ(State(tree).text, U8(u8"点データ"));
    // Items deleted by the program leave the widget.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
    ui.Pump();
    EXPECT_EQ(State(tree).count, 2);
}

TEST_F(QtPeerTest, SurfacesShowWhatTheWindowPainted)
{
    RegisterClassOnce("PeerTestPainted", Recorder::Proc);
    Recorder::fill = RGB(200, 30, 60);
    HWND top = MakeTop();
    HWND painted = Child(top, "PeerTestPainted", 0, 20, "", {100, 100, 140, 130});
    EXPECT_EQ(State(painted).widgetClass, "SurfaceWidget");
    EXPECT_EQ(PeerGrabPixel(painted, 5, 5), 0xC81E3Cu);
    EXPECT_EQ(PeerGrabPixel(top, 5, 5), 0xC81E3Cu);
    // A repaint the program asks for shows its new pixels.
    Recorder::fill = RGB(10, 120, 240);
    InvalidateRect(painted, nullptr, TRUE);
    ui.Pump();
    EXPECT_EQ(PeerGrabPixel(painted, 20, 20), 0x0A78F0u);
    // An owner-drawn button is a surface too; a mouse click on it is one click.
    HWND owner = Child(top, WC_BUTTON, BS_OWNERDRAW, 21, "", {10, 10, 60, 40});
    EXPECT_EQ(State(owner).widgetClass, "SurfaceWidget");
    log.clear();
    PeerSimulateMouseClick(owner, 5, 5, false);
    ui.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"21:0"}));
}

TEST_F(QtPeerTest, ToolTipsAreToolTipWindowsAboveTheProgram)
{
    HWND top = MakeTop();
    CWnd* owner = CWnd::FromHandle(top);
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(owner));
    ASSERT_TRUE(tip.AddTool(owner, "ヒント"));
    UserInputMouse(top, WM_MOUSEMOVE, 0, 30, 30);
    MSG move{top, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30)};
    tip.RelayEvent(&move);
    tip.Update();
    ui.Pump();
    const PeerWidgetState shown = State(tip.m_hWnd);
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(shown.toolTip);
    EXPECT_FALSE(State(top).toolTip);
    tip.DestroyWindow();
}

TEST_F(QtPeerTest, FineWheelTurnsReachTheWindowAsWholeNotches)
{
    struct Case {
        const char* name;
        std::vector<int> turns;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a mouse's notches, one message each", {120, -120}, {"wheel 120", "wheel -120"}},
        {"a fine wheel's thirds make one notch", {40, 40, 40, 40}, {"wheel 120"}},
        {"parts of a turn the other way start again", {-60, 100, 100}, {"wheel 120"}},
        {"a fast turn of three notches at once", {360}, {"wheel 360"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = MakeTop();   // another window: nothing left over from the last case
        log.clear();
        for (int turn : c.turns) PeerSimulateWheel(top, 50, 50, turn);
        ui.Pump();
        EXPECT_EQ(log, c.heard);
        DestroyWindow(top);
    }
}

TEST_F(QtPeerTest, QtsOwnTextsAreJapanese)
{
    EXPECT_EQ(PeerQtText("QFileDialog", "File &name:"), U8(u8"ファイル名(&N):"));
    EXPECT_EQ(PeerQtText("QPlatformTheme", "Cancel"), U8(u8"キャンセル"));
}

TEST_F(QtPeerTest, AListViewIsASurfaceThatPaintsItsRowsAndTakesClicks)
{
    HWND top = MakeTop();
    HWND list = Child(top, WC_LISTVIEW, LVS_REPORT, 22, "", {10, 10, 210, 150});
    EXPECT_EQ(State(list).widgetClass, "SurfaceWidget");
    SendMessage(list, LVM_SETBKCOLOR, 0, RGB(0, 128, 0));
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    column.pszText = const_cast<char*>("A");
    SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    for (int r = 0; r < 3; ++r) {
        LVITEM item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<char*>("row");
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    ui.Pump();
    EXPECT_EQ(PeerGrabPixel(list, 150, 120), 0x008000u);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    PeerSimulateMouseClick(list, 50, (row.top + row.bottom) / 2, false);
    ui.Pump();
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(GetFocus(), list);
}

TEST_F(QtPeerTest, AnUpDownIsASurfaceWithTwoArrowsThatStepOnClicks)
{
    HWND top = MakeTop();
    HWND updown = Child(top, UPDOWN_CLASS, 0, 23, "", {10, 10, 26, 50});
    EXPECT_EQ(State(updown).widgetClass, "SurfaceWidget");
    ui.Pump();
    const auto rgb = [](int index) {
        const COLORREF c = GetSysColor(index);
        return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
    };
    for (bool up : {true, false}) {
        const POINT mid = UpDownArrowPoint(updown, up);
        EXPECT_EQ(PeerGrabPixel(updown, mid.x, mid.y), rgb(COLOR_BTNTEXT));   // the arrow
        EXPECT_EQ(PeerGrabPixel(updown, 3, mid.y), rgb(COLOR_BTNFACE));       // the button face
    }
    const POINT down = UpDownArrowPoint(updown, false);
    PeerSimulateMouseClick(updown, down.x, down.y, false);
    ui.Pump();
    EXPECT_EQ(SendMessage(updown, UDM_GETPOS32, 0, 0), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"scroll 4", "scroll 8"}));
}

TEST_F(QtPeerTest, TheColourNameSwatchShowsInsideItsEdit)
{
    RegisterTerravaResources();
    auto* dlg = new CSmallRndParaDlg;
    ui.Pump();
    DialogDriver d(ui, dlg->m_hWnd);
    EXPECT_EQ(State(d.Item(IDC_NEW_POINT_NAME)).widgetClass, "QLineEdit");
    d.SetText(IDC_NEW_POINT_NAME, "#ff0000~");
    const HWND swatch = dlg->m_NameEdit.ColorNameSwatchHandle();
    EXPECT_EQ(State(swatch).widgetClass, "SurfaceWidget");
    RECT r;
    GetClientRect(swatch, &r);
    EXPECT_EQ(PeerGrabPixel(swatch, r.right / 2, r.bottom / 2), 0xFF0000u);
    dlg->DestroyWindow();
}

TEST_F(QtPeerTest, LocalFilesDraggedOntoAWindowThatTakesThemDropAsACopy)
{
    HWND top = MakeTop();
    HWND pane = Child(top, "PeerTestRecorder", 0, 30, "", {10, 10, 110, 60});
    HWND edit = Child(top, WC_EDIT, ES_AUTOHSCROLL, 31, "", {120, 10, 220, 34});
    ui.Pump();

    struct Case {
        const char* name;
        std::function<void()> before;
        HWND on;
        std::vector<std::string> urls;
        std::vector<std::string> log;   // empty: the drag is refused
    };
    const std::string local = "file:///tmp/c.RND", web = "https://example.com/x.RND";
    const Case cases[] = {
        {"a window that accepts no files refuses them", nullptr, pane, {local}, {}},
        {"DragAcceptFiles reaches the widget; files over a window inside drop on the frame at its client point",
         [&] { DragAcceptFiles(top, TRUE); }, pane,
         {"file:///tmp/a%20b.RND", U8(u8"file:///tmp/表.RND")}, {U8(u8"drop /tmp/a b.RND|/tmp/表.RND @15,16")}},
        {"only the local files of a drag count", nullptr, pane, {web, local}, {"drop /tmp/c.RND @15,16"}},
        {"a drag without local files is refused", nullptr, pane, {web}, {}},
        {"files over an edit go to the frame, not into its text", nullptr, edit, {local},
         {"drop /tmp/c.RND @125,16"}},
        {"nothing while a modal dialog keeps the frame disabled", [&] { EnableWindow(top, FALSE); }, pane, {local}, {}},
        {"DragAcceptFiles takes them back", [&] { DragAcceptFiles(top, FALSE); }, pane, {local}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnableWindow(top, TRUE);
        if (c.before) c.before();
        log.clear();
        const PeerDropOutcome outcome = PeerSimulateFileDrop(c.on, 5, 6, c.urls);
        ui.Pump();
        const bool taken = !c.log.empty();
        EXPECT_EQ(outcome.accepted, taken);
        EXPECT_EQ(outcome.dropped, taken);
        // A file manager proposing a move is told it was a copy: it keeps its file.
        EXPECT_EQ(outcome.copied, taken);
        EXPECT_EQ(log, c.log);
    }
    EXPECT_EQ(State(edit).text, "");
}

TEST_F(QtPeerTest, MenuBarShowsTheMenuAndItsUpdates)
{
    HWND top = MakeTop();
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "開く(&O)\tCtrl+O");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING | MF_GRAYED, 101, "保存(&S)");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ファイル(&F)");
    SetMenu(top, bar);
    ui.Pump();
    EXPECT_EQ(PeerDescribeMenuBar(top), U8(u8"ファイル(&F)[開く(&O)\tCtrl+O|-|保存(&S)!]"));
    // The client area stays where the program put it, below the bar.
    EXPECT_EQ(State(top).y, 60);
    EXPECT_EQ(State(top).height, 300);

    // Opening the pop-up runs the program's update first; the choice is one command.
    log.clear();
    EXPECT_TRUE(PeerChooseMenuItem(top, 101));
    EXPECT_EQ(log, (std::vector<std::string>{"opening", "101:0"}));
    EXPECT_EQ(PeerDescribeMenuBar(top), U8(u8"ファイル(&F)[*開く(&O)\tCtrl+O|-|保存(&S)]"));

    ModifyMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(file), "表示(&V)");
    ui.Pump();
    EXPECT_EQ(PeerDescribeMenuBar(top).rfind(U8(u8"表示(&V)["), 0), 0u);
}

namespace {

bool g_postedSeen = false;

LRESULT CALLBACK PostedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP) g_postedSeen = true;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// An application whose idle work tells a waiting thread that the UI thread is
// about to wait.
class CIdleSignalApp : public CWinApp {
public:
    CIdleSignalApp() : CWinApp("peer test") {}
    std::promise<void>* idle = nullptr;
    HWND postOnIdle = nullptr;   // posts WM_APP there from its next idle work
    BOOL OnIdle(LONG count) override
    {
        if (count == 0 && idle) {
            idle->set_value();
            idle = nullptr;
        }
        if (count == 0 && postOnIdle) {
            PostMessage(postOnIdle, WM_APP, 0, 0);
            postOnIdle = nullptr;
        }
        return FALSE;
    }
};

} // namespace

TEST_F(QtPeerTest, ModalRunWakesForWhatAnotherThreadPosts)
{
    RegisterClassOnce("PeerTestPosted", PostedProc);
    HWND target = CreateWindowEx(0, "PeerTestPosted", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CIdleSignalApp app;
    AfxInitWindowLayer();
    IUiHost* peer = GetQtUiHost();
    ASSERT_NE(peer, nullptr);
    struct Case {
        const char* name;
        std::function<void()> post;
        bool posted;
        bool quitLeft;
    };
    const Case cases[] = {
        {"a message is dispatched and ends the run", [&] { PostMessage(target, WM_APP, 0, 0); }, true, false},
        {"a quit ends the run and stays queued for the main loop", [] { PostQuitMessage(3); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop before ended on what its own idle work posted, so that no
        // input or outside post is left to make idle work due.
        SetUiHost(peer);   // the peer's own loop, as the program runs it
        g_postedSeen = false;
        app.postOnIdle = target;
        peer->RunModalLoop(nullptr, [] { return g_postedSeen; });
        g_postedSeen = false;
        // The other thread posts once the UI thread ran its idle work, that is
        // once the loop is about to wait: only the wake-up can end the wait.
        std::promise<void> idle;
        std::future<void> waiting = idle.get_future();
        app.idle = &idle;
        // Should the idle work never come, the post still comes after a while
        // and ends the run, so that the failure is reported and nothing hangs.
        bool idleRan = true;
        std::thread poster([&] {
            idleRan = waiting.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            c.post();
        });
        peer->RunModalLoop(nullptr, [] { return g_postedSeen; });
        poster.join();
        SetUiHost(&ui);
        app.idle = nullptr;
        EXPECT_TRUE(idleRan) << "the modal run waited without its idle work";
        EXPECT_EQ(g_postedSeen, c.posted);
        MSG m{};
        EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT, c.quitLeft);
    }
    DestroyWindow(target);
}

namespace {

int g_readyMessages = 0;

LRESULT CALLBACK ReadyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP + 1) ++g_readyMessages;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// A descriptor with something to read wakes the waiting loop, once: Qt would
// report it on every turn of the loop until it is read.
TEST_F(QtPeerTest, AWatchedDescriptorWakesTheWaitingLoopOnce)
{
    RegisterClassOnce("PeerTestReady", ReadyProc);
    HWND target = CreateWindowEx(0, "PeerTestReady", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    IUiHost* peer = GetQtUiHost();
    ASSERT_NE(peer, nullptr);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    SetUiHost(peer);
    g_readyMessages = 0;
    ASSERT_TRUE(WatchReadable(target, fds[0], WM_APP + 1));
    // Another thread writes once the loop waits; should the wake-up never
    // come, a post ends the run after a while, so that nothing hangs.
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    const int writeEnd = fds[1];
    std::thread writer([target, writeEnd, &end] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(writeEnd, "x", 1), 1);
        if (end.wait_for(std::chrono::seconds(20)) != std::future_status::ready) PostMessage(target, WM_APP + 1, 0, 0);
    });
    peer->RunModalLoop(nullptr, [] { return g_readyMessages > 0; });
    ended.set_value();
    writer.join();
    for (int turn = 0; turn < 20; ++turn) peer->ProcessEvents();
    UserDispatchPosted();
    EXPECT_EQ(g_readyMessages, 1) << "the unread descriptor was reported again";
    WatchReadable(target, fds[0], 0);
    SetUiHost(&ui);
    DestroyWindow(target);
    close(fds[0]);
    close(fds[1]);
}

// The windows a window owns stand above it, modal or not, whoever brings the
// owner forward: without a window manager only the peer keeps them there.
TEST_F(QtPeerTest, OwnedWindowsStayAboveTheirOwner)
{
    HWND main = MakeTop();
    HWND other = MakeTop(200, 100);
    const auto owned = [main](const char* caption) {
        return CreateWindowEx(0, "PeerTestRecorder", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 80, 90, 200, 100,
                              main, nullptr, nullptr, nullptr);
    };
    HWND tool = owned("tool");
    HWND modal = owned("modal");
    ui.Pump();
    const auto above = [](HWND upper, HWND lower) {
        const std::vector<HWND> order = PeerStackingOrder();
        const auto at = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
        return at(upper) < static_cast<std::ptrdiff_t>(order.size()) && at(upper) > at(lower);
    };

    // The owner activated by the program, as a click on it does.
    SetActiveWindow(other);
    ui.Pump();
    SetActiveWindow(main);
    ui.Pump();
    EXPECT_TRUE(above(main, other));
    EXPECT_TRUE(above(tool, main));
    EXPECT_TRUE(above(modal, tool)) << "the owned windows keep their order";

    // A modal run over the owner; the window system then activates the
    // disabled owner (an answer that came late, after a long computation).
    EnableWindow(main, FALSE);
    SetActiveWindow(modal);
    ui.Pump();
    PeerSimulateActivation(main);
    ui.Pump();
    ui.Pump();
    EXPECT_TRUE(above(modal, main));
    EXPECT_EQ(GetActiveWindow(), modal);
    EnableWindow(main, TRUE);

    DestroyWindow(modal);
    DestroyWindow(tool);
    DestroyWindow(other);
    DestroyWindow(main);
    ui.Pump();
}

TEST_F(QtPeerTest, TwoTopLevelWindowsSettleOnTheLastOneActivated)
{
    // Each activation the peer asks for comes back from the window system later;
    // one that is out of date must not take the activation back.
    HWND first = MakeTop();
    HWND second = MakeTop(200, 100);
    ui.Pump();
    ui.Pump();
    EXPECT_EQ(GetActiveWindow(), second);
    SetActiveWindow(first);
    ui.Pump();
    ui.Pump();
    EXPECT_EQ(GetActiveWindow(), first);
    DestroyWindow(second);
    DestroyWindow(first);
}

// The user sizes a window whose handler lays its controls out again: the
// widgets go where the handler put them.
TEST_F(QtPeerTest, ControlsMovedWhileTheUserSizesTheWindowFollowOnTheScreen)
{
    static constexpr int BUTTON_ID = 7;
    RegisterClassOnce("PeerTestAnchored", [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_SIZE)
            if (HWND button = GetDlgItem(hwnd, BUTTON_ID))
                MoveWindow(button, 10, HIWORD(lParam) - 30, 80, 24, TRUE);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    });
    HWND top = CreateWindowEx(0, "PeerTestAnchored", "peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    HWND button = Child(top, WC_BUTTON, BS_PUSHBUTTON, BUTTON_ID, "close", {10, 200, 90, 224});
    ui.Pump();
    RECT r;
    GetWindowRect(top, &r);
    UserInputGeometry(top, RECT{r.left, r.top, r.left + 300, r.top + 150});
    ui.Pump();
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(State(button).y, client.bottom - 30);
    DestroyWindow(top);
}

// What a test on a real display reads of the program: the window, its
// controls with their places, a list's headings and cells with the pixels each
// text needs, the titles of the menu bar, and the windows shown since the
// start, also one that has gone again.
TEST_F(QtPeerTest, TheScreenInWordsNamesWindowsControlsCellsAndMenus)
{
    HWND brief = MakeTop(300, 100);
    SetWindowText(brief, "計算中");
    ui.Pump();
    DestroyWindow(brief);
    HWND top = MakeTop();
    SetWindowText(top, "測量");
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "開く(&O)");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ファイル(&F)");
    SetMenu(top, bar);
    Child(top, "BUTTON", BS_PUSHBUTTON, 7, "閉じる", {250, 200, 330, 224});
    HWND list = Child(top, WC_LISTVIEW, LVS_REPORT, 22, "", {10, 10, 210, 150});
    for (const auto& [index, heading, width] : {std::tuple{0, "No", 30}, std::tuple{1, "X座標", 40}}) {
        LVCOLUMN column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = width;
        column.pszText = const_cast<char*>(heading);
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    }
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<char*>("1");
    SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<char*>("-31250.67826");
    SendMessage(list, LVM_SETITEMTEXT, 0, reinterpret_cast<LPARAM>(&item));
    ui.Pump();

    TestTempDir dir;
    const std::string path = dir.File("screen.txt");
    ASSERT_TRUE(PeerWriteScreenText(path.c_str()));
    std::vector<std::vector<std::string>> lines;
    std::string text = ReadFileBytes(path);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        std::vector<std::string> fields;
        const std::string line = text.substr(at, end - at);
        for (size_t f = 0; f <= line.size();) {
            const size_t tab = std::min(line.find('\t', f), line.size());
            fields.push_back(line.substr(f, tab - f));
            f = tab + 1;
        }
        lines.push_back(fields);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    auto find = [&lines](const std::string& kind, size_t field, const std::string& value) {
        for (const auto& l : lines)
            if (l.size() > field && l[0] == kind && l[field] == value) return l;
        return std::vector<std::string>{};
    };
    const auto window = find("window", 6, U8(u8"測量"));
    ASSERT_EQ(window.size(), 7u);
    EXPECT_EQ(window[2] + "," + window[3], "50,60");
    const auto button = find("control", 9, U8(u8"閉じる"));
    ASSERT_EQ(button.size(), 12u);
    EXPECT_EQ(button[2], window[1]);
    EXPECT_EQ(button[3], "7");
    EXPECT_EQ(button[6] + "x" + button[7], "80x24");
    EXPECT_GT(std::stoi(button[10]), 0) << "the pixels its caption takes";
    EXPECT_LE(std::stoi(button[10]), std::stoi(button[11])) << "and the room it has";
    const auto heading = find("column", 4, U8(u8"X座標"));
    ASSERT_EQ(heading.size(), 5u);
    EXPECT_EQ(heading[3], "40");
    const auto cell = find("cell", 5, "-31250.67826");
    ASSERT_EQ(cell.size(), 10u);
    EXPECT_EQ(cell[2] + "," + cell[3], "0,1");
    // The whole number needs more than its 40-pixel column: a test sees it cut.
    EXPECT_GT(std::stoi(cell[4]), 40);
    // The cell stands on the screen right of the first column, under the heading.
    const auto listLine = find("control", 3, "22");
    ASSERT_EQ(listLine.size(), 12u);
    EXPECT_EQ(std::stoi(cell[6]), std::stoi(listLine[4]) + 30);
    EXPECT_GT(std::stoi(cell[7]), std::stoi(listLine[5]));
    EXPECT_EQ(cell[8], "40");
    EXPECT_TRUE(find("scroll", 1, cell[1]).empty()) << "two narrow columns need no scroll bar";
    EXPECT_EQ(find("menubar", 7, U8(u8"ファイル(F)")).size(), 8u);

    const auto gone = find("shown", 5, U8(u8"計算中"));
    ASSERT_EQ(gone.size(), 6u);
    EXPECT_GE(std::stod(gone[3]), std::stod(gone[2]));
    EXPECT_GE(std::stoi(gone[4]), 1) << "its picture was on the screen";
    const auto standing = find("shown", 5, U8(u8"測量"));
    ASSERT_EQ(standing.size(), 6u);
    EXPECT_EQ(standing[1], window[1]);
    EXPECT_EQ(standing[3], "-1.000");
}
