#include "viewer/HandOffFiles.h"
#include "app/ViewRequests.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/MemVector.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "exchange/ExportFile.h"
#include "exchange/PointImport.h"
#include "mesh/MeshModel.h"
#include "platform/base/CString.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/TempFiles.h"
#include "tin/TinCoincident.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <strings.h>
#include <vector>

namespace {

constexpr int MSH_HEADER_LINE = 6;          // the frame line of a ".MSH"
constexpr int MSH_LINE_BYTES = 1000;
constexpr int MSH_COMMAS_NEEDED = 9;
constexpr int MSH_COMMAS_LOOKED_AT = 10;
constexpr int RND_WORK_SCRATCH = 0;         // work slot: the new number of an outline point
constexpr double MESH_MIN_PITCH = 0.001;
constexpr double MESH_EXTENT_MARGIN = 1.2;  // pitches beyond the last grid line

constexpr char TEXT_SORTING[] = "ランダム点ソート中...";
constexpr char TEXT_CHECKING[] = "重複点チェック中...";
constexpr char TEXT_DUP_COUNT[] = "重複点数 [%5ld]";
constexpr char TEXT_HEIGHTS_DIFFER[] = "  X, Y が 1 mm 以内で標高の違う位置 %s か所 (最大の差 %.*f m、";

// drive + folder + file name of path with ext; false when it does not fit.
bool SiblingPath(const char* path, const char* ext, char* out)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME];
    _splitpath(path, drive, dir, fname, nullptr);
    if (std::strlen(drive) + std::strlen(dir) + std::strlen(fname) + std::strlen(ext) + 1 >= _MAX_PATH) return false;
    _makepath(out, drive, dir, fname, ext);
    return true;
}

void EmptyOutline()
{
    if (g_BndList) g_BndList[0] = 0;
}

// Writes outline entries 1..N as "X, Y, Z" lines to path ("X, Y" for a corner
// without a height, which takes the point held when read); false when a line or
// the close fails, and a file of that name is then left as it was.
bool WriteOutlineVertices(const char* path)
{
    CExportFile out;
    if (!out.Open(path, "wt")) return false;
    bool ok = true;
    for (int32_t i = 1; i <= g_BndList[0] && ok; ++i) {
        const stRndPoint& p = g_RndPoints[g_BndList[i]];
        ok = (RndPointWithoutHeight(p)
                  ? std::fprintf(out.Stream(), "%.4f, %.4f\n", NoNegativeZero(p.X, 4), NoNegativeZero(p.Y, 4))
                  : std::fprintf(out.Stream(), "%.4f, %.4f, %.4f\n", NoNegativeZero(p.X, 4), NoNegativeZero(p.Y, 4),
                                 NoNegativeZero(p.Z, 4))) > 0;
    }
    return ok && out.Close();   // a failed line: nothing is put in place
}

void ResetMeshDefaults()
{
    g_MeshRotation = 0;
    g_MeshPitchL = g_MeshPitchW = 1.0;
    g_MeshVolumeZeroTol = 0;
    g_MeshElevDecimals = g_MeshVolumeDecimals = 3;
    g_MeshValid = g_MeshPlanValid = g_MeshVolumeValid = 0;
}

// ---- Duplicate merge helpers ------------------------------------------------------------------

// A malloc'ed block, freed when it goes.
template <class T>
class CBuffer {
public:
    explicit CBuffer(void* p) : m_p(static_cast<T*>(p)) {}
    ~CBuffer() { std::free(m_p); }
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    explicit operator bool() const { return m_p != nullptr; }
    T* get() const { return m_p; }
    T& operator[](size_t i) const { return m_p[i]; }

private:
    T* m_p;
};

// One point of the merge: the order key of its X (see XOrderKey), its Y and
// number and, once sorted, the end of its run of equal X.
struct stMergeEntry {
    uint64_t key;
    double y;
    int32_t point;
    int32_t runEnd;
};

constexpr uint64_t SIGN_BIT = uint64_t{1} << 63;
constexpr int RADIX_BITS = 11;
constexpr size_t RADIX_BUCKETS = size_t{1} << RADIX_BITS;
constexpr size_t SMALL_SORT = 16;     // ranges up to this many entries are sorted by comparison
constexpr size_t SHORT_WINDOW = 16;   // X windows up to this many entries are scanned entry by entry

// A key whose unsigned order is X's order reversed (largest X first); 0 and
// -0 give one key, so equal keys are exactly equal X (NaN never comes here).
uint64_t XOrderKey(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x == 0 ? 0.0 : x);
    return (bits & SIGN_BIT) ? bits : ~(bits | SIGN_BIT);
}

double XOfOrderKey(uint64_t key)
{
    return std::bit_cast<double>((key & SIGN_BIT) ? key : ~key & ~SIGN_BIT);
}

// A key whose unsigned order is Y's order (smallest first), 0 and -0 as one.
uint64_t YOrderKey(double y)
{
    const uint64_t bits = std::bit_cast<uint64_t>(y == 0 ? 0.0 : y);
    return (bits & SIGN_BIT) ? ~bits : (bits | SIGN_BIT);
}

// The table's order: X largest first, equal X by Y ascending, then by number.
bool SortsBefore(const stMergeEntry& a, const stMergeEntry& b)
{
    if (a.key != b.key) return a.key < b.key;
    if (a.y != b.y) return a.y < b.y;
    return a.point < b.point;
}

bool Usable(const stRndPoint& p) { return p.flag1 == 0 && !std::isnan(p.X) && !std::isnan(p.Y); }

// Fills table (room for n entries) with the usable points 1..n in number
// order; returns the number of entries.
size_t BuildMergeTable(const stRndPoint* points, int32_t n, stMergeEntry* table)
{
    size_t m = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (const stRndPoint& p = points[i]; Usable(p)) table[m++] = {XOrderKey(p.X), p.Y, i, 0};
    return m;
}

// Sorts the m entries of table into SortsBefore's order in place: a radix sort
// from the most significant digit, on the X key and then, where it is equal,
// on the Y key, each level splitting on up to 11 of the highest bits that differ
// within its range; small ranges, and ranges of equal X and Y, by comparison.
void SortMergeTable(stMergeEntry* table, size_t m, bool onY = false)
{
    auto field = [onY](const stMergeEntry& e) { return onY ? YOrderKey(e.y) : e.key; };
    if (m <= SMALL_SORT) {
        std::sort(table, table + m, SortsBefore);
        return;
    }
    uint64_t differing = 0;
    const uint64_t first = field(table[0]);
    for (size_t i = 1; i < m; ++i) differing |= field(table[i]) ^ first;
    if (differing == 0) {
        if (onY)
            std::sort(table, table + m, SortsBefore);
        else
            SortMergeTable(table, m, true);
        return;
    }
    // Fewer buckets for fewer entries: about four entries a bucket.
    const int bits = std::clamp(static_cast<int>(std::bit_width(m)) - 2, 4, RADIX_BITS);
    const size_t buckets = size_t{1} << bits, mask = buckets - 1;
    const int shift = std::max(0, static_cast<int>(std::bit_width(differing)) - bits);
    auto digit = [&](const stMergeEntry& e) { return static_cast<size_t>((field(e) >> shift) & mask); };
    uint32_t next[RADIX_BUCKETS], end[RADIX_BUCKETS];   // positions: the table holds fewer than 2^31 entries
    std::fill_n(next, buckets, 0);
    for (size_t i = 0; i < m; ++i) ++next[digit(table[i])];
    uint32_t sum = 0;
    for (size_t b = 0; b < buckets; ++b) {
        sum += next[b];
        end[b] = sum;
        next[b] = sum - next[b];
    }
    // Each entry is swapped straight into the free front of its bucket.
    for (size_t b = 0; b < buckets; ++b)
        while (next[b] < end[b]) {
            stMergeEntry e = table[next[b]];
            for (size_t d = digit(e); d != b; d = digit(e)) std::swap(e, table[next[d]++]);
            table[next[b]++] = e;
        }
    for (size_t b = 0, start = 0; b < buckets; start = end[b++])
        if (end[b] - start > 1) SortMergeTable(table + start, end[b] - start, onY);
}

} // namespace

// ---- File kinds and outline files ----------------------------------------------------------------

int ClassifyImportFileByExtension(const char* path)
{
    char ext[_MAX_EXT];
    _splitpath(path ? path : "", nullptr, nullptr, nullptr, ext);
    if (std::strlen(ext) < 4) return HANDOFF_KIND_TEXT;
    if (strncasecmp(ext, ".RND", 4) == 0) return HANDOFF_KIND_RND;
    if (strncasecmp(ext, ".DXF", 4) == 0) return HANDOFF_KIND_DXF;
    if (strncasecmp(ext, ".BN", 3) == 0 && ext[3] == '2') return HANDOFF_KIND_BN2;
    return HANDOFF_KIND_TEXT;
}

void ReadOutlineBndToTemp(const char* path, char* tempPath)
{
    if (tempPath) tempPath[0] = '\0';
    EmptyOutline();
    if (!g_BndList || !g_RndPoints) return;
    char bnd[_MAX_PATH];
    if (!SiblingPath(path, ".BND", bnd) || !PathFileExists(bnd) || g_RndCount < 3) return;
    FILE* fp = kfopen(bnd, "rt");
    if (!fp) return;
    // The whole list or nothing: a damaged list (a count or an entry that is no
    // point number, entries that disagree with the count) leaves no outline.
    std::vector<int32_t> list(BND_LIST_ENTRIES);
    const stFileCheck check = ReadBndList(fp, g_RndCount, list.data());
    std::fclose(fp);
    const int32_t n = list[0];
    if (!check.Sound() || n <= 2) return;
    std::copy(list.begin(), list.begin() + n + 2, g_BndList);
    for (int32_t i = 1; i <= n; ++i) g_RndPoints[g_BndList[i]].state = RND_STATE_OUTLINE;
    if (!tempPath) return;
    char folder[_MAX_PATH];
    const DWORD len = GetTempPath(sizeof folder, folder);
    if (len == 0 || len + sizeof HANDOFF_TEMP_BND_NAME > HANDOFF_PATH_BYTES) {
        EmptyOutline();
        return;
    }
    std::snprintf(tempPath, HANDOFF_PATH_BYTES, "%s%s", folder, HANDOFF_TEMP_BND_NAME);
    if (!WriteOutlineVertices(tempPath)) {
        EmptyOutline();
        tempPath[0] = '\0';
    }
}

int WriteOutlineBn5(const char* path)
{
    if (!g_BndList || g_BndList[0] < 3) return 0;
    char bn2[_MAX_PATH], bn5[_MAX_PATH];
    if (!SiblingPath(path, ".BN2", bn2) || !SiblingPath(path, ".BN5", bn5)) return 0;
    const DWORD attr = GetFileAttributes(bn2);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) return 0;
    return WriteOutlineVertices(bn5) ? BN5_WRITTEN : 0;
}

void SwapPointXY(int32_t firstCount)
{
    if (!g_ImportSwapXY) return;
    for (int32_t i = std::max(firstCount, 0) + 1; i <= g_RndCount; ++i) std::swap(g_RndPoints[i].X, g_RndPoints[i].Y);
}

void MarkOutsidePointsUnused()
{
    for (int32_t i = 1; i <= g_RndCount; ++i)
        if (g_RndPoints[i].flag2) g_RndPoints[i].flag1 = 1;
}

bool ReadOutlineBnd(const char* path)
{
    if (ClassifyImportFileByExtension(path) != HANDOFF_KIND_RND || !g_BndList) return false;
    char bnd[_MAX_PATH];
    if (!SiblingPath(path, ".BND", bnd)) return false;
    FILE* fp = kfopen(bnd, "rt");
    if (!fp) return false;
    ReadBndFile(fp, bnd);
    std::fclose(fp);
    const int32_t n = g_BndList[0];
    return n > 2 && g_BndList[n + 1] == g_BndList[1];
}

void CompactToOutlinePoints()
{
    if (!g_BndList || !g_RndPoints) return;
    const int32_t n = g_BndList[0];
    // A point the outline passes more than once is kept once: each outline point
    // gets its new number (its rank among the outline points by number), and
    // every entry naming it, repeats too, is renumbered to it.
    for (int32_t i = 1; i <= g_RndCount; ++i) g_RndPoints[i].work[RND_WORK_SCRATCH] = 0;
    for (int32_t p = 1; p <= n; ++p) g_RndPoints[g_BndList[p]].work[RND_WORK_SCRATCH] = 1;
    int32_t kept = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i)
        if (g_RndPoints[i].work[RND_WORK_SCRATCH] != 0) g_RndPoints[i].work[RND_WORK_SCRATCH] = ++kept;
    for (int32_t p = 1; p <= n; ++p) g_BndList[p] = g_RndPoints[g_BndList[p]].work[RND_WORK_SCRATCH];
    // Outline points move to the front in their order, which gives them those
    // numbers; the others keep their relative order behind and are dropped.
    int32_t j = 1;
    for (int32_t i = 1; i <= kept; ++i) {
        if (g_RndPoints[i].work[RND_WORK_SCRATCH] != 0) continue;
        j = std::max(j, i + 1);
        while (j <= g_RndCount && g_RndPoints[j].work[RND_WORK_SCRATCH] == 0) ++j;
        if (j > g_RndCount) break;
        std::swap(g_RndPoints[i], g_RndPoints[j]);
    }
    if (n > 0) g_BndList[n + 1] = g_BndList[1];
    g_RndCount = kept;
    g_RndPoints[kept + 1].clipCode = RND_END_MARK;
}

// ---- Mesh frame ------------------------------------------------------------------------------

int ReadMeshMsh(const char* base)
{
    ResetMeshDefaults();
    if (!base || !*base) return 0;
    char path[_MAX_PATH];
    if (std::snprintf(path, sizeof path, "%s.MSH", base) >= static_cast<int>(sizeof path)) return 0;
    FILE* fp = kfopen(path, "rt");
    if (!fp) return 0;
    std::vector<char> line(MSH_LINE_BYTES, '\0');
    bool got = false;
    for (int i = 1; i <= MSH_HEADER_LINE; ++i) {
        got = std::fgets(line.data(), MSH_LINE_BYTES, fp) != nullptr;
        if (!got) break;
    }
    // A frame line longer than the buffer is no frame line.
    const bool whole = got && (std::strchr(line.data(), '\n') || std::feof(fp));
    std::fclose(fp);
    if (!whole) return 0;
    // Field f runs from after comma f - 1 (field 1 from the start) to the next comma.
    const char* end = line.data() + std::strcspn(line.data(), "\r\n");
    const char* fieldStart[MSH_COMMAS_LOOKED_AT + 2] = {line.data()};
    int commas = 0;
    for (const char* c = line.data(); c < end && commas < MSH_COMMAS_LOOKED_AT; ++c)
        if (*c == ',') fieldStart[++commas] = c + 1;
    if (commas < MSH_COMMAS_NEEDED) return 0;
    auto fieldEnd = [&](int f) {
        const char* comma = static_cast<const char*>(std::memchr(fieldStart[f - 1], ',', end - fieldStart[f - 1]));
        return comma ? comma : end;
    };
    // Origin, rotation, lengths and pitches (fields 1 to 7), then the columns
    // and rows (9 and 10); every one a whole number, or no frame at all.
    double frame[7];
    for (int f = 1; f <= 7; ++f)
        if (ReadNumberField(fieldStart[f - 1], fieldEnd(f), &frame[f - 1]) != NUMBER_OK) return 0;
    int32_t cols = 0, rows = 0;
    if (ReadIntegerField(fieldStart[8], fieldEnd(9), 0, INT32_MAX, &cols) != NUMBER_OK ||
        ReadIntegerField(fieldStart[9], fieldEnd(10), 0, INT32_MAX, &rows) != NUMBER_OK)
        return 0;
    g_MeshOriginX = frame[0];
    g_MeshOriginY = frame[1];
    g_MeshRotation = frame[2];
    g_MeshLength = frame[3];
    g_MeshWidth = frame[4];
    g_MeshPitchL = frame[5];
    g_MeshPitchW = frame[6];
    g_MeshCols = cols;
    g_MeshRows = rows;
    g_MeshValid = 1;
    g_ShowMesh = 1;
    return commas;
}

void DefineMeshOverData(double pitch)
{
    const double p = pitch >= MESH_MIN_PITCH ? pitch : 1.0;
    g_MeshPitchL = g_MeshPitchW = p;
    g_MeshRotation = g_MeshOriginX = g_MeshOriginY = 0;
    g_MeshVolumeZeroTol = 0;
    g_MeshPlanValid = g_MeshVolumeValid = g_MeshElevValid = 0;
    g_MeshElevDecimals = g_MeshVolumeDecimals = 3;
    if (g_RndCount < 1) return;
    double minX = g_RndPoints[1].X, maxX = minX, minY = g_RndPoints[1].Y, maxY = minY;
    auto take = [&](const stRndPoint& q) {
        minX = std::min(minX, q.X);
        maxX = std::max(maxX, q.X);
        minY = std::min(minY, q.Y);
        maxY = std::max(maxY, q.Y);
    };
    if (g_TriLineCount > 0) {
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const int32_t a = std::abs(g_TriLines[i].start), b = std::abs(g_TriLines[i].end);
            if (a >= 1 && a <= g_RndCount) take(g_RndPoints[a]);
            if (b >= 1 && b <= g_RndCount) take(g_RndPoints[b]);
        }
    } else {
        for (int32_t i = 1; i <= g_RndCount; ++i)
            if (g_RndPoints[i].flag1 == 0 && g_RndPoints[i].flag2 == 0) take(g_RndPoints[i]);
    }
    g_MeshOriginX = p * std::floor(minX / p);
    g_MeshOriginY = p * std::floor(minY / p);
    g_MeshLength = p * (std::floor(maxX / p) + MESH_EXTENT_MARGIN) - g_MeshOriginX;
    g_MeshWidth = p * (std::floor(maxY / p) + MESH_EXTENT_MARGIN) - g_MeshOriginY;
    g_MeshValid = 1;
    g_ShowMesh = 1;
}

// ---- Duplicate merge ---------------------------------------------------------------------------

// 1. Table {X key, Y, number} of the points with flag1 0 (NaN coordinates
//    match nothing and stay out), sorted in place by X (largest first), then
//    Y, then number (SortMergeTable).
// 2. Walk the table; an unmerged entry heads a group of the later unmerged
//    entries within tol in X (the first farther X ends it) and in Y, where
//    "within" is |difference| <= tol (an undefined difference, of equal
//    infinities, is not within). Because each run of equal X is ordered by Y,
//    the members of one run form a contiguous Y range: its own run is scanned
//    from the head on, the later runs inside the X window from the low end
//    found by a binary search. Members come in table order, as a plain window
//    scan would give them.
// 3. The keeper moves into the head's slot; the other members are removed.
int64_t MergeDuplicatePoints(stRndPoint* points, int32_t* count, double tol, int rule, void (*status)(const char*))
{
    const size_t n = static_cast<size_t>(std::max(*count, 0));
    // The table on huge pages where granted.
    const size_t room = std::max<size_t>(n, 1);
    CMemVector block(sizeof(stMergeEntry), room);
    CBuffer<uint8_t> merged(std::calloc(n + 1, 1)), removed(std::calloc(n + 1, 1));
    std::vector<int32_t> group;
    if (!block.Block() || !merged || !removed) return -1;

    if (status) status(TEXT_SORTING);
    stMergeEntry* table = block.Records<stMergeEntry>();
    const size_t m = BuildMergeTable(points, static_cast<int32_t>(n), table);
    SortMergeTable(table, m);
    for (size_t i = m; i-- > 0;)   // the ends of the runs of equal X
        table[i].runEnd = (i + 1 < m && table[i + 1].key == table[i].key) ? table[i + 1].runEnd : static_cast<int32_t>(i + 1);

    if (status) status(TEXT_CHECKING);
    int64_t duplicates = 0;
    auto take = [&](size_t j) {
        merged[j] = 1;
        group.push_back(table[j].point);
    };
    size_t windowEnd = 0;   // of the last finite head: it only grows along the table
    for (size_t o = 0; o < m; ++o) {
        if (merged[o]) continue;
        const double xh = XOfOrderKey(table[o].key), yh = table[o].y;
        group.clear();
        group.push_back(table[o].point);
        const bool finite = std::isfinite(xh);
        if (finite) {
            windowEnd = std::max(windowEnd, o + 1);
            while (windowEnd < m && xh - XOfOrderKey(table[windowEnd].key) <= tol) ++windowEnd;
        }
        if (finite && windowEnd - o <= SHORT_WINDOW) {
            // A short window: every entry in it is looked at.
            for (size_t j = o + 1; j < windowEnd; ++j)
                if (!merged[j] && std::fabs(table[j].y - yh) <= tol) take(j);
        } else if (size_t end = static_cast<size_t>(table[o].runEnd); o + 1 == end || xh - xh <= tol) {
            // Else run by run (the next entry of the head's run ends the window unless 0 is within tol).
            // Own run: Y ascending from the head, so the range ends at the first Y too far.
            for (size_t j = o + 1; j < end && table[j].y - yh <= tol; ++j)
                if (!merged[j]) take(j);
            // Later runs within the X window.
            for (size_t r = end; r < m && xh - XOfOrderKey(table[r].key) <= tol; r = end) {
                end = static_cast<size_t>(table[r].runEnd);
                const stMergeEntry* first = std::partition_point(
                    table + r, table + end, [yh, tol](const stMergeEntry& e) { return yh - e.y > tol; });
                for (size_t j = static_cast<size_t>(first - table); j < end && table[j].y - yh <= tol; ++j)
                    if (!merged[j]) take(j);
            }
        }
        if (group.size() < 2) continue;
        size_t keep = 0;
        if (rule == DUP_RULE_HIGHEST || rule == DUP_RULE_LOWEST) {
            for (size_t g = 1; g < group.size(); ++g) {
                const double z = points[group[g]].Z, best = points[group[keep]].Z;
                if (rule == DUP_RULE_HIGHEST ? z > best : z < best) keep = g;
            }
        }
        if (keep != 0) std::swap(points[group[0]], points[group[keep]]);
        for (size_t g = 1; g < group.size(); ++g) removed[static_cast<size_t>(group[g])] = 1;
        duplicates += static_cast<int64_t>(group.size()) - 1;
    }
    if (duplicates > 0) {
        int32_t w = 0;
        for (size_t i = 1; i <= n; ++i) {
            if (removed[i]) continue;
            if (static_cast<size_t>(++w) != i) points[w] = points[i];
        }
        *count = w;
        points[w + 1].clipCode = RND_END_MARK;
    }
    return duplicates;
}

void ClearPointMarks()
{
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        g_RndPoints[i].flag2 = 0;
        g_RndPoints[i].state = 0;
    }
}

// Shots of one place (within a millimetre, and within the merge's tolerance)
// whose heights differ by what shows at the displayed decimals, told after the
// count: the first place by its X, Y (its point numbers change in the merge)
// with its lowest and highest height and their names; "" when none.
std::string HeightsDifferNote(double tol)
{
    return MergeHeightsNote(g_RndPoints, g_RndCount, tol, g_ElevDecimals, TEXT_HEIGHTS_DIFFER,
                            SamePlaceExample::BY_PLACE);
}

void SortAndCheckDuplicatePoints(double tol, int rule)
{
    if (!g_RndPoints || g_RndCount < 1) return;
    const std::string heights = HeightsDifferNote(tol);
    const int64_t duplicates = MergeDuplicatePoints(g_RndPoints, &g_RndCount, tol, rule, ShowStatusText);
    if (duplicates < 0) return;
    g_RndPoints[g_RndCount + 1].clipCode = RND_END_MARK;
    const std::string text = StringPrintf(TEXT_DUP_COUNT, static_cast<long>(duplicates)) + heights;
    ShowStatusText(text.c_str());
    if (duplicates == 0) return;
    ClearPointMarks();
    g_TriValid = 0;
    g_TriLineCount = 0;
}
