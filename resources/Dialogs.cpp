// Dialog templates of the program: controls by id, kind, text and style, with
// dialog-unit positions where they are fixed and the automatic layout elsewhere.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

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

} // namespace

void RegisterDialogTemplates()
{
    for (const DialogTemplate* t : {&kProgress, &kShadow, &kDecimalPlaces}) RegisterDialogTemplate(t);
}
