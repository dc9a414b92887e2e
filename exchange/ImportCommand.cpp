// The import as the dialog and the frame's commands start it: the worker
// (ImportWorker.h) with the windows' part of the run, the GPS log's conversion
// window, the LandXML load into the document and the view fitted to the data.

#include "exchange/ImportWorker.h"

#include "app/UnsavedParts.h"
#include "platform/afx/Afx.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/NmeaDlg.h"
#include "render/ViewHistory.h"

#include <algorithm>
#include <cstring>

namespace {

void OpenNmeaWindow(const char* path)
{
    if (g_NmeaDlg) g_NmeaDlg->DestroyWindow();
    new CNmeaDialog(path, AfxGetMainWnd());
}

int LoadLandXmlItems(const char* path, const std::vector<LandXmlImportItem>& items, bool skipHiddenTin)
{
    // An alignment read replaces the one held and its sections: their unsaved
    // changes are asked about first (the first item chosen is the one read).
    const auto chosen = std::find_if(items.begin(), items.end(), [](const LandXmlImportItem& it) { return it.selected; });
    if (chosen != items.end() && chosen->kind == LANDXML_ALIGNMENT && !MayReplaceParts(DATA_PARTS_ALIGNMENT_SET))
        return IMPORT_UNUSABLE;
    return ImportLandXmlFile(path, items, skipHiddenTin);
}

int ImportWithWindows(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                      const stImportOptions& options, const std::vector<LandXmlImportItem>& landXmlItems,
                      bool skipHiddenTin)
{
    stImportHooks hooks;
    hooks.owner = SafeHwnd(owner);
    hooks.convertNmea = OpenNmeaWindow;
    hooks.loadLandXml = LoadLandXmlItems;
    hooks.fitView = RefitViewToData;
    return ImportFiles(paths, columns, options, landXmlItems, skipHiddenTin, hooks);
}

} // namespace

int ImportSelectedFiles(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                        const std::vector<LandXmlImportItem>& landXmlItems)
{
    stImportOptions options;
    FillImportOptions(&options);
    return ImportWithWindows(owner, paths, columns, options, landXmlItems, g_ImportSkipHiddenTin != 0);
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
    return ImportWithWindows(owner, {path}, {}, options, items, true);
}

int OpenSimaPoints(const char* path)
{
    const int result = ReplacePointsWithSimaFile(path);
    if (result == IMPORT_DONE) RefitViewToData();
    return result;
}
