// Dialog templates of the point list and the batch point edit: the list window
// (2094), its label setting (2075) and the batch edit (2087).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// Comes to 0x00030000. The group runs on to the next control that has WS_GROUP, so the control
// after the last radio carries that flag; otherwise the arrow keys would move on into it.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios

// The list window: a virtual report view over the points, the edit row (laid
// out under the table at run time, hidden at first) and the range row at the
// bottom.
const DialogTemplate kRndList = [] {
    DialogTemplate t;
    t.id = 2094;
    t.caption = "ランダム点一覧";
    // Without WS_VISIBLE a modeless window stays hidden until code shows it. WS_THICKFRAME makes
    // it resizable, and the positions below fit only the starting size.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 262;
    t.cy = 123;
    // With LVS_OWNERDATA the list stores no row text: the window must set the item count and
    // answer the requests for cell text. The edit row covers y 90 to 102 and the range row starts
    // at 106, where 登録 and 削除 also start hidden.
    t.controls = {
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)
            .At(2, 2, 258, 86),
        Edit(1732, ES_AUTOHSCROLL).At(2, 90, 30, 12).Hidden(),
        Edit(1734, ES_AUTOHSCROLL).At(34, 90, 40, 12).Hidden(),
        Edit(1735, ES_AUTOHSCROLL).At(76, 90, 40, 12).Hidden(),
        Edit(1736, ES_AUTOHSCROLL).At(118, 90, 40, 12).Hidden(),
        Edit(1731, ES_AUTOHSCROLL).At(160, 90, 50, 12).Hidden(),
        Push(1289, "使用").At(212, 90, 22, 12).Hidden(),
        Push(1621, "作画").At(236, 90, 22, 12).Hidden(),
        Edit(1036, ES_NUMBER | ES_AUTOHSCROLL).At(2, 106, 30, 12),
        Label(1880, "から").At(34, 108, 14, 9),
        Edit(1583, ES_NUMBER | ES_AUTOHSCROLL).At(50, 106, 24, 12),
        Label(1891, "件表示").At(76, 108, 24, 9),
        Push(1959, "登録").At(102, 106, 26, 13).Hidden(),
        Push(1290, "削除").At(130, 106, 26, 13).Hidden(),
        Push(1188, "閉じる").At(158, 106, 30, 13),
        Push(1278, "表コピー").At(190, 106, 34, 13),
        Push(1186, "貼り付け").At(226, 106, 34, 13),
    };
    return t;
}();

const DialogTemplate kPltcdin = [] {
    DialogTemplate t;
    t.id = 2075;
    t.caption = "       作画設定";
    t.cx = 94;
    t.cy = 69;
    // WS_GROUP on 設定 closes the radio group. The ids skip 1634 and 1635, so subtracting 1632 gives
    // no index: 標高のみ is the third choice but yields 4.
    t.controls = {
        Radio(1632, "なし", FIRST).At(8, 6, 80, 10),
        Radio(1633, "点名のみ  (N_)").At(8, 18, 80, 10),
        Radio(1636, "標高のみ  (_H)").At(8, 30, 80, 10),
        Radio(1637, "標高・点名(HN)").At(8, 42, 80, 10),
        DefPush(IDOK, "設定").Style(WS_GROUP).At(6, 54, 38, 12),
        Push(1072, "中止").At(50, 54, 38, 12),
    };
    return t;
}();

const DialogTemplate kRandomBox = [] {
    DialogTemplate t;
    t.id = 2087;
    t.caption = "ランダム点一括編集";
    t.cx = 190;
    t.cy = 186;
    // WS_GROUP on edit 1427 ends the height radios, and on check box 点名 it ends 有効, 無効 and 反転. The
    // plot ids fall from left to right (1625, 1624, 1622, 1620), so they have to be mapped one by
    // one.
    t.controls = {
        Check(1119, "標高値").Style(WS_GROUP).At(6, 6, 60, 10),
        Radio(1775, "指定標高", FIRST).At(14, 19, 50, 10),
        Radio(1476, "比高差").At(14, 33, 50, 10),
        Edit(1427, WS_GROUP | ES_AUTOHSCROLL).At(68, 18, 70, 12),
        Edit(1372, ES_AUTOHSCROLL).At(68, 32, 70, 12),
        Check(1109, "有効・無効").Style(WS_GROUP).At(6, 50, 60, 10),
        Radio(1274, "有効", FIRST).At(14, 63, 40, 10),
        Radio(1273, "無効").At(58, 63, 40, 10),
        Radio(162, "反転").At(102, 63, 40, 10),
        Check(1128, "点名").Style(WS_GROUP).At(6, 80, 60, 10),
        Edit(1437, WS_GROUP | ES_AUTOHSCROLL).At(14, 92, 80, 12),
        Check(1134, "編集する").Style(WS_GROUP).At(6, 110, 60, 10),
        Group(IDC_STATIC, "プロット").At(6, 121, 178, 26),
        Radio(1625, "なし", FIRST).At(12, 132, 36, 10),
        Radio(1624, "点名のみ").At(50, 132, 44, 10),
        Radio(1622, "標高のみ").At(96, 132, 44, 10),
        Radio(1620, "両方").At(142, 132, 38, 10),
        Push(1064, "三角網未使用点ファイル出力").Style(WS_GROUP).At(6, 152, 120, 12),
        OwnerDrawButton(1765, "編集").At(50, 168, 64, 16),
        OwnerDrawButton(1072, "中止").At(120, 168, 64, 16),
    };
    return t;
}();

} // namespace

void RegisterPointListDialogTemplates()
{
    // The templates are filled by lambdas during static initialization. Call this from start-up
    // code, not from another file's static initializer, which may run before they are built.
    for (const DialogTemplate* t : {&kRndList, &kPltcdin, &kRandomBox}) RegisterDialogTemplate(t);
}
