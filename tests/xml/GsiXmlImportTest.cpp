// GSI basic-item and DEM XML into the background store: the contour rule and
// the feature classes, the UTF-8 declaration, labelled points, the DEM grid at
// its cell centres, the zone scan, and files that hold nothing or are cut short.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Feedback.h"
#include "app/Geodesy.h"
#include "dxf/DxfLayers.h"
#include "exchange/TextLineSource.h"
#include "points/RandomSet.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "xml/GsiXmlImportRun.h"

#include "tests/xml/NumberVariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<stDxfVertex> Records() { return StoredVectors(); }
stMapClassStyle Style() { return ClassStyle(30, 3.0); }

std::string Contour(const char* elevation, bool altiFirst, const char* pos1, const char* pos2)
{
    const std::string alti = std::string("<alti>") + elevation + "</alti>\n";
    return std::string("<Cntr gml:id=\"K1\">\n<fid>abc</fid>\n") + (altiFirst ? alti : "") +
           "<loc>\n<gml:Curve gml:id=\"K1-g\" srsName=\"fguuid:jgd2011.bl\">\n<gml:segments>\n<gml:LineStringSegment>\n"
           "<gml:posList>\n" + pos1 + "\n" + pos2 + "\n</gml:posList>\n</gml:LineStringSegment>\n</gml:segments>\n"
           "</gml:Curve>\n</loc>\n<type>" + U8(u8"等高線") + "</type>\n" + (altiFirst ? "" : alti) + "</Cntr>\n";
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\n";

// A DEM of 3 x 2 cells of about 11 x 9 m, values row by row from the north-west.
std::string Dem(const std::vector<std::string>& values, const char* start = "0 0")
{
    return GsiDemText(3, 2, values, start);
}

class GsiXmlImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        DiscardDxfStore();
        g_PlaneZone = 9;
        g_DatumChoice = 1;
    }
    int Import(const std::string& text, int32_t index = 0, const char* name = "a.xml")
    {
        EXPECT_TRUE(WriteFileBytes(dir.File(name), text));
        return ImportGsiXml(GSI_READ, dir.File(name).c_str(), index, Style());
    }
    // An import as the mutation sweep sees it (StoreReadForSweep).
    reader_mutations::Reader SweepRead()
    {
        return [this](const std::string& text) {
            DiscardDxfStore();
            ui.ClearMessageBoxes();
            const bool imported = Import(text) == 0;
            return StoreReadForSweep(imported, ui.MessageBoxTexts(), dir.File("a.xml"));
        };
    }
    TestTempDir dir;
    HeadlessUi ui;
};

TEST(GsiRules, IndexContours)
{
    for (double e : {100.0, -50.0, 0.0, 50.0000000001, 149.99999999}) EXPECT_TRUE(IsIndexContour(e)) << e;
    for (double e : {110.0, 25.0, -49.9}) EXPECT_FALSE(IsIndexContour(e)) << e;
}

TEST_F(GsiXmlImportTest, ContoursTakeTheirClassFromTheClosingTag)
{
    ASSERT_EQ(Import(kHead + Contour("100.0", false, "35.5 139.5", "35.501 139.501") +
                     Contour("-50", true, "35.6 139.6", "35.601 139.601") + Contour("110.0", true, "35.7 139.7", "35.701 139.701") +
                     "</Dataset>\n"),
              0);
    const std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 6u);
    const stMapClassStyle s = Style();
    const struct { double lat, lon, z; int klass; } want[] = {
        {35.5, 139.5, 100, GSI_INDEX_CONTOUR},  {35.501, 139.501, 100, GSI_INDEX_CONTOUR},
        {35.6, 139.6, -50, GSI_INDEX_CONTOUR},  {35.601, 139.601, -50, GSI_INDEX_CONTOUR},
        {35.7, 139.7, 110, GSI_MAIN_CONTOUR},   {35.701, 139.701, 110, GSI_MAIN_CONTOUR}};
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        double X, Y;
        ZoneGeoToPlane(9, 1, want[i].lat, want[i].lon, &X, &Y);
        EXPECT_NEAR(r[i].X, X, 1e-6);
        EXPECT_NEAR(r[i].Y, Y, 1e-6);
        EXPECT_EQ(r[i].kind, i % 2 == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE);
        EXPECT_DOUBLE_EQ(r[i].Z, want[i].z);
        EXPECT_EQ(r[i].layer, s.layer[want[i].klass]);
        EXPECT_EQ(r[i].colour, s.colour[want[i].klass]);
    }
    EXPECT_EQ(g_ShowBackDxf, 1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(GsiXmlImportTest, PointsLabelsAndTheEncoding)
{
    const std::string body = "<ElevPt gml:id=\"E1\">\n<pos>\n<gml:Point gml:id=\"E1-g\">\n<gml:pos>35.5 139.5</gml:pos>\n"
                             "</gml:Point>\n</pos>\n<alti>123.4</alti>\n</ElevPt>\n"
                             "<GCP gml:id=\"G1\">\n<name>" + U8(u8"東京") + "</name>\n<pos>\n<gml:Point>\n"
                             "<gml:pos>35.6 139.6</gml:pos>\n</gml:Point>\n</pos>\n<alti>40.0</alti>\n</GCP>\n"
                             "<RdEdg gml:id=\"R1\">\n<loc>\n<gml:posList>\n 35.7 139.7\n 35.71 139.71\n</gml:posList>\n"
                             "</loc>\n</RdEdg>\n</Dataset>\n";
    struct Case { const char* declaration; bool converted; };
    for (const Case& c : {Case{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
                          Case{"<?xml version=\"1.0\" encoding=\"utf8\"?>", true},
                          Case{"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", false}}) {
        SCOPED_TRACE(c.declaration);
        DiscardDxfStore();
        ASSERT_EQ(Import(std::string(c.declaration) + "\n<Dataset>\n" + body), 0);
        const std::vector<stDxfVertex> r = Records();
        ASSERT_EQ(r.size(), 4u);
        const stMapClassStyle s = Style();
        EXPECT_EQ(r[0].kind, DXF_KIND_TEXT);
        EXPECT_DOUBLE_EQ(r[0].Z, 123.4);
        EXPECT_STREQ(r[0].text, "123.4");
        EXPECT_DOUBLE_EQ(r[0].textHeight, 3.0);
        EXPECT_EQ(r[0].layer, s.layer[GSI_ELEVATION_POINT]);
        EXPECT_EQ(r[1].kind, DXF_KIND_TEXT);
        EXPECT_EQ(r[1].layer, s.layer[GSI_CONTROL_POINT]);
        EXPECT_DOUBLE_EQ(r[1].Z, 40.0);
        // The <alti> after <name> gives the label, as the reader meets them.
        EXPECT_STREQ(r[1].text, "40.0");
        EXPECT_EQ(r[2].kind, DXF_KIND_FIRST);
        EXPECT_EQ(r[3].kind, DXF_KIND_CONTINUE);
        EXPECT_EQ(r[3].layer, s.layer[GSI_ROAD_EDGE]);
        EXPECT_DOUBLE_EQ(r[3].Z, 0);
    }
    // A name converted from UTF-8 (the label of a boundary point, which has no <alti>).
    DiscardDxfStore();
    ASSERT_EQ(Import(kHead + "<AdmPt gml:id=\"A1\">\n<pos>\n<gml:pos>35.6 139.6</gml:pos>\n</pos>\n<name>" +
                     U8(u8"東京") + "</name>\n</AdmPt>\n</Dataset>\n"),
              0);
    ASSERT_EQ(g_DxfVertexCount, 1);
    EXPECT_EQ(std::string(Records()[0].text), Utf8ToCp932(U8(u8"東京")));
}

TEST_F(GsiXmlImportTest, DemGridAtItsCellCentres)
{
    // Ground below sea level keeps its height; only the -9999 mark is no data (0).
    ASSERT_EQ(Import(Dem({"10.00", "11.00", "-9999.", "-1.25", "14.00", "15.00"})), 0);
    const std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 6u);
    const double dLat = 0.0002 / 2, dLon = 0.0003 / 3;   // cells of about 11 x 9 m
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int row = i / 3, col = i % 3;
        double X, Y;
        ZoneGeoToPlane(9, 1, 35.6602 - (row + 0.5) * dLat, 139.75 + (col + 0.5) * dLon, &X, &Y);
        EXPECT_NEAR(r[i].X, X, 0.01);
        EXPECT_NEAR(r[i].Y, Y, 0.01);
        EXPECT_EQ(r[i].kind, DXF_KIND_TEXT);
        EXPECT_DOUBLE_EQ(r[i].textHeight, 1);
        EXPECT_EQ(r[i].layer, Style().layer[GSI_ELEVATION_POINT]);
    }
    EXPECT_DOUBLE_EQ(r[2].Z, 0);
    EXPECT_STREQ(r[2].text, "0");
    EXPECT_DOUBLE_EQ(r[3].Z, -1.25);
    EXPECT_STREQ(r[3].text, "-1.25");
    EXPECT_DOUBLE_EQ(r[4].Z, 14);
    EXPECT_STREQ(r[4].text, "14.00");
    // A start point further on: the values begin at its cell.
    DiscardDxfStore();
    ASSERT_EQ(Import(Dem({"1", "2", "3", "4"}, "2 0")), 0);
    ASSERT_EQ(g_DxfVertexCount, 4);
    double X, Y;
    ZoneGeoToPlane(9, 1, 35.6602 - 0.5 * dLat, 139.75 + 2.5 * dLon, &X, &Y);
    EXPECT_NEAR(Records()[0].X, X, 0.01);
    EXPECT_NEAR(Records()[0].Y, Y, 0.01);
    ZoneGeoToPlane(9, 1, 35.6602 - 1.5 * dLat, 139.75 + 0.5 * dLon, &X, &Y);
    EXPECT_NEAR(Records()[1].X, X, 0.01);
}

// A grid value has a place only in a cell of its grid: more values than the
// cells after the start point, a start point outside the grid, or values of a
// file that never gives its grid refuse the file at the first value without a
// cell (never drawn beyond the grid or at 0, 0).
TEST_F(GsiXmlImportTest, DemValuesWithoutACellRefuseTheFile)
{
    const std::string noGrid = kHead + "<DEM>\n<gml:tupleList>\n" + U8(u8"地表面") + ",1.50\n</gml:tupleList>\n</DEM>\n</Dataset>\n";
    const char8_t* kOutside = u8"格子のセルより多い値です（開始点から数えて格子の外になります）";
    const char8_t* kNoGrid = u8"値の格子 (範囲と図郭) がありません";
    struct Case {
        const char* what;
        std::string text;
        std::string needle;   // the line named
        const char8_t* reason;
    };
    const Case cases[] = {
        {"a value more than cells", Dem({"1", "2", "3", "4", "5", "6", "7"}), ",7", kOutside},
        {"past the last cell from the start point", Dem({"1", "2", "3"}, "2 1"), ",2", kOutside},
        {"a start column beyond the grid", Dem({"1", "2"}, "5 0"), ",1", kOutside},
        {"no grid", noGrid, ",1.50", kNoGrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(c.text), -1);
        EXPECT_EQ(g_DxfVertexCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  RefusedAtLineText(dir.File("a.xml"), LineOf(SplitLines(c.text), c.needle), U8(c.reason)));
    }
}

// A line past the 64 KiB the reader sees, whose cut falls inside a value (a
// longitude "000...0139.501" would read as 0): refused with its line.
TEST_F(GsiXmlImportTest, ALineTooLongRefusesTheFile)
{
    const std::string pos2 = "35.501 " + std::string(IMPORT_LINE_MAX_BYTES, '0') + "139.501";
    const std::string text = kHead + Contour("100.0", false, "35.5 139.5", pos2.c_str()) + "</Dataset>\n";
    EXPECT_EQ(Import(text), -1);
    EXPECT_EQ(g_DxfVertexCount, 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.xml"), LineOf(SplitLines(text), "35.501 "),
                                                           Cp932ToUtf8(LINE_TOO_LONG_TEXT)));
}

// A drawing let go for a first file that is then refused (a line too long) comes back.
TEST_F(GsiXmlImportTest, ADrawingLetGoForARefusedFirstFileComesBack)
{
    const std::string pos2 = "35.501 " + std::string(IMPORT_LINE_MAX_BYTES, '0') + "139.501";
    ExpectDrawingLetGoForARefusedFileBack(
        ui, [this](const std::string& text, int32_t index) { return Import(text, index); },
        kHead + Contour("100.0", false, "35.5 139.5", "35.501 139.501") + "</Dataset>\n",
        kHead + Contour("100.0", false, "35.5 139.5", pos2.c_str()) + "</Dataset>\n");
}

TEST_F(GsiXmlImportTest, ScanEmptyAndCutFiles)
{
    for (const auto& [text, zone] : {std::pair<std::string, int32_t>{kHead + Contour("10", true, "43.0 141.3", "43.1 141.3"), 12},
                                     std::pair<std::string, int32_t>{Dem({"1"}), 9}}) {
        g_PlaneZone = 1;
        ASSERT_TRUE(WriteFileBytes(dir.File("s.xml"), text));
        EXPECT_EQ(ImportGsiXml(GSI_SCAN, dir.File("s.xml").c_str(), 0, Style()), 0);
        EXPECT_EQ(g_PlaneZone, zone);
    }
    EXPECT_EQ(g_DxfVertexCount, 0);
    g_PlaneZone = 9;

    const std::string cut = kHead + Contour("10", true, "35.5 139.5", "35.6 139.6");
    struct Case { const char* name; std::string text; int32_t records; const char8_t* says; };
    const Case cases[] = {
        {"none.xml", kHead + "<a>text</a>\n</Dataset>\n", 0, u8"読み込める地物がありません"},
        {"cut.xml", cut.substr(0, cut.find("</gml:posList>")), 2, u8"地物の途中で終わっています"},
        {"binary.xml", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 0, u8"読み込める地物がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(c.text, 0, c.name), 0);
        EXPECT_EQ(g_DxfVertexCount, c.records);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(c.says)), std::string::npos) << ui.MessageBoxes()[0].text;
    }
    EXPECT_EQ(ImportGsiXml(GSI_READ, dir.File("missing.xml").c_str(), 0, Style()), -1);
}

// The read without its command: the result comes back as a code, nothing is
// shown, and only Finish marks the drawing as loaded.
TEST_F(GsiXmlImportTest, ReadGivesItsResultWithoutMessages)
{
    const std::string whole = kHead + Contour("10", true, "35.5 139.5", "35.6 139.6") + "</Dataset>\n";
    struct Case { const char* name; std::string text; GsiXmlResult result; int32_t records; };
    const Case cases[] = {
        {"whole.xml", whole, GsiXmlResult::Read, 2},
        {"none.xml", kHead + "<a>text</a>\n</Dataset>\n", GsiXmlResult::NoFeatures, 0},
        {"cut.xml", whole.substr(0, whole.find("</gml:posList>")), GsiXmlResult::Unfinished, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        ASSERT_TRUE(WriteFileBytes(dir.File(c.name), c.text));
        CGsiXmlFile file(dir.File(c.name).c_str());
        ASSERT_TRUE(file.Opened());
        EXPECT_EQ(file.Bytes(), c.text.size());
        CMapVectorSink sink;
        NoFeedback quiet;
        EXPECT_EQ(file.Read(Style(), sink, quiet), c.result);
        EXPECT_EQ(sink.Added(), c.records);
        EXPECT_EQ(g_DxfGeoref.dxfLoaded, 0);
        EXPECT_TRUE(ui.MessageBoxes().empty());
    }
    EXPECT_FALSE(CGsiXmlFile(dir.File("missing.xml").c_str()).Opened());
}

} // namespace

// Each bad number of BadFields in each number of a basic-item file (an
// elevation, a coordinate line of a list, a point's position), and the line
// cut before it: refused with the line and the reason, the store as it was. A
// file cut each way is told.
TEST_F(GsiXmlImportTest, BadNumbersRefuseTheFile)
{
    const std::string text = std::string("<?xml version=\"1.0\"?>\n<Dataset>\n") +
                             Contour("100.0", true, "35.5 139.5", "35.501 139.501") +
                             "<ElevPt gml:id=\"E1\">\n<pos>\n<gml:Point gml:id=\"E1-g\">\n<gml:pos>35.6 139.6</gml:pos>\n"
                             "</gml:Point>\n</pos>\n<alti>123.4</alti>\n</ElevPt>\n</Dataset>";
    const std::vector<std::string> lines = SplitLines(text);
    const auto lineOf = [&](const std::string& needle) { return LineOf(lines, needle); };
    const std::vector<stNumberPlace> places = {
        {lineOf("<alti>100.0"), "100.0"}, {lineOf("35.5 139.5"), "35.5"},   {lineOf("35.5 139.5"), "139.5"},
        {lineOf("35.501"), "139.501"},     {lineOf("<gml:pos>"), "35.6"},    {lineOf("<gml:pos>"), "139.6"},
        {lineOf("<alti>123.4"), "123.4"},
    };
    ASSERT_EQ(Import(text), 0);
    const size_t whole = Records().size();
    ASSERT_EQ(whole, 3u);
    for (const stNumberVariant& v : NumberVariants(lines, places)) {
        SCOPED_TRACE(v.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        const int result = Import(v.file);
        // A coordinate line cut before its first number is a blank line: the
        // list has one vertex fewer.
        if (!v.bad && v.place.text == "35.5") {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Records().size(), whole - 1);
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(g_DxfVertexCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("a.xml"), v));
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        Import(CutFile(text + "\n", cut));
        EXPECT_LT(Records().size(), whole);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);   // what the file held and where it ends is told
    }
}

// A position that is no latitude and longitude (given longitude first, or
// beyond the poles or the date line), in a point, a coordinate list or a DEM
// envelope, is refused at its line: projected, it would lie thousands of km
// from the file's map.
TEST_F(GsiXmlImportTest, APositionBeyondLatitudeOrLongitudeRefusesTheFile)
{
    const std::string point = "<ElevPt gml:id=\"E1\">\n<pos>\n<gml:Point gml:id=\"E1-g\">\n<gml:pos>%s</gml:pos>\n"
                              "</gml:Point>\n</pos>\n<alti>123.4</alti>\n</ElevPt>\n";
    const auto elevPt = [&](const char* pos) {
        std::string t = point;
        t.replace(t.find("%s"), 2, pos);
        return t;
    };
    const auto file = [](const std::string& body) { return kHead + body + "</Dataset>\n"; };
    const struct {
        const char* name;
        std::string text;
        const char* badLine;
    } cases[] = {
        {"point, longitude first", file(elevPt("139.6 35.6")), "139.6 35.6"},
        {"point beyond -90", file(elevPt("-90.001 139.6")), "-90.001"},
        {"point beyond 180", file(elevPt("35.6 180.001")), "180.001"},
        {"list, longitude first", file(Contour("100.0", true, "35.5 139.5", "139.501 35.501")), "139.501 35.501"},
        {"list beyond 90", file(Contour("100.0", true, "90.5 139.5", "35.501 139.501")), "90.5 139.5"},
        {"DEM envelope, longitude first",
         GsiDemText(3, 2, {"1", "2", "3", "4", "5", "6"}, "0 0", 139.75, 35.66, 139.7503, 35.6602), "<gml:lowerCorner>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        const std::string& text = c.text;
        EXPECT_EQ(Import(text), -1);
        EXPECT_EQ(g_DxfVertexCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.xml"), LineOf(SplitLines(text), c.badLine),
                                                               FaultReason(NUMBER_OUT_OF_RANGE)));
    }
}

// A file that ends before its root element closes was cut short, wherever the
// cut falls: between two features, or inside one before its first position.
// The features read whole are kept, and the message names the line the file
// ends at.
TEST_F(GsiXmlImportTest, AFileCutBetweenOrBeforeFeaturesIsTold)
{
    const std::string first = kHead + Contour("100.0", false, "35.5 139.5", "35.501 139.501");
    const std::string second = Contour("-50.5", true, "35.6 139.6", "35.601 139.601");
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        {"between features", first},
        {"inside a feature before its positions", first + second.substr(0, second.find("<loc>"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(c.text), 0);
        EXPECT_EQ(g_DxfVertexCount, 2);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(dir.File("a.xml")), 0u) << said;
        EXPECT_EQ(reader_mutations::LineNamedIn(said), std::count(c.text.begin(), c.text.end(), '\n')) << said;
    }
}

// A contour, elevation point or control point without an <alti> has no
// height of its own: left out, counted and told with the line that closes the
// first, never drawn at the height of the feature before it (or at 0 m).
TEST_F(GsiXmlImportTest, FeaturesWithoutTheirElevationAreLeftOutAndTold)
{
    std::string bare = Contour("0", true, "35.6 139.6", "35.601 139.601");
    bare.erase(bare.find("<alti>"), std::strlen("<alti>0</alti>\n"));
    const std::string before = Contour("100.0", true, "35.5 139.5", "35.501 139.501");
    const std::string point = "<ElevPt gml:id=\"E2\">\n<pos>\n<gml:Point gml:id=\"E2-g\">\n<gml:pos>35.7 139.7</gml:pos>\n"
                              "</gml:Point>\n</pos>\n</ElevPt>\n";
    const std::string control = "<GCP gml:id=\"G2\">\n<name>G</name>\n<pos>\n<gml:Point>\n<gml:pos>35.7 139.7</gml:pos>\n"
                                "</gml:Point>\n</pos>\n</GCP>\n";
    struct Case {
        const char* what;
        std::string body;
        const char* end;   // the closing tag of the first feature left out
        bool last;         // its last occurrence, else its first
        int count;
    };
    const Case cases[] = {
        {"a contour after one with its elevation", before + bare, "</Cntr>", true, 1},
        {"an elevation point after a contour", before + point, "</ElevPt>", true, 1},
        {"a control point after a contour", before + control, "</GCP>", true, 1},
        {"the first contour and a point", bare + before + point, "</Cntr>", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = kHead + c.body + "</Dataset>\n";
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(text), 0);
        const std::vector<stDxfVertex> r = Records();
        ASSERT_EQ(r.size(), 2u);   // the contour at 100 m
        for (const stDxfVertex& v : r) EXPECT_EQ(v.Z, 100.0);
        EXPECT_EQ(r[0].kind, DXF_KIND_FIRST);
        const std::string upTo = text.substr(0, c.last ? text.rfind(c.end) : text.find(c.end));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  dir.File("a.xml") + "\n" + U8(u8"標高 (<alti>) のない等高線・標高点・基準点 ") + std::to_string(c.count) +
                      U8(u8" 個は読み込みませんでした（最初は ") +
                      std::to_string(1 + std::count(upTo.begin(), upTo.end(), '\n')) + U8(u8" 行目）。\n"));
    }
}

// A file cut inside a feature keeps what it read of it without its
// attributes: a road edge or a contour before its <alti> is not drawn at the
// height of the contour before it.
TEST_F(GsiXmlImportTest, AFeatureCutShortKeepsNoHeightOfTheOneBefore)
{
    const std::string before = Contour("100.0", true, "35.5 139.5", "35.501 139.501");
    const std::string road = "<RdEdg gml:id=\"R1\">\n<loc>\n<gml:posList>\n 35.7 139.7\n 35.71 139.71\n";
    const std::string contour = Contour("200.0", false, "35.6 139.6", "35.601 139.601");
    for (const std::string& cut : {road, contour.substr(0, contour.find("</gml:posList>"))}) {
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(kHead + before + cut), 0);
        const std::vector<stDxfVertex> r = Records();
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[1].Z, 100.0);
        EXPECT_EQ(r[2].Z, 0.0);
        EXPECT_EQ(r[3].Z, 0.0);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    }
}

// The reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming its file and line with the
// store as it was, or read as exactly the records the file holds.
TEST_F(GsiXmlImportTest, MutationSweep)
{
    const reader_mutations::Reader read = SweepRead();
    // The positions are latitudes and longitudes: the plane coordinates are computed.
    reader_mutations::Family gsi{"GSI XML",
                                 kHead + Contour("100.0", false, "35.5 139.5", "35.501 139.501") +
                                     Contour("-50.5", true, "35.6 139.6", "35.601 139.601") +
                                     "<ElevPt gml:id=\"E1\">\n<pos>\n<gml:Point gml:id=\"E1-g\">\n"
                                     "<gml:pos>35.55 139.55</gml:pos>\n</gml:Point>\n</pos>\n<alti>123.4</alti>\n"
                                     "</ElevPt>\n</Dataset>\n",
                                 false, ' ', read};
    gsi.computed = true;
    EXPECT_EQ(reader_mutations::Sweep(gsi, reader_mutations::ALL_SLIPS), "");
}

// The elevation grid and the line and point features other than contours,
// swept as above.
TEST_F(GsiXmlImportTest, GridAndFeatureMutationSweep)
{
    const reader_mutations::Reader read = SweepRead();
    const std::string features =
        kHead +
        "<RdEdg gml:id=\"R1\">\n<fid>abc</fid>\n<loc>\n<gml:Curve gml:id=\"R1-g\" srsName=\"fguuid:jgd2011.bl\">\n"
        "<gml:segments>\n<gml:LineStringSegment>\n<gml:posList>\n35.5 139.5\n35.501 139.5015\n35.5025 139.502\n"
        "</gml:posList>\n</gml:LineStringSegment>\n</gml:segments>\n</gml:Curve>\n</loc>\n</RdEdg>\n"
        "<GCP gml:id=\"G1\">\n<pos>\n<gml:Point gml:id=\"G1-g\">\n<gml:pos>35.55 139.55</gml:pos>\n</gml:Point>\n</pos>\n"
        "<alti>45.25</alti>\n</GCP>\n</Dataset>\n";
    // The positions are latitudes and longitudes: the plane coordinates are computed.
    reader_mutations::Family grid{"GSI XML grid", Dem({"10.25", "11.50", "-1.75", "13.00", "14.125", "15.50"}), false,
                                  ',', read};
    grid.computed = true;
    reader_mutations::Family lines{"GSI XML road edge and control point", features, false, ' ', read};
    lines.computed = true;
    EXPECT_EQ(reader_mutations::Sweep(grid, reader_mutations::ALL_SLIPS) + reader_mutations::Sweep(lines, reader_mutations::ALL_SLIPS), "");
}

// A document without an encoding declaration is read as UTF-8 when its bytes are
// UTF-8 (and no CP932), else as CP932; a declared UTF-8 name with a character
// CP932 lacks is read with "?" for it, and the lines that held one are told.
TEST_F(GsiXmlImportTest, UndeclaredUtf8AndCharactersCp932LacksAreTold)
{
    const auto adm = [](const std::string& name) {
        return "<AdmPt gml:id=\"A1\">\n<pos>\n<gml:pos>35.6 139.6</gml:pos>\n</pos>\n<name>" + name
            + "</name>\n</AdmPt>\n</Dataset>\n";
    };
    const std::string lake = U8(u8"東京湖");
    struct Case { std::string text; std::string name; bool told; };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<Dataset>\n" + adm(lake), Utf8ToCp932(lake), false},
        {"<Dataset>\n" + adm(Utf8ToCp932(lake)), Utf8ToCp932(lake), false},
        {kHead + adm("Caf" + U8(u8"é")), "Caf?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        ASSERT_EQ(Import(c.text), 0);
        ASSERT_EQ(g_DxfVertexCount, 1);
        EXPECT_EQ(std::string(Records()[0].text), c.name);
        if (!c.told) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"UTF-8 のテキストとして読みました。1 行に")), std::string::npos)
            << ui.MessageBoxes()[0].text;
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"最初: 7 行目")), std::string::npos) << ui.MessageBoxes()[0].text;
    }
}
