// Dialog templates of the point tools: the point-input settings (2088) and its
// small form (2466), the point edit (2086), the offset input (2085), the
// parallel points (2073) and the two-point information (2083).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// Defines the templates of six point dialogs and registers them by address in the function at the
// end. Radio groups depend on the order of the list: FIRST opens a group, and the next control
// with WS_GROUP, often the edit that goes with the radios, closes it. So an edit drawn beside the
// first radio still has to be listed after the last one. Some ids return in several templates,
// such as 1274 and 1273 for the valid state, so code that is given a dialog handle can treat them
// alike.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios

const DialogTemplate kRandomPara = [] {
    // The 0 leaves out the WS_VISIBLE that the small form passes; a Win32 modeless dialog without
    // that style appears only when code shows it.
    DialogTemplate t = ToolWindowDialog(2088, "ランダム点入力設定", 150, 214, 0);
    // Edit 1367 is drawn beside radio 1721 but stands after 1722, because its WS_GROUP would
    // otherwise split the three input modes. The ids do not follow the order on screen: the plot
    // radios run 1625, 1624, 1622, 1620, so a position cannot be worked out by subtracting ids.
    t.controls = {
        Group(IDC_STATIC, "プロット").At(4, 4, 142, 38),
        Radio(1625, "なし", FIRST).At(10, 14, 56, 10),
        Radio(1624, "点名のみ").At(72, 14, 60, 10),
        Radio(1622, "標高のみ").At(10, 27, 56, 10),
        Radio(1620, "両方").At(72, 27, 60, 10),
        Group(IDC_STATIC, "有効・無効").At(4, 45, 142, 24),
        Radio(1274, "有効", FIRST).At(10, 55, 56, 10),
        Radio(1273, "無効").At(72, 55, 56, 10),
        Group(IDC_STATIC, "点名・点色").At(4, 72, 142, 26),
        Edit(1437, WS_GROUP).At(10, 82, 80, 12),
        Group(IDC_STATIC, "マウス入力方法").At(4, 101, 142, 52),
        Radio(1721, "連続(標高指定)", FIRST).At(10, 111, 76, 10),
        Radio(1007, "１点ごと").At(10, 125, 76, 10),
        Radio(1722, "連続（自動）").At(10, 139, 76, 10),
        Edit(1367, WS_GROUP).At(88, 110, 52, 12),
        Group(IDC_STATIC, "DXFデータ参照").At(4, 156, 142, 38),
        Radio(1308, "しない", FIRST).At(10, 166, 56, 10),
        Radio(1310, "端点").At(72, 166, 56, 10),
        Radio(1306, "線上").At(10, 179, 56, 10),
        Radio(1305, "交点").At(72, 179, 56, 10),
        Push(1793, "閉じる").Style(WS_GROUP).At(96, 197, 50, 14),
    };
    return t;
}();

const DialogTemplate kSmallRndPara = [] {
    DialogTemplate t = ToolWindowDialog(2466, "入力設定", 100, 76, WS_VISIBLE);
    // Edit 1437 and the four reference radios have the same ids as in 2088, so a change of id on
    // one form has to be weighed for the other. The letters in brackets are plain text without an
    // ampersand, so the dialog manager assigns them no keys; N, F, L and C work only if code
    // handles them.
    t.controls = {
        Group(IDC_STATIC, "点名・点色").At(4, 4, 92, 26),
        Edit(1437, WS_GROUP).At(10, 14, 70, 12),
        Group(IDC_STATIC, "DXF参照").At(4, 33, 92, 38),
        Radio(1308, "しない (N)", FIRST).At(10, 43, 42, 10),
        Radio(1310, "端点 (F)").At(54, 43, 40, 10),
        Radio(1306, "線上 (L)").At(10, 56, 42, 10),
        Radio(1305, "交点 (C)").At(54, 56, 40, 10),
    };
    return t;
}();

const DialogTemplate kRandomSet = [] {
    DialogTemplate t = ModalDialog(2086, "ランダム点編集", 200, 176);
    // Of the two keys named in the captions, Win32 itself supplies only Esc, which arrives as
    // IDCANCEL. Shift+S is plain caption text and depends on code, while Enter goes to 2135 as the
    // default button. Latitude and longitude take three edits each, 1376 to 1378 and 1380 to 1382,
    // so one angle is read and written in three parts.
    t.controls = {
        Label(IDC_STATIC, "標高").At(6, 8, 30, 9),
        Edit(1330).At(40, 6, 70, 12),
        Label(IDC_STATIC, "点名").At(6, 24, 30, 9),
        Edit(1333).At(40, 22, 70, 12),
        Label(IDC_STATIC, "Ｘ").At(6, 40, 30, 9),
        Edit(1338).At(40, 38, 70, 12),
        Label(IDC_STATIC, "Ｙ").At(6, 56, 30, 9),
        Edit(1340).At(40, 54, 70, 12),
        Label(1629, "").At(116, 8, 78, 9),
        Group(IDC_STATIC, "有効・無効").At(116, 20, 78, 26),
        Radio(1274, "有効", FIRST).At(122, 31, 34, 10),
        Radio(1273, "無効").At(158, 31, 34, 10),
        Group(IDC_STATIC, "プロット").At(6, 72, 188, 24),
        Radio(1625, "なし", FIRST).At(12, 83, 36, 10),
        Radio(1624, "点名のみ").At(50, 83, 44, 10),
        Radio(1622, "標高のみ").At(98, 83, 44, 10),
        Radio(1620, "両方").At(146, 83, 40, 10),
        Label(IDC_STATIC, "19座標系").At(6, 104, 40, 9),
        Edit(1319, WS_GROUP).At(48, 102, 24, 12),
        Label(IDC_STATIC, "緯度").At(6, 120, 24, 9),
        Edit(1376).At(32, 118, 30, 12),
        Edit(1377).At(64, 118, 24, 12),
        Edit(1378).At(90, 118, 50, 12),
        Label(IDC_STATIC, "経度").At(6, 136, 24, 9),
        Edit(1380).At(32, 134, 30, 12),
        Edit(1381).At(64, 134, 24, 12),
        Edit(1382).At(90, 134, 50, 12),
        Push(1729, "複写").At(6, 156, 50, 14),
        DefPush(2135, "登録(Shift+S)").At(84, 156, 60, 14),
        Push(IDCANCEL, "中止(ESC)").At(148, 156, 46, 14),
    };
    return t;
}();

// The polygon controls lie below "中止"; the one-point layout cuts them off.
const DialogTemplate kRandomOffset = [] {
    DialogTemplate t = ModalDialog(2085, "オフセット指定", 260, 286);
    // The buttons 1719 and 1073 end at y 152 + 14 = 166 and the polygon group starts at y 172, so
    // a window cut between the two shows no half control; keep that gap when moving anything. The
    // group boxes and captions 1862, 1863, 1852, 1861 and 1857 have their own ids, so code can
    // reach them, unlike those with IDC_STATIC. Three buttons share one caption, and only the ids
    // 2686, 2687 and 2688 tell them apart. In the last radio group 1678 comes second, before 1676
    // and 1677.
    t.controls = {
        Group(IDC_STATIC, "基準点").At(5, 4, 120, 54),
        Label(IDC_STATIC, "点名").At(10, 14, 34, 9),
        Label(1601, "").At(46, 14, 74, 9),
        Label(IDC_STATIC, "X(m)").At(10, 24, 34, 9),
        Label(1602, "").At(46, 24, 74, 9),
        Label(IDC_STATIC, "Y(m)").At(10, 34, 34, 9),
        Label(1603, "").At(46, 34, 74, 9),
        Label(IDC_STATIC, "標高(m)").At(10, 44, 34, 9),
        Label(1604, "").At(46, 44, 74, 9),
        Group(IDC_STATIC, "方向点").At(130, 4, 125, 74),
        Label(IDC_STATIC, "点名").At(135, 14, 34, 9),
        Label(1608, "").At(171, 14, 80, 9),
        Label(IDC_STATIC, "X").At(135, 24, 34, 9),
        Label(1605, "").At(171, 24, 80, 9),
        Label(IDC_STATIC, "Y").At(135, 34, 34, 9),
        Label(1606, "").At(171, 34, 80, 9),
        Label(IDC_STATIC, "標高").At(135, 44, 34, 9),
        Label(1607, "").At(171, 44, 80, 9),
        Label(IDC_STATIC, "比高差(m)").At(135, 54, 34, 9),
        Label(1609, "").At(171, 54, 40, 9),
        Push(2686, "← 登録").At(213, 52, 38, 11),
        Label(IDC_STATIC, "勾配(%)").At(135, 65, 34, 9),
        Label(1610, "").At(171, 65, 40, 9),
        Push(2688, "← 登録").At(213, 63, 38, 11),
        Radio(1672, "1点ごと", FIRST).At(10, 62, 50, 10),
        Radio(1673, "多角形").At(64, 62, 50, 10),
        Label(IDC_STATIC, "方向角").At(10, 79, 36, 9),
        Edit(1328, WS_GROUP).At(50, 77, 60, 12),
        Label(IDC_STATIC, "距離(m)").At(10, 95, 36, 9),
        Edit(1329).At(50, 93, 60, 12),
        Label(IDC_STATIC, "点名").At(135, 86, 24, 9),
        Edit(1333).At(162, 84, 60, 12),
        Group(IDC_STATIC, "標高").At(5, 108, 250, 40),
        Radio(1633, "比高差(m)", FIRST).At(10, 118, 50, 10),
        Radio(1636, " 勾 配(%)").At(62, 118, 50, 10),
        Radio(1637, " 標高(m)").At(114, 118, 50, 10),
        Radio(1638, " 自動").At(166, 118, 40, 10),
        Edit(1330, WS_GROUP).At(10, 132, 60, 12),
        Push(2687, "← 登録").At(74, 132, 40, 12),
        DefPush(1719, "座標計算").At(150, 152, 50, 14),
        Push(1073, "中止").At(205, 152, 50, 14),
        Group(1862, "多角形").At(5, 172, 250, 52),
        Radio(1664, "円", FIRST).At(10, 182, 30, 10),
        Radio(1661, "矩形").At(90, 182, 34, 10),
        Edit(1350, WS_GROUP).At(42, 181, 40, 12),
        Edit(1351).At(126, 181, 40, 12),
        Label(1852, "直径 or 矩形幅(m)").At(10, 200, 70, 9),
        Edit(1348).At(84, 198, 50, 12),
        Group(1863, "底部 or 上部点作成").At(5, 228, 250, 48),
        Radio(1663, "作成する", FIRST).At(10, 238, 44, 10),
        Radio(1662, "作成しない").At(58, 238, 50, 10),
        Label(1861, "移動量(m)").At(120, 239, 40, 9),
        Edit(1421, WS_GROUP).At(162, 237, 50, 12),
        Label(1857, "標高").At(10, 256, 24, 9),
        Radio(1675, "比高差(m)", FIRST).At(36, 255, 46, 10),
        Radio(1678, " 勾 配(%)").At(84, 255, 44, 10),
        Radio(1676, " 標高(m)").At(130, 255, 40, 10),
        Radio(1677, " 自動").At(172, 255, 30, 10),
        Edit(1417, WS_GROUP).At(204, 254, 46, 12),
        Check(1106, "基準点を未使用点にする").At(140, 199, 110, 10),
    };
    return t;
}();

const DialogTemplate kParallel = [] {
    DialogTemplate t = ModalDialog(2073, "点追加（平行）", 180, 166);
    // Each edit lines up with the radio it serves, one unit higher: 1416 at y 45 beside 1628 at y
    // 46, 1357 beside 1296, and 1372, 1427 and 1384 beside 1476, 1775 and 1523. Radios 1600 and
    // 1944 have no edit. The edits follow their whole group in the list, and only the first of
    // each set needs WS_GROUP to close it.
    t.controls = {
        Label(IDC_STATIC, "平行移動距離").At(6, 8, 52, 9),
        Edit(1409).At(60, 6, 60, 12),
        Check(1107, "両側に発生").At(126, 7, 50, 10),
        Group(IDC_STATIC, "追加方法").At(6, 24, 168, 50),
        Radio(1600, "端点のみ", FIRST).At(12, 34, 64, 10),
        Radio(1628, "分割数指定").At(12, 46, 64, 10),
        Radio(1296, "距離指定").At(12, 58, 64, 10),
        Edit(1416, WS_GROUP).At(80, 45, 50, 12),
        Edit(1357).At(80, 57, 50, 12),
        Group(IDC_STATIC, "標高").At(6, 78, 168, 62),
        Radio(1476, "比高差", FIRST).At(12, 88, 70, 10),
        Radio(1775, "指定標高").At(12, 100, 70, 10),
        Radio(1944, "三角網から計算").At(12, 112, 70, 10),
        Radio(1523, "勾配（％）").At(12, 124, 70, 10),
        Edit(1372, WS_GROUP).At(90, 87, 60, 12),
        Edit(1427).At(90, 99, 60, 12),
        Edit(1384).At(90, 123, 60, 12),
        Push(1034, "基準線移動").At(6, 146, 60, 14),
        DefPush(IDOK, "追加").At(74, 146, 50, 14),
        Push(IDCANCEL, "終了").At(128, 146, 46, 14),
    };
    return t;
}();

// A list in report view shows no items until code inserts a column, and with no header the user
// cannot drag the widths, so code has to set them to fit.
constexpr DWORD INFO_LIST = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER;

const DialogTemplate kTwoPointInfo = [] {
    // The point lists wide enough for survey-size coordinates beside their labels.
    DialogTemplate t = ModalDialog(2083, "２点間情報", 180, 150);
    // The lists at the lower left and right have the same size, 75 by 46, inside group boxes of 83
    // by 60; widen box and list together. The button is the default one, so Enter reaches the
    // handler as 2178, not as IDOK.
    t.controls = {
        CustomControl(1545, WC_LISTVIEW, INFO_LIST).At(5, 5, 170, 58),
        Group(IDC_STATIC, "始点").At(5, 66, 83, 60),
        CustomControl(1546, WC_LISTVIEW, INFO_LIST).At(9, 76, 75, 46),
        Group(IDC_STATIC, "終点").At(92, 66, 83, 60),
        CustomControl(1547, WC_LISTVIEW, INFO_LIST).At(96, 76, 75, 46),
        DefPush(2178, "OK").At(125, 131, 50, 14),
    };
    return t;
}();

} // namespace

void RegisterPointDialogTemplates()
{
    // A new template has to be added to this list as well, or it is built but never registered.
    // Only addresses are passed, so the templates must stay constants at namespace scope, not
    // locals.
    for (const DialogTemplate* t : {&kRandomPara, &kSmallRndPara, &kRandomSet, &kRandomOffset, &kParallel, &kTwoPointInfo})
        RegisterDialogTemplate(t);
}
