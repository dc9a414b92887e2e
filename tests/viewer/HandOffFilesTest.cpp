// The file steps of a partner request and the duplicate merge, on the
// document's arrays: file kinds, ".BND" reading with its temporary copy,
// ".BN5" writing, the outline compaction, the mesh frame from a header or over
// the data, and the merge against a literal window scan. No window.

#include "viewer/HandOffFiles.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "exchange/PointImport.h"
#include "mesh/MeshModel.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/text/Cp932.h"
#include "tests/support/BadFields.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriterSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

class HandOffFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(20000); }
    void TearDown() override
    {
        g_ImportSwapXY = 0;
        ResetDocumentArrays();
    }
    static std::string BndText(int count, const std::vector<int>& numbers)
    {
        std::string s;
        for (int i = 0; i < 5; ++i) s += "********************\r\n";
        s += "BOUND1\r\n" + std::to_string(count) + "\r\n";
        for (int k : numbers) s += std::to_string(k) + "\r\n";
        return s;
    }
    static void Square(int extra = 2)
    {
        std::vector<stTestPoint> pts = {{0, 0, 1, "a"}, {10, 0, 2, "b"}, {10, 10, 3, "c"}, {0, 10, 4, "d"}};
        for (int i = 0; i < extra; ++i) pts.push_back({5.0 + i, 5.0, 9, "in"});
        LoadTestPoints(pts);
    }
    TestTempDir dir;
};

TEST(ClassifyImportFile, ByExtension)
{
    const struct {
        const char* path;
        int kind;
    } cases[] = {
        {"a/site.RND", HANDOFF_KIND_RND}, {"site.rnd", HANDOFF_KIND_RND}, {"site.Rnd", HANDOFF_KIND_RND},
        {"site.RNDX", HANDOFF_KIND_RND},  {"d.dxf", HANDOFF_KIND_DXF},     {"o.bn2", HANDOFF_KIND_BN2},
        {"o.BNX", HANDOFF_KIND_TEXT},     {"noext", HANDOFF_KIND_TEXT},   {"p.csv", HANDOFF_KIND_TEXT},
        {"dir.RND/file", HANDOFF_KIND_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ClassifyImportFileByExtension(c.path), c.kind);
    }
}

TEST_F(HandOffFilesTest, BndWithTempCopyAndShortCount)
{
    Square();
    const std::string rnd = dir.File("site.RND");
    char temp[HANDOFF_PATH_BYTES];

    // The count says 5 but only four valid numbers follow (7 is beyond the points).
    ASSERT_TRUE(WriteFileBytes(dir.File("site.BND"), BndText(5, {1, 2, 3, 4, 7})));
    ReadOutlineBndToTemp(rnd.c_str(), temp);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_STREQ(temp, "");

    ASSERT_TRUE(WriteFileBytes(dir.File("site.BND"), BndText(4, {1, 2, 3, 4})));
    ReadOutlineBndToTemp(rnd.c_str(), temp);
    ASSERT_EQ(g_BndList[0], 4);
    EXPECT_EQ(g_BndList[5], 1);
    EXPECT_EQ(g_RndPoints[3].state, RND_STATE_OUTLINE);
    ASSERT_STRNE(temp, "");
    EXPECT_EQ(ReadFileBytes(temp), ReadFileBytes(TestDataPath("viewer", "square.BN5")));
    EXPECT_EQ(std::string(temp).find(dir.Path()), std::string::npos);   // private folder, not beside the data
    EXPECT_TRUE(ReadOutlineBnd(rnd.c_str()));
    EXPECT_FALSE(ReadOutlineBnd(dir.File("site.TXT").c_str()));

    // A count far beyond what the list can hold reads nothing.
    ASSERT_TRUE(WriteFileBytes(dir.File("site.BND"), BndText(2000000000, {1, 2, 3, 4})));
    ReadOutlineBndToTemp(rnd.c_str(), nullptr);
    EXPECT_EQ(g_BndList[0], 0);
}

TEST_F(HandOffFilesTest, Bn5WrittenUnlessReadOnlyBn2)
{
    Square();
    const std::string input = dir.File("site.csv");
    EXPECT_EQ(WriteOutlineBn5(input.c_str()), 0);   // no outline yet
    for (int i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[0] = 4;
    g_BndList[5] = 1;
    EXPECT_EQ(WriteOutlineBn5(input.c_str()), BN5_WRITTEN);
    ExpectGoldenFile(dir.File("site.BN5"), TestDataPath("viewer", "square.BN5"));

    ASSERT_TRUE(WriteFileBytes(dir.File("site.BN2"), "x"));
    ASSERT_TRUE(SetFileAttributes(dir.File("site.BN2").c_str(), FILE_ATTRIBUTE_READONLY));
    kremove(dir.File("site.BN5").c_str());
    EXPECT_EQ(WriteOutlineBn5(input.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("site.BN5")), "");
}

// A corner without a height (Z 0 a placeholder) is written without Z, as an
// outline text line that takes the point held: no 0 given as its height.
TEST_F(HandOffFilesTest, Bn5WritesACornerWithoutAHeightWithoutZ)
{
    Square();
    g_RndPoints[2].Z = 0;
    g_RndPoints[2].flag1 = 1;
    for (int i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[0] = 4;
    g_BndList[5] = 1;
    const std::string input = dir.File("site.csv");
    ASSERT_EQ(WriteOutlineBn5(input.c_str()), BN5_WRITTEN);
    EXPECT_EQ(ReadFileBytes(dir.File("site.BN5")),
              "0.0000, 0.0000, 1.0000\r\n10.0000, 0.0000\r\n10.0000, 10.0000, 3.0000\r\n0.0000, 10.0000, 4.0000\r\n");
}

// Corners a hair below zero are written as zeros, never as "-0.0000".
TEST_F(HandOffFilesTest, Bn5HoldsNoNegativeZero)
{
    LoadTestPoints({{-0.00001, -0.00004, -0.00002, "a"}, {10, -0.00003, 2, "b"}, {10, 10, 3, "c"}, {-0.00004, 10, 4, "d"}});
    for (int i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[0] = 4;
    g_BndList[5] = 1;
    const std::string input = dir.File("site.csv");
    ASSERT_EQ(WriteOutlineBn5(input.c_str()), BN5_WRITTEN);
    EXPECT_EQ(writer_sweep::BadNumberText(ReadFileBytes(dir.File("site.BN5"))), "");
}

TEST_F(HandOffFilesTest, Bn5ThatCannotBeWrittenLeavesTheEarlierOne)
{
    Square();
    for (int i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[0] = 4;
    g_BndList[5] = 1;
    const std::string input = dir.File("site.csv"), bn5 = dir.File("site.BN5");
    // The disk full at once, and after the first line.
    for (const uint64_t room : {uint64_t{0}, uint64_t{40}}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(WriteFileBytes(bn5, "earlier outline\n"));
        const auto entries = [this] { return std::distance(std::filesystem::directory_iterator(dir.File("")), {}); };
        const auto before = entries();
        SimulateDiskFullAfterBytes(room);
        EXPECT_EQ(WriteOutlineBn5(input.c_str()), 0);
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(bn5), "earlier outline\n");
        EXPECT_EQ(entries(), before);   // no temporary file left beside it
    }
}

TEST_F(HandOffFilesTest, CompactKeepsOnlyOutlinePoints)
{
    // Points 1..5 named i1 o3 i2 o1 o2: i are inside, o on the outline. Every
    // outline entry must name its own point after the compaction, and only the
    // outline points stay, each once.
    struct Case {
        const char* name;
        std::vector<int32_t> outline;   // entries; the closing copy is added
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"each point once", {4, 5, 2}, {"o1", "o2", "o3"}},
        {"a point passed twice", {4, 5, 2, 5}, {"o1", "o2", "o3", "o2"}},
        {"the first point again inside", {4, 5, 4, 2}, {"o1", "o2", "o1", "o3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints({{1, 0, 0, "i1"}, {2, 0, 0, "o3"}, {3, 0, 0, "i2"}, {4, 0, 0, "o1"}, {5, 0, 0, "o2"}});
        const int32_t n = static_cast<int32_t>(c.outline.size());
        g_BndList[0] = n;
        std::copy(c.outline.begin(), c.outline.end(), g_BndList + 1);
        g_BndList[n + 1] = c.outline[0];
        CompactToOutlinePoints();
        ASSERT_EQ(g_RndCount, 3);
        ASSERT_EQ(g_BndList[0], n);
        EXPECT_EQ(g_BndList[n + 1], g_BndList[1]);
        for (int32_t p = 1; p <= n; ++p) {
            ASSERT_GE(g_BndList[p], 1);
            ASSERT_LE(g_BndList[p], g_RndCount);
            const char* name = g_RndPoints[g_BndList[p]].name;
            EXPECT_EQ(std::string(name, strnlen(name, RND_NAME_BYTES)), c.names[p - 1]);
        }
        EXPECT_EQ(g_RndPoints[4].clipCode, RND_END_MARK);
    }
}

TEST_F(HandOffFilesTest, SwapAndMarkOutside)
{
    LoadTestPoints({{1, 2, 0, "a"}, {3, 4, 0, "b"}});
    g_RndPoints[2].flag2 = 1;
    SwapPointXY(1);   // option off
    EXPECT_EQ(g_RndPoints[2].X, 3);
    g_ImportSwapXY = 1;
    SwapPointXY(1);
    EXPECT_EQ(g_RndPoints[1].X, 1);
    EXPECT_EQ(g_RndPoints[2].X, 4);
    MarkOutsidePointsUnused();
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[2].flag1, 1);
}

TEST_F(HandOffFilesTest, MeshFrameFromHeader)
{
    const std::string head = "h\r\nh\r\nh\r\nh\r\nh\r\n";
    const struct {
        const char* name;
        const char* line;
        int result;
    } cases[] = {
        {"ten commas", "100.5,200,30,50,40,2,3,x,26,14,end", 10},
        {"nine commas", "100.5,200,30,50,40,2,3,x,26,14", 9},
        {"eight commas", "100.5,200,30,50,40,2,3,x,26", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(dir.File("m.MSH"), head + c.line + "\r\n"));
        g_MeshValid = 1;
        EXPECT_EQ(ReadMeshMsh(dir.File("m").c_str()), c.result);
        EXPECT_EQ(g_MeshValid, c.result ? 1 : 0);
        if (!c.result) continue;
        EXPECT_EQ(g_MeshOriginX, 100.5);
        EXPECT_EQ(g_MeshRotation, 30);
        EXPECT_EQ(g_MeshPitchW, 3);
        EXPECT_EQ(g_MeshCols, 26);
        EXPECT_EQ(g_MeshRows, 14);
    }
    EXPECT_EQ(ReadMeshMsh(dir.File("missing").c_str()), 0);
    EXPECT_EQ(g_MeshPitchL, 1.0);
}

// Each bad number of BadFields in each number of the outline list and of the
// mesh frame line, and the line cut before it; each way the files end early:
// the whole outline or frame, or none at all.
TEST_F(HandOffFilesTest, BadNumbersGiveNoOutlineAndNoFrame)
{
    Square();
    const std::string rnd = dir.File("site.RND");
    const std::vector<std::string> outline = {"4", "1", "2", "3", "4"};   // the count, then the entries
    const std::string frame = "100.5,200,30,50,40,2,3,0,26,14";
    const size_t frameNumbers[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};           // fields read (the plan flag is not)
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"past the end of the line", nullptr});
    auto readOutline = [&](const std::string& text) {
        EXPECT_TRUE(WriteFileBytes(dir.File("site.BND"), text));
        ReadOutlineBndToTemp(rnd.c_str(), nullptr);
        return g_BndList[0];
    };
    auto bndText = [](const std::vector<std::string>& lines) {
        std::string s;
        for (int i = 0; i < 5; ++i) s += "********************\r\n";
        s += "BOUND1\r\n";
        for (const std::string& l : lines) s += l + "\r\n";
        return s;
    };
    auto readFrame = [&](const std::string& line) {
        EXPECT_TRUE(WriteFileBytes(dir.File("m.MSH"), "h\r\nh\r\nh\r\nh\r\nh\r\n" + line + "\r\n"));
        g_MeshValid = 1;
        return ReadMeshMsh(dir.File("m").c_str());
    };
    ASSERT_EQ(readOutline(bndText(outline)), 4);
    ASSERT_EQ(readFrame(frame), 9);
    for (const stBadField& bad : kinds) {
        for (size_t i = 0; i < outline.size(); ++i) {
            SCOPED_TRACE(std::string("outline line ") + std::to_string(i) + ": " + bad.name);
            std::vector<std::string> lines = outline;
            if (bad.text) lines[i] = bad.text;
            else lines.resize(i);
            EXPECT_EQ(readOutline(bndText(lines)), 0);
        }
        for (size_t f : frameNumbers) {
            SCOPED_TRACE(std::string("frame field ") + std::to_string(f + 1) + ": " + bad.name);
            // A decimal comma in this comma line is one more field, which the
            // frame line allows (an eleventh field is not read): not a case here.
            if (bad.text && std::string(bad.text) == "12,5") continue;
            std::string line = bad.text ? ReplaceField(frame, ',', f, bad.text) : frame;
            if (!bad.text) {
                size_t at = 0;
                for (size_t k = 0; k < f; ++k) at = line.find(',', at) + 1;
                line.resize(at);
            }
            EXPECT_EQ(readFrame(line), 0);
            EXPECT_EQ(g_MeshValid, 0);
            EXPECT_EQ(g_MeshPitchL, 1.0);   // the defaults, nothing of the line
        }
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        EXPECT_EQ(readOutline(CutFile(bndText(outline), cut)), 0);
    }
}

TEST_F(HandOffFilesTest, MeshFrameOverData)
{
    LoadTestPoints({{103, 51, 0, "a"}, {187, 77, 0, "b"}, {500, 500, 0, "off"}});
    g_RndPoints[3].flag1 = 1;   // not used: outside the extents
    DefineMeshOverData(10);
    EXPECT_DOUBLE_EQ(g_MeshOriginX, 100);
    EXPECT_DOUBLE_EQ(g_MeshLength, 92);
    EXPECT_DOUBLE_EQ(g_MeshOriginY, 50);
    EXPECT_DOUBLE_EQ(g_MeshWidth, 32);
    EXPECT_EQ(g_MeshValid, 1);
    DefineMeshOverData(0.0001);   // too small: pitch 1
    EXPECT_EQ(g_MeshPitchL, 1.0);
    EXPECT_DOUBLE_EQ(g_MeshLength, 188.2 - 103);
}

// ---- Duplicate merge ----------------------------------------------------------------------

struct MergeCase {
    const char* name;
    std::vector<stTestPoint> points;
    int rule;
    std::vector<double> keptZ;   // in order
};

TEST_F(HandOffFilesTest, MergeRules)
{
    const std::vector<MergeCase> cases = {
        {"0.0009 apart merges", {{10, 10, 1, ""}, {10.0009, 10.0009, 2, ""}}, DUP_RULE_HIGHEST, {2}},
        {"0.0011 apart in X stays", {{10, 10, 1, ""}, {10.0011, 10, 2, ""}}, DUP_RULE_HIGHEST, {1, 2}},
        {"highest of three", {{5, 5, 1, ""}, {5, 5, 3, ""}, {5, 5, 2, ""}}, DUP_RULE_HIGHEST, {3}},
        {"lowest of three", {{5, 5, 1, ""}, {5, 5, 3, ""}, {5, 5, 2, ""}}, DUP_RULE_LOWEST, {1}},
        {"other rule keeps the head", {{5, 5, 1, ""}, {5, 5, 3, ""}}, 0, {1}},
        {"flagged point kept", {{5, 5, 1, ""}, {5, 5, 3, "", 1}, {5, 5, 2, ""}}, DUP_RULE_HIGHEST, {2, 3}},
        {"square window, not circle", {{0, 0, 1, ""}, {0.001, 0.001, 2, ""}}, DUP_RULE_HIGHEST, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints(c.points);
        g_TriValid = -1;
        g_TriLineCount = 7;
        g_RndPoints[1].state = RND_STATE_OUTLINE;
        SortAndCheckDuplicatePoints(0.001, c.rule);
        std::vector<double> z;
        for (int32_t i = 1; i <= g_RndCount; ++i) z.push_back(g_RndPoints[i].Z);
        EXPECT_EQ(z, c.keptZ);
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
        const bool merged = c.keptZ.size() < c.points.size();
        EXPECT_EQ(g_TriLineCount, merged ? 0 : 7);
        EXPECT_EQ(g_RndPoints[1].state, merged ? 0 : RND_STATE_OUTLINE);
    }
}

// The merge of a partner's points tells on the status bar, beside the count,
// where shots within a millimetre disagree in height by what shows at the
// displayed decimals: how many places, the largest difference and the first
// place by its X, Y with both heights and names.
TEST_F(HandOffFilesTest, MergeTellsWhereShotsAtOnePlaceDisagreeInHeight)
{
    struct Case {
        const char* name;
        double tol;
        std::vector<stTestPoint> points;
        const char* status;
    };
    const Case cases[] = {
        {"30 cm at one X, Y", 0.001, {{10, 10, 10.0, "A"}, {20, 20, 1, ""}, {10, 10, 10.3, "B"}},
         "重複点数 [    1]  X, Y が 1 mm 以内で標高の違う位置 1 か所 (最大の差 0.30 m、"
         "例: X 10.000 Y 10.000 の 10.00 (A) と 10.30 (B))"},
        {"two places, the larger second", 0.001,
         {{10, 10, 10.0, ""}, {10, 10, 10.02, ""}, {20, 20, 1, ""}, {20.0005, 20, 2.5, ""}},
         "重複点数 [    2]  X, Y が 1 mm 以内で標高の違う位置 2 か所 (最大の差 1.50 m、"
         "例: X 10.000 Y 10.000 の 10.00 と 10.02)"},
        {"heights alike at 2 decimals", 0.001, {{10, 10, 10.0, "A"}, {10, 10, 10.004, "B"}}, "重複点数 [    1]"},
        {"5 mm apart: a duplicate, not one place", 0.01, {{10, 10, 10.0, "A"}, {10.005, 10, 10.3, "B"}},
         "重複点数 [    1]"},
    };
    static std::string status;
    ViewRequestHandlers handlers;
    handlers.statusText = [](const char* text) { status = text ? text : ""; };
    InstallViewRequests(handlers);
    g_ElevDecimals = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTestPoints(c.points);
        SortAndCheckDuplicatePoints(c.tol, DUP_RULE_LOWEST);
        EXPECT_EQ(Cp932ToUtf8(status), Cp932ToUtf8(c.status));
    }
    InstallViewRequests(ViewRequestHandlers{});
}

// The rule as written: the table sorted by X (largest first, then Y, then
// number), each unmerged entry scanning every later entry while X is near.
std::vector<stRndPoint> MergeByWindowScan(std::vector<stRndPoint> pts, double tol, int rule)
{
    const int32_t n = static_cast<int32_t>(pts.size()) - 2;
    std::vector<int32_t> order;
    for (int32_t i = 1; i <= n; ++i)
        if (pts[i].flag1 == 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if (pts[a].X != pts[b].X) return pts[a].X > pts[b].X;
        if (pts[a].Y != pts[b].Y) return pts[a].Y < pts[b].Y;
        return a < b;
    });
    std::vector<bool> merged(order.size()), gone(pts.size());
    for (size_t o = 0; o < order.size(); ++o) {
        if (merged[o]) continue;
        const stRndPoint& h = pts[order[o]];
        std::vector<int32_t> group{order[o]};
        for (size_t j = o + 1; j < order.size() && std::fabs(pts[order[j]].X - h.X) <= tol; ++j) {
            if (merged[j] || !(std::fabs(pts[order[j]].Y - h.Y) <= tol)) continue;
            merged[j] = true;
            group.push_back(order[j]);
        }
        size_t keep = 0;
        for (size_t g = 1; g < group.size(); ++g)
            if (rule == DUP_RULE_HIGHEST ? pts[group[g]].Z > pts[group[keep]].Z : pts[group[g]].Z < pts[group[keep]].Z)
                keep = g;
        std::swap(pts[group[0]], pts[group[keep]]);
        for (size_t g = 1; g < group.size(); ++g) gone[group[g]] = true;
    }
    std::vector<stRndPoint> out(1);
    for (int32_t i = 1; i <= n; ++i)
        if (!gone[i]) out.push_back(pts[i]);
    return out;
}

// Merges pts (1-based, end record included) under both height rules and
// expects exactly the records of the window scan; returns the number removed
// under the highest-Z rule.
int64_t ExpectMergeEqualsWindowScan(const std::vector<stRndPoint>& pts, double tol)
{
    int64_t removedHighest = 0;
    for (int rule : {DUP_RULE_HIGHEST, DUP_RULE_LOWEST}) {
        SCOPED_TRACE(rule);
        const std::vector<stRndPoint> expected = MergeByWindowScan(pts, tol, rule);
        std::vector<stRndPoint> got = pts;
        int32_t count = static_cast<int32_t>(pts.size()) - 2;
        const int64_t removed = MergeDuplicatePoints(got.data(), &count, tol, rule);
        EXPECT_EQ(count, static_cast<int32_t>(expected.size()) - 1);
        EXPECT_EQ(removed, static_cast<int64_t>(pts.size()) - 2 - count);
        for (int32_t i = 1; i <= std::min(count, static_cast<int32_t>(expected.size()) - 1); ++i)
            if (std::memcmp(&got[i], &expected[i], sizeof(stRndPoint)) != 0) {
                ADD_FAILURE() << "record " << i << " differs";
                break;
            }
        if (rule == DUP_RULE_HIGHEST) removedHighest = removed;
    }
    return removedHighest;
}

TEST(MergeDuplicatePoints, EqualsWindowScan)
{
    // A 1 cm lattice (many equal X, neighbours beyond 2 x tol) where a third of
    // the points is surveyed again within a few millimetres, and some X values
    // shifted slightly so that runs of equal X lie inside one window.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 39), coin(0, 2), flag(0, 30);
    std::uniform_real_distribution<double> nearby(-0.004, 0.004), z(0, 10);
    for (double tol : {0.001, 0.003, 0.012}) {
        SCOPED_TRACE(tol);
        std::vector<stRndPoint> pts(1);
        for (int i = 0; i < 3000; ++i) {
            stRndPoint p{};
            p.X = 0.01 * cell(rng);
            p.Y = 0.01 * cell(rng);
            if (coin(rng) == 0) {
                p.X += nearby(rng);
                p.Y += nearby(rng);
            }
            p.Z = std::round(z(rng));   // equal heights: the first of equals
            p.flag1 = flag(rng) == 0;
            pts.push_back(p);
        }
        pts.push_back(stRndPoint{});
        EXPECT_GT(ExpectMergeEqualsWindowScan(pts, tol), 100);
    }
}

// Point sets at the edges of the sorted scan: X windows of a few entries,
// negative X in runs of equal X that arrive out of Y order, both zeros and the
// tolerance boundaries, and the extremes of the number range.
TEST(MergeDuplicatePoints, EqualsWindowScanAtEdges)
{
    constexpr double MAX = std::numeric_limits<double>::max(), INF = std::numeric_limits<double>::infinity();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> z(0, 4);
    auto points = [&](const std::vector<std::pair<double, double>>& xy) {
        std::vector<stRndPoint> pts(1);
        for (const auto& [x, y] : xy) {
            stRndPoint p{};
            p.X = x;
            p.Y = y;
            p.Z = std::round(z(rng));
            p.flag1 = rng() % 17 == 0;
            pts.push_back(p);
        }
        std::shuffle(pts.begin() + 1, pts.end(), rng);
        pts.push_back(stRndPoint{});
        return pts;
    };
    auto product = [](const std::vector<double>& xs, const std::vector<double>& ys, int copies) {
        std::vector<std::pair<double, double>> xy;
        for (int c = 0; c < copies; ++c)
            for (double x : xs)
                for (double y : ys) xy.emplace_back(x, y);
        return xy;
    };
    std::uniform_real_distribution<double> along(0, 4), across(0, 0.01);
    std::vector<std::pair<double, double>> sparse;   // about one X a millimetre
    for (int i = 0; i < 4000; ++i) sparse.emplace_back(along(rng), across(rng));
    std::vector<double> negX, stepY;   // ten X values 0.5 mm apart, Y 0.7 mm apart
    for (int k = 0; k < 10; ++k) negX.push_back(-5 - 0.0005 * k);
    for (int k = -20; k <= 20; ++k) stepY.push_back(0.0007 * k);
    std::vector<std::pair<double, double>> onePlace(200, {7.5, -2.0});
    for (int i = 0; i < 400; ++i) onePlace.emplace_back(4 * along(rng), across(rng));
    const std::vector<double> nearZero = {0.0, -0.0, 0.0009, -0.0009, 0.001, 0.0011, -0.0011};
    const std::vector<double> extremes = {MAX, -MAX, INF, -INF, 1e300, -1e300, 5e-324, 0.0, -0.0};
    const struct {
        const char* name;
        std::vector<stRndPoint> points;
        std::vector<double> tolerances;
    } cases[] = {
        {"short X windows", points(sparse), {0.001}},
        {"negative X, long runs", points(product(negX, stepY, 2)), {0.001, 0.0007}},
        {"zeros and boundaries", points(product(nearZero, {0.0, -0.0, 0.0009, -0.0009, 0.0011}, 3)), {0.001}},
        {"extremes", points(product(extremes, extremes, 2)), {0.001, 0.0, -1.0, INF}},
        {"one place surveyed 200 times among others", points(onePlace), {0.001}},
    };
    for (const auto& c : cases)
        for (double tol : c.tolerances) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(tol));
            const int64_t removed = ExpectMergeEqualsWindowScan(c.points, tol);
            if (tol > 0) EXPECT_GT(removed, 0);
        }
}

} // namespace
