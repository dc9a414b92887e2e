// Dialog templates of the slice quantities: the elevation-area window (1997), the
// batch level input (1998), the area calculation method (2001), the contour area
// information (1985), the quantity use (2002), the area list (1986), the quantity
// settings (1999) and the quantity list (2000).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

namespace {

// WS_GROUP opens a radio group and WS_TABSTOP lets the Tab key reach it. The radios that follow
// leave FIRST out, because a second WS_GROUP would split one choice into two.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios
// WS_VISIBLE shows the window as soon as it is created, with no separate show call. There is no
// sizing border, so the user cannot pull the fixed layout of 1997 out of shape.
constexpr DWORD MODELESS_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
// WS_THICKFRAME takes the place of DS_MODALFRAME and lets the user drag the border. The
// coordinates in 1986 and 2000 are therefore only the opening layout: making the list follow a new
// window size takes code in the window.
constexpr DWORD SIZABLE_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_THICKFRAME;
// LVS_SHOWSELALWAYS keeps the selected rows marked when the focus leaves the list, for instance
// when a button beside it is pressed.
constexpr DWORD GRID = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// A drop-down list takes no typed text, so the value can only be one of its entries. The height
// given to At includes the opened list: combo 1235 at y 80 with height 90 unfolds down to 170,
// over the controls below it.
constexpr DWORD DROP_LIST = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The lambda runs once, during static initialisation, so the template can be filled step by step
// and still be const. The templates below are built in the same way.
const DialogTemplate kAreaCalc = [] {
    DialogTemplate t;
    t.id = 1997;
    t.caption = "標高面積計算";
    t.style = MODELESS_STYLE;
    t.cx = 300;
    t.cy = 250;
    // Order matters here: the Tab key follows it, and a radio group runs from one WS_GROUP control
    // to the next. FIRST on 1022 and again on 1667 gives two independent choices, the range and
    // the treatment of the contours. Labels 1279, 1933 and 1932 start empty and have ids of their
    // own so that their text can be set at run time.
    t.controls = {
        CustomControl(1579, WC_LISTVIEW, GRID).At(6, 6, 180, 200),
        Label(IDC_STATIC, "行数").At(6, 210, 20, 10),
        Label(1279, "").At(28, 210, 30, 10),
        Label(IDC_STATIC, "最低").At(192, 6, 20, 10),
        Label(1933, "").At(214, 6, 80, 10),
        Label(IDC_STATIC, "最高").At(192, 18, 20, 10),
        Label(1932, "").At(214, 18, 80, 10),
        Group(IDC_STATIC, "計算する範囲").At(192, 30, 102, 46),
        Radio(1022, "貯水空間", FIRST).At(198, 40, 90, 10),
        Radio(1021, "地表空間").At(198, 51, 90, 10),
        Radio(1600, "閉合部のみ").At(198, 62, 90, 10),
        Label(IDC_STATIC, "小数桁").At(192, 82, 30, 10),
        Combo(1235, DROP_LIST).At(224, 80, 50, 90),
        Group(IDC_STATIC, "許容誤差").At(192, 96, 102, 26),
        Edit(1366, ES_AUTOHSCROLL).At(198, 106, 60, 12),
        Radio(1667, "等高線消去", FIRST).At(192, 126, 100, 10),
        Radio(1690, "等高線は残す").At(192, 138, 100, 10),
        Push(1552, "標高リスト読み込み").At(192, 152, 102, 13),
        Push(1029, "一括入力").At(192, 167, 50, 13),
        OwnerDrawButton(1960, "昇順").At(244, 167, 24, 13),
        OwnerDrawButton(1299, "降順").At(270, 167, 24, 13),
        Push(1551, "挿入").At(192, 182, 50, 13),
        Push(1550, "削除").At(244, 182, 50, 13),
        Push(1183, "表コピー").At(192, 197, 50, 13),
        Push(1186, "貼り付け").At(244, 197, 50, 13),
        OwnerDrawButton(1071, "面積計算").At(192, 214, 102, 14),
        Push(1276, "通常等高線に変換").At(6, 228, 120, 14),
        OwnerDrawButton(1188, "閉じる").At(192, 230, 102, 14),
    };
    return t;
}();

// No style is assigned here, so the window keeps the one DialogTemplate starts with. The same
// holds for 2001, 1985, 2002 and 1999.
const DialogTemplate kLevelBatch = [] {
    DialogTemplate t;
    t.id = 1998;
    t.caption = "標高値一括入力";
    t.cx = 170;
    t.cy = 112;
    // WS_GROUP on edit 1430 makes sure that the group opened by radio 1581 ends there at the
    // latest, so the edits do not belong to the new-or-append choice.
    t.controls = {
        Radio(1581, "新規", FIRST).At(10, 8, 50, 10),
        Radio(2197, "追加").At(70, 8, 50, 10),
        Label(IDC_STATIC, "何ｍから").At(10, 26, 50, 10),
        Edit(1430, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP).At(64, 24, 60, 12),
        Label(IDC_STATIC, "何ｍまで").At(10, 42, 50, 10),
        Edit(1363, ES_AUTOHSCROLL | WS_TABSTOP).At(64, 40, 60, 12),
        Label(IDC_STATIC, "主曲線").At(10, 58, 50, 10),
        Edit(1413, ES_AUTOHSCROLL | WS_TABSTOP).At(64, 56, 60, 12),
        Label(IDC_STATIC, "計曲線").At(10, 74, 50, 10),
        Edit(1385, ES_AUTOHSCROLL | WS_TABSTOP).At(64, 72, 60, 12),
        Push(1765, "登録").At(30, 92, 50, 14),
        Push(1072, "中止").At(90, 92, 50, 14),
    };
    return t;
}();

const DialogTemplate kAreaMethod = [] {
    DialogTemplate t;
    t.id = 2001;
    t.caption = "面積計算用等高線計算";
    t.cx = 200;
    t.cy = 118;
    // The smoothness edit 1781 matters only to the two spline methods, as its label says, but the
    // template itself does not tie it to radios 1251 and 1252. The label holds a line break and is
    // 18 high instead of 10 to fit both lines.
    t.controls = {
        Group(IDC_STATIC, "計算手法").At(7, 4, 186, 48),
        Radio(1250, "スプラインなし", FIRST).At(14, 15, 170, 10),
        Radio(1251, "スプライン（平滑化）").At(14, 27, 170, 10),
        Radio(1252, "スプライン（端点通過）").At(14, 39, 170, 10),
        Label(IDC_STATIC, "なめらかさ\n(スプライン計算のみ)").At(10, 58, 84, 18),
        Edit(1781, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP).At(96, 58, 60, 12),
        Label(IDC_STATIC, "標高値許容誤差 (ｍ)").At(10, 80, 84, 10),
        Edit(1468, ES_AUTOHSCROLL | WS_TABSTOP).At(96, 78, 60, 12),
        Push(1793, "計算開始").At(20, 98, 70, 14),
        Push(1188, "中止").At(108, 98, 70, 14),
    };
    return t;
}();

const DialogTemplate kAreaInfo = [] {
    DialogTemplate t;
    t.id = 1985;
    t.caption = "等高線面積情報";
    t.cx = 170;
    t.cy = 124;
    // FIRST on 1496 and on 1963 keeps the attribute and the on/off choice apart, so each group
    // holds its own selection. In the second group "on" is 1963 and "off" is 1962, so the ids run
    // against the order on screen.
    t.controls = {
        Label(IDC_STATIC, "標高：").At(10, 8, 30, 10),
        Label(1475, "").At(44, 8, 100, 10),
        Label(IDC_STATIC, "点数：").At(10, 20, 30, 10),
        Label(1628, "").At(44, 20, 100, 10),
        Label(IDC_STATIC, "面積：").At(10, 34, 30, 10),
        Edit(1314, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP).At(44, 32, 80, 12),
        Group(IDC_STATIC, "属性").At(7, 50, 76, 48),
        Radio(1496, "地表面", FIRST).At(12, 60, 66, 10),
        Radio(1497, "貯水面").At(12, 72, 66, 10),
        Radio(1498, "判定不能").At(12, 84, 66, 10),
        Group(IDC_STATIC, "数量計算").At(88, 50, 76, 36),
        Radio(1963, "有効", FIRST).At(94, 60, 60, 10),
        Radio(1962, "無効").At(94, 72, 60, 10),
        Push(1188, "閉じる").At(60, 104, 50, 14),
    };
    return t;
}();

const DialogTemplate kQuantityUse = [] {
    DialogTemplate t;
    t.id = 2002;
    t.caption = "数量計算設定";
    t.cx = 130;
    t.cy = 60;
    // This is the same on/off choice as in 1985, but under the ids 1961 and 1588; code for one
    // dialog cannot reuse the numbers of the other.
    t.controls = {
        Radio(1961, "有効", FIRST).At(14, 10, 50, 10),
        Radio(1588, "無効").At(70, 10, 50, 10),
        Push(1765, "設定").At(10, 36, 50, 14),
        Push(1072, "中止").At(70, 36, 50, 14),
    };
    return t;
}();

const DialogTemplate kAreaList = [] {
    DialogTemplate t;
    t.id = 1986;
    t.caption = "標高面積一覧";
    t.style = SIZABLE_STYLE;
    t.cx = 240;
    t.cy = 160;
    t.controls = {
        CustomControl(1470, WC_LISTVIEW, GRID).At(2, 2, 236, 136),
        Push(1278, "表コピー").At(2, 142, 50, 14),
    };
    return t;
}();

const DialogTemplate kVolumeSettings = [] {
    DialogTemplate t;
    t.id = 1999;
    t.caption = "数量計算";
    t.cx = 220;
    t.cy = 150;
    // The first three combos pick levels and the other five pick decimal places, two of which
    // (1237 and 1239) sit in the left column outside the group box. The abort button is 1878 here,
    // not 1072 or 1188 as in the dialogs above.
    t.controls = {
        Label(IDC_STATIC, "開始標高").At(10, 10, 50, 10),
        Combo(1244, DROP_LIST).At(64, 8, 60, 120),
        Label(IDC_STATIC, "終了標高").At(10, 26, 50, 10),
        Combo(1233, DROP_LIST).At(64, 24, 60, 120),
        Label(IDC_STATIC, "ＬＷＬ").At(10, 42, 50, 10),
        Combo(1241, DROP_LIST).At(64, 40, 60, 120),
        Group(IDC_STATIC, "小数桁").At(130, 4, 84, 112),
        Label(IDC_STATIC, "水深（標高差）").At(136, 14, 74, 10),
        Combo(1240, DROP_LIST).At(136, 24, 40, 80),
        Label(IDC_STATIC, "標高値").At(136, 38, 74, 10),
        Combo(1238, DROP_LIST).At(136, 48, 40, 80),
        Label(IDC_STATIC, "平面積").At(136, 62, 74, 10),
        Combo(1236, DROP_LIST).At(136, 72, 40, 80),
        Label(IDC_STATIC, "平均平面積").At(10, 62, 74, 10),
        Combo(1237, DROP_LIST).At(64, 60, 40, 80),
        Label(IDC_STATIC, "貯水量、容量").At(10, 78, 74, 10),
        Combo(1239, DROP_LIST).At(64, 76, 40, 80),
        Push(1793, "開始").At(40, 126, 60, 14),
        Push(1878, "中止").At(120, 126, 60, 14),
    };
    return t;
}();

const DialogTemplate kVolumeList = [] {
    DialogTemplate t;
    t.id = 2000;
    t.caption = "数量計算一覧";
    t.style = SIZABLE_STYLE;
    t.cx = 360;
    t.cy = 180;
    // List 1470 and copy button 1278 have the same ids as in 1986. That is no clash, since a
    // control id need only be unique within its own dialog.
    t.controls = {
        CustomControl(1470, WC_LISTVIEW, GRID).At(2, 2, 356, 156),
        Radio(1471, "土量形式", FIRST).At(4, 164, 50, 10),
        Radio(1972, "貯水量形式").At(58, 164, 56, 10),
        Push(1278, "表コピー").At(120, 162, 50, 14),
        Push(1931, "テキスト出力").At(176, 162, 60, 14),
    };
    return t;
}();

} // namespace

// Call this once main has started, not from another file's static initialiser: the templates are
// built at run time, and the order of such initialisation between files is not fixed.
void RegisterSliceDialogTemplates()
{
    // Addresses are passed, which stay valid because the templates have static storage. A new
    // template has to be added to this list as well, or its id is never registered.
    for (const DialogTemplate* t : {&kAreaCalc, &kLevelBatch, &kAreaMethod, &kAreaInfo, &kQuantityUse, &kAreaList,
                                    &kVolumeSettings, &kVolumeList})
        RegisterDialogTemplate(t);
}
