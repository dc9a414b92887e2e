// The random-data merge command; see RndMergeCommand.h.

#include "exchange/RndMergeCommand.h"

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "exchange/RndMerge.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "platform/res/Resources.h"
#include "tin/TinMessages.h"
#include "tin/TinUi.h"
#include "ui/FileDialogs.h"
#include "ui/RndCompDlg.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr UINT IDS_FILTER = 5392;          // "ランダムデータ|*.RND|"
constexpr UINT IDS_NOT_CLOSED = 5452;      // "外周を囲み閉じた状態にした後で実行してください"
constexpr UINT IDS_CHOOSE_GROUND = 5516;   // "合成するランダムデータ（現況）を選んでください"
constexpr UINT IDS_NAME_RESULT = 5518;     // "合成後のファイル名を入力してください"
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

struct stMergeCall {
    const char* ground;
    const char* output;   // null: into the document
};

void RunMerge(void* context)
{
    const auto* call = static_cast<const stMergeCall*>(context);
    MarkPointsInPolygon(g_BndList, MARK_POLYGON_TIN);
    if (call->output) MergeRndFiles(g_BndList, call->ground, call->output);
    else MergeRndIntoDocument(g_BndList, call->ground);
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
        if (output.empty()) return outcome;
    }
    OrientPolygonCcw(g_BndList);
    if (g_BndList[0] < MIN_OUTLINE_POINTS) {
        Info(LoadStringOrEmpty(IDS_NOT_CLOSED));
        return outcome;
    }
    stMergeCall call{ground.c_str(), output.empty() ? nullptr : output.c_str()};
    if (!WithWidenedOutline(width, &RunMerge, &call)) return outcome;
    if (result == RND_COMP_NEW_FILE) {
        outcome.merged = 1;
        return outcome;
    }
    ClearOutline();
    RedrawMainViewFull();
    outcome.merged = 2;
    outcome.autoOutline = TinReportMessage(ASK_AUTO_OUTLINE, MB_YESNO | MB_ICONQUESTION) == IDYES;
    return outcome;
}
