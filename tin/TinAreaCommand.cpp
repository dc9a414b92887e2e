// The flow of the TIN area commands: list-file question and name, decimals, the
// shared progress window around the computation, the result on the clipboard.

#include "tin/TinReports.h"

#include "app/FileHelpers.h"
#include "frame/TinAreaState.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "ui/Progress.h"
#include "ui/FileDialogs.h"
#include "ui/OwnerDrawButtons.h"
#include "ui/SyosuSet.h"

#include <cstring>

namespace {

constexpr UINT IDS_TEXT_FILTER = 5314;          // "テキストファイル (*.TXT)|*.TXT| ..."
constexpr UINT IDS_ASK_LIST_FILE = 5488;        // "計算リストファイルを作成しますか"
constexpr int PROGRESS_WINDOW = 114;
constexpr int32_t PROGRESS_KIND_SURFACE = 10;
constexpr int32_t PROGRESS_KIND_HORIZONTAL = 11;
constexpr const char* COPIED_NOTE = "計算結果をクリップボードにコピーしました。";

// What differs between the two commands.
struct AreaCommand {
    UINT progressText;
    int32_t progressKind;
    UINT resultFormat;      // "...[ %%.%dlf ]"
    UINT caption;
    double* result;
};

AreaCommand CommandFor(int surface)
{
    if (surface == TIN_AREA_SURFACE)
        return {5757 /* 表面積計算中 */, PROGRESS_KIND_SURFACE, 5753 /* 表面積[ %%.%dlf ] */,
                5756 /* 表面積計算終了 */, &g_SurfaceAreaResult};
    return {5630 /* 水平面積計算中 */, PROGRESS_KIND_HORIZONTAL, 5626 /* 水平面積[ %%.%dlf ] */,
            5629 /* 水平面積計算終了 */, &g_HorizontalAreaResult};
}

} // namespace

void RunTinAreaCommand(CWnd* frame, int surface)
{
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) return;
    const AreaCommand cmd = CommandFor(surface);

    bool writeList = false;
    CString listPath;
    if (AfxMessageBox(LoadStringOrEmpty(IDS_ASK_LIST_FILE), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        CKEZFileDialog save(FALSE, "TXT", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            LoadStringOrEmpty(IDS_TEXT_FILTER), frame);
        if (save.DoModal() != IDOK) return;
        writeList = true;
        listPath = save.GetPathName();
    }

    CSyosuSet places(frame);
    g_SyosuSetDlg = &places;
    const INT_PTR decimals = places.DoModal();
    g_SyosuSetDlg = nullptr;
    if (decimals <= 0) return;

    g_ProgressKind = cmd.progressKind;
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_WINDOW), frame ? frame->m_hWnd : nullptr,
                                       ProgressDlgProc, 0);
    if (g_ProgressHwnd) {
        SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(cmd.progressText));
        ShowWindow(g_ProgressHwnd, SW_SHOW);
    }
    if (frame) frame->EnableWindow(FALSE);
    double total = 0.0;
    const int result = CalcTinAreaReport(places.m_HolesOnly, static_cast<int32_t>(decimals), surface,
                                         writeList ? 1 : 0, listPath.GetString(), &total);
    if (frame) frame->EnableWindow(TRUE);
    if (g_ProgressHwnd && IsWindow(g_ProgressHwnd)) DestroyWindow(g_ProgressHwnd);
    g_ProgressHwnd = nullptr;
    // Nothing was computed: the message said so, and the last result stands.
    if (result == TIN_REPORT_NO_MEMORY) return;
    *cmd.result = total;

    CString format, text;
    format.Format(LoadStringOrEmpty(cmd.resultFormat), static_cast<int>(decimals));
    text.Format(format.GetString(), total);
    // The message says the result was copied only when the clipboard took it.
    if (CopyTextToClipboard(text.GetString())) {
        text += "\n";
        text += COPIED_NOTE;
    }
    if (frame) frame->MessageBox(text, LoadStringOrEmpty(cmd.caption), MB_ICONINFORMATION);
    else AfxMessageBox(text, MB_ICONINFORMATION);
}
