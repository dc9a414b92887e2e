// Sections along mesh rows or columns: the temporary alignment, its station
// names and the TIN samples across its plus stations.

#include "mesh/MeshSectionStations.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "alignment/StationCalc.h"
#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double MIN_DIRECTION_LENGTH = 0.001;   // a shorter section half counts as length 1

void SetIp(stIpPoint* ip, const char* name, double x, double y)
{
    // Clears every other field, so nothing of an earlier alignment's point remains.
    std::memset(ip, 0, sizeof(*ip));
    std::snprintf(ip->name, sizeof(ip->name), "%s", name);
    ip->x = x;
    ip->y = y;
}

// The straight alignment BP (mesh origin) to EP along the axis of direction, its
// station and section settings.
void LayMeshAlignment(int32_t direction)
{
    // Whole pitches only, so that EP falls on a grid line rather than on a leftover part of the
    // frame.
    const int32_t nW = static_cast<int32_t>(MeshWholePitches(g_MeshWidth, g_MeshPitchW));
    const int32_t nL = static_cast<int32_t>(MeshWholePitches(g_MeshLength, g_MeshPitchL));
    const stMeshAxes axes = MeshAxes();
    double ex = 0.0, ey = 0.0;
    if (direction == MESH_SECTION_ALONG_L) {
        MeshFramePoint(axes, 0.0, nL * g_MeshPitchL, &ex, &ey);
        g_StationPitch[0] = g_MeshPitchL;
        g_StationPitch[1] = g_MeshPitchW;
        // The mesh lies on one side of the line, so one half of the section gets a width: the
        // second here, the first in the other direction. MeshPlusStationSamples steps towards the
        // same side.
        g_OdnWidth[0] = 0.0;
        g_OdnWidth[1] = nW * g_MeshPitchW;
    } else {
        MeshFramePoint(axes, nW * g_MeshPitchW, 0.0, &ex, &ey);
        g_StationPitch[0] = g_MeshPitchW;
        g_StationPitch[1] = g_MeshPitchL;
        g_OdnWidth[0] = nL * g_MeshPitchL;
        g_OdnWidth[1] = 0.0;
    }
    g_IpCount = 2;
    MarkModified(DATA_PART_ALIGNMENT);
    SetIp(&g_IpPoints[1], "BP", g_MeshOriginX, g_MeshOriginY);
    SetIp(&g_IpPoints[2], "EP", ex, ey);
    g_RsnStartChainage = 0.0;
    g_AlgExtension[0] = g_AlgExtension[1] = 0.0;
    g_RsnCalcMode = 0;
    g_RsnAuxStations = 0;
    g_JdnCrossCalc = 0;
}

// Where plus station i is named: the regular station (counted from 1) and the
// distance past it. A distance that reads the next regular station's at three
// decimals is that station, 0 past it, never the whole pitch past the one before.
void PlusPlace(const stRsnStation* stations, int32_t n, int32_t i, int32_t regular, double lastChainage, int32_t* at,
               double* past)
{
    *at = regular > 0 ? regular : 1;
    *past = std::fabs(stations[i].chainage - lastChainage);
    // Only the first regular station after i is compared. With regular stations at 20 and 40, a
    // plus station at 39.9996 is 19.9996 past the second, which reads 20.000, so it becomes the
    // third with 0 past it; one at 39.9994 stays 19.999 past the second. After the last regular
    // station the distance is left as it is.
    for (int32_t j = i + 1; j <= n; ++j) {
        if (stations[j].kind == RSN_KIND_PLUS) continue;
        if (RoundAsPrinted(std::fabs(stations[j].chainage - lastChainage), 3) <= RoundAsPrinted(*past, 3)) {
            *at = regular + 1;
            *past = 0.0;
        }
        return;
    }
}

}   // namespace

// Has the form MeshPlusStationSamples expects of its find argument. Without points or triangle
// lines it returns 0, the value that sampling takes as not covered, and z is not touched.
int32_t FindTriangleAt(double x, double y, double* z)
{
    if (!g_RndPoints || !g_TriLines) return 0;
    return TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount, z, nullptr);
}

// Counts regular stations while walking the list, so the stations must be in order along the line.
// The axis across the line keeps index 1, because the alignment starts at the mesh origin: along
// L, a plus station 5.25 past the third regular one gets the labels of column 3 and row 1, then
// "+5.250".
void NameMeshStations(stRsnStation* stations, int32_t n, int32_t direction, int32_t colStyle, int32_t rowStyle)
{
    int32_t regular = 0;
    double lastChainage = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        stRsnStation& s = stations[i];
        const bool plus = s.kind == RSN_KIND_PLUS;
        if (!plus) {
            ++regular;
            lastChainage = s.chainage;
        }
        // A plus station ahead of any regular one is counted from station 1.
        int32_t at = regular > 0 ? regular : 1;
        double past = 0.0;
        if (plus) PlusPlace(stations, n, i, regular, lastChainage, &at, &past);
        const int32_t col = direction == MESH_SECTION_ALONG_L ? at : 1;
        const int32_t row = direction == MESH_SECTION_ALONG_L ? 1 : at;
        char c[16], r[16], name[64];
        FormatMeshLabel(col, colStyle, c);
        FormatMeshLabel(row, rowStyle, r);
        if (plus)
            std::snprintf(name, sizeof(name), "%s-%s+%.3f", c, r, past);
        else
            std::snprintf(name, sizeof(name), "%s-%s", c, r);
        std::memset(s.name, 0, sizeof(s.name));
        // A name longer than the field is cut, and the cleared last byte keeps it terminated.
        std::memcpy(s.name, name, std::min(std::strlen(name), sizeof(s.name) - 1));
    }
}

// Steps from each plus station across the mesh, one grid pitch at a time, and keeps the places
// where find reports a triangle. Regular stations only move the count and chainage on, since their
// pitch is the mesh's own and their sections run along grid lines.
std::vector<stMeshCell> MeshPlusStationSamples(const stRsnStation* stations, int32_t n, int32_t direction,
                                               int32_t (*find)(double x, double y, double* z))
{
    std::vector<stMeshCell> out;
    const bool alongL = direction == MESH_SECTION_ALONG_L;
    const int32_t steps = static_cast<int32_t>(alongL ? MeshWholePitches(g_MeshWidth, g_MeshPitchW)
                                                      : MeshWholePitches(g_MeshLength, g_MeshPitchL));
    const double pitch = alongL ? g_MeshPitchW : g_MeshPitchL;
    int32_t regular = 0;
    double lastChainage = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const stRsnStation& s = stations[i];
        if (s.kind != RSN_KIND_PLUS) {
            ++regular;
            lastChainage = s.chainage;
            continue;
        }
        // The direction comes from the section end on the mesh side: right along L, left
        // otherwise.
        double dx = (alongL ? s.rightX : s.leftX) - s.x, dy = (alongL ? s.rightY : s.leftY) - s.y;
        double len = std::hypot(dx, dy);
        // Prevents a division by zero when the section end coincides with the station.
        if (len < MIN_DIRECTION_LENGTH) len = 1.0;
        dx /= len;
        dy /= len;
        int32_t at = 0;
        double past = 0.0;
        PlusPlace(stations, n, i, regular, lastChainage, &at, &past);
        // Starts at 1, so the station point itself gives no sample.
        for (int32_t j = 1; j <= steps; ++j) {
            stMeshCell c{};
            c.X = s.x + j * pitch * dx;
            c.Y = s.y + j * pitch * dy;
            // Places off the TIN are dropped, so the steps of a station can have gaps; Col and Row
            // tell which step a record is.
            if (find(c.X, c.Y, &c.Z) == 0) continue;
            // PlanZ holds the distance past the regular station here, not an elevation. Along L,
            // the second step of a station 5.25 past the third gives Col 3, Row 2 and PlanZ 5.25.
            c.PlanZ = past;
            c.Col = alongL ? at : j;
            c.Row = alongL ? j : at;
            out.push_back(c);
        }
    }
    return out;
}

// Replaces the current alignment with the one along the mesh. The conditions are negated
// comparisons so that a value that is not a number is refused too, and a refusal leaves the
// alignment untouched.
bool LayMeshSectionAlignment(int32_t direction)
{
    // Without a frame there is no axis to lay the alignment along.
    if (!g_MeshValid || !(g_MeshPitchL > 0.0) || !(g_MeshPitchW > 0.0) || !(g_MeshLength >= 0.0) ||
        !(g_MeshWidth >= 0.0))
        return false;
    // The points and pitches must be set before the stations are calculated from them, and the
    // names can be given only once the stations exist.
    LayMeshAlignment(direction);
    CalcAlignmentStations();
    if (g_RsnStations)
        NameMeshStations(g_RsnStations, g_RsnStationCount, direction, g_MeshColLabelStyle, g_MeshRowLabelStyle);
    return true;
}

void FreeMeshSectionSamples()
{
    ResizeMeshSectionArray(0);
    g_MeshOdnCount = 0;
}

// The count is zeroed first and set last, so a failure on the way leaves no samples counted. An
// empty list is a success and does not resize the array.
bool StoreMeshSectionSamples(const std::vector<stMeshCell>& samples)
{
    g_MeshOdnCount = 0;
    if (samples.empty()) return true;
    // One more record than samples, as record 0 is unused: 3 samples need 4 records and go into 1
    // to 3.
    if (ResizeMeshSectionArray(static_cast<int32_t>(samples.size()) + 1) != 0) return false;
    CMeshCellLock lock(g_MeshOdnMem);
    if (!lock.Get() || lock.Held() <= static_cast<int64_t>(samples.size())) return false;
    for (size_t i = 0; i < samples.size(); ++i) lock.Get()[i + 1] = samples[i];
    g_MeshOdnCount = static_cast<int32_t>(samples.size());
    return true;
}
