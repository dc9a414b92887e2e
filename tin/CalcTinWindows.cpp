// The windows' side of a CalcTin run: the status-bar bar, the pacer over the
// progress window, the abort key, the key that shows the lines so far, the
// question on a line crossing the outline, and the main frame's repaint.

#include "tin/CalcTinWindows.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/ViewRequests.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "resources/CommandIds.h"
#include "tin/TinRun.h"
#include "tin/TinUi.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "viewer/SilentRun.h"

#include <algorithm>
#include <memory>

namespace {

constexpr UINT IDS_SECONDS_PASSED = 5109;          // " %7d 秒経過"
constexpr UINT IDS_OUTLINE_HITS = 5108;            // " %7d 外周: %7dメッシュヒット"
constexpr UINT IDS_BETWEEN_POINTS = 5167;          // "%7d : %7d 間"
constexpr UINT IDS_CROSSES_OUTLINE = 5544;
constexpr UINT IDS_ABORT_QUESTION = 5560;          // "三角網計算を中止してよろしいですか"

constexpr int SM_MOUSE_BUTTONS_SWAPPED = 23;       // system metric: non-zero when swapped
constexpr int PROGRESS_BAR_PERCENT = 40;
constexpr uint32_t TRIANGLES_A_TICK = 16;         // triangles closed between two asks of the pacer

void ClearPicks()
{
    g_PickPointA = 0;
    g_PickPointB = 0;
}

class CCalcTinWindows : public ITinRunWindows {
public:
    explicit CCalcTinWindows(int32_t outlineCount) : m_outlineCount(outlineCount) {}

    // When the points are triangulated first, the bar's first half follows the
    // points triangulated and its second half the lines, so that it moves from the
    // start (triangulating takes about as long as the lines).
    void FrontStarted(int64_t expectedLines, int32_t pointsToTriangulate) override
    {
        const uint64_t lines = static_cast<uint64_t>(expectedLines > 0 ? expectedLines : 0);
        m_points = pointsToTriangulate > 0 ? static_cast<uint64_t>(pointsToTriangulate) : 0;
        m_lineBase = m_points > 0 ? lines : 0;
        m_bar = std::make_unique<CProgressBar>("", PROGRESS_BAR_PERCENT, m_lineBase + lines);
        m_pacer = std::make_unique<CProgressPacer>(m_bar.get(), g_ProgressHwnd);
        m_start = timeGetTime();
    }

    TinGoOn TriangleClosed(int32_t lineCount, int32_t a, int32_t b, int32_t gridHits) override
    {
        g_PickPointA = a;
        g_PickPointB = b;
        // Reading the clock costs about as much as closing a triangle: the pacer
        // is asked every few triangles, which no one can tell from every one.
        if (++m_closed % TRIANGLES_A_TICK != 0) return TinGoOn::Continue;
        m_pacer->SetWindow(g_ProgressHwnd);
        if (!m_pacer->Tick(m_lineBase + static_cast<uint64_t>(lineCount))) return TinGoOn::Continue;
        return PollKeys(lineCount, gridHits);
    }

    // Before the first line only the outline lines exist; they are what the mouse
    // button shows.
    bool Preparing(int32_t done) override
    {
        m_pacer->SetWindow(g_ProgressHwnd);
        const uint64_t share = m_points > 0 ? m_lineBase * std::min<uint64_t>(done, m_points) / m_points : 0;
        if (!m_pacer->Tick(share)) return true;
        const TinGoOn go = PollKeys(m_outlineCount, 0);
        if (go == TinGoOn::ShowLines) LinesShown();
        return go != TinGoOn::Stop;
    }

    void LinesShown() override { RedrawMainView(); }

    bool AcceptCrossing(int32_t a, int32_t b) override
    {
        g_PickPointA = a;
        g_PickPointB = b;
        if (g_SilentRun) return true;
        CString caption;
        caption.Format(LoadStringOrEmpty(IDS_BETWEEN_POINTS), a, b);
        const int answer = MessageBox(TinMessageOwner(), LoadStringOrEmpty(IDS_CROSSES_OUTLINE), caption,
                                      MB_OKCANCEL | MB_ICONINFORMATION | MB_SYSTEMMODAL);
        return answer == IDOK;
    }

    void FrontEnded() override
    {
        m_pacer.reset();
        m_bar.reset();
    }

    bool Silent() const override { return g_SilentRun != 0; }

    uint32_t Elapsed() const override { return timeGetTime() - m_start; }

    void RedrawFrame() override
    {
        if (TinMessageOwner()) g_MainFrame->RedrawWindow();
    }

    void CloseProgressWindow() override
    {
        if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
    }

    void QueueDuplicateCheck() override
    {
        if (g_MainFrame && g_MainFrame->GetSafeHwnd())
            ::PostMessage(g_MainFrame->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_DUPLICATE_CHECK, 0), 0);
    }

private:
    // 'Q' asks to abort and the primary mouse button shows the lines so far, both
    // while the progress window or the main frame is active; Shift shows the
    // outline size and the single-cell searches in the window's caption.
    TinGoOn PollKeys(int32_t lineCount, int32_t gridHits)
    {
        TinGoOn go = TinGoOn::Continue;
        if (!g_ProgressHwnd || !IsWindow(g_ProgressHwnd)) return go;
        const HWND active = GetActiveWindow();
        if (active && (active == g_ProgressHwnd || active == TinMessageOwner())) {
            if (m_pacer->AbortKey('Q')) {
                const int answer = g_SilentRun ? IDOK
                                               : MessageBox(g_ProgressHwnd, LoadStringOrEmpty(IDS_ABORT_QUESTION), "",
                                                            MB_OKCANCEL | MB_ICONQUESTION);
                if (answer == IDOK) {
                    g_RedrawFlags = -1;
                    ClearPicks();
                    FrontEnded();
                    ShowStatusText("");
                    return TinGoOn::Stop;
                }
                RedrawFrame();
            }
            const int button = GetSystemMetrics(SM_MOUSE_BUTTONS_SWAPPED) ? VK_RBUTTON : VK_LBUTTON;
            if (GetAsyncKeyState(button) & 0x8000) {
                CString caption;
                caption.Format(LoadStringOrEmpty(IDS_SECONDS_PASSED), static_cast<int>(Elapsed() / 1000));
                SetWindowText(g_ProgressHwnd, caption);
                g_TriLineCount = lineCount;
                g_ShowTri = -1;
                g_TriValid = -1;
                g_RedrawFlags = -1;
                go = TinGoOn::ShowLines;
            }
        }
        if (g_ProgressHwnd && (GetAsyncKeyState(VK_SHIFT) & 0x8000)) {
            CString caption;
            caption.Format(LoadStringOrEmpty(IDS_OUTLINE_HITS), m_outlineCount, gridHits);
            SetWindowText(g_ProgressHwnd, caption);
        }
        return go;
    }

    int32_t m_outlineCount;
    uint32_t m_closed = 0;
    uint64_t m_points = 0;     // points triangulated before the lines (0: none)
    uint64_t m_lineBase = 0;   // the bar's value where the lines begin
    std::unique_ptr<CProgressBar> m_bar;
    std::unique_ptr<CProgressPacer> m_pacer;
    DWORD m_start = 0;
};

std::unique_ptr<ITinRunWindows> MakeCalcTinWindows(int32_t outlineCount)
{
    return std::make_unique<CCalcTinWindows>(outlineCount);
}

} // namespace

void InstallCalcTinWindows() { InstallTinRunWindows(MakeCalcTinWindows); }
