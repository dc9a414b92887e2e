// The automatic outline on the document: the walk of tin/AutoOutline.cpp with
// the view redrawn, the stop request polled and asked, and its closing texts.

#include "tin/AutoOutlineCommand.h"

#include "app/DataStore.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "app/WindowHelpers.h"
#include "platform/kernel/Clock.h"
#include "platform/res/Resources.h"
#include "tin/BndAutoDlg.h"
#include "tin/TinUi.h"

#include <cstdio>

namespace {

constexpr UINT IDS_LIMIT = 5844;             // "外周点数が制限に達しています。"
constexpr UINT IDS_STOP_ASK = 5579;          // "自動外周処理を中止します"
constexpr UINT IDS_STOP_CAPTION = 5671;      // "中断要求"
constexpr UINT IDS_TIMING = 5548;            // "作成外周 %7d ライン  %7d.%02d 秒"
constexpr UINT SHADOW_ERROR_OK = 16;

// The stop request of the document's run: the secondary button over the view
// (anywhere without a view) or the dialog's stop button, confirmed by the user.
bool AskStop()
{
    bool asked = false;
    if (GetAsyncKeyState(VK_RBUTTON) < 0) {
        asked = true;
        if (g_MainViewHwnd && IsWindow(g_MainViewHwnd)) {
            RECT rect;
            POINT at;
            asked = GetWindowRect(g_MainViewHwnd, &rect) && GetCursorPos(&at) && at.x >= rect.left &&
                    at.x < rect.right && at.y >= rect.top && at.y < rect.bottom;
        }
    }
    if (g_BndAutoDlg && g_BndAutoDlg->m_AbortRequest) {
        g_BndAutoDlg->m_AbortRequest = 0;
        asked = true;
    }
    if (!asked) return false;
    return MessageBox(TinMessageOwner(), LoadStringOrEmpty(IDS_STOP_ASK), LoadStringOrEmpty(IDS_STOP_CAPTION),
                      MB_YESNO) == IDYES;
}

} // namespace

int CalcAutoOutline(double distance, stAutoOutlineReport* report)
{
    MarkModified(DATA_PART_OUTLINE);
    stAutoOutlineReport local;
    if (!report) report = &local;
    if (!g_RndPoints || !g_BndList) {
        report->end = AutoOutlineEnd::NoUsablePoint;
        return AUTO_OUTLINE_FAILED;
    }
    stAutoOutlineHooks hooks;
    hooks.redraw = [] {
        g_RedrawFlags = 1;
        RedrawMainView();
        PumpPendingMessages();
    };
    hooks.stop = AskStop;
    hooks.clock = [] { return static_cast<uint32_t>(timeGetTime()); };
    hooks.primaryHeld = [] { return GetAsyncKeyState(VK_LBUTTON) < 0; };
    const int result =
        TraceAutoOutline(g_RndPoints, g_RndCount, g_BndList, BND_LIST_ENTRIES, g_PickList, distance, hooks, report);
    if (report->end == AutoOutlineEnd::Limit) {
        ShowShadowMessage("Information", LoadStringOrEmpty(IDS_LIMIT), SHADOW_ERROR_OK);
    } else if (report->end == AutoOutlineEnd::Closed) {
        char text[128];
        std::snprintf(text, sizeof(text), LoadStringOrEmpty(IDS_TIMING), static_cast<int>(g_BndList[0]),
                      static_cast<int>(report->elapsedMs / 1000), static_cast<int>((report->elapsedMs % 1000) / 10));
        ShowStatusText(text);
    }
    return result;
}
