// The mesh elevation text and the TIN coordinate text: forms, numbering,
// missing cells, corner order and golden files. No window.

#include "exchange/ExportFile.h"
#include "exchange/PointLines.h"

#include "alignment/RouteText.h"

#include "tests/exchange/MeshCells.h"
#include "tests/exchange/SurfaceFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(MeshElevationText, FormsAndMissingCells)
{
    const std::vector<stMeshCell> cells = TestMeshCells();
    TestTempDir dir;
    struct Case {
        const char* name;
        bool numbered, withMissing;
        const char* golden;
    };
    const Case cases[] = {
        {"numbered, all cells", true, true, "mesh_numbered.txt"},
        {"numbered, gapless without missing cells", true, false, "mesh_numbered_present.txt"},
        {"comma-separated without missing cells", false, false, "mesh_csv_present.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.golden);
        ASSERT_EQ(WriteMeshElevationLines(path.c_str(), cells.data(), 3, 2, c.numbered, c.withMissing), 0);
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));
    }
    EXPECT_EQ(ReadFileBytes(dir.File("mesh_numbered_present.txt")).substr(0, 26), "1  201.000  101.000  1.500");
}

// A node without elevation, written when the user asks for the missing nodes
// too, keeps no height: its elevation field is empty (neither 0 nor the stale Z
// the cell still holds), and this program's point text reader reads the line as
// a point without Z, the others with their elevation.
TEST(MeshElevationText, MissingNodesKeepNoHeight)
{
    std::vector<stMeshCell> cells = TestMeshCells();
    cells[2].Z = 0.0;   // the node without elevation may hold 0 as well as a stale value
    TestTempDir dir;
    for (bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "numbered" : "comma-separated");
        const std::string path = dir.File("mesh.txt");
        ASSERT_EQ(WriteMeshElevationLines(path.c_str(), cells.data(), 3, 2, numbered, true), 0);
        const std::string bytes = ReadFileBytes(path);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(bytes.substr(at, end - at));
        ASSERT_EQ(lines.size(), 6u) << bytes;
        EXPECT_EQ(lines[1], numbered ? "2  202.000  101.000" : "202.000,101.000,");
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            std::string line = numbered ? lines[i].substr(lines[i].find(' ')) : lines[i];
            stParsedPoint p;
            ASSERT_EQ(ParseDelimitedLine(line.data(), line.size(), true, &p), LINE_POINT);
            const stMeshCell& m = cells[i + 1];
            EXPECT_DOUBLE_EQ(p.x, m.X);
            EXPECT_EQ(p.hasZ, m.ZFlag != 0);
            if (m.ZFlag != 0) EXPECT_DOUBLE_EQ(p.z, m.Z);
        }
    }
}

TEST(TinCoordinateText, OneLinePerTriangleInEitherOrder)
{
    ResetDocumentArrays();
    LoadTestPoints({{0, 0, 1, "A"}, {0, 10, 2, "B"}, {10, 10, 3, "C"}, {10, 0, 4, "D"}});
    LoadTestTin({{1, 2, 3}, {1, 3, 4}});
    TestTempDir dir;
    for (int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        const std::string name = flag ? "tin_easting_first.txt" : "tin_northing_first.txt";
        const std::string path = dir.File(name);
        ASSERT_EQ(WriteTinCoordinateLines(path.c_str(), g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, flag), 0);
        ExpectGoldenFile(path, TestDataPath("exchange", name.c_str()));
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes.size(), 2 * (9 * 16 + 2));
    }
    // No TIN: an empty file.
    const std::string empty = dir.File("empty.txt");
    ASSERT_EQ(WriteTinCoordinateLines(empty.c_str(), g_RndPoints, g_RndCount, g_TriLines, 0, 0), 0);
    EXPECT_EQ(ReadFileBytes(empty), "");
    FreeDocumentArrays();
}

// Each number has 16 columns and nothing between them: the widest numbers they
// hold are written and read back from their columns; a corner with a wider one
// (1e12 takes 17) would run into the next number, so the file is not written
// and the point is named.
TEST(TinCoordinateText, NumbersWiderThanTheirColumnsAreRefused)
{
    ResetDocumentArrays();
    TestTempDir dir;
    const std::string path = dir.File("tin.txt");
    LoadTestPoints({{-99999999999.999, 999999999999.999, -99999999999.999, "A"}, {0, 10, 2, "B"}, {10, 10, 3, "C"}});
    LoadTestTin({{1, 2, 3}});
    int32_t wide = -1;
    ASSERT_EQ(WriteTinCoordinateLines(path.c_str(), g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, 0, &wide), 0);
    const std::string line = ReadFileBytes(path).substr(0, 9 * 16);
    bool seen = false;
    for (int k = 0; k < 3; ++k) {
        double v[3];
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(ReadColumnNumber(line, 48 * k + 16 * i + 1, 48 * k + 16 * i + 16, &v[i]), NUMBER_OK) << line;
        if (v[0] != -99999999999.999) continue;
        seen = true;
        EXPECT_EQ(v[1], 999999999999.999);
        EXPECT_EQ(v[2], -99999999999.999);
    }
    EXPECT_TRUE(seen) << line;

    for (const double far : {1e12, -1e11, 1e300}) {
        SCOPED_TRACE(far);
        unlink(path.c_str());
        LoadTestPoints({{0, 0, 1, "A"}, {0, 10, 2, "B"}, {10, 10, far, "C"}});
        LoadTestTin({{1, 2, 3}});
        wide = -1;
        EXPECT_EQ(WriteTinCoordinateLines(path.c_str(), g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, 0, &wide),
                  TIN_TEXT_TOO_WIDE);
        EXPECT_EQ(wide, 3);
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
    FreeDocumentArrays();
}
