// The alignment writers given awkward IP tables (far from the origin at the
// plane extents and beyond, about the origin with negative zeros and values a
// hair below zero, thirds, radii and parameters that round up one more digit)
// and read back with this program's own reader of each format: every number
// comes back as the table holds it to the format's decimals, or the write
// refuses naming the entry. No text holds a negative zero, "nan" or "inf".

#include "alignment/RouteText.h"
#include "alignment/SimaText.h"

#include "tests/alignment/AlignmentFixture.h"
#include "tests/support/WriterSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace writer_sweep;

struct Table {
    const char* what;
    std::vector<IpSpec> ips;
};

const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = {
        {"beyond the plane extents",
         {{"BP", 0, -1e7, 1e7},
          {"IP", 1, -1e7 + 300.0 / 3, 1e7 + 100.0 / 3, 100.0 / 3, 9999.9995 / 1000},
          {"EP", 0, -1e7 + 300.0 / 3 + 150, 1e7 + 200}}},
        {"at the plane extents",
         {{"BP", 0, -299999.9995, 299999.9995},
          {"IP", 1, -299699.9995, 299999.9995, 99.9995},
          {"EP", 0, -299699.9995, 299699.9995}}},
        {"about the origin",
         {{"BP", 0, -0.0, -0.000004},
          {"IP", 1, 200.0 / 3, -0.0000049, 1.0 / 3 * 100},
          {"EP", 0, 200.0 / 3 + 100, -0.0}}},
    };
    return tables;
}

// The plane positions of the IPs read back (0-based) are those of the table (1-based).
void ExpectIpsHeld(const std::vector<stIpPoint>& read, const std::vector<stIpPoint>& ips)
{
    ASSERT_EQ(read.size() + 1, ips.size());
    for (size_t i = 1; i < ips.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectHeld(read[i - 1].x, ips[i].x, 5, "IP X");
        ExpectHeld(read[i - 1].y, ips[i].y, 5, "IP Y");
    }
}

} // namespace

// The alignment file: the IP lines read back whole, in their columns.
TEST(AlignmentWriterSweep, AlignmentFile)
{
    for (const Table& t : Tables()) {
        SCOPED_TRACE(t.what);
        std::vector<stIpPoint> ips = MakeIps(t.ips);
        const int32_t count = static_cast<int32_t>(ips.size()) - 1;
        stAlgSettings settings;
        settings.pitch[0] = 20;
        settings.width[0] = settings.width[1] = 1.0 / 3;
        settings.startChainage = -0.0;
        settings.extension[0] = -0.0;
        settings.extension[1] = 2.0 / 3;
        CRouteText out;
        FormatAlgText(settings, ips.data(), count, nullptr, 0, &out);
        if (!out.Ok()) {
            EXPECT_GT(out.faultRecord, 0) << "a refusal names no entry";
            continue;
        }
        EXPECT_EQ(BadNumberText(out.text), "") << out.text;
        stAlgFile file;
        stFileCheck why;
        ASSERT_TRUE(ParseAlgText(out.text, 100, &file, &why)) << out.text;
        ExpectIpsHeld(file.ips, ips);
        for (int32_t i = 1; i <= count && static_cast<size_t>(i) <= file.ips.size(); ++i) {
            const stIpPoint& held = ips[static_cast<size_t>(i)];
            const stIpPoint& read = file.ips[static_cast<size_t>(i - 1)];
            ExpectHeld(read.radius, held.radius, 3, "R");
            ExpectHeld(read.a1, held.a1, 3, "A1");
        }
        ExpectHeld(file.settings.width[0], settings.width[0], 3, "width");
        ExpectHeld(file.settings.extension[1], settings.extension[1], 5, "extension");
    }
}

// The station file and the route SIMA file of the stations computed on each table.
TEST(AlignmentWriterSweep, StationAndRouteSimaFiles)
{
    stSimaTexts texts;
    texts.coordinates = "Z00,/ coordinates /,\n";
    texts.ipLine = "Z00,/ IP /,\n";
    texts.mainLine = "Z00,/ main /,\n";
    texts.centreLine = "Z00,/ centre /,\n";
    texts.leftLine = "Z00,/ left /,\n";
    texts.leftHeader = "F00, %d, %d, L,%d,\n";
    texts.rightLine = "Z00,/ right /,\n";
    texts.rightHeader = "F00, %d, %d, R,%d,\n";
    texts.leftStake = "L";
    texts.rightStake = "R";
    for (const Table& t : Tables()) {
        SCOPED_TRACE(t.what);
        std::vector<stIpPoint> ips = MakeIps(t.ips);
        const int32_t count = static_cast<int32_t>(ips.size()) - 1;
        stStationSettings s;
        s.w0 = 1.0 / 3;
        s.w1 = 10.0 / 3;
        stStationRun run = RunStations(ips, s);
        ASSERT_EQ(run.stop.id, 0);
        std::vector<stRsnStation>& stations = run.stations;
        const int32_t stationCount = static_cast<int32_t>(stations.size()) - 1;
        ASSERT_GT(stationCount, 2);

        CRouteText rsn;
        FormatRsnText(stations.data(), stationCount, &rsn);
        if (rsn.Ok()) {
            EXPECT_EQ(BadNumberText(rsn.text), "") << rsn.text.substr(0, 2000);
            std::vector<stRsnStation> read;
            stFileCheck why;
            ASSERT_TRUE(ParseRsnText(rsn.text, &read, &why));
            ASSERT_EQ(static_cast<int32_t>(read.size()), stationCount);
            for (int32_t i = 1; i <= stationCount; ++i) {
                const stRsnStation& held = stations[static_cast<size_t>(i)];
                const stRsnStation& back = read[static_cast<size_t>(i - 1)];
                SCOPED_TRACE(i);
                ExpectHeld(back.chainage, held.chainage, 5, "chainage");
                ExpectHeld(back.x, held.x, 5, "X");
                ExpectHeld(back.y, held.y, 5, "Y");
                ExpectHeld(back.leftX, held.leftX, 5, "left X");
                ExpectHeld(back.rightY, held.rightY, 5, "right Y");
            }
        } else {
            EXPECT_GT(rsn.faultRecord, 0) << "a refusal names no station";
        }

        CRouteText sima;
        FormatRouteSima(ips.data(), count, stations.data(), stationCount, texts, &sima);
        if (!sima.Ok()) {
            EXPECT_GT(sima.faultRecord, 0) << "a refusal names no entry";
            continue;
        }
        EXPECT_EQ(BadNumberText(sima.text), "") << sima.text.substr(0, 3000);
        stSimaRoute route;
        stFileCheck why;
        ASSERT_TRUE(ParseRouteSima(sima.text, &route, &why)) << why.record;
        ExpectIpsHeld(route.ips, ips);
        ASSERT_EQ(static_cast<int32_t>(route.stations.size()), stationCount);
        for (int32_t i = 1; i <= stationCount; ++i) {
            const stRsnStation& held = stations[static_cast<size_t>(i)];
            const stRsnStation& back = route.stations[static_cast<size_t>(i - 1)];
            SCOPED_TRACE(i);
            ExpectHeld(back.x, held.x, 5, "X");
            ExpectHeld(back.y, held.y, 5, "Y");
            ExpectHeld(back.leftY, held.leftY, 5, "left Y");
            ExpectHeld(back.rightX, held.rightX, 5, "right X");
        }
    }
}
