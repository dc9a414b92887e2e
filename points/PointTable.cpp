#include "points/PointTable.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT IDS_HEAD_NUMBER = 5118;      // " Ｎｏ\t"
constexpr UINT IDS_HEAD_X = 5053;           // "      Ｘ座標"
constexpr UINT IDS_HEAD_Y = 5054;           // "      Ｙ座標"
constexpr UINT IDS_HEAD_Z = 5049;           // "        標高\t"
constexpr UINT IDS_HEAD_NAME = 5693;        // "点名"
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
constexpr char TEXT_SAVED[] = "%s に保存されました。";
constexpr char TEXT_NO_MEMORY[] = "ランダムデータのメモリ確保に失敗しました。";

constexpr double FREE_MEMORY_SHARE = 0.8;
constexpr int64_t CLIPBOARD_LIMIT = 2147483647;
constexpr int PROGRESS_WIDTH = 40;          // percent of the pane
constexpr int FIELD_WIDTH = 12;
constexpr int DECIMALS = 3;
constexpr double SCALE = 1000.0;            // 10^DECIMALS
constexpr double FAST_LIMIT = 4.0e15;       // scaled values below this are exact integers
constexpr int32_t TABLE_BLOCK_LINES = 4096;   // lines formatted before each write
constexpr size_t TABLE_LINE_GUESS = 64;       // bytes of a usual line

bool g_CopyBusy = false;

// ---- Numbers as printf writes them ----------------------------------------------------------

// "%12.3f" of x into out; returns the bytes. The scaled value is rounded by
// hand where that is sure to agree with printf (the exact binary value is not
// within rounding error of a half); anything else goes to snprintf.
int FormatCoordinate(double x, char* out)
{
    const double y = std::fabs(x) * SCALE;
    if (std::isfinite(y) && y < FAST_LIMIT) {
        const double whole = std::floor(y);
        const double frac = y - whole;
        const double doubt = y * 1e-15 + 1e-12;
        if (std::fabs(frac - 0.5) > doubt) {
            uint64_t v = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
            char digits[24];
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v != 0 || n <= DECIMALS);
            const bool negative = std::signbit(x);
            const int length = n + 1 + (negative ? 1 : 0);
            int w = 0;
            for (int pad = length; pad < FIELD_WIDTH; ++pad) out[w++] = ' ';
            if (negative) out[w++] = '-';
            for (int k = n - 1; k >= 0; --k) {
                out[w++] = digits[k];
                if (k == DECIMALS) out[w++] = '.';
            }
            return w;
        }
    }
    char buffer[POINT_TABLE_LINE_MAX / 4];
    const int n = std::snprintf(buffer, sizeof(buffer), "%12.3f", x);
    const int kept = std::clamp(n, 0, static_cast<int>(sizeof(buffer)) - 1);
    std::memcpy(out, buffer, static_cast<size_t>(kept));
    return kept;
}

// "%4d" of n.
int FormatNumber(int32_t n, char* out)
{
    char digits[12];
    int count = 0;
    const bool negative = n < 0;
    uint32_t v = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int w = 0;
    for (int pad = count + (negative ? 1 : 0); pad < POINT_TABLE_NUMBER_MIN_DIGITS; ++pad) out[w++] = ' ';
    if (negative) out[w++] = '-';
    while (count > 0) out[w++] = digits[--count];
    return w;
}

// ---- Pasted text --------------------------------------------------------------------------------

struct Span {
    const char* begin;
    const char* end;
};

Span Trimmed(Span s)
{
    while (s.begin < s.end && (*s.begin == ' ' || *s.begin == '\t')) ++s.begin;
    while (s.end > s.begin && (s.end[-1] == ' ' || s.end[-1] == '\t')) --s.end;
    return s;
}

// The C library's reading of a leading number of the field (0 when none).
double FieldNumber(Span s)
{
    const std::string text(s.begin, s.end);
    return std::strtod(text.c_str(), nullptr);
}

int16_t FieldFlag(Span s)
{
    const std::string text(s.begin, s.end);
    return static_cast<int16_t>(std::atoi(text.c_str()));
}

// Whether the field, blanks trimmed, starts with a number as strtod reads one.
bool StartsWithNumber(Span s)
{
    const Span t = Trimmed(s);
    if (t.begin == t.end) return false;
    const std::string text(t.begin, t.end);
    char* stop = nullptr;
    std::strtod(text.c_str(), &stop);
    return stop != text.c_str();
}

std::vector<Span> SplitTabs(Span line)
{
    std::vector<Span> fields;
    const char* start = line.begin;
    for (const char* p = line.begin; p < line.end; ++p) {
        if (*p == '\t') {
            fields.push_back({start, p});
            start = p + 1;
        }
    }
    fields.push_back({start, line.end});
    return fields;
}

bool IsProgramHeading(const std::vector<Span>& fields)
{
    const std::string heading = PointTableHeading();
    const size_t tab = heading.find('\t');
    const Span first = Trimmed(fields[0]);
    const Span want = Trimmed({heading.data(), heading.data() + tab});
    return static_cast<size_t>(first.end - first.begin) == static_cast<size_t>(want.end - want.begin) &&
           std::equal(first.begin, first.end, want.begin);
}

void SetName(stRndPoint& p, Span field)
{
    const Span t = Trimmed(field);
    char name[RND_NAME_BYTES] = {};
    const size_t n = std::min(static_cast<size_t>(t.end - t.begin), sizeof(name) - 1);
    std::memcpy(name, t.begin, n);
    TruncateSjisString(name, POINT_TABLE_NAME_BYTES);
    std::memcpy(p.name, name, sizeof(p.name));
}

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
    FILE* fp = kfopen(path, "wt");
    if (!fp) {
        AfxMessageBox(TEXT_FILE_NOT_OPENED);
        return;
    }
    const bool written =
        WriteTable(PointTableHeading(), [fp](const char* bytes, size_t n) { return std::fwrite(bytes, 1, n, fp) == n; });
    const bool closed = std::fclose(fp) == 0;
    if (!written || !closed) {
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

// ---- Text of the table ------------------------------------------------------------------------------

std::string PointTableHeading()
{
    std::string heading;
    for (UINT id : {IDS_HEAD_NUMBER, IDS_HEAD_X, IDS_HEAD_Y, IDS_HEAD_Z, IDS_HEAD_NAME}) {
        heading += LoadStringOrEmpty(id);
        if (heading.empty() || heading.back() != '\t') heading += '\t';
    }
    heading += '\n';
    return heading;
}

int PointTableLineReserve(int32_t count)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%04d", static_cast<int>(count));
    return std::max(n, POINT_TABLE_NUMBER_MIN_DIGITS) + POINT_TABLE_LINE_EXTRA;
}

int FormatPointTableLine(int32_t number, const stRndPoint& p, char* out)
{
    int w = FormatNumber(number, out);
    for (double v : {p.X, p.Y, p.Z}) {
        out[w++] = '\t';
        w += FormatCoordinate(v, out + w);
    }
    out[w++] = '\t';
    const size_t name = strnlen(p.name, sizeof(p.name));
    std::memcpy(out + w, p.name, name);
    w += static_cast<int>(name);
    out[w++] = '\n';
    return w;
}

std::vector<stRndPoint> ParsePointTableText(const char* text, size_t length)
{
    std::vector<stRndPoint> points;
    if (!text) return points;
    const char* end = text + strnlen(text, length);
    bool firstLine = true, numberFirst = false;
    for (const char* line = text; line < end;) {
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!lf) break;                         // no line feed: the last line adds nothing
        Span s{line, lf};
        line = lf + 1;
        if (s.end > s.begin && s.end[-1] == '\r') --s.end;
        if (Trimmed(s).begin == Trimmed(s).end) continue;
        const std::vector<Span> fields = SplitTabs(s);
        if (firstLine) {
            firstLine = false;
            if (IsProgramHeading(fields)) {
                numberFirst = true;
                continue;
            }
        }
        if (!StartsWithNumber(fields[0])) continue;   // a heading
        const size_t base = numberFirst ? 1 : 0;
        auto field = [&](size_t k) -> Span { return base + k < fields.size() ? fields[base + k] : Span{lf, lf}; };
        stRndPoint p;
        ClearRndPoint(&p);
        p.X = FieldNumber(field(0));
        p.Y = FieldNumber(field(1));
        p.Z = FieldNumber(field(2));
        SetName(p, field(3));
        if (!numberFirst) {
            p.flag1 = FieldFlag(field(4));
            p.flag3 = FieldFlag(field(5));
        }
        points.push_back(p);
    }
    return points;
}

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
    (void)owner;
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        AfxMessageBox(IDS_NO_CLIPBOARD_TEXT, MB_ICONERROR);
        return -1;
    }
    if (!OpenClipboard(MainFrameHandle())) {
        AfxMessageBox(IDS_CLIPBOARD_NOT_OPEN, MB_ICONERROR);
        return -1;
    }
    std::vector<stRndPoint> points;
    if (HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            points = ParsePointTableText(text, GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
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
    g_DataModified = -1;
    return static_cast<int32_t>(points.size());
}
