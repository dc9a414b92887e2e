#pragma once
// Records of the current and the other alignments' stations, held in the moveable
// arrays g_RsnStations and g_OtherRsnStations (app/DataStore.h), and the kinds
// that say what produced a station.

#include <cstdint>

constexpr int RSN_NAME_BYTES = 16;
constexpr int RSN_STATION_BYTES = 144;   // record size of the station arrays

// Station kinds. "Also" kinds mark a main point that fell on the station written
// just before it (within the computation's tolerance).
constexpr int32_t RSN_KIND_SECTION = -1;        // arbitrary section registered by mouse
constexpr int32_t RSN_KIND_EXT_START = 0;       // start of the stationing before BP ("IP-1")
constexpr int32_t RSN_KIND_BP = 1;
constexpr int32_t RSN_KIND_STRAIGHT = 2;        // interval station on a straight or after EP
constexpr int32_t RSN_KIND_KA1 = 3;
constexpr int32_t RSN_KIND_CLOTHOID1 = 4;       // interval station on the first clothoid
constexpr int32_t RSN_KIND_KE1 = 5;             // KE1, or BC of a simple curve
constexpr int32_t RSN_KIND_ARC = 6;             // interval station on an arc
constexpr int32_t RSN_KIND_ANGLE = 7;           // angle point without curve
constexpr int32_t RSN_KIND_EC = 8;              // EC of a simple curve; KE2 without exit clothoid
constexpr int32_t RSN_KIND_CLOTHOID2 = 9;       // interval station on the second clothoid
constexpr int32_t RSN_KIND_KA2 = 10;
constexpr int32_t RSN_KIND_EP = 11;
constexpr int32_t RSN_KIND_EXT_END = 12;        // end of the stationing after EP ("PLS")
constexpr int32_t RSN_KIND_BP_KA1 = 13;         // BP also KA1
constexpr int32_t RSN_KIND_KA2_KA1 = 14;        // KA2 also the next KA1
constexpr int32_t RSN_KIND_EC_KA1 = 15;         // EC also the next KA1
constexpr int32_t RSN_KIND_BP_KE1 = 16;         // BP also the next KE1 / BC
constexpr int32_t RSN_KIND_KA2_KE1 = 17;
constexpr int32_t RSN_KIND_EC_KE1 = 18;
constexpr int32_t RSN_KIND_KA2_EP = 19;
constexpr int32_t RSN_KIND_EC_EP = 20;
constexpr int32_t RSN_KIND_KE2 = 21;            // KE2 of a curve with an exit clothoid
constexpr int32_t RSN_KIND_BEFORE_BP = 22;      // interval station before BP, numbered backwards
constexpr int32_t RSN_KIND_AUX_AFTER = 33;      // auxiliary section beyond an angle point
constexpr int32_t RSN_KIND_AUX_BEFORE = 34;     // auxiliary section before an angle point
constexpr int32_t RSN_KIND_PLUS = 40;           // plus station, SP, any station of an egg section
constexpr int32_t RSN_KIND_SEPARATOR = -999;    // ends one route among the other routes' stations

// One route station.
struct stRsnStation {
    int32_t kind;             // RSN_KIND_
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
    // Work fields of two users, each of which writes them before reading them.
    union {
        struct {
            int32_t odnPointEstimate;   // the section calculations: points of the cross section
            int32_t odnExtraEstimate;   // and the continuation records it needs
            int32_t odnWorkSpare;
        };
        struct {
            int32_t simaCentreNo;       // the route SIMA writer: point numbers of the centre
            int32_t simaLeftNo;         // and of the left and right width stakes
            int32_t simaRightNo;
        };
    };
    uint8_t spare[24];        // fills the record to the size of the store
};
static_assert(sizeof(stRsnStation) == RSN_STATION_BYTES);
