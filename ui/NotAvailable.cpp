/*
 * Puts what into a fixed Japanese sentence and shows it modally.
 */
#include "ui/NotAvailable.h"

void ReportNotAvailableYet(const char* what)
{
    CString text;
    text.Format("「%s」はこの版ではまだ使えません。", what);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}
