// Dialog templates of the section calculations along the alignment: the
// calculation options (2040), the random-point section settings (2080), the
// choices of the sections written as random points (2042), and the
// average-end-area earthwork (2022) with its result list (2023).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// Windows ends a radio group at the next control that carries WS_GROUP, so this flag decides which
// radios clear one another. In kJodnCalc it sits on 1586 and 1539, giving the pairs 1586/1567 and
// 1539/1284; without it on 1539, picking an interpolation could clear the calculation method.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios

// The lambda runs once, during static initialisation, so that the template can be filled step by
// step and still end up const. Its style is left at the DialogTemplate default.
const DialogTemplate kJodnCalc = [] {
    DialogTemplate t;
    t.id = 2040;
    t.caption = "縦横断計算";
    t.cx = 210;
    t.cy = 150;
    t.controls = {
        Group(IDC_STATIC, "計算方法").At(6, 4, 120, 58),
        Radio(1586, "通常", FIRST).At(12, 16, 100, 10),
        Radio(1567, "横断間隔指定").At(12, 28, 100, 10),
        Label(IDC_STATIC, "横断間隔：").At(20, 44, 40, 10),
        Edit(1598, ES_AUTOHSCROLL | WS_TABSTOP).At(62, 42, 58, 12),
        Group(IDC_STATIC, "補間").At(6, 66, 120, 34),
        Radio(1539, "直線補間", FIRST).At(12, 76, 100, 10),
        Radio(1284, "曲線補間").At(12, 87, 100, 10),
        Check(1501, "縦断線交点計算").At(6, 104, 120, 10),
        Check(1076, "面に沿わせる").At(6, 116, 120, 10),
        Check(1133, "計画面のみ").At(6, 128, 120, 10),
        OwnerDrawButton(2177, "開始").At(134, 8, 70, 20),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(134, 32, 70, 20),
        Push(2198, "簡易断面\n(作図専用)").At(134, 60, 70, 26),
    };
    return t;
}();

// Control ids are unique within one dialog, not across them: 1076 aligns points by plan distance
// here but means following the surface in 2040, so a handler must know which dialog it serves.
const DialogTemplate kRndSectionSettings = [] {
    DialogTemplate t;
    t.id = 2080;
    t.caption = "ランダム点断面設定";
    t.cx = 150;
    t.cy = 70;
    t.controls = {
        Label(IDC_STATIC, "抽出幅(m)").At(6, 8, 50, 10),
        Edit(1314, ES_AUTOHSCROLL | WS_TABSTOP).At(60, 6, 60, 12),
        Check(1076, "平面距離で整列").At(6, 24, 120, 10),
        Check(1090, "全ての点を接続する").At(6, 36, 120, 10),
        DefPush(IDOK, "OK").At(90, 50, 50, 14),
    };
    return t;
}();

// The buttons carry 1793 and 1878 rather than IDOK and IDCANCEL, so the dialog's code has to
// answer those two ids.
const DialogTemplate kJodnRndOut = [] {
    DialogTemplate t;
    t.id = 2042;
    t.caption = "縦横断ランダム出力";
    t.cx = 170;
    t.cy = 64;
    t.controls = {
        Check(1125, "縦断のみ出力").At(6, 6, 100, 10),
        Check(1124, "縦断線交点も出力").At(6, 20, 100, 10),
        Check(1131, "外周外の点は出力しない").At(6, 34, 100, 10),
        DefPush(1793, "開始").At(114, 6, 50, 14),
        Push(1878, "中止").At(114, 24, 50, 14),
    };
    return t;
}();

const DialogTemplate kDoryoCalc = [] {
    DialogTemplate t = ModalDialog(2022, "平均断面土量計算", 260, 206);
    // Label 2485 has an id of its own so that its text can be replaced at run time, which the
    // shared IDC_STATIC does not allow. The combo height of 60 includes the dropped list, not just
    // the closed box. WS_GROUP on the threshold label ends the radio pair 1696/1692 before the
    // edit that follows.
    t.controls = {
        OwnerDrawButton(1758, "横断 1").At(6, 6, 50, 16),
        Edit(1466, ES_READONLY | ES_AUTOHSCROLL).At(60, 8, 194, 12),
        OwnerDrawButton(1761, "横断 2").At(6, 26, 50, 16),
        Edit(1627, ES_READONLY | ES_AUTOHSCROLL).At(60, 28, 194, 12),
        Label(2485, "アラートメッセージ用").At(6, 46, 248, 18),
        Group(IDC_STATIC, "小数桁数").At(4, 66, 252, 30),
        Label(IDC_STATIC, "CA, BA").At(10, 79, 28, 9),
        Combo(1204).At(38, 77, 22, 60),
        Label(IDC_STATIC, "MCA, MBA").At(66, 79, 34, 9),
        Combo(1242).At(100, 77, 22, 60),
        Label(IDC_STATIC, "CV, BV").At(128, 79, 26, 9),
        Combo(1232).At(154, 77, 22, 60),
        Label(IDC_STATIC, "追距，単距").At(182, 79, 40, 9),
        Combo(1243).At(224, 77, 22, 60),
        Label(IDC_STATIC, "流用率").At(8, 104, 40, 9),
        Edit(1314, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(50, 102, 50, 12),
        Label(IDC_STATIC, "面積誤差").At(120, 104, 40, 9),
        Edit(1344, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(162, 102, 50, 12),
        Group(IDC_STATIC, "重複判定").At(4, 120, 252, 24),
        Radio(1696, "する", FIRST).At(10, 130, 40, 10),
        Radio(1692, "しない").At(54, 130, 40, 10),
        Label(IDC_STATIC, "判定値").Style(WS_GROUP).At(120, 131, 40, 9),
        Edit(1361, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(162, 129, 50, 12),
        Group(IDC_STATIC, "横断点調整").At(4, 148, 252, 24),
        Radio(1655, "する", FIRST).At(10, 158, 40, 10),
        Radio(1654, "しない").At(54, 158, 40, 10),
        OwnerDrawButton(1793, "計算").At(140, 182, 56, 18),
        OwnerDrawButton(1073, "中止").At(200, 182, 56, 18),
    };
    return t;
}();

const DialogTemplate kDoryoList = [] {
    DialogTemplate t = ModalDialog(2023, "土量一覧", 420, 220);
    // The flag is or-ed in because a plain assignment would drop the style bits that ModalDialog
    // has already set.
    t.style |= WS_THICKFRAME;   // the list follows the window's size
    t.controls = {
        CustomControl(1470, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP).At(0, 0, 420, 196),
        Push(2188, "表コピー").At(2, 202, 40, 14),
        DefPush(2179, "閉じる").At(370, 202, 46, 14),
    };
    return t;
}();

} // namespace

// The templates are local to this file, so a new one must also be added to this list to be
// registered. Addresses are passed, which is sound because the objects live until the program
// ends. Call this after static initialisation; from another file's initialiser the templates might
// still be empty.
void RegisterSectionCalcDialogTemplates()
{
    for (const DialogTemplate* t : {&kJodnCalc, &kRndSectionSettings, &kJodnRndOut, &kDoryoCalc, &kDoryoList})
        RegisterDialogTemplate(t);
}
