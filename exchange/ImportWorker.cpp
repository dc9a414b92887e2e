// The import worker: one reader per chosen file, then the after-work (what
// failed, centimetre rounding, the view fitted to the data, dot size, status).

#include "exchange/PointImport.h"
#include "exchange/ImportKinds.h"
#include "app/ViewRequests.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "exchange/NmeaDlg.h"
#include "app/TextHelpers.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/TextLineSource.h"
#include "platform/res/Resources.h"
#include "frame/MainFrm.h"
#include "platform/fs/KnownFolders.h"
#include "render/ViewHistory.h"

#include <cstring>

namespace {

constexpr char NEED_MORE_MEMORY[] = "Need more memory !";
constexpr char READ_FINISHED[] = "読込終了";
constexpr char LABEL_FORMAT[] = "( %d/%d )";
constexpr int REPORT_FILES_MAX = 20;   // files named in the failure message
constexpr int IDS_READ_ZERO_Z = 5742;   // "標高０ｍのデータを読み込みますか..."
constexpr char READ_FILES_OK[] = "ファイル、正常に読み込みました";
constexpr char READ_FILES_RANGE[] = "[%d～%d / %d]";
constexpr int READ_FILES_PER_BOX = 20;
constexpr int IDS_MEMORY_SHORT = 5378;  // "メモリーが不足しています。"
// Why lines were not read, by eLineFault.
constexpr const char* LINE_FAULT_TEXTS[LINE_FAULT_COUNT] = {
    "点として読めない行",
    "見出しの行",
    "数値でない欄のある行",
    "欄が足りないか X・Y の空いた行",
    "引用符 \" の閉じていない行",
    "カンマが3つ続く行",
    "標高が 0 か空の行（標高 0ｍ のデータ: 読み込まない）",
    "長すぎる行",
};

struct stFileOutcome {
    CString path;
    int result = IMPORT_DONE;
    int32_t added = 0;
    stImportFileReport report;
};

// The problem lines of every file, at most REPORT_FILES_MAX files named.
CString FailureText(const std::vector<stFileOutcome>& outcomes)
{
    CString text;
    int named = 0, more = 0;
    for (const stFileOutcome& o : outcomes) {
        const CString line = ImportProblemText(o.path, o.report, o.added);
        if (line.IsEmpty()) continue;
        if (named < REPORT_FILES_MAX) {
            text += line;
            ++named;
        } else {
            ++more;
        }
    }
    if (more > 0) {
        CString tail;
        tail.Format("ほか %d ファイル\n", more);
        text += tail;
    }
    return text;
}

} // namespace

CString ImportProblemText(const char* path, const stImportFileReport& r, int32_t added)
{
    CString line;
    if (r.openFailed) {
        line.Format("%s\nを開けませんでした。\n", path);
        return line;
    }
    if (r.damaged) {
        line.Format("%s\nは途中までしか読めませんでした（読めた %d 点は読み込みました）。\n", path,
                    static_cast<int>(added));
    } else if (r.pointText && added == 0 && r.badLines == 0) {
        if (r.discarded > 0)
            line.Format("%s\nの %lld 点はどれも受光強度が下限以下のため読み込みませんでした。\n", path,
                        static_cast<long long>(r.discarded));
        else
            line.Format("%s\nには点がありませんでした。\n", path);
        return line;
    }
    if (r.badLines == 0) return line;
    CString head;
    if (added == 0 && !r.damaged)
        head.Format("%s\nから点を読み込めませんでした（%lld 行）。\n", path, static_cast<long long>(r.badLines));
    else
        head.Format("%s\nの %lld 行は読み込みませんでした。\n", path, static_cast<long long>(r.badLines));
    line += head;
    // One line per reason: how many lines, and the first of them.
    for (int why = 0; why < LINE_FAULT_COUNT; ++why) {
        const int64_t n = r.faultLines[why];
        if (n == 0) continue;
        CString numbers;
        for (int64_t i = 0; i < n && i < IMPORT_NOTED_LINES; ++i) {
            CString one;
            one.Format(i ? ", %lld" : "%lld", static_cast<long long>(r.faultFirst[why][i]));
            numbers += one;
        }
        if (n > IMPORT_NOTED_LINES) numbers += " …";
        CString reason;
        reason.Format("　%s: %lld 行（%s 行目）\n", LINE_FAULT_TEXTS[why], static_cast<long long>(n),
                      numbers.GetString());
        line += reason;
    }
    return line;
}

std::vector<CString> ReadFilesBoxTexts(const std::vector<CString>& readFiles)
{
    std::vector<CString> boxes;
    const int m = static_cast<int>(readFiles.size());
    CString head;
    head.Format("%ld%s\n\n", static_cast<long>(m), READ_FILES_OK);
    CString text = head;
    for (int k = 1; k <= m; ++k) {
        text += readFiles[k - 1] + "\n";
        const bool full = k % READ_FILES_PER_BOX == 0;
        if (!full && k < m) continue;
        if (m > READ_FILES_PER_BOX) {
            CString range;
            range.Format(READ_FILES_RANGE, full ? k - READ_FILES_PER_BOX + 1 : m / READ_FILES_PER_BOX * READ_FILES_PER_BOX + 1, k, m);
            text += "\n" + range;
        }
        boxes.push_back(text);
        text = head;
    }
    return boxes;
}

// ---- Settings of the program run --------------------------------------------------------

int32_t g_ImportKind = IMPORT_KIND_TEXT;
int32_t g_ImportKindIndex = 0;
uint8_t g_ImportSwapXY = 0;
uint8_t g_ImportRoundCm = 0;
uint8_t g_ImportSkipHiddenTin = 1;
uint8_t g_ImportReadZeroZ = 0;
uint8_t g_ImportPlotMode = 0;
int32_t g_ImportIntensityLimit = 0;
uint8_t g_ImportIntensityAction = 0;
uint8_t g_ImportAddError = 0;
int32_t g_ImportErrorDigits = 5;
uint8_t g_ImportInvertZ = 0;

void FillImportOptions(stImportOptions* o)
{
    const int32_t kind = g_ImportKind;
    o->reserved = 0;
    o->kind = kind;
    o->readZeroZ = g_ImportReadZeroZ ? 1 : 0;
    o->plotMode = g_ImportPlotMode;
    o->addError = g_ImportAddError ? 1 : 0;
    o->errorDigits = g_ImportErrorDigits;
    const stImportKindInfo& info = ImportKindInfo(kind);
    o->swapXY = info.swapXY && g_ImportSwapXY ? 1 : 0;
    o->roundToCm = info.roundCm && g_ImportRoundCm ? 1 : 0;
    o->invertZ = g_ImportInvertZ ? 1 : 0;
    o->intensityLimit = g_ImportIntensityLimit;
    o->intensityAction = g_ImportIntensityAction;
}

bool CustomLayoutIsFixed(const std::vector<stColumnItem>& columns, bool invertZ)
{
    if (invertZ) return false;
    const CString ids = EnabledColumnIds(columns);
    return ids == "1237456" || ids == "1238";
}

// ---- The worker ---------------------------------------------------------------------

namespace {

// The worker proper: every path read with the reader of options.kind, then the after-work.
int ImportFiles(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                const stImportOptions& options, const std::vector<LandXmlImportItem>& landXmlItems, bool skipHiddenTin)
{
    const int32_t before = g_RndCount;
    const stImportKindInfo& info = ImportKindInfo(options.kind);
    // A GPS log is converted in its own window; nothing is read into the points.
    if (!info.read) {
        if (paths.empty()) return IMPORT_DONE;
        if (g_NmeaDlg) g_NmeaDlg->DestroyWindow();
        new CNmeaDialog(paths.front(), AfxGetMainWnd());
        return IMPORT_DONE;
    }
    const bool fixedLayout = CustomLayoutIsFixed(columns, options.invertZ != 0);
    const int n = static_cast<int>(paths.size());
    std::vector<stFileOutcome> outcomes;
    std::vector<CString> readFiles;
    int result = IMPORT_DONE;
    bool anyRead = false;
    CString lastRead;
    for (int i = 0; i < n; ++i) {
        CString label;
        if (n > 1) label.Format(LABEL_FORMAT, i + 1, n);
        stFileOutcome o;
        o.path = paths[i];
        const int32_t count = g_RndCount;
        // One document per import (LandXML): the items were chosen from the first file's tree.
        if (info.firstFileOnly && i > 0) continue;
        const stImportReadCall call{options, columns, fixedLayout, landXmlItems, skipHiddenTin, &readFiles, label};
        o.result = info.read(o.path.GetString(), call, &o.report);
        o.added = g_RndCount - count;
        result = o.result;
        if (o.result == IMPORT_DONE && !o.report.openFailed) {
            anyRead = true;
            lastRead = o.path;
        }
        outcomes.push_back(o);
    }

    SetCurrentDirectory(g_WorkFolder);
    ShowStatusText(READ_FINISHED);
    bool noMemory = false;
    for (const stFileOutcome& o : outcomes) noMemory = noMemory || o.result == IMPORT_NO_MEMORY;
    HWND ownerHwnd = SafeHwnd(owner);
    if (noMemory) MessageBox(ownerHwnd, NEED_MORE_MEMORY, "", MB_OK);
    const CString failures = FailureText(outcomes);
    if (!failures.IsEmpty()) MessageBox(ownerHwnd, failures, "", MB_OK | MB_ICONEXCLAMATION);

    for (const CString& box : ReadFilesBoxTexts(readFiles)) MessageBox(ownerHwnd, box, "", MB_OK | MB_ICONINFORMATION);
    if (options.roundToCm && g_RndCount > before && g_RndCount > 0) RoundNewPointsToCm(before + 1);
    if (anyRead) {
        if (g_RndCount > 0) {
            if (g_RndValid == 0) g_RndValid = -1;
            g_FitRange = 0;
            RefitViewToData();
            g_DataModified = -1;
        }
        if (options.kind != IMPORT_KIND_LANDXML)
            std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", lastRead.GetString());
    }
    const int32_t added = g_RndCount - before;
    // New points are shown, also in a view that had its points switched off
    // (a site reopened as a shaded surface): a set read in must not look empty.
    if (added > 0 && !g_ShowRnd) g_ShowRnd = -1;
    if (added != 0) {
        LimitPointDisplayMode();
        char digits[32];
        std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(added < 0 ? -added : added));
        InsertThousandsSeparators(digits);
        CString text;
        text.Format("%s points", digits);
        ShowStatusText(text);
    }
    return result;
}

} // namespace

int ImportSelectedFiles(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                        const std::vector<LandXmlImportItem>& landXmlItems)
{
    stImportOptions options;
    FillImportOptions(&options);
    return ImportFiles(owner, paths, columns, options, landXmlItems, g_ImportSkipHiddenTin != 0);
}

int ImportSelectedFiles(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns)
{
    return ImportSelectedFiles(owner, paths, columns, {});
}

int ImportLandXmlChoice(CWnd* owner, const CString& path, const std::vector<LandXmlImportItem>& items)
{
    stImportOptions options;
    std::memset(&options, 0, sizeof(options));
    options.kind = IMPORT_KIND_LANDXML;
    return ImportFiles(owner, {path}, {}, options, items, true);
}

// ---- A SIMA file opened as a document ------------------------------------------------------

int OpenSimaPoints(const char* path)
{
    const int answer = AfxMessageBox(LoadStringOrEmpty(IDS_READ_ZERO_Z), MB_YESNO | MB_ICONQUESTION);
    // A file that cannot be read replaces nothing.
    if (CountTextLines(path) < 0) {
        stImportFileReport unreadable;
        unreadable.openFailed = true;
        AfxMessageBox(ImportProblemText(path, unreadable, 0), MB_OK | MB_ICONEXCLAMATION);
        return IMPORT_UNUSABLE;
    }
    // Read behind the points held; they give way only to a file that gave points.
    const int32_t before = g_RndCount;
    const int32_t modified = g_DataModified;
    stImportOptions options;
    std::memset(&options, 0, sizeof(options));
    options.kind = IMPORT_KIND_SIMA;
    options.readZeroZ = answer == IDYES ? 1 : 0;
    options.plotMode = 3;
    stImportFileReport report;
    const int result = ImportTextPoints(path, options, nullptr, &report);
    const int32_t added = g_RndCount - before;
    if (result == IMPORT_NO_MEMORY) AfxMessageBox(LoadStringOrEmpty(IDS_MEMORY_SHORT), MB_OK | MB_ICONERROR);
    const CString problems = ImportProblemText(path, report, result == IMPORT_DONE ? added : 0);
    if (!problems.IsEmpty()) AfxMessageBox(problems, MB_OK | MB_ICONEXCLAMATION);
    if (result != IMPORT_DONE || added == 0) {
        g_RndCount = before;
        if (g_RndPoints) WriteRndEndRecord(g_RndPoints, before);
        g_DataModified = modified;
        return IMPORT_UNUSABLE;
    }
    std::memmove(&g_RndPoints[1], &g_RndPoints[before + 1], sizeof(stRndPoint) * static_cast<size_t>(added));
    g_RndCount = added;
    WriteRndEndRecord(g_RndPoints, added);
    g_TriLineCount = 0;
    g_TriValid = -1;
    if (g_BndList) std::memset(g_BndList, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
    if (g_RndValid == 0) g_RndValid = -1;
    g_FitRange = 0;
    RefitViewToData();
    return result;
}
