// Dialog templates of the point import: the import dialog (117) and the custom
// text layout (121); the LAS export settings (2587); the plotter drawing (2114);
// the DXF read options (2025); the LandXML content tree (122); the 3D DXF export (2026);
// the mesh text form (2049) and the coordinate order (2124); the SIMA (115) and
// SUNMAP (116) export windows; the GPS log converter (2476); the custom point
// text export (166).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/TreeView.h"
#include "platform/user/WinUser.h"

namespace {

// A group runs from a control with WS_GROUP to the next one that has it, and checking an automatic
// radio button clears the others in that range. A radio set that lacks this flag on its first
// button would join the set before it.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios

// Asks for the data type in combo 2442 and offers the options for all types in one fixed layout.
// Boxes 2441 and 2608 share the place (13, 31), so only one of them can be on show at a time.
const DialogTemplate kImport = [] {
    DialogTemplate t = ModalDialog(117, "外部データ読込", 166, 205);
    // The combo's height of 220 includes its drop-down list, which is why it may exceed the
    // dialog's 205. Frames such as 2445, 2447 and 2446 have ids of their own and can be addressed
    // one by one; a control with IDC_STATIC cannot. The decimal places 1 to 5 are ids 1516 to
    // 1520, so the digit is the id minus 1515.
    t.controls = {
        Label(IDC_STATIC, "データタイプ").At(8, 3, 46, 8),
        Combo(2442).At(6, 13, 152, 220),
        Check(1076, "詳細設定").At(113, 29, 43, 13),
        Check(2441, "XY 入替").At(13, 31, 96, 9),
        Check(2608, "非表示TINは読み込まない").At(13, 31, 97, 9),
        Check(2593, "数値図化用に座標値の桁を丸める (cm)").At(13, 43, 143, 10),
        Group(2445, "標高 0ｍ のデータ").At(6, 59, 69, 53),
        Radio(1937, "読み込む", FIRST).At(17, 78, 50, 8),
        Radio(1936, "読み込まない").At(17, 90, 55, 8),
        Group(2447, "プロット指定").At(6, 120, 69, 58),
        Radio(1626, "しない", FIRST).At(17, 132, 46, 8),
        Radio(1624, "点名のみ").At(17, 143, 55, 8),
        Radio(1623, "標高のみ").At(17, 154, 55, 8),
        Radio(1620, "両方").At(17, 165, 55, 8),
        Group(1462, "受光強度 下限").At(82, 59, 75, 53),
        Label(1902, "下限光度").At(87, 73, 30, 8),
        Edit(1314, ES_RIGHT).At(123, 71, 23, 12),
        Check(1086, "下限以下を破棄").At(89, 86, 61, 10),
        Check(1087, "下限以下を無効").At(89, 98, 61, 10),
        Group(2446, "メッシュ状データの対処").At(82, 120, 75, 58),
        Check(1127, "誤差を付加").At(91, 135, 47, 10),
        Label(2448, "小数桁").At(86, 149, 22, 10),
        // Each digit radio as wide as the gap to the next allows, so that the
        // digit after the round mark is not cut at the button's edge.
        Radio(1516, "1", FIRST).At(115, 148, 19, 10),
        Radio(1517, "2").At(135, 148, 19, 10),
        Radio(1518, "3").At(94, 163, 19, 10),
        Radio(1519, "4").At(115, 163, 19, 10),
        Radio(1520, "5").At(135, 163, 19, 10),
        OwnerDrawButton(2125, "ファイル選択").At(5, 182, 61, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(96, 182, 61, 16),
    };
    return t;
}();

// Shows sample text in two read-only edits above a list that describes the columns. Seven ids,
// 1545, 2435 and 2436 to 2440, appear again in the export layout 166 for the matching controls, so
// a change of their numbers has to be made in both templates.
const DialogTemplate kCustomText = [] {
    DialogTemplate t = ModalDialog(121, "  カスタム読込設定", 300, 236);
    // LVS_SHOWSELALWAYS keeps the selected column marked when a click on one of the buttons beside
    // the list takes the focus away. Buttons 2436 and 2437 have no caption and are owner-drawn, so
    // what they show comes entirely from the dialog's drawing code.
    t.controls = {
        Edit(1320, ES_READONLY).At(6, 6, 288, 12),
        Edit(1314, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL).At(6, 22, 288, 96),
        Control(CtlKind::RightLabel, 1795, "").At(150, 120, 144, 9),
        Label(2435, "").At(6, 132, 288, 9),
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP).At(6, 144, 180, 70),
        Check(2440, "Z値 反転").At(194, 144, 60, 10),
        Push(2438, "リセット").At(194, 158, 48, 14),
        Push(2439, "空白を追加").At(194, 176, 48, 14),
        OwnerDrawButton(2436, "").At(250, 158, 20, 16),
        OwnerDrawButton(2437, "").At(250, 176, 20, 16),
        OwnerDrawButton(IDOK, "読み込み").At(150, 216, 70, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(224, 216, 70, 16),
    };
    return t;
}();

// Output version, treatment of points without colour, and a limit to valid points. The ids 1636,
// 1633, 2482 and 1085 have the same roles in the text export 166.
const DialogTemplate kLasOut = [] {
    DialogTemplate t = ModalDialog(2587, "  LAS(LAZ)出力設定", 150, 132);
    // Label 2584 is created without WS_VISIBLE, so its placeholder text does not appear unless the
    // dialog shows it. In the radio pair 1636 comes first although its id is the higher one:
    // screen order is not id order. Frame 2482 stands beside 1633, the choice that needs a colour.
    t.controls = {
        Label(2584, "DLLVersion").At(80, 4, 60, 8).NotStyle(WS_VISIBLE),
        Label(2586, "出力バージョン指定").At(8, 8, 70, 8),
        Combo(2585).At(82, 6, 60, 80),
        Group(IDC_STATIC, "色情報なしの点").At(6, 26, 138, 50),
        Radio(1636, "出力しない", FIRST).At(14, 40, 70, 10),
        Radio(1633, "指定色で出力").At(14, 56, 70, 10),
        Control(CtlKind::Frame, 2482).At(92, 54, 40, 14),
        Check(1085, "有効点のみ出力する").At(8, 86, 120, 10),
        OwnerDrawButton(IDOK, "出 力").At(8, 108, 64, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(78, 108, 64, 16),
    };
    return t;
}();

// The scale label already ends in 1/, so edit 1751 takes just the denominator: 500 stands for
// 1:500. The same id and meaning return in the SUNMAP window 116.
const DialogTemplate kTraceMaster = [] {
    DialogTemplate t = ModalDialog(2114, "トレースマスター出力", 150, 120);
    // A0 to A4 are 1013 to 1017, but B4 is 1030 and AK is 1019, so the paper size has to be read
    // id by id and not as an offset from 1013. The output button is 2126, not IDOK, so code that
    // waits for IDOK does not see its click.
    t.controls = {
        Label(IDC_STATIC, "縮尺　　1/").At(8, 9, 40, 8),
        Edit(1751, ES_RIGHT).At(52, 7, 50, 12),
        Label(IDC_STATIC, "直線誤差").At(8, 27, 40, 8),
        Edit(1468, ES_RIGHT).At(52, 25, 50, 12),
        Label(IDC_STATIC, "度").At(106, 27, 12, 8),
        Group(IDC_STATIC, "用紙").At(6, 42, 138, 48),
        Radio(1013, "A0", FIRST).At(14, 54, 28, 10),
        Radio(1014, "A1").At(46, 54, 28, 10),
        Radio(1015, "A2").At(78, 54, 28, 10),
        Radio(1016, "A3").At(110, 54, 28, 10),
        Radio(1017, "A4").At(14, 72, 28, 10),
        Radio(1030, "B4").At(46, 72, 28, 10),
        Radio(1019, "AK").At(78, 72, 28, 10),
        OwnerDrawButton(2126, "出力").At(8, 98, 64, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(78, 98, 64, 16),
    };
    return t;
}();

// The left column picks the entity kinds to read and the right one says how to interpret them.
// Three radio sets (axes, unit, arc division) each start with FIRST and stay independent of each
// other.
const DialogTemplate kDxfInput = [] {
    DialogTemplate t = ModalDialog(2025, "DXF読込パラメータ設定", 236, 200);
    // Box 2685 is indented because it refines the circle option above it. The caption of 1971 has
    // a line break, which needs BS_MULTILINE and the height of 18. The labels at both ends of
    // slider 1776 carry SS_NOTIFY, without which a static control reports no clicks. The unit ids
    // 1577, 1555 and 1522 fall as the unit grows. Start and stop are 1511 and 1878, not IDOK and
    // IDCANCEL.
    t.controls = {
        Group(IDC_STATIC, "読込データ").At(6, 4, 110, 190),
        Check(1010, "3D面 (3DFACE)").At(14, 16, 90, 10),
        Check(1026, "円弧 (ARC)").At(14, 28, 90, 10),
        Check(1148, "円 (CIRCLE)").At(14, 40, 90, 10),
        Check(2685, "中心座標のみ").At(26, 52, 80, 10),
        Check(1539, "線分 (LINE)").At(14, 64, 90, 10),
        Check(1628, "点 (POINT)").At(14, 76, 90, 10),
        Check(1783, "塗り潰し (SOLID)").At(14, 88, 90, 10),
        Check(1929, "文字 (TEXT)").At(14, 100, 90, 10),
        Check(1971, "頂点 (VERTEX)\n(LWPOLYLINE)").At(14, 112, 90, 18).Style(BS_MULTILINE),
        Check(1039, "ブロック (BLOCK)").At(14, 132, 90, 10),
        Check(1580, "文字 (MTEXT)").At(14, 144, 90, 10),
        Check(1788, "スプライン (SPLINE)").At(14, 156, 90, 10),
        Label(1789, "粗い").At(12, 174, 18, 8).Style(SS_NOTIFY),
        Control(CtlKind::Slider, 1776).At(30, 170, 60, 16),
        Label(1790, "滑らか").At(90, 174, 24, 8).Style(SS_NOTIFY),
        Group(IDC_STATIC, "座標系").At(122, 4, 108, 26),
        Radio(1524, "XY 反転", FIRST).At(128, 15, 48, 10),
        Radio(1979, "通常").At(180, 15, 44, 10),
        Group(IDC_STATIC, "単位").At(122, 34, 108, 26),
        Radio(1577, "ｍｍ", FIRST).At(128, 45, 30, 10),
        Radio(1555, "ｍ").At(160, 45, 30, 10),
        Radio(1522, "Kｍ").At(192, 45, 32, 10),
        Group(1850, "円, 円弧 取込指定").At(122, 64, 108, 40),
        Radio(1657, "自動", FIRST).At(128, 76, 40, 10),
        Radio(1669, "弧長指定").At(128, 89, 46, 10),
        Edit(1314, ES_RIGHT).At(176, 87, 46, 12),
        Check(1130, "非表示レイヤ無視").At(124, 110, 100, 10),
        Check(1594, "オブジェクト範囲").At(124, 123, 100, 10),
        Check(1595, "UTF-8 DXF").At(124, 136, 100, 10),
        OwnerDrawButton(1511, "開 始").At(124, 174, 50, 16),
        OwnerDrawButton(1878, "中 止").At(178, 174, 50, 16),
    };
    return t;
}();

// Image size, line width, background colour and a message area, 1573, that is empty at first and
// 18 units high, enough for two lines.
const DialogTemplate kDxfPicture = [] {
    DialogTemplate t = ModalDialog(2024, "DXFを背景画像に変換", 196, 150);
    // The size set is 1633 and 1636 to 1639, the width set 1640 and 1641. The numbers run on
    // without a gap, so code that checks or clears a range of ids must stop at 1639. In the colour
    // map 2068 the same numbers split after 1638 instead.
    t.controls = {
        Group(IDC_STATIC, "作成画像サイズ").At(6, 4, 100, 76),
        Radio(1633, "2000 x 2000", FIRST).At(12, 16, 88, 10),
        Radio(1636, "4000 x 4000").At(12, 28, 88, 10),
        Radio(1637, "8000 x 8000").At(12, 40, 88, 10),
        Radio(1638, "16000 x 16000").At(12, 52, 88, 10),
        Radio(1639, "24000 (白黒)").At(12, 64, 88, 10),
        Group(IDC_STATIC, "線の幅").At(112, 4, 78, 40),
        Radio(1640, "細い", FIRST).At(118, 16, 60, 10),
        Radio(1641, "太い").At(118, 28, 60, 10),
        Label(IDC_STATIC, "背景").At(114, 52, 24, 9),
        Control(CtlKind::Frame, 1197).At(140, 50, 30, 12),
        Check(1076, "底面表示").At(114, 68, 70, 10),
        Label(1573, "").At(6, 88, 184, 18),
        OwnerDrawButton(IDOK, "実行").At(36, 122, 64, 18),
        OwnerDrawButton(IDCANCEL, "中止").At(106, 122, 64, 18),
    };
    return t;
}();

// A tall tool window for working on the background drawing: the element found, the search method,
// adding points from it, and changing point names.
const DialogTemplate kDxfInfo = [] {
    DialogTemplate t = ToolWindowDialog(2077, "背景DXF", 180, 346, WS_VISIBLE);
    // LVS_NOCOLUMNHEADER hides only the header; a list in report view still needs its columns
    // inserted before it shows rows. Radios 1628 and 1539 choose the search, and 1918, 1619, 1044
    // and 1930 form the second set, although the last stands on a row of its own. Button 2657 is
    // created invisible with its place kept beside 2656. Here 1628 and 1539 are radios, while in
    // 2025 they are check boxes for points and lines.
    t.controls = {
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER).At(4, 4, 172, 40),
        Label(IDC_STATIC, "文字列").At(4, 48, 28, 9),
        Label(1920, "").At(34, 48, 142, 9),
        Check(1101, "2バイト文字非表示").At(4, 60, 90, 10),
        Group(IDC_STATIC, "検索方法").At(4, 72, 172, 40),
        Radio(1628, "端点", FIRST).At(10, 83, 40, 10),
        Radio(1539, "線上点").At(54, 83, 44, 10),
        Check(1763, "同一レイヤ検索").At(10, 96, 74, 10),
        Check(1762, "同一色検索").At(90, 96, 64, 10),
        Check(2473, "全選択").At(4, 116, 50, 14).Style(BS_PUSHLIKE),
        Push(1754, "検索要素削除").At(58, 116, 56, 14),
        Push(1755, "表示範囲外要素削除").At(4, 132, 110, 14),
        Group(IDC_STATIC, "ランダム点 追加方法").At(4, 150, 172, 110),
        Radio(1918, "端点のみ", FIRST).At(10, 161, 50, 10),
        Radio(1619, "一定間隔").At(64, 161, 50, 10),
        Radio(1044, "両方").At(118, 161, 40, 10),
        Radio(1930, "文字を標高に").At(10, 173, 70, 10),
        Label(IDC_STATIC, "間隔").At(84, 175, 20, 9),
        Edit(1420, ES_RIGHT).At(106, 173, 50, 12),
        Label(IDC_STATIC, "追加点名").At(10, 189, 36, 9),
        Edit(2480).At(48, 187, 60, 12),
        Check(1086, "点名をレイヤ名にする").At(10, 203, 100, 10),
        Check(1120, "標高入力").At(10, 217, 50, 10),
        Edit(1379, ES_RIGHT).At(62, 215, 60, 12),
        OwnerDrawButton(1703, "追 加").At(10, 236, 60, 18),
        OwnerDrawButton(1708, "").At(74, 236, 20, 18),
        Push(2656, "外周保存").At(100, 236, 36, 18),
        Push(2657, "中抜保存").At(138, 236, 36, 18).NotStyle(WS_VISIBLE),
        Group(IDC_STATIC, "属性、点名変更").At(4, 264, 172, 78),
        Check(1631, "簡易検索").At(10, 276, 50, 10),
        Label(IDC_STATIC, "判定距離").At(70, 277, 36, 9),
        Edit(1354, ES_RIGHT).At(108, 275, 50, 12),
        Push(1705, "未使用点").At(10, 292, 50, 14),
        Push(1709, "使用点").At(64, 292, 50, 14),
        Push(1704, "点名変更").At(10, 312, 50, 14),
        Edit(1418).At(64, 313, 60, 12),
    };
    return t;
}();

// A list of elevations with an interval field and two buttons for the ascending and descending
// direction.
const DialogTemplate kDxfContourList = [] {
    DialogTemplate t = ToolWindowDialog(2027, "標高設定", 110, 200, WS_VISIBLE);
    // Added with |= so that the styles set by ToolWindowDialog are kept; a plain assignment would
    // drop them.
    t.style |= WS_THICKFRAME;   // the list follows the window's size
    // The list starts at (2, 42) and is 106 by 154 in a window of 110 by 200. That leaves 2 units
    // at either side and 4 at the foot, the margins to keep when the list is fitted to a new
    // window size.
    t.controls = {
        Label(2483, "設定間隔").At(4, 6, 36, 9),
        Edit(1314, ES_RIGHT).At(42, 4, 40, 12),
        Control(CtlKind::Frame, 2433).At(86, 4, 20, 12),
        OwnerDrawButton(1048, "昇順").At(4, 20, 50, 16),
        OwnerDrawButton(1052, "降順").At(56, 20, 50, 16),
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP).At(2, 42, 106, 154),
    };
    return t;
}();

// Pairs corners of the drawing with survey coordinates: the upper frame picks a point in the DXF,
// the lower one takes the X and Y that belong to it.
const DialogTemplate kDxfPosSet = [] {
    DialogTemplate t = ToolWindowDialog(2028, "背景DXF位置設定", 200, 214, WS_VISIBLE);
    // The four corners 1174 to 1177 are check boxes drawn as buttons, not radios, so Windows does
    // not release one when another is pressed; keeping a single corner active is up to the dialog
    // code. The same holds for 1311, 1307 and 2434, which can be on together.
    t.controls = {
        Edit(1314, ES_MULTILINE | ES_READONLY).At(4, 4, 192, 24),
        Group(IDC_STATIC, "DXF 座標設定").At(4, 32, 192, 62),
        Check(1174, "頂点１").At(10, 44, 40, 14).Style(BS_PUSHLIKE),
        Check(1175, "頂点２").At(56, 44, 40, 14).Style(BS_PUSHLIKE),
        Check(1176, "頂点３").At(102, 44, 40, 14).Style(BS_PUSHLIKE),
        Check(1177, "頂点４").At(148, 44, 40, 14).Style(BS_PUSHLIKE),
        Check(1311, "端点").At(10, 64, 40, 10),
        Check(1307, "線分中点").At(56, 64, 50, 10),
        Check(2434, "交点").At(110, 64, 40, 10),
        Label(1042, "").At(10, 78, 180, 9),
        Group(IDC_STATIC, "対応ランダム座標設定").At(4, 98, 192, 70),
        Label(IDC_STATIC, "X").At(10, 112, 10, 9),
        Edit(1341, ES_RIGHT).At(22, 110, 70, 12),
        Label(IDC_STATIC, "Y").At(100, 112, 10, 9),
        Edit(1339, ES_RIGHT).At(112, 110, 70, 12),
        Check(1161, "マウス").At(10, 130, 44, 14).Style(BS_PUSHLIKE),
        Check(1707, "点").At(60, 132, 30, 10),
        Push(1593, "数値入力").At(120, 130, 60, 14),
        Check(1614, "投影変換").At(10, 152, 60, 10),
        Push(1723, "リセット").At(4, 176, 60, 16),
        DefPush(IDOK, "登録").At(70, 176, 60, 16),
        Push(IDCANCEL, "キャンセル").At(136, 176, 60, 16),
    };
    return t;
}();

} // namespace

// The content tree of a LandXML file; the caption is set while it runs.
const DialogTemplate kLandXmlTree = [] {
    // This template and those after it stand outside the unnamed namespace, but a const object at
    // namespace scope has internal linkage in C++. They stay private to this file and are reached
    // only through registration.
    DialogTemplate t = ModalDialog(122, "Dialog", 270, 200);
    // TVS_LINESATROOT is needed beside the lines and buttons styles, since without it the
    // top-level items have no expand button. TVS_SHOWSELALWAYS keeps the chosen node marked once
    // the focus moves to the load button. ES_AUTOHSCROLL lets a text longer than the field be
    // scrolled through.
    t.controls = {
        Edit(2449, ES_READONLY | ES_AUTOHSCROLL).At(6, 6, 258, 12),
        Label(IDC_STATIC, "対象データをクリックで選択後、読み込みボタンをクリックしてください。").At(6, 22, 258, 9),
        CustomControl(2444, WC_TREEVIEW,
                      TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)
            .At(6, 34, 258, 112),
        Label(1817, "").At(6, 150, 258, 26),
        OwnerDrawButton(IDOK, "読み込み").At(128, 180, 66, 16),
        OwnerDrawButton(IDCANCEL, "閉じる").At(198, 180, 66, 16),
    };
    return t;
}();

// The 3D DXF export: what is written, entity kinds, coordinates, dimension,
// contour layers per elevation, and the layer and colour numbers.
const DialogTemplate kDxfout = [] {
    DialogTemplate t = ModalDialog(2026, "3D_DXF出力", 262, 214);
    // Five radio sets: contour entity, mesh entity, coordinates, dimension and layer unit. Below
    // them each row holds a layer edit and then a colour edit. For the five surfaces the layer id
    // is the colour id plus 6 (1951 and 1945); for both contour kinds and the outline it is plus 1
    // (1915 and 1914). Button 1567 is invisible and also disabled, so it takes both changes to
    // bring it into use.
    t.controls = {
        Group(IDC_STATIC, "出力指定").At(6, 4, 78, 48),
        Check(1249, "等高線").At(14, 16, 60, 10),
        Check(1944, "三角網").At(14, 27, 60, 10),
        Check(1606, "外周").At(14, 38, 60, 10),
        Group(IDC_STATIC, "等高線データ型").At(90, 4, 80, 48),
        Radio(1539, "LINE", FIRST).At(98, 16, 66, 10),
        Radio(1630, "POLYLINE").At(98, 27, 66, 10),
        Radio(1554, "LWPOLYLINE").At(98, 38, 66, 10),
        Group(IDC_STATIC, "三角網データ型").At(176, 4, 80, 48),
        Radio(1542, "LINE", FIRST).At(184, 16, 60, 10),
        Radio(1455, "3DFACE").At(184, 27, 60, 10),
        Group(IDC_STATIC, "座標系").At(6, 56, 78, 36),
        Radio(1524, "公共", FIRST).At(14, 67, 60, 10),
        Radio(1979, "図面").At(14, 78, 60, 10),
        Group(IDC_STATIC, "次元").At(90, 56, 80, 36),
        Radio(1009, "3D", FIRST).At(98, 67, 60, 10),
        Radio(1008, "2D").At(98, 78, 60, 10),
        Check(1121, "標高値毎にレイヤ分け").At(176, 56, 84, 10),
        Group(IDC_STATIC, "レイヤ標高単位（整数値）").At(176, 68, 80, 24),
        Radio(1670, "m", FIRST).At(184, 79, 30, 10),
        Radio(1671, "mm").At(218, 79, 30, 10),
        Label(IDC_STATIC, "レイヤ").At(60, 98, 30, 8),
        Label(IDC_STATIC, "色番号").At(94, 98, 30, 8),
        Label(IDC_STATIC, "レイヤ").At(188, 98, 30, 8),
        Label(IDC_STATIC, "色番号").At(222, 98, 30, 8),
        Label(IDC_STATIC, "主曲線").At(8, 110, 48, 8),
        Edit(1915, ES_RIGHT).At(60, 108, 30, 12),
        Edit(1914, ES_RIGHT).At(94, 108, 30, 12),
        Label(IDC_STATIC, "計曲線").At(8, 124, 48, 8),
        Edit(1514, ES_RIGHT).At(60, 122, 30, 12),
        Edit(1513, ES_RIGHT).At(94, 122, 30, 12),
        Label(IDC_STATIC, "現況面").At(8, 138, 48, 8),
        Edit(1951, ES_RIGHT).At(60, 136, 30, 12),
        Edit(1945, ES_RIGHT).At(94, 136, 30, 12),
        Label(IDC_STATIC, "計画面").At(8, 152, 48, 8),
        Edit(1952, ES_RIGHT).At(60, 150, 30, 12),
        Edit(1946, ES_RIGHT).At(94, 150, 30, 12),
        Label(IDC_STATIC, "法面").At(136, 110, 48, 8),
        Edit(1953, ES_RIGHT).At(188, 108, 30, 12),
        Edit(1947, ES_RIGHT).At(222, 108, 30, 12),
        Label(IDC_STATIC, "水面").At(136, 124, 48, 8),
        Edit(1954, ES_RIGHT).At(188, 122, 30, 12),
        Edit(1948, ES_RIGHT).At(222, 122, 30, 12),
        Label(IDC_STATIC, "建物面").At(136, 138, 48, 8),
        Edit(1955, ES_RIGHT).At(188, 136, 30, 12),
        Edit(1949, ES_RIGHT).At(222, 136, 30, 12),
        Label(IDC_STATIC, "外周").At(136, 152, 48, 8),
        Edit(1608, ES_RIGHT).At(188, 150, 30, 12),
        Edit(1607, ES_RIGHT).At(222, 150, 30, 12),
        Push(1567, "メッシュ").At(8, 190, 50, 16).NotStyle(WS_VISIBLE).Style(WS_DISABLED),
        OwnerDrawButton(2136, "出力").At(122, 190, 64, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(192, 190, 64, 16),
    };
    return t;
}();

// Two questions of two answers: the form of the mesh elevation text, and the
// coordinate order of the TIN coordinate text.
const DialogTemplate kMeshTextType = [] {
    // There are two answer buttons and no cancel button. Under Win32 rules Esc still arrives as
    // IDCANCEL, so the dialog code has a third outcome to reckon with.
    DialogTemplate t = ModalDialog(2049, "メッシュテキスト形式の指定", 150, 64);
    t.controls = {
        Push(1048, "カンマ区切り(CSV)").At(8, 8, 134, 18),
        Push(1053, "スペース区切り(点番号付)").At(8, 34, 134, 18),
    };
    return t;
}();

// The same layout and the same ids 1048 and 1053 as 2049, with another meaning: 1048 is CSV there
// and public coordinates here. The result makes sense only together with the template that was
// opened.
const DialogTemplate kZahyoukei = [] {
    DialogTemplate t = ModalDialog(2124, "座標系指定", 130, 64);
    t.controls = {
        Push(1048, "公共座標").At(8, 8, 114, 18),
        Push(1053, "数学座標").At(8, 34, 114, 18),
    };
    return t;
}();

// The last argument of ToolWindowDialog is 0, where 2077, 2027 and 2028 pass WS_VISIBLE; 116 and
// 2476 do the same. This call does not ask for a visible window.
const DialogTemplate kSimaOut = [] {
    DialogTemplate t = ToolWindowDialog(115, "SIMAファイル出力", 150, 112, 0);
    // Boxes 1249 and 1944 and button 2136 mean the same as in the 3D DXF export 2026. The radio
    // pair concerns the mesh alone and has no bearing on contours.
    t.controls = {
        Group(IDC_STATIC, "出力データ").At(6, 4, 138, 30),
        Check(1249, "等高線").At(14, 17, 56, 10),
        Check(1944, "三角網").At(78, 17, 56, 10),
        Group(IDC_STATIC, "三角網データ形式").At(6, 38, 138, 44),
        Radio(1774, "三角形（三斜）", FIRST).At(14, 51, 120, 10),
        Radio(1773, "構成点（画地）").At(14, 65, 120, 10),
        OwnerDrawButton(2136, "出力").At(10, 90, 62, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(78, 90, 62, 16),
    };
    return t;
}();

// Five numeric fields in rows 14 units apart: the scale denominator, then line number and layer,
// each for the main contours first and the index contours second.
const DialogTemplate kSunmapOut = [] {
    DialogTemplate t = ToolWindowDialog(116, "SUNMAPファイル出力", 150, 112, 0);
    // Line ids 1779 and 1521 and layer ids 1791 and 1527 have no common offset, so each field has
    // to be read by its own id.
    t.controls = {
        Label(IDC_STATIC, "縮尺　　1/").At(8, 8, 60, 8),
        Edit(1751, ES_RIGHT).At(80, 6, 60, 12),
        Label(IDC_STATIC, "主曲線ライン").At(8, 22, 60, 8),
        Edit(1779, ES_RIGHT).At(80, 20, 60, 12),
        Label(IDC_STATIC, "計曲線ライン").At(8, 36, 60, 8),
        Edit(1521, ES_RIGHT).At(80, 34, 60, 12),
        Label(IDC_STATIC, "主曲線レイヤ").At(8, 50, 60, 8),
        Edit(1791, ES_RIGHT).At(80, 48, 60, 12),
        Label(IDC_STATIC, "計曲線レイヤ").At(8, 64, 60, 8),
        Edit(1527, ES_RIGHT).At(80, 62, 60, 12),
        OwnerDrawButton(2136, "出力").At(10, 90, 62, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(78, 90, 62, 16),
    };
    return t;
}();

// Shows the source log, takes the output kinds and a thinning step, and converts to up to three
// files in one run, as the kinds are check boxes and not radios.
const DialogTemplate kNmea = [] {
    DialogTemplate t = ToolWindowDialog(2476, "NMEAファイルをルートファイルに変換", 330, 236, 0);
    // In a multi-line edit ES_AUTOHSCROLL turns word wrap off, so every line of the log stays on
    // one line and the horizontal bar is needed to read long ones. Field 1322 belongs to box 1076
    // on its left, and button 1048 to the name field 1321 beside it.
    t.controls = {
        Edit(1320, ES_AUTOHSCROLL | ES_READONLY).At(6, 6, 318, 12),
        Edit(1314, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL)
            .At(6, 22, 318, 120),
        Group(IDC_STATIC, "出力").At(6, 146, 150, 62),
        Check(1085, "ルート(.RUT)").At(14, 158, 70, 10),
        Check(1086, "ランダム点(.RND)").At(14, 171, 70, 10),
        Check(1087, "路線(.ALG)").At(14, 184, 70, 10),
        OwnerDrawButton(2477, "測地系 19系").At(88, 158, 62, 14),
        Check(1076, "読み飛ばし").At(164, 152, 56, 10),
        Edit(1322, ES_RIGHT).At(224, 150, 40, 12),
        Label(IDC_STATIC, "点おき").At(268, 152, 40, 8),
        Edit(1321, ES_AUTOHSCROLL).At(6, 214, 190, 12),
        OwnerDrawButton(1048).At(198, 213, 16, 14),
        Label(2467, "").At(164, 172, 160, 24),
        OwnerDrawButton(IDOK, "変 換").At(220, 196, 50, 16),
        OwnerDrawButton(IDCANCEL, "閉じる").At(274, 196, 50, 16),
    };
    return t;
}();

// The counterpart of the import layout 121: the list gives the order of the columns, and further
// switches govern rounding, colourless points and geographic output.
const DialogTemplate kCustomTextOut = [] {
    DialogTemplate t = ModalDialog(166, "カスタム出力設定", 300, 226);
    // The last two radios show one angle in both notations. Decimal: 36 + 6/60 + 13.58925/3600 =
    // 36.103774792. Packed degrees, minutes and seconds: 36 * 10000 + 6 * 100 + 13.58925 =
    // 360613.58925. The packed form looks like a plain number but must not be averaged or
    // subtracted as one. Colour field 2482 is a label here, not a frame as in 2587, and needs
    // SS_NOTIFY to report clicks.
    t.controls = {
        Label(2435, "").At(6, 6, 288, 10),
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP).At(6, 20, 150, 150),
        Check(2440, "Z値 反転").At(162, 20, 60, 10),
        Push(2438, "リセット").At(162, 36, 60, 14),
        Push(2439, "空白を追加").At(162, 54, 60, 14),
        OwnerDrawButton(2436).At(228, 36, 20, 16),
        OwnerDrawButton(2437).At(228, 54, 20, 16),
        Group(IDC_STATIC, "色情報なしの点").At(162, 74, 132, 40),
        Radio(1636, "出力しない", FIRST).At(170, 86, 70, 10),
        Radio(1633, "指定色で出力").At(170, 99, 70, 10),
        Label(2482, "").At(250, 97, 30, 12).Style(SS_NOTIFY),
        Check(2593, "数値図化用に出力座標値の桁を丸める (cm)").At(6, 174, 200, 10),
        Check(1085, "有効点のみ出力する").At(162, 120, 130, 10),
        Check(1086, "緯度,経度で出力する").At(162, 134, 90, 10),
        Push(1048, "系選択").At(254, 132, 40, 14),
        Radio(2486, "10進法 ( 36°6′13.58925″→ 36.103774792 )", FIRST).At(6, 188, 288, 10),
        Radio(2487, "度分秒 ( 36°6′13.58925″→ 360613.58925 )").At(6, 200, 288, 10),
        OwnerDrawButton(IDOK, "出 力").At(176, 152, 56, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(238, 152, 56, 16),
    };
    return t;
}();

// Registers the 17 templates defined above, under ids that do not clash with each other or with
// those of the elevation colouring. As there, it must run after static initialisation, when the
// lambdas have filled the objects.
void RegisterExchangeDialogTemplates()
{
    // Nothing collects the templates by itself, so each new one needs its own call here. The order
    // of the calls differs from that of the definitions.
    RegisterDialogTemplate(&kCustomTextOut);
    RegisterDialogTemplate(&kNmea);
    RegisterDialogTemplate(&kSimaOut);
    RegisterDialogTemplate(&kSunmapOut);
    RegisterDialogTemplate(&kLandXmlTree);
    RegisterDialogTemplate(&kImport);
    RegisterDialogTemplate(&kCustomText);
    RegisterDialogTemplate(&kLasOut);
    RegisterDialogTemplate(&kTraceMaster);
    RegisterDialogTemplate(&kDxfInput);
    RegisterDialogTemplate(&kDxfPicture);
    RegisterDialogTemplate(&kDxfInfo);
    RegisterDialogTemplate(&kDxfContourList);
    RegisterDialogTemplate(&kDxfPosSet);
    RegisterDialogTemplate(&kDxfout);
    RegisterDialogTemplate(&kMeshTextType);
    RegisterDialogTemplate(&kZahyoukei);
}
