#pragma once
// The earthwork list's own section data: a route store, a ground store of
// cross-section stations and a plan store of shift-section stations (plan
// record i belongs to ground station i), the list's settings and its totals;
// and the walks over them that give every station its cut and fill areas and
// average-end volumes, match plan points with ground points, and cross a
// segment with one side of a ground station.
//
// Both section stores are laid out as the section blocks: record 0 unused,
// station 1 at record 1, a station's continuation records right after its own.
// A plan station's values[] hold CA, MCA, CV, BA, MBA, BV; the marks of its
// rows hold the matches of AdjustDoryoSectionPoints.

#include "app/MemVector.h"
#include "sections/EarthworkAreas.h"
#include "sections/SectionStore.h"

#include <cstdint>
#include <string>

struct stOdnStation;
struct stOdnSftStation;

// ---- Settings (kept until the program ends, never saved) -----------------------
extern double g_DoryoDiversionRate;      // share of the cut volume reused as fill
extern double g_DoryoAreaError;          // areas below it count as 0
extern int32_t g_DoryoAreaDecimals;      // CA, BA
extern int32_t g_DoryoMeanAreaDecimals;  // MCA, MBA
extern int32_t g_DoryoVolumeDecimals;    // CV, BV, diverted volume
extern int32_t g_DoryoDistanceDecimals;  // chainage and distance between stations

// ---- State ------------------------------------------------------------------------
extern std::string g_DoryoGroundPath;    // section file of the ground; empty: none
extern std::string g_DoryoDesignPath;    // section file of the plan
extern uint8_t g_DoryoRouteFromSection2; // 1: the route and ground came from the plan's file
extern double g_DoryoHeightRange;        // height range of the ground store; 50 after a reset

// Results of CalcDoryoSectionAreas, kept in g_DoryoComputed.
constexpr int32_t DORYO_NOT_COMPUTED = 0;
constexpr int32_t DORYO_COMPUTED = 1;
constexpr int32_t DORYO_FAILED = 254;
constexpr int32_t DORYO_NO_CENTRE_GROUND = 253;
constexpr int32_t DORYO_STORE_MISSING = -1;
extern int32_t g_DoryoComputed;

extern double g_DoryoCutTotal;           // sum of CV
extern double g_DoryoFillTotal;          // sum of BV
extern double g_DoryoDiverted;           // diversion rate x cut total, rounded to the volume decimals
extern double g_DoryoSurplus;            // diverted - fill total: surplus when >= 0, deficit otherwise
// Stations of the last calculation with a side whose plan line reaches past the
// end of its ground line: their areas end at the ground's end. The first's name.
extern int32_t g_DoryoPastGroundCount;
extern std::string g_DoryoFirstPastGround;
// Stations whose centre has no ground (OdnCentreHasGround) and the name of the
// first: their ground line joins the first point either side across the centre.
// With DORYO_NO_CENTRE_GROUND, the station refused.
extern int32_t g_DoryoNoCentreGroundCount;
extern std::string g_DoryoFirstNoCentreGround;

// ---- Stores ---------------------------------------------------------------------
extern CMemVector g_DoryoStations;       // stRsnStation, 1-based
extern int32_t g_DoryoStationCount;
extern int32_t g_DoryoStationCapacity;

extern CMemVector g_DoryoGroundStore;    // stOdnStation records
extern int32_t g_DoryoGroundCapacity;    // records
extern int32_t g_DoryoSectionCount;      // stations
extern int32_t g_DoryoGroundExtra;       // continuation records in use

extern CMemVector g_DoryoDesignStore;    // stOdnSftStation records
extern int32_t g_DoryoDesignCapacity;
extern int32_t g_DoryoDesignExtra;

constexpr int32_t DORYO_START_CAPACITY = 500;
constexpr double DORYO_DEFAULT_RANGE = 50.0;

// The stores emptied before a ground file is read: route store released,
// ground store of 500 blank records, plan store of g_OdnSftCapacity blank
// records, paths cleared, totals 0, not computed. false when a store could not
// get its records (its capacity is 0 then, so the stores count as missing).
bool ResetDoryoSectionData();

// Ground station n / plan record n by walking the store; null for n outside
// 1..capacity - continuation records or a walk that leaves the store.
stOdnStation* GetDoryoGroundRecord(int32_t n);
stOdnSftStation* GetDoryoDesignRecord(int32_t n);

// Both stores' stations by number, built once for a pass over them: Station(j)
// of each is null when its store is missing or has no record j.
struct stDoryoStationTables {
    stDoryoStationTables();
    bool Present() const { return groundCapacity > 0 && designCapacity > 0; }
    int32_t groundCapacity, designCapacity;   // records the stores have
    COdnIndexTable<stOdnStation> ground;
    COdnIndexTable<stOdnSftStation> design;
};

// g_DoryoHeightRange: from station 1's ground height over every point of
// stations 1..g_DoryoSectionCount; 50 when below 0.001 or without stations.
void CalcDoryoHeightRange();

// The settings above as the area and volume routines take them.
stEarthworkRounding DoryoRounding();

// The ground height at a station's centre: its own when the centre has ground
// (OdnCentreHasGround), otherwise the height at offset 0 of the line joining
// the first point either side. false, with the stored height, when the centre
// has no ground and a side holds no point.
bool DoryoCentreGroundHeight(const stOdnStation* g, double* height);

// The name station j is told by: its own, No.j without one.
std::string DoryoStationName(const stOdnStation* g, int32_t j);

// Cut and fill areas of every station j = 1..g_DoryoSectionCount that has a
// ground and a plan record, their average-end volumes with the previous such
// station, the totals and g_DoryoComputed. DORYO_COMPUTED; DORYO_STORE_MISSING
// with a store missing (nothing changed); DORYO_NO_CENTRE_GROUND when a
// station's centre and one of its sides have no ground (the station named in
// g_DoryoFirstNoCentreGround); DORYO_FAILED when a station's lines
// are too long, its counts exceed its records, or its areas fail (stations
// before it keep their values, the totals hold the sums so far).
int32_t CalcDoryoSectionAreas();
// True when the loaded pair has no results yet, or when the decimals, the area
// error or the diversion rate changed since its results were computed.
bool DoryoNeedsCalculation();
// The settings the results held were rounded with: those of the last
// calculation, the settings above while there is none. The list, its copied
// table and the .SD2 show the results with these decimals: decimals chosen and
// not yet computed with would show a 12.3 as 12.300.
stEarthworkRounding DoryoResultRounding();

// Matches the plan points of every station with its ground points within
// tolerance (offset/height plane) and writes the marks: j >= 1 ground point j
// (1 also the ground centre), -1 on a ground segment, -2 a point whose plan
// segment to the next runs along the ground, 0 no match. With move, matched
// points are brought together (the ground point takes the plan point's place;
// a plan point near a segment goes to its foot point).
void AdjustDoryoSectionPoints(double tolerance, int move);

// The first crossing of the line through (x0, y0)-(x1, y1) with a segment of
// one side's line of the station, from the centre (0, ground height) outward,
// that lies within both segments' offset and height ranges widened by 0.001.
// side 0 left, 1 right. 1 with the crossing, 0 when there is none.
int IntersectOdnSideLine(int side, double x0, double y0, double x1, double y1, const stOdnStation* station,
                         double* offset, double* height);
