#pragma once
// Records of the current and the other alignments' stations, held in the moveable
// arrays g_RsnStations and g_OtherRsnStations (app/DataStore.h).

#include <cstdint>

constexpr int RSN_NAME_BYTES = 16;
constexpr int RSN_STATION_BYTES = 144;   // record size of the station arrays

// One route station.
struct stRsnStation {
    int32_t kind;             // what produced the station (BP, interval, curve point, ...)
    int32_t number;           // running station number
    char name[RSN_NAME_BYTES];
    double chainage;
    double x, y;              // centre point on the alignment
    double profileHeight;     // ground height at the station
    double leftX, leftY;      // left width-stake point
    double leftHeight;
    double rightX, rightY;    // right width-stake point
    double rightHeight;
    int32_t heightValid;      // 1: profileHeight was taken from a cross section
    int32_t work[3];          // section estimates or the route SIMA point numbers
    uint8_t spare[24];        // fills the record to the size of the store
};
static_assert(sizeof(stRsnStation) == RSN_STATION_BYTES);
