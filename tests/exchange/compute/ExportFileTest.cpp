// The mesh elevation text and the TIN coordinate text: forms, numbering,
// missing cells, corner order and golden files. No window.

#include "exchange/ExportFile.h"

#include "tests/exchange/MeshCells.h"
#include "tests/exchange/SurfaceFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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
