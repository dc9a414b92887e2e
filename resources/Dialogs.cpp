// Dialog templates of the program: controls by id, kind, text and style, with
// dialog-unit positions where they are fixed and the automatic layout elsewhere.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

#include <initializer_list>
#include <utility>

namespace {

// The shared progress window: painted text only.
const DialogTemplate kProgress = [] {
    // With no controls in the template there is nothing to address by id; whatever the window
    // shows has to be drawn by its own code.
    DialogTemplate t;
    t.id = 114;
    t.caption = "三角網計算中";
    t.style = 0x90C00840;
    t.cx = 165;
    t.cy = 61;
    return t;
}();

// The progress window of the section and mesh calculations: a fixed line and two
// lines the calculation writes; no caption.
const DialogTemplate kJdnInfo = [] {
    DialogTemplate t;
    t.id = 2041;
    // Without WS_CAPTION and WS_SYSMENU the user can neither drag nor close the window while a
    // calculation runs. Code has to take it down at the end.
    t.style = WS_POPUP | WS_VISIBLE | WS_BORDER;
    t.cx = 180;
    t.cy = 52;
    // Only the two lines with ids 1294 and 1295 can be addressed. Their bracketed text is a
    // placeholder until the first counts are written.
    t.controls = {
        Label(IDC_STATIC, "計算処理中です。").At(10, 8, 160, 10),
        Label(1294, "レコード番号[      ]/[      ]").At(10, 22, 160, 10),
        Label(1295, "レコード番号[      ]/[      ]").At(10, 36, 160, 10),
    };
    return t;
}();

// The centred message dialog; it shrinks to nothing before it is seen.
const DialogTemplate kShadow = [] {
    DialogTemplate t;
    t.id = 123;
    t.caption = "Dialog";
    // The label says that this dialog exists to show message boxes in the middle of the screen
    // wherever they are called from, and that it must not be used for anything else.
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
    // No control has a position, so the layout places them and only the width is fixed. The radio
    // ids jump from 1633 to 1636, so the number of digits cannot be had by subtracting ids. The
    // choices for 4 to 6 digits still exist as controls but are hidden and disabled, and WS_GROUP
    // on 1122 closes the radio group.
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

// The kind of a hole polygon, asked before the hole is applied.
const DialogTemplate kHoleKind = [] {
    DialogTemplate t;
    t.id = 2033;
    t.caption = "中抜登録";
    // The radio ids are neither consecutive nor in screen order: the third choice, 1637, is lower
    // than the first, 1666. A call that takes an id range must span 1637 to 1699. OK is 1065 here,
    // not IDOK.
    t.controls = {
        Group(IDC_STATIC, "種別"),
        Radio(1666, "等高線", WS_GROUP | WS_TABSTOP),
        Radio(1699, "面積体積"),
        Radio(1637, "三角網削除\n（トンネル開口部）"),
        DefPush(1065, "OK").Style(WS_GROUP),
    };
    return t;
}();

// Holes by the kind of ground of the triangles (modeless).
const DialogTemplate kHoleSet = [] {
    DialogTemplate t;
    t.id = 2021;
    t.caption = "中抜登録";
    // These are check boxes, so several kinds of ground can be chosen together before 1068 or 1062
    // is pressed. The closing button is 1063, so a handler for IDCANCEL alone would miss it.
    t.controls = {
        Check(1118, "現況"),
        Check(1133, "計画 (_C,_F)"),
        Check(1129, "法 (_N)"),
        Check(1147, "水面 (_W)"),
        Check(1108, "建物 (_H)"),
        Push(1068, "中抜登録"),
        Push(1062, "解除"),
        Push(1063, "閉じる"),
    };
    return t;
}();

// The automatic outline: the maximum distance and the run button.
const DialogTemplate kBndAuto = [] {
    DialogTemplate t;
    t.id = 1987;
    t.caption = "外周自動設定";
    t.cx = 170;
    t.cy = 52;
    // The run button has its own id instead of IDOK, so standard IDOK handling, which ends a
    // dialog, is not triggered by a run.
    t.controls = {
        Group(IDC_STATIC, "最大距離").At(7, 4, 156, 26),
        Edit(1563).At(14, 13, 80, 12),
        Label(IDC_STATIC, "m").At(98, 15, 10, 10),
        Push(2126, "実行").Style(WS_GROUP).At(40, 34, 58, 14),
        Push(IDCANCEL, "閉じる").At(104, 34, 58, 14),
    };
    return t;
}();

// How generated points are saved.
const DialogTemplate kCrossSave = [] {
    DialogTemplate t;
    t.id = 2003;
    t.caption = "発生点保存方法選択";
    t.cx = 200;
    t.cy = 118;
    // There are two separate radio groups, each opened by WS_GROUP: 1637 and 1638 choose valid or
    // invalid points, 1633 and 1636 choose a separate file or the current data. Check them with
    // two ranges; a single range from 1633 to 1638 would clear one of the two answers.
    t.controls = {
        Label(2467, "").At(8, 6, 180, 10),
        Label(IDC_STATIC, "点名").At(8, 22, 30, 10),
        Edit(1437).At(40, 20, 100, 12),
        Radio(1637, "有効点", WS_GROUP | WS_TABSTOP).At(8, 40, 60, 10),
        Radio(1638, "無効点").At(80, 40, 60, 10),
        Radio(1633, "別ファイルとして保存する", WS_GROUP | WS_TABSTOP).At(8, 58, 180, 10),
        Radio(1636, "現在のデータに追加する").At(8, 72, 180, 10),
        Push(IDOK, "OK").Style(WS_GROUP).At(70, 96, 58, 14),
        Push(IDCANCEL, "キャンセル").At(134, 96, 58, 14),
    };
    return t;
}();

// How the merged random data are registered and how far the outline is widened.
const DialogTemplate kRndComp = [] {
    DialogTemplate t;
    t.id = 2096;
    t.caption = "ランダムデータの合成";
    t.cx = 170;
    t.cy = 96;
    // There is no OK button. Either push button both picks the way of registering and starts it,
    // so the width in edit 1314 has to be read when that button is pressed.
    t.controls = {
        Label(IDC_STATIC, "合成データの登録方法\nを選択してください。").At(8, 6, 150, 20),
        Push(2197, "現在のデータに追加").At(8, 30, 154, 14),
        Push(1456, "新規ファイルに保存").At(8, 48, 154, 14),
        Label(IDC_STATIC, "拡張する外周幅").At(8, 72, 70, 10),
        Edit(1314).At(82, 70, 80, 12),
    };
    return t;
}();

// The grid interval of the coordinate grid.
const DialogTemplate kHouganSet = [] {
    DialogTemplate t;
    t.id = 2034;
    t.caption = "方眼間隔の設定";
    t.cx = 140;
    t.cy = 40;
    // Id 1314 is also an edit in several other dialogs of this file. Control ids need to be unique
    // only within one dialog, so the meaning of 1314 depends on the dialog it is read from.
    t.controls = {
        Edit(1314).At(8, 12, 70, 12),
        Label(IDC_STATIC, "m").At(82, 14, 10, 10),
        DefPush(IDOK, "OK").At(98, 11, 36, 14),
    };
    return t;
}();

// The light direction of the shaded view (modeless): a click in the picture sets it.
const DialogTemplate kLightSet = [] {
    DialogTemplate t;
    t.id = 2045;
    t.caption = "光源設定";
    t.cx = 120;
    t.cy = 120;
    // The frame is 108 by 108 dialog units, but horizontal and vertical units are derived
    // separately from the font, so it need not be square in pixels. Code that turns a click into a
    // direction should measure the frame rather than assume equal sides.
    t.controls = {
        Control(CtlKind::Frame, 1538).At(6, 6, 108, 108),
    };
    return t;
}();

// The settings of a map import: layer and colour per feature kind, text
// height and the plane zone.
struct stMapImportRow {
    const char* label;
    // Control ids, not values: layer is the id of the row's edit and color the id of its combo
    // box.
    int layer, color;
};
// Builds one row for each entry and puts the common controls below the last one. The window size
// is fixed at 206 by 228 and does not grow with the rows. Ten rows just fit: y ends at 166 and the
// bottom buttons span 208 to 222. An eleventh row would move them to 223 to 237, past the lower
// edge.
DialogTemplate MapImportOptions(int id, const char* caption, const std::vector<stMapImportRow>& rows)
{
    DialogTemplate t = ModalDialog(id, caption, 206, 228);
    t.controls = {
        Label(IDC_STATIC, "レイヤ").At(64, 4, 40, 9),
        Label(IDC_STATIC, "色").At(110, 4, 40, 9),
    };
    short y = 16;
    for (const auto& row : rows) {
        t.controls.push_back(Label(IDC_STATIC, row.label).At(6, static_cast<short>(y + 2), 56, 9));
        t.controls.push_back(Edit(row.layer, ES_RIGHT).At(64, y, 40, 12));
        // The height of 120 covers the opened list, not the closed box, which is why rows only 15
        // units apart can each have it. CBS_HASSTRINGS keeps the item texts in the control
        // although the items are owner-drawn.
        t.controls.push_back(Combo(row.color, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS).At(110, y, 60, 120));
        y += 15;
    }
    // From here y is the end of the rows, and the offsets are counted from it. With ten rows the
    // zone button is at 170, the text height at 188 and the final buttons at 208.
    t.controls.push_back(Push(1766, "座標系指定").At(6, static_cast<short>(y + 4), 60, 14));
    t.controls.push_back(Label(1865, "").At(72, static_cast<short>(y + 7), 40, 9));
    t.controls.push_back(Label(IDC_STATIC, "文字高さ").At(6, static_cast<short>(y + 24), 40, 9));
    t.controls.push_back(Edit(1434, ES_RIGHT).At(64, static_cast<short>(y + 22), 40, 12));
    t.controls.push_back(DefPush(1793, "開始").At(94, static_cast<short>(y + 42), 50, 14));
    t.controls.push_back(Push(1878, "中止").At(150, static_cast<short>(y + 42), 50, 14));
    return t;
}

// The rows for 主曲線, 計曲線 and 海 use the same id pairs as the first three rows of the XML dialog,
// where 1396 and 1224 stand for 海岸線. Code that handles both dialogs must keep these pairs in step.
const DialogTemplate kHtfInput = MapImportOptions(2035, "HTF input",
    {{"主曲線", 1428, 1223}, {"計曲線", 1383, 1215}, {"補助曲線", 1390, 1214}, {"海", 1396, 1224},
     {"主要河川", 1393, 1219}, {"詳細河川", 1397, 1225}, {"湖沼", 1392, 1217}, {"湖沼（小）", 1398, 1226},
     {"湿地", 1400, 1228}, {"その他", 1399, 1227}});

// Apart from the first three, the id pairs here do not occur in the HTF dialog, so shared code
// cannot assume that every row exists in both.
const DialogTemplate kXmlInput = MapImportOptions(2121, "XML input",
    {{"主曲線", 1428, 1223}, {"計曲線", 1383, 1215}, {"海岸線", 1396, 1224}, {"行政区画線", 1389, 1213},
     {"基準点", 1391, 1216}, {"道路縁", 1395, 1222}, {"軌道中心線", 1394, 1221}, {"標高点", 1388, 1212},
     {"水涯線", 1401, 1230}, {"建物外周線", 1387, 1209}});

// The parts of the viewer folder; the title comes from the frame's menu.
const DialogTemplate kSelectVistolaOutput = [] {
    DialogTemplate t = ModalDialog(2583, "出力データ選択", 220, 170);
    // Labels 2467 and 1795 start empty and are filled at run time. The owner-drawn buttons, OK and
    // Cancel included, are painted by the code that handles WM_DRAWITEM; without it they would
    // stay blank.
    t.controls = {
        Check(1086, "テキストフラグ").At(10, 8, 120, 10),
        Check(1087, "縦横断データ").At(10, 22, 120, 10),
        Check(1088, "DXF データ").At(10, 36, 120, 10),
        Check(1089, "等高線 データ").At(10, 50, 120, 10),
        Check(1085, "背景画像 (主画像)").At(10, 68, 200, 10),
        OwnerDrawButton(1052, "背景保存").At(10, 82, 60, 16),
        Label(2467, "").At(76, 84, 136, 18),
        Label(1795, "").At(10, 108, 200, 34),
        OwnerDrawButton(IDOK, "作 成").At(76, 148, 64, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(146, 148, 64, 16),
    };
    return t;
}();

// The breakline window (modeless, bound to its mode).
const DialogTemplate kBreakLine = [] {
    DialogTemplate t;
    t.id = 408;
    t.caption = "ブレークライン作成";
    t.cx = 200;
    t.cy = 150;
    // Two of the height choices need a number: 1637 adds the value in edit 1314 to the surface
    // height, and 1638 uses the value in edit 1320 as the height itself. The edits between the
    // radio buttons do not split the group, because the next WS_GROUP is on check box 1076.
    t.controls = {
        Group(IDC_STATIC, "発生点の標高").At(6, 4, 188, 76),
        Radio(1633, "三角網上の高さを使用", WS_GROUP | WS_TABSTOP).At(12, 16, 170, 10),
        Radio(1636, "始点 - 終点 比例標高").At(12, 28, 170, 10),
        Radio(1637, "三角網上の高さ+指定標高").At(12, 40, 110, 10),
        Edit(1314).At(126, 39, 60, 12),
        Radio(1638, "指定標高").At(12, 56, 110, 10),
        Edit(1320).At(126, 55, 60, 12),
        Check(1076, "計算前の状態を保存").Style(WS_GROUP).At(8, 84, 120, 10),
        Push(1048, "ブレークライン作成").At(6, 98, 92, 14),
        Push(1052, "戻る").At(102, 98, 44, 14),
        Push(1053, "全体三角網計算").At(6, 116, 92, 14),
        Label(2467, "").At(102, 114, 92, 22),
        Control(CtlKind::Progress, 2590).At(6, 136, 188, 8),
    };
    return t;
}();

// The overview window: resizable, no controls.
const DialogTemplate kAllView = [] {
    DialogTemplate t;
    t.id = 112;
    t.caption = "   全体図";
    // WS_VISIBLE is absent, so the window has to be shown explicitly after creation. With
    // WS_THICKFRAME the 160 by 120 units below are only the starting size.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 160;
    t.cy = 120;
    return t;
}();

// The main command bar: 19 owner-drawn icon buttons in a row; the bar lays
// them out itself and adds the exaggeration label and field at run time.
const DialogTemplate kTopBar = [] {
    DialogTemplate t;
    t.id = 179;
    t.style = WS_CHILD;
    // The ids are command ids shared with the menus, for example 2425 for ID_VIEW_ZOOM_RECT and
    // 2385 for ID_SETTINGS, so a click sends the same command as the menu item. An id changed in
    // CommandIds.h must be changed here too.
    const int ids[] = {57601, 57603, 2425, 2239, 2423, 167, 2227, 2475, 2224, 2225,
                       2226, 2228, 2231, 2230, 2266, 2297, 2233, 2385, 2416};
    short x = 0;
    for (int id : ids) {
        t.controls.push_back(OwnerDrawButton(id).At(x, 0, 30, 20));
        x += 30;
    }
    // After the loop x is the total width: 19 buttons of 30 units give 570.
    t.cx = x;
    t.cy = 20;
    return t;
}();

// The layer bar: 26 owner-drawn caption buttons in a row, laid out by the bar.
const DialogTemplate kUnderBar = [] {
    DialogTemplate t;
    t.id = 176;
    t.style = WS_CHILD;
    // Some ids, such as 2425, 2423 and 2239, are on the main command bar as well. That causes no
    // clash because the two bars are separate windows, but code that updates a button's state has
    // to reach both.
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
    // 26 buttons of 30 units make the template 780 wide. Adding an entry to the list widens it
    // without further changes.
    t.cx = x;
    t.cy = 12;
    return t;
}();

// A side bar: caption buttons 12 dialog units apart in one column (the bar
// lays them out itself).
DialogTemplate SideBar(int id, short cx, short cy, std::initializer_list<std::pair<int, const char*>> buttons)
{
    // The height comes from the caller and is not worked out from the list. Bar 177 has seven
    // buttons, which fill its 84 units exactly; bar 219 has nineteen, which end at 228 of 248.
    // When a button is added, check that cy still covers 12 units for each.
    DialogTemplate t;
    t.id = id;
    t.style = WS_CHILD;
    t.cx = cx;
    t.cy = cy;
    short y = 0;
    for (const auto& [button, caption] : buttons) {
        t.controls.push_back(OwnerDrawButton(button, caption).At(0, y, cx, 12));
        y += 12;
    }
    return t;
}

// Bar 177 is the chooser: most of its buttons carry the ID_SIDE_BAR_ commands, such as 2407 for
// ID_SIDE_BAR_GEO. The other bars hold the working commands, and a command may stand on more than
// one of them, as 2345 does on 218 and 219 and 2403 on 178 and 220.
const DialogTemplate kSideBars[] = {
    SideBar(177, 40, 84, {{2407, " 地  形 "}, {2257, " 断  面 "}, {2343, " 計  画 "}, {2314, "メッシュ"},
                          {2255, "スライス"}, {397, " 出来形 "}, {2234, " その他 "}}),
    SideBar(178, 60, 324, {{2337, "重複点"}, {2334, "外周指定"}, {2331, "自動外周"}, {2330, "外周全削除"},
                           {2333, "部分削除"}, {2332, "部分変更"}, {2399, "三角網計算"}, {2403, "三角網編集"},
                           {2283, "部分計算"}, {2282, "中抜登録"}, {2281, "中抜削除"}, {2280, "中抜解除"},
                           {2279, "中抜反転"}, {2247, "等高線"}, {2353, "点編集"}, {2351, "マウス"}, {2349, "２点間"},
                           {2352, "オフセット"}, {2350, "４点交点"}, {2358, "平  行"}, {2355, "有効無効"},
                           {2354, "一括編集"}, {2369, "ラスター追跡"}, {2371, "一覧表"}, {2367, "簡易断面"},
                           {2409, "ベクトル作成"}}),
    SideBar(218, 60, 196, {{2313, "メッシュ登録"}, {2300, "計算範囲"}, {2301, "標高計算"}, {2304, "標高編集"},
                           {2317, "メッシュ土量"}, {2345, "プラス杭"}, {2305, "縦横断"}, {2322, "横断テキスト"},
                           {2321, "横断表示"}, {2291, "縦断表示"}, {2326, "平均土量"}, {2311, "メッシュ作画"},
                           {2323, "横断図"}, {2292, "縦断図"}, {2274, "メッシュグラフ"}}),
    SideBar(219, 60, 248, {{2289, "IP 一覧"}, {2290, "IP 入力"}, {2288, "IP 挿入"}, {2287, "IP 編集"},
                           {2286, "IP 削除"}, {2345, "プラス杭"}, {2376, "路線計算"}, {2380, "任意断面"},
                           {2379, "路線一覧"}, {2377, "路線削除"}, {2420, "曲線要素"}, {2405, "三角網縦横断"},
                           {2251, "等高線縦横断"}, {2321, "横断表示"}, {2291, "縦断表示"}, {2326, "平均土量"},
                           {2322, "横断テキスト"}, {2292, "縦断図"}, {2323, "横断図"}}),
    SideBar(220, 60, 96, {{2252, "面積計算"}, {2256, "有効無効"}, {2250, "面積情報"}, {2237, "面積一覧"},
                          {2248, "数量計算"}, {2249, "数量一覧"}, {2403, "三角網編集"}, {2353, "点編集"}}),
    SideBar(221, 60, 48, {{2295, "縦断計画"}, {2296, "拡幅片勾配"}, {2383, "定規図"}, {2315, "横断計画"}}),
    SideBar(222, 60, 48, {{419, "点 密 度"}, {399, " 土  工 "}, {412, "舗 装 工"}, {413, "浚 渫 工"}}),
    SideBar(223, 60, 60, {{2422, "座標変換"}, {2370, "変化量出力"}, {2267, "TIN変換"}, {2258, "データクリーナ"},
                          {2419, "XYZメッシュ"}}),
};

// The save reminder: three buttons in one row.
const DialogTemplate kBackupMsg = [] {
    DialogTemplate t;
    t.id = 1989;
    t.caption = "ランダムファイル保存確認";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    t.cx = 190;
    t.cy = 24;
    // None of the three ways of saving is a refusal. The close box in the caption is the way to
    // leave without choosing, and it arrives as IDCANCEL instead of one of these ids.
    t.controls = {
        Push(1747, "上書保存").At(5, 5, 50, 14),
        Push(1748, "名前を付けて保存").At(58, 5, 70, 14),
        Push(1749, "一時ファイルに保存").At(131, 5, 55, 14),
    };
    return t;
}();

// The version box.
const DialogTemplate kAbout = [] {
    DialogTemplate t;
    t.id = 1983;
    t.caption = "バージョン情報";
    t.cx = 200;
    t.cy = 100;
    // For an icon control the text names the icon resource and is not a caption. The five labels
    // with ids are empty here and get their text at run time.
    t.controls = {
        Control(CtlKind::Icon, IDC_STATIC, "128").At(10, 10, 20, 20),
        Label(1782, "").At(40, 10, 150, 10),
        Label(1970, "").At(40, 22, 150, 10),
        Label(1966, "").At(40, 34, 150, 10),
        Label(1286, "").At(40, 46, 150, 10),
        Label(1967, "").At(40, 58, 150, 10),
        OwnerDrawButton(1052, "プログラムの場所を開く").At(10, 76, 110, 16),
        DefPush(IDOK, "OK").At(140, 76, 50, 16),
    };
    return t;
}();

// The selection-shape palette of the batch edit: three push-like shape
// buttons and the hidden end button; a caption bar without text.
const DialogTemplate kSelBoxPoly = [] {
    DialogTemplate t;
    t.id = 2101;
    // There is no WS_SYSMENU, so the palette has no close box.
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 96;
    t.cy = 28;
    // The shapes are check boxes drawn as buttons, so Windows does not release one when another is
    // pressed; the handler has to keep a single shape active. With BS_ICON they show a picture
    // that must be set at run time. The end button lies over the first shape, which works only
    // while it stays hidden.
    t.controls = {
        Check(1060, "矩形").Style(BS_PUSHLIKE | BS_ICON).At(3, 3, 28, 22),
        Check(1066, "多角形").Style(BS_PUSHLIKE | BS_ICON).At(34, 3, 28, 22),
        Check(1067, "投げ縄").Style(BS_PUSHLIKE | BS_ICON).At(65, 3, 28, 22),
        OwnerDrawButton(1061, "編集を終了").At(3, 3, 10, 10).Hidden(),
    };
    return t;
}();

// A position typed in; the caller sets the caption.
const DialogTemplate kPosInput = [] {
    DialogTemplate t;
    t.id = 2012;
    t.cx = 150;
    t.cy = 80;
    // The edit ids for X, Y and Z are 1338, 1340 and 2469, so they cannot be reached by counting
    // up from the first. An owner-drawn button cannot also be the default button, but Enter still
    // reports IDOK when a dialog has no default.
    t.controls = {
        Label(IDC_STATIC, "X 座標").At(7, 9, 40, 10),
        Edit(1338).At(50, 7, 90, 13),
        Label(IDC_STATIC, "Y 座標").At(7, 25, 40, 10),
        Edit(1340).At(50, 23, 90, 13),
        Label(IDC_STATIC, "Z 座標").At(7, 41, 40, 10),
        Edit(2469).At(50, 39, 90, 13),
        OwnerDrawButton(IDOK, "OK").At(20, 58, 50, 16),
        OwnerDrawButton(IDCANCEL, "キャンセル").At(80, 58, 60, 16),
    };
    return t;
}();

// The valid/invalid region editor (modeless): how points are selected, what
// is done to them, and the processing range.
const DialogTemplate kBlockSelect = [] {
    DialogTemplate t;
    t.id = 2076;
    t.caption = "有効無効 領域編集";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // Opposite choices such as 1086 and 1087 (make valid, make invalid) or 1080 and 1081 (at
    // least, at most) are check boxes and not radio buttons. Windows therefore does not clear the
    // partner, and the handler must do so. No positions are given, so the order of this list
    // drives the automatic layout and the Tab order.
    t.controls = {
        Group(IDC_STATIC, "選択方法"),
        Check(1076, "球内選択"),
        Check(1091, "最下点指定"),
        Check(1085, "円錐内選択"),
        Check(1092, "現在の画面上方を基準"),
        Edit(1314),
        Edit(1322),
        Edit(1320),
        Check(1078, "チェック1").Style(BS_PUSHLIKE | BS_ICON),
        Check(1084, "チェック1").Style(BS_PUSHLIKE | BS_ICON),
        Push(1048, "選択解除"),
        Push(1055, "⇔").Style(BS_ICON),
        Push(1052, "適用"),
        Group(IDC_STATIC, "選択点処理内容"),
        Check(1086, "有効化"),
        Check(1087, "無効化"),
        Check(1088, "点名変更"),
        Edit(1321),
        Check(1089, "変更禁止").Style(BS_PUSHLIKE),
        Check(1090, "変更許可").Style(BS_PUSHLIKE),
        Check(2432, "変更禁止点を表示"),
        Group(1879, "処理範囲"),
        Check(1079, "円形").Style(BS_PUSHLIKE),
        Check(1077, "矩形").Style(BS_PUSHLIKE),
        Label(1896, "水平距離"),
        Edit(1324),
        Label(1897, "垂直距離"),
        Edit(1325),
        Check(1083, "左側"),
        Check(1082, "右側"),
        Label(1880, "---"),
        Check(1080, "以上"),
        Check(1081, "以下"),
        Push(1054, "無効点削除"),
        Push(IDCANCEL, "CAN").Hidden(),
    };
    return t;
}();

// The duplicate-point region editor (modeless): selection, validity, the two
// duplicate checks, and the axis with its centre and the turn of the points.
const DialogTemplate kBlockDelete = [] {
    // Positions are fixed here because the height at which the window is cut matters. Check box
    // 1085 ends at y = 132 and the first rotation control starts at 140. A new control that must
    // stay visible with the rotation off has to end above that gap.
    DialogTemplate t;
    t.id = 1990;
    t.caption = "重複点削除 領域編集";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // The window is cut below 回転設定 while it is off: the rotation's
    // controls (回転 included) lie below it, everything else above.
    t.controls = {
        Group(IDC_STATIC, "重複点選択パラメータ").At(4, 3, 192, 42),
        Radio(1636, "最低標高", WS_GROUP).At(10, 14, 56, 10),
        Radio(1633, "最高標高").At(70, 14, 56, 10),
        Label(IDC_STATIC, "判定距離 (m)").At(10, 29, 56, 9),
        Edit(1314).At(68, 27, 50, 12),
        Group(IDC_STATIC, "選択方法").At(4, 48, 192, 32),
        Radio(1640, "矩形", WS_GROUP | BS_PUSHLIKE | BS_ICON).At(10, 56, 26, 22),
        Radio(1641, "投げ縄", BS_PUSHLIKE | BS_ICON).At(38, 56, 26, 22),
        Push(1052, "選択解除").At(70, 61, 42, 14),
        Push(1054, "有効").At(114, 61, 38, 14),
        Push(1055, "無効").At(154, 61, 38, 14),
        Push(1048, "垂直軸重複点チェック").At(4, 84, 94, 14),
        Push(1057, "任意軸重複点チェック").At(102, 84, 94, 14),
        Check(1076, "無効点表示").At(6, 104, 66, 10),
        Push(1053, "無効点削除").At(130, 102, 66, 14),
        Check(1085, "回転設定").At(6, 122, 66, 10),
        Push(1056, "回転").At(154, 194, 42, 14),
        Check(1089, "回転中心座標を指定").At(6, 140, 110, 10),
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER)
            .At(6, 153, 150, 34),
        Push(2468, "直接入力").At(160, 153, 36, 14),
        Check(1578, "中心座標をランダム点から選択").Style(BS_PUSHLIKE | BS_ICON).At(165, 169, 26, 22),
        Label(1880, "...").Hidden().At(74, 104, 54, 9),
        Label(1891, "傾き").At(6, 197, 22, 9),
        Edit(1320).At(30, 195, 44, 12),
        Label(1893, "方向").At(80, 197, 22, 9),
        Edit(1321).At(104, 195, 44, 12),
        Push(IDCANCEL, "CAN").Hidden().At(180, 3, 10, 10),
    };
    return t;
}();

// The move-and-rotate tool (modeless): base point, move, turn, tilt and the steps.
const DialogTemplate kMoveRotate = [] {
    DialogTemplate t;
    t.id = 2059;
    t.caption = "移動・回転";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // The base point's edits 1324 to 1326 are read-only and only display it, while 1314, 1320 and
    // 1321 take the move. Each label comes directly before its edit, an order to keep since the
    // layout works from this list. The default button is 閉じる with IDOK, so Enter closes the tool;
    // applying a change is the separate button 1053.
    t.controls = {
        Group(IDC_STATIC, "基準点"),
        Label(1880, "---"),
        Check(1086, "登録"),
        Label(IDC_STATIC, "X"), Edit(1324, ES_READONLY),
        Label(IDC_STATIC, "Y"), Edit(1325, ES_READONLY),
        Label(IDC_STATIC, "Z"), Edit(1326, ES_READONLY),
        Group(IDC_STATIC, "移動"),
        Radio(1633, "オフセット", WS_GROUP),
        Radio(1636, "絶対値"),
        Label(IDC_STATIC, "X"), Edit(1314),
        Label(IDC_STATIC, "Y"), Edit(1320),
        Label(IDC_STATIC, "Z"), Edit(1321),
        Check(1076, "マウス操作"),
        Group(IDC_STATIC, "回転"),
        Label(IDC_STATIC, "角度"), Edit(1322),
        Check(1085, "マウス操作"),
        Group(IDC_STATIC, "傾斜"),
        Label(IDC_STATIC, "方向"), Edit(1315),
        Label(IDC_STATIC, "傾斜"), Edit(1316),
        Push(1053, "確定"),
        Push(1056, "全取消"),
        Push(1048, "戻す"),
        Push(1054, "保存"),
        DefPush(IDOK, "閉じる"),
    };
    return t;
}();

// Which data sets get their X and Y exchanged.
const DialogTemplate kXyChange = [] {
    DialogTemplate t = ModalDialog(2122, "XY反転", 180, 110);
    // The label warns that the mesh, background image, contours and slice contours are discarded
    // by the exchange, so the run button 1467 should act only after the user has seen it. Neither
    // button uses IDOK or IDCANCEL.
    t.controls = {
        Check(1136, "ランダムデータ"),
        Check(1139, "路線データ"),
        Check(1104, "背景DXF"),
        Label(IDC_STATIC, "メッシュ、背景画像、等高線、スライス等高線は破棄されます"),
        DefPush(1467, "実行").Style(WS_GROUP),
        Push(1072, "中止"),
    };
    return t;
}();

// Which cross-section drawing program starts.
const DialogTemplate kOdnSelect = [] {
    DialogTemplate t = ModalDialog(2060, "横断図の選択", 150, 70);
    // The pressed button is the answer: 1465 for the ordinary drawing, 1297 for the one with
    // earthwork quantities. There is no cancel button, so a caller must also expect IDCANCEL from
    // Esc.
    t.controls = {
        Push(1465, "通常の横断図"),
        Push(1297, "土量計算横断図"),
    };
    return t;
}();

} // namespace

// Registers this file's templates and then calls the registration functions of the other groups,
// so one call covers them all. Pointers are passed, not copies, which is why the templates are
// constants at namespace scope. A new template has to be added here as well, or it is never
// registered. Call it after static initialisation, when the templates have been built.
void RegisterDialogTemplates()
{
    RegisterDialogTemplate(&kXyChange);
    RegisterDialogTemplate(&kOdnSelect);
    for (const DialogTemplate* t : {&kProgress, &kShadow, &kDecimalPlaces, &kHoleKind, &kHoleSet, &kBndAuto, &kCrossSave, &kBreakLine, &kAllView, &kTopBar, &kUnderBar})
        RegisterDialogTemplate(t);
    RegisterDialogTemplate(&kJdnInfo);
    RegisterDialogTemplate(&kBackupMsg);
    RegisterDialogTemplate(&kAbout);
    RegisterDialogTemplate(&kSelBoxPoly);
    RegisterDialogTemplate(&kPosInput);
    RegisterDialogTemplate(&kRndComp);
    RegisterDialogTemplate(&kHouganSet);
    RegisterDialogTemplate(&kLightSet);
    RegisterDialogTemplate(&kHtfInput);
    RegisterDialogTemplate(&kXmlInput);
    RegisterDialogTemplate(&kSelectVistolaOutput);
    RegisterDialogTemplate(&kBlockSelect);
    RegisterDialogTemplate(&kBlockDelete);
    RegisterDialogTemplate(&kMoveRotate);
    // The loop variable must stay a reference. A copy would pass the address of a temporary object
    // that is gone after each pass, whereas the array elements keep their place until the program
    // ends.
    for (const DialogTemplate& t : kSideBars) RegisterDialogTemplate(&t);
    // From here on each call registers a group that is kept apart from this file's own templates,
    // such as the contour dialogs of ContourDialogs.cpp. A new group needs its call added to this
    // list.
    RegisterElevColorDialogTemplates();
    RegisterContourDialogTemplates();
    RegisterSliceDialogTemplates();
    RegisterSectionCalcDialogTemplates();
    RegisterSectionWindowResources();
    RegisterPointDialogTemplates();
    RegisterPointListDialogTemplates();
    RegisterFilterDialogTemplates();
    RegisterSettingsDialogTemplates();
    RegisterExchangeDialogTemplates();
    RegisterMeshDialogTemplates();
    RegisterToolDialogTemplates();
    RegisterRasterToolDialogTemplates();
    RegisterRouteDialogTemplates();
    RegisterBackImageDialogTemplates();
    RegisterMapCodeResources();
}
