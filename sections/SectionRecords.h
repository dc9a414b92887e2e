#pragma once
// The point record of the longitudinal line g_ProfilePoints (app/DataStore.h).

#include <cstdint>

constexpr int PROFILE_NAME_BYTES = 20;

// One point of the longitudinal line; 64 bytes.
struct stProfilePoint {
    double chainage;
    double groundHeight;
    double secondHeight;      // a TIN crossing's height between stations; 0 otherwise
    double X, Y;
    int32_t stationNumber;    // -1 for a point between stations
    char name[PROFILE_NAME_BYTES];   // the station name; empty between stations
};
static_assert(sizeof(stProfilePoint) == 64);
