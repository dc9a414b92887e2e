// The run of the heights dialog: loading with its messages, the search with its
// progress and abort key, the output and the append to the document's points.

#include "mesh/HeightCalcRun.h"

#include "alignment/JdnInfo.h"
#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "frame/MainFrm.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "tin/TriMeshSearch.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Computes heights for a list of coordinates on a triangulated reference terrain, writes them to a
// file and, if asked, appends them to the document's points. RunHeightCalc leads: it loads the
// terrain into m_Ref and the list into m_Input, stops when their extents do not overlap, then lets
// Search fill in the list and WriteAndAppend output it. These steps hand their data on through the
// members, so their order is fixed. A failed load, read or write shows its own message and returns
// false, which leaves RunHeightCalc only the status line to set.
constexpr UINT IDS_CALC_NO_MEMORY = 5845;   // "計算用メモリを確保できませんでした。"
constexpr UINT IDS_POINT_COUNTER = 5490;    // "計算座標数[%6ld]"
constexpr UINT IDS_Q_TO_ABORT = 5182;       // "[Qキー]:中止"
constexpr int BAR_PERCENT = 40;
// Coordinates searched between two looks at the progress and the Q key.
constexpr int64_t SEARCH_BLOCK = 32768;

constexpr char MSG_OPEN_FAILED[] = "%s が開けませんでした。";
constexpr char MSG_FEW_POINTS[] = "%s\n点数が 2点以下です。";
constexpr char MSG_FEW_LINES[] = "%s\n面数が 0 です。";
constexpr char MSG_NO_INPUT[] = "%s\n点数が 0点です。";
constexpr char MSG_NONE_COMPUTED[] = "%s\n\n【基準地形データ】上の座標がなく、標高を求めた点がありません。ファイルは書き込んでいません。";
constexpr char STATUS_NONE_COMPUTED[] = "標高を求めた点がありません。";
constexpr char MSG_DISJOINT[] = "【基準地形データ】 %s%s\n【任意座標データ】 %s%s\n\n"
                                "【基準地形データ】上に【任意座標データ】がありません。";
constexpr char STATUS_DISJOINT[] = "【基準地形データ】上に【任意座標データ】がありません。";
constexpr char STATUS_LOADING_REF[] = "基準地形データの読込中 ...";
constexpr char STATUS_REF_FAILED[] = "基準地形データの読込に失敗しました。";
constexpr char STATUS_LOADING_INPUT[] = "任意座標データの読込中 ...";
constexpr char STATUS_RUNNING[] = "計算中...";
constexpr char STATUS_ABORTED[] = "処理は中断されました。";
constexpr char STATUS_DONE[] = " %d 点 ( %s )";
constexpr char MSG_SLOW_SEARCH[] = "メモリ領域が確保できない為、処理に時間がかかります。\n処理を続けますか ?";
constexpr char MSG_ABORT_QUESTION[] = "中止しますか ?";
constexpr char BAR_READING[] = " 座標データ読込 ";
constexpr char JDN_MAPPING[] = "Triangle mapping...";

// The format must hold exactly one %s, since the path is the only argument passed.
void ShowPathMessage(const char* format, const char* path, UINT type = MB_OK)
{
    CString text;
    text.Format(format, path);
    AfxMessageBox(text, type);
}

void ShowCalcNoMemory() { AfxMessageBox(LoadStringOrEmpty(IDS_CALC_NO_MEMORY), MB_OK | MB_ICONERROR); }

}   // namespace

void CHeightCalcRun::ReleaseReference()
{
    // Assigning an empty value drops the loaded terrain. Repeating it does no harm, which matters
    // because the destructor calls it again after a failed load already did.
    m_Ref = stHeightReference{};
}

bool CHeightCalcRun::LoadReferenceTerrain(const char* path)
{
    const stHeightLoadResult r = LoadHeightReference(path, &m_Ref);
    switch (r.code) {
    case HEIGHT_LOAD_OK:
        // Turned triangles are reported, but the load still counts as a success.
        if (r.turned.count > 0) ShowTurnedTriangles(path, r.turned.count, r.turned.first, false);
        return true;
    case HEIGHT_LOAD_NO_MEMORY:
        ShowCalcNoMemory();
        break;
    case HEIGHT_LOAD_OPEN_FAILED:
        // The terrain is more than one file, so the message names the one that failed, which need
        // not be the path passed in.
        ShowPathMessage(MSG_OPEN_FAILED, r.failedPath.c_str());
        break;
    case HEIGHT_LOAD_REFUSED:
        ShowFileRefused(r.failedPath.c_str(), r.check);
        break;
    case HEIGHT_LOAD_FEW_POINTS:
        ShowPathMessage(MSG_FEW_POINTS, r.failedPath.c_str());
        break;
    // Every code without a case of its own ends here and is reported as a lack of faces; a new
    // load code needs its own case above.
    default:
        ShowPathMessage(MSG_FEW_LINES, r.failedPath.c_str());
        break;
    }
    return false;
}

bool CHeightCalcRun::ReadInputPoints(const char* path)
{
    // The list and its extents are emptied first, so a file that cannot be opened leaves nothing
    // of an earlier run behind.
    m_Input.clear();
    m_InMinX = m_InMinY = m_InMaxX = m_InMaxY = 0.0;
    // The pointer closes the file on every return below.
    const std::unique_ptr<FILE, int (*)(FILE*)> in(kfopen(path, "rt"), &std::fclose);
    if (!in) {
        ShowPathMessage(MSG_OPEN_FAILED, path);
        return false;
    }
    const int64_t bytes = StreamBytes(in.get());
    stFileCheck check;
    stHeightCalcNamesCut cut;
    bool read;
    {
        // The total is kept at 1 or more: a 1000-byte file gives 999, an empty one max(-1, 1) = 1.
        // The inner scope ends the progress display before any message box opens.
        CFileProgress progress(BAR_READING, static_cast<uint64_t>(std::max<int64_t>(bytes - 1, 1)));
        read = ReadHeightCalcInput(in.get(), IsRndPath(path), &m_Input, &check, progress.Progress(), &cut);
    }
    if (!read) {
        // In this reader's result FILE_BAD_COUNT is told as a memory shortage; other damage goes
        // to the general refusal message.
        if (check.damage == FILE_BAD_COUNT)
            ShowCalcNoMemory();
        else
            ShowFileRefused(path, check);
        return false;
    }
    // A file that reads well but holds no coordinate is a failure too, so Search and its
    // percentage always have at least one point.
    if (m_Input.empty()) {
        ShowPathMessage(MSG_NO_INPUT, path);
        return false;
    }
    // Names the list cannot hold whole are told once; the run goes on with them cut.
    if (cut.count > 0) AfxMessageBox(HeightCalcNamesCutText(path, cut).c_str(), MB_OK | MB_ICONINFORMATION);
    HeightCalcListBox(m_Input, &m_InMinX, &m_InMinY, &m_InMaxX, &m_InMaxY);
    return true;
}

bool CHeightCalcRun::Search(bool* aborted)
{
    const int64_t n = static_cast<int64_t>(m_Input.size());
    CTriMeshSearch grid;
    // BuildGrid returns 0 on success. Anything else leads to the slow search over the terrain's
    // lines, if the user agrees.
    const bool built = grid.BuildGrid(m_Ref.points.data(), m_Ref.pointCount, m_Ref.lines.data(), m_Ref.lineCount) == 0;
    CProgressBar bar("", BAR_PERCENT, static_cast<uint64_t>(n));
    SetJdnInfoLines(LoadStringOrEmpty(IDS_Q_TO_ABORT), nullptr);
    m_Abort = false;
    std::vector<stTriLineBox> boxes;
    if (!built) {
        if (AfxMessageBox(MSG_SLOW_SEARCH, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Declining the slow search is treated as an abort. The return value is true either
            // way, so the caller has to look at *aborted.
            m_Abort = true;
            *aborted = true;
            return true;
        }
        // Without boxes the slow search still works, only slower.
        HeightCalcLineBoxes(m_Ref, &boxes);
    }
    // The grid search takes the points in this order; an empty order is passed on as null. The
    // slow search goes straight through the list.
    const std::vector<int32_t> order = built ? HeightCalcSpatialOrder(m_Input.data(), n) : std::vector<int32_t>{};
    CProgressPacer pace(&bar, JdnInfoWindow());
    // Slow blocks hold 32768 / 64 = 512 points, so the key and the progress are still looked at
    // often although each point takes longer.
    const int64_t block = built ? SEARCH_BLOCK : SEARCH_BLOCK / 64;
    for (int64_t first = 0; first < n && !m_Abort; first += block) {
        // last is exclusive: 70000 points with the grid run as 0 to 32768, 32768 to 65536 and
        // 65536 to 70000.
        const int64_t last = std::min(n, first + block);
        if (built)
            HeightCalcSearchBody(grid, m_Input.data(), order.empty() ? nullptr : order.data(), first, last, 0);
        else
            HeightCalcSlowSearch(m_Ref, boxes.empty() ? nullptr : boxes.data(), m_Input.data(), first, last);
        // The key is read after every block; the texts move at the pacer's rate.
        if (pace.AbortKey('Q')) m_Abort = AfxMessageBox(MSG_ABORT_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (!pace.Tick(static_cast<uint64_t>(last))) continue;
        CString percent;
        // After the first block of 70000 points this shows 46.81 %.
        percent.Format(" %.2f %%", static_cast<double>(last) * (100.0 / static_cast<double>(n)));
        bar.m_strMessage = percent;
        bar.Resize();
        char counter[THOUSANDS_MAX_BYTES];
        // The cast to long matches the %6ld in the resource string.
        std::snprintf(counter, sizeof(counter), LoadStringOrEmpty(IDS_POINT_COUNTER), static_cast<long>(last));
        InsertThousandsSeparators(counter);
        SetJdnInfoLines(nullptr, counter);
    }
    grid.Release();
    *aborted = m_Abort;
    return true;
}

bool CHeightCalcRun::WriteAndAppend(int32_t* outputCount)
{
    // The extension of the output path decides both the header lines and the layout of each line.
    const bool rnd = IsRndPath(m_OutputPath);
    int32_t count = 0;
    // This test for which points go out is repeated in the loops below. They must stay alike,
    // because count is also the room reserved for the append.
    for (const stHeightCalcPoint& p : m_Input)
        if (p.computed || m_OutputUncomputed) ++count;
    // Nothing to write: the file the user chose stays as it was.
    if (count == 0) {
        ShowPathMessage(MSG_NONE_COMPUTED, m_OutputPath);
        SetStatus(STATUS_NONE_COMPUTED);
        return false;
    }
    // Room for the whole append before anything is written, so that a shortage
    // leaves both the points and the file as they were.
    if (m_AppendToRandom && count > 0 && EnsureRndRoomFor(count) != 0) {
        ShowCalcNoMemory();
        return false;
    }
    CSaveSet set;
    // When no temporary name is given, the failure is reported like a file that would not open.
    const char* temp = set.Add(m_OutputPath);
    FILE* fp = temp ? kfopen(temp, "wt") : nullptr;
    if (!fp) {
        ShowPathMessage(MSG_OPEN_FAILED, m_OutputPath);
        return false;
    }
    bool written = true;
    if (rnd)
        for (int k = 0; k < RND_HEADER_LINES && written; ++k)
            written = std::fprintf(fp, "%s\n", DOC_ASTERISK_LINE) >= 0;
    // written is only ever set to false here, so one bad line spoils the file even if later lines
    // succeed.
    for (const stHeightCalcPoint& p : m_Input) {
        if (!p.computed && !m_OutputUncomputed) continue;
        // A number wider than its columns gives no line: the file is not put in place.
        const std::string line = FormatHeightCalcLine(p, rnd);
        if (line.empty() || std::fputs(line.c_str(), fp) < 0) written = false;
    }
    // The order of these tests matters: the stream is closed even after a failed line, and Commit
    // runs only when the closing and all lines succeeded. Returning here also keeps the document's
    // points unchanged, as the append comes later.
    if (!CloseWrittenStream(fp) || !written || !set.Commit()) {
        ShowWriteFailed(m_OutputPath);
        return false;
    }
    // A name longer than the point file's name columns is shortened in a point-file
    // output and in the points added alike, its trailing number kept, and the user
    // told once: a save or a read would cut it without a word.
    stShortenedNames shortened;
    // The document's point array counts from 1, so the loop includes g_RndCount itself.
    if (m_AppendToRandom)
        for (int32_t k = 1; k <= g_RndCount; ++k)
            NoteHeldName(std::string_view(g_RndPoints[k].name, RND_NAME_BYTES), &shortened);
    if (rnd || m_AppendToRandom)
        for (const stHeightCalcPoint& p : m_Input)
            if (p.computed || m_OutputUncomputed) FitRndName(std::string_view(p.name, sizeof p.name), &shortened);
    if (m_AppendToRandom) {
        for (const stHeightCalcPoint& p : m_Input) {
            if (!p.computed && !m_OutputUncomputed) continue;
            // The count is raised before it is used as index: with 10 points present, the first
            // new one goes to slot 11. EnsureRndRoomFor has already made the room.
            stRndPoint& r = g_RndPoints[++g_RndCount];
            ClearRndPoint(&r);
            r.X = p.X;
            r.Y = p.Y;
            r.Z = p.Z;
            r.flag1 = static_cast<int16_t>(p.computed ? 0 : 1);   // no height of the terrain: kept out of a TIN
            const std::string name = FitRndName(std::string_view(p.name, sizeof p.name));
            // Copies the name's bytes without a terminator; the rest of the field stays as
            // ClearRndPoint left it.
            std::memcpy(r.name, name.data(), name.size());
        }
        // The end record depends on the final count, so it is written after the last point is in
        // place.
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        if (count > 0) {
            MarkModified(DATA_PART_POINTS);
            g_RndValid = 1;
        }
    }
    if (shortened.count > 0) AfxMessageBox(ShortenedNamesText(shortened).c_str(), MB_OK | MB_ICONINFORMATION);
    *outputCount = count;
    return true;
}

bool CHeightCalcRun::RunHeightCalc(int32_t* outputCount)
{
    CDocFileBusy busy;
    CWnd* window = RunWindow();
    // The window stays disabled during the run so that its controls cannot change the paths and
    // options in use.
    if (window) window->EnableWindow(FALSE);
    // The destructor enables the window again on every return path. Being declared after busy, it
    // runs before busy ends.
    struct stEnableAgain {
        CWnd* w;
        ~stEnableAgain()
        {
            if (w) w->EnableWindow(TRUE);
        }
    } enableAgain{window};
    *outputCount = 0;

    SetStatus(STATUS_LOADING_REF);
    if (!LoadReferenceTerrain(m_ReferencePath)) {
        SetStatus(STATUS_REF_FAILED);
        // A failed load may leave part of the terrain in m_Ref.
        ReleaseReference();
        return false;
    }
    SetStatus("");
    m_Abort = false;
    SetStatus(STATUS_LOADING_INPUT);
    if (!ReadInputPoints(m_CoordinatePath)) return false;
    SetStatus("");

    // Tested before the search, because without a common area no coordinate can lie on the
    // terrain.
    if (!HeightExtentsOverlap(m_Ref, m_Input)) {
        char refName[_MAX_FNAME], refExt[_MAX_EXT], inName[_MAX_FNAME], inExt[_MAX_EXT];
        _splitpath(m_ReferencePath, nullptr, nullptr, refName, refExt);
        _splitpath(m_CoordinatePath, nullptr, nullptr, inName, inExt);
        CString text;
        text.Format(MSG_DISJOINT, refName, refExt, inName, inExt);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        SetStatus(STATUS_DISJOINT);
        return false;
    }

    SetStatus(STATUS_RUNNING);
    bool aborted = false;
    bool done;
    {
        CJdnInfoScope info(JDN_MAPPING, "");
        Search(&aborted);
        // An abort skips the writing, so the output file and the document's points stay untouched.
        done = aborted || WriteAndAppend(outputCount);
    }
    // Posted rather than sent, so the command waits in the queue instead of running inside this
    // call.
    if (m_AppendToRandom && g_MainFrame) g_MainFrame->PostMessage(WM_COMMAND, ID_VIEW_WHOLE, 0);
    if (aborted) {
        SetStatus(STATUS_ABORTED);
        return false;
    }
    if (!done) return false;
    CString status;
    // The cast is needed because a CString object is not to be passed through variable arguments
    // where %s expects a char pointer.
    status.Format(STATUS_DONE, *outputCount, static_cast<const char*>(m_OutputPath));
    FormatWithSeparators(status);
    SetStatus(status);
    return true;
}
