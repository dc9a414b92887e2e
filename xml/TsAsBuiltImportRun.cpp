// The command's run of a total-station as-built file over CTsAsBuiltFile.

#include "xml/TsAsBuiltImportRun.h"

#include "platform/afx/Afx.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

namespace {

// The first alignment the user takes, asked in file order (0: none).
int32_t AskWhichAlignment(const std::vector<std::string>& names)
{
    const int32_t n = int32_t(names.size());
    for (int32_t i = 1; i <= n; ++i)
        if (AfxMessageBox(TsAsBuiltRouteQuestion(n, i, names[size_t(i - 1)]).c_str(), MB_YESNO) == IDYES) return i;
    return 0;
}

} // namespace

int ImportTsAsBuiltXml(const char* path)
{
    CTsAsBuiltFile file;
    if (!file.Load(path)) return -1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    CWnd* main = AfxGetMainWnd();
    if (main) main->EnableWindow(FALSE);
    bool ok;
    {
        // The bar follows the status bar's text; its range is the text read (the
        // file without its CRs), so it ends full.
        CProgressBar bar(MainStatusText(), 40, file.Bytes());
        CProgressPacer pace(&bar);
        ok = file.Read(pace);
    }
    if (ok) {
        const std::vector<std::string> names = file.AlignmentNames();
        file.Finish(names.size() > 1 ? AskWhichAlignment(names) : 0);
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (main) main->EnableWindow(TRUE);
    if (file.Fault().Any()) ReportMapNumberFault(path, file.Fault());
    return ok ? 1 : 0;
}
