/*
 * Profiles the ground across the route at one station after another and streams the results to the
 * paging file. For a station the profile routine runs twice, from the centre to the left end and
 * to the right end; each run leaves its segments in g_QdnSection, and they are gathered in
 * g_QdnPageBuffer, which is then written at the station's place. Both globals serve as work space,
 * so the section that g_QdnSection held before is gone after a run. The disk check stands apart;
 * the writing loop does not call it.
 */
#include "sections/QuickSectionCalc.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "platform/fs/DiskSpace.h"
#include "platform/fs/Path.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double UNIT_MIN_LENGTH = 0.001;
constexpr double CENTRE_REACH = 0.001;

// Points closer than 0.001 are divided by 1 instead of their distance, so coinciding points give
// (0, 0) and no division by zero; from (0, 0) to (3, 4) the result is 0.6, 0.8.
void UnitTowards(double cx, double cy, double x, double y, double* ux, double* uy)
{
    double len = std::hypot(x - cx, y - cy);
    if (len < UNIT_MIN_LENGTH) len = 1.0;
    *ux = (x - cx) / len;
    *uy = (y - cy) / len;
}

// Appends entry k of g_QdnSection (both ends) to the page buffer; false when full.
bool AppendSegment(int32_t k)
{
    stQdnSection& page = g_QdnPageBuffer;
    if (page.right.count >= QDN_SIDE_POINT_LIMIT) return false;
    const int32_t j = ++page.right.count;
    for (bool left : {false, true}) {
        const stQdnSide& from = left ? g_QdnSection.left : g_QdnSection.right;
        stQdnSide& to = left ? page.left : page.right;
        to.distance[j] = from.distance[k];
        to.height[j] = from.height[k];
        to.x[j] = from.x[k];
        to.y[j] = from.y[k];
        to.flags[j] = 0;
    }
    return true;
}

// The segments of g_QdnSection after a segment-mode profile.
int32_t SegmentCount() { return std::clamp(g_QdnSection.right.count, 0, QDN_SIDE_POINT_LIMIT); }

} // namespace

bool QdnDiskHasRoom(int32_t records, CString* why)
{
    // The paging file's folder without its last separator; "." when the path has none.
    const size_t name = PathNameOffset(g_QdnTempPath);
    const std::string folder = name == 0 ? std::string(".") : std::string(g_QdnTempPath, name - 1);
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceEx(folder.c_str(), &free, nullptr, nullptr)) return true;   // unknown: the writes will tell
    // The full record size is asked for although the records are written sparsely, so this is an
    // upper bound: 100 stations need about 0.72 GB.
    const unsigned long long need = static_cast<unsigned long long>(records) * sizeof(stQdnSection);
    if (free.QuadPart >= need) return true;
    why->Format("簡易断面 %d 件には %.1f GB の空きが必要ですが、\n%s\nの空きは %.1f GB です。計算を中止しました。",
                records, need / 1e9, folder.c_str(), free.QuadPart / 1e9);
    return false;
}

namespace {

// Station i's quick section in g_QdnPageBuffer: the left half from its far end
// to the centre at negative distances, then the right half, as segment pairs.
void BuildQuickSection(int32_t i)
{
    const stRsnStation& st = g_RsnStations[i];
    stQdnSection& page = g_QdnPageBuffer;
    page.number = i;
    std::memset(page.name, 0, sizeof page.name);
    std::memcpy(page.name, st.name, std::min(sizeof page.name - 1, strnlen(st.name, sizeof st.name)));
    page.chainage = st.chainage;
    page.groundHeight = QDN_NO_HEIGHT;
    page.planHeight = 0.0;
    page.startX = st.x;
    page.startY = st.y;
    UnitTowards(st.x, st.y, st.leftX, st.leftY, &page.leftUnitX, &page.leftUnitY);
    UnitTowards(st.x, st.y, st.rightX, st.rightY, &page.rightUnitX, &page.rightUnitY);
    page.left.count = page.right.count = 0;
    page.left.x[0] = page.left.y[0] = page.right.x[0] = page.right.y[0] = 0.0;

    // The left half runs from the far left end to the centre, at negative distances.
    CalcTinProfile(st.x, st.y, st.leftX, st.leftY, PROFILE_SEGMENT_MODE, 1);
    const int32_t leftSegments = SegmentCount();
    for (int32_t k = 1; k <= leftSegments; ++k) {
        g_QdnSection.right.distance[k] = -g_QdnSection.right.distance[k];
        g_QdnSection.left.distance[k] = -g_QdnSection.left.distance[k];
    }
    bool room = true;
    // The left half must be copied before the second profile call overwrites g_QdnSection.
    // Counting down puts the far end first: three segments go in as 3, 2, 1. Once the page is
    // full, room stays false and the remaining segments, the right half included, are left out.
    for (int32_t k = leftSegments; k >= 1 && room; --k) room = AppendSegment(k);
    CalcTinProfile(st.x, st.y, st.rightX, st.rightY, PROFILE_SEGMENT_MODE, 1);
    const int32_t rightSegments = SegmentCount();
    for (int32_t k = 1; k <= rightSegments && room; ++k) room = AppendSegment(k);
    // The negative left count marks the entries as separate segments; the window tells them from a
    // polyline by the two counts adding up to 0.
    page.left.count = -page.right.count;
    page.groundHeight = QdnCentreHeight(page);
}

} // namespace

stQdnWriteResult WriteQuickSections(FILE* fp, int32_t stations, const std::function<void(int32_t)>& beforeStation)
{
    stQdnWriteResult out;
    const CTinProfileGridScope grid;
    for (int32_t i = 1; i <= stations; ++i) {
        beforeStation(i);
        BuildQuickSection(i);
        if (!WriteQdnPageSparse(fp, i, g_QdnPageBuffer)) {
            out.failed = true;
            break;
        }
        // Set only after a successful write, so after a failure it names the last complete record,
        // or 0 when the first one failed.
        out.written = i;
    }
    return out;
}

double QdnCentreHeight(const stQdnSection& record)
{
    const int32_t n = std::clamp(record.right.count, 0, QDN_SIDE_POINT_LIMIT);
    double best = QDN_NO_HEIGHT;
    bool atCentre = false;
    double nearest = 0.0, nearestHeight = QDN_NO_HEIGHT;
    bool any = false;
    for (int32_t k = 1; k <= n; ++k) {
        for (const stQdnSide* side : {&record.right, &record.left}) {
            const double d = std::fabs(side->distance[k]), h = side->height[k];
            if (d <= CENTRE_REACH) {
                // Several segment ends can meet at the centre: with 12.1 and 12.4 both within
                // 0.001 the result is 12.4, and the nearest end no longer matters.
                best = atCentre ? std::max(best, h) : h;
                atCentre = true;
            }
            if (!any || d < nearest) {
                nearest = d;
                nearestHeight = h;
                any = true;
            }
        }
    }
    return atCentre ? best : nearestHeight;
}
