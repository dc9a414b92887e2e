/*
 * Defines the pointers to four list windows, all initially null.
 */
#include "ui/AsBuiltWindows.h"

CWnd* g_AsBuiltEarthworkDlg = nullptr;
CWnd* g_AsBuiltPavingDlg = nullptr;
CWnd* g_AsBuiltDredgingDlg = nullptr;
CWnd* g_AsBuiltDensityDlg = nullptr;
