// CalcTin in the document with its frame: its messages and questions, the state
// every early stop leaves, the abort key at a chosen poll and the lines shown
// while it runs. Headless: a scripted user, the fake clock.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "tin/TinFront.h"
#include "ui/Progress.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int KEY_NEVER = 1 << 30;       // a poll never reached: the key stays up

// Read by the tests that need time to pass while CalcTin runs; it lives as
// long as the program, so no fixture outlives it.
SteppingClock stepping;

class CalcTinTest : public TinDocTest {};

// ---- Messages and the state each ending leaves --------------------------------------

struct EndingCase {
    const char* name;
    std::function<void()> setup;
    std::vector<std::u8string> boxes;
    int32_t valid;
    int32_t lines;                     // -1: not checked here
    std::function<void()> check;
};

TEST_F(CalcTinTest, EndingsShowTheirMessageAndFlagOnlyACompleteTin)
{
    auto triangle = [] {
        LoadDocument({{0, 0}, {0, 10}, {10, 0}}, {});
        PrepareOutline();
    };
    auto random500 = [] {
        LoadDocument(SquareOutline(100), UniformSites(500, 0.5, 99.5, 7));
        PrepareOutline();
    };
    const EndingCase cases[] = {
        {"three outline points and nothing inside", triangle, {u8"三角網作成終了    0.00秒\n3 ライン"}, -1, 3,
         [this] {
             const MessageBoxRecord& box = ui.MessageBoxes().at(0);
             EXPECT_EQ(box.owner, frame->m_hWnd);
             EXPECT_EQ(box.caption, "");
             EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL));
             EXPECT_EQ(StatusText(), U8(u8"三角網作成中"));
         }},
        {"line count with separators", random500, {u8"三角網作成終了    0.00秒\n1,505 ライン"}, -1, 1505, [] {}},
        {"silent run", [&] { random500(); g_SilentRun = 1; }, {}, -1, 1505, [] {}},
        {"quiet run resets the marks", [&] { random500(); g_TriEditMode = TRI_EDIT_QUIET; }, {}, -1, 1505,
         [] {
             for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NE(g_RndPoints[k].flag2, 2);
         }},
        {"run for a mode keeps the marks", [&] { random500(); g_TriEditMode = TRI_EDIT_KEEP_MARKS; }, {}, -1, 1505,
         [] {
             int closed = 0;
             for (int32_t k = 1; k <= g_RndCount; ++k) closed += g_RndPoints[k].flag2 == 2;
             EXPECT_GT(closed, 400);
         }},
        {"repeated outline entry",
         [] {
             LoadDocument(SquareOutline(100), UniformSites(20, 1, 99, 8));
             g_BndList[3] = g_BndList[2];
         },
         {u8"外周に重複点があります"}, 0, 0, [] { EXPECT_EQ(g_PickPointA, 2); }},
        {"no work memory", [&] { random500(); FailNextGlobalAllocations(1); }, {u8"三角網計算の作業用メモリ確保に失敗しました。"}, 0, 0,
         [this] { EXPECT_EQ(ui.MessageBoxes().at(0).type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR)); }},
        {"clockwise outline finds no point",
         [] {
             LoadDocument({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, UniformSites(50, 1, 99, 9));
             MarkPointsOutsideOutline();
         },
         {u8"三角網の作成に失敗しました。\n"
          u8"点 1 から点 2 への線の内側に、三角形を閉じる点が見つかりません。\n"
          u8"外周が交差していないか、外周の点が正しいかを確認してください。\n"
          u8"三角網は作成前の状態のままです。"},
         0, 0,
         [this] {
             EXPECT_EQ(g_RedrawFlags, -1);
             EXPECT_EQ(StatusText(), "");
             EXPECT_EQ(g_PickPointA, 1);   // the line it stopped at stays picked
             EXPECT_EQ(g_PickPointB, 2);
             for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NE(g_RndPoints[k].flag2, 2) << k;
         }},
        {"outline crossing itself, asked and answered Cancel",
         [this] {
             LoadDocument({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, UniformSites(60, 0.5, 9.5, 5));
             OpenProgressWindow();
             ui.AnswerMessageBoxes({IDCANCEL});
         },
         {u8"作成ラインが外周と交差しました。\n三角網が正しく作成されない可能性があります。"}, 0, -1,
         [this] {
             const MessageBoxRecord& box = ui.MessageBoxes().at(0);
             EXPECT_EQ(box.caption, U8(u8"      3 :       4 間"));
             EXPECT_EQ(box.type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION | MB_SYSTEMMODAL));
             EXPECT_EQ(g_ProgressHwnd, nullptr);
             EXPECT_EQ(g_RedrawFlags, -1);
             EXPECT_EQ(g_PickPointA, 0);
         }},
        // Nearer an outline line than the jitter, the points of the row are
        // kept on their side of it: every one is in the TIN, nothing to tell.
        {"row of points 1 um inside an outline line", [] { LoadRowInsideOutline(0.5, 39, 1e-6); },
         {u8"三角網作成終了    0.00秒\n824 ライン"}, -1, 824, [] {}},
        // A row on the outline line whose outside marks were cleared: each of its
        // points stays on the line, and the jitter puts some of them beyond it,
        // out of reach of every line; others close flat triangles with the
        // outline line. Both told, not left to give their neighbours' height
        // without a word.
        {"row on an outline line, not marked outside",
         [] {
             LoadRowInsideOutline(0.5, 39, 0.0);
             for (int32_t k = 1; k <= g_RndCount; ++k)
                 if (!(g_RndPoints[k].state & RND_STATE_OUTLINE)) g_RndPoints[k].flag2 = 0;
         },
         {u8"三角網作成終了    0.00秒\n737 ライン",
          u8"外周の内側にある点のうち 29 点が三角網に入っていません (例: 点 6)。\n"
          u8"外周の線に近すぎる (約 0.01 mm 以内) ため、三角網の作成では外周の外側になりました。\n"
          u8"これらの点の位置の標高は、点の標高ではなく周りの三角形から求められます。\n"
          u8"点を外周の線から離すか、外周の点にしてください。",
          u8"平らな三角形 (3 点が一直線上) または裏返った三角形が 10 個、三角網に残りました "
          u8"(例: 点 1, 点 2, 点 35 の三角形)。\n"
          u8"その位置の標高は周りの点から正しく求められません。\n"
          u8"ごく近くにある点どうしは離すか 1 点にまとめ、外周の線に近すぎる点は外周の線から離すか外周の点にしてください。"},
         -1, -1,
         [this] {
             ASSERT_EQ(ui.MessageBoxes().size(), 3u);
             EXPECT_EQ(ui.MessageBoxes().at(1).type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL));
             EXPECT_EQ(g_PickPointA, 0);
         }},
        // A row a nanometre inside an outline line: the jitter closes some of
        // its points with the outline line as flat triangles, which no flip can
        // take out (an outline line stays). Their heights come from the outline
        // line's ends: told, with the points of one of them by number and name.
        {"row 1 nm inside an outline line",
         [] {
             LoadRowInsideOutline(0.5, 39, 1e-9);
             std::memcpy(g_RndPoints[13].name, "ROW-9", 5);
         },
         {u8"三角網作成終了    0.00秒\n824 ライン",
          u8"平らな三角形 (3 点が一直線上) または裏返った三角形が 17 個、三角網に残りました "
          u8"(例: 点 12, 点 13 ROW-9, 点 15 の三角形)。\n"
          u8"その位置の標高は周りの点から正しく求められません。\n"
          u8"ごく近くにある点どうしは離すか 1 点にまとめ、外周の線に近すぎる点は外周の線から離すか外周の点にしてください。"},
         -1, -1,
         [this] {
             ASSERT_EQ(ui.MessageBoxes().size(), 2u);
             EXPECT_EQ(ui.MessageBoxes().at(1).type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
             EXPECT_EQ(g_PickPointA, 0);
         }},
        {"line limit",
         [&] {
             random500();
             g_TriLineCapacity = 200;
         },
         {u8"作成ラインが制限を越えました。\n計算を終了します。"}, 0, -1,
         [] {
             EXPECT_LE(g_TriLineCount + 1, g_TriLineCapacity - 1);
             EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
         }},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        g_TriEditMode = 0;
        g_SilentRun = 0;
        g_TriValid = -1;                 // left from an earlier TIN
        g_RedrawFlags = 0;
        g_ShowTri = 0;
        c.setup();
        CalcTin();
        std::vector<std::string> expected;
        for (const auto& t : c.boxes) expected.push_back(U8(t.c_str()));
        EXPECT_EQ(BoxTexts(), expected);
        EXPECT_EQ(g_TriValid, c.valid);
        if (c.lines >= 0) EXPECT_EQ(g_TriLineCount, c.lines);
        c.check();
        EXPECT_EQ(g_TriEpsilon, 2e-7);   // restored
    }
}

// ---- The abort key and the progress window ---------------------------------------------

TEST_F(CalcTinTest, AbortAtThePollLeavesNoValidTin)
{
    struct Case {
        const char* name;
        int answer;
        bool aborted;
    };
    LoadDocument(SquareOutline(100), UniformSites(3000, 0.5, 99.5, 11));
    PrepareOutline();
    std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
    std::vector<uint8_t> marks(static_cast<size_t>(g_RndCount) + 1);
    for (int32_t k = 1; k <= g_RndCount; ++k) marks[static_cast<size_t>(k)] = g_RndPoints[k].flag2;
    g_TriEditMode = TRI_EDIT_QUIET;
    CalcTin();
    const auto whole = TriangleSet();
    SetClock(&stepping);

    for (const Case c : {Case{"answered OK", IDOK, true}, Case{"answered Cancel", IDCANCEL, false}}) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = marks[static_cast<size_t>(k)];
        g_TriLineCount = 0;
        ui.ClearMessageBoxes();
        OpenProgressWindow();
        ui.KeyDownAtPoll('Q', 3);
        ui.AnswerMessageBoxes(std::vector<int>(c.aborted ? 1 : 200, c.answer));   // asked at every update while Q is held
        CalcTin();
        ui.KeyDownAtPoll('Q', KEY_NEVER);
        ASSERT_GE(ui.MessageBoxes().size(), 1u);
        if (c.aborted) EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        for (const MessageBoxRecord& box : ui.MessageBoxes()) {
            EXPECT_EQ(box.text, U8(u8"三角網計算を中止してよろしいですか"));
            EXPECT_EQ(box.owner, g_ProgressHwnd);
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
        }
        EXPECT_TRUE(SameCoordinates(before));
        if (c.aborted) {
            EXPECT_EQ(g_TriValid, 0);
            EXPECT_EQ(g_TriLineCount, 0);            // nothing of a stopped run is kept
            EXPECT_EQ(g_RedrawFlags, -1);
            EXPECT_EQ(g_PickPointA, 0);
            EXPECT_EQ(g_PickPointB, 0);
            EXPECT_EQ(StatusText(), "");
            for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_EQ(g_RndPoints[k].flag2, marks[static_cast<size_t>(k)]);
        } else {
            EXPECT_EQ(g_TriValid, -1);
            EXPECT_EQ(TriangleSet(), whole);
        }
        DestroyWindow(g_ProgressHwnd);
    }
}

// A complete run that resets the work marks leaves no mark 2, whether a point held
// one before or the marks were written while the lines were shown; a run for a
// mode keeps every mark of the closed fans.
TEST_F(CalcTinTest, CompleteRunLeavesTheClosedMarksItsModeAsks)
{
    struct Case {
        const char* name;
        int32_t mode;
        bool silent;
        bool markBefore;
        bool showLines;
        bool keep;
    };
    const Case cases[] = {
        {"quiet, a point marked before", TRI_EDIT_QUIET, false, true, false, false},
        {"silent, a point marked before", 0, true, true, false, false},
        {"quiet, lines shown while running", TRI_EDIT_QUIET, false, false, true, false},
        {"silent, lines shown while running", 0, true, false, true, false},
        {"for a mode, lines shown while running", TRI_EDIT_KEEP_MARKS, false, false, true, true},
    };
    SetClock(&stepping);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDocument(SquareOutline(100), UniformSites(3000, 0.5, 99.5, 13));
        PrepareOutline();
        if (c.markBefore) g_RndPoints[g_RndCount].flag2 = 2;
        g_TriEditMode = c.mode;
        g_SilentRun = c.silent ? 1 : 0;
        OpenProgressWindow();
        if (c.showLines) ui.KeyDownAtPoll(VK_LBUTTON, 1);
        CalcTin();
        ui.KeyDownAtPoll(VK_LBUTTON, KEY_NEVER);
        DestroyWindow(g_ProgressHwnd);
        g_SilentRun = 0;
        EXPECT_EQ(g_TriValid, -1);
        int closed = 0;
        for (int32_t k = 1; k <= g_RndCount; ++k) closed += g_RndPoints[k].flag2 == 2;
        if (c.keep) EXPECT_GT(closed, 2900);
        else EXPECT_EQ(closed, 0);
    }
}

// Holding the mouse button shows the lines so far; an abort afterwards keeps
// none of them: no TIN, no lines, no marks of closed fans.
TEST_F(CalcTinTest, LinesShownWhileRunningAreNotKeptAfterAnAbort)
{
    LoadDocument(SquareOutline(100), UniformSites(3000, 0.5, 99.5, 12));
    PrepareOutline();
    SetClock(&stepping);
    OpenProgressWindow();
    ui.KeyDownAtPoll(VK_LBUTTON, 1);
    ui.KeyDownAtPoll('Q', 2);
    ui.AnswerMessageBoxes({IDOK});
    CalcTin();
    ui.KeyDownAtPoll('Q', KEY_NEVER);
    ui.KeyDownAtPoll(VK_LBUTTON, KEY_NEVER);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_TriLines[1].start, TRI_END_MARK);
    for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NE(g_RndPoints[k].flag2, 2) << k;
    char caption[64] = {};
    GetWindowText(g_ProgressHwnd, caption, sizeof(caption));
    EXPECT_NE(Cp932ToUtf8(caption).find(U8(u8"秒経過")), std::string::npos);
}

} // namespace
