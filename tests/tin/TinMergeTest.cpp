// The TIN command's questions and refusals and the whole calculation that keeps
// the TIN outside a new outline: checked as a TIN must be (sides, no crossing,
// one owner per triangle) and against the triangles that must not change.
// Headless, with a scripted user.

#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/Tin.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "tin/TinCommand.h"
#include "tin/TinMerge.h"
#include "ui/Progress.h"
#include "viewer/SilentRun.h"

#include <cmath>
#include <cstring>

namespace {

// Type of the refusals about the outline: a question icon, with OK as the single button.
constexpr UINT QUESTION_OK = MB_OK | MB_ICONQUESTION;

// A triangulated polygon of V vertices, B of them on its border: 2V - B - 2 triangles.
void ExpectWholeTinOf(int32_t vertices, int32_t border)
{
    // CheckTinLines does not ask for the outline lines to come first, which a merged TIN need not
    // offer.
    EXPECT_EQ(CheckTinLines(), "");
    // With 304 vertices, 4 of them on the border, this is 2 * 304 - 4 - 2 = 602 triangles.
    EXPECT_EQ(static_cast<int32_t>(TriangleSet().size()), 2 * vertices - border - 2);
    int32_t owners = 0;
    // Equal sets alone would not show a triangle that is owned twice, so the number of owners has
    // to match the number of triangles as well.
    EXPECT_EQ(OwnedTriangles(&owners), TriangleSet());
    EXPECT_EQ(owners, static_cast<int32_t>(TriangleSet().size()));
}

class TinMergeTest : public TinDocTest {};

// ---- The TIN command ------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    std::function<void()> setup;
    // Handed to the questions in this order.
    std::vector<int> answers;
    // Every box the command must show, in order. An empty list demands that none appears.
    std::vector<std::u8string> boxes;
    // Runs straight after the command and also puts back globals that the setup bent.
    std::function<void()> check;
};

// Takes the command through its questions and refusals on a square with 4 corners and 300 points
// inside. Rows that must change nothing compare the records with the copy in made.
TEST_F(TinMergeTest, TinCommandAsksAndRefusesAsWritten)
{
    const std::vector<Site> sites = UniformSites(300, 0.5, 99.5, 21);
    const int32_t v = 4 + 300;
    std::vector<stTriLine> made;
    // The copy is taken before a row alters anything further, so unchanged compares with the
    // freshly built TIN.
    auto withTin = [&] {
        MakeTin(SquareOutline(100), sites);
        made = LineRecords();
    };
    auto withoutTin = [&] { LoadDocument(SquareOutline(100), sites); };
    auto unchanged = [&] { EXPECT_TRUE(SameLineRecords(LineRecords(), made)); };
    const CommandCase cases[] = {
        {"outline of two points", [&] { withTin(); g_BndList[0] = 2; }, {}, {u8"外周が設定されていません"},
         [&] {
             EXPECT_EQ(ui.MessageBoxes()[0].type, QUESTION_OK);
             EXPECT_EQ(ui.MessageBoxes()[0].owner, frame->m_hWnd);
             EXPECT_EQ(ui.MessageBoxes()[0].caption, "");
             unchanged();
         }},
        {"open outline, Cancel", [&] { withoutTin(); g_BndList[5] = 0; }, {IDCANCEL},
         {u8"外周が閉じていません\n始点と終点をつなぎますか"},
         [&] {
             EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
             EXPECT_EQ(g_BndList[5], 0);
             EXPECT_EQ(g_TriLineCount, 0);
         }},
        {"open outline, OK closes it and goes on", [&] { withoutTin(); g_BndList[5] = 0; }, {IDOK},
         {u8"外周が閉じていません\n始点と終点をつなぎますか"},
         [&] {
             // Closing repeats the first outline point behind the last one, which is entry 5 for
             // four corners.
             EXPECT_EQ(g_BndList[5], g_BndList[1]);
             EXPECT_EQ(g_TriValid, -1);
             // A triangulated polygon has 3V - B - 3 lines, here 3 * 304 - 4 - 3 = 905.
             EXPECT_EQ(g_TriLineCount, 3 * v - 4 - 3);
         }},
        {"existing TIN, Cancel", withTin, {IDCANCEL}, {u8"三角網が既に作成されています。\n\n既存の三角網を残さない場合は「はい」\n既存の三角網を残す場合は「いいえ」\n計算しない場合は「キャンセル」を選択してくだい。"},
         [&] {
             EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
             EXPECT_EQ(ui.MessageBoxes()[0].owner, frame->m_hWnd);
             unchanged();
         }},
        {"existing TIN with holes, Yes makes a new one",
         [&] {
             withTin();
             for (int32_t i = 10; i < 40; ++i) g_TriLines[i].start = -g_TriLines[i].start;
             g_TriFlag = 1;
             g_ShowTri = 0;
         },
         {IDYES}, {u8"三角網が既に作成されています。\n\n既存の三角網を残さない場合は「はい」\n既存の三角網を残す場合は「いいえ」\n計算しない場合は「キャンセル」を選択してくだい。"},
         [&] {
             EXPECT_EQ(g_TriValid, -1);
             EXPECT_EQ(g_ShowTri, 1);
             EXPECT_EQ(g_TriFlag, 0);
             EXPECT_EQ(CheckTin(), "");
             EXPECT_EQ(g_TriLineCount, 3 * v - 4 - 3);
         }},
        {"existing TIN, No keeps it and merges", withTin, {IDNO}, {u8"三角網が既に作成されています。\n\n既存の三角網を残さない場合は「はい」\n既存の三角網を残す場合は「いいえ」\n計算しない場合は「キャンセル」を選択してくだい。"},
         [&] {
             EXPECT_EQ(g_TriValid, -1);
             ExpectWholeTinOf(v, 4);
             EXPECT_EQ(WorkMarksLeft(), "");
         }},
        {"existing TIN, No without work memory",
         [&] {
             withTin();
             // Armed after withTin, whose own allocations have to succeed.
             FailNextGlobalAllocations(1);
         },
         {IDNO},
         {u8"三角網が既に作成されています。\n\n既存の三角網を残さない場合は「はい」\n既存の三角網を残す場合は「いいえ」\n計算しない場合は「キャンセル」を選択してくだい。",
          u8"メモリ不足で実行できません。"},
         [&] {
             unchanged();
             EXPECT_EQ(WorkMarksLeft(), "");
         }},
        {"calculation already running", [&] { withTin(); g_TinCalcRunning = -1; g_EditOp = 7; }, {}, {},
         [&] {
             // Even this early return sets the edit operation to 0.
             EXPECT_EQ(g_EditOp, 0);
             unchanged();
             // The setup raised this flag, so it goes back here, ahead of the loop's check for 0.
             g_TinCalcRunning = 0;
         }},
        {"progress window open", [&] { withTin(); OpenProgressWindow(); }, {}, {}, unchanged},
        {"one point beyond the limit", [&] { withTin(); g_RndCount = TIN_MAX_POINTS + 1; }, {},
         {u8"三角網計算できる最大点数を超えています。(最大点数:500,000,000 点)"},
         [&] {
             // Only the number was raised, not the array behind it, so the true count goes back at
             // once.
             g_RndCount = v;
             EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
             unchanged();
         }},
        {"exactly the limit passes that test", [&] { withTin(); g_RndCount = TIN_MAX_POINTS; g_TinCalcRunning = -1; },
         {}, {},
         [&] {
             // The running flag keeps the command from calculating with a count that the array
             // does not hold. That no box appeared shows that the limit itself is still allowed.
             g_RndCount = v;
             g_TinCalcRunning = 0;
             unchanged();
         }},
        {"line array that cannot grow keeps its capacity",
         [&] {
             withoutTin();
             // Room for 2 * 304 = 608 lines is less than the 905 the finished TIN needs, so the
             // command has to ask for a larger array, and that request fails.
             ResizeTriLineArray(2 * v);
             g_TriLineCapacity = 2 * v;
             FailNextGlobalAllocations(1);
         },
         {}, {},
         [&] {
             EXPECT_EQ(g_TriLineCapacity, 2 * v);
             EXPECT_EQ(g_TriValid, 0);
             // The last two places of the array stay free: at most 608 - 2 = 606 lines.
             EXPECT_LE(g_TriLineCount, g_TriLineCapacity - 2);
         }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        g_SilentRun = 1;                 // CalcTin's own messages are its tests' business
        // LoadDocument does not touch g_TriValid, so the value of the previous row would otherwise
        // reach this one.
        g_TriValid = 0;
        c.setup();
        ui.AnswerMessageBoxes(c.answers);
        RunTinCommand();
        std::vector<std::string> expected;
        for (const auto& t : c.boxes) expected.push_back(U8(t.c_str()));
        EXPECT_EQ(BoxTexts(), expected);
        c.check();
        // Whatever the answer was, no row may end with the calculation marked as running or the
        // frame disabled.
        EXPECT_EQ(g_TinCalcRunning, 0);
        EXPECT_TRUE(frame->IsWindowEnabled());
        // A failure that was armed but not used up must not hit the setup of the next row.
        FailNextGlobalAllocations(0);
        if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
    }
}

// In the first run the sample mode stands alone and the command ends it. In the second the TIN
// calculation mode is pushed in front, and both modes survive. The second run meets the TIN made
// by the first, hence the answer Yes.
TEST_F(TinMergeTest, TinCommandEndsTheModesUnlessTheTinCalculationModeIsInFront)
{
    LoadDocument(SquareOutline(100), UniformSites(50, 1, 99, 22));
    g_SilentRun = 1;
    CEventModeParent& modes = view->m_Modes;
    modes.StartMode(MODE_SAMPLE, nullptr, false);
    RunTinCommand();
    EXPECT_FALSE(modes.HasMode(MODE_SAMPLE));

    modes.StartMode(MODE_SAMPLE, nullptr, false);
    ASSERT_TRUE(modes.PushOneShotMode(MODE_TRI_CALC));
    ui.AnswerMessageBoxes({IDYES});
    RunTinCommand();
    EXPECT_EQ(modes.FrontModeId(), MODE_TRI_CALC);
    EXPECT_TRUE(modes.HasMode(MODE_SAMPLE));
    EXPECT_EQ(g_TriValid, -1);
}

// ---- The whole calculation that keeps the TIN (answer No) ----------------------------------------

// Two squares side by side that share the edge Y = 100 and its five points: the
// TIN of the left one, then the right one as the outline.
TEST_F(TinMergeTest, NoJoinsTheNewAreaToTheKeptTinAlongTheOutline)
{
    // The order fixes the point numbers: the ring gives 1 to 7, with the shared edge at 2 to 6,
    // and the two far corners of the right square become 8 and 9.
    const std::vector<Site> left = {{0, 0}, {0, 100}, {25, 100}, {50, 100}, {75, 100}, {100, 100}, {100, 0}};
    std::vector<Site> sites = {{0, 200}, {100, 200}};
    for (const Site& s : UniformSites(150, 1, 99, 23)) sites.push_back(s);
    for (const Site& s : UniformSites(150, 1, 99, 24)) sites.push_back({s.x, s.y + 100});
    MakeTin(left, sites);
    // A left triangle has no corner beyond Y = 100 and at least one below it, so its three Y add
    // up to less than 300. Two corners on the shared edge and one at Y = 40 give 240. On the right
    // the sum is above 300.
    auto leftOf = [](const TriangleSetT& all) {
        TriangleSetT set;
        for (const auto& t : all)
            if (g_RndPoints[t[0]].Y + g_RndPoints[t[1]].Y + g_RndPoints[t[2]].Y < 300) set.insert(t);
        return set;
    };
    const TriangleSetT before = TriangleSet();

    ClearOutline();
    const int32_t right[] = {6, 5, 4, 3, 2, 8, 9};   // (100,100) .. (0,100), (0,200), (100,200)
    g_BndList[0] = 7;
    for (int i = 0; i < 7; ++i) {
        g_BndList[i + 1] = right[i];
        g_RndPoints[right[i]].state = RND_STATE_OUTLINE;
    }
    // The ring is closed here, so the command does not ask whether to close it.
    g_BndList[8] = g_BndList[1];
    g_SilentRun = 1;
    ui.AnswerMessageBoxes({IDNO});
    RunTinCommand();

    // The question about the existing TIN is the only box.
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(g_TriValid, -1);
    EXPECT_EQ(g_DataModified, -1);
    // Equal sets mean that no kept triangle was lost or had an edge swapped.
    EXPECT_EQ(leftOf(TriangleSet()), before);
    ExpectWholeTinOf(g_RndCount, 6);   // border: the four corners and the ends of the shared edge
    EXPECT_EQ(CheckBadTriangles(0), 0);
    EXPECT_EQ(WorkMarksLeft(), "");
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g_RndPoints[g_BndList[i + 1]].state, RND_STATE_OUTLINE);
}

// After the answer No the command must refuse an outline that does not follow the TIN's lines, and
// leave the records and work marks as they were.
TEST_F(TinMergeTest, NoWithAnOutlineAcrossTheTinChangesNothing)
{
    MakeTin(SquareOutline(100), UniformSites(200, 0.5, 99.5, 25));
    const std::vector<stTriLine> before = LineRecords();
    // Corner 4 replaced by a point inside: two segments run across the TIN.
    int32_t inner = 0;
    // Points 1 to 4 are the corners, so the search starts at 5. It ends with the first point
    // closer than 10 to the centre (50, 50).
    for (int32_t k = 5; k <= g_RndCount && !inner; ++k)
        if (std::hypot(g_RndPoints[k].X - 50, g_RndPoints[k].Y - 50) < 10) inner = k;
    ASSERT_NE(inner, 0);
    // Entry 5 still repeats entry 1, so the ring stays closed and the test reaches the refusal it
    // is after.
    g_BndList[4] = inner;
    g_SilentRun = 1;
    ui.AnswerMessageBoxes({IDNO});
    RunTinCommand();
    // The first box is the question about the existing TIN, the second the refusal.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1], U8(u8"既存三角網を残す場合は\n外周が三角網に沿うようにしてください"));
    EXPECT_EQ(ui.MessageBoxes()[1].type, QUESTION_OK);
    EXPECT_TRUE(SameLineRecords(LineRecords(), before));
    EXPECT_EQ(WorkMarksLeft(), "");
}

} // namespace
