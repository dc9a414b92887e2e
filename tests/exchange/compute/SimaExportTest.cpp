// The SIMA export: numbering of points and parcels across the TIN and contour
// parts, the two TIN forms, golden files, read back through the SIMA point
// reader, and the failures that leave no file. No window.

#include "exchange/SimaExport.h"

#include "app/DocumentFiles.h"
#include "exchange/PointImport.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/exchange/SimaFixture.h"
#include "tests/exchange/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unistd.h>

TEST_F(SimaExportTest, GoldenFilesOfEachForm)
{
    struct Case {
        const char* golden;
        int32_t contours, tin, parcels;
    };
    const Case cases[] = {
        {"sima_tin_list.sim", 0, 1, 0},
        {"sima_tin_parcels_contours.sim", 1, 1, 1},
        {"sima_contours.sim", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ASSERT_EQ(WriteSimaFile(path.c_str(), c.contours, c.tin, c.parcels), SIMA_WRITTEN);
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));
    }
}

TEST_F(SimaExportTest, NumbersRunOnFromTheTinToTheContours)
{
    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 1, 1), SIMA_WRITTEN);
    std::vector<std::string> l = Lines(ReadFileBytes(path));
    auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
    EXPECT_TRUE(at("A01,5,,150.000,250.000,5.000,"));       // in no triangle, no name
    EXPECT_TRUE(at("A01,6,,100.000,205.000,25.000,"));      // first contour vertex: count + 1
    EXPECT_TRUE(at("D00,3,,2,"));                          // first contour parcel after two triangles
    EXPECT_FALSE(at("D00,4,,1,"));

    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 0, 0), SIMA_WRITTEN);   // contours only: both from 1
    l = Lines(ReadFileBytes(path));
    EXPECT_EQ(l[2], "A01,1,,100.000,205.000,25.000,");
    EXPECT_TRUE(at("D00,1,,2,"));
}

// Every coordinate record comes back through the SIMA reader of the point import.
TEST_F(SimaExportTest, ReadBackByThePointReader)
{
    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 1, 1), SIMA_WRITTEN);
    std::vector<stParsedPoint> read;
    for (std::string line : Lines(ReadFileBytes(path))) {
        stParsedPoint p;
        if (ParseTextLine(IMPORT_KIND_SIMA, line.data(), line.size(), &p) == LINE_POINT) read.push_back(p);
    }
    ASSERT_EQ(read.size(), 10u);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(read[i - 1].x, g_RndPoints[i].X);
        EXPECT_DOUBLE_EQ(read[i - 1].y, g_RndPoints[i].Y);
        EXPECT_DOUBLE_EQ(read[i - 1].z, g_RndPoints[i].Z);
    }
    EXPECT_DOUBLE_EQ(read[9].y, 203.0);
    EXPECT_DOUBLE_EQ(read[9].z, 25.5);
}

// A point read without a height (out of the TIN, Z 0) is written with its Z
// empty: read back it has no height, not ground at 0. A point kept out with a
// height of its own keeps it.
TEST_F(SimaExportTest, APointWithoutHeightHasItsZEmpty)
{
    g_RndPoints[5].flag1 = 1;
    g_RndPoints[5].Z = 0;
    g_RndPoints[4].flag1 = 1;
    ASSERT_EQ(WriteSimaFile(path.c_str(), 0, 1, 0), SIMA_WRITTEN);
    const std::vector<std::string> l = Lines(ReadFileBytes(path));
    EXPECT_NE(std::find(l.begin(), l.end(), "A01,5,,150.000,250.000,,"), l.end());
    std::vector<stParsedPoint> read;
    for (std::string line : l) {
        stParsedPoint p;
        if (ParseTextLine(IMPORT_KIND_SIMA, line.data(), line.size(), &p) == LINE_POINT) read.push_back(p);
    }
    ASSERT_EQ(read.size(), 5u);
    EXPECT_FALSE(read[4].hasZ);
    EXPECT_TRUE(read[3].hasZ);
    EXPECT_DOUBLE_EQ(read[3].z, g_RndPoints[4].Z);
}

// A comma in a point name would end the name field early and move the
// coordinates one field on: the name is written with a full-width comma.
TEST_F(SimaExportTest, ACommaInANameKeepsTheCoordinatesInTheirFields)
{
    std::memcpy(g_RndPoints[2].name, "B,1", 4);
    ASSERT_EQ(WriteSimaFile(path.c_str(), 0, 1, 0), SIMA_WRITTEN);
    std::vector<stParsedPoint> read;
    std::vector<std::string> names;
    for (std::string line : Lines(ReadFileBytes(path))) {
        stParsedPoint p;
        if (ParseTextLine(IMPORT_KIND_SIMA, line.data(), line.size(), &p) != LINE_POINT) continue;
        read.push_back(p);
        names.emplace_back(p.name ? p.name : "", p.nameLength);
    }
    ASSERT_EQ(read.size(), 5u);
    EXPECT_DOUBLE_EQ(read[1].x, 100);
    EXPECT_DOUBLE_EQ(read[1].y, 210);
    EXPECT_DOUBLE_EQ(read[1].z, 30);
    EXPECT_EQ(names[1], "B\x81\x43" "1");   // a full-width comma
}

TEST_F(SimaExportTest, FailuresLeaveNoFile)
{
    EXPECT_EQ(WriteSimaFile(path.c_str(), 0, 0, 1), SIMA_FAILED);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    SimulateDiskFullAfterBytes(50);
    EXPECT_EQ(WriteSimaFile(path.c_str(), 1, 1, 1), SIMA_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(WriteSimaFile(dir.File("none/out.sim").c_str(), 1, 1, 1), SIMA_FAILED);

    unlink(g_ContourTempPath1);   // no work file: the contours are left out, and said so
    bool leftOut = false;
    ASSERT_EQ(WriteSimaFile(path.c_str(), 1, 1, 0, &leftOut), SIMA_WRITTEN);
    EXPECT_TRUE(leftOut);
    EXPECT_EQ(Lines(ReadFileBytes(path)).size(), 2u + 5u + 1u + 6u);   // head, points, A99, the list

    // Contours alone left out: nothing to write, the file before stays.
    const std::string before = ReadFileBytes(path);
    leftOut = false;
    EXPECT_EQ(WriteSimaFile(path.c_str(), 1, 0, 1, &leftOut), SIMA_FAILED);
    EXPECT_TRUE(leftOut);
    EXPECT_EQ(ReadFileBytes(path), before);
}

// SUNMAP: codes 1, 2, 2 along a polyline, index contours by level (interval 5:
// 25.0 index, 25.5 main), the extents easting first, a golden file; a full disk
// or no work file leaves no file; without points the contour vertices give the
// extents.
TEST_F(SimaExportTest, SunmapRecords)
{
    g_ContourIndexInterval = 5;
    ASSERT_EQ(WriteSunmapFile(path.c_str(), 500, 1, 2, 1, 2), SIMA_WRITTEN);
    ExpectGoldenFile(path, TestDataPath("exchange", "sunmap.dat"));
    std::vector<std::string> l = Lines(ReadFileBytes(path));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "  10   0     0   0      200.000      100.000      250.000      150.000");
    EXPECT_EQ(l[1], "  14   0     0   0      500.000      500.000");
    EXPECT_EQ(l[2].substr(0, 18), "   1   2     0   2");
    EXPECT_EQ(l[3].substr(0, 18), "   2   2     0   2");
    EXPECT_EQ(l[4].substr(0, 18), "   2   2     0   2");
    EXPECT_EQ(l[5].substr(0, 18), "   1   1     0   1");
    EXPECT_EQ(l[6], "   2   1     0   1      203.000      102.000       25.500");

    SimulateDiskFullAfterBytes(100);
    EXPECT_EQ(WriteSunmapFile(dir.File("full.dat").c_str(), 500, 1, 2, 1, 2), SIMA_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(dir.File("full.dat").c_str(), F_OK), 0);

    g_RndCount = 0;
    ASSERT_EQ(WriteSunmapFile(path.c_str(), 1, 1, 2, 1, 2), SIMA_WRITTEN);
    EXPECT_EQ(Lines(ReadFileBytes(path))[0], "  10   0     0   0      201.000      100.000      207.000      110.000");

    unlink(g_ContourTempPath1);
    unlink(path.c_str());
    EXPECT_EQ(WriteSunmapFile(path.c_str(), 1, 1, 2, 1, 2), SIMA_FAILED);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// SUNMAP's fields have fixed columns: a layer or line kind of 10000 (or -1000)
// once took a fifth column and moved every field after it, as did a coordinate
// or scale of ten integer digits. Codes and values at the edge of their columns
// are written in them; one past it writes no file and names the value.
TEST_F(SimaExportTest, SunmapValuesWiderThanTheirColumnsWriteNoFile)
{
    g_ContourIndexInterval = 5;   // 25.0 index, 25.5 main
    struct Case {
        int32_t scale, mainLine, indexLine, mainLayer, indexLayer;
        double pointX;            // X of point 1 (the extents record)
        bool written;
        double wide;              // the value named when not written
    };
    const Case cases[] = {
        {500, 9999, -999, -999, 9999, 100, true, 0},
        {500, 1, 2, 10000, 2, 100, false, 10000},
        {500, 1, 2, 1, -1000, 100, false, -1000},
        {500, 1, 12345, 1, 2, 100, false, 12345},
        {500, 1, 2, 1, 2, 999999999.999, true, 0},
        {500, 1, 2, 1, 2, 1e9, false, 1e9},
        {500, 1, 2, 1, 2, -100000000, false, -100000000},
        {2000000000, 1, 2, 1, 2, 100, false, 2000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mainLayer << " " << c.indexLayer << " " << c.indexLine << " " << c.pointX);
        g_RndPoints[1].X = c.pointX;
        unlink(path.c_str());
        double wide = 0;
        const int result = WriteSunmapFile(path.c_str(), c.scale, c.mainLine, c.indexLine, c.mainLayer,
                                           c.indexLayer, &wide);
        if (!c.written) {
            EXPECT_EQ(result, SUNMAP_TOO_WIDE);
            EXPECT_EQ(wide, c.wide);
            EXPECT_NE(access(path.c_str(), F_OK), 0);
            continue;
        }
        ASSERT_EQ(result, SIMA_WRITTEN);
        // Every record has its columns; the fields read back by column.
        const std::vector<std::string> l = Lines(ReadFileBytes(path));
        ASSERT_EQ(l.size(), 7u);
        for (size_t k = 0; k < l.size(); ++k) EXPECT_EQ(l[k].size(), 18u + 13u * (k == 0 ? 4 : k == 1 ? 2 : 3)) << k;
        EXPECT_EQ(std::stoi(l[2].substr(4, 4)), c.indexLayer);
        EXPECT_EQ(std::stoi(l[2].substr(14, 4)), c.indexLine);
        EXPECT_EQ(std::stoi(l[5].substr(4, 4)), c.mainLayer);
        EXPECT_EQ(std::stoi(l[5].substr(14, 4)), c.mainLine);
        EXPECT_EQ(std::stod(l[0].substr(31, 13)), std::min(100.0, c.pointX));
        EXPECT_EQ(std::stod(l[0].substr(57, 13)), std::max(150.0, c.pointX));
    }
}
