// The TIN's triangles of a slope range as a DXF: the slope of one triangle by
// its corners (level, upright, facing down), the triangles a real TIN gives for
// each range read back from the file and by ezdxf and ogrinfo, and the slope
// legend's export button with its save dialog and its failures.

#include "exchange/DxfExports.h"

#include "DxfCheck.h"
#include "TextLines.h"
#include "app/EditState.h"
#include "contour/ElevColorParams.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "render/ElevColorTable.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "ui/ElevLegends.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

stRndPoint Corner(double X, double Y, double Z)
{
    stRndPoint p{};
    p.X = X, p.Y = Y, p.Z = Z;
    return p;
}

// One 3DFACE as written: its four corners (X, Y, Z), layer and colour.
struct Face {
    std::array<std::array<double, 3>, 4> c{};
    std::string layer;
    int colour = 0;
};

// The 3DFACEs of an ENTITIES-only file (group 10 holds Y, 20 X, 30 Z).
std::vector<Face> Faces(const std::string& bytes)
{
    const std::vector<std::string> l = Lines(bytes);
    std::vector<Face> faces;
    bool inFace = false;
    for (size_t i = 0; i + 1 < l.size(); i += 2) {
        const int code = std::stoi(l[i]);
        const std::string& v = l[i + 1];
        if (code == 0) {
            inFace = v == "3DFACE";
            if (inFace) faces.emplace_back();
            continue;
        }
        if (!inFace) continue;
        Face& f = faces.back();
        if (code == 8) f.layer = v;
        else if (code == 62) f.colour = std::stoi(v);
        else if (code >= 10 && code <= 33 && code % 10 <= 3) {
            const int corner = code % 10, axis = code / 10 - 1;   // 0: Y, 1: X, 2: Z
            f.c[static_cast<size_t>(corner)][static_cast<size_t>(axis == 0 ? 1 : axis == 1 ? 0 : 2)] = std::stod(v);
        }
    }
    return faces;
}

// Two 10 x 10 squares side by side: level at Z 0 for Y 0..10, rising at 45
// degrees to Z 10 at Y 20. Its TIN (by the program) has two triangles in each.
class SlopeTrianglesDxfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 400);
        const double z[] = {0, 0, 0, 10, 10, 0};
        LoadDocument({{0, 0}, {10, 0}, {10, 10}, {10, 20}, {0, 20}, {0, 10}}, {});
        for (int32_t k = 1; k <= 6; ++k) g_RndPoints[k].Z = z[k - 1];
        PrepareOutline();
        g_TriEditMode = TRI_EDIT_QUIET;
        CalcTin();
        g_TriEditMode = 0;
        ASSERT_NE(g_TriValid, 0);
        path = dir.File("slope.dxf");
    }
    void TearDown() override
    {
        CloseElevColorLegends();
        ui.Pump();
        g_ElevColorParams = stElevColorParams{};
        ResetDocumentArrays();
    }

    HeadlessUi ui;
    TestTempDir dir;
    std::string path;
};

} // namespace

TEST(TriangleSlope, ByTheCornersAsTheTinKeepsThem)
{
    // P1 -> P2 runs north; the right apex P3 of a TIN line lies west of it.
    struct Case {
        const char* name;
        stRndPoint p1, p2, p3;
        bool facesUp;
        double degrees;
    } cases[] = {
        {"level", Corner(0, 0, 5), Corner(10, 0, 5), Corner(0, -10, 5), true, 0.0},
        {"rising 45 degrees to the west", Corner(0, 0, 0), Corner(10, 0, 0), Corner(0, -10, 10), true, 45.0},
        {"falling 30 degrees to the north", Corner(0, 0, 0), Corner(10, 0, -10 * std::tan(M_PI / 6)),
         Corner(0, -10, 0), true, 30.0},
        {"upright", Corner(0, 0, 0), Corner(10, 0, 0), Corner(0, 0, 10), true, 90.0},
        {"a corner on another", Corner(0, 0, 0), Corner(0, 0, 0), Corner(0, -10, 3), true, 0.0},
        {"apex east: faces down", Corner(0, 0, 0), Corner(10, 0, 0), Corner(0, 10, 10), false, 0.0},
        {"level, apex east: faces down", Corner(0, 0, 5), Corner(10, 0, 5), Corner(0, 10, 5), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double degrees = -1.0;
        EXPECT_EQ(TriangleSlopeDegrees(c.p1, c.p2, c.p3, &degrees), c.facesUp);
        if (c.facesUp) EXPECT_NEAR(degrees, c.degrees, 1e-6);
    }
}

TEST_F(SlopeTrianglesDxfTest, EachRangeWritesItsTrianglesOnly)
{
    struct Case {
        const char* name;
        double min, max;
        int level, steep;   // faces written of each half
    } cases[] = {
        {"every slope", 0, 90, 2, 2},
        {"level only", 0, 0, 2, 0},
        {"around 45", 44.9, 45.1, 0, 2},
        {"above 45", 45.1, 90, 0, 0},
        {"minimum above maximum", 50, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), c.min, c.max, 7, 3), SLOPE_DXF_WRITTEN);
        const std::vector<Face> faces = Faces(ReadFileBytes(path));
        int level = 0, steep = 0;
        for (const Face& f : faces) {
            EXPECT_EQ(f.c[3], f.c[0]) << "the fourth corner repeats the first";
            EXPECT_EQ(f.layer, "7");
            EXPECT_EQ(f.colour, 3);
            // Written in the TIN's order: start, end, right apex (the normal up).
            const auto& p = f.c;
            const double nz = (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]) - (p[2][1] - p[0][1]) * (p[1][0] - p[0][0]);
            EXPECT_GT(nz, 0.0);
            bool low = true, high = true;
            for (int k = 0; k < 3; ++k) {
                low = low && p[static_cast<size_t>(k)][1] <= 10.0;
                high = high && p[static_cast<size_t>(k)][1] >= 10.0;
            }
            level += low, steep += high;
        }
        EXPECT_EQ(faces.size(), static_cast<size_t>(c.level + c.steep));
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(steep, c.steep);
    }
}

TEST_F(SlopeTrianglesDxfTest, AFaceDownTriangleIsNeverWritten)
{
    // One line whose right apex lies on the wrong side: the triangle faces down.
    LoadTestPoints({{0, 0, 0, "A"}, {10, 0, 0, "B"}, {0, 10, 10, "C"}});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    WriteTriLineEndRecord(g_TriLines, 1);
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), -90, 180, 0, 0), SLOPE_DXF_WRITTEN);
    EXPECT_TRUE(Faces(ReadFileBytes(path)).empty());
    // The same corners turned as the TIN keeps them are written.
    g_TriLines[1] = {2, 1, TRI_NO_SIDE, 3, 0};
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), 0, 90, 0, 0), SLOPE_DXF_WRITTEN);
    EXPECT_EQ(Faces(ReadFileBytes(path)).size(), 1u);
}

TEST_F(SlopeTrianglesDxfTest, OutsideReadersFindTheFaces)
{
    if (!HaveDxfCheckTools()) GTEST_FAIL() << "python3-ezdxf and gdal-bin are needed (scripts/setup-deps.sh)";
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), 0, 90, 7, 3), SLOPE_DXF_WRITTEN);
    EXPECT_EQ(RunDxfCheck(path, "cp932", true),
              (std::vector<std::string>{"audit 0 0", "entity 3DFACE 7 3 4", "ogr 7 4"}));
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), 50, 10, 7, 3), SLOPE_DXF_WRITTEN);
    EXPECT_EQ(RunDxfCheck(path, "cp932", true), (std::vector<std::string>{"audit 0 0"}));
}

TEST_F(SlopeTrianglesDxfTest, TheLegendsButtonAsksForTheFileAndReportsAFailure)
{
    g_ElevColorParams.ColorScheme = ELEV_SCHEME_SLOPE;
    g_ElevColorParams.MaxSlopeAngle = 30.0;
    OpenElevColorLegends(nullptr);
    ASSERT_NE(g_SlopeDisp, nullptr);
    DialogDriver legend(ui, g_SlopeDisp->m_hWnd);
    legend.Click(1116);                             // the export panel unfolded
    legend.SetText(1408, "44.9");
    legend.SetText(1407, "45.1");
    legend.SetText(1386, "7");
    legend.SetText(1356, "3");

    ui.NextFileDialog({path});
    legend.Click(1309);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const FileDialogRequest& asked = ui.FileDialogs()[0];
    EXPECT_FALSE(asked.open);
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(asked.defaultExt, "DXF");
    EXPECT_EQ(Cp932ToUtf8(asked.title), U8(u8"DXFファイル出力"));
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].second, "*.DXF");
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "a written file is not reported";
    std::vector<Face> faces = Faces(ReadFileBytes(path));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].layer, "7");
    EXPECT_EQ(faces[0].colour, 3);

    // Cancelled: the file stays as it was.
    const std::string before = ReadFileBytes(path);
    ui.NextFileDialogCancel();
    legend.Click(1309);
    EXPECT_EQ(ReadFileBytes(path), before);

    // A folder that does not exist, then a disk that fills: named in a message,
    // nothing left of the new file, the older one of that name untouched.
    const std::string lost = dir.File("no/such/slope.dxf");
    ui.NextFileDialog({lost});
    legend.Click(1309);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"に書き込めませんでした。")), std::string::npos);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("slope.dxf"), std::string::npos);
    EXPECT_NE(access(lost.c_str(), F_OK), 0);

    ui.ClearMessageBoxes();
    legend.SetText(1408, "0");
    legend.SetText(1407, "90");
    SimulateDiskFullAfterBytes(100);
    ui.NextFileDialog({path});
    legend.Click(1309);
    SimulateDiskFull(false);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ReadFileBytes(path), before);
    const auto files = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    EXPECT_EQ(files, 1) << "slope.dxf alone: no temporary file is left";
}
