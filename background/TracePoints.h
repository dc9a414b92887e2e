#pragma once
// Random points from a finished raster trace: at equal distances along it, or
// at its turning points with points between where the turns lie far apart.
// Heights run linearly along the trace from the start elevation to the end one.

#include "background/RasterTracer.h"

#include <cstdint>
#include <vector>

// One planned point: ground (first = easting, second = northing), elevation and
// the distance along the trace.
struct stTracePoint {
    double first, second, z, s;
};

// By interval: s = 0, d, 2d, ... while s <= L, then the end (elevation endZ):
// left out when it lies within d of the start and two points were made (a closed
// trace); replacing the last point when the next distance would pass L by more
// than d / 2 and more than one point was made; else added. Nothing for L = 0 or d <= 0.
std::vector<stTracePoint> PlanTracePointsByInterval(const RasterTracer& t, double interval, double startZ,
                                                    double endZ);
// By turns: every vertex where the summed |turn| since the last one exceeds
// judgeAngle degrees, the first and the last vertex, and between two of them
// trunc(gap / interval) points spread evenly when the gap exceeds the interval.
// closedDrop: set when the last point lies nearer the start than 0.2 x the
// first segment and more than two were planned (the caller drops the point but
// keeps its vector record).
std::vector<stTracePoint> PlanTracePointsByTurns(const RasterTracer& t, double interval, double judgeAngle,
                                                 double startZ, double endZ, bool* closedDrop);

// A point name cut to the 8 bytes the point file's name columns hold, without
// splitting a double-byte character; dst has room for 12.
void CopyTracePointName(char* dst, const char* name);

// Appends the planned points as random points (name, invalid flag in flag1,
// plot option in flag2) after the last one, the array grown for the estimate
// `room` first (EnsureRndRoomFor). -1 when it cannot grow (nothing added, the
// user's points as they were), else the number added.
int32_t AppendTracePoints(const std::vector<stTracePoint>& points, int32_t room, const char* name, int16_t invalid,
                          uint8_t plot);
