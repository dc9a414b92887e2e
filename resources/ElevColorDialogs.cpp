// Dialog templates of the elevation colouring: the colour map (2068) with its
// three pages (2069-2071), the point colouring (2093), the three-colour stripe
// ramp (2031) and the slope and stripe legends (2105, 2109). Swatches are empty
// frames that the dialogs fill; their rectangles are the hit areas of clicks.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

namespace {

// Sets just the kind and id; every call chains At for the rectangle. The template holds no colour,
// so a swatch has nothing to show until the dialog paints it.
DialogControl Swatch(int id) { return Control(CtlKind::Frame, id); }
// Each call in this file leaves the text out, because these labels carry numbers that are known
// only once the dialog runs.
DialogControl RightText(int id, const char* text = "") { return Control(CtlKind::RightLabel, id, text); }

// Stripe swatches, entries 1-10 (left column, bottom to top) and 11-20 (right column).
constexpr int STRIPE_SWATCHES[20] = {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254,
                                     1255, 1256, 1257, 1258, 1259, 1260, 1261, 1262, 1263, 1265};
// Boundary labels 1-9 (left column) and 10-19 (right column).
constexpr int BOUNDARY_LABELS[19] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881,
                                     1882, 1883, 1884, 1885, 1886, 1887, 1888, 1889, 1890};
// Order on screen, left to right. The ids are not consecutive, so a clicked preset has to be found
// by its index in this array, not by subtracting a first id.
constexpr int PRESET_BUTTONS[7] = {1714, 1041, 1469, 1716, 2490, 1973, 1717};

// A row is one unit taller than its swatch, which leaves a gap of one unit between neighbours.
// GRID_TOP is the top of the highest row in the colour map; the pages and the slope legend share
// the row height but start at their own tops.
constexpr short ROW = 13, SWATCH_H = 12, GRID_TOP = 26;

// The colour map: range edits and switches on the left, the stripe area in the
// middle (the pages take its place in the other schemes), schemes and buttons
// on the right.
const DialogTemplate kContourMap = [] {
    // The template is built in a lambda that is called on the spot, so loops can fill it while the
    // finished object stays const.
    DialogTemplate t;
    t.id = 2068;
    t.style = WS_POPUP | WS_BORDER | WS_VISIBLE;
    t.cx = 292;
    t.cy = 232;
    // This assignment replaces the whole list, so it has to come before the loops that append to
    // it. The last entry, 1613, is hidden and measures 106 by 212, the size that Page gives the
    // three pages; change both together.
    t.controls = {
        Label(IDC_STATIC, "中心標高").At(5, 6, 40, 9),
        Edit(1368).At(48, 4, 50, 12),
        Label(IDC_STATIC, "ステップ").At(5, 20, 40, 9),
        Edit(1375).At(48, 18, 50, 12),
        Label(IDC_STATIC, "最高標高").At(5, 34, 40, 9),
        Edit(1370).At(48, 32, 50, 12),
        Label(IDC_STATIC, "最低標高").At(5, 48, 40, 9),
        Edit(1369).At(48, 46, 50, 12),
        Label(1904, "").At(5, 62, 93, 9),
        Label(1905, "").At(5, 72, 93, 9),
        Group(IDC_STATIC, "水面").At(5, 84, 93, 56),
        Check(1159, "表示").At(10, 95, 35, 10),
        Check(1160, "中抜き上").At(48, 95, 47, 10),
        Label(IDC_STATIC, "標高").At(10, 110, 20, 9),
        Edit(1406).At(32, 108, 62, 12),
        Check(1158, "透過").At(10, 124, 35, 10),
        Swatch(1560).At(60, 123, 20, 12),
        Check(1172, "文字色変更").At(5, 146, 93, 10),
        Check(1166, "陰影あり").At(5, 158, 93, 10),
        Check(1157, "中抜非表示").At(5, 170, 93, 10),
        Check(1179, "計画面のみ").At(5, 182, 93, 10),
        Check(1180, "頂点色を使う").At(5, 194, 93, 10),
        Check(2171, "表示").At(5, 206, 93, 10),
        Group(1472, "縞段彩色").At(104, 4, 110, 224),
        Control(CtlKind::Label, 1613, "").At(106, 14, 106, 212).Hidden(),
    };
    // Ten rows with two columns side by side. Entry 1 (k = 0) gets y = 26 + 9 * 13 = 143 and entry
    // 10 (k = 9) gets y = 26, so elevation rises upwards in each column and continues from the top
    // of the left one to the bottom of the right one.
    for (int k = 0; k < 10; ++k) {
        const short y = static_cast<short>(GRID_TOP + (9 - k) * ROW);
        // The ids come from the table because they do not follow the entry number: entry 2 is
        // 1264, entry 10 is 1254 and entry 20 is 1265.
        t.controls.push_back(Swatch(STRIPE_SWATCHES[k]).At(110, y, 14, SWATCH_H));
        t.controls.push_back(Swatch(STRIPE_SWATCHES[10 + k]).At(160, y, 14, SWATCH_H));
    }
    // Boundary i lies on the top edge of entry i (left) or at the foot of entry 11
    // and on the top edges of entries 11-19 (right).
    for (int i = 1; i <= 9; ++i) {
        // Labels are 8 units high, so the 4 subtracted centres the text on the edge. For i = 1, y
        // = 26 + 117 - 4 = 139 and the centre is 143, the top of entry 1.
        const short y = static_cast<short>(GRID_TOP + (10 - i) * ROW - 4);
        t.controls.push_back(RightText(BOUNDARY_LABELS[i - 1]).At(124, y, 34, 8));
    }
    // Twenty entries have 19 boundaries between them. Boundary 10 parts entries 10 and 11, which
    // stand in different columns, and its number is shown only in the right one.
    for (int i = 10; i <= 19; ++i) {
        // Boundary 10 gets 26 + 117 + 12 - 4 = 151, centred on the foot of entry 11 at 155.
        // Boundary 11 gets 139, centred on the top of that entry, and boundary 19 gets 35. The
        // arithmetic runs in int, hence the cast back to short.
        const short y = static_cast<short>(i == 10 ? GRID_TOP + 9 * ROW + SWATCH_H - 4 : GRID_TOP + (20 - i) * ROW - 4);
        t.controls.push_back(RightText(BOUNDARY_LABELS[i - 1]).At(174, y, 36, 8));
    }
    // The grid ends at 143 + 12 = 155, so the row for values outside the range starts just below
    // it. 2488 is the colour under the range and 2489 the one over it.
    t.controls.push_back(Label(IDC_STATIC, "範囲外 低い").At(110, 162, 42, 9));
    t.controls.push_back(Swatch(2488).At(152, 161, 14, 10));
    t.controls.push_back(Label(IDC_STATIC, "高い").At(172, 162, 18, 9));
    t.controls.push_back(Swatch(2489).At(192, 161, 14, 10));
    // Seven buttons 14 units apart run from x = 110 to 207, still inside the stripe frame that
    // ends at 214. An eighth would end at 221 and cross it.
    for (int i = 0; i < 7; ++i)
        t.controls.push_back(OwnerDrawButton(PRESET_BUTTONS[i]).At(static_cast<short>(110 + i * 14), 176, 13, 13));
    t.controls.push_back(Push(1199, "色指定").At(110, 194, 48, 14));
    t.controls.push_back(Push(1715, "初期化").At(162, 194, 48, 14));
    // WS_GROUP on 1633 and 1639 starts two separate radio groups, so picking a scheme does not
    // clear the choice of reference plane. WS_GROUP on button 1190 ends the second group; without
    // it the buttons would belong to that group for the arrow keys.
    for (const DialogControl& c : {
             Group(IDC_STATIC, "配色").At(218, 4, 70, 62),
             Radio(1633, "縞段彩", WS_GROUP | WS_TABSTOP).At(222, 14, 64, 10),
             Radio(1636, "グラデーション").At(222, 26, 64, 10),
             Radio(1637, "鳥瞰図配色").At(222, 38, 64, 10),
             Radio(1638, "傾斜値段彩").At(222, 50, 64, 10),
             Group(IDC_STATIC, "段彩基準").At(218, 70, 70, 36),
             Radio(1639, "水平面", WS_GROUP | WS_TABSTOP).At(222, 80, 64, 10),
             Radio(1640, "傾斜面").At(222, 92, 64, 10),
             Push(1190, "設定呼出").Style(WS_GROUP).At(218, 114, 70, 14),
             Push(1191, "設定保存").At(218, 132, 70, 14),
             DefPush(IDOK, "OK").At(218, 196, 70, 14),
             Push(IDCANCEL, "キャンセル").At(218, 213, 70, 14),
         })
        t.controls.push_back(c);
    return t;
}();

// A page over the stripe area of the colour map.
DialogTemplate Page(int id)
{
    DialogTemplate t;
    t.id = id;
    // WS_CHILD without WS_VISIBLE: a page lives inside a parent window, and this template does not
    // ask for it to be shown.
    t.style = WS_CHILD;
    t.cx = 106;
    t.cy = 212;
    return t;
}

// Appends one label and one swatch per row, from y = 4 downwards in steps of 12. The swatches are
// 10 high, so four rows end at 50 and five at 62; controls placed below by the caller must start
// after that.
void AddColorRows(DialogTemplate& t, std::initializer_list<std::pair<int, const char*>> rows)
{
    short y = 4;
    for (const auto& [id, label] : rows) {
        t.controls.push_back(Label(IDC_STATIC, label).At(4, static_cast<short>(y + 1), 62, 9));
        t.controls.push_back(Swatch(id).At(70, y, 30, 10));
        y += 12;
    }
}

// Gradient colours, light direction and the inclined reference plane.
const DialogTemplate kPage51 = [] {
    DialogTemplate t = Page(2069);
    // The pages use ids of the map's own stripe swatches again: 1253 is stripe entry 1 there and
    // the strongest negative colour here. An id is unique only within its dialog, so look a
    // control up through the window of its page.
    AddColorRows(t, {{1253, "マイナス側最大"}, {1264, "マイナス側最小"}, {1266, "プラス側最小"}, {1267, "プラス側最大"}});
    // The 50 by 50 light field starts at x = 28, which centres it on the page width of 106. Slope
    // has two fields side by side, 1325 in degrees and 1326 in percent. BS_PUSHLIKE makes check
    // box 1076 look like a button that stays down while it is on.
    for (const DialogControl& c : {
             Label(IDC_STATIC, "光源方向").At(4, 54, 60, 9),
             Swatch(1538).At(28, 64, 50, 50),
             Group(IDC_STATIC, "傾斜面").At(2, 118, 102, 92),
             Label(IDC_STATIC, "X").At(6, 130, 12, 9),
             Edit(1314).At(20, 128, 80, 11),
             Label(IDC_STATIC, "Y").At(6, 142, 12, 9),
             Edit(1320).At(20, 140, 80, 11),
             Label(IDC_STATIC, "H").At(6, 154, 12, 9),
             Edit(1321).At(20, 152, 80, 11),
             Label(IDC_STATIC, "方向(度)").At(6, 166, 36, 9),
             Edit(1324).At(44, 164, 56, 11),
             Label(IDC_STATIC, "傾斜(度)").At(6, 178, 32, 9),
             Edit(1325).At(38, 176, 27, 11),
             Label(IDC_STATIC, "(%)").At(66, 178, 11, 9),
             Edit(1326).At(77, 176, 25, 11),
             Check(1076, "マウス 目標点 ON").Style(BS_PUSHLIKE).At(6, 191, 94, 14),
         })
        t.controls.push_back(c);
    return t;
}();

// Surface-kind colours and light direction.
const DialogTemplate kPage52 = [] {
    DialogTemplate t = Page(2070);
    // Five rows here against four on page 2069, so the light direction below sits 12 units lower
    // than there.
    AddColorRows(t, {{1253, "現況面"}, {1264, "路面"}, {1266, "法面"}, {1267, "拡張"}, {1268, "水面"}});
    t.controls.push_back(Label(IDC_STATIC, "光源方向").At(4, 66, 60, 9));
    t.controls.push_back(Swatch(1538).At(28, 76, 50, 50));
    return t;
}();

// Slope class colours, maximum slope, two-colour display and the slope-line
// values kept hidden.
const DialogTemplate kPage53 = [] {
    DialogTemplate t = Page(2071);
    constexpr int classes[10] = {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254};
    constexpr int labels[10] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881};
    // Class 1 is at the bottom (y = 8 + 117 = 125) and class 10 at the top (y = 8). Each label
    // stands level with its swatch, not on an edge, so a number belongs to one class and there are
    // ten of them.
    for (int k = 0; k < 10; ++k) {
        const short y = static_cast<short>(8 + (9 - k) * ROW);
        t.controls.push_back(Swatch(classes[k]).At(6, y, 14, SWATCH_H));
        t.controls.push_back(RightText(labels[k]).At(20, y, 28, 9));
    }
    // The slope-line controls exist with their ids although they are hidden, so their values can
    // still be set and read. The check box and both edits are disabled as well: making one visible
    // is not enough to let the user change it.
    for (const DialogControl& c : {
             Check(1097, "2色表示").At(54, 8, 48, 10),
             Label(IDC_STATIC, "水平").At(54, 22, 30, 9),
             Swatch(1255).At(86, 21, 16, 10),
             Label(IDC_STATIC, "最大傾斜").At(54, 34, 30, 9),
             Swatch(1256).At(86, 33, 16, 10),
             Label(IDC_STATIC, "最大傾斜角").At(4, 144, 48, 9),
             Edit(1429).At(54, 142, 44, 11),
             Check(1169, "傾斜線 表示する").At(4, 160, 98, 10).Hidden().Disabled(),
             Label(IDC_STATIC, "急傾斜 度").At(4, 174, 48, 9).Hidden(),
             Edit(1451).At(54, 172, 44, 11).Hidden().Disabled(),
             Label(IDC_STATIC, "緩傾斜 度").At(4, 188, 48, 9).Hidden(),
             Edit(1450).At(54, 186, 44, 11).Hidden().Disabled(),
         })
        t.controls.push_back(c);
    return t;
}();

// Point colouring while no TIN exists.
const DialogTemplate kContourRnd = [] {
    DialogTemplate t = ToolWindowDialog(2093, "頂点段彩設定", 170, 150, WS_VISIBLE);
    // The colour rows end at x = 100, which leaves room for the MAX and MIN readings at x = 106
    // beside the first two rows.
    AddColorRows(t, {{1253, "マイナス側最大"}, {1264, "マイナス側最小"}, {1266, "プラス側最小"}, {1267, "プラス側最大"}});
    for (const DialogControl& c : {
             Label(IDC_STATIC, "MAX").At(106, 5, 20, 9),
             RightText(1880).At(126, 5, 40, 9),
             Label(IDC_STATIC, "MIN").At(106, 17, 20, 9),
             RightText(1891).At(126, 17, 40, 9),
             Label(IDC_STATIC, "中心標高").At(4, 58, 40, 9),
             Edit(1368).At(48, 56, 60, 12),
             Label(IDC_STATIC, "最高標高").At(4, 72, 40, 9),
             Edit(1370).At(48, 70, 60, 12),
             Label(IDC_STATIC, "最低標高").At(4, 86, 40, 9),
             Edit(1369).At(48, 84, 60, 12),
             Check(1076, "既存色情報を残す").At(4, 102, 100, 10),
             Check(1085, "色情報を更新する").At(4, 114, 100, 10),
             Push(1048, "全クリア").At(4, 130, 50, 14),
             DefPush(IDOK, "適用").At(60, 130, 50, 14),
             Push(IDCANCEL, "閉じる").At(116, 130, 50, 14),
         })
        t.controls.push_back(c);
    return t;
}();

// The three colours of the stripe ramp.
const DialogTemplate kGcolSet = [] {
    DialogTemplate t;
    t.id = 2031;
    t.caption = "縞段彩色指定";
    t.cx = 120;
    t.cy = 76;
    // High stands on top, so the ids fall downwards: 1266, 1264, 1253. The buttons report 1765 and
    // 1072 instead of IDOK and IDCANCEL, and the dialog code has to end the dialog on those
    // numbers.
    t.controls = {
        Label(IDC_STATIC, "高").At(6, 7, 14, 9),
        Swatch(1266).At(22, 5, 30, 12),
        Label(IDC_STATIC, "中").At(6, 23, 14, 9),
        Swatch(1264).At(22, 21, 30, 12),
        Check(1076, "←無視").At(56, 22, 50, 10),
        Label(IDC_STATIC, "低").At(6, 39, 14, 9),
        Swatch(1253).At(22, 37, 30, 12),
        DefPush(1765, "登録").At(6, 56, 50, 14),
        Push(1072, "中止").At(62, 56, 50, 14),
    };
    return t;
}();

// The slope legend: ten class swatches with their upper angles, and the folded
// DXF export of the triangles of an angle range.
const DialogTemplate kSlopeDisp = [] {
    DialogTemplate t = ToolWindowDialog(2105, "傾斜色", 62, 246, WS_VISIBLE);
    t.controls.push_back(Group(IDC_STATIC, "  色     角度").At(2, 2, 58, 142));
    constexpr int swatches[10] = {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254};
    constexpr int labels[10] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881};
    // Same ids and order as on page 2071, from y = 129 for the lowest class up to 12. The last
    // swatch ends at 141, inside the frame that closes at 144.
    for (int k = 0; k < 10; ++k) {
        const short y = static_cast<short>(12 + (9 - k) * ROW);
        t.controls.push_back(Swatch(swatches[k]).At(8, y, 16, SWATCH_H));
        t.controls.push_back(RightText(labels[k]).At(26, y + 1, 30, 9));
    }
    // Check box 1116 ends at y = 158 and the export fields start at 172, so the export part forms
    // one block at the foot of the window.
    for (const DialogControl& c : {
             Check(1116, "DXF出力").At(4, 148, 54, 10),
             Label(IDC_STATIC, "最小角").At(4, 174, 26, 9),
             Edit(1408).At(32, 172, 26, 11),
             Label(IDC_STATIC, "最大角").At(4, 187, 26, 9),
             Edit(1407).At(32, 185, 26, 11),
             Label(IDC_STATIC, "レイヤ").At(4, 200, 26, 9),
             Edit(1386).At(32, 198, 26, 11),
             Label(IDC_STATIC, "色番号").At(4, 213, 26, 9),
             Edit(1356).At(32, 211, 26, 11),
             Push(1309, "出力開始").At(4, 226, 54, 14),
         })
        t.controls.push_back(c);
    return t;
}();

// The stripe legend: 22 swatches from below the range to above it, with the
// elevation of each boundary beside it.
const DialogTemplate kStripeDisp = [] {
    DialogTemplate t = ToolWindowDialog(2109, "縞段彩色", 74, 292, WS_VISIBLE);
    t.controls.push_back(Group(IDC_STATIC, "   色    ").At(2, 2, 70, 286));
    // The 20 stripe ids of the colour map in the same order, with 1274 put before them for below
    // the range and 1273 after them for above. Index k is therefore stripe entry k for 1 to 20.
    constexpr int swatches[22] = {1274, 1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254,
                                  1255, 1256, 1257, 1258, 1259, 1260, 1261, 1262, 1263, 1265, 1273};
    // One fewer than the swatches, as a boundary lies between two of them. 1900 and 1892 are the
    // lower and upper limits of the range; the 19 between them match the map's boundary labels.
    constexpr int labels[21] = {1900, 1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881,
                                1882, 1883, 1884, 1885, 1886, 1887, 1888, 1889, 1890, 1892};
    constexpr short row = 12, top = 14;
    // From y = 14 + 21 * 12 = 266 at the bottom up to 14.
    for (int k = 0; k < 22; ++k)
        t.controls.push_back(Swatch(swatches[k]).At(8, static_cast<short>(top + (21 - k) * row), 16, 11));
    // Label k is centred on the top edge of swatch k: label 0 has y = 262 and its middle at 266,
    // between swatches 0 and 1. The top swatch has no label on its upper edge.
    for (int k = 0; k < 21; ++k)
        t.controls.push_back(RightText(labels[k]).At(26, static_cast<short>(top + (21 - k) * row - 4), 44, 8));
    return t;
}();

} // namespace

// Hands over pointers to objects that live as long as the program. They are built during static
// initialisation, so call this after that stage and not from a static object of another file,
// where they might still be empty.
void RegisterElevColorDialogTemplates()
{
    // A new template has to be added to this list, or its id stays unregistered.
    for (const DialogTemplate* t : {&kContourMap, &kPage51, &kPage52, &kPage53, &kContourRnd, &kGcolSet, &kSlopeDisp,
                                    &kStripeDisp})
        RegisterDialogTemplate(t);
}
