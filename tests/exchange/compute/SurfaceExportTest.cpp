// The surface exports (OBJ with its material file, binary STL, DirectX text) on
// small TINs built by hand: surface kinds, groups and extra vertices, facet
// layout and walls, the texture advice, failures that leave no file, golden
// files, and outside readers loading what we wrote. The writers are called
// directly, without a bar; their messages are kept by a recorder.

#include "tests/exchange/SurfaceExportFixture.h"

#include "platform/fs/FileApi.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "tin/LineTriangleIndex.h"
#include "tests/exchange/TextLines.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

namespace {

std::string Utf8(const char* cp932) { return Cp932ToUtf8(cp932); }

float FloatAt(const std::string& bytes, size_t at)
{
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

uint32_t U32At(const std::string& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The three writers as the export commands call them, without the windows' bar;
// the DirectX file offset by the centre of the test's extents.
int WriteObj(const char* path, int millimetres) { return WriteObjSurface(path, millimetres, nullptr); }
int WriteStl(const char* path, int walls) { return WriteStlSurface(path, walls, nullptr); }
int WriteDirectX(const char* path, double alpha)
{
    return WriteDirectXSurface(path, alpha, SurfaceExportArraysTest::centreX, SurfaceExportArraysTest::centreY, nullptr);
}

class SurfaceExportTest : public SurfaceExportArraysTest {
protected:
    ReportRecorder reports;
};

// ---- Shared rules ------------------------------------------------------------

TEST_F(SurfaceExportTest, SurfaceKindFollowsTheOrOfTheCornerClasses)
{
    struct Case {
        const char *a, *b, *c;
        int kind;
    };
    const Case cases[] = {
        {"_F1", "_N2", "P3", SURFACE_GROUND},     // 2 | 4 | 32 = 38
        {"_F1", "_N2", "_F3", SURFACE_SLOPE},     // 6
        {"_C1", "_C2", "_W3", SURFACE_ROAD},      // 17
        {"_H1", "_H2", "_H3", SURFACE_STRUCTURE}, // 8
        {"_N1", "_W2", "_N3", SURFACE_WATER},     // 20
        {"_X1", "_F2", "_W3", SURFACE_ROAD},      // 50
        {"_X1", "_N2", "_W3", SURFACE_WATER},     // 52
        {"_H1", "_F2", "_F3", SURFACE_GROUND},    // 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.b + c.c);
        stRndPoint p[3] = {};
        std::strcpy(p[0].name, c.a);
        std::strcpy(p[1].name, c.b);
        std::strcpy(p[2].name, c.c);
        EXPECT_EQ(SurfaceKind(p[0], p[1], p[2]), c.kind);
    }
    EXPECT_DOUBLE_EQ(WallBaseLevel(10.0, 30.0), 9.8);
}

TEST_F(SurfaceExportTest, NothingLoadedWritesNothing)
{
    const std::string path = dir.File("none.stl");
    EXPECT_EQ(WriteObj(path.c_str(), 0), 0);
    EXPECT_EQ(WriteStl(path.c_str(), 1), 0);
    LoadTestPoints({{0, 0, 1, "P1"}});
    g_RndValid = -1;
    EXPECT_EQ(WriteStl(path.c_str(), 1), 0);     // no TIN
    EXPECT_EQ(WriteDirectX(path.c_str(), 1.0), 0);
    EXPECT_TRUE(ReadFileBytes(path).empty());
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

TEST_F(SurfaceExportTest, FailuresLeaveNoFileAndSayWhy)
{
    LoadNamedTin();
    const std::string missing = dir.File("no/such/folder/out.obj");
    EXPECT_EQ(WriteObj(missing.c_str(), 0), -1);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find(Utf8("を書き込み用に開けませんでした。")), std::string::npos);

    struct Case {
        const char* name;
        int (*write)(const char*);
    };
    const Case cases[] = {
        {"full.obj", [](const char* p) { return WriteObj(p, 0); }},
        {"full.stl", [](const char* p) { return WriteStl(p, 1); }},
        {"full.x", [](const char* p) { return WriteDirectX(p, 1.0); }},
    };
    // Without a file of the name none is left; an earlier one stays as it was.
    for (const Case& c : cases)
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? " over an earlier file" : ""));
            reports.ClearMessageBoxes();
            const std::string path = dir.File(c.name);
            if (earlier) ASSERT_TRUE(WriteFileBytes(path, "the earlier model\n"));
            SimulateDiskFullAfterBytes(300);
            EXPECT_EQ(c.write(path.c_str()), -1);
            SimulateDiskFull(false);
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            EXPECT_NE(reports.MessageBoxes()[0].text.find(path), std::string::npos);
            if (earlier)
                EXPECT_EQ(ReadFileBytes(path), "the earlier model\n");
            else
                EXPECT_EQ(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES);
            std::remove(path.c_str());
        }
}

TEST_F(SurfaceExportTest, NoWorkMemoryForTheTrianglesSaysSo)
{
    LoadNamedTin();
    const std::string path = dir.File("nomem.stl");
    FailNextGlobalAllocations(1);   // the triangle index's work block
    EXPECT_EQ(WriteStl(path.c_str(), 1), -1);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_EQ(reports.MessageBoxes()[0].text, Utf8("メモリ確保に失敗しました。(1)"));
    EXPECT_EQ(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---- OBJ ---------------------------------------------------------------------

// The OBJ names its group after the file, and its material file on a line of
// its own: a line break in the file's name starts no line of its own in the
// file (here a vertex, which would shift every face onto the wrong corners).
// The group takes the name with '_' for the break; the image, which the file
// cannot name, is left out with a word, and no material file is written.
TEST_F(SurfaceExportTest, ObjOfANameWithALineBreakHoldsNoLineOfTheName)
{
    LoadOneTriangle();
    const auto plain = [this](const char* name, bool image) {
        if (image) PlaceImage("photo.jpg", 512, 512);
        const std::string path = dir.File(name);
        EXPECT_EQ(WriteObj(path.c_str(), 0), 1);
        std::vector<std::string> kept;   // but for the time and the group name
        for (const std::string& line : Lines(ReadFileBytes(path)))
            if (line.rfind("# OBJ file Generated", 0) != 0 && line.rfind("g ", 0) != 0) kept.push_back(line);
        return kept;
    };
    const auto expected = plain("plain.obj", false);
    EXPECT_EQ(plain("a\nv 1 2 3.obj", false), expected);
    EXPECT_TRUE(reports.MessageBoxes().empty());
    EXPECT_EQ(plain("b\nv 1 2 3.obj", true), expected);
    EXPECT_NE(ReadFileBytes(dir.File("b\nv 1 2 3.obj")).find("\r\ng b_v 1 2 3\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("b\nv 1 2 3.mtl")));
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find(U8(u8"改行")), std::string::npos) << reports.MessageBoxes()[0].text;
}

TEST_F(SurfaceExportTest, ObjColourModeGroupsAndExtraVertices)
{
    // Triangle 1 road (three _F points), triangle 2 ground: points 2 and 3 are
    // shared and end in the ground group; triangle 1 gets them as extra vertices.
    LoadTestPoints({{0, 0, 1, "_F1"}, {0, 10, 1, "_F2"}, {10, 0, 1, "_F3"}, {10, 10, 1, "P4"}});
    LoadTestTin({{1, 2, 3}, {2, 4, 3}});
    SetExtents(1, 1, 5, 5);
    const std::string path = dir.File("groups.obj");
    ASSERT_EQ(WriteObj(path.c_str(), 0), 1);
    const auto lines = Lines(ReadFileBytes(path));
    EXPECT_EQ(CountPrefix(lines, "mtllib"), 0);
    EXPECT_EQ(CountPrefix(lines, "usemtl"), 0);
    EXPECT_EQ(CountPrefix(lines, "vt "), 0);
    std::vector<std::string> v, f;
    for (const auto& l : lines) {
        if (l.compare(0, 2, "v ") == 0) v.push_back(l);
        if (l.compare(0, 2, "f ") == 0) f.push_back(l);
    }
    ASSERT_EQ(v.size(), 6u);     // 4 points + 2 extra
    for (const auto& l : v) {
        std::istringstream in(l.substr(2));
        int numbers = 0;
        double d;
        while (in >> d) ++numbers;
        EXPECT_EQ(numbers, 6) << l;
    }
    // Point 1 only touches the road triangle: road colour (0x808080).
    EXPECT_EQ(v[0], "v 0.0000 0.0000 1.0000 0.5018 0.5018 0.5018");
    // Point 2 ends in the ground group; its extra vertex is road coloured.
    EXPECT_EQ(v[1], "v 10.0000 0.0000 1.0000 0.0000 0.9996 0.0000");
    EXPECT_EQ(v[4], "v 10.0000 0.0000 1.0000 0.5018 0.5018 0.5018");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(CountPrefix(lines, "vn "), 2);
    // Corners in line order A (start), B (end), C (right apex).
    ASSERT_EQ(g_TriLines[1].start, 2);   // line 2 -> 1 has point 3 on its right
    EXPECT_EQ(f[0], "f 5//1 1//1 6//1");
    EXPECT_EQ(CountPrefix(lines, "# 5 surfaces."), 1);   // the header counts TIN lines
}

TEST_F(SurfaceExportTest, ObjPointsOnlyAndMillimetres)
{
    LoadTestPoints({{0.5, 0.25, 0.003, "P1"}, {1, 1, 1, "P2"}});
    g_RndValid = -1;
    const std::string path = dir.File("pts.obj");
    ASSERT_EQ(WriteObj(path.c_str(), 1), 1);
    const auto lines = Lines(ReadFileBytes(path));
    const std::vector<std::string> expected = {
        "####", "# OBJ file Generated by Terrava (2026/12/14 09:30:05)", "####", "# 2 points.", "#", "g pts",
        "v 250.0000 500.0000 3.0000 0.0000 0.9996 0.0000", "v 1000.0000 1000.0000 1000.0000 0.0000 0.9996 0.0000"};
    EXPECT_EQ(lines, expected);
}

// ---- STL ---------------------------------------------------------------------

TEST_F(SurfaceExportTest, StlFacetsWallsAndCount)
{
    LoadOneTriangle();
    struct Case {
        int walls;
        uint32_t facets;
    };
    for (const Case c : {Case{1, 7}, Case{0, 1}}) {
        SCOPED_TRACE(c.walls);
        const std::string path = dir.File("one.stl");
        ASSERT_EQ(WriteStl(path.c_str(), c.walls), 1);
        const std::string bytes = ReadFileBytes(path);
        ASSERT_EQ(bytes.size(), 84u + 50u * c.facets);
        EXPECT_EQ(U32At(bytes, 80), c.facets);
        EXPECT_EQ(bytes.substr(0, 54), std::string("# STL file Generated by Terrava (2026/12/14 09:30:05)") + '\0');
    }
    // The first corner, point 2 (X 0, Y 10, Z 2), is written easting first.
    const std::string bytes = ReadFileBytes(dir.File("one.stl"));
    EXPECT_EQ(FloatAt(bytes, 84 + 12), 10.0f);
    EXPECT_EQ(FloatAt(bytes, 84 + 16), 0.0f);
    EXPECT_EQ(FloatAt(bytes, 84 + 20), 2.0f);
}

TEST_F(SurfaceExportTest, StlFacetAxesAndDegenerateNormal)
{
    stRndPoint p[4] = {};
    p[1].X = 10, p[1].Y = 20, p[1].Z = 5;
    p[2].X = 11, p[2].Y = 21, p[2].Z = 5;
    p[3].X = 12, p[3].Y = 22, p[3].Z = 5;   // collinear
    const stTriLine line{1, 2, TRI_NO_SIDE, 3, 0};
    unsigned char out[150];
    ASSERT_EQ(StlLineFacets(p, 3, line, true, false, 0.0, out), 1);
    float f[12];
    std::memcpy(f, out, sizeof(f));
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_EQ(f[2], 1.0f);
    EXPECT_EQ(f[3], 20.0f);
    EXPECT_EQ(f[4], 10.0f);
    EXPECT_EQ(f[5], 5.0f);
    // Walls of a flat outline at the base level have no height: normal (0, 0, 1).
    ASSERT_EQ(StlLineFacets(p, 3, line, false, true, 5.0, out), 2);
    std::memcpy(f, out + 50, sizeof(f));
    EXPECT_EQ(f[2], 1.0f);
    // A damaged outline line naming no point gets no wall.
    const stTriLine broken{1, 7, TRI_NO_SIDE, 3, 0};
    EXPECT_EQ(StlLineFacets(p, 3, broken, false, true, 0.0, out), 0);
}

// STL holds 32-bit floats: near the origin they keep the millimetres; at a UTM
// northing of 4,000,000 m they step by 0.25 m, and the user is told by how much
// the file's coordinates moved.
TEST_F(SurfaceExportTest, StlTellsHowFarItsFloatsMovedTheCoordinates)
{
    struct Case {
        const char* name;
        double X0, Y0, Z0;
        const char* told;   // the rounding the message gives, null for no message
    };
    const Case cases[] = {
        {"near the origin", 100.123, 200.456, 10.789, nullptr},
        {"UTM northing", 4000000.123, 500000.456, 10.789, "0.123"},   // 4000000.123 is held as 4000000.0
        {"geocentric", -3900000.2, 3400000.9, 3800000.1, "0.100"},    // 3400000.9 is held as 3400001.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.ClearMessageBoxes();
        LoadTestPoints({{c.X0, c.Y0, c.Z0, "P1"}, {c.X0, c.Y0 + 10, c.Z0 + 1, "P2"}, {c.X0 + 10, c.Y0, c.Z0 + 2, "P3"}});
        LoadTestTin({{1, 2, 3}});
        SetExtents(c.Z0, c.Z0 + 2, c.X0 + 5, c.Y0 + 5);
        const std::string path = dir.File("far.stl");
        ASSERT_EQ(WriteStl(path.c_str(), 0), 1);
        // The file holds the floats whatever is said.
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(FloatAt(bytes, 84 + 12 + 4), static_cast<float>(c.X0));
        if (!c.told) {
            EXPECT_TRUE(reports.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const ReportedBox& box = reports.MessageBoxes()[0];
        EXPECT_NE(box.text.find(Utf8("32 ビット浮動小数点")), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(Utf8("最大 ") + c.told + " m"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    }
}

TEST_F(SurfaceExportTest, StlFacetsAreTheSameOnAnyNumberOfThreads)
{
    LoadNamedTin();
    std::vector<uint8_t> owners(static_cast<size_t>(g_TriLineCount) + 16);
    ASSERT_NE(BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owners.data()), 0);
    std::vector<unsigned char> one(150 * static_cast<size_t>(g_TriLineCount)), four(one.size());
    const uint32_t n1 = StlBlockFacets(g_RndPoints, g_RndCount, g_TriLines, owners.data(), 1, g_TriLineCount, true,
                                       99.0, 1, one.data());
    const uint32_t n4 = StlBlockFacets(g_RndPoints, g_RndCount, g_TriLines, owners.data(), 1, g_TriLineCount, true,
                                       99.0, 4, four.data());
    EXPECT_EQ(n1, 48u);
    EXPECT_EQ(n4, n1);
    EXPECT_EQ(one, four);
}

// ---- DirectX -----------------------------------------------------------------

TEST_F(SurfaceExportTest, DirectXTextureAdvice)
{
    struct Case {
        const char* file;
        int32_t w, h;
        const char* message;
        const char* texture;
    };
    const Case cases[] = {
        {"/d/a.jpg", 1024, 1024, "", "a.jpg"},
        {"/d/a.jpg", 1000, 1000, "'a.jpg' を512×512にリサイズしてください", "a.jpg"},
        {"/d/a.bmp", 3000, 2000, "'a.bmp' を2048×2048にリサイズしてください", "a.bmp"},
        {"/d/a.JPEG", 40, 40, "'a.JPEG' を64×64にリサイズしてください", "a.JPEG"},
        {"/d/map.tif", 1024, 1024, "'map.tif' をBMP形式に変換してください", "map.BMP"},
        {"/d/map.png", 100, 200, "'map.png' を128×128にリサイズしてください\n'map.png' をBMP形式に変換してください", "map.BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.w));
        std::vector<char> message, texture;
        DirectXTextureAdvice(c.file, c.w, c.h, &message, &texture);
        EXPECT_STREQ(message.data(), c.message);
        EXPECT_STREQ(texture.data(), c.texture);
    }
}

TEST_F(SurfaceExportTest, DirectXVerticesMaterialsAndFilters)
{
    LoadTestPoints({{10.7, 20.2, 15, "_F1"}, {10.7, 30, 15, "_F2"}, {20, 20.2, 15, "P3"}});
    LoadTestTin({{1, 2, 3}});
    SetExtents(15, 15, 10.9, 20.9);
    const std::string path = dir.File("v.x");
    ASSERT_EQ(WriteDirectX(path.c_str(), 1.0), 1);
    std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find(" -0.20000;15.00000;-0.70000;,\r\n"), std::string::npos);
    EXPECT_NE(text.find("//Terrava OFFSETX=      +10.00000\r\n"), std::string::npos);
    // Ground only: two materials, the triangle on material 1, walls on 0.
    EXPECT_NE(text.find(" MeshMaterialList {\r\n  2;\r\n  7;\r\n  1,\r\n  0,"), std::string::npos);

    g_ElevColorParams.ColorScheme = 3;   // slope colouring: every face material 0
    ASSERT_EQ(WriteDirectX(path.c_str(), 1.0), 1);
    text = ReadFileBytes(path);
    EXPECT_NE(text.find(" MeshMaterialList {\r\n  2;\r\n  7;\r\n  0,\r\n  0,"), std::string::npos);

    g_ElevColorParams.PlannedOnly = 1;   // planned surfaces only: nothing of the ground
    ASSERT_EQ(WriteDirectX(path.c_str(), 1.0), 1);
    text = ReadFileBytes(path);
    EXPECT_NE(text.find(";\r\n\r\n 0;\r\n;\r\n\r\n MeshMaterialList {\r\n  2;\r\n  0;\r\n;;\r\n"), std::string::npos);
}

// The .x file names its texture in a quoted string of one line: an image whose
// name holds a quote or a line break cannot be named there (the file would end
// the string early and no longer read). The file is written as without an
// image, and the user is told why.
TEST_F(SurfaceExportTest, DirectXOfAnImageNameTheFileCannotQuoteLeavesTheImageOut)
{
    LoadOneTriangle();
    const std::string plain = dir.File("plain.x");
    ASSERT_EQ(WriteDirectX(plain.c_str(), 1.0), 1);
    for (const char* image : {"a\"b.bmp", "a\nb.bmp"}) {
        SCOPED_TRACE(image);
        PlaceImage(image, 256, 256);
        reports.ClearMessageBoxes();
        const std::string path = dir.File("t.x");
        ASSERT_EQ(WriteDirectX(path.c_str(), 1.0), 1);
        EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(plain));
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        EXPECT_NE(reports.MessageBoxes()[0].text.find(U8(u8"背景画像なしで")), std::string::npos)
            << reports.MessageBoxes()[0].text;
    }
}

TEST_F(SurfaceExportTest, DirectXBaseVerticesTextureAndColours)
{
    LoadOneTriangle("#FF0000A", "P2", "P3");
    PlaceImage("map.bmp", 256, 256);
    const std::string path = dir.File("t.x");
    ASSERT_EQ(WriteDirectX(path.c_str(), 1.0), 1);
    EXPECT_TRUE(reports.MessageBoxes().empty());
    std::string text = ReadFileBytes(path);
    EXPECT_NE(text.find("    \"map.bmp\";\r\n"), std::string::npos);
    // Three points, three base vertices (u 0, v written 1).
    const size_t coords = text.find(" MeshTextureCoords {\r\n  6;\r\n");
    ASSERT_NE(coords, std::string::npos);
    EXPECT_NE(text.find("  0.000000;1.000000;,\r\n  0.000000;1.000000;,\r\n  0.000000;1.000000;;\r\n }", coords),
              std::string::npos);

    g_ShowBackImage = 0;
    g_ElevColorParams.UseVertexColors = 1;
    ASSERT_EQ(WriteDirectX(path.c_str(), 0.5), 1);
    text = ReadFileBytes(path);
    EXPECT_NE(text.find(" MeshVertexColors {\r\n  6;\r\n  0;1.000000;0.000000;0.000000;0.500000;,\r\n"
                        "  1;1.000000;1.000000;1.000000;0.500000;"),
              std::string::npos);
    EXPECT_NE(text.find("  5;1.000000;1.000000;1.000000;0.500000;;\r\n }\r\n}\r\n"), std::string::npos);
}

// ---- Whole files ---------------------------------------------------------------

TEST_F(SurfaceExportTest, GoldenFilesOfTheNamedTin)
{
    LoadNamedTin();
    std::set<int> kinds;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.right > 0)
            kinds.insert(SurfaceKind(g_RndPoints[TriPoint(l.start)], g_RndPoints[TriPoint(l.end)], g_RndPoints[l.right]));
    }
    EXPECT_EQ(kinds.size(), 5u);   // every surface kind occurs

    ASSERT_EQ(WriteObj(dir.File("named.obj").c_str(), 0), 1);
    ExpectGolden(dir.File("named.obj"), "named.obj");
    ASSERT_EQ(WriteStl(dir.File("walls.stl").c_str(), 1), 1);
    ExpectGolden(dir.File("walls.stl"), "walls.stl");
    ASSERT_EQ(WriteStl(dir.File("nowalls.stl").c_str(), 0), 1);
    ExpectGolden(dir.File("nowalls.stl"), "nowalls.stl");
    ASSERT_EQ(WriteDirectX(dir.File("named.x").c_str(), 1.0), 1);
    ExpectGolden(dir.File("named.x"), "named.x");
    g_ElevColorParams.UseVertexColors = 1;
    g_RndPoints[1].name[0] = '#';
    std::strcpy(g_RndPoints[1].name, "#20C040A");
    ASSERT_EQ(WriteDirectX(dir.File("colours.x").c_str(), 1.0), 1);
    ExpectGolden(dir.File("colours.x"), "colours.x");
    g_ElevColorParams.UseVertexColors = 0;
    PlaceImage("photo.jpg", 512, 512);
    ASSERT_EQ(WriteObj(dir.File("textured.obj").c_str(), 0), 1);
    ExpectGolden(dir.File("textured.obj"), "textured.obj");
    ExpectGolden(dir.File("textured.mtl"), "textured.mtl");
    ASSERT_EQ(WriteDirectX(dir.File("textured.x").c_str(), 1.0), 1);
    ExpectGolden(dir.File("textured.x"), "textured.x");
}

// The .x faces read back give each kept triangle's corners as V0, V2, V1.
TEST_F(SurfaceExportTest, DirectXFacesListTheCornersInFileOrder)
{
    LoadNamedTin();
    const std::string path = dir.File("faces.x");
    ASSERT_EQ(WriteDirectX(path.c_str(), 1.0), 1);
    const std::string text = ReadFileBytes(path);
    const size_t mesh = text.find("\nMesh {\r\n 32;\r\n");   // every grid point lies on the outline or the hole
    ASSERT_NE(mesh, std::string::npos);
    const size_t vertexEnd = text.find(";\r\n\r\n", mesh);
    ASSERT_NE(vertexEnd, std::string::npos);
    std::istringstream in(text.substr(vertexEnd + 5));
    auto number = [&](char end) {
        long v = 0;
        in >> v;
        char c = 0;
        in >> c;
        EXPECT_EQ(c, end);
        return v;
    };
    const long faces = number(';');
    std::vector<std::array<long, 3>> read;
    for (long k = 0; k < faces; ++k) {
        EXPECT_EQ(number(';'), 3);
        std::array<long, 3> f{number(','), number(','), number(';')};
        read.push_back(f);
        char sep;
        in >> sep;
    }
    std::vector<std::array<long, 3>> expected;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.right <= 0) continue;
        // Owners: the lowest-numbered line with the triangle on its right.
        bool owner = true;
        for (int32_t j = 1; j < i; ++j) {
            const stTriLine& o = g_TriLines[j];
            const std::set<int32_t> a{TriPoint(l.start), TriPoint(l.end), l.right};
            if (o.right > 0 && a == std::set<int32_t>{TriPoint(o.start), TriPoint(o.end), o.right}) owner = false;
        }
        if (owner) expected.push_back({TriPoint(l.start) - 1, l.right - 1, TriPoint(l.end) - 1});
    }
    ASSERT_EQ(expected.size(), 16u);
    ASSERT_GE(read.size(), expected.size());
    read.resize(expected.size());
    EXPECT_EQ(read, expected);
}

// The heights of a mesh file's vertices, and of the vertices its faces use:
// OBJ "v" lines (easting, northing, height) and faces numbered from 1, or the
// DirectX mesh (height second) with faces numbered from 0.
struct MeshHeights {
    std::vector<double> vertices, cornerHeights;
};
MeshHeights ReadMeshHeights(const std::string& text, bool obj)
{
    MeshHeights m;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> faces;
    if (obj) {
        while (std::getline(in, line)) {
            double e, n, z;
            if (std::sscanf(line.c_str(), "v %lf %lf %lf", &e, &n, &z) == 3) m.vertices.push_back(z);
            if (line.compare(0, 2, "f ") == 0) faces.push_back(line.substr(2));
        }
    } else {
        while (std::getline(in, line) && line.rfind("Mesh {", 0) != 0) {}
        long vertices = 0, count = 0;
        if (!(in >> vertices)) return m;
        std::getline(in, line);
        for (long k = 0; k < vertices && std::getline(in, line); ++k) {
            double a, z, c;
            if (std::sscanf(line.c_str(), " %lf;%lf;%lf;", &a, &z, &c) == 3) m.vertices.push_back(z);
        }
        std::getline(in, line);
        in >> count;
        std::getline(in, line);
        for (long k = 0; k < count && std::getline(in, line); ++k) faces.push_back(line.substr(line.find(';') + 1));
    }
    for (std::string f : faces) {
        for (char& ch : f)
            if (ch == ',' || ch == ';' || ch == '/') ch = ' ';
        std::istringstream corners(f);
        long v = 0, normal = 0;
        while (corners >> v) {
            if (obj) corners >> normal;   // "v//n"
            const long at = obj ? v - 1 : v;
            m.cornerHeights.push_back(at >= 0 && at < static_cast<long>(m.vertices.size()) ? m.vertices[at] : NAN);
        }
    }
    return m;
}

// A point read without a height (out of the TIN, Z 0) that no triangle uses
// is no vertex of the mesh: its 0 would be ground at 0 in the other program.
// It is left out and counted in a message naming the file; the faces still
// use their own corners. A point kept out with a height of its own stays.
TEST_F(SurfaceExportTest, APointWithoutHeightIsNoVertex)
{
    struct Case {
        const char* file;
        size_t vertices;   // OUT and the triangle's corners; in DirectX the three base vertices too
        size_t corners;    // the triangle; in DirectX its three walls of two faces too
    };
    const Case cases[] = {{"nh.obj", 4, 3}, {"nh.x", 7, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadTestPoints({{0, 0, 1, "P1"}, {5, 5, 0, "NH", 1}, {0, 10, 2, "P2"}, {10, 0, 3, "P3"}, {20, 20, 7, "OUT", 1}});
        LoadTestTin({{1, 3, 4}});
        SetExtents(1.0, 7.0, 5.0, 5.0);
        reports.ClearMessageBoxes();
        const std::string path = dir.File(c.file);
        const bool obj = c.file[3] == 'o';
        ASSERT_EQ(obj ? WriteObj(path.c_str(), 0) : WriteDirectX(path.c_str(), 1.0), 1);
        const MeshHeights m = ReadMeshHeights(ReadFileBytes(path), obj);
        EXPECT_EQ(m.vertices.size(), c.vertices);
        EXPECT_EQ(std::count(m.vertices.begin(), m.vertices.end(), 0.0), 0);
        EXPECT_EQ(std::count(m.vertices.begin(), m.vertices.end(), 7.0), 1);
        ASSERT_EQ(m.cornerHeights.size(), c.corners);
        const double base = WallBaseLevel(1.0, 7.0);
        for (double z : m.cornerHeights) EXPECT_TRUE(z == 1 || z == 2 || z == 3 || std::fabs(z - base) < 1e-5) << z;
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& text = reports.MessageBoxes()[0].text;
        EXPECT_EQ(text.rfind(path, 0), 0u) << text;
        EXPECT_NE(text.find(Utf8("標高のない点 1 点は")), std::string::npos) << text;
    }
}

TEST_F(SurfaceExportTest, OutsideReadersLoadWhatWeWrite)
{
    ASSERT_TRUE(OutsideTools({"assimp", "admesh"}));
    LoadNamedTin();
    struct Case {
        const char* name;
        int faces;
    };
    ASSERT_EQ(WriteObj(dir.File("a.obj").c_str(), 0), 1);
    ASSERT_EQ(WriteStl(dir.File("a.stl").c_str(), 1), 1);
    ASSERT_EQ(WriteDirectX(dir.File("a.x").c_str(), 1.0), 1);
    // 16 triangles; the outline and the hole have 16 edges, two walls each.
    // A raw import lists three corners per face.
    const Case cases[] = {{"a.obj", 16}, {"a.stl", 48}, {"a.x", 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = CommandOutput("assimp info '" + dir.File(c.name) + "' -r 2>&1");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Faces:\s+(\d+))"))) << out;
        EXPECT_EQ(std::stoi(m[1]), c.faces) << out;
        ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Vertices:\s+(\d+))"))) << out;
        EXPECT_EQ(std::stoi(m[1]), 3 * c.faces) << out;
    }
    const std::string out = CommandOutput("admesh '" + dir.File("a.stl") + "' 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Number of facets\s*:\s*(\d+))"))) << out;
    EXPECT_EQ(std::stoi(m[1]), 48);
    EXPECT_EQ(out.find("rror"), std::string::npos) << out;
}

} // namespace
