#include "tin/TinMessages.h"

#include "app/Report.h"
#include "app/ShellState.h"

int TinReportMessage(const char* text, UINT type) { return ReportMessageTo(g_MainFrameHwnd, text, "", type); }
