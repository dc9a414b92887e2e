// The 3D DXF export of TIN, contour lines and outline: layer rules of the
// triangles and contours, the entity choices, 2D and drawing coordinates, the
// failures (nothing chosen, no contour work file, full disk), golden files of a
// small named TIN and ezdxf/ogrinfo reading them.

#include "exchange/DxfExports.h"

#include "tests/exchange/DxfCheck.h"
#include "tests/exchange/SurfaceFixture.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/support/TestSupport.h"
#include "tests/exchange/TextLines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace {


// Values of a group code inside ENTITIES, in file order.
std::vector<std::string> Values(const std::string& bytes, const std::string& code)
{
    const std::vector<std::string> l = Lines(bytes);
    size_t from = 0;
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == "ENTITIES") from = i + 1;
    std::vector<std::string> out;
    for (size_t i = from; i + 1 < l.size() && l[i + 1] != "ENDSEC"; i += 2)
        if (l[i] == code) out.push_back(l[i + 1]);
    return out;
}

int Count(const std::vector<std::string>& v, const std::string& s) { return static_cast<int>(std::count(v.begin(), v.end(), s)); }

// Four points of a 10 m square, two triangles, the outline closed around them;
// two contour parts at 25.0 (an index level with interval 5) and 25.5.
class TinContourDxfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        LoadTestPoints({{100, 200, 20, "_F1"}, {100, 210, 30, "_F2"}, {110, 210, 31, "_F3"}, {110, 200, 21, "P4"}});
        LoadTestTin({{1, 2, 3}, {1, 3, 4}});
        const int32_t ring[] = {4, 1, 2, 3, 4, 1};
        std::copy(std::begin(ring), std::end(ring), g_BndList);
        std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", dir.File("work.CT1").c_str());
        CContourWorkFiles files;
        const double leading[CONTOUR_LEADING_RECORDS] = {25, 25.5, 0.5, 5};
        ASSERT_TRUE(files.Open(g_ContourTempPath1, dir.File("work.CT2").c_str(), false, leading));
        const double x1[] = {100, 105, 110}, y1[] = {205, 206, 207}, x2[] = {101, 102}, y2[] = {201, 203};
        ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 25.0, x1, y1, 3));
        ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 25.5, x2, y2, 2));
        ASSERT_TRUE(files.Close());
        g_ContourIndexInterval = 5;
        g_DxfExportSettings = stDxfExportSettings{};
        g_DxfContourEntity = DXF_CONTOUR_LINE;
        g_DxfDrawingCoords = g_Dxf2D = g_DxfLayerPerLevel = g_DxfLevelInMm = 0;
        path = dir.File("out.dxf");
        std::snprintf(g_DxfOutPath, sizeof g_DxfOutPath, "%s", path.c_str());
    }
    void TearDown() override
    {
        g_DxfExportSettings = stDxfExportSettings{};
        g_DxfContourEntity = g_DxfDrawingCoords = g_Dxf2D = g_DxfLayerPerLevel = g_DxfLevelInMm = 0;
        g_ContourTempPath1[0] = '\0';
        FreeDocumentArrays();
    }
    std::string Write(int expected = DXF_EXPORT_WRITTEN)
    {
        EXPECT_EQ(WriteTinContourDxf(&leftOut), expected);
        return ReadFileBytes(path);
    }
    TestTempDir dir;
    std::string path;
    bool leftOut = false;
};

}   // namespace

TEST(TinContourDxfRules, TriangleLayerFromCornerNames)
{
    stDxfExportSettings s;
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        int32_t layer;
    };
    const Case cases[] = {
        {"_F1", "_F2", "_F3", s.planLayer},     {"_F1", "_N1", "_N2", s.slopeLayer},
        {"_F1", "_N1", "P3", s.existingLayer},  {"_W1", "_H1", "_N1", s.buildingLayer},
        {"_C1", "_N1", "_W1", s.planLayer},     {"_W1", "_N1", "_N2", s.waterLayer},
        {"_X1", "_F1", "_F2", s.existingLayer}, {"_", "_F1", "_F2", s.existingLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b + " " + c.c);
        int32_t layer = -1, colour = -1;
        TriangleLayer(s, PointNameKind(c.a), PointNameKind(c.b), PointNameKind(c.c), &layer, &colour);
        EXPECT_EQ(layer, c.layer);
        EXPECT_EQ(colour, c.layer);   // the default colours equal the layers
    }
}

TEST(TinContourDxfRules, ContourLayersAndIndexLevels)
{
    EXPECT_EQ(LevelLayer(-12.3456, true), -12346);
    EXPECT_EQ(LevelLayer(-12.3456, false), -12);
    EXPECT_EQ(LevelLayer(12.9995, true), 13000);
    EXPECT_EQ(LevelLayer(1e300, true), INT32_MAX);
    struct Case {
        double level, interval;
        bool index;
    };
    const Case cases[] = {{25.0, 5, true}, {25.5, 5, false}, {-25.0, 5, true}, {24.9999999, 5, true},
                          {25.0, 0, false}, {0.0, 0, false}, {7.5, 2.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " / " << c.interval);
        EXPECT_EQ(IsIndexContourLevel(c.level, c.interval), c.index);
    }
}

TEST_F(TinContourDxfTest, EntityChoices)
{
    // 3DFACE per triangle, contours as LINE, the outline: on their layers.
    std::string b = Write();
    std::vector<std::string> layers = Values(b, "  8");
    EXPECT_EQ(Values(b, "  0"), (std::vector<std::string>{"3DFACE", "3DFACE", "LINE", "LINE", "LINE", "POLYLINE",
                                                          "VERTEX", "VERTEX", "VERTEX", "VERTEX", "VERTEX",
                                                          "SEQEND"}));
    EXPECT_EQ(std::vector<std::string>(layers.begin(), layers.begin() + 5),
              (std::vector<std::string>{"4", "3", "2", "2", "1"}));   // plan, existing, index x2, main
    EXPECT_EQ(b.find("AC1014"), std::string::npos);

    // A LINE per TIN line (outline sides included) and no 3DFACE.
    g_DxfExportSettings.tinAsFace = 0;
    g_DxfExportSettings.contoursOn = g_DxfExportSettings.outlineOn = 0;
    b = Write();
    EXPECT_EQ(Count(Values(b, "  0"), "LINE"), g_TriLineCount);
    EXPECT_EQ(Count(Values(b, "  0"), "3DFACE"), 0);

    // LWPOLYLINE contours make a release-14 file; with the outline they become POLYLINE.
    g_DxfContourEntity = DXF_CONTOUR_LWPOLYLINE;
    g_DxfExportSettings.contoursOn = 1;
    b = Write();
    EXPECT_NE(b.find("AC1014"), std::string::npos);
    EXPECT_EQ(Count(Values(b, "  0"), "LWPOLYLINE"), 2);
    EXPECT_EQ(Values(b, " 38"), (std::vector<std::string>{"25.00000", "25.50000"}));
    g_DxfExportSettings.outlineOn = 1;
    b = Write();
    EXPECT_EQ(b.find("AC1014"), std::string::npos);
    EXPECT_EQ(Count(Values(b, "  0"), "LWPOLYLINE"), 0);
    EXPECT_EQ(Count(Values(b, "  0"), "POLYLINE"), 3);
    EXPECT_EQ(g_DxfContourEntity, DXF_CONTOUR_LWPOLYLINE);   // the setting itself stays
}

TEST_F(TinContourDxfTest, FlatAndDrawingCoordinates)
{
    g_DxfContourEntity = DXF_CONTOUR_POLYLINE;
    g_Dxf2D = 1;
    std::string b = Write();
    for (const std::string& z : Values(b, " 30")) EXPECT_EQ(z, "0.00000");
    EXPECT_TRUE(Values(b, " 70").empty());

    g_Dxf2D = 0;
    g_DxfDrawingCoords = 1;
    g_DxfLayerPerLevel = 1;
    g_DxfLevelInMm = 1;
    b = Write();
    // Shifted by the smallest X, Y and Z of the line starts: point 1 is 0, 0, 0.
    for (const char* code : {" 10", " 20", " 30"}) {
        const std::vector<std::string> v = Values(b, code);
        EXPECT_GT(Count(v, "0.00000"), 0) << code;
        for (const std::string& s : v) EXPECT_NE(s[0], '-') << code;
    }
    const std::vector<std::string> layers = Values(b, "  8");
    EXPECT_EQ(Count(layers, "25000"), 4);   // head and three vertices; the raw level names the layer
    EXPECT_EQ(Count(layers, "25500"), 3);
}

TEST_F(TinContourDxfTest, FailuresAndTheMissingContourFile)
{
    // Nothing chosen: no file.
    g_DxfExportSettings.tinOn = g_DxfExportSettings.contoursOn = g_DxfExportSettings.outlineOn = 0;
    Write(DXF_EXPORT_FAILED);
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    // No work file: the TIN and the outline are written, the contours said left out.
    g_DxfExportSettings = stDxfExportSettings{};
    unlink(g_ContourTempPath1);
    std::string b = Write();
    EXPECT_TRUE(leftOut);
    EXPECT_EQ(Count(Values(b, "  0"), "3DFACE"), 2);
    EXPECT_EQ(Count(Values(b, "  0"), "POLYLINE"), 1);
    // Nothing else chosen: a failure, and no file.
    unlink(path.c_str());
    g_DxfExportSettings.tinOn = g_DxfExportSettings.outlineOn = 0;
    Write(DXF_EXPORT_FAILED);
    EXPECT_TRUE(leftOut);
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    // An outline of one entry is not written.
    g_DxfExportSettings = stDxfExportSettings{};
    g_DxfExportSettings.tinOn = 0;
    g_BndList[0] = 1;
    Write(DXF_EXPORT_FAILED);

    // A full disk: no file.
    g_DxfExportSettings = stDxfExportSettings{};
    g_BndList[0] = 4;
    SimulateDiskFullAfterBytes(100);
    Write(DXF_EXPORT_FAILED);
    SimulateDiskFull(false);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// Golden files of the small named TIN, one per entity choice, each read back by
// ezdxf (no audit error) and ogrinfo.
TEST_F(TinContourDxfTest, GoldenFilesReadByOutsideReaders)
{
    struct Case {
        const char* golden;
        int32_t tinAsFace, contourEntity, outline, twoD, drawing, perLevel;
        std::vector<std::string> check;
    };
    const Case cases[] = {
        {"tin3d_face_line.dxf", 1, DXF_CONTOUR_LINE, 1, 0, 0, 0,
         {"audit 0 0", "entity 3DFACE 3 1", "entity 3DFACE 4 1", "entity LINE 1 1", "entity LINE 2 2",
          "entity POLYLINE 8 1", "ogr 1 1", "ogr 2 2", "ogr 3 1", "ogr 4 1", "ogr 8 1"}},
        {"tin3d_line_polyline_2d.dxf", 0, DXF_CONTOUR_POLYLINE, 1, 1, 1, 0,
         {"audit 0 0", "entity LINE 3 2", "entity LINE 4 3", "entity POLYLINE 1 1", "entity POLYLINE 2 1",
          "entity POLYLINE 8 1", "ogr 1 1", "ogr 2 1", "ogr 3 2", "ogr 4 3", "ogr 8 1"}},
        {"tin3d_face_lwpolyline.dxf", 1, DXF_CONTOUR_LWPOLYLINE, 0, 0, 0, 1,
         {"audit 0 0", "entity 3DFACE 3 1", "entity 3DFACE 4 1", "entity LWPOLYLINE 25 2", "ogr 25 2", "ogr 3 1",
          "ogr 4 1"}},
    };
    const ::testing::AssertionResult tools = DxfCheckTools();
    EXPECT_TRUE(tools);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        g_DxfExportSettings.tinAsFace = c.tinAsFace;
        g_DxfContourEntity = c.contourEntity;
        g_DxfExportSettings.outlineOn = c.outline;
        g_Dxf2D = c.twoD;
        g_DxfDrawingCoords = c.drawing;
        g_DxfLayerPerLevel = c.perLevel;
        Write();
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));
        if (!tools) continue;
        EXPECT_EQ(RunDxfCheck(path, c.contourEntity == DXF_CONTOUR_LWPOLYLINE ? nullptr : "cp932"), c.check);
    }
}
