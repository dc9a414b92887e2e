// Dialog templates of the program: controls by id, kind, text and style, with
// dialog-unit positions where they are fixed and the automatic layout elsewhere.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

#include <utility>

namespace {

// The shared progress window: painted text only.
const DialogTemplate kProgress = [] {
    DialogTemplate t;
    t.id = 114;
    t.caption = "三角網計算中";
    t.style = 0x90C00840;
    t.cx = 165;
    t.cy = 61;
    return t;
}();

// The centred message dialog; it shrinks to nothing before it is seen.
const DialogTemplate kShadow = [] {
    DialogTemplate t;
    t.id = 123;
    t.caption = "Dialog";
    t.controls = {
        Label(IDC_STATIC, "AfxMessageBox がどこから呼ばれても画面中央に表示する為のダイアログ\nそれ以外に使用しないこと").At(7, 7, 230, 20),
        DefPush(IDOK, "OK").At(95, 32, 50, 14),
    };
    t.cx = 244;
    t.cy = 53;
    return t;
}();

// Decimal places of an area result.
const DialogTemplate kDecimalPlaces = [] {
    DialogTemplate t;
    t.id = 2110;
    t.caption = "小数桁設定";
    t.cx = 150;
    t.controls = {
        Radio(1633, "１桁", WS_GROUP | WS_TABSTOP),
        Radio(1636, "２桁"),
        Radio(1637, "３桁"),
        Radio(1638, "４桁").Hidden().Disabled(),
        Radio(1639, "５桁").Hidden().Disabled(),
        Radio(1640, "６桁").Hidden().Disabled(),
        Check(1122, "中抜のみ計算").Style(WS_GROUP),
        DefPush(1793, "開始").Style(WS_GROUP),
        Push(1072, "中止"),
    };
    return t;
}();

// The main command bar: 19 owner-drawn icon buttons in a row; the bar lays
// them out itself and adds the exaggeration label and field at run time.
const DialogTemplate kTopBar = [] {
    DialogTemplate t;
    t.id = 179;
    t.style = WS_CHILD;
    const int ids[] = {57601, 57603, 2425, 2239, 2423, 167, 2227, 2475, 2224, 2225,
                       2226, 2228, 2231, 2230, 2266, 2297, 2233, 2385, 2416};
    short x = 0;
    for (int id : ids) {
        t.controls.push_back(OwnerDrawButton(id).At(x, 0, 30, 20));
        x += 30;
    }
    t.cx = x;
    t.cy = 20;
    return t;
}();

// The layer bar: 26 owner-drawn caption buttons in a row, laid out by the bar.
const DialogTemplate kUnderBar = [] {
    DialogTemplate t;
    t.id = 176;
    t.style = WS_CHILD;
    const std::pair<int, const char*> buttons[] = {
        {2425, "拡大"}, {2423, "全体"}, {2239, "前面"}, {2363, "座標"}, {2348, "点名"}, {2339, "標高"},
        {2338, "等高"}, {2359, "簡易"}, {2299, "三角"}, {2347, "メ線"}, {2346, "メ標"}, {2366, "メ土"},
        {2364, "路線"}, {2341, "路名"}, {2342, "路横"}, {2365, "スライス"}, {2340, "方眼"}, {2241, "背景"},
        {2265, "DXF"}, {2240, "段彩"}, {2391, "フラグ"}, {2388, "傾斜"}, {2367, "簡断"}, {2270, "流水"},
        {2349, "２点"}, {2415, "水位"},
    };
    short x = 0;
    for (const auto& [id, caption] : buttons) {
        t.controls.push_back(OwnerDrawButton(id, caption).At(x, 0, 30, 12));
        x += 30;
    }
    t.cx = x;
    t.cy = 12;
    return t;
}();

} // namespace

void RegisterDialogTemplates()
{
    for (const DialogTemplate* t : {&kProgress, &kShadow, &kDecimalPlaces, &kTopBar, &kUnderBar})
        RegisterDialogTemplate(t);
}
