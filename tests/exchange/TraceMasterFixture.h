/*
 * Packs contour parts into the bytes of a work file, runs the trace writer over them and returns
 * the drawing as lines. SetUp has to run before Write, which finds both paths and the scale in
 * globals. TearDown frees the document arrays and empties the work and data paths, because those
 * globals outlive the test.
 */
#pragma once
// What the plotter drawing tests share without windows: contour work files
// written from parts, and fresh arrays with the work and output files in a
// scratch folder.

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "exchange/TraceMaster.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/exchange/TextLines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct Part {
    int16_t code;
    double level;
    std::vector<std::pair<double, double>> points;   // X, Y in metres
};

inline std::string WorkFile(const std::vector<Part>& parts)
{
    std::string bytes;
    auto put = [&](int16_t code, double a, double b) {
        stContourRec r{code, a, b};
        bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    };
    for (const Part& p : parts) {
        // The header record carries the point count in its last field, so {3, 150, {{0, 0}, {1,
        // 0}}} becomes (3, 150, 2) followed by two point records.
        put(p.code, p.level, static_cast<double>(p.points.size()));
        for (const auto& [x, y] : p.points) put(CONTOUR_CODE_POINT, x, y);
    }
    return bytes;
}

class TraceMasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("contour.tmp").c_str());
        std::snprintf(g_TraceOutputPath, sizeof(g_TraceOutputPath), "%s", dir.File("out.txt").c_str());
        g_ContourIndexInterval = 50.0;
        g_TraceScale = 500;
        g_TraceTolerance = 1.0;
        g_TracePaper = 0;
    }
    void TearDown() override
    {
        FreeDocumentArrays();
        g_ContourTempPath1[0] = 0;
        g_DataFilePath[0] = 0;
    }
    // The reference points follow the origin: A lies at X0 + 12.345, Y0 + 1 and B on the origin
    // itself. Failed checks don't stop it, so lines come back even then.
    std::vector<std::string> Write(const std::vector<Part>& parts, double X0 = 0, double Y0 = 0)
    {
        EXPECT_TRUE(WriteFileBytes(g_ContourTempPath1, WorkFile(parts)));
        EXPECT_EQ(WriteTraceMasterFile(X0, Y0, g_TraceScale, "A", X0 + 12.345, Y0 + 1, "B", X0, Y0), 0);
        return Lines(ReadFileBytes(g_TraceOutputPath));
    }

    TestTempDir dir;
};
