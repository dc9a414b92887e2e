// The contour layer on small hand-made data in the plan view: index levels by
// their tolerance, a contour longer than 2,000 points drawn whole, segments
// with an end outside left out, and a missing work file.

#include "LayerFixture.h"

#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "platform/fs/FileStream.h"
#include "render/ColorTable.h"
#include "render/SceneLayers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Polyline = std::vector<std::pair<double, double>>;   // (X, Y)

// A contour work file of the given parts at path, written record by record (a
// part may hold any number of points).
void WriteWorkFile(const std::string& path, const std::vector<std::pair<double, Polyline>>& parts)
{
    std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", path.c_str());
    FILE* fp = kfopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    for (const auto& [level, pts] : parts) {
        const stContourRec header{CONTOUR_CODE_STRAIGHT, level, static_cast<double>(pts.size())};
        std::fwrite(&header, sizeof header, 1, fp);
        for (auto [X, Y] : pts) {
            const stContourRec r{CONTOUR_CODE_POINT, X, Y};
            std::fwrite(&r, sizeof r, 1, fp);
        }
    }
    std::fclose(fp);
}

Polyline Line(double X, double Y1, double Y2, int n)
{
    Polyline p;
    for (int i = 0; i < n; ++i) p.emplace_back(X, Y1 + (Y2 - Y1) * i / (n - 1));
    return p;
}

class ContourLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLayerScene();
        g_ContourIndexInterval = 5.0;
    }
    void TearDown() override { g_ContourTempPath1[0] = '\0'; }

    TestTempDir dir;
};

}  // namespace

TEST_F(ContourLayerTest, IndexLevelsLongContoursAndTheViewEdge)
{
    const uint32_t plain = PalColor(PAL_CONTOUR), index = PalColor(PAL_CONTOUR_INDEX);
    ASSERT_NE(plain, index);
    WriteWorkFile(dir.File("layer_contours.tmp"), {
        {10.0, Line(-80, -100, 100, 2)},                  // a multiple of 5
        {15.0 - 4e-6, Line(-60, -100, 100, 2)},           // just below one: fraction near 1
        {12.5, Line(-40, -100, 100, 2)},
        {10.0 + 1e-4, Line(-20, -100, 100, 2)},           // beyond the tolerance
        {7.0, Line(0, -100, 100, 2500)},                  // longer than 2,000 points
        {8.0, Polyline{{40, -100}, {40, 0}, {40, 500}}},  // last point outside the view
    });
    EXPECT_EQ(DrawContourFileLines(), 0);
    struct Case {
        const char* name;
        double X, Y1, Y2;
        uint32_t color;
    } cases[] = {
        {"multiple", -80, -90, 90, index},     {"just below a multiple", -60, -90, 90, index},
        {"between", -40, -90, 90, plain},      {"beyond tolerance", -20, -90, 90, plain},
        {"long, its start", 0, -95, -60, plain}, {"long, past point 2000", 0, 70, 95, plain},
        {"inside part", 40, -90, -10, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SegmentHasColor(c.X, c.Y1, c.X, c.Y2, c.color));
    }
    EXPECT_FALSE(SegmentHasColor(40, 10, 40, 100, plain));   // the segment to the outside point
}

TEST_F(ContourLayerTest, MissingOrEmptyWorkFileDrawsNothing)
{
    std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", dir.File("no_such.tmp").c_str());
    EXPECT_NE(DrawContourFileLines(), 0);
    WriteWorkFile(dir.File("layer_contours.tmp"), {});
    EXPECT_EQ(DrawContourFileLines(), 0);
    EXPECT_EQ(CountColor(LAYER_EMPTY), LAYER_W * LAYER_H);
}
