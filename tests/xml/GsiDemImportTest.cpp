// DEM XML into the random points: the values at their cell centres, no-data
// values, the start point, the zone of the first file and its confirmation,
// and files that cannot be read whole.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "exchange/TextLineSource.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "points/RandomSet.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "tests/xml/NumberVariants.h"
#include "ui/Set19.h"
#include "xml/GsiDemImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Values(int n, int from = 1)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(std::to_string(from + i) + ".50");
    return v;
}

class GsiDemImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        g_PlaneZone = 9;
        g_DatumChoice = 1;
        g_DataModified = 0;
    }
    std::string Write(const char* name, const std::string& text)
    {
        EXPECT_TRUE(WriteFileBytes(dir.File(name), text));
        return dir.File(name);
    }
    int Read(const std::string& text, const char* name = "a.xml")
    {
        return ImportGsiDemXml(DEM_READ, Write(name, text).c_str());
    }
    static void ExpectAt(const stRndPoint& p, double lat, double lon)
    {
        double X, Y;
        ZoneGeoToPlane(9, 1, lat, lon, &X, &Y);
        EXPECT_NEAR(p.X, X, 0.01);
        EXPECT_NEAR(p.Y, Y, 0.01);
    }
    TestTempDir dir;
    HeadlessUi ui;
};

TEST_F(GsiDemImportTest, EveryValueAtTheCentreOfItsCell)
{
    // 225 x 150 cells of 0.00005 degrees.
    const double d = 0.00005, south = 35.66, west = 139.75, north = south + 150 * d, east = west + 225 * d;
    ASSERT_EQ(Read(GsiDemText(225, 150, Values(225 * 150), "0 0", south, west, north, east)), 0);
    ASSERT_EQ(g_RndCount, 33750);
    ExpectAt(g_RndPoints[1], north - d / 2, west + d / 2);
    ExpectAt(g_RndPoints[226], north - 1.5 * d, west + d / 2);
    ExpectAt(g_RndPoints[33750], south + d / 2, east - d / 2);
    EXPECT_DOUBLE_EQ(g_RndPoints[33750].Z, 33750.5);
    EXPECT_EQ(g_RndPoints[1].flag3, 3);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_STREQ(g_RndPoints[1].name, "");
    EXPECT_EQ(g_RndPoints[33751].clipCode, RND_END_MARK);
    EXPECT_NE(g_RndValid, 0);
    EXPECT_NE(g_DataModified, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(GsiDemImportTest, NoDataStartPointAndAppending)
{
    const double dLat = 0.0002 / 2, dLon = 0.0003 / 3;
    // Ground below sea level (land of a zero-metre zone) is a height like any
    // other; only the -9999 mark is no data.
    ASSERT_EQ(Read(GsiDemText(3, 2, {"10.00", "-9999.", "-1.25", "13.00", "14.00", "15.00"})), 0);
    ASSERT_EQ(g_RndCount, 6);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Z, 0);
    EXPECT_STREQ(g_RndPoints[2].name, "_W");
    EXPECT_NE(g_RndPoints[2].flag1, 0);   // kept out of the TIN
    EXPECT_DOUBLE_EQ(g_RndPoints[3].Z, -1.25);
    EXPECT_STREQ(g_RndPoints[3].name, "");
    EXPECT_EQ(g_RndPoints[3].flag1, 0);
    // A second file appends; its start point (2, 0) moves every value read before it.
    ASSERT_EQ(Read(GsiDemText(3, 2, {"1", "2", "3"}, "2 0"), "b.xml"), 0);
    ASSERT_EQ(g_RndCount, 9);
    EXPECT_DOUBLE_EQ(g_RndPoints[6].Z, 15);
    ExpectAt(g_RndPoints[7], 35.6602 - 0.5 * dLat, 139.75 + 2.5 * dLon);
    ExpectAt(g_RndPoints[8], 35.6602 - 1.5 * dLat, 139.75 + 0.5 * dLon);
    EXPECT_EQ(g_RndPoints[10].clipCode, RND_END_MARK);
}

TEST_F(GsiDemImportTest, AFileThatFailsKeepsOnlyThePointsBeforeIt)
{
    ASSERT_EQ(Read(GsiDemText(3, 2, Values(6))), 0);
    const stRndPoint before = g_RndPoints[6];
    struct Case {
        const char* what;
        std::string text;
        int failAllocations;
        const char8_t* message;
    };
    const Case cases[] = {
        {"grid too large", GsiDemText(100000, 100000, Values(3)), 0, u8"大きすぎて"},
        {"no memory", GsiDemText(300, 300, Values(300 * 300)), 1000, u8"メモリ不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ClearMessageBoxes();
        FailNextGlobalAllocations(c.failAllocations);
        EXPECT_EQ(Read(c.text, "bad.xml"), -1);
        FailNextGlobalAllocations(0);
        EXPECT_EQ(g_RndCount, 6);
        EXPECT_EQ(0, std::memcmp(&g_RndPoints[6], &before, sizeof before));
        EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find("bad.xml"), std::string::npos);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(c.message)), std::string::npos);
    }
    // A missing file: -1 without a message.
    ui.ClearMessageBoxes();
    EXPECT_EQ(ImportGsiDemXml(DEM_READ, dir.File("none.xml").c_str()), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// The read below the command gives its result and shows nothing; a file that
// fails keeps none of its points.
TEST_F(GsiDemImportTest, TheReadGivesItsResult)
{
    struct Case { const char* name; std::string text; GsiDemResult result; int32_t count; };
    const Case cases[] = {
        {"a.xml", GsiDemText(3, 2, Values(6)), GsiDemResult::Read, 6},
        {"b.xml", "<Dataset>\n</Dataset>\n", GsiDemResult::NoValues, 6},
        {"c.xml", GsiDemText(100000, 100000, Values(3)), GsiDemResult::TooLarge, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadGsiDemFile(DEM_READ, Write(c.name, c.text).c_str()), c.result);
        EXPECT_EQ(g_RndCount, c.count);
    }
    EXPECT_EQ(ReadGsiDemFile(DEM_READ, dir.File("none.xml").c_str()), GsiDemResult::NotOpened);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(GsiDemImportTest, ABatchTakesItsZoneFromTheFirstFile)
{
    // North of Hokkaido: zone 12 by the south-west corner.
    const std::string a = Write("a.xml", GsiDemText(3, 2, Values(6), "0 0", 43.0, 141.3, 43.0002, 141.3003));
    const std::string b = Write("b.xml", "");
    const std::string c = Write("c.xml", GsiDemText(3, 2, Values(6, 7), "0 0", 43.0, 141.3, 43.0002, 141.3003));
    int zoneShown = 0;
    ui.OnModal(CSet_19::IDD, [&](DialogDriver& d) {
        zoneShown = g_PlaneZone;
        d.Click(IDOK);
    });
    ASSERT_EQ(ImportGsiDemFiles({a.c_str(), b.c_str(), c.c_str()}), 0);
    EXPECT_EQ(zoneShown, 12);
    EXPECT_EQ(g_PlaneZone, 12);
    EXPECT_EQ(g_DatumChoice, 1);
    ASSERT_EQ(g_RndCount, 12);
    EXPECT_DOUBLE_EQ(g_RndPoints[12].Z, 12.5);
    // The empty file is named; the others are read.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find("b.xml"), std::string::npos);

    // The zone not confirmed, or a first file without an envelope: nothing read, the zone as it was.
    ResetDocumentArrays(100, 100, 16);
    ui.OnModal(CSet_19::IDD, [](DialogDriver& d) { d.Close(); });
    EXPECT_EQ(ImportGsiDemFiles({a.c_str()}), -1);
    EXPECT_EQ(g_RndCount, 0);
    g_PlaneZone = 5;
    EXPECT_EQ(ImportGsiDemFiles({b.c_str(), a.c_str()}), -1);
    EXPECT_EQ(g_PlaneZone, 5);
    EXPECT_EQ(g_RndCount, 0);
}

} // namespace

// Each bad number of BadFields in each number of a DEM file (a bound of the
// envelope, an index of the range and of the start point, a value), and the
// line cut before it; each way a file ends early: refused with the line and
// the reason, and the points held stay as they were.
TEST_F(GsiDemImportTest, BadNumbersAndCutFilesRefuseTheFile)
{
    const std::vector<std::string> lines = SplitLines(GsiDemText(3, 2, Values(6), "1 0"));
    const auto lineOf = [&](const std::string& needle) { return LineOf(lines, needle); };
    const std::vector<stNumberPlace> places = {
        {lineOf("<gml:lowerCorner>"), "35.66"},       {lineOf("<gml:lowerCorner>"), "139.75"},
        {lineOf("<gml:upperCorner>"), "139.7503"},    {lineOf("<gml:high>"), "2", true},
        {lineOf("<gml:high>"), "1", true},            {lineOf(",1.50"), "1.50"},
        {lineOf(",4.50"), "4.50"},                    {lineOf("<gml:startPoint>"), "1", true},
    };
    const auto held = [] {
        std::vector<double> z;
        for (int32_t i = 1; i <= g_RndCount + 1; ++i) z.push_back(g_RndPoints[i].X), z.push_back(g_RndPoints[i].Z);
        return z;
    };
    for (const stNumberVariant& v : NumberVariants(lines, places)) {
        SCOPED_TRACE(v.name);
        ResetDocumentArrays(100, 100, 16);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        const std::vector<double> before = held();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Read(v.file), -1);
        EXPECT_EQ(held(), before);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("a.xml"), v));
    }
    const std::string whole = JoinLines(lines);
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        ResetDocumentArrays(100, 100, 16);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        const std::string bytes = CutFile(whole, cut);
        EXPECT_EQ(Read(bytes), cut == CUT_EMPTY ? 0 : -1);
        EXPECT_EQ(g_RndCount, 1);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const int64_t last = std::count(bytes.begin(), bytes.end(), '\n') + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
        if (cut == CUT_EMPTY)
            EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"標高値がありません")), std::string::npos);
        else
            EXPECT_EQ(ui.MessageBoxes()[0].text, dir.File("a.xml") + U8(u8"\nは壊れているため読み込みませんでした。\n") +
                                                     std::to_string(last) + U8(u8" 行目: ファイルがここで途中で終わっています"));
    }
}

// An envelope whose corner is no latitude and longitude (longitude first, or
// beyond the poles or the date line) would put the grid thousands of km away:
// the file is refused at the corner's line, the points held kept.
TEST_F(GsiDemImportTest, ACornerBeyondLatitudeOrLongitudeRefusesTheFile)
{
    const struct {
        const char* name;
        double south, west, north, east;
        const char* badLine;
    } cases[] = {
        {"longitude first", 139.75, 35.66, 139.7503, 35.6602, "<gml:lowerCorner>"},
        {"north beyond 90", 35.66, 139.75, 90.5, 139.7503, "<gml:upperCorner>"},
        {"south beyond -90", -90.5, 139.75, 35.6602, 139.7503, "<gml:lowerCorner>"},
        {"east beyond 180", 35.66, 139.75, 35.6602, 180.5, "<gml:upperCorner>"},
        {"west beyond -180", 35.66, -180.5, 35.6602, 139.7503, "<gml:lowerCorner>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays(100, 100, 16);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        const std::string text = GsiDemText(3, 2, Values(6), "0 0", c.south, c.west, c.north, c.east);
        EXPECT_EQ(Read(text), -1);
        EXPECT_EQ(g_RndCount, 1);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.xml"), LineOf(SplitLines(text), c.badLine),
                                                               FaultReason(NUMBER_OUT_OF_RANGE)));
    }
}

// A NUL byte in a value (as a file damaged on disk may hold) is no end of it:
// "4" NUL ".50" is no 4.
TEST_F(GsiDemImportTest, ANulByteInsideAValueRefusesTheFile)
{
    const std::vector<std::string> lines = SplitLines(GsiDemText(3, 2, Values(6), "0 0"));
    const int line = LineOf(lines, ",4.50");
    std::string text = JoinLines(lines);
    text.replace(text.find(",4.50"), 5, std::string(",4\0.50", 6));
    LoadTestPoints({{7, 7, 7, "OLD"}});
    EXPECT_EQ(Read(text), -1);
    EXPECT_EQ(g_RndCount, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.xml"), line, U8(u8"数値になっていません")));
}

// A line past the 64 KiB the reader sees, whose cut falls inside a value
// (",000...04.50" would read as 0): refused with its line.
TEST_F(GsiDemImportTest, ALineTooLongRefusesTheFile)
{
    const std::vector<std::string> lines = SplitLines(GsiDemText(3, 2, Values(6), "0 0"));
    const int line = LineOf(lines, ",4.50");
    std::string text = JoinLines(lines);
    text.replace(text.find(",4.50"), 5, "," + std::string(IMPORT_LINE_MAX_BYTES, '0') + "4.50");
    LoadTestPoints({{7, 7, 7, "OLD"}});
    EXPECT_EQ(Read(text), -1);
    EXPECT_EQ(g_RndCount, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("a.xml"), line, Cp932ToUtf8(LINE_TOO_LONG_TEXT)));
}

// A value has a place only inside the grid: more values than the cells after
// the start point, or values in a file that never gives its grid, are refused
// with the line of the first value without a cell (never placed beyond the
// grid or at 0, 0). Fewer values than cells leave the last cells empty.
TEST_F(GsiDemImportTest, ValuesWithoutACellRefuseTheFile)
{
    const std::string noGrid = "<Dataset>\n<DEM>\n<gml:tupleList>\n" + U8(u8"地表面") + ",1.50\n</gml:tupleList>\n</DEM>\n</Dataset>\n";
    const char8_t* kOutside = u8"格子のセルより多い値です（開始点から数えて格子の外になります）";
    const char8_t* kNoGrid = u8"値の格子 (範囲と図郭) がありません";
    struct Case {
        const char* what;
        std::string text;
        std::string needle;   // the line named
        const char8_t* reason;
    };
    const Case cases[] = {
        {"a value more than cells", GsiDemText(3, 2, Values(7)), ",7.50", kOutside},
        {"past the last cell from the start point", GsiDemText(3, 2, Values(3), "2 1"), ",2.50", kOutside},
        {"a start column beyond the grid", GsiDemText(3, 2, Values(2), "5 0"), ",1.50", kOutside},
        {"no grid", noGrid, ",1.50", kNoGrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocumentArrays(100, 100, 16);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        ui.ClearMessageBoxes();
        EXPECT_EQ(Read(c.text), -1);
        EXPECT_EQ(g_RndCount, 1);
        EXPECT_EQ(g_RndPoints[2].clipCode, RND_END_MARK);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  RefusedAtLineText(dir.File("a.xml"), LineOf(SplitLines(c.text), c.needle), U8(c.reason)));
    }
    // Fewer values than cells: read.
    ResetDocumentArrays(100, 100, 16);
    EXPECT_EQ(Read(GsiDemText(3, 2, Values(2), "1 1")), 0);
    EXPECT_EQ(g_RndCount, 2);
}
