// The point edit dialog: register, copy and cancel on the array, the fields
// taken as they are left, the zone and the angles, and the plane coordinates
// in every zone against PROJ's cs2cs (proj-bin) on both ellipsoids, both ways.
// Headless; cs2cs runs as an outside program.

#include "points/RandomSet.h"

#include "app/Geodesy.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/OutsideTools.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

class RandomSet : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        Load({{0, 0, 1, "a"}, {100, 200, 12.5, "P2"}, {5, 5, 3, "c"}});
        g_PlaneZone = 9;
        g_DatumChoice = 1;
    }
    // Stages point i (optionally moved) for the dialog.
    static void Stage(int32_t i, double dx = 0, double dy = 0)
    {
        g_EditPoint = g_RndPoints[i];
        g_EditPoint.X += dx;
        g_EditPoint.Y += dy;
        g_PickPointA = i;
    }
    INT_PTR Run(std::function<void(DialogDriver&)> script)
    {
        ui.OnModal(DLG_RANDOM_SET, std::move(script));
        CRandomSet dlg;
        return dlg.DoModal();
    }
};

TEST_F(RandomSet, RegisterReplacesOrAppendsThePoint)
{
    Stage(2, 1.5, 0);
    EXPECT_EQ(Run([](DialogDriver& d) {
                  EXPECT_EQ(d.Caption(), U8(u8"ランダム点編集 NO. 2"));
                  EXPECT_TRUE(d.IsVisible(1729));    // moved: something to copy
                  EXPECT_FALSE(d.IsVisible(1629));
                  d.SetText(1330, "20");
                  d.Click(2135);
              }),
              IDOK);
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(g_RndPoints[2].X, 101.5);
    EXPECT_EQ(g_RndPoints[2].Z, 20.0);
    EXPECT_EQ(g_TakeBackCount, 2);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_PickPointA, 0);

    // A new point staged behind the last one by a point tool.
    g_RndEditMode = 1;
    g_EditPoint = stRndPoint{};
    g_EditPoint.X = 7;
    g_RndPoints[4] = g_EditPoint;
    WriteRndEndRecord(g_RndPoints, 4);
    g_PickPointA = 4;
    g_RndValid = 0;
    EXPECT_EQ(Run([](DialogDriver& d) {
                  EXPECT_EQ(d.Caption(), U8(u8"新規ランダム点作成"));
                  EXPECT_FALSE(d.IsVisible(1729));
                  d.SetText(1333, "NEWPOINT12");
                  d.PressKey(VK_TAB);
                  EXPECT_EQ(d.Text(1333), "NEWPOINT");
                  // A pasted tab would cut the name in the point writers.
                  d.SetText(1333, "NEW\tPNT");
                  d.PressKey(VK_TAB);
                  EXPECT_EQ(d.Text(1333), "NEWPNT");
                  d.Click(2135);
              }),
              IDOK);
    EXPECT_EQ(g_RndCount, 4);
    EXPECT_STREQ(g_RndPoints[4].name, "NEWPNT");
    EXPECT_EQ(g_TakeBackCount, -1);
    EXPECT_EQ(g_RndValid, 1);
    EXPECT_EQ(g_RndPoints[5].clipCode, RND_END_MARK);
}

TEST_F(RandomSet, CopyKeepsTheStoredRecordAtTheStagedPlace)
{
    Stage(2, 0, 3);
    EXPECT_EQ(Run([](DialogDriver& d) {
                  d.SetText(1330, "99");
                  d.SetText(1333, "EDITED");
                  EXPECT_TRUE(d.IsVisible(1729));
                  d.Click(1729);
                  EXPECT_TRUE(d.IsEnded());
              }),
              RANDOM_SET_COPIED);
    ASSERT_EQ(g_RndCount, 4);
    const stRndPoint& copy = g_RndPoints[4];
    EXPECT_EQ(copy.X, 100.0);
    EXPECT_EQ(copy.Y, 203.0);
    EXPECT_EQ(copy.Z, 12.5);
    EXPECT_STREQ(copy.name, "P2");
    EXPECT_EQ(g_RndPoints[2].Y, 200.0);   // the original stays
    EXPECT_EQ(g_RndPoints[5].clipCode, RND_END_MARK);
    EXPECT_EQ(g_TakeBackCount, -1);

    // Unmoved: nothing to copy, the number shown.
    Stage(2);
    Run([](DialogDriver& d) {
        EXPECT_FALSE(d.IsVisible(1729));
        EXPECT_EQ(d.Text(1629), "NO. 2");
        d.PressEscape();
    });

    // No room for the copy: refused with a message, the dialog stays.
    g_RndCount = g_RndCapacity - 2;
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    FailNextGlobalAllocations(2);
    Stage(2, 0, 3);
    EXPECT_EQ(Run([](DialogDriver& d) {
                  d.Click(1729);
                  EXPECT_FALSE(d.IsEnded());
                  d.PressEscape();
              }),
              IDCANCEL);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_RndCount, g_RndCapacity - 2);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"ランダムデータのメモリ確保に失敗しました。"));
}

TEST_F(RandomSet, CancelDropsTheStagedPointAndThePicks)
{
    g_EditPoint = stRndPoint{};
    g_RndPoints[4] = g_EditPoint;
    WriteRndEndRecord(g_RndPoints, 4);
    g_PickPointA = 4;
    g_PickPointB = g_PickPointC = 2;
    g_RedrawFlags = 0;
    EXPECT_EQ(Run([](DialogDriver& d) {
                  d.SetText(1338, "5");
                  d.PressKey(VK_TAB);
                  d.PressEscape();
              }),
              IDCANCEL);
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(g_RndPoints[4].clipCode, RND_END_MARK);
    EXPECT_EQ(g_PickPointA + g_PickPointB + g_PickPointC, 0);
    EXPECT_EQ(g_RedrawFlags, -1);   // a field was left after editing
    EXPECT_EQ(g_RandomSetDlg, nullptr);
}

TEST_F(RandomSet, FieldsPassedThroughKeepThePointAsStored)
{
    // X, Y and the elevation are shown rounded (a hair below zero as zero, not
    // "-0.0000"); leaving them, or the angles, as shown keeps the stored point.
    g_RndPoints[2].X = 100.123456789;
    g_RndPoints[2].Y = -0.00002;
    g_RndPoints[2].Z = -0.0004;
    Stage(2);
    EXPECT_EQ(Run([](DialogDriver& d) {
                  EXPECT_EQ(d.Text(1340), "      0.0000");
                  EXPECT_EQ(d.Text(1330), "   0.000");
                  for (int id : {1338, 1340, 1330, 1376, 1377, 1378, 1380, 1381, 1382, 1333}) UserInputFocus(d.Item(id));
                  EXPECT_EQ(d.Text(1340), "      0.0000");
                  EXPECT_EQ(d.Text(1330), "   0.000");
                  d.Click(2135);
              }),
              IDOK);
    EXPECT_EQ(g_RndPoints[2].X, 100.123456789);
    EXPECT_EQ(g_RndPoints[2].Y, -0.00002);
    EXPECT_EQ(g_RndPoints[2].Z, -0.0004);
}

TEST_F(RandomSet, AnOutlinePointStaysValid)
{
    g_BndList[0] = 3;
    g_BndList[1] = 1;
    g_BndList[2] = 2;
    g_BndList[3] = 3;
    Stage(2);
    Run([](DialogDriver& d) {
        d.Click(1273);
        EXPECT_EQ(d.Check(1274), BST_CHECKED);
        d.Click(2135);
    });
    EXPECT_EQ(g_RndPoints[2].flag1, 0);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"外周の点は未使用にできません。"));
}

// A point without a height (flag 1, Z 0) shows no elevation and is not made
// valid at its placeholder 0, which the message says; given a height it is.
TEST_F(RandomSet, APointWithoutHeightShowsNoneAndStaysOutOfTheTin)
{
    struct Case {
        const char* name;
        const char* typed;   // nullptr: the elevation left empty
        double z;
        int16_t flag1;
    } const cases[] = {{"height left empty", nullptr, 0.0, 1}, {"height typed", "4.5", 4.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndPoints[2].Z = 0, g_RndPoints[2].flag1 = 1;
        Stage(2);
        ui.ClearMessageBoxes();
        Run([&c](DialogDriver& d) {
            EXPECT_EQ(d.Text(1330), "");
            if (c.typed) {
                UserInputFocus(d.Item(1330));
                d.SetText(1330, c.typed);
                UserInputFocus(d.Item(1333));
            }
            d.Click(1274);
            EXPECT_EQ(d.Check(1274), c.flag1 == 0 ? BST_CHECKED : BST_UNCHECKED);
            d.Click(2135);
        });
        EXPECT_EQ(g_RndPoints[2].Z, c.z);
        EXPECT_EQ(g_RndPoints[2].flag1, c.flag1);
        ASSERT_EQ(ui.MessageBoxes().size(), c.flag1 ? 1u : 0u);
        if (c.flag1) EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"標高のない点 1 点 (例: 点 2)"), 0), 0u);
    }
}

TEST_F(RandomSet, ZoneAndAnglesFollowTheFields)
{
    Stage(2);
    Run([](DialogDriver& d) {
        for (const char* zone : {"20", "-1"}) {
            d.SetText(1319, zone);
            d.PressKey(VK_TAB);
            EXPECT_EQ(d.Text(1319), " 9") << zone;
        }
        // 35.5 in the degree field: 35 30 0 and X, Y follow in zone 9.
        d.SetText(1376, "35.5");
        d.PressKey(VK_TAB);
        EXPECT_EQ(d.Text(1376), "  35");
        EXPECT_EQ(d.Text(1377), " 30");
        EXPECT_EQ(d.Text(1378), "  0.0000");
        const double lon = std::atof(d.Text(1380).c_str()) + std::atof(d.Text(1381).c_str()) / 60.0 +
                           std::atof(d.Text(1382).c_str()) / 3600.0;
        double X = 0, Y = 0;
        ZoneGeoToPlane(9, 1, 35.5, lon, &X, &Y);
        EXPECT_NEAR(std::atof(d.Text(1338).c_str()), X, 1e-4);
        // Zone 0: the angles go; typed angles only reformat, X and Y stay.
        d.SetText(1319, "0");
        d.PressKey(VK_TAB);
        EXPECT_EQ(d.Text(1376), "");
        const std::string x = d.Text(1338);
        d.SetText(1376, "36.25");
        d.PressKey(VK_TAB);
        EXPECT_EQ(d.Text(1377), " 15");
        EXPECT_EQ(d.Text(1338), x);
        d.PressEscape();
    });
    EXPECT_EQ(g_PlaneZone, 0);
}

// An X far beyond any zone gives no angle: the angle fields show none, as
// without a zone, rather than an overflowed number of degrees.
TEST_F(RandomSet, AnXFarOutShowsNoAngles)
{
    Stage(2);
    Run([](DialogDriver& d) {
        UserInputFocus(d.Item(1338));
        d.SetText(1338, "1000000000");
        d.PressKey(VK_TAB);
        for (int id : {1376, 1377, 1378}) EXPECT_EQ(d.Text(id), "") << id;
        d.PressEscape();
    });
}

TEST_F(RandomSet, MinutesOrSecondsOfSixtyOrMoreAreRefusedAndThePointStays)
{
    // 60 minutes or seconds (or a negative part) would be taken as the next
    // degree or minute and move the point: refused, the point and the other
    // angle fields as they were.
    struct Case {
        int field;
        const char* typed;
    } const cases[] = {{1377, "60"}, {1378, "60.0000"}, {1381, "75"}, {1382, "-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.ClearMessageBoxes();
        Stage(2);
        Run([&](DialogDriver& d) {
            const std::string x = d.Text(1338), degrees = d.Text(1376), minutes = d.Text(1377);
            UserInputFocus(d.Item(c.field));
            d.SetText(c.field, c.typed);
            UserInputFocus(d.Item(1338));
            EXPECT_EQ(d.Text(1338), x);
            EXPECT_EQ(d.Text(1376), degrees);
            if (c.field != 1377) EXPECT_EQ(d.Text(1377), minutes);
            d.PressEscape();
        });
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes().front().text, U8(u8"角度の分と秒は 59 までで入力してください。"));
    }
    // Below 60 is taken: 59.5 minutes.
    ui.ClearMessageBoxes();
    Stage(2);
    Run([](DialogDriver& d) {
        UserInputFocus(d.Item(1377));
        d.SetText(1376, "35");
        d.SetText(1377, "59.5");
        UserInputFocus(d.Item(1338));
        EXPECT_EQ(d.Text(1376), "  35");
        EXPECT_EQ(d.Text(1377), " 59");
        EXPECT_EQ(d.Text(1378), " 30.0000");
        d.PressEscape();
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(RandomSet, ANegativeAngleHasItsSignInFrontOfTheDegrees)
{
    // -1 30 is -1.5 degrees and -0 30 is -0.5: the sign stands for the whole
    // angle, shown and typed, never for the degrees alone.
    struct Case {
        const char *degrees, *minutes;
        double latitude;
        const char *shownDegrees, *shownMinutes;
    } const cases[] = {
        {"-1", "30", -1.5, "  -1", " 30"},
        {"-0", "30", -0.5, "  -0", " 30"},
        {"0", "30", 0.5, "   0", " 30"},
        {"-0", "0", 0.0, "   0", "  0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.degrees) + " " + c.minutes);
        Stage(2);
        Run([&](DialogDriver& d) {
            UserInputFocus(d.Item(1376));
            d.SetText(1376, c.degrees);
            d.SetText(1377, c.minutes);
            d.SetText(1378, "0");
            UserInputFocus(d.Item(1338));
            const double lon = std::atof(d.Text(1380).c_str()) + std::atof(d.Text(1381).c_str()) / 60.0 +
                               std::atof(d.Text(1382).c_str()) / 3600.0;
            double X = 0, Y = 0;
            ZoneGeoToPlane(9, 1, c.latitude, lon, &X, &Y);
            EXPECT_NEAR(std::atof(d.Text(1338).c_str()), X, 1e-3);
            EXPECT_EQ(d.Text(1376), c.shownDegrees);
            EXPECT_EQ(d.Text(1377), c.shownMinutes);
            EXPECT_EQ(d.Text(1378), "  0.0000");
            d.PressEscape();
        });
    }
}

// ---- Against PROJ -----------------------------------------------------------------------------------

// cs2cs over lines of two numbers: its output lines (two numbers each), any other
// line a failure.
std::vector<std::pair<double, double>> Cs2cs(const TestTempDir& dir, const std::string& args,
                                             const std::vector<std::pair<double, double>>& in)
{
    static int serial = 0;
    const std::string file = dir.File("in" + std::to_string(++serial) + ".txt");
    std::string input;
    char line[128];
    for (const auto& [a, b] : in) {
        std::snprintf(line, sizeof(line), "%.12f %.12f\n", a, b);
        input += line;
    }
    EXPECT_TRUE(WriteFileBytes(file, input));
    const std::string command = "cs2cs -f %.12f " + args + " < '" + file + "' 2>&1";
    std::vector<std::pair<double, double>> out;
    bool succeeded = false;
    std::istringstream text(CommandOutput(command, &succeeded));
    for (std::string got; std::getline(text, got);) {
        std::istringstream s(got);
        double a, b;
        if (s >> a >> b) out.emplace_back(a, b);
        else ADD_FAILURE() << "cs2cs: " << got;
    }
    EXPECT_TRUE(succeeded) << "cs2cs (proj-bin) did not run: " << command;
    return out;
}

std::string TmercArgs(int32_t zone, int datum)
{
    const char* ellps = datum == 1 ? "+ellps=GRS80" : "+ellps=bessel";
    char text[256];
    std::snprintf(text, sizeof(text),
                  "+proj=tmerc +lat_0=%.12f +lon_0=%.12f +k=0.9999 +x_0=0 +y_0=0 %s +units=m +to +proj=longlat %s",
                  g_ZoneOrigins.latitude[zone], g_ZoneOrigins.longitude[zone], ellps, ellps);
    return text;
}

// PROJ's geographic position of each plane point: the plane to geographic
// conversion must give it, and the way back the plane point again. To start
// cs2cs only twice per ellipsoid, every zone is reached from the projection
// centred on (0, 0): a zone's northing is that projection's minus the
// northing of the zone origin, and its longitudes are shifted by the origin's.
TEST(ZoneConversions, MatchCs2csInEveryZoneOnBothEllipsoidsBothWays)
{
    constexpr double MM = 0.001;
    constexpr double METRES_PER_DEGREE = 111320.0;
    const std::vector<std::pair<double, double>> plane = {{0, 0}, {35000.123, -27000.456}, {-110000.5, 95000.25}};
    TestTempDir dir;
    for (int datum : {1, 0}) {
        const std::string ellps = datum == 1 ? "+ellps=GRS80" : "+ellps=bessel";
        const std::string tmerc = "+proj=tmerc +lat_0=0 +lon_0=0 +k=0.9999 +x_0=0 +y_0=0 " + ellps + " +units=m";
        const std::string longlat = "+proj=longlat " + ellps;
        std::vector<std::pair<double, double>> origins;
        for (int32_t zone = 1; zone <= PLANE_ZONE_COUNT; ++zone) origins.emplace_back(0.0, g_ZoneOrigins.latitude[zone]);
        const auto originNorthings = Cs2cs(dir, longlat + " +to " + tmerc, origins);
        ASSERT_EQ(originNorthings.size(), origins.size());
        std::vector<std::pair<double, double>> en;
        for (int32_t zone = 1; zone <= PLANE_ZONE_COUNT; ++zone)
            for (const auto& [X, Y] : plane) en.emplace_back(Y, X + originNorthings[static_cast<size_t>(zone - 1)].second);
        const auto geo = Cs2cs(dir, tmerc + " +to " + longlat, en);   // longitude, latitude
        ASSERT_EQ(geo.size(), en.size());
        size_t k = 0;
        for (int32_t zone = 1; zone <= PLANE_ZONE_COUNT; ++zone) {
            SCOPED_TRACE(ellps + " zone " + std::to_string(zone));
            for (size_t i = 0; i < plane.size(); ++i, ++k) {
                const double pLat = geo[k].second, pLon = geo[k].first + g_ZoneOrigins.longitude[zone];
                double lat, lon, X, Y;
                ZonePlaneToGeo(zone, datum, plane[i].first, plane[i].second, &lat, &lon);
                EXPECT_LT(std::fabs(lat - pLat) * METRES_PER_DEGREE, MM) << i;
                EXPECT_LT(std::fabs(lon - pLon) * METRES_PER_DEGREE * std::cos(lat * 3.14159265358979 / 180), MM) << i;
                ZoneGeoToPlane(zone, datum, pLat, pLon, &X, &Y);
                EXPECT_LT(std::fabs(X - plane[i].first), MM) << i;
                EXPECT_LT(std::fabs(Y - plane[i].second), MM) << i;
            }
        }
    }
}

// The dialog shows what cs2cs gives for a typed point, to its four decimals of
// seconds, on the ellipsoid of the datum choice.
TEST_F(RandomSet, TheShownAnglesAreCs2cs)
{
    for (int datum : {1, 0}) {
        SCOPED_TRACE(datum);
        g_DatumChoice = datum;
        Stage(2);
        Run([&](DialogDriver& d) {
            d.SetText(1338, "-31234.5678");
            d.SetText(1340, "45678.9012");
            d.PressKey(VK_TAB);
            TestTempDir dir;
            const auto geo = Cs2cs(dir, TmercArgs(9, datum), {{45678.9012, -31234.5678}});
            ASSERT_EQ(geo.size(), 1u);
            const stDms lat = SplitDegrees(geo[0].second), lon = SplitDegrees(geo[0].first);
            EXPECT_EQ(std::atoi(d.Text(1376).c_str()), lat.degrees);
            EXPECT_EQ(std::atoi(d.Text(1377).c_str()), lat.minutes);
            EXPECT_NEAR(std::atof(d.Text(1378).c_str()), lat.seconds, 0.000051);
            EXPECT_EQ(std::atoi(d.Text(1380).c_str()), lon.degrees);
            EXPECT_EQ(std::atoi(d.Text(1381).c_str()), lon.minutes);
            EXPECT_NEAR(std::atof(d.Text(1382).c_str()), lon.seconds, 0.000051);
            d.PressEscape();
        });
    }
}

} // namespace
