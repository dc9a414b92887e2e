// Owner flags and side counts of the TIN lines: one owner for every triangle of
// generated TINs, counts of the lines that describe each side's triangle, a
// triangle that no line owns, and damaged records that name no points.

#include "tin/LineTriangleIndex.h"

#include "tests/tin/TestTin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

// Lines that have triangle (a, b, c) (any rotation) on the given side.
int LinesDescribing(const TestTin& tin, std::array<int32_t, 3> t, bool right)
{
    int n = 0;
    for (int32_t i = 1; i <= tin.LineCount(); ++i) {
        const stTriLine& l = tin.lines[i];
        for (int k = 0; k < 3; ++k) {
            if (l.start == t[k] && l.end == t[(k + 1) % 3] && (right ? l.right : l.left) == t[(k + 2) % 3]) ++n;
        }
    }
    return n;
}

TEST(BuildLineTriangleIndex, GeneratedTinsHaveOneOwnerPerTriangleAndExactCounts)
{
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const TestTin tin = JitteredGrid(7, 5, 10.0, 2.0, seed, [](double, double) { return 0.0; });
        const int32_t n = tin.LineCount();
        std::vector<uint8_t> owners(n + 1, 9);
        std::vector<int32_t> right(n + 1, -1), left(n + 1, -1);
        ASSERT_EQ(BuildLineTriangleIndex(tin.lines.data(), n, tin.PointCount(), right.data(), left.data(),
                                         owners.data()),
                  -1);
        EXPECT_EQ(owners, ExpectedOwners(tin));
        int owned = 0;
        for (int32_t i = 1; i <= n; ++i) owned += owners[i];
        EXPECT_EQ(owned, static_cast<int>(tin.triangles.size()));
        for (int32_t i = 1; i <= n; ++i) {
            const stTriLine& l = tin.lines[i];
            EXPECT_EQ(right[i], LinesDescribing(tin, {l.start, l.end, l.right}, true));
            EXPECT_EQ(left[i], l.left == TRI_NO_SIDE ? 0 : LinesDescribing(tin, {l.start, l.end, l.left}, false));
        }
    }
}

TEST(BuildLineTriangleIndex, TriangleOwnedByNoLineCountsThreeOnTheLeft)
{
    // Triangle 1-2-3 and, on the other side of 2-3, triangle 2-4-3 described only
    // from its left: three lines with it on their left, none with it on the right.
    TestTin tin;
    tin.AddPoint(0, 0, 0);
    tin.AddPoint(0, 4, 0);
    tin.AddPoint(4, 0, 0);
    tin.AddPoint(4, 4, 0);
    tin.lines = {stTriLine{},
                 {1, 2, TRI_NO_SIDE, 3, 0},
                 {2, 3, 4, 1, 0},
                 {3, 1, TRI_NO_SIDE, 2, 0},
                 {3, 4, 2, TRI_NO_SIDE, 0},
                 {4, 2, 3, TRI_NO_SIDE, 0},
                 {-1, -1, -1, -1, 0}};
    const int32_t n = tin.LineCount();
    std::vector<uint8_t> owners(n + 1);
    std::vector<int32_t> left(n + 1);
    ASSERT_EQ(BuildLineTriangleIndex(tin.lines.data(), n, tin.PointCount(), nullptr, left.data(), owners.data()), -1);
    EXPECT_EQ(owners, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0}));   // lines 4 and 5 have no right triangle
    EXPECT_EQ(left[2], 3);
    EXPECT_EQ(left[4], 3);
    EXPECT_EQ(left[5], 3);
    EXPECT_EQ(left[1], 0);
}

TEST(BuildLineTriangleIndex, HoleMarksAreReadThroughAndDamagedLinesOwnNothing)
{
    TestTin tin = JitteredGrid(3, 3, 5.0, 1.0, 7, [](double, double) { return 0.0; });
    const std::vector<uint8_t> expected = ExpectedOwners(tin);
    const int32_t n = tin.LineCount();
    for (int32_t i = 1; i <= n; ++i) {   // hole marks on every line of one point
        if (tin.lines[i].start == 6) tin.lines[i].start = -6;
        if (tin.lines[i].end == 6) tin.lines[i].end = -6;
    }
    std::vector<uint8_t> owners(n + 1);
    ASSERT_EQ(BuildLineTriangleIndex(tin.lines.data(), n, tin.PointCount(), nullptr, nullptr, owners.data()), -1);
    EXPECT_EQ(owners, expected);

    tin.lines[1].right = TRI_NO_SIDE;
    tin.lines[2].end = tin.PointCount() + 5;
    tin.lines[3].right = 0;
    std::vector<int32_t> right(n + 1);
    ASSERT_EQ(BuildLineTriangleIndex(tin.lines.data(), n, tin.PointCount(), right.data(), nullptr, owners.data()), -1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(owners[i], 0) << i;
    EXPECT_EQ(right[1], 0);
    EXPECT_EQ(BuildLineTriangleIndex(tin.lines.data(), n, tin.PointCount(), nullptr, nullptr, nullptr), -1);
}

// The end marks read literally: every point number (through hole marks) that
// starts or ends a line.
std::vector<uint8_t> EndsByTheRule(const std::vector<stTriLine>& lines, int64_t lineCount, int64_t pointCount)
{
    std::vector<uint8_t> marks(pointCount + 1, 0);
    for (int64_t i = 1; i <= lineCount; ++i) {
        for (const int32_t v : {lines[i].start, lines[i].end}) {
            if (v != TRI_NO_SIDE && std::llabs(v) >= 1 && std::llabs(v) <= pointCount) marks[std::llabs(v)] = 1;
        }
    }
    return marks;
}

// Damaged records, on a small TIN and on one of 90,000 points (many points to a
// bucket of lowest corners); a fan whose centre is the lowest corner of 40,000
// triangles, each on the right of two lines; and a point count so large that
// TRI_NO_SIDE's magnitude lies among the point numbers (the owner search's
// entries then take their wide form). Through BuildLineTriangleIndex and through
// FindTriangleOwners on several threads, with the end marks.
TEST(BuildLineTriangleIndex, OwnersFollowTheRuleOnDamagedRecordsOnAnyNumberOfThreads)
{
    TestTin damaged = JitteredGrid(100, 100, 2.0, 0.3, 4, [](double, double) { return 0.0; });
    DamageLines(&damaged, 9);
    TestTin large = JitteredGrid(300, 300, 2.0, 0.3, 5, [](double, double) { return 0.0; });
    DamageLines(&large, 11);
    TestTin fan;
    fan.AddPoint(0, 0, 0);
    constexpr int RIM = 40000;
    for (int i = 0; i < RIM; ++i) fan.AddPoint(std::cos(2 * M_PI * i / RIM), std::sin(2 * M_PI * i / RIM), 0);
    for (int i = 0; i < RIM; ++i) fan.AddTriangle(1, 2 + i, 2 + (i + 1) % RIM);
    fan.MakeLines(2);
    fan.lines.pop_back();
    for (int32_t i = 1, n = static_cast<int32_t>(fan.lines.size()); i < n; ++i) {
        const stTriLine l = fan.lines[i];
        if (l.left != TRI_NO_SIDE) fan.lines.push_back({l.end, l.start, l.right, l.left, 0});
    }
    fan.lines.push_back(stTriLine{TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});

    struct Case {
        const char* name;
        const TestTin& tin;
        int64_t pointCount;
    };
    const Case cases[] = {
        {"damaged", damaged, damaged.PointCount()},
        {"large damaged", large, large.PointCount()},
        {"fan", fan, fan.PointCount()},
        {"point count beyond TRI_NO_SIDE", damaged, int64_t{2000000000}},
        {"fan, point count beyond TRI_NO_SIDE", fan, int64_t{2000000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = c.tin.LineCount();
        const std::vector<uint8_t> expected = OwnersByTheRule(c.tin.lines, n, c.pointCount);
        auto firstDifference = [&](const std::vector<uint8_t>& owners) {
            return std::mismatch(owners.begin(), owners.end(), expected.begin()).first - owners.begin();
        };
        std::vector<uint8_t> owners(n + 1, 9);
        ASSERT_EQ(BuildLineTriangleIndex(c.tin.lines.data(), n, c.pointCount, nullptr, nullptr, owners.data()), -1);
        EXPECT_EQ(firstDifference(owners), n + 1) << "first line that differs";
        const bool fewPoints = c.pointCount <= 1000000;   // end marks: one byte a point
        const std::vector<uint8_t> ends = fewPoints ? EndsByTheRule(c.tin.lines, n, c.pointCount) : std::vector<uint8_t>{};
        for (const int threads : {1, 3, 4}) {
            SCOPED_TRACE(threads);
            const ThreadCount team(threads);
            std::vector<uint8_t> work(TriangleOwnerWorkBytes(n, c.pointCount, threads) + 64, 0xA5);
            std::vector<uint8_t> marks(fewPoints ? c.pointCount + 1 : 0, 9);
            std::fill(owners.begin(), owners.end(), 9);
            FindTriangleOwners(c.tin.lines.data(), n, c.pointCount, owners.data(), fewPoints ? marks.data() : nullptr,
                               threads, work.data() + (64 - reinterpret_cast<uintptr_t>(work.data()) % 64) % 64);
            EXPECT_EQ(firstDifference(owners), n + 1) << "first line that differs";
            EXPECT_TRUE(marks == ends);
        }
    }
}

} // namespace
