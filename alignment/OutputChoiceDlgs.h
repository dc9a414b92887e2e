#pragma once
// Two small choice dialogs of the text exports: the coordinate system of the
// TIN coordinate text (2124 "座標系指定") and the layout of the mesh elevation
// text (2049 "メッシュテキスト形式の指定"). DoModal gives the choice: 0 for the
// first button, 1 for the second, IDCANCEL (2) for the close box.

#include "platform/afx/Afx.h"

constexpr INT_PTR COORDS_PUBLIC = 0;        // 公共座標
constexpr INT_PTR COORDS_MATHEMATICAL = 1;  // 数学座標
constexpr INT_PTR MESH_TEXT_CSV = 0;        // カンマ区切り(CSV)
constexpr INT_PTR MESH_TEXT_NUMBERED = 1;   // スペース区切り(点番号付)

class CTwoChoiceDlg : public CDialogEx {
public:
    explicit CTwoChoiceDlg(UINT id, CWnd* parent) : CDialogEx(id, parent) {}
    void OnOK() override {}
    void OnCancel() override { EndDialog(IDCANCEL); }

protected:
    void OnFirst() { EndDialog(0); }
    void OnSecond() { EndDialog(1); }
    DECLARE_MESSAGE_MAP()
};

class CZahyoukei;
extern CZahyoukei* g_ZahyoukeiDlg;   // the running coordinate-system choice

class CZahyoukei : public CTwoChoiceDlg {
public:
    enum { IDD = 2124 };
    explicit CZahyoukei(CWnd* parent = nullptr) : CTwoChoiceDlg(IDD, parent) { g_ZahyoukeiDlg = this; }
    ~CZahyoukei() override;
};

class CMeshtxt_type : public CTwoChoiceDlg {
public:
    enum { IDD = 2049 };
    explicit CMeshtxt_type(CWnd* parent = nullptr) : CTwoChoiceDlg(IDD, parent) {}
};
