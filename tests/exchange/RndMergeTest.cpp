// Merging a point file along an outline through the command: the outline widened
// only during the merge, open or short outlines, the dialog's width, and the
// merge into the data asking for the automatic outline.

#include "exchange/RndMergeCommand.h"

#include "app/DataSetGuard.h"
#include "app/DocFileFormats.h"
#include "exchange/RndMerge.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/exchange/RndMergeFixture.h"
#include "tests/support/ReadOnlyDataSet.h"
#include "tests/support/Utf8.h"
#include "ui/RndCompDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

int g_mergeRuns = 0;
std::vector<std::pair<double, double>> g_seen;   // outline positions the merge saw

void RecordOutline(void*)
{
    ++g_mergeRuns;
    g_seen.clear();
    for (int32_t k = 1; k <= g_BndList[0]; ++k) g_seen.emplace_back(g_RndPoints[g_BndList[k]].X, g_RndPoints[g_BndList[k]].Y);
}

} // namespace

class RndMergeCommandTest : public RndMergeArraysTest {
protected:
    void SetUp() override
    {
        RndMergeArraysTest::SetUp();
        for (int k = 0; k <= 5; ++k) g_BndList[k] = list[static_cast<size_t>(k)];
        g_mergeRuns = 0;
    }
    // Dialog 2096 answered with button id after the width was typed.
    void AnswerDialog(const std::string& width, int button)
    {
        ui.OnModal(2096, [width, button](DialogDriver& d) {
            d.SetText(1314, width);
            d.Click(button);
        });
    }
    HeadlessUi ui;
};

TEST_F(RndMergeCommandTest, WideningMovesTheOutlineOnlyDuringTheMerge)
{
    // Odd coordinates, so that an exact return is no accident.
    g_RndPoints[2].X = 0.1 + 0.2;
    g_RndPoints[3].Y = 10.000000000000002;
    std::vector<std::pair<double, double>> before;
    for (int32_t k = 1; k <= 6; ++k) before.emplace_back(g_RndPoints[k].X, g_RndPoints[k].Y);
    struct Case {
        double width;
        bool widened;
    };
    for (const Case c : {Case{0.001, false}, Case{-0.001, false}, Case{0.0011, true}, Case{2.5, true}}) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(WithWidenedOutline(c.width, &RecordOutline, nullptr));
        ASSERT_EQ(g_seen.size(), 4u);
        bool moved = false;
        for (int32_t k = 1; k <= 4; ++k) {
            const auto& p = before[static_cast<size_t>(g_BndList[k] - 1)];
            moved = moved || g_seen[static_cast<size_t>(k - 1)] != p;
        }
        EXPECT_EQ(moved, c.widened);
        for (int32_t k = 1; k <= 6; ++k) {
            EXPECT_EQ(g_RndPoints[k].X, before[static_cast<size_t>(k - 1)].first);
            EXPECT_EQ(g_RndPoints[k].Y, before[static_cast<size_t>(k - 1)].second);
        }
    }
}

TEST_F(RndMergeCommandTest, OpenOrShortOutlinesAreReported)
{
    struct Case {
        std::vector<int32_t> outline;
        bool dialog;   // the check passes and the dialog opens
    };
    const Case cases[] = {{{0, 0}, false}, {{3, 1, 2, 3, 0}, false}, {{2, 1, 2, 1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline[0]);
        ui.ClearMessageBoxes();
        std::copy(c.outline.begin(), c.outline.end(), g_BndList);
        bool opened = false;
        ui.OnModal(2096, [&opened](DialogDriver& d) {
            opened = true;
            d.Click(2197);
        });
        ui.NextFileDialog({File("g.RND", Header())});
        const stRndMergeOutcome outcome = RunRndMergeCommand();
        EXPECT_EQ(outcome.merged, 0);
        EXPECT_EQ(opened, c.dialog);
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_NE(ui.MessageBoxes().back().text.find(U8(u8"外周を囲み閉じた")), std::string::npos);
        for (const auto& box : ui.MessageBoxes()) EXPECT_EQ(box.text.find(U8(u8"自動外周")), std::string::npos);
    }
}

TEST_F(RndMergeCommandTest, DialogKeepsTheWidthPositive)
{
    for (const std::string typed : {"-2.5", "3"}) {
        SCOPED_TRACE(typed);
        double width = -1;
        ui.OnModal(2096, [&](DialogDriver& d) {
            UserInputFocus(d.Item(1314));
            d.PressEnter();   // in the width: nothing ends
            EXPECT_FALSE(d.IsEnded());
            d.SetText(1314, typed);
            d.Click(1456);
        });
        CRndComp dlg;
        EXPECT_EQ(dlg.DoModal(), RND_COMP_NEW_FILE);
        width = dlg.m_dWidth;
        EXPECT_EQ(width, std::fabs(std::stod(typed)));
    }
    // A width that is no number is refused with the message; the dialog stays for it to be mended.
    for (const char* typed : {"12,5", "1O.5", "abc", "nan"}) {
        SCOPED_TRACE(typed);
        ui.ClearMessageBoxes();
        bool refused = false;
        ui.OnModal(2096, [&](DialogDriver& d) {
            d.SetText(1314, typed);
            d.Click(1456);
            refused = !d.IsEnded() && ::GetFocus() == d.Item(1314);
            d.SetText(1314, "4");
            d.Click(1456);
        });
        CRndComp dlg;
        EXPECT_EQ(dlg.DoModal(), RND_COMP_NEW_FILE);
        EXPECT_TRUE(refused);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"数値を入力してください。"));
        EXPECT_EQ(dlg.m_dWidth, 4.0);
    }
    // The close box and Escape leave it without a choice.
    for (bool escape : {false, true}) {
        ui.OnModal(2096, [escape](DialogDriver& d) {
            if (escape) d.PressEscape();
            else d.Close();
        });
        CRndComp closed;
        EXPECT_EQ(closed.DoModal(), RND_COMP_CLOSED) << (escape ? "Escape" : "close box");
    }
}

TEST_F(RndMergeCommandTest, MergeIntoTheDataAsksForTheAutomaticOutline)
{
    AnswerDialog("0", 2197);
    ui.NextFileDialog({File("g.RND", Header() + RndLine("F", 20, 20, 1))});
    ui.AnswerMessageBoxes({IDOK, IDYES});
    const stRndMergeOutcome outcome = RunRndMergeCommand();
    EXPECT_EQ(outcome.merged, 2);
    EXPECT_TRUE(outcome.autoOutline);
    EXPECT_EQ(g_RndCount, 7);
    EXPECT_EQ(g_BndList[0], 0);   // the outline is emptied
}

// A merge into the data that merged nothing, its file refused (a NUL byte: no
// text), holding no point or not there (as
// after a stop: MergeRndIntoDocument tells the command), keeps the outline as
// the user drew it and the points' marks (the held points outside the outline
// not made unused) as they were, and asks for no automatic outline.
TEST_F(RndMergeCommandTest, MergeIntoTheDataThatMergedNothingKeepsTheOutline)
{
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {{"refused", File("bad.RND", Header() + RndLine("G", 30, 30, 1) + std::string("F\0x", 3) + "\r\n")},
                          {"no points", File("none.RND", Header())},
                          {"missing", dir.File("missing.RND")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"},
                        {5, 5, 5, "IN"}, {20, 20, 6, "OUT"}});
        MarkOutline();
        // Clockwise, as a user may have drawn it: the merge turns it round for its work only.
        const int32_t drawn[] = {4, 4, 3, 2, 1, 4};
        std::copy(std::begin(drawn), std::end(drawn), g_BndList);
        g_RndPoints[5].flag2 = 1;   // a work mark the outline's marking would clear
        std::vector<uint8_t> flag2, state;
        std::vector<int16_t> flag1;
        for (int32_t i = 1; i <= 6; ++i)
            flag1.push_back(g_RndPoints[i].flag1), flag2.push_back(g_RndPoints[i].flag2),
                state.push_back(g_RndPoints[i].state);
        g_DataModified = 0;
        ui.ClearMessageBoxes();
        AnswerDialog("0", 2197);
        ui.NextFileDialog({c.path});
        ui.AnswerMessageBoxes({IDOK, IDOK});
        const stRndMergeOutcome outcome = RunRndMergeCommand();
        EXPECT_EQ(outcome.merged, 0);
        EXPECT_FALSE(outcome.autoOutline);
        EXPECT_EQ(g_RndCount, 6);
        EXPECT_EQ(g_DataModified, 0);
        EXPECT_TRUE(std::equal(std::begin(drawn), std::end(drawn), g_BndList));
        for (int32_t i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g_RndPoints[i].flag1, flag1[static_cast<size_t>(i - 1)]);
            EXPECT_EQ(g_RndPoints[i].flag2, flag2[static_cast<size_t>(i - 1)]);
            EXPECT_EQ(g_RndPoints[i].state, state[static_cast<size_t>(i - 1)]);
        }
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_NE(ui.MessageBoxes().back().text.find(c.path.substr(c.path.rfind('/') + 1)), std::string::npos)
            << ui.MessageBoxes().back().text;
        for (const auto& box : ui.MessageBoxes()) EXPECT_EQ(box.text.find(U8(u8"自動外周")), std::string::npos);
    }
}

// The merge into a new file is not written over a point file opened read-only:
// refused, and said; nothing is merged.
TEST_F(RndMergeCommandTest, AMergedFileIsNotWrittenOverASetOpenReadOnly)
{
    const std::string ground = File("g.RND", Header() + RndLine("F", 20, 20, 1));
    const std::string held = Header() + RndLine("HELD", 1, 1, 1);
    const std::string output = File("site.RND", held);
    const ReadOnlyDataSet set(ui, output);
    ASSERT_TRUE(set.Held());
    AnswerDialog("0", 1456);
    ui.NextFileDialog({ground});
    ui.NextFileDialog({output});
    const stRndMergeOutcome outcome = RunRndMergeCommand();
    EXPECT_EQ(outcome.merged, 0);
    EXPECT_TRUE(set.RefusalShown());
    EXPECT_EQ(ReadFileBytes(output), held);
}

// A merge into a new file over the open set's point file that wrote nothing
// (its ground file refused) is no export of this program: a change another
// program makes to the set afterwards is named by the next save's question as
// that program's.
TEST_F(RndMergeCommandTest, AMergeThatWroteNothingOverTheSetIsNotNamedAsItsChange)
{
    const std::string ground = File("g.RND", Header() + RndLine("F", 20, 20, 1) + std::string(DOC_LINE_MAX_BYTES + 10, 'x'));
    const std::string held = Header() + RndLine("HELD", 1, 1, 1);
    const std::string output = File("site.RND", held);
    ASSERT_TRUE(BeginDataSetOpen(output.c_str()));
    EndDataSetOpen(true);
    AnswerDialog("0", 1456);
    ui.NextFileDialog({ground});
    ui.NextFileDialog({output});
    ui.ClearMessageBoxes();
    RunRndMergeCommand();
    ASSERT_EQ(ReadFileBytes(output), held);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text.find(ground), 0u) << "the ground refused: " << ui.MessageBoxes().back().text;

    ASSERT_TRUE(WriteFileBytes(output, held + RndLine("THEIRS", 2, 2, 2)));
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_FALSE(BeginDataSetSave(output.c_str()));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string text = ui.MessageBoxes()[0].text;
    EXPECT_NE(text.find(U8(u8"別のプログラムによって変更されています")), std::string::npos) << text;
    EXPECT_EQ(text.find(U8(u8"このプログラムの書き出し")), std::string::npos) << text;
    ReleaseDataSets();
}
