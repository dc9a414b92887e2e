// The section files on the document's section store and quick-section paging file.

#include "alignment/SectionFiles.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/SectionText.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/Report.h"
#include "app/PlaneGeometry.h"
#include "platform/base/CString.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr double PLACE_TOLERANCE = 0.01;      // a section lies on the route station of its chainage
constexpr double UNIT_MIN_LENGTH = 0.001;
// Both height extremes below this size mean that no height has been taken in yet.
constexpr double HEIGHT_UNSET = 0.001;
// An existing block is reused while its capacity is at least records + 11; otherwise it is resized
// to records + 301. For 100 records a capacity of 111 is enough, and a smaller block becomes 401,
// which then serves later files of up to 390 records.
constexpr int32_t ODN_ROOM_SPARE = 11;        // records a reader keeps free beyond its sections
constexpr int32_t ODN_ROOM_GROWTH = 301;
constexpr int32_t JDN_SPARE = 20;

void Say(const CString& text) { ReportMessage(text, MB_OK | MB_ICONINFORMATION); }

// The route station a section of this number and chainage lies on (0 none):
// the one of the same number when its chainage agrees, else the last of any
// number whose chainage agrees.
int32_t MatchStation(int32_t n, double chainage)
{
    // Stations count from 1. Trying the same number first keeps two stations of equal chainage
    // apart. The comparison is strict: 20.009 matches a station at 20.000, 20.02 does not.
    if (n <= g_RsnStationCount && std::fabs(g_RsnStations[n].chainage - chainage) < PLACE_TOLERANCE) return n;
    int32_t found = 0;
    // The loop runs on after a hit, so the last match wins: with stations 3 and 4 both at 20.000,
    // section 7 gets 4, while section 3 has already got 3 above.
    for (int32_t k = 1; k <= g_RsnStationCount; ++k)
        if (std::fabs(g_RsnStations[k].chainage - chainage) < PLACE_TOLERANCE) found = k;
    return found;
}

// The unit vector from centre towards the stake; one not shorter than 0.001 is
// divided, a shorter one is used as it is.
void UnitTowards(double cx, double cy, double px, double py, double* ux, double* uy)
{
    const double dx = px - cx, dy = py - cy;
    double len = std::hypot(dx, dy);
    // Dividing by 1 avoids a division by zero. When the stake coincides with the centre the vector
    // is (0, 0), and all points of that side fall on the centre.
    if (len < UNIT_MIN_LENGTH) len = 1.0;
    *ux = dx / len;
    *uy = dy / len;
}

// Takes one height into the range shared with the terrain points. The first height sets both ends;
// after 12.5 alone, a height of 10 lowers only the minimum.
void WidenHeights(double z)
{
    // Both ends are tested, because a range such as 0 to 5 has one end at zero and is still a real
    // range.
    if (std::fabs(g_RndZMax) < HEIGHT_UNSET && std::fabs(g_RndZMin) < HEIGHT_UNSET) {
        g_RndZMax = g_RndZMin = z;
        return;
    }
    g_RndZMax = std::max(g_RndZMax, z);
    g_RndZMin = std::min(g_RndZMin, z);
}

// Fills one station record and its point rows from a parsed section. The caller must have reserved
// the extra continuation records behind the station, since the rows are written through OdnRow
// without a check here. A section that finds its route station also raises g_OdnShownCount, from
// which ReadOdnFile tells whether it was placed.
void FillSection(stOdnStation* s, const stOdnSectionIn& in, int32_t n, double previousChainage, int32_t extra)
{
    s->number = n;
    CopyName(s->name, ODN_NAME_BYTES, in.name);
    s->chainage = in.chainage;
    s->groundHeight = in.groundHeight;
    s->planHeight = in.planHeight;
    s->centreFlag = in.centreFlag;
    // Distance from the section before it in file order: chainages 20 and 35.5 give 15.5. The
    // first section has none before it and gets 0.
    s->distance = n == 1 ? 0.0 : in.chainage - previousChainage;
    s->leftCount = static_cast<int32_t>(in.left.size());
    s->rightCount = static_cast<int32_t>(in.right.size());
    s->extraRecords = extra;
    // A section without a matching station keeps these zeros as its plan position.
    s->centreX = s->centreY = 0.0;
    s->leftUnitX = s->leftUnitY = s->rightUnitX = s->rightUnitY = 0.0;
    const int32_t station = MatchStation(n, in.chainage);
    if (station > 0) {
        stRsnStation& r = g_RsnStations[station];
        s->centreX = r.x;
        s->centreY = r.y;
        UnitTowards(r.x, r.y, r.leftX, r.leftY, &s->leftUnitX, &s->leftUnitY);
        UnitTowards(r.x, r.y, r.rightX, r.rightY, &s->rightUnitX, &s->rightUnitY);
        // The section's ground height also goes back into the route station, so reading sections
        // changes the station table.
        r.profileHeight = in.groundHeight;
        ++g_OdnShownCount;
    }
    // Shared by both sides; the pointers choose the left or right half of a row, and the unit
    // vector gives the direction.
    auto put = [&](const stOdnPointIn& p, double* offset, double* height, double* x, double* y, int32_t* named,
                   char* name, double ux, double uy) {
        *offset = p.offset;
        *height = p.height;
        // The stored offset keeps its sign, but the position uses its size, since the unit vector
        // already points to the proper side. With centre (100, 200), unit vector (0, 1) and offset
        // -4.5 the point lies at (100, 204.5).
        const double d = std::fabs(p.offset);
        *x = station > 0 ? s->centreX + d * ux : 0.0;
        *y = station > 0 ? s->centreY + d * uy : 0.0;
        *named = p.name.empty() ? 0 : 1;
        CopyName(name, ODN_NAME_BYTES, p.name);
        // Heights count towards the range even when the section has no plan position.
        WidenHeights(p.height);
    };
    for (size_t r = 0; r < in.left.size(); ++r) {
        // Rows count from 1, and a row holds one left and one right point. Five left and three
        // right points therefore take five rows, which is why ReadOdnFile reserves by the longer
        // side.
        stOdnPoint* row = OdnRow(s, static_cast<int32_t>(r) + 1);
        put(in.left[r], &row->leftOffset, &row->leftHeight, &row->leftX, &row->leftY, &row->leftNamed, row->leftName,
            s->leftUnitX, s->leftUnitY);
    }
    for (size_t r = 0; r < in.right.size(); ++r) {
        stOdnPoint* row = OdnRow(s, static_cast<int32_t>(r) + 1);
        put(in.right[r], &row->rightOffset, &row->rightHeight, &row->rightX, &row->rightY, &row->rightNamed,
            row->rightName, s->rightUnitX, s->rightUnitY);
    }
}

// Plan position of a chainage along the station centres (straight between
// neighbours); false outside the stationed range.
class CChainageLine {
public:
    // Copies the centres once, so an object does not follow later changes to the station table.
    CChainageLine()
    {
        for (int32_t k = 1; k <= g_RsnStationCount; ++k) {
            const stRsnStation& s = g_RsnStations[k];
            // Auxiliary and arbitrary sections lie off the centre line.
            if (s.kind == RSN_KIND_AUX_AFTER || s.kind == RSN_KIND_AUX_BEFORE || s.kind == RSN_KIND_SECTION) continue;
            m_points.push_back({s.chainage, s.x, s.y});
        }
        // The search in At needs ascending chainage. The stable sort keeps stations of equal
        // chainage in table order.
        std::stable_sort(m_points.begin(), m_points.end(),
                         [](const Point& a, const Point& b) { return a.chainage < b.chainage; });
    }
    // On false, x and y are left as the caller had them.
    bool At(double chainage, double* x, double* y) const
    {
        if (m_points.empty() || chainage < m_points.front().chainage || chainage > m_points.back().chainage)
            return false;
        // Finds the first centre not before the chainage; the range test above ensures there is
        // one. With centres at 0, 20 and 40, chainage 25 finds 40, and the point lies 0.25 of the
        // way from 20 to 40.
        auto it = std::lower_bound(m_points.begin(), m_points.end(), chainage,
                                   [](const Point& p, double c) { return p.chainage < c; });
        // Reached only when the chainage equals the first centre's, which has no neighbour before
        // it to interpolate from.
        if (it == m_points.begin()) {
            *x = it->x;
            *y = it->y;
            return true;
        }
        const Point& b = *it;
        const Point& a = *(it - 1);
        const double span = b.chainage - a.chainage;
        const double t = span > 1e-12 ? (chainage - a.chainage) / span : 0.0;
        *x = a.x + t * (b.x - a.x);
        *y = a.y + t * (b.y - a.y);
        return true;
    }

private:
    struct Point {
        double chainage, x, y;
    };
    std::vector<Point> m_points;
};

// The closed outline's ring (first point repeated) for the inside test; empty
// without a closed outline of at least three points.
void OutlineRing(std::vector<double>* xs, std::vector<double>* ys)
{
    xs->clear();
    ys->clear();
    if (!g_BndList || !g_RndPoints) return;
    // Entry 0 holds the number of outline points; their point numbers follow from entry 1.
    const int32_t n = g_BndList[0];
    // The loop reads one entry past the count, so n + 1 must stay below BND_LIST_ENTRIES.
    if (n < 3 || n >= BND_LIST_ENTRIES - 1) return;
    for (int32_t i = 1; i <= n + 1; ++i) {
        const int32_t p = g_BndList[i];
        // One point number out of range discards the whole ring, as a ring with a gap would
        // enclose a different area.
        if (p < 1 || p > g_RndCount) {
            xs->clear();
            ys->clear();
            return;
        }
        xs->push_back(g_RndPoints[p].X);
        ys->push_back(g_RndPoints[p].Y);
    }
    if (xs->front() != xs->back() || ys->front() != ys->back()) {
        xs->push_back(xs->front());
        ys->push_back(ys->front());
    }
}

} // namespace

// ---- Cross and longitudinal sections -------------------------------------------------------

int WriteOdnJdnFiles(const char* path, bool odn, bool jdn)
{
    // The list below holds pointers into the locked block, so the lock must last until both texts
    // are formatted. The function returns -1 when every requested file was written, else 0.
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return 0;
    const std::vector<const stOdnStation*> sections = ListOdnStations(lock.Block());
    bool written = true;
    if (odn) {
        CRouteText text;
        FormatOdnText(sections, g_RsnCalcMode == RSN_CALC_CROSS_SHAPED, &text);
        written = WriteRouteText(RouteCompanion(path, ".ODN").c_str(), text, ODN_FILE_MAX_BYTES);
    }
    if (jdn) {
        CRouteText text;
        FormatJdnText(sections, g_ProfilePoints, g_ProfilePoints ? g_ProfilePointCount : 0, &text);
        // The write stands before && so that the JDN file is still attempted after the ODN file
        // has failed.
        written = WriteRouteText(RouteCompanion(path, ".JDN").c_str(), text, JDN_FILE_MAX_BYTES) && written;
    }
    return written ? -1 : 0;
}

// Replaces the sections with those of the ODN companion file; returns 0 when read and -1
// otherwise, the reverse of the writers. The text is parsed in full first, so a missing or refused
// file leaves the loaded sections as they were.
int ReadOdnFile(const char* path)
{
    // Sections get their plan position from the route stations, so the stations must be loaded
    // first.
    if (g_RsnStationCount <= 0 || !g_RsnStations) return -1;
    const std::string file = RouteCompanion(path, ".ODN");
    std::string text;
    if (ReadTextFile(file.c_str(), ODN_FILE_MAX_BYTES, eFileRole::Companion, &text) != TEXT_FILE_READ) return -1;
    std::vector<stOdnSectionIn> sections;
    stFileCheck why;
    if (!ParseOdnText(text, &sections, &why)) {
        ShowTextRefused(file.c_str(), eFileRole::Companion, why);
        return -1;
    }
    // Room for every section with its continuation records before the block changes.
    std::vector<int32_t> extras;
    int64_t records = 0;
    for (const stOdnSectionIn& s : sections) {
        extras.push_back(OdnExtraRecordsFor(static_cast<int32_t>(std::max(s.left.size(), s.right.size()))));
        records += 1 + extras.back();
    }
    // The sum is made in 64 bits, before the count is narrowed to int32_t for the capacity.
    if (records + ODN_ROOM_GROWTH > INT32_MAX) {
        ShowNoMemory();
        return -1;
    }
    if (g_OdnCapacity < records + ODN_ROOM_SPARE || !g_OdnBlockMem) {
        // ResizeOdnBlocks takes no size, so the wanted one is set in g_OdnCapacity beforehand. If
        // it fails while a block remains, the former capacity is restored.
        const int32_t kept = g_OdnCapacity;
        g_OdnCapacity = static_cast<int32_t>(records) + ODN_ROOM_GROWTH;
        if (ResizeOdnBlocks() != 0) {
            if (g_OdnBlockMem) g_OdnCapacity = kept;
            ShowNoMemory();
            return -1;
        }
    }
    g_SectionsComputed = 0;
    g_ShowSections = 0;
    // Must be zero before the loop, as FillSection counts the placed sections up from here.
    g_OdnShownCount = 0;
    ClearOdnBlocks();
    int32_t dropped = 0, unplaced = 0;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        auto* base = static_cast<uint8_t*>(lock.Block());
        // Sections start at record 1, each followed by its continuation records. With extras of 0,
        // 2 and 0 the three stations lie at records 1, 2 and 5.
        int64_t record = 1;
        double previous = 0.0;
        for (size_t i = 0; i < sections.size(); ++i) {
            auto* s = reinterpret_cast<stOdnStation*>(base + ODN_RECORD_BYTES * static_cast<size_t>(record));
            const int32_t shown = g_OdnShownCount;
            FillSection(s, sections[i], static_cast<int32_t>(i) + 1, previous, extras[i]);
            // An unchanged count means that FillSection found no station for this section.
            if (g_OdnShownCount == shown) ++unplaced;
            dropped += sections[i].dropped;
            previous = sections[i].chainage;
            record += 1 + extras[i];
        }
        g_OdnCount = static_cast<int32_t>(sections.size());
        // Continuation records only: three sections in five records leave 2.
        g_OdnExtraRecords = static_cast<int32_t>(records) - g_OdnCount;
    }
    // The inner scope has ended, so the block is unlocked before this call and the message below.
    HoldNewSections(false);
    // Unplaced sections and dropped points are only reported; the file still counts as read.
    if (unplaced > 0 || dropped > 0) {
        CString text;
        text.Format("%s\nの読み込みで、", file.c_str());
        CString part;
        if (unplaced > 0) {
            part.Format("追加距離の合う測点がない断面が %d 件ありました（平面位置なし）。", unplaced);
            text += part;
        }
        if (dropped > 0) {
            part.Format("%s片側 %d 点を超える横断点 %d 点を読み込みませんでした。", unplaced > 0 ? "\n" : "",
                        ODN_SIDE_POINT_LIMIT, dropped);
            text += part;
        }
        Say(text);
    }
    return 0;
}

// Returns 0 when read, else -1. Without stations or without a file the old points are dropped; a
// refused file leaves them in place.
int ReadJdnFile(const char* path)
{
    if (g_RsnStationCount <= 0 || !g_RsnStations) {
        g_ProfilePointCount = 0;
        return -1;
    }
    const std::string file = RouteCompanion(path, ".JDN");
    std::string text;
    const eTextFileRead read = ReadTextFile(file.c_str(), JDN_FILE_MAX_BYTES, eFileRole::Companion, &text);
    if (read == TEXT_FILE_REFUSED) return -1;
    if (read == TEXT_FILE_MISSING) {
        g_ProfilePointCount = 0;
        return -1;
    }
    std::vector<stProfilePoint> points;
    stFileCheck why;
    if (!ParseJdnCross(text, &points, &why)) {
        ShowTextRefused(file.c_str(), eFileRole::Companion, why);
        return -1;
    }
    // Zeroed before the array is resized, so a failure there leaves no points counted.
    g_ProfilePointCount = 0;
    if (points.empty()) return 0;
    // Points are stored from index 1, so the array must be larger than their number: 50 points get
    // room for 70 and fill 1 to 50.
    const int64_t capacity = static_cast<int64_t>(points.size()) + JDN_SPARE;
    if (capacity > INT32_MAX || ResizeSectionPointArray(static_cast<int32_t>(capacity)) != 0 || !g_ProfilePoints) {
        ShowNoMemory();
        return -1;
    }
    g_ProfilePointCapacity = static_cast<int32_t>(capacity);
    const CChainageLine line;
    for (size_t k = 0; k < points.size(); ++k) {
        stProfilePoint& p = g_ProfilePoints[k + 1];
        p = points[k];
        // For a chainage outside the stationed range, X and Y stay as the parser delivered them.
        line.At(p.chainage, &p.X, &p.Y);
    }
    g_ProfilePointCount = static_cast<int32_t>(points.size());
    return 0;
}

// Writes the section points as a point file to the path exactly as given, and returns -1 when
// written, else 0. The extension alone chooses the CSV form, in either letter case.
int WriteJodnAsRnd(const char* path, int32_t centreOnly, int32_t withCrossings, int32_t insideOnly)
{
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return 0;
    stJodnRndOptions options;
    options.centreOnly = centreOnly != 0;
    options.withCrossings = withCrossings != 0;
    char ext[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    options.csv = strcasecmp(ext, ".CSV") == 0;
    std::vector<double> xs, ys;
    if (insideOnly) OutlineRing(&xs, &ys);
    // The ring's bounding box lets the test below reject distant points before the costlier
    // polygon test.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!xs.empty()) {
        minX = *std::min_element(xs.begin(), xs.end());
        maxX = *std::max_element(xs.begin(), xs.end());
        minY = *std::min_element(ys.begin(), ys.end());
        maxY = *std::max_element(ys.begin(), ys.end());
    }
    std::function<bool(double, double)> keep;
    // The test refers to the ring and box by reference, so it may be used only within this
    // function.
    if (!xs.empty())
        keep = [&](double x, double y) {
            return x >= minX && x <= maxX && y >= minY && y <= maxY &&
                   TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 0) != POLY_OUTSIDE;
        };
    CRouteText text;
    int32_t unplaced = 0;
    FormatJodnRnd(ListOdnStations(lock.Block()), g_ProfilePoints, g_ProfilePoints ? g_ProfilePointCount : 0, options,
                  keep, &text, &unplaced);
    if (!WriteRouteText(path, text)) return 0;
    if (unplaced > 0) {
        CString msg;
        msg.Format("%s\nには、平面位置のない断面 %d 件を出力しませんでした。", path, unplaced);
        Say(msg);
    }
    return -1;
}

// ---- Quick sections -------------------------------------------------------------------------

int WriteQdnFile(const char* path)
{
    // More records than the reader takes: the file could not be opened again.
    if (g_QdnCount > QDN_FILE_RECORD_LIMIT) {
        ReportMessage(StringPrintf("%s\nは書き込みませんでした。\n簡易断面が %d 件あり、読み込める件数（%d 件）を超えます。",
                                   RouteCompanion(path, ".QDN").c_str(), static_cast<int>(g_QdnCount),
                                   static_cast<int>(QDN_FILE_RECORD_LIMIT))
                          .c_str(),
                      MB_OK | MB_ICONERROR);
        return 0;
    }
    CRouteText text;
    // Each page passes through the shared g_QdnPageBuffer and overwrites what it held. The target
    // is written after the loop, so an unreadable page leaves an existing QDN file untouched.
    for (int32_t n = 1; n <= g_QdnCount; ++n) {
        if (!ReadQdnPage(g_QdnTempPath, n, &g_QdnPageBuffer)) {
            CString msg;
            msg.Format("%s\nから簡易断面 %d を読めませんでした。", g_QdnTempPath, n);
            ReportMessage(msg, MB_OK | MB_ICONERROR);
            return 0;
        }
        FormatQdnRecord(g_QdnPageBuffer, n, &text);
    }
    return WriteRouteText(RouteCompanion(path, ".QDN").c_str(), text, QDN_FILE_MAX_BYTES) ? -1 : 0;
}

// Returns -1 when read and 0 otherwise, unlike the ODN and JDN readers. The shared page buffer
// serves as working space and is overwritten.
int ReadQdnFile(const char* path)
{
    const std::string file = RouteCompanion(path, ".QDN");
    std::string text;
    if (ReadTextFile(file.c_str(), QDN_FILE_MAX_BYTES, eFileRole::Companion, &text) != TEXT_FILE_READ) return 0;
    stFileCheck why;
    int32_t records = 0;
    // The first pass only checks the text and counts its records, so a refused file is found
    // before anything is written.
    if (!ParseQdnText(text, &g_QdnPageBuffer, [&](const stQdnSection&) { return ++records, true; }, &why)) {
        ShowTextRefused(file.c_str(), eFileRole::Companion, why);
        return 0;
    }
    // The new paging file is written beside the old one, which it replaces only when complete.
    const std::string fresh = std::string(g_QdnTempPath) + ".new";
    FILE* fp = kfopen(fresh.c_str(), "wb");
    bool written = fp != nullptr;
    if (fp) {
        // Pages hold only their points: the rest of each page is a hole of the file.
        int32_t page = 0;
        // The second pass parses the same text again and writes each record as a page, numbered
        // from 1 as WriteQdnFile reads them.
        written = ParseQdnText(
            text, &g_QdnPageBuffer, [&](const stQdnSection& r) { return WriteQdnPageSparse(fp, ++page, r); }, &why);
        // The close comes first in the expression, so the stream is closed even after a failed
        // write, and a failure on closing counts too.
        written = CloseWrittenStream(fp) && written;
    }
    if (written) {
        DeleteFile(g_QdnTempPath);
        written = krename(fresh.c_str(), g_QdnTempPath) == 0;
    }
    if (!written) {
        kremove(fresh.c_str());
        ShowWriteFailed(g_QdnTempPath);
        return 0;
    }
    // Set only once the new paging file is in place, so the count matches the pages in it.
    g_QdnCount = records;
    return -1;
}
