// The station computation on small alignments: the unit clothoid against an
// independent integration, the worked examples of stationing (interval and plus
// stations, the stationing before BP, chainage names, auxiliary sections, main
// points that fall on stations), curve stations checked against a route
// integrated from BP by its heading, and the messages that stop a run. The
// computation is called on local tables; the messages through the document's.

#include "alignment/Clothoid.h"
#include "alignment/StationCalc.h"
#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "resources/ProgramResources.h"
#include "tests/alignment/AlignmentFixture.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/SurveyPlaces.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// ---- Unit clothoid -----------------------------------------------------------------------

double Simpson(const std::function<double(double)>& f, double a, double b, double fa, double fm, double fb,
               double whole, double eps, int depth)
{
    const double m = (a + b) / 2, lm = (a + m) / 2, rm = (m + b) / 2;
    const double flm = f(lm), frm = f(rm);
    const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
    if (depth <= 0 || std::fabs(left + right - whole) <= 15 * eps) return left + right + (left + right - whole) / 15;
    return Simpson(f, a, m, fa, flm, fm, left, eps / 2, depth - 1) +
           Simpson(f, m, b, fm, frm, fb, right, eps / 2, depth - 1);
}

double Integrate(const std::function<double(double)>& f, double a, double b)
{
    const double fa = f(a), fb = f(b), fm = f((a + b) / 2);
    return Simpson(f, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 1e-12, 50);
}

TEST(UnitClothoidXY, AgreesWithTheFresnelIntegrals)
{
    for (double tau : {1e-6, 1e-4, 0.01, 0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}) {
        SCOPED_TRACE(tau);
        const double len = std::sqrt(2 * tau);
        double x = 0, y = 0;
        EXPECT_EQ(UnitClothoidXY(tau, 1e-7, &x, &y), 0);
        EXPECT_NEAR(x, Integrate([](double u) { return std::cos(u * u / 2); }, 0, len), 1e-7);
        EXPECT_NEAR(y, Integrate([](double u) { return std::sin(u * u / 2); }, 0, len), 1e-7);
    }
    double x = 0, y = 0;
    UnitClothoidXY(0.5, 1e-7, &x, &y);
    EXPECT_NEAR(x, 0.9752877, 5e-8);
    EXPECT_NEAR(y, 0.1637140, 5e-8);
}

// ---- Stationing examples -------------------------------------------------------------------

struct Expected {
    int32_t kind;
    int32_t number;
    std::string name;
    double chainage;
};

void ExpectStations(const stStationRun& run, const std::vector<Expected>& want)
{
    ASSERT_EQ(run.stations.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const stRsnStation& s = run.stations[i + 1];
        EXPECT_EQ(s.kind, want[i].kind);
        EXPECT_EQ(s.number, want[i].number);
        EXPECT_EQ(std::string(s.name), want[i].name);
        EXPECT_NEAR(s.chainage, want[i].chainage, 1e-6);
    }
}

const stRsnStation* StationAt(const stStationRun& run, double chainage)
{
    for (size_t i = 1; i < run.stations.size(); ++i)
        if (std::fabs(run.stations[i].chainage - chainage) < 1e-6) return &run.stations[i];
    return nullptr;
}

TEST(CalcStations, IntervalStationsMainPointsAndPlusStationsOnAStraight)
{
    struct Case {
        const char* name;
        double epX;
        double ext0, ext1;
        int32_t startNumber;
        std::vector<double> plus;
        std::vector<Expected> stations;
    };
    const Case cases[] = {
        {"BP, NO1 to NO4, EP on the position it ends at (counted once)", 100.0, 0, 0, 1, {},
         {{1, 0, "BP", 0}, {2, 1, "NO1", 20}, {2, 2, "NO2", 40}, {2, 3, "NO3", 60}, {2, 4, "NO4", 80},
          {11, 5, "EP", 100}}},
        {"EP 5 mm past NO5 turns NO5 into EP", 100.005, 0, 0, 1, {},
         {{1, 0, "BP", 0}, {2, 1, "NO1", 20}, {2, 2, "NO2", 40}, {2, 3, "NO3", 60}, {2, 4, "NO4", 80},
          {11, 5, "NO5", 100}}},
        {"start number 1: -3..-1 before BP", 60.0, 80, 0, 1, {},
         {{0, 0, "IP-1", -80}, {22, -3, "NO-3", -60}, {22, -2, "NO-2", -40}, {22, -1, "NO-1", -20},
          {1, 0, "BP", 0}, {2, 1, "NO1", 20}, {2, 2, "NO2", 40}, {11, 3, "EP", 60}}},
        {"start number 5: 2..4 before BP", 40.0, 80, 0, 5, {},
         {{0, 0, "IP-1", -80}, {22, 2, "NO2", -60}, {22, 3, "NO3", -40}, {22, 4, "NO4", -20},
          {1, 0, "BP", 0}, {2, 5, "NO5", 20}, {11, 6, "EP", 40}}},
        {"stationing after EP and its end PLS", 40.0, 0, 50, 1, {},
         {{1, 0, "BP", 0}, {2, 1, "NO1", 20}, {11, 2, "EP", 40}, {2, 3, "NO3", 60}, {2, 4, "NO4", 80},
          {12, 4, "PLS", 90}}},
        {"plus stations: before the stationing, on an interval, on EP and beyond give none", 100.0, 0, 0, 1,
         {-5.0, 0.005, 20.005, 30.0, 99.995, 150.0},
         {{1, 0, "BP", 0}, {40, 0, "+0.005", 0.005}, {2, 1, "NO1", 20}, {40, 1, "+10.000", 30}, {2, 2, "NO2", 40},
          {2, 3, "NO3", 60}, {2, 4, "NO4", 80}, {11, 5, "EP", 100}}},
        {"plus stations out of order (as an alignment file may hold them) all placed", 100.0, 0, 0, 1, {70.0, 30.0},
         {{1, 0, "BP", 0}, {2, 1, "NO1", 20}, {40, 1, "+10.000", 30}, {2, 2, "NO2", 40}, {2, 3, "NO3", 60},
          {40, 3, "+10.000", 70}, {2, 4, "NO4", 80}, {11, 5, "EP", 100}}},
        {"a plus station before BP is named by its distance past the interval before it", 40.0, 80, 0, 1, {-25.0},
         {{0, 0, "IP-1", -80}, {22, -3, "NO-3", -60}, {22, -2, "NO-2", -40}, {40, 0, "+15.000", -25},
          {22, -1, "NO-1", -20}, {1, 0, "BP", 0}, {2, 1, "NO1", 20}, {11, 2, "EP", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ips = MakeIps({{"BP", 0, 0, 0}, {"EP", 0, c.epX, 0}});
        stStationSettings s;
        s.ext0 = c.ext0;
        s.ext1 = c.ext1;
        s.startNumber = c.startNumber;
        const stStationRun run = RunStations(ips, s, c.plus);
        EXPECT_EQ(run.stop.id, 0);
        ExpectStations(run, c.stations);
        for (size_t i = 1; i < run.stations.size(); ++i) {
            const stRsnStation& st = run.stations[i];
            EXPECT_NEAR(st.x, st.chainage, 1e-9);   // the straight runs north from the origin
            EXPECT_NEAR(st.leftY, -30.0, 1e-9);     // left of north is west
            EXPECT_NEAR(st.rightY, 30.0, 1e-9);
        }
    }
}

TEST(CalcStations, APlusStationsDistanceIsRoundedBeforeItIsSplitAtTheInterval)
{
    // With the smallest tolerance a plus station a fraction of a millimetre
    // before an interval position stays a plus station: its three decimals read
    // that position, never the whole interval past the one before.
    struct Case {
        double chainage;
        const char* name;
    } const cases[] = {
        {59.9998, "+0.000"}, {59.9994, "+19.999"}, {30.0, "+10.000"}, {-0.0002, "+0.000"}, {-19.9998, "+0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chainage);
        auto ips = MakeIps({{"BP", 0, 0, 0}, {"EP", 0, 100, 0}});
        stStationSettings s;
        s.tol = 1e-4;
        s.ext0 = 40;
        const stStationRun run = RunStations(ips, s, {c.chainage});
        const stRsnStation* st = StationAt(run, c.chainage);
        ASSERT_NE(st, nullptr);
        EXPECT_STREQ(st->name, c.name);
    }
}

TEST(CalcStations, ChainageNamesCarryTheDecimalsOfTheMultiplier)
{
    auto ips = MakeIps({{"BP", 0, 0, 0}, {"EP", 0, 321, 0}});
    stStationSettings s;
    s.pitch = 0.5;
    s.calcMode = RSN_NAMES_CHAINAGE;
    const stStationRun run = RunStations(ips, s);
    ASSERT_NE(StationAt(run, 320.5), nullptr);
    EXPECT_STREQ(StationAt(run, 320.5)->name, "3+205");
    EXPECT_STREQ(StationAt(run, 120.0)->name, "1+200");
}

TEST(CalcStations, ChainageNamesCarryIntoTheHundredsAndSignTheStationsBeforeZero)
{
    struct Case {
        const char* name;
        double pitch, epX, ext0, chainage;
        const char* shown;
    } const cases[] = {
        {"599.5 m at whole metres is 6+00", 1.1, 601, 0, 599.5, "6+00"},
        {"7700 m as 11000 pitches of 0.7 m, a hair short", 0.7, 7701, 0, 7700, "77+00"},
        {"20 m before BP", 20, 40, 80, -20, "-0+20"},
        {"120 m before BP", 20, 40, 140, -120, "-1+20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ips = MakeIps({{"BP", 0, 0, 0}, {"EP", 0, c.epX, 0}});
        stStationSettings s;
        s.pitch = c.pitch;
        s.ext0 = c.ext0;
        s.calcMode = RSN_NAMES_CHAINAGE;
        const stStationRun run = RunStations(ips, s);
        const stRsnStation* st = StationAt(run, c.chainage);
        ASSERT_NE(st, nullptr);
        EXPECT_STREQ(st->name, c.shown);
    }
}

TEST(CalcStations, AnAnglePointOnAPositionAndJustPastItGiveTheSameLaterNumbers)
{
    std::vector<std::vector<int32_t>> numbers;
    for (double x : {100.0, 100.0001}) {
        SCOPED_TRACE(x);
        auto ips = MakeIps({{"BP", 0, 0, 0}, {"IP", 1, x, 0}, {"EP", 0, x + 100, 0.5}});
        const stStationRun run = RunStations(ips, stStationSettings{});
        EXPECT_EQ(run.stop.id, 0);
        std::vector<int32_t> n;
        for (size_t i = 1; i < run.stations.size(); ++i) n.push_back(run.stations[i].number);
        numbers.push_back(n);
        const stRsnStation* angle = StationAt(run, ips[2].chainage);
        ASSERT_NE(angle, nullptr);
        EXPECT_EQ(angle->kind, RSN_KIND_ANGLE);
        EXPECT_STREQ(angle->name, "IP1");
        EXPECT_EQ(angle->number, 5);
    }
    EXPECT_EQ(numbers[0], numbers[1]);
}

// The azimuth of an angle point's station line (the bisector of its legs) is
// a direction like every other shown: in [0, 360) whichever way the legs run
// and turn, and the same direction the stakes are set along.
TEST(CalcStations, AnAnglePointsStationLineAzimuthStaysBelowAFullTurn)
{
    for (int in = 0; in < 8; ++in)
        for (int turn : {-60, -30, 30, 60}) {
            const double a = in * 45.0 * PI / 180.0, b = (in * 45.0 + turn) * PI / 180.0;
            SCOPED_TRACE(testing::Message() << "in " << in * 45 << " turn " << turn);
            const double ipX = 100 * std::cos(a), ipY = 100 * std::sin(a);
            auto ips = MakeIps({{"BP", 0, 0, 0}, {"IP", 1, ipX, ipY},
                                {"EP", 0, ipX + 100 * std::cos(b), ipY + 100 * std::sin(b)}});
            const stStationRun run = RunStations(ips, stStationSettings{});
            ASSERT_EQ(run.stop.id, 0);
            const double dms = ips[2].thetaDms;
            EXPECT_GE(dms, 0.0);
            EXPECT_LT(dms, 360.0);
            double degrees = 0.0;
            ConvertDegDms(dms, DMS_TO_DEGREES, &degrees);
            const double t = ips[2].theta;
            EXPECT_NEAR(std::cos(degrees * PI / 180.0), std::cos(t), 1e-9);
            EXPECT_NEAR(std::sin(degrees * PI / 180.0), std::sin(t), 1e-9);
            // The station line halves the angle between the legs, square to neither.
            EXPECT_NEAR(std::fabs(std::cos(t - a)), std::fabs(std::cos(t - b)), 1e-9);
        }
}

TEST(CalcStations, AuxiliarySectionsAtARightAngleAndStakesClippedNextToIt)
{
    auto ips = MakeIps({{"BP", 0, 0, 0}, {"IP", 1, 100, 0}, {"EP", 0, 100, 100}});
    stStationSettings s;
    s.aux = 1;
    const stStationRun run = RunStations(ips, s);
    ASSERT_EQ(run.stop.id, 0);
    EXPECT_NEAR(ips[2].cl, 60.0, 1e-9);   // m = 30 = w: K = 1
    ExpectStations(run, {{1, 0, "BP", 0}, {2, 1, "NO1", 20}, {2, 2, "NO2", 40}, {2, 3, "NO3", 60},
                         {2, 4, "NO4", 80}, {33, 5, "IP1+1", 110 - 2e-7}, {33, 5, "IP1+2", 130 - 2e-7},
                         {7, 5, "IP1", 100}, {34, 5, "IP1-1", 90 + 2e-7}, {34, 5, "IP1-2", 70 + 2e-7},
                         {2, 6, "NO6", 120}, {2, 7, "NO7", 140}, {2, 8, "NO8", 160}, {2, 9, "NO9", 180},
                         {11, 10, "EP", 200}});
    const auto& st = run.stations;
    // +1 beyond the angle point on the incoming leg, stake on the outer (left) side only.
    EXPECT_NEAR(st[6].x, 110, 1e-6);
    EXPECT_NEAR(st[6].leftY, -30, 1e-9);
    EXPECT_NEAR(st[6].rightY, 0, 1e-9);
    // -2 before it on the outgoing leg prolonged backwards.
    EXPECT_NEAR(st[10].x, 100, 1e-9);
    EXPECT_NEAR(st[10].y, -30, 1e-6);
    EXPECT_NEAR(st[10].leftX, 130, 1e-6);
    // The angle point's outer stake reaches the corner of the offset lines.
    EXPECT_NEAR(st[8].leftX, 130, 1e-9);
    EXPECT_NEAR(st[8].leftY, -30, 1e-9);
    // The neighbours' inner stakes stop at the angle point's station line.
    EXPECT_NEAR(st[5].rightX, 80, 1e-9);
    EXPECT_NEAR(st[5].rightY, 20, 1e-9);
    EXPECT_NEAR(st[11].rightX, 80, 1e-9);
    EXPECT_NEAR(st[11].rightY, 20, 1e-9);
    EXPECT_NEAR(st[11].leftX, 130, 1e-9);
}

TEST(CalcStations, SimpleCurveOfNinetyDegrees)
{
    auto ips = RightAngleCurve("BP", "IP", "EP");
    stStationSettings s;
    s.spOutput = 1;
    const stStationRun run = RunStations(ips, s, {200.0 + 78.5398163, 250.0});
    ASSERT_EQ(run.stop.id, 0);
    const stIpPoint& e = ips[2];
    EXPECT_EQ(e.curveType, CURVE_SIMPLE);
    EXPECT_EQ(e.turnSide, TURN_RIGHT);
    EXPECT_NEAR(e.iaDms, 90.0, 1e-12);
    EXPECT_NEAR(e.circleTl, 100.0, 1e-9);
    EXPECT_NEAR(e.circleCl, 157.0796327, 1e-6);
    EXPECT_NEAR(e.circleSl, 41.4213562, 1e-6);
    EXPECT_NEAR(e.centreX, 200, 1e-9);
    EXPECT_NEAR(e.centreY, 100, 1e-9);
    const stRsnStation* bc = StationAt(run, 200.0);
    ASSERT_NE(bc, nullptr);   // on the position of NO10, which it takes the number of
    EXPECT_EQ(bc->kind, RSN_KIND_KE1);
    EXPECT_STREQ(bc->name, "BC1");
    EXPECT_EQ(bc->number, 10);
    const stRsnStation* sp = StationAt(run, e.spChainage);
    ASSERT_NE(sp, nullptr);   // the plus station on the SP is dropped, the SP written
    EXPECT_STREQ(sp->name, "SP1");
    EXPECT_NE(StationAt(run, 250.0), nullptr);
    const stRsnStation* ec = StationAt(run, e.ke2Chainage);
    ASSERT_NE(ec, nullptr);
    EXPECT_STREQ(ec->name, "EC1");
    EXPECT_NEAR(ec->x, 300, 1e-9);
    EXPECT_NEAR(ec->y, 100, 1e-9);
}

TEST(CalcStations, ATangentLongerThanItsLegPutsBcBackBeforeTheLegStart)
{
    // The run goes on with a note; BC then lies before the leg's start, and its
    // chainage counts back from there, as a clothoid curve's KA1 does: the arcs
    // and the legs after them keep their true lengths.
    struct Case {
        const char* name;
        std::vector<IpSpec> ips;
        int32_t curveIp;             // entry of the curve whose BC lies back
        double bc, ec, ep;           // chainages
        double ecX, ecY;
    };
    const Case cases[] = {
        // North 50 m, R 100 turning right by 90 degrees: BC 50 m south of BP.
        {"before BP", {{"BP", 0, 0, 0}, {"IP", 1, 50, 0, 100}, {"EP", 0, 50, 300}}, 2, -50, -50 + 50 * PI,
         -50 + 50 * PI + 200, 50, 100},
        // R 50 right, then R 80 left 100 m on: the second BC lies 30 m back from the first EC.
        {"before the EC of the curve before",
         {{"BP", 0, 0, 0}, {"IP", 1, 100, 0, 50}, {"IP", 2, 100, 100, 80}, {"EP", 0, 200, 100}}, 3,
         50 + 25 * PI - 30, 50 + 25 * PI - 30 + 40 * PI, 50 + 25 * PI - 30 + 40 * PI + 20, 180, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ips = MakeIps(c.ips);
        const stStationRun run = RunStations(ips, stStationSettings{});
        ASSERT_EQ(run.stop.id, 0);
        ASSERT_FALSE(run.notes.empty());   // the leg is said to be too short
        const stIpPoint& e = ips[static_cast<size_t>(c.curveIp)];
        EXPECT_NEAR(e.ke1Chainage, c.bc, 1e-6);
        EXPECT_NEAR(e.ke2Chainage, c.ec, 1e-6);
        EXPECT_NEAR(ips.back().chainage, c.ep, 1e-6);
        const stRsnStation* ec = StationAt(run, c.ec);
        EXPECT_NE(ec, nullptr);
        if (!ec) continue;
        EXPECT_NEAR(ec->x, c.ecX, 1e-6);
        EXPECT_NEAR(ec->y, c.ecY, 1e-6);
    }
}

TEST(CalcStations, SymmetricClothoidsGiveEqualTangents)
{
    auto ips = MakeIps({{"BP", 0, 0, 0}, {"IP", 1, 400, 0, 200, 100, 100}, {"EP", 0, 400, 400}});
    const stStationRun run = RunStations(ips, stStationSettings{});
    ASSERT_EQ(run.stop.id, 0);
    const stIpPoint& e = ips[2];
    EXPECT_EQ(e.curveType, CURVE_CLOTHOID);
    EXPECT_NEAR(e.d1, e.d2, 1e-9);
    EXPECT_NEAR(e.dr1, e.dr2, 1e-12);
    EXPECT_NEAR(e.d1, (200 + e.dr1) * std::tan(PI / 4) + e.xm1, 1e-9);
    EXPECT_NEAR(e.l1, 50.0, 1e-12);   // A^2 / R
    EXPECT_NEAR(e.cl, e.l1 + e.l2 + e.circleCl, 1e-9);
}

TEST(CalcStations, MissingClothoidParametersMergeMainPoints)
{
    // A1 = 0: KA1 and KE1 coincide, the KA1 station becomes kind 5 and keeps its name.
    auto entry = MakeIps({{"BP", 0, 0, 0}, {"IP", 1, 300, 0, 100, 0, 60}, {"EP", 0, 300, 300}});
    stStationRun run = RunStations(entry, stStationSettings{});
    ASSERT_EQ(run.stop.id, 0);
    const stRsnStation* ka1 = StationAt(run, entry[2].ka1Chainage);
    ASSERT_NE(ka1, nullptr);
    EXPECT_EQ(ka1->kind, RSN_KIND_KE1);
    EXPECT_STREQ(ka1->name, "KA1-1");
    EXPECT_NE(StationAt(run, entry[2].ka2Chainage), nullptr);
    // A2 = 0: KE2 is kind 8 and no KA2 station is written.
    auto exit = MakeIps({{"BP", 0, 0, 0}, {"IP", 1, 300, 0, 100, 60, 0}, {"EP", 0, 300, 300}});
    run = RunStations(exit, stStationSettings{});
    ASSERT_EQ(run.stop.id, 0);
    const stRsnStation* ke2 = StationAt(run, exit[2].ke2Chainage);
    ASSERT_NE(ke2, nullptr);
    EXPECT_EQ(ke2->kind, RSN_KIND_EC);
    EXPECT_STREQ(ke2->name, "KE1-2");
    for (size_t i = 1; i < run.stations.size(); ++i) EXPECT_NE(run.stations[i].kind, RSN_KIND_KA2);
    // BTC names.
    stStationSettings bc;
    bc.mainNaming = 0;
    run = RunStations(exit, bc);
    EXPECT_STREQ(StationAt(run, exit[2].ka1Chainage)->name, "BTC1");
}

TEST(CalcStations, EggSectionStationsAreAllPlusKind)
{
    for (bool shrinking : {true, false}) {
        SCOPED_TRACE(shrinking);
        auto ips = EggIps(120, shrinking);
        stStationSettings s;
        s.pitch = 5;
        const stStationRun run = RunStations(ips, s);
        ASSERT_EQ(run.stop.id, 0);
        const stIpPoint& e = ips[3];
        EXPECT_EQ(e.curveType, CURVE_EGG);
        EXPECT_NEAR(e.circleCl, 120.0 * 120.0 / 150 - 120.0 * 120.0 / 300, 1e-9);
        if (shrinking) {   // starts exactly at the previous IP
            EXPECT_NEAR(e.ka1X, 200, 1e-12);
            EXPECT_NEAR(e.ka1Y, 0, 1e-12);
        } else {           // ends exactly at the next IP
            EXPECT_NEAR(e.ka2X, 360, 1e-12);
            EXPECT_NEAR(e.ka2Y, 200, 1e-12);
        }
        int inside = 0;
        for (size_t i = 1; i < run.stations.size(); ++i) {
            const stRsnStation& st = run.stations[i];
            if (st.chainage > e.ka1Chainage + 1e-9 && st.chainage < e.ka2Chainage - 1e-9) {
                EXPECT_EQ(st.kind, RSN_KIND_PLUS);
                // Stakes square to the curve, w0 and w1 from the centre.
                EXPECT_NEAR(std::hypot(st.leftX - st.x, st.leftY - st.y), 30, 1e-9);
                EXPECT_NEAR(std::hypot(st.rightX - st.x, st.rightY - st.y), 30, 1e-9);
                ++inside;
            }
        }
        EXPECT_GE(inside, 5);
    }
}

// The azimuth of an egg clothoid's tangent at its origin is shown as a direction
// in [0, 360) however the egg lies: the same egg turned about BP in steps of
// 45 degrees, and mirrored, keeps its stations and shows that azimuth turned.
TEST(CalcStations, AnEggsClothoidAzimuthStaysBelowAFullTurn)
{
    for (bool shrinking : {true, false})
        for (int step = 0; step < 8; ++step)
            for (double mirror : {1.0, -1.0}) {
                SCOPED_TRACE(testing::Message() << (shrinking ? "shrinking " : "growing ") << step * 45 << " "
                                                << mirror);
                auto ips = EggIps(120, shrinking);
                const double a = step * 45.0 * PI / 180.0, c = std::cos(a), s = std::sin(a);
                auto turn = [&](double& x, double& y) {
                    const double my = mirror * y;
                    const double tx = c * x - s * my, ty = s * x + c * my;
                    x = tx;
                    y = ty;
                };
                for (size_t i = 1; i < ips.size(); ++i) turn(ips[i].x, ips[i].y);
                turn(ips[3].ke1X, ips[3].ke1Y);
                turn(ips[3].ke2X, ips[3].ke2Y);
                const stStationRun run = RunStations(ips, stStationSettings{});
                ASSERT_EQ(run.stop.id, 0);
                const stIpPoint& e = ips[3];
                ASSERT_EQ(e.curveType, CURVE_EGG);
                EXPECT_GE(e.thetaDms, 0.0);
                EXPECT_LT(e.thetaDms, 360.0);
                double degrees = 0.0;   // to the second d.mmss holds
                ConvertDegDms(e.thetaDms, DMS_TO_DEGREES, &degrees);
                EXPECT_NEAR(std::cos(degrees * PI / 180.0), std::cos(e.theta), 3e-6);
                EXPECT_NEAR(std::sin(degrees * PI / 180.0), std::sin(e.theta), 3e-6);
            }
}

TEST(CalcStations, EggSectionStakesAreSquareAtTheirWidthsNearTheClothoidOrigin)
{
    // A 10 against radii 300 and 150: the egg lies within a metre of the
    // clothoid's origin, where the curve leaves its tangent by under a millimetre.
    // Every station's stakes still stand w0 left and w1 right, square to the route.
    for (double a : {120.0, 10.0}) {
        for (bool shrinking : {true, false}) {
            SCOPED_TRACE(testing::Message() << "A " << a << (shrinking ? " shrinking" : " growing"));
            auto ips = EggIps(a, shrinking);
            stStationSettings s;
            s.pitch = a / 200;
            s.w0 = 30;
            s.w1 = 20;
            s.tol = 1e-4;
            const stStationRun run = RunStations(ips, s);
            ASSERT_EQ(run.stop.id, 0);
            const stIpPoint& e = ips[3];
            int inside = 0;
            for (size_t i = 2; i + 1 < run.stations.size(); ++i) {
                const stRsnStation& st = run.stations[i];
                if (!(st.chainage > e.ka1Chainage + 1e-9 && st.chainage < e.ka2Chainage - 1e-9)) continue;
                const stRsnStation &prev = run.stations[i - 1], &next = run.stations[i + 1];
                const double tx = next.x - prev.x, ty = next.y - prev.y, t = std::hypot(tx, ty);
                const double lx = st.leftX - st.x, ly = st.leftY - st.y, rx = st.rightX - st.x, ry = st.rightY - st.y;
                EXPECT_NEAR(std::hypot(lx, ly), 30, 1e-9);
                EXPECT_NEAR(std::hypot(rx, ry), 20, 1e-9);
                ++inside;
                // The route's direction from the neighbours, where both lie on the egg too.
                if (!(prev.chainage > e.ka1Chainage && next.chainage < e.ka2Chainage)) continue;
                EXPECT_NEAR((lx * tx + ly * ty) / (30 * t), 0, 1e-3) << "square to the route";
                EXPECT_LT(tx * ly - ty * lx, 0) << "left of travel";
            }
            EXPECT_GE(inside, 5);
        }
    }
}

// ---- Curve stations against the route integrated by its heading ---------------------------------

TEST(CalcStations, CurveStationsLieOnTheRouteIntegratedFromBp)
{
    // A right-turning clothoid curve (A1 100, A2 120, R 200), then a left-turning
    // simple curve (R 150); interval stations every 10 m and plus stations.
    auto ips = MakeIps({{"BP", 0, 0, 0},
                        {"IP", 1, 400, 0, 200, 100, 120},
                        {"IP", 2, 400, 500, 150},
                        {"EP", 0, 800, 500}});
    stStationSettings s;
    s.pitch = 10;
    s.w0 = 12;
    s.w1 = 8;
    const stStationRun run = RunStations(ips, s, {163.3, 333.3, 777.7});
    ASSERT_EQ(run.stop.id, 0);
    const stIpPoint& c = ips[2];
    const stIpPoint& k = ips[3];
    ASSERT_EQ(c.curveType, CURVE_CLOTHOID);
    ASSERT_EQ(k.curveType, CURVE_SIMPLE);
    ASSERT_EQ(k.turnSide, TURN_LEFT);

    auto heading = [&](double ch) {
        if (ch <= c.ka1Chainage) return 0.0;
        if (ch <= c.ke1Chainage) {
            const double s1 = ch - c.ka1Chainage;
            return s1 * s1 / (2 * 100.0 * 100.0);
        }
        if (ch <= c.ke2Chainage) return c.tau1 + (ch - c.ke1Chainage) / 200.0;
        if (ch <= c.ka2Chainage) {
            const double s2 = c.l2 - (ch - c.ke2Chainage);
            return PI / 2 - s2 * s2 / (2 * 120.0 * 120.0);
        }
        if (ch <= k.ke1Chainage) return PI / 2;
        if (ch <= k.ke2Chainage) return PI / 2 - (ch - k.ke1Chainage) / 150.0;
        return 0.0;
    };
    // Positions along the route by Simpson steps of 5 cm.
    const double step = 0.05;
    const double end = ips[4].chainage;
    std::vector<double> xs{0.0}, ys{0.0};
    for (double ch = 0; ch < end; ch += step) {
        const double a = heading(ch), m = heading(ch + step / 2), b = heading(ch + step);
        xs.push_back(xs.back() + step / 6 * (std::cos(a) + 4 * std::cos(m) + std::cos(b)));
        ys.push_back(ys.back() + step / 6 * (std::sin(a) + 4 * std::sin(m) + std::sin(b)));
    }
    auto at = [&](double ch, double* x, double* y) {
        const size_t i = static_cast<size_t>(ch / step);
        const double rest = ch - static_cast<double>(i) * step;
        const double a = heading(static_cast<double>(i) * step), m = heading(static_cast<double>(i) * step + rest / 2),
                     b = heading(ch);
        *x = xs[i] + rest / 6 * (std::cos(a) + 4 * std::cos(m) + std::cos(b));
        *y = ys[i] + rest / 6 * (std::sin(a) + 4 * std::sin(m) + std::sin(b));
    };
    int onCurves = 0;
    for (size_t i = 1; i < run.stations.size(); ++i) {
        const stRsnStation& st = run.stations[i];
        SCOPED_TRACE(st.name);
        double x = 0, y = 0;
        at(st.chainage, &x, &y);
        EXPECT_NEAR(st.x, x, 0.001);
        EXPECT_NEAR(st.y, y, 0.001);
        // Stakes w0 to the left and w1 to the right, square to the heading.
        const double h = heading(st.chainage);
        const double nx = std::sin(h), ny = -std::cos(h);   // left normal
        EXPECT_NEAR(st.leftX, st.x + 12 * nx, 0.001);
        EXPECT_NEAR(st.leftY, st.y + 12 * ny, 0.001);
        EXPECT_NEAR(st.rightX, st.x - 8 * nx, 0.001);
        EXPECT_NEAR(st.rightY, st.y - 8 * ny, 0.001);
        if (st.chainage > c.ka1Chainage && st.chainage < k.ke2Chainage) ++onCurves;
    }
    EXPECT_GT(onCurves, 60);
    EXPECT_NE(StationAt(run, 333.3), nullptr);
}

// ---- Messages --------------------------------------------------------------------------------

class StationMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays();
    }
    std::vector<std::string> Run(const std::vector<stIpPoint>& ips, double pitch = 20.0)
    {
        SetDocumentIps(ips);
        g_StationPitch[0] = pitch;
        ui.ClearMessageBoxes();
        CalcAlignmentStations();
        std::vector<std::string> texts;
        for (const ReportedBox& box : ui.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    ReportRecorder ui;
};

TEST_F(StationMessagesTest, StopsAndNotesNameTheirIps)
{
    struct Case {
        const char* name;
        std::vector<IpSpec> ips;
        double pitch;
        std::vector<std::string> texts;
        int32_t stations;
    };
    const Case cases[] = {
        {"one IP", {{"BP", 0, 0, 0}}, 20, {U8(u8"ＩＰ点が１点以下では計算できませんよ。")}, -1},
        {"no pitch", {{"BP", 0, 0, 0}, {"EP", 0, 50, 0}}, 0, {U8(u8"縦断測点間隔が入力されていません。")}, -1},
        {"a leg too short",
         {{"BP", 0, 0, 0}, {"IP", 1, 0.0005, 0}, {"EP", 0, 50, 50}},
         20,
         {U8(u8"BP0～IP1間の路線区間長が短すぎます。")},
         0},
        {"BP and EP at one place", {{"BP", 0, 0, 0}, {"EP", 0, 0, 0}}, 20, {U8(u8"BP0～EP0間の路線区間長が短すぎます。")}, 0},
        {"BP and EP a hair apart",
         {{"BP", 0, 0, 0}, {"EP", 0, 0.0004, 0.0003}},
         20,
         {U8(u8"BP0～EP0間の路線区間長が短すぎます。")},
         0},
        {"clothoid parameters without a radius",
         {{"BP", 0, 0, 0}, {"IP", 1, 50, 0, 0, 30}, {"EP", 0, 50, 50}},
         20,
         {U8(u8"半径の入力されていない点にクロソイドパラメータが入力されています。\nパラメータをクリアーして計算します。")},
         7},
        {"clothoids too long for the angle",
         {{"BP", 0, 0, 0}, {"IP", 1, 300, 0, 100, 150, 150}, {"EP", 0, 320, 300}},
         20,
         {U8(u8"IP1のクロソイドが交角に対して長すぎるため、円曲線の長さが負になります。\n計算を中止しました。")},
         0},
        {"an egg section without KE1 and KE2",
         {{"BP", 0, 0, 0}, {"IP", 1, 300, 0, 300, 100, 0, 150}, {"EP", 0, 300, 300}},
         20,
         {U8(u8"IP1の卵形区間にKE1・KE2の位置がないため計算できません。\n曲線要素を読み込んでから計算してください。")},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RsnStationCount = 99;
        auto ips = MakeIps(c.ips);
        const std::vector<std::string> texts = Run(ips, c.pitch);
        std::vector<std::string> utf8;
        for (const std::string& t : texts) utf8.push_back(t);
        EXPECT_EQ(utf8, c.texts);
        EXPECT_EQ(g_RsnStationCount, c.stations < 0 ? 99 : c.stations);
    }
}

TEST_F(StationMessagesTest, StationsGoToTheDocumentBlockGrownToFit)
{
    auto ips = MakeIps({{"BP", 0, 0, 0}, {"EP", 0, 1000, 0}});
    g_RsnStationCapacity = 0;
    ResizeRsnArray(0);
    EXPECT_TRUE(Run(ips, 1.0).empty());
    EXPECT_EQ(g_RsnStationCount, 1001);
    EXPECT_GE(g_RsnStationCapacity, 1002);
    EXPECT_STREQ(g_RsnStations[1001].name, "EP");
    EXPECT_NEAR(g_RsnStations[500].chainage, 499.0, 1e-9);
}

} // namespace

// The same alignment at the origin and at survey coordinates far from it (plane
// rectangular, UTM north and south): the stations keep their names, chainages
// and positions (shifted), and each angle point its intersection angle and the
// azimuth of its station line, also where a leg runs due north or due east.
TEST(CalcStations, AnAlignmentFarFromTheOriginGivesTheSameStationsAndAngles)
{
    // Legs due north, slanting, due east, due south and due west, with angle
    // points (no curve) and one simple curve.
    const std::vector<IpSpec> local = {{"BP", 0, 0, 0},      {"IP", 1, 100, 0},         {"IP", 2, 160, 45},
                                       {"IP", 3, 160, 140, 60.0}, {"IP", 4, 60, 140}, {"IP", 5, 60, 90},
                                       {"EP", 0, 20, 50}};
    std::vector<stIpPoint> home = MakeIps(local);
    const stStationRun homeRun = RunStations(home, stStationSettings{});
    ASSERT_EQ(homeRun.stop.id, 0);
    for (const SurveyPlace& place : SURVEY_PLACES) {
        SCOPED_TRACE(place.name);
        std::vector<IpSpec> specs = local;
        for (IpSpec& s : specs) {
            s.x += place.x;
            s.y += place.y;
        }
        std::vector<stIpPoint> far = MakeIps(specs);
        const stStationRun run = RunStations(far, stStationSettings{});
        ASSERT_EQ(run.stop.id, 0);
        for (size_t i = 1; i < home.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(far[i].chainage, home[i].chainage, 1e-6);
            EXPECT_NEAR(far[i].iaDms, home[i].iaDms, 1e-9);
            EXPECT_NEAR(far[i].thetaDms, home[i].thetaDms, 1e-9);
        }
        ASSERT_EQ(run.stations.size(), homeRun.stations.size());
        for (size_t i = 1; i < run.stations.size(); ++i) {
            const stRsnStation &a = run.stations[i], &b = homeRun.stations[i];
            SCOPED_TRACE(b.name);
            EXPECT_STREQ(a.name, b.name);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_NEAR(a.chainage, b.chainage, 1e-6);
            EXPECT_NEAR(a.x - place.x, b.x, 1e-6);
            EXPECT_NEAR(a.y - place.y, b.y, 1e-6);
            EXPECT_NEAR(a.leftX - place.x, b.leftX, 1e-6);
            EXPECT_NEAR(a.leftY - place.y, b.leftY, 1e-6);
            EXPECT_NEAR(a.rightX - place.x, b.rightX, 1e-6);
            EXPECT_NEAR(a.rightY - place.y, b.rightY, 1e-6);
        }
    }
}
