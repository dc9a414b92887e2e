// The breakline window on a test terrain: it makes the breakline, and its back
// button restores the data. Headless, with a scripted user.

#include "app/StartValues.h"
#include "app/UndoHistory.h"
#include "app/PickLists.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/Utf8.h"
#include "tests/tin/BreaklineTerrain.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/BreakLineDlg.h"
#include "tin/Breaklines.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PendingServices.h"
#include "modes/ToolWindows.h"
#include "resources/CommandIds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace {

class BreaklinesTest : public TinDocTest {
protected:
    void SetUp() override
    {
        TinDocTest::SetUp();
        MakeBreaklineTerrain();
    }
    static int32_t Nearest(double x, double y) { return NearestPoint(x, y); }
    // Points and TIN current, no point marked: the window takes the chain.
    static void MakeDataCurrent()
    {
        g_RndValid = -1;
        g_TriValid = -1;
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~0x16);
    }
    // The breakline window opened on current data; the history it keeps steps
    // in, null when the window did not open.
    CUndoHistory* OpenWindow()
    {
        MakeDataCurrent();
        if (!g_MainView) return nullptr;
        frame->SendMessage(WM_COMMAND, 2589, 0);
        return g_BreakLineDlg ? &g_MainView->m_Undo : nullptr;
    }
    // The window opened with its undo option on, the proportional rule and a
    // chain across the terrain: ready to make a breakline. Null when it did not open.
    CBreakLineDlg* OpenWindowOnChain()
    {
        if (!OpenWindow()) return nullptr;
        auto* dlg = dynamic_cast<CBreakLineDlg*>(g_BreakLineDlg);
        if (!dlg) return nullptr;
        DialogDriver window(ui, dlg->m_hWnd);
        window.SetCheck(1076, true);
        window.Click(1636);
        g_PickList2[0] = 2;
        g_PickList2[1] = Nearest(10, 50);
        g_PickList2[2] = Nearest(90, 50);
        UpdateBreakLineButtons();
        ui.ClearMessageBoxes();
        return dlg;
    }
    // The history holds one step, named name.
    static void ExpectOneStep(const char* name)
    {
        CUndoHistory& history = g_MainView->m_Undo;
        ASSERT_EQ(history.EntryCount(), 1u);
        CString last;
        ASSERT_TRUE(history.GetUndoName(last));
        EXPECT_EQ(std::string(last.GetString()), name);
    }
};

std::vector<char> DataBytes()
{
    std::vector<char> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    };
    add(&g_RndCount, sizeof(g_RndCount));
    add(&g_RndPoints[1], sizeof(stRndPoint) * static_cast<size_t>(g_RndCount));
    add(&g_TriLineCount, sizeof(g_TriLineCount));
    for (int32_t i = 1; i <= g_TriLineCount; ++i) add(&g_TriLines[i], 16);
    add(g_BndList, sizeof(int32_t) * static_cast<size_t>(g_BndList[0] + 2));
    return bytes;
}

TEST_F(BreaklinesTest, TheWindowMakesTheBreaklineAndTheBackButtonRestoresTheData)
{
    // The back button needs an undo step, which is refused on a disk more than nine tenths full.
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    MakeDataCurrent();
    frame->SendMessage(WM_COMMAND, 2589, 0);
    ASSERT_NE(g_BreakLineDlg, nullptr);
    DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
    EXPECT_FALSE(window.IsEnabled(1048)) << "no chain yet";
    const auto before = DataBytes();
    g_PickList2[0] = 2;
    g_PickList2[1] = Nearest(10, 50);
    g_PickList2[2] = Nearest(90, 50);
    UpdateBreakLineButtons();
    ASSERT_TRUE(window.IsEnabled(1048));
    window.Click(1636);
    ui.AnswerMessageBoxes({IDYES, IDOK});   // the question, then "計算が終了しました。"
    window.Click(1048);
    EXPECT_NE(DataBytes(), before);
    EXPECT_EQ(g_BreakLineRule, BREAKLINE_RULE_PROPORTIONAL);
    ASSERT_TRUE(window.IsEnabled(1052));
    window.Click(1052);
    EXPECT_EQ(DataBytes(), before);
    EXPECT_FALSE(window.IsEnabled(1052));
    frame->SendMessage(WM_COMMAND, 2589, 0);
    EXPECT_EQ(g_BreakLineDlg, nullptr);
}

// The history holds five steps: a sixth breakline's step is refused, the
// history emptied and the save box turned off, and the message says that it is
// the five steps, not the disk. The data stay as they were.
TEST_F(BreaklinesTest, ASixthStepIsRefusedForTheFiveStepsHeld)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    CUndoHistory* history = OpenWindow();
    ASSERT_NE(history, nullptr);
    CUndoHistory& undo = *history;
    for (size_t k = 0; k < UNDO_MAX_STEPS; ++k) {
        CUndoEntry* e = undo.BeginStep({UNDO_KIND_OUTLINE}, "ブレークライン");
        ASSERT_TRUE(undo.SaveSnapshot(e));
        ASSERT_TRUE(undo.Push(e));
    }
    ASSERT_EQ(undo.EntryCount(), UNDO_MAX_STEPS);
    DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
    window.SetCheck(1076, true);
    const auto before = DataBytes();
    g_PickList2[0] = 2;
    g_PickList2[1] = Nearest(10, 50);
    g_PickList2[2] = Nearest(90, 50);
    UpdateBreakLineButtons();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES, IDOK});
    window.Click(1048);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text,
              U8(u8"元に戻せるのは 5 回までのため、これまでの履歴を消去し、\"計算前の状態を保存\" を解除しました。"));
    EXPECT_EQ(undo.EntryCount(), 0u);
    EXPECT_EQ(g_BreakLineSaveState, 0);
    EXPECT_EQ(DataBytes(), before);
    frame->SendMessage(WM_COMMAND, 2589, 0);
}

// A line that crosses itself, made in proportion between its points: the two
// segments ask two heights at the crossing, and the window says so before it
// says the breakline is made.
TEST_F(BreaklinesTest, TheWindowSaysWhereTheLineCrossesItselfAtTwoHeights)
{
    ASSERT_NE(OpenWindow(), nullptr);
    DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
    window.SetCheck(1076, false);
    window.Click(1636);
    const int32_t chain[] = {Nearest(10, 10), Nearest(90, 60), Nearest(90, 10), Nearest(10, 60)};
    g_PickList2[0] = 4;
    std::copy(std::begin(chain), std::end(chain), g_PickList2 + 1);
    g_RndPoints[chain[3]].Z += 5.0;   // the later segment well above the earlier one
    UpdateBreakLineButtons();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES, IDOK, IDOK});
    window.Click(1048);
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);
    EXPECT_EQ(ui.MessageBoxes()[1].text,
              U8(u8"ブレークラインが自身と交差する 1 箇所で、後の区間の標高が先の区間の標高と異なります。\n"
                 u8"交点には後の区間の標高を使用しました。"));
    EXPECT_EQ(ui.MessageBoxes()[2].text, U8(u8"計算が終了しました。"));
    frame->SendMessage(WM_COMMAND, 2589, 0);
}

// What the user does as the breakline window's progress bar first moves, that
// is while the breakline is being made and the window lets the screen run.
std::function<void()> g_AtFirstProgress;
WNDPROC g_BarProc = nullptr;

LRESULT CALLBACK RunAtFirstProgress(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message == PBM_SETPOS && g_AtFirstProgress) {
        const std::function<void()> action = std::move(g_AtFirstProgress);
        g_AtFirstProgress = nullptr;
        action();
    }
    return CallWindowProc(g_BarProc, hwnd, message, w, l);
}

// The window's progress bar runs action at its first move; the bar's own
// handler back when the object goes.
class WhileMaking {
public:
    explicit WhileMaking(std::function<void()> action) : m_bar(::GetDlgItem(g_BreakLineDlg->m_hWnd, 2590))
    {
        if (!m_bar) return;
        g_AtFirstProgress = std::move(action);
        g_BarProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(m_bar, GWLP_WNDPROC));
        SetWindowLongPtr(m_bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RunAtFirstProgress));
    }
    ~WhileMaking()
    {
        g_AtFirstProgress = nullptr;
        if (m_bar && IsWindow(m_bar)) SetWindowLongPtr(m_bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_BarProc));
    }
    bool Hooked() const { return m_bar != nullptr; }

private:
    HWND m_bar;
};

std::function<void()> Post(HWND target, UINT message, WPARAM w, LPARAM l)
{
    return [=] { ::PostMessage(target, message, w, l); };
}

// The frame's undo asked for while a breakline is being made (the window lets
// the screen run between segments) is not carried out: it would put the data
// before the last step under the half-made breakline, whose step would then
// hold that older state. The history stays whole for an undo asked for after.
TEST_F(BreaklinesTest, AnUndoAskedForWhileTheBreaklineIsMadeIsNotCarriedOut)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    CUndoHistory* history = OpenWindow();
    ASSERT_NE(history, nullptr);
    CUndoHistory& undo = *history;
    DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
    window.SetCheck(1076, true);
    window.Click(1636);
    const auto make = [&](double y) {
        g_PickList2[0] = 2;
        g_PickList2[1] = Nearest(10, y);
        g_PickList2[2] = Nearest(90, y);
        UpdateBreakLineButtons();
        ui.AnswerMessageBoxes({IDYES, IDOK});
        window.Click(1048);
    };
    make(30);
    ASSERT_EQ(undo.EntryCount(), 1u);
    const auto afterFirst = DataBytes();
    ui.ClearMessageBoxes();
    // The undo is asked for as the progress bar first moves.
    {
        WhileMaking undoAsked(Post(frame->m_hWnd, WM_COMMAND, ID_VIEW_UNDO, 0));
        ASSERT_TRUE(undoAsked.Hooked());
        make(70);
    }
    ui.Pump();
    EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the question and the end only";
    EXPECT_EQ(undo.EntryCount(), 2u);
    EXPECT_EQ(undo.Cursor(), 3);
    // Asked for again now, the undo takes back the second breakline only.
    frame->SendMessage(WM_COMMAND, ID_VIEW_UNDO, 0);
    EXPECT_EQ(undo.Cursor(), 2);
    EXPECT_EQ(DataBytes(), afterFirst);
    ui.AnswerMessageBoxes({IDNO});   // no whole TIN as the window closes
    frame->SendMessage(WM_COMMAND, 2589, 0);
}

// The window's own whole-TIN button and its close, pressed while a breakline is
// being made, wait: the whole TIN would be calculated under the half-made
// breakline and record its step inside the breakline's, and a closed window
// would be freed under the command still running in it. The breakline is made
// whole, with its one step, and the window stays.
TEST_F(BreaklinesTest, TheWindowsOwnButtonsAndCloseWaitWhileTheBreaklineIsMade)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    struct stCase {
        const char* name;
        void (*press)(HWND window);
    };
    const stCase cases[] = {
        {"whole-TIN button", [](HWND w) { UserInputClick(::GetDlgItem(w, 1053)); }},
        {"close box", [](HWND w) { UserInputClose(w); }},
        {"Escape key", [](HWND w) { UserInputKey(w, WM_KEYDOWN, VK_ESCAPE); }},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBreakLineDlg* dlg = OpenWindowOnChain();
        ASSERT_NE(dlg, nullptr);
        DialogDriver window(ui, dlg->m_hWnd);
        ui.AnswerMessageBoxes({IDYES, IDOK});
        {
            WhileMaking pressed([&c, hwnd = dlg->m_hWnd] { c.press(hwnd); });
            ASSERT_TRUE(pressed.Hooked());
            window.Click(1048);
        }
        ASSERT_EQ(g_BreakLineDlg, dlg) << "the window is still there";
        EXPECT_EQ(dlg->m_Busy, 0);
        EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the question and the end only";
        ExpectOneStep("ブレークライン");
        EXPECT_NE(g_TriValid, 0);
        ui.AnswerMessageBoxes({IDNO});   // no whole TIN as the window closes
        frame->SendMessage(WM_COMMAND, 2589, 0);
        ui.Pump();
        ASSERT_EQ(g_BreakLineDlg, nullptr);
        MakeBreaklineTerrain();
    }
}

// The main window takes no input while a breakline is being made: a double
// right click in the view, which ends the breakline tool and closes its window
// when the user says yes, would free the window under the command still
// running in it. The breakline is made whole, with its one step, and the
// window and the tool stay.
TEST_F(BreaklinesTest, TheMainWindowTakesNoInputWhileTheBreaklineIsMade)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    CBreakLineDlg* dlg = OpenWindowOnChain();
    ASSERT_NE(dlg, nullptr);
    DialogDriver window(ui, dlg->m_hWnd);
    // Every question answered yes: the breakline's, and the end of the tool's.
    ui.OnMessageBox([this](const MessageBoxRecord& box) {
        if ((box.type & 0xF) == MB_YESNO) ui.AnswerMessageBoxes({IDYES});
    });
    // The view inside the main window, as the program has it.
    const HWND view = g_MainView->m_hWnd;
    SetWindowLongPtr(view, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    ::SetParent(view, frame->m_hWnd);
    {
        WhileMaking clicked([view] { UserInputMouse(view, WM_RBUTTONDBLCLK, MK_RBUTTON, 40, 40); });
        ASSERT_TRUE(clicked.Hooked());
        window.Click(1048);
    }
    ui.OnMessageBox(nullptr);
    ASSERT_EQ(g_BreakLineDlg, dlg) << "the window is still there";
    EXPECT_TRUE(MainModeHolder()->HasMode(MODE_BREAK_LINE));
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the question and the end only";
    ExpectOneStep("ブレークライン");
    ui.AnswerMessageBoxes({IDNO});   // no whole TIN as the window closes
    frame->SendMessage(WM_COMMAND, 2589, 0);
    EXPECT_EQ(g_BreakLineDlg, nullptr);
}

// The window's buttons and its close, pressed while its whole-TIN calculation
// runs (the calculation lets the screen run): a breakline or a step back would
// change the data under the TIN being made, and a closed window would be freed
// under the command still running in it. The whole TIN is made with its one
// step, and the window stays.
TEST_F(BreaklinesTest, TheWindowsButtonsAndCloseWaitWhileItsWholeTinIsCalculated)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    struct stCase {
        const char* name;
        UINT message;
        int id;
    };
    const stCase cases[] = {
        {"breakline button", WM_COMMAND, 1048},
        {"close box", WM_CLOSE, 0},
    };
    SteppingClock stepping;
    SetClock(&stepping);
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBreakLineDlg* dlg = OpenWindowOnChain();
        ASSERT_NE(dlg, nullptr);
        ui.AnswerMessageBoxes({IDYES, IDOK});   // the TIN there is replaced; its end
        // The press waits in the queue for the first time the calculation lets it run.
        const HWND control = c.id ? ::GetDlgItem(dlg->m_hWnd, c.id) : nullptr;
        const WPARAM w = c.message == WM_COMMAND ? MAKEWPARAM(c.id, BN_CLICKED) : 0;
        ::PostMessage(dlg->m_hWnd, c.message, w, reinterpret_cast<LPARAM>(control));
        UserInputClick(::GetDlgItem(dlg->m_hWnd, 1053));
        ui.Pump();
        ASSERT_EQ(g_BreakLineDlg, dlg) << "the window is still there";
        EXPECT_EQ(dlg->m_Busy, 0);
        ExpectOneStep("全体三角網計算");
        EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the TIN's question and its end only";
        frame->SendMessage(WM_COMMAND, 2589, 0);   // no question: the whole TIN is made
        ui.Pump();
        ASSERT_EQ(g_BreakLineDlg, nullptr);
        MakeBreaklineTerrain();
    }
    SetClock(&ui.clock);
}

} // namespace
