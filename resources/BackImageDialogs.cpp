// Dialog templates of the background images: the image list (1991), the
// placement by control points (1988), the image from point colours (2092) and
// the selection of the built-in map-tile provider (7046).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/TabCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// Builds four dialog templates as static constants and hands them to the dialog registry. A lambda
// fills in each one: it starts from ToolWindowDialog or ModalDialog with an id, title and size,
// then lists the controls. RegisterBackImageDialogTemplates passes their addresses on. Control ids
// need to be unique only within one dialog: 1314 is an input field in the first and a read-only
// text in the second.
const DialogTemplate kBmpList = [] {
    DialogTemplate t = ToolWindowDialog(1991, "背景画像設定", 251, 130, WS_VISIBLE);
    t.pointSize = 10;
    // Windows takes the tab order from the order of the controls. LVS_SHOWSELALWAYS keeps the
    // chosen row marked while one of the buttons has the focus.
    t.controls = {
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER)
            .At(4, 4, 243, 86),
        Push(1018, "追加読込").At(4, 94, 44, 14),
        Push(1290, "削除").At(52, 94, 36, 14),
        Push(1959, "主画像に設定").At(92, 94, 56, 14),
        Push(1745, "反転").At(152, 94, 36, 14),
        Label(IDC_STATIC, "背景色").At(4, 114, 26, 9),
        Control(CtlKind::Frame, 1038).At(32, 112, 24, 12),
        Label(IDC_STATIC, "明度").At(64, 114, 20, 9),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL).At(86, 112, 30, 12),
        Push(IDOK, "閉じる").At(203, 112, 44, 14),
    };
    return t;
}();

const DialogTemplate kBmpPosSet = [] {
    DialogTemplate t = ToolWindowDialog(1988, "背景画像位置設定", 200, 186, WS_VISIBLE);
    // Three pairs share a rectangle: 1341 with 1978, 1339 with 1976, and 1593 with 1161. The
    // dialog code has to show one of each pair at a time. The X and Y fields also lie on the area
    // of tab control 1916, y 86 to 132.
    t.controls = {
        Edit(1314, ES_READONLY | ES_MULTILINE).At(4, 4, 192, 20),
        Group(IDC_STATIC, "画像座標設定").At(4, 28, 192, 44),
        Check(1174, "頂点１").At(10, 40, 40, 10),
        Check(1175, "頂点２").At(56, 40, 40, 10),
        Check(1176, "頂点３").At(102, 40, 40, 10),
        Check(1177, "頂点４").At(148, 40, 40, 10),
        Label(1043, "512*512").At(10, 56, 80, 9),
        Label(1042, "").At(100, 56, 90, 9),
        Group(IDC_STATIC, "対応座標設定").At(4, 76, 192, 72),
        CustomControl(1916, WC_TABCONTROL, WS_TABSTOP).At(8, 86, 184, 46),
        Label(IDC_STATIC, "X").At(10, 104, 10, 9),
        Edit(1341, ES_RIGHT | ES_AUTOHSCROLL).At(22, 102, 80, 12),
        Control(CtlKind::RightLabel, 1978, "").At(22, 102, 80, 12),
        Label(IDC_STATIC, "Y").At(10, 120, 10, 9),
        Edit(1339, ES_RIGHT | ES_AUTOHSCROLL).At(22, 118, 80, 12),
        Control(CtlKind::RightLabel, 1976, "").At(22, 118, 80, 12),
        Push(1593, "座標登録").At(110, 110, 50, 14),
        Check(1161, "設定開始").Style(BS_PUSHLIKE).At(110, 110, 50, 14),
        Check(1085, "最小２乗法").At(10, 136, 80, 10),
        Push(1723, "リセット").At(4, 166, 50, 14),
        Push(IDOK, "登録").At(92, 166, 50, 14),
        Push(IDCANCEL, "キャンセル").At(146, 166, 50, 14),
    };
    return t;
}();

const DialogTemplate kRndc2bmp = [] {
    DialogTemplate t = ModalDialog(2092, "頂点色から背景画像を作成", 200, 124);
    // WS_GROUP on 1633 and 1640 splits the five radio buttons into a size set and a method set.
    // The size ids 1633, 1636 and 1637 are not consecutive, so subtracting the first does not give
    // an index.
    t.controls = {
        Group(IDC_STATIC, "作成画像サイズ").At(4, 4, 192, 24),
        Radio(1633, "2048 x 2048", WS_GROUP).At(10, 14, 58, 10),
        Radio(1636, "4096 x 4096").At(72, 14, 58, 10),
        Radio(1637, "8192 x 8192").At(134, 14, 58, 10),
        Group(IDC_STATIC, "ピクセル拡大").At(4, 32, 192, 26),
        Radio(1640, "簡易", WS_GROUP).At(10, 43, 34, 10),
        Radio(1641, "高品位").At(48, 43, 40, 10),
        Label(IDC_STATIC, "サイズ").At(100, 43, 26, 9),
        Edit(1321, ES_RIGHT | ES_AUTOHSCROLL).At(128, 41, 40, 12),
        Check(1076, "有効点のみを使用").At(8, 64, 90, 10),
        Label(IDC_STATIC, "背景色").At(104, 64, 26, 9),
        Control(CtlKind::Frame, 1197).At(132, 62, 30, 12),
        Push(1750, "BMP保存").At(4, 104, 56, 14),
        Push(IDOK, "作成").At(80, 104, 56, 14),
        Push(IDCANCEL, "閉じる").At(140, 104, 56, 14),
    };
    return t;
}();

// The built-in tile provider's selection window.
const DialogTemplate kLocalTiles = [] {
    DialogTemplate t = ModalDialog(7046, "地図タイルの選択", 220, 112);
    // The height of a drop-down combo box includes its opened list, which is why 1002 can have 120
    // in a dialog 112 high.
    t.controls = {
        Label(IDC_STATIC, "タイルのフォルダ").At(4, 6, 70, 9),
        Edit(1001, ES_AUTOHSCROLL).At(4, 16, 212, 12),
        Label(IDC_STATIC, "座標系").At(4, 34, 40, 9),
        Combo(1002, CBS_DROPDOWNLIST | WS_VSCROLL).At(50, 32, 60, 120),
        Label(IDC_STATIC, "測地系").At(116, 34, 36, 9),
        Combo(1003, CBS_DROPDOWNLIST).At(154, 32, 62, 60),
        Label(IDC_STATIC, "地図の種類").At(4, 52, 44, 9),
        Combo(1004, CBS_DROPDOWNLIST).At(50, 50, 60, 80),
        Label(IDC_STATIC, "画像サイズ").At(116, 52, 36, 9),
        Combo(1005, CBS_DROPDOWNLIST).At(154, 50, 62, 80),
        Push(IDOK, "OK").At(110, 92, 50, 14),
        Push(IDCANCEL, "キャンセル").At(166, 92, 50, 14),
    };
    return t;
}();

} // namespace

// The templates are static objects, so the pointers passed here stay valid until the program
// exits. A new template in this namespace needs its own call here, as other files cannot name it.
void RegisterBackImageDialogTemplates()
{
    RegisterDialogTemplate(&kBmpList);
    RegisterDialogTemplate(&kBmpPosSet);
    RegisterDialogTemplate(&kRndc2bmp);
    RegisterDialogTemplate(&kLocalTiles);
}
