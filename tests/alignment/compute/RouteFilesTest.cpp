// The files of an alignment data set: byte-exact golden files of every format
// for a small alignment with kanji names (checked by hand: CP932, CR LF, the
// curve values of a 90-degree turn with R 100), and every reader given back
// what its writer wrote. Headless, on the document's globals.
//
// TERRAVA_UPDATE_GOLDEN=1 writes the outputs over the golden files instead.

#include "alignment/ReverseStake.h"
#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/SimaFiles.h"
#include "exchange/PointLines.h"
#include "tests/alignment/RouteDataSet.h"
#include "tests/support/Utf8.h"

#include <cstdlib>
#include <filesystem>

namespace {

class RouteFilesTest : public RouteDataTest {
protected:
    // The written file against its golden copy.
    void ExpectGolden(const std::string& written, const std::string& golden)
    {
        ExpectGoldenFile(written, TestDataPath("alignment", ("golden/" + golden).c_str()));
    }
    std::string File(const char* name) { return dir.File(name); }
    // Section NO1's centre without ground: no points there, the placeholder 0.
    void TakeGroundFromNo1()
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + 2 * ODN_RECORD_BYTES);
        ASSERT_STREQ(s->name, "NO1");
        s->centreFlag = 1;
        s->groundHeight = 0.0;
    }
};

// A d.mmss angle read from a file may hold parts of a second; shown as
// d-mm-ss its seconds are rounded first, so they carry into the minutes and
// degrees (never "-60"), and the sign stands in front.
TEST(AngleTexts, SecondsThatRoundUpCarryAndTheSignStandsInFront)
{
    struct Case {
        double dms;
        const char* shown;
    } const cases[] = {
        {12.30596, "12-31-00"}, {12.59596, "13-00-00"}, {359.59598, "360-00-00"}, {12.30154, "12-30-15"},
        {-0.3000, "-0-30-00"},  {-0.00596, "-0-01-00"}, {0.0, "0-00-00"},         {-0.000001, "0-00-00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dms);
        EXPECT_EQ(AngleText(c.dms), c.shown);
        std::string crossed = c.shown;
        for (char& ch : crossed)
            if (ch == '-' && &ch != &crossed[0]) ch = '_';
        EXPECT_EQ(CrossAngleText(c.dms, '_'), crossed);
    }
}

TEST_F(RouteFilesTest, EveryFormatMatchesItsGoldenFile)
{
    MakeAlignment();
    MakeSections();
    ASSERT_EQ(g_IpPoints[2].curveType, CURVE_SIMPLE);
    EXPECT_NEAR(g_IpPoints[2].circleTl, 100.0, 1e-9);

    const std::string base = File("set.ALG");
    EXPECT_EQ(SaveAlgFile(base.c_str()), -1);
    EXPECT_EQ(WriteRsnFile(base.c_str()), -1);
    EXPECT_EQ(WriteYsoFile(base.c_str()), -1);
    EXPECT_EQ(WriteRutFile(base.c_str()), -1);
    EXPECT_EQ(WriteOdnJdnFiles(base.c_str()), -1);
    EXPECT_EQ(WriteQdnFile(base.c_str()), -1);
    EXPECT_EQ(WriteCurveElementText(File("curve.TXT").c_str()), -1);
    EXPECT_EQ(WriteStationText(File("stations.TXT").c_str()), -1);
    EXPECT_EQ(WriteRouteSima(File("route.SIM").c_str()), -1);
    EXPECT_EQ(WriteJdnSima(File("jdn.SIM").c_str()), -1);
    EXPECT_EQ(WriteOdnSima(File("odn.SIM").c_str()), -1);
    EXPECT_EQ(WriteJodnAsRnd(File("points.RND").c_str(), 0, 1, 0), -1);
    EXPECT_EQ(WriteJodnAsRnd(File("points.CSV").c_str(), 0, 1, 0), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    for (const char* ext : {"ALG", "RSN", "YSO", "RUT", "ODN", "JDN", "QDN"})
        ExpectGolden(File((std::string("set.") + ext).c_str()), std::string("set.") + ext);
    for (const char* name : {"curve.TXT", "stations.TXT", "route.SIM", "jdn.SIM", "odn.SIM", "points.RND",
                             "points.CSV"})
        ExpectGolden(File(name), name);
}

// ---- Round trips ------------------------------------------------------------------------------

TEST_F(RouteFilesTest, AlignmentStationAndCurveFilesReadBackWhatWasWritten)
{
    MakeAlignment();
    const std::string base = File("set.ALG");
    ASSERT_EQ(SaveAlgFile(base.c_str()), -1);
    ASSERT_EQ(WriteRsnFile(base.c_str()), -1);
    ASSERT_EQ(WriteYsoFile(base.c_str()), -1);
    const std::vector<stIpPoint> ips(g_IpPoints, g_IpPoints + g_IpCount + 1);
    const std::vector<stRsnStation> stations(g_RsnStations, g_RsnStations + g_RsnStationCount + 1);
    const stAlgSettings settings = AlgSettingsFromGlobals();

    InitRouteSectionSettings();
    for (stIpPoint& ip : g_IpPoints) ip = stIpPoint{};
    g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
    ASSERT_EQ(ReadAlgFile(base.c_str()), 0);
    ASSERT_EQ(ReadRsnFile(base.c_str()), 0);
    ASSERT_EQ(ReadYsoFile(base.c_str()), 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_STREQ(g_DefaultSaveName, "set");

    const stAlgSettings read = AlgSettingsFromGlobals();
    EXPECT_EQ(read.pitch[0], settings.pitch[0]);
    EXPECT_EQ(read.width[1], settings.width[1]);
    EXPECT_EQ(read.startNumber, settings.startNumber);
    EXPECT_EQ(read.mainNaming, settings.mainNaming);
    ASSERT_EQ(g_PlusStationCount, 1);
    EXPECT_EQ(g_PlusStations[1], 250.0);

    ASSERT_EQ(g_IpCount, 3);
    EXPECT_STREQ(g_IpPoints[1].name, "起点");
    EXPECT_STREQ(g_IpPoints[2].name, "交差");   // cut after 4 of its 5 bytes: no half character
    EXPECT_EQ(g_IpPoints[2].number, 1);
    EXPECT_EQ(g_IpPoints[3].number, 0);
    for (int32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const stIpPoint& a = ips[static_cast<size_t>(k)];
        const stIpPoint& b = g_IpPoints[k];
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.radius, a.radius);
        EXPECT_EQ(b.curveType, a.curveType);
        if (k != 2) EXPECT_NEAR(b.chainage, a.chainage, 0.0005);   // a curve's IP chainage is not kept
        EXPECT_NEAR(b.legLength, a.legLength, 1e-5);
    }
    const stIpPoint& c = g_IpPoints[2];
    EXPECT_EQ(c.turnSide, TURN_RIGHT);
    EXPECT_NEAR(c.iaDms, 90.0, 1e-9);
    EXPECT_NEAR(c.circleCl, ips[2].circleCl, 1e-5);
    EXPECT_NEAR(c.ke2X, ips[2].ke2X, 1e-5);
    EXPECT_NEAR(c.ke2Chainage, ips[2].ke2Chainage, 0.0005);

    ASSERT_EQ(g_RsnStationCount, static_cast<int32_t>(stations.size()) - 1);
    for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
        SCOPED_TRACE(i);
        const stRsnStation& a = stations[static_cast<size_t>(i)];
        const stRsnStation& b = g_RsnStations[i];
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.number, a.number);
        EXPECT_STREQ(b.name, a.name);
        EXPECT_NEAR(b.chainage, a.chainage, 5e-6);
        EXPECT_NEAR(b.x, a.x, 5e-6);
        EXPECT_NEAR(b.leftY, a.leftY, 5e-6);
        EXPECT_NEAR(b.rightX, a.rightX, 5e-6);
    }
}

TEST_F(RouteFilesTest, SectionFilesReadBackOntoTheStations)
{
    MakeAlignment();
    MakeSections();
    const std::string base = File("set.ALG");
    ASSERT_EQ(WriteOdnJdnFiles(base.c_str()), -1);
    ASSERT_EQ(WriteQdnFile(base.c_str()), -1);
    // Every value of a section that the files carry back, left offsets negative.
    auto describe = [](const stOdnStation* s) {
        std::vector<double> v{s->chainage, s->groundHeight, s->planHeight, s->centreX, s->centreY,
                              double(s->leftCount), double(s->rightCount)};
        for (int32_t r = 1; r <= s->leftCount; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            v.insert(v.end(), {-std::fabs(p->leftOffset), p->leftHeight, p->leftX, p->leftY, double(p->leftNamed)});
        }
        for (int32_t r = 1; r <= s->rightCount; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            v.insert(v.end(), {p->rightOffset, p->rightHeight, p->rightX, p->rightY, double(p->rightNamed)});
        }
        return v;
    };
    std::vector<std::vector<double>> before;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        for (const stOdnStation* s : ListOdnStations(lock.Block())) before.push_back(describe(s));
    }
    ClearSectionData();
    g_QdnCount = 0;
    ASSERT_EQ(ReadOdnFile(base.c_str()), 0);
    ASSERT_EQ(ReadJdnFile(base.c_str()), 0);
    ASSERT_EQ(ReadQdnFile(base.c_str()), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_SectionsComputed, 1);
    EXPECT_EQ(g_OdnShownCount, 3);
    COdnBlockLock lock(g_OdnBlockMem);
    const std::vector<const stOdnStation*> after = ListOdnStations(lock.Block());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double> v = describe(after[i]);
        ASSERT_EQ(v.size(), before[i].size());
        for (size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], before[i][k], 5e-4) << k;
    }
    // The point at offset -0.000 stays a left point; names come back with their flags.
    EXPECT_EQ(after[0]->leftCount, 2);
    EXPECT_STREQ(OdnRow(after[0], 2)->leftName, "法肩");
    EXPECT_STREQ(OdnRow(after[0], 2)->rightName, "法尻");
    EXPECT_EQ(g_RsnStations[2].profileHeight, 11.25);

    // The longitudinal points regain their plan positions from their chainages.
    ASSERT_EQ(g_ProfilePointCount, 2);
    EXPECT_NEAR(g_ProfilePoints[1].X, 25.0, 1e-9);
    EXPECT_NEAR(g_ProfilePoints[1].Y, 0.0, 1e-9);
    EXPECT_EQ(g_ProfilePoints[1].stationNumber, -1);
    EXPECT_STREQ(g_ProfilePoints[2].name, "NO1");

    // Quick sections: renumbered by position, segment mode kept.
    ASSERT_EQ(g_QdnCount, 2);
    stQdnSection& q = g_QdnPageBuffer;
    ASSERT_TRUE(ReadQdnPage(g_QdnTempPath, 1, &q));
    EXPECT_EQ(q.number, 1);
    EXPECT_STREQ(q.name, "断面A");
    EXPECT_EQ(q.left.count, -2);
    EXPECT_EQ(q.right.count, 2);
    EXPECT_EQ(q.left.height[2], 13.5);
    ASSERT_TRUE(ReadQdnPage(g_QdnTempPath, 2, &q));
    EXPECT_EQ(q.number, 2);
    EXPECT_EQ(q.left.count, 0);
    EXPECT_EQ(q.right.count, 3);
    EXPECT_EQ(q.right.height[3], 9.75);
}

// The section points as comma-separated text: a station name holding a comma
// is written with a full-width comma, as the route records write names, so that
// the point import reads the line with its coordinates in their places (the
// name's second part was taken as the offset and every number moved one field).
TEST_F(RouteFilesTest, SectionPointCsvWritesANameWithACommaInOneField)
{
    MakeAlignment();
    MakeSections();
    double x = 0, y = 0, z = 0;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES);
        std::snprintf(s->name, sizeof(s->name), "%s", "No,1");
        x = s->centreX;
        y = s->centreY;
        z = s->groundHeight;
    }
    ASSERT_EQ(WriteJodnAsRnd(File("centre.CSV").c_str(), 1, 0, 0), -1);
    std::string line = ReadFileBytes(File("centre.CSV"));
    line.resize(line.find("\r\n"));
    const std::vector<int32_t> ids = {COLUMN_NAME, COLUMN_SKIP, COLUMN_X, COLUMN_Y, COLUMN_Z};
    std::vector<stFieldSpan> spans;
    stParsedPoint p;
    ASSERT_EQ(ParseSeparatedLine(line.data(), line.size(), ids, spans, &p), LINE_POINT) << line;
    EXPECT_EQ(std::string(p.name, p.nameLength), "No，1");
    EXPECT_NEAR(p.x, x, 5e-5);
    EXPECT_NEAR(p.y, y, 5e-5);
    EXPECT_NEAR(p.z, z, 5e-4);
}

// A section centre no ground lies under (a hole of the TIN or beyond its
// outline: the sides' first points give no height between them) holds a
// placeholder height: as a point it carries the first flag, which keeps it out
// of a TIN, and in the CSV its elevation field is empty, never a height a reader
// takes as ground. The centres on ground are written as before.
TEST_F(RouteFilesTest, SectionPointsOfACentreWithoutGroundHoldNoHeight)
{
    MakeAlignment();
    MakeSections();
    TakeGroundFromNo1();
    ASSERT_EQ(WriteJodnAsRnd(File("centre.RND").c_str(), 1, 0, 0), -1);
    ASSERT_EQ(WriteJodnAsRnd(File("centre.CSV").c_str(), 1, 0, 0), -1);
    const std::string rnd = ReadFileBytes(File("centre.RND")), csv = ReadFileBytes(File("centre.CSV"));
    EXPECT_NE(rnd.find("      10.500  0  0  3\r\n"), std::string::npos) << rnd;
    EXPECT_NE(rnd.find("NO1              50.0000          0.0000       0.000  1  0  3\r\n"), std::string::npos) << rnd;
    EXPECT_NE(csv.find(",0.000,0.0000,0.0000,10.500\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("NO1,0.000,50.0000,0.0000,\r\n"), std::string::npos) << csv;
}

// The longitudinal file's station lines have no column that tells ground from
// none: a centre without ground leaves its ground height columns blank, the
// other stations keep theirs, and the file still reads back.
TEST_F(RouteFilesTest, LongitudinalStationOfACentreWithoutGroundHasABlankHeight)
{
    MakeAlignment();
    MakeSections();
    TakeGroundFromNo1();
    const std::string base = File("noground.ALG");
    ASSERT_EQ(WriteOdnJdnFiles(base.c_str()), -1);
    const std::string jdn = ReadFileBytes(File("noground.JDN"));
    int stations = 0;
    for (size_t at = 0, end; (end = jdn.find("\r\n", at)) != std::string::npos && jdn.compare(at, 1, "E") != 0;
         at = end + 2) {
        const std::string line = jdn.substr(at, end - at);
        if (line.size() != 48) continue;   // the header and the two lines after it
        ++stations;
        const std::string ground = line.substr(24, 12);
        if (line.rfind("NO1 ", 0) == 0) EXPECT_EQ(ground, std::string(12, ' ')) << line;
        else EXPECT_NE(ground.find('.'), std::string::npos) << line;
    }
    EXPECT_GE(stations, 2);
    EXPECT_EQ(ReadJdnFile(base.c_str()), 0);
}

// SIMA's section records hold a ground height in every record and no form for
// none: a section centre no ground lies under is written with its placeholder,
// and the user is told, once for the file, how many and which came first.
TEST_F(RouteFilesTest, SimaSectionsOfACentreWithoutGroundAreTold)
{
    MakeAlignment();
    MakeSections();
    ASSERT_EQ(WriteJdnSima(File("jdn.SIM").c_str()), -1);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    TakeGroundFromNo1();
    for (const char* name : {"jdn.SIM", "odn.SIM"}) {
        SCOPED_TRACE(name);
        ui.ClearMessageBoxes();
        const std::string path = File(name);
        ASSERT_EQ((name[0] == 'j' ? WriteJdnSima : WriteOdnSima)(path.c_str()), -1);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(U8(u8"1 断面")), std::string::npos) << said;
        EXPECT_NE(said.find("NO1"), std::string::npos) << said;
    }
}

TEST_F(RouteFilesTest, RouteSimaReadsBackIpsStationsAndMainPoints)
{
    // A clothoid curve turning right and a simple curve turning left.
    SetDocumentIps(MakeIps({{"BP", 0, 0, 0},
                            {"IP", 1, 400, 0, 200, 100, 120},
                            {"IP", 2, 400, 500, 150},
                            {"EP", 0, 800, 500}}));
    CalcAlignmentStations();
    ASSERT_GT(g_RsnStationCount, 30);
    const std::vector<stIpPoint> ips(g_IpPoints, g_IpPoints + g_IpCount + 1);
    const std::vector<stRsnStation> stations(g_RsnStations, g_RsnStations + g_RsnStationCount + 1);
    const std::string path = File("route.SIM");
    ASSERT_EQ(WriteRouteSima(path.c_str()), -1);

    g_IpCount = g_RsnStationCount = 0;
    const int32_t pointsBefore = g_RndCount;
    ui.ClearMessageBoxes();
    ASSERT_EQ(ReadRouteSima(path.c_str()), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);   // the points were added as unused points

    ASSERT_EQ(g_IpCount, 4);
    for (int32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(g_IpPoints[k].x, ips[static_cast<size_t>(k)].x, 5e-6);
        EXPECT_NEAR(g_IpPoints[k].y, ips[static_cast<size_t>(k)].y, 5e-6);
        EXPECT_NEAR(g_IpPoints[k].radius, ips[static_cast<size_t>(k)].radius, 5e-4);
        EXPECT_NEAR(g_IpPoints[k].a1, ips[static_cast<size_t>(k)].a1, 5e-4);
        EXPECT_NEAR(g_IpPoints[k].a2, ips[static_cast<size_t>(k)].a2, 5e-4);
        EXPECT_EQ(g_IpPoints[k].number, k - 1);
        EXPECT_STREQ(g_IpPoints[k].name, ips[static_cast<size_t>(k)].name);   // "IP", not "IP1"
    }

    ASSERT_EQ(g_RsnStationCount, static_cast<int32_t>(stations.size()) - 1);
    for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
        SCOPED_TRACE(i);
        const stRsnStation& a = stations[static_cast<size_t>(i)];
        const stRsnStation& b = g_RsnStations[i];
        EXPECT_STREQ(b.name, a.name);
        EXPECT_NEAR(b.chainage, a.chainage, 5e-4);
        EXPECT_NEAR(b.x, a.x, 5e-6);
        EXPECT_NEAR(b.y, a.y, 5e-6);
        EXPECT_NEAR(b.leftX, a.leftX, 5e-6);
        EXPECT_NEAR(b.rightY, a.rightY, 5e-6);
    }
    EXPECT_EQ(g_RsnStations[1].kind, RSN_KIND_BP);
    EXPECT_EQ(g_RsnStations[g_RsnStationCount].kind, RSN_KIND_EP);

    // Main points: every station that is not an interval or plus station, with the
    // curve values of the element beginning there (signs as the file gives them).
    int32_t mainStations = 0;
    for (size_t i = 1; i < stations.size(); ++i)
        if (stations[i].kind != RSN_KIND_STRAIGHT && stations[i].kind != RSN_KIND_ARC &&
            stations[i].kind != RSN_KIND_CLOTHOID1 && stations[i].kind != RSN_KIND_CLOTHOID2 &&
            stations[i].kind != RSN_KIND_PLUS)
            ++mainStations;
    ASSERT_EQ(g_MainPointCount, mainStations);
    bool clothoidStart = false;
    for (int32_t m = 1; m <= g_MainPointCount; ++m)
        if (std::string(g_MainPoints[m].name) == "KA1-1") {
            clothoidStart = true;
            EXPECT_NEAR(g_MainPoints[m].parameter, 100.0, 1e-9);
            EXPECT_NEAR(g_MainPoints[m].endRadius, 200.0, 1e-9);   // right turn written negative
        }
    EXPECT_TRUE(clothoidStart);
    EXPECT_EQ(g_RndCount, pointsBefore + 4 + 3 * g_RsnStationCount);
    EXPECT_EQ(g_RndPoints[g_RndCount].flag1, 1);
}

} // namespace
