// CalcTin: the triangulation core run on the document's arrays, with the status
// texts, the progress bar and window, the abort key, the questions and messages.

#include "tin/Tin.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "resources/CommandIds.h"
#include "tin/TinCoincident.h"
#include "tin/TinFront.h"
#include "tin/TinUi.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "viewer/SilentRun.h"
#include "tools/WaterDivide.h"
#include "tools/WaterRun.h"

#include <cstdio>
#include <memory>


namespace {

constexpr UINT IDS_SECONDS_PASSED = 5109;          // " %7d 秒経過"
constexpr UINT IDS_OUTLINE_HITS = 5108;            // " %7d 外周: %7dメッシュヒット"
constexpr UINT IDS_BETWEEN_POINTS = 5167;          // "%7d : %7d 間"
constexpr UINT IDS_SPLITTING_POINTS = 5408;        // "ランダム点分割中..."
constexpr UINT IDS_REPEATED_OUTLINE_POINT = 5447;  // "外周に重複点があります"
constexpr UINT IDS_CROSSES_OUTLINE = 5544;
constexpr UINT IDS_LINE_LIMIT = 5546;
constexpr UINT IDS_NO_WORK_MEMORY = 5559;
constexpr UINT IDS_ABORT_QUESTION = 5560;          // "三角網計算を中止してよろしいですか"
constexpr UINT IDS_MAKING_TIN = 5566;              // "三角網作成中"

// A run that stops says why and what to do; the lines it had made are not kept.
const char* const TEXT_NO_POINT =
    "三角網の作成に失敗しました。\n"
    "点 %d から点 %d への線の内側に、三角形を閉じる点が見つかりません。\n"
    "外周が交差していないか、外周の点が正しいかを確認してください。\n"
    "三角網は作成前の状態のままです。";
const char* const TEXT_OUTLINE_POINTS_COINCIDE =
    "外周の点 %d と点 %d が同じ X, Y にあります。\n"
    "外周がその位置で重なるため、三角網を作成できません。\n"
    "どちらかの点を外周から外してください。";
const char* const TEXT_LEFT_OUT =
    "他の点と X, Y が同じ点が %s 点あります (例: 点 %d と点 %d)。\n"
    "三角網には X, Y ごとに 1 点しか使えません。\n\n"
    "重複点チェックを実行する場合は「はい」\n"
    "X, Y ごとに標高の最も低い点で三角網を作成する場合は「いいえ」\n"
    "計算しない場合は「キャンセル」を選択してください。";

constexpr int SM_MOUSE_BUTTONS_SWAPPED = 23;       // system metric: non-zero when swapped
constexpr int PROGRESS_BAR_PERCENT = 40;
constexpr uint32_t TRIANGLES_A_TICK = 16;         // triangles closed between two asks of the pacer
constexpr UINT INFO_STYLE = MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL;

void RedrawMainFrame()
{
    if (TinMessageOwner()) g_MainFrame->RedrawWindow();
}

void ClearPicks()
{
    g_PickPointA = 0;
    g_PickPointB = 0;
}

void DestroyProgressWindow()
{
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
}

// A message of this calculation: owned by the main frame, empty caption,
// system-modal, information icon; nothing in a silent run.
void ShowInfo(const char* text)
{
    if (!g_SilentRun) MessageBox(TinMessageOwner(), text, "", INFO_STYLE);
}

void ShowInfo(const char* format, int32_t a, int32_t b)
{
    CString text;
    text.Format(format, a, b);
    ShowInfo(text);
}

// "三角網作成終了    1.23秒" and the line count with separators under it.
void ShowTimingMessage(DWORD elapsedMs, int32_t lineCount)
{
    char head[64];
    std::snprintf(head, sizeof(head), "三角網作成終了 %4d.%02d秒", static_cast<int>(elapsedMs / 1000),
                  static_cast<int>((elapsedMs % 1000) / 10));
    char count[THOUSANDS_MAX_BYTES];
    std::snprintf(count, sizeof(count), "%d ライン", lineCount);
    InsertThousandsSeparators(count);
    CString text(head);
    text += "\n";
    text += count;
    ShowInfo(text);
}

void WriteEndRecord(int32_t lineCount)
{
    stTriLine& end = g_TriLines[lineCount + 1];
    end.start = end.end = end.left = end.right = TRI_END_MARK;
}

// Progress bar, pacing, keys and questions while the front advances.
class CCalcTinEvents : public ITinFrontEvents {
public:
    explicit CCalcTinEvents(int32_t outlineCount) : m_outlineCount(outlineCount) {}

    void FrontStarted(int64_t expectedLines) override
    {
        m_bar = std::make_unique<CProgressBar>("", PROGRESS_BAR_PERCENT,
                                               static_cast<uint64_t>(expectedLines > 0 ? expectedLines : 0));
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
        if (!m_pacer->Tick(static_cast<uint64_t>(lineCount))) return TinGoOn::Continue;
        return PollKeys(lineCount, gridHits);
    }

    // Before the first line only the outline lines exist; they are what the mouse
    // button shows.
    bool Preparing() override
    {
        m_pacer->SetWindow(g_ProgressHwnd);
        if (!m_pacer->Tick(static_cast<uint64_t>(0))) return true;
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

    DWORD Elapsed() const { return timeGetTime() - m_start; }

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
                RedrawMainFrame();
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
    std::unique_ptr<CProgressBar> m_bar;
    std::unique_ptr<CProgressPacer> m_pacer;
    DWORD m_start = 0;
};

// Every mark 2 (fan complete) back to 0 (usable).
void ResetClosedMarks()
{
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (g_RndPoints[k].flag2 == 2) g_RndPoints[k].flag2 = 0;
}

// Points at the X, Y of another point: told before the TIN is made. Yes stops
// and runs the duplicate check after the command; No makes the TIN of one
// point a position (the default button); Cancel stops. A silent run goes on.
// True: go on.
bool AcceptLeftOutPoints(const stTinCoincidence& same)
{
    if (same.leftOut == 0 || g_SilentRun) return true;
    char count[THOUSANDS_MAX_BYTES];
    std::snprintf(count, sizeof(count), "%d", same.leftOut);
    InsertThousandsSeparators(count);
    char text[1024];
    std::snprintf(text, sizeof(text), TEXT_LEFT_OUT, count, same.keptAt, same.example);
    g_PickPointA = same.keptAt;
    g_PickPointB = same.example;
    const int answer =
        MessageBox(TinMessageOwner(), text, "", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SYSTEMMODAL);
    ClearPicks();
    if (answer == IDNO) return true;
    if (answer == IDYES && g_MainFrame && g_MainFrame->GetSafeHwnd())
        ::PostMessage(g_MainFrame->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_DUPLICATE_CHECK, 0), 0);
    return false;
}

} // namespace

void CalcTin()
{
    MarkModified(DATA_PART_TIN);
    TraceWaterDivide(-1, -1);   // a shown catchment belongs to the old lines
    ForgetFlowTin();
    CTinFront front(g_RndPoints, g_RndCount, g_BndList, g_TriLines, g_TriLineCapacity);
    int32_t repeated = 0, other = 0;
    const TinStop check = front.Check(&repeated, &other);
    if (check != TinStop::Complete) {
        g_TriValid = 0;
        if (check == TinStop::RepeatedOutlinePoint) {
            g_PickPointA = repeated;
            ShowInfo(LoadStringOrEmpty(IDS_REPEATED_OUTLINE_POINT));
            RedrawMainFrame();
        } else if (check == TinStop::OutlinePointsCoincide) {
            g_PickPointA = repeated;
            g_PickPointB = other;
            ShowInfo(TEXT_OUTLINE_POINTS_COINCIDE, repeated, other);
            RedrawMainFrame();
        }
        return;
    }
    if (!front.Allocate()) {
        g_TriValid = 0;
        if (!g_SilentRun) AfxMessageBox(LoadStringOrEmpty(IDS_NO_WORK_MEMORY), MB_ICONERROR);
        return;
    }
    g_TriValid = 0;
    g_TriFlag = 0;
    RedrawMainFrame();

    ShowStatusText(LoadStringOrEmpty(IDS_SPLITTING_POINTS));
    front.BuildTinPointGrid();
    if (!AcceptLeftOutPoints(front.Coincidence())) {
        ShowStatusText("");
        return;
    }
    front.InitTinFrontFromOutline();
    g_TriLineCount = g_BndList[0];

    ShowStatusText(LoadStringOrEmpty(IDS_MAKING_TIN));
    const double savedEps = g_TriEpsilon, savedEpsSq = g_TriEpsilonSq, savedEpsNeg = g_TriEpsilonNeg;
    g_TriEpsilon = TinEpsilonFromTolerance(g_DupTolerance);
    g_TriEpsilonSq = g_TriEpsilon * g_TriEpsilon;
    g_TriEpsilonNeg = -g_TriEpsilon;
    CCalcTinEvents events(g_BndList[0]);
    front.DeferClosedMarks();
    const stTinFrontResult run = front.TriangulateFront(g_TriEpsilon, &events);
    g_TriEpsilon = savedEps;
    g_TriEpsilonSq = savedEpsSq;
    g_TriEpsilonNeg = savedEpsNeg;

    switch (run.stop) {
    case TinStop::Complete:
        g_TriLineCount = run.lineCount;
        WriteEndRecord(run.lineCount);
        g_TriValid = -1;
        ClearPicks();
        ShowStatusText(LoadStringOrEmpty(IDS_MAKING_TIN));   // the bar took it away; the caller replaces it
        if (g_TriEditMode != TRI_EDIT_KEEP_MARKS) {
            // The marks 2 are reset below; they are written first only where the
            // points may be drawn meanwhile (while the closing message shows).
            const bool shown = g_TriEditMode != TRI_EDIT_QUIET && !g_SilentRun;
            const bool marksLeft = front.SettleClosedMarks(shown);
            if (g_TriEditMode != TRI_EDIT_QUIET) ShowTimingMessage(events.Elapsed(), run.lineCount);
            if (marksLeft) ResetClosedMarks();
        } else {
            front.SettleClosedMarks(true);
        }
        break;
    case TinStop::NoPoint:
        // The base line it stopped at stays picked, so that the view shows where.
        g_RedrawFlags = -1;
        DestroyProgressWindow();
        ShowStatusText("");
        g_PickPointA = run.stopA;
        g_PickPointB = run.stopB;
        ShowInfo(TEXT_NO_POINT, run.stopA, run.stopB);
        break;
    case TinStop::LineLimit:
        ClearPicks();
        ShowInfo(LoadStringOrEmpty(IDS_LINE_LIMIT));
        break;
    case TinStop::NoMemory:
        // The search front found no work memory: as before the start, no TIN.
        if (!g_SilentRun) AfxMessageBox(LoadStringOrEmpty(IDS_NO_WORK_MEMORY), MB_ICONERROR);
        break;
    case TinStop::CrossingDeclined:
        g_RedrawFlags = -1;
        DestroyProgressWindow();
        ClearPicks();
        break;
    default:   // Aborted (the events did the rest), NoRoom
        break;
    }
    if (run.stop != TinStop::Complete) {
        // Nothing of a run that stopped is kept: no lines, no marks of closed fans.
        g_TriValid = 0;
        g_TriLineCount = 0;
        WriteEndRecord(0);
        ResetClosedMarks();
    }
}
