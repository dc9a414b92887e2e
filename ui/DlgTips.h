#pragma once
// Tool tips on a dialog's controls, each with a fixed text. The dialog relays
// its mouse messages to the tips from PreTranslateMessage.

#include "platform/afx/Afx.h"

#include <initializer_list>

struct stDlgTip {
    int id;
    const char* text;
};

inline void AddDlgTips(CToolTipCtrl& tips, CWnd* dlg, std::initializer_list<stDlgTip> list)
{
    if (!tips.Create(dlg)) return;
    for (const stDlgTip& t : list)
        if (CWnd* control = dlg->GetDlgItem(t.id)) tips.AddWindowTool(dlg, control, t.text);
}
