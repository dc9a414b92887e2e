// The station tools' clicks on the route stations.
#include "alignment/StationClicks.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"

#include <cmath>
#include <cstring>

// Turns clicks of the station tools into changes of g_RsnStations, whose used records are 1 to
// g_RsnStationCount. The two stake indexes and g_StationListSel carry the tools' state from one
// click to the next: which station was set last, and which one is marked. A click that alters a
// record goes through Changed, which flags the alignment as modified; a click that merely moves
// the mark does not.
int32_t g_RsnEditLeftIndex = 0;
int32_t g_RsnEditRightIndex = 0;

namespace {

constexpr double SAME_POINT = 0.001;

// Compared per axis, so the area is a square: offsets of 0.0008 in both x and y still match.
bool SamePoint(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) <= SAME_POINT && std::fabs(y1 - y2) <= SAME_POINT;
}

// The stations differ from the alignment's files now.
StationClick Changed(StationClick result)
{
    MarkModified(DATA_PART_ALIGNMENT);
    return result;
}

} // namespace

StationClick AddOrDropStationAt(double x, double y, const char* name)
{
    // Comes before the reference to the last record is taken, since growing the array may replace
    // g_RsnStations.
    if (!ReserveRouteStations(static_cast<int64_t>(g_RsnStationCount) + 2)) return StationClick::NoMemory;
    if (g_RsnStationCount > 0) {
        const stRsnStation& last = g_RsnStations[g_RsnStationCount];
        if (SamePoint(last.x, last.y, x, y)) {
            --g_RsnStationCount;
            return Changed(StationClick::Changed);
        }
    }
    stRsnStation& s = g_RsnStations[++g_RsnStationCount];
    std::memset(&s, 0, sizeof s);
    s.kind = g_RsnStationCount == 1 ? RSN_KIND_BP : RSN_KIND_STRAIGHT;
    s.number = g_RsnStationCount;
    s.x = s.leftX = s.rightX = x;
    s.y = s.leftY = s.rightY = y;
    if (name) {
        std::strncpy(s.name, name, RSN_NAME_BYTES - 1);
        TruncateSjisString(s.name, STATION_NAME_KEEP);
    }
    return Changed(StationClick::Changed);
}

StationClick StepStakeAt(bool left, double x, double y)
{
    int32_t& k = left ? g_RsnEditLeftIndex : g_RsnEditRightIndex;
    // Stations deleted since the tool started: it goes on after the last one.
    if (k < 0 || k > g_RsnStationCount) k = g_RsnStationCount;
    if (k > 0) {
        stRsnStation& s = g_RsnStations[k];
        double& sx = left ? s.leftX : s.rightX;
        double& sy = left ? s.leftY : s.rightY;
        if (SamePoint(sx, sy, x, y)) {
            sx = s.x;
            sy = s.y;
            --k;
            return Changed(StationClick::Changed);
        }
    }
    // Past the last station, or with no stations at all, the click changes nothing and ends the
    // tool.
    if (k >= g_RsnStationCount) return StationClick::LastStake;
    stRsnStation& s = g_RsnStations[++k];
    (left ? s.leftX : s.rightX) = x;
    (left ? s.leftY : s.rightY) = y;
    return Changed(k >= g_RsnStationCount ? StationClick::LastStake : StationClick::Changed);
}

bool MarkOrDeleteStation(int32_t s)
{
    if (s < 1 || s > g_RsnStationCount) {
        if (g_StationListSel == 0) return false;
        g_StationListSel = 0;
        return true;
    }
    if (s != g_StationListSel) {
        g_StationListSel = s;
        return true;
    }
    // With 5 stations and s = 3, records 4 and 5 move to 3 and 4; for the last station nothing
    // moves.
    std::memmove(&g_RsnStations[s], &g_RsnStations[s + 1],
                 sizeof(stRsnStation) * static_cast<size_t>(g_RsnStationCount - s));
    --g_RsnStationCount;
    g_StationListSel = 0;
    Changed(StationClick::Changed);
    return true;
}
