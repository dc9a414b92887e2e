// Fits of the main image to control points (similarity, affine, least squares,
// projective with its error codes), the ".MPI" and world files beside the image
// and the latitude/longitude question of a world file. Message boxes and the
// zone dialog are scripted.

#include "background/Placement.h"
#include "background/Homography.h"
#include "platform/fs/Fs.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/Utf8.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int32_t W = 200, H = 100;

using Pt = std::array<double, 2>;

void SetMainImage(const std::string& path)
{
    g_MainImage = stBackImage{};
    g_MainImage.width = W;
    g_MainImage.height = H;
    g_MainImage.source = 1;
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", path.c_str());
}

void SetControl(int n, Pt image, Pt ground)
{
    g_MainImage.imageCtl[n][0] = image[0];
    g_MainImage.imageCtl[n][1] = image[1];
    g_MainImage.groundCtl[n][0] = ground[0];
    g_MainImage.groundCtl[n][1] = ground[1];
    g_MainImage.ctlSet[n] = 1;
}

Pt CornerOf(const stBackImage& r, int i)
{
    const double* c[4] = {r.cornerNW, r.cornerNE, r.cornerSW, r.cornerSE};
    return {c[i][0], c[i][1]};
}
Pt CornerOf(int i) { return CornerOf(g_MainImage, i); }

// The main image placed on the parallelogram of its NW, NE and SW corners.
void PlaceOnCorners(const double nw[2], const double ne[2], const double sw[2])
{
    std::memcpy(g_MainImage.cornerNW, nw, 16);
    std::memcpy(g_MainImage.cornerNE, ne, 16);
    std::memcpy(g_MainImage.cornerSW, sw, 16);
    g_MainImage.cornerSE[0] = ne[0] + sw[0] - nw[0];
    g_MainImage.cornerSE[1] = ne[1] + sw[1] - nw[1];
    g_MainImage.placeState = BACK_IMAGE_PLACED;
}

void ExpectCorners(const Pt expected[4], double tol)
{
    const char* names[4] = {"NW", "NE", "SW", "SE"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(CornerOf(i)[0], expected[i][0], tol);
        EXPECT_NEAR(CornerOf(i)[1], expected[i][1], tol);
    }
}

struct FitCase {
    const char* name;
    int points;             // control pairs given (2, 3 or 4)
    Pt image[4], ground[4];
    Pt corners[4];          // NW, NE, SW, SE of the W x H image, at the outer pixel edges
};

// Image pixels (column, row from the bottom) against ground (easting, northing).
const FitCase kFits[] = {
    {"translation, two points", 2,
     {{{10, 90}}, {{110, 90}}, {}, {}},
     {{{1010, 5090}}, {{1110, 5090}}, {}, {}},
     {{{1000, 5100}}, {{1200, 5100}}, {{1000, 5000}}, {{1200, 5000}}}},
    {"quarter turn anticlockwise, two points", 2,
     {{{0, 0}}, {{100, 0}}, {}, {}},
     {{{500, 500}}, {{500, 600}}, {}, {}},
     {{{400, 500}}, {{400, 700}}, {{500, 500}}, {{500, 700}}}},
    {"scaled by two, three points", 3,
     {{{0, 100}}, {{200, 100}}, {{0, 0}}, {}},
     {{{0, 200}}, {{400, 200}}, {{0, 0}}, {}},
     {{{0, 200}}, {{400, 200}}, {{0, 0}}, {{400, 0}}}},
    {"similar rectangles, least squares", 4,
     {{{20, 80}}, {{180, 80}}, {{20, 20}}, {{180, 20}}},
     {{{40, 160}}, {{360, 160}}, {{40, 40}}, {{360, 40}}},
     {{{0, 200}}, {{400, 200}}, {{0, 0}}, {{400, 0}}}},
};

class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        g_WorldFileZone = 0;
        g_WorldFileDatum = 0;
    }
    void TearDown() override { g_MainImage = stBackImage{}; g_MainImagePath[0] = '\0'; }
    HeadlessUi ui;
    TestTempDir dir;
};

} // namespace

TEST_F(Placement, FitsPlaceTheOuterPixelEdges)
{
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(c.name);
        SetMainImage(dir.File("a.tif"));
        for (int n = 0; n < c.points; ++n) SetControl(n, c.image[n], c.ground[n]);
        EXPECT_EQ(FitImagePlacement(), 0);
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
        ExpectCorners(c.corners, 1e-9);
        EXPECT_EQ(g_MainImage.ctlSet[3], 1);
    }
}

TEST_F(Placement, ProjectiveFitFollowsTheHomographyOfTheFourPairs)
{
    // Similar rectangles: the same corners as the least-squares fit, state 4.
    const FitCase& rect = kFits[3];
    SetMainImage(dir.File("a.tif"));
    for (int n = 0; n < 4; ++n) SetControl(n, rect.image[n], rect.ground[n]);
    ASSERT_EQ(FitImagePlacementProjective(), FIT_DONE);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PROJECTIVE);
    ExpectCorners(rect.corners, 1e-9);

    // A perspective view, and its mirror (left and right control points exchanged).
    struct Case { const char* name; Pt image[4]; Pt ground[4]; };
    const Case cases[] = {
        {"perspective", {{{30, 70}}, {{170, 75}}, {{20, 10}}, {{190, 20}}},
         {{{1000, 2100}}, {{1150, 2090}}, {{1010, 2000}}, {{1170, 1995}}}},
        {"mirrored", {{{170, 75}}, {{30, 70}}, {{190, 20}}, {{20, 10}}},
         {{{1000, 2100}}, {{1150, 2090}}, {{1010, 2000}}, {{1170, 1995}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMainImage(dir.File("a.tif"));
        for (int n = 0; n < 4; ++n) SetControl(n, c.image[n], c.ground[n]);
        ASSERT_EQ(FitImagePlacementProjective(), FIT_DONE);
        // The reference: the 8 x 8 system of the four pairs solved here by Cramer-free elimination.
        double a[8][9] = {};
        for (int i = 0; i < 4; ++i) {
            const double x = c.image[i][0] / W, y = c.image[i][1] / H, X = c.ground[i][0], Y = c.ground[i][1];
            const double r0[9] = {x, y, 1, 0, 0, 0, -X * x, -X * y, X};
            const double r1[9] = {0, 0, 0, x, y, 1, -Y * x, -Y * y, Y};
            std::memcpy(a[2 * i], r0, sizeof(r0));
            std::memcpy(a[2 * i + 1], r1, sizeof(r1));
        }
        for (int col = 0; col < 8; ++col) {
            int p = col;
            for (int r = col + 1; r < 8; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[p][col])) p = r;
            std::swap(a[p], a[col]);
            for (int r = 0; r < 8; ++r)
                if (r != col) {
                    const double f = a[r][col] / a[col][col];
                    for (int k = 0; k < 9; ++k) a[r][k] -= f * a[col][k];
                }
        }
        double h[9];
        for (int k = 0; k < 8; ++k) h[k] = a[k][8] / a[k][k];
        h[8] = 1;
        const Pt unit[4] = {{{0, 1}}, {{1, 1}}, {{0, 0}}, {{1, 0}}};
        Pt expected[4];
        for (int i = 0; i < 4; ++i) {
            const double w = h[6] * unit[i][0] + h[7] * unit[i][1] + h[8];
            expected[i] = {(h[0] * unit[i][0] + h[1] * unit[i][1] + h[2]) / w,
                           (h[3] * unit[i][0] + h[4] * unit[i][1] + h[5]) / w};
        }
        ExpectCorners(expected, 1e-6);
        EXPECT_NEAR(g_MainImage.sideTop, std::hypot(expected[1][0] - expected[0][0], expected[1][1] - expected[0][1]), 1e-6);
    }
}

TEST_F(Placement, OrderingCodes)
{
    struct Case { const char* name; Pt image[4]; Pt ground[4]; int order; };
    const Case cases[] = {
        {"two points coincide", {{{0, 0}}, {{0, 0}}, {{5, 9}}, {{9, 0}}}, {{{0, 0}}, {{1, 0}}, {{5, 9}}, {{9, 0}}}, -1},
        {"three ground points in line", {{{0, 10}}, {{10, 10}}, {{0, 0}}, {{10, 0}}},
         {{{0, 0}}, {{5, 0}}, {{10, 0}}, {{3, 7}}}, -2},
        {"three image points in line", {{{0, 0}}, {{5, 0}}, {{10, 0}}, {{3, 7}}},
         {{{0, 10}}, {{10, 10}}, {{0, 0}}, {{10, 0}}}, -3},
        {"ground not convex, image convex", {{{0, 10}}, {{10, 10}}, {{0, 0}}, {{10, 0}}},
         {{{0, 10}}, {{10, 10}}, {{0, 0}}, {{3, 6}}}, -4},
        {"crossed order renumbered", {{{0, 10}}, {{10, 0}}, {{0, 0}}, {{10, 10}}},
         {{{0, 10}}, {{10, 0}}, {{0, 0}}, {{10, 10}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMainImage(dir.File("a.tif"));
        for (int n = 0; n < 4; ++n) SetControl(n, c.image[n], c.ground[n]);
        EXPECT_EQ(OrderControlPoints(), c.order);
        if (c.order < 0) EXPECT_EQ(FitImagePlacementProjective(), c.order);
    }
    // A corner beyond the vanishing line: reported, not clamped.
    SetMainImage(dir.File("a.tif"));
    const Pt im[4] = {{{90, 60}}, {{110, 60}}, {{90, 40}}, {{110, 40}}};
    const Pt gr[4] = {{{40, 100}}, {{60, 100}}, {{0, 0}}, {{100, 0}}};
    for (int n = 0; n < 4; ++n) SetControl(n, im[n], gr[n]);
    EXPECT_EQ(FitImagePlacementProjective(), FIT_NO_CORNER);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
}

TEST_F(Placement, MpiAndWorldFileRoundTrip)
{
    const std::string image = dir.File("plan.tif");
    SetMainImage(image);
    const double nw[2] = {-12345.6784, 98765.4321}, ne[2] = {-12145.1234, 98775.0}, sw[2] = {-12355.5, 98665.25};
    PlaceOnCorners(nw, ne, sw);
    const stBackImage written = g_MainImage;
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    const std::string mpi = ReadFileBytes(dir.File("plan.MPI"));
    EXPECT_NE(mpi.find("     98765.432     -12345.678 \r\n"), std::string::npos) << mpi;

    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    for (double* c : {g_MainImage.cornerNW, g_MainImage.cornerNE, g_MainImage.cornerSW, g_MainImage.cornerSE})
        c[0] = c[1] = 0;
    EXPECT_EQ(ReadImagePlacementFiles(0), 1);
    ASSERT_EQ(ReadImagePlacementFiles(1), 1);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(CornerOf(i)[k], CornerOf(written, i)[k], 0.001) << i;

    // The world file alone gives the same corners.
    ASSERT_EQ(kremove(dir.File("plan.MPI").c_str()), 0);
    ASSERT_EQ(ReadImagePlacementFiles(1), 1);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(CornerOf(i)[k], CornerOf(written, i)[k], 1e-4) << i;

    // Saving unplaced deletes the ".MPI" file and keeps the world file.
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    EXPECT_EQ(ReadFileBytes(dir.File("plan.MPI")), "");
    EXPECT_NE(ReadFileBytes(dir.File("plan.TFW")), "");
}

// A wide image with pixels of no short decimal size: the world file alone gives
// the far corners as placed (within 10 micrometres), not a pixel size rounded to
// micrometres times the width (centimetres off at 40,000 pixels).
TEST_F(Placement, WorldFileOfAWideImageGivesItsFarCorners)
{
    SetMainImage(dir.File("wide.tif"));
    g_MainImage.width = 40000;
    g_MainImage.height = 30000;
    const double nw[2] = {-12345.6784, 98765.4321}, ne[2] = {-12345.6784 + 40000 / 3.0, 98765.4321 + 1.0 / 7},
                 sw[2] = {-12345.6784 - 2.0 / 9, 98765.4321 - 30000 / 7.0};
    PlaceOnCorners(nw, ne, sw);
    const stBackImage written = g_MainImage;
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    ASSERT_EQ(kremove(dir.File("wide.MPI").c_str()), 0);
    ASSERT_EQ(ReadImagePlacementFiles(1), 1);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(CornerOf(i)[k], CornerOf(written, i)[k], 1e-5) << i << " " << k;
}

// Each bad field in each number place of the ".MPI" corner lines and of the
// world file's six lines, a line ending before its field and the files cut
// each way: refused with the file, the line and the reason, the corners as
// they were and the image unplaced.
TEST_F(Placement, EveryNumberOfThePlacementFilesIsReadWholeOrTheFileRefused)
{
    SetMainImage(dir.File("plan.tif"));
    const double nw[2] = {-12345.6784, 98765.4321}, ne[2] = {-12145.1234, 98775.0}, sw[2] = {-12355.5, 98665.25};
    std::memcpy(g_MainImage.cornerNW, nw, 16);
    std::memcpy(g_MainImage.cornerNE, ne, 16);
    std::memcpy(g_MainImage.cornerSW, sw, 16);
    std::memcpy(g_MainImage.cornerSE, sw, 16);
    g_MainImage.placeState = BACK_IMAGE_PLACED;
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    const std::string mpiPath = dir.File("plan.MPI"), worldPath = dir.File("plan.TFW");
    const std::string mpi = ReadFileBytes(mpiPath), world = ReadFileBytes(worldPath);
    auto linesOf = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    };
    auto join = [](const std::vector<std::string>& lines, size_t index, const std::string& line) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == index ? line : lines[i]) + "\r\n";
        return text;
    };
    const std::vector<std::string> mpiLines = linesOf(mpi), worldLines = linesOf(world);
    ASSERT_EQ(mpiLines.size(), 7u);
    ASSERT_EQ(worldLines.size(), 6u);
    struct Row {
        std::string name, path, text, reason;
        int64_t line;   // 0: none named
    };
    std::vector<Row> rows;
    for (const stBadField& f : BadNumberFields()) {
        const std::string reason = FaultReason(BadFieldFault(f, false));
        for (size_t l = 3; l < 7; ++l) {
            const std::string padded = std::string(15 - std::min<size_t>(15, std::strlen(f.text)), ' ') + f.text;
            rows.push_back({"corner line " + std::to_string(l + 1) + " northing: " + f.name, mpiPath,
                            join(mpiLines, l, padded + mpiLines[l].substr(15)), reason, static_cast<int64_t>(l + 1)});
            rows.push_back({"corner line " + std::to_string(l + 1) + " easting: " + f.name, mpiPath,
                            join(mpiLines, l, mpiLines[l].substr(0, 15) + padded), reason, static_cast<int64_t>(l + 1)});
        }
        for (size_t l = 0; l < 6; ++l)
            rows.push_back({"world line " + std::to_string(l + 1) + ": " + f.name, worldPath, join(worldLines, l, f.text),
                            reason, static_cast<int64_t>(l + 1)});
    }
    rows.push_back({"a corner line ending before its easting", mpiPath, join(mpiLines, 4, mpiLines[4].substr(0, 15)),
                    FaultReason(NUMBER_EMPTY), 5});
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        rows.push_back({std::string(".MPI ") + CutKindName(cut), mpiPath, CutFile(mpi, cut),
                        cut == CUT_MID_LINE ? FaultReason(NUMBER_EMPTY) : U8(u8"四隅の座標の行が足りません"), 0});
        rows.push_back({std::string("world file ") + CutKindName(cut), worldPath, CutFile(world, cut),
                        U8(u8"6 行の値が足りません"), 0});
    }
    const stBackImage before = g_MainImage;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::remove(mpiPath.c_str());
        ASSERT_TRUE(WriteFileBytes(worldPath, world));
        ASSERT_TRUE(WriteFileBytes(r.path, r.text));
        ui.ClearMessageBoxes();
        EXPECT_EQ(ReadImagePlacementFiles(1), 0);
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(CornerOf(i), CornerOf(before, i)) << i;
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        // The world file is named as the reader looked it up, in any letter case.
        EXPECT_EQ(strncasecmp(said.c_str(), r.path.c_str(), r.path.size()), 0) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (r.line) EXPECT_NE(said.find(std::to_string(r.line) + U8(u8" 行目")), std::string::npos) << said;
    }
}

TEST_F(Placement, WorldFileNames)
{
    struct Case { const char* image; const char* ext; const char* world; };
    const Case cases[] = {
        {"/d/a.tiff", nullptr, "/d/a.TFW"}, {"/d/a.JPEG", nullptr, "/d/a.JGW"}, {"/d/a.bmp", nullptr, "/d/a.BPW"},
        {"/d/a.png", nullptr, "/d/a.PGW"},  {"/d/a.gif", nullptr, "/d/a.gifw"}, {"/d/a.bmp", "JGW", "/d/a.JGW"},
    };
    for (const Case& c : cases) {
        char out[_MAX_PATH];
        WorldFileNameFor(c.image, c.ext, out);
        EXPECT_STREQ(out, c.world) << c.image;
    }
}

TEST_F(Placement, GeographicWorldFileAsksAndConverts)
{
    struct Case { const char* name; double C, F; bool asks; double easting, northing; };
    // Zone 9 (JGD2011) figures from cs2cs EPSG:6668 -> EPSG:6677 for 35.5 N, 139.5 E.
    const Case cases[] = {
        {"latitude and longitude", 139.5, 35.5, true, -30240.1622, -55420.5581},
        {"northing out of range", 139.5, 400, false, 139.5, 400},
        {"northing beyond any latitude", 139.5, 200, false, 139.5, 200},
        {"southing beyond any latitude", -120.25, -90.5, false, -120.25, -90.5},
        {"easting beyond any longitude", 180.5, 35.5, false, 180.5, 35.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir.File("geo.png");
        SetMainImage(image);
        char text[256];
        // A pixel of 1e-5 degrees; the converted origin uses C and F only.
        std::snprintf(text, sizeof(text), "0.1\n0\n0\n-0.1\n%.6f\n%.6f\n", c.C, c.F);
        ASSERT_TRUE(WriteFileBytes(dir.File("geo.pgw"), text));
        ui.ClearMessageBoxes();
        if (c.asks) {
            ui.AnswerMessageBoxes({IDYES});
            ui.OnModal(2102, [](DialogDriver& d) {
                d.Select(1200, 8);   // zone 9
                d.Click(1636);       // world geodetic system
                d.Click(IDOK);
            });
        }
        ASSERT_EQ(ReadImagePlacementFiles(1), 1);
        EXPECT_EQ(ui.MessageBoxes().size(), c.asks ? 1u : 0u);
        // NW is half a pixel up and left of the given centre.
        EXPECT_NEAR(g_MainImage.cornerNW[0] + 0.05, c.easting, 1e-3);
        EXPECT_NEAR(g_MainImage.cornerNW[1] - 0.05, c.northing, 1e-3);
        if (c.asks) {
            EXPECT_EQ(g_WorldFileZone, 9);
            EXPECT_EQ(g_WorldFileDatum, 1);
        }
    }
}

TEST_F(Placement, GdalReadsOurWorldFile)
{
    if (!Have("gdalinfo")) GTEST_SKIP() << "gdalinfo not installed";
    // A 4 x 2 BMP with a turned placement.
    const std::string image = dir.File("turned.bmp");
    std::string bmp(54 + 4 * 3 * 2, '\0');
    const uint32_t fields[] = {static_cast<uint32_t>(bmp.size()), 0, 54, 40, 4, 2};
    bmp[0] = 'B'; bmp[1] = 'M';
    std::memcpy(&bmp[2], &fields[0], 4);
    std::memcpy(&bmp[10], &fields[2], 4);
    std::memcpy(&bmp[14], &fields[3], 4);
    std::memcpy(&bmp[18], &fields[4], 4);
    std::memcpy(&bmp[22], &fields[5], 4);
    bmp[26] = 1; bmp[28] = 24;
    ASSERT_TRUE(WriteFileBytes(image, bmp));
    SetMainImage(image);
    g_MainImage.width = 4;
    g_MainImage.height = 2;
    const double nw[2] = {1000, 2000}, ne[2] = {1004, 2003}, sw[2] = {1000.6, 1999.2};
    std::memcpy(g_MainImage.cornerNW, nw, 16);
    std::memcpy(g_MainImage.cornerNE, ne, 16);
    std::memcpy(g_MainImage.cornerSW, sw, 16);
    g_MainImage.placeState = BACK_IMAGE_PLACED;
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    const std::string out = dir.File("gdal.txt");
    const std::string cmd = "gdalinfo '" + image + "' > '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string info = ReadFileBytes(out);
    // GeoTransform = origin x, A, B / origin y, D, E.
    EXPECT_NE(info.find("GeoTransform =\n  1000, 1, 0.3\n  2000, 0.75, -0.4"), std::string::npos) << info;
}

// The ".MPI" and the world file swept over files one slip away from the good
// ones (tests/support/ReaderMutations.h): each refused naming its file and line,
// the image unplaced, or read as exactly the corners the file holds.
TEST_F(Placement, MutationSweep)
{
    SetMainImage(dir.File("plan.tif"));
    const double nw[2] = {-12345.6784, 98765.4321}, ne[2] = {-12145.1234, 98775.0}, sw[2] = {-12355.5, 98665.25};
    PlaceOnCorners(nw, ne, sw);
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    const std::string mpiPath = dir.File("plan.MPI"), worldPath = dir.File("plan.TFW");
    const std::string mpi = ReadFileBytes(mpiPath), world = ReadFileBytes(worldPath);
    // Reads text as the file at path, with the other file absent.
    auto reader = [&](const std::string& path) {
        return [&, path](const std::string& text) {
            kremove(mpiPath.c_str());
            WriteFileBytes(path, text);
            SetMainImage(dir.File("plan.tif"));
            ui.ClearMessageBoxes();
            const int read = ReadImagePlacementFiles(1);
            kremove(path.c_str());
            if (read != 1 || g_MainImage.placeState == BACK_IMAGE_UNPLACED) {
                // The world file is named as the reader looked it up, in any letter case.
                const bool named = ui.MessageBoxes().size() == 1 &&
                                   strncasecmp(ui.MessageBoxes()[0].text.c_str(), path.c_str(), path.size()) == 0;
                return reader_mutations::Refused(named ? reader_mutations::LineNamedIn(ui.MessageBoxes()[0].text) : 0);
            }
            reader_mutations::Loaded r;
            r.kind = reader_mutations::Loaded::WHOLE;
            for (int i = 0; i < 4; ++i) r.values.insert(r.values.end(), {CornerOf(i)[0], CornerOf(i)[1]});
            return r;
        };
    };
    // The ".MPI" holds columns: the northing in the first 15 characters. The
    // corners are computed from the world file's six numbers.
    reader_mutations::Family worldFile{"world file", world, false, ' ', reader(worldPath)};
    worldFile.computed = true;
    const std::vector<reader_mutations::Family> families = {
        {"MPI", mpi, true, ' ', reader(mpiPath)},
        worldFile,
    };
    std::string faults;
    for (const reader_mutations::Family& f : families) faults += reader_mutations::Sweep(f);
    EXPECT_EQ(faults, "");
}
