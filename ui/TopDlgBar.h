#pragma once
// The main command bar under the menu (dialog template 179): icon buttons for
// zooming, the 3D view, display settings and the settings window, then the
// vertical-exaggeration field "縦倍率" that the frame shows only in 3D.

#include "ui/KEZDialogBar.h"
#include "ui/NumSpinEdit.h"

constexpr UINT IDD_TOP_BAR = 179;
constexpr UINT IDC_HEIGHT_SCALE_EDIT = 1313;

// One icon pair of a button.
struct stMenuIconInfo {
    int nID;
    int nIconID;
    int nDisabledIconID;
};

class CTopDlgBar : public CKEZDialogBar {
    DECLARE_DYNAMIC(CTopDlgBar)
public:
    CTopDlgBar();

    CArray<stMenuIconInfo> m_IconTable;
    CArray<int> m_SeparatorPos;     // bar client x of each separator line
    CStatic m_HeightScaleLabel;
    CNumSpinEdit m_HeightScaleEdit;

    BOOL UpdateButtons() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    DECLARE_BAR_COMMANDS()
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
