#include "points/PointTableClipboard.h"

#include "app/DocFileFormats.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "exchange/ExportFile.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/res/Resources.h"
#include "points/PointTable.h"
#include "render/DataExtents.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT IDS_COPIED = 5294;           // "クリップボードにコピーしました"
constexpr UINT IDS_COPY_DONE = 5304;        // "コピー終了"
constexpr UINT IDS_TEXT_FILTER = 5315;      // "テキストファイル(*.TXT) |*.TXT;|すべてのファイル|*.*||"
constexpr UINT IDS_TEXT_TITLE = 5316;       // "テキストファイル名の入力"
constexpr UINT IDS_WRITE_FAILED = 5340;     // "ファイル書き込みができません。"
constexpr UINT IDS_NO_CLIPBOARD_TEXT = 5827;    // "クリップボードにデータがありません"
constexpr UINT IDS_CLIPBOARD_NOT_OPEN = 5828;   // "クリップボードがオープンできません"
constexpr char TEXT_CLIPBOARD_UNAVAILABLE[] = "クリップボードが利用できません。";
constexpr char TEXT_TOO_LARGE[] = "クリップボードの上限に達した為、コピーできませんでした。\nファイルに保存しますか ?";
constexpr char TEXT_FILE_NOT_OPENED[] = "ファイルが開けませんでした。";
constexpr char TEXT_BAD_NUMBER[] = "クリップボードのテキストは貼り付けませんでした。\n%lld 行目: %s";
constexpr char TEXT_SAVED[] = "%s に保存されました。";
constexpr char TEXT_NO_MEMORY[] = "ランダムデータのメモリ確保に失敗しました。";

constexpr double FREE_MEMORY_SHARE = 0.8;
constexpr int64_t CLIPBOARD_LIMIT = 2147483647;
constexpr int PROGRESS_WIDTH = 40;          // percent of the pane
constexpr int32_t TABLE_BLOCK_LINES = 4096;   // lines formatted before each write
constexpr size_t TABLE_LINE_GUESS = 64;       // bytes of a usual line

bool g_CopyBusy = false;

// ---- The clipboard and the file ------------------------------------------------------------------

CWnd* MainFrame() { return AfxGetMainWnd(); }

void EnableMainFrame(bool on)
{
    if (CWnd* frame = MainFrame(); frame && ::IsWindow(frame->m_hWnd)) frame->EnableWindow(on ? TRUE : FALSE);
}

HWND MainFrameHandle()
{
    CWnd* frame = MainFrame();
    return frame ? frame->m_hWnd : nullptr;
}

// Writes the heading and every line through write(bytes, n) under a progress
// bar, a block of lines at a time; false when write refused (the copy then
// stops). The main frame stays disabled from the start to the end, so that no
// command changes the points while the progress lets messages through.
template <typename Write>
bool WriteTable(const std::string& heading, Write write)
{
    if (!write(heading.data(), heading.size())) return false;
    EnableMainFrame(false);
    CProgressBar bar("", PROGRESS_WIDTH, static_cast<uint64_t>(g_RndCount));
    CProgressPacer pace(&bar);
    std::vector<char> text(static_cast<size_t>(TABLE_BLOCK_LINES) * TABLE_LINE_GUESS + POINT_TABLE_LINE_MAX);
    bool ok = true;
    for (int32_t first = 1; ok && g_RndPoints && first <= g_RndCount; first += TABLE_BLOCK_LINES) {
        const int32_t last = std::min(g_RndCount, first + TABLE_BLOCK_LINES - 1);
        size_t used = 0;
        for (int32_t i = first; i <= last; ++i) {
            if (used + POINT_TABLE_LINE_MAX > text.size()) text.resize(text.size() * 2);
            used += static_cast<size_t>(FormatPointTableLine(i, g_RndPoints[i], text.data() + used));
        }
        ok = write(text.data(), used);
        pace.Tick(static_cast<uint64_t>(last));
    }
    bar.Clear();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EnableMainFrame(true);
    return ok;
}

// The table into a text file the user names; the answers as messages.
void SaveTableToFile()
{
    CString path;
    if (!AskSavePath("TXT", IDS_TEXT_FILTER, IDS_TEXT_TITLE, &path)) return;
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(path, "wt")) {
        AfxMessageBox(TEXT_FILE_NOT_OPENED);
        return;
    }
    FILE* fp = out.Stream();
    const bool written =
        WriteTable(PointTableHeading(), [fp](const char* bytes, size_t n) { return std::fwrite(bytes, 1, n, fp) == n; });
    if (!written || !out.Close()) {
        AfxMessageBox(IDS_WRITE_FAILED, MB_ICONERROR);
        return;
    }
    CString done;
    done.Format(TEXT_SAVED, path.GetString());
    AfxMessageBox(done);
}

// 80 % of the free physical memory; 0 when it cannot be read.
uint64_t ClipboardMemoryLimit()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return static_cast<uint64_t>(static_cast<double>(status.ullAvailPhys) * FREE_MEMORY_SHARE);
}

} // namespace

// ---- Copy ------------------------------------------------------------------------------------------

bool CopyTableToClipboard(int64_t size, int lineReserve, HWND owner)
{
    if (!g_RndValid || g_RndCount <= 0 || !g_RndPoints || size < lineReserve) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size));
    char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!text) {
        if (block) GlobalFree(block);
        return false;
    }
    // Every line must leave room for the terminating zero: a line longer than
    // the estimate fails the copy instead of running past the block.
    int64_t used = 0;
    g_CopyBusy = true;
    const bool fits = WriteTable(PointTableHeading(), [&](const char* bytes, size_t n) {
        if (used + static_cast<int64_t>(n) > size - 1) return false;
        std::memcpy(text + used, bytes, n);
        used += static_cast<int64_t>(n);
        return true;
    });
    g_CopyBusy = false;
    GlobalUnlock(block);
    const HWND frame = MainFrameHandle();
    if (fits && OpenClipboard(frame)) {
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, block)) {
            CloseClipboard();
            ::MessageBox(owner && ::IsWindow(owner) ? owner : frame, LoadStringOrEmpty(IDS_COPIED),
                         LoadStringOrEmpty(IDS_COPY_DONE), MB_OK);
            return true;
        }
        CloseClipboard();
    }
    GlobalFree(block);
    return false;
}

void CopyPointTable(HWND owner)
{
    if (!g_RndValid || g_RndCount <= 0 || g_CopyBusy) return;
    const int reserve = PointTableLineReserve(g_RndCount);
    const int64_t size = static_cast<int64_t>(PointTableHeading().size()) + static_cast<int64_t>(reserve) * g_RndCount;
    const uint64_t limit = ClipboardMemoryLimit();
    if (static_cast<uint64_t>(size) <= limit && size < CLIPBOARD_LIMIT) {
        if (!OpenClipboard(MainFrameHandle())) {
            AfxMessageBox(TEXT_CLIPBOARD_UNAVAILABLE);
            return;
        }
        EmptyClipboard();
        CloseClipboard();
        if (CopyTableToClipboard(size, reserve, owner)) return;
    }
    if (AfxMessageBox(TEXT_TOO_LARGE, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    g_CopyBusy = true;
    SaveTableToFile();
    g_CopyBusy = false;
}

bool PointTableBusy() { return g_CopyBusy; }

// ---- Paste -------------------------------------------------------------------------------------------

int32_t PastePointTable(HWND owner)
{
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        AfxMessageBox(IDS_NO_CLIPBOARD_TEXT, MB_ICONERROR);
        return -1;
    }
    if (!OpenClipboard(MainFrameHandle())) {
        AfxMessageBox(IDS_CLIPBOARD_NOT_OPEN, MB_ICONERROR);
        return -1;
    }
    std::vector<stRndPoint> points;
    stFileCheck fault;
    std::string pasted;
    if (HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            pasted.assign(text, strnlen(text, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    const bool held = ClipboardTextHeld();
    CloseClipboard();
    if (RefusePasteNotHeld(owner, held, pasted)) return -1;
    points = ParsePointTableText(pasted.c_str(), pasted.size(), &fault);
    if (!fault.Sound()) {
        // Nothing of a text with a bad number is pasted.
        char what[200];
        std::snprintf(what, sizeof what, TEXT_BAD_NUMBER, static_cast<long long>(fault.record), fault.detail);
        AfxMessageBox(what, MB_ICONERROR);
        return -1;
    }
    return AppendPastedPoints(points);
}

int32_t AppendPastedPoints(const std::vector<stRndPoint>& points)
{
    if (points.empty()) return 0;
    // All or nothing: the array grows once for every pasted point.
    if (points.size() > static_cast<size_t>(INT32_MAX) || EnsureRndRoomFor(static_cast<int32_t>(points.size())) != 0) {
        AfxMessageBox(TEXT_NO_MEMORY, MB_ICONERROR);
        return -1;
    }
    for (const stRndPoint& p : points) {
        g_RndValid = -1;
        const int32_t i = g_RndCount + 1;
        g_RndPoints[i] = p;
        WriteRndEndRecord(g_RndPoints, i);
        g_RndCount = i;
        UpdateExtentsForPoint(i);
    }
    MarkModified(DATA_PART_POINTS);
    return static_cast<int32_t>(points.size());
}
