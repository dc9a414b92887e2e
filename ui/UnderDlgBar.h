#pragma once
// The layer bar at the bottom of the main window (dialog template 176): caption
// buttons that switch the display layers on and off, some with a drop-down
// menu for point size, label size or elevation digits, and a few tools.

#include "ui/KEZDialogBar.h"

constexpr UINT IDD_UNDER_BAR = 176;

class CUnderDlgBar : public CKEZDialogBar {
    DECLARE_DYNAMIC(CUnderDlgBar)
public:
    CUnderDlgBar();
    BOOL UpdateButtons() override;

    DECLARE_BAR_COMMANDS()
    DECLARE_MESSAGE_MAP()
};
