#pragma once
// The volume window (2118 "体積計算"): the volume of the document's TIN above and
// below a datum level DL, shown as CA, BA and their difference (surplus or
// shortage) with 1 to 3 decimals, copied to the clipboard, or written as the
// detailed calculation list. Optionally only the triangles inside holes count.
// Mode 45 ties the window to the view's mode list; the frame's command 2413
// opens it and, used again, closes it.

#include "app/DataStore.h"
#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"
#include "ui/InfoListCtrl.h"
#include "ui/OwnerDrawButtons.h"

constexpr int VOL_RESULT_ROWS = 4;
constexpr int VOL_RESULT_COLUMNS = 3;

// Mode 45: no mouse behaviour; ending it closes the window.
class CEModeVolCalc : public CEventModeBase {
public:
    CEModeVolCalc();
    void Activate() override {}
    // The window's result is checked against the ground as the view paints.
    void DrawOverlay(CDC* dc) override;
};

class CVolCalc2 : public CDialogEx {
public:
    static constexpr UINT IDD = 2118;
    static constexpr int IDC_LOWEST = 1875, IDC_HIGHEST = 1874, IDC_DL = 1563;
    static constexpr int IDC_DECIMALS_FIRST = 1633;   // 1633, 1636..1640: 1 to 6 decimals
    static constexpr int IDC_HOLES_ONLY = 1122, IDC_RESULT = 1546, IDC_COPY = 1048, IDC_WRITE_LIST = 1053;

    // Creates the modeless window (no parent) and sets g_VolCalcDlg.
    CVolCalc2();
    ~CVolCalc2() override;
    BOOL DestroyWindow() override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnCancel() override { DestroyWindow(); }
    void OnOK() override { OnCalc(); }

    void OnCalc();
    void OnWriteList();
    void OnCopyResult();
    void OnHolesOnly() { m_HolesOnly = m_HolesOnly ? 0 : 1; }
    void InitResultList();
    void ArrangeResultList(bool show);
    void ShowResult(double DL, double CA, double BA);
    // The result shown was worked on a ground changed since (DATA_PARTS_GROUND
    // marked changed): it is hidden, with its copy button, until calculated again.
    void HideResultOfChangedGround();
    // The decimals of the checked radio (0 when none) and the DL of the edit.
    int32_t ChosenDecimals() const;
    // The typed datum level, read whole; false (with a message) when it is no number.
    bool TakeDL(double* DL);

    int32_t m_Busy = 0;
    int32_t m_Decimals = 0;
    double m_DL = 0.0;
    int32_t m_HolesOnly = 0;
    uint64_t m_ResultGround = 0;   // PartChangeCount(DATA_PARTS_GROUND) of the result shown
    CSXButton m_CopyButton;
    CButton m_CalcButton, m_CancelButton, m_ListButton;
    CEdit m_DLEdit;
    CInfoListCtrl m_ResultList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnToolTipText(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CToolTipCtrl m_Tips;
};

// The open window is g_VolCalcDlg (modes/ToolWindows.h).

// Lowest and highest Z of the points 1..count whose flag1 and flag2 are 0; false
// (both untouched) when none qualifies.
bool TinPointZRange(const stRndPoint* points, int32_t count, double* low, double* high);

// The frame's command 2413: nothing while the progress window is open; else the
// mode (and with it the window) is started, or ended when it runs.
void ToggleVolCalcWindow();
