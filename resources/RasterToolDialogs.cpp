// Dialog templates of the background-image tools: the visible-area window
// (1984), raster tracing (2089) and vector creation (2116).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/UpDown.h"
#include "platform/user/WinUser.h"

namespace {

// Two columns of group boxes share the outer edges: the left one runs from x 4 to 98, the right
// one from 102 to 194, which is also where the full-width boxes end (4 + 190). Keep these sums
// when widening a box. Control ids have meaning only within their dialog: 1633 is choice A here
// but フリー in template 126, and 1052 creates the background image here but selects a code in 2116.
const DialogTemplate kAreaMap = [] {
    DialogTemplate t = ToolWindowDialog(1984, "可視領域計算", 198, 268, WS_VISIBLE);
    // Captions with id -1 cannot be told apart by id, so text or colour that changes at run time
    // sits in controls with their own ids, such as label 1574 and frames 1460 and 1461. The
    // combo's height of 80 includes its drop-down list; closed, it takes one line and stays inside
    // its box. The five 10 by 10 buttons at y 252 are hidden, so the mouse cannot reach them, yet
    // their ids exist for code. Esc arrives as IDCANCEL whether or not that button is visible.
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

// Raster tracing. The controls below 詳細設定 are shown on demand: the detail
// controls, or in their place the slope controls. Labels of the detail part
// carry ids (2170-2175) so that they hide with it.
const DialogTemplate kRasterTrace = [] {
    // The height of 300 has room for the whole detail part, whose lowest box ends at y 286 (228 +
    // 58). The controls that stay in view end at y 102.
    DialogTemplate t = ToolWindowDialog(2089, "ラスター追跡", 160, 300, WS_VISIBLE);
    // Box 1474 with the slope controls covers y 106 to 144, the same area as the first detail
    // rows, and neither set is marked hidden here, so the window has to hide one before it shows
    // the other. The group boxes have ids for that reason too. Edit 1744 starts hidden on top of
    // label 1478, which can report clicks through SS_NOTIFY. Id 1 on 閉じる equals IDOK, so its
    // handler can also be reached by Enter. Label 1969 holds only a starting text; the slider's
    // range and position must be set by code.
    t.controls = {
        Check(1164, "開始").Style(BS_PUSHLIKE).At(4, 4, 44, 14),
        Check(1165, "追加").Style(BS_PUSHLIKE).At(52, 4, 44, 14),
        Check(1178, "切断指定").Style(BS_PUSHLIKE).At(100, 4, 56, 14),
        Label(-1, "標高").At(4, 24, 24, 9),
        Edit(1742, ES_RIGHT | ES_AUTOHSCROLL).At(30, 22, 60, 12),
        Control(CtlKind::Label, 1478, "標高増減値 1.0", SS_NOTIFY).At(94, 24, 62, 9),
        Edit(1744, ES_RIGHT | ES_AUTOHSCROLL).At(94, 22, 40, 12).Hidden(),
        Label(-1, "点間隔").At(4, 40, 24, 9),
        Edit(1746, ES_RIGHT | ES_AUTOHSCROLL).At(30, 38, 60, 12),
        Push(1741, "点発生").At(4, 54, 50, 14),
        Push(1739, "取り消し").At(58, 54, 50, 14),
        Label(-1, "移動").At(4, 74, 20, 9),
        CustomControl(1752, UPDOWN_CLASS, UDS_HORZ).At(26, 72, 30, 12),
        Check(1152, "詳細設定").At(4, 90, 50, 10),
        Check(1153, "傾斜設定").At(58, 90, 50, 10),
        Push(1, "閉じる").At(112, 88, 44, 14),
        Edit(1710, ES_READONLY | ES_AUTOHSCROLL).At(4, 106, 152, 12),
        Check(1730, "変化点点発生").At(4, 122, 70, 10),
        Label(2170, "判定角度").At(78, 123, 32, 9),
        Edit(1335, ES_RIGHT | ES_AUTOHSCROLL).At(112, 121, 44, 12),
        Check(1740, "細かく探索").At(4, 136, 70, 10),
        Check(1151, "連続追加/切断").At(78, 136, 78, 10),
        Label(2171, "感度").At(4, 152, 20, 9),
        Control(CtlKind::Slider, 1778).At(26, 150, 100, 14),
        Label(1969, " 22").At(130, 152, 26, 9),
        Label(2172, "背景色").At(4, 168, 30, 9),
        Control(CtlKind::Frame, 1037).At(36, 166, 24, 12),
        Group(1473, "プロット").At(4, 182, 152, 26),
        Radio(1625, "なし", WS_GROUP).At(8, 194, 28, 10),
        Radio(1624, "点名のみ").At(38, 194, 40, 10),
        Radio(1622, "標高のみ").At(80, 194, 40, 10),
        Radio(1620, "両方").At(122, 194, 30, 10),
        Radio(1274, "有効", WS_GROUP).At(8, 212, 36, 10),
        Radio(1273, "無効").At(46, 212, 36, 10),
        Label(2173, "点名").At(86, 213, 20, 9),
        Edit(1437, ES_AUTOHSCROLL | WS_GROUP).At(106, 211, 50, 12),
        Group(1711, "追跡線DXF作成").At(4, 228, 152, 58),
        Check(1146, "作成する").At(8, 240, 50, 10),
        Label(2174, "レイヤ番号").At(62, 241, 40, 9),
        Edit(1362, ES_RIGHT | ES_AUTOHSCROLL).At(104, 239, 48, 12),
        Radio(1650, "2D保存", WS_GROUP).At(8, 254, 40, 10),
        Radio(1651, "3D保存").At(50, 254, 40, 10),
        Label(2175, "色").At(8, 270, 12, 9),
        Combo(1205, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_GROUP).At(22, 268, 60, 120),
        Push(1457, "保存").At(108, 266, 44, 14),
        Group(1474, "終点の標高値").At(4, 106, 152, 38),
        Check(1155, "標高差").At(8, 118, 50, 10),
        Check(1156, "終点標高").At(62, 118, 50, 10),
        Edit(1743, ES_RIGHT | ES_AUTOHSCROLL | ES_READONLY).At(8, 130, 80, 12),
    };
    return t;
}();

// Vector creation.
const DialogTemplate kVectorCreate = [] {
    // Uses its own font instead of the one the helper supplies. Dialog units are measured from the
    // font, a quarter of its average character width by an eighth of its height, so 236 by 276
    // units is 59 characters by 34.5 lines. Another face or size therefore rescales the window and
    // each control in it.
    DialogTemplate t = ToolWindowDialog(2116, "ベクトル作成", 236, 276, WS_VISIBLE);
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    // The seven drawing and editing modes, from POLYLINE to 要素検索, form one radio group although
    // check boxes, edits and a button stand between them in the list. WS_GROUP on any of those
    // would split the modes into two independent sets; the group ends only at しない(N). Letters such
    // as (P) are plain caption text without the & prefix, so Windows makes no shortcut of them and
    // the window must handle the keys itself. Label 2467 starts empty and, at 26 units high, has
    // room for three lines of 8.
    t.controls = {
        Radio(1674, "POLYLINE(P)", WS_GROUP).At(4, 4, 60, 10),
        Check(1135, "三角網交点").At(70, 4, 56, 10),
        Label(-1, "Enter：切断").At(132, 4, 100, 8),
        Label(-1, "Esc,BS：削除,戻す").At(132, 13, 100, 8),
        Label(-1, "Insert：復活,戻す").At(132, 22, 100, 8),
        Radio(2592, "数値図化ライン (G)").At(4, 18, 74, 10),
        Push(1052, "コード選択").At(80, 16, 46, 13),
        Label(2467, "").At(4, 32, 228, 26),
        Radio(1697, "TEXT(T)").At(4, 62, 44, 10),
        Check(1123, "標高値").At(50, 62, 36, 10),
        Label(-1, "小数桁").At(90, 63, 24, 8),
        Combo(1235, CBS_DROPDOWNLIST | WS_TABSTOP).At(116, 60, 36, 60),
        Radio(1664, "円(Y)").At(4, 76, 36, 10),
        Radio(1656, "円弧(Z)").At(42, 76, 40, 10),
        Label(-1, "分割").At(90, 77, 20, 8),
        Edit(1349, ES_RIGHT | ES_AUTOHSCROLL).At(116, 75, 36, 12),
        Radio(1668, "端点編集(E)").At(4, 90, 56, 10),
        Radio(1691, "要素検索(S)").At(62, 90, 56, 10),
        Edit(1433, ES_AUTOHSCROLL).At(4, 104, 110, 12),
        Label(-1, "文字高").At(118, 106, 26, 8),
        Edit(1435, ES_RIGHT | ES_AUTOHSCROLL).At(146, 104, 40, 12),
        Label(-1, "Ｘ：").At(4, 122, 12, 8),
        Edit(1445, ES_RIGHT | ES_AUTOHSCROLL).At(18, 120, 64, 12),
        Label(-1, "Ｙ：").At(84, 122, 12, 8),
        Edit(1447, ES_RIGHT | ES_AUTOHSCROLL).At(98, 120, 64, 12),
        Label(-1, "Ｚ：").At(164, 122, 12, 8),
        Edit(1449, ES_RIGHT | ES_AUTOHSCROLL).At(178, 120, 54, 12),
        Label(-1, "レイヤ番号").At(4, 138, 40, 8),
        Edit(1362, ES_RIGHT | ES_AUTOHSCROLL).At(46, 136, 40, 12),
        Label(-1, "色").At(92, 138, 10, 8),
        Combo(1205, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP).At(104, 136, 60, 120),
        Group(-1, "端点ヒットモード").At(4, 152, 228, 24),
        Radio(1308, "しない(N)", WS_GROUP).At(8, 162, 42, 10),
        Radio(1310, "端点(F)").At(52, 162, 40, 10),
        Radio(1306, "線上(L)").At(94, 162, 40, 10),
        Radio(1305, "交点(C)").At(136, 162, 40, 10),
        Radio(1312, "ランダム点(R)").At(178, 162, 52, 10),
        Check(1763, "同一レイヤ検索").At(4, 180, 66, 10),
        Check(1762, "同一色検索").At(72, 180, 56, 10),
        Check(1764, "連続").At(130, 180, 30, 10),
        Push(1754, "検索要素削除 ( D, Delete )").At(4, 192, 110, 13),
        Group(-1, "標高値設定").At(4, 208, 228, 24),
        Radio(1479, "検索指定に連動 (M)", WS_GROUP).At(8, 218, 76, 10),
        Radio(1480, "三角網 (K)").At(86, 218, 46, 10),
        Radio(1481, "指定値 (A)").At(134, 218, 46, 10),
        Edit(1367, ES_RIGHT | ES_AUTOHSCROLL | WS_GROUP).At(182, 217, 46, 12),
        Group(-1, "ランダム点＆2バイト文字表示制御").At(4, 234, 140, 24),
        Radio(1648, "1ドット", WS_GROUP).At(8, 244, 36, 10),
        Radio(1652, "4ドット").At(46, 244, 36, 10),
        Check(1101, "2バイトOFF").At(86, 244, 54, 10),
        Group(-1, "データ保存").At(148, 234, 84, 24),
        Radio(1650, "2D", WS_GROUP).At(152, 244, 22, 10),
        Radio(1651, "3D").At(176, 244, 22, 10),
        Push(1457, "保存").At(200, 242, 28, 13),
        Push(1453, "閉じる").At(182, 260, 50, 13),
    };
    return t;
}();

} // namespace

// Makes the three templates available by id, so it has to run before one of these windows is
// opened. It passes addresses of objects with static storage, which stay valid until the program
// ends.
void RegisterRasterToolDialogTemplates()
{
    RegisterDialogTemplate(&kAreaMap);
    RegisterDialogTemplate(&kRasterTrace);
    RegisterDialogTemplate(&kVectorCreate);
}
