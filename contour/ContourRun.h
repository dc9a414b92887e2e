#pragma once
// The contour calculation run: every level from the lowest to the highest traced
// on the document's TIN and written to the two work files, under the shared
// progress window, with the Q key to stop; and the question whether existing
// contours are replaced or extended.

#include "platform/afx/Afx.h"

#include <cstdint>
#include <functional>
#include <vector>

class CContourWorkFiles;
class CProgressPacer;

// Dialog 1994 "等高線データ置換、追加確認": ends with CONTADD_NEW, CONTADD_APPEND or
// CONTADD_CANCEL (キャンセル and Escape). g_ContaddDlg while it is open.
constexpr INT_PTR CONTADD_NEW = 2;
constexpr INT_PTR CONTADD_APPEND = 1;
constexpr INT_PTR CONTADD_CANCEL = -1;

class CContadd : public CDialogEx {
public:
    explicit CContadd(CWnd* parent = nullptr);
    ~CContadd() override;
    void OnCancel() override;

protected:
    void OnNew() { EndDialog(static_cast<int>(CONTADD_NEW)); }
    void OnAppend() { EndDialog(static_cast<int>(CONTADD_APPEND)); }
    DECLARE_MESSAGE_MAP()
};
extern CContadd* g_ContaddDlg;

// ---- Shared by the contour runs ----------------------------------------------------------

constexpr const char* CONTOUR_NO_TRACE_MEMORY =
    "スプライン計算領域が不足しています。\n点数を減らして保存し、再度読み込んで再計算してみてください。";
constexpr const char* CONTOUR_NO_SPLINE_MEMORY =
    "スプラインバッファ用メモリ確保に失敗しました。\n計算手法を簡易線に切り替えます。";

// The trace and spline buffers of one run, freed on every way out; while busy,
// the frame and the owner are disabled (and enabled again, the progress window
// destroyed, at EndBusy or the end of the scope).
class CContourRunScope {
public:
    explicit CContourRunScope(HWND owner) : m_owner(owner) {}
    ~CContourRunScope();
    CContourRunScope(const CContourRunScope&) = delete;
    CContourRunScope& operator=(const CContourRunScope&) = delete;
    void BeginBusy();
    void EndBusy();

private:
    HWND m_owner;
    bool m_busy = false;
};
// The shared progress window (kind 1: the level being traced) owned by owner,
// captioned with the string captionId.
void OpenContourProgressWindow(HWND owner, UINT captionId);
// After a pacer update with Q held: asks the question questionId; on Yes the
// view is drawn again, the progress window goes and true comes back.
bool AskStopContourRun(CProgressPacer& pace, UINT questionId);
// One warning: lead, then the levels (the first 20 and how many more).
void ShowSkippedLevels(HWND owner, const char* lead, const std::vector<double>& levels);

// How a run ended.
enum class ContourRunEnd {
    Finished,        // every level up to the highest
    Stopped,         // Q and Yes: the parts written so far stay
    NoTin,           // no TIN: nothing touched
    BadInterval,     // the interval is not a positive number: nothing touched
    Cancelled,       // the replace-or-append question was cancelled: nothing touched
    NoMemory,        // the trace buffers found no memory: nothing written
    FileFailed,      // a work file could not be opened or written (a message named it): nothing touched
};

struct stContourRunResult {
    ContourRunEnd end = ContourRunEnd::NoTin;
    bool filesReplaced = false;  // the work files were replaced by those of the run (finished or stopped)
    int32_t parts = 0;           // parts this run wrote
};

// What tracing the levels gave.
struct stContourLevels {
    bool splineLimit = false;      // a spline through the points reached its output limit
    bool fileFailed = false;       // a work file could not be written (the files name it)
    bool stopped = false;          // stop said so
    std::vector<double> skipped;   // levels whose points found no memory
};
// Traces and writes the levels g_ContourLow + k g_ContourInterval (k = 0, 1,
// ...; see SeriesLevel) while they are neither above g_ContourHigh nor above
// g_RndZMax, skipping those below g_RndZMin (a level within LevelSlack of one of
// these limits counts as at it); each is traced at the level + g_ContourLevelTolerance and written at
// the level, g_ContourCurrentLevel following. stop, asked before each level with
// the number of passes so far, ends the loop when it returns true. The caller has
// the trace buffers (and for methods 1 and 2 the spline buffers) allocated.
stContourLevels WriteContourLevels(CContourWorkFiles& files, int32_t method, const std::function<bool(uint64_t)>& stop);

// Runs the calculation with the parameters of the contour dialog; owner owns the
// messages and the progress window (it is disabled while the run lasts). Shows
// every message of the run, the closing one included.
stContourRunResult RunContourCalculation(HWND owner);
// What a run means for the document: the contours are shown and valid when this
// run wrote parts, no longer valid when a work file failed after it was opened;
// the data count as modified once the work files were opened; the whole view is
// drawn again.
void ApplyContourRunResult(const stContourRunResult& result);
