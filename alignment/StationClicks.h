#pragma once
// What the station tools of the plan view do with a click, on the records:
// stations registered at random points one after another, the width stakes
// set station by station (a click on the point just set steps back), and the
// two-click deletion of a station. Window-free: the modes pick the point or
// the station under the cursor and show the messages the results name.

#include <cstdint>

// g_EditOp of the station tools.
constexpr int32_t EDIT_OP_STATION_CENTRE = 0x8000;    // register stations at points
constexpr int32_t EDIT_OP_STATION_LEFT = 0x10000;     // set the left width stakes
constexpr int32_t EDIT_OP_STATION_RIGHT = 0x20000;    // set the right width stakes
constexpr int32_t EDIT_OP_STATION_DELETE = 0x7F8F8;   // delete stations

// The last station whose left (right) stake the stake tool set; the chooser
// sets where the tool starts.
extern int32_t g_RsnEditLeftIndex;
extern int32_t g_RsnEditRightIndex;

enum class StationClick {
    None,        // nothing changed
    Changed,     // the stations changed
    LastStake,   // the stake of the last station was set: the tool ends
    NoMemory,    // "路線データ用のメモリが確保できませんでした。"
};

// Register stations: a station at (x, y) named name is appended (kind BP for
// the first, straight after), or, when the last station's centre is already
// there (within 0.001), that station is dropped again.
StationClick AddOrDropStationAt(double x, double y, const char* name);

// The next station's left (right) stake goes to (x, y); when the stake of the
// station last set is already there, it goes back to its centre and the tool
// steps back one station.
StationClick StepStakeAt(bool left, double x, double y);

// Deletion by two clicks: a first click on station s marks it
// (g_StationListSel), a second click on the marked station removes it; a
// click near no station (s 0) clears the mark. True when anything changed.
bool MarkOrDeleteStation(int32_t s);
