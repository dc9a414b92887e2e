#pragma once
// Numbers in a dialog's edits: read as the text stands (a text that is no
// number reads 0) and shown with a printf format.

#include "platform/afx/Afx.h"

#include <cstdio>
#include <cstdlib>

inline double DlgItemNumber(const CWnd* dlg, int id)
{
    char text[64] = {};
    dlg->GetDlgItemText(id, text, sizeof(text));
    return std::strtod(text, nullptr);   // number-from-user: a dialog edit
}

inline void SetDlgItemNumber(CWnd* dlg, int id, double v, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, v);
    dlg->SetDlgItemText(id, text);
}
