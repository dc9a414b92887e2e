// Dialog templates of the alignment windows: the station calculation (2097),
// the station list (2098) and its chooser (2099), the plus stations (2074), the
// IP list (2036), the main-point list (172) and the curve-element window (2123).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// The unnamed namespace keeps this constant private to the file, so it does not clash with the
// FIRST of the point list dialogs. A change to one does not reach the other.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;
// Shared by the four table windows 2098, 2074, 2036 and 172. They appear as soon as they are
// created. Windows does not move child controls when the frame is dragged, so the window code has
// to lay out the table and the button row again.
constexpr DWORD SIZABLE_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_THICKFRAME;
// Has no LVS_OWNERDATA, unlike the table of the point list, so these lists hold their own rows and
// code inserts items instead of answering requests for text.
constexpr DWORD GRID = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

// The eight input rows are 16 units apart, with the edit 2 units above its label: the third row
// has its label at y 40 and its edit at 38. A further row would push everything from the NO 測点名
// box down by 16, and the height of 214 with it. FIRST on the クロソイド radios also ends the station
// name group, so the two choices stay independent. Windows does not paint owner-drawn buttons, so
// 計算開始 and キャンセル stay blank unless the dialog draws them.
const DialogTemplate kStationCalc = [] {
    DialogTemplate t = ModalDialog(2097, "路線計算", 200, 214);
    t.controls = {
        Label(IDC_STATIC, "縦断測点の間隔").At(6, 8, 90, 10),
        Edit(1502, ES_AUTOHSCROLL).At(100, 6, 90, 12),
        Label(IDC_STATIC, "左横断 切り出し幅").At(6, 24, 90, 10),
        Edit(1596, ES_AUTOHSCROLL).At(100, 22, 90, 12),
        Label(IDC_STATIC, "右横断 切り出し幅").At(6, 40, 90, 10),
        Edit(1597, ES_AUTOHSCROLL).At(100, 38, 90, 12),
        Label(IDC_STATIC, "BP 追加距離").At(6, 56, 90, 10),
        Edit(1046, ES_AUTOHSCROLL).At(100, 54, 90, 12),
        Label(IDC_STATIC, "BP- 測点距離").At(6, 72, 90, 10),
        Edit(1047, ES_AUTOHSCROLL).At(100, 70, 90, 12),
        Label(IDC_STATIC, "EP+ 測点距離").At(6, 88, 90, 10),
        Edit(1454, ES_AUTOHSCROLL).At(100, 86, 90, 12),
        Label(IDC_STATIC, "NO 測点開始番号").At(6, 104, 90, 10),
        Edit(1503, ES_AUTOHSCROLL).At(100, 102, 90, 12),
        Label(IDC_STATIC, "許容誤差").At(6, 120, 90, 10),
        Edit(1468, ES_AUTOHSCROLL).At(100, 118, 90, 12),
        Group(IDC_STATIC, "NO 測点名").At(6, 134, 188, 22),
        Radio(1584, "NO", FIRST).At(12, 143, 40, 10),
        Radio(1792, "STA").At(60, 143, 40, 10),
        Radio(1296, "追加距離").At(110, 143, 70, 10),
        Group(IDC_STATIC, "クロソイド測点名").At(6, 158, 188, 22),
        Radio(1035, "BTC, BC, EC, ETC", FIRST).At(12, 167, 85, 10),
        Radio(1512, "KA1, KE1, KE2, KA2").At(100, 167, 90, 10),
        Check(1141, "単曲SPを出力").At(6, 184, 90, 10),
        Check(1142, "造成用補助測点を作成").At(100, 184, 94, 10),
        OwnerDrawButton(2177, "計算開始").At(40, 196, 70, 14),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(120, 196, 70, 14),
    };
    return t;
}();

// The table, 挿入, 削除, 貼り付け and 閉じる have the same ids in all four table windows, but 全削除 does not:
// it is 1738 here and 1486 in the IP and main point lists. 閉じる is the default button, so Enter
// sends 2179 and not IDOK unless another button has the focus. 印刷 starts hidden and leaves a gap
// in the row.
const DialogTemplate kStationList = [] {
    DialogTemplate t;
    t.id = 2098;
    t.caption = "路線測点一覧";
    t.style = SIZABLE_STYLE;
    t.cx = 420;
    t.cy = 220;
    t.controls = {
        CustomControl(1579, WC_LISTVIEW, GRID).At(0, 0, 420, 196),
        Push(1548, "表コピー").At(2, 202, 40, 14),
        Push(1551, "挿入").At(44, 202, 36, 14),
        Push(1550, "削除").At(82, 202, 36, 14),
        Push(1738, "全削除").At(120, 202, 36, 14),
        Push(1186, "貼り付け").At(158, 202, 40, 14),
        Push(1553, "左右反転").At(200, 202, 40, 14),
        Push(2568, "点名変更").At(242, 202, 40, 14),
        Push(2569, "幅杭変更").At(284, 202, 40, 14),
        Push(1500, "印刷").At(326, 202, 30, 14).Hidden(),
        DefPush(2179, "閉じる").At(370, 202, 46, 14),
    };
    return t;
}();

// The wider step from y 44 to 68 separates the three registering buttons from the three deleting
// ones; within each set the step is 18. For the left and right stakes the deleting id is one below
// the registering id (1535 and 1536, 1727 and 1728), but the first pair, 1074 and 1181, does not
// follow this. 中止 is 1073, so a handler has to treat it and the IDCANCEL sent by Esc as separate
// commands.
const DialogTemplate kStationChooser = [] {
    DialogTemplate t = ModalDialog(2099, "切出し座標編集", 150, 150);
    t.controls = {
        Push(1074, "センター点登録").At(10, 8, 130, 14),
        Push(1536, "左幅杭点登録").At(10, 26, 130, 14),
        Push(1728, "右幅杭点登録").At(10, 44, 130, 14),
        Push(1181, "全ての測点削除").At(10, 68, 130, 14),
        Push(1535, "左幅杭点全削除").At(10, 86, 130, 14),
        Push(1727, "右幅杭点全削除").At(10, 104, 130, 14),
        Push(1073, "中止").At(50, 128, 50, 14),
    };
    return t;
}();

// Copying the table is 1183 here, while the other three table windows use 1548, so a handler
// shared between them needs both ids. This window has no 全削除 button.
const DialogTemplate kPlusStations = [] {
    DialogTemplate t;
    t.id = 2074;
    t.caption = "断面（プラス杭）追加";
    t.style = SIZABLE_STYLE;
    t.cx = 200;
    t.cy = 220;
    t.controls = {
        CustomControl(1579, WC_LISTVIEW, GRID).At(0, 0, 200, 196),
        Push(1183, "表コピー").At(2, 202, 36, 14),
        Push(1551, "挿入").At(40, 202, 30, 14),
        Push(1550, "削除").At(72, 202, 30, 14),
        Push(1186, "貼り付け").At(104, 202, 36, 14),
        DefPush(2179, "閉じる").At(152, 202, 46, 14),
    };
    return t;
}();

// Edit 1410 stands directly after 番号再登録. It is 12 units high in a row of 14-unit buttons, so it
// sits at y 203 instead of 202 to share their centre line at 209.
const DialogTemplate kIpList = [] {
    DialogTemplate t;
    t.id = 2036;
    t.caption = "ＩＰ点一覧";
    t.style = SIZABLE_STYLE;
    t.cx = 400;
    t.cy = 220;
    t.controls = {
        CustomControl(1579, WC_LISTVIEW, GRID).At(0, 0, 400, 196),
        Push(1548, "表コピー").At(2, 202, 40, 14),
        Push(1551, "挿入").At(44, 202, 36, 14),
        Push(1550, "削除").At(82, 202, 36, 14),
        Push(1486, "全削除").At(120, 202, 36, 14),
        Push(1186, "貼り付け").At(158, 202, 40, 14),
        Push(1590, "番号再登録").At(200, 202, 50, 14),
        Edit(1410, ES_AUTOHSCROLL).At(252, 203, 30, 12),
        Push(1500, "印刷").At(286, 202, 30, 14).Hidden(),
        DefPush(2179, "閉じる").At(350, 202, 46, 14),
    };
    return t;
}();

// Has the frame and table size of the IP list, but 2581 and 2582 take the place of its renumbering
// button and edit, and there is no 印刷.
const DialogTemplate kMainPointList = [] {
    DialogTemplate t;
    t.id = 172;
    t.caption = "主要点一覧";
    t.style = SIZABLE_STYLE;
    t.cx = 400;
    t.cy = 220;
    t.controls = {
        CustomControl(1579, WC_LISTVIEW, GRID).At(0, 0, 400, 196),
        Push(1548, "表コピー").At(2, 202, 40, 14),
        Push(1551, "挿入").At(44, 202, 36, 14),
        Push(1550, "削除").At(82, 202, 36, 14),
        Push(1486, "全削除").At(120, 202, 36, 14),
        Push(1186, "貼り付け").At(158, 202, 40, 14),
        Push(2581, "ＩＰ点計算").At(200, 202, 50, 14),
        Push(2582, "路線点名登録").At(252, 202, 60, 14),
        DefPush(2179, "閉じる").At(350, 202, 46, 14),
    };
    return t;
}();

// Template 2569 is this renaming dialog, while button 2569 in the station list is 幅杭変更 and the
// renaming button there is 2568. Template and control ids are separate sets, so never derive one
// from the other. NO追加 and 追加距離 are check boxes, so the template itself lets both be ticked. Label
// 2570 is an empty line across the full width for text set at run time.
const DialogTemplate kRename = [] {
    DialogTemplate t = ModalDialog(2569, "点名変更", 200, 130);
    t.controls = {
        Label(IDC_STATIC, "文字").At(6, 8, 50, 10),
        Edit(2565, ES_AUTOHSCROLL).At(60, 6, 60, 12),
        Label(IDC_STATIC, "番号間隔").At(6, 24, 50, 10),
        Edit(2564, ES_AUTOHSCROLL).At(60, 22, 60, 12),
        Label(IDC_STATIC, "開始番号").At(6, 40, 50, 10),
        Edit(2566, ES_AUTOHSCROLL).At(60, 38, 60, 12),
        Label(IDC_STATIC, "追加距離").At(6, 56, 50, 10),
        Edit(2567, ES_AUTOHSCROLL).At(60, 54, 60, 12),
        Check(2560, "NO杭変更").At(130, 6, 64, 10),
        Group(IDC_STATIC, "プラス杭変更").At(126, 22, 70, 44),
        Check(2562, "NO追加").At(132, 34, 60, 10),
        Check(2561, "追加距離").At(132, 48, 60, 10),
        OwnerDrawButton(2563, "適用").At(6, 74, 60, 14),
        OwnerDrawButton(1048).At(70, 74, 20, 14),
        Push(1072, "閉じる").At(136, 74, 58, 14),
        Label(2570, "").At(0, 116, 200, 12),
    };
    return t;
}();

// Shares the ids 2563, 1048, 1072 and 2570 with the renaming dialog. Each side pairs a check box
// with the edit whose id is one higher: 2575 with 2576 on the left, 2577 with 2578 on the right.
// The template does not disable the edits of an unticked side.
const DialogTemplate kWidthStakes = [] {
    DialogTemplate t = ModalDialog(132, "幅杭変更", 180, 100);
    t.controls = {
        Group(IDC_STATIC, "幅変更").At(6, 4, 168, 52),
        Check(2575, "左").At(12, 16, 30, 10),
        Edit(2576, ES_AUTOHSCROLL).At(46, 14, 50, 12),
        Check(2577, "右").At(12, 30, 30, 10),
        Edit(2578, ES_AUTOHSCROLL).At(46, 28, 50, 12),
        Check(2579, "外周交点").At(104, 16, 64, 10),
        OwnerDrawButton(2563, "適用").At(6, 62, 60, 14),
        OwnerDrawButton(1048).At(70, 62, 20, 14),
        Push(1072, "閉じる").At(116, 62, 58, 14),
        Label(2570, "").At(0, 86, 180, 12),
    };
    return t;
}();

// Tab follows the order of this list, not the ids: X, Y, name, number, radius, then the two
// parameters, although the parameters have lower ids (1489, 1490) than the radius (1491). Insert a
// new field at the place where Tab should reach it, and move the rows below by the 14-unit step.
const DialogTemplate kIpEntry = [] {
    DialogTemplate t = ModalDialog(2037, "座標データの登録", 160, 150);
    t.controls = {
        Label(1495, "").At(6, 4, 100, 10),
        Label(IDC_STATIC, "X 座標").At(6, 20, 50, 10),
        Edit(1493, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 18, 94, 12),
        Label(IDC_STATIC, "Y 座標").At(6, 34, 50, 10),
        Edit(1494, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 32, 94, 12),
        Label(IDC_STATIC, "点名").At(6, 48, 50, 10),
        Edit(1487, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 46, 94, 12),
        Label(IDC_STATIC, "番号").At(6, 62, 50, 10),
        Edit(1488, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 60, 94, 12),
        Label(IDC_STATIC, "半径").At(6, 76, 50, 10),
        Edit(1491, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 74, 94, 12),
        Label(IDC_STATIC, "パラメータ 1").At(6, 90, 50, 10),
        Edit(1489, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 88, 94, 12),
        Label(IDC_STATIC, "パラメータ 2").At(6, 104, 50, 10),
        Edit(1490, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 102, 94, 12),
        OwnerDrawButton(2164, "登 録").At(10, 126, 64, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(86, 126, 64, 16),
    };
    return t;
}();

// Passes 0 where the other tool windows here pass WS_VISIBLE, so the template does not ask to be
// shown on creation. The radio ids are not consecutive: 端点 is the second choice, but 1636 - 1633
// gives 3. BS_PUSHLIKE makes 断面表示 look like a button that stays down while it is on.
const DialogTemplate kSnapReference = [] {
    DialogTemplate t = ToolWindowDialog(126, "参照", 70, 96, 0);
    t.controls = {
        Radio(1633, "フリー", WS_GROUP).At(8, 6, 56, 10),
        Radio(1636, "端点").At(8, 20, 56, 10),
        Radio(1637, "線上").At(8, 34, 56, 10),
        Radio(1638, "交点").At(8, 48, 56, 10),
        Radio(1639, "ランダム点").At(8, 62, 56, 10),
        Control(CtlKind::CheckBox, 1076, "断面表示", BS_PUSHLIKE).At(8, 78, 56, 14),
    };
    return t;
}();

// Offers the same five reference choices as template 126 under other ids, with フリー (2520) far from
// the run 2645 to 2648. Input goes into the edits 2642, 2643 and 2655; the empty labels 2649 to
// 2653, 2657 and 2658 are there for results and show nothing until code fills them. Values start
// at x 146, which the widest caption just reaches (72 + 74), so a longer one would run into its
// edit.
const DialogTemplate kReverseStake = [] {
    DialogTemplate t = ToolWindowDialog(174, "逆幅杭計算", 230, 170, WS_VISIBLE);
    t.controls = {
        Group(IDC_STATIC, "参照").At(6, 4, 60, 76),
        Radio(2520, "フリー", WS_GROUP).At(12, 16, 50, 10),
        Radio(2645, "端点").At(12, 28, 50, 10),
        Radio(2646, "線上").At(12, 40, 50, 10),
        Radio(2647, "交点").At(12, 52, 50, 10),
        Radio(2648, "ランダム点").At(12, 64, 50, 10),
        Label(IDC_STATIC, "路線区間：").At(72, 6, 70, 10),
        Label(2649, "").At(146, 6, 80, 10),
        Label(IDC_STATIC, "追加距離：").At(72, 20, 70, 10),
        Edit(2642, ES_AUTOHSCROLL | WS_TABSTOP).At(146, 18, 80, 12),
        Label(IDC_STATIC, "路線中心までの距離：").At(72, 34, 74, 10),
        Edit(2643, ES_AUTOHSCROLL | WS_TABSTOP).At(146, 32, 80, 12),
        Label(IDC_STATIC, "指定X座標：").At(72, 48, 70, 10),
        Label(2650, "").At(146, 48, 80, 10),
        Label(IDC_STATIC, "指定Y座標：").At(72, 60, 70, 10),
        Label(2651, "").At(146, 60, 80, 10),
        Label(IDC_STATIC, "路線中心X座標：").At(72, 72, 70, 10),
        Label(2652, "").At(146, 72, 80, 10),
        Label(IDC_STATIC, "路線中心Y座標：").At(72, 84, 70, 10),
        Label(2653, "").At(146, 84, 80, 10),
        Label(IDC_STATIC, "位置：").At(72, 96, 70, 10),
        Label(2657, "").At(146, 96, 80, 10),
        Label(IDC_STATIC, "横断方向角：").At(72, 108, 70, 10),
        Label(2658, "").At(146, 108, 80, 10),
        Label(IDC_STATIC, "距離のきざみ値").At(6, 88, 60, 10),
        Edit(2655, ES_AUTOHSCROLL | WS_TABSTOP).At(6, 100, 56, 12),
        Push(2654, "表コピー").At(6, 148, 60, 14),
        Push(2644, "プラス杭転送").At(86, 148, 60, 14),
        Push(2656, "路線計算").At(166, 148, 60, 14),
    };
    return t;
}();

// The whole list of elements is the text of one label, 1544. Its height of 200 units holds 25
// lines of 8, and a label cannot scroll, so longer text is cut off. 前 and 次 page through the
// curves.
const DialogTemplate kCurveElements = [] {
    DialogTemplate t = ModalDialog(2123, "曲線要素一覧", 340, 236);
    t.controls = {
        Label(1544, "").At(6, 6, 328, 200),
        OwnerDrawButton(1048).At(6, 214, 20, 16),
        OwnerDrawButton(2199, "前").At(40, 214, 56, 16),
        OwnerDrawButton(1582, "次").At(100, 214, 56, 16),
        OwnerDrawButton(1931, "テキスト出力").At(170, 214, 80, 16),
        OwnerDrawButton(1188, "閉じる").At(278, 214, 56, 16),
    };
    return t;
}();

} // namespace

void RegisterRouteDialogTemplates()
{
    // A template defined above but left out of this list is not registered, and the compiler need
    // not complain, so add new ones here as well. The loop passes pointers to the objects
    // themselves, not to temporary copies.
    for (const DialogTemplate* t : {&kStationCalc, &kStationList, &kStationChooser, &kPlusStations, &kIpList,
                                    &kMainPointList, &kRename, &kWidthStakes, &kReverseStake, &kIpEntry,
                                    &kSnapReference, &kCurveElements})
        RegisterDialogTemplate(t);
}
