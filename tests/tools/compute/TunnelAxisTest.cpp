// The tunnel axis helpers: where a clicked coordinate joins the chain, the
// heights taken from the scan around a click, and the route file import with
// its header test, fixed columns, height interpolation and station limit.

#include "tests/support/DocumentArrays.h"
#include "tests/support/NumberPlaces.h"
#include "tests/support/TestSupport.h"
#include "tools/TunnelAxis.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<stTunnelAxisEntry> Chain(std::initializer_list<std::array<double, 3>> xyz)
{
    std::vector<stTunnelAxisEntry> axis;
    for (const auto& p : xyz) axis.push_back({p[0], p[1], p[2], 0, 0, 0, 0});
    return axis;
}

constexpr char HEADER[] = "****************\n*****\n**\n****** route\n**\n";

// A station line: a 12-byte name and chainage, then X, Y, Z in 15-byte columns.
std::string Station(double x, double y, double z)
{
    char line[128];
    std::snprintf(line, sizeof(line), "%-12s%12s%15.3f%15.3f%15.3f\n", "NO.1", "0+00.000", x, y, z);
    return line;
}

class TunnelScanTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(100, 100); }
    void TearDown() override { FreeDocumentArrays(); }
};

} // namespace

TEST(TunnelAxisInsertPlace, ContinuesInsertsOrAppends)
{
    const auto axis = Chain({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    struct Case {
        const char* name;
        double p[3];
        int32_t place;
    } cases[] = {
        {"before the first, continuing its direction", {-5, 1, 0}, 0},
        {"after the last, continuing its direction", {26, -2, 0}, 3},
        {"beside the first segment", {4, 3, 0}, 1},
        {"beside the second segment", {15, -2, 0}, 2},
        {"on an entry's cross line: the first segment wins the tie", {10, 4, 0}, 1},
        {"too far off every segment: appended", {5, 30, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TunnelAxisInsertPlace(axis, c.p), c.place);
    }
    const double p[3] = {3, 3, 3};
    EXPECT_EQ(TunnelAxisInsertPlace(Chain({{0, 0, 0}}), p), 1);
    EXPECT_EQ(TunnelAxisInsertPlace(Chain({{0, 0, 0}, {0, 0, 0}}), p), 2);   // no direction: no NaN, appended
}

TEST_F(TunnelScanTest, RoofAndBedHeights)
{
    // Five points on the bed at 0 and five in the crown at 6 around (0, 0).
    std::vector<stTestPoint> points;
    for (int i = 0; i < 5; ++i) points.push_back({0.3 * i, 0, 0, "b"});
    for (int i = 0; i < 5; ++i) points.push_back({0, 0.3 * i, 6, "c"});
    LoadTestPoints(points);
    double z = -1;
    ASSERT_TRUE(EstimateRoofBedHeight(0, 0, 15.7, &z));
    EXPECT_DOUBLE_EQ(z, 3);

    z = -1;
    EXPECT_FALSE(EstimateRoofBedHeight(0, 0, 100, &z));   // 6 m apart is less than 100 / 16
    EXPECT_FALSE(EstimateRoofBedHeight(10, 0, 15.7, &z)); // nothing within 2.5 m
    points.pop_back();
    LoadTestPoints(points);
    EXPECT_FALSE(EstimateRoofBedHeight(0, 0, 15.7, &z));  // nine points
    EXPECT_EQ(z, -1);
}

TEST_F(TunnelScanTest, HeightMovesTowardsTheNearbyPoints)
{
    LoadTestPoints({{0, 1, 2, "a"}, {1, 0, 2, "b"}, {0, -1, 2, "c"}, {50, 0, 90, "far"}});
    double z = 0;
    AdjustHeightToNearbyPoints(0, 0, 15.7, &z);
    EXPECT_DOUBLE_EQ(z, 6.0 / 4);   // three deviations of 2 over three plus one
    // Small deviations (below 0.3 x the mean deviation) are left out of the move.
    LoadTestPoints({{0, 1, 10, "a"}, {1, 0, 10, "b"}, {0, -1, 0.1, "c"}});
    z = 0;
    AdjustHeightToNearbyPoints(0, 0, 15.7, &z);
    EXPECT_DOUBLE_EQ(z, 20.0 / 3);
}

// Points without a height (flag 1, Z 0) near the axis give no height to the
// roof, the bed or the move towards the nearby points.
TEST_F(TunnelScanTest, PointsWithoutHeightGiveNoHeight)
{
    std::vector<stTestPoint> points;
    for (int i = 0; i < 5; ++i) points.push_back({0.3 * i, 0, 2, "b"});
    for (int i = 0; i < 5; ++i) points.push_back({0, 0.3 * i, 8, "c"});
    for (int i = 1; i <= 5; ++i) points.push_back({-0.3 * i, 0.1, 0, "2d", 1});
    LoadTestPoints(points);
    double z = -1;
    ASSERT_TRUE(EstimateRoofBedHeight(0, 0, 15.7, &z));
    EXPECT_DOUBLE_EQ(z, 5);

    LoadTestPoints({{0, 1, 2, "a"}, {1, 0, 2, "b"}, {0, -1, 2, "c"}, {0, 0.5, 0, "2d", 1}});
    z = 1;
    AdjustHeightToNearbyPoints(0, 0, 15.7, &z);
    EXPECT_DOUBLE_EQ(z, 1.75);   // three deviations of 1 over three plus one
}

TEST(TunnelRouteFile, StationsHeightsAndFaults)
{
    TestTempDir dir;
    std::vector<stTunnelAxisEntry> axis = Chain({{1, 1, 1}});
    const std::string path = dir.File("axis.RUT");

    EXPECT_EQ(ReadTunnelRouteFile(dir.File("missing.RUT").c_str(), 5, &axis).status, TUNNEL_ROUTE_NOT_OPENED);
    EXPECT_EQ(axis.size(), 1u);   // kept

    // Heights 10 and 14 (the height difference added) around a station without one; an
    // empty line among the stations is passed over, and the station after it read.
    std::string body = std::string(HEADER) + Station(0, 0, 5) + Station(10, 0, 0) + Station(20, 5, 9) +
                       Station(30, 5, 0) + "\n" + Station(99, 99, 0);
    ASSERT_TRUE(WriteFileBytes(path, body));
    stTunnelRouteResult r = ReadTunnelRouteFile(path.c_str(), 5, &axis);
    ASSERT_EQ(r.status, TUNNEL_ROUTE_READ);
    ASSERT_EQ(r.count, 5);
    EXPECT_DOUBLE_EQ(axis[4].x, 99);
    EXPECT_FALSE(r.full);
    EXPECT_DOUBLE_EQ(axis[1].x, 10);
    EXPECT_DOUBLE_EQ(axis[2].y, 5);
    EXPECT_DOUBLE_EQ(axis[0].z, 10);
    EXPECT_DOUBLE_EQ(axis[1].z, 12);
    EXPECT_DOUBLE_EQ(axis[2].z, 14);
    EXPECT_DOUBLE_EQ(axis[3].z, 14);   // only an earlier height: copied
    EXPECT_DOUBLE_EQ(axis[4].z, 14);

    // No heights at all: every station stands at the height difference.
    body = std::string(HEADER) + Station(0, 0, 0) + Station(1, 2, 0);
    ASSERT_TRUE(WriteFileBytes(path, body));
    r = ReadTunnelRouteFile(path.c_str(), 5, &axis);
    ASSERT_EQ(r.count, 2);
    EXPECT_DOUBLE_EQ(axis[0].z, 5);
    EXPECT_DOUBLE_EQ(axis[1].y, 2);

    // Stations beyond the table's room are not read.
    body = HEADER;
    for (int i = 0; i <= TUNNEL_ROUTE_MAX; ++i) body += Station(i, 0, 1);
    ASSERT_TRUE(WriteFileBytes(path, body));
    r = ReadTunnelRouteFile(path.c_str(), 0, &axis);
    EXPECT_EQ(r.count, TUNNEL_ROUTE_MAX);
    EXPECT_TRUE(r.full);
    EXPECT_DOUBLE_EQ(axis.back().x, TUNNEL_ROUTE_MAX - 1);
}

TEST(TunnelRouteFile, EveryNumberIsReadWholeOrTheFileRefusedAndTheAxisKept)
{
    TestTempDir dir;
    std::vector<stTunnelAxisEntry> axis = Chain({{1, 1, 1}});
    stTunnelRouteResult last;
    stReaderProbe probe;
    probe.path = dir.File("axis.RUT");
    probe.read = [&] {
        last = ReadTunnelRouteFile(probe.path.c_str(), 5, &axis);
        return last.status == TUNNEL_ROUTE_READ;
    };
    probe.readSound = [&] { ASSERT_TRUE(probe.read()); };
    probe.document = [&] {
        return std::string(reinterpret_cast<const char*>(axis.data()), sizeof(stTunnelAxisEntry) * axis.size());
    };
    // The refusal as the dialog shows it: the file, the line and the reason.
    probe.messages = [&]() -> std::vector<std::string> {
        if (last.status != TUNNEL_ROUTE_DAMAGED) return {};
        const std::string where = last.check.record > 0 ? std::to_string(last.check.record) + " 行目: " : "";
        return {probe.path + "\n" + Cp932ToUtf8(where + last.check.detail)};
    };
    probe.clearMessages = [&] { last = {}; };
    const std::string sound = std::string(HEADER) + Station(0, 0, 5) + Station(10, 0, 7) + Station(20, 5, 9);
    CheckNumberPlaces(probe, sound,
                      {{"X", 6, 25, 39}, {"Y", 6, 40, 54}, {"Z (blank or left off: none)", 6, 55, 69, false, true, true}});
    const char* const noHeader = "ルートファイルの見出しの５行（「*」の行）がありません。";
    CheckCuts(probe, sound, {{CUT_MID_LINE, noHeader}, {CUT_BETWEEN_RECORDS, noHeader}, {CUT_EMPTY, noHeader}});
    ExpectReadOrRefused(probe, sound, "****\n****\n****\nNO\n****\n" + Station(0, 0, 0), 4, noHeader);
    ExpectReadOrRefused(probe, sound, sound + Station(30, 5, 9).substr(0, 69) + std::string(40, '7') + "\n", 9,
                        LINE_TOO_LONG_TEXT);
}
