// The numbers of the alignment data set's files and of a SIMA route: every
// bad field in every number place of a sound file, every place cut off its
// line, the files cut short or empty, and lines longer than any line of the
// format. Each file is read exactly or refused with one message naming it, the
// line and the reason, and the set in memory stays as it was. Headless, on the
// document's globals.

#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/SimaFiles.h"
#include "app/DocFileShared.h"
#include "tests/alignment/RouteDataSet.h"
#include "tests/support/NumberPlaces.h"

#include <string>
#include <vector>

namespace {

// Runs the readers of a route data set over damaged copies of sound files and checks what is left
// in memory. SetUp writes a sound set to disk, Sound fetches the text of one of its files, and
// Probe bundles that file's path with callbacks to read it, to take the set's state and to fetch
// or clear the messages. A test hands the probe and the sound text to the shared checks, with a
// table of number places and the reasons expected. The sound text has to be taken before a check
// runs, because the damaged text goes to the same path. The readers work on the document's
// globals, so state is compared through SetState and not through return values.
class RouteFileNumbers : public RouteDataTest {
protected:
    void SetUp() override
    {
        RouteDataTest::SetUp();
        base = WriteSet();
    }

    // The reader of the set's file ext; read gives true when it read the file.
    stReaderProbe Probe(const char* ext, std::function<bool(const char*)> read)
    {
        stReaderProbe p;
        p.path = RouteCompanion(base.c_str(), ext);
        // The lambdas hold their own copy of the name, so reading does not depend on the fixture's
        // member after this call.
        const std::string alg = base;
        p.read = [read, alg] { return read(alg.c_str()); };
        // ASSERT_TRUE needs a function returning void, and a failure leaves this lambda only, not
        // the test that called it.
        p.readSound = [read, alg] { ASSERT_TRUE(read(alg.c_str())); };
        // Flattens the state of the set into one string, so that a single comparison shows whether
        // a refused file changed anything.
        p.document = [] {
            const SetState s = SetState::Now();
            std::string bytes = s.ips + s.plus + s.stations + s.otherIps + s.otherStations + s.sections + s.profile +
                                s.paging + s.names + s.mainPoints + s.points;
            // The comma keeps neighbouring numbers apart: 1 and 23 give "1,23," while 12 and 3
            // give "12,3,"; without it both would be "123".
            for (int32_t c : s.counts) bytes += std::to_string(c) + ",";
            // std::to_string writes six decimals, so the settings are compared to that precision.
            for (double v : s.settings) bytes += std::to_string(v) + ",";
            return bytes;
        };
        // Unlike the read callbacks, this one and clearMessages capture the fixture itself, so a
        // probe must not outlive its test.
        p.messages = [this] { return BoxTexts(); };
        // Refusing a companion file leaves a note that it is unread besides the message box. Both
        // are dropped here, so neither carries over into the next case.
        p.clearMessages = [this] {
            ForgetUnreadCompanions();
            ui.ClearMessageBoxes();
        };
        return p;
    }
    std::string Sound(const char* ext) { return ReadFileBytes(RouteCompanion(base.c_str(), ext)); }

    // The name the readers are called with; RouteCompanion derives the path of a single file from
    // it and an extension.
    std::string base;
};

const char* const EMPTY_FILE = "ファイルが空です。";
// Taken from NumberFaultText, so the expected reason follows the wording of the number reader. It
// is built during static initialization, before any test runs, and lives long enough for the
// c_str() pointers in the tables of cuts.
const std::string NO_VALUE = NumberFaultText(NUMBER_EMPTY);

} // namespace

TEST_F(RouteFileNumbers, Alignment)
{
    const stReaderProbe probe = Probe(".ALG", [](const char* p) { return ReadAlgFile(p) == 0; });
    const std::string sound = Sound(".ALG");
    // A row gives a name, the line, and the first and last column, both counted from 1 and
    // inclusive. The next value is true for whole numbers such as the naming mode, and the one
    // after it for places whose name tells what a blank means.
    CheckNumberPlaces(probe, sound,
                      {{"station interval", 1, 1, 10},
                       {"second interval", 1, 11, 20},
                       {"left width", 1, 21, 30},
                       {"right width", 1, 31, 40},
                       {"BP chainage", 1, 41, 50},
                       {"first station number", 1, 51, 54, true},
                       {"naming mode", 1, 55, 56, true},
                       {"main point names", 1, 57, 58, true},
                       {"IP number (blank: 0)", 3, 6, 8, true, true},
                       {"IP X", 3, 9, 23},
                       {"IP Y", 3, 24, 38},
                       {"IP R", 3, 39, 48},
                       {"IP A1", 3, 49, 58},
                       {"IP A2", 3, 59, 68},
                       {"IP R2", 3, 69, 78},
                       {"stationing after EP", 5, 9, 23},
                       {"stationing before BP", 6, 9, 23},
                       {"plus station (a blank line holds none)", 7, 1, 15, false, true, true}});
    // A cut inside a line leaves a number place without its value, while a cut between records
    // leaves whole lines and is noticed by the separator that never comes.
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, NO_VALUE.c_str()},
               {CUT_BETWEEN_RECORDS, "「++++++++」の行の前でファイルが終わっています"},
               {CUT_EMPTY, EMPTY_FILE}});
    // The stationing lines are whole only with the line after the separator.
    ExpectReadOrRefused(probe, sound, sound.substr(0, sound.find("--------")), 5,
                        "「--------」の行の前でファイルが終わっています");
    // A line of 1 MiB (here a plus station) is refused at once, not at the next save.
    ExpectReadOrRefused(probe, sound, sound + std::string(1 << 20, '5') + "\r\n", 8, LINE_TOO_LONG_TEXT);
    // Another route's alignment goes through the same reader.
    std::string other = sound;
    ASSERT_TRUE(PlaceField(&other, {"", 3, 9, 23}, "3O0.00000", false));
    ASSERT_TRUE(WriteFileBytes(probe.path, other));
    // Cleared just before the read, so that the one box expected below can only come from
    // ReadOtherAlgFile.
    ui.ClearMessageBoxes();
    EXPECT_EQ(ReadOtherAlgFile(base.c_str()), -1);
    // The refused file must leave no points of the other route behind, not even those of the lines
    // before the bad one.
    EXPECT_EQ(g_OtherIpCount, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
}

TEST_F(RouteFileNumbers, Stations)
{
    const stReaderProbe probe = Probe(".RSN", [](const char* p) { return ReadRsnFile(p) == 0; });
    const std::string sound = Sound(".RSN");
    CheckNumberPlaces(probe, sound,
                      {{"chainage", 6, 1, 15},
                       {"kind", 6, 16, 20, true},
                       {"number", 6, 21, 25, true},
                       {"centre Y", 7, 1, 15},
                       {"centre X", 7, 16, 30},
                       {"left Y", 8, 1, 15},
                       {"left X", 8, 16, 30},
                       {"right Y", 9, 1, 15},
                       {"right X", 9, 16, 30}});
    // The two cuts differ in what is missing: inside a station its own lines run out, but after a
    // whole station only the closing "**" line is absent.
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, "測点の途中でファイルが終わっています"},
               {CUT_BETWEEN_RECORDS, "終わりの「**」の行の前でファイルが終わっています"},
               {CUT_EMPTY, EMPTY_FILE}});
    ExpectReadOrRefused(probe, sound, std::string(300, ' ') + "\r\n" + sound, 1, LINE_TOO_LONG_TEXT);
}

TEST_F(RouteFileNumbers, CurveElements)
{
    const stReaderProbe probe = Probe(".YSO", [](const char* p) { return ReadYsoFile(p) == 0; });
    const std::string sound = Sound(".YSO");
    CheckNumberPlaces(probe, sound,
                      {{"IA", 7, 1, 8},
                       {"TL", 9, 1, 10},
                       {"CL", 10, 1, 10},
                       {"SL", 11, 1, 10},
                       {"leg length", 12, 1, 10},
                       {"BC chainage", 13, 1, 10},
                       {"BC Y", 13, 11, 25},
                       {"BC X", 13, 26, 40},
                       {"EC chainage", 14, 1, 10},
                       {"EP leg length", 18, 1, 10},
                       {"EP chainage", 19, 1, 10},
                       {"EP Y", 19, 11, 25},
                       {"EP X", 19, 26, 40}});
    // Both cuts give the same reason, since a file that stops after a whole record still lacks
    // elements that must follow.
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, "曲線要素の途中でファイルが終わっています"},
               {CUT_BETWEEN_RECORDS, "曲線要素の途中でファイルが終わっています"},
               {CUT_EMPTY, EMPTY_FILE}});
}

TEST_F(RouteFileNumbers, CrossSections)
{
    const stReaderProbe probe = Probe(".ODN", [](const char* p) { return ReadOdnFile(p) == 0; });
    const std::string sound = Sound(".ODN");
    CheckNumberPlaces(probe, sound,
                      {{"chainage", 6, 16, 27},
                       {"ground height", 6, 28, 39},
                       {"plan height", 6, 40, 51},
                       {"centre flag (blank: none)", 6, 52, 54, true, true, true},
                       {"offset", 7, 1, 10},
                       {"height", 7, 11, 20},
                       {"height before a name", 8, 11, 20}});
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, NO_VALUE.c_str()},
               {CUT_BETWEEN_RECORDS, "断面の終わりの「E」の行の前でファイルが終わっています"},
               {CUT_EMPTY, EMPTY_FILE}});
}

TEST_F(RouteFileNumbers, LongitudinalSection)
{
    const stReaderProbe probe = Probe(".JDN", [](const char* p) { return ReadJdnFile(p) == 0; });
    const std::string sound = Sound(".JDN");
    CheckNumberPlaces(probe, sound,
                      {{"point count", 13, 1, 5, true},
                       {"chainage", 14, 13, 24},
                       {"ground height", 14, 25, 36},
                       {"second height", 14, 37, 48},
                       {"station number", 14, 49, 53, true}});
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, "測点の終わりの「E」の行の前でファイルが終わっています"},
               {CUT_BETWEEN_RECORDS, "測点の終わりの「E」の行の前でファイルが終わっています"},
               {CUT_EMPTY, EMPTY_FILE}});
    // Cut inside the crossing block, and without its last "E".
    const std::string cross = "縦断線交点の終わりの「E」の行の前でファイルが終わっています";
    // rfind takes the last NO1, which lies in the crossing block, so the block of points before it
    // keeps its closing "E" and the refusal names the crossings.
    ExpectReadOrRefused(probe, sound, sound.substr(0, sound.rfind("NO1")), 14, cross);
    ExpectReadOrRefused(probe, sound, sound.substr(0, sound.rfind("E\r\n")), 15, cross);
    // A count the lines do not hold.
    std::string more = sound;
    ASSERT_TRUE(PlaceField(&more, {"", 13, 1, 1, true}, "3", false));
    ExpectReadOrRefused(probe, sound, more, 16, "縦断線交点の行が点数より少ないまま");
}

TEST_F(RouteFileNumbers, QuickSections)
{
    // ReadQdnFile gives -1 for a file it has read, where the other readers here give 0.
    const stReaderProbe probe = Probe(".QDN", [](const char* p) { return ReadQdnFile(p) == -1; });
    const std::string sound = Sound(".QDN");
    // A last column of 0 marks comma-separated fields: the number before it is then the field's
    // index counted from 0, not a column.
    std::vector<stNumberPlace> places = {{"position", 1, 0, 0, true},
                                         {"left count", 1, 1, 0, true},
                                         {"right count", 1, 2, 0, true},
                                         {"chainage", 1, 3, 0},
                                         {"ground height", 1, 4, 0},
                                         {"plan height", 1, 5, 0},
                                         {"start X", 1, 6, 0},
                                         {"start Y", 1, 7, 0}};
    const char* const point[] = {"left distance", "left height", "left X", "left Y",
                                 "right distance", "right height", "right X", "right Y"};
    for (int i = 0; i < 8; ++i) places.push_back({point[i], 2, i, 0});
    CheckNumberPlaces(probe, sound, places);
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, NO_VALUE.c_str()},
               {CUT_BETWEEN_RECORDS, ""},   // after a record's "E": the records there are
               {CUT_EMPTY, EMPTY_FILE}});
    // Fewer or more point lines than the right count.
    ExpectReadOrRefused(probe, sound, sound.substr(0, sound.find("12.0000,13.5000")) + "E\r\n", 3,
                        "点の行が右側の点数より少ないまま");
    // The head of the second record: position 2, no left points, 3 right points. It must occur in
    // the sound text, because replace throws std::out_of_range when find gives npos.
    const std::string second = "2,0,3,";
    std::string more = sound;
    more.replace(more.find(second), second.size(), "2,0,2,");
    ExpectReadOrRefused(probe, sound, more, 8, "点の行が右側の点数より多くあります");
    // A left side with more points than the lines hold.
    more = sound;
    more.replace(more.find(second), second.size(), "2,4,3,");
    ExpectReadOrRefused(probe, sound, more, 5, "点数が範囲外です");
}

TEST_F(RouteFileNumbers, SimaRoute)
{
    const std::string sound = "G00,02,-,\r\n"
                              "A00,\r\n"
                              "A01,1,BP,0.000,0.000,0.000,\r\n"
                              "A01,2,IP1,300.000,0.000,0.000,\r\n"
                              "A01,3,EP,300.000,300.000,0.000,\r\n"
                              "A99,\r\n"
                              "F00, 1, 1, IP-POINT,1,\r\n"
                              "B01, 1,BP,\r\n"
                              "B01, 2,IP1,\r\n"
                              "B01, 3,EP,\r\n"
                              "F99,\r\n"
                              "F00, 2, 1, MAIN,2,\r\n"
                              "B01, 1,BP,\r\n"
                              "C02, 50.000, 0.000, -100.000,\r\n"
                              "B01, 2,IP1,\r\n"
                              "C01, 0, -100.000,\r\n"
                              "C04, 2,IP1,\r\n"
                              "B01, 3,EP,\r\n"
                              "F99,\r\n"
                              "F00, 3, 1, CENTER,3,\r\n"
                              "F03, 10.000,\r\n"
                              "B01, 1,BP,\r\n"
                              "B03, 0.000,\r\n"
                              "B01, 3,EP,\r\n"
                              "B03, 500.000,\r\n"
                              "F99,\r\n"
                              "F00, 4, 1, L,4,\r\n"
                              "B01, 1,L1,\r\n"
                              "B04, 0, 0, 500.000,\r\n"
                              "F99,\r\n";
    stReaderProbe probe;
    probe.path = dir.File("route.SIM");
    // A route read says that its points were added: only refusals count here.
    probe.read = [&] {
        // The boxes are cleared only after a successful read; on a refusal the message has to stay
        // for the check to find.
        const bool read = ReadRouteSima(probe.path.c_str()) == 0;
        if (read) ui.ClearMessageBoxes();
        return read;
    };
    probe.readSound = [&] {
        ASSERT_EQ(ReadRouteSima(probe.path.c_str()), 0);
        ASSERT_EQ(g_IpCount, 3);
        // The curve is given with radius -100.000 on the C01 and C02 lines, but the set holds 100:
        // the sign is not kept in the radius.
        ASSERT_EQ(g_IpPoints[2].radius, 100.0);
        ASSERT_EQ(g_IpPoints[2].a1, 50.0);
        // The two stations come from the B03 chainages 0.000 and 500.000; the stake L1 at 500.000
        // adds no third.
        ASSERT_EQ(g_RsnStationCount, 2);
    };
    // Only the document callback is wanted. It captures nothing, so it outlives the temporary
    // probe, and the empty reader passed in is never called.
    probe.document = Probe(".ALG", nullptr).document;
    probe.messages = [this] { return BoxTexts(); };
    probe.clearMessages = [this] { ui.ClearMessageBoxes(); };
    CheckNumberPlaces(probe, sound,
                      {{"point number (empty: the one before)", 4, 1, 0, true, true},
                       {"X", 4, 3, 0},
                       {"Y", 4, 4, 0},
                       {"height (empty: 0)", 4, 5, 0, false, true, true},
                       {"IP point number (empty: no point)", 9, 1, 0, true, true, true},
                       {"clothoid A", 14, 1, 0},
                       {"start radius", 14, 2, 0},
                       {"end radius", 14, 3, 0},
                       {"radius", 16, 2, 0},
                       {"curve IP number (empty: none)", 17, 1, 0, true, true, true},
                       {"start chainage", 21, 1, 0},
                       {"chainage", 23, 1, 0},
                       {"stake chainage", 29, 3, 0}});
    CheckCuts(probe, sound,
              {{CUT_MID_LINE, "線形の終わりの「F99」の行の前でファイルが終わっています"},
               {CUT_BETWEEN_RECORDS, "線形の終わりの「F99」の行の前でファイルが終わっています"},
               {CUT_EMPTY, EMPTY_FILE}});
    ExpectReadOrRefused(probe, sound, sound.substr(0, sound.find("A01,3")), 4,
                        "座標の終わりの「A99」の行の前でファイルが終わっています");
}
