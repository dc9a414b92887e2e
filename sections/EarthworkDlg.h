#pragma once
// The average-end-area earthwork as the user runs it.
//
// CDoryo_Calc (2022 "平均断面土量計算"): the two section files (横断 1 the
// ground, 横断 2 the plan), the decimals, the diversion rate, the area error
// and the overlap check. Warnings of the loads show in its red alert line;
// Enter and Escape never close it (Escape puts an edit's value back).
//
// CDoryo_List (2023 "土量一覧"): every station's areas and volumes and the
// totals, and the table copied to the clipboard.
//
// The frame's commands 2326 (dialog, calculation, result message with its
// clipboard copy, the ".OPL"/".SD2" save and the list) and 2327 (the list).

#include "platform/afx/Afx.h"
#include "sections/EarthworkTexts.h"
#include "ui/EditListCtrl.h"
#include "ui/OwnerDrawButtons.h"

#include <cstdint>
#include <string>
#include <vector>

class CDoryo_Calc : public CDialogEx {
public:
    static constexpr UINT IDD = 2022;
    static constexpr int IDC_SECTION1 = 1758, IDC_PATH1 = 1466, IDC_SECTION2 = 1761, IDC_PATH2 = 1627;
    static constexpr int IDC_ALERT = 2485;
    static constexpr int IDC_AREA_DECIMALS = 1204, IDC_MEAN_DECIMALS = 1242, IDC_VOLUME_DECIMALS = 1232,
                         IDC_DISTANCE_DECIMALS = 1243;
    static constexpr int IDC_DIVERSION = 1314, IDC_AREA_ERROR = 1344, IDC_TOLERANCE = 1361;
    static constexpr int IDC_OVERLAP_ON = 1696, IDC_OVERLAP_OFF = 1692, IDC_ADJUST_ON = 1655, IDC_ADJUST_OFF = 1654;
    static constexpr int IDC_CALC = 1793, IDC_STOP = 1073;

    explicit CDoryo_Calc(CWnd* parent = nullptr) : CDialogEx(IDD, parent) {}

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(IDCANCEL); }

    int32_t m_OverlapCheck = 0;    // 重複判定: 1 する
    int32_t m_AdjustPoints = 0;    // 横断点調整: 1 する
    double m_Tolerance = 0.1;      // 判定値

protected:
    void DoDataExchange(CDataExchange* dx) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnLoadSection1();
    void OnLoadSection2();
    void OnSelectDecimals();
    void OnKillFocusDiversionRate();
    void OnKillFocusAreaError();
    void OnKillFocusTolerance();
    void OnOverlapCheckOn() { m_OverlapCheck = 1; }
    void OnOverlapCheckOff() { m_OverlapCheck = 0; }
    void OnAdjustPointsOn() { m_AdjustPoints = 1; }
    void OnAdjustPointsOff() { m_AdjustPoints = 0; }
    void OnCalc() { EndDialog(IDOK); }
    void OnStop() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()

private:
    // The enabled states and the two path boxes as the paths stand.
    void UpdateControls();
    void Alert(const char* text) { SetDlgItemText(IDC_ALERT, text); }
    // Edit id takes its typed number when keep(number) is false; the stored
    // value is written back either way.
    void TakeNumber(int id, double* value, bool (*refused)(double), const char* format);

    CSXButton m_Section1Button, m_Section2Button, m_CalcButton, m_StopButton;
    CStatic m_AlertLine;
    CComboBox m_Decimals[4];
    int32_t m_TypingCancelled = 0;   // Escape: the next edit to lose the focus keeps its value
};

class CDoryo_List : public CDialogEx {
public:
    static constexpr UINT IDD = 2023;
    static constexpr int IDC_LIST = 1470, IDC_COPY = 2188, IDC_CLOSE = 2179;
    static constexpr int COLUMNS = DORYO_LIST_COLUMNS;

    explicit CDoryo_List(CWnd* parent = nullptr);
    ~CDoryo_List() override;

    BOOL OnInitDialog() override;
    void FillRows();
    void OnCopyTable();

    EditListCtrl m_List;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSize(UINT type, int cx, int cy);
    void OnClose() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()

private:
    void LayOut();
    bool m_LayoutReady = false;
};

extern CDoryo_List* g_DoryoListDlg;   // the list while it is open

// The message of the last read that returned DORYO_READ_DAMAGED or
// DORYO_READ_NO_MEMORY (nothing after a sound read).
void ShowDoryoReadFault();

// ---- The frame's commands -----------------------------------------------------------

void RunDoryoCalcCommand();
void RunDoryoListCommand();
