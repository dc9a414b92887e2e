// The IP tools' edits of the IP table; see IpClicks.h.
#include "alignment/IpClicks.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/StationEdits.h"
#include "app/DataStore.h"
#include "app/UnsavedParts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Edits the IP table, whose records run from 1 to g_IpCount, and turns a pair of its points into a
// station. NewIpRecord only builds a record, which enters the table through AppendIp; inserting
// and deleting shift the records behind the place. Functions that change the table mark the
// alignment modified once the change is made.
stIpPoint g_EditIp{};

namespace {

constexpr double SHORT_LEG = 0.001;
constexpr int32_t SECTION_STATION_ROOM = 200;

void ClearCurve(stIpPoint* ip)
{
    ip->radius = ip->radius2 = ip->a1 = ip->a2 = 0;
    ip->ke1X = ip->ke1Y = ip->ke2X = ip->ke2Y = 0;
}

} // namespace

stIpPoint NewIpRecord(double x, double y, double z, int32_t editOp)
{
    stIpPoint ip;
    std::memset(&ip, 0, sizeof ip);
    ip.x = x;
    ip.y = y;
    ip.z = z;
    const char* name = "IP";
    // Tested first, since the section tool's first point also meets an empty table and would be
    // named BP.
    if (editOp == EDIT_OP_SECTION_SET) name = "";
    else if (g_IpCount < 1) name = "BP";
    else if (editOp == EDIT_OP_IP_END) name = "EP";
    else ip.number = g_IpPoints[g_IpCount].number + 1;
    std::snprintf(ip.name, sizeof ip.name, "%s", name);
    return ip;
}

bool AppendIp(const stIpPoint& ip)
{
    if (g_IpCount < 0 || g_IpCount >= IP_TABLE_SIZE) return false;
    g_IpPoints[++g_IpCount] = ip;
    MarkModified(DATA_PART_ALIGNMENT);
    return true;
}

int32_t FindNearestIpLeg(double X, double Y, double scale)
{
    int32_t best = 0;
    int64_t bestPixels = IP_LEG_PICK_PIXELS;
    const int32_t count = g_IpCount < IP_TABLE_SIZE ? g_IpCount : IP_TABLE_SIZE;
    for (int32_t i = 1; i < count; ++i) {
        const stIpPoint& a = g_IpPoints[i];
        const stIpPoint& b = g_IpPoints[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        // Written as a negation so that a NaN length is skipped too, before the divisions by it.
        if (!(length >= SHORT_LEG)) continue;
        // The foot must fall on the leg, its ends included within 0.001.
        const double along = ((X - a.x) * dx + (Y - a.y) * dy) / length;
        if (along < -SHORT_LEG || along > length + SHORT_LEG) continue;
        const double distance = std::fabs((X - a.x) * dy - (Y - a.y) * dx) / length;
        // Fractions of a pixel are cut off: at 10 pixels a metre 7.99 m counts as 79 and is found,
        // 8.05 m counts as 80 and is not.
        const int64_t pixels = distance <= SHORT_LEG ? 0 : static_cast<int64_t>(scale * distance);
        if (pixels < bestPixels) {
            bestPixels = pixels;
            best = i;
        }
    }
    return best;
}

bool InsertIpOnLeg(int32_t leg, double X, double Y)
{
    if (leg < 1 || leg >= g_IpCount || g_IpCount >= IP_TABLE_SIZE) return false;
    // With 5 records and leg 2, records 3 to 5 move to 4 to 6. Record 3 keeps its old contents,
    // which makes it the copy that is then moved to (X, Y).
    std::memmove(&g_IpPoints[leg + 2], &g_IpPoints[leg + 1], sizeof(stIpPoint) * static_cast<size_t>(g_IpCount - leg));
    stIpPoint& ip = g_IpPoints[leg + 1];
    ip.x = X;
    ip.y = Y;
    ClearCurve(&ip);
    ++g_IpCount;
    MarkModified(DATA_PART_ALIGNMENT);
    return true;
}

void DeleteIpRecord(int32_t i)
{
    if (i < 1 || i > g_IpCount) return;
    // Deleting the last record moves nothing; only the count drops.
    std::memmove(&g_IpPoints[i], &g_IpPoints[i + 1], sizeof(stIpPoint) * static_cast<size_t>(g_IpCount - i));
    --g_IpCount;
    MarkModified(DATA_PART_ALIGNMENT);
}

bool MakeSectionFromIpPair()
{
    // Any other number of points is not a failure, there is just no section to make yet.
    if (g_IpCount != 2) return true;
    // Room is secured before anything changes, and s is taken only afterwards because the station
    // array can move when it grows.
    if (!ReserveRouteStations(SECTION_STATION_ROOM) ||
        !ReserveRouteStations(static_cast<int64_t>(g_RsnStationCount) + 1))
        return false;
    const stIpPoint& first = g_IpPoints[1];
    const stIpPoint& second = g_IpPoints[2];
    stRsnStation& s = g_RsnStations[++g_RsnStationCount];
    std::memset(&s, 0, sizeof s);
    s.kind = RSN_KIND_SECTION;
    std::memcpy(s.name, first.name, IP_NAME_BYTES);
    // The section's centre is its first point, which is also the left end.
    s.x = s.leftX = first.x;
    s.y = s.leftY = first.y;
    s.leftHeight = first.z;
    s.rightX = second.x;
    s.rightY = second.y;
    s.rightHeight = second.z;
    g_IpCount = 0;
    MarkModified(DATA_PART_ALIGNMENT);
    return true;
}
