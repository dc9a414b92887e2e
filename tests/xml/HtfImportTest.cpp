// HTF map files into the background store: sheets, zones and classes, the four
// coordinate systems, and files that are cut short, wrong or too big.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "exchange/TextLineSource.h"
#include "points/RandomSet.h"
#include "resources/ProgramResources.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "tests/xml/NumberVariants.h"
#include "xml/HtfImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<stDxfVertex> Records() { return StoredVectors(); }
stMapClassStyle Style() { return ClassStyle(20, 2.5); }

class HtfImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        DiscardDxfStore();
        g_PlaneZone = 12;
        g_DatumChoice = 1;
    }
    int Import(const std::string& text, int32_t index = 0, const char* name = "a.htf")
    {
        EXPECT_TRUE(WriteFileBytes(dir.File(name), text));
        return ImportHtfFile(HTF_READ, dir.File(name).c_str(), index, Style());
    }
    int32_t Scan(const std::string& text)
    {
        EXPECT_TRUE(WriteFileBytes(dir.File("s.htf"), text));
        EXPECT_EQ(ImportHtfFile(HTF_SCAN, dir.File("s.htf").c_str(), 0, Style()), 0);
        return g_PlaneZone;
    }
    TestTempDir dir;
    HeadlessUi ui;
};

TEST(HtfRules, SheetsZonesAndClasses)
{
    struct Sheet { int64_t code; double s, w, n, e; };
    for (const Sheet& c : {Sheet{6441, 42.0 + 2.0 / 3, 141, 43.0 + 1.0 / 3, 142},
                           Sheet{644142, 43.0, 141.25, 43.0 + 1.0 / 12, 141.375},
                           Sheet{64414277, 43.0, 141.25, 43.0 + 1.0 / 12, 141.375}}) {
        stMapSheet sheet;
        ASSERT_TRUE(MapMeshSheet(c.code, &sheet)) << c.code;
        EXPECT_NEAR(sheet.south, c.s, 1e-12) << c.code;
        EXPECT_NEAR(sheet.west, c.w, 1e-12) << c.code;
        EXPECT_NEAR(sheet.north, c.n, 1e-12) << c.code;
        EXPECT_NEAR(sheet.east, c.e, 1e-12) << c.code;
    }
    stMapSheet sheet;
    for (int64_t bad : {0, -5, 64414})
        EXPECT_FALSE(MapMeshSheet(bad, &sheet)) << bad;

    // The zone of the nearest true origin: an origin is its own zone.
    struct Zone { double lat, lon; int32_t zone; };
    for (const Zone& z : {Zone{35.7, 139.7, 9}, Zone{43.0, 141.3, 12}, Zone{43.0, 140.0, 11}, Zone{26.2, 127.7, 15}})
    {
        int32_t zone = 0;
        GuessPlaneZone(z.lat, z.lon, &zone);
        EXPECT_EQ(zone, z.zone) << z.lat << " " << z.lon;
    }
    for (int32_t k = 1; k <= PLANE_ZONE_COUNT; ++k) {
        int32_t zone = 0;
        GuessPlaneZone(g_ZoneOrigins.latitude[k], g_ZoneOrigins.longitude[k], &zone);
        EXPECT_EQ(zone, k);
    }

    struct Class { int32_t code, subcode; int klass; };
    for (const Class& c : {Class{111, 1, 0}, Class{111, 2, 1}, Class{111, 3, 2}, Class{121, 1, 3}, Class{122, 2, 4},
                           Class{121, 3, 5}, Class{122, 4, 6}, Class{121, 5, 7}, Class{122, 6, 8}, Class{122, 7, 3},
                           Class{300, 2, 9}})
        EXPECT_EQ(HtfFeatureClass(c.code, c.subcode), c.klass) << c.code << "/" << c.subcode;
}

TEST_F(HtfImportTest, RealmRecordsTakeTheirClassesAndKeepTheSubcode)
{
    const std::string label = Utf8ToCp932(U8(u8"札幌市中央区北一条西二丁目の交差点付近です"));
    ASSERT_EQ(Import("%COORDSYSTEM REALM\n"
                     "%LINE 3 111 2 100.0\r\n"
                     "10.5 20.25\r\n11 21\r\n12 22\r\n"
                     "%POINT 121 4 Lake\n5 6\n"
                     "%POINT 121\n7 8\n"
                     "%AREA 2 500 1 3.5\n1 2\n3 4\n"
                     "%POINT 300 1 " + label + "\n9 10\n"),
              0);
    const std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 8u);
    const stMapClassStyle s = Style();
    struct Want { uint8_t kind; double X, Y, Z; int klass; const char* text; double height; };
    const Want want[] = {{DXF_KIND_FIRST, 20.25, 10.5, 100, 1, "", 0},     {DXF_KIND_CONTINUE, 21, 11, 100, 1, "", 0},
                         {DXF_KIND_CONTINUE, 22, 12, 100, 1, "", 0},       {DXF_KIND_TEXT, 6, 5, 0, 6, "Lake", 2.5},
                         {DXF_KIND_TEXT, 8, 7, 0, 6, "Lake", 2.5},         {DXF_KIND_FIRST, 2, 1, 3.5, 9, "", 0},
                         {DXF_KIND_CONTINUE, 4, 3, 3.5, 9, "", 0},         {DXF_KIND_TEXT, 10, 9, 0, 9, nullptr, 2.5}};
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].kind, want[i].kind);
        EXPECT_DOUBLE_EQ(r[i].X, want[i].X);
        EXPECT_DOUBLE_EQ(r[i].Y, want[i].Y);
        EXPECT_DOUBLE_EQ(r[i].origX, want[i].X);
        EXPECT_DOUBLE_EQ(r[i].origY, want[i].Y);
        EXPECT_DOUBLE_EQ(r[i].Z, want[i].Z);
        EXPECT_DOUBLE_EQ(r[i].textHeight, want[i].height);
        EXPECT_EQ(r[i].layer, s.layer[want[i].klass]);
        EXPECT_EQ(r[i].colour, s.colour[want[i].klass]);
        if (want[i].text) EXPECT_STREQ(r[i].text, want[i].text);
    }
    // The long label is cut to the field on a character boundary.
    EXPECT_EQ(std::strlen(r[7].text), 34u);
    EXPECT_EQ(std::string(r[7].text), label.substr(0, 34));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_ShowBackDxf, 1);
    EXPECT_EQ(g_DxfGeoref.dxfLoaded, 1);
    EXPECT_EQ(g_DxfGeoref.inForce, 0);
    EXPECT_NE(std::string(g_DxfFilePath).find("/a.DXF"), std::string::npos);
}

TEST_F(HtfImportTest, GeographicCoordinatesAndTheZoneScan)
{
    // Seconds: 504000" east is 140°, 154800" north is 43°.
    const std::string seconds = "%COORDSYSTEM BLSECOND\n%LINE 1 111 1 0\n504000 154800\n";
    const std::string degrees = "%COORDSYSTEM BLDEGREE\n%LINE 1 111 1 0\n140 43\n";
    g_PlaneZone = 2;
    EXPECT_EQ(Scan(seconds), 11);
    g_PlaneZone = 2;
    EXPECT_EQ(Scan(degrees), 11);
    g_PlaneZone = 2;
    EXPECT_EQ(Scan("%MESHCODE 6441\n%LINE 1 111 1 0\n140 43\n"), 11);   // the sheet's south-west corner
    EXPECT_EQ(Scan("%COORDSYSTEM REALM\n%LINE 1 111 1 0\n140 43\n"), 11);  // unchanged
    EXPECT_EQ(g_DxfVertexCount, 0);

    for (int32_t datum : {1, 0}) {
        SCOPED_TRACE(datum);
        DiscardDxfStore();
        g_DatumChoice = datum;
        g_PlaneZone = 11;
        ASSERT_EQ(Import(seconds + degrees), 0);
        const std::vector<stDxfVertex> r = Records();
        ASSERT_EQ(r.size(), 2u);
        double X, Y;
        ZoneGeoToPlane(11, datum, 43.0, 140.0, &X, &Y);
        for (const stDxfVertex& v : r) {
            EXPECT_NEAR(v.X, X, 1e-6);
            EXPECT_NEAR(v.Y, Y, 1e-6);
        }
    }
}

// Geographic coordinates that are no longitude and latitude (latitude given
// first, or beyond the poles or the date line) are refused at their line: they
// would be drawn thousands of km from the map. Plane and sheet coordinates
// have no such bound.
TEST_F(HtfImportTest, GeographicCoordinatesBeyondLatitudeOrLongitudeRefuseTheFile)
{
    const struct {
        const char* name;
        const char* system;
        const char* coordinates;
    } cases[] = {
        {"degrees, latitude first", "BLDEGREE", "43 140"},
        {"degrees beyond 180", "BLDEGREE", "180.5 43"},
        {"degrees beyond -90", "BLDEGREE", "140 -90.5"},
        {"seconds, latitude first", "BLSECOND", "154800 504000"},
        {"seconds beyond 90", "BLSECOND", "504000 325800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        const std::string text = std::string("%COORDSYSTEM ") + c.system + "\n%LINE 2 111 1 0\n" +
                                 (c.system == std::string("BLSECOND") ? "504000 154800" : "140 43") + "\n" +
                                 c.coordinates + "\n";
        EXPECT_EQ(Import(text), -1);
        EXPECT_EQ(g_DxfVertexCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.htf"), 4, FaultReason(NUMBER_OUT_OF_RANGE)));
    }
    DiscardDxfStore();
    EXPECT_EQ(Import("%COORDSYSTEM REALM\n%LINE 1 111 1 0\n-35000.5 120000.25\n"), 0);
    EXPECT_EQ(g_DxfVertexCount, 1);
}

TEST_F(HtfImportTest, NormalizedCoordinatesArePlacedOnTheSheet)
{
    // The sheet 644142 in zone 12 with the range 0..1000 (south..north) by 0..2000 (west..east).
    double cornerX[4], cornerY[4];   // SW, NW, NE, SE
    const double lat[4] = {43.0, 43.0 + 1.0 / 12, 43.0 + 1.0 / 12, 43.0}, lon[4] = {141.25, 141.25, 141.375, 141.375};
    for (int i = 0; i < 4; ++i) ZoneGeoToPlane(12, 1, lat[i], lon[i], &cornerX[i], &cornerY[i]);
    const std::string points = "%LINE 5 111 1 0\n0 0\n0 1000\n2000 1000\n2000 0\n1000 500\n";
    for (const char* head : {"%COORDSYSTEM NORMALIZED\n%COORDDOMAIN 0 1000 0 2000\n%MESHCODE 644142\n",
                             "%COORDSYSTEM NORMALIZED\n%MESHCODE 644142\n%COORDDOMAIN 0 1000 0 2000\n"}) {
        SCOPED_TRACE(head);
        DiscardDxfStore();
        ASSERT_EQ(Import(std::string(head) + points), 0);
        const std::vector<stDxfVertex> r = Records();
        ASSERT_EQ(r.size(), 5u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r[i].X, cornerX[i], 1e-3) << i;
            EXPECT_NEAR(r[i].Y, cornerY[i], 1e-3) << i;
        }
        // The middle of the range goes where the sheet's diagonals cross (the
        // four-corner mapping keeps straight lines).
        const double ax = cornerX[2] - cornerX[0], ay = cornerY[2] - cornerY[0];   // SW -> NE
        const double bx = cornerX[3] - cornerX[1], by = cornerY[3] - cornerY[1];   // NW -> SE
        const double t = ((cornerX[1] - cornerX[0]) * by - (cornerY[1] - cornerY[0]) * bx) / (ax * by - ay * bx);
        EXPECT_NEAR(r[4].X, cornerX[0] + t * ax, 1e-3);
        EXPECT_NEAR(r[4].Y, cornerY[0] + t * ay, 1e-3);
        // The georeference is the identity again afterwards.
        EXPECT_EQ(g_DxfGeoref.inForce, 0);
        EXPECT_EQ(g_DxfGeoref.projective, 0);
        EXPECT_DOUBLE_EQ(g_DxfGeoref.a, 1.0);
    }
    // Without a sheet the map coordinates stay as they are: X the second number.
    DiscardDxfStore();
    ASSERT_EQ(Import("%COORDSYSTEM NORMALIZED\n%COORDDOMAIN 0 1000 0 2000\n" + points), 0);
    ASSERT_EQ(g_DxfVertexCount, 5);
    EXPECT_DOUBLE_EQ(Records()[2].X, 1000);
    EXPECT_DOUBLE_EQ(Records()[2].Y, 2000);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // A range of two numbers places nothing, and says so.
    DiscardDxfStore();
    ASSERT_EQ(Import("%COORDSYSTEM NORMALIZED\n%COORDDOMAIN 0 1000\n%MESHCODE 644142\n" + points), 0);
    EXPECT_EQ(g_DxfVertexCount, 5);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"変換せずに")), std::string::npos);
}

// A second-level code's fifth and sixth digits run 0 to 7, and a code above
// 10000 has at least six digits: any other names no sheet (644198 would be a
// sheet inside the next first-level one). Refused naming its line, never
// placed on a wrong sheet or left as map coordinates without a word.
TEST_F(HtfImportTest, AMeshCodeThatNamesNoSheetRefusesTheFile)
{
    const std::string points = "%LINE 2 111 1 0\n0 0\n2000 1000\n";
    for (const char* code : {"644198", "644182", "64418899", "64414"}) {
        SCOPED_TRACE(code);
        stMapSheet sheet;
        EXPECT_FALSE(MapMeshSheet(std::stoll(code), &sheet));
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(std::string("%COORDSYSTEM NORMALIZED\n%COORDDOMAIN 0 1000 0 2000\n%MESHCODE ") + code + "\n" + points),
                  -1);
        EXPECT_EQ(g_DxfVertexCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  RefusedAtLineText(dir.File("a.htf"), 3, U8(u8"図郭のメッシュコードになっていません")));
    }
}

TEST_F(HtfImportTest, ShortWrongAndUnreadableFiles)
{
    struct Case { const char* name; std::string text; int32_t records; const char8_t* says; int result = 0; };
    const Case cases[] = {
        // The file ends inside a record: what was read stays, and it is told.
        {"cut", "%LINE 5 111 1 0\n1 2\n3 4\n", 2, u8"足りないレコード"},
        // A record cut short by the next one: the next is read as a record.
        {"next", "%LINE 3 111 1 0\n1 2\n%POINT 111 1 P\n5 6\n", 2, u8"足りないレコード"},
        // A coordinate line that is no two numbers refuses the file.
        {"words", "%LINE 3 111 1 0\n1 2\nabc\n5 6\n", 0, u8"3 行目: 数値になっていません", -1},
        {"wrong", "<?xml version=\"1.0\"?>\n<a>1 2</a>\n", 0, u8"HTF のレコードがありません"},
        {"binary", std::string("\0\1\2%\xff\n\0", 7), 0, u8"HTF のレコードがありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(c.text, 0, c.name), c.result);
        EXPECT_EQ(g_DxfVertexCount, c.records);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(c.says)), std::string::npos) << ui.MessageBoxes()[0].text;
    }
    const std::vector<stDxfVertex> r = Records();
    ui.ClearMessageBoxes();
    EXPECT_EQ(ImportHtfFile(HTF_READ, dir.File("missing.htf").c_str(), 0, Style()), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(HtfImportTest, TheFirstFileAsksAndAFullStoreKeepsEarlierFiles)
{
    ASSERT_EQ(Import("%LINE 2 111 1 0\n1 2\n3 4\n"), 0);
    // A second file of the batch appends without asking.
    ASSERT_EQ(Import("%LINE 2 111 1 0\n5 6\n7 8\n", 1), 0);
    EXPECT_EQ(g_DxfVertexCount, 4);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // A first file asks: No keeps the drawing, Yes replaces it.
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_EQ(Import("%LINE 1 111 1 0\n9 9\n"), 0);
    EXPECT_EQ(g_DxfVertexCount, 5);
    ui.AnswerMessageBoxes({IDYES});
    ASSERT_EQ(Import("%LINE 1 111 1 0\n9 9\n"), 0);
    EXPECT_EQ(g_DxfVertexCount, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"現在の背景DXFデータを削除しますか"));

    // The store cannot grow: the file's records go, the earlier ones stay.
    std::string big = "%LINE 300 111 1 0\n";
    for (int i = 0; i < 300; ++i) big += std::to_string(i) + " 1\n";
    const std::vector<stDxfVertex> before = Records();
    ASSERT_EQ(ResizeDxfVertexArray(g_DxfVertexCount + 2), 0);
    g_DxfVertexCapacity = g_DxfVertexCount + 2;
    ui.ClearMessageBoxes();
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(Import(big, 1), -1);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"メモリーが不足しています。")), std::string::npos);
    const std::vector<stDxfVertex> after = Records();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)), 0);
    // With memory there, the same file is read whole.
    EXPECT_EQ(Import(big, 1), 0);
    EXPECT_EQ(g_DxfVertexCount, int32_t(before.size()) + 300);
}

} // namespace

// Each bad number of BadFields in each number of an HTF file (the range, the
// mesh code, a record's count, code, subcode and elevation, a coordinate
// line), and the line cut before it: refused with the line and the reason,
// the store and its georeference as they were. Where the format lets a word
// be left out (a range of fewer than four numbers, an empty code, subcode or
// elevation) the file is read as it stands. A file cut each way is told.
// A line past the 64 KiB the reader sees, whose cut falls inside a value
// ("30 000...040" would read 0 as its second number): refused with its line.
// A drawing let go for a first file that is then refused (a line too long) comes back.
TEST_F(HtfImportTest, ADrawingLetGoForARefusedFirstFileComesBack)
{
    const std::string tooLong = "%LINE 2 111 1 0\n10 20\n30 " + std::string(IMPORT_LINE_MAX_BYTES, '0') + "40\n";
    ExpectDrawingLetGoForARefusedFileBack(
        ui, [this](const std::string& text, int32_t index) { return Import(text, index); }, "%LINE 2 111 1 0\n1 2\n3 4\n",
        tooLong);
}

TEST_F(HtfImportTest, ALineTooLongRefusesTheFile)
{
    const std::string text = "%LINE 2 111 1 0\n10 20\n30 " + std::string(IMPORT_LINE_MAX_BYTES, '0') + "40\n";
    EXPECT_EQ(Import(text), -1);
    EXPECT_EQ(g_DxfVertexCount, 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.htf"), 3, Cp932ToUtf8(LINE_TOO_LONG_TEXT)));
}

TEST_F(HtfImportTest, BadNumbersRefuseTheFile)
{
    const std::vector<std::string> lines = {"%COORDSYSTEM NORMALIZED", "%COORDDOMAIN 0 1000 0 2000",
                                            "%MESHCODE 644142",        "%LINE 2 111 3 100.5",
                                            "10 20",                   "30 40",
                                            "%POINT 121 4 P1",         "50 60"};
    const std::vector<stNumberPlace> places = {
        {2, "1000"}, {2, "2000"}, {3, "644142", true}, {4, "2", true}, {4, "111", true}, {4, "3", true},
        {4, "100.5"}, {5, "10"}, {5, "20"}, {6, "40"}, {7, "121", true}, {7, "4", true}, {8, "50"},
    };
    ASSERT_EQ(Import(JoinLines(lines)), 0);
    const size_t whole = Records().size();
    ASSERT_EQ(whole, 3u);
    for (const stNumberVariant& v : NumberVariants(lines, places)) {
        SCOPED_TRACE(v.name);
        DiscardDxfStore();
        const stDxfGeoref georef = g_DxfGeoref;
        ui.ClearMessageBoxes();
        const int result = Import(v.file);
        const bool left = !v.bad || !*v.bad;   // cut before the word, or the word empty
        if (left && (v.place.line == 2 || v.place.text == "111" || v.place.text == "3" || v.place.text == "100.5" ||
                     v.place.text == "121" || v.place.text == "4")) {
            EXPECT_EQ(result, 0);
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(g_DxfVertexCount, 0);
        EXPECT_EQ(std::memcmp(&g_DxfGeoref, &georef, sizeof georef), 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("a.htf"), v));
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        Import(CutFile(JoinLines(lines), cut));
        EXPECT_LT(Records().size(), whole);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    }
}

// The reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming its file and line with the
// store as it was, or read as exactly the records the file holds.
TEST_F(HtfImportTest, MutationSweep)
{
    const reader_mutations::Reader read = [&](const std::string& text) {
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        const bool imported = Import(text) == 0;
        return StoreReadForSweep(imported, ui.MessageBoxTexts(), dir.File("a.htf"));
    };
    // A record's class code, subcode and elevation may be left out.
    reader_mutations::Family htf{"HTF",
                                 "%COORDSYSTEM REALM\r\n%LINE 3 111 2 100.5\r\n10.5 20.25\r\n11.125 21.5\r\n"
                                 "12.75 -22.5\r\n%POINT 121 4 Lake\r\n5.5 6.25\r\n%AREA 2 500 1 3.5\r\n1.5 2.5\r\n"
                                 "3.25 4.75\r\n",
                                 false, ' ', read};
    htf.ruled = [](const std::string& change, const std::string& line) {
        return change == "empty" && line.rfind('%', 0) == 0;
    };
    EXPECT_EQ(reader_mutations::Sweep(htf, reader_mutations::ALL_SLIPS), "");
}

// A UTF-8 file (as most programs now write text) gives its labels in the
// program's characters; a character CP932 lacks becomes "?" and the file's lines
// that held one are told. The same labels in CP932 read as they are.
TEST_F(HtfImportTest, Utf8LabelsReadAsTheirCharacters)
{
    const std::string lake = U8(u8"札幌の湖");
    const std::string records = "%COORDSYSTEM REALM\n%POINT 121 4 " + lake + "\n5 6\n%POINT 121 4 Caf" + U8(u8"é")
        + "\n7 8\n";
    ASSERT_EQ(Import(records), 0);
    std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(std::string(r[0].text), Utf8ToCp932(lake));
    EXPECT_STREQ(r[1].text, "Caf?");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"UTF-8 のテキストとして読みました。1 行に")), std::string::npos)
        << ui.MessageBoxes()[0].text;
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"最初: 4 行目")), std::string::npos) << ui.MessageBoxes()[0].text;

    ui.ClearMessageBoxes();
    DiscardDxfStore();
    ASSERT_EQ(Import("%COORDSYSTEM REALM\n%POINT 121 4 " + Utf8ToCp932(lake) + "\n5 6\n"), 0);
    r = Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::string(r[0].text), Utf8ToCp932(lake));
    EXPECT_TRUE(ui.MessageBoxes().empty());
}
