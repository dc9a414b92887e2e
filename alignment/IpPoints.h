#pragma once
// The alignment: the IP table from BP to EP with the curve values the station
// computation fills in, the settings of the computation, the plus stations, and
// the other alignments' IPs shown beside the current one.
//
// Units: metres; X is the northing, Y the easting; azimuths run from +X towards
// +Y. Angles are radians, except the fields ending in Dms, which hold packed
// degrees.minutes-seconds (45°30'20" is 45.3020).

#include <cstdint>

constexpr int IP_TABLE_SIZE = 500;       // entries 1..500; element 0 is a scratch copy
constexpr int IP_RECORD_BYTES = 512;
constexpr int IP_NAME_BYTES = 8;
constexpr int IP_MOUSE_LIMIT = 498;      // the mouse tools add no IP beyond this count
constexpr int32_t IP_SEPARATOR = -999;   // number of the entry that ends one other alignment
constexpr int32_t RSN_CALC_CROSS_SHAPED = -9;   // g_RsnCalcMode of a cross-shaped section layout;
                                                // its stations carry their own heights

// curveType: what the station computation made of an entry.
constexpr int32_t CURVE_BP = 0;
constexpr int32_t CURVE_CLOTHOID = 1;    // clothoid + circular arc + clothoid
constexpr int32_t CURVE_SIMPLE = 2;      // circular arc only
constexpr int32_t CURVE_ANGLE = 3;       // angle point without curve
constexpr int32_t CURVE_EP = 4;
constexpr int32_t CURVE_EGG = 5;         // one clothoid between two radii (egg section)

// turnSide: where the next IP lies seen along the incoming leg. This is side 1
// of ClassifyPointSide (app/PlaneGeometry.h), whose names are those of a math
// frame: with X north and Y east its "left" is the right of travel.
constexpr int32_t TURN_STRAIGHT = 0;
constexpr int32_t TURN_RIGHT = 1;        // clockwise on the map; the centre lies right of the route
constexpr int32_t TURN_LEFT = 2;

// One IP. Input fields first (entered, read from files, placed by mouse), then
// the fields the station computation writes; which of those are valid depends
// on curveType, and they keep their values until the next computation.
struct stIpPoint {
    char name[IP_NAME_BYTES];   // "BP", "EP" or the IP's name; printed before number ("%s%d")
    int32_t number;             // IP number; BP and EP have 0
    double x, y;                // plan position (X northing)
    double z;                   // height where the mouse placed it; not used by the computation
    double radius;              // R; 0 or less: no curve
    double radius2;             // R at the far end of an egg section
    double chainage;            // computed: chainage of the IP
    double a1, a2;              // clothoid parameters entry / exit side; 0 none (egg: a1 is A)
    int32_t simaNo;             // point number the route SIMA writer gave the IP
    int32_t simaFileNo;         // SIMA point the route reader took the IP from
    int32_t curveType;          // CURVE_
    int32_t turnSide;           // TURN_
    double iaDms, ia;           // intersection angle IA = 180 deg minus the angle between the legs
    double cl;                  // curve length; at an angle point with auxiliary sections 2 w tan(IA/2)
    double l1, dr1, xm1, x1, y1, so1, tk1, tl1, d1;   // first clothoid: L, shift, XM, end X/Y, chord,
                                                      // short and long tangent, IP back to KA1
    double tau1Dms, tau1, sigma1Dms, sigma1;          // tangent angle at its end, polar angle
    double l2, dr2, xm2, x2, y2, so2, tk2, tl2, d2;   // second clothoid (d2: IP forward to KA2)
    double tau2Dms, tau2, sigma2Dms, sigma2;
    double thetaDms, theta;     // type 1: arc angle; type 3: azimuth of the station line; type 5:
                                // azimuth of the egg clothoid's tangent at its origin
    double circleTl, circleCl, circleSl;   // the arc's tangent length, length and external secant
    double centreX, centreY;    // centre of the arc; type 5: origin of the egg clothoid
    double legLength;           // distance from the previous entry
    double ka1Chainage, ka1X, ka1Y;   // KA1 (BTC): start of the first clothoid
    double ke1Chainage, ke1X, ke1Y;   // KE1 (BC): start of the arc
    double spChainage;                // middle of a simple curve
    double ke2Chainage, ke2X, ke2Y;   // KE2 (EC): end of the arc
    double ka2Chainage, ka2X, ka2Y;   // KA2 (ETC): end of the second clothoid
    uint8_t spare[16];
};
static_assert(sizeof(stIpPoint) == IP_RECORD_BYTES);

extern stIpPoint g_IpPoints[IP_TABLE_SIZE + 1];
extern int32_t g_IpCount;
// Other alignments: input fields only, each alignment followed by a separator
// entry (number IP_SEPARATOR, empty name, all values 0).
extern stIpPoint g_OtherIpPoints[IP_TABLE_SIZE + 1];
extern int32_t g_OtherIpCount;
extern int32_t g_ShowIpNames;            // IP names are labelled
// Selections of the alignment windows that the view marks; 0 none.
extern int32_t g_IpListSel;              // IP picked in the IP list (1-based)
extern int32_t g_StationListSel;         // station picked in the station list and profile windows
extern int32_t g_ShowOtherAlignments;    // the other alignments are drawn

// ---- Settings of the station computation ------------------------------------

constexpr int32_t RSN_NAMES_STA = 1;     // g_RsnCalcMode: "STA" interval names
constexpr int32_t RSN_NAMES_CHAINAGE = 2;   // "3+20" from the chainage (ChainageText.h); any other value: "NO"
constexpr int32_t MAIN_NAMES_KA = 1;     // g_MainPointNaming: KA1-1 style; other values BTC/BC/EC/ETC

extern double g_StationPitch[2];         // [0] station interval; [1] interval of sampled sections
extern double g_OdnWidth[2];             // left and right width of stakes and sections
extern double g_RsnStartChainage;        // chainage of BP
extern double g_AlgExtension[2];         // stationing before BP, after EP; 0 none
extern int32_t g_RsnStartNumber;         // number of the first interval station after BP
extern int32_t g_RsnCalcMode;            // RSN_NAMES_, RSN_CALC_CROSS_SHAPED
extern int32_t g_MainPointNaming;        // MAIN_NAMES_KA or other
extern double g_RsnTolerance;            // coincidence tolerance of the computation
extern int32_t g_RsnSpOutput;            // 1: simple curves get an SP station
extern int32_t g_RsnAuxStations;         // non-zero: auxiliary sections at angle points

// ---- Plus stations --------------------------------------------------------------

constexpr int PLUS_STATION_LIMIT = 5002;     // entries 1..5002
extern double g_PlusStations[PLUS_STATION_LIMIT + 1];   // chainages, ascending
extern int32_t g_PlusStationCount;
