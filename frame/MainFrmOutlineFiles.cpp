// The frame's outline and hole file commands: the outline as a text of
// coordinates (".BN2") written and read, the holes (".HOL") read and written.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/TerravaView.h"
#include "app/PickLists.h"
#include "exchange/ExportFile.h"
#include "platform/fs/FileStream.h"
#include "platform/res/Resources.h"
#include "render/ViewHistory.h"
#include "tin/HoleText.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

namespace {

constexpr UINT IDS_OUTLINE_FILTER = 5442;      // "外周データファイル (*.BN2)|*.BN2|すべてのファイル|*.*||"
constexpr UINT IDS_OUTLINE_READ_TITLE = 5443;  // "外周データ読込"
constexpr UINT IDS_OUTLINE_SAVE_TITLE = 5444;  // "外周データ保存"
constexpr UINT IDS_CLEAR_OUTLINE_ASK = 5504;   // "現在の外周は解除されます\n よろしいですか"
constexpr UINT IDS_HOLE_FILTER = 5672;         // "中抜データファイル (*.HOL)|*.HOL|すべてのファイル|*.*||"
constexpr UINT IDS_HOLE_READ_TITLE = 5673;     // "中抜データ読込"
constexpr UINT IDS_HOLE_SAVE_TITLE = 5674;     // "中抜データ保存"
constexpr UINT IDS_NO_HOLES = 5678;            // "中抜領域はありません。"
constexpr int32_t OUTLINE_SAVE_MIN_POINTS = 3;
constexpr int32_t OUTLINE_READ_ASK_FROM = 2;   // an outline of more points is asked about first

int32_t OutlineCount() { return g_BndList ? g_BndList[0] : 0; }

// The path chosen in a file dialog of these commands; false when cancelled.
bool AskPath(bool open, const char* defaultExt, UINT filter, UINT title, CString* path)
{
    CKEZFileDialog dialog(open ? TRUE : FALSE, defaultExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(filter));
    dialog.m_ofn.lpstrTitle = LoadStringOrEmpty(title);
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    return true;
}

void ShowOpenFailed(const char* path)
{
    CString text;
    text.Format("%s\nを開けませんでした。", path);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// Outline entries 1..n as "X,Y,Z" lines (no closing repeat), three decimals or
// the fewest more that hold a value, so each line reads back as its own point.
bool WriteOutlineLines(FILE* fp)
{
    const int32_t n = OutlineCount();
    bool ok = true;
    for (int32_t i = 1; ok && i <= n && i < BND_LIST_ENTRIES; ++i) {
        const int32_t p = g_BndList[i];
        if (p < 1 || p > g_RndCount) continue;
        const stRndPoint& r = g_RndPoints[p];
        // A corner without a height is written without Z: read back, it takes the point held.
        std::string line = ExactCoordinateLine(r.X, r.Y, r.Z, 3);
        if (RndPointWithoutHeight(r)) line.erase(line.rfind(','));
        ok = std::fprintf(fp, "%s\n", line.c_str()) > 0;
    }
    return ok;
}

} // namespace

void CMainFrame::OnOutlineSave()
{
    CString path;
    if (!AskPath(false, "BN2", IDS_OUTLINE_FILTER, IDS_OUTLINE_SAVE_TITLE, &path)) return;
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(path, "wt")) {
        ShowWriteFailed(path);
        return;
    }
    if (!WriteOutlineLines(out.Stream()) || !out.Close()) ShowWriteFailed(path);
}

void CMainFrame::OnUpdateOutlineSave(CCmdUI* ui) { ui->Enable(g_RndValid && OutlineCount() >= OUTLINE_SAVE_MIN_POINTS); }

// A file that cannot be opened or read whole is reported and leaves the outline
// as it was.
void CMainFrame::OnOutlineRead()
{
    if (OutlineCount() >= OUTLINE_READ_ASK_FROM &&
        ::MessageBox(g_MainFrameHwnd, LoadStringOrEmpty(IDS_CLEAR_OUTLINE_ASK), "", MB_ICONQUESTION | MB_OKCANCEL) !=
            IDOK)
        return;
    CString path;
    if (!AskPath(true, nullptr, IDS_OUTLINE_FILTER, IDS_OUTLINE_READ_TITLE, &path)) return;
    FILE* fp = kfopen(path, "rt");
    if (!fp) {
        ShowOpenFailed(path);
        return;
    }
    bool pointsChanged = false;
    const bool read = ReadBndText(
        fp, path,
        [] {
            ClearOutline();
            ResetSelection();
            MarkModified(DATA_PART_OUTLINE);
            ClearPickedPoints();
        },
        &pointsChanged);
    if (pointsChanged) MarkModified(DATA_PART_POINTS);
    if (read) ResetViewToExtents();
}

void CMainFrame::OnUpdateOutlineRead(CCmdUI* ui) { ui->Enable(g_RndValid != 0); }

void CMainFrame::OnHoleRead()
{
    CString path;
    if (!AskPath(true, nullptr, IDS_HOLE_FILTER, IDS_HOLE_READ_TITLE, &path)) return;
    FILE* fp = kfopen(path, "rt");
    if (!fp) {
        ShowOpenFailed(path);
        return;
    }
    ClearPointSelection();
    ClearPickedPoints();
    // A file refused, or its kind not chosen, applies no hole.
    if (!ReadHoleText(fp, path)) return;
    MarkModified(DATA_PART_TIN);
    RedrawMainViewFull();
}

void CMainFrame::OnHoleSave()
{
    CString path;
    if (!AskPath(false, "HOL", IDS_HOLE_FILTER, IDS_HOLE_SAVE_TITLE, &path)) return;
    const int result = WriteHoleText(path);
    if (result == HOLE_TEXT_NO_HOLES) AfxMessageBox(LoadStringOrEmpty(IDS_NO_HOLES), MB_OK);
    else if (result == HOLE_TEXT_NOT_WRITTEN) ShowWriteFailed(path);
}

void CMainFrame::OnUpdateHoleFiles(CCmdUI* ui) { ui->Enable(g_TriValid != 0); }
