// The random-data merge command; see RndMergeCommand.h.

#include "exchange/RndMergeCommand.h"

#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/ProgressWindowScope.h"
#include "app/StartValues.h"
#include "exchange/RndMerge.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "platform/res/Resources.h"
#include "tin/TinMessages.h"
#include "tin/TinUi.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/RndCompDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_FILTER = 5392;          // "ランダムデータ|*.RND|"
constexpr UINT IDS_NOT_CLOSED = 5452;      // "外周を囲み閉じた状態にした後で実行してください"
constexpr UINT IDS_CHOOSE_GROUND = 5516;   // "合成するランダムデータ（現況）を選んでください"
constexpr UINT IDS_NAME_RESULT = 5518;     // "合成後のファイル名を入力してください"
constexpr UINT IDS_MERGING = 5397;         // "ランダムデータ合成中"
constexpr int PROGRESS_WIDTH_PERCENT = 40;
constexpr size_t FILTER_BYTES = 512;
constexpr int32_t MIN_OUTLINE_POINTS = 3;
constexpr char ASK_AUTO_OUTLINE[] = "合成終了。\n自動外周処理を実行しますか？";
constexpr char CANNOT_WIDEN[] = "外周を拡張できませんでした。";

bool OutlineClosed()
{
    const int32_t n = g_BndList ? g_BndList[0] : 0;
    return n > 0 && n < BND_LIST_ENTRIES - 1 && g_BndList[n + 1] == g_BndList[1];
}

// The path chosen in an open (or save) dialog of the merge; empty on cancel.
std::string ChoosePath(bool open, const char* title)
{
    char filter[FILTER_BYTES];
    std::snprintf(filter, sizeof(filter), "%s", LoadStringOrEmpty(IDS_FILTER));
    CKEZFileDialog dlg(open ? TRUE : FALSE, open ? nullptr : "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (title) dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return {};
    return std::string(dlg.GetPathName());
}

void Info(const char* text) { TinReportMessage(text, MB_OK | MB_ICONINFORMATION); }

// The status-bar bar of a merge: "done / estimate", the wait cursor and the
// disabled frame kept at each update.
class CMergeProgress {
public:
    explicit CMergeProgress(int64_t estimate)
        : m_bar("", PROGRESS_WIDTH_PERCENT, 100), m_pace(&m_bar, g_ProgressHwnd), m_estimate(std::max<int64_t>(estimate, 1))
    {
    }
    // False when a quit message came: the caller stops.
    bool Step(int64_t done)
    {
        if (m_pace.Tick(static_cast<uint64_t>(done))) {
            m_bar.m_strMessage.Format("%s / %s", MergeCountText(done).GetString(),
                                      MergeCountText(m_estimate).GetString());
            m_bar.Resize();
            m_bar.SetPos(static_cast<uint64_t>(std::min<int64_t>(done * 100 / m_estimate, 100)));
            ShowWaitCursor(true);
        }
        return !m_pace.QuitSeen();
    }

private:
    CProgressBar m_bar;
    CProgressPacer m_pace;
    int64_t m_estimate;
};

// What the merge shows in the windows: the bar and the progress window.
class CRndMergeWindows final : public RndMergeView {
public:
    void OpenWindow() override
    {
        m_window = std::make_unique<CProgressWindow>(PROGRESS_KIND_MERGE, LoadStringOrEmpty(IDS_MERGING),
                                                     TinMessageOwner());
    }
    void CloseWindow() override
    {
        if (m_window) m_window->Close();
    }
    void StartBar(int64_t estimate) override { m_bar = std::make_unique<CMergeProgress>(estimate); }
    bool Step(int64_t done) override { return !m_bar || m_bar->Step(done); }
    void EndBar() override { m_bar.reset(); }

private:
    std::unique_ptr<CProgressWindow> m_window;
    std::unique_ptr<CMergeProgress> m_bar;
};

struct stMergeCall {
    const char* ground;
    const char* output;    // null: into the document
    bool merged = false;   // into the document: something was merged
    bool written = false;  // into a new file: the file was written
};

void RunMerge(void* context)
{
    auto* call = static_cast<stMergeCall*>(context);
    MarkPointsInPolygon(g_BndList, MARK_POLYGON_TIN);
    if (call->output) call->written = MergeRndFiles(g_BndList, call->ground, call->output);
    else call->merged = MergeRndIntoDocument(g_BndList, call->ground);
}

} // namespace

bool WithWidenedOutline(double width, void (*merge)(void*), void* context)
{
    if (std::fabs(width) <= RND_MERGE_MIN_WIDTH) {
        merge(context);
        return true;
    }
    const int32_t n = g_BndList ? g_BndList[0] : 0;
    std::unique_ptr<stRndPoint[]> widened;
    if (n >= MIN_OUTLINE_POINTS && n + 3 <= OFFSET_OUTLINE_ROOM && g_RndPoints)
        widened.reset(new (std::nothrow) stRndPoint[OFFSET_OUTLINE_ROOM]());
    if (!widened || OffsetOutlinePolygon(width, widened.get()) != n) {
        TinReportMessage(CANNOT_WIDEN, MB_OK | MB_ICONERROR);
        return false;
    }
    // The outline points stand at the widened places during the merge; the
    // buffer keeps where they were.
    const auto exchange = [&](bool back) {
        for (int32_t k = 1; k <= n; ++k) {
            stRndPoint& p = g_RndPoints[g_BndList[k]];
            stRndPoint& w = widened[static_cast<size_t>(k - 1)];
            if (back) {
                p.X = w.X;
                p.Y = w.Y;
            } else {
                std::swap(p.X, w.X);
                std::swap(p.Y, w.Y);
            }
        }
    };
    exchange(false);
    merge(context);
    exchange(true);   // g_RndPoints again: the merge may have moved the array
    return true;
}

bool MergeRndFiles(const int32_t* list, const char* inPath, const char* outPath)
{
    CRndMergeWindows windows;
    return MergeRndFiles(list, inPath, outPath, windows);
}

bool MergeRndIntoDocument(const int32_t* list, const char* path)
{
    CRndMergeWindows windows;
    return MergeRndIntoDocument(list, path, windows);
}

stRndMergeOutcome RunRndMergeCommand()
{
    stRndMergeOutcome outcome;
    if (!OutlineClosed()) {
        Info(LoadStringOrEmpty(IDS_NOT_CLOSED));
        return outcome;
    }
    CRndComp dlg;
    const INT_PTR result = dlg.DoModal();
    if (result != RND_COMP_ADD && result != RND_COMP_NEW_FILE) return outcome;
    const double width = dlg.m_dWidth;

    Info(LoadStringOrEmpty(IDS_CHOOSE_GROUND));
    const std::string ground = ChoosePath(true, result == RND_COMP_ADD ? LoadStringOrEmpty(IDS_CHOOSE_GROUND) : nullptr);
    if (ground.empty()) return outcome;
    std::string output;
    if (result == RND_COMP_NEW_FILE) {
        Info(LoadStringOrEmpty(IDS_NAME_RESULT));
        output = ChoosePath(false, nullptr);
        if (output.empty() || !MayWriteOverDataSet(output.c_str())) return outcome;
    }
    // The outline as drawn and the points' work marks: a merge into the data
    // that merged nothing (refused, stopped) leaves them as they were.
    const std::vector<int32_t> drawn(g_BndList, g_BndList + std::clamp<int32_t>(g_BndList[0] + 2, 1, BND_LIST_ENTRIES));
    std::vector<uint8_t> marks;
    marks.reserve(static_cast<size_t>(g_RndCount));
    for (int32_t i = 1; i <= g_RndCount; ++i) marks.push_back(g_RndPoints[i].flag2);
    OrientPolygonCcw(g_BndList);
    if (g_BndList[0] < MIN_OUTLINE_POINTS) {
        Info(LoadStringOrEmpty(IDS_NOT_CLOSED));
        return outcome;
    }
    stMergeCall call{ground.c_str(), output.empty() ? nullptr : output.c_str()};
    const bool ran = WithWidenedOutline(width, &RunMerge, &call);
    // The merge into a new file says itself when it cannot write; a file it left as it was marks nothing.
    if (!output.empty()) EndDataSetWrite(output.c_str(), ran && call.written);
    if (!ran) return outcome;
    if (result == RND_COMP_NEW_FILE) {
        outcome.merged = call.written ? 1 : 0;
        return outcome;
    }
    if (!call.merged) {
        std::copy(drawn.begin(), drawn.end(), g_BndList);
        for (int32_t i = 1; i <= g_RndCount && i <= static_cast<int32_t>(marks.size()); ++i)
            g_RndPoints[i].flag2 = marks[static_cast<size_t>(i - 1)];
        RedrawMainViewFull();
        return outcome;
    }
    ClearOutline();
    RedrawMainViewFull();
    outcome.merged = 2;
    outcome.autoOutline = TinReportMessage(ASK_AUTO_OUTLINE, MB_YESNO | MB_ICONQUESTION) == IDYES;
    return outcome;
}
