// The plotter drawing: records from a contour work file written here, paper
// units at a scale, layers by level, elements of straight and smoothed parts,
// the origin and failures.

#include "tests/exchange/TraceMasterFixture.h"

#include "app/EditPoint.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Point records per element, in order.
std::vector<int> ElementSizes(const std::vector<std::string>& lines)
{
    std::vector<int> sizes;
    bool open = false;
    for (const auto& l : lines) {
        if (l == "105,0") {
            sizes.push_back(0);
            open = true;
        } else if (open && l.rfind("  4,", 0) == 0) {
            ++sizes.back();
        }
    }
    if (!sizes.empty()) sizes.erase(sizes.begin());   // the header's element of the marks
    return sizes;
}

TEST_F(TraceMasterTest, HeaderMarksAndPaperUnits)
{
    g_TracePaper = 5;
    const auto lines = Write({}, 100, 200);
    const std::vector<std::string> expected = {
        "100,0,\"B4\",0.0,0.0,2570.0,3640.0",
        "101,0,\"" + std::string("ＴＮコンタ－図") + "\",500.0,500.0,100.000,200.000,0.0,0.0,0.0000",
        "104,0,0,\"" + std::string("自動コンタ－") + "\"",
        "105,0",
        "53,0,246.9,20.0,0.0000,14",   // 12.345 m north at 1/500
        "30,0,246.9,22.0,\"A\",0.0,0,0,0,0,0,0,0,0,30,20,10,14,1",
        "53,0,0.0,0.0,0.0000,14",
        "30,0,0.0,2.0,\"B\",0.0,0,0,0,0,0,0,0,0,30,20,10,14,1",
    };
    EXPECT_EQ(lines, expected);
}

// What the drawing covers on the paper: the reference marks and every point
// record written, in paper units, and whether that lies on the sheet.
TEST_F(TraceMasterTest, BoundsOfTheWrittenDrawing)
{
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({{3, 150, {{0, 0}, {50, 80}}}})));
    stTraceBounds b;
    // Mark A at 12.345 m north, 1 m east; mark B 2 m south and west of the origin.
    ASSERT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 12.345, 1, "B", -2, -2, nullptr, &b), TRACE_WRITTEN);
    ASSERT_TRUE(b.any);
    EXPECT_DOUBLE_EQ(b.minX, -40.0);
    EXPECT_DOUBLE_EQ(b.minY, -40.0);
    EXPECT_DOUBLE_EQ(b.maxX, 1000.0);   // 50 m at 1/500: 100 mm
    EXPECT_DOUBLE_EQ(b.maxY, 1600.0);
    EXPECT_FALSE(b.OnPaper(4));          // a mark left of and below the sheet
    b.minX = b.minY = 0.0;
    EXPECT_TRUE(b.OnPaper(4));
    b.maxY = 2971.0;                     // A4 is 2970 high
    EXPECT_FALSE(b.OnPaper(4));
    EXPECT_TRUE(b.OnPaper(3));
    EXPECT_TRUE(stTraceBounds{}.OnPaper(4));   // nothing drawn
}

TEST_F(TraceMasterTest, LayersByLevelAndStraightParts)
{
    // Four points 1 m apart: three segments, each an element of three records;
    // a segment of 0.01 m (0.2 units) has halves of 0.1 and gives none.
    const auto lines = Write({{CONTOUR_CODE_STRAIGHT, 150, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
                              {CONTOUR_CODE_STRAIGHT, 152, {{0, 0}, {0, 0.01}}},
                              {CONTOUR_CODE_STRAIGHT, -100, {}}});
    EXPECT_EQ(ElementSizes(lines), (std::vector<int>{3, 3, 3}));
    const std::vector<std::string> firstPart(lines.begin() + 8, lines.begin() + 14);
    const std::vector<std::string> expected = {"104,7101,0,\"" + std::string("計曲線") + "\"",
                                               "105,0",
                                               "  4,7101,0.0,0.0",
                                               "  4,7101,10.0,0.0",
                                               "  4,7101,20.0,0.0",
                                               "  5,7101,0,0,15,2,150.000"};
    EXPECT_EQ(firstPart, expected);
    int intermediate = 0, index = 0;
    for (const auto& l : lines) {
        intermediate += l == "104,7102,0,\"" + std::string("主曲線") + "\"";
        index += l.rfind("104,7101,", 0) == 0;
    }
    EXPECT_EQ(intermediate, 1);   // 152
    EXPECT_EQ(index, 2);          // 150 and -100 (the layer record even without elements)
}

TEST_F(TraceMasterTest, SmoothedPartsAreThinnedAndSplit)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<int> elements;
    };
    std::vector<std::pair<double, double>> zigzag, straight;
    for (int k = 0; k < 450; ++k) zigzag.push_back({k * 1.0, (k % 2) * 0.5});
    for (int k = 0; k < 7; ++k) straight.push_back({k * 1.0, 0.0});
    const Case cases[] = {
        {"450 kept points", zigzag, {199, 199, 54}},
        // Straight on: every second inner point goes (never two removals in a row).
        {"straight line", straight, {5}},   // kept: 0, 2, 4, 5, 6
        {"points closer than 0.1 unit", {{0, 0}, {0.002, 0.002}, {0.004, 0}}, {}},
        {"two points: one three-point element", {{0, 0}, {1, 1}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElementSizes(Write({{CONTOUR_CODE_SMOOTHING, 10, c.points}})), c.elements);
    }
    // The element after a split starts with the last point written.
    const auto lines = Write({{CONTOUR_CODE_SMOOTHING, 10, zigzag}});
    for (size_t k = 1; k + 2 < lines.size(); ++k)
        if (lines[k].rfind("  5,", 0) == 0 && lines[k + 1] == "105,0" && k + 2 < lines.size() &&
            lines[k + 2].rfind("  4,", 0) == 0) {
            EXPECT_EQ(lines[k + 2], lines[k - 1]);
        }
}

TEST_F(TraceMasterTest, OriginAndFailures)
{
    LoadTestPoints({{5, 7, 1, "P1"}, {1, 1, 1, "IN", 1}, {6, 3, 1, "P3"}, {0, 0, 1, "TIN"}});
    g_RndPoints[4].flag2 = 1;   // TIN work mark: not an origin point
    double X0, Y0;
    TraceMasterOrigin(&X0, &Y0);
    EXPECT_EQ(X0, 5.0);
    EXPECT_EQ(Y0, 3.0);
    // Without a qualifying point the contour vertices give it.
    g_RndPoints[1].flag1 = g_RndPoints[3].flag1 = 1;
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({{3, 10, {{8, 9}, {4, 12}}}})));
    TraceMasterOrigin(&X0, &Y0);
    EXPECT_EQ(X0, 4.0);
    EXPECT_EQ(Y0, 9.0);

    // No work file: -1 and no output; an output that cannot be made: -1.
    kremove(g_ContourTempPath1);
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "B", 0, 0), -1);
    EXPECT_EQ(GetFileAttributes(g_TraceOutputPath), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({})));
    std::snprintf(g_TraceOutputPath, sizeof(g_TraceOutputPath), "%s", dir.File("no/folder/x.txt").c_str());
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "B", 0, 0), -1);
    // A disk that fills while the output is written: -1, and the file there before stays whole.
    std::snprintf(g_TraceOutputPath, sizeof(g_TraceOutputPath), "%s", dir.File("out.txt").c_str());
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({{3, 10, {{0, 0}, {1, 0}}}})));
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "B", 0, 0), 0);
    const std::string held = ReadFileBytes(g_TraceOutputPath);
    SimulateDiskFullAfterBytes(40);
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "B", 0, 0), -1);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(g_TraceOutputPath), held);
}

// A mark's name is written between double quotes, which the format does not
// escape: a name holding one would end the field inside the name and split the
// line. Such a name refuses the drawing (the file there before stays), while
// the other marks' characters are written as they are.
TEST_F(TraceMasterTest, AMarkNameHoldingAQuoteRefusesTheDrawing)
{
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile({{3, 10, {{0, 0}, {1, 0}}}})));
    ASSERT_TRUE(WriteFileBytes(g_TraceOutputPath, "as it was"));
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A\"B", 0, 0, "C", 0, 0), TRACE_NAME_QUOTED);
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "\"", 0, 0), TRACE_NAME_QUOTED);
    EXPECT_EQ(ReadFileBytes(g_TraceOutputPath), "as it was");
    EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A,B", 0, 0, "C'D", 0, 0), TRACE_WRITTEN);
    const std::string text = ReadFileBytes(g_TraceOutputPath);
    EXPECT_NE(text.find(",\"A,B\","), std::string::npos) << text;
    EXPECT_NE(text.find(",\"C'D\","), std::string::npos) << text;
}

// A work file that cannot be read whole is no drawing: the writer says so and
// where, writes nothing, and leaves a drawing there before as it was. Points
// after a bad count are never read out of step as parts of their own.
TEST_F(TraceMasterTest, DamagedWorkFileWritesNothing)
{
    const std::string sound = WorkFile({{CONTOUR_CODE_STRAIGHT, 10, {{0, 0}, {1, 0}}}});
    auto withSecondHeader = [&](double level, double count) {
        std::string bytes = sound;
        const stContourRec records[] = {{CONTOUR_CODE_STRAIGHT, level, count},
                                        {CONTOUR_CODE_POINT, 0, 0},
                                        {CONTOUR_CODE_POINT, 5, 0},
                                        {CONTOUR_CODE_POINT, 10, 2}};
        bytes.append(reinterpret_cast<const char*>(records), sizeof(records));
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int32_t damage;
        int64_t part;
    };
    const Case cases[] = {
        {"count beyond a part", withSecondHeader(20, 1e12), FILE_BAD_COUNT, 2},
        {"count no whole number", withSecondHeader(20, 2.5), FILE_BAD_COUNT, 2},
        {"negative count", withSecondHeader(20, -1), FILE_BAD_COUNT, 2},
        {"count not a number", withSecondHeader(20, std::nan("")), FILE_BAD_COUNT, 2},
        {"ends inside a part", withSecondHeader(20, 4), FILE_BAD_COUNT, 2},
        {"level not a number", withSecondHeader(std::nan(""), 3), FILE_BAD_VALUE, 2},
        {"last record cut short", sound.substr(0, sound.size() - 5), FILE_TRUNCATED, 0},
    };
    const std::string before = "a drawing the user had\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, c.bytes));
        kremove(g_TraceOutputPath);
        stFileCheck damage;
        EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "B", 0, 0, &damage), TRACE_WORK_DAMAGED);
        EXPECT_EQ(damage.damage, c.damage);
        EXPECT_EQ(damage.record, c.part);
        EXPECT_EQ(GetFileAttributes(g_TraceOutputPath), INVALID_FILE_ATTRIBUTES);
        ASSERT_TRUE(WriteFileBytes(g_TraceOutputPath, before));
        EXPECT_EQ(WriteTraceMasterFile(0, 0, 500, "A", 0, 0, "B", 0, 0), TRACE_WORK_DAMAGED);
        EXPECT_EQ(ReadFileBytes(g_TraceOutputPath), before);
    }
}

} // namespace
