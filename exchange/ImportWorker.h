#pragma once
// The import worker without the windows: every chosen file read with the
// reader of its kind, then what failed told, the new points rounded, marked
// and counted in the status text. What needs the windows (the GPS log's
// window, the LandXML load into the document, the view fitted to the data)
// comes from the command that starts it (ImportCommand.cpp).

#include "exchange/ImportKinds.h"
#include "exchange/PointImport.h"

#include <vector>

struct stImportHooks {
    HWND owner = nullptr;                               // owns the messages
    void (*convertNmea)(const char* path) = nullptr;    // a GPS log opened in its conversion window
    LandXmlLoader loadLandXml = nullptr;                // null: a LandXML file is not read
    void (*fitView)() = nullptr;                        // the view fitted to the points after a read
};

// Reads every path with the reader of options.kind, in order, then reports what
// failed (messages owned by hooks.owner), rounds, fits the view and sets the
// dot size. Returns the result of the last reader that ran. Kind LandXML reads
// the first path only, converting the items chosen from its content tree.
int ImportFiles(const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                const stImportOptions& options, const std::vector<LandXmlImportItem>& landXmlItems, bool skipHiddenTin,
                const stImportHooks& hooks);

// OpenSimaPoints (PointImport.h) before the view is fitted: IMPORT_DONE when
// the file's points replaced the document's, IMPORT_UNUSABLE (nothing changed)
// otherwise.
int ReplacePointsWithSimaFile(const char* path);
