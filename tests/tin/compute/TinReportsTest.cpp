// TIN volume and area reports: one triangle against closed formulas in every
// corner order, whole TINs against analytic planes and pyramids and against an
// independent sum over a sampled paraboloid, holes only, the list files byte for
// byte (CP932, CR LF) and list files that cannot be written.

#include "tin/TinReports.h"

#include "platform/fs/FileStream.h"
#include "platform/base/NumberField.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TestTin.h"
#include "tests/tin/TinArraysFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Positive and negative parts of the integral of a linear function over a
// triangle of plan area A with corner values f, from the closed formula: a lone
// corner p on one side of zero, with the others a, b on the other side (or on
// it), cuts off A p^3 / (3 (p - a)(p - b)); the rest is the total A (f1 + f2 + f3) / 3.
void SplitIntegral(double A, const double f[3], double* positive, double* negative)
{
    const double total = A * (f[0] + f[1] + f[2]) / 3.0;
    int pos = 0, neg = 0;
    for (int k = 0; k < 3; ++k) {
        pos += f[k] > 0.0;
        neg += f[k] < 0.0;
    }
    auto lone = [&](bool positiveCorner) {
        for (int k = 0; k < 3; ++k) {
            if ((f[k] > 0.0) != positiveCorner || (!positiveCorner && !(f[k] < 0.0))) continue;
            const double p = f[k], a = f[(k + 1) % 3], b = f[(k + 2) % 3];
            return A * p * p * p / (3.0 * (p - a) * (p - b));
        }
        return 0.0;
    };
    if (neg == 0) {
        *positive = total;
        *negative = 0.0;
    } else if (pos == 0) {
        *positive = 0.0;
        *negative = total;
    } else if (pos == 1) {
        *positive = lone(true);
        *negative = total - *positive;
    } else {
        *negative = lone(false);
        *positive = total - *negative;
    }
}

double PlanArea(const double x[3], const double y[3])
{
    return std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])) / 2.0;
}

TEST(TriangleVolumeAtLevel, EveryCaseInEveryCornerOrder)
{
    // Plan triangle (0, 0), (4, 0), (0, 3): area 6.
    struct Case {
        const char* name;
        double z[3];
        double DL;
    };
    const Case cases[] = {
        {"wholly above", {5, 6, 7}, 1.0},
        {"wholly below", {0, -1, 0.5}, 1.0},
        {"one corner on the level, the others above", {1, 3, 4}, 1.0},
        {"one corner on the level, the others below", {1, -3, 0}, 1.0},
        {"one above, two below", {3, -1, -2}, 0.0},
        {"two above, one below", {2, 4, -3}, 0.0},
        {"one on the level between one above and one below", {0, 2, -1}, 0.0},
        {"flat on the level", {7, 7, 7}, 7.0},
        // The line of side 3-1 meets the level 0.00015 beyond corner 1.
        {"a corner a hair below the level", {-0.0001, 4, -2}, 0.0},
    };
    const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    const double px[3] = {0, 4, 0}, py[3] = {0, 0, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double f[3] = {c.z[0] - c.DL, c.z[1] - c.DL, c.z[2] - c.DL};
        double wantUp, wantDown;
        SplitIntegral(6.0, f, &wantUp, &wantDown);
        for (const auto& o : orders) {
            SCOPED_TRACE(testing::Message() << "order " << o[0] << o[1] << o[2]);
            const double x[3] = {px[o[0]], px[o[1]], px[o[2]]}, y[3] = {py[o[0]], py[o[1]], py[o[2]]};
            const double z[3] = {c.z[o[0]], c.z[o[1]], c.z[o[2]]};
            double area, up, down;
            ASSERT_TRUE(TriangleVolumeAtLevel(x, y, z, c.DL, &area, &up, &down));
            EXPECT_NEAR(area, 6.0, 1e-12);
            EXPECT_NEAR(up, wantUp, 1e-9);
            EXPECT_NEAR(down, wantDown, 1e-9);
            EXPECT_GE(up, 0.0);
            EXPECT_LE(down, 0.0);
        }
    }
    const double x[3] = {0, 1, 2}, y[3] = {0, 1, 2}, z[3] = {1, 5, 9};
    double area = -1, up = -1, down = -1;
    EXPECT_FALSE(TriangleVolumeAtLevel(x, y, z, 3.0, &area, &up, &down));   // no plan area
    EXPECT_EQ(area + up + down, 0.0);
}

TEST(TriangleVolumeAtLevel, RandomTrianglesMatchTheClosedFormula)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> c(-50.0, 50.0);
    for (int k = 0; k < 2000; ++k) {
        const double x[3] = {c(rng), c(rng), c(rng)}, y[3] = {c(rng), c(rng), c(rng)};
        const double z[3] = {c(rng) / 5, c(rng) / 5, c(rng) / 5}, DL = c(rng) / 10;
        const double A = PlanArea(x, y);
        if (A < 1.0) continue;
        const double f[3] = {z[0] - DL, z[1] - DL, z[2] - DL};
        double wantUp, wantDown, area, up, down;
        SplitIntegral(A, f, &wantUp, &wantDown);
        ASSERT_TRUE(TriangleVolumeAtLevel(x, y, z, DL, &area, &up, &down));
        EXPECT_NEAR(up, wantUp, 1e-9 * (1.0 + A));
        EXPECT_NEAR(down, wantDown, 1e-9 * (1.0 + A));
    }
}

// The report over a TIN's own arrays.
struct Volumes {
    double above = 0.0, below = 0.0;
};
Volumes VolumeOf(const TestTin& tin, double DL, int holesOnly = 0)
{
    Volumes v;
    EXPECT_EQ(TinVolumeReport(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), holesOnly, 3,
                              nullptr, DL, &v.above, &v.below, nullptr),
              TIN_REPORT_DONE);
    return v;
}
double AreaOf(const TestTin& tin, int surface, int holesOnly = 0)
{
    double total = -1.0;
    EXPECT_EQ(TinAreaReport(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), holesOnly, 3,
                            surface, nullptr, &total, nullptr),
              TIN_REPORT_DONE);
    return total;
}

// Square base of half-side s at height 0, apex h over its centre: four triangles.
TestTin Pyramid(double s, double h)
{
    TestTin tin;
    const int32_t a = tin.AddPoint(-s, -s, 0), b = tin.AddPoint(s, -s, 0), c = tin.AddPoint(s, s, 0),
                  d = tin.AddPoint(-s, s, 0), top = tin.AddPoint(0, 0, h);
    tin.AddTriangle(a, b, top);
    tin.AddTriangle(b, c, top);
    tin.AddTriangle(c, d, top);
    tin.AddTriangle(d, a, top);
    tin.MakeLines();
    return tin;
}

TEST(TinVolumeReport, PlanesAndPyramidsAgainstTheirIntegrals)
{
    // A plane sloping along X over the 60 x 40 rectangle: z = 2 + 0.25 X.
    const double W = 60.0, H = 40.0, g = 0.25, c0 = 2.0;
    const TestTin plane = JitteredGrid(12, 8, 5.0, 1.0, 9, [&](double x, double) { return c0 + g * x; });
    struct PlaneCase {
        const char* name;
        double DL;
    };
    for (const PlaneCase& c : {PlaneCase{"level above all", 30.0}, PlaneCase{"level below all", -1.0},
                               PlaneCase{"level crossing", 7.0}, PlaneCase{"level through grid points", 4.5}}) {
        SCOPED_TRACE(c.name);
        const double x0 = std::clamp((c.DL - c0) / g, 0.0, W);   // where the plane meets the level
        const Volumes v = VolumeOf(plane, c.DL);
        EXPECT_NEAR(v.above, H * g * (W - x0) * (W - x0) / 2.0 + H * (W - x0) * std::max(c0 - c.DL, 0.0), 1e-8);
        EXPECT_NEAR(v.above + v.below, W * H * (c0 + g * W / 2.0 - c.DL), 1e-8);
    }

    const double s = 10.0, h = 12.0, B = 4 * s * s;
    const TestTin pyramid = Pyramid(s, h);
    for (const double DL : {-2.0, 0.0, 3.0, 9.0, 12.0, 15.0}) {
        SCOPED_TRACE(testing::Message() << "DL " << DL);
        const double top = DL < h ? B * h / 3.0 * std::pow((h - std::max(DL, 0.0)) / h, 3.0) : 0.0;
        const double above = top + (DL < 0.0 ? -DL * B : 0.0);
        const Volumes v = VolumeOf(pyramid, DL);
        EXPECT_NEAR(v.above, above, 1e-9);
        EXPECT_NEAR(v.above + v.below, B * h / 3.0 - DL * B, 1e-9);
    }
    EXPECT_NEAR(AreaOf(pyramid, TIN_AREA_SURFACE), 4.0 * s * std::sqrt(s * s + h * h), 1e-9);
    EXPECT_NEAR(AreaOf(pyramid, TIN_AREA_HORIZONTAL), B, 1e-9);
}

TEST(TinVolumeReport, SampledParaboloidEqualsTheIndependentPrismSum)
{
    const TestTin tin = JitteredGrid(25, 25, 4.0, 0.8, 13, [](double x, double y) {
        return ((x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0)) / 100.0;
    });
    for (const double DL : {5.0, 12.5, 30.0}) {
        SCOPED_TRACE(testing::Message() << "DL " << DL);
        double wantUp = 0.0, wantDown = 0.0, slope = 0.0, plan = 0.0;
        for (const auto& t : tin.triangles) {
            double x[3], y[3], f[3], z[3], up, down;
            for (int k = 0; k < 3; ++k) {
                x[k] = tin.points[t[k]].X;
                y[k] = tin.points[t[k]].Y;
                z[k] = tin.points[t[k]].Z;
                f[k] = z[k] - DL;
            }
            const double A = PlanArea(x, y);
            SplitIntegral(A, f, &up, &down);
            wantUp += up;
            wantDown += down;
            const double u[3] = {x[1] - x[0], y[1] - y[0], z[1] - z[0]}, w[3] = {x[2] - x[0], y[2] - y[0], z[2] - z[0]};
            slope += std::sqrt(std::pow(u[1] * w[2] - u[2] * w[1], 2) + std::pow(u[2] * w[0] - u[0] * w[2], 2) +
                               std::pow(u[0] * w[1] - u[1] * w[0], 2)) / 2.0;
            plan += A;
        }
        const Volumes v = VolumeOf(tin, DL);
        EXPECT_NEAR(v.above, wantUp, 1e-9 * wantUp);
        EXPECT_NEAR(v.below, wantDown, 1e-9 * (1.0 - wantDown));
        EXPECT_NEAR(AreaOf(tin, TIN_AREA_SURFACE), slope, 1e-9 * slope);
        EXPECT_NEAR(AreaOf(tin, TIN_AREA_HORIZONTAL), plan, 1e-9 * plan);
    }
}

TEST(TinAreaReport, FlatTinHasEqualSurfaceAndHorizontalAreas)
{
    const TestTin tin = JitteredGrid(9, 7, 3.0, 0.5, 4, [](double, double) { return 123.0; });
    EXPECT_NEAR(AreaOf(tin, TIN_AREA_SURFACE), 27.0 * 21.0, 1e-9);
    EXPECT_NEAR(AreaOf(tin, TIN_AREA_HORIZONTAL), 27.0 * 21.0, 1e-9);
}

TEST(TinReports, HolesOnlyTakesTheMarkedTriangles)
{
    TestTin tin = Pyramid(10.0, 12.0);
    // Mark the triangle owned by line 1 as lying in a hole.
    tin.lines[1].start = -tin.lines[1].start;
    const double face = 10.0 * std::sqrt(100.0 + 144.0);   // one side face of the pyramid
    EXPECT_NEAR(AreaOf(tin, TIN_AREA_SURFACE, 1), face, 1e-9);
    EXPECT_NEAR(AreaOf(tin, TIN_AREA_SURFACE, 0), 4.0 * face, 1e-9);
    EXPECT_NEAR(VolumeOf(tin, 0.0, 1).above, 400.0 * 12.0 / 3.0 / 4.0, 1e-9);
}

// The volume list against the level DL or the horizontal area list of a TIN,
// with the decimals, as the file holds it.
std::string ListText(const TestTin& tin, bool volume, int decimals, double DL)
{
    TestTempDir dir;
    const std::string path = dir.File("list.txt");
    FILE* list = kfopen(path.c_str(), "wb");
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    double above = 0, below = 0, total = 0;
    EXPECT_EQ(volume ? TinVolumeReport(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), 0,
                                       decimals, list, DL, &above, &below, nullptr)
                     : TinAreaReport(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), 0,
                                     decimals, TIN_AREA_HORIZONTAL, list, &total, nullptr),
              TIN_REPORT_DONE);
    std::fclose(list);
    return ReadFileBytes(path);
}

// The lists give a name its 8 columns: a longer name is cut before a double-byte
// character that would not fit whole, never through it (a lone lead byte would
// take the blank after it as its second byte). Names of 9 to 11 bytes come from
// the point edits and the viewer's readers.
TEST(TinReports, ListNamesAreCutOnACharacterBoundary)
{
    struct Case {
        const char* name;
        const char* column;   // the name's columns and the blank after them
    };
    const Case cases[] = {{"ABCDEFG測", " ABCDEFG "}, {"測点1234", "測点1234 "}, {"ABCDEFGH9", "ABCDEFGH "},
                          {"A測点測点", " A測点測 "}};
    TestTin tin;
    const int32_t a = tin.AddPoint(0, 0, 1, cases[0].name), b = tin.AddPoint(10, 0, 2, cases[1].name),
                  c = tin.AddPoint(0, 10, 3, cases[2].name), d = tin.AddPoint(10, 10, 4, cases[3].name);
    tin.AddTriangle(a, b, c);
    tin.AddTriangle(b, d, c);
    tin.MakeLines();
    for (const bool volume : {true, false}) {
        SCOPED_TRACE(volume ? "volume" : "area");
        const std::string text = ListText(tin, volume, 3, 0.0);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            EXPECT_NE(text.find("\n" + std::string(k.column)), std::string::npos);
        }
    }
}

// Planes through the datum level, the same volume above it as below: the sums of
// the triangles' prisms differ from each other by rounding alone, and the list
// writes no volume as -0.000 (a triangle's, the BA total or the total).
TEST(TinVolumeReport, ABalancedTinListsNoNegativeZero)
{
    RegisterTerravaResources();   // the totals line
    TestTempDir dir;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const double DL = 100.0 + 0.137 * seed, slope = 0.05 * seed;
        const TestTin tin = JitteredGrid(10, 10, 1.0, 0.0, seed, [&](double x, double) { return DL + slope * (x - 5.0); });
        const std::string path = dir.File("list.txt");
        FILE* list = kfopen(path.c_str(), "wb");
        ASSERT_NE(list, nullptr);
        double above = 0, below = 0;
        EXPECT_EQ(TinVolumeReport(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), 0, 3, list,
                                  DL, &above, &below, nullptr),
                  TIN_REPORT_DONE);
        std::fclose(list);
        EXPECT_NEAR(above + below, 0.0, 1e-9);
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(text.find("-0.000"), std::string::npos) << text.substr(text.size() - 200);
    }
}

// The numbers of a list line split at blanks; empty when a field is no number.
std::vector<double> LineNumbers(const std::string& line)
{
    std::vector<double> v;
    std::istringstream fields(line);
    for (std::string f; fields >> f;) {
        double d = 0.0;
        if (ReadNumberField(f.data(), f.data() + f.size(), &d) != NUMBER_OK) return {};
        v.push_back(d);
    }
    return v;
}

// The lists' totals against the rows they show: a total that is not the sum of
// the listed triangle values (each rounded to the list's decimals) must say
// that it sums the values before rounding. Fixture: a hundred-odd triangles at
// one decimal, where the listed rows do not add up to the total.
TEST(TinReports, ListTotalsAddUpOrSayTheySumUnroundedValues)
{
    RegisterTerravaResources();
    const TestTin tin = JitteredGrid(9, 9, 1.37, 0.3, 7, [](double x, double y) { return 10.0 + 0.31 * x + 0.17 * y; });
    for (const bool volume : {true, false}) {
        SCOPED_TRACE(volume ? "volume" : "area");
        const std::string text = Cp932ToUtf8(ListText(tin, volume, 1, 10.0));
        long long rows = 0;   // tenths
        double shown = NAN;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t at = line.find(U8(u8"合計 ="));
            if (at != std::string::npos) {
                const std::string number = line.substr(at + U8(u8"合計 =").size());
                ASSERT_EQ(ReadNumberField(number.data(), number.data() + number.size(), &shown), NUMBER_OK) << line;
                continue;
            }
            const std::vector<double> v = LineNumbers(line);
            if (v.size() == (volume ? 2u : 1u) && line.compare(0, 8, "        ") == 0) rows += std::llround(v.back() * 10);
        }
        ASSERT_FALSE(std::isnan(shown)) << text;
        const long long totalTenths = std::llround(shown * 10);
        ASSERT_NE(rows, totalTenths);   // the fixture shows the case
        EXPECT_NE(text.find(U8(u8"丸める前")), std::string::npos) << text.substr(text.size() - 300);
    }
}

// ---- The document's TIN and its list files ------------------------------------------

class TinListTest : public TinListFixture {
protected:
    ReportRecorder reports;
};

TEST_F(TinListTest, ListFilesAreWrittenAsSpecified)
{
    double above = 0, below = 0, total = 0;
    const std::string volume = dir.File("volume.txt");
    EXPECT_EQ(CalcTinVolumeReport(0, 3, 1, volume.c_str(), 11.0, &above, &below), TIN_REPORT_DONE);
    EXPECT_NEAR(above, 68.3333333333 + 57.4074074074, 1e-9);
    EXPECT_NEAR(below, -1.6666666667 - 7.4074074074, 1e-9);
    EXPECT_EQ(ReadFileBytes(volume), ReadFileBytes(TestDataPath("tin", "volume_list_dl11.txt")));

    const std::string surface = dir.File("surface.txt"), horizontal = dir.File("horizontal.txt");
    EXPECT_EQ(CalcTinAreaReport(0, 2, TIN_AREA_SURFACE, 1, surface.c_str(), &total), TIN_REPORT_DONE);
    EXPECT_EQ(ReadFileBytes(surface), ReadFileBytes(TestDataPath("tin", "surface_area_list.txt")));
    EXPECT_EQ(CalcTinAreaReport(0, 1, TIN_AREA_HORIZONTAL, 1, horizontal.c_str(), &total), TIN_REPORT_DONE);
    EXPECT_EQ(ReadFileBytes(horizontal), ReadFileBytes(TestDataPath("tin", "horizontal_area_list.txt")));
    EXPECT_NEAR(total, 100.0, 1e-12);
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

TEST_F(TinListTest, AListThatCannotBeWrittenIsReportedAndTheTotalsStand)
{
    struct Case {
        const char* name;
        std::string path;
        bool diskFull;
        const char* held = nullptr;   // the list there before, which stays whole
    };
    const Case cases[] = {
        {"folder missing", dir.File("no such folder/list.txt"), false},
        {"disk full", dir.File("full.txt"), true},
        {"disk full over a list held", dir.File("held.txt"), true, "held list\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.ClearMessageBoxes();
        if (c.held) ASSERT_TRUE(WriteFileBytes(c.path, c.held));
        SimulateDiskFull(c.diskFull);
        double above = 0, below = 0, total = 0;
        EXPECT_EQ(CalcTinVolumeReport(0, 3, 1, c.path.c_str(), 11.0, &above, &below), TIN_REPORT_LIST_FAILED);
        EXPECT_EQ(CalcTinAreaReport(0, 3, TIN_AREA_HORIZONTAL, 1, c.path.c_str(), &total), TIN_REPORT_LIST_FAILED);
        SimulateDiskFull(false);
        EXPECT_NEAR(above + below, 116.6666666667, 1e-9);
        EXPECT_NEAR(total, 100.0, 1e-12);
        ASSERT_EQ(reports.MessageBoxes().size(), 2u);
        for (const ReportedBox& box : reports.MessageBoxes())
            EXPECT_EQ(box.text, U8(u8"ファイルが作成できませんでした。\n") + c.path);
        if (c.held) EXPECT_EQ(ReadFileBytes(c.path), c.held);
    }
}

} // namespace
