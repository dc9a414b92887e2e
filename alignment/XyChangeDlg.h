#pragma once
// The choice of the data sets whose X and Y are exchanged: random data, route
// data and the background drawing. Each box has a state word: bit 0 the box is
// enabled, bit 1 it is ticked. 実行 ends with IDOK, 中止 and the close box with
// IDCANCEL.

#include "platform/afx/Afx.h"

#include <cstdint>

constexpr int32_t XY_BOX_ENABLED = 1;
constexpr int32_t XY_BOX_TICKED = 2;

class CXY_chg : public CDialogEx {
public:
    static constexpr UINT IDD = 2122;
    static constexpr int IDC_RANDOM = 1136;
    static constexpr int IDC_ROUTE = 1139;
    static constexpr int IDC_DXF = 1104;

    explicit CXY_chg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int32_t m_Random = 0;
    int32_t m_Route = 0;
    int32_t m_Dxf = 0;

protected:
    void OnRandom() { Take(IDC_RANDOM, m_Random); }
    void OnRoute() { Take(IDC_ROUTE, m_Route); }
    void OnDxf() { Take(IDC_DXF, m_Dxf); }
    void OnRun() { EndDialog(IDOK); }
    void OnStop() { EndDialog(IDCANCEL); }
    void Take(int id, int32_t& state);
    DECLARE_MESSAGE_MAP()
};
