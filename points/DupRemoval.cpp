/*
 * Runs the duplicate search behind a progress display and turns its outcome into a message and
 * then a deletion or a marking. The pacer handed to the search carries the done count, the bar
 * position and the abort key between the search and the windows. The outcome arrives as one state
 * byte per point in the grid's work memory, so the grid must stay allocated until those bytes are
 * applied. An abort, a refused question or an empty result leaves the points neither marked nor
 * deleted here.
 */
#include "points/DupRemoval.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "platform/res/Resources.h"
#include "frame/MainFrm.h"
#include "points/FilterResults.h"
#include "tin/TinCoincident.h"
#include "ui/Progress.h"

#include <algorithm>
#include <memory>
#include <string>

// Taken from g_ProgressHwnd at the start of each run; its users test IsWindow as well, because a
// non-null handle can outlive its window.
HWND g_FilterProgressHwnd = nullptr;

namespace {

constexpr UINT IDS_NO_MEMORY = 5386;             // "メモリ不足で実行できません。"
constexpr UINT IDS_SORTING = 5404;               // "ランダム点ソート中"
constexpr UINT IDS_NONE_FOUND = 5612;            // "重複点はありませんでした。\n全点数 [%5ld]"
constexpr const char* TEXT_STOPPED = "処理を中断しました";
constexpr const char* TEXT_DELETE = "重複点を削除します。\n\n";
constexpr const char* TEXT_HEIGHTS_DIFFER = "\nX, Y が 1 mm 以内で標高の違う位置が %s か所あります (最大の差 %.*f m)。\n";
constexpr int32_t PROGRESS_KIND_POINTS = 2;
constexpr int BAR_END = 10000;

void SetProgressTitle(const char* title)
{
    if (g_FilterProgressHwnd && IsWindow(g_FilterProgressHwnd)) SetWindowText(g_FilterProgressHwnd, title);
}

// UpdateWindow paints at once instead of waiting for the message loop to deliver the paint.
void RepaintProgressWindow()
{
    if (!g_FilterProgressHwnd || !IsWindow(g_FilterProgressHwnd)) return;
    InvalidateRect(g_FilterProgressHwnd, nullptr, FALSE);
    UpdateWindow(g_FilterProgressHwnd);
}

} // namespace

// ---- Progress ---------------------------------------------------------------------------------

CGridFilterPace::CGridFilterPace(CProgressBar* bar, HWND progressWindow, HWND owner)
    : m_Pace(bar, progressWindow), m_Window(progressWindow), m_Owner(owner)
{
}

void CGridFilterPace::Tick(int barPos, int32_t done, int32_t total)
{
    // Stored before the pacing test, so the count is current even on ticks that return early.
    g_ProgressDoneCount = done;
    if (!m_Pace.Tick(static_cast<uint64_t>(barPos))) return;
    // Nothing here resets the flag, so an abort seen on one tick holds for the rest of the run.
    if (m_Pace.AbortKey('Q') || m_Pace.QuitSeen()) m_Aborted = true;
    LockMainFrame(true);
    // The owner's title, such as "12,000/50,000", is only the substitute when no progress window
    // exists; an owner of -1 counts as none.
    if (m_Window && IsWindow(m_Window)) return;
    if (m_Owner && m_Owner != reinterpret_cast<HWND>(-1) && IsWindow(m_Owner)) {
        CString title = FormatCountWithSeparators("%ld", done) + "/" + FormatCountWithSeparators("%ld", total);
        SetWindowText(m_Owner, title);
    }
}

void CGridFilterPace::SetTitle(const char* title) const
{
    if (m_Window && IsWindow(m_Window)) SetWindowText(m_Window, title);
}

// ---- The removal --------------------------------------------------------------------------------

int RemoveDuplicatePoints(HWND owner, int kind, double distance, stRndPoint* points, bool confirm, bool markOnly,
                          int markValue)
{
    if (kind != DUP_KEEP_HIGHEST && kind != DUP_KEEP_LOWEST) return 0;
    const int32_t n = g_RndCount;
    g_FilterProgressHwnd = g_ProgressHwnd;
    auto bar = std::make_unique<CProgressBar>("", 40, BAR_END, TRUE, 0);
    stDupGrid grid;
    if (!grid.AllocSearch(n)) {
        bar.reset();
        AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONERROR);
        return -1;
    }
    g_ProgressKind = PROGRESS_KIND_POINTS;
    g_ProgressDoneCount = 0;
    SetProgressTitle(LoadStringOrEmpty(IDS_SORTING));
    if (g_FilterProgressHwnd && IsWindow(g_FilterProgressHwnd)) ShowWindow(g_FilterProgressHwnd, SW_SHOW);
    LockMainFrame(true);

    CGridFilterPace pace(bar.get(), g_FilterProgressHwnd, owner);
    const stDupSearch found = SearchDuplicatePoints(points, n, kind, distance, grid, &pace);
    if (bar) bar->SetPos(BAR_END);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));

    int result = 0;
    if (found.aborted) {
        bar.reset();
        AfxMessageBox(TEXT_STOPPED, MB_OK);
    } else {
        CString text;
        UINT style = MB_SYSTEMMODAL | MB_ICONINFORMATION;
        if (found.removed > 0) {
            text = CString(TEXT_DELETE) + RemovalCounts(found.removed, n - found.removed);
            if (confirm) {
                // Needed only for the question; without confirm the text is never shown.
                const std::string heights = MergeHeightsNote(points, n, distance, g_ElevDecimals,
                                                             TEXT_HEIGHTS_DIFFER, SamePlaceExample::BY_NUMBERS);
                text += heights.c_str();
            }
            if (!markOnly) text += ReleaseNote();
            style |= MB_OKCANCEL;
        } else {
            text = FormatCountWithSeparators(LoadStringOrEmpty(IDS_NONE_FOUND), n);
        }
        bar.reset();
        // Without confirm the answer counts as OK, and the test of found.removed below still keeps
        // an empty result from changing anything.
        const int answer = confirm ? FilterMessageBox(owner, text, style) : IDOK;
        if (found.removed > 0 && answer == IDOK) {
            const uint8_t* state = grid.state;
            if (markOnly) {
                // Marking keeps count and indices, so result stays 0. The cast wraps to a signed
                // byte: a markValue of 200 becomes -56.
                for (int32_t i = 1; i <= n; ++i)
                    if (state[i] == DUP_REMOVED) points[i].flag1 = static_cast<int8_t>(markValue);
                WriteRndEndRecord(points, n);
            } else {
                // The predicate reads the grid's state bytes by old index, so this must come
                // before grid.Free().
                g_RndCount = CompactPoints(points, n, [state](int32_t i) { return state[i] == DUP_REMOVED; });
                result = found.removed;
            }
        }
    }
    grid.Free();
    // After a deletion this is the reduced count, not the n the run began with.
    g_ProgressDoneCount = g_RndCount;
    RepaintProgressWindow();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    LockMainFrame(false);
    return result;
}

