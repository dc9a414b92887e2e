// The sampled profile of a dragged line: on a tilted plane every sample carries
// the plane's height, one thread and four give the same arrays, the search grid
// gives the same profile, and the random-point strip is used without a TIN
// (gaps filled, far points and points not valid left out, its label "抽出幅: 0.20m"
// at the default width).

#include "sections/SampledProfile.h"

#include "app/DataStore.h"
#include "sections/LineProfile.h"
#include "tests/sections/SectionTestTin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

TEST(SampledProfile, TinProfileOfATiltedPlaneIsThePlaneAndThreadsAgree)
{
    const TestTin t = JitteredGrid(20, 20, 10.0, 2.0, 3, Plane);
    const double lines[][4] = {{5, 7, 190, 183}, {100, -30, 100, 230}, {12.5, 50, 13, 52}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l[0] + l[2]);
        const int n = 400;
        stLineProfile one(n), four(n);
        const int crossed = CalcTinLineProfile(l[0], l[1], l[2], l[3], t.points.data(), t.PointCount(), t.lines.data(),
                                               t.LineCount(), &one, 1);
        ASSERT_GT(crossed, 0);
        EXPECT_EQ(CalcTinLineProfile(l[0], l[1], l[2], l[3], t.points.data(), t.PointCount(), t.lines.data(),
                                     t.LineCount(), &four, 4),
                  crossed);
        EXPECT_EQ(one.high, four.high);
        EXPECT_EQ(one.low, four.low);
        // Each sample's heights lie on the plane within the span of one sample.
        const double len = std::hypot(l[2] - l[0], l[3] - l[1]);
        const double slope = std::hypot(0.05, 0.02), step = len / n;
        int valid = 0;
        for (int s = 0; s <= n; ++s) {
            if (one.high[static_cast<size_t>(s)] == PROFILE_NO_HIGH) continue;
            ++valid;
            const double f = static_cast<double>(s) / (n + 0.1);
            const double z = Plane(l[0] + f * (l[2] - l[0]), l[1] + f * (l[3] - l[1]));
            EXPECT_NEAR(one.high[static_cast<size_t>(s)], z, 1.5 * slope * step + 1e-9);
            EXPECT_NEAR(one.low[static_cast<size_t>(s)], z, 1.5 * slope * step + 1e-9);
        }
        EXPECT_GT(valid, n / 2);
    }
}

TEST(SampledProfile, SearchGridGivesTheSameProfileAsReadingEveryLine)
{
    // A regular grid (edges along both axes and the diagonals) and the same grid
    // with damaged records: lines along edges, through vertices, ending on a
    // vertex, outside, and one that crosses everything.
    TestTin regular = JitteredGrid(10, 10, 10.0, 0.0, 1, Plane);
    TestTin damaged = JitteredGrid(10, 10, 10.0, 2.5, 5, Plane);
    DamageLines(&damaged, 11);
    const double lines[][4] = {{0, 0, 90, 90},   {20, 5, 20, 85},  {5, 30, 85, 30},   {10, 10, 40, 40.0001},
                               {33, 47, 50, 50}, {-50, -50, -10, -10}, {-20, 45, 120, 46}, {45, 45, 45.004, 45.002}};
    for (TestTin* t : {&regular, &damaged}) {
        CTinLineGrid grid;
        ASSERT_TRUE(grid.Build(t->points.data(), t->PointCount(), t->lines.data(), t->LineCount()));
        for (const auto& l : lines) {
            SCOPED_TRACE(testing::Message() << (t == &regular ? "regular " : "damaged ") << l[0] << "," << l[1]
                                            << " -> " << l[2] << "," << l[3]);
            for (int threads : {1, 4}) {
                stLineProfile all(300), gridded(300);
                const int crossed = CalcTinLineProfile(l[0], l[1], l[2], l[3], t->points.data(), t->PointCount(),
                                                       t->lines.data(), t->LineCount(), &all, threads);
                EXPECT_EQ(CalcTinLineProfile(l[0], l[1], l[2], l[3], t->points.data(), t->PointCount(),
                                             t->lines.data(), t->LineCount(), &gridded, threads, &grid),
                          crossed);
                EXPECT_EQ(gridded.high, all.high);
                EXPECT_EQ(gridded.low, all.low);
            }
        }
    }
}

TEST(SampledProfile, StripLabelNamesTheFullWidth)
{
    // The default width, and a width below 2 mm, which reads a 2 m band instead.
    EXPECT_EQ(OverlayStripLabel(OverlayStripHalfWidth(EXTRACT_WIDTH_DEFAULT)), "抽出幅: 0.20m");
    EXPECT_DOUBLE_EQ(OverlayStripHalfWidth(0.0015), 1.0);
    EXPECT_EQ(OverlayStripLabel(OverlayStripHalfWidth(0.0015)), "抽出幅: 2.00m");
}

TEST(SampledProfile, HeightLabelsNeverReadMinusZero)
{
    const struct {
        double height;
        const char* low;
    } cases[] = {{12.34, "LOW: 12.3m"}, {-0.04, "LOW: 0.0m"}, {-0.0, "LOW: 0.0m"}, {-0.05, "LOW: -0.1m"},
                 {-3.26, "LOW: -3.3m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(OverlayHeightLabel("LOW", c.height), c.low);
    }
    EXPECT_EQ(OverlayHeightLabel("HIGH", -0.01), "HIGH: 0.0m");
}

TEST(SampledProfile, RandomPointStripFillsShortGapsOnly)
{
    // Points along a line 100 m long every 2 m, heights 10 + distance / 10, and
    // one point 1 m off the line that the 0.2 m strip leaves out.
    std::vector<stRndPoint> pts(1);
    for (int i = 0; i <= 50; ++i) {
        stRndPoint p{};
        p.X = 2.0 * i;
        p.Y = 0.05;
        p.Z = 10.0 + p.X / 10.0;
        pts.push_back(p);
    }
    stRndPoint far{};
    far.X = 51.0;
    far.Y = 1.0;
    far.Z = 99.0;
    pts.push_back(far);
    const auto count = static_cast<int32_t>(pts.size()) - 1;
    const int n = 100;
    stLineProfile one(n), four(n);
    EXPECT_EQ(CalcRndLineProfile(0, 0, 100, 0, pts.data(), count, 0.1, &one, 1), 51);
    CalcRndLineProfile(0, 0, 100, 0, pts.data(), count, 0.1, &four, 4);
    EXPECT_EQ(one.high, four.high);
    // Every other sample was filled between its neighbours; the far point is absent.
    for (int s = 0; s <= n; ++s) {
        ASSERT_NE(one.high[static_cast<size_t>(s)], PROFILE_NO_HIGH) << s;
        EXPECT_LT(one.high[static_cast<size_t>(s)], 21.0);
    }
    EXPECT_NEAR(one.low[51], 15.1, 0.11);
    // Points that are not valid (a second return marked by the duplicate check,
    // points a merge set not used) give the strip no height.
    std::vector<stRndPoint> marked = pts;
    for (int i = 0; i <= 50; i += 5) {
        stRndPoint q = pts[static_cast<size_t>(i + 1)];
        q.Z = 99.0;
        q.flag1 = i % 10 == 0 ? 1 : 99;
        marked.push_back(q);
    }
    stLineProfile withMarked(n);
    EXPECT_EQ(CalcRndLineProfile(0, 0, 100, 0, marked.data(), static_cast<int32_t>(marked.size()) - 1, 0.1, &withMarked),
              51);
    EXPECT_EQ(withMarked.high, one.high);
    EXPECT_EQ(withMarked.low, one.low);
    // Fewer than two intervals: nothing.
    stLineProfile tiny(1);
    EXPECT_EQ(CalcRndLineProfile(0, 0, 100, 0, pts.data(), count, 0.1, &tiny), 0);
}

} // namespace
