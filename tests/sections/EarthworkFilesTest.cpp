// The earthwork list's section files refused: damaged files and every number
// of them read whole or refused, with the list's message naming the file, and
// nothing loaded changed.

#include "sections/EarthworkDlg.h"
#include "sections/EarthworkFiles.h"

#include "platform/testkit/HeadlessUi.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "tests/sections/EarthworkFileTexts.h"
#include "tests/support/NumberPlaces.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace earthwork_files;

class EarthworkFilesTest : public EarthworkFilesFixture {
protected:
    HeadlessUi ui;
};

// Damaged files are refused with a message naming them; what was loaded stays.
TEST_F(EarthworkFilesTest, DamagedFilesChangeNothing)
{
    const std::vector<double> ch{0, 10};
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("g.RSN", Rsn(ch));
    Write("d.ODN", Odn({{"", 0, 12, 0, 0, {{4, 12}}}}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);

    std::vector<Pt> many(DORYO_SIDE_LIMIT + 1, Pt{1, 10});
    const std::string odn = Odn({{"X", 0, 10, 0, 0, {{-1, 10}, {2, 10}}}});
    std::string letters = odn;
    letters.replace(letters.find("     2.000"), 10, "     2.0x0");
    std::string badStation = odn;
    badStation.replace(badStation.find("      0.000"), 11, "       abc ");
    struct Case {
        const char* what;
        bool plan;            // the plan file is damaged, else the ground's
        const char* file;     // which of the ground's two
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no closing E", false, "h.ODN", odn.substr(0, odn.size() - 3)},
        {"a line cut short", false, "h.ODN", odn.substr(0, odn.find("2.000") + 1) + "\r\n"},
        {"letters in a height", false, "h.ODN", letters},
        {"letters in a chainage", false, "h.ODN", badStation},
        {"header only cut", false, "h.ODN", "****\r\n****\r\n"},
        {"a side of 100,001 points", false, "h.ODN", Odn({{"X", 0, 10, 0, 0, many}})},
        {"chainages out of order", false, "h.ODN", Odn(FlatGround({10, 0}))},
        {"station file cut", false, "h.RSN", Rsn(ch).substr(0, 60)},
        {"station file letters", false, "h.RSN", "      abc\r\n" + Rsn(ch)},
        {"plan file cut", true, "p.ODN", odn.substr(0, odn.size() - 3)},
        {"plan side of 100,001 points", true, "p.ODN", Odn({{"X", 0, 10, 0, 0, many}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("h.ODN", odn);
        Write("h.RSN", Rsn(ch));
        Write(c.file, c.text);
        ui.ClearMessageBoxes();
        int rc = 0;
        if (c.plan) rc = LoadDoryoDesignFile(Path("p.ODN").c_str(), &route);
        else rc = LoadDoryoGroundFile(Path("h.ODN").c_str());
        EXPECT_EQ(rc, DORYO_READ_DAMAGED);
        ShowDoryoReadFault();
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(c.file), std::string::npos) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(g_DoryoGroundPath, Path("g.ODN"));
        EXPECT_EQ(g_DoryoDesignPath, Path("d.ODN"));
        EXPECT_EQ(g_DoryoSectionCount, 2);
        EXPECT_EQ(g_DoryoStationCount, 2);
        EXPECT_EQ(GetDoryoDesignRecord(1)->rightCount, 3);
    }
}

// The stores as bytes: routes, ground and plan records in use, paths and counts.
std::string DoryoStores()
{
    const auto bytes = [](const CMemVector& v, size_t record, int64_t count) {
        return v.Block() ? std::string(static_cast<const char*>(v.Block()), record * static_cast<size_t>(count))
                         : std::string();
    };
    std::string s = bytes(g_DoryoStations, RSN_STATION_BYTES, g_DoryoStationCount + 1);
    s += bytes(g_DoryoGroundStore, ODN_RECORD_BYTES, g_DoryoSectionCount + g_DoryoGroundExtra + 1);
    s += bytes(g_DoryoDesignStore, ODN_SFT_RECORD_BYTES, g_DoryoSectionCount + g_DoryoDesignExtra + 1);
    s += g_DoryoGroundPath + "|" + g_DoryoDesignPath + "|" + std::to_string(g_DoryoRouteFromSection2);
    return s;
}

TEST_F(EarthworkFilesTest, EveryNumberOfTheSectionFilesIsReadWholeOrRefused)
{
    const std::vector<double> ch{0, 10};
    const std::string ground = Odn({{"ST", 0, 10, 0, 0, {{-10, 10, "A"}, {10, 10}}}, {"ST", 10, 10, 0, 0, {{10, 10}}}});
    const std::string route = Rsn(ch);
    const std::string plan = Odn({{"", 0, 12, 0, 0, {{-4, 12}, {4, 12}}}, {"", 10, 12, 0, 1, {{4, 12}}}});
    Write("g.ODN", ground);
    Write("g.RSN", route);
    const std::vector<stNumberPlace> odnPlaces = {{"chainage", 6, 16, 27},
                                                  {"ground height", 6, 28, 39},
                                                  {"plan height", 6, 40, 51},
                                                  {"kind (blank: 0)", 6, 52, 54, true, true, true},
                                                  {"offset", 7, 1, 10},
                                                  {"height before a name", 7, 11, 20},
                                                  {"height", 8, 11, 20}};
    const auto probe = [&](const char* file, std::function<int()> load) {
        stReaderProbe p;
        p.path = Path(file);
        p.read = [load] {
            const int rc = load();
            if (rc != DORYO_READ_OK) ShowDoryoReadFault();
            return rc == DORYO_READ_OK;
        };
        p.readSound = [load] { ASSERT_EQ(load(), DORYO_READ_OK); };
        p.document = DoryoStores;
        p.messages = [this] {
            std::vector<std::string> texts;
            for (const MessageBoxRecord& box : ui.MessageBoxes()) texts.push_back(box.text);
            return texts;
        };
        p.clearMessages = [this] { ui.ClearMessageBoxes(); };
        return p;
    };
    const auto loadGround = [this] { return LoadDoryoGroundFile(Path("g.ODN").c_str()); };
    const std::vector<stCutCase> cuts = {
        {CUT_MID_LINE, NumberFaultText(NUMBER_EMPTY)},
        {CUT_BETWEEN_RECORDS, "断面の終わりの「E」の行の前でファイルが終わっています"},
        {CUT_EMPTY, "ファイルが空です。"}};
    {
        SCOPED_TRACE("ground sections");
        CheckNumberPlaces(probe("g.ODN", loadGround), ground, odnPlaces);
        CheckCuts(probe("g.ODN", loadGround), ground, cuts);
    }
    {
        SCOPED_TRACE("route stations");
        CheckNumberPlaces(probe("g.RSN", loadGround), route,
                          {{"chainage", 1, 1, 15},
                           {"kind", 1, 16, 20, true},
                           {"number", 1, 21, 25, true},
                           {"centre Y", 2, 1, 15},
                           {"centre X", 2, 16, 30},
                           {"right X", 4, 16, 30}});
        CheckCuts(probe("g.RSN", loadGround), route,
                  {{CUT_MID_LINE, "測点の途中でファイルが終わっています"},
                   {CUT_BETWEEN_RECORDS, "終わりの「**」の行の前でファイルが終わっています"},
                   {CUT_EMPTY, "ファイルが空です。"}});
    }
    {
        SCOPED_TRACE("plan sections");
        ASSERT_EQ(loadGround(), DORYO_READ_OK);
        int check = 0;
        const auto loadPlan = [this, &check] { return LoadDoryoDesignFile(Path("p.ODN").c_str(), &check); };
        CheckNumberPlaces(probe("p.ODN", loadPlan), plan, odnPlaces);
        CheckCuts(probe("p.ODN", loadPlan), plan, cuts);
        ExpectReadOrRefused(probe("p.ODN", loadPlan), plan, plan + std::string(300, '7') + "\r\n", 13,
                            LINE_TOO_LONG_TEXT);
    }
}

}   // namespace
