// Dialog templates of the contour tools: the contour parameters (modeless), the
// replace-or-append question, the simple-contour and the slope-line settings.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

namespace {

// WS_VISIBLE makes the window appear as soon as it is created, so whoever opens it modelessly
// needs no separate call to show it.
constexpr DWORD MODELESS_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;

// One row of the parameter dialog: caption, edit, and an optional note after it.
void ParameterRow(DialogTemplate& t, short y, const char* caption, int edit, int note = 0, short captionHeight = 10)
{
    // The caption sits 2 units below the top of the edit so that both texts line up: a row at y =
    // 58 has its label at 60. The casts are needed because short plus int yields int.
    t.controls.push_back(Label(IDC_STATIC, caption).At(10, static_cast<short>(y + 2), 74, captionHeight));
    t.controls.push_back(Edit(edit).At(86, y, 52, 12));
    // A note id of 0 means no note. Otherwise the label starts empty, and its own id lets code
    // write the text later.
    if (note) t.controls.push_back(Label(note, "").At(141, static_cast<short>(y + 2), 56, 10));
}

const DialogTemplate kContourParameters = [] {
    DialogTemplate t;
    t.id = 1995;
    t.caption = "等高線計算パラメータの設定";
    t.style = MODELESS_STYLE;
    t.cx = 200;
    t.cy = 186;
    t.controls = {
        Group(IDC_STATIC, "計算手法").At(7, 4, 186, 48),
        Radio(1250, "スプラインなし", WS_GROUP | WS_TABSTOP).At(14, 15, 170, 10),
        Radio(1251, "スプライン（平滑化）").At(14, 27, 170, 10),
        Radio(1252, "スプライン（端点通過）").At(14, 39, 170, 10),
    };
    ParameterRow(t, 58, "最低", 1575, 1933);
    ParameterRow(t, 74, "最高", 1564, 1932);
    ParameterRow(t, 90, "主曲線間隔", 1784);
    ParameterRow(t, 106, "計曲線間隔", 1526);
    // This caption has two lines and takes 18 units, from 124 to 142. The next row therefore
    // follows 22 units down, at 144, instead of the usual 16.
    ParameterRow(t, 122, "なめらかさ \n(スプライン計算のみ)", 1781, 0, 18);
    ParameterRow(t, 144, "標高値許容誤差(m)", 1468);
    // Neither button uses IDOK or IDCANCEL, so the ids that Enter and Esc report are not those of
    // a button here.
    t.controls.push_back(OwnerDrawButton(1793, "計算開始").At(14, 162, 82, 18));
    t.controls.push_back(OwnerDrawButton(1188, "終了").At(104, 162, 82, 18));
    return t;
}();

// The answer is the id of the pressed button: 2134 replaces the contours, 1001 adds to them and
// IDCANCEL leaves the question unanswered.
const DialogTemplate kReplaceOrAppend = [] {
    DialogTemplate t;
    t.id = 1994;
    t.caption = "等高線データ置換、追加確認";
    t.cx = 210;
    t.cy = 58;
    t.controls = {
        Label(IDC_STATIC, "既に等高線データがありますがデータの新規作成、\n追加作成を指定してください。").At(10, 8, 190, 20),
        Push(2134, "新規作成").At(10, 36, 58, 14),
        Push(1001, "追加作成").At(76, 36, 58, 14),
        Push(IDCANCEL, "キャンセル").At(142, 36, 58, 14),
    };
    return t;
}();

// The hidden controls below the visible area are left from an older layout and
// cannot be reached.
const DialogTemplate kSimpleContours = [] {
    DialogTemplate t;
    t.id = 2078;
    t.caption = "簡易等高線の設定";
    t.cx = 200;
    // With 28 units of height, the group at y = 60 and its controls fall outside the window. They
    // are also disabled, which keeps Tab from stopping on them.
    t.cy = 28;
    t.controls = {
        Label(IDC_STATIC, "簡易等高線の間隔").At(8, 9, 72, 10),
        Edit(1314).At(82, 7, 56, 12),
        Label(IDC_STATIC, "m").At(141, 9, 10, 10),
        DefPush(IDOK, "OK").At(154, 6, 40, 14),
        Group(IDC_STATIC, "簡易等高線").At(7, 60, 186, 40).Hidden().Disabled(),
        Check(1162, "表示する").At(14, 72, 60, 10).Hidden().Disabled(),
        Check(1169, "表示する").At(14, 84, 60, 10).Hidden().Disabled(),
        Label(IDC_STATIC, "間隔").At(80, 72, 30, 10).Hidden().Disabled(),
        Label(IDC_STATIC, "m").At(150, 72, 10, 10).Hidden().Disabled(),
    };
    return t;
}();

const DialogTemplate kSlopeLines = [] {
    DialogTemplate t;
    t.id = 2079;
    t.caption = "傾斜線の設定";
    t.cx = 190;
    t.cy = 112;
    // WS_GROUP on check box 1167 ends the radio group of 1633 and 1636. The unit labels 2455 and
    // 2456 have ids of their own, unlike the IDC_STATIC ones, so code can reach their text.
    t.controls = {
        Group(IDC_STATIC, "傾斜線").At(7, 4, 176, 82),
        Radio(1633, "度", WS_GROUP | WS_TABSTOP).At(14, 16, 30, 10),
        Radio(1636, "%").At(48, 16, 30, 10),
        Check(1167, "数値あり").Style(WS_GROUP).At(90, 16, 60, 10),
        Label(IDC_STATIC, "急傾斜").At(14, 34, 40, 10),
        Edit(1451).At(56, 32, 52, 12),
        Label(2455, "度以上").At(112, 34, 60, 10),
        Label(IDC_STATIC, "緩傾斜").At(14, 50, 40, 10),
        Edit(1450).At(56, 48, 52, 12),
        Label(2456, "度以上").At(112, 50, 60, 10),
        Label(IDC_STATIC, "数値").At(14, 66, 40, 10),
        Edit(1452).At(56, 64, 30, 12),
        Label(IDC_STATIC, "桁").At(90, 66, 20, 10),
        DefPush(IDOK, "OK").At(64, 92, 54, 14),
        Push(IDCANCEL, "キャンセル").At(124, 92, 54, 14),
    };
    return t;
}();

} // namespace

// Hands over the addresses of constants that live until the program ends. They are built during
// static initialisation, so this must run after it.
void RegisterContourDialogTemplates()
{
    for (const DialogTemplate* t : {&kContourParameters, &kReplaceOrAppend, &kSimpleContours, &kSlopeLines})
        RegisterDialogTemplate(t);
}
