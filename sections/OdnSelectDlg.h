#pragma once
// The choice of the cross-section drawing program: 通常の横断図 ends the dialog
// with ODN_SELECT_PLAIN, 土量計算横断図 with ODN_SELECT_EARTHWORK; the close box
// ends it with IDCANCEL.

#include "platform/afx/Afx.h"

constexpr INT_PTR ODN_SELECT_PLAIN = 0;
constexpr INT_PTR ODN_SELECT_EARTHWORK = 1;

class COdnSelect : public CDialogEx {
public:
    static constexpr UINT IDD = 2060;
    static constexpr int IDC_EARTHWORK = 1297;
    static constexpr int IDC_PLAIN = 1465;

    explicit COdnSelect(CWnd* parent = nullptr);

protected:
    void OnEarthwork() { EndDialog(ODN_SELECT_EARTHWORK); }
    void OnPlain() { EndDialog(ODN_SELECT_PLAIN); }
    DECLARE_MESSAGE_MAP()
};
