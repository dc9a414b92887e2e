// Cross sections along route stations: on a tilted plane every point lies on
// its line with the plane's height; on a random TIN each side holds exactly the
// half line's crossings with the TIN lines, the same on 1 and 4 threads; mesh
// cells, the centre height from the sides, resampling, names and the
// longitudinal line; from the TIN-line crossings, the contour lines and the
// random points.

#include "sections/SectionCalc.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "mesh/MeshModel.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/SectionCalcFixture.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/support/SurveyPlaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace section_calc;

// g_ProfilePoints: the stations and points between them, by growing chainage,
// every height on the plane.
void ExpectLongitudinalLineOnPlane(int32_t stations)
{
    ASSERT_GT(g_ProfilePointCount, stations);
    int32_t found = 0;
    for (int32_t k = 1; k <= g_ProfilePointCount; ++k) {
        const stProfilePoint& p = g_ProfilePoints[k];
        if (k > 1) EXPECT_GT(p.chainage, g_ProfilePoints[k - 1].chainage);
        EXPECT_NEAR(p.groundHeight, Plane(p.X, p.Y), 1e-6);
        found += p.stationNumber > 0;
    }
    EXPECT_EQ(found, stations);
}

// g_ProfilePoints on the plane without station `passed`: the other `stations`
// stations and the crossings between them.
void ExpectLongitudinalLinePasses(int32_t passed, int32_t stations)
{
    int32_t found = 0;
    for (int32_t k = 1; k <= g_ProfilePointCount; ++k) {
        const stProfilePoint& p = g_ProfilePoints[k];
        SCOPED_TRACE(p.chainage);
        EXPECT_NE(p.stationNumber, passed);
        EXPECT_NEAR(p.groundHeight, Plane(p.X, p.Y), 1e-6);
        found += p.stationNumber > 0;
    }
    EXPECT_EQ(found, stations);
}

using Compute = std::function<stJodnOutcome(int threads)>;
const Compute kSections = [](int t) { return ComputeJodnSections(JODN_SOURCE_TIN, t); };
const Compute kFollow = [](int t) { return ComputeJodnFollowTin(t); };

TEST_F(SectionCalcTest, TiltedPlaneGivesThePlaneOnEveryLine)
{
    LoadTestTin(JitteredGrid(20, 20, 5.0, 1.0, 7, Plane));
    // Stations along a slanted line, sections across it, some reaching past the TIN.
    std::vector<stRsnStation> st;
    const double ax = 0.6, ay = 0.8;   // route direction; right is (ay, -ax)
    for (int i = 0; i < 8; ++i)
        st.push_back(MakeStation(10.0 * i, 20 + ax * 10 * i, 15 + ay * 10 * i, ay, -ax, 30.0, 12.5 + i, "P"));
    SetStations(st);
    g_JdnCrossCalc = 1;
    for (const Compute& compute : {kSections, kFollow}) {
        ASSERT_FALSE(compute(4).failed);
        ASSERT_EQ(g_OdnCount, 8);
        EXPECT_EQ(g_OdnShownCount, 8);
        for (int32_t i = 1; i <= 8; ++i) {
            SCOPED_TRACE(i);
            const stRsnStation& s = g_RsnStations[i];
            const stOdnStation h = Header(i);
            EXPECT_NEAR(h.groundHeight, Plane(s.x, s.y), 1e-6);
            EXPECT_NEAR(s.profileHeight, Plane(s.x, s.y), 1e-6);
            EXPECT_EQ(h.distance, i == 1 ? 0.0 : 10.0);
            for (int side = 0; side < 2; ++side) {
                const std::vector<Row> rows = Side(i, side);
                EXPECT_GT(rows.size(), 3u);
                const double ux = side == 0 ? -ay : ay, uy = side == 0 ? ax : -ax;
                double last = -1.0;
                for (const Row& r : rows) {
                    EXPECT_GT(r.d, last);
                    last = r.d;
                    EXPECT_NEAR(r.x, s.x + r.d * ux, 1e-6);
                    EXPECT_NEAR(r.y, s.y + r.d * uy, 1e-6);
                    EXPECT_NEAR(r.h, Plane(r.x, r.y), 1e-6);
                }
            }
        }
        ExpectLongitudinalLineOnPlane(8);
    }
}

// Sections on a grid of TIN points, cut through the points and along the TIN
// lines (across the rows, along them and along both diagonals, from a point and
// from between points): every side runs outward once, each row on the plane.
// A line through points cuts the corners of the triangles that only touch it
// there; followed, they must not come back as rows after the far end.
TEST_F(SectionCalcTest, SectionsThroughTinPointsAndAlongTinLinesRunOutwardOnce)
{
    LoadTestTin(JitteredGrid(8, 8, 5.0, 0.0, 5, Plane));
    const double r = std::sqrt(0.5);
    SetStations({MakeStation(0.0, 20, 20, 1, 0, 20, 20, "A"), MakeStation(10.0, 20, 15, 0, 1, 15, 25, "B"),
                 MakeStation(20.0, 20, 20, r, r, 28, 28, "C"), MakeStation(30.0, 17.5, 20, 1, 0, 17.5, 22.5, "D"),
                 MakeStation(40.0, 20, 20, r, -r, 28, 28, "E"), MakeStation(50.0, 15, 25, -r, r, 21, 21, "F")});
    for (const Compute& compute : {kSections, kFollow}) {
        ASSERT_FALSE(compute(1).failed);
        for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
            const stRsnStation& s = g_RsnStations[i];
            SCOPED_TRACE(s.name);
            for (int side = 0; side < 2; ++side) {
                const std::vector<Row> rows = Side(i, side);
                EXPECT_GT(rows.size(), 2u);
                double last = -1.0;
                for (const Row& row : rows) {
                    EXPECT_GT(row.d, last) << (side ? "right" : "left");
                    last = row.d;
                    EXPECT_NEAR(row.h, Plane(row.x, row.y), 1e-6);
                }
            }
        }
    }
}

// A station's centre on a TIN point, and a section row at one, carry the point's
// surveyed height exactly, from the TIN sections, the sections that follow the
// TIN and those from the TIN-line crossings: a jittered TIN with millimetre
// heights of a low site (some more than twice others), each station centred on
// a point and cut towards a neighbour.
TEST_F(SectionCalcTest, CentresAndRowsAtTinPointsCarryTheirHeightsExactly)
{
    const TestTin tin = JitteredGrid(8, 8, 5.0, 1.0, 5, [](double x, double y) {
        return std::round(1000.0 * (0.4 + 0.9 * std::fabs(std::sin(0.37 * x + 0.21 * y)) + 0.011 * x)) / 1000.0;
    });
    LoadTestTin(tin);
    SetIpBox(0, 0, 40, 40);
    std::vector<stRsnStation> stations;
    std::vector<const stRndPoint*> centres;
    for (int32_t p = 11; p <= 70; p += 3) {
        const stRndPoint &c = tin.points[p], &toward = tin.points[p + 10];
        const double len = std::hypot(toward.X - c.X, toward.Y - c.Y);
        stations.push_back(MakeStation(10.0 * static_cast<double>(stations.size()), c.X, c.Y, (toward.X - c.X) / len,
                                       (toward.Y - c.Y) / len, 15, 15, "S"));
        centres.push_back(&c);
    }
    SetStations(stations);
    const Compute kLineCrossings = [](int) { return ComputeCrossOdnSections(); };
    const char* names[] = {"TIN", "following", "TIN-line crossings"};
    int name = 0;
    for (const Compute& compute : {kSections, kFollow, kLineCrossings}) {
        SCOPED_TRACE(names[name++]);
        ASSERT_FALSE(compute(1).failed);
        int atPoints = 0;
        for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
            const stRndPoint& c = *centres[static_cast<size_t>(i - 1)];
            EXPECT_EQ(Header(i).groundHeight, c.Z) << std::setprecision(17) << "centre (" << c.X << ", " << c.Y << ")";
            for (int side = 0; side < 2; ++side) {
                for (const Row& row : Side(i, side)) {
                    for (int32_t p = 1; p <= tin.PointCount(); ++p) {
                        const stRndPoint& q = tin.points[p];
                        if (row.x != q.X || row.y != q.Y) continue;
                        ++atPoints;
                        EXPECT_EQ(row.h, q.Z) << std::setprecision(17) << "row at (" << q.X << ", " << q.Y << ")";
                    }
                }
            }
        }
        EXPECT_GT(atPoints, 0);
    }
}

// A station whose section lies wholly beyond the TIN has no ground: the
// longitudinal line passes it by, not down to the placeholder 0 m; the stations
// on the TIN and the crossings between them keep their heights on the plane.
TEST_F(SectionCalcTest, LongitudinalLinePassesStationsBeyondTheTin)
{
    LoadTestTin(JitteredGrid(20, 20, 5.0, 1.0, 7, Plane));
    SetStations({MakeStation(0.0, 20, 40, 0, -1, 5, 5, "A"), MakeStation(30.0, 50, 40, 0, -1, 5, 5, "B"),
                 MakeStation(60.0, 80, 40, 0, -1, 5, 5, "C"), MakeStation(500.0, 520, 40, 0, -1, 5, 5, "D")});
    g_JdnCrossCalc = 1;
    for (const Compute& compute : {kSections, kFollow}) {
        ASSERT_FALSE(compute(1).failed);
        ASSERT_EQ(g_RsnStations[4].heightValid, 0);
        ExpectLongitudinalLinePasses(4, 3);
    }
}

// Crossings of the plan segment c -> e with every TIN line, plus e when it lies
// in the TIN: distances from c and heights, merged at 0.001 like the sections.
std::vector<std::pair<double, double>> BruteCrossings(const TestTin& t, double cx, double cy, double ex, double ey,
                                                      double xMax, double yMax)
{
    std::vector<std::pair<double, double>> out;
    const double dx = ex - cx, dy = ey - cy, len = std::hypot(dx, dy);
    for (int32_t k = 1; k <= t.LineCount(); ++k) {
        const stRndPoint& a = t.points[t.lines[k].start];
        const stRndPoint& b = t.points[t.lines[k].end];
        const double bx = b.X - a.X, by = b.Y - a.Y;
        const double den = dx * by - dy * bx;
        if (den == 0.0) continue;
        const double s = ((a.X - cx) * by - (a.Y - cy) * bx) / den;   // along c -> e
        const double u = ((a.X - cx) * dy - (a.Y - cy) * dx) / den;   // along a -> b
        if (s < 0.0 || s > 1.0 || u < 0.0 || u > 1.0) continue;
        out.push_back({s * len, a.Z + u * (b.Z - a.Z)});
    }
    if (ex >= 0 && ex <= xMax && ey >= 0 && ey <= yMax) out.push_back({len, std::nan("")});
    std::sort(out.begin(), out.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& p : out)
        if (merged.empty() || p.first - merged.back().first >= 0.001) merged.push_back(p);
    return merged;
}

// A 60 m jittered grid with random heights between 90 and 110 m.
TestTin RandomHeightTin(uint32_t heightSeed, uint32_t gridSeed)
{
    std::mt19937 rng(heightSeed);
    std::uniform_real_distribution<double> z(90.0, 110.0);
    return JitteredGrid(16, 16, 4.0, 0.8, gridSeed, [&](double, double) { return z(rng); });
}

// Both sides of stations 1..n hold exactly the brute-force crossings.
void ExpectSidesAreBruteCrossings(SectionCalcTest& t, const TestTin& tin, int32_t n)
{
    for (int32_t i = 1; i <= n; ++i) {
        const stRsnStation& s = g_RsnStations[i];
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(std::to_string(i) + (side ? " right" : " left"));
            const double ex = side ? s.rightX : s.leftX, ey = side ? s.rightY : s.leftY;
            const auto expected = BruteCrossings(tin, s.x, s.y, ex, ey, 64.0, 64.0);
            const auto rows = t.SideRows(i, side);
            ASSERT_EQ(rows.size(), expected.size());
            for (size_t k = 0; k < rows.size(); ++k) {
                EXPECT_NEAR(rows[k].first, expected[k].first, 1e-6);
                if (!std::isnan(expected[k].second)) EXPECT_NEAR(rows[k].second, expected[k].second, 1e-6);
            }
        }
    }
}

// A 40 m square of 5 m cells on the plane with a hole where X and Y both lie
// between 15 and 25: its triangles are left out, so the TIN has no ground there.
TestTin PlaneWithSquareHole()
{
    TestTin tin;
    int32_t id[9][9];
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) id[i][j] = tin.AddPoint(5.0 * i, 5.0 * j, Plane(5.0 * i, 5.0 * j));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            if (i >= 3 && i <= 4 && j >= 3 && j <= 4) continue;
            tin.AddTriangle(id[i][j], id[i + 1][j], id[i + 1][j + 1]);
            tin.AddTriangle(id[i][j], id[i + 1][j + 1], id[i][j + 1]);
        }
    tin.MakeLines(3);
    return tin;
}

// A centre in a hole of the TIN, with ground on both sides, has no ground
// height: its flag is 1 (the section window does not join it to the sides'
// first points), as for a centre beyond the TIN.
TEST_F(SectionCalcTest, ACentreInAHoleOfTheTinHasNoGroundHeight)
{
    LoadTestTin(PlaneWithSquareHole());
    SetStations({MakeStation(0.0, 20, 21, 1, 0, 15, 15, "H"), MakeStation(10.0, 10, 21, 1, 0, 5, 20, "T")});
    for (const Compute& compute : {kSections, kFollow}) {
        ASSERT_FALSE(compute(1).failed);
        const stOdnStation h = Header(1), t = Header(2);
        EXPECT_EQ(h.centreFlag, 1);
        EXPECT_FALSE(Side(1, 0).empty());
        EXPECT_FALSE(Side(1, 1).empty());
        EXPECT_EQ(t.centreFlag, 0) << "a centre on the TIN gives its own height";
        EXPECT_NEAR(t.groundHeight, Plane(10, 21), 1e-9);
    }
}

// A section across a hole of the TIN: its rows hold both edges of the hole
// (the ground resumes at the far edge, not at the next TIN line past it), and
// sampled heights are taken on the ground only, none inside the hole nor
// between a centre in the hole and the ground.
TEST_F(SectionCalcTest, SectionsAcrossAHoleOfTheTinTakeNoHeightsInIt)
{
    LoadTestTin(PlaneWithSquareHole());
    // H: centre in the hole, ground from 5 m on both sides. E: the right side
    // crosses the hole from 5 m to 15 m.
    SetStations({MakeStation(0.0, 20, 21, 1, 0, 15, 15, "H"), MakeStation(10.0, 10, 21, 1, 0, 5, 20, "E")});
    struct Gap {
        int32_t station;
        int side;
        double from, to;   // no ground between
    };
    const Gap gaps[] = {{1, 0, 0.0, 5.0}, {1, 1, 0.0, 5.0}, {2, 1, 5.0, 15.0}};
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 1).failed);
    for (const Gap& g : gaps) {
        SCOPED_TRACE(testing::Message() << g.station << " side " << g.side);
        bool farEdge = false;
        for (const Row& r : Side(g.station, g.side)) {
            EXPECT_NEAR(r.h, Plane(r.x, r.y), 1e-6);
            farEdge |= std::fabs(r.d - g.to) < 1e-6;
        }
        EXPECT_TRUE(farEdge) << "the ground after the gap starts at its edge";
    }
    g_OdnSource = 1;
    g_StationPitch[1] = 1.0;
    for (const int interp : {0, 1}) {
        g_OdnInterpolation = interp;
        ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 1).failed);
        for (const Gap& g : gaps) {
            SCOPED_TRACE(testing::Message() << g.station << " side " << g.side << (interp ? " curve" : " linear"));
            const std::vector<Row> rows = Side(g.station, g.side);
            EXPECT_GT(rows.size(), 4u);
            for (const Row& r : rows) {
                EXPECT_FALSE(r.d > g.from + 0.01 && r.d < g.to - 0.01) << "a height in the hole at " << r.d;
                EXPECT_NEAR(r.h, Plane(r.x, r.y), 1e-6);
            }
        }
    }
}

// The height drawn across the hole at such a centre is no ground either: its
// station takes no height and the longitudinal line passes it by, as it passes
// a station beyond the TIN.
TEST_F(SectionCalcTest, LongitudinalLinePassesACentreInAHoleOfTheTin)
{
    LoadTestTin(PlaneWithSquareHole());
    SetStations({MakeStation(0.0, 5, 21, 0, 1, 15, 15, "A"), MakeStation(15.0, 20, 21, 0, 1, 15, 15, "H"),
                 MakeStation(30.0, 35, 21, 0, 1, 15, 15, "B")});
    g_JdnCrossCalc = 1;
    for (const Compute& compute : {kSections, kFollow}) {
        ASSERT_FALSE(compute(1).failed);
        ASSERT_EQ(Header(2).centreFlag, 1);
        EXPECT_EQ(g_RsnStations[2].heightValid, 0);
        EXPECT_EQ(g_RsnStations[1].heightValid, 1);
        EXPECT_EQ(g_RsnStations[3].heightValid, 1);
        ExpectLongitudinalLinePasses(2, 2);
    }
}

TEST_F(SectionCalcTest, RandomTinSidesAreTheCrossingsAndThreadsAgree)
{
    const TestTin tin = RandomHeightTin(11, 3);
    LoadTestTin(tin);
    std::vector<stRsnStation> st;
    for (int i = 0; i < 12; ++i) {
        const double a = 0.3 + 0.1 * i;
        st.push_back(MakeStation(7.0 * i, 10 + 3.5 * i, 30 - 1.5 * i, std::cos(a), std::sin(a), 14.0 + i,
                                 9.0 + 2 * i, "R"));
    }
    SetStations(st);
    g_JdnCrossCalc = 1;
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 1).failed);
    ExpectSidesAreBruteCrossings(*this, tin, 12);
    for (const Compute& compute : {kSections, kFollow}) {
        ASSERT_FALSE(compute(1).failed);
        const std::string one = Snapshot();
        for (const int threads : {2, 3, 4, 8}) {
            ASSERT_FALSE(compute(threads).failed);
            EXPECT_TRUE(one == Snapshot()) << threads << " threads";
        }
    }
}

TEST_F(SectionCalcTest, ResamplingAndCentreCases)
{
    LoadTestTin(SquareTin(100.0, Plane));
    struct Case {
        const char* name;
        double right;                  // length of the right half
        std::vector<double> offsets;   // expected right rows
    };
    const Case cases[] = {
        {"last point at 12.3", 12.3, {5.0, 10.0, 12.3}},
        {"last point at 10.0005", 10.0005, {5.0, 10.0}},
        {"interval longer than the side", 3.0, {3.0}},
    };
    g_OdnSource = 1;
    g_StationPitch[1] = 5.0;
    for (const int interp : {0, 1}) {
        g_OdnInterpolation = interp;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (interp ? " curve" : " linear"));
            SetStations({MakeStation(0.0, 50, 50, 0.6, 0.8, 1.0, c.right, "S")});
            ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 4).failed);
            const std::vector<Row> rows = Side(1, 1);
            ASSERT_EQ(rows.size(), c.offsets.size());
            for (size_t k = 0; k < rows.size(); ++k) {
                EXPECT_NEAR(rows[k].d, c.offsets[k], 1e-9);
                EXPECT_NEAR(rows[k].h, Plane(rows[k].x, rows[k].y), 1e-6);
            }
            EXPECT_NEAR(g_RsnStations[1].rightHeight, rows.back().h, 1e-12);
        }
    }
}

TEST_F(SectionCalcTest, MeshCellsNamesAndCentreFromSides)
{
    // Cells on the line y = 0 (section along X), none at the centre (0, 0).
    g_MeshRowLabelStyle = 1;
    g_MeshColLabelStyle = 0;
    SetMesh({{-2.0, 0.0, 10.0, 27, 4}, {6.0, 0.0, 14.0, 3, 28}, {3.0, 0.5, 50.0, 1, 1}, {9.0, 0.0, 16.0, 2, 2}});
    SetStations({MakeStation(0.0, 0, 0, 1, 0, 5, 10, "A"), MakeStation(10.0, 0, 0, 1, 0, 0, 10, "B")});
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_MESH, 2).failed);
    const stOdnStation a = Header(1);
    EXPECT_EQ(a.centreFlag, 0);
    EXPECT_NEAR(a.groundHeight, 11.0, 1e-12);   // 14 x 2 / 8 + 10 x 6 / 8
    const std::vector<Row> left = Side(1, 0), right = Side(1, 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "AA-4");
    ASSERT_EQ(right.size(), 2u);   // the cell 0.5 off the line is not on it
    EXPECT_EQ(right[0].name, "C-28");
    EXPECT_NEAR(right[1].d, 9.0, 1e-12);
    EXPECT_EQ(g_RsnStations[1].heightValid, 1);
    // Only the right side: the centre takes its first point with flag 1.
    const stOdnStation b = Header(2);
    EXPECT_EQ(b.centreFlag, 1);
    EXPECT_NEAR(b.groundHeight, 14.0, 1e-12);
    EXPECT_EQ(b.distance, 10.0);
}

// A station whose section line has no length (both ends at its centre, as a
// clicked or imported centre point without stakes) lies along no direction:
// only a cell at its centre is on it, and the cells of the next station's line
// stay with that station.
TEST_F(SectionCalcTest, AStationWithoutWidthTakesNoCellsOffItsCentre)
{
    g_MeshRowLabelStyle = g_MeshColLabelStyle = 0;
    SetMesh({{10.0, -3.0, 12.0, 1, 1}, {10.0, 4.0, 13.0, 1, 2}, {40.0, 40.0, 30.0, 1, 3}});
    SetStations({MakeStation(0.0, 0, 0, 1, 0, 0, 0, "A"), MakeStation(10.0, 10, 0, 0, 1, 5, 5, "B")});
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_MESH, 2).failed);
    EXPECT_TRUE(SideRows(1, 0).empty());
    EXPECT_TRUE(SideRows(1, 1).empty());
    EXPECT_EQ(g_RsnStations[1].heightValid, 0);   // no height of its own, none from afar
    using Rows = std::vector<std::pair<double, double>>;
    EXPECT_EQ(SideRows(2, 0), (Rows{{3.0, 12.0}}));
    EXPECT_EQ(SideRows(2, 1), (Rows{{4.0, 13.0}}));
}

TEST_F(SectionCalcTest, MeshSectionPointsNearTheLineJoinNamedWithTheirDistance)
{
    // Stations 10 m apart take points up to 0.005 off their line; a single
    // station takes none.
    g_MeshRowLabelStyle = 0;
    g_MeshColLabelStyle = 1;
    const struct {
        double x, y, z, along;
        int32_t row, col;
    } points[] = {{4.0, 0.003, 12.0, 12.5, 3, 28}, {-3.0, 0.006, 99.0, 1.0, 9, 9}, {-2.0, 0.0, 10.0, 2.0, 1, 1}};
    ASSERT_EQ(ResizeMeshSectionArray(3), 0);
    {
        CMeshCellLock lock(g_MeshOdnMem);
        for (int k = 0; k < 3; ++k) {
            stMeshCell& c = lock.Get()[k + 1];
            c = stMeshCell{};
            c.X = points[k].x;
            c.Y = points[k].y;
            c.Z = points[k].z;
            c.PlanZ = points[k].along;
            c.Row = points[k].row;
            c.Col = points[k].col;
        }
    }
    g_MeshOdnCount = 3;
    const stRsnStation a = MakeStation(0.0, 0, 0, 1, 0, 5, 10, "A");
    SetStations({a, MakeStation(10.0, 0, 0, 1, 0, 5, 10, "B")});
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_MESH, 2).failed);
    const std::vector<Row> left = Side(1, 0), right = Side(1, 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "1-A+2.000");
    EXPECT_NEAR(left[0].h, 10.0, 1e-12);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].name, "3-AB+12.500");
    EXPECT_NEAR(right[0].d, 4.0, 1e-12);

    SetStations({a});
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_MESH, 1).failed);
    EXPECT_TRUE(Side(1, 0).empty());
    EXPECT_TRUE(Side(1, 1).empty());
    ResizeMeshSectionArray(0);
    g_MeshOdnCount = 0;
}

TEST_F(SectionCalcTest, MeshPointReplacesTheCrossingItMeets)
{
    // z = 100 + 0.05 x - 0.02 y on the square; the section along X at y = 50
    // crosses the diagonal at x = 50: a mesh cell there, 0.0005 off, takes its place.
    LoadTestTin(SquareTin(100.0, Plane));
    g_MeshRowLabelStyle = g_MeshColLabelStyle = 0;
    SetMesh({{50.0005, 50.0, Plane(50.0005, 50.0), 7, 9}});
    SetStations({MakeStation(0.0, 40, 50, 1, 0, 5, 20, "M")});
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN_AND_MESH, 1).failed);
    const std::vector<Row> right = Side(1, 1);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].name, "7-9");
    EXPECT_NEAR(right[0].d, 10.0005, 1e-9);
    EXPECT_NEAR(right[1].d, 20.0, 1e-9);
}

TEST_F(SectionCalcTest, InterpolationOnTheWorkList)
{
    // Right list 0..4 m on z = d^2 / 4: the curve follows the parabola inside,
    // the straight line does not; a distance past the list finds nothing.
    stQdnSide& r = g_QdnSection.right;
    r.count = 4;
    for (int k = 0; k <= 4; ++k) {
        r.distance[k] = k;
        r.height[k] = k * k / 4.0;
    }
    double h = -1.0;
    ASSERT_EQ(InterpSectionCurve(1, 1, 0.0, 2.5, &h), 1);
    EXPECT_NEAR(h, 2.5 * 2.5 / 4.0, 1e-9);
    ASSERT_EQ(InterpSectionLinear(1, 2.5, &h), 1);
    EXPECT_NEAR(h, (1.0 + 2.25) / 2.0, 1e-12);
    EXPECT_EQ(InterpSectionLinear(1, 4.5, &h), 0);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(InterpSectionCurve(1, 1, 0.0, -0.5, &h), 0);
    // A spike after the bracket is held within max(|dh|, 0.1) of both ends.
    r.height[3] = 1000.0;
    ASSERT_EQ(InterpSectionCurve(1, 1, 0.0, 1.5, &h), 1);
    EXPECT_LE(std::fabs(h - r.height[1]), 1.0 + 1e-9);
    EXPECT_LE(std::fabs(h - r.height[2]), 1.0 + 1e-9);
}

TEST_F(SectionCalcTest, AStepInTheWorkListTakesOneOfItsHeights)
{
    // Two list points at one distance (a vertical step from 10 to 14 m at 2 m):
    // at the step the curve takes the height the straight line takes, the one
    // before the step, or the one after it where the ground goes on from there.
    struct Case {
        const char* name;
        std::vector<double> d, h;
        double want;
    };
    const Case cases[] = {
        {"two points", {2, 2}, {10, 14}, 10},
        {"three points, the step last", {0, 2, 2}, {10, 10, 14}, 10},
        {"four points, the step last", {0, 1, 2, 2}, {10, 10, 10, 14}, 10},
        {"ground after the step", {0, 2, 2, 4}, {10, 10, 14, 14}, 14},
    };
    stQdnSide& r = g_QdnSection.right;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.count = static_cast<int32_t>(c.d.size()) - 1;
        for (size_t k = 0; k < c.d.size(); ++k) {
            r.distance[k] = c.d[k];
            r.height[k] = c.h[k];
        }
        double line = -1.0, curve = -1.0;
        ASSERT_EQ(InterpSectionLinear(1, 2.0, &line), 1);
        EXPECT_EQ(line, c.want);
        for (const int mode : {0, 1}) {
            ASSERT_EQ(InterpSectionCurve(mode, 1, 0.0, 2.0, &curve), 1);
            EXPECT_EQ(curve, c.want) << "mode " << mode;
        }
    }
}

TEST_F(SectionCalcTest, EmptyStationsAndNoTin)
{
    SetStations({MakeStation(0.0, 0, 0, 1, 0, 5, 5, "E")});
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 4).failed);
    EXPECT_EQ(Header(1).centreFlag, 1);
    EXPECT_EQ(Header(1).groundHeight, 0.0);
    EXPECT_EQ(g_RsnStations[1].heightValid, 0);
    ASSERT_FALSE(ComputeJodnFollowTin(4).failed);
    EXPECT_EQ(g_RsnStations[1].heightValid, 0);
    EXPECT_EQ(g_OdnShownCount, 1);
}

// ---- From the TIN-line crossings -----------------------------------------------------

TEST_F(SectionCalcTest, TinLineCrossingsAreTheBruteForceCrossings)
{
    const TestTin tin = RandomHeightTin(5, 9);
    LoadTestTin(tin);
    std::vector<stRsnStation> st;
    for (int i = 0; i < 8; ++i) {
        const double a = 0.2 + 0.15 * i;
        st.push_back(MakeStation(6.0 * i, 12 + 4 * i, 28 - 1.5 * i, std::cos(a), std::sin(a), 12.0 + i, 50.0, "X"));
    }
    SetStations(st);
    SetIpBox(10, 10, 50, 50);   // doubled: the whole TIN
    for (int32_t k = 1; k <= g_TriLineCount; ++k) g_TriLines[k].flag = k % 3;
    ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 1).failed);
    std::vector<double> centres;
    for (int32_t i = 1; i <= 8; ++i) centres.push_back(Header(i).groundHeight);

    ASSERT_FALSE(ComputeCrossOdnSections().failed);
    EXPECT_EQ(g_OdnShownCount, 8);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(Header(i).groundHeight, centres[i - 1], 1e-6) << i;
    ExpectSidesAreBruteCrossings(*this, tin, 8);
    for (int32_t k = 1; k <= g_TriLineCount; ++k) ASSERT_EQ(g_TriLines[k].flag, k % 3) << k;

    // Lines far from the alignment's box are left out.
    SetIpBox(0, 0, 1, 1);
    ASSERT_FALSE(ComputeCrossOdnSections().failed);
    EXPECT_TRUE(Side(8, 0).empty() && Side(8, 1).empty());
    EXPECT_EQ(Header(8).centreFlag, 1);
}

// Sections that follow the TIN at stations where the crossings counted (plan
// lines only, and the TIN has none) give no ground height: each side is the
// TIN's own profile along its own half line from the centre outwards, every
// point on the ground, the walk not steered by a centre height of 0 m the
// ground does not have.
TEST_F(SectionCalcTest, FollowingTheTinWithoutACentreHeightWalksFromTheCentre)
{
    LoadTestTin(JitteredGrid(20, 20, 5.0, 1.0, 7, Plane));
    SetIpBox(0, 0, 100, 100);
    g_OdnFollowSurface = 1;
    g_OdnPlanOnly = 1;
    // Half lines of 8 m, the right one downhill, along X and slanted.
    SetStations({MakeStation(0.0, 50, 50, -1, 0, 8, 8, "A"), MakeStation(10.0, 40, 60, -0.6, 0.8, 8, 8, "B")});
    ASSERT_FALSE(ComputeCrossOdnSections().failed);
    for (int32_t i = 1; i <= 2; ++i) {
        const stRsnStation& s = g_RsnStations[i];
        EXPECT_EQ(Header(i).centreFlag, 1);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(testing::Message() << s.name << " side " << side);
            const double sign = side == 0 ? -1.0 : 1.0;
            const double ux = (s.rightX - s.x) / 8.0, uy = (s.rightY - s.y) / 8.0;
            const std::vector<Row> rows = Side(i, side);
            ASSERT_GE(rows.size(), 3u);
            EXPECT_NEAR(rows.front().d, 0.0, 1e-9);
            EXPECT_NEAR(rows.back().d, 8.0, 1e-9);
            for (size_t k = 0; k < rows.size(); ++k) {
                EXPECT_NEAR(rows[k].x, s.x + sign * rows[k].d * ux, 1e-6) << k;
                EXPECT_NEAR(rows[k].y, s.y + sign * rows[k].d * uy, 1e-6) << k;
                EXPECT_NEAR(rows[k].h, Plane(rows[k].x, rows[k].y), 1e-6) << k;
                if (k > 0) EXPECT_GT(rows[k].d, rows[k - 1].d) << k;
            }
        }
    }
}

// ---- From the contour lines ----------------------------------------------------------

TEST_F(SectionContoursTest, ContoursOfAPlaneGiveThePlane)
{
    WritePlaneContours(0.02);
    SetStations({MakeStation(0.0, 0, 0, 0.6, 0.8, 30, 30, "A"), MakeStation(20.0, 16, -12, 0.6, 0.8, 30, 25, "B"),
                 MakeStation(45.0, 36, -27, 0.6, 0.8, 20, 30, "C")});
    g_JdnCrossCalc = 1;
    const stJodnOutcome out = ComputeJodnFromContours(JODN_CONTOURS_AND_MESH);
    ASSERT_FALSE(out.failed);
    EXPECT_NEAR(out.contourInterval, 0.02, 1e-9);
    EXPECT_EQ(g_OdnShownCount, 3);
    for (int32_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const stRsnStation& s = g_RsnStations[i];
        const stOdnStation h = Header(i);
        EXPECT_NEAR(h.groundHeight, Plane(s.x, s.y), 1e-6);
        EXPECT_NEAR(s.profileHeight, Plane(s.x, s.y), 1e-6);
        for (int side = 0; side < 2; ++side) {
            const std::vector<Row> rows = Side(i, side);
            EXPECT_GT(rows.size(), 10u);
            double previous = 0.0;
            for (const Row& r : rows) {
                const double sign = side == 0 ? -1.0 : 1.0;
                EXPECT_NEAR(r.x, s.x + sign * r.d * 0.6, 1e-6);
                EXPECT_NEAR(r.y, s.y + sign * r.d * 0.8, 1e-6);
                EXPECT_NEAR(r.h, Plane(r.x, r.y), 1e-6);
                EXPECT_GT(r.d, previous);
                previous = r.d;
            }
        }
    }
    // The longitudinal line: crossings between the stations among them.
    ExpectLongitudinalLineOnPlane(3);

    // Sampled at 5 m by the straight line: still the plane.
    g_OdnSource = 1;
    ASSERT_FALSE(ComputeJodnFromContours(JODN_CONTOURS_AND_MESH).failed);
    const std::vector<Row> right = Side(1, 1);
    ASSERT_EQ(right.size(), 6u);
    for (size_t k = 0; k + 1 < right.size(); ++k) EXPECT_NEAR(right[k].d, 5.0 * (k + 1), 1e-9);
    for (const Row& r : right) EXPECT_NEAR(r.h, Plane(r.x, r.y), 1e-6);
}

TEST_F(SectionContoursTest, CentreEndsDuplicatesAndMeshCells)
{
    // Station on the X axis, its line along Y: left end (0, -10), right end (0, 10).
    SetStations({MakeStation(0.0, 0, 0, 0, 1, 10, 10, "S")});
    struct Case {
        const char* what;
        std::vector<TestContour> contours;
        int mode;
        std::vector<std::pair<double, double>> left, right;   // distance, height
        double centre;
        int32_t centreFlag;
    };
    const Case cases[] = {
        {"a contour 0.0005 from the centre sets the centre height",
         {{50.0, {{-5, 0.0005}, {5, 0.0005}}}, {51.0, {{-5, 4}, {5, 4}}}},
         JODN_CONTOURS_AND_MESH, {}, {{4, 51}}, 50.0, 0},
        {"centre between the first points of both sides",
         {{50.0, {{-5, -2}, {5, -2}}}, {53.0, {{-5, 4}, {5, 4}}}},
         JODN_CONTOURS_AND_MESH, {{2, 50}}, {{4, 53}}, 51.0, 0},
        {"mode 0 carries each side to the end of its half line",
         {{50.0, {{-5, -2}, {5, -2}}}, {53.0, {{-5, 4}, {5, 4}}}},
         JODN_CONTOURS, {{2, 50}, {10, 50}}, {{4, 53}, {10, 53}}, 51.0, 0},
        {"mode 0 without a crossing: no ground, no rows at the placeholder 0 m",
         {{50.0, {{20, 20}, {30, 30}}}}, JODN_CONTOURS, {}, {}, 0.0, 1},
        {"mode 0 with the centre only: its height at both ends",
         {{50.0, {{-5, 0}, {5, 0}}}}, JODN_CONTOURS, {{10, 50}}, {{10, 50}}, 50.0, 0},
        {"a crossing at a contour vertex is kept once",
         {{52.0, {{-5, 3}, {0, 3}, {5, 3}}}}, JODN_CONTOURS_AND_MESH, {}, {{3, 52}}, 52.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteContours(c.contours);
        ASSERT_FALSE(ComputeJodnFromContours(c.mode).failed);
        for (int side = 0; side < 2; ++side) {
            const auto& expected = side == 0 ? c.left : c.right;
            const std::vector<Row> rows = Side(1, side);
            ASSERT_EQ(rows.size(), expected.size()) << side;
            for (size_t k = 0; k < rows.size(); ++k) {
                EXPECT_NEAR(rows[k].d, expected[k].first, 1e-9);
                EXPECT_NEAR(rows[k].h, expected[k].second, 1e-9);
            }
        }
        EXPECT_NEAR(Header(1).groundHeight, c.centre, 1e-9);
        EXPECT_EQ(Header(1).centreFlag, c.centreFlag);
    }

    // Mesh cells on the line join the crossings with their names; mesh only
    // leaves the contours out.
    WriteContours({{51.0, {{-5, 4}, {5, 4}}}});
    SetMesh({{0, 6, 48.5, 2, 3}, {0.5, 6, 40, 1, 1}});
    ASSERT_FALSE(ComputeJodnFromContours(JODN_CONTOURS_AND_MESH).failed);
    std::vector<Row> right = Side(1, 1);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].name, "");
    EXPECT_EQ(right[1].name, "2-3");
    EXPECT_NEAR(right[1].h, 48.5, 1e-9);
    ASSERT_FALSE(ComputeJodnFromContours(JODN_MESH_ONLY).failed);
    right = Side(1, 1);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(right[0].d, 6.0, 1e-9);
}

// A station that no contour crosses has no ground: it takes no height, and
// the longitudinal line passes it by rather than down to the placeholder 0 m.
TEST_F(SectionContoursTest, StationsNoContourCrossesGiveNoHeight)
{
    WritePlaneContours(0.02);
    SetStations({MakeStation(0.0, 0, 0, 0.6, 0.8, 30, 30, "A"), MakeStation(20.0, 16, -12, 0.6, 0.8, 30, 25, "B"),
                 MakeStation(1000.0, 1000, 1000, 0.6, 0.8, 5, 5, "F")});
    g_JdnCrossCalc = 1;
    for (const int mode : {JODN_CONTOURS, JODN_CONTOURS_AND_MESH}) {
        SCOPED_TRACE(mode);
        ASSERT_FALSE(ComputeJodnFromContours(mode).failed);
        EXPECT_EQ(g_RsnStations[1].heightValid, 1);
        EXPECT_EQ(g_RsnStations[2].heightValid, 1);
        EXPECT_EQ(g_RsnStations[3].heightValid, 0);
        EXPECT_EQ(Header(3).centreFlag, 1);
        EXPECT_TRUE(Side(3, 0).empty());
        EXPECT_TRUE(Side(3, 1).empty());
        ASSERT_GT(g_ProfilePointCount, 2);
        ExpectLongitudinalLinePasses(3, 2);
    }
}

// ---- From the random points ----------------------------------------------------------

// Points on the plane at every metre of a 20 m square.
std::vector<std::array<double, 3>> PlanePoints()
{
    std::vector<std::array<double, 3>> grid;
    for (int x = 0; x <= 20; ++x)
        for (int y = 0; y <= 20; ++y) grid.push_back({double(x), double(y), Plane(x, y)});
    return grid;
}

TEST_F(SectionRndTest, PointsOfAPlaneAlongEachHalf)
{
    SetPoints(PlanePoints());
    g_ExtractWidth = 0.2;
    SetStations({MakeStation(0.0, 10, 10, 1, 0, 5, 7, "A"), MakeStation(10.0, 10, 12, 0, 1, 3, 4, "B")});
    ASSERT_FALSE(ComputeJodnFromRnd().failed);
    EXPECT_EQ(g_OdnShownCount, 2);
    EXPECT_EQ(g_ProfilePointCount, 0);
    const size_t expected[2][2] = {{6, 8}, {4, 5}};   // the centre point is on both halves
    for (int32_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const stRsnStation& s = g_RsnStations[i];
        const double ux = i == 1 ? 1 : 0, uy = i == 1 ? 0 : 1;
        EXPECT_NEAR(Header(i).groundHeight, Plane(s.x, s.y), 1e-9);
        EXPECT_EQ(s.heightValid, 1);
        for (int side = 0; side < 2; ++side) {
            const std::vector<Row> rows = Side(i, side);
            EXPECT_EQ(rows.size(), expected[i - 1][side]);
            const double sign = side == 0 ? -1.0 : 1.0;
            for (const Row& r : rows) {
                EXPECT_NEAR(r.x, s.x + sign * r.d * ux, 1e-9);
                EXPECT_NEAR(r.y, s.y + sign * r.d * uy, 1e-9);
                EXPECT_NEAR(r.h, Plane(r.x, r.y), 1e-9);
            }
        }
    }
}

// A station without points takes its height on the straight line between the
// nearest stations with points, weighed by chainage: a quarter of the way from
// A to C here, though it is halfway between them by number.
TEST_F(SectionRndTest, StationsWithoutPointsTakeTheHeightAtTheirChainage)
{
    SetPoints(PlanePoints());
    g_ExtractWidth = 0.2;
    SetStations({MakeStation(0.0, 2, 10, 0, 1, 3, 3, "A"), MakeStation(4.0, 200, 200, 0, 1, 3, 3, "E"),
                 MakeStation(16.0, 18, 10, 0, 1, 3, 3, "C"), MakeStation(20.0, 300, 300, 0, 1, 3, 3, "F")});
    ASSERT_FALSE(ComputeJodnFromRnd().failed);
    ASSERT_EQ(g_OdnShownCount, 4);
    const double a = Plane(2, 10), c = Plane(18, 10);
    EXPECT_EQ(Header(2).centreFlag, 1);
    EXPECT_NEAR(Header(2).groundHeight, a + 0.25 * (c - a), 1e-9);
    EXPECT_NEAR(g_RsnStations[2].profileHeight, a + 0.25 * (c - a), 1e-9);
    EXPECT_NEAR(Header(4).groundHeight, c, 1e-9) << "past the last station with points, its height";
}

}   // namespace

// The same sections on the same rolling TIN at the origin and far from it (plane
// rectangular, UTM north and south): every row keeps its offset, its height and
// its place (shifted), each station its ground height, and the longitudinal
// line its chainages and heights, cut across the TIN and following it.
TEST_F(SectionCalcTest, SectionsFarFromTheOriginAreTheSectionsAtTheOrigin)
{
    std::vector<SurveyPlace> places = {{"origin", 0.0, 0.0}};
    places.insert(places.end(), std::begin(SURVEY_PLACES), std::end(SURVEY_PLACES));
    struct Result {
        std::vector<std::array<double, 4>> rows;   // offset, height, X, Y less the place
        std::vector<std::array<double, 2>> line;   // chainage, height
    };
    std::vector<Result> home;
    for (const SurveyPlace& at : places) {
        SCOPED_TRACE(at.name);
        const auto ground = [&](double x, double y) {
            return 50.0 + 0.05 * (x - at.x) - 0.02 * (y - at.y) + 1.5 * std::sin((x - at.x) / 9.0);
        };
        LoadTestTin(JitteredGrid(20, 20, 5.0, 1.0, 7, ground, at.x, at.y));
        std::vector<stRsnStation> st;
        const double ax = 0.6, ay = 0.8;
        for (int i = 0; i < 8; ++i)
            st.push_back(MakeStation(10.0 * i, at.x + 20 + ax * 10 * i, at.y + 15 + ay * 10 * i, ay, -ax, 30.0,
                                     12.5 + i, "P"));
        SetStations(st);
        g_JdnCrossCalc = 1;
        for (size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(c == 0 ? "across the TIN" : "following it");
            ASSERT_FALSE((c == 0 ? kSections : kFollow)(2).failed);
            Result r;
            for (int32_t i = 1; i <= g_OdnCount; ++i) {
                r.rows.push_back({0.0, Header(i).groundHeight, 0.0, 0.0});
                for (int side = 0; side < 2; ++side)
                    for (const Row& row : Side(i, side)) r.rows.push_back({row.d, row.h, row.x - at.x, row.y - at.y});
            }
            for (int32_t k = 1; k <= g_ProfilePointCount; ++k)
                r.line.push_back({g_ProfilePoints[k].chainage, g_ProfilePoints[k].groundHeight});
            if (home.size() < 2) {
                ASSERT_GT(r.rows.size(), 40u);
                home.push_back(r);
                continue;
            }
            const Result& h = home[c];
            ASSERT_EQ(r.rows.size(), h.rows.size());
            for (size_t k = 0; k < h.rows.size(); ++k)
                for (int f = 0; f < 4; ++f) EXPECT_NEAR(r.rows[k][f], h.rows[k][f], 1e-6) << "row " << k;
            ASSERT_EQ(r.line.size(), h.line.size());
            for (size_t k = 0; k < h.line.size(); ++k)
                for (int f = 0; f < 2; ++f) EXPECT_NEAR(r.line[k][f], h.line[k][f], 1e-6) << "point " << k;
        }
        FreeOdnBlocks();
        ClearSectionData();
    }
}
