// The crossing search on the document's selected points: the status-bar bar and
// window 2041 around FindTinCrossings, its messages, and the crossing buffer filled.

#include "tin/TinCrossingsCommand.h"

#include "alignment/JdnInfo.h"
#include "app/DataStore.h"
#include "app/Feedback.h"
#include "app/TextHelpers.h"
#include "app/ViewRequests.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinCrossings.h"
#include "tin/TinUi.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr const char* TEXT_TOO_MANY_SELECTED = "矩形内点数が %s 点以内に収まるように\n選択しなおしてください";
constexpr const char* TEXT_NO_CROSSING = "交差点はありません";
constexpr const char* CAPTION_CROSSINGS = "三角網交差点計算結果";
constexpr const char* TEXT_PROGRESS = "[%6ld]/[%6ld]";
constexpr int PROGRESS_BAR_PERCENT = 40;
constexpr DWORD PROGRESS_INTERVAL_MS = 110;

// Status-bar bar and window 2041 of the crossing search; the main frame stays
// disabled and the wait cursor shown while it lives.
class CCrossingBusy {
public:
    // Construction and destruction bracket the whole search: every return after the object exists,
    // early or late, enables the main frame again and clears the status text.
    CCrossingBusy()
    {
        ShowWaitCursor(true);
        if (HWND frame = TinMessageOwner()) EnableWindow(frame, FALSE);
    }
    ~CCrossingBusy()
    {
        m_bar.reset();
        m_info.reset();
        ShowWaitCursor(false);
        if (HWND frame = TinMessageOwner()) EnableWindow(frame, TRUE);
        ShowStatusText("");
    }
    void Open(int64_t triangles)
    {
        m_info = std::make_unique<CJdnInfoScope>("");
        // The range is at least 1, so a document without triangles does not give the bar a total
        // of 0.
        m_bar = std::make_unique<CProgressBar>("", PROGRESS_BAR_PERCENT, static_cast<uint64_t>(std::max<int64_t>(triangles, 1)));
        m_pace = std::make_unique<CProgressPacer>(m_bar.get(), JdnInfoWindow(), PROGRESS_INTERVAL_MS);
    }
    void Tick(int64_t done, int64_t total)
    {
        // Does nothing before Open and after Close, when there is no pacer to drive.
        if (!m_pace) return;
        std::snprintf(g_JdnInfoLine2, sizeof(g_JdnInfoLine2), TEXT_PROGRESS, static_cast<long>(done),
                      static_cast<long>(total));
        // When the pacer answers true, the wait cursor and the disabled frame are set again, so
        // both hold until the destructor.
        if (m_pace->Tick(static_cast<uint64_t>(std::max<int64_t>(done, 0)))) {
            ShowWaitCursor(true);
            if (HWND frame = TinMessageOwner()) EnableWindow(frame, FALSE);
        }
    }
    void Close()
    {
        // The pacer goes first because it was given a plain pointer to the bar.
        m_pace.reset();
        m_bar.reset();
        m_info.reset();
    }

private:
    std::unique_ptr<CJdnInfoScope> m_info;
    std::unique_ptr<CProgressBar> m_bar;
    std::unique_ptr<CProgressPacer> m_pace;
};

} // namespace

int CalcTinIntersections()
{
    // Tested before the busy object is made, so a refused call leaves cursor, frame and status
    // text as they were.
    if (g_ProgressHwnd) return -1;
    CCrossingBusy busy;
    int32_t selectedCount = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        if (!(g_RndPoints[k].state & RND_STATE_MARKED)) continue;
        // Counting stops at the first point past the limit: 1000000 marked points pass, the next
        // one ends the search.
        if (++selectedCount > TIN_CROSS_MAX_SELECTED) {
            char number[THOUSANDS_MAX_BYTES];
            std::snprintf(number, sizeof(number), "%d", static_cast<int>(TIN_CROSS_MAX_SELECTED));
            InsertThousandsSeparators(number);
            CString text;
            text.Format(TEXT_TOO_MANY_SELECTED, number);
            MessageBox(nullptr, text, "Error", MB_OK);
            return -1;
        }
    }
    std::vector<uint8_t> owners;
    try {
        // Entries are indexed by line number from 1, so entry 0 stays unused and the extra 16
        // cover the last line.
        owners.assign(static_cast<size_t>(g_TriLineCount) + 16, 0);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    if (!BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owners.data())) return -2;

    int64_t triangles = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) triangles += owners[static_cast<size_t>(i)];
    busy.Open(triangles);
    std::vector<stCrossPoint> crossings;
    const bool done = FindTinCrossings(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), &crossings,
                                       [&busy](int64_t at, int64_t total) { busy.Tick(at, total); });
    // The progress displays are taken down before a result message appears; the frame stays
    // disabled until the return.
    busy.Close();
    if (!done) return -3;
    if (crossings.empty()) {
        MessageBox(nullptr, TEXT_NO_CROSSING, CAPTION_CROSSINGS, MB_OK);
        return 0;
    }
    const size_t n = crossings.size();
    // All or nothing: 1000000 crossings fill records 0 to 999999, while 1000001 write none and
    // only the returned number tells the caller.
    if (g_TinCrossBuffer && n <= static_cast<size_t>(TIN_CROSS_CAPACITY)) {
        for (size_t k = 0; k < n; ++k) {
            g_TinCrossBuffer[k].X = crossings[k].x;
            g_TinCrossBuffer[k].Y = crossings[k].y;
            g_TinCrossBuffer[k].Z = crossings[k].z;
        }
    }
    // Capped so that a huge count cannot turn negative and be read as one of the error codes.
    return static_cast<int>(std::min<size_t>(n, INT32_MAX));
}
