// Road geometry and travelled tracks read as the alignment: the IP table from
// BP to EP with the element values, the stations, the background records, and
// the track's spacing, active log, speeds and section headers.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "dxf/DxfLayers.h"
#include "exchange/TextLineSource.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/xml/MapStoreTestSupport.h"
#include "tests/xml/NumberVariants.h"
#include "xml/RoadGmImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class RoadGmImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        g_RsnStationCapacity = 0;
        g_IpCount = g_RsnStationCount = 0;
        DiscardDxfStore();
        g_OdnCapacity = ODN_START_CAPACITY;
        ResizeOdnBlocks();
        g_PlaneZone = 9;
        g_DatumChoice = 1;
    }
    void TearDown() override
    {
        FreeOdnBlocks();
        DiscardDxfStore();
        g_IpCount = g_RsnStationCount = 0;
    }
    int RoadGm(const std::string& text)
    {
        EXPECT_TRUE(WriteFileBytes(dir.File("road.xml"), text));
        return ImportRoadGmXml(dir.File("road.xml").c_str());
    }
    int Gpx(const std::string& text, int32_t scan = GPX_READ)
    {
        EXPECT_TRUE(WriteFileBytes(dir.File("track.gpx"), text));
        return ImportGpxFile(scan, dir.File("track.gpx").c_str());
    }
    TestTempDir dir;
    HeadlessUi ui;
};

std::string RoadText(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RoadGM>\n<ElementPnts>\n"
           "<ElementPnt Name=\"E1\" x=\"0\" y=\"0\"/>\n<ElementPnt Name=\"E2\" x=\"10\" y=\"0\"/>\n"
           "<ElementPnt Name=\"E3\" x=\"20\" y=\"0\"/>\n<ElementPnt Name=\"E4\" x=\"30\" y=\"5\"/>\n"
           "<ElementPnt Name=\"E5\" x=\"40\" y=\"9\"/>\n</ElementPnts>\n<PIs>\n"
           "<PI Name=\"" + U8(u8"交点123") + "\" x=\"100\" y=\"50\"/>\n"
           "<PI Name=\"IP2\" x=\"200\" y=\"60\">\n</PI>\n<PI Name=\"IP3\" y=\"70\"/>\n</PIs>\n"
           "<IntermediatePnts>\n<IntermediatePnt Name=\"No.1\" x=\"10\" y=\"1\" CumulativeDist=\"20\"/>\n"
           "<IntermediatePnt Name=\"No.1+5.5\" x=\"15\" y=\"2\"/>\n</IntermediatePnts>\n" +
           elements + "</RoadGM>\n";
}

TEST_F(RoadGmImportTest, RoadGeometryBecomesTheIpTableAndStations)
{
    const std::string ip1 = Utf8ToCp932(U8(u8"交点12"));
    const std::string elements =
        "<GmElement Name=\"C1\" RefPI=\"" + U8(u8"交点123") + "\">\n<Clothoid StartRadius=\"0\" EndRadius=\"300\" A=\"120\"/>\n"
        "</GmElement>\n<GmElement Name=\"C2\" RefPI=\"IP2\">\n<Clothoid StartRadius=\"-300\" EndRadius=\"0\" A=\"-110\"/>\n"
        "</GmElement>\n<GmElement Name=\"C3\" RefPI=\"IP2\">\n<Curve Radius=\"-250\"/>\n</GmElement>\n"
        "<GmElement Name=\"C4\" RefPI=\"IP3\">\n<Clothoid StartRadius=\"300\" EndRadius=\"500\" A=\"90\"/>\n</GmElement>\n"
        "<GmElement Name=\"C5\" RefPI=\"IPX\">\n<Curve Radius=\"77\"/>\n</GmElement>\n";
    ui.AnswerMessageBoxes({IDNO});
    g_IpCount = 3, g_RsnStationCount = 0;
    ASSERT_EQ(RoadGm(RoadText(elements)), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_DxfVertexCount, 0);

    struct Ip { const char* name; int32_t number; double x, y, radius, a1, a2; };
    const Ip want[] = {{"BP", 0, 0, 0, 0, 0, 0},          {ip1.c_str(), 1, 100, 50, 0, 120, 0},
                       {"IP2", 2, 200, 60, 250, 0, 110}, {"IP3", 3, 200, 70, 0, 0, 0},
                       {"EP", 0, 40, 9, 0, 0, 0}};
    ASSERT_EQ(g_IpCount, 5);
    for (int i = 0; i < 5; ++i) {
        const stIpPoint& ip = g_IpPoints[i + 1];
        SCOPED_TRACE(i);
        EXPECT_STREQ(ip.name, want[i].name);
        EXPECT_EQ(ip.number, want[i].number);
        EXPECT_DOUBLE_EQ(ip.x, want[i].x);   // IP3 has no x: the previous one holds
        EXPECT_DOUBLE_EQ(ip.y, want[i].y);
        EXPECT_DOUBLE_EQ(ip.radius, want[i].radius);
        EXPECT_DOUBLE_EQ(ip.a1, want[i].a1);
        EXPECT_DOUBLE_EQ(ip.a2, want[i].a2);
    }
    ASSERT_EQ(g_RsnStationCount, 2);
    const stRsnStation& s = g_RsnStations[2];
    EXPECT_EQ(s.kind, RSN_KIND_STRAIGHT);
    EXPECT_STREQ(s.name, "No.1+5.5");
    EXPECT_DOUBLE_EQ(s.chainage, 20);   // no distance: the previous one holds
    EXPECT_DOUBLE_EQ(s.leftX, 15);
    EXPECT_DOUBLE_EQ(s.rightY, 2);

    // Yes: the drawing goes, the points come in as labels (PIs 1, element points 2, stations 3).
    ui.AnswerMessageBoxes({IDYES});
    ASSERT_EQ(RoadGm(RoadText("")), 0);
    const std::vector<stDxfVertex> v = StoredVectors();
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0].layer, 2);
    EXPECT_EQ(v[5].layer, 1);
    EXPECT_EQ(std::string(v[5].text), Utf8ToCp932(U8(u8"交点123")));
    EXPECT_EQ(v[9].layer, 3);
    EXPECT_EQ(v[9].kind, DXF_KIND_TEXT);
    EXPECT_EQ(g_ShowBackDxf, 1);

    // The store cannot grow: reported, nothing of the file in the store, -1.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ASSERT_EQ(ResizeDxfVertexArray(2), 0);
    g_DxfVertexCapacity = 2;
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(RoadGm(RoadText("")), -1);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"メモリーが不足しています。")), std::string::npos);
    EXPECT_EQ(g_DxfVertexCount, 0);

    EXPECT_EQ(ImportRoadGmXml(dir.File("none.xml").c_str()), -1);
}

// A track point lat/lon with elevation and optional time ("hh:mm:ss").
std::string TrackPoint(double lat, double lon, double ele, const char* time = nullptr)
{
    char text[200];
    std::snprintf(text, sizeof text, "<trkpt lat=\"%.9f\" lon=\"%.9f\">\n<ele>%.2f</ele>\n", lat, lon, ele);
    std::string t = text;
    if (time) t += std::string("<time>2024-05-01T") + time + "Z</time>\n";
    return t + "</trkpt>\n";
}

std::string Track(const char* name, const std::string& points)
{
    return std::string("<trk><name>") + name + "</name><trkseg>\n" + points + "</trkseg></trk>\n";
}

std::string GpxText(const std::string& tracks)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n" + tracks + "</gpx>\n";
}

constexpr double LAT = 36.0, LON = 139.83;   // near the origin of zone 9
constexpr double DEG_PER_M = 1.0 / 110950.0;  // of latitude there, near enough for the spacing

// An IP name cut to its six bytes inside a double-byte character ("IP1交点":
// the "点" stands across the cut) still finds its elements.
TEST_F(RoadGmImportTest, ElementsFindAnIpWhoseNameIsCutInsideACharacter)
{
    const std::string name = U8(u8"IP1交点");
    std::string text = RoadText("<GmElement Name=\"C1\" RefPI=\"" + name +
                                "\">\n<Clothoid StartRadius=\"0\" EndRadius=\"300\" A=\"120\"/>\n</GmElement>\n"
                                "<GmElement Name=\"C2\" RefPI=\"" + name + "\">\n<Curve Radius=\"250\"/>\n</GmElement>\n");
    const std::string old = "<PI Name=\"" + U8(u8"交点123") + "\"";
    text.replace(text.find(old), old.size(), "<PI Name=\"" + name + "\"");
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_EQ(RoadGm(text), 0);
    ASSERT_EQ(g_IpCount, 5);
    EXPECT_EQ(std::string(g_IpPoints[2].name), Utf8ToCp932(U8(u8"IP1交")));
    EXPECT_DOUBLE_EQ(g_IpPoints[2].a1, 120);
    EXPECT_DOUBLE_EQ(g_IpPoints[2].radius, 250);
}

TEST_F(RoadGmImportTest, TrackPointsBecomeStationsAMetreApart)
{
    // A saved track before the active log is left out, in the scan as in the read.
    std::string saved = TrackPoint(43.0, 141.0, 5);
    std::string active;
    for (int i = 0; i < 5; ++i) active += TrackPoint(LAT + i * 0.6 * DEG_PER_M, LON, 10 + i);
    active += "<trkpt lat=\"36.1\" lon=\"139.9\"></trkpt>\n";   // no elevation: not taken
    const std::string text = GpxText(Track("Saved", saved) + Track("ACTIVE LOG 001", active));
    g_PlaneZone = 0;
    ASSERT_EQ(Gpx(text, GPX_SCAN), 0);
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    ui.AnswerMessageBoxes({IDYES});
    ASSERT_EQ(Gpx(text), 0);
    // Stations at 0, 1.2 and 2.4 m; every point a vertex of one polyline.
    ASSERT_EQ(g_RsnStationCount, 3);
    EXPECT_NEAR(g_RsnStations[3].chainage, 2.4, 0.03);
    EXPECT_NEAR(g_RsnStations[3].x - g_RsnStations[1].x, g_RsnStations[3].chainage, 1e-6);
    EXPECT_DOUBLE_EQ(g_RsnStations[3].profileHeight, 14);
    const std::vector<stDxfVertex> v = StoredVectors();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].kind, DXF_KIND_FIRST);
    EXPECT_EQ(v[4].kind, DXF_KIND_CONTINUE);
    EXPECT_EQ(v[4].layer, 99);
    EXPECT_DOUBLE_EQ(v[4].Z, 14);

    // Without an active log every track counts (the second point is 1.5 m further on).
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_EQ(Gpx(GpxText(Track("Day 1", TrackPoint(LAT, LON, 1)) +
                          Track("Day 2", TrackPoint(LAT + 1.5 * DEG_PER_M, LON, 2)))), 0);
    EXPECT_EQ(g_RsnStationCount, 2);
}

// A track point without elevation is not taken (its station would have no
// height), whether closed by its end tag or in its own tag: the read says how
// many were passed over and the line of the first;
// a track whose points all have one says nothing.
TEST_F(RoadGmImportTest, TrackPointsWithoutElevationAreTold)
{
    const std::string bare = "<trkpt lat=\"36.1\" lon=\"139.9\"></trkpt>\n";   // line 7 below
    const std::string first = TrackPoint(LAT, LON, 10), second = TrackPoint(LAT + 2 * DEG_PER_M, LON, 11);
    const struct {
        const char* name;
        std::string points;
        const char8_t* says;   // nullptr: nothing told
    } cases[] = {
        {"every point with elevation", first + second, nullptr},
        {"two points without", first + bare + second + bare, u8"2 点"},
        {"an empty point closed in its tag", first + "<trkpt lat=\"36.1\" lon=\"139.9\"/>\n" + second, u8"1 点"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        ASSERT_EQ(Gpx(GpxText(Track("ACTIVE LOG", c.points))), 0);
        EXPECT_EQ(g_RsnStationCount, 2);
        ASSERT_EQ(ui.MessageBoxes().size(), c.says ? 2u : 1u);   // after the question of the vectors
        if (!c.says) continue;
        const std::string& told = ui.MessageBoxes()[1].text;
        EXPECT_EQ(told.rfind(dir.File("track.gpx") + "\n", 0), 0u) << told;
        EXPECT_NE(told.find(U8(c.says)), std::string::npos) << told;
        EXPECT_NE(told.find(U8(u8"最初は 7 行目")), std::string::npos) << told;
    }
}

// A route point or waypoint with elevation is taken as a track point is; one
// without is passed over and counted with the track points without.
TEST_F(RoadGmImportTest, RouteAndWayPointsWithoutElevationAreTold)
{
    const std::string first = TrackPoint(LAT, LON, 10), second = TrackPoint(LAT + 2 * DEG_PER_M, LON, 11);
    const struct {
        const char* name;
        std::string before;   // lines 3 on, before the track
        const char8_t* says;
        const char8_t* first;
    } cases[] = {
        {"a waypoint without", "<wpt lat=\"36.1\" lon=\"139.9\"><name>W</name></wpt>\n", u8"1 点", u8"最初は 3 行目"},
        {"a waypoint closed in its tag", "<wpt lat=\"36.1\" lon=\"139.9\"/>\n", u8"1 点", u8"最初は 3 行目"},
        {"route points without", "<rte><name>R</name>\n<rtept lat=\"36.1\" lon=\"139.9\"></rtept>\n"
                                 "<rtept lat=\"36.2\" lon=\"139.9\"/>\n</rte>\n", u8"2 点", u8"最初は 4 行目"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        ASSERT_EQ(Gpx(GpxText(c.before + Track("Day 1", first + second))), 0);
        EXPECT_EQ(g_RsnStationCount, 2);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);   // after the question of the vectors
        const std::string& told = ui.MessageBoxes()[1].text;
        EXPECT_EQ(told.rfind(dir.File("track.gpx") + "\n", 0), 0u) << told;
        EXPECT_NE(told.find(U8(c.says)), std::string::npos) << told;
        EXPECT_NE(told.find(U8(c.first)), std::string::npos) << told;
    }
}

TEST_F(RoadGmImportTest, TimedTrackNamesSpeedsAndSectionHeaders)
{
    const double step = 250 * DEG_PER_M;
    const std::string points = TrackPoint(LAT, LON, 10, "10:00:00") + TrackPoint(LAT + step, LON, 11, "10:00:30") +
                               TrackPoint(LAT + 2 * step, LON, 12, "10:00:30") + TrackPoint(LAT + 3 * step, LON, 13);
    ui.AnswerMessageBoxes({IDNO});
    ASSERT_EQ(Gpx(GpxText(Track("ACTIVE LOG", points))), 0);
    ASSERT_EQ(g_RsnStationCount, 4);
    struct Want { int32_t kind; const char* name; };
    const Want want[] = {{1, "10:00:00"}, {1, "30km/h"}, {1, "10:00:30"}, {2, ""}};   // no time step: the time stays
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_RsnStations[i + 1].kind, want[i].kind) << i;
        EXPECT_STREQ(g_RsnStations[i + 1].name, want[i].name) << i;
    }
    ASSERT_EQ(g_OdnCount, 4);
    EXPECT_EQ(g_OdnShownCount, 4);
    EXPECT_EQ(g_SectionsComputed, 1);
    EXPECT_EQ(g_ShowSections, -1);
    COdnBlockLock lock(g_OdnBlockMem);
    const stOdnStation* h = GetOdnRecord(lock.Block(), 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->number, 2);
    EXPECT_DOUBLE_EQ(h->chainage, g_RsnStations[2].chainage);
    EXPECT_DOUBLE_EQ(h->groundHeight, 11);
    EXPECT_DOUBLE_EQ(h->centreY, g_RsnStations[2].y);
    EXPECT_STREQ(h->name, "30km/h");
}

TEST(RoadGmRules, SpeedsBetweenTimedStations)
{
    struct Case { const char* first; const char* second; double metres; const char* want; };
    const Case cases[] = {
        {"10:00:00", "10:00:30", 250, "30km/h"},
        {"23:59:45", "00:00:15", 250, "30km/h"},   // across midnight
        {"08:00:00", "09:00:00", 4200, "4km/h"},
    };
    for (const Case& c : cases) {
        stRsnStation s[4] = {};
        s[1].kind = s[3].kind = 1;
        std::snprintf(s[1].name, sizeof s[1].name, "%s", c.first);
        std::snprintf(s[3].name, sizeof s[3].name, "%s", c.second);
        s[2].kind = 2;   // untimed between them: passed over
        s[3].chainage = c.metres;
        NameStationsBySpeed(s, 3);
        EXPECT_STREQ(s[3].name, c.want) << c.first;
        EXPECT_STREQ(s[1].name, c.first);
    }
}

TEST_F(RoadGmImportTest, StationArrayThatCannotGrowIsReported)
{
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(Gpx(GpxText(Track("ACTIVE LOG", TrackPoint(LAT, LON, 1)))), -1);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"路線データ用のメモリが確保できませんでした。"));
    EXPECT_EQ(Gpx("", GPX_SCAN), 0);
    EXPECT_EQ(ImportGpxFile(GPX_READ, dir.File("none.gpx").c_str()), -1);
}

} // namespace

// Each bad number of BadFields in each number a RoadGM file or a GPX track
// gives (an element point, a PI, an intermediate point and its distance, the
// values of an element; a track point's latitude, longitude, elevation and
// time), and a RoadGM line cut before it: refused with the line and the
// reason before anything is emptied. Files cut each way are refused too.
// A line past the 64 KiB the reader sees, whose cut falls inside a value
// (y="000...04.5" would read as 0): refused with its line, nothing changed.
TEST_F(RoadGmImportTest, ALineTooLongChangesNothing)
{
    std::string road = RoadText("");
    const std::string place = "Name=\"E2\" x=\"10\" y=\"0\"";
    const size_t at = road.find(place);
    ASSERT_NE(at, std::string::npos);
    road.replace(at, place.size(), "Name=\"E2\" x=\"10\" y=\"" + std::string(IMPORT_LINE_MAX_BYTES, '0') + "4.5\"");
    g_IpCount = 1;
    g_IpPoints[1] = stIpPoint{};
    g_IpPoints[1].x = 5;
    EXPECT_EQ(RoadGm(road), -1);
    EXPECT_EQ(g_IpCount, 1);
    EXPECT_EQ(g_IpPoints[1].x, 5);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              RefusedAtLineText(dir.File("road.xml"), LineOf(SplitLines(road), "Name=\"E2\""), Cp932ToUtf8(LINE_TOO_LONG_TEXT)));
}

TEST_F(RoadGmImportTest, BadNumbersAndCutFilesChangeNothing)
{
    const auto keep = [] {
        g_IpCount = 2;
        g_IpPoints[1] = stIpPoint{};
        g_IpPoints[1].x = 5;
        g_IpPoints[2] = stIpPoint{};
        g_IpPoints[2].y = 6;
        g_RsnStationCount = 0;
    };
    const auto kept = [] { return g_IpCount == 2 && g_IpPoints[1].x == 5 && g_IpPoints[2].y == 6 && g_RsnStationCount == 0; };
    const std::vector<std::string> road = {
        "<?xml version=\"1.0\"?>", "<RoadGM>", "<ElementPnts>", "<ElementPnt Name=\"E1\" x=\"0\" y=\"0\"/>",
        "<ElementPnt Name=\"E2\" x=\"10\" y=\"4.5\"/>", "</ElementPnts>", "<PIs>", "<PI Name=\"IP1\" x=\"100\" y=\"50\"/>",
        "</PIs>", "<IntermediatePnts>", "<IntermediatePnt Name=\"No.1\" x=\"7\" y=\"1\" CumulativeDist=\"20\"/>",
        "</IntermediatePnts>", "<GmElement Name=\"C1\" RefPI=\"IP1\">",
        "<Clothoid StartRadius=\"0\" EndRadius=\"300\" A=\"120\"/>", "</GmElement>", "</RoadGM>"};
    const std::vector<stNumberPlace> roadPlaces = {{5, "10"}, {5, "4.5"}, {8, "100"}, {8, "50"}, {11, "7"},
                                                   {11, "20"}, {14, "300"}, {14, "120"}};
    for (const stNumberVariant& v : NumberVariants(road, roadPlaces)) {
        SCOPED_TRACE(v.name);
        keep();
        ui.ClearMessageBoxes();
        EXPECT_EQ(RoadGm(v.file), -1);
        EXPECT_TRUE(kept());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("road.xml"), v));
    }
    const std::vector<std::string> track = {
        "<?xml version=\"1.0\"?>", "<gpx>", "<trk><name>ACTIVE LOG</name><trkseg>",
        "<trkpt lat=\"36.0\" lon=\"139.83\">", "<ele>10.5</ele>", "<time>2026-12-14T11:22:33Z</time>", "</trkpt>",
        "<trkpt lat=\"36.001\" lon=\"139.831\">", "<ele>11.5</ele>", "</trkpt>", "</trkseg></trk>", "</gpx>"};
    const std::vector<stNumberPlace> trackPlaces = {{4, "36.0"}, {4, "139.83"}, {5, "10.5"}, {6, "11", true},
                                                    {6, "22", true}, {6, "33", true}};
    for (const stNumberVariant& v : NumberVariants(track, trackPlaces)) {
        if (!v.bad) continue;   // a line of markup has no end to cut its number at
        SCOPED_TRACE(v.name);
        keep();
        ui.ClearMessageBoxes();
        EXPECT_EQ(Gpx(v.file), -1);
        EXPECT_TRUE(kept());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        // Two digits of a time are never "nan" or "inf", and empty only at the
        // end of the time: they are no number.
        stNumberVariant told = v;
        if (v.place.line == 6 && !(v.place.text == "33" && !*v.bad)) told.bad = "x";
        EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("track.gpx"), told));
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS}) {
        SCOPED_TRACE(CutKindName(cut));
        for (const auto& [lines, gpx] : {std::pair{&road, false}, std::pair{&track, true}}) {
            keep();
            ui.ClearMessageBoxes();
            const std::string bytes = CutFile(JoinLines(*lines), cut);
            EXPECT_EQ(gpx ? Gpx(bytes) : RoadGm(bytes), -1);
            EXPECT_TRUE(kept());
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"途中で終わっています")), std::string::npos)
                << ui.MessageBoxes()[0].text;
        }
    }
}

// A track point whose lat or lon is no latitude or longitude (the two given
// the other way round, or beyond the poles or the date line), or that has only
// one of the two (the reader would take the other from the point before, a
// place the file does not hold), refuses the file at its line: its station
// would lie off the track.
TEST_F(RoadGmImportTest, TrackPointsBeyondOrWithoutLatitudeOrLongitudeChangeNothing)
{
    const std::string beyond = FaultReason(NUMBER_OUT_OF_RANGE);
    const std::string half = U8(u8"緯度（lat）と経度（lon）の一方がありません。");
    const struct {
        const char* name;
        const char* lat;   // nullptr: no lat attribute
        const char* lon;
        const std::string& reason;
    } cases[] = {
        {"the other way round", "139.83", "36.0", beyond},
        {"beyond 90", "90.01", "139.83", beyond},
        {"beyond -90", "-90.01", "139.83", beyond},
        {"beyond 180", "36.0", "180.01", beyond},
        {"beyond -180", "36.0", "-180.01", beyond},
        {"no lat", nullptr, "139.831", half},
        {"no lon", "36.001", nullptr, half},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string point = "<trkpt";
        if (c.lat) point += std::string(" lat=\"") + c.lat + "\"";
        if (c.lon) point += std::string(" lon=\"") + c.lon + "\"";
        const std::string text = std::string("<?xml version=\"1.0\"?>\n<gpx>\n<trk><name>ACTIVE LOG</name><trkseg>\n") +
                                 "<trkpt lat=\"36.0\" lon=\"139.83\">\n<ele>10.5</ele>\n</trkpt>\n" + point +
                                 ">\n<ele>11.5</ele>\n</trkpt>\n</trkseg></trk>\n</gpx>\n";
        g_IpCount = 0;
        g_RsnStationCount = 0;
        ui.ClearMessageBoxes();
        EXPECT_EQ(Gpx(text), -1);
        EXPECT_EQ(g_RsnStationCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, RefusedAtLineText(dir.File("track.gpx"), 7, c.reason));
    }
}

// An element whose attributes go on over the next line would take those it
// lacks on its first line from the element before (a place the file does not
// hold): the file is refused at the line the tag opens, the alignment as it was.
TEST_F(RoadGmImportTest, AnElementSplitOverTwoLinesChangesNothing)
{
    const std::string clothoid = "<GmElement Name=\"C1\" RefPI=\"IP2\">\n<Clothoid StartRadius=\"300\" EndRadius=\"0\" A=\"90\"/>\n"
                                 "</GmElement>\n";
    struct Case { const char* name; std::string from, to; };
    const Case cases[] = {
        {"a PI", "<PI Name=\"IP2\" x=\"200\"", "<PI Name=\"IP2\"\n x=\"200\""},
        {"an element point", "<ElementPnt Name=\"E5\" x=\"40\"", "<ElementPnt Name=\"E5\"\n x=\"40\""},
        {"a station", "<IntermediatePnt Name=\"No.1\" x=\"10\"", "<IntermediatePnt Name=\"No.1\"\n x=\"10\""},
        {"a clothoid", "<Clothoid StartRadius=\"300\"", "<Clothoid StartRadius=\"300\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = RoadText(clothoid);
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        g_IpCount = 1;
        g_IpPoints[1] = stIpPoint{};
        g_IpPoints[1].x = 5;
        g_RsnStationCount = 0;
        ui.ClearMessageBoxes();
        EXPECT_EQ(RoadGm(text), -1);
        EXPECT_EQ(g_IpCount, 1);
        EXPECT_EQ(g_IpPoints[1].x, 5);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(dir.File("road.xml")), 0u) << said;
        EXPECT_EQ(reader_mutations::LineNamedIn(said), std::count(text.begin(), text.begin() + int64_t(at), '\n') + 1)
            << said;
    }
}

// The two readers swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming the file and line with the
// alignment as it was, or read as exactly what the file holds. The road
// geometry's numbers are attributes, which the sweep leaves as they are: its
// file is swept by the changes to the whole file.
TEST_F(RoadGmImportTest, MutationSweep)
{
    const auto read = [&](bool gpx) {
        return [&, gpx](const std::string& text) {
            g_IpCount = 0;
            g_RsnStationCount = 0;
            DiscardDxfStore();
            ui.ClearMessageBoxes();
            ui.OnMessageBox([&](const MessageBoxRecord& box) {
                if (box.text.find(U8(u8"ベクトルデータ（背景DXF）形式にも")) != std::string::npos)
                    ui.AnswerMessageBoxes({IDNO});
            });
            const int result = gpx ? Gpx(text) : RoadGm(text);
            const std::string path = dir.File(gpx ? "track.gpx" : "road.xml");
            std::vector<std::string> said;
            for (const auto& box : ui.MessageBoxes())
                if (box.text.find(U8(u8"ベクトルデータ（背景DXF）形式にも")) == std::string::npos) said.push_back(box.text);
            if (result != 0 || !said.empty()) {
                const bool named = said.size() == 1 && said[0].find(path) == 0 && g_IpCount == 0 &&
                                   g_RsnStationCount == 0;
                return reader_mutations::Refused(named ? reader_mutations::LineNamedIn(said[0]) : 0);
            }
            reader_mutations::Loaded r;
            r.kind = reader_mutations::Loaded::WHOLE;
            for (int32_t i = 1; i <= g_IpCount; ++i)
                r.values.insert(r.values.end(), {g_IpPoints[i].x, g_IpPoints[i].y, g_IpPoints[i].radius});
            for (int32_t i = 1; i <= g_RsnStationCount; ++i)
                r.values.insert(r.values.end(), {g_RsnStations[i].chainage, g_RsnStations[i].x, g_RsnStations[i].y,
                                                 g_RsnStations[i].profileHeight});
            return r;
        };
    };
    std::string active;
    for (int i = 0; i < 4; ++i) active += TrackPoint(LAT + i * 1.6 * DEG_PER_M, LON, 10.25 + i);
    // The stations are computed from latitudes and longitudes.
    reader_mutations::Family gpx{"GPX", GpxText(Track("ACTIVE LOG", active)), false, ' ', read(true)};
    gpx.computed = true;
    const reader_mutations::Family road{"road geometry", RoadText(""), false, ' ', read(false)};
    EXPECT_EQ(reader_mutations::Sweep(gpx, reader_mutations::ALL_SLIPS) + reader_mutations::Sweep(road, reader_mutations::ALL_SLIPS), "");
}

// A document without an encoding declaration is read as UTF-8 when its bytes
// are UTF-8 (and no CP932); a name with a character CP932 lacks is read with
// "?" for it, and the lines that held one are told.
TEST_F(RoadGmImportTest, UndeclaredUtf8AndCharactersCp932LacksAreTold)
{
    std::string text = RoadText("");
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    text.replace(text.find(declared), declared.size(), "<?xml version=\"1.0\"?>");
    const std::string ip2 = "<PI Name=\"IP2\"";
    text.replace(text.find(ip2), ip2.size(), "<PI Name=\"Caf" + U8(u8"é") + "\"");
    const std::string ip3 = "<PI Name=\"IP3\"";
    text.replace(text.find(ip3), ip3.size(), "<PI Name=\"" + U8(u8"湖") + "\"");
    ui.AnswerMessageBoxes({IDNO, IDOK});
    ASSERT_EQ(RoadGm(text), 0);
    ASSERT_GE(g_IpCount, 4);
    EXPECT_EQ(std::string(g_IpPoints[2].name), Utf8ToCp932(U8(u8"交点12")));
    EXPECT_STREQ(g_IpPoints[3].name, "Caf?");
    EXPECT_EQ(std::string(g_IpPoints[4].name), Utf8ToCp932(U8(u8"湖")));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"UTF-8 のテキストとして読みました。1 行に")), std::string::npos)
        << ui.MessageBoxes()[1].text;
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"最初: 12 行目")), std::string::npos) << ui.MessageBoxes()[1].text;
}
