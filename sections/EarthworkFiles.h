#pragma once
// The two section files of the earthwork list read into its stores: the
// station file ".RSN" into the route store, the ground ".ODN" into the ground
// store, the plan ".ODN" paired station by station with the ground and its
// lines closed onto the ground at their ends; and the check that the plan's
// own ".RSN" describes the same route.
//
// Every file is read whole and checked before a store changes: a file that
// cannot be opened, a damaged one, or a store that cannot get its records
// leaves all stores as they were. The readers show nothing; the fault of the
// last failed read is kept (DoryoReadFault) for the dialog to show.

#include "alignment/AlignmentRecords.h"
#include "app/DocFileFormats.h"
#include "sections/EarthworkAreas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct stOdnStation;

// ---- Texts ------------------------------------------------------------------------

struct stDoryoPointIn {
    double offset = 0.0, height = 0.0;
    int32_t name = 0;                 // 1-based index into its section's names; 0: no name
};
struct stDoryoSectionIn {
    std::string name;                 // at most 12 bytes, trailing blanks removed
    int64_t line = 0;                 // the station's line in its file
    double chainage = 0.0;
    double groundHeight = 0.0;        // the plan file's centre height
    double planHeight = 0.0;
    int32_t kind = 0;
    std::vector<stDoryoPointIn> left, right;   // in file order; left by OdnPointIsLeft
    std::vector<std::string> names;   // of the named points
    const std::string& Name(const stDoryoPointIn& p) const
    {
        static const std::string none;
        return p.name > 0 ? names[static_cast<size_t>(p.name - 1)] : none;
    }
};

constexpr int32_t DORYO_SIDE_LIMIT = 100000;   // points one side of a station may hold

// A ".ODN" text: five header lines, then per station its line, its point lines
// and "E". Refused (why names the line and what is wrong) when the text is
// empty or its header cut, a number field holds anything but one number (a
// blank or missing kind is 0), a line is longer than the format's, a station
// has no closing "E", or a side holds more than DORYO_SIDE_LIMIT points.
// withNames false reads no point names.
bool ParseDoryoOdnText(std::string_view text, bool withNames, std::vector<stDoryoSectionIn>* out,
                       stFileCheck* why);
// A ".RSN" text read as the alignment's station file is (ParseRsnText): up to
// its "**" line, five lines a station. Stations go to out[1..], out[0] blank.
bool ParseDoryoRsnText(std::string_view text, std::vector<stRsnStation>* out, stFileCheck* why);

// For every plan section, the ground station (1-based index into groundChainage,
// which is 0-based) whose chainage differs by less than 0.001, the first such
// in ground order; 0 when none. Sorted search: n log n.
std::vector<int32_t> PairDoryoStations(const std::vector<double>& groundChainage,
                                       const std::vector<double>& planChainage);

// ---- Reading into the stores --------------------------------------------------------

constexpr int DORYO_READ_OK = 0;
constexpr int DORYO_READ_NO_FILE = -1;      // cannot be opened (or no route stations yet)
constexpr int DORYO_READ_DAMAGED = -3;      // refused; DoryoReadFault names the file and place
constexpr int DORYO_READ_NO_MEMORY = -4;    // a store could not get its records
constexpr int DORYO_READ_NO_ROUTE = -5;     // 横断 2 chosen after 横断 1 without a route: it has none either

// Route check results.
constexpr int DORYO_ROUTE_SAME = 0;
constexpr int DORYO_ROUTE_NO_RSN = -1;      // no readable ".RSN" beside the plan file, or the route came from it
constexpr int DORYO_ROUTE_COUNT = -2;       // the station counts differ
constexpr int DORYO_ROUTE_CHAINAGE = -3;    // a chainage differs by more than 0.001
constexpr int DORYO_ROUTE_CENTRE = -4;      // a centre moved by more than 0.001 in X or in Y

// The ".RSN" beside the route-carrying file (横断 2's when g_DoryoRouteFromSection2,
// else 横断 1's) into the route store.
int ReadDoryoRsnFile();
// The ".ODN" beside g_DoryoGroundPath into the ground store, then the height range.
// Its stations must run in chainage order (a chainage may repeat): one that falls
// back is refused at its line, as 横断 1's ".ODN" is wherever it is read.
int ReadDoryoGroundOdn();
// g_DoryoDesignPath into the plan store, emptied first: one record per ground
// station in ground order, paired by chainage (a later plan section of the same
// chainage replaces an earlier one), closed onto the ground. unpaired, when
// given, receives the plan sections that match no ground station.
int ReadDoryoDesignOdn(int32_t* unpaired = nullptr);
// The ".RSN" beside g_DoryoDesignPath against the route store; changes nothing.
int CompareDoryoRoutes();

// 横断 1 chosen: everything is checked first; then the stores are emptied, the
// path set, the plan path emptied, and the route and ground read. Without a
// ".RSN" beside it, only the path is kept and g_DoryoRouteFromSection2 set: the
// route then comes with 横断 2. A failure leaves every store and path as it was.
int LoadDoryoGroundFile(const char* path);
// How the plan sections paired with the ground stations.
struct stDoryoPairing {
    int32_t unpairedPlans = 0;         // plan sections of no ground station's chainage: left out
    int32_t stationsWithoutPlan = 0;   // ground stations no plan section pairs with: areas 0
    int32_t replacedPlans = 0;         // plan sections a later one of the same station replaced
    double firstReplaced = 0;          // the chainage of the first of them in the file
};

// 横断 2 chosen: with g_DoryoRouteFromSection2 the route from its ".RSN" and
// the ground from 横断 1's ".ODN" are read first. *routeCheck receives
// CompareDoryoRoutes' answer (DORYO_ROUTE_NO_RSN when the route came from it).
// Clears g_DoryoComputed on success; a failure leaves everything as it was and
// sets *failedFile, when given, to the file that failed: 1 横断 1's, 2 横断 2's.
// pairing, when given, receives how the sections paired after a success.
int LoadDoryoDesignFile(const char* path, int* routeCheck, int* failedFile = nullptr,
                        stDoryoPairing* pairing = nullptr);

// What the last read that returned DORYO_READ_DAMAGED or DORYO_READ_NO_MEMORY
// found (empty after a sound read).
struct stDoryoReadFault {
    std::string path;      // the damaged file; empty for memory
    stFileCheck check;     // where and how it is damaged
    bool memory = false;   // a store could not get its records
};
const stDoryoReadFault& DoryoReadFault();
