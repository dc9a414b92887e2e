// The random-point file of a document: writing it through the document's
// archive, reading it with the count-grow-reread protocol, and the document load
// that reads the points with their TIN and outline companions.

#include "app/DocumentFiles.h"

#include "app/DataSetGuard.h"
#include "app/DocFileShared.h"
#include "app/Geodesy.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UndoHistory.h"
#include "app/ViewRequests.h"
#include "contour/ContourState.h"
#include "platform/afx/AfxFile.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr size_t WRITE_BLOCK_LINES = 16384;       // lines formatted before one write
constexpr uint64_t WRITE_PROGRESS_EVERY = 1024;   // points between two progress steps
constexpr int32_t REGROW_SPARE = 8;               // records added to the lines still to read
constexpr int32_t FALLBACK_RND_CAPACITY = 5000;   // capacities after a point array that could not grow
constexpr int32_t FALLBACK_TRI_CAPACITY = 20000;
constexpr double CONTOUR_RANGE_FINE = 50.0;       // range below which the interval is 1 m
constexpr double CONTOUR_RANGE_MEDIUM = 100.0;    // below which it is 2 m, else 5 m
constexpr double CONTOUR_INDEX_FACTOR = 5.0;
constexpr char POINT_COUNT_UNIT[] = "点";
constexpr char CHECKING_MESSAGE[] = "点データ確認中 ";

// The read's progress text " count / capacity", both with separators.
struct stRndReadProgress {
    CFileProgress* progress;
    int32_t capacity;
};

void StepRndRead(void* context, uint64_t count)
{
    auto* p = static_cast<stRndReadProgress*>(context);
    if (!p->progress->Pacer().Tick(count)) return;
    char done[32], room[32];
    std::snprintf(done, sizeof(done), "%llu", static_cast<unsigned long long>(count));
    std::snprintf(room, sizeof(room), "%d", static_cast<int>(p->capacity));
    InsertThousandsSeparators(done);
    InsertThousandsSeparators(room);
    CString text;
    text.Format(" %s / %s", done, room);
    p->progress->SetMessage(text);
}

void ShowPointCount(int32_t count)
{
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(count));
    InsertThousandsSeparators(digits);
    CString text;
    text.Format("%s %s", digits, POINT_COUNT_UNIT);
    ShowStatusText(text);
}

// The point that cannot be written, for the message.
void ShowPointNotWritable(const char* path, int32_t index, const stRndPoint& p)
{
    char name[RND_NAME_BYTES + 1] = {};
    std::memcpy(name, p.name, strnlen(p.name, RND_NAME_BYTES));
    CString text;
    text.Format("%s\nに書き込めませんでした。\n点 %d（%s）の座標またはフラグが桁に収まりません。", path,
                static_cast<int>(index), name);
    ReportMessage(text, MB_OK | MB_ICONERROR);
}

// Room for capacity + headroom records before a read.
bool EnsureReadRoom(int32_t capacity)
{
    const int64_t need = static_cast<int64_t>(capacity) + RND_READ_HEADROOM;
    if (need <= RndBlockRecords() && g_RndPoints) return true;
    if (need > std::numeric_limits<int32_t>::max()) return false;
    return ResizeRndArray(static_cast<int32_t>(need)) == 0 && g_RndPoints;
}

// Lines of the last point read that were no points: named after the load.
stRndReadCount s_LastRead;
// The last point read failed on the file itself (not for want of memory).
bool s_ReadFailed = false;

// A sound TIN file with lines to read (a damaged one is left to its read, which
// names what is wrong).
bool TriHasLines(FILE* tri)
{
    int32_t header[4] = {};
    return ReadTriHeader(tri, header).Sound() && header[TRI_HEADER_COUNT] > 0;
}

// After a point array that could not grow: small empty arrays, as after a start.
void FallBackToEmptyArrays()
{
    g_RndCapacity = FALLBACK_RND_CAPACITY;
    ResizeRndArray(FALLBACK_RND_CAPACITY);
    g_TriLineCapacity = FALLBACK_TRI_CAPACITY;
    ResizeTriLineArray(FALLBACK_TRI_CAPACITY);
    g_RndCount = 0;
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, 0);
}

} // namespace

void ShowSkippedLines(const char* path, const stRndReadCount& read)
{
    if (read.skipped == 0) return;
    CString numbers;
    for (int i = 0; i < RND_SKIPPED_NOTED && i < read.skipped; ++i) {
        CString n;
        n.Format(i ? ", %lld" : "%lld", static_cast<long long>(read.skippedLines[i]));
        numbers += n;
    }
    if (read.skipped > RND_SKIPPED_NOTED) numbers += " …";
    CString text;
    text.Format("%s\nの %lld 行は点として読めないため読み込みませんでした（%s 行目）。", ShownFileName(path),
                static_cast<long long>(read.skipped), numbers.GetString());
    ReportMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Paths and elevation range ----------------------------------------------------------

char g_DataFilePath[MAX_PATH] = {};
char g_DataName[MAX_PATH] = {};
char g_DataFolder[MAX_PATH] = {};

void SetDataFolderOf(const char* path)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    std::snprintf(g_DataFolder, sizeof(g_DataFolder), "%s%s", drive, dir);
    const size_t length = std::strlen(g_DataFolder);
    if (length > 0 && (g_DataFolder[length - 1] == '\\' || g_DataFolder[length - 1] == '/'))
        g_DataFolder[length - 1] = '\0';
}
char g_ProgramFolder[MAX_PATH] = {};
double g_RndZMin = 0.0;
double g_RndZMax = 0.0;

bool ElevationRangeInUse(const stRndPoint* points, int32_t last, double* low, double* high)
{
    bool any = false;
    for (int32_t i = 1; points && i <= last && points[i].clipCode != RND_END_MARK; ++i) {
        const stRndPoint& p = points[i];
        if (p.flag1 != 0 || p.flag2 != 0) continue;
        if (!any || p.Z < *low) *low = p.Z;
        if (!any || p.Z > *high) *high = p.Z;
        any = true;
    }
    return any;
}

void SetElevationRangeAndContourDefaults()
{
    // Without a point in use there is no range (0 and 0, as at the
    // start): the range of the data held before is not this data's.
    double low = 0.0, high = 0.0;
    ElevationRangeInUse(g_RndPoints, g_RndCount, &low, &high);
    g_RndZMin = low;
    g_RndZMax = high;
    g_ContourLow = std::trunc(g_RndZMin);
    g_ContourHigh = std::trunc(g_RndZMax);
    const double range = std::fabs(g_ContourHigh - g_ContourLow);
    g_ContourInterval = range < CONTOUR_RANGE_FINE ? 1.0 : range < CONTOUR_RANGE_MEDIUM ? 2.0 : 5.0;
    g_ContourIndexInterval = CONTOUR_INDEX_FACTOR * std::trunc(g_ContourInterval);
}

// ---- Writing --------------------------------------------------------------------------------

int WriteRndFile(CArchive& ar)
{
    if (!g_RndValid) return 0;
    CFile* file = ar.GetFile();
    const CString path = file ? file->GetFilePath() : CString();
    CDocFileBusy busy;

    char header[RND_HEADER_LINES * (RND_HEADER_ASTERISKS + 2)];
    const int headerBytes = FormatRndHeader(g_PlaneZone, header);
    if (!file || !file->Write(header, static_cast<UINT>(headerBytes))) {
        ShowWriteFailed(path);
        return 1;
    }

    CFileProgress progress("ランダム点保存中 ", static_cast<uint64_t>(std::max(g_RndCount, 0)));
    std::vector<char> block(WRITE_BLOCK_LINES * RND_LINE_BYTES);
    size_t used = 0;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        if (!FormatRndLine(&g_RndPoints[i], block.data() + used)) {
            ShowPointNotWritable(path, i, g_RndPoints[i]);
            return 1;
        }
        used += RND_LINE_BYTES;
        if (used == block.size() || i == g_RndCount) {
            if (!file->Write(block.data(), static_cast<UINT>(used))) {
                ShowWriteFailed(path);
                return 1;
            }
            used = 0;
        }
        if (static_cast<uint64_t>(i) % WRITE_PROGRESS_EVERY == 0) progress.Pacer().Tick(static_cast<uint64_t>(i));
    }
    return -1;
}

// ---- Reading -----------------------------------------------------------------------------------

bool ReadRndText(FILE* fp, stRndReadCount* pair, int32_t* zone, int32_t capacity, stRndPoint* dest)
{
    if (!dest) {
        pair->count = 0;
        pair->linesLeft = -1;
        return false;
    }
    CFileProgress progress("", static_cast<uint64_t>(std::max(capacity, 0)));
    stRndReadProgress step{&progress, capacity};
    return ReadRndLines(fp, pair, zone, capacity, dest, {&StepRndRead, &step});
}

int ReadRndFromStream(FILE* fp)
{
    ClearUndoHistoryOfMainView();
    CDocFileBusy busy;
    g_PlaneZone = 0;
    s_ReadFailed = !fp;
    if (!fp) return -1;
    if (!EnsureReadRoom(g_RndCapacity)) {
        ShowNoMemory();
        return -1;
    }

    stRndReadCount& pair = s_LastRead;
    if (!ReadRndText(fp, &pair, &g_PlaneZone, g_RndCapacity, &g_RndPoints[1])) {
        if (pair.linesLeft > 0) return pair.linesLeft;
        // All points were stored, but one beyond the capacity: grow by one and read again.
        if (pair.count > g_RndCapacity) return 1;
        // A read error: what was stored is not the file; leave no points.
        g_RndCount = 0;
        WriteRndEndRecord(g_RndPoints, 0);
        s_ReadFailed = true;
        return -1;
    }
    g_RndCount = pair.count;
    ShowPointCount(g_RndCount);
    LimitPointDisplayMode();
    return 0;
}

int CheckRndFile(const char* path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return 0;
    // A line a point, as far as the length tells.
    const int64_t bytes = std::max<int64_t>(StreamBytes(fp), 0);
    CFileProgress progress(CHECKING_MESSAGE, static_cast<uint64_t>(bytes / RND_LINE_BYTES) + 1);
    const stFileCheck check = CheckRndStream(fp, progress.Progress());
    std::fclose(fp);
    if (check.Sound()) return 0;
    ShowFileRefused(path, check);
    return -1;
}

int LoadRndDocument()
{
    if (CheckRndFile(g_DataFilePath) != 0) {
        g_DataFilePath[0] = '\0';
        return 0;
    }
    g_DataName[0] = '\0';
    g_TriValid = 0;
    g_RndValid = 0;

    for (;;) {
        FILE* fp = kfopen(g_DataFilePath, "rt");
        const int result = ReadRndFromStream(fp);
        if (fp) std::fclose(fp);
        if (result == 0) break;
        if (result < 0) {
            // A file that fails the read after it passed the check changed
            // meanwhile (a line too long, a read error) or went: said, by the
            // check made again when that finds the fault.
            if (s_ReadFailed && CheckRndFile(g_DataFilePath) == 0)
                ShowFileRefused(g_DataFilePath, stFileCheck{FILE_READ_ERROR, 0});
            g_TriValid = 0;
            g_RndValid = 0;
            g_DataFilePath[0] = '\0';
            return 0;
        }
        const int64_t capacity = static_cast<int64_t>(g_RndCapacity) + result + REGROW_SPARE;
        if (capacity + RND_READ_HEADROOM > std::numeric_limits<int32_t>::max() ||
            ResizeRndArray(static_cast<int32_t>(capacity + RND_READ_HEADROOM)) != 0) {
            ShowNoMemory();
            g_DataFilePath[0] = '\0';
            FallBackToEmptyArrays();
            return 0;
        }
        g_RndCapacity = static_cast<int32_t>(capacity);
    }
    if (g_RndCount == 0) {
        // Checked before, but no point now: the file changed meanwhile.
        stFileCheck none;
        none.damage = FILE_NO_POINTS;
        ShowFileRefused(g_DataFilePath, none);
        g_DataFilePath[0] = '\0';
        return 0;
    }
    g_RndValid = -1;

    char name[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, name, nullptr);
    std::snprintf(g_DataName, sizeof(g_DataName), "%s", name);
    SetDataFolderOf(g_DataFilePath);

    BetweenSetFiles();
    // Companions that are there but cannot be read are named, and kept on disk.
    ForgetUnreadCompanions();
    char companion[MAX_PATH];
    CompanionPath(g_DataFilePath, ".tri", companion);
    FILE* tri = OpenCompanionForReading(companion, "rb");
    g_TriValid = -1;
    // Points moved up past a line that was no point: the TIN's numbers may name
    // others. Not read, named, and kept on disk by the next save.
    if (tri && s_LastRead.movedAt > 0 && TriHasLines(tri)) {
        std::fclose(tri);
        tri = nullptr;
        NoteUnreadCompanion(companion);
        ShowTinNotPaired(companion, s_LastRead.movedAt, false);
    }
    if (ReadTriFile(tri, companion) != 0) {
        g_TriValid = 0;
        g_TriLineCount = 0;
    }
    if (tri) std::fclose(tri);

    CompanionPath(g_DataFilePath, ".bnd", companion);
    FILE* bnd = OpenCompanionForReading(companion, "rt");
    ReadBndFile(bnd, companion);
    if (bnd) std::fclose(bnd);

    SetElevationRangeAndContourDefaults();
    if (g_DataFolder[0]) SetCurrentDirectory(g_DataFolder);
    ShowSkippedLines(g_DataFilePath, s_LastRead);
    return -1;
}
