#pragma once
// The decimal places of an area result, asked before the computation starts.
// The modal result is the number of places (1 to 3), or 0 to cancel.

#include "platform/afx/Afx.h"

class CSyosuSet : public CDialogEx {
public:
    explicit CSyosuSet(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // Escape and the close box cancel like "中止".
    void OnCancel() override;

    int m_Places = 3;       // decimal places chosen
    int m_HolesOnly = 0;    // "中抜のみ計算": only the holes are computed

protected:
    void OnPlaces1() { m_Places = 1; }
    void OnPlaces2() { m_Places = 2; }
    void OnPlaces3() { m_Places = 3; }
    void OnPlaces4() { m_Places = 4; }
    void OnPlaces5() { m_Places = 5; }
    void OnPlaces6() { m_Places = 6; }
    void OnHolesOnly() { m_HolesOnly = m_HolesOnly ? 0 : 1; }
    void OnStart() { EndDialog(m_Places); }
    void OnStop() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()
};
