/*
 * Fills the paging file with the quick sections of the alignment and passes them to the window
 * that browses them. The calculation and the window share g_QdnTempPath and g_QdnCount, so the
 * file is closed and the count settled before the window is told to refresh.
 */
#include "sections/QuickSections.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/JdnInfo.h"
#include "app/DocFileShared.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FileStream.h"
#include "sections/QdnSection.h"
#include "sections/QuickSectionCalc.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT IDS_DONE_SAVE = 5595;

} // namespace

int32_t g_QdnBrowse = 0;
int32_t g_QdnFromRnd = 0;
stLineEnd g_QdnLineClicked[2] = {};
int32_t g_QdnPickedPoint = 0;

void ShowQuickSectionsBrowser()
{
    if (!g_QuickOdnDlg) MakeToolWindow(DLG_QUICK_SECTION, AfxGetMainWnd());
    if (!g_QuickOdnDlg || !::IsWindow(g_QuickOdnDlg->m_hWnd)) return;
    // Set before the message, since the refresh reads it; SendMessage returns only after the
    // window has handled the refresh.
    g_QdnBrowse = 1;
    g_QuickOdnDlg->SendMessage(WM_TIMER, QDN_REFRESH_TIMER, 0);
}

int CalcQdnSections()
{
    const int32_t stations = g_RsnStations ? std::max(g_RsnStationCount, 0) : 0;
    CString noRoom;
    if (!QdnDiskHasRoom(stations, &noRoom)) {
        AfxMessageBox(noRoom, MB_OK | MB_ICONERROR);
        return QDN_ANSWER_NONE;
    }
    int32_t written = 0;
    bool failed = false, closed = true;
    {
        // Lives in an inner block so that the progress display ends before a message box below
        // opens.
        CJdnInfoScope progress(" ");
        kremove(g_QdnTempPath);
        g_QdnCount = 0;
        FILE* fp = kfopen(g_QdnTempPath, "wb");
        failed = fp == nullptr;
        if (fp) {
            const stQdnWriteResult out = WriteQuickSections(fp, stations, [stations](int32_t i) {
                char line[64];
                std::snprintf(line, sizeof line, "[%6ld]/[%6ld]", static_cast<long>(i), static_cast<long>(stations));
                SetJdnInfoLines(nullptr, line);
            });
            written = out.written;
            failed = out.failed;
            closed = CloseWrittenStream(fp);
        }
    }
    // Only records that reached the disk whole count.
    g_QdnCount = closed ? written : 0;
    // A write that stopped early but closed well leaves g_QdnCount at the records written, yet the
    // browser is not opened.
    if (failed || !closed) {
        ShowWriteFailed(g_QdnTempPath);
        return QDN_ANSWER_NONE;
    }
    const int answer = AfxMessageBox(LoadStringOrEmpty(IDS_DONE_SAVE), MB_YESNO | MB_ICONQUESTION);
    ShowQuickSectionsBrowser();
    return answer;
}
