// The import worker: one reader per chosen file, then the after-work (what
// failed, centimetre rounding, the view fitted to the data, dot size, status).
// What needs the windows comes in the caller's hooks (ImportCommand.cpp).

#include "exchange/ImportWorker.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "exchange/ImportKinds.h"
#include "exchange/TextLineSource.h"
#include "platform/fs/KnownFolders.h"
#include "platform/res/Resources.h"
#include "points/LineCodes.h"

#include <cstring>
#include <string>

namespace {

constexpr char NEED_MORE_MEMORY[] = "Need more memory !";
constexpr char READ_FINISHED[] = "読込終了";
constexpr char LABEL_FORMAT[] = "( %d/%d )";
constexpr int REPORT_FILES_MAX = 20;   // files named in the failure message
constexpr int IDS_READ_ZERO_Z = 5742;   // "標高０ｍのデータを読み込みますか..."
constexpr int IDS_MEMORY_SHORT = 5378;  // "メモリーが不足しています。"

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

// ---- Options of a read ------------------------------------------------------------------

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

// ---- The worker ---------------------------------------------------------------------

int ImportFiles(const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                const stImportOptions& options, const std::vector<LandXmlImportItem>& landXmlItems, bool skipHiddenTin,
                const stImportHooks& hooks)
{
    const int32_t before = g_RndCount;
    const stImportKindInfo& info = ImportKindInfo(options.kind);
    // A GPS log is converted in its own window; nothing is read into the points.
    if (!info.read) {
        if (paths.empty()) return IMPORT_DONE;
        if (hooks.convertNmea) hooks.convertNmea(paths.front());
        return IMPORT_DONE;
    }
    const bool fixedLayout = CustomLayoutIsFixed(columns, options.invertZ != 0);
    const int n = static_cast<int>(paths.size());
    // The readers mark the points changed as they begin: files that add no
    // point (refused, or holding none) leave the marks as they were.
    const stModifiedState modified = SaveModifiedState();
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
        const stImportReadCall call{options,    columns, fixedLayout, landXmlItems,
                                    skipHiddenTin, &readFiles, label, hooks.loadLandXml};
        o.result = info.read(o.path.GetString(), call, &o.report);
        o.added = g_RndCount - count;
        // The file is named with what was kept of it, beside the shortage note.
        o.report.noMemory = o.result == IMPORT_NO_MEMORY;
        result = o.result;
        // A read the memory stopped keeps the points it gave, as a damaged file does.
        const bool stoppedEarly = o.result == IMPORT_NO_MEMORY && o.added > 0;
        if ((o.result == IMPORT_DONE && !o.report.openFailed) || stoppedEarly) {
            anyRead = true;
            lastRead = o.path;
        }
        outcomes.push_back(o);
    }

    SetCurrentDirectory(g_WorkFolder);
    ShowStatusText(READ_FINISHED);
    bool noMemory = false;
    for (const stFileOutcome& o : outcomes) noMemory = noMemory || o.result == IMPORT_NO_MEMORY;
    const HWND ownerHwnd = hooks.owner;
    if (noMemory) ReportMessageTo(ownerHwnd, NEED_MORE_MEMORY, "", MB_OK);
    const CString failures = FailureText(outcomes);
    if (!failures.IsEmpty()) ReportMessageTo(ownerHwnd, failures, "", MB_OK | MB_ICONEXCLAMATION);

    for (const CString& box : ReadFilesBoxTexts(readFiles))
        ReportMessageTo(ownerHwnd, box, "", MB_OK | MB_ICONINFORMATION);
    if (options.roundToCm && g_RndCount > before && g_RndCount > 0) RoundNewPointsToCm(before + 1);
    if (anyRead) {
        if (g_RndCount > 0) {
            if (g_RndValid == 0) g_RndValid = -1;
            g_FitRange = 0;
            if (hooks.fitView) hooks.fitView();
            MarkModified(DATA_PART_POINTS);
        }
        if (options.kind != IMPORT_KIND_LANDXML)
            std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", lastRead.GetString());
    }
    const int32_t added = g_RndCount - before;
    // A LandXML document marks what it wrote besides points (an alignment) itself.
    if (added == 0 && options.kind != IMPORT_KIND_LANDXML) RestoreModifiedState(modified);
    // Names cut or cleaned as they were read are told once for the import, with
    // the changed names that now meet another point's name.
    if (added > 0) {
        std::vector<stImportFileReport*> reports;
        for (stFileOutcome& o : outcomes) reports.push_back(&o.report);
        ImportNamesThatMeet(reports);
        CString names;
        for (const stFileOutcome& o : outcomes) names += ImportNamesText(o.path, o.report);
        if (!names.IsEmpty()) ReportMessageTo(ownerHwnd, names, "", MB_OK | MB_ICONEXCLAMATION);
    }
    // Line codes read in that points held already carry would join the two sets
    // in the numbering: said, the names are left as they are.
    if (added > 0) {
        const std::string shared =
            RepeatedLineCodesText(before + 1, n == 1 ? paths.front().GetString() : "読み込んだファイル");
        if (!shared.empty()) ReportMessageTo(ownerHwnd, shared.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
    }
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

// ---- A SIMA file opened as a document ------------------------------------------------------

int ReplacePointsWithSimaFile(const char* path)
{
    const int answer = ReportMessage(LoadStringOrEmpty(IDS_READ_ZERO_Z), MB_YESNO | MB_ICONQUESTION);
    // A file that cannot be read replaces nothing.
    if (CountTextLines(path) < 0) {
        stImportFileReport unreadable;
        unreadable.openFailed = true;
        ReportMessage(ImportProblemText(path, unreadable, 0), MB_OK | MB_ICONEXCLAMATION);
        return IMPORT_UNUSABLE;
    }
    // Read behind the points held; they give way only to a file that gave points.
    const int32_t before = g_RndCount;
    const stModifiedState modified = SaveModifiedState();
    stImportOptions options;
    std::memset(&options, 0, sizeof(options));
    options.kind = IMPORT_KIND_SIMA;
    options.readZeroZ = answer == IDYES ? 1 : 0;
    options.plotMode = 3;
    stImportFileReport report;
    const int result = ImportTextPoints(path, options, nullptr, &report);
    const int32_t added = g_RndCount - before;
    if (result == IMPORT_NO_MEMORY) ReportMessage(LoadStringOrEmpty(IDS_MEMORY_SHORT), MB_OK | MB_ICONERROR);
    const CString problems = ImportProblemText(path, report, result == IMPORT_DONE ? added : 0);
    if (!problems.IsEmpty()) ReportMessage(problems, MB_OK | MB_ICONEXCLAMATION);
    if (result != IMPORT_DONE || added == 0) {
        g_RndCount = before;
        if (g_RndPoints) WriteRndEndRecord(g_RndPoints, before);
        RestoreModifiedState(modified);
        return IMPORT_UNUSABLE;
    }
    std::memmove(&g_RndPoints[1], &g_RndPoints[before + 1], sizeof(stRndPoint) * static_cast<size_t>(added));
    g_RndCount = added;
    WriteRndEndRecord(g_RndPoints, added);
    // The new points have no TIN: a save then takes the old set's .TRI away
    // instead of keeping lines of other points or writing an empty one.
    g_TriLineCount = 0;
    g_TriValid = 0;
    if (g_BndList) std::memset(g_BndList, 0, sizeof(int32_t) * BND_LIST_ENTRIES);
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
    // Names cut or cleaned as they were read, numbered as the new set numbers them.
    ImportNamesThatMeet({&report}, -before);
    const CString names = ImportNamesText(path, report);
    if (!names.IsEmpty()) ReportMessage(names, MB_OK | MB_ICONEXCLAMATION);
    ForgetContoursOfOldGround();
    if (g_RndValid == 0) g_RndValid = -1;
    g_FitRange = 0;
    return result;
}
