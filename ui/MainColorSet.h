#pragma once
// The colour window (113 "色設定", modeless, bound to view mode 58): the 40
// swatches of the display colour table with "反転" and "初期化" as on the
// colour page of the preferences, and "閉じる". Opening it closes the other
// tool windows and clears the edit state; closing it ends mode 58.

#include "ui/PaletteColorPage.h"

class CMainColorSet : public CPaletteColorPage {
public:
    static constexpr UINT IDD = 113;
    // Creates and shows the window; g_ColorDialog points to it when that worked.
    explicit CMainColorSet(CWnd* parent = nullptr);
    ~CMainColorSet() override;
    void OnOK() override {}                   // Enter never closes the window
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override;
    void OnSetFocus(CWnd* old);

protected:
    void OnCloseButton() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()
};

extern CWnd* g_ColorDialog;   // the open colour window, or null

// The frame's colour command: ends mode 58 (and with it the window) when it
// runs, else opens the window bound to a new mode 58.
void ToggleMainColorWindow(CWnd* parent);
