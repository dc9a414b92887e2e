// Real airborne scans as other software wrote them: several returns share one
// X, Y. The TIN takes one point of each X, Y (the lowest), holds no triangle
// without area, and its height at every point left out is the kept point's.

#include "cloudlink/LasFile.h"
#include "tests/tin/TinTestData.h"
#include "tin/TinFront.h"
#include "tin/TinHeight.h"
#include "tin/TinPredicates.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<stLasPointRecord> ReadSample(const std::string& name)
{
    cloudlink::CLasReader reader;
    std::vector<stLasPointRecord> all;
    if (!reader.Open(std::string(LAS_SAMPLE_DIR) + "/" + name)) {
        ADD_FAILURE() << name << ": " << reader.Error();
        return all;
    }
    std::vector<stLasPointRecord> batch(4096);
    while (const size_t n = reader.Next(batch.data(), batch.size())) all.insert(all.end(), batch.begin(), batch.begin() + n);
    EXPECT_EQ(reader.Error(), "") << name;
    return all;
}

// The first line with an apex not strictly on its side: a triangle without area
// or one turned over; "" when none.
std::string FlatOrTurnedTriangle()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end];
        for (const int32_t apex : {l.right, l.left}) {
            if (apex <= 0) continue;
            const double side = TinOrient(a.X, a.Y, b.X, b.Y, g_RndPoints[apex].X, g_RndPoints[apex].Y);
            if (apex == l.right ? side >= 0 : side <= 0) return "line " + std::to_string(i);
        }
    }
    return "";
}

} // namespace

TEST(ScanSampleTin, ReturnsAtOneXYGiveOneVertexTheLowestAndNoFlatTriangle)
{
    FreeDocumentArrays();
    InitDocumentData();
    size_t sharedInAll = 0;
    for (const char* name : {"autzen_trim.laz", "vegetation_1_3.las", "simple.las"}) {
        SCOPED_TRACE(name);
        const std::vector<stLasPointRecord> records = ReadSample(name);
        ASSERT_GT(records.size(), 1000u);
        // The lowest return at each X, Y, and how many returns share one.
        std::map<std::pair<double, double>, double> lowest;
        for (const stLasPointRecord& r : records) {
            const auto [at, added] = lowest.emplace(std::make_pair(r.X, r.Y), r.Z);
            if (!added) at->second = std::min(at->second, r.Z);
        }
        const size_t shared = records.size() - lowest.size();
        sharedInAll += shared;

        double x0 = records[0].X, x1 = x0, y0 = records[0].Y, y1 = y0, zLow = records[0].Z;
        for (const stLasPointRecord& r : records) {
            x0 = std::min(x0, r.X), x1 = std::max(x1, r.X), y0 = std::min(y0, r.Y), y1 = std::max(y1, r.Y);
            zLow = std::min(zLow, r.Z);
        }
        const std::vector<Site> ring = {{x0 - 1, y0 - 1}, {x1 + 1, y0 - 1}, {x1 + 1, y1 + 1}, {x0 - 1, y1 + 1}};
        std::vector<Site> sites;
        for (const stLasPointRecord& r : records) sites.push_back({r.X, r.Y});
        LoadDocument(ring, sites);
        for (int32_t k = 1; k <= 4; ++k) g_RndPoints[k].Z = zLow;
        for (size_t i = 0; i < records.size(); ++i) g_RndPoints[5 + i].Z = records[i].Z;
        PrepareOutline();

        const stTinFrontResult run =
            TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines, g_TriLineCapacity, 0.001);
        ASSERT_EQ(run.stop, TinStop::Complete);
        g_TriLineCount = run.lineCount;
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;   // the run's work marks
        EXPECT_GE(static_cast<size_t>(run.leftOut), shared);
        EXPECT_EQ(FlatOrTurnedTriangle(), "");
        // The full check of the lines compares every pair: the smaller samples.
        if (records.size() <= 20000) EXPECT_EQ(CheckTinLines(), "");

        // Each X, Y of the scan is one vertex, at its lowest return; the TIN's
        // height there (the grid everywhere, the plain search at a few) is that
        // return's.
        CTriMeshSearch grid;
        ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
        int wrong = 0, asked = 0;
        for (const auto& [xy, z] : lowest) {
            // The plain search walks every line: a few hundred places of it.
            double atGrid = 0, atTin = z;
            const bool found = grid.FindZ(xy.first, xy.second, &atGrid) != 0 &&
                               (++asked > 300 || TinFindTriangleZ(xy.first, xy.second, g_RndPoints, g_TriLines,
                                                                  g_TriLineCount, &atTin, nullptr) != 0);
            if (!found || std::fabs(atTin - z) > 1e-9 || std::fabs(atGrid - z) > 1e-9) {
                ADD_FAILURE() << "at " << xy.first << ", " << xy.second << ": " << atTin << " / " << atGrid
                              << ", lowest return " << z;
                if (++wrong > 5) break;
            }
        }
    }
    EXPECT_GT(sharedInAll, 0u);   // the samples do hold returns at one X, Y
    FreeDocumentArrays();
}
