// Dialog templates of the engineering tools: the water-run settings (2030), the
// text flags (2111), the tower profile window (2112), the tower point dialog
// (2113), the tunnel window (2115), the solar panel window (125) and the
// water-level simulation (2120, and the viewer's 285).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/TabCtrl.h"
#include "platform/user/WinUser.h"
#include "tools/WaterSimIds.h"

namespace {

// Two tab pages over one tab control: the area page's controls sit on the
// page, the drawing page's lie right of it inside frame 1612 and are moved onto
// the page when the window starts.
const DialogTemplate kFlowDlg = [] {
    DialogTemplate t = ToolWindowDialog(2030, "流水設定", 140, 132, WS_VISIBLE);
    constexpr short P = 150;   // x of the drawing page's frame
    t.controls = {
        CustomControl(1917, WC_TABCONTROL, WS_TABSTOP).At(4, 4, 132, 104),
        Label(1921, "原点 X").At(10, 24, 44, 9),
        Edit(1027, ES_RIGHT | ES_AUTOHSCROLL).At(58, 22, 72, 12),
        Label(1922, "原点 Y").At(10, 39, 44, 9),
        Edit(1028, ES_RIGHT | ES_AUTOHSCROLL).At(58, 37, 72, 12),
        Label(1923, "間隔(m)").At(10, 54, 44, 9),
        Edit(1571, ES_RIGHT | ES_AUTOHSCROLL).At(58, 52, 72, 12),
        Label(1924, "点数").At(10, 69, 44, 9),
        Edit(1572, ES_RIGHT | ES_AUTOHSCROLL).At(58, 67, 72, 12),
        Label(1928, "回転角度").At(10, 84, 44, 9),
        Edit(1570, ES_RIGHT | ES_AUTOHSCROLL).At(58, 82, 72, 12),
        Push(1458, "再描画").At(80, 94, 50, 12),
        Control(CtlKind::Frame, 1612).At(P, 4, 132, 104),
        Label(1925, "矢印間隔(m)").At(P + 6, 24, 50, 9),
        Edit(1023, ES_RIGHT | ES_AUTOHSCROLL).At(P + 58, 22, 72, 12),
        Label(1926, "主線色").At(P + 6, 42, 50, 9),
        Control(CtlKind::Frame, 1192).At(P + 58, 40, 30, 12),
        Label(1927, "矢印色").At(P + 6, 60, 50, 9),
        Control(CtlKind::Frame, 1193).At(P + 58, 58, 30, 12),
        Check(1163, "旧データを残す").At(P + 6, 78, 90, 10),
        Push(1048, "クリア").At(86, 114, 50, 14),
        Push(IDOK, "閉じる").At(4, 114, 50, 14).Hidden(),
    };
    return t;
}();

// The top row stays when the window is collapsed; the flag's values below it
// show while a flag is loaded or a new position is pending.
const DialogTemplate kTextFlg = [] {
    DialogTemplate t = ToolWindowDialog(2111, "テキストフラグ", 172, 166, WS_VISIBLE);
    t.controls = {
        Radio(1653, "追加", WS_GROUP | WS_TABSTOP).At(4, 5, 28, 10),
        Radio(1668, "編集").At(34, 5, 28, 10),
        Radio(1667, "削除").At(64, 5, 28, 10),
        Push(1712, "読込").At(94, 3, 24, 13),
        Push(1747, "保存").At(120, 3, 24, 13),
        Push(1189, "閉じる").At(146, 3, 24, 13),
        Label(1925, "線長一括変更").At(4, 22, 50, 9),
        Edit(1402, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(56, 20, 30, 12),
        Label(1926, "文字").At(4, 40, 24, 9),
        Edit(1433, ES_AUTOHSCROLL | WS_TABSTOP).At(30, 38, 138, 12),
        Label(1927, "LINK").At(4, 56, 24, 9),
        Edit(1438, ES_AUTOHSCROLL | WS_TABSTOP).At(30, 54, 108, 12),
        Push(1543, "参照").At(142, 54, 26, 12),
        Label(1928, "X").At(4, 74, 8, 9),
        Edit(1443, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(14, 72, 70, 12),
        Label(1929, "Y").At(4, 88, 8, 9),
        Edit(1446, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(14, 86, 70, 12),
        Label(1930, "Z").At(4, 102, 8, 9),
        Edit(1448, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(14, 100, 70, 12),
        Group(1931, "色").At(90, 68, 78, 46),
        Radio(1633, "", WS_GROUP | WS_TABSTOP).At(96, 80, 10, 10),
        Control(CtlKind::Frame, 1615).At(108, 80, 22, 10),
        Radio(1636, "").At(134, 80, 10, 10),
        Control(CtlKind::Frame, 1616).At(146, 80, 18, 10),
        Radio(1637, "").At(96, 97, 10, 10),
        Control(CtlKind::Frame, 1617).At(108, 97, 22, 10),
        Radio(1638, "").At(134, 97, 10, 10),
        Control(CtlKind::Frame, 1618).At(146, 97, 18, 10),
        Label(1932, "線長（単位はドット）").At(4, 120, 80, 9),
        Edit(1444, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(88, 118, 30, 12),
        Label(1933, "文字サイズ").At(4, 136, 44, 9),
        Combo(1246, CBS_DROPDOWNLIST | WS_TABSTOP).At(50, 134, 34, 60),
        Edit(1364, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(88, 134, 30, 12),
        Push(1765, "登録").At(66, 150, 50, 14),
        Push(1072, "中止").At(120, 150, 48, 14),
    };
    return t;
}();

// Base-point input (a push-like check) and the two conversions.
const DialogTemplate kSolarPanel = [] {
    DialogTemplate t = ToolWindowDialog(125, "SolarPanel", 118, 70, WS_VISIBLE);
    t.controls = {
        Control(CtlKind::CheckBox, 2470, "基点指定", BS_PUSHLIKE | WS_TABSTOP).At(4, 4, 110, 14),
        Push(2471, "ランダム点、三角網変換").At(4, 20, 110, 14),
        Push(2472, "ベクトル(DXF)変換").At(4, 36, 110, 14),
        Push(1063, "閉じる").At(64, 52, 50, 14),
    };
    return t;
}();

// The method and its axis on top, the width and the developments, the
// duplicate invalidation, the status line and the buttons at the foot.
const DialogTemplate kTunnelDlg = [] {
    DialogTemplate t = ToolWindowDialog(2115, "トンネル展開", 176, 214, WS_VISIBLE);
    t.controls = {
        Radio(1633, "2点(ランダム点)", WS_GROUP | WS_TABSTOP).At(6, 5, 76, 10),
        Radio(1636, "連続点(任意)").At(86, 5, 64, 10),
        Push(1052, "路線取込").At(124, 18, 46, 13),
        Check(1170, "基点登録 1").At(6, 20, 56, 10),
        Check(1171, "基点登録 2").At(6, 34, 56, 10),
        Label(1880, "").At(64, 35, 56, 9),
        Label(1891, "").At(124, 35, 48, 9),
        Label(1901, "高度差 (m)").At(6, 50, 44, 9),
        Edit(1320, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(52, 48, 40, 12),
        Group(1902, "展開幅 (m)").At(4, 64, 82, 30),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(10, 76, 50, 12),
        Check(1076, "左右反転").At(96, 68, 60, 10),
        Push(1938, "円筒展開").At(92, 82, 38, 13),
        Push(1942, "球面展開").At(132, 82, 38, 13),
        Push(1939, "復元").At(92, 98, 38, 13),
        Push(1950, "両面化").At(132, 98, 38, 13),
        Group(1903, "重複点無効化").At(4, 114, 168, 52),
        Label(1904, "判定距離 (m)").At(10, 126, 50, 9),
        Edit(1321, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(62, 124, 40, 12),
        Push(1940, "実行").At(108, 124, 28, 13),
        Push(1941, "解除").At(138, 124, 28, 13),
        Label(1905, "選択点").At(10, 146, 30, 9),
        Radio(1640, "最高", WS_GROUP | WS_TABSTOP).At(44, 145, 32, 10),
        Radio(1641, "最低").At(80, 145, 32, 10),
        Label(1869, "").At(4, 170, 168, 20),
        Push(IDOK, "閉じる").At(122, 194, 50, 14),
    };
    return t;
}();

// The profile picture over the edits; the window lays them out when it opens
// and when it is resized.
const DialogTemplate kTowerDlg = [] {
    DialogTemplate t = ToolWindowDialog(2112, " 弛度線描画", 330, 220, 0);
    t.style |= WS_THICKFRAME;
    t.controls = {
        Control(CtlKind::Frame, 1464).At(0, 0, 330, 180),
        Label(1532, "左端の高さ").At(4, 190, 40, 9),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(46, 188, 40, 12),
        Label(1531, "右端の高さ").At(90, 190, 40, 9),
        Edit(1320, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(132, 188, 40, 12),
        Label(1528, "曲線係数").At(176, 190, 34, 9),
        Edit(1321, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(212, 188, 50, 12),
        Label(1530, "方眼").At(266, 190, 18, 9),
        Edit(1332, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(286, 188, 40, 12),
        Edit(1322, ES_READONLY | ES_AUTOHSCROLL).At(4, 204, 120, 12),
    };
    return t;
}();

// One tower point's X and Y, or the width beyond the towers (the Y row hidden).
const DialogTemplate kTowerIP = [] {
    DialogTemplate t = ModalDialog(2113, "座標点入力画面", 150, 70);
    t.controls = {
        Label(1795, "X 座 標").At(8, 10, 40, 9),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(52, 8, 90, 12),
        Label(1806, "Y 座 標").At(8, 28, 40, 9),
        Edit(1320, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(52, 26, 90, 12),
        DefPush(IDOK, "登　録").At(36, 50, 50, 14),
        Push(IDCANCEL, "キャンセル").At(92, 50, 50, 14),
    };
    return t;
}();

// The level shown large in its box, the levels and timing of the run below
// it; the main program's 2120 and the viewer's 285 differ in their numbers.
DialogTemplate WaterSimTemplate(const stWaterSimIds& n)
{
    DialogTemplate t = ToolWindowDialog(n.dialog, "水位変化シミュレーション", 150, 144, WS_VISIBLE);
    t.controls = {
        Control(CtlKind::Frame, n.levelBox).At(4, 4, 142, 18),
        Check(n.holesOnly, "中抜き上").At(4, 26, 60, 10),
        Check(n.seeThrough, "透過").At(70, 26, 40, 10),
        Label(n.levelLabel, "現在水位").At(4, 42, 50, 9),
        Edit(n.level, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(60, 40, 60, 12),
        Control(CtlKind::Frame, n.swatch).At(124, 40, 22, 12),
        Label(n.startLabel, "開始水位").At(4, 58, 50, 9),
        Edit(n.start, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(60, 56, 60, 12),
        Label(n.endLabel, "終了水位").At(4, 74, 50, 9),
        Edit(n.end, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(60, 72, 60, 12),
        Push(n.reverse, "反転").At(124, 63, 22, 14),
        Label(n.stepLabel, "水位変化ステップ").At(4, 90, 72, 9),
        Edit(n.step, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(80, 88, 40, 12),
        Label(n.secondsLabel, "表示切替時間(秒)").At(4, 106, 72, 9),
        Edit(n.seconds, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(80, 104, 40, 12),
        Push(n.startEnd, "Start").At(4, 124, 60, 14),
        Push(n.close, "閉じる").At(86, 124, 60, 14),
    };
    return t;
}

const DialogTemplate kWaterSM = WaterSimTemplate(WATER_SIM_IDS);
const DialogTemplate kViewerWaterSM = WaterSimTemplate(VIEWER_WATER_SIM_IDS);

} // namespace

void RegisterToolDialogTemplates()
{
    RegisterDialogTemplate(&kFlowDlg);
    RegisterDialogTemplate(&kTextFlg);
    RegisterDialogTemplate(&kTowerDlg);
    RegisterDialogTemplate(&kTowerIP);
    RegisterDialogTemplate(&kTunnelDlg);
    RegisterDialogTemplate(&kSolarPanel);
    RegisterDialogTemplate(&kWaterSM);
    RegisterDialogTemplate(&kViewerWaterSM);
}
