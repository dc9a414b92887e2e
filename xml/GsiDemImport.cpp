// The DEM XML commands: the read of one file with its messages, and the batch
// with its bar, the zone dialog and the disabled main window.

#include "xml/GsiDemImport.h"

#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "platform/fs/FileApi.h"
#include "platform/res/Resources.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/Set19.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Reads DEM files into the random points, with the messages and window state around the read.
// ImportGsiDemFiles sizes the point array from the files' bytes, scans the first file for its
// zone, has the user confirm it, then hands the files in turn to ImportGsiDemXml until one fails.
// ImportGsiDemXml leaves the main window disabled; the batch enables it again through its finish
// lambda.
constexpr UINT IDS_NO_MEMORY = 5387;        // "メモリ不足で読み込めません"
constexpr UINT IDS_POINT_MEMORY = 5405;     // "ランダム点データのメモリ確保に失敗しました。"

} // namespace

int ImportGsiDemXml(int32_t scan, const char* path)
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(FALSE);
    stMapNumberFault fault;
    const GsiDemResult result = ReadGsiDemFile(scan, path, &fault);
    if (result == GsiDemResult::NotOpened) return -1;
    // A scan shows no message and succeeds even without a zone; its outcome is seen in
    // g_PlaneZone.
    if (scan) return 0;
    const auto drop = [&](const std::string& what) {
        SettleGsiDemPoints();
        ReportMapFile(path, what.c_str(), MB_ICONERROR);
        return -1;
    };
    switch (result) {
    case GsiDemResult::OutOfMemory:
        return drop(std::string(LoadStringOrEmpty(IDS_NO_MEMORY)) + "\nこのファイルの点は読み込みませんでした。");
    case GsiDemResult::TooLarge: return drop("このファイルの格子は大きすぎて読み込めません。");
    case GsiDemResult::Unreadable: return drop("を読み込めません。このファイルの点は読み込みませんでした。");
    case GsiDemResult::BadValue:
        SettleGsiDemPoints();
        ReportMapNumberFault(path, fault);
        return -1;
    // A file without values is only warned about: it returns 0, so a batch goes on to the next
    // file.
    case GsiDemResult::NoValues: ReportMapFile(path, "このファイルには標高値がありません。", MB_ICONEXCLAMATION); break;
    case GsiDemResult::Read:
    case GsiDemResult::NotOpened: break;
    }
    SettleGsiDemPoints();
    return 0;
}

namespace {

// Wait cursor off and the main window enabled again, on every way out of a batch.
void FinishDemFilesImport(CProgressBar** bar)
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(TRUE);
    // The bar object lives on the caller's stack; only its window is destroyed here.
    if (*bar && (*bar)->m_hWnd) (*bar)->DestroyWindow();
    *bar = nullptr;
}

void ShowBarText(CProgressBar& bar, const char* text, int position)
{
    bar.m_strMessage = text;
    bar.Resize();
    bar.SetPos(uint64_t(position));
}

} // namespace

int ImportGsiDemFiles(const std::vector<CString>& paths)
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (CWnd* main = AfxGetMainWnd()) main->EnableWindow(FALSE);
    const int n = int(paths.size());
    CProgressBar progress("", 40, uint64_t(std::max(n, 1)));
    CProgressBar* bar = &progress;
    const auto finish = [&](int result) {
        FinishDemFilesImport(&bar);
        return result;
    };
    CProgressPacer pace;

    // The array is sized once from the files: 70 points per KiB. Files that
    // cannot be sized count as the average of the others.
    int64_t total = 0;
    int sized = 0;
    for (int i = 0; i < n; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (GetFileAttributesEx(paths[size_t(i)], GetFileExInfoStandard, &info)) {
            const int64_t size = (int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
            if (size > 0) total += size, ++sized;
        }
        if (pace.Tick(uint64_t(i))) ShowBarText(progress, "ファイルサイズ 計算中...", i + 1);
    }
    // With 4 files of which 3 are sized at 300 bytes together, total becomes 4 * (300 / 3) = 400.
    if (sized > 0 && sized < n) total = n * (total / sized);
    // A failure here does not end the batch, since the reader grows the array itself as it needs
    // room.
    if (!ReserveGsiDemPoints(total))
        AfxMessageBox(LoadStringOrEmpty(IDS_POINT_MEMORY), MB_OK | MB_ICONERROR);

    const int32_t before = g_RndCount;
    char text[64];
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "  %d/%d", i + 1, n);
        if (i == 0 || pace.Tick(uint64_t(i))) ShowBarText(progress, text, i + 1);
        const char* path = paths[size_t(i)];
        if (i == 0) {
            const int32_t oldZone = g_PlaneZone;
            // Zero marks that no zone was found, so a zone left from earlier work cannot pass for
            // the scan's result; the old one comes back when the scan finds none.
            g_PlaneZone = 0;
            ImportGsiDemXml(DEM_SCAN, path);
            if (g_PlaneZone == 0) {
                g_PlaneZone = oldZone;
                return finish(-1);
            }
            // The zone must be settled before the first real read, which computes positions in it.
            CSet_19 zone(AfxGetMainWnd());
            zone.m_Zone = g_PlaneZone;
            zone.m_ChosenDatum = 1;
            if (zone.DoModal() != IDOK) return finish(-1);
            g_PlaneZone = zone.m_Zone;
            g_DatumChoice = zone.m_ChosenDatum == 1 ? 1 : 0;
        }
        if (ImportGsiDemXml(DEM_READ, path) != 0) break;
    }
    // Compared with the count before the batch, so points held earlier do not make an empty batch
    // a success.
    return finish(g_RndCount > before ? 0 : -1);
}
