#include "ui/NotAvailable.h"

void ReportNotAvailableYet(const char* what)
{
    CString text;
    text.Format("「%s」はこの版ではまだ使えません。", what);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void ReportUnreadCompanions(const std::vector<CString>& paths)
{
    if (paths.empty()) return;
    CString text = "次のファイルはこの版ではまだ読み込めないため、読み込みませんでした。\n";
    for (const CString& path : paths) text += "\n" + path;
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}
