// Merging a point file along an outline as the command runs it: the new file,
// the merge into memory with its TIN companion, the failures, and the command.

#include "app/DocFileFormats.h"
#include "app/PlaneGeometry.h"
#include "exchange/RndMerge.h"
#include "exchange/RndMergeCommand.h"
#include "app/PickLists.h"
#include "resources/ProgramResources.h"
#include "tests/exchange/ImportSupport.h"
#include "tests/exchange/RndFileLines.h"
#include "tests/support/Utf8.h"
#include "ui/RndCompDlg.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

class RndMergeTest : public ImportTest {
protected:
    // Points 1-4: the square outline 0..10 (X north, Y east), 5: inside, 6: outside.
    void SetUp() override
    {
        ImportTest::SetUp();
        RegisterTerravaResources();
        LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"},
                        {5, 5, 5, "IN"}, {20, 20, 6, "OUT"}});
        MarkOutline();
    }
    // The outline list of points 1-4 as the outline tools leave it.
    void MarkOutline()
    {
        list = {4, 1, 2, 3, 4, 1, 0};
        for (int32_t i = 1; i <= 4; ++i) g_RndPoints[i].state |= RND_STATE_OUTLINE;
        OrientPolygonCcw(list.data());
        MarkPointsInPolygon(list.data(), MARK_POLYGON_TIN);
    }
    std::vector<int32_t> list;
};

} // namespace

// ---- Into a new file ---------------------------------------------------------------------

TEST_F(RndMergeTest, NewFileHoldsThePointsInsideThenTheFileOutside)
{
    const std::string in = File("old.RND", Header() + RndLine("F-IN", 2, 2, 9) + RndLine("F-ON", 10, 5, 9) +
                                               RndLine("F-OUT", -1, 5, 9, 1, 0, 2) + "remark\r\n" +
                                               RndLine("F-FAR", 50, 50, 9));
    const std::string out = dir.File("new.RND");
    MergeRndFiles(list.data(), in.c_str(), out.c_str());

    std::istringstream written(ReadFileBytes(out));
    std::vector<std::string> lines;
    for (std::string l; std::getline(written, l);) lines.push_back(l.substr(0, l.find('\r')));
    ASSERT_EQ(lines.size(), 5u + 5u + 3u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], "********************");
    // Points in memory without the outside mark, in order, in the file's columns.
    const char* names[] = {"B1", "B2", "B3", "B4", "IN"};
    for (int i = 0; i < 5; ++i) {
        const std::string& l = lines[5 + static_cast<size_t>(i)];
        SCOPED_TRACE(l);
        ASSERT_EQ(l.size(), 61u);
        EXPECT_EQ(l.substr(0, 8), std::string(names[i]) + std::string(8 - std::strlen(names[i]), ' '));
        stRndPoint p;
        ASSERT_TRUE(ParseRndLine(l.c_str(), l.size(), &p));
        EXPECT_EQ(p.X, g_RndPoints[i + 1].X);
        EXPECT_EQ(p.Y, g_RndPoints[i + 1].Y);
        EXPECT_EQ(p.Z, g_RndPoints[i + 1].Z);
        EXPECT_EQ(l.substr(52, 9), "  0  0  0");
    }
    // The file's lines outside (and what is no point) unchanged; inside and on the boundary gone.
    EXPECT_EQ(lines[10] + "\r\n", RndLine("F-OUT", -1, 5, 9, 1, 0, 2));
    EXPECT_EQ(lines[11], "remark");
    EXPECT_EQ(lines[12] + "\r\n", RndLine("F-FAR", 50, 50, 9));
}

TEST_F(RndMergeTest, NewFileFromAHeaderOnlyFileAndOverItsOwnInput)
{
    const std::string in = File("old.RND", Header());
    MergeRndFiles(list.data(), in.c_str(), in.c_str());
    const std::string bytes = ReadFileBytes(in);
    EXPECT_EQ(bytes.size(), 5u * 22u + 5u * 63u);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(RndMergeTest, FilesThatDoNotOpenAreReported)
{
    MergeRndFiles(list.data(), dir.File("missing.RND").c_str(), dir.File("out.RND").c_str());
    MergeRndIntoDocument(list.data(), dir.File("missing.RND").c_str());
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    for (const auto& box : ui.MessageBoxes()) EXPECT_NE(box.text.find("missing.RND"), std::string::npos);
    EXPECT_EQ(g_RndCount, 6);
    EXPECT_EQ(ReadFileBytes(dir.File("out.RND")), "");
}

// ---- Into memory -------------------------------------------------------------------------

TEST_F(RndMergeTest, FilePointsJoinWithTheirFlagsAndNames)
{
    // "ABCDEFG" and the lead byte of a double-byte character in column 8.
    const std::string cut = std::string("ABCDEFG") + "\x82\xA0";
    const std::string in = File("old.RND", Header() + RndLine("F-IN", 2, 2, 9, 0, 0, 1) + RndLine("F-ON", 10, 5, 9) +
                                               RndLine("F-OUT", -1, 5, 9, 3, 7, 2) + RndLine(cut.c_str(), 30, 30, 1));
    MergeRndIntoDocument(list.data(), in.c_str());
    ASSERT_EQ(g_RndCount, 10);
    ExpectEndMark();
    struct Case {
        int32_t index;
        const char* name;
        int16_t flag1;
        uint8_t flag2;
        int16_t flag3;
    };
    const Case cases[] = {
        {1, "B1", 0, 0, 0},   {5, "IN", 0, 0, 0},      {6, "OUT", 1, 1, 0},   // memory: outside is set aside
        {7, "F-IN", 1, 0, 1}, {8, "F-ON", 1, 0, 0},    {9, "F-OUT", 3, 0, 2}, // file: inside and on are set aside
        {10, "ABCDEFG", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Name(c.index), c.name);
        EXPECT_EQ(g_RndPoints[c.index].flag1, c.flag1);
        EXPECT_EQ(g_RndPoints[c.index].flag2, c.flag2);
        EXPECT_EQ(g_RndPoints[c.index].flag3, c.flag3);
    }
    EXPECT_EQ(g_RndPoints[9].X, -1);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_TriLineCount, 0);   // no ".tri" beside the file
}

TEST_F(RndMergeTest, CompanionTinIsShiftedBehindThePoints)
{
    // 100 points in memory, the outline their first four.
    std::vector<stTestPoint> points = {{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}};
    for (int k = 5; k <= 100; ++k) points.push_back({5, 5, 0, "P"});
    LoadTestPoints(points);
    MarkOutline();
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLines[2] = {2, 3, 4, 1, 0};
    g_TriLineCount = 2;
    WriteTriLineEndRecord(g_TriLines, 2);
    const int32_t capacity = g_TriLineCapacity;

    std::string rnd = Header();
    for (int k = 0; k < 4; ++k) rnd += RndLine("F", 20 + k, 20, 1);
    const std::string in = File("old.RND", rnd);
    const int32_t tri[] = {0, 0, 3, 1, 1, 2, 3, 4, -2, 3, TRI_NO_SIDE, 4, 4, 9, 9, 9};
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    MergeRndIntoDocument(list.data(), in.c_str());

    ASSERT_EQ(g_RndCount, 104);
    ASSERT_EQ(g_TriLineCount, 4);   // the line naming point 9 of the file is left out
    const stTriLine expected[] = {{-1, -2, -1, -3, 0}, {-2, -3, -4, -1, 0}, {101, 102, 103, 104, 0},
                                  {102, 103, TRI_NO_SIDE, 104, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_TriLines[i + 1].start, expected[i].start);
        EXPECT_EQ(g_TriLines[i + 1].end, expected[i].end);
        EXPECT_EQ(g_TriLines[i + 1].left, expected[i].left);
        EXPECT_EQ(g_TriLines[i + 1].right, expected[i].right);
    }
    EXPECT_EQ(g_TriLines[5].start, TRI_END_MARK);
    EXPECT_EQ(g_TriLineCapacity, capacity);
    EXPECT_NE(g_TriValid, 0);
}

TEST_F(RndMergeTest, ShortCompanionTinIsRefusedAndTheTinStays)
{
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    WriteTriLineEndRecord(g_TriLines, 1);
    const int32_t capacity = g_TriLineCapacity;
    const std::string in = File("old.RND", Header() + RndLine("F", 20, 20, 1) + RndLine("G", 21, 20, 1));
    const int32_t tri[] = {0, 0, 5, 1, 1, 2, 0, 0};   // five lines promised, half of one there
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    MergeRndIntoDocument(list.data(), in.c_str());
    EXPECT_EQ(g_RndCount, 8);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("old.tri"), std::string::npos);
    EXPECT_EQ(g_TriLineCount, 1);
    EXPECT_EQ(g_TriLines[1].start, 1);
    EXPECT_EQ(g_TriLineCapacity, capacity);
}

TEST_F(RndMergeTest, PointArrayThatCannotGrowKeepsThePointsAdded)
{
    ResetDocumentArrays(60);
    LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}});
    MarkOutline();
    std::string rnd = Header();
    for (int k = 0; k < 10; ++k) rnd += RndLine("F", 20 + k, 20, k);
    const std::string in = File("old.RND", rnd);
    // The growth before the read and the one at the fifth point fail.
    FailNextGlobalAllocations(2);
    MergeRndIntoDocument(list.data(), in.c_str());
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"メモリ確保に失敗")), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(g_RndCapacity, 60);
    EXPECT_EQ(g_RndCount, 8);   // 51 records are kept free
    EXPECT_EQ(g_RndPoints[8].Z, 3);
    ExpectEndMark();
    EXPECT_EQ(g_DataModified, -1);
}

// ---- The command -------------------------------------------------------------------------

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

class RndMergeCommandTest : public RndMergeTest {
protected:
    void SetUp() override
    {
        RndMergeTest::SetUp();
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
