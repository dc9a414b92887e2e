// Fits of the main image to control points (similarity, affine, least squares,
// projective with its error codes), the ".MPI" and world files beside the image
// and the latitude/longitude question of a world file. Message boxes and the
// zone dialog are scripted.

#include "background/Placement.h"
#include "background/Homography.h"
#include "platform/base/CString.h"
#include "platform/fs/Fs.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/Utf8.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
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

// The ".MPI" holds a corner's northing in its first 15 columns: the widest
// northings it holds come back as written; a corner whose northing is wider
// (cut to its first 15 characters, 1e15 was read back as 1e14 and
// 123456789012.345 lost its last decimal) leaves the files as they were, the
// ".MPI" named as not written.
TEST_F(Placement, MpiNumbersWiderThanTheirColumnsAreRefused)
{
    SetMainImage(dir.File("plan.tif"));
    const double nw[2] = {-12345.678, 99999999999.999}, ne[2] = {-12245.678, 99999999999.999},
                 sw[2] = {-12345.678, 99999999899.999};
    PlaceOnCorners(nw, ne, sw);
    std::string failed;
    ASSERT_TRUE(WriteImagePlacementFiles(nullptr, nullptr, nullptr, 0, 0, &failed)) << failed;
    const std::string mpi = ReadFileBytes(dir.File("plan.MPI")), world = ReadFileBytes(dir.File("plan.TFW"));
    g_MainImage.cornerNW[1] = 0;
    ASSERT_EQ(kremove(dir.File("plan.TFW").c_str()), 0);
    ASSERT_EQ(ReadImagePlacementFiles(1), 1);
    EXPECT_EQ(g_MainImage.cornerNW[1], nw[1]);
    EXPECT_EQ(g_MainImage.cornerSW[1], sw[1]);
    ASSERT_TRUE(WriteFileBytes(dir.File("plan.TFW"), world));

    for (const double far : {1e15, 123456789012.345, -1e10}) {
        SCOPED_TRACE(far);
        const double fnw[2] = {-12345.678, far}, fne[2] = {-12245.678, far}, fsw[2] = {-12345.678, far - 100};
        PlaceOnCorners(fnw, fne, fsw);
        failed.clear();
        EXPECT_FALSE(WriteImagePlacementFiles(nullptr, nullptr, nullptr, 0, 0, &failed));
        EXPECT_EQ(failed, dir.File("plan.MPI"));
        EXPECT_EQ(ReadFileBytes(dir.File("plan.MPI")), mpi);
        EXPECT_EQ(ReadFileBytes(dir.File("plan.TFW")), world);
    }
}

// A main image placed on four corners that are no parallelogram (a projective
// placement): the ".MPI" keeps the four corners, the world file can hold only
// NW, NE and SW, so its readers put the SE corner elsewhere. The user is told
// how far, naming the world file, once for a placement however often it is
// saved; a new placement is told again, a parallelogram never.
TEST_F(Placement, WorldFileThatCannotHoldTheFourCornersIsTold)
{
    SetMainImage(dir.File("four.tif"));
    const double nw[2] = {1000, 5100}, ne[2] = {1200, 5100}, sw[2] = {1000, 5000};
    PlaceOnCorners(nw, ne, sw);
    g_MainImage.cornerSE[0] += 3;   // 5 m from the world file's corner
    g_MainImage.cornerSE[1] += 4;
    ui.ClearMessageBoxes();
    ASSERT_TRUE(WriteImagePlacementFiles(nullptr, nullptr, nullptr));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string said = ui.MessageBoxes()[0].text;
    EXPECT_EQ(said.rfind(dir.File("four.TFW"), 0), 0u) << said;
    EXPECT_NE(said.find("5.000 m"), std::string::npos) << said;
    EXPECT_NE(ReadFileBytes(dir.File("four.MPI")).find("       5004.000       1203.000 "), std::string::npos);

    ASSERT_TRUE(WriteImagePlacementFiles(nullptr, nullptr, nullptr));   // saved again
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);

    g_MainImage.cornerSE[1] += 8;   // placed anew: 3 x 12 m off
    ASSERT_TRUE(WriteImagePlacementFiles(nullptr, nullptr, nullptr));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(StringPrintf("%.3f m", std::hypot(3.0, 12.0))), std::string::npos)
        << ui.MessageBoxes()[1].text;

    PlaceOnCorners(nw, ne, sw);
    ASSERT_TRUE(WriteImagePlacementFiles(nullptr, nullptr, nullptr));
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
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

// Pitches that give the image no area (zero, or rows along the columns) or
// corners beyond any coordinate: refused naming the world file and the line of
// the pitch, the image unplaced. Far coordinates with 5 cm pixels keep every
// digit of their corners.
TEST_F(Placement, WorldFilePitchesThatPlaceNoImageAreRefused)
{
    struct Case { const char* name; const char* text; int64_t line; Pt nw, se; };
    const Case cases[] = {
        {"far coordinates, 5 cm pixels", "0.05\n0\n0\n-0.05\n500000.025\n4000000.975\n", 0,
         {{500000, 4000001}}, {{500010, 3999996}}},
        {"zero pitches", "0\n0\n0\n0\n500000\n4000000\n", 1, {}, {}},
        {"zero column pitch", "0\n0\n0\n-0.05\n500000\n4000000\n", 1, {}, {}},
        {"zero row pitch", "0.05\n0\n0\n0\n500000\n4000000\n", 3, {}, {}},
        {"rows along the columns", "0.05\n0.05\n-0.1\n-0.1\n500000\n4000000\n", 3, {}, {}},
        {"corners beyond a double", "1e307\n0\n0\n-1e307\n500000\n4000000\n", 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMainImage(dir.File("far.tif"));
        ASSERT_TRUE(WriteFileBytes(dir.File("far.tfw"), c.text));
        ui.ClearMessageBoxes();
        const int read = ReadImagePlacementFiles(1);
        if (c.line == 0) {
            ASSERT_EQ(read, 1);
            EXPECT_EQ(ui.MessageBoxes().size(), 0u);
            EXPECT_EQ(CornerOf(0), c.nw);
            EXPECT_EQ(CornerOf(3), c.se);
            continue;
        }
        EXPECT_EQ(read, 0);
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(strncasecmp(said.c_str(), dir.File("far.tfw").c_str(), dir.File("far.tfw").size()), 0) << said;
        EXPECT_NE(said.find(std::to_string(c.line) + U8(u8" 行目")), std::string::npos) << said;
    }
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

// A world file in latitude and longitude has its pitches in degrees too: each
// corner is taken to the zone, so the image covers the ground its degrees
// describe (cs2cs places them), not a few millimetres around the converted
// origin. A file in metres keeps its pitches.
TEST_F(Placement, GeographicWorldFileAsksAndConverts)
{
    struct Case { const char* name; double C, F, pitch; bool asks; };
    const Case cases[] = {
        {"latitude and longitude", 139.5, 35.5, 1e-5, true},
        {"northing out of range", 139.5, 400, 0.1, false},
        {"northing beyond any latitude", 139.5, 200, 0.1, false},
        {"southing beyond any latitude", -120.25, -90.5, 0.1, false},
        {"easting beyond any longitude", 180.5, 35.5, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir.File("geo.png");
        SetMainImage(image);
        const std::string text = StringPrintf("%.10f\n0\n0\n%.10f\n%.6f\n%.6f\n", c.pitch, -c.pitch, c.C, c.F);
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
        // The outer corners NW, NE, SW, SE: half a pixel out from the given centre.
        const double west = c.C - c.pitch / 2, north = c.F + c.pitch / 2;
        const Pt given[4] = {{{west, north}}, {{west + W * c.pitch, north}}, {{west, north - H * c.pitch}},
                             {{west + W * c.pitch, north - H * c.pitch}}};
        Pt expected[4];
        if (c.asks) {
            // Zone 9 on JGD2011 (EPSG:6668 -> EPSG:6677) prints northing, easting.
            std::string pairs;
            for (const Pt& g : given) pairs += StringPrintf("%.10f %.10f\n", g[1], g[0]);
            ASSERT_TRUE(WriteFileBytes(dir.File("pairs.txt"), pairs));
            std::istringstream out(RunCommand("cs2cs -f %.6f EPSG:6668 EPSG:6677 < '" + dir.File("pairs.txt") + "'"));
            std::string rest;
            for (Pt& e : expected) ASSERT_TRUE(out >> e[1] >> e[0] >> rest);
            EXPECT_EQ(g_WorldFileZone, 9);
            EXPECT_EQ(g_WorldFileDatum, 1);
        } else {
            std::copy(given, given + 4, expected);
        }
        // SE completes the parallelogram: a few millimetres off its own projection on an image of 180 m.
        ExpectCorners(expected, 5e-3);
    }
}

TEST_F(Placement, GdalReadsOurWorldFile)
{
    ASSERT_TRUE(OutsideTools({"gdalinfo"}));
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
    for (const reader_mutations::Family& f : families) faults += reader_mutations::Sweep(f, reader_mutations::ALL_SLIPS);
    EXPECT_EQ(faults, "");
}

namespace {

// Solves the n x n system m x = rhs (row-major, n <= 6) by elimination with
// partial pivoting; the reference of the fits below.
std::vector<double> SolveLinear(std::vector<std::vector<double>> m, std::vector<double> rhs)
{
    const size_t n = rhs.size();
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
        std::swap(m[p], m[c]);
        std::swap(rhs[p], rhs[c]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = m[r][c] / m[c][c];
            for (size_t k = c; k < n; ++k) m[r][k] -= f * m[c][k];
            rhs[r] -= f * rhs[c];
        }
    }
    std::vector<double> x(n);
    for (size_t c = n; c-- > 0;) {
        double s = rhs[c];
        for (size_t k = c + 1; k < n; ++k) s -= m[c][k] * x[k];
        x[c] = s / m[c][c];
    }
    return x;
}

// The image corners (outer pixel edges, NW NE SW SE) carried by X = p0 x + p1 y + p2, Y = p3 x + p4 y + p5
// and shifted by (e0, n0).
void CornersOfAffine(const double p[6], double e0, double n0, Pt out[4])
{
    const Pt px[4] = {{{0, H}}, {{W, H}}, {{0, 0}}, {{W, 0}}};
    for (int i = 0; i < 4; ++i)
        out[i] = {e0 + p[0] * px[i][0] + p[1] * px[i][1] + p[2], n0 + p[3] * px[i][0] + p[4] * px[i][1] + p[5]};
}

} // namespace

// The fits against references solved here, with ground points in a zone far
// from its origin (E 500000, N 4000000): the two-point similarity, the
// three-point affine, and the four-point least-squares similarity of points
// with residuals, by its normal equations in coordinates reduced to the first
// point (the corners to a micrometre).
TEST_F(Placement, FitsAgreeWithAnIndependentSolutionFarFromTheOrigin)
{
    constexpr double E0 = 500000, N0 = 4000000;
    const Pt image[4] = {{{30, 80}}, {{170, 85}}, {{25, 15}}, {{180, 20}}};
    // A similarity of scale 0.5 turned 30 degrees, with a few centimetres of error on each point.
    const double s = 0.5, t = 30 * 3.14159265358979323846 / 180, ca = s * std::cos(t), sa = s * std::sin(t);
    const double noise[4][2] = {{0.03, -0.02}, {-0.01, 0.04}, {0.02, 0.01}, {-0.04, -0.03}};
    Pt ground[4];
    for (int i = 0; i < 4; ++i)
        ground[i] = {E0 + 12.5 + ca * image[i][0] - sa * image[i][1] + noise[i][0],
                     N0 - 7.25 + sa * image[i][0] + ca * image[i][1] + noise[i][1]};
    double worst = 0;
    for (int points = 2; points <= 4; ++points) {
        SCOPED_TRACE(points);
        SetMainImage(dir.File("far.tif"));
        for (int n = 0; n < points; ++n) SetControl(n, image[n], ground[n]);
        ASSERT_EQ(FitImagePlacement(), 0);
        // Ground reduced to the first point; unknowns of X = a x - b y + c, Y = b x + a y + d.
        auto X = [&](int i) { return ground[i][0] - ground[0][0]; };
        auto Y = [&](int i) { return ground[i][1] - ground[0][1]; };
        double p[6];
        if (points == 3) {
            std::vector<std::vector<double>> m;
            std::vector<double> rx, ry;
            for (int i = 0; i < 3; ++i) {
                m.push_back({image[i][0], image[i][1], 1});
                rx.push_back(X(i));
                ry.push_back(Y(i));
            }
            const std::vector<double> px = SolveLinear(m, rx), py = SolveLinear(m, ry);
            for (int k = 0; k < 3; ++k) p[k] = px[size_t(k)], p[3 + k] = py[size_t(k)];
        } else {
            // Normal equations A'A u = A'l of the similarity over the given points.
            std::vector<std::vector<double>> nm(4, std::vector<double>(4, 0.0));
            std::vector<double> rhs(4, 0.0);
            for (int i = 0; i < points; ++i) {
                const double x = image[i][0], y = image[i][1];
                const double rows[2][4] = {{x, -y, 1, 0}, {y, x, 0, 1}};
                const double l[2] = {X(i), Y(i)};
                for (int r = 0; r < 2; ++r)
                    for (int j = 0; j < 4; ++j) {
                        rhs[size_t(j)] += rows[r][j] * l[r];
                        for (int k = 0; k < 4; ++k) nm[size_t(j)][size_t(k)] += rows[r][j] * rows[r][k];
                    }
            }
            const std::vector<double> u = SolveLinear(nm, rhs);
            const double a = u[0], b = u[1];
            const double q[6] = {a, -b, u[2], b, a, u[3]};
            std::memcpy(p, q, sizeof(q));
        }
        Pt expected[4];
        CornersOfAffine(p, ground[0][0], ground[0][1], expected);
        ExpectCorners(expected, 1e-6);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 2; ++k) worst = std::max(worst, std::fabs(CornerOf(i)[k] - expected[i][k]));
    }
    RecordProperty("largest_corner_difference_m", StringPrintf("%.3g", worst));
}

// Control points that fix no placement: two at one place on the picture or on
// the ground, three in a line, four on one ground point. The fit is refused and the record keeps its placement: never
// corners of NaN or of no size.
TEST_F(Placement, SingularFitsAreRefusedAndThePlacementKept)
{
    struct Case { const char* name; int points; Pt image[4]; Pt ground[4]; };
    const Case cases[] = {
        {"two image points at one place", 2, {{{10, 10}}, {{10, 10}}, {}, {}}, {{{0, 0}}, {{100, 0}}, {}, {}}},
        {"two ground points at one place", 2, {{{10, 10}}, {{90, 10}}, {}, {}},
         {{{500000, 4000000}}, {{500000, 4000000}}, {}, {}}},
        {"three image points in a line", 3, {{{10, 10}}, {{50, 50}}, {{90, 90}}, {}},
         {{{0, 0}}, {{100, 0}}, {{0, 50}}, {}}},
        {"three ground points in a line", 3, {{{10, 90}}, {{190, 90}}, {{10, 10}}, {}},
         {{{500000, 4000000}}, {{500100, 4000000}}, {{500200, 4000000}}, {}}},
        {"four ground points at one place", 4, {{{10, 90}}, {{190, 90}}, {{10, 10}}, {{190, 10}}},
         {{{7, 7}}, {{7, 7}}, {{7, 7}}, {{7, 7}}}},
    };
    const double nw[2] = {1000, 2100}, ne[2] = {1200, 2100}, sw[2] = {1000, 2000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMainImage(dir.File("a.tif"));
        PlaceOnCorners(nw, ne, sw);
        const stBackImage before = g_MainImage;
        for (int n = 0; n < c.points; ++n) SetControl(n, c.image[n], c.ground[n]);
        EXPECT_NE(FitImagePlacement(), 0);
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(CornerOf(i), CornerOf(before, i)) << i;
    }
}

// The projective fit of four pairs far out in the zone, against the
// homography solved here in ground coordinates reduced to the first point;
// and the placed image, its mapping prepared, takes each ground control point
// back to its image point (within a thousandth of a pixel).
TEST_F(Placement, ProjectiveFitFarFromTheOriginAgreesAndMapsItsPointsBack)
{
    constexpr double E0 = 512345.678, N0 = 4012345.678;
    const Pt image[4] = {{{30, 70}}, {{170, 75}}, {{20, 10}}, {{190, 20}}};
    const Pt offset[4] = {{{0, 100}}, {{150, 90}}, {{10, 0}}, {{170, -5}}};
    SetMainImage(dir.File("far.tif"));
    for (int n = 0; n < 4; ++n) SetControl(n, image[n], {{E0 + offset[n][0], N0 + offset[n][1]}});
    ASSERT_EQ(FitImagePlacementProjective(), FIT_DONE);
    std::vector<std::vector<double>> m;
    std::vector<double> rhs;
    for (int i = 0; i < 4; ++i) {
        const double x = image[i][0] / W, y = image[i][1] / H, X = offset[i][0], Y = offset[i][1];
        m.push_back({x, y, 1, 0, 0, 0, -X * x, -X * y});
        rhs.push_back(X);
        m.push_back({0, 0, 0, x, y, 1, -Y * x, -Y * y});
        rhs.push_back(Y);
    }
    const std::vector<double> h = SolveLinear(m, rhs);
    const Pt unit[4] = {{{0, 1}}, {{1, 1}}, {{0, 0}}, {{1, 0}}};
    Pt expected[4];
    for (int i = 0; i < 4; ++i) {
        const double u = unit[i][0], v = unit[i][1], w = h[6] * u + h[7] * v + 1;
        expected[i] = {E0 + (h[0] * u + h[1] * v + h[2]) / w, N0 + (h[3] * u + h[4] * v + h[5]) / w};
    }
    ExpectCorners(expected, 1e-6);
    PrepareImageMapping(&g_MainImage);
    ASSERT_EQ(g_MainImage.placeState, BACK_IMAGE_PROJECTIVE);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        double u = 0, v = 0;
        WorldToImageUV(g_MainImage, E0 + offset[i][0], N0 + offset[i][1], &u, &v);
        EXPECT_NEAR(u * W, image[i][0], 1e-3);
        EXPECT_NEAR(v * H, image[i][1], 1e-3);
    }
}

// A world file whose pixel steps give the image no area (all four 0, or the
// column step along the row step) would place it on a point or a line, where
// no ground position maps to a pixel: refused, naming the file, the image
// unplaced and its corners as they were.
TEST_F(Placement, AWorldFileOfPixelsWithoutAreaIsRefused)
{
    for (const char* steps : {"0\n0\n0\n0\n", "0.5\n0.25\n1\n0.5\n"}) {
        SCOPED_TRACE(steps);
        SetMainImage(dir.File("flat.png"));
        const stBackImage before = g_MainImage;
        ASSERT_TRUE(WriteFileBytes(dir.File("flat.pgw"), std::string(steps) + "1000.5\n2000.5\n"));
        ui.ClearMessageBoxes();
        EXPECT_EQ(ReadImagePlacementFiles(1), 0);
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(CornerOf(i), CornerOf(before, i)) << i;
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(strncasecmp(ui.MessageBoxes()[0].text.c_str(), dir.File("flat.pgw").c_str(),
                              dir.File("flat.pgw").size()), 0)
            << ui.MessageBoxes()[0].text;
    }
}

// A ".MPI" whose corners give the image no area (three at one place, or
// three in a line) is refused the same way.
TEST_F(Placement, APlacementFileOfCornersWithoutAreaIsRefused)
{
    const double at[4][2][2] = {
        {{2000, 1000}, {2000, 1000}},   // NW, NE and SW at one place
        {{2000, 1000}, {2000, 1100}},   // NW, NE and SW along one line
    };
    for (const auto& c : at) {
        SetMainImage(dir.File("flat.png"));
        const stBackImage before = g_MainImage;
        std::string text = "*\n*\n*\n";
        const double corners[4][2] = {{c[0][0], c[0][1]}, {c[1][0], c[1][1]}, {c[0][0], c[0][1] + 2 * (c[1][1] - c[0][1])},
                                      {c[0][0] - 50, c[0][1]}};
        for (const auto& k : corners) text += StringPrintf("%15.3f%15.3f \n", k[0], k[1]);
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteFileBytes(dir.File("flat.MPI"), text));
        ui.ClearMessageBoxes();
        EXPECT_EQ(ReadImagePlacementFiles(1), 0);
        EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(CornerOf(i), CornerOf(before, i)) << i;
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    }
}
