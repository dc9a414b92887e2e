#pragma once
// Small alignments for the tests of the station computation and the route
// files: IP tables built in code, the station computation run on them, and the
// document's alignment globals set back to their start values.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/ReverseStake.h"
#include "alignment/RouteSettings.h"
#include "alignment/StationCalc.h"

#include <cstring>
#include <string>
#include <vector>

struct IpSpec {
    const char* name;
    int32_t number;
    double x, y;
    double radius = 0.0, a1 = 0.0, a2 = 0.0, radius2 = 0.0;
};

// IP table 1..n of the specs (element 0 unused).
inline std::vector<stIpPoint> MakeIps(const std::vector<IpSpec>& specs)
{
    std::vector<stIpPoint> ips(specs.size() + 1);
    for (size_t i = 0; i < specs.size(); ++i) {
        stIpPoint& p = ips[i + 1];
        std::strncpy(p.name, specs[i].name, IP_NAME_BYTES - 1);
        p.number = specs[i].number;
        p.x = specs[i].x;
        p.y = specs[i].y;
        p.radius = specs[i].radius;
        p.a1 = specs[i].a1;
        p.a2 = specs[i].a2;
        p.radius2 = specs[i].radius2;
    }
    return ips;
}

inline stStationRun RunStations(std::vector<stIpPoint>& ips, const stStationSettings& s,
                                const std::vector<double>& plus = {})
{
    std::vector<double> plusTable(plus.size() + 1);
    std::copy(plus.begin(), plus.end(), plusTable.begin() + 1);
    stStationRun run;
    CalcStations(ips.data(), static_cast<int32_t>(ips.size()) - 1, plusTable.data(),
                 static_cast<int32_t>(plus.size()), s, &run);
    return run;
}

// An egg of parameter a joining radius 300 and 150 (150 and 300 when growing)
// between IP 1 and IP 3; its KE1 and KE2 give the line through the centres.
inline std::vector<stIpPoint> EggIps(double a, bool shrinking)
{
    auto ips = MakeIps({{"BP", 0, 0, 0},
                        {"IP", 1, 200, 0},
                        {"IP", 2, 300, 60, shrinking ? 300.0 : 150.0, a, 0, shrinking ? 150.0 : 300.0},
                        {"IP", 3, 360, 200},
                        {"EP", 0, 360, 400}});
    ips[3].ke1X = 200;
    ips[3].ke1Y = 300;
    ips[3].ke2X = 360;
    ips[3].ke2Y = 150;
    return ips;
}

// The stations and IPs of a run as an alignment of the reverse width stake.
inline stStakeAlignment StakeAlignmentOf(const stStationRun& run, const std::vector<stIpPoint>& ips)
{
    stStakeAlignment a;
    a.stations = run.stations.data();
    a.count = static_cast<int32_t>(run.stations.size()) - 1;
    a.ips = ips.data();
    a.ipCount = static_cast<int32_t>(ips.size()) - 1;
    return a;
}

// The document's alignment as at program start, with this IP table.
inline void SetDocumentIps(const std::vector<stIpPoint>& ips)
{
    InitRouteSectionSettings();
    g_IpCount = static_cast<int32_t>(ips.size()) - 1;
    for (int32_t i = 1; i <= g_IpCount; ++i) g_IpPoints[i] = ips[static_cast<size_t>(i)];
    g_PlusStationCount = 0;
    g_RsnTolerance = 0.01;
    g_RsnSpOutput = 0;
    g_RsnAuxStations = 0;
}

// A 90-degree right turn with R 100 (IA 90: TL 100, CL 157.07963, SL 41.42136),
// kanji names: BP at the origin, IP 1 at 300 north, EP 300 east of it.
inline std::vector<stIpPoint> RightAngleCurve(const char* bpName, const char* ipName, const char* epName)
{
    return MakeIps({{bpName, 0, 0.0, 0.0}, {ipName, 1, 300.0, 0.0, 100.0}, {epName, 0, 300.0, 300.0}});
}
