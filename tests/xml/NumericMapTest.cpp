// Numeric maps: the reader's checks, the node places on the local grid and at
// the cell centres of a zone, the grid TIN and outline, and the writer.

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "points/RandomSet.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/base/NumberField.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "tests/xml/NumberVariants.h"
#include "xml/NumericMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int IDD_ZONE = 2102, IDC_ZONE_LIST = 1200, IDC_TOKYO = 1633, IDC_WORLD = 1636, IDC_CONVERT = 1076;

// A numeric map file: corners as ddd mm ss texts, row flags, values in decimetres (row by row from the north).
std::string MemFile(int rows, int columns, int datum, const std::vector<int>& dm, const std::string& flags = "",
                    const char* sw = "03809001403830", const char* ne = "03813001404320")
{
    char head[64];
    std::snprintf(head, sizeof head, "      25000        %4d%03d%03d", datum, columns, rows);
    std::string h = std::string(head) + std::string(sw, 7) + std::string(sw + 7, 7) + std::string(ne, 7) +
                    std::string(ne + 7, 7);
    h.resize(225, ' ');
    h += flags.empty() ? std::string(size_t(rows), '1') : flags;
    h += "   \r\n";
    return h + NumericMapRows(rows, columns, dm, flags);
}

// Every line's left apex on its left and right apex on its right; the triangles
// they name are exactly the two of each cell split from north-west to south-east,
// but for those with a node of left out.
void ExpectGridTin(int rows, int columns, const std::set<int>& leftOut = {})
{
    const auto P = [columns](int r, int c) { return r * columns + c + 1; };
    std::set<std::set<int>> want, seen;
    const auto wanted = [&](const std::set<int>& t) {
        for (int k : t)
            if (leftOut.count(k)) return;
        want.insert(t);
    };
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            wanted({P(r, c), P(r, c + 1), P(r + 1, c + 1)});
            wanted({P(r, c), P(r + 1, c), P(r + 1, c + 1)});
        }
    std::set<std::pair<int, int>> edges;
    if (leftOut.empty()) ASSERT_EQ(g_TriLineCount, 3 * rows * columns - 2 * rows - 2 * columns + 1);
    for (int i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        for (int k : {l.start, l.end, l.left, l.right}) EXPECT_EQ(leftOut.count(k), 0u) << i << " uses " << k;
        const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end];
        EXPECT_TRUE(edges.insert({std::min(l.start, l.end), std::max(l.start, l.end)}).second) << i;
        const auto side = [&](int k) {
            const stRndPoint& p = g_RndPoints[k];
            return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        };
        EXPECT_LT(side(l.right), 0) << i;
        seen.insert({l.start, l.end, l.right});
        if (l.left != TRI_NO_SIDE) {
            EXPECT_GT(side(l.left), 0) << i;
            seen.insert({l.start, l.end, l.left});
        }
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
}

class NumericMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(16, 16, 16);
        g_DataModified = 0;
    }
    // The data before an import that must leave them: two points.
    void TwoPoints()
    {
        g_RndCount = 2;
        g_RndPoints[1].Z = 7;
        g_RndPoints[2].Z = 8;
        g_RndPoints[3].clipCode = RND_END_MARK;
    }
    TestTempDir dir;
    HeadlessUi ui;
};

TEST_F(NumericMapTest, LocalGridOfThreeByTwo)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("a.MEM"), MemFile(2, 3, 2000, {10, 20, 30, 40, 50, 60})));
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_TRUE(ImportNumericMap(dir.File("a.MEM").c_str()));
    ASSERT_EQ(g_RndCount, 6);
    const double want[6][3] = {{50, 0, 1}, {50, 50, 2}, {50, 100, 3}, {0, 0, 4}, {0, 50, 5}, {0, 100, 6}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(g_RndPoints[i + 1].X, want[i][0]) << i;
        EXPECT_DOUBLE_EQ(g_RndPoints[i + 1].Y, want[i][1]) << i;
        EXPECT_DOUBLE_EQ(g_RndPoints[i + 1].Z, want[i][2]) << i;
        EXPECT_EQ(g_RndPoints[i + 1].flag3, 3);
        EXPECT_EQ(g_RndPoints[i + 1].state, RND_STATE_OUTLINE);
    }
    EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
    ExpectGridTin(2, 3);
    EXPECT_EQ(g_TriLineCount, 9);
    EXPECT_EQ(g_BndList[0], 6);
    EXPECT_EQ((std::vector<int>(g_BndList + 1, g_BndList + 8)), (std::vector<int>{1, 4, 5, 6, 3, 2, 1}));
    EXPECT_EQ(g_TriValid, -1);
    EXPECT_EQ(g_SimpleContourInterval, 20);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);   // the question only

    // A bigger grid: inner points off the outline, 250 m cells for ".SEM".
    std::vector<int> dm(20 * 30, 15);
    ASSERT_TRUE(WriteFileBytes(dir.File("b.SEM"), MemFile(20, 30, 2000, dm)));
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_TRUE(ImportNumericMap(dir.File("b.SEM").c_str()));
    ExpectGridTin(20, 30);
    EXPECT_EQ(g_BndList[0], 96);
    EXPECT_EQ(g_RndPoints[32].state, 0);
    EXPECT_DOUBLE_EQ(g_RndPoints[1].X, 19 * 250.0);
    EXPECT_DOUBLE_EQ(g_RndPoints[30].Y, 29 * 250.0);
}

// Nodes without data (-9999, or a row the header's flags leave out) came in at
// Z 0 as ordinary points inside the grid TIN, so a height nobody measured was
// taken as ground. They come in at Z 0 with the invalid first flag, no TIN line
// or triangle uses them, the outline round the grid is kept only when none of
// them lies on it, and the notice says they were left out.
TEST_F(NumericMapTest, NoDataNodesAreKeptOutOfTheTin)
{
    const struct {
        int rows, columns;
        std::vector<int> dm;
        std::string flags;
        std::set<int> noData;
        bool outline;
    } cases[] = {
        {3, 3, {10, 20, 30, 40, -9999, 60, 70, 80, 90}, "", {5}, true},
        {3, 3, {-9999, 20, 30, 40, 50, 60, 70, 80, 90}, "", {1}, false},
        {4, 3, {-9999, 5, 0, 0, 0, 0, 12, -34, 7, 8, 9, 10}, "1011", {1, 4, 5, 6}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dm[0] * 100 + int(k.noData.size()));
        ResetDocumentArrays(16, 16, 16);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(dir.File("a.MEM"), MemFile(k.rows, k.columns, 2000, k.dm, k.flags)));
        ui.AnswerMessageBoxes({IDNO});
        ASSERT_TRUE(ImportNumericMap(dir.File("a.MEM").c_str()));
        ASSERT_EQ(g_RndCount, k.rows * k.columns);
        for (int i = 1; i <= g_RndCount; ++i) {
            const bool none = k.noData.count(i) > 0;
            EXPECT_EQ(g_RndPoints[i].flag1, none ? 1 : 0) << i;
            EXPECT_DOUBLE_EQ(g_RndPoints[i].Z, none ? 0 : k.dm[size_t(i - 1)] / 10.0) << i;
        }
        ExpectGridTin(k.rows, k.columns, k.noData);
        EXPECT_EQ(g_BndList[0], k.outline ? 2 * k.rows + 2 * k.columns - 4 : 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        const std::string& text = ui.MessageBoxes()[1].text;
        EXPECT_NE(text.find(U8(u8"データのない ") + std::to_string(k.noData.size()) + U8(u8" 点は無効点として三角網から外しました")),
                  std::string::npos) << text;
    }
}

TEST_F(NumericMapTest, ZoneGridAtTheCellCentres)
{
    const int R = 4, C = 5;
    std::vector<int> dm(R * C, 100);
    struct Case { int datum; int sourceRadio; int convertShown; };
    for (const Case k : {Case{1999, IDC_TOKYO, 1}, Case{2000, IDC_WORLD, 0}}) {
        SCOPED_TRACE(k.datum);
        ASSERT_TRUE(WriteFileBytes(dir.File("a.MEM"), MemFile(R, C, k.datum, dm)));
        // The zone dialog opens with the zone of the south-west corner, the file's
        // datum and the conversion offered for the Tokyo datum; it is accepted.
        ui.OnModal(IDD_ZONE, [&](DialogDriver& d) {
            EXPECT_EQ(d.Check(k.sourceRadio), BST_CHECKED);
            EXPECT_TRUE(d.IsVisible(IDC_CONVERT));
            EXPECT_EQ(d.Check(IDC_CONVERT), k.convertShown ? BST_CHECKED : BST_UNCHECKED);
            d.Click(IDC_CONVERT);   // converting is switched the other way
            d.Click(IDOK);
        });
        ui.AnswerMessageBoxes({IDYES});
        ASSERT_TRUE(ImportNumericMap(dir.File("a.MEM").c_str()));
        EXPECT_EQ(g_PlaneZone, 10);   // 38°09' N, 140°38' E
        const double south = 38.15, west = 140 + 38.5 / 60, north = 38 + 13.0 / 60;
        const double dLat = (north - south) / R, dLon = (140 + (43 + 20.0 / 60) / 60 - west) / C;
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                double X, Y;
                ZoneGeoToPlane(10, k.datum >= 2000 ? 1 : 0, north - (r + 0.5) * dLat, west + (c + 0.5) * dLon, &X, &Y);
                const stRndPoint& p = g_RndPoints[r * C + c + 1];
                if (k.convertShown) {
                    // Unconverted: exactly at the centre on the file's datum.
                    EXPECT_NEAR(p.X, X, 1e-6);
                    EXPECT_NEAR(p.Y, Y, 1e-6);
                } else {
                    // Converted from the world datum to the Tokyo datum: some 460 m off in plan.
                    const double shift = std::hypot(p.X - X, p.Y - Y);
                    EXPECT_GT(shift, 300);
                    EXPECT_LT(shift, 600);
                }
            }
    }
}

TEST_F(NumericMapTest, BadFilesAndCancelsKeepTheData)
{
    std::vector<int> dm(6, 1);
    std::string cut = MemFile(3, 2, 2000, dm);
    cut.resize(cut.size() - 20);
    cut.resize(cut.rfind('\n') + 1);
    struct Case { const char* name; std::string text; const char8_t* says; };
    const Case cases[] = {
        {"one.MEM", MemFile(1, 5, 2000, {1, 2, 3, 4, 5}), u8"(5 列 x 1 行) は読めません"},
        {"short.MEM", std::string("      25000        2000003003038090014038300381300140432\n"), u8"ヘッダーが短すぎます"},
        {"cut.MEM", cut, u8"3 行目のデータの前で終わっています"},
        {"empty.MEM", "", u8"は空です"},
        {"corners.MEM", MemFile(2, 2, 2000, {1, 2, 3, 4}, "", "03813001404320", "03809001403830"), u8"図郭"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoPoints();
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(dir.File(k.name), k.text));
        EXPECT_FALSE(ImportNumericMap(dir.File(k.name).c_str()));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(k.says)), std::string::npos) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(g_RndPoints[2].Z, 8);
    }
    ui.ClearMessageBoxes();
    EXPECT_FALSE(ImportNumericMap(dir.File("missing.MEM").c_str()));
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);

    // The zone dialog cancelled, and memory refused for the points or the lines.
    ASSERT_TRUE(WriteFileBytes(dir.File("a.MEM"), MemFile(20, 20, 2000, std::vector<int>(400, 3))));
    ui.OnModal(IDD_ZONE, [](DialogDriver& d) { d.Close(); });
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_FALSE(ImportNumericMap(dir.File("a.MEM").c_str()));
    EXPECT_EQ(g_RndCount, 2);
    for (int fail : {1, 2}) {
        ResetDocumentArrays(16, 16, 16);
        TwoPoints();
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        if (fail == 2) {
            ASSERT_EQ(ResizeRndArray(1000), 0);
            g_RndCapacity = 1000;
        }
        FailNextGlobalAllocations(1);
        EXPECT_FALSE(ImportNumericMap(dir.File("a.MEM").c_str()));
        FailNextGlobalAllocations(0);
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(g_RndPoints[2].Z, 8);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    }
}

// The row number at the start of each data line is the row the line is read
// for: a line missing, doubled or out of order is refused at the first line
// whose number is not its row's, rather than every later row shifted.
TEST_F(NumericMapTest, ADataLineOfAnotherRowIsRefusedNamingTheLine)
{
    const std::vector<int> dm = {11, 12, 21, 22, 31, 32, 41, 42};
    const std::vector<std::string> lines = SplitLines(MemFile(4, 2, 2000, dm));
    const std::string flagged = MemFile(4, 2, 2000, dm, "1101");   // rows 1, 2 and 4 have a line
    struct Case { const char* name; std::string text; int line; };
    const Case cases[] = {
        {"rows 2 and 3 swapped", JoinLines({lines[0], lines[1], lines[3], lines[2], lines[4]}), 3},
        {"row 2 missing, row 4 doubled", JoinLines({lines[0], lines[1], lines[3], lines[4], lines[4]}), 3},
        {"a line for a row flagged without one", JoinLines({SplitLines(flagged)[0], lines[1], lines[2], lines[3]}), 4},
        {"row number not a number", JoinLines({lines[0], lines[1], "      0x2" + lines[2].substr(9), lines[3], lines[4]}), 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoPoints();
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(dir.File("rows.MEM"), k.text));
        EXPECT_FALSE(ImportNumericMap(dir.File("rows.MEM").c_str()));
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(g_RndPoints[2].Z, 8);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(dir.File("rows.MEM")), 0u) << said;
        EXPECT_NE(said.find(std::to_string(k.line) + U8(u8" 行目")), std::string::npos) << said;
    }
}

// A corner's minutes or seconds of 60 or more are no angle: the file is refused
// at its header line, not placed a minute or a degree away.
TEST_F(NumericMapTest, CornerMinutesAndSecondsBelowSixty)
{
    struct Case { const char* name; const char* sw; const char* ne; };
    const Case cases[] = {
        {"south-west latitude minutes", "03860001403830", "03913001404320"},
        {"south-west latitude seconds", "03809601403830", "03813001404320"},
        {"north-east longitude minutes", "03809001403830", "03813001406020"},
        {"north-east longitude seconds", "03809001403830", "03813001404399"},
    };
    const std::string range = Cp932ToUtf8(NumberFaultText(NUMBER_OUT_OF_RANGE));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoPoints();
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(dir.File("a.MEM"), MemFile(2, 2, 2000, {1, 2, 3, 4}, "", k.sw, k.ne)));
        EXPECT_FALSE(ImportNumericMap(dir.File("a.MEM").c_str()));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.MEM"), 1, range));
        EXPECT_EQ(g_RndCount, 2);
        EXPECT_EQ(g_RndPoints[2].Z, 8);
    }
}

// The steps below the command: read, place, make room, store and write give
// their results back and show nothing.
TEST_F(NumericMapTest, TheStepsRunWithoutTheCommand)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("a.MEM"), MemFile(2, 3, 2000, {10, 20, 30, 40, 50, 60})));
    stNumericMap map;
    ASSERT_EQ(ReadNumericMapFile(dir.File("a.MEM").c_str(), &map), "");
    stGridPlace place;
    PlaceLocalGrid(map, NumericMapCellSize("a.MEM"), &place);
    ASSERT_EQ(MakeRoomForNumericMap(map.rows, map.columns), NumericMapRoom::Made);
    StoreNumericMapGrid(map, place);
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_DOUBLE_EQ(g_RndPoints[4].Z, 4);
    ExpectGridTin(2, 3);
    EXPECT_EQ(g_BndList[0], 6);

    // A write that cannot be made says so and leaves no file.
    ResetDocumentArrays(30000, 16, 16);
    g_RndCount = MESH_COLUMNS * MESH_ROWS;
    EXPECT_FALSE(WriteNumericMapMeshFile(dir.File("none/x.MEM")));
    EXPECT_TRUE(WriteNumericMapMeshFile(dir.File("x.MEM")));
    ASSERT_EQ(ReadNumericMapFile(dir.File("x.MEM").c_str(), &map), "");
    EXPECT_EQ(map.rows, MESH_ROWS);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(NumericMapTest, TheWriterWritesBesideTheDataAndReadsBack)
{
    ResetDocumentArrays(30000, 16, 16);
    std::snprintf(g_DataFilePath, MAX_PATH, "%s/site.RND", dir.Path().c_str());
    const std::string native = dir.File(U8(u8"釜房.MEM")), mesh = Utf8ToCp932(native);
    // Fewer points than the grid: told, nothing written.
    g_RndCount = 100;
    g_DataModified = -1;
    WriteNumericMapMesh();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(ReadFileBytes(native).empty());

    g_RndCount = 136 * 165;
    for (int i = 1; i <= g_RndCount; ++i) g_RndPoints[i].Z = (i % 997) * 0.37 - 50;
    // Each height in the nearest decimetre, not the one below (toward zero).
    const struct {
        int point;
        double z, back;
    } nearest[] = {{7, 12.39, 12.4}, {8, -1.27, -1.3}, {9, 0.96, 1.0}, {10, -0.04, 0.0}, {11, 12.31, 12.3}};
    for (const auto& n : nearest) g_RndPoints[n.point].Z = n.z;
    g_DataModified = 0;
    WriteNumericMapMesh();   // unchanged data: nothing
    EXPECT_TRUE(ReadFileBytes(native).empty());
    g_DataModified = -1;
    WriteNumericMapMesh();
    stNumericMap map;
    ASSERT_EQ(ReadNumericMapFile(mesh.c_str(), &map), "");
    EXPECT_EQ(map.rows, 165);
    EXPECT_EQ(map.columns, 136);
    EXPECT_EQ(map.datum, 2000);
    EXPECT_DOUBLE_EQ(map.southLat, 38.15);
    EXPECT_DOUBLE_EQ(map.eastLon, 140 + 43.0 / 60 + 20.0 / 3600);
    EXPECT_EQ(map.zeroNodes, 0);
    for (const auto& n : nearest) EXPECT_DOUBLE_EQ(map.z[size_t(n.point - 1)], n.back) << n.point;
    for (int i = 1; i <= g_RndCount; ++i)
        ASSERT_DOUBLE_EQ(map.z[size_t(i - 1)], std::round(g_RndPoints[i].Z * 10) / 10) << i;
    EXPECT_EQ(ReadFileBytes(native).find('\n'), 1009u);

    // An existing file is overwritten only when the user agrees.
    g_RndPoints[1].Z = 1;
    ui.AnswerMessageBoxes({IDNO});
    WriteNumericMapMesh();
    ASSERT_EQ(ReadNumericMapFile(mesh.c_str(), &map), "");
    EXPECT_NE(map.z[0], 1.0);
    ui.AnswerMessageBoxes({IDYES});
    WriteNumericMapMesh();
    ASSERT_EQ(ReadNumericMapFile(mesh.c_str(), &map), "");
    EXPECT_EQ(map.z[0], 1.0);
    g_DataFilePath[0] = '\0';
}

// A node that came in without data (the invalid first flag) was written with its
// placeholder Z 0 as a measured height of 0 m, so the file read back made it
// ground. It is written as the no-data mark -9999 (whatever its Z) and comes
// back without data.
TEST_F(NumericMapTest, ANodeWithoutDataIsWrittenAsTheNoDataMark)
{
    ResetDocumentArrays(30000, 30000, 16);
    g_RndCount = MESH_COLUMNS * MESH_ROWS;
    for (int i = 1; i <= g_RndCount; ++i) g_RndPoints[i].Z = (i % 997) * 0.37 - 50;
    const std::set<int> noData = {1, 5, 137, MESH_COLUMNS * MESH_ROWS};
    for (int i : noData) g_RndPoints[i].flag1 = 1, g_RndPoints[i].Z = 0;
    g_RndPoints[5].Z = 123.4;   // an invalid point's Z is no ground either
    ASSERT_TRUE(WriteNumericMapMeshFile(dir.File("x.MEM")));
    const std::string bytes = ReadFileBytes(dir.File("x.MEM"));
    const size_t firstRow = bytes.find('\n') + 1;
    EXPECT_EQ(bytes.substr(firstRow, 14), "      001-9999") << bytes.substr(firstRow, 30);

    stNumericMap map;
    ASSERT_EQ(ReadNumericMapFile(dir.File("x.MEM").c_str(), &map), "");
    EXPECT_EQ(map.zeroNodes, int64_t(noData.size()));
    stGridPlace place;
    PlaceLocalGrid(map, NumericMapCellSize("x.MEM"), &place);
    ASSERT_EQ(MakeRoomForNumericMap(map.rows, map.columns), NumericMapRoom::Made);
    StoreNumericMapGrid(map, place);
    for (int i = 1; i <= g_RndCount; ++i) {
        ASSERT_EQ(g_RndPoints[i].flag1, noData.count(i) ? 1 : 0) << i;
        if (!noData.count(i)) ASSERT_DOUBLE_EQ(g_RndPoints[i].Z, std::round(((i % 997) * 0.37 - 50) * 10) / 10) << i;
    }
}

// The grid holds 136 x 165 heights of five columns in decimetres. More points
// than its nodes, or a height those columns cannot hold (one that rounds past
// 9999.9 m, or to -999.9 m and below, which reads as the no-data mark), were
// written as the grid's first points and as no data without a word, so the file
// read back held other heights than the data. Such a set is refused, naming the
// count or the point, and a file of that name stays as it was.
TEST_F(NumericMapTest, TheWriterRefusesWhatTheGridCannotHold)
{
    ResetDocumentArrays(30000, 16, 16);
    std::snprintf(g_DataFilePath, MAX_PATH, "%s/site.RND", dir.Path().c_str());
    const std::string native = dir.File(U8(u8"釜房.MEM"));
    const int32_t nodes = MESH_COLUMNS * MESH_ROWS;
    const auto fill = [](int32_t count) {
        g_RndCount = count;
        for (int i = 1; i <= count; ++i) g_RndPoints[i].Z = (i % 997) * 0.37 - 50;
        g_DataModified = -1;
    };

    fill(nodes + 1);
    ASSERT_TRUE(WriteFileBytes(native, "as it was"));
    WriteNumericMapMesh();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("22441"), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_TRUE(ReadFileBytes(native) == "as it was");

    const struct {
        double z;
        bool fits;
    } heights[] = {{9999.94, true}, {9999.95, false}, {12345.6, false}, {-999.84, true}, {-999.85, false},
                   {-999.88, false}, {-5000, false}};
    for (const auto& h : heights) {
        SCOPED_TRACE(h.z);
        fill(nodes);
        g_RndPoints[12].Z = h.z;
        std::snprintf(g_RndPoints[12].name, RND_NAME_BYTES, "P12");
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(native, "as it was"));
        if (h.fits) ui.AnswerMessageBoxes({IDYES});   // the file there is replaced
        WriteNumericMapMesh();
        if (h.fits) {
            EXPECT_EQ(ui.MessageBoxes().size(), 1u);
            stNumericMap map;
            ASSERT_EQ(ReadNumericMapFile(Utf8ToCp932(native).c_str(), &map), "");
            EXPECT_DOUBLE_EQ(map.z[11], std::round(h.z * 10) / 10);
            EXPECT_EQ(map.zeroNodes, 0);
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        EXPECT_NE(text.find("12"), std::string::npos) << text;
        EXPECT_NE(text.find("P12"), std::string::npos) << text;
        EXPECT_TRUE(ReadFileBytes(native) == "as it was");
    }
    g_DataFilePath[0] = '\0';
}

} // namespace

// Each bad number of BadFields (right-aligned in its columns, cut to them when
// longer) in each number of the header and of the rows, and the line cut
// before it: refused with the line and the reason, the data as they were.
TEST_F(NumericMapTest, BadFieldsRefuseTheFile)
{
    const std::vector<std::string> lines = SplitLines(MemFile(3, 2, 2000, {11, 12, 13, 14, 15, 16}));
    struct Field { int line; size_t at, width; };
    const Field fields[] = {{1, 19, 4}, {1, 23, 3}, {1, 26, 3}, {1, 29, 3}, {1, 32, 2}, {1, 34, 2},
                            {1, 50, 3}, {2, 9, 5},  {2, 14, 5}, {4, 14, 5}};
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"past the end of the line", nullptr});
    for (const Field& f : fields) {
        for (const stBadField& k : kinds) {
            SCOPED_TRACE("line " + std::to_string(f.line) + " column " + std::to_string(f.at) + ": " + k.name);
            std::vector<std::string> ls = lines;
            std::string& l = ls[size_t(f.line - 1)];
            std::string put = k.text ? std::string(k.text).substr(0, f.width) : std::string();
            // Cut to a field of two columns "12abc" is the number 12.
            if (!put.empty() && put.find_first_not_of("0123456789") == std::string::npos) continue;
            if (k.text) l.replace(f.at, f.width, std::string(f.width - put.size(), ' ') + put);
            else l.resize(f.at);
            const std::string file = JoinLines(ls);
            TwoPoints();
            ui.ClearMessageBoxes();
            ASSERT_TRUE(WriteFileBytes(dir.File("bad.MEM"), file));
            EXPECT_FALSE(ImportNumericMap(dir.File("bad.MEM").c_str()));
            EXPECT_EQ(g_RndCount, 2);
            EXPECT_EQ(g_RndPoints[2].Z, 8);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            const stNumberVariant told{"", "", {f.line, "", true}, k.text ? put.c_str() : nullptr};
            // A header cut before its corners is too short to be one.
            if (!k.text && f.line == 1)
                EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"ヘッダーが短すぎます")), std::string::npos);
            else
                EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("bad.MEM"), told));
        }
    }
}

// A file saved with the UTF-8 mark before its header (as editors may save text)
// reads as the same file without it: the mark moves no column of the header.
TEST_F(NumericMapTest, AUtf8MarkBeforeTheHeaderMovesNoColumn)
{
    const std::string bytes = MemFile(2, 3, 2000, {10, 20, 30, 40, 50, 60});
    ASSERT_TRUE(WriteFileBytes(dir.File("plain.MEM"), bytes));
    ASSERT_TRUE(WriteFileBytes(dir.File("marked.MEM"), "\xEF\xBB\xBF" + bytes));
    stNumericMap plain, marked;
    ASSERT_EQ(ReadNumericMapFile(dir.File("plain.MEM").c_str(), &plain), "");
    ASSERT_EQ(ReadNumericMapFile(dir.File("marked.MEM").c_str(), &marked), "");
    EXPECT_EQ(marked.datum, plain.datum);
    EXPECT_EQ(marked.rows, plain.rows);
    EXPECT_EQ(marked.columns, plain.columns);
    EXPECT_EQ(marked.southLat, plain.southLat);
    EXPECT_EQ(marked.eastLon, plain.eastLon);
    EXPECT_EQ(marked.z, plain.z);
}
