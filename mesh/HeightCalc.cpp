// Heights at listed plan coordinates on a reference terrain: loading, reading the
// list, the grid and slow searches and the output lines. The run with its
// messages and progress is with the windows (HeightCalcRun.cpp).

#include "mesh/HeightCalc.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/TextHelpers.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinHeight.h"
#include "tin/TriMeshSearch.h"

#include <omp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Cells along each axis of the query order (see HeightCalcSpatialOrder).
constexpr int32_t ORDER_SIDE = 512;
constexpr int64_t ORDER_PREFETCH = 16;   // records fetched ahead in that order

constexpr char LIST_LINE_TOO_LONG_TEXT[] = "行が長すぎます（1 行 255 バイトまで）。";
constexpr char NO_POINT_LINE[] = "点として読めない行です。その後の点の番号が三角網の点番号と合わないおそれがあるため、"
                                  "基準地形には使えません。";
static_assert(HEIGHT_CALC_LINE_BYTES == 255, "the text above names the limit");

// True when [from, to) holds anything but blanks and tabs.
bool IsFieldText(const char* from, const char* to)
{
    for (const char* c = from; c < to; ++c)
        if (*c != ' ' && *c != '\t') return true;
    return false;
}

// Copies the name bytes of [from, to) without blanks, double quotes and line
// feeds, at most HEIGHT_CALC_NAME_BYTES of them, never half a double-byte
// character; the cleaned name whole into *whole when given.
void CleanName(const char* from, const char* to, char* name, std::string* whole)
{
    std::string cleaned;
    for (const char* c = from; c < to && *c != '\0'; ++c)
        if (*c != ' ' && *c != '"' && *c != '\n') cleaned += *c;
    const std::string kept = SjisCut(cleaned, HEIGHT_CALC_NAME_BYTES);
    std::memcpy(name, kept.c_str(), kept.size() + 1);
    if (whole) *whole = std::move(cleaned);
}

// Resizes v to n records; false when the memory cannot be had (v unchanged).
template <class T>
bool TryResize(std::vector<T>& v, size_t n)
{
    try {
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

struct stPlanBox {
    double minX, minY, maxX, maxY;
};

// Plan box of records [first, last) (last > first) of anything with X and Y.
template <class P>
stPlanBox PlanBoxOf(const P* pts, int64_t first, int64_t last)
{
    stPlanBox b{pts[first].X, pts[first].Y, pts[first].X, pts[first].Y};
    for (int64_t i = first + 1; i < last; ++i) {
        b.minX = std::min(b.minX, pts[i].X);
        b.maxX = std::max(b.maxX, pts[i].X);
        b.minY = std::min(b.minY, pts[i].Y);
        b.maxY = std::max(b.maxY, pts[i].Y);
    }
    return b;
}

// A line whose start, end or right apex carries a hole mark: its triangle holds
// no height (the search grid leaves it out too).
bool IsHoleTriangle(const stTriLine& l) { return l.start < 0 || l.end < 0 || l.right < 0; }

struct stFileCloser {
    FILE* fp;
    ~stFileCloser()
    {
        if (fp) std::fclose(fp);
    }
};

bool Exists(const std::string& native, struct stat* st) { return !native.empty() && stat(native.c_str(), st) == 0; }

// Canonical native spelling of a path that may not exist yet: its folder with
// links and ".." resolved, then its name.
std::string CanonicalPath(const char* cp932)
{
    const std::string native = ResolvePath(cp932);
    const size_t slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return native;
    std::string out(real);
    std::free(real);
    if (out.empty() || out.back() != '/') out += '/';
    return out + name;
}

}   // namespace

// ---- Reference terrain ------------------------------------------------------------

stHeightLoadResult LoadHeightReference(const char* path, stHeightReference* ref)
{
    *ref = stHeightReference{};
    stHeightLoadResult result;
    auto fail = [&](int32_t code, const char* file) {
        *ref = stHeightReference{};
        result.code = code;
        if (file) result.failedPath = file;
        return result;
    };

    char rndPath[MAX_PATH];
    CompanionPath(path, ".rnd", rndPath);
    stFileCloser rnd{kfopen(rndPath, "rt")};
    if (!rnd.fp) return fail(HEIGHT_LOAD_OPEN_FAILED, rndPath);
    const int64_t bytes = StreamBytes(rnd.fp);
    int64_t capacity = std::max<int64_t>(bytes, 0) / HEIGHT_CALC_RND_POINT_BYTES + HEIGHT_CALC_REF_SLACK;
    int64_t movedAt = 0;
    for (int pass = 0;; ++pass) {
        if (capacity + RND_READ_HEADROOM + 1 > std::numeric_limits<int32_t>::max() ||
            !TryResize(ref->points, static_cast<size_t>(capacity + RND_READ_HEADROOM + 1)))
            return fail(HEIGHT_LOAD_NO_MEMORY, nullptr);
        std::rewind(rnd.fp);
        stRndReadCount pair;
        int32_t zone = 0;
        if (ReadRndText(rnd.fp, &pair, &zone, static_cast<int32_t>(capacity), &ref->points[1])) {
            ref->pointCount = pair.count;
            movedAt = pair.movedAt;
            break;
        }
        if (pair.linesLeft <= 0 || pass > 0) {
            result.check.damage = FILE_READ_ERROR;
            return fail(HEIGHT_LOAD_REFUSED, rndPath);
        }
        capacity += pair.linesLeft;
    }
    // A line that is no point before a point moved the points after it up a
    // number: the TIN beside the file would join other points than it did.
    if (movedAt > 0) {
        fail(HEIGHT_LOAD_REFUSED, rndPath);
        result.check = {FILE_BAD_VALUE, movedAt, NO_POINT_LINE};
        return result;
    }
    if (ref->pointCount < HEIGHT_CALC_MIN_POINTS) return fail(HEIGHT_LOAD_FEW_POINTS, rndPath);
    const stPlanBox box = PlanBoxOf(ref->points.data(), 1, int64_t{ref->pointCount} + 1);
    ref->minX = box.minX;
    ref->minY = box.minY;
    ref->maxX = box.maxX;
    ref->maxY = box.maxY;

    char triPath[MAX_PATH];
    CompanionPath(path, ".tri", triPath);
    stFileCloser tri{kfopen(triPath, "rb")};
    if (!tri.fp) return fail(HEIGHT_LOAD_OPEN_FAILED, triPath);
    int32_t header[4] = {};
    // The header's count is held against the file's size before the array is sized.
    stFileCheck check = ReadTriHeader(tri.fp, header);
    if (check.Sound()) {
        const int32_t m = header[TRI_HEADER_COUNT];
        if (!TryResize(ref->lines, static_cast<size_t>(m) + 8)) return fail(HEIGHT_LOAD_NO_MEMORY, nullptr);
        check = ReadTriRecords(tri.fp, m, ref->pointCount, &ref->lines[1]);
        if (check.Sound()) ref->lineCount = m;
    }
    if (!check.Sound()) {
        fail(HEIGHT_LOAD_REFUSED, triPath);
        result.check = check;
        return result;
    }
    if (ref->lineCount < HEIGHT_CALC_MIN_LINES) return fail(HEIGHT_LOAD_FEW_LINES, triPath);
    // The check a data set's own read makes: heights under a turned triangle are wrong.
    result.turned = FindTurnedTriangles(ref->points.data(), ref->pointCount, ref->lines.data(), ref->lineCount);
    return result;
}

// ---- Coordinate list ----------------------------------------------------------------

eNumberFault ParseHeightCalcLine(const char* line, size_t length, bool rnd, stHeightCalcPoint* p, int* field,
                                 std::string* nameRead)
{
    std::memset(p, 0, sizeof(*p));
    *field = 0;
    eNumberFault fault = NUMBER_OK;
    if (rnd) {
        CleanName(line, line + std::min(length, static_cast<size_t>(HEIGHT_CALC_NAME_END)), p->name, nameRead);
        double xyz[3];
        fault = ReadRndCoordinates(line, length, xyz, field);
        if (fault != NUMBER_OK) return fault;
        p->X = xyz[0];
        p->Y = xyz[1];
        p->Z = xyz[2];
        return NUMBER_OK;
    }
    // X, Y and the name; a further field holding anything is no place of the layout.
    const char* end = line + length;
    const char* at = line;
    for (int k = 0; k < 4; ++k) {
        const auto* comma =
            at ? static_cast<const char*>(std::memchr(at, ',', static_cast<size_t>(end - at))) : nullptr;
        const char* stop = comma ? comma : end;
        if (k < 2) {
            fault = at ? ReadNumberField(at, stop, k == 0 ? &p->X : &p->Y) : NUMBER_EMPTY;
        } else if (k == 2 && at) {
            CleanName(at, stop, p->name, nameRead);
        } else if (k == 3 && at && IsFieldText(at, stop)) {
            fault = NUMBER_NOT_NUMBER;
        }
        if (fault != NUMBER_OK) {
            *field = k + 1;
            return fault;
        }
        at = comma ? comma + 1 : nullptr;
    }
    return NUMBER_OK;
}

bool ReadHeightCalcInput(FILE* fp, bool rnd, std::vector<stHeightCalcPoint>* out, stFileCheck* check,
                         const stFileProgress& progress, stHeightCalcNamesCut* cut)
{
    stHeightCalcNamesCut noted;
    out->clear();
    *check = {};
    CLineReader reader(fp);
    const char* line;
    size_t length;
    uint64_t done = 0;
    bool afterSeparator = false;   // the last text line ends with a comma
    try {
        while (reader.Next(&line, &length)) {
            done += length + 1;
            if (rnd && reader.LineNumber() <= RND_HEADER_LINES) continue;
            if (IsBlankLine(line, length)) continue;
            afterSeparator = !rnd && line[length - 1] == ',';
            if (length > static_cast<size_t>(HEIGHT_CALC_LINE_BYTES)) {
                *check = {FILE_LINE_TOO_LONG, reader.LineNumber(), LIST_LINE_TOO_LONG_TEXT};
                break;
            }
            stHeightCalcPoint p;
            int field = 0;
            std::string nameRead;
            const eNumberFault fault = ParseHeightCalcLine(line, length, rnd, &p, &field, &nameRead);
            if (fault != NUMBER_OK) {
                *check = NumberDamage(reader.LineNumber(), fault);
                break;
            }
            if (nameRead.size() > std::strlen(p.name) && noted.count++ == 0) {
                noted.firstLine = reader.LineNumber();
                noted.firstRead = std::move(nameRead);
                noted.firstKept = p.name;
            }
            out->push_back(p);
            progress.Step(done);
        }
    } catch (const std::bad_alloc&) {
        out->clear();
        out->shrink_to_fit();
        check->damage = FILE_BAD_COUNT;
        return false;
    }
    if (check->Sound()) *check = reader.EndDamage();
    // A last line the file ends inside, after a comma: cut there, with the lines after it.
    if (check->Sound() && afterSeparator && !reader.Ended())
        *check = {FILE_TRUNCATED, reader.LineNumber(), LINE_CUT_TEXT};
    if (!check->Sound()) {
        out->clear();
        return false;
    }
    if (cut) *cut = std::move(noted);
    return true;
}

std::string HeightCalcNamesCutText(const char* path, const stHeightCalcNamesCut& cut)
{
    return StringPrintf("%s\nの点名 %lld 個は %d バイトより長いため、先頭の %d バイトだけを使います"
                        "（最初: %lld 行目: %s -> %s）。",
                        path, static_cast<long long>(cut.count), HEIGHT_CALC_NAME_BYTES, HEIGHT_CALC_NAME_BYTES,
                        static_cast<long long>(cut.firstLine), cut.firstRead.c_str(), cut.firstKept.c_str());
}

bool IsRndPath(const char* path)
{
    char ext[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    return strcasecmp(ext, ".rnd") == 0;
}

bool HeightExtentsOverlap(const stHeightReference& ref, const std::vector<stHeightCalcPoint>& pts)
{
    if (pts.empty()) return false;
    const auto [minX, minY, maxX, maxY] = PlanBoxOf(pts.data(), 0, static_cast<int64_t>(pts.size()));
    return !(ref.minX > maxX || ref.minY > maxY || minX > ref.maxX || minY > ref.maxY);
}

void HeightCalcListBox(const std::vector<stHeightCalcPoint>& pts, double* minX, double* minY, double* maxX,
                       double* maxY)
{
    const stPlanBox box = PlanBoxOf(pts.data(), 0, static_cast<int64_t>(pts.size()));
    *minX = box.minX;
    *minY = box.minY;
    *maxX = box.maxX;
    *maxY = box.maxY;
}

// ---- Searching ------------------------------------------------------------------------

std::vector<int32_t> HeightCalcSpatialOrder(const stHeightCalcPoint* pts, int64_t count)
{
    std::vector<int32_t> order;
    if (count <= 0 || count > std::numeric_limits<int32_t>::max()) return order;
    const auto [minX, minY, maxX, maxY] = PlanBoxOf(pts, 0, count);
    const double sx = maxX > minX ? (ORDER_SIDE - 1) / (maxX - minX) : 0.0;
    const double sy = maxY > minY ? (ORDER_SIDE - 1) / (maxY - minY) : 0.0;
    try {
        // A counting sort by cell; a coordinate that is no number goes to cell 0.
        std::vector<int32_t> cell(static_cast<size_t>(count));
        std::vector<int32_t> start(static_cast<size_t>(ORDER_SIDE) * ORDER_SIDE + 1, 0);
        for (int64_t i = 0; i < count; ++i) {
            const double fx = (pts[i].X - minX) * sx, fy = (pts[i].Y - minY) * sy;
            const int32_t cx = fx >= 0.0 && fx < ORDER_SIDE ? static_cast<int32_t>(fx) : 0;
            const int32_t cy = fy >= 0.0 && fy < ORDER_SIDE ? static_cast<int32_t>(fy) : 0;
            cell[static_cast<size_t>(i)] = cx * ORDER_SIDE + cy;
            ++start[static_cast<size_t>(cell[static_cast<size_t>(i)]) + 1];
        }
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        order.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            order[static_cast<size_t>(start[static_cast<size_t>(cell[static_cast<size_t>(i)])]++)] =
                static_cast<int32_t>(i);
    } catch (const std::bad_alloc&) {
        order.clear();
    }
    return order;
}

void HeightCalcSearchBody(const CTriMeshSearch& grid, stHeightCalcPoint* pts, const int32_t* order, int64_t first,
                          int64_t last, int threads)
{
    if (threads <= 0) threads = omp_get_max_threads();
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int64_t k = first; k < last; ++k) {
        // The list is read out of order: fetch a record well before it is needed.
        if (order && k + ORDER_PREFETCH < last) __builtin_prefetch(&pts[order[k + ORDER_PREFETCH]], 1);
        stHeightCalcPoint& p = pts[order ? order[k] : k];
        double z = p.Z;
        p.computed = grid.FindZ(p.X, p.Y, &z) > 0 ? 1 : 0;
        if (p.computed) p.Z = z;
    }
}

void HeightCalcBoxBody(const stHeightReference& ref, stTriLineBox* boxes)
{
    const stRndPoint* pts = ref.points.data();
    const stTriLine* lines = ref.lines.data();
    const int32_t n = ref.pointCount;
    // A line whose triangle is in a hole gets no box, as the grid leaves it out
    // (IsGroundTriangle).
#pragma omp parallel for schedule(static)
    for (int32_t j = 1; j <= ref.lineCount; ++j) {
        const stTriLine& l = lines[j];
        stTriLineBox& b = boxes[j];
        if (!IsGroundTriangle(l, n)) {
            // No triangle: a box no point lies in.
            b = {-1.0, -1.0, 1.0, 1.0};
            continue;
        }
        const int32_t v[3] = {l.start, l.end, l.right};
        b.xMax = b.xMin = pts[v[0]].X;
        b.yMax = b.yMin = pts[v[0]].Y;
        for (int k = 1; k < 3; ++k) {
            b.xMax = std::max(b.xMax, pts[v[k]].X);
            b.xMin = std::min(b.xMin, pts[v[k]].X);
            b.yMax = std::max(b.yMax, pts[v[k]].Y);
            b.yMin = std::min(b.yMin, pts[v[k]].Y);
        }
    }
}

bool HeightCalcLineBoxes(const stHeightReference& ref, std::vector<stTriLineBox>* boxes)
{
    if (!TryResize(*boxes, static_cast<size_t>(ref.lineCount) + 1)) return false;
    HeightCalcBoxBody(ref, boxes->data());
    return true;
}

void HeightCalcSlowSearch(const stHeightReference& ref, const stTriLineBox* boxes, stHeightCalcPoint* pts,
                          int64_t first, int64_t last)
{
    const stTriLine* lines = ref.lines.data();
    for (int64_t i = first; i < last; ++i) {
        stHeightCalcPoint& p = pts[i];
        p.computed = 0;
        // With boxes, a triangle in a hole has none no point lies in. Without them
        // the linear search reads through hole marks: a hole-marked triangle it
        // finds is passed over and the search goes on after its line.
        for (int32_t from = 0; from < ref.lineCount;) {
            double z = p.Z;
            const int found = TinFindTriangleZ(p.X, p.Y, ref.points.data(), lines + from, ref.lineCount - from, &z,
                                               boxes ? boxes + from : nullptr);
            if (found < 1) break;
            from += found;
            if (!boxes && IsHoleTriangle(lines[from])) continue;
            p.computed = 1;
            p.Z = z;
            break;
        }
    }
}

// ---- Output -------------------------------------------------------------------------

std::string FormatHeightCalcLine(const stHeightCalcPoint& p, bool rnd)
{
    // The point file's reader takes the name from its name columns only: a longer
    // name is shortened as a point of the set is. The text line has no columns and
    // keeps every byte read. Both are padded with blanks to the name width.
    const std::string whole(p.name, strnlen(p.name, sizeof p.name));
    std::string name = rnd ? FitRndName(whole) : whole;
    if (name.size() < HEIGHT_CALC_OUT_NAME_BYTES) name.resize(HEIGHT_CALC_OUT_NAME_BYTES, ' ');
    if (rnd) {
        std::string line;
        if (!FormatRndTextLine(line, name.c_str(), p.X, p.Y, p.Z, HeightCalcFlag1(p), 0, 0)) return {};
        return line + "\n";
    }
    std::string field = name;
    if (field.find_first_of(",\"") != std::string::npos) {
        std::string quoted = "\"";
        for (char c : field) {
            if (c == '"') quoted += '"';
            quoted += c;
        }
        field = quoted + "\"";
    }
    // X and Y as read, every decimal kept; a height found on the TIN to the
    // millimetre, and no Z at all without one.
    const std::string xyz = ExactCoordinateLine(p.X, p.Y, p.computed ? RoundAsPrinted(p.Z, 3) : 0.0, 3);
    return (p.computed ? xyz : xyz.substr(0, xyz.rfind(',') + 1)) + "," + field + "\n";
}

bool IsSamePath(const char* a, const char* b)
{
    struct stat sa, sb;
    const bool hasA = Exists(ResolveExistingPath(a), &sa);
    const bool hasB = Exists(ResolveExistingPath(b), &sb);
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB) return false;
    return CanonicalPath(a) == CanonicalPath(b);
}
