// The outline (".BND") and TIN (".TRI") companions of a point file, and the
// outline read from a text of coordinates.

#include "app/DocumentFiles.h"

#include "app/DocFileShared.h"
#include "app/EditPoint.h"
#include "app/EditPointStage.h"
#include "app/PointHeight.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/SaveSet.h"
#include "tin/TinCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t WRITE_BLOCK_RECORDS = 65536;
constexpr double OUTLINE_MATCH_DISTANCE = 0.001;   // metres in plan, the limit included
constexpr char NO_COORDINATE_TEXT[] = "座標の行がありません。";
constexpr char HEIGHTLESS_TAKEN_TEXT[] =
    "%s\nの座標 %d 点が、三角網から外されていた点 (最初は %s) に重なりました。"
    "その点の標高を外周に使います。確かめてください。";
constexpr char HEIGHTLESS_KEPT_TEXT[] =
    "%s\nの座標 %d 点が、標高のない点 (最初は %s) に重なりました。"
    "これらの点は標高のないまま三角網の外に残しました。三角網を作る前に標高を入力してください。";
constexpr char NO_HEIGHT_TEXT[] = "標高 (Z) がなく、どの点とも重ならない座標です。";

// g_EditPoint staged at the view's top-left pixel with Z 0 and copied behind the
// last point with the end mark after it, as a point tool appends one; the caller
// writes the position into the record and counts it. 0 when the array cannot grow.
int32_t AppendOutlinePoint()
{
    PlaceEditPointAtPixel(0, 0);
    return StageEditPoint();
}

void ClearOutlineList()
{
    if (g_BndList) std::memset(g_BndList, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
}

// Appends point to the outline list and keeps its closing copy.
void AppendToOutline(int32_t point)
{
    const int32_t n = ++g_BndList[0];
    g_BndList[n] = point;
    g_BndList[n + 1] = g_BndList[1];
}

// The point nearest to (x, y) in plan within OUTLINE_MATCH_DISTANCE, the first
// of equally near ones; 0 when none is that near. The nearest, not the first
// within reach: points a hair apart (a merged scan) are each found by their own
// coordinates.
int32_t FindPointNear(double x, double y)
{
    int32_t found = 0;
    double nearest = OUTLINE_MATCH_DISTANCE;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        const double d = std::sqrt((p.Y - y) * (p.Y - y) + (p.X - x) * (p.X - x));
        if (d < nearest || (!found && d <= nearest)) {
            found = i;
            nearest = d;
            if (d == 0) break;   // none nearer, and the first of the equally near
        }
    }
    return found;
}

// The TIN checked on the coordinates as the point file holds them (the set's
// points are written before its TIN): a triangle that turns over or loses its
// area there is told now, not only when the set is read again.
void WarnOfTurnedTrianglesAsWritten()
{
    // Most sets hold coordinates the file holds as they are: nothing to check.
    bool moved = false;
    for (int32_t k = 1; k <= g_RndCount && !moved; ++k)
        moved = RndCoordinateAsWritten(g_RndPoints[k].X) != g_RndPoints[k].X ||
                RndCoordinateAsWritten(g_RndPoints[k].Y) != g_RndPoints[k].Y;
    if (!moved) return;
    std::vector<double> xy(2 * (static_cast<size_t>(std::max(g_RndCount, 0)) + 1), 0.0);
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        xy[2 * static_cast<size_t>(k)] = RndCoordinateAsWritten(g_RndPoints[k].X);
        xy[2 * static_cast<size_t>(k) + 1] = RndCoordinateAsWritten(g_RndPoints[k].Y);
    }
    const stTurnedTriangles turned = FindTurnedTriangles(xy.data(), g_RndCount, g_TriLines, g_TriLineCount);
    if (turned.count > 0) ShowTurnedTriangles(g_DataFilePath, turned.count, turned.first, true);
}

} // namespace

// ---- Outline ".BND" ----------------------------------------------------------------------------

int WriteBndFile(CSaveSet& set)
{
    char path[MAX_PATH];
    CompanionPath(g_DataFilePath, ".BND", path);
    const int32_t count = g_BndList ? g_BndList[0] : 0;
    if (count == 0) return RemoveFromSaveSet(set, path) ? 0 : 1;
    if (!MayReplaceCompanion(path)) return 1;
    FILE* fp = OpenSaveSetFile(set, path, "wt");
    if (!fp) return 1;
    bool ok = count > 0 && count <= BND_FILE_MAX_POINTS;
    for (int i = 0; ok && i < RND_HEADER_LINES; ++i) ok = std::fprintf(fp, "%s\n", DOC_ASTERISK_LINE) > 0;
    ok = ok && std::fprintf(fp, "%s\n", BND_TITLE) > 0;
    for (int32_t i = 0; ok && i <= count; ++i) ok = std::fprintf(fp, "%6d\n", static_cast<int>(g_BndList[i])) > 0;
    return CloseSaveSetFile(set, fp, ok, path) ? -1 : 1;
}

int ReadBndFile(FILE* fp, const char* path)
{
    ClearOutlineList();
    if (!fp || !g_BndList) return -1;
    const stFileCheck check = ReadBndList(fp, g_RndCount, g_BndList);
    if (!check.Sound()) {
        ClearOutlineList();
        ShowCompanionRefused(path, check);
        return -1;
    }
    for (int32_t i = 1; i <= g_BndList[0]; ++i) g_RndPoints[g_BndList[i]].state = RND_STATE_OUTLINE;
    return 0;
}

bool ReadBndText(FILE* fp, const char* path, const std::function<void()>& beforeChange, bool* pointsChanged)
{
    if (pointsChanged) *pointsChanged = false;
    if (!fp) return false;
    if (!g_BndList) {
        std::fclose(fp);
        return false;
    }
    // Every line is read before anything changes: a line that is no coordinate
    // refuses the whole file.
    struct stCoordinate {
        double x, y, z;
        bool hasZ;
    };
    std::vector<stCoordinate> coordinates;
    CLineReader lines(fp);
    const char* line;
    size_t length;
    bool afterSeparator = false;   // the last coordinate line ends with a comma
    while (lines.Next(&line, &length)) {
        if (IsBlankLine(line, length)) continue;   // empty lines are read past
        afterSeparator = line[length - 1] == ',';
        stCoordinate c;
        int field = 0;
        const eNumberFault fault = ReadCoordinateLine(line, line + length, &c.x, &c.y, &c.z, &field, &c.hasZ);
        if (fault != NUMBER_OK) {
            std::fclose(fp);
            ShowFileRefused(path, NumberDamage(lines.LineNumber(), fault));
            return false;
        }
        // Without Z the coordinate must meet a point held or one made by an
        // earlier line: a new point would stand at a height the text does not hold.
        if (!c.hasZ && !FindPointNear(c.x, c.y) &&
            std::none_of(coordinates.begin(), coordinates.end(), [&](const stCoordinate& o) {
                return o.hasZ && std::hypot(o.x - c.x, o.y - c.y) <= OUTLINE_MATCH_DISTANCE;
            })) {
            std::fclose(fp);
            ShowFileRefused(path, {FILE_BAD_VALUE, lines.LineNumber(), NO_HEIGHT_TEXT});
            return false;
        }
        coordinates.push_back(c);
    }
    std::fclose(fp);
    stFileCheck why = lines.EndDamage();
    if (why.Sound() && coordinates.empty()) why = {FILE_TRUNCATED, 0, NO_COORDINATE_TEXT};
    // A last line the file ends inside, after a comma: cut there, its Z lost.
    if (why.Sound() && afterSeparator && !lines.Ended()) why = {FILE_TRUNCATED, lines.LineNumber(), LINE_CUT_TEXT};
    if (!why.Sound()) {
        ShowFileRefused(path, why);
        return false;
    }
    if (beforeChange) beforeChange();
    // Coordinates that took a point kept out of the TIN: the point's own height
    // stands. A point without a height stays out of the TIN, its placeholder 0
    // no ground.
    int32_t heightless = 0, firstHeightless = 0;
    stKeptWithoutHeight kept;
    for (const stCoordinate& c : coordinates) {
        if (g_BndList[0] >= BND_FILE_MAX_POINTS) {
            CString text;
            text.Format("外周点が %d 点を超えるため、残りの座標は読み込みませんでした。", BND_FILE_MAX_POINTS);
            ReportMessage(text, MB_OK | MB_ICONERROR);
            break;
        }
        int32_t point = FindPointNear(c.x, c.y);
        if (point) {
            stRndPoint& p = g_RndPoints[point];
            const int16_t flag1 = p.flag1;
            if (!TakeIntoTin(p)) kept.Note(point);
            else if (flag1 != 0 && heightless++ == 0) firstHeightless = point;
            if (pointsChanged && (p.flag1 != flag1 || p.flag2 != 0)) *pointsChanged = true;
            p.flag2 = 0;
            p.state = RND_STATE_OUTLINE;
        } else {
            point = AppendOutlinePoint();
            if (!point) continue;
            g_RndCount += 1;
            if (pointsChanged) *pointsChanged = true;
            stRndPoint& p = g_RndPoints[point];
            p.X = c.x;
            p.Y = c.y;
            p.Z = c.z;
            p.flag1 = 0;
            p.flag2 = 0;
            p.state = RND_STATE_OUTLINE;
            p.name[0] = '\0';
        }
        AppendToOutline(point);
    }
    if (heightless > 0) {
        ReportMessage(StringPrintf(HEIGHTLESS_TAKEN_TEXT, path ? path : "", static_cast<int>(heightless),
                                   PointByNumberAndName(firstHeightless).c_str())
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    if (kept.count > 0) {
        ReportMessage(StringPrintf(HEIGHTLESS_KEPT_TEXT, path ? path : "", static_cast<int>(kept.count),
                                   PointByNumberAndName(kept.example).c_str())
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

// ---- TIN ".TRI" ------------------------------------------------------------------------------------

int WriteTriFile(CSaveSet& set)
{
    char path[MAX_PATH];
    CompanionPath(g_DataFilePath, ".TRI", path);
    if (!g_TriValid) return RemoveFromSaveSet(set, path) ? -1 : 1;
    if (!MayReplaceCompanion(path)) return 1;
    FILE* fp = OpenSaveSetFile(set, path, "wb");
    if (!fp) return 1;
    CDocFileBusy busy;
    CFileProgress progress("三角網保存中 ", static_cast<uint64_t>(std::max(g_TriLineCount, 0)));
    const int32_t header[4] = {0, g_TriFlag, g_TriLineCount, TRI_HEADER_LAST};
    bool ok = std::fwrite(header, sizeof(header), 1, fp) == 1;

    std::vector<int32_t> block(WRITE_BLOCK_RECORDS * 4);
    size_t used = 0;
    for (int32_t i = 1; ok && i <= g_TriLineCount; ++i) {
        const stTriLine& line = g_TriLines[i];
        int32_t* r = block.data() + used * 4;
        r[0] = line.start;
        r[1] = line.end;
        r[2] = line.left;
        r[3] = line.right;
        if (++used == WRITE_BLOCK_RECORDS || i == g_TriLineCount) {
            ok = std::fwrite(block.data(), TRI_RECORD_BYTES, used, fp) == used;
            used = 0;
            progress.Pacer().Tick(static_cast<uint64_t>(i));
        }
    }
    if (!CloseSaveSetFile(set, fp, ok, path)) return 1;
    WarnOfTurnedTrianglesAsWritten();
    return 0;
}

int ReadTriFile(FILE* fp, const char* path)
{
    if (!fp) return -1;
    int32_t header[4] = {};
    stFileCheck check = ReadTriHeader(fp, header);
    if (!check.Sound()) {
        ShowCompanionRefused(path, check);
        return -1;
    }
    const int32_t m = header[TRI_HEADER_COUNT];
    if (m == 0) return -1;

    // Pass 1 checks every record before memory is taken for them, pass 2 reads
    // them into lines of its own: a file changed between the passes is refused
    // with the TIN held before untouched.
    CDocFileBusy busy;
    const int64_t bytes = std::max<int64_t>(StreamBytes(fp), 0);
    CFileProgress progress(" 三角網データ読込中", static_cast<uint64_t>(bytes) * 2);
    check = CheckTriRecords(fp, m, g_RndCount, progress.Progress(), 0);
    if (!check.Sound()) {
        ShowCompanionRefused(path, check);
        return -1;
    }
    const auto noMemory = [path] {
        ShowTinNoMemory();
        NoteUnreadCompanion(path);
        return -1;
    };
    std::vector<stTriLine> read;
    try {
        read.resize(static_cast<size_t>(m));
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    std::fseek(fp, TRI_HEADER_BYTES, SEEK_SET);
    check = ReadTriRecords(fp, m, g_RndCount, read.data(), progress.Progress(), static_cast<uint64_t>(bytes));
    if (!check.Sound()) {
        ShowCompanionRefused(path, check);
        return -1;
    }
    const int32_t capacity = CalcTriLineLoadCapacity(m, g_RndCount, g_TriLineCapacity);
    if (capacity < 0 || (capacity != g_TriLineCapacity && ResizeTriLineArray(capacity) != 0) || !g_TriLines)
        return noMemory();
    g_TriLineCapacity = capacity;
    std::copy(read.begin(), read.end(), &g_TriLines[1]);
    g_TriLineCount = m;
    WriteTriLineEndRecord(g_TriLines, g_TriLineCount);
    g_TriFlag = header[TRI_HEADER_FLAG];
    // The point file's columns do not hold every double: a triangle whose corners
    // lie a hair apart may have come back turned over. Told, the TIN kept as read.
    const stTurnedTriangles turned = FindTurnedTriangles(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    if (turned.count > 0) ShowTurnedTriangles(g_DataFilePath, turned.count, turned.first, false);
    return 0;
}
