#pragma once
// The IP table of the current alignment, the other alignments' IPs shown beside it
// and the station-naming setting that the view reads.

#include <cstdint>

constexpr int IP_TABLE_SIZE = 500;       // entries 1..500; element 0 is not used
constexpr int IP_RECORD_BYTES = 512;
constexpr int32_t IP_SEPARATOR = -999;   // number of the entry that ends one other alignment
constexpr int32_t RSN_FROM_IP_LIST = -9; // g_RsnCalcMode: stations taken from the IP list

// One IP: the input fields the other subsystems read first; the curve data follow.
struct stIpPoint {
    char name[8];
    int32_t number;
    double x, y;              // plan position (X northing)
    double z;                 // height where it was placed on the surface
    uint8_t curveData[IP_RECORD_BYTES - 40];
};
static_assert(sizeof(stIpPoint) == IP_RECORD_BYTES);

extern stIpPoint g_IpPoints[IP_TABLE_SIZE + 1];
extern int32_t g_IpCount;
extern stIpPoint g_OtherIpPoints[IP_TABLE_SIZE + 1];
extern int32_t g_OtherIpCount;
extern int32_t g_ShowIpNames;            // IP names are labelled
extern int32_t g_RsnCalcMode;            // station naming; RSN_FROM_IP_LIST as noted
