// Total-station as-built files: control points, several alignments of which the
// user picks one, element values, stakes from the tangent direction, cut names
// and the plus stations.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/MainPoints.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/UnsavedParts.h"
#include "platform/base/NumberField.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "sections/SectionStore.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/Utf8.h"
#include "tests/xml/NumberVariants.h"
#include "xml/MapStore.h"
#include "xml/TsAsBuiltImportRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One alignment: three element points, one PI, clothoid-curve-clothoid at the
// PI, three intermediate points 20 m apart from start, the first with a direction.
std::string Alignment(const char* name, double x0, int startNo)
{
    char text[3000];
    std::snprintf(text, sizeof text,
        "<rgm:Alignment Name=\"%s\">\n<rgm:Horizontal Name=\"H\" StartStationNO=\"%d\" CumulativeDist=\"%g\">\n"
        "<rgm:ElementPnts>\n<rgm:ElementPnt Name=\"KA1\" x=\"%g\" y=\"0\"/>\n<rgm:ElementPnt Name=\"KE1\" x=\"%g\" y=\"5\"/>\n"
        "<rgm:ElementPnt Name=\"KE2\" x=\"%g\" y=\"9\"/>\n<rgm:ElementPnt Name=\"KA2\" x=\"%g\" y=\"12\"/>\n</rgm:ElementPnts>\n"
        "<rgm:PIs>\n<rgm:PI Name=\"IP1\" x=\"%g\" y=\"7\"/>\n</rgm:PIs>\n"
        "<rgm:GmElements>\n<rgm:GmElement Name=\"CLOTHOID1\" StartElementPnt=\"KA1\" EndElementPnt=\"KE1\" RefPI=\"IP1\">\n"
        "<rgm:Clothoid Direction=\"ccw\" StartRadius=\"0\" EndRadius=\"300\" A=\"120\"/>\n</rgm:GmElement>\n"
        "<rgm:GmElement Name=\"CURVE1\" StartElementPnt=\"KE1\" EndElementPnt=\"KE2\" RefPI=\"IP1\">\n"
        "<rgm:Curve Radius=\"300\"/>\n</rgm:GmElement>\n"
        "<rgm:GmElement Name=\"CLOTHOID2\" StartElementPnt=\"KE2\" EndElementPnt=\"KA2\" RefPI=\"IP1\">\n"
        "<rgm:Clothoid Direction=\"cw\" StartRadius=\"300\" EndRadius=\"0\" A=\"110\"/>\n</rgm:GmElement>\n</rgm:GmElements>\n"
        "<rgm:IntermediatePnts>\n"
        "<rgm:IntermediatePnt Name=\"No.0\" x=\"%g\" y=\"0\" E=\"10.5\" CumulativeDist=\"0\" TangentDirectionAngle=\"45-30-00\">"
        "</rgm:IntermediatePnt>\n"
        "<rgm:IntermediatePnt Name=\"No.1\" x=\"%g\" y=\"0\" E=\"11\" CumulativeDist=\"20\"></rgm:IntermediatePnt>\n"
        "<rgm:IntermediatePnt Name=\"No.2\" x=\"%g\" y=\"0\" E=\"12\" CumulativeDist=\"40\"></rgm:IntermediatePnt>\n"
        "</rgm:IntermediatePnts>\n</rgm:Horizontal>\n</rgm:Alignment>\n",
        name, startNo, startNo * 20.0, x0, x0 + 1, x0 + 2, x0 + 3, x0 + 4, x0, x0 + 20, x0 + 40);
    return text;
}

std::string AsBuilt(const std::string& alignments)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tsf:TsAsBuilt>\n<rgm:CRSs>\n<rgm:CRS name=\"X\"/>\n</rgm:CRSs>\n"
           "<tsf:ControlPoints>\n<tsf:ControlPoint name=\"ABCDEFGHI\" x=\"1\" y=\"2\" E=\"3\"/>\n"
           "<tsf:BenchMark name=\"" + U8(u8"ABCDEFG水準") + "\" x=\"4\" y=\"5\" E=\"6\"/>\n</tsf:ControlPoints>\n"
           "<rgm:RoadGm>\n" + alignments + "</rgm:RoadGm>\n"
           "<tsf:XSections refAlign=\"A\">\n<tsf:XSection cumulativeDist=\"20.0004\">\n<tsf:BuildForm>\n</tsf:BuildForm>\n"
           "</tsf:XSection>\n<tsf:XSection cumulativeDist=\"30\"/>\n</tsf:XSections>\n</tsf:TsAsBuilt>\n";
}

// The road readers' attribute rule: the RoadGM reader takes the first match, the
// as-built reader only one at a word start; a value is read whole.
TEST(MapAttributes, FirstMatchOrOnlyAtAWordStart)
{
    struct Case {
        const char* text;
        const char* attr;
        AttrAt at;
        const char* value;
        double number;   // -1: absent (untouched)
        eNumberFault fault;
    };
    const Case cases[] = {
        {"<P Index=\"1\" x=\"2\"/>", "x=", AttrAt::Anywhere, "1", 1, NUMBER_OK},
        {"<P Index=\"1\" x=\"2\"/>", "x=", AttrAt::WordStart, "2", 2, NUMBER_OK},
        {"x=\"3\" Index=\"1\"", "x=", AttrAt::WordStart, "3", 3, NUMBER_OK},
        {"<P Index=\"1\"/>", "x=", AttrAt::WordStart, "", -1, NUMBER_OK},
        {"<P\tx=\"4.5\"/>", "x=", AttrAt::WordStart, "4.5", 4.5, NUMBER_OK},
        {"<P x=\"5", "x=", AttrAt::Anywhere, "5", 5, NUMBER_OK},
        {"<P x=5/>", "x=", AttrAt::Anywhere, "", -1, NUMBER_EMPTY},
        {"<P x=\"1e999\"/>", "x=", AttrAt::Anywhere, "1e999", -1, NUMBER_NOT_FINITE},
        {"<P x=\"12abc\"/>", "x=", AttrAt::Anywhere, "12abc", -1, NUMBER_NOT_NUMBER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MapAttrText(c.text, c.attr, c.at), c.value);
        double v = -1;
        EXPECT_EQ(MapAttrNumber(c.text, c.attr, &v, c.at), c.fault);
        EXPECT_EQ(v, c.number);
    }
}

class TsAsBuiltImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(100, 100, 16);
        g_RsnStationCapacity = g_OtherRsnStationCapacity = 0;
        g_OdnCapacity = ODN_START_CAPACITY;
        ResizeOdnBlocks();
        g_OdnWidth[0] = 10, g_OdnWidth[1] = 12;
    }
    void TearDown() override
    {
        FreeOdnBlocks();
        g_IpCount = g_OtherIpCount = g_RsnStationCount = g_OtherRsnStationCount = g_MainPointCount = 0;
        g_PlusStationCount = 0;
        std::snprintf(g_DefaultSaveName, sizeof g_DefaultSaveName, "%s", "No_Name");
    }
    int Import(const std::string& text)
    {
        EXPECT_TRUE(WriteFileBytes(dir.File("ts.xml"), text));
        return ImportTsAsBuiltXml(dir.File("ts.xml").c_str());
    }
    TestTempDir dir;
    HeadlessUi ui;
};

TEST_F(TsAsBuiltImportTest, OneAlignmentWithItsElementsStakesAndPoints)
{
    MarkUnmodified(DATA_PARTS_ALL);
    ASSERT_EQ(Import(AsBuilt(Alignment("A", 100, 2))), 1);
    // The points read are unsaved with the alignment: they go to the point file.
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_ALIGNMENT));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_STREQ(g_DefaultSaveName, "A");
    EXPECT_EQ(g_RsnStartNumber, 3);
    EXPECT_DOUBLE_EQ(g_RsnStartChainage, 40);

    // Control point, benchmark, 4 element points, the PI and 3 stations; names cut to 8 or 7 bytes.
    ASSERT_EQ(g_RndCount, 10);
    EXPECT_STREQ(g_RndPoints[1].name, "ABCDEFGH");
    EXPECT_STREQ(g_RndPoints[2].name, "ABCDEFG");
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Z, 6);
    EXPECT_DOUBLE_EQ(g_RndPoints[10].Z, 12);
    for (int32_t k = 1; k <= g_RndCount; ++k) EXPECT_EQ(g_RndPoints[k].flag1, 1) << k;

    // Clothoid (ccw), curve (the direction kept), clothoid (cw): the element's start
    // point takes its radius and A, its end point its start and end radius.
    ASSERT_EQ(g_MainPointCount, 4);
    struct Main { double start, end, a; };
    const Main want[] = {{0, 0, 120}, {0, -300, 0}, {-300, 300, 110}, {300, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const stMainPoint& m = g_MainPoints[i + 1];
        EXPECT_EQ(m.startRadius, want[i].start) << i;
        EXPECT_EQ(m.endRadius, want[i].end) << i;
        EXPECT_EQ(m.parameter, want[i].a) << i;
    }
    ASSERT_EQ(g_IpCount, 1);
    EXPECT_STREQ(g_IpPoints[1].name, "IP1");
    EXPECT_DOUBLE_EQ(g_IpPoints[1].radius, 300);
    EXPECT_DOUBLE_EQ(g_IpPoints[1].a1, 120);   // entry clothoid: it ends on a radius
    EXPECT_DOUBLE_EQ(g_IpPoints[1].a2, 110);
    EXPECT_DOUBLE_EQ(g_OtherIpPoints[1].a2, 110);
    EXPECT_EQ(g_OtherIpPoints[2].number, IP_SEPARATOR);

    // Stakes across the direction 45°30'; without one at the centre.
    ASSERT_EQ(g_RsnStationCount, 3);
    const stRsnStation& s = g_RsnStations[1];
    EXPECT_EQ(s.kind, RSN_KIND_PLUS);
    const double a = 45.5 * M_PI / 180;
    EXPECT_NEAR(s.leftX, 100 + 10 * std::cos(a - M_PI / 2), 1e-9);
    EXPECT_NEAR(s.leftY, 10 * std::sin(a - M_PI / 2), 1e-9);
    EXPECT_NEAR(s.rightX, 100 + 12 * std::cos(a + M_PI / 2), 1e-9);
    EXPECT_DOUBLE_EQ(g_RsnStations[2].leftX, 120);
    EXPECT_DOUBLE_EQ(g_RsnStations[3].profileHeight, 12);
    ASSERT_EQ(g_OtherRsnStationCount, 4);   // one separator after the alignment
    EXPECT_EQ(g_OtherRsnStations[4].kind, RSN_KIND_SEPARATOR);

    // Plus stations: the stations and the sections, ascending, each once.
    ASSERT_EQ(g_PlusStationCount, 4);
    EXPECT_DOUBLE_EQ(g_PlusStations[2], 20.0);
    EXPECT_DOUBLE_EQ(g_PlusStations[3], 30.0);
    EXPECT_DOUBLE_EQ(g_PlusStations[4], 40.0);
}

TEST_F(TsAsBuiltImportTest, TheUserPicksOneOfSeveralAlignments)
{
    const std::string text = AsBuilt(Alignment("A", 100, 0) + Alignment("B", 200, 5) + Alignment("C", 300, 7));
    ui.AnswerMessageBoxes({IDNO, IDYES});
    ASSERT_EQ(Import(text), 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"路線データが3個あります。\n[その2][B]を読込ますか？"));
    EXPECT_STREQ(g_DefaultSaveName, "B");
    EXPECT_EQ(g_RsnStartNumber, 6);
    ASSERT_EQ(g_IpCount, 1);
    EXPECT_DOUBLE_EQ(g_IpPoints[1].x, 204);
    ASSERT_EQ(g_RsnStationCount, 3);
    EXPECT_DOUBLE_EQ(g_RsnStations[3].x, 240);
    EXPECT_EQ(g_OtherIpCount, 6);
    EXPECT_EQ(g_OtherRsnStationCount, 12);

    // None taken: no alignment, the others stay.
    ui.AnswerMessageBoxes({IDNO, IDNO, IDNO});
    ASSERT_EQ(Import(text), 1);
    EXPECT_EQ(g_IpCount, 0);
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(g_OtherRsnStationCount, 12);

    EXPECT_EQ(ImportTsAsBuiltXml(dir.File("none.xml").c_str()), -1);
}

// The read without its command: the names come back for the question, the
// alignment is the one passed, and nothing is shown.
TEST_F(TsAsBuiltImportTest, TheReadTakesTheAlignmentItIsGiven)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("ts.xml"), AsBuilt(Alignment("A", 100, 0) + Alignment("B", 200, 5))));
    CTsAsBuiltFile file;
    ASSERT_TRUE(file.Load(dir.File("ts.xml").c_str()));
    NoFeedback quiet;
    ASSERT_TRUE(file.Read(quiet));
    EXPECT_EQ(file.AlignmentNames(), (std::vector<std::string>{"A", "B"}));
    file.Finish(2);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_STREQ(g_DefaultSaveName, "B");
    EXPECT_EQ(g_RsnStartNumber, 6);
    ASSERT_EQ(g_IpCount, 1);
    EXPECT_DOUBLE_EQ(g_IpPoints[1].x, 204);
    EXPECT_EQ(TsAsBuiltRouteQuestion(2, 1, "A"), "路線データが2個あります。\n[その1][A]を読込ますか？");
    EXPECT_FALSE(CTsAsBuiltFile().Load(dir.File("none.xml").c_str()));
}

TEST_F(TsAsBuiltImportTest, StationArrayThatCannotGrowIsReportedAndKeepsWhatWasRead)
{
    MarkUnmodified(DATA_PARTS_ALL);
    FailNextGlobalAllocations(1000);
    EXPECT_EQ(Import(AsBuilt(Alignment("A", 100, 0))), 0);
    FailNextGlobalAllocations(0);
    // The points kept are unsaved.
    EXPECT_TRUE(ModifiedParts() & DATA_PART_POINTS);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"路線データ用のメモリが確保できませんでした。"));
    EXPECT_EQ(ui.MessageBoxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    // Control point, benchmark, element points and the PI; no station.
    EXPECT_EQ(g_RndCount, 7);
    EXPECT_EQ(g_IpCount, 1);
    EXPECT_EQ(g_RsnStationCount, 0);
}

// Files written without line breaks (longer than any line a text reader takes),
// and a lone CR between attributes, are read whole.
TEST_F(TsAsBuiltImportTest, AFileOnOneLineIsReadWhole)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tsf:ControlPoints>";
    for (int i = 1; i <= 2000; ++i)
        text += "<tsf:ControlPoint name=\"P" + std::to_string(i) + "\" x=\"" + std::to_string(i) + "\" y=\"2\" E=\"3\"/>";
    text += "<tsf:BenchMark name=\"BM\"\rx=\"7\" y=\"8\" E=\"9\"/></tsf:ControlPoints>";
    ASSERT_GT(text.size(), 100000u);
    ASSERT_EQ(Import(text), 1);
    ASSERT_EQ(g_RndCount, 2001);
    EXPECT_DOUBLE_EQ(g_RndPoints[2000].X, 2000);
    EXPECT_STREQ(g_RndPoints[2001].name, "BM");
    EXPECT_DOUBLE_EQ(g_RndPoints[2001].X, 7);
}

} // namespace

// Each bad number of BadFields in each number the reader takes (a control
// point, the start number and distance, an element point, a PI, the values of
// an element, an intermediate point and its direction, a cross section), and
// files cut each way: refused with the line and the reason before anything is
// emptied. A direction may leave a part out: that part is 0.
// Minutes or seconds of 60 or more in a tangent direction are no angle: the
// file is refused at the point's line, the data as they were.
TEST_F(TsAsBuiltImportTest, DirectionMinutesAndSecondsBelowSixty)
{
    const std::string sound = AsBuilt(Alignment("A", 100, 2));
    for (const char* direction : {"45-75-00", "45-60-00", "45-30-60"}) {
        SCOPED_TRACE(direction);
        std::string text = sound;
        text.replace(text.find("45-30-00"), 8, direction);
        LoadTestPoints({{7, 7, 7, "OLD"}});
        g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(text), 0);
        EXPECT_EQ(g_RndCount, 1);
        EXPECT_EQ(g_IpCount + g_RsnStationCount + g_PlusStationCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  RefusedAtLineText(dir.File("ts.xml"), LineOf(SplitLines(text), "\"No.0\""),
                                    Cp932ToUtf8(NumberFaultText(NUMBER_OUT_OF_RANGE))));
    }
}

// A direction that leaves out a part (or leaves it empty) has zero there,
// never the part of the direction before; one with a fourth part is refused at
// its line.
TEST_F(TsAsBuiltImportTest, ADirectionsMissingPartsAreZeroAndAFourthPartIsRefused)
{
    const std::string sound = AsBuilt(Alignment("A", 100, 2));
    const std::string second = "CumulativeDist=\"20\"";
    struct Case {
        const char* direction;
        double degrees;       // the stakes' direction at No.1, when read
        eNumberFault fault;   // the refusal, when refused
    } const cases[] = {
        {"90", 90, NUMBER_OK},          {"90-15", 90.25, NUMBER_OK},     {"90-15-36", 90.26, NUMBER_OK},
        {"90--36", 90.01, NUMBER_OK},    {"-90-15-36", 0, NUMBER_OUT_OF_RANGE}, {"90-15-36-10", 0, NUMBER_NOT_NUMBER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::string text = sound;
        text.replace(text.find("45-30-00"), 8, "45-30-15");
        text.insert(text.find(second) + second.size(), std::string(" TangentDirectionAngle=\"") + c.direction + "\"");
        LoadTestPoints({{7, 7, 7, "OLD"}});
        g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
        ui.ClearMessageBoxes();
        if (c.fault != NUMBER_OK) {
            EXPECT_EQ(Import(text), 0);
            EXPECT_EQ(g_RndCount, 1);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_EQ(ui.MessageBoxes()[0].text,
                      RefusedAtLineText(dir.File("ts.xml"), LineOf(SplitLines(text), "\"No.1\""),
                                        Cp932ToUtf8(NumberFaultText(c.fault))));
            continue;
        }
        ASSERT_EQ(Import(text), 1);
        ASSERT_EQ(g_RsnStationCount, 3);
        const stRsnStation& s = g_RsnStations[2];
        const double a = c.degrees * M_PI / 180;
        EXPECT_NEAR(s.leftX, 120 + 10 * std::cos(a - M_PI / 2), 1e-9);
        EXPECT_NEAR(s.leftY, 10 * std::sin(a - M_PI / 2), 1e-9);
    }
}

TEST_F(TsAsBuiltImportTest, BadNumbersAndCutFilesChangeNothing)
{
    std::string text = AsBuilt(Alignment("A", 100, 2));
    text.replace(0, text.find('\n'), "<?xml version=\"1.0\"?>");
    const std::vector<std::string> lines = SplitLines(text);
    const auto lineOf = [&](const std::string& needle) { return LineOf(lines, needle); };
    const std::vector<stNumberPlace> places = {
        {lineOf("<tsf:ControlPoint "), "1"},      {lineOf("<tsf:ControlPoint "), "3"},
        {lineOf("StartStationNO"), "2", true},     {lineOf("StartStationNO"), "40"},
        {lineOf("\"KE1\" x="), "101"},             {lineOf("\"KE1\" x="), "5"},
        {lineOf("<rgm:PI "), "104"},               {lineOf("Direction=\"ccw\""), "300"},
        {lineOf("Direction=\"ccw\""), "120"},      {lineOf("<rgm:Curve "), "300"},
        {lineOf("\"No.0\""), "100"},               {lineOf("\"No.0\""), "10.5"},
        {lineOf("\"No.0\""), "45"},                {lineOf("\"No.0\""), "30"},
        {lineOf("20.0004"), "20.0004"},
    };
    LoadTestPoints({{7, 7, 7, "OLD"}});
    g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
    for (const stNumberVariant& v : NumberVariants(lines, places)) {
        if (!v.bad) continue;   // a line of markup has no end to cut its number at
        SCOPED_TRACE(v.name);
        ui.ClearMessageBoxes();
        const int result = Import(v.file);
        const bool partLeftOut = !*v.bad && (v.place.text == "45" || v.place.text == "30");
        if (partLeftOut || (!*v.bad && v.place.integer)) {
            // Read as it stands: a direction part, and the start number, may be empty.
            EXPECT_EQ(result, 1);
            LoadTestPoints({{7, 7, 7, "OLD"}});
            g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g_RndCount, 1);
        EXPECT_EQ(g_IpCount + g_RsnStationCount + g_PlusStationCount, 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, NumberRefusedText(dir.File("ts.xml"), v));
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        ui.ClearMessageBoxes();
        EXPECT_EQ(Import(CutFile(text, cut)), 0);
        EXPECT_EQ(g_RndCount, 1);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(cut == CUT_EMPTY ? u8"ファイルが空です" : u8"途中で終わっています")),
                  std::string::npos);
    }
}

// The reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming the file and line with the
// data as they were, or read as exactly what the file holds. Its numbers are
// attributes, which the sweep leaves as they are: the file is swept by the
// changes to the whole file, and by the cross sections' distances.
TEST_F(TsAsBuiltImportTest, MutationSweep)
{
    const reader_mutations::Reader read = [&](const std::string& text) {
        LoadTestPoints({{7, 7, 7, "OLD"}});
        g_IpCount = g_RsnStationCount = g_PlusStationCount = 0;
        ui.ClearMessageBoxes();
        const int result = Import(text);
        if (result != 1 || !ui.MessageBoxes().empty()) {
            const bool named = ui.MessageBoxes().size() == 1 && ui.MessageBoxes()[0].text.find(dir.File("ts.xml")) == 0 &&
                               g_RndCount == 1 && g_IpCount + g_RsnStationCount + g_PlusStationCount == 0;
            return reader_mutations::Refused(named ? reader_mutations::LineNamedIn(ui.MessageBoxes()[0].text) : 0);
        }
        reader_mutations::Loaded r;
        r.kind = reader_mutations::Loaded::WHOLE;
        for (int32_t i = 1; i <= g_RndCount; ++i)
            r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        for (int32_t i = 1; i <= g_IpCount; ++i)
            r.values.insert(r.values.end(), {g_IpPoints[i].x, g_IpPoints[i].y, g_IpPoints[i].radius, g_IpPoints[i].a1,
                                             g_IpPoints[i].a2});
        for (int32_t i = 1; i <= g_RsnStationCount; ++i)
            r.values.insert(r.values.end(), {g_RsnStations[i].chainage, g_RsnStations[i].x, g_RsnStations[i].y,
                                             g_RsnStations[i].profileHeight});
        for (int32_t i = 1; i <= g_PlusStationCount; ++i) r.values.push_back(g_PlusStations[i]);
        return r;
    };
    EXPECT_EQ(reader_mutations::Sweep({"TS as-built", AsBuilt(Alignment("A", 100, 2)), false, ' ', read}, reader_mutations::ALL_SLIPS), "");
}
