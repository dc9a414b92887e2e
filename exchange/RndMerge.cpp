// Merging a point file into the points in memory along a polygon, into a new
// file or into the document; see RndMerge.h.

#include "exchange/RndMerge.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/PlaneGeometry.h"
#include "app/PolygonIndex.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/SaveSet.h"
#include "app/ViewRequests.h"
#include "platform/res/Resources.h"
#include "points/LineCodes.h"
#include "tin/TinMessages.h"
#include "tin/TinOrder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_NO_POINT_MEMORY = 5393;   // "ランダムデータのメモリ確保に失敗しました"
constexpr int ESTIMATE_BLOCK = 256;
constexpr int64_t ESTIMATE_RETURNS = 100000;
constexpr int32_t PRESIZE_MARGIN = 64;       // records added to the estimate
constexpr int32_t APPEND_MIN_FREE = 51;      // fewer free records: grow
constexpr int32_t APPEND_GROW_STEP = 100000;
constexpr char WRITTEN_TEXT[] = "%s Points Written";
constexpr char ADDED_TEXT[] = "%s Points ";
constexpr char CANNOT_OPEN[] = "%s\nを開けませんでした。";
constexpr char MERGE_STOPPED[] = "%s\nの合成を中止しました。点とTINは合成前のままです（何も合成していません）。";
constexpr char NO_POINTS_MERGED[] = "%s\nには点として読める行がないため、何も合成していません。";
constexpr char FILE_MERGE_STOPPED[] = "%s\nの合成を中止しました。\n%s\nは書き出していません。";
constexpr char NOT_WRITTEN[] = "%s 点は値が書式の桁に収まらないため書き出しませんでした。";

// The polygon of an outline list as an index; false for fewer than three points
// or an entry naming no point.
bool BuildPolygon(const int32_t* list, CPolygonIndex* index)
{
    if (!list || !g_RndPoints) return false;
    const int32_t n = list[0];
    if (n < 3 || n >= BND_LIST_ENTRIES - 1) return false;
    std::vector<double> xs(static_cast<size_t>(n) + 1), ys(static_cast<size_t>(n) + 1);
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t p = list[k == n ? 1 : k + 1];
        if (p < 1 || p > g_RndCount) return false;
        xs[static_cast<size_t>(k)] = g_RndPoints[p].X;
        ys[static_cast<size_t>(k)] = g_RndPoints[p].Y;
    }
    return index->Build(xs.data(), ys.data(), n + 1);
}

// A point in memory that the file's points replace: marked outside
// (MarkPointsInPolygon calls a point on the ring outside) and outside the
// polygon. On the boundary it stays, as the file's points there go: a point on
// the boundary is kept once, not lost from both.
bool OutsideInMemory(const stRndPoint& p, const CPolygonIndex& polygon)
{
    return p.flag2 != 0 && polygon.Outside(p.X, p.Y);
}

void ShowCannotOpen(const char* path)
{
    CString text;
    text.Format(CANNOT_OPEN, path ? path : "");
    TinReportMessage(text, MB_OK | MB_ICONERROR);
}

// The view's bar of one pass while it lives.
class CMergeBar {
public:
    CMergeBar(RndMergeView& view, int64_t estimate) : m_view(view) { m_view.StartBar(estimate); }
    ~CMergeBar() { m_view.EndBar(); }
    CMergeBar(const CMergeBar&) = delete;
    CMergeBar& operator=(const CMergeBar&) = delete;

private:
    RndMergeView& m_view;
};

// The view's progress window, closed at the latest when this goes.
class CMergeWindow {
public:
    explicit CMergeWindow(RndMergeView& view) : m_view(view) { m_view.OpenWindow(); }
    ~CMergeWindow() { m_view.CloseWindow(); }
    CMergeWindow(const CMergeWindow&) = delete;
    CMergeWindow& operator=(const CMergeWindow&) = delete;

private:
    RndMergeView& m_view;
};

bool SkipHeader(CLineReader& lines)
{
    const char* line;
    size_t length;
    for (int i = 0; i < RND_HEADER_LINES; ++i)
        if (!lines.Next(&line, &length)) return !lines.Failed() && !lines.TooLong();
    return true;
}

// Room for one more point behind g_RndCount; false when the array cannot grow
// (capacity and block as they were).
bool RoomForOneMore()
{
    if (static_cast<int64_t>(g_RndCapacity) - 2 - g_RndCount >= APPEND_MIN_FREE) return true;
    const int64_t capacity = static_cast<int64_t>(g_RndCapacity) + APPEND_GROW_STEP;
    if (capacity > INT32_MAX || ResizeRndArray(static_cast<int32_t>(capacity)) != 0) return false;
    g_RndCapacity = static_cast<int32_t>(capacity);
    return true;
}

// The TIN of the file's companion behind the TIN in memory: the lines there are
// negated (a missing left triangle becomes the negated start), the file's point
// numbers move past the `base` points there were. Lines with a point field
// (ends or apexes) naming no point the file gave are left out. movedAt: a line
// that was no point before a point of the file (stRndReadCount); the points
// after it moved up, and whether the ".tri" counted that line the file does not
// say, so the TIN is not merged (said, naming the ".tri").
void AppendCompanionTin(const char* path, int32_t base, int64_t movedAt, RndMergeView& view)
{
    std::vector<stTriLine> records;
    if (ReadTriCompanion(path, &records, [&view] { view.CloseWindow(); }) <= 0) return;
    if (movedAt > 0) {
        view.CloseWindow();
        ShowTinNotPaired(CompanionOf(path, ".tri").c_str(), movedAt, true);
        return;
    }
    WarnOfTurnedCompanionTriangles(path, g_RndPoints + base, g_RndCount - base, records, [&view] { view.CloseWindow(); });
    const int64_t asked = 2 * (static_cast<int64_t>(g_TriLineCount) + static_cast<int64_t>(records.size()));
    if (asked >= g_TriLineCapacity) {
        if (asked > INT32_MAX || ResizeTriLineArray(static_cast<int32_t>(asked)) != 0 || !g_TriLines) {
            view.CloseWindow();
            ShowTinNoMemory();
            return;
        }
        g_TriLineCapacity = static_cast<int32_t>(asked);
    }
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        const int32_t start = -std::abs(TriPoint(l.start));
        l.left = l.left == TRI_NO_SIDE ? start : -std::abs(TriPoint(l.left));
        l.start = start;
        l.end = -std::abs(TriPoint(l.end));
        l.right = -std::abs(TriPoint(l.right));
    }
    const int32_t fileCount = g_RndCount - base;
    int32_t n = g_TriLineCount;
    for (const stTriLine& r : records) {
        const int32_t s = MergedPoint(r.start, base, fileCount), e = MergedPoint(r.end, base, fileCount);
        const int32_t rt = MergedPoint(r.right, base, fileCount);
        const int32_t lt = r.left == TRI_NO_SIDE ? TRI_NO_SIDE : MergedPoint(r.left, base, fileCount);
        if (!s || !e || !rt || !lt) continue;
        g_TriLines[++n] = {s, e, lt, rt, 0};
    }
    g_TriLineCount = n;
    WriteTriLineEndRecord(g_TriLines, n);
    g_TriValid = -1;
    RenewDocumentTinOrder();
}

} // namespace

CString MergeCountText(int64_t value)
{
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%lld", static_cast<long long>(value));
    InsertThousandsSeparators(digits);
    return CString(digits);
}

int64_t EstimateLineCount(const char* path)
{
    FILE* fp = kfopen(path, "rb");
    if (!fp) return 0;
    const int64_t length = StreamBytes(fp);
    char block[ESTIMATE_BLOCK];
    int64_t bytes = 0, returns = 0;
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof(block), fp);
        bytes += static_cast<int64_t>(got);
        returns += std::count(block, block + got, '\r');
        if (returns > ESTIMATE_RETURNS || got < sizeof(block)) break;
    }
    std::fclose(fp);
    returns = std::max<int64_t>(returns, 1);
    return std::max<int64_t>(length, 0) / (bytes / returns + 1);
}

bool MergeRndFiles(const int32_t* list, const char* inPath, const char* outPath, RndMergeView& view)
{
    CPolygonIndex polygon;
    if (!BuildPolygon(list, &polygon)) return false;
    const int64_t estimate = EstimateLineCount(inPath);
    FILE* in = kfopen(inPath, "rb");
    if (!in) {
        ShowCannotOpen(inPath);
        return false;
    }
    CSaveSet set;
    const char* temp = set.Add(outPath);
    FILE* out = temp ? kfopen(temp, "wb") : nullptr;
    if (!out) {
        std::fclose(in);
        ShowCannotOpen(outPath);
        return false;
    }

    int64_t written = 0, unwritable = 0, read = 0;
    stRndReadCount skipped;
    bool ok = true, stopped = false;
    {
        CDocFileBusy busy;
        CMergeBar bar(view, estimate);
        char header[RND_HEADER_LINES * (RND_HEADER_ASTERISKS + 2)];
        const int headerBytes = FormatRndHeader(0, header);
        ok = std::fwrite(header, 1, static_cast<size_t>(headerBytes), out) == static_cast<size_t>(headerBytes);

        char text[RND_LINE_CHARS + 2];
        for (int32_t i = 1; ok && i <= g_RndCount; ++i) {
            const stRndPoint& p = g_RndPoints[i];
            if (OutsideInMemory(p, polygon)) continue;
            stRndPoint q = p;
            q.flag2 = 0;
            if (!FormatRndLine(&q, text)) {
                ++unwritable;
                continue;
            }
            ok = std::fwrite(text, 1, sizeof(text), out) == sizeof(text);
            ++written;
        }

        CLineReader lines(in);
        ok = ok && SkipHeader(lines);
        const char* line;
        size_t length;
        stRndPoint scratch;
        while (ok && lines.Next(&line, &length)) {
            ++read;
            if (IsBlankLine(line, length)) {
            } else if (!ParseRndLine(line, length, &scratch)) {
                // A line that is no point is not carried into the new file: counted and named after the merge.
                if (skipped.skipped < RND_SKIPPED_NOTED) skipped.skippedLines[skipped.skipped] = lines.LineNumber();
                ++skipped.skipped;
            } else if (polygon.Outside(scratch.X, scratch.Y)) {
                ok = std::fwrite(line, 1, length, out) == length && std::fwrite("\r\n", 1, 2, out) == 2;
                ++written;
            }
            if (!view.Step(read)) {
                stopped = true;
                break;
            }
        }
        if (!lines.EndDamage().Sound()) {
            std::fclose(in);
            std::fclose(out);
            set.Fail();
            ShowFileRefused(inPath, lines.EndDamage());
            return false;
        }
    }
    std::fclose(in);
    ok = CloseWrittenStream(out) && ok;
    if (stopped) {
        set.Fail();
        CString text;
        text.Format(FILE_MERGE_STOPPED, inPath, outPath);
        TinReportMessage(text, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!ok) set.Fail();
    if (!ok || !set.Commit()) {
        ShowWriteFailed(outPath);
        return false;
    }
    CString status;
    status.Format(WRITTEN_TEXT, MergeCountText(written).GetString());
    ShowStatusText(status);
    if (unwritable > 0) {
        CString text;
        text.Format(NOT_WRITTEN, MergeCountText(unwritable).GetString());
        TinReportMessage(text, MB_OK | MB_ICONWARNING);
    }
    ShowSkippedLines(inPath, skipped);
    return true;
}

bool MergeRndIntoDocument(const int32_t* list, const char* path, RndMergeView& view)
{
    CPolygonIndex polygon;
    if (!BuildPolygon(list, &polygon)) return false;

    // The file is checked whole first: a damaged one adds nothing.
    FILE* fp = kfopen(path, "rb");
    if (!fp) {
        ShowCannotOpen(path);
        return false;
    }
    const stFileCheck check = CheckRndStream(fp);
    if (!check.Sound() && check.damage != FILE_NO_POINTS) {
        std::fclose(fp);
        ShowFileRefused(path, check);
        return false;
    }

    // The message is fetched now: when memory runs out, loading it may fail too.
    const CString noMemory = LoadStringOrEmpty(IDS_NO_POINT_MEMORY);
    const int64_t estimate = EstimateLineCount(path);
    const int64_t presized = static_cast<int64_t>(g_RndCapacity) + estimate + PRESIZE_MARGIN;
    if (presized <= INT32_MAX && ResizeRndArray(static_cast<int32_t>(presized)) == 0)
        g_RndCapacity = static_cast<int32_t>(presized);

    CLineReader lines(fp);
    SkipHeader(lines);
    const int32_t base = g_RndCount;
    CMergeWindow window(view);
    bool grown = true, stopped = false;
    stRndReadCount skipped;
    // The marks of the points in memory as they were: a stopped merge puts them back.
    std::vector<std::pair<int16_t, uint8_t>> heldMarks;
    heldMarks.reserve(static_cast<size_t>(base));
    for (int32_t i = 1; i <= base; ++i) heldMarks.emplace_back(g_RndPoints[i].flag1, g_RndPoints[i].flag2);
    {
        CDocFileBusy busy;
        CMergeBar bar(view, estimate);
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            stRndPoint& p = g_RndPoints[i];
            if (OutsideInMemory(p, polygon) || p.flag1 == 1) {
                p.flag1 = 1;
                p.flag2 = 1;
            } else {
                p.flag2 = 0;
            }
        }
        const char* line;
        size_t length;
        stRndPoint read;
        while (lines.Next(&line, &length)) {
            if (IsBlankLine(line, length)) continue;
            if (!ParseRndLine(line, length, &read)) {
                // A line that is no point is not merged: counted and named after the merge.
                if (skipped.skipped < RND_SKIPPED_NOTED) skipped.skippedLines[skipped.skipped] = lines.LineNumber();
                ++skipped.skipped;
                continue;
            }
            if (skipped.skipped > 0 && skipped.movedAt == 0) skipped.movedAt = skipped.skippedLines[0];
            if (!RoomForOneMore()) {
                grown = false;
                break;
            }
            const bool outside = polygon.Outside(read.X, read.Y);
            stRndPoint& p = g_RndPoints[++g_RndCount];
            p = read;
            p.flag2 = 0;
            p.clipCode = 0;
            if (!outside) p.flag1 = 1;
            WriteRndEndRecord(g_RndPoints, g_RndCount);
            if (!view.Step(g_RndCount - base)) {
                stopped = true;
                break;
            }
        }
    }
    std::fclose(fp);
    // The points read so far go and the marks of the points held are put back.
    const auto mergeNothing = [&] {
        g_RndCount = base;
        for (int32_t i = 1; i <= base; ++i) {
            g_RndPoints[i].flag1 = heldMarks[static_cast<size_t>(i - 1)].first;
            g_RndPoints[i].flag2 = heldMarks[static_cast<size_t>(i - 1)].second;
        }
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        view.CloseWindow();
    };
    if (stopped) {
        // All or nothing.
        mergeNothing();
        CString text;
        text.Format(MERGE_STOPPED, path);
        TinReportMessage(text, MB_OK | MB_ICONINFORMATION);
        RedrawMainViewFull();
        return false;
    }
    // The file changed since it was checked (a line too long, a read error): nothing of it is merged.
    if (!lines.EndDamage().Sound()) {
        mergeNothing();
        ShowFileRefused(path, lines.EndDamage());
        RedrawMainViewFull();
        return false;
    }
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    const int32_t added = g_RndCount - base;
    // A file that gave no point merges nothing: the held points outside the
    // outline stay in use and the outline stays.
    if (added == 0) {
        mergeNothing();
        if (!grown)
            TinReportMessage(noMemory, MB_OK | MB_ICONERROR);
        else if (skipped.skipped > 0)
            ShowSkippedLines(path, skipped);
        else {
            CString text;
            text.Format(NO_POINTS_MERGED, path);
            TinReportMessage(text, MB_OK | MB_ICONINFORMATION);
        }
        RedrawMainViewFull();
        return false;
    }
    MarkModified(DATA_PART_POINTS);
    CString status;
    status.Format(ADDED_TEXT, MergeCountText(added).GetString());
    ShowStatusText(status);
    ShowSkippedLines(path, skipped);
    // Line codes of the file that points in memory carry already would join the
    // two surveys in the numbering: said, the names are left as they are.
    if (added > 0) {
        const std::string shared = RepeatedLineCodesText(base + 1, path);
        if (!shared.empty()) TinReportMessage(shared.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    if (!grown) {
        view.CloseWindow();
        TinReportMessage(noMemory, MB_OK | MB_ICONERROR);
        return true;
    }
    AppendCompanionTin(path, base, skipped.movedAt, view);
    view.CloseWindow();
    RedrawMainViewFull();
    return true;
}
