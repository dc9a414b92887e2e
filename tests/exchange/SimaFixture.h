#pragma once
// The SIMA export's document: four points in two triangles, a fifth in none,
// and a contour work file of two parts.

#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "tests/exchange/SurfaceFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Four points in two triangles and a fifth (unnamed) in none; contour parts at
// 25.0 (3 points) and 25.5 (2 points).
class SimaExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        LoadTestPoints({{100, 200, 20, "_F1"}, {100, 210, 30, "B"}, {110, 210, 31, "C"}, {110, 200, 21, "D"},
                        {150, 250, 5, ""}});
        LoadTestTin({{1, 2, 3}, {1, 3, 4}});
        std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", dir.File("work.CT1").c_str());
        CContourWorkFiles files;
        const double leading[CONTOUR_LEADING_RECORDS] = {25, 25.5, 0.5, 5};
        ASSERT_TRUE(files.Open(g_ContourTempPath1, dir.File("work.CT2").c_str(), false, leading));
        const double x1[] = {100, 105, 110}, y1[] = {205, 206, 207}, x2[] = {101, 102}, y2[] = {201, 203};
        ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 25.0, x1, y1, 3));
        ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 25.5, x2, y2, 2));
        ASSERT_TRUE(files.Close());
        path = dir.File("out.sim");
    }
    void TearDown() override
    {
        g_ContourTempPath1[0] = '\0';
        FreeDocumentArrays();
    }
    TestTempDir dir;
    std::string path;
};
