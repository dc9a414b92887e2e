#pragma once
// Alignments for the frame tests: any IP table, and a 90-degree right turn
// with R 100 (BP 0,0 - IP 300,0 - EP 300,300) and its stations every 50 m.

#include "alignment/IpPoints.h"
#include "alignment/StationCalc.h"

#include <cstdio>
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

inline void MakeTurnAlignment()
{
    SetTestIps({{"BP", 0, 0, 0, 0}, {"IP", 1, 300, 0, 100}, {"EP", 0, 300, 300, 0}});
    g_StationPitch[0] = 50.0;
    CalcAlignmentStations();
}
