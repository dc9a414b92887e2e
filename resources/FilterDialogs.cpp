// Dialog templates of the point filters and line codes: the white-line
// numbering (2046, modeless), the duplicate-point check (2067), the chooser of a
// duplicate group (2047) and the flat-point deletion (2029).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// Builds four dialog templates as constants and hands their addresses to the resource registry in
// one function at the end. Each lambda fills its template once, at static initialization: id,
// caption and size, then the control list. The list order is also the tab order, and a radio group
// runs from a control with WS_GROUP to the next one that has it, so reordering a list changes
// behaviour as well as looks.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios
// WS_VISIBLE lets the window appear on creation, with no separate call to show it.
constexpr DWORD MODELESS_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;

const DialogTemplate kLineEdit = [] {
    DialogTemplate t;
    t.id = 2046;
    t.caption = "白線ID設定";
    t.style = MODELESS_STYLE;
    t.cx = 123;
    t.cy = 117;
    // BS_PUSHLIKE draws the two checks as buttons that stay down while checked, so each shows
    // whether its mode is on.
    t.controls = {
        Check(1150, "ナンバリング開始").Style(BS_PUSHLIKE | WS_TABSTOP).At(5, 5, 72, 14),
        Check(1149, "開始(追加)").Style(BS_PUSHLIKE | WS_TABSTOP).At(79, 5, 39, 14),
        Push(1591, "ナンバリング終了").At(5, 22, 113, 14),
        Label(IDC_STATIC, "次点番号").At(5, 43, 40, 9),
        Edit(1410, WS_TABSTOP).At(48, 41, 40, 12),
        Label(IDC_STATIC, "幅cm").At(5, 59, 40, 9),
        Edit(1337, WS_TABSTOP).At(48, 57, 28, 12),
        Check(1173, "三角形作成").At(80, 58, 40, 10),
        Push(1720, "番号付け直し").At(5, 75, 113, 14),
        Push(1541, "ファイル保存").At(5, 97, 42, 14),
        Push(1540, "消去").At(50, 97, 32, 14),
        Push(IDOK, "閉じる").At(85, 97, 33, 14),
    };
    return t;
}();

const DialogTemplate kDupPoint = [] {
    DialogTemplate t;
    t.id = 2067;
    t.caption = "重複点チェック";
    t.cx = 153;
    t.cy = 111;
    // Edit 1357 carries WS_GROUP to end the run of three radios; without it their group would
    // reach further down the list.
    t.controls = {
        Group(IDC_STATIC, "重複点登録方法").At(5, 4, 88, 50),
        Radio(1576, "標高最低値を登録", FIRST).At(11, 15, 78, 10),
        Radio(1565, "標高最高値を登録").At(11, 27, 78, 10),
        Radio(1964, "ユーザー指定").At(11, 39, 78, 10),
        Group(IDC_STATIC, "判定距離 (m)").At(5, 58, 88, 28),
        Edit(1357, WS_GROUP | WS_TABSTOP).At(11, 69, 74, 12),
        Check(1076, "地表面抽出").Style(WS_GROUP | WS_TABSTOP).At(5, 93, 80, 10),
        Label(1615, "").Hidden().At(98, 6, 50, 68),
        OwnerDrawButton(1005, "実行").At(98, 78, 50, 14),
        OwnerDrawButton(IDCANCEL, "閉じる").At(98, 93, 50, 14),
    };
    return t;
}();

const DialogTemplate kDupChooser = [] {
    DialogTemplate t;
    t.id = 2047;
    t.caption = "ランダム点選択";
    t.cx = 260;
    t.cy = 140;
    t.controls = {
        Label(IDC_STATIC, "重複するランダム点のリスト").At(6, 5, 150, 9),
        CustomControl(1545, WC_LISTVIEW,
                      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)
            .At(6, 16, 248, 98),
        DefPush(1757, "決定").At(140, 120, 54, 14),
        Push(1073, "中止").At(200, 120, 54, 14),
    };
    return t;
}();

const DialogTemplate kFlatDel = [] {
    DialogTemplate t;
    t.id = 2029;
    t.caption = "平坦点削除";
    t.cx = 125;
    t.cy = 46;
    t.controls = {
        Label(IDC_STATIC, "削除角度").At(6, 8, 34, 9),
        Edit(1314, WS_TABSTOP).At(42, 6, 44, 12),
        Label(IDC_STATIC, "度以下").At(90, 8, 30, 9),
        OwnerDrawButton(1291, "実行").At(6, 25, 44, 16),
        OwnerDrawButton(1288).At(54, 25, 22, 16),
        OwnerDrawButton(IDOK, "閉じる").At(80, 25, 40, 16),
    };
    return t;
}();

} // namespace

// Must run after the constants above are built, so not from another file's static initializer.
// They live until the program ends, so the addresses stay valid.
void RegisterFilterDialogTemplates()
{
    for (const DialogTemplate* t : {&kLineEdit, &kDupPoint, &kDupChooser, &kFlatDel}) RegisterDialogTemplate(t);
}
