// Dialog templates of the section windows: the longitudinal profile (2043) with
// its station edit (2044), the cross-section window (2062) with its point edit
// (2064), the cross-section window's pop-up menu (2150), the shift window (2066),
// the quick-section window (2081) and its extraction-width window (2540), and
// the cross-shaped section window (2004) with its DXF settings (2005).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/UpDown.h"
#include "platform/user/WinUser.h"

#include <vector>

namespace {

// Turns a check box into a button that stays down while checked, which suits the modes of these
// windows (zoom, move, add, edit, delete): the pressed look shows which one is on, and the state
// is read as for any check box.
constexpr DWORD PUSH_LIKE = BS_PUSHLIKE;
// The caption stays in the template even though it is not drawn, so it still names the button for
// a reader of this list.
constexpr DWORD PICTURE = BS_ICON;   // the window gives the button its picture, shown without the caption

// Resizable tool window with one row of controls under the drawing area. Many of its ids return
// with the same role in 2062, 2066 and 2081, such as 1332 for the grid, 1100 for zoom and 1025 for
// the whole view, but the vertical scale does not: it is 1336 here, 1314 in 2062 and 2066, and
// 1320 in 2081.
const DialogTemplate kProfileWindow = [] {
    DialogTemplate t = ToolWindowDialog(2043, "縦断面", 420, 240, WS_VISIBLE | WS_THICKFRAME);
    // Frame 1464 is hidden and takes up the area above the control row, 216 units high. The
    // buttons for moving (1098) and shrinking (1780) are hidden too, yet their ids still exist in
    // the window. The hidden OK and CANCEL buttons own IDOK and IDCANCEL, the commands that
    // Windows dialog handling sends for Enter and Esc.
    t.controls = {
        Control(CtlKind::Frame, 1464).At(0, 0, 420, 216).Hidden(),
        Label(1847, "方眼").At(4, 224, 22, 10),
        Edit(1332, ES_AUTOHSCROLL | WS_TABSTOP).At(28, 222, 40, 12),
        Check(1100, "拡大").Style(PUSH_LIKE | PICTURE).At(72, 221, 16, 14),
        Push(1025, "全体").Style(PICTURE).At(90, 221, 16, 14),
        Check(1098, "移動").Style(PUSH_LIKE).At(108, 221, 16, 14).Hidden(),
        Push(1780, "縮小").At(126, 221, 16, 14).Hidden(),
        Check(1096, "修正").Style(PUSH_LIKE).At(144, 221, 30, 14),
        Push(1195, "色設定").Style(PICTURE).At(178, 221, 16, 14),
        Label(1849, "縦倍率").At(200, 224, 28, 10),
        Edit(1336, ES_AUTOHSCROLL | WS_TABSTOP).At(230, 222, 36, 12),
        Push(IDOK, "OK（ダミー）").At(300, 221, 10, 10).Hidden(),
        Push(IDCANCEL, "CANCEL（ダミー）").At(312, 221, 10, 10).Hidden(),
    };
    return t;
}();

// Edits the height of one station. Station name and added distance are read-only and serve to
// identify the point, so 1331 is the one edit the user can type in.
const DialogTemplate kProfileStationEdit = [] {
    DialogTemplate t = ModalDialog(2044, "測点編集", 150, 70);
    // The arrows 1785 stand one unit right of the height edit, which ends at 50 + 80 = 130. If the
    // edit is widened, the arrows must move along with it.
    t.controls = {
        Label(IDC_STATIC, "測点").At(6, 8, 40, 10),
        Edit(1333, ES_AUTOHSCROLL | ES_READONLY).At(50, 6, 90, 12),
        Label(IDC_STATIC, "追加距離").At(6, 22, 40, 10),
        Edit(1329, ES_AUTOHSCROLL | ES_READONLY).At(50, 20, 90, 12),
        Label(IDC_STATIC, "高さ").At(6, 36, 40, 10),
        Edit(1331, ES_AUTOHSCROLL | WS_TABSTOP).At(50, 34, 80, 12),
        CustomControl(1785, UPDOWN_CLASS).At(131, 34, 10, 12),
        DefPush(IDOK, "登録").At(36, 52, 50, 14),
        Push(IDCANCEL, "中止").At(90, 52, 50, 14),
    };
    return t;
}();

// Like the profile window, but with controls for stepping through the sections, by 1094 and 1099
// or by the number in 1334 with its arrows 1787, and with a group of three editing modes.
const DialogTemplate kCrossSectionWindow = [] {
    DialogTemplate t = ToolWindowDialog(2062, "横断面", 420, 250, WS_VISIBLE | WS_THICKFRAME);
    // The editing modes are separate check boxes, not radios, so Windows does not clear one when
    // another is pressed; keeping them exclusive is up to the window's code. The group box 1846
    // spans y 212 to 246 and encloses them at 224 to 238. Edit 1314 holds the vertical scale here,
    // whereas in 2081 the same id is the extraction width.
    t.controls = {
        Control(CtlKind::Frame, 1464).At(0, 0, 420, 212).Hidden(),
        Check(1094, "前断面").At(4, 218, 40, 10),
        Check(1099, "次断面").At(4, 232, 40, 10),
        Label(1847, "方眼").At(48, 220, 20, 10),
        Edit(1332, ES_AUTOHSCROLL | WS_TABSTOP).At(70, 218, 36, 12),
        Check(1100, "拡大").Style(PUSH_LIKE | PICTURE).At(110, 217, 16, 14),
        Push(1025, "全体").Style(PICTURE).At(128, 217, 16, 14),
        Push(1780, "縮小").At(146, 217, 16, 14).Hidden(),
        Check(1098, "移動").Style(PUSH_LIKE).At(164, 217, 16, 14).Hidden(),
        Label(1848, "断面No").At(48, 234, 28, 10),
        Edit(1334, ES_AUTOHSCROLL | WS_TABSTOP).At(78, 232, 40, 12),
        CustomControl(1787, UPDOWN_CLASS).At(119, 232, 10, 12),
        Group(1846, "編集").At(186, 212, 100, 34),
        Check(1093, "追加").Style(PUSH_LIKE).At(190, 224, 30, 14),
        Check(1096, "修正").Style(PUSH_LIKE).At(222, 224, 30, 14),
        Check(1095, "削除").Style(PUSH_LIKE).At(254, 224, 30, 14),
        Push(1195, "色設定").Style(PICTURE).At(290, 217, 16, 14),
        Label(1903, "縦倍率").At(310, 220, 28, 10),
        Edit(1314, ES_AUTOHSCROLL | WS_TABSTOP).At(340, 218, 36, 12),
        Check(2479, "結線").At(310, 234, 40, 10),
        Push(IDOK, "OK（ダミー）").At(380, 236, 10, 10).Hidden(),
        Push(IDCANCEL, "CANCEL（ダミー）").At(392, 236, 10, 10).Hidden(),
    };
    return t;
}();

// Shares its caption with 2044 and the ids 1329 and 1331, but here the distance in 1329 can be
// typed as well. Code that serves both dialogs must not assume that the distance stays unchanged.
const DialogTemplate kCrossSectionPointEdit = [] {
    DialogTemplate t = ModalDialog(2064, "測点編集", 150, 56);
    t.controls = {
        Label(IDC_STATIC, "距離").At(6, 8, 30, 10),
        Edit(1329, ES_AUTOHSCROLL | WS_TABSTOP).At(40, 6, 100, 12),
        Label(IDC_STATIC, "高さ").At(6, 22, 30, 10),
        Edit(1331, ES_AUTOHSCROLL | WS_TABSTOP).At(40, 20, 90, 12),
        CustomControl(1785, UPDOWN_CLASS).At(131, 20, 10, 12),
        DefPush(IDOK, "登録").At(36, 38, 50, 14),
        Push(IDCANCEL, "中止").At(90, 38, 50, 14),
    };
    return t;
}();

// The cross-section window's controls, packed tighter to make room for the shift amount (1426),
// the DL value (1358) and the buttons that calculate and save. Shared ids keep their roles, so a
// change to one of them in 2062 usually has to be repeated here.
const DialogTemplate kShiftWindow = [] {
    DialogTemplate t = ToolWindowDialog(2066, "横断シフト", 460, 250, WS_VISIBLE | WS_THICKFRAME);
    // Visibility differs from 2062: shrink (1780) and move (1098) are shown here, while the edit
    // mode 1096 is hidden and leaves a gap between add and delete, at x 140 to 158. The connect
    // check 2479 of 2062 has no counterpart in this window.
    t.controls = {
        Control(CtlKind::Frame, 1464).At(0, 0, 460, 212).Hidden(),
        Check(1094, "前断面").At(4, 218, 40, 10),
        Check(1099, "次断面").At(4, 232, 40, 10),
        Label(1847, "方眼").At(48, 220, 20, 10),
        Edit(1332, ES_AUTOHSCROLL | WS_TABSTOP).At(70, 218, 36, 12),
        Check(1100, "拡大").Style(PUSH_LIKE | PICTURE).At(110, 217, 16, 14),
        Push(1025, "全体").Style(PICTURE).At(128, 217, 16, 14),
        Push(1780, "縮小").At(146, 217, 16, 14),
        Check(1098, "移動").Style(PUSH_LIKE).At(164, 217, 16, 14),
        Label(1848, "断面No").At(48, 234, 28, 10),
        Edit(1334, ES_AUTOHSCROLL | WS_TABSTOP).At(78, 232, 30, 12),
        CustomControl(1787, UPDOWN_CLASS).At(108, 232, 10, 12),
        Group(1846, "編集").At(120, 230, 60, 18),
        Check(1093, "追加").Style(PUSH_LIKE).At(122, 234, 18, 12),
        Check(1096, "修正").Style(PUSH_LIKE).At(140, 234, 18, 12).Hidden(),
        Check(1095, "削除").Style(PUSH_LIKE).At(158, 234, 18, 12),
        Push(1195, "色設定").Style(PICTURE).At(184, 217, 16, 14),
        Label(1903, "縦倍率").At(184, 234, 28, 10),
        Edit(1314, ES_AUTOHSCROLL | WS_TABSTOP).At(212, 232, 30, 12),
        Label(1866, "移動量").At(248, 220, 28, 10),
        Edit(1426, ES_AUTOHSCROLL | WS_TABSTOP).At(278, 218, 44, 12),
        Label(1854, "DL値").At(248, 234, 28, 10),
        Edit(1358, ES_AUTOHSCROLL | WS_TABSTOP).At(278, 232, 44, 12),
        Push(1069, "計算").At(328, 217, 30, 14),
        Push(1768, "保存").At(362, 217, 30, 14),
        Push(1070, "計算2").At(328, 232, 30, 14),
        Push(1737, "ランダム").At(362, 232, 30, 14),
        Push(IDOK, "OK（ダミー）").At(430, 236, 10, 10).Hidden(),
        Push(IDCANCEL, "CANCEL（ダミー）").At(442, 236, 10, 10).Hidden(),
    };
    return t;
}();

// WS_VISIBLE is not passed here, unlike for the other tool windows of this group, so the request
// to appear at once has to come from the code that opens the window.
const DialogTemplate kQuickSectionWindow = [] {
    DialogTemplate t = ToolWindowDialog(2081, "簡易断面", 400, 250, WS_THICKFRAME);
    // Radio 1633 opens the group of three connection methods; 1636 and 1637 follow without
    // WS_GROUP and so belong to the same choice. Label 2467 starts empty and spans nearly the full
    // width at the bottom, with an id through which text can be put in. Extraction width is 1314
    // and vertical scale 1320, so code taken over from 2062 must not read the scale from 1314.
    t.controls = {
        Control(CtlKind::Frame, 1464).At(0, 0, 400, 200).Hidden(),
        Label(1847, "方眼").At(4, 208, 20, 10),
        Edit(1332, ES_AUTOHSCROLL | WS_TABSTOP).At(26, 206, 36, 12),
        Push(1025, "全体").Style(PICTURE).At(66, 205, 16, 14),
        Check(1100, "拡大").Style(PUSH_LIKE | PICTURE).At(84, 205, 16, 14),
        Check(1098, "移動").Style(PUSH_LIKE).At(102, 205, 16, 14).Hidden(),
        Push(1780, "縮小").At(120, 205, 16, 14).Hidden(),
        Label(1477, "縦倍率").At(140, 208, 28, 10),
        Edit(1320, ES_AUTOHSCROLL | WS_TABSTOP).At(170, 206, 30, 12),
        Check(2479, "結線").At(206, 207, 36, 10),
        Label(1848, "断面No").At(248, 208, 28, 10),
        Edit(1334, ES_AUTOHSCROLL | WS_TABSTOP).At(278, 206, 40, 12),
        CustomControl(1787, UPDOWN_CLASS).At(319, 206, 10, 12),
        Label(1753, "抽出幅").At(4, 224, 28, 10),
        Edit(1314, ES_AUTOHSCROLL | WS_TABSTOP).At(34, 222, 40, 12),
        OwnerDrawButton(1733, "再計算").At(78, 221, 36, 14),
        Radio(1633, "単純結線").Style(WS_GROUP | WS_TABSTOP).At(118, 222, 50, 10),
        Radio(1636, "近似点結線(1)").At(170, 222, 60, 10),
        Radio(1637, "近似点結線(2)").At(232, 222, 60, 10),
        Label(2467, "").At(4, 236, 390, 12),
        Push(IDOK, "OK（ダミー）").At(370, 206, 10, 10).Hidden(),
        Push(IDCANCEL, "CANCEL（ダミー）").At(382, 206, 10, 10).Hidden(),
    };
    return t;
}();

// A strip with a single edit and no button in its control list, so there is no OK step at which
// the width could be taken over; the owner has to read 1314 itself. The id matches the extraction
// width of 2081 and 2080.
const DialogTemplate kExtractionWidth = [] {
    DialogTemplate t = ToolWindowDialog(2540, "抽出幅設定", 100, 24, WS_VISIBLE);
    t.controls = {
        Label(IDC_STATIC, "抽出幅(m)").At(4, 7, 40, 10),
        Edit(1314, ES_AUTOHSCROLL | ES_RIGHT | WS_TABSTOP).At(46, 5, 50, 12),
    };
    return t;
}();

// Combines the position of the cross (centre, direction angle, width), the reference for picking
// points and the calculation options of dialog 2040. The options reuse the ids of 2040, from 1586
// for the normal method to 2177 for the start button, so a new option or a changed id there
// concerns this window too.
const DialogTemplate kCrossOdnWindow = [] {
    DialogTemplate t = ToolWindowDialog(2004, "十字横断", 250, 214, WS_VISIBLE);
    // Three radio groups follow one another: 1308 starts the five reference choices, 1586 the two
    // methods and 1539 the two interpolations. Each needs its WS_GROUP, or a choice in one would
    // clear a choice in another. The crossing check 1501 and the quick-section button 2198 are
    // hidden and disabled rather than left out, so both ids of 2040 exist here as well.
    t.controls = {
        Label(IDC_STATIC, "中心X").At(6, 8, 30, 10),
        Edit(1443, ES_AUTOHSCROLL | WS_TABSTOP).At(40, 6, 70, 12),
        Label(IDC_STATIC, "中心Y").At(6, 22, 30, 10),
        Edit(1446, ES_AUTOHSCROLL | WS_TABSTOP).At(40, 20, 70, 12),
        Label(IDC_STATIC, "方向角").At(6, 36, 30, 10),
        Edit(1422, ES_AUTOHSCROLL | WS_TABSTOP).At(40, 34, 50, 12),
        Label(IDC_STATIC, "幅").At(6, 50, 30, 10),
        Edit(1439, ES_AUTOHSCROLL | WS_TABSTOP).At(40, 48, 50, 12),
        Check(1126, " L-R  (+)-(-) 区間計算").At(6, 64, 110, 10),
        Check(1110, "中心移動").Style(PUSH_LIKE).At(116, 6, 50, 14),
        Group(IDC_STATIC, "参照").At(170, 2, 74, 76),
        Radio(1308, "しない").Style(WS_GROUP | WS_TABSTOP).At(176, 12, 60, 10),
        Radio(1310, "DXF端点").At(176, 24, 60, 10),
        Radio(1306, "DXF線上").At(176, 36, 60, 10),
        Radio(1706, "ランダム点").At(176, 48, 60, 10),
        Radio(1305, "DXF交点").At(176, 60, 60, 10),
        Group(IDC_STATIC, "横断計算方法").At(6, 80, 238, 60),
        Radio(1586, "通常").Style(WS_GROUP | WS_TABSTOP).At(12, 92, 40, 10),
        Radio(1567, "横断間隔指定").At(12, 104, 60, 10),
        Edit(1598, ES_AUTOHSCROLL | WS_TABSTOP).At(76, 102, 50, 12),
        Radio(1539, "直線補間").Style(WS_GROUP).At(132, 104, 50, 10),
        Radio(1284, "曲線補間").At(186, 104, 50, 10),
        Check(1076, "面に沿わせる").At(12, 120, 70, 10),
        Check(1133, "計画面のみ").At(86, 120, 60, 10),
        Check(1501, "縦断線交点計算").At(150, 120, 80, 10).Hidden().Disabled(),
        OwnerDrawButton(2177, "横断計算").At(6, 146, 56, 16),
        Push(1747, "保存").At(66, 146, 40, 16),
        Push(1300, "DXF出力").At(110, 146, 50, 16),
        Push(2198, "簡易断面\n(作図専用)").At(164, 146, 50, 16).Hidden().Disabled(),
        Push(1737, "ランダム点追加").At(6, 168, 70, 16),
        Push(1738, "ＣＳＶ").At(80, 168, 40, 16),
        Push(1739, "クリップボード").At(124, 168, 60, 16),
        Push(1453, "閉じる").At(190, 190, 54, 16),
    };
    return t;
}();

// The nine output elements share one row layout, so their controls are generated from a table; the
// controls that do not repeat are appended afterwards.
const DialogTemplate kCrossOdnDxf = [] {
    DialogTemplate t = ModalDialog(2005, "十字横断DXF出力", 250, 240);
    // One table row: the ids of the layer edit, the colour edit and the colour combo. A colorEdit
    // of 0 means that the row has no colour edit, so 0 can never be used as a real id in that
    // column.
    struct Row {
        const char* label;
        int layer, colorEdit, combo;
    };
    // The first six rows have a colour edit; the outer frame and the two kinds of contour lines
    // have none. A row added here moves everything placed relative to y down by 16 units.
    const Row rows[] = {{"a-c", 1343, 1342, 1206},     {"b-d", 1347, 1346, 1207},   {"中心線", 1353, 1352, 1210},
                        {"DL 線", 1360, 1359, 1211},   {"L-R", 1404, 1403, 1218},   {"(-)-(+)", 1415, 1414, 1220},
                        {"外枠", 1416, 0, 1221},       {"主曲線", 1417, 0, 1222},    {"計曲線", 1418, 0, 1223}};
    // Top edge of the current row. After nine rows it has grown from 6 to 6 + 9 * 16 = 150, and
    // the controls below the table start from that value.
    int y = 6;
    // Controls are appended in reading order: label, layer, colour edit, combo. The second row,
    // for example, runs with y = 22, so its edits stand at 22 and its label at 24, which lines the
    // text up with the edits.
    for (const Row& r : rows) {
        t.controls.push_back(Label(IDC_STATIC, r.label).At(6, y + 2, 40, 10));
        t.controls.push_back(Edit(r.layer, ES_AUTOHSCROLL | WS_TABSTOP).At(50, y, 30, 12));
        // Hidden and disabled, the edit can neither be seen nor reached by Tab, but it holds a
        // value under its own id. It fits between the layer edit, which ends at 80, and the combo
        // at 108.
        if (r.colorEdit) t.controls.push_back(Edit(r.colorEdit, ES_AUTOHSCROLL).At(84, y, 20, 12).Hidden().Disabled());
        // CBS_HASSTRINGS makes the owner-drawn combo keep its item texts, so they can be read back
        // although the owner paints the items. The height of 120 covers the opened list; closed,
        // the combo fits the 16-unit row step.
        t.controls.push_back(Combo(r.combo, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS).At(108, y, 60, 120));
        y += 16;
    }
    // Built after the loop because the text height and the bottom buttons depend on the final y:
    // with nine rows they stand at 150 and 170. The column at x 176 uses fixed positions beside
    // the table. WS_GROUP on 1650 separates the 2D/3D pair from the four radios 0 to 3; without
    // it, choosing 2D would clear the number.
    const std::vector<DialogControl> more = {
        Label(IDC_STATIC, "文字高さ").At(6, y + 2, 40, 10),
        Edit(1355, ES_AUTOHSCROLL | WS_TABSTOP).At(50, y, 40, 12),
        Check(1111, "等高線出力").At(176, 6, 70, 10),
        Check(1112, "標高値出力").At(176, 20, 70, 10),
        Radio(1652, "0").Style(WS_GROUP).At(176, 34, 16, 10),
        Radio(1648, "1").At(194, 34, 16, 10),
        Radio(1649, "2").At(212, 34, 16, 10),
        Radio(1655, "3").At(230, 34, 16, 10),
        Radio(1650, "2D").Style(WS_GROUP).At(176, 50, 30, 10),
        Radio(1651, "3D").At(210, 50, 30, 10),
        Push(2200, "横断図出力").At(6, y + 20, 70, 16),
        Push(2201, "平面図出力").At(80, y + 20, 70, 16),
        Push(1072, "閉じる").At(190, y + 20, 54, 16),
    };
    // Appending keeps the generated rows first, so the order of the controls matches the layout
    // from top to bottom.
    t.controls.insert(t.controls.end(), more.begin(), more.end());
    return t;
}();

// The entries sit inside one popup because Windows tracks a submenu, not a menu bar, as a pop-up
// menu; the code that shows it takes the first submenu. The command ids 2165 to 2169 are not used
// by any control of window 2062, so its command handler can tell menu choices from button clicks.
const MenuTemplate kCrossSectionMenu = {2150, {
    Popup("横断", {
        MenuItem("拡大", 2169),
        MenuItem("移動", 2167),
        MenuSeparator(),
        MenuItem("測点追加", 2168),
        MenuItem("測点編集", 2165),
        MenuSeparator(),
        MenuItem("解除", 2166),
    }),
}};

} // namespace

// Makes the nine dialogs and the menu of this group known to the resource layer, by address; the
// objects are static and outlive every window. A template that is defined above but missing from
// this list is not registered. As the templates are built during static initialisation, the call
// belongs after it.
void RegisterSectionWindowResources()
{
    for (const DialogTemplate* t : {&kProfileWindow, &kProfileStationEdit, &kCrossSectionWindow, &kCrossSectionPointEdit,
                                     &kShiftWindow, &kQuickSectionWindow, &kExtractionWidth,
                                     &kCrossOdnWindow, &kCrossOdnDxf})
        RegisterDialogTemplate(t);
    RegisterMenuTemplate(&kCrossSectionMenu);
}
