// The mesh clipboard table, mesh texts read back, and the grid TIN lines.

#include "app/DocumentFiles.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshOutputs.h"
#include "mesh/MeshText.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/mesh/MeshComputeSupport.h"
#include "tests/support/WriterSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Every triangle named by the lines is named by exactly its three edges, left
// apexes all on one side and right apexes on the other.
void ExpectConsistentTin(const std::vector<stTriLine>& lines, const std::vector<std::pair<double, double>>& pts)
{
    std::map<std::array<int32_t, 3>, int> uses;
    int leftSign = 0;
    for (const stTriLine& l : lines) {
        for (int side = 0; side < 2; ++side) {
            const int32_t apex = side == 0 ? l.left : l.right;
            if (apex == TRI_NO_SIDE) continue;
            std::array<int32_t, 3> t = {l.start, l.end, apex};
            const auto &a = pts[l.start], &b = pts[l.end], &c = pts[apex];
            const double cross =
                (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
            const int sign = (cross > 0 ? 1 : -1) * (side == 0 ? 1 : -1);
            if (leftSign == 0) leftSign = sign;
            EXPECT_EQ(sign, leftSign) << l.start << "-" << l.end;
            std::sort(t.begin(), t.end());
            ++uses[t];
        }
    }
    for (const auto& [t, n] : uses) EXPECT_EQ(n, 3) << t[0] << "," << t[1] << "," << t[2];
}

}   // namespace

TEST(MeshGridText, TinLinesOfGrids)
{
    // Node grid, 3 x 3: 6 + 6 lines along the axes and 4 diagonals.
    std::vector<std::pair<double, double>> nodes(10);
    for (int32_t i = 1; i <= 9; ++i) nodes[i] = {(i - 1) % 3 * 10.0, (i - 1) / 3 * 10.0};
    const std::vector<stTriLine> node = MeshNodeTinLines(3, 3);
    EXPECT_EQ(node.size(), 16u);
    ExpectConsistentTin(node, nodes);
    EXPECT_TRUE(MeshNodeTinLines(3, 1).empty());

    // Text grid 2 x 2: four outline lines and one diagonal; a larger one stays consistent.
    const std::vector<stTriLine> two = MeshTextTinLines(2, 2);
    ASSERT_EQ(two.size(), 5u);
    EXPECT_EQ(std::count_if(two.begin(), two.end(), [](const stTriLine& l) { return l.left == TRI_NO_SIDE; }), 4);
    std::vector<std::pair<double, double>> places(4 * 5 + 1);
    for (int32_t p = 1; p <= 20; ++p) places[p] = {(p - 1) / 5 * 3.0, (p - 1) % 5 * 2.0};
    ExpectConsistentTin(MeshTextTinLines(4, 5), places);
}

TEST(MeshGridText, ClipboardTableReadsBack)
{
    // 3 columns x 2 rows, turned 30 degrees, node (2, 2) without elevation.
    const stMeshGridHeader h{100.0, 200.0, 30.0, 20.0, 10.0, 10.0, 10.0};
    std::vector<stMeshCell> cells(7);
    const stMeshAxes axes = MeshAxesOf(h.originX, h.originY, h.rotation);
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 1; c <= 3; ++c) {
            stMeshCell& n = cells[c + (r - 1) * 3];
            MeshFramePoint(axes, (r - 1) * 10.0, (c - 1) * 10.0, &n.X, &n.Y);
            n.Z = c + 10.0 * r + 0.125;
            n.ZFlag = 1;
        }
    cells[5].ZFlag = 0;
    const std::string order0 = MeshGridClipboardText(h, cells.data(), 3, 2, 0, false);
    EXPECT_EQ(order0.substr(0, order0.find('\n')),
              "Ox=100.000\tOy=200.000\tRotate=30.0000000\tl_len=20.000\tw_len=10.000\tl_pich=10.000\tw_pich=10.000\t");
    EXPECT_EQ(order0.substr(order0.find('\n') + 1), "11.125\t12.125\t13.125\t\n21.125\t\t23.125\t\n");
    const std::string order1 = MeshGridClipboardText(h, cells.data(), 3, 2, 1, true);
    // A node without elevation written with the others shows the value the
    // missing-node rule gave it, marked missing: never read back as a height.
    EXPECT_EQ(order1.substr(order1.find('\n') + 1), "13.125\t23.125\t\n12.125\t22.125*\t\n11.125\t21.125\t\n");

    for (bool withMissing : {false, true}) {
        SCOPED_TRACE(withMissing ? "with the missing nodes" : "without the missing nodes");
        stMeshTextGrid grid;
        ASSERT_EQ(ParseMeshText(MeshGridClipboardText(h, cells.data(), 3, 2, 0, withMissing), &grid, nullptr),
                  MESH_TEXT_OK);
        ASSERT_EQ(grid.lines, 2);
        ASSERT_EQ(grid.values, 3);
        for (int32_t k = 1; k <= 6; ++k) {
            const stMeshTextPoint& p = grid.points[static_cast<size_t>(k - 1)];
            EXPECT_NEAR(p.x, cells[k].X, 1e-9);
            EXPECT_NEAR(p.y, cells[k].Y, 1e-9);
            EXPECT_EQ(p.missing, k == 5) << k;
            if (k != 5) EXPECT_DOUBLE_EQ(p.z, cells[k].Z);
        }
    }
}

// Elevations a hair below zero print as every other table prints them: "0.000",
// never "-0.000"; one that rounds to a true negative keeps its sign.
TEST(MeshGridText, ClipboardTableShowsNoNegativeZero)
{
    const stMeshGridHeader h{0.0, 0.0, 0.0, 10.0, 10.0, 10.0, 10.0};
    std::vector<stMeshCell> cells(5);
    const double z[] = {0, -0.0004, -1e-12, -0.0006, 0.0004};
    for (int32_t k = 1; k <= 4; ++k) {
        cells[k].Z = z[k];
        cells[k].ZFlag = 1;
    }
    const std::string text = MeshGridClipboardText(h, cells.data(), 2, 2, 0, true);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "0.000\t0.000\t\n-0.001\t0.000\t\n");
}

// A frame dragged a hair short of a whole number of pitches: 3 columns and 2
// rows. Its header must give those back, not one more row whose line is missing.
TEST(MeshGridText, ClipboardTableOfAFrameAHairShortOfAPitchReadsBack)
{
    const stMeshGridHeader h{100.0, 200.0, 0.0, 29.9996, 19.9996, 10.0, 10.0};
    std::vector<stMeshCell> cells(7);
    for (int32_t k = 1; k <= 6; ++k) {
        cells[k].Z = k + 0.5;
        cells[k].ZFlag = 1;
    }
    const std::string text = MeshGridClipboardText(h, cells.data(), 3, 2, 0, true);
    stMeshTextGrid grid;
    stFileCheck why;
    ASSERT_EQ(ParseMeshText(text, &grid, &why), MESH_TEXT_OK) << text;
    EXPECT_EQ(grid.header.length, h.length);
    EXPECT_EQ(grid.header.width, h.width);
    EXPECT_EQ(grid.lines, 2);
    EXPECT_EQ(grid.values, 3);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(grid.points[static_cast<size_t>(k - 1)].z, cells[k].Z);
}

// A frame of whole decimal pitches whose quotients come out a hair short in binary
// (0.3 / 0.1, 0.7 / 0.1): every line and value of the text is read, each at its
// own place (the plane z = 2 X + 3 Y + 10 shows a value put one pitch away).
TEST(MeshGridText, WholeDecimalPitchesReadEveryLineAndValue)
{
    std::string text = "0 0 0 0.3 0.7 0.1 0.1\n";
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 4; ++i) text += std::to_string(2 * 10 * i + 3 * 10 * j + 1000) + (i < 3 ? " " : "\n");
    }
    stMeshTextGrid grid;
    stFileCheck why;
    ASSERT_EQ(ParseMeshText(text, &grid, &why), MESH_TEXT_OK) << why.record;
    ASSERT_EQ(grid.lines, 8);
    ASSERT_EQ(grid.values, 4);
    for (const stMeshTextPoint& p : grid.points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_FALSE(p.missing);
        EXPECT_NEAR(p.z, 100 * (2 * p.x + 3 * p.y + 10), 1e-6);
    }
    EXPECT_NEAR(grid.points.back().x, 0.3, 1e-12);
    EXPECT_NEAR(grid.points.back().y, 0.7, 1e-12);
}

TEST(MeshGridText, MarksSeparatorsAndRefusals)
{
    // Blank header: the whole file splits on blanks, a run of them counting as
    // one; l_len 95 / 10 gives 10 values.
    stMeshTextGrid grid;
    std::string text = "Ox=0 Oy=0  Rotate=0 l_len=95 w_len=20 l_pich=10 w_pich=10\n"
                       "12.5* 9999 3.2C f7 *   1 2 3 4 5\n"
                       "\n"
                       "  1 2 3 4 5 6 7 8 9 10.5 ";
    ASSERT_EQ(ParseMeshText(text, &grid, nullptr), MESH_TEXT_OK);
    ASSERT_EQ(grid.values, 10);
    ASSERT_EQ(grid.points.size(), 30u);
    struct Expect {
        size_t k;
        bool missing;
        double z;
        const char* name;
    };
    for (const Expect& e : {Expect{0, true, 0.0, ""}, Expect{1, false, 0.0, "_W"}, Expect{2, false, 3.2, "_C"},
                            Expect{3, false, 7.0, "_F"}, Expect{4, true, 0.0, ""}, Expect{15, true, 0.0, ""},
                            Expect{29, false, 10.5, ""}}) {
        SCOPED_TRACE(e.k);
        EXPECT_EQ(grid.points[e.k].missing, e.missing);
        EXPECT_DOUBLE_EQ(grid.points[e.k].z, e.z);
        EXPECT_STREQ(grid.points[e.k].name, e.name);
    }
    EXPECT_NEAR(grid.points[29].x, 90.0, 1e-9);   // rotation 0: L along X
    EXPECT_NEAR(grid.points[29].y, 20.0, 1e-9);
    FillMissingMeshText(&grid, MESH_MISSING_HIGHEST, 0.0);
    EXPECT_DOUBLE_EQ(grid.points[0].z, 10.5);
    EXPECT_DOUBLE_EQ(grid.points[15].z, 10.5);

    // A line far longer than any buffer stays one row.
    std::string longLine = "0,0,0,20,10,10,10\n";
    for (int k = 0; k < 3; ++k) longLine += "1.0" + std::string(200, ' ') + ",";
    longLine += "\n4,5,6\n";
    ASSERT_EQ(ParseMeshText(longLine, &grid, nullptr), MESH_TEXT_OK);
    EXPECT_DOUBLE_EQ(grid.points[3].z, 4.0);
    // Blank lines after the last row hold nothing to leave out.
    EXPECT_EQ(ParseMeshText("0,0,0,20,5,10,10\n1,2,3\n\n \t\n", &grid, nullptr), MESH_TEXT_OK);

    struct Refused {
        const char* name;
        std::string text;
        int result;
        int64_t line;
    };
    const Refused refused[] = {
        {"extent 0", "0,0,0,0,10,10,10\n1,2\n", MESH_TEXT_BAD_FRAME, 1},
        {"a line missing", "0,0,0,20,10,10,10\n1,2,3\n", MESH_TEXT_DAMAGED, 2},
        {"too many places", "0,0,0,1e9,1e9,1,1\n", MESH_TEXT_DAMAGED, 1},
        {"a mark inside a number", "0,0,0,20,5,10,10\n7f4,1,2\n", MESH_TEXT_DAMAGED, 2},
        {"a value too many", "0,0,0,20,5,10,10\n1,12,5,2\n", MESH_TEXT_DAMAGED, 2},
        {"a header value too many", "0,0,0,20,5,10,10,5\n1,2,3\n", MESH_TEXT_DAMAGED, 1},
        // One row of three: a second row of values would have been left out.
        {"values past the frame's rows", "0,0,0,20,5,10,10\n1,2,3\n\n4,5,6\n", MESH_TEXT_DAMAGED, 4},
        // "1" NUL "2" is no value 1 followed by missing places.
        {"a NUL byte inside a value", std::string("0,0,0,20,5,10,10\n1,1\0" "2,3\n", 25), MESH_TEXT_DAMAGED, 2},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        stFileCheck why;
        EXPECT_EQ(ParseMeshText(r.text, &grid, &why), r.result);
        EXPECT_EQ(why.record, r.line);
        EXPECT_EQ(why.Sound(), r.line == 0);
    }
}

class MeshRandomOutputTest : public MeshComputeTest {
protected:
    // A 3 x 3 node mesh 10 m apart, node 5 without elevation.
    void MakeMesh()
    {
        g_MeshCols = g_MeshRows = 3;
        g_MeshCellCount = 9;
        ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(9)));
        CMeshCellLock lock(g_MeshCellsMem);
        for (int32_t i = 1; i <= 9; ++i) {
            stMeshCell& n = lock.Get()[i];
            n.Col = (i - 1) % 3 + 1;
            n.Row = (i - 1) / 3 + 1;
            n.X = (n.Col - 1) * 10.0;
            n.Y = (n.Row - 1) * 10.0;
            n.Z = 50.0 + i;
            n.ZFlag = i == 5 ? 0 : 1;
        }
    }
};

TEST_F(MeshRandomOutputTest, NodesWithTheirTinOrValidNodesOnly)
{
    MakeMesh();
    const std::string rnd = dir.File("m.RND"), tri = dir.File("m.TRI");
    ASSERT_TRUE(WriteMeshRandomPoints(rnd.c_str(), true));
    std::string text = ReadFileBytes(rnd);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 9);
    EXPECT_NE(text.find("  1-  1           0.0000          0.0000      51.000  0  0  3\r\n"), std::string::npos);
    // The node without elevation is written with the first flag that keeps a
    // point out of the TIN and the elevation range: its Z is no height.
    EXPECT_NE(text.find("  2-  2          10.0000         10.0000      55.000  1  0  3\r\n"), std::string::npos)
        << text;
    // The TIN loads through the document's own reader over nine points.
    ASSERT_EQ(ResizeRndArray(20), 0);
    g_RndCount = 9;
    FILE* fp = kfopen(tri.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadTriFile(fp, tri.c_str()), 0);
    std::fclose(fp);
    // No line or triangle uses the node without elevation: of the grid's eight
    // triangles, 2-3-6 and 4-8-7 are left.
    EXPECT_EQ(g_TriLineCount, 6);
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (int32_t end : {g_TriLines[i].start, g_TriLines[i].end, g_TriLines[i].left, g_TriLines[i].right})
            EXPECT_NE(end, 5) << i;

    ASSERT_TRUE(WriteMeshRandomPoints(rnd.c_str(), false));
    text = ReadFileBytes(rnd);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 8);
    EXPECT_EQ(text.find("  2-  2"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tri));
}

// A disk that fills while the points or their TIN are written: the point file
// and the TIN held under those names stay as they were.
TEST_F(MeshRandomOutputTest, AFailedWriteLeavesTheFilesItWouldReplace)
{
    MakeMesh();
    const std::string rnd = dir.File("m.RND"), tri = dir.File("m.TRI");
    ASSERT_TRUE(WriteMeshRandomPoints(rnd.c_str(), true));
    const uint64_t rndBytes = ReadFileBytes(rnd).size();
    for (const uint64_t room : {uint64_t{100}, rndBytes + 20}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(WriteFileBytes(rnd, "old points"));
        ASSERT_TRUE(WriteFileBytes(tri, "old tin"));
        SimulateDiskFullAfterBytes(room);
        EXPECT_FALSE(WriteMeshRandomPoints(rnd.c_str(), true));
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(rnd), "old points");
        EXPECT_EQ(ReadFileBytes(tri), "old tin");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    }
}

namespace {

// A line of the cut-and-fill table leaves an elevation the node did not get empty:
// the missing-node rule's 0 is no elevation, nor is a plan elevation copied from it.
TEST(MeshVolumeTable, ElevationsANodeDidNotGetAreLeftEmpty)
{
    struct Case {
        const char* name;
        int32_t zFlag, planFlag;
        double z, planZ;
        const char* line;
    } const cases[] = {
        {"both obtained", 1, 1, 51.25, 52.5, "3,4,10.000,20.000,51.250,52.500,0.500,0.750,1.000,2.000\n"},
        {"no plan: the plan is the ground", 1, 0, 51.25, 51.25, "3,4,10.000,20.000,51.250,51.250,0.500,0.750,1.000,2.000\n"},
        {"no current elevation", 0, 1, 0.0, 52.5, "3,4,10.000,20.000,,52.500,0.500,0.750,1.000,2.000\n"},
        {"neither", 0, 0, 0.0, 0.0, "3,4,10.000,20.000,,,0.500,0.750,1.000,2.000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // X, Y, centre, Z, PlanZ, averages, cut, fill, column, row, flags.
        const stMeshCell n{10.0, 20.0, 0.0, 0.0, c.z, c.planZ, 0.5, 0.75, 1.0, 2.0, 3, 4, c.zFlag, c.planFlag, {}};
        EXPECT_EQ(MeshVolumeTableLine(n, ','), c.line);
    }
}

// The cut-and-fill table (CSV) and the mesh files' node, outline and area
// lines of values a hair below zero: each written as zero, without a sign.
TEST(MeshVolumeTable, ValuesRoundingToZeroFromBelowHaveNoSign)
{
    const double hair = -0.0004;
    const stMeshCell n{hair, -0.0, hair, hair, hair, hair, hair, hair, hair, hair, 3, 4, 1, 1, {}};
    std::string text = MeshVolumeTableLine(n, ',');
    AppendMshNodeLine(text, n);
    AppendMvoNodeLine(text, n);
    const stMeshOutlinePt outline{hair, hair, hair, hair, hair, 1, 2, 0, {}};
    AppendOutlineBlock(text, "OUTLINE", &outline, 1);
    const stMeshAreaPt area[2] = {{}, {hair, -0.0, hair}};
    text += MakeMboText(area, 1);
    EXPECT_EQ(writer_sweep::BadNumberText(text), "") << text;
}

}   // namespace

namespace {

// A node's point name is its column and row in the eight name columns of the
// point file; a name that does not fit is never cut (a cut one names another node).
TEST(MeshNodesRndText, NodeNamesAreNeverCut)
{
    struct Case {
        const char* name;
        int32_t col, row;
        const char* nodeName;   // the eight name columns
    } const cases[] = {
        {"small numbers, padded", 5, 7, "  5-  7 "},
        {"three digits each", 999, 999, "999-999 "},
        {"four and three digits", 1000, 999, "1000-999"},
        {"two and four digits", 12, 1234, " 12-1234"},
        {"one and five digits: unpadded to fit", 5, 12345, "5-12345 "},
        {"four digits each: no name", 1000, 1001, "        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stMeshCell n[2]{};
        n[1].Col = c.col;
        n[1].Row = c.row;
        n[1].X = 1.0;
        n[1].Y = 2.0;
        n[1].Z = 3.0;
        n[1].ZFlag = 1;
        const std::string text = MeshNodesRndText(n, 1, 1, false);
        EXPECT_EQ(text.substr(text.rfind('*') + 2),
                  std::string(c.nodeName) + "          1.0000          2.0000       3.000  0  0  3\n");
    }
}

// A node's number wider than its columns would move the columns after it: the
// nodes give no text (and no file is written); one that just fits reads back.
TEST(MeshNodesRndText, ANumberWiderThanItsColumnsGivesNoText)
{
    struct Case {
        const char* name;
        double x, y, z;
        bool fits;
    } const cases[] = {
        {"X and Y filling their 16 columns", -1234567890.1234, 99999999999.9999, -9999999.999, true},
        {"X of 17 characters", -12345678901.1234, 2.0, 3.0, false},
        {"Z of 13 characters", 1.0, 2.0, 123456789.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stMeshCell n[2]{};
        n[1].Col = 1;
        n[1].Row = 1;
        n[1].X = c.x;
        n[1].Y = c.y;
        n[1].Z = c.z;
        n[1].ZFlag = 1;
        const std::string text = MeshNodesRndText(n, 1, 1, false);
        if (!c.fits) {
            EXPECT_EQ(text, "");
            continue;
        }
        const std::string line = text.substr(text.rfind('*') + 2);
        ASSERT_EQ(line.size(), 62u);
        ExpectRndLineReadsBack(line.substr(0, line.size() - 1), c.x, c.y, c.z);
    }
}

}   // namespace
