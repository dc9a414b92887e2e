// The command's run of a basic-item XML file over CGsiXmlFile.

#include "xml/GsiXmlImportRun.h"

#include "platform/afx/Afx.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

int ImportGsiXml(int32_t scan, const char* path, int32_t fileIndex, const stMapClassStyle& style)
{
    CGsiXmlFile file(path);
    if (!file.Opened()) return -1;
    if (scan) {
        file.Scan(style);
        return 0;
    }
    CHeldDrawing held;
    if (!AskDiscardVectorsForFirstFile(fileIndex, path, &held)) return -1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    CWnd* main = AfxGetMainWnd();
    if (main) main->EnableWindow(FALSE);
    CMapVectorSink sink;
    // The bar follows the caller's text ("  1/3") in the status bar, which stays
    // there after the bar (the file's messages show under it).
    const CString message = MainStatusText();
    GsiXmlResult result;
    {
        CProgressBar bar(message, 40, file.Bytes());
        CProgressPacer pace(&bar);
        result = file.Read(style, sink, pace);
    }
    if (CStatusBar* status = FindMainStatusBar()) status->SetPaneText(0, message);
    ReportGsiXmlResult(path, result, file.Fault());
    if (result != GsiXmlResult::BadValue && !file.UnheldText().empty())
        ReportMapFile(path, file.UnheldText().c_str(), MB_ICONEXCLAMATION);
    sink.Finish();
    const bool refused =
        result == GsiXmlResult::StoreFull || result == GsiXmlResult::Unreadable || result == GsiXmlResult::BadValue;
    // A file refused puts back the drawing let go for it.
    if (refused) held.PutBack();
    if (main) main->EnableWindow(TRUE);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return refused ? -1 : 0;
}
