// The earthwork list's two section files: reading, pairing with the ground,
// closing the plan lines onto the ground, the route check, the route taken
// from the plan file, the volumes of files of known shape, the result files
// and the settings that ask for a new calculation.

#include "alignment/RouteFiles.h"
#include "platform/fs/FileApi.h"
#include "sections/EarthworkFiles.h"
#include "sections/EarthworkOutput.h"

#include "sections/EarthworkStore.h"
#include "tests/sections/EarthworkFileTexts.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace earthwork_files;
using EarthworkFilesTest = EarthworkFilesFixture;

constexpr double EPS = 1e-9;

// One plan station per case on flat ground: the right side as stored after
// closing.
TEST_F(EarthworkFilesTest, PlanLinesAreClosedOntoTheGround)
{
    struct Case {
        const char* what;
        int kind;
        std::vector<Pt> points;
        Line right;
    };
    const std::vector<Case> cases = {
        {"kind 1: a first and a last point on the ground", 1, {{2, 12}, {4, 12}}, {{2, 10}, {2, 12}, {4, 12}, {4, 10}}},
        {"kind 1 already on the ground: no first point", 1, {{2, 10}, {4, 12}}, {{2, 10}, {4, 12}, {4, 10}}},
        {"a last point beyond the ground's end gets none", 2, {{2, 12}, {12, 12}}, {{2, 12}, {12, 12}}},
        {"offset 0 goes right; kind 2 gets no first point", 2, {{0, 11}, {3, 11}}, {{0, 11}, {3, 11}, {3, 10}}},
        {"kind 0 without points holds the centre, not closed", 0, {}, {{0, 11.5}}},
        {"kind 0 starts at the centre", 0, {{5, 11.5}}, {{0, 11.5}, {5, 11.5}, {5, 10}}},
    };
    std::vector<double> ch;
    std::vector<Sec> plan;
    for (size_t k = 0; k < cases.size(); ++k) {
        ch.push_back(20.0 * static_cast<double>(k));
        plan.push_back({"", ch.back(), 11.5, 0, cases[k].kind, cases[k].points});
    }
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("g.RSN", Rsn(ch));
    Write("d.ODN", Odn(plan));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    EXPECT_DOUBLE_EQ(g_DoryoHeightRange, 50.0) << "equal heights: the probes reach 50 m above and below";
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);
    EXPECT_EQ(route, DORYO_ROUTE_NO_RSN);
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        const Line got = RightLine(static_cast<int32_t>(k + 1));
        ASSERT_EQ(got.size(), cases[k].right.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].offset, cases[k].right[i].offset, EPS) << i;
            EXPECT_NEAR(got[i].height, cases[k].right[i].height, EPS) << i;
        }
        EXPECT_EQ(GetDoryoDesignRecord(static_cast<int32_t>(k + 1))->leftCount, cases[k].kind == 0 ? 1 : 0);
    }
}

TEST_F(EarthworkFilesTest, GroundStationsKeepNamesSidesAndDistances)
{
    Write("g.ODN", Odn({{"           ", 0, 10, 9, 0, {{-2, 9, "L1"}, {0, 10}, {3, 11}}},
                        {"A          ", 12.5, 11, 0, 3, {{-1, 10}}}}));
    Write("g.RSN", Rsn({0, 12.5}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    ASSERT_EQ(g_DoryoSectionCount, 2);
    ASSERT_EQ(g_DoryoStationCount, 2);
    const stOdnStation* a = GetDoryoGroundRecord(1);
    const stOdnStation* b = GetDoryoGroundRecord(2);
    EXPECT_STREQ(a->name, "");
    EXPECT_STREQ(b->name, "A");
    EXPECT_EQ(a->leftCount, 1);
    EXPECT_EQ(a->rightCount, 2) << "offset 0 is a right point";
    EXPECT_EQ(OdnRow(a, 1)->leftNamed, 1);
    EXPECT_STREQ(OdnRow(a, 1)->leftName, "L1");
    EXPECT_EQ(OdnRow(a, 1)->rightNamed, 0);
    EXPECT_DOUBLE_EQ(b->distance, 12.5);
    EXPECT_EQ(b->centreFlag, 3);
    EXPECT_DOUBLE_EQ(g_DoryoHeightRange, 2.0);
}

// The station file beside a section file was read whole however long it was,
// while the station reader of the alignment refuses one longer than it takes
// before reading it (one larger than memory failed its allocation). It is now
// refused the same way, by its size, naming the station file; the stores stay
// as they were.
TEST_F(EarthworkFilesTest, AStationFilePastItsReadersLimitIsRefusedUnread)
{
    Write("g.ODN", Odn(FlatGround({0, 10})));
    Write("g.RSN", Rsn({0, 10}));
    ASSERT_EQ(truncate(Path("g.RSN").c_str(), RSN_FILE_MAX_BYTES + 1), 0);   // sparse: no disk taken
    ASSERT_TRUE(ResetDoryoSectionData());
    EXPECT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_DAMAGED);
    EXPECT_EQ(DoryoReadFault().path, Path("g.RSN"));
    EXPECT_EQ(DoryoReadFault().check.damage, FILE_BAD_SIZE);
    EXPECT_EQ(g_DoryoSectionCount, 0);
    EXPECT_TRUE(g_DoryoGroundPath.empty());
}

// The cross-section files write a left point nearer the centre than half a
// millimetre as "-0.000": it stays a left point, the first of its side, and
// the areas start from it at the centre.
TEST_F(EarthworkFilesTest, ALeftPointWrittenAsMinusZeroStaysOnTheLeft)
{
    Write("g.ODN", Odn({{"A", 0, 10, 0, 0, {{-0.0, 10}, {-5, 12}, {5, 8}}}}));
    Write("g.RSN", Rsn({0}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    const stOdnStation* a = GetDoryoGroundRecord(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->leftCount, 2);
    EXPECT_EQ(a->rightCount, 1);
    EXPECT_DOUBLE_EQ(OdnRow(a, 1)->leftHeight, 10.0);
    EXPECT_DOUBLE_EQ(std::fabs(OdnRow(a, 2)->leftOffset), 5.0);
    EXPECT_DOUBLE_EQ(OdnRow(a, 1)->rightOffset, 5.0);
}

// A volume spans the distance from the station before: ground stations whose
// chainage falls back are refused at the station's line (header 5 lines, then
// 4 lines a flat station), the stores as they were. So is a chainage repeated
// (within the pairing's millimetre): a plan section pairs with the first copy
// only, so the second copy had area 0 and halved the next mean area.
TEST_F(EarthworkFilesTest, GroundStationsOutOfChainageOrderAreRefusedAtTheirLine)
{
    struct Case {
        const char* what;
        std::vector<double> chainages;
        int64_t line;   // 0: read
    };
    const Case cases[] = {
        {"in order", {0, 10, 20}, 0},
        {"a chainage repeated", {0, 10, 10, 20}, 14},
        {"stations two millimetres apart", {0, 10, 10.002, 20}, 0},
        {"one station back", {0, 20, 10, 30}, 14},
        {"the whole file backwards", {20, 10, 0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ResetDoryoSectionData());
        Write("g.ODN", Odn(FlatGround(c.chainages)));
        Write("g.RSN", Rsn(c.chainages));
        const int rc = LoadDoryoGroundFile(Path("g.ODN").c_str());
        if (c.line == 0) {
            EXPECT_EQ(rc, DORYO_READ_OK);
            EXPECT_EQ(g_DoryoSectionCount, static_cast<int32_t>(c.chainages.size()));
            continue;
        }
        EXPECT_EQ(rc, DORYO_READ_DAMAGED);
        EXPECT_EQ(DoryoReadFault().path, Path("g.ODN"));
        EXPECT_EQ(DoryoReadFault().check.record, c.line);
        EXPECT_NE(DoryoReadFault().check.detail, nullptr);
        EXPECT_EQ(g_DoryoSectionCount, 0);
        EXPECT_TRUE(g_DoryoGroundPath.empty());
    }
}

TEST(EarthworkPairing, FirstGroundStationOfTheChainageWhateverTheOrder)
{
    const std::vector<double> ground{0, 20, 20, 40, 10};
    const std::vector<double> plan{20.0005, 10, 5, 40, 19.9991, 0.0011};
    EXPECT_EQ(PairDoryoStations(ground, plan), (std::vector<int32_t>{2, 5, 0, 4, 2, 0}));
}

TEST_F(EarthworkFilesTest, ThePlanStoreFollowsTheGroundAndANewPlanFileStartsEmpty)
{
    const std::vector<double> ch{0, 10, 20, 30};
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("g.RSN", Rsn(ch));
    // Out of order, a chainage twice (the later wins), one matching no ground
    // station, and station 10 without a plan section.
    Write("d.ODN", Odn({{"", 30, 13, 0, 2, {{1, 13}}},
                        {"", 0, 11, 0, 2, {{1, 11}}},
                        {"", 55, 99, 0, 2, {{1, 99}}},
                        {"", 30, 14, 0, 2, {{1, 14}, {2, 14}, {3, 14}}},
                        {"", 20, 12, 0, 2, {{1, 12}}}}));
    Write("e.ODN", Odn({{"", 10, 15, 0, 2, {{1, 15}}}}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    int route = 0;
    stDoryoPairing pairing;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route, nullptr, &pairing), DORYO_READ_OK);
    EXPECT_EQ(pairing.unpairedPlans, 1);
    EXPECT_EQ(pairing.stationsWithoutPlan, 1);
    EXPECT_EQ(pairing.replacedPlans, 1);
    EXPECT_DOUBLE_EQ(pairing.firstReplaced, 30);
    const double centres[] = {11, 0, 12, 14};
    const int32_t rights[] = {1, 0, 1, 4};   // 30: its last point closed onto the ground
    for (int32_t j = 1; j <= 4; ++j) {
        EXPECT_DOUBLE_EQ(GetDoryoDesignRecord(j)->centreHeight, centres[j - 1]) << j;
        EXPECT_EQ(GetDoryoDesignRecord(j)->rightCount, rights[j - 1]) << j;
    }
    g_DoryoComputed = DORYO_COMPUTED;
    ASSERT_EQ(LoadDoryoDesignFile(Path("e.ODN").c_str(), &route, nullptr, &pairing), DORYO_READ_OK);
    EXPECT_EQ(pairing.unpairedPlans, 0);
    EXPECT_EQ(pairing.stationsWithoutPlan, 3);
    EXPECT_EQ(g_DoryoComputed, DORYO_NOT_COMPUTED);
    EXPECT_EQ(g_DoryoDesignPath, Path("e.ODN"));
    for (int32_t j : {1, 3, 4}) EXPECT_EQ(GetDoryoDesignRecord(j)->rightCount, 0) << j;
    EXPECT_DOUBLE_EQ(GetDoryoDesignRecord(2)->centreHeight, 15);

    // Choosing the ground again forgets the plan file.
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    EXPECT_TRUE(g_DoryoDesignPath.empty());
    EXPECT_EQ(GetDoryoDesignRecord(2)->rightCount, 0);
}

TEST_F(EarthworkFilesTest, TheRouteCheckFlagsEveryDifference)
{
    const std::vector<double> ch{0, 10, 20};
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("g.RSN", Rsn(ch));
    Write("d.ODN", Odn({{"", 10, 11, 0, 0, {}}}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    struct Case {
        const char* what;
        std::string rsn;
        int expected;
    };
    const std::vector<Case> cases = {
        {"same route", Rsn(ch), DORYO_ROUTE_SAME},
        {"within 0.001", Rsn({0, 10.0009, 20}, 999.9991, 2000.0009), DORYO_ROUTE_SAME},
        {"one station more", Rsn({0, 10, 20, 30}), DORYO_ROUTE_COUNT},
        {"one station less", Rsn({0, 10}), DORYO_ROUTE_COUNT},
        {"a chainage", Rsn({0, 10, 20.002}), DORYO_ROUTE_CHAINAGE},
        {"moved in X only", Rsn(ch, 1000.002, 2000), DORYO_ROUTE_CENTRE},
        {"moved in Y only", Rsn(ch, 1000, 2000.002), DORYO_ROUTE_CENTRE},
        {"no station file", "", DORYO_ROUTE_NO_RSN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(Path("d.RSN").c_str());
        if (!c.rsn.empty()) Write("d.RSN", c.rsn);
        int route = 99;
        ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);
        EXPECT_EQ(route, c.expected);
        EXPECT_EQ(g_DoryoStationCount, 3) << "the check changes no store";
    }
}

// Without a station file beside 横断 1 the route comes with 横断 2, but the
// ground stays 横断 1's sections and the plan 横断 2's.
TEST_F(EarthworkFilesTest, TheRouteMayComeWithThePlanFile)
{
    const std::vector<double> ch{0, 10};
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("d.ODN", Odn({{"", 0, 12, 0, 0, {{4, 12}, {5, 10}}}, {"", 10, 12, 0, 0, {{4, 12}, {5, 10}}}}));
    Write("d.RSN", Rsn(ch));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    EXPECT_EQ(g_DoryoRouteFromSection2, 1);
    EXPECT_EQ(g_DoryoStationCount, 0);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);
    EXPECT_EQ(route, DORYO_ROUTE_NO_RSN);
    EXPECT_EQ(g_DoryoStationCount, 2);
    ASSERT_EQ(g_DoryoSectionCount, 2);
    EXPECT_DOUBLE_EQ(GetDoryoGroundRecord(1)->groundHeight, 10.0);
    EXPECT_DOUBLE_EQ(GetDoryoDesignRecord(1)->centreHeight, 12.0);
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    EXPECT_GT(g_DoryoFillTotal, 0.0);
    EXPECT_EQ(g_DoryoCutTotal, 0.0) << "cut and fill are not exchanged";
}

// Files of known shape through to the totals: fill trapezoids of 10 m2 a side
// (2 m high to 4 m, down to the ground at 6 m), then a kind-1 cut whose ends
// the reader closes onto the ground: left (-3, 10) (-3, 8) (-5, 10), a 2 m2
// triangle; right (0, 10) (0, 8) (3, 8) (5, 9.5) (5, 10), 6 + 2.5 m2.
TEST_F(EarthworkFilesTest, FilesOfKnownShapeGiveTheirVolumes)
{
    const std::vector<double> ch{0, 20, 40};
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("g.RSN", Rsn(ch));
    Write("d.RSN", Rsn(ch));
    const std::vector<Pt> fill{{-4, 12}, {-6, 10}, {4, 12}, {6, 10}};
    Write("d.ODN", Odn({{"", 0, 12, 0, 0, fill},
                        {"", 20, 12, 0, 0, fill},
                        {"", 40, 8, 0, 1, {{-3, 8}, {-5, 10}, {0, 8}, {3, 8}, {5, 9.5}}}}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);
    EXPECT_EQ(route, DORYO_ROUTE_SAME);
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    struct Row {
        double CA, MCA, CV, BA, MBA, BV;
    };
    // MCA 5.25 rounds to 5.3 (one decimal), CV = 20 x 5.3.
    const Row rows[] = {{0, 0, 0, 20, 0, 0}, {0, 0, 0, 20, 20, 400}, {10.5, 5.3, 106, 0, 10, 200}};
    for (int32_t j = 1; j <= 3; ++j) {
        const double* v = GetDoryoDesignRecord(j)->values;
        const Row& r = rows[j - 1];
        const double want[6] = {r.CA, r.MCA, r.CV, r.BA, r.MBA, r.BV};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[k], want[k], 1e-9) << "station " << j << " value " << k;
    }
    EXPECT_NEAR(g_DoryoCutTotal, 106, 1e-9);
    EXPECT_NEAR(g_DoryoFillTotal, 600, 1e-9);
    EXPECT_NEAR(g_DoryoDiverted, 106, 1e-9);
    EXPECT_NEAR(g_DoryoSurplus, -494, 1e-9);
}

// Both result files byte for byte: a named ground point, a station without a
// plan section (blank plan record), overlap marks, a name whose 12th byte
// would split a double-byte character, a deficit; and both files of an empty
// store.
TEST_F(EarthworkFilesTest, ResultFilesMatchTheirGoldenCopies)
{
    g_DoryoOutputPath = Path("empty.txt");
    ASSERT_EQ(WriteOplFile(), 0);
    ASSERT_EQ(WriteSd2File(), 0);
    ExpectGoldenFile(Path("empty.OPL"), TestDataPath("sections", "earthwork-empty.OPL"));
    ExpectGoldenFile(Path("empty.SD2"), TestDataPath("sections", "earthwork-empty.SD2"));

    const std::vector<double> ch{0, 20, 40};
    Write("g.ODN", Odn({{"NO.0", 0, 10, 11, 0, {{-10, 10, "左端"}, {10, 10}}},
                        {"NO.1", 20, 10, 11, 0, {{-10, 10}, {10, 10}}},
                        {"NO.2", 40, 10, 11, 0, {{-5, 10}, {-10, 10}, {5, 10}, {10, 10}}}}));
    Write("g.RSN", Rsn(ch));
    Write("d.ODN", Odn({{"", 0, 12, 0, 0, {{-4, 12}, {-6, 10}, {4, 12}, {6, 10}}},
                        {"", 40, 8, 0, 1, {{-3, 8}, {-5, 10}, {0, 8}, {3, 8}, {5, 9.5}}}}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    AdjustDoryoSectionPoints(0.01, 0);
    std::strcpy(GetDoryoGroundRecord(3)->name, "ABCDEFGHIJK測点");
    ASSERT_LT(g_DoryoSurplus, 0.0);
    g_DoryoOutputPath = Path("out.xyz");
    ASSERT_EQ(WriteOplFile(), 0);
    ASSERT_EQ(WriteSd2File(), 0);
    ExpectGoldenFile(Path("out.OPL"), TestDataPath("sections", "earthwork.OPL"));
    ExpectGoldenFile(Path("out.SD2"), TestDataPath("sections", "earthwork.SD2"));
}

// The two result files are one set: when the quantity file cannot be put in
// place, the section file beside it stays as it was (not a new one beside an
// old quantity file), and the file not written is named.
TEST_F(EarthworkFilesTest, ResultFilesAreReplacedTogetherOrNotAtAll)
{
    ReportRecorder messages;
    Write("out.OPL", "old sections");
    ASSERT_TRUE(CreateDirectory(Path("out.SD2").c_str(), nullptr));   // a folder where the quantity file goes
    g_DoryoOutputPath = Path("out.txt");
    EXPECT_EQ(WriteEarthworkFiles(), -1);
    EXPECT_EQ(ReadFileBytes(Path("out.OPL")), "old sections");
    ASSERT_FALSE(messages.MessageBoxes().empty());
    EXPECT_NE(messages.MessageBoxes().back().text.find("out.SD2"), std::string::npos) << messages.MessageBoxes().back().text;
}

TEST_F(EarthworkFilesTest, AChangedSettingAsksForANewCalculation)
{
    const std::vector<double> ch{0, 10};
    Write("g.ODN", Odn(FlatGround(ch)));
    Write("g.RSN", Rsn(ch));
    Write("d.ODN", Odn({{"", 0, 12, 0, 0, {{4, 12}, {5, 10}}}, {"", 10, 12, 0, 0, {{4, 12}, {5, 10}}}}));
    ASSERT_EQ(LoadDoryoGroundFile(Path("g.ODN").c_str()), DORYO_READ_OK);
    int route = 0;
    ASSERT_EQ(LoadDoryoDesignFile(Path("d.ODN").c_str(), &route), DORYO_READ_OK);
    EXPECT_TRUE(DoryoNeedsCalculation());
    ASSERT_EQ(CalcDoryoSectionAreas(), DORYO_COMPUTED);
    EXPECT_FALSE(DoryoNeedsCalculation());
    struct Change {
        const char* what;
        void (*apply)(bool back);
    };
    const Change changes[] = {
        {"volume decimals", [](bool back) { g_DoryoVolumeDecimals = back ? 1 : 3; }},
        {"area decimals", [](bool back) { g_DoryoAreaDecimals = back ? 1 : 2; }},
        {"mean decimals", [](bool back) { g_DoryoMeanAreaDecimals = back ? 1 : 0; }},
        {"distance decimals", [](bool back) { g_DoryoDistanceDecimals = back ? 2 : 3; }},
        {"area error", [](bool back) { g_DoryoAreaError = back ? 0.1 : 0.2; }},
        {"diversion rate", [](bool back) { g_DoryoDiversionRate = back ? 1.0 : 0.8; }},
    };
    for (const Change& c : changes) {
        c.apply(false);
        EXPECT_TRUE(DoryoNeedsCalculation()) << c.what;
        c.apply(true);
        EXPECT_FALSE(DoryoNeedsCalculation()) << c.what;
    }
}

}   // namespace
