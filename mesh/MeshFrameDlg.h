#pragma once
// The small dialogs of the mesh frame tools: the chooser between a new frame and
// editing the present one (2055 "メッシュ登録"), the frame values (2057
// "メッシュエリア設定"), the calculation-area chooser (2048 "メッシュ計算範囲") and
// the node elevation edit (2053 "メッシュ標高編集").

#include "platform/afx/Afx.h"
#include "ui/DlgNumbers.h"

#include <cstdint>
#include <map>
#include <string>

// 2055: 新規登録 ends with 0, 編集 (and closing) with 1.
class CMeshInpSel : public CDialogEx {
public:
    static constexpr UINT IDD = 2055;
    static constexpr int IDC_NEW = 1484, IDC_EDIT = 1313;

    CMeshInpSel() : CDialogEx(IDD, nullptr) {}
    void OnOK() override {}
    void OnCancel() override { EndDialog(1); }
    void OnNew() { EndDialog(0); }
    void OnEdit() { EndDialog(1); }

protected:
    DECLARE_MESSAGE_MAP()
};

// 2057: the frame's origin, rotation (d.mmss), direction of the W axis (d.mmss),
// extents and pitches. A field applies when it is left (extents and pitches only
// when above 0; the old value comes back otherwise; an angle with 60 minutes or
// seconds is refused with a message); ＯＫ applies what was typed and ends with 0
// unless an angle was refused. Enter moves to the next field.
class CMeshSet : public CDialogEx {
public:
    static constexpr UINT IDD = 2057;
    static constexpr int IDC_ORIGIN_X = 1411, IDC_ORIGIN_Y = 1412, IDC_ROTATION = 1423, IDC_DIRECTION = 1424;
    static constexpr int IDC_LENGTH = 1371, IDC_WIDTH = 1440, IDC_PITCH_L = 1373, IDC_PITCH_W = 1441;
    static constexpr int IDC_CLOSE = 1765;

    CMeshSet() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnOK() override { NextDlgCtrl(); }
    void OnCancel() override { EndDialog(0); }
    void OnClose();
    // The field id when its text changed since it was shown.
    void OnLeave(UINT id);

protected:
    // OnLeave's work: false when the field was refused (nothing changed).
    bool Take(int id);
    void Apply(int id);
    void ShowAll();
    void Show(int id, double value);
    DECLARE_MESSAGE_MAP()

    CShownNumbers m_Shown;   // the text each field was last given
};

// The direction angle (degrees, clockwise from north) of the W axis of a frame
// turned by rotation degrees, and back: 90 - angle, in [0, 360).
double MeshDirectionOfRotation(double rotation);
double MeshRotationOfDirection(double direction);

// 2048: 編集 ends with 0, 初期化 with 1, 削除 and closing with 2; 削除 and 初期化
// are greyed while the calculation area has no points.
class CMeshAreaSel : public CDialogEx {
public:
    static constexpr UINT IDD = 2048;
    static constexpr int IDC_EDIT = 1313, IDC_DELETE = 1296, IDC_INIT = 1485;
    static constexpr int RESULT_EDIT = 0, RESULT_INIT = 1, RESULT_DELETE = 2;

    CMeshAreaSel() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(RESULT_DELETE); }
    void OnEdit() { EndDialog(RESULT_EDIT); }
    void OnInit() { EndDialog(RESULT_INIT); }
    void OnDelete() { EndDialog(RESULT_DELETE); }

protected:
    DECLARE_MESSAGE_MAP()
};

// 2053: the node g_MeshEditNode with its column/row, elevation and missing mark;
// four arrows step to the neighbouring node (columns up the screen, rows to the
// right), each greyed at the mesh's edge; 閉じる ends with 0. Changes redraw the
// view; a step repaints it from its last frame so that only the node mark moves.
class CMeshEdit : public CDialogEx {
public:
    static constexpr UINT IDD = 2053;
    static constexpr int IDC_LABEL = 1568, IDC_ELEV = 1365, IDC_MISSING = 1293;
    static constexpr int IDC_COL_UP = 1958, IDC_COL_DOWN = 1298, IDC_ROW_DOWN = 1534, IDC_ROW_UP = 1726;
    static constexpr int IDC_CLOSE = 1188;

    CMeshEdit() : CDialogEx(IDD, nullptr) {}
    BOOL OnInitDialog() override;
    void OnOK() override { NextDlgCtrl(); }
    void OnCancel() override { EndDialog(0); }
    void OnClose();
    void OnLeaveElevation();
    void OnMissing();
    void OnColUp() { Step(1, 0); }
    void OnColDown() { Step(-1, 0); }
    void OnRowDown() { Step(0, -1); }
    void OnRowUp() { Step(0, 1); }

protected:
    void Step(int dCol, int dRow);
    void ShowNode();
    DECLARE_MESSAGE_MAP()

    CShownNumbers m_Shown;   // the elevation as last shown
};
