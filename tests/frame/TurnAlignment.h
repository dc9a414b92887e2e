#pragma once
// Alignments for the frame tests: any IP table, a 90-degree right turn with
// R 100 (BP 0,0 - IP 300,0 - EP 300,300) and its stations every 50 m, and a
// road across the demo site with its stations made in the station dialog.

#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "alignment/StationCalc.h"
#include "alignment/StationEdits.h"
#include "platform/testkit/HeadlessUi.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

// One IP of a test alignment.
struct stTestIp {
    const char* name;
    int32_t number;
    double x, y, radius;
};

// The IP table made of ips, their other fields cleared.
inline void SetTestIps(std::initializer_list<stTestIp> ips)
{
    g_IpCount = 0;
    for (const stTestIp& ip : ips) {
        stIpPoint& p = g_IpPoints[++g_IpCount];
        p = stIpPoint{};
        std::snprintf(p.name, sizeof(p.name), "%s", ip.name);
        p.number = ip.number;
        p.x = ip.x;
        p.y = ip.y;
        p.radius = ip.radius;
    }
}

// The stations S1 .. Sn, station k at chainage and X 10 k, their other fields
// cleared; false when there is no room for them.
inline bool MakeTestStations(int n)
{
    g_RsnStationCount = 0;
    if (!ReserveRouteStations(n)) return false;
    for (int k = 1; k <= n; ++k) {
        stRsnStation& s = g_RsnStations[++g_RsnStationCount];
        std::memset(&s, 0, sizeof s);
        s.chainage = s.x = 10.0 * k;
        std::snprintf(s.name, sizeof s.name, "S%d", k);
    }
    return true;
}

inline void MakeTurnAlignment()
{
    SetTestIps({{"BP", 0, 0, 0, 0}, {"IP", 1, 300, 0, 100}, {"EP", 0, 300, 300, 0}});
    g_StationPitch[0] = 50.0;
    CalcAlignmentStations();
}

// The road across the demo site, BP - IP (R 150) - EP, with the route settings'
// start values and its stations every 20 m made in the station dialog (2097)
// of the running program; stationCommand sends 計算 > 測点計算 to it.
inline void MakeDemoRoad(HeadlessUi& ui, const std::function<void()>& stationCommand)
{
    constexpr int STATION_DIALOG = 2097, STATION_PITCH = 1502, STATION_START = 2177;
    InitRouteSectionSettings();
    SetTestIps({{"BP", 0, -31300, -10700, 0}, {"IP", 1, -31220, -10480, 150}, {"EP", 0, -31280, -10260, 0}});
    ui.OnModal(STATION_DIALOG, [](DialogDriver& d) {
        d.SetText(STATION_PITCH, "20");
        d.Click(STATION_START);
    });
    stationCommand();
}
