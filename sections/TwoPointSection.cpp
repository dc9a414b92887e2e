// The section between two picked points and its file; see TwoPointSection.h.
#include "sections/TwoPointSection.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "alignment/RouteText.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "exchange/ExportFile.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/SectionCalc.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double SAME_PLACE = 0.001;   // offsets (and heights) this near are one point

struct stSectionPoint {
    double offset, height, x, y;
};

// The TIN's ground along the line, as the profile tools walk it. The walk takes
// the work record's centre height as a point written at the start; there is none
// here, so the first point is written whatever height an earlier section left.
bool TinPoints(double x1, double y1, double x2, double y2, std::vector<stSectionPoint>* out)
{
    if (!g_TriValid || g_TriLineCount < 1) return false;
    g_QdnSection.groundHeight = QDN_NO_HEIGHT;
    CalcTinProfile(x1, y1, x2, y2, PROFILE_WALK_MODE, 0);
    const stQdnSide& r = g_QdnSection.right;
    for (int32_t k = 1; k <= r.count; ++k) out->push_back({r.distance[k], r.height[k], r.x[k], r.y[k]});
    return true;
}

// The crossings of the line with every contour segment of the work file.
bool ContourPoints(double x1, double y1, double x2, double y2, std::vector<stSectionPoint>* out)
{
    if (!g_ContourValid || !g_ContourTempPath1[0]) return false;
    CContourPartReader reader;
    if (!reader.Open(g_ContourTempPath1)) return false;
    double level = 0.0;
    std::vector<double> xs, ys;
    while (reader.Next(&level, xs, ys)) {
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            double x = 0.0, y = 0.0;
            if (CrossSegments(xs[k], ys[k], xs[k + 1], ys[k + 1], x1, y1, x2, y2, &x, &y))
                out->push_back({std::hypot(x - x1, y - y1), level, x, y});
        }
    }
    if (!reader.Check().Sound()) return false;
    // In order along the line; a crossing met twice (at a vertex shared by two
    // segments of one line) counts once.
    std::stable_sort(out->begin(), out->end(),
                     [](const stSectionPoint& a, const stSectionPoint& b) { return a.offset < b.offset; });
    std::vector<stSectionPoint> kept;
    for (const stSectionPoint& p : *out) {
        bool seen = false;
        for (auto q = kept.rbegin(); q != kept.rend() && p.offset - q->offset < SAME_PLACE && !seen; ++q)
            seen = std::fabs(q->height - p.height) < SAME_PLACE;
        if (!seen) kept.push_back(p);
    }
    out->swap(kept);
    return true;
}

// A name of the file's fixed columns: cut on a character boundary, so that a
// double-byte character is never split and the columns after it stay in place.
constexpr int FILE_NAME_COLUMNS = 12;
void ColumnName(char (&to)[ODN_NAME_BYTES + 1], const char* from)
{
    std::memcpy(to, from, ODN_NAME_BYTES);
    to[ODN_NAME_BYTES] = '\0';
    TruncateSjisString(to, FILE_NAME_COLUMNS);
}

// Station 1 of the block, emptied and sized for count right-side points.
stOdnStation* PlaceStation(void* block, int32_t count)
{
    stOdnStation* s = GetOdnRecord(block, 1);
    if (!s) return nullptr;
    const int32_t extra = OdnExtraRecordsFor(count);
    std::memset(s, 0, ODN_RECORD_BYTES * (static_cast<size_t>(extra) + 1));
    s->number = 1;
    s->extraRecords = extra;
    s->rightCount = count;
    return s;
}

} // namespace

int CalcTwoPointSection(int method, const char* startName, const char* endName)
{
    const stLineEnd& a = g_LineEnds[0];
    const stLineEnd& b = g_LineEnds[1];
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    if (!(length >= SAME_PLACE)) return TWO_POINT_NO_SECTION;
    std::vector<stSectionPoint> points;
    try {
        const bool found = method == TWO_POINT_BY_CONTOURS ? ContourPoints(a.X, a.Y, b.X, b.Y, &points)
                                                            : TinPoints(a.X, a.Y, b.X, b.Y, &points);
        if (!found || points.empty()) return TWO_POINT_NO_SECTION;
    } catch (const std::bad_alloc&) {
        return TWO_POINT_NO_SECTION;
    }
    const bool cut = points.size() > static_cast<size_t>(ODN_SIDE_POINT_LIMIT);
    if (cut) points.resize(ODN_SIDE_POINT_LIMIT);
    const int32_t count = static_cast<int32_t>(points.size());

    // Room for the station's records before anything is cleared.
    const int32_t needed = 1 + OdnExtraRecordsFor(count) + 1;
    if (!g_OdnBlockMem || g_OdnCapacity < needed) {
        // A block that cannot grow stays as it was (and its capacity with it).
        g_OdnCapacity = std::max(needed, ODN_START_CAPACITY);
        if (ResizeOdnBlocks() != 0) return TWO_POINT_NO_SECTION;
    }
    ClearOdnBlocks();
    COdnBlockLock lock(g_OdnBlockMem);
    stOdnStation* s = lock.Block() ? PlaceStation(lock.Block(), count) : nullptr;
    if (!s) return TWO_POINT_NO_SECTION;
    CopyName(s->name, ODN_NAME_BYTES, startName ? startName : "");
    s->centreX = a.X;
    s->centreY = a.Y;
    s->rightUnitX = (b.X - a.X) / length;
    s->rightUnitY = (b.Y - a.Y) / length;
    s->leftUnitX = -s->rightUnitX;
    s->leftUnitY = -s->rightUnitY;
    // Without a point at the first one the 0 is no ground height: the flag
    // says so (points on one side would otherwise read as a height copied from
    // them), and the section window does not join it to the first point.
    if (points.front().offset < SAME_PLACE) s->groundHeight = points.front().height;
    else s->centreFlag = ODN_CENTRE_NO_GROUND;
    for (int32_t r = 1; r <= count; ++r) {
        const stSectionPoint& p = points[static_cast<size_t>(r - 1)];
        stOdnPoint* row = OdnRow(s, r);
        row->rightOffset = p.offset;
        row->rightHeight = p.height;
        row->rightX = p.x;
        row->rightY = p.y;
    }
    stOdnPoint* last = OdnRow(s, count);
    if (endName && endName[0] && std::fabs(last->rightOffset - length) < SAME_PLACE) {
        CopyName(last->rightName, ODN_NAME_BYTES, endName);
        last->rightNamed = 1;
    }
    g_OdnCount = 1;
    g_OdnExtraRecords = s->extraRecords;
    MarkModified(DATA_PART_SECTIONS);
    return cut ? TWO_POINT_SECTION_CUT : TWO_POINT_SECTION_DONE;
}

int WriteTwoPointSectionText(FILE* fp, int format, CRouteText* fault)
{
    if (format != TWO_POINT_FILE_CROSS && format != TWO_POINT_FILE_LONGITUDINAL) return -1;
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return -1;
    const stOdnStation* s = g_OdnCount >= 1 ? GetOdnRecord(lock.Block(), 1) : nullptr;
    if (!s) return -1;
    // Made whole first: a number wider than its columns would run into the next
    // one (and a reader take other numbers), so such a section is not written.
    CRouteText out;
    for (int i = 0; i < 5; ++i) out.Raw("********************\n");
    char name[ODN_NAME_BYTES + 1];
    ColumnName(name, s->name);
    out.Record(1, name);   // the station, then its points: the records a refusal counts
    if (format == TWO_POINT_FILE_CROSS) {
        out.Int(1, 3, "番号");
        out.Name(name, FILE_NAME_COLUMNS);
    } else {
        out.Raw("    1\n    1\n");
        out.Name(name, FILE_NAME_COLUMNS);
    }
    out.Fixed(s->chainage, 12, 3, "追加距離");
    out.Fixed(s->groundHeight, 12, 3, "地盤高");
    out.Fixed(s->planHeight, 12, 3, "計画高");
    if (format == TWO_POINT_FILE_CROSS) out.Int(s->centreFlag, 3, "中心の区分");
    out.Raw("\n");
    const int32_t rows = OdnRowsHeld(s, s->rightCount);
    for (int32_t r = 1; r <= rows; ++r) {
        const stOdnPoint* p = OdnRow(s, r);
        if (std::fabs(p->rightOffset) < SAME_PLACE) continue;
        char pointName[ODN_NAME_BYTES + 1] = {};
        std::memcpy(pointName, p->rightName, ODN_NAME_BYTES);
        out.Record(r + 1, p->rightNamed ? pointName : "");
        if (format == TWO_POINT_FILE_CROSS) {
            out.Fixed(p->rightOffset, 10, 3, "距離");
            out.Fixed(p->rightHeight, 10, 3, "標高");
            // The last field of its line: the name whole.
            if (p->rightNamed) out.Raw(std::string(" ") + pointName);
        } else {
            if (p->rightNamed) ColumnName(pointName, p->rightName);
            out.Name(p->rightNamed ? pointName : "", FILE_NAME_COLUMNS);
            out.Fixed(p->rightOffset, 12, 3, "距離");
            out.Fixed(p->rightHeight, 12, 3, "標高");
            out.Fixed(0.0, 12, 3, "標高");
        }
        out.Raw("\n");
    }
    out.Raw("E\n");
    if (!out.Ok()) {
        if (fault) *fault = out;
        return -1;
    }
    std::fputs(out.text.c_str(), fp);
    return 0;
}

int WriteTwoPointSectionFile(const char* path, int format, std::string* why)
{
    CExportFile file;
    if (!file.Open(path, "wt")) return -1;
    CRouteText fault;
    if (WriteTwoPointSectionText(file.Stream(), format, &fault) != 0) {
        if (why && !fault.Ok()) *why = TextFaultMessage(path, fault);
        return -1;
    }
    return file.Close() ? 0 : -1;
}
