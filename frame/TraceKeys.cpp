/*
 * Keeps one handler in a file-wide pointer and hands it trace characters; command ids are turned
 * into those characters separately, with 0 for none.
 */
#include "frame/TraceKeys.h"

#include "modes/ToolWindows.h"
#include "platform/afx/Afx.h"

namespace {

TraceKeyHandler g_TraceKeyHandler = nullptr;

} // namespace

TraceKeyHandler SetTraceKeyHandler(TraceKeyHandler handler)
{
    const TraceKeyHandler old = g_TraceKeyHandler;
    g_TraceKeyHandler = handler;
    return old;
}

bool PassTraceKey(char key)
{
    // The pointer alone is not enough, as the dialog's window may be gone while it is still set.
    if (!g_RasVecDlg || !IsWindow(SafeHwnd(g_RasVecDlg)) || !g_TraceKeyHandler) return false;
    g_TraceKeyHandler(key);
    return true;
}

char TraceKeyOfCommand(unsigned int id)
{
    switch (id) {
    case ID_EDIT_UNDO: return TRACE_KEY_START;
    case ID_EDIT_CUT: return TRACE_KEY_CUT;
    case ID_EDIT_COPY: return TRACE_KEY_DROP;
    case ID_EDIT_PASTE: return TRACE_KEY_RESTORE;
    default: return 0;
    }
}
