// Dialog templates of the background-image tools: the visible-area window (1984).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

const DialogTemplate kAreaMap = [] {
    DialogTemplate t = ToolWindowDialog(1984, "可視領域計算", 198, 268, WS_VISIBLE);
    t.controls = {
        Group(-1, "放射点座標").At(4, 4, 190, 58),
        Label(-1, "X").At(10, 17, 28, 9),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL).At(40, 15, 80, 12),
        Label(-1, "Y").At(10, 31, 28, 9),
        Edit(1320, ES_RIGHT | ES_AUTOHSCROLL).At(40, 29, 80, 12),
        Label(-1, "標高").At(10, 45, 28, 9),
        Edit(1321, ES_RIGHT | ES_AUTOHSCROLL).At(40, 43, 80, 12),
        Radio(1633, "A", WS_GROUP).At(130, 16, 24, 10),
        Radio(1636, "B").At(130, 30, 24, 10),
        Radio(1642, "C").At(130, 44, 24, 10),
        Group(-1, "マウス指定").At(4, 64, 60, 28),
        Check(1076, "開始").Style(WS_GROUP).At(10, 76, 48, 10),
        Label(-1, "地上高").At(70, 67, 40, 9),
        Edit(1323, ES_RIGHT | ES_AUTOHSCROLL).At(70, 77, 60, 12),
        Group(-1, "指向").At(4, 94, 190, 30),
        Check(1085, "有り").At(10, 106, 30, 10),
        Label(-1, "方位").At(44, 107, 22, 9),
        Edit(1326, ES_RIGHT | ES_AUTOHSCROLL).At(66, 105, 40, 12),
        Label(-1, "幅（度）").At(110, 107, 36, 9),
        Edit(1327, ES_RIGHT | ES_AUTOHSCROLL).At(148, 105, 40, 12),
        Group(-1, "最大距離").At(4, 126, 94, 30),
        Check(1077, "有り").At(10, 138, 30, 10),
        Edit(1325, ES_RIGHT | ES_AUTOHSCROLL).At(42, 136, 40, 12),
        Label(-1, "m").At(85, 138, 8, 9),
        Group(-1, "判定地上高").At(102, 126, 92, 30),
        Edit(1322, ES_RIGHT | ES_AUTOHSCROLL).At(108, 136, 60, 12),
        Label(-1, "m").At(172, 138, 8, 9),
        Group(-1, "作成マップサイズ").At(4, 158, 94, 30),
        Combo(1200, CBS_DROPDOWNLIST | WS_TABSTOP).At(10, 169, 80, 80),
        Group(-1, "色設定").At(102, 158, 92, 30),
        Label(-1, "可視").At(106, 171, 20, 9),
        Control(CtlKind::Frame, 1460).At(126, 169, 20, 12),
        Label(-1, "不可視").At(150, 171, 22, 9),
        Control(CtlKind::Frame, 1461).At(172, 169, 18, 12),
        Group(-1, "現画像へ追加").At(4, 190, 94, 30),
        Push(1053, "可視").At(10, 202, 40, 14),
        Push(1057, "不可視").At(52, 202, 40, 14),
        Group(-1, "不可視クリア").At(102, 190, 92, 30),
        Push(1049, "全体").At(108, 202, 38, 14),
        Push(1059, "指向領域外").At(148, 202, 42, 14),
        Label(1574, ">").At(4, 224, 190, 10),
        Push(1058, "背景画像破棄").At(4, 236, 70, 14),
        Push(1052, "可視域 背景画像作成").At(78, 236, 116, 14),
        Check(1078, "計算過程表示").At(4, 254, 90, 10),
        Push(1086, "指向外更新").At(100, 252, 10, 10).Hidden(),
        Push(1054, "背景切替").At(112, 252, 10, 10).Hidden(),
        Push(1050, "").At(124, 252, 10, 10).Hidden(),
        Push(IDCANCEL, "キャンセル").At(136, 252, 10, 10).Hidden(),
        Push(IDOK, "OK").At(148, 252, 10, 10).Hidden(),
    };
    return t;
}();

} // namespace

void RegisterRasterToolDialogTemplates()
{
    RegisterDialogTemplate(&kAreaMap);
}
