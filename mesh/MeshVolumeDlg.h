#pragma once
// The mesh earthwork dialog (2117 "メッシュ土量計算"): the current mesh file and the
// plan mesh files are read in it, the method, the partial-cell choice, the zero
// tolerance and the decimals are set, and 計算 (or the checking area run) ends it
// for the frame's command, which runs the chosen method.

#include "ui/OwnerDrawButtons.h"

#include <cstdint>

// Results the dialog ends with.
constexpr INT_PTR MESH_VOLUME_RUN = -1;        // 計算
constexpr INT_PTR MESH_VOLUME_AREA_RUN = 1;    // デバック用面積計算: cell areas in Fill
constexpr INT_PTR MESH_VOLUME_CANCEL = 0;      // 中止 or closed

class CVolCalc : public CDialogEx {
public:
    static constexpr UINT IDD = 2117;
    static constexpr int IDC_CURRENT = 1758, IDC_CURRENT_NAME = 1466;
    static constexpr int IDC_PLAN = 1761, IDC_PLAN_NAMES = 1627, IDC_CLEAR = 1182;
    static constexpr int IDC_AVERAGE = 2687, IDC_ONE_POINT = 2688, IDC_PRISM = 2689;
    static constexpr int IDC_PARTIAL_YES = 1599, IDC_PARTIAL_NO = 1585, IDC_PARTIAL_CURRENT = 1600;
    static constexpr int IDC_AREA_RUN = 1794, IDC_ZERO_TOL = 1366;
    static constexpr int IDC_ELEV_DECIMALS = 1234, IDC_VOLUME_DECIMALS = 1247;
    static constexpr int IDC_CALC = 1793, IDC_STOP = 1878;

    CVolCalc() : CDialogEx(IDD, nullptr) {}

    BOOL OnInitDialog() override;
    // Enter only takes the typed tolerance; the window's close is 中止.
    void OnOK() override { TakeZeroTol(); }
    void OnCancel() override { EndDialog(MESH_VOLUME_CANCEL); }

    void OnCurrent();
    void OnPlan();
    void OnClear();
    void OnMethod(UINT id);
    void OnPartial(UINT id);
    void OnAreaRun() { Finish(MESH_VOLUME_AREA_RUN); }
    void OnCalc() { Finish(MESH_VOLUME_RUN); }
    void OnStop() { EndDialog(MESH_VOLUME_CANCEL); }
    void OnDecimals();
    void TakeZeroTol();
    // The controls brought in line with the members and the mesh state.
    void UpdateControls();

    int32_t m_PartialMode = 1;     // 1 partial cells of both surfaces, 0 none, 2 of the current outline only
    int32_t m_CurrentLoaded = 0;   // a current mesh file was read in this dialog
    int32_t m_PlanLoaded = 0;      // plan data exist
    bool m_Opened = false;         // OnInitDialog ran: a result comes from the user
    CSXButton m_CurrentButton, m_PlanButton, m_CalcButton, m_StopButton;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void Finish(INT_PTR result);
};

// The frame's command: the modes ended, the dialog, then the chosen method on the
// document's mesh (nothing after 中止) and a full redraw.
void RunMeshVolumeCommand();
