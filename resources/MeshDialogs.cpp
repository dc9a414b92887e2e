// Dialog templates of the mesh and volume tools: heights at listed coordinates (127),
// the volume against a datum level (2118), the mesh earthwork (2117), the
// options of the mesh elevation table (2051), the mesh text import settings (2052),
// the mesh data panel (2054), the mesh sections (2056), the mesh elevations (2050),
// the frame chooser (2055) and values (2057), the calculation-area chooser (2048)
// and the node elevation edit (2053).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// Builds twelve dialog templates for mesh work and passes the address of each to the resource
// registry in one function at the end. The lambdas start from ModalDialog, or from
// ToolWindowDialog for the volume dialog, and then assign the whole control list. Positions are x,
// y, width and height, and some hidden controls are placed outside the window. Control ids count
// only within one dialog: 1793 starts the work in several templates, and 1314 is a read-only field
// in one and an editable height in others. Changing an id means changing the code that handles
// that dialog.
const DialogTemplate kHeightCalc = [] {
    DialogTemplate t = ModalDialog(127, "任意座標標高計算", 262, 112);
    // Both edits are read-only, so their text can come only from code, not from typing. The
    // owner-drawn buttons 1048 and 1052 beside them have no caption, so the template alone does
    // not say what they show.
    t.controls = {
        Group(IDC_STATIC, " 基準地形データ ").At(4, 4, 254, 28),
        Edit(1314, ES_READONLY | ES_AUTOHSCROLL).At(10, 15, 220, 12),
        OwnerDrawButton(1048).At(234, 14, 18, 14),
        Group(IDC_STATIC, " 任意座標データ ( RNDデータ or X, Y, 点名 順のテキストデータ) ").At(4, 36, 254, 28),
        Edit(1320, ES_READONLY | ES_AUTOHSCROLL).At(10, 47, 220, 12),
        OwnerDrawButton(1052).At(234, 46, 18, 14),
        Check(1102, "現在のランダムデータに追加").At(8, 70, 122, 10),
        Check(1132, "計算されなかった座標も出力").At(134, 70, 124, 10),
        OwnerDrawButton(IDOK, "出 力").At(142, 84, 56, 16),
        OwnerDrawButton(IDCANCEL, "閉じる").At(202, 84, 56, 16),
        // The reference always comes from a file: the choice lies hidden outside.
        Radio(1633, "表示データを使用", WS_GROUP | WS_TABSTOP).At(300, 4, 70, 10).Hidden(),
        Radio(1636, "ファイルを使用").At(300, 16, 70, 10).Hidden(),
    };
    return t;
}();

const DialogTemplate kVolCalc = [] {
    DialogTemplate t = ToolWindowDialog(2118, "体積計算", 170, 176, WS_VISIBLE);
    // The window is 176 high, so radios 1638 to 1640 at y 200 lie below its edge as well as being
    // hidden and disabled. They still belong to the group that 1633 opens: WS_GROUP on check 1122
    // ends it after six radios, of which three can be chosen. List 1546 and button 1048 are hidden
    // too, but inside the window: the strip from y 90 to 142, between the check and the bottom
    // buttons, is kept free for them.
    t.controls = {
        Label(IDC_STATIC, "最低標高").At(8, 8, 40, 9),
        Control(CtlKind::RightLabel, 1875, "0.00m").At(50, 8, 60, 9),
        Label(IDC_STATIC, "最高標高").At(8, 20, 40, 9),
        Control(CtlKind::RightLabel, 1874, "0.00m").At(50, 20, 60, 9),
        Label(IDC_STATIC, "ＤＬ標高").At(8, 34, 40, 9),
        Edit(1563, ES_RIGHT | ES_AUTOHSCROLL).At(50, 32, 60, 12),
        Group(IDC_STATIC, "小数桁数").At(4, 48, 162, 24),
        Radio(1633, "1 桁", WS_GROUP | WS_TABSTOP).At(10, 58, 40, 10),
        Radio(1636, "2 桁").At(56, 58, 40, 10),
        Radio(1637, "3 桁").At(102, 58, 40, 10),
        Radio(1638, "４桁").At(10, 200, 40, 10).Hidden().Disabled(),
        Radio(1639, "５桁").At(56, 200, 40, 10).Hidden().Disabled(),
        Radio(1640, "６桁").At(102, 200, 40, 10).Hidden().Disabled(),
        Check(1122, "中抜のみ計算").Style(WS_GROUP).At(8, 76, 80, 10),
        CustomControl(1546, WC_LISTVIEW, LVS_REPORT | LVS_NOCOLUMNHEADER).At(4, 90, 134, 52).Hidden(),
        OwnerDrawButton(1048).At(142, 90, 22, 22).Hidden().Disabled(),
        DefPush(IDOK, "計算").At(4, 148, 50, 14),
        Push(1053, "計算リストを出力").At(58, 148, 62, 14),
        Push(IDCANCEL, "キャンセル").At(124, 148, 42, 14),
    };
    return t;
}();

const DialogTemplate kMeshVolume = [] {
    DialogTemplate t = ModalDialog(2117, "メッシュ土量計算", 250, 206);
    // Radios 2687 to 2689 form one group and 1599, 1585 and 1600 the next; the label after them
    // carries WS_GROUP so that the second group ends there. The height of a Win32 drop-down combo
    // includes its open list: the 60 of combo 1247 reaches from y 144 to 204, past the top of
    // button 1793 at y 184, yet the closed field takes only one line.
    t.controls = {
        OwnerDrawButton(1758, "現況").At(6, 6, 48, 16),
        Label(1466, "").At(60, 10, 184, 9),
        OwnerDrawButton(1761, "計画").At(6, 26, 48, 16),
        Label(1627, "").At(60, 28, 184, 36),
        Push(1182, "クリア").At(6, 46, 48, 14),
        Group(IDC_STATIC, "計算方法").At(4, 68, 242, 24),
        Radio(2687, "４点平均法", WS_GROUP | WS_TABSTOP).At(10, 78, 70, 10),
        Radio(2688, "１点法").At(86, 78, 70, 10),
        Radio(2689, "４点柱状法").At(162, 78, 70, 10),
        Group(IDC_STATIC, "不完全メッシュ部分計算").At(4, 96, 242, 24),
        Radio(1599, "する", WS_GROUP | WS_TABSTOP).At(10, 106, 50, 10),
        Radio(1585, "しない").At(66, 106, 50, 10),
        Radio(1600, "現況外周のみ").At(122, 106, 70, 10),
        Label(IDC_STATIC, "0.0とみなす土量").Style(WS_GROUP).At(6, 128, 64, 9),
        Edit(1366, ES_RIGHT | ES_AUTOHSCROLL).At(72, 126, 50, 12),
        Label(IDC_STATIC, "小数桁数  平均標高").At(6, 146, 70, 9),
        Combo(1234).At(78, 144, 30, 60),
        Label(IDC_STATIC, "土量").At(116, 146, 20, 9),
        Combo(1247).At(138, 144, 30, 60),
        Push(1794, "デバック用面積計算").At(6, 166, 90, 14),
        OwnerDrawButton(1793, "計算").At(134, 184, 54, 18),
        OwnerDrawButton(1878, "中止").At(192, 184, 54, 18),
    };
    return t;
}();

const DialogTemplate kMeshClipboard = [] {
    DialogTemplate t = ModalDialog(2051, "メッシュクリップボード出力", 170, 86);
    // Enter starts the output, as 1793 is the default button. The cancel button is 1072, while
    // Win32 reports Esc as IDCANCEL, so the key and the button reach the handler under different
    // ids.
    t.controls = {
        Check(1076, "欠損点を出力する").At(8, 6, 150, 10),
        Group(IDC_STATIC, "出力順序").At(4, 20, 162, 36),
        Radio(1633, "原点を起点に縦並び", WS_GROUP | WS_TABSTOP).At(10, 30, 150, 10),
        Radio(1636, "左上を起点に横並び").At(10, 42, 150, 10),
        DefPush(1793, "開始").At(56, 64, 52, 16),
        Push(1072, "中止").At(112, 64, 52, 16),
    };
    return t;
}();

const DialogTemplate kMeshTextSettings = [] {
    DialogTemplate t = ModalDialog(2052, "読込設定", 170, 96);
    // The third radio is 80 wide, not 150 like the two above it, and so ends at x 90; this leaves
    // room for the height edit at x 92. WS_GROUP on that edit closes the radio group.
    t.controls = {
        Group(IDC_STATIC, "欠損点の標高").At(4, 4, 162, 64),
        Radio(1575, "最低標高を登録", WS_GROUP | WS_TABSTOP).At(10, 16, 150, 10),
        Radio(1564, "最高標高を登録").At(10, 30, 150, 10),
        Radio(1965, "指定標高を登録").At(10, 44, 80, 10),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL).Style(WS_GROUP).At(92, 43, 50, 12),
        Label(IDC_STATIC, "m").At(146, 45, 12, 9),
        OwnerDrawButton(1793, "開始").At(56, 74, 52, 18),
        OwnerDrawButton(1878, "中止").At(112, 74, 52, 18),
    };
    return t;
}();

const DialogTemplate kMeshDataPanel = [] {
    DialogTemplate t = ModalDialog(2054, "メッシュデータ操作", 120, 104);
    // The five buttons are separate commands, none with the id IDOK or IDCANCEL, so no button here
    // ends the dialog through the standard ids.
    t.controls = {
        Push(1712, "現況メッシュ読込").At(6, 6, 108, 16),
        Push(1713, "計画メッシュ読込").At(6, 24, 108, 16),
        Push(1737, "ランダムデータ出力").At(6, 44, 108, 16),
        Push(1185, "クリップボードへ").At(6, 62, 108, 16),
        Push(1975, "書き込み").At(6, 82, 108, 16),
    };
    return t;
}();

const DialogTemplate kMeshSections = [] {
    DialogTemplate t = ModalDialog(2056, "メッシュ縦横断計算", 200, 150);
    // Three radio groups, each opened by WS_GROUP on its first button, hold one choice each. The
    // label before combo 1245 ends the last group. The combos reach down to y 99 + 60 = 159,
    // beyond the window height of 150; that does no harm to a drop-down, whose open list is a
    // popup window of its own.
    t.controls = {
        Group(IDC_STATIC, "横断登録データ").At(4, 4, 192, 24),
        Radio(1525, "等高線,三角網の交点", WS_GROUP | WS_TABSTOP).At(10, 14, 80, 10),
        Radio(1569, "メッシュ点").At(96, 14, 50, 10),
        Radio(1024, "両方").At(150, 14, 40, 10),
        Group(IDC_STATIC, "計算データ").At(4, 32, 192, 24),
        Radio(1944, "三角網", WS_GROUP | WS_TABSTOP).At(10, 42, 60, 10),
        Radio(1249, "等高線").At(96, 42, 60, 10),
        Group(IDC_STATIC, "横断方向").At(4, 60, 192, 24),
        Radio(1919, "縦", WS_GROUP | WS_TABSTOP).At(10, 70, 40, 10),
        Radio(1977, "横").At(96, 70, 40, 10),
        Group(IDC_STATIC, "測点名").At(4, 88, 192, 30),
        Label(IDC_STATIC, "縦：").Style(WS_GROUP).At(10, 101, 16, 9),
        Combo(1245).At(28, 99, 64, 60),
        Label(IDC_STATIC, "横：").At(100, 101, 16, 9),
        Combo(1248).At(118, 99, 64, 60),
        OwnerDrawButton(1793, "開始").At(86, 126, 52, 18),
        OwnerDrawButton(1878, "中止").At(144, 126, 52, 18),
    };
    return t;
}();

const DialogTemplate kMeshElevations = [] {
    DialogTemplate t = ModalDialog(2050, "メッシュ標高計算", 220, 180);
    // Check 1154 is drawn on the row of radio 1944 but listed after 1275: its WS_GROUP would cut
    // 1277 and 1275 off from 1944 if it stood where it is drawn. Edit 1314 ends the group of the
    // missing-point radios in the same way. The group box at y 200 and radios 1465 and 1515 lie
    // below the window height of 180 and are hidden, yet they exist as controls, so code can still
    // set and read them by id.
    t.controls = {
        Group(IDC_STATIC, "計算方法").At(4, 4, 212, 40),
        Radio(1944, "三角網", WS_GROUP | WS_TABSTOP).At(10, 14, 60, 10),
        Radio(1277, "等高線 (直線補間)").At(10, 28, 90, 10),
        Radio(1275, "等高線 (曲線補間)").At(110, 28, 90, 10),
        Check(1154, "正三角形配列").Style(WS_GROUP).At(110, 14, 90, 10),
        Group(IDC_STATIC, "欠損点").At(4, 48, 212, 40),
        Radio(1575, "最低標高を登録", WS_GROUP | WS_TABSTOP).At(10, 58, 90, 10),
        Radio(1564, "最高標高を登録").At(110, 58, 90, 10),
        Radio(1965, "指定標高を登録").At(10, 72, 90, 10),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL).Style(WS_GROUP).At(110, 71, 60, 12),
        Label(IDC_STATIC, "m").At(174, 73, 12, 9),
        Label(IDC_STATIC, "縦ピッチ").At(8, 96, 40, 9),
        Edit(1374, ES_RIGHT | ES_AUTOHSCROLL).At(50, 94, 50, 12),
        Label(IDC_STATIC, "横ピッチ").At(110, 96, 40, 9),
        Edit(1442, ES_RIGHT | ES_AUTOHSCROLL).At(152, 94, 50, 12),
        Group(IDC_STATIC, "外周標高計算").At(4, 112, 212, 24),
        Radio(1610, "する", WS_GROUP | WS_TABSTOP).At(10, 122, 50, 10),
        Radio(1609, "しない").At(110, 122, 50, 10),
        Group(IDC_STATIC, "データ登録").At(4, 200, 212, 24).Hidden(),
        Radio(1465, "現況", WS_GROUP | WS_TABSTOP).At(10, 210, 50, 10).Hidden(),
        Radio(1515, "計画").At(110, 210, 50, 10).Hidden(),
        OwnerDrawButton(1793, "開始").At(106, 156, 52, 18),
        OwnerDrawButton(1878, "中止").At(164, 156, 52, 18),
    };
    return t;
}();

const DialogTemplate kMeshInputChoice = [] {
    DialogTemplate t = ModalDialog(2055, "メッシュ登録", 150, 44);
    // The button pressed is the whole answer of this dialog: there is no edit, radio or OK button
    // to read afterwards.
    t.controls = {
        Push(1484, "新規登録").At(8, 12, 62, 18),
        Push(1313, "編集").At(80, 12, 62, 18),
    };
    return t;
}();

const DialogTemplate kMeshFrameValues = [] {
    DialogTemplate t = ModalDialog(2057, "メッシュエリア設定", 200, 146);
    // The eight values are plain text in right-aligned edits, so parsing and range checks are left
    // to code. The only button is 1765, whose caption reads like OK but whose id is not IDOK. With
    // no default button, Win32 reports Enter in an edit as IDOK, which is a different command from
    // 1765.
    t.controls = {
        Label(IDC_STATIC, "原点(X)").At(8, 10, 50, 9),
        Edit(1411, ES_RIGHT | ES_AUTOHSCROLL).At(62, 8, 80, 12),
        Label(IDC_STATIC, "原点(Y)").At(8, 26, 50, 9),
        Edit(1412, ES_RIGHT | ES_AUTOHSCROLL).At(62, 24, 80, 12),
        Label(IDC_STATIC, "回転角").At(8, 42, 50, 9),
        Edit(1423, ES_RIGHT | ES_AUTOHSCROLL).At(62, 40, 80, 12),
        Label(IDC_STATIC, "方向角").At(8, 58, 50, 9),
        Edit(1424, ES_RIGHT | ES_AUTOHSCROLL).At(62, 56, 80, 12),
        Label(IDC_STATIC, "縦幅").At(8, 78, 30, 9),
        Edit(1371, ES_RIGHT | ES_AUTOHSCROLL).At(40, 76, 56, 12),
        Label(IDC_STATIC, "横幅").At(102, 78, 30, 9),
        Edit(1440, ES_RIGHT | ES_AUTOHSCROLL).At(136, 76, 56, 12),
        Label(IDC_STATIC, "縦ピッチ").At(8, 96, 32, 9),
        Edit(1373, ES_RIGHT | ES_AUTOHSCROLL).At(40, 94, 56, 12),
        Label(IDC_STATIC, "横ピッチ").At(102, 96, 32, 9),
        Edit(1441, ES_RIGHT | ES_AUTOHSCROLL).At(136, 94, 56, 12),
        Push(1765, "ＯＫ").At(136, 120, 56, 18),
    };
    return t;
}();

const DialogTemplate kMeshAreaChoice = [] {
    DialogTemplate t = ModalDialog(2048, "メッシュ計算範囲", 200, 44);
    // The three buttons are 56 wide with gaps of 8: 8 + 56 + 8 = 72, 72 + 56 + 8 = 136, and 136 +
    // 56 = 192 leaves the same 8 at the right of the 200. A fourth button needs a wider window or
    // new positions for all.
    t.controls = {
        Push(1313, "編集").At(8, 12, 56, 18),
        Push(1296, "削除").At(72, 12, 56, 18),
        Push(1485, "初期化").At(136, 12, 56, 18),
    };
    return t;
}();

const DialogTemplate kMeshNodeEdit = [] {
    DialogTemplate t = ModalDialog(2053, "メッシュ標高編集", 170, 96);
    // The arrow buttons form a cross around an empty centre at x 126, y 26: left and right lie 20
    // units to either side, up and down 18 units above and below, which leaves gaps of 2 between
    // buttons of 18 by 16. Label 1568 starts empty but has an id of its own, so code can set its
    // text, unlike the caption with IDC_STATIC.
    t.controls = {
        Label(1568, "").At(8, 8, 80, 9),
        Label(IDC_STATIC, "標高：").At(8, 26, 28, 9),
        Edit(1365, ES_RIGHT | ES_AUTOHSCROLL).At(38, 24, 60, 12),
        Check(1293, "欠損").At(8, 44, 50, 10),
        Push(1958, "↑").At(126, 8, 18, 16),
        Push(1534, "←").At(106, 26, 18, 16),
        Push(1726, "→").At(146, 26, 18, 16),
        Push(1298, "↓").At(126, 44, 18, 16),
        Push(1188, "閉じる").At(108, 72, 56, 18),
    };
    return t;
}();

}   // namespace

void RegisterMeshDialogTemplates()
{
    // Each template needs its own call here; one that is only defined above is not registered. The
    // pointers refer to constants with static storage, which must be built before this runs and
    // then last until exit.
    RegisterDialogTemplate(&kMeshInputChoice);
    RegisterDialogTemplate(&kMeshFrameValues);
    RegisterDialogTemplate(&kMeshAreaChoice);
    RegisterDialogTemplate(&kMeshNodeEdit);
    RegisterDialogTemplate(&kMeshElevations);
    RegisterDialogTemplate(&kMeshSections);
    RegisterDialogTemplate(&kMeshTextSettings);
    RegisterDialogTemplate(&kMeshDataPanel);
    RegisterDialogTemplate(&kMeshClipboard);
    RegisterDialogTemplate(&kMeshVolume);
    RegisterDialogTemplate(&kHeightCalc);
    RegisterDialogTemplate(&kVolCalc);
}
