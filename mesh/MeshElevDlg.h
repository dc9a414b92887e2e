#pragma once
// The mesh elevation dialog (2050 "メッシュ標高計算"): the source (TIN or contours by
// straight or curved interpolation), the elevation of nodes without one, the
// pitches, the staggered layout and the outline crossings; and the frame's
// command that runs the chosen computation.

#include "ui/OwnerDrawButtons.h"

#include <cstdint>

class CMeshElevCalc : public CDialogEx {
public:
    static constexpr UINT IDD = 2050;
    static constexpr int IDC_TIN = 1944, IDC_LINEAR = 1277, IDC_CURVE = 1275;
    static constexpr int IDC_LOWEST = 1575, IDC_HIGHEST = 1564, IDC_GIVEN = 1965, IDC_ELEV = 1314;
    static constexpr int IDC_PITCH_L = 1374, IDC_PITCH_W = 1442, IDC_STAGGERED = 1154;
    static constexpr int IDC_OUTLINE_YES = 1610, IDC_OUTLINE_NO = 1609, IDC_CURRENT = 1465, IDC_PLAN = 1515;
    static constexpr int IDC_START = 1793, IDC_STOP = 1878;

    CMeshElevCalc() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    // Enter takes the edits; only 開始 starts.
    void OnOK() override { TakeEdits(); }
    void OnCancel() override { EndDialog(0); }
    void OnStart();
    void OnTin() { OnMethod(3); }
    void OnLinear() { OnMethod(1); }
    void OnCurve() { OnMethod(2); }
    void OnLowest() { OnRule(1); }
    void OnHighest() { OnRule(2); }
    void OnGiven() { OnRule(3); }
    void OnOutlineYes() { m_WithOutline = 1; }
    void OnOutlineNo() { m_WithOutline = 0; }
    void OnCurrent() { m_ToPlan = 0; }
    void OnPlan() { m_ToPlan = 1; }
    void OnMethod(int32_t method);
    void OnRule(int32_t rule);
    void OnStaggered();
    void TakeEdits();

    int32_t m_Method = 3;        // 1 contours straight, 2 contours curved, 3 TIN
    int32_t m_MissingRule = 1;   // 1 lowest, 2 highest, 3 the given elevation
    double m_MissingElev = 0.0;
    int32_t m_ToPlan = 0;        // 0 current elevations, 1 plan elevations
    int32_t m_WithOutline = 1;   // the outline crossings too
    int32_t m_Staggered = 0;     // equilateral (staggered) layout, TIN only
    CSXButton m_StartButton, m_StopButton;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
};

// 2301: the modes ended, the dialog, the computation it chose, a redraw.
void RunMeshElevationCommand();
