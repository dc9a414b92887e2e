// One small TIN job done at the origin and again far from it, at the coordinates
// of survey sets (plane rectangular, UTM north and south): the TIN with a
// breakline and a hole, its heights, its area and volume reports, a profile
// across it and its contours must agree with the job at the origin, shifted, to
// the decimals the program shows.

#include "app/PickLists.h"
#include "contour/ContourTrace.h"
#include "platform/base/CString.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "tests/support/SurveyPlaces.h"
#include "tests/tin/TinArraysFixture.h"
#include "tin/Breaklines.h"
#include "tin/Tin.h"
#include "tin/TinHeight.h"
#include "tin/TinReports.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

double Ground(double x, double y) { return 20.0 + 0.1 * x + 0.05 * y + 2.0 * std::sin(x / 15.0); }

// What the user is told or keeps of the job, in the job's own frame.
struct Outcome {
    std::set<std::array<int32_t, 3>> triangles;
    std::vector<std::array<double, 3>> added;   // breakline points, less the corner
    std::vector<double> heights;                // at fixed places; NaN where none
    std::string reports;                        // area and volume totals as shown
    std::vector<std::array<double, 2>> profile; // distance, height
    std::vector<std::array<double, 3>> contours; // traced points: X, Y, pen; a row of NaN between levels
};

class FarFromTheOriginTest : public TinArraysTest {
protected:
    // The job with its corner at the place.
    Outcome Run(const SurveyPlace& at)
    {
        ResetArrays();
        ResetTinState();
        std::vector<Site> ring = SquareOutline(100.0), sites = UniformSites(48, 2.0, 98.0, 5);
        for (Site& s : ring) s = {s.x + at.x, s.y + at.y};
        for (Site& s : sites) s = {s.x + at.x, s.y + at.y};
        MakeTin(ring, sites);
        for (int32_t k = 1; k <= g_RndCount; ++k)
            g_RndPoints[k].Z = Ground(g_RndPoints[k].X - at.x, g_RndPoints[k].Y - at.y);
        const int32_t before = g_RndCount;
        // A breakline through three points across the TIN.
        auto nearest = [&](double x, double y) {
            int32_t best = 1;
            for (int32_t k = 2; k <= g_RndCount; ++k)
                if (std::hypot(g_RndPoints[k].X - at.x - x, g_RndPoints[k].Y - at.y - y) <
                    std::hypot(g_RndPoints[best].X - at.x - x, g_RndPoints[best].Y - at.y - y))
                    best = k;
            return best;
        };
        const int32_t chain[3] = {nearest(10, 10), nearest(50, 80), nearest(90, 30)};
        g_PickList2[0] = 3;
        for (int k = 0; k < 3; ++k) g_PickList2[k + 1] = chain[k];
        const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
        EXPECT_EQ(r.segmentsFailed, 0);
        // A hole: the triangles round the point nearest (80, 80).
        const int32_t hole = nearest(80, 80);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            stTriLine& l = g_TriLines[i];
            if (l.start == hole && l.left != TRI_NO_SIDE) l = {-l.start, -l.end, -l.left, -l.right, 0};
        }

        Outcome o;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            if (l.right == TRI_NO_SIDE || l.right == 0) continue;
            std::array<int32_t, 3> t{TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
            std::sort(t.begin(), t.end());
            o.triangles.insert(t);
        }
        for (int32_t k = before + 1; k <= g_RndCount; ++k)
            o.added.push_back({g_RndPoints[k].X - at.x, g_RndPoints[k].Y - at.y, g_RndPoints[k].Z});
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) {
                double z = std::nan("");
                TinFindTriangleZ(at.x + 3.0 + 15.5 * i, at.y + 1.5 + 15.75 * j, g_RndPoints, g_TriLines,
                                 g_TriLineCount, &z, nullptr);
                o.heights.push_back(z);
            }
        for (int holesOnly : {0, 1}) {
            for (int surface : {TIN_AREA_HORIZONTAL, TIN_AREA_SURFACE}) {
                double total = 0.0;
                EXPECT_EQ(TinAreaReport(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, holesOnly, 3, surface,
                                        nullptr, &total, nullptr),
                          TIN_REPORT_DONE);
                o.reports += StringPrintf("area %d %d: %.3f\n", holesOnly, surface, total);
            }
            double above = 0.0, below = 0.0;
            EXPECT_EQ(TinVolumeReport(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, holesOnly, 3, nullptr,
                                      26.0, &above, &below, nullptr),
                      TIN_REPORT_DONE);
            o.reports += StringPrintf("volume %d: %.3f %.3f\n", holesOnly, above, below);
        }
        CalcTinProfile(at.x + 5.0, at.y + 95.0, at.x + 97.0, at.y + 12.0, PROFILE_WALK_MODE, 0);
        const stQdnSide& side = g_QdnSection.right;
        for (int32_t k = 1; k <= side.count; ++k) o.profile.push_back({side.distance[k], side.height[k]});
        CContourTracer tracer;
        EXPECT_TRUE(tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
        for (const double level : {21.0, 23.5, 26.0, 28.25, 30.0}) {
            EXPECT_EQ(tracer.Trace(level, g_TriFlag), 0);
            for (int32_t i = 1; i <= tracer.Count(); ++i)
                o.contours.push_back({tracer.X()[i] - at.x, tracer.Y()[i] - at.y, double(tracer.Pen()[i])});
            o.contours.push_back({std::nan(""), std::nan(""), std::nan("")});
        }
        tracer.Release();
        return o;
    }
};

TEST_F(FarFromTheOriginTest, TinHeightsReportsAndProfileAgreeWithTheJobAtTheOrigin)
{
    const Outcome home = Run({"origin", 0.0, 0.0});
    ASSERT_FALSE(home.added.empty());
    ASSERT_GT(home.profile.size(), 4u);
    ASSERT_GT(home.contours.size(), 50u);
    for (const SurveyPlace& at : SURVEY_PLACES) {
        SCOPED_TRACE(at.name);
        const Outcome far = Run(at);
        EXPECT_EQ(far.triangles, home.triangles);
        ASSERT_EQ(far.added.size(), home.added.size());
        for (size_t k = 0; k < home.added.size(); ++k)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(far.added[k][c], home.added[k][c], 1e-6) << k;
        ASSERT_EQ(far.heights.size(), home.heights.size());
        for (size_t k = 0; k < home.heights.size(); ++k) {
            EXPECT_EQ(std::isnan(far.heights[k]), std::isnan(home.heights[k])) << k;
            if (!std::isnan(home.heights[k])) EXPECT_NEAR(far.heights[k], home.heights[k], 1e-6) << k;
        }
        EXPECT_EQ(far.reports, home.reports);
        ASSERT_EQ(far.profile.size(), home.profile.size());
        for (size_t k = 0; k < home.profile.size(); ++k) {
            EXPECT_NEAR(far.profile[k][0], home.profile[k][0], 1e-6) << k;
            EXPECT_NEAR(far.profile[k][1], home.profile[k][1], 1e-6) << k;
        }
        ASSERT_EQ(far.contours.size(), home.contours.size());
        for (size_t k = 0; k < home.contours.size(); ++k) {
            if (std::isnan(home.contours[k][0])) {
                EXPECT_TRUE(std::isnan(far.contours[k][0])) << k;
                continue;
            }
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(far.contours[k][c], home.contours[k][c], 1e-6) << k;
        }
    }
}

}   // namespace

namespace {

// A regular grid of survey points (a scan or a gridded survey: every four
// neighbours on one circle) triangulated at the origin and far from it: the
// same diagonals, so the same heights between the points.
TEST_F(FarFromTheOriginTest, AGridOfPointsGetsTheSameDiagonals)
{
    // Whole metres: the grid is the same grid there, to the last bit.
    std::vector<SurveyPlace> places = {{"origin", 0.0, 0.0}};
    for (const SurveyPlace& p : SURVEY_PLACES) places.push_back({p.name, std::round(p.x), std::round(p.y)});
    std::set<std::array<int32_t, 3>> home;
    for (const SurveyPlace& at : places) {
        SCOPED_TRACE(at.name);
        ResetArrays();
        ResetTinState();
        std::vector<Site> ring = SquareOutline(13.0), sites = LatticeSites(12);
        for (Site& s : ring) s = {s.x + at.x, s.y + at.y};
        for (Site& s : sites) s = {s.x + at.x, s.y + at.y};
        MakeTin(ring, sites);
        std::set<std::array<int32_t, 3>> triangles;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            if (l.right == TRI_NO_SIDE || l.right == 0) continue;
            std::array<int32_t, 3> t{TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
            std::sort(t.begin(), t.end());
            triangles.insert(t);
        }
        if (home.empty()) home = triangles;
        else EXPECT_EQ(triangles, home);
    }
}

}   // namespace
