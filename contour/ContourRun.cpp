/*
 * Traces the contour levels in batches and writes them to the work files in rising order.
 * RunContourCalculation checks the TIN and the interval, asks about existing contours, allocates
 * the buffers, opens the files and the progress window, and passes WriteContourLevels a stop
 * function that polls the Q key. The levels, limits and tolerance come from globals, and
 * g_ContourCurrentLevel is both the loop's position and the level reported as progress.
 * CContourRunScope frees the buffers and enables the windows again however the run ends. Setting
 * g_ContourValid and the modified mark is left to ApplyContourRunResult, which takes the run's
 * result.
 */
#include "contour/ContourRun.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/GroundResults.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourProgress.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "frame/MainFrm.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "render/Scene.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_SPLINE_LIMIT = 5711;      // "等高線ライン数が制限に達しました。\n..."
constexpr UINT IDS_ABORT_QUESTION = 5712;    // "等高線計算を中止してよろしいですか"
constexpr UINT IDS_FINISHED = 5713;          // "等高線計算終了"
constexpr UINT IDS_RUNNING = 5714;           // "等高線計算中"
constexpr UINT IDS_NO_TIN = 5563;            // "三角網作成が終了していません。"
constexpr int CONTADD_TEMPLATE = 1994;
constexpr int IDC_CONTADD_NEW = 2134;
constexpr int IDC_CONTADD_APPEND = 1001;
constexpr int PROGRESS_TEMPLATE = 114;
constexpr int32_t PROGRESS_KIND_CONTOUR = 1;
constexpr size_t SKIPPED_LEVELS_LISTED = 20;
constexpr size_t LEVELS_PLANNED = 4096;        // levels whose crossings are listed in one pass
constexpr size_t LEVELS_AT_ONCE = 16;          // levels traced at once, on several threads

constexpr const char* RUN_STOPPED = "等高線計算を中止しました。\n中止までに計算した等高線は残っています。";
constexpr const char* BAD_INTERVAL = "主曲線間隔が正しくありません。\n0より大きい値を入力してください。";
constexpr const char* LEVELS_SKIPPED = "メモリーが不足したため、次の標高の等高線は計算できませんでした。";
constexpr UINT CLOSING_STYLE = MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL;

// Only tests whether the first work file can be opened for reading; its content is not looked at,
// so an empty file also counts. No path means no contours.
bool WorkFileHoldsContours() {
    FILE* fp = g_ContourTempPath1[0] ? kfopen(g_ContourTempPath1, "rb") : nullptr;
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

// Level k of the run (see LevelSlack).
double RunLevel(uint64_t k) { return SeriesLevel(g_ContourLow, g_ContourInterval, static_cast<double>(k)); }

// The lower of the two limits ends the run. Slack aside, with low 10, high 20, interval 1 and
// g_RndZMax 12.4, levels 10, 11 and 12 pass and 13 does not.
bool AboveRange(double level)
{
    return level > g_ContourHigh + LevelSlack(g_ContourHigh, g_ContourInterval) ||
           level > g_RndZMax + LevelSlack(g_RndZMax, g_ContourInterval);
}

bool BelowPoints(double level) { return level < g_RndZMin - LevelSlack(g_RndZMin, g_ContourInterval); }

// The levels the run's loop traces (those not below g_RndZMin) among the next
// count levels it steps through from level k on; *steps gets how many levels
// that covers (at least one).
std::vector<double> NextTracedLevels(uint64_t k, size_t count, size_t* steps)
{
    // With levels 0, 1, 2 and so on and g_RndZMin 2.5, a call with k 0 and count 5 returns 3 and 4
    // and sets *steps to 5: levels below the points are counted but not returned.
    std::vector<double> levels;
    *steps = 0;
    double level = RunLevel(k);
    while (*steps < count && !AboveRange(level)) {
        if (!BelowPoints(level)) levels.push_back(level);
        ++*steps;
        const double next = RunLevel(k + *steps);
        // When the interval is too small to change a double of this size, the next level equals
        // this one and the loop would collect it again and again.
        if (!(next > level)) break;
        level = next;
    }
    // At least one step is reported because WriteContourLevels counts planned down in an unsigned
    // type, where 0 would wrap.
    if (*steps == 0) *steps = 1;
    return levels;
}

} // namespace

// ---- The replace-or-append question ---------------------------------------------------------

CContadd* g_ContaddDlg = nullptr;

BEGIN_MESSAGE_MAP(CContadd, CDialogEx)
    ON_BN_CLICKED(IDC_CONTADD_NEW, OnNew)
    ON_BN_CLICKED(IDC_CONTADD_APPEND, OnAppend)
END_MESSAGE_MAP()

CContadd::CContadd(CWnd* parent) : CDialogEx(CONTADD_TEMPLATE, parent) { g_ContaddDlg = this; }

CContadd::~CContadd()
{
    if (g_ContaddDlg == this) g_ContaddDlg = nullptr;
}

// The base handler would end with IDCANCEL, which is 2 and so the same as CONTADD_NEW: Escape
// would then replace the existing contours.
void CContadd::OnCancel() { EndDialog(static_cast<int>(CONTADD_CANCEL)); }

// ---- Shared by the contour runs ------------------------------------------------------------

CContourRunScope::~CContourRunScope()
{
    FreeContourTraceBuffers();
    FreeSplineBuffers();
    EndBusy();
}

void CContourRunScope::BeginBusy()
{
    m_busy = true;
    if (m_owner && IsWindow(m_owner)) EnableWindow(m_owner, FALSE);
    if (g_MainFrame && IsWindow(g_MainFrame->GetSafeHwnd())) g_MainFrame->EnableWindow(FALSE);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void CContourRunScope::EndBusy()
{
    // The run calls this before its messages and the destructor calls it again, so a second call,
    // or one without BeginBusy, does nothing.
    if (!m_busy) return;
    m_busy = false;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (g_MainFrame && IsWindow(g_MainFrame->GetSafeHwnd())) g_MainFrame->EnableWindow(TRUE);
    if (m_owner && IsWindow(m_owner)) EnableWindow(m_owner, TRUE);
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
}

void OpenContourProgressWindow(HWND owner, UINT captionId)
{
    // Set before the window exists, since ProgressDlgProc already runs inside CreateDialogParam.
    g_ProgressKind = PROGRESS_KIND_CONTOUR;
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_TEMPLATE), owner, ProgressDlgProc, 0);
    // Without the window the run still goes on, but Q cannot stop it, as AskStopContourRun needs
    // the window.
    if (!g_ProgressHwnd) return;
    SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(captionId));
    ShowWindow(g_ProgressHwnd, SW_SHOW);
}

bool AskStopContourRun(CProgressPacer& pace, UINT questionId)
{
    if (!g_ProgressHwnd || !IsWindow(g_ProgressHwnd) || !pace.AbortKey('Q')) return false;
    if (MessageBox(g_ProgressHwnd, LoadStringOrEmpty(questionId), "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    RedrawMainViewFull();
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
    return true;
}

void ShowSkippedLevels(HWND owner, const char* lead, const std::vector<double>& levels)
{
    std::string text = lead;
    text += "\n";
    for (size_t i = 0; i < levels.size() && i < SKIPPED_LEVELS_LISTED; ++i)
        text += (i ? ", " : "") + LevelText(levels[i]);
    if (levels.size() > SKIPPED_LEVELS_LISTED) {
        char more[48];
        std::snprintf(more, sizeof(more), " ほか %zu 標高", levels.size() - SKIPPED_LEVELS_LISTED);
        text += more;
    }
    MessageBox(owner, text.c_str(), "", MB_OK | MB_ICONWARNING);
}

// ---- The run ------------------------------------------------------------------------------

stContourLevels WriteContourLevels(CContourWorkFiles& files, int32_t method, const std::function<bool(uint64_t)>& stop)
{
    stContourLevels r;
    g_ContourCurrentLevel = RunLevel(0);
    size_t planned = 0;         // levels ahead whose heights are planned
    std::vector<double> batch;  // levels traced at once, and where the loop is in them
    std::vector<int> results;
    size_t next = 0;
    size_t atOnce = 1;
    for (uint64_t done = 0;; ++done) {
        // Asked before the range test, with the current level already up to date. With low 10,
        // high 12 and interval 1 it is called four times, with 0 to 3; the last pass then finds 13
        // out of range.
        if (stop && stop(done)) {
            r.stopped = true;
            break;
        }
        const double level = g_ContourCurrentLevel;
        if (AboveRange(level)) break;
        // A new plan is made when the last one is used up. It covers up to 4096 steps, and batches
        // are cut to what is left of it, so no batch reaches past the planned heights.
        if (planned == 0) {
            std::vector<double> heights = NextTracedLevels(done, LEVELS_PLANNED, &planned);
            for (double& h : heights) h += g_ContourLevelTolerance;
            PlanContourHeights(heights.data(), static_cast<int32_t>(heights.size()));
            atOnce = static_cast<size_t>(ContourLevelsAtOnce(static_cast<int32_t>(LEVELS_AT_ONCE)));
        }
        if (!BelowPoints(level)) {
            // A batch holds only levels not below g_RndZMin, and levels rise, so this level is the
            // first entry of the new batch and later passes take the following entries in step.
            if (next == batch.size()) {
                size_t steps = 0;
                batch = NextTracedLevels(done, std::min(planned, atOnce), &steps);
                std::vector<double> heights(batch);
                for (double& h : heights) h += g_ContourLevelTolerance;
                TraceContourLevels(heights.data(), static_cast<int32_t>(heights.size()), results);
                next = 0;
            }
            // The index moves on even for a level that failed, or the following levels would be
            // paired with the wrong results.
            const size_t i = next++;
            if (results[i] == 0) {
                UseTracedLevel(static_cast<int32_t>(i));
                const stContourLevelWrite w = WriteContourLevel(files, method, level);
                r.splineLimit = r.splineLimit || w.splineLimit;
                if (w.fileFailed) {
                    r.fileFailed = true;
                    break;
                }
            } else {
                r.skipped.push_back(level);
            }
        }
        --planned;
        // Computed from the pass number and not by adding the interval to the last level, so
        // rounding errors do not build up.
        g_ContourCurrentLevel = RunLevel(done + 1);
        if (!(g_ContourCurrentLevel > level)) break;   // the interval no longer moves the level on
    }
    return r;
}

stContourRunResult RunContourCalculation(HWND owner)
{
    stContourRunResult result;
    // A copy, so that falling back to lines for want of spline memory lasts for this run only and
    // leaves g_ContourMethod alone.
    int32_t method = g_ContourMethod;
    if (!g_TriValid) {
        MessageBox(owner, LoadStringOrEmpty(IDS_NO_TIN), "", MB_OK | MB_ICONQUESTION);
        result.end = ContourRunEnd::NoTin;
        return result;
    }
    // Written as a negated comparison so that NaN is refused too; isfinite then refuses infinity.
    if (!(g_ContourInterval > 0.0) || !std::isfinite(g_ContourInterval)) {
        MessageBox(owner, BAD_INTERVAL, "", MB_OK | MB_ICONINFORMATION);
        result.end = ContourRunEnd::BadInterval;
        return result;
    }
    bool append = false;
    if (WorkFileHoldsContours()) {
        CContadd question(owner ? CWnd::FromHandle(owner) : nullptr);
        const INT_PTR answer = question.DoModal();
        // An answer other than the two choices ends the run, including the -1 that DoModal returns
        // when the dialog cannot be created.
        if (answer == CONTADD_APPEND) append = true;
        else if (answer != CONTADD_NEW) {
            result.end = ContourRunEnd::Cancelled;
            return result;
        }
    }

    CContourRunScope scope(owner);
    if (AllocContourTraceBuffers() != 0) {
        FreeContourTraceBuffers();
        AfxMessageBox(CONTOUR_NO_TRACE_MEMORY, MB_OK | MB_ICONWARNING);
        result.end = ContourRunEnd::NoMemory;
        return result;
    }
    if (AllocSplineBuffers() != 0 && method != CONTOUR_METHOD_LINES) {
        AfxMessageBox(CONTOUR_NO_SPLINE_MEMORY, MB_OK | MB_ICONINFORMATION);
        method = CONTOUR_METHOD_LINES;
    }
    CContourWorkFiles files;
    const double leading[CONTOUR_LEADING_RECORDS] = {g_ContourLow, g_ContourHigh, g_ContourInterval,
                                                     g_ContourIndexInterval};
    if (!files.Open(g_ContourTempPath1, g_ContourTempPath2, append, leading)) {
        ShowWriteFailed(files.FailedPath());
        result.end = ContourRunEnd::FileFailed;
        return result;
    }

    OpenContourProgressWindow(owner, IDS_RUNNING);
    scope.BeginBusy();
    CProgressPacer pace(nullptr, g_ProgressHwnd);
    pace.ShowNow();   // before the first levels are planned and traced
    const stContourLevels levels =
        WriteContourLevels(files, method, [&pace](uint64_t done) { return pace.Tick(done) && AskStopContourRun(pace, IDS_ABORT_QUESTION); });
    // The work files are replaced only by a run written whole (or stopped): a
    // failed one leaves the contours held as they were.
    const bool written = files.Close();
    result.filesReplaced = written;
    result.parts = written ? files.PartCount() : 0;
    // Ended before the messages below, so that their owner is enabled and the progress window is
    // gone when they appear.
    scope.EndBusy();

    if (!written) {
        ShowWriteFailed(files.FailedPath());
        result.end = ContourRunEnd::FileFailed;
        return result;
    }
    if (levels.splineLimit) AfxMessageBox(LoadStringOrEmpty(IDS_SPLINE_LIMIT), MB_OK | MB_ICONINFORMATION);
    if (!levels.skipped.empty()) ShowSkippedLevels(owner, LEVELS_SKIPPED, levels.skipped);
    MessageBox(owner, levels.stopped ? RUN_STOPPED : LoadStringOrEmpty(IDS_FINISHED), "", CLOSING_STYLE);
    result.end = levels.stopped ? ContourRunEnd::Stopped : ContourRunEnd::Finished;
    return result;
}

void ApplyContourRunResult(const stContourRunResult& result)
{
    // The two tests are separate: files closed whole without a part written, as after a stop
    // before the first level, still count as a change to the data.
    if (result.parts > 0) {
        g_ShowContours = -1;
        g_ContourValid = -1;
        NoteResultMadeOnGround(GROUND_RESULT_CONTOURS);
    }
    if (result.filesReplaced) MarkModified(DATA_PART_CONTOURS);
    g_LineLayersDrawn = 0;
    RedrawMainViewFull();
}
