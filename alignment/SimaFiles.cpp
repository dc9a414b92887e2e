// SIMA section and route files on the document's alignment and section store.

#include "alignment/SimaFiles.h"

#include "alignment/MainPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/SimaText.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cstring>

namespace {

// Moves SIMA data between files and the document's globals: sections and route go out, a route
// comes in. The section writers share WriteSections, which lists the stations under the store's
// lock, lets a formatter from SimaText build the whole text in memory and then writes it.
// ReadRouteSima parses into a local stSimaRoute, makes room for the stations, and then replaces
// the IPs, main points and stations. The file's coordinates go last to the random points, through
// AppendUnusedPoints.
constexpr UINT IDS_SIMA_NO_MEMORY = 5268;    // "SIMA路線データ用のメモリーが確保できないので読み込みを中止しました。"
constexpr UINT IDS_RND_NO_MEMORY = 5399;     // "ランダムデータ用のメモリー処理に失敗しました。"
constexpr UINT IDS_SIMA_POINTS_READ = 5265;  // "SIMA座標データを未使用点ランダムデータとして読込ました。"
constexpr UINT IDS_Z00_COORDINATES = 5282, IDS_Z00_IP = 5281, IDS_Z00_MAIN = 5283, IDS_Z00_CENTRE = 5284,
               IDS_Z00_LEFT = 5286, IDS_F00_LEFT = 5247, IDS_Z00_RIGHT = 5285, IDS_F00_RIGHT = 5248,
               IDS_STAKE_LEFT = 5326, IDS_STAKE_RIGHT = 5327;
// Free station slots kept beyond twice the number read; 200 stations ask for a capacity of 450.
constexpr int32_t STATION_SPARE = 50;
constexpr int32_t RND_SPARE = 10;

void Say(const CString& text, UINT icon = MB_ICONINFORMATION) { ReportMessage(text, MB_OK | icon); }

// SIMA's section records hold a ground height in every record and have no form
// for none: a section centre no ground lies under goes out with its placeholder
// height, and the user is told how many, naming the first.
void TellCentresWithoutGround(const char* path, const std::vector<const stOdnStation*>& sections)
{
    // The scan counts the centres without ground but keeps just the first station, which the
    // message names as an example.
    int64_t count = 0;
    const stOdnStation* first = nullptr;
    for (const stOdnStation* s : sections) {
        if (OdnCentreHasGround(*s)) continue;
        if (!first) first = s;
        ++count;
    }
    if (count == 0) return;
    // The name field may be filled to its last byte without a terminator, so its length is bounded
    // by ODN_NAME_BYTES.
    const std::string name(first->name, strnlen(first->name, ODN_NAME_BYTES));
    Say(StringPrintf("%s\nの %lld 断面（最初は %s）は中心の下に地盤がありません。SIMA の断面には地盤高のない形が"
                     "ないため、その地盤高 %.3f は測った高さではないまま書かれています。",
                     path, static_cast<long long>(count), name.c_str(), first->groundHeight)
            .c_str());
}

template <typename Format>
int WriteSections(const char* path, Format format)
{
    // The lock is held to the end of the function, since the message after writing still reads the
    // listed stations.
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return 0;
    CRouteText text;
    const std::vector<const stOdnStation*> sections = ListOdnStations(lock.Block());
    format(sections, &text);
    if (!WriteRouteText(path, text)) return 0;
    // Told after the write succeeded, because the message says the heights have been written.
    TellCentresWithoutGround(path, sections);
    return -1;
}

stSimaTexts TextsFromStringTable()
{
    // The two header texts are formats: FormatRouteSima fills three integers into each. The stake
    // texts are prefixes that get the station's index.
    stSimaTexts t;
    t.coordinates = LoadStringOrEmpty(IDS_Z00_COORDINATES);
    t.ipLine = LoadStringOrEmpty(IDS_Z00_IP);
    t.mainLine = LoadStringOrEmpty(IDS_Z00_MAIN);
    t.centreLine = LoadStringOrEmpty(IDS_Z00_CENTRE);
    t.leftLine = LoadStringOrEmpty(IDS_Z00_LEFT);
    t.leftHeader = LoadStringOrEmpty(IDS_F00_LEFT);
    t.rightLine = LoadStringOrEmpty(IDS_Z00_RIGHT);
    t.rightHeader = LoadStringOrEmpty(IDS_F00_RIGHT);
    t.leftStake = LoadStringOrEmpty(IDS_STAKE_LEFT);
    t.rightStake = LoadStringOrEmpty(IDS_STAKE_RIGHT);
    return t;
}

// Appends the file's points to the random points as unused points; false when
// the point array cannot grow (nothing added then).
bool AppendUnusedPoints(const std::vector<stSimaPoint>& points)
{
    // Added in 64 bits, so that the test against INT32_MAX comes before the cast to a 32-bit
    // capacity.
    const int64_t count = static_cast<int64_t>(g_RndCount) + static_cast<int64_t>(points.size());
    if (count + RND_SPARE > INT32_MAX) return false;
    // Points start at index 1, and one slot is kept after the last: 100 points in all need a
    // capacity of 102, and growing gives 110.
    if (g_RndCapacity < count + 2 || !g_RndPoints) {
        const int32_t capacity = static_cast<int32_t>(count) + RND_SPARE;
        if (ResizeRndArray(capacity) != 0 || !g_RndPoints) return false;
        g_RndCapacity = capacity;
    }
    for (const stSimaPoint& s : points) {
        stRndPoint& p = g_RndPoints[++g_RndCount];
        ClearRndPoint(&p);
        p.X = s.x;
        p.Y = s.y;
        p.Z = s.z;
        p.flag1 = 1;
        p.flag2 = 1;
        p.flag3 = 0;
        // A longer name is cut to RND_NAME_BYTES - 1 bytes and still terminated.
        std::snprintf(p.name, RND_NAME_BYTES, "%s", s.name);
    }
    // The end record follows the final count, so it is written after the loop has raised
    // g_RndCount.
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    if (!g_RndValid) g_RndValid = -1;
    g_ShowRnd = 1;
    // The points are saved with the point file, not with the alignment.
    MarkModified(DATA_PART_POINTS);
    return true;
}

} // namespace

int WriteJdnSima(const char* path) { return WriteSections(path, FormatJdnSima); }

int WriteOdnSima(const char* path) { return WriteSections(path, FormatOdnSima); }

int WriteRouteSima(const char* path)
{
    // Without a station array the count is taken as 0, whatever g_RsnStationCount holds. IPs alone
    // or stations alone are enough to write a file.
    const int32_t stations = g_RsnStations ? g_RsnStationCount : 0;
    if (g_IpCount <= 0 && stations <= 0) {
        CString text;
        text.Format("%s\nに書き込む路線データ（ＩＰ点・測点）がありません。", path);
        Say(text);
        return 0;
    }
    CRouteText text;
    // The formatter also stores the SIMA point numbers it gives out in the IPs and stations
    // passed, so writing changes those fields of the document's records.
    FormatRouteSima(g_IpPoints, g_IpCount, g_RsnStations, stations, TextsFromStringTable(), &text);
    return WriteRouteText(path, text, SIMA_FILE_MAX_BYTES) ? -1 : 0;
}

int ReadRouteSima(const char* path)
{
    std::string text;
    const eTextFileRead read = ReadTextFile(path, SIMA_FILE_MAX_BYTES, eFileRole::Chosen, &text);
    if (read == TEXT_FILE_MISSING) {
        CString msg;
        msg.Format("%s\nを開けませんでした。", path);
        Say(msg, MB_ICONERROR);
    }
    if (read != TEXT_FILE_READ) return -1;
    stSimaRoute route;
    stFileCheck why;
    if (!ParseRouteSima(text, &route, &why)) {
        ShowFileRefused(path, why);
        return -1;
    }
    // Room for the stations first: without it the alignment stays as it was.
    const int64_t capacity = 2 * static_cast<int64_t>(route.stations.size()) + STATION_SPARE;
    // The capacity is checked in 64 bits before the cast, and g_RsnStationCapacity follows only
    // after the resize has succeeded.
    if (capacity > INT32_MAX || ResizeRsnArray(static_cast<int32_t>(capacity)) != 0 || !g_RsnStations) {
        Say(LoadStringOrEmpty(IDS_SIMA_NO_MEMORY));
        return -1;
    }
    g_RsnStationCapacity = static_cast<int32_t>(capacity);

    // The IP and main point arrays are not resized here; the parser stops at SIMA_IP_LIMIT and
    // MAIN_POINT_FILL_LIMIT entries. The document's arrays start at index 1, the vectors at 0.
    g_IpCount = static_cast<int32_t>(route.ips.size());
    for (int32_t k = 1; k <= g_IpCount; ++k) g_IpPoints[k] = route.ips[static_cast<size_t>(k - 1)];
    g_MainPointCount = static_cast<int32_t>(route.mainPoints.size());
    std::copy(route.mainPoints.begin(), route.mainPoints.end(), g_MainPoints + 1);
    g_RsnStationCount = static_cast<int32_t>(route.stations.size());
    std::copy(route.stations.begin(), route.stations.end(), g_RsnStations + 1);
    // A file without an "F03" record keeps the document's start chainage.
    if (route.hasStartChainage) g_RsnStartChainage = route.startChainage;
    g_ShowAlignment = -1;
    MarkModified(DATA_PART_ALIGNMENT);
    if (route.stakesPastStations > 0) {
        CString msg;
        msg.Format("%s\nの幅杭 %d 点は、対応する中心線の測点がないため読み込みませんでした。", path,
                   route.stakesPastStations);
        Say(msg);
    }
    if (route.linesPassedOver > 0) {
        CString msg;
        msg.Format("%s\nの %d 行は、種類の分からない線か、ファイルにない点の記録のため読み込みませんでした"
                   "（最初は %lld 行目）。",
                   path, route.linesPassedOver, static_cast<long long>(route.firstPassedOver));
        Say(msg, MB_ICONEXCLAMATION);
    }
    if (route.points.size() <= 1) return 0;
    // The alignment is already replaced at this point, so a failure here concerns the points
    // alone.
    if (!AppendUnusedPoints(route.points)) {
        Say(LoadStringOrEmpty(IDS_RND_NO_MEMORY));
        return -1;
    }
    CString msg = LoadStringOrEmpty(IDS_SIMA_POINTS_READ);
    msg += "\n不必要なら［点編集］メニュー内の［未使用点削除］で削除してください。";
    Say(msg);
    return 0;
}
