/*
 * Passes each message to its installed handler and returns the answer; without that handler,
 * DefaultButtonOf answers from the box type alone. The two handlers are tested separately, so one
 * may be set without the other.
 */
#include "app/Report.h"

#include "platform/afx/AfxFile.h"
#include "platform/res/Resources.h"

namespace {
ReportHandlers g_Handlers;
}

void InstallReportHandlers(const ReportHandlers& handlers) { g_Handlers = handlers; }

ReportHandlers InstalledReportHandlers() { return g_Handlers; }

int DefaultButtonOf(UINT type)
{
    // Rows follow the MB_ type values 0 to 5. Boxes with fewer than three buttons repeat the last,
    // so MB_DEFBUTTON3 on MB_YESNO gives IDNO.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},                   // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},           // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},         // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},              // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},                  // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},        // MB_RETRYCANCEL
    };
    const UINT kind = type & MB_TYPEMASK;
    if (kind >= sizeof(buttons) / sizeof(buttons[0])) return IDOK;
    // MB_YESNOCANCEL | MB_DEFBUTTON2 takes row 3, column 1: IDNO.
    const UINT which = (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    return buttons[kind][which];
}

int ReportMessage(const char* text, UINT type)
{
    // Handlers get an empty string in place of null.
    if (g_Handlers.message) return g_Handlers.message(text ? text : "", type);
    return DefaultButtonOf(type);
}

int ReportMessage(UINT stringId, UINT type) { return ReportMessage(LoadStringOrEmpty(stringId), type); }

int ReportMessageTo(HWND owner, const char* text, const char* caption, UINT type)
{
    if (g_Handlers.messageTo) return g_Handlers.messageTo(owner, text ? text : "", caption ? caption : "", type);
    return DefaultButtonOf(type);
}

void ReportSaveFailureText(const char* path, int error)
{
    ReportMessage(SaveFailureText(path, error), MB_OK | MB_ICONEXCLAMATION);
}
