#pragma once
// The two dialogs of the prototype menu: the control showcase (dialog 175
// 特殊なリソースを集めてみた), one of each custom control set up as the feature
// dialogs use it with buttons that open the shared dialogs, and the event
// sample (dialog 101), a modeless window bound to the sample view mode 1.

#include "platform/afx/Afx.h"
#include "ui/ColorNameEdit.h"
#include "ui/NumSpinEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <array>

constexpr int SHOWCASE_ICON_BUTTONS = 47;

class CRTestDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 175;
    explicit CRTestDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CColorBrowseButton m_ColorBrowse;     // 1052
    CColorButton m_Recalc;                // 1733 再計算: on and off
    CColorButton m_ZoneButton;            // 2477 測地系 19系
    CColorComboBox m_Colors[3];           // 1200, 1205, 1223
    CKEZColorNameEdit m_Names[2];         // 1731, 1437
    CNumSpinEdit m_Numbers[7];            // 1452, 1345, 1321, 1362, 1422, 1439, 1563
    std::array<CSXButton, SHOWCASE_ICON_BUTTONS> m_Icons;
    bool m_RecalcOn = false;

    // The zone button's text and colours from g_PlaneZone.
    void ShowZone();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRecalc();
    void OnZone();
    void OnEditList();
    void OnFileDialog();
    void OnPictureDialog();
    void OnMultiFileDialog();
    void OnMapCode();
    void OnPreferences();
    DECLARE_MESSAGE_MAP()
};

// The value and the limits of the showcase's field 1563 from the data size
// and the point count: limits the smaller and the larger of 0.001 and 10 x
// size; the value size / sqrt(count) + 0.005 x size from 1000 points, else
// 0.5 x size / sqrt(count) + 0.07 x size from 30 points, else 0.5 x size.
void ShowcaseSpacing(double dataSize, int32_t pointCount, double* value, double* minimum, double* maximum);

class CSmpDialog : public CDialogEx {
public:
    static constexpr UINT IDD = 101;
    explicit CSmpDialog(CWnd* parent = nullptr);
    void PostNcDestroy() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
};

// The open sample window; null while none is open.
extern CWnd* g_SmpDialog;
