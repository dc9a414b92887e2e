// Files dropped from the desktop: the drop handle's queries (counts, lengths,
// cuts that keep double-byte characters whole, the CP932 of a Japanese name),
// the window the drop goes to, and the handle let go when nobody reads it.
// Driven through the host's entry point; no widgets.

#include "platform/afx/Afx.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "platform/user/ShellApi.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Windows that log the drops they get as "name path|path @x,y in" (UTF-8
// paths; "out" for a point outside the client area; then " refused path|path"
// for the names the drop refused) and let them go.
struct DropLog {
    static std::vector<std::string> log;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != WM_DROPFILES) return DefWindowProc(hwnd, msg, wParam, lParam);
        const auto drop = reinterpret_cast<HDROP>(wParam);
        char name[32];
        GetWindowText(hwnd, name, sizeof(name));
        std::string entry = name;
        const UINT count = DragQueryFile(drop, kDragQueryFileCount, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char path[MAX_PATH];
            DragQueryFile(drop, i, path, sizeof(path));
            entry += (i ? "|" : " ") + Cp932ToUtf8(path);
        }
        POINT p{};
        const BOOL inClient = DragQueryPoint(drop, &p);
        entry += " @" + std::to_string(p.x) + "," + std::to_string(p.y) + (inClient ? " in" : " out");
        std::string refused = Cp932ToUtf8(DragRefusedText(drop));
        if (!refused.empty()) {
            refused.erase(refused.rfind('\n'));   // the reason
            std::replace(refused.begin(), refused.end(), '\n', '|');
            entry += " refused " + refused;
        }
        log.push_back(entry);
        DragFinish(drop);
        return 0;
    }
};
std::vector<std::string> DropLog::log;

class DropFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        if (!GetClassInfo(nullptr, "DropLog", &wc)) {
            wc.lpfnWndProc = DropLog::Proc;
            wc.lpszClassName = "DropLog";
            RegisterClass(&wc);
        }
        DropLog::log.clear();
    }
    static HWND Make(DWORD exStyle, const char* name, RECT r, HWND parent = nullptr)
    {
        const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VISIBLE;
        return CreateWindowEx(exStyle, "DropLog", name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              parent, nullptr, nullptr, nullptr);
    }
    HeadlessUi ui;
};

} // namespace

TEST_F(DropFilesTest, QueriesGiveCountsLengthsAndCutsThatKeepCharactersWhole)
{
    HWND frame = Make(WS_EX_ACCEPTFILES, "frame", {100, 100, 500, 400});
    HWND pane = Make(0, "pane", {20, 30, 220, 130}, frame);
    ASSERT_TRUE(UserInputDropFiles(pane, {"/data/demo_site.RND", U8(u8"/データ/表.RND")}, {7, 8}));
    // The message is read here, not dispatched, so the handle stays for the queries.
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(m.message, WM_DROPFILES);
    ASSERT_EQ(m.hwnd, frame);
    const auto drop = reinterpret_cast<HDROP>(m.wParam);

    struct Case {
        const char* name;
        UINT index;
        UINT size;        // 0 with buffer false: a null buffer
        bool buffer;
        UINT result;
        std::string text;   // UTF-8, what the buffer holds afterwards
    };
    const Case cases[] = {
        {"the count", kDragQueryFileCount, 0, false, 2, ""},
        {"the length of a path", 0, 0, false, 19, ""},
        {"the length of a Japanese path in CP932 bytes", 1, 0, false, 14, ""},
        {"a whole path", 1, 64, true, 14, U8(u8"/データ/表.RND")},
        {"a path cut to the buffer", 0, 6, true, 5, "/data"},
        // 表 is 95 5C: its lead byte alone would run the text into the terminator.
        {"a cut never splits a double-byte character", 1, 10, true, 8, U8(u8"/データ/")},
        {"a cut at a character's second byte keeps what comes before", 1, 3, true, 1, "/"},
        {"an index past the end empties the buffer", 2, 64, true, 0, ""},
        {"a buffer of size 0 is left alone", 0, 0, true, 0, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64] = "untouched";
        EXPECT_EQ(DragQueryFile(drop, c.index, c.buffer ? buffer : nullptr, c.size), c.result);
        if (c.buffer) EXPECT_EQ(Cp932ToUtf8(buffer), c.text);
    }

    // The point is in the frame's client area, where the pane sits at (20, 30).
    POINT p{};
    EXPECT_TRUE(DragQueryPoint(drop, &p));
    EXPECT_EQ(p.x, 27);
    EXPECT_EQ(p.y, 38);

    // Once let go, the handle answers nothing.
    DragFinish(drop);
    char buffer[64] = "untouched";
    EXPECT_EQ(DragQueryFile(drop, kDragQueryFileCount, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, sizeof(buffer)), 0u);
    EXPECT_FALSE(DragQueryPoint(drop, &p));
    DragFinish(drop);   // a second time does nothing
}

TEST_F(DropFilesTest, ADropGoesToTheNearestWindowThatAcceptsFiles)
{
    HWND frame = Make(WS_EX_ACCEPTFILES, "frame", {100, 100, 500, 400});
    HWND pane = Make(0, "pane", {20, 30, 220, 130}, frame);
    HWND inner = Make(0, "inner", {5, 5, 55, 55}, pane);
    HWND list = Make(WS_EX_ACCEPTFILES, "list", {250, 30, 350, 130}, frame);
    HWND other = Make(0, "other", {600, 100, 800, 300});

    struct Case {
        const char* name;
        std::function<void()> before;
        HWND on;
        POINT at;
        std::vector<std::string> paths;
        std::vector<std::string> log;   // empty: nothing taken, nothing posted
    };
    const std::vector<std::string> one{"/d/a.RND"};
    const Case cases[] = {
        {"a window inside hands it to the frame, at the frame's client point", nullptr, inner, {1, 2}, one,
         {"frame /d/a.RND @26,37 in"}},
        {"a window that accepts files takes its own", nullptr, list, {3, 4}, one, {"list /d/a.RND @3,4 in"}},
        {"above the client area (the menu bar) the point is outside", nullptr, frame, {10, -5}, one,
         {"frame /d/a.RND @10,-5 out"}},
        {"several files in order, a Japanese name as CP932", nullptr, frame, {1, 1},
         {"/d/a.RND", "", U8(u8"/d/表.RND")}, {U8(u8"frame /d/a.RND|/d/表.RND @1,1 in")}},
        {"no window of the tree accepts files", nullptr, other, {1, 1}, one, {}},
        {"DragAcceptFiles lets a window take files", [&] { DragAcceptFiles(other, TRUE); }, other, {1, 1}, one,
         {"other /d/a.RND @1,1 in"}},
        {"and stops it again", [&] { DragAcceptFiles(other, FALSE); }, other, {1, 1}, one, {}},
        {"a drop without paths", nullptr, frame, {1, 1}, {""}, {}},
        {"names whose CP932 form would name another file are refused, the others taken", nullptr, frame, {1, 1},
         {"/d/a.RND", U8(u8"/d/Caf\u00e9.RND"), U8(u8"/d/\u301c.RND")},
         {U8(u8"frame /d/a.RND @1,1 in refused /d/Caf?.RND|/d/\uff5e.RND")}},
        {"a drop of refused names alone still comes, to be told", nullptr, frame, {1, 1},
         {U8(u8"/d/Caf\u00e9.RND")}, {"frame @1,1 in refused /d/Caf?.RND"}},
        {"nothing while a modal dialog keeps the frame disabled", [&] { EnableWindow(frame, FALSE); }, inner, {1, 1},
         one, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnableWindow(frame, TRUE);
        DropLog::log.clear();
        if (c.before) c.before();
        EXPECT_EQ(ui.DropFiles(c.on, c.paths, c.at), !c.log.empty());
        EXPECT_EQ(DropLog::log, c.log);
    }
}

TEST_F(DropFilesTest, ADropNobodyReadIsLetGoWithItsWindow)
{
    HWND frame = Make(WS_EX_ACCEPTFILES, "frame", {100, 100, 500, 400});
    ASSERT_TRUE(UserInputDropFiles(frame, {"/d/a.RND"}, {1, 1}));
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    const auto drop = reinterpret_cast<HDROP>(m.wParam);
    EXPECT_EQ(DragQueryFile(drop, kDragQueryFileCount, nullptr, 0), 1u);
    DestroyWindow(frame);
    EXPECT_EQ(DragQueryFile(drop, kDragQueryFileCount, nullptr, 0), 0u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}
