#pragma once
// A small alignment for the frame tests: a 90-degree right turn with R 100
// (BP 0,0 - IP 300,0 - EP 300,300) and its stations every 50 m.

#include "alignment/IpPoints.h"
#include "alignment/StationCalc.h"

#include <cstdio>

inline void MakeTurnAlignment()
{
    const struct {
        const char* name;
        int32_t number;
        double x, y, r;
    } ips[] = {{"BP", 0, 0, 0, 0}, {"IP", 1, 300, 0, 100}, {"EP", 0, 300, 300, 0}};
    for (int k = 0; k < 3; ++k) {
        stIpPoint& p = g_IpPoints[k + 1];
        p = stIpPoint{};
        std::snprintf(p.name, sizeof(p.name), "%s", ips[k].name);
        p.number = ips[k].number;
        p.x = ips[k].x;
        p.y = ips[k].y;
        p.radius = ips[k].r;
    }
    g_IpCount = 3;
    g_StationPitch[0] = 50.0;
    CalcAlignmentStations();
}
