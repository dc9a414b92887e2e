// Dialog templates of the settings and small frame dialogs: the preferences
// window (2547) with its parameter (2544), colour (2545) and backup (2546)
// pages, the section colours (1993), the image-size panel of the picture save
// dialog (1992), the clear-data choice (2006), the coordinate zone (2102), the
// display information (2100), the control showcase (175) and the event sample
// (101). Swatches are empty frames the dialogs fill.

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/WinUser.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Used on 1633 in both the parameter page and the zone dialog; the radios after it join its group
// until another WS_GROUP follows.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;   // the first control of a group of radios
// Marks edits that display a value, such as a folder or a file name. Unlike with a disabled edit,
// the user can still select and copy the text.
constexpr DWORD READ_ONLY = ES_READONLY;

// Each swatch needs an id of its own, because the dialog has to find the frame in order to fill it
// with its colour.
DialogControl Swatch(int id) { return Control(CtlKind::Frame, id); }
// Right-aligned text with an id, for labels that end next to their edit whatever their length.
DialogControl RightText(int id, const char* text) { return Control(CtlKind::RightLabel, id, text); }
// Passes ES_RIGHT but not ES_NUMBER, which would refuse the decimal point and the minus sign; the
// extraction width, for one, goes down to 0.01. Checking the typed text is therefore left to the
// dialog.
DialogControl NumberEdit(int id) { return Edit(id, ES_RIGHT); }

// ---- Section colours -----------------------------------------------------------------

const DialogTemplate kColorSet = [] {
    // The closing button is 1195 here, the id that opens the colour settings in the profile and
    // cross-section windows, so the two must not be handled by one shared routine.
    DialogTemplate t = ModalDialog(1993, "色設定", 176, 138);
    // Four columns, 40 units apart from x = 12, with each swatch 10 or 11 units below its label.
    // The ids do not follow the layout: 1837 is the edge colour in the bottom row, and 1845, the
    // background, comes before 1843. Code that walks over the ids must map each one to its colour
    // explicitly.
    t.controls = {
        Group(IDC_STATIC, "ライン").At(6, 4, 164, 40),
        Label(IDC_STATIC, "センター").At(12, 15, 36, 9), Swatch(1835).At(12, 26, 30, 12),
        Label(IDC_STATIC, "断面").At(52, 15, 36, 9), Swatch(1836).At(52, 26, 30, 12),
        Label(IDC_STATIC, "前断面").At(92, 15, 36, 9), Swatch(1838).At(92, 26, 30, 12),
        Label(IDC_STATIC, "後断面").At(132, 15, 36, 9), Swatch(1839).At(132, 26, 30, 12),
        Label(IDC_STATIC, "方眼").At(12, 50, 36, 9), Swatch(1840).At(12, 61, 30, 12),
        Label(IDC_STATIC, "測点").At(52, 50, 36, 9), Swatch(1841).At(52, 61, 30, 12),
        Label(IDC_STATIC, "編集点").At(92, 50, 36, 9), Swatch(1842).At(92, 61, 30, 12),
        Label(IDC_STATIC, "背景").At(132, 50, 36, 9), Swatch(1845).At(132, 61, 30, 12),
        Group(IDC_STATIC, "文字").At(6, 78, 84, 36),
        Label(IDC_STATIC, "方眼").At(12, 88, 36, 9), Swatch(1843).At(12, 98, 30, 12),
        Label(IDC_STATIC, "座標").At(52, 88, 36, 9), Swatch(1844).At(52, 98, 30, 12),
        Label(IDC_STATIC, "エッジ").At(100, 88, 36, 9), Swatch(1837).At(100, 98, 30, 12),
        Push(1194, "初期化").At(6, 119, 50, 14),
        DefPush(1195, "閉じる").At(64, 119, 50, 14),
        Push(1052, "キャンセル").At(120, 119, 50, 14),
    };
    return t;
}();

// ---- Picture save: image size and quality (child of the save dialog) ------------------------

const DialogTemplate kBmpSetPanel = [] {
    // The panel has no caption and no buttons for OK or cancel, since it sits inside the save
    // dialog, which closes it.
    DialogTemplate t;
    t.id = 1992;
    // This assignment replaces the template's default style as a whole, so any style bit the panel
    // needs has to be part of this value.
    t.style = 0x44000444;
    t.cx = 280;
    t.cy = 46;
    // The width and height combos accept typed values as well as listed ones. CBS_SORT orders the
    // entries as text, so 1024 is listed before 640, and code must select an entry by its text,
    // not by the order in which it was added.
    t.controls = {
        Group(IDC_STATIC, "保存サイズ").At(6, 2, 190, 40),
        Push(1566, "最大").At(12, 12, 34, 12),
        Push(1587, "通常").At(12, 26, 34, 12),
        Label(IDC_STATIC, "横").At(54, 14, 10, 9),
        ComboWithEdit(1202, CBS_SORT).At(66, 12, 46, 80),
        Label(IDC_STATIC, "縦").At(120, 14, 10, 9),
        ComboWithEdit(1203, CBS_SORT).At(132, 12, 46, 80),
        Label(1506, "品質").At(202, 8, 72, 9),
        Control(CtlKind::Slider, 1505).At(200, 20, 76, 16),
    };
    return t;
}();

// ---- Preferences ----------------------------------------------------------------------------

const DialogTemplate kPreferences = [] {
    DialogTemplate t = ToolWindowDialog(2547, "設定", 330, 250, WS_VISIBLE);
    // LBS_NOINTEGRALHEIGHT keeps the list at exactly the height given here; otherwise Windows
    // would shrink it to a whole number of rows and its lower edge would no longer match the frame
    // beside it. LBS_HASSTRINGS keeps the item texts in the list although the owner draws them.
    t.controls = {
        List(1545, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT).At(6, 6, 70, 200),
        Control(CtlKind::Frame, 2548).At(84, 6, 240, 200),
        OwnerDrawButton(8, "閉じる").At(270, 228, 54, 16),
    };
    return t;
}();

// Built with ChildPageDialog, which takes no caption: the page appears within the preferences
// window, so it has neither a title nor a closing button of its own.
const DialogTemplate kParamPage = [] {
    DialogTemplate t = ChildPageDialog(2544, 250, 236);
    // The sampling sections 1088 and 1087 are check boxes and can both be on, while the sampling
    // points 1633, 1636 and 1637 are radios that exclude one another. The range beside the
    // extraction width is plain text, so the limit must be enforced in code. The folder edit 1314
    // is read-only; its value cannot be typed, and button 1048 above it is the control for
    // choosing the folder.
    t.controls = {
        Label(IDC_STATIC, "標高値小数桁").At(6, 8, 58, 9),
        Combo(1201).At(66, 6, 34, 80),
        Label(IDC_STATIC, "桁").At(104, 8, 12, 9),
        Label(IDC_STATIC, "点表示サイズ").At(126, 8, 56, 9),
        Combo(1206).At(184, 6, 34, 80),
        Label(IDC_STATIC, "ドット").At(222, 8, 24, 9),
        Label(IDC_STATIC, "全体表示範囲").At(6, 24, 58, 9),
        Combo(1202).At(66, 22, 96, 80),
        Label(IDC_STATIC, "立体表示回転軸").At(6, 40, 58, 9),
        Combo(1205).At(66, 38, 96, 80),
        Check(1085, "路線横断表示").At(6, 56, 80, 10),
        Check(1086, "他路線横断表示").At(96, 56, 90, 10),
        Label(IDC_STATIC, "カーソル移動量").At(6, 72, 58, 9),
        Label(IDC_STATIC, "画面の").At(66, 72, 26, 9),
        NumberEdit(1280).At(94, 70, 36, 12),
        Label(IDC_STATIC, "%").At(134, 72, 10, 9),
        Group(IDC_STATIC, "サンプリング断面").At(6, 86, 116, 26),
        Check(1088, "通常").At(12, 97, 46, 10),
        Check(1087, "IP入力時").At(62, 97, 56, 10),
        Group(IDC_STATIC, "サンプリング点").At(128, 86, 116, 26),
        Radio(1633, "最高点", FIRST).At(134, 97, 36, 10),
        Radio(1636, "最低点").At(172, 97, 36, 10),
        Radio(1637, "両方").At(210, 97, 32, 10),
        Label(IDC_STATIC, "抽出幅").At(6, 120, 40, 9),
        NumberEdit(1320).At(48, 118, 40, 12),
        Label(IDC_STATIC, "m [ 0.01～10 ]").At(92, 120, 60, 9),
        Label(IDC_STATIC, "文字サイズ").At(6, 136, 40, 9),
        NumberEdit(1321).At(48, 134, 40, 12),
        OwnerDrawButton(1052, "").At(92, 134, 30, 12),
        Label(IDC_STATIC, "断面線幅").At(130, 136, 40, 9),
        Combo(1207).At(172, 134, 34, 80),
        Label(IDC_STATIC, "ドット").At(210, 136, 24, 9),
        Control(CtlKind::GroupBox, 1864, "3D 表示").At(6, 152, 238, 40),
        Label(IDC_STATIC, "方位角").At(12, 165, 30, 9),
        NumberEdit(1011).At(44, 163, 40, 12),
        Label(IDC_STATIC, "上下角").At(92, 165, 30, 9),
        NumberEdit(1012).At(124, 163, 40, 12),
        Check(1076, "回転中心マーク").At(172, 164, 68, 10),
        OwnerDrawButton(1048, "作業フォルダ指定").At(6, 198, 90, 14),
        Edit(1314, READ_ONLY).At(6, 216, 238, 12),
    };
    return t;
}();

// The 40 swatches of the display colours, row by row with their labels.
struct SwatchRow {
    const char* label;
    // A vector because the rows hold between one and four swatches; the length decides how many
    // are drawn.
    std::vector<int> ids;
};

// Adds the 40 display-colour swatches with their labels to t, from the top
// edge top; returns the y below them.
short AddDisplayColorSwatches(DialogTemplate& t, short top)
{
    // Twelve rows with 24 swatches in all; the 16 DXF colours below bring the total to 40. The ids
    // are listed one by one because they have gaps: the random points alone use 1795, 1806, 1817
    // and 1828.
    const SwatchRow rows[] = {
        {"ランダム点", {1795, 1806, 1817, 1828}},
        {"外周", {1830}},
        {"背景", {1831}},
        {"三角網", {1832, 1833}},
        {"等高線", {1834, 1796}},
        {"簡易線", {1797, 1798}},
        {"方眼", {1799, 1800}},
        {"IP 点", {1801}},
        {"縦横断", {1802, 1803}},
        {"路線", {1804, 1805, 1807}},
        {"背景画像", {1808, 1809}},
        {"メッシュ", {1827, 1829}},
    };
    // Runs down the page in steps of 13. Starting from top = 6, the twelve rows end with y = 6 +
    // 12 * 13 = 162, where the DXF block begins.
    short y = top;
    for (const SwatchRow& row : rows) {
        t.controls.push_back(Label(IDC_STATIC, row.label).At(6, static_cast<short>(y + 1), 44, 9));
        // Restarts at 54 for each row so that the first swatches line up. With a step of 28, a
        // fourth swatch stands at 138 and ends at 162.
        short x = 54;
        for (int id : row.ids) {
            t.controls.push_back(Swatch(id).At(x, y, 24, 10));
            x += 28;
        }
        y += 13;
    }
    // The DXF colours 0 to 15 in two rows of eight, each under its number.
    t.controls.push_back(Label(IDC_STATIC, "DXF").At(6, static_cast<short>(y + 9), 44, 9));
    // The ids cannot be computed from the colour number: 1817 already belongs to the random
    // points, so colour 7 has 1818, not 1810 + 7.
    const int dxf[16] = {1810, 1811, 1812, 1813, 1814, 1815, 1816, 1818,
                         1819, 1820, 1821, 1822, 1823, 1824, 1825, 1826};
    // Static because the templates outlive this function and the label is given a bare character
    // pointer; a local string would leave it pointing at freed text. A static inside the function
    // is also constructed on the first call, so it is ready while the namespace-level templates
    // are still being built.
    static std::string numbers[16];
    for (int i = 0; i < 16; ++i) {
        numbers[i] = std::to_string(i);
        // The remainder picks the column and the quotient the row. Colour 11 gives column 3 and
        // row 1, so x = 54 + 3 * 24 = 126 and, with y = 162, its number stands at 182 and its
        // swatch at 190.
        const short x = static_cast<short>(54 + (i % 8) * 24);
        const short row = static_cast<short>(y + (i / 8) * 20);
        t.controls.push_back(Control(CtlKind::CenterLabel, IDC_STATIC, numbers[i].c_str()).At(x, row, 20, 8));
        t.controls.push_back(Swatch(dxf[i]).At(x, static_cast<short>(row + 8), 20, 10));
    }
    // The second row of swatches ends at y + 38, so this leaves a gap of 6 before whatever the
    // caller places next. For top = 6 the result is 206.
    return static_cast<short>(y + 44);
}

// The page form of the display colours. Its swatch ids equal those of window 113, since one helper
// creates both sets, and a colour added there appears in both places.
const DialogTemplate kColorPage = [] {
    DialogTemplate t = ChildPageDialog(2545, 250, 236);
    // The swatches have to be added first, as the returned y places the buttons: with 206 they end
    // at 220, inside the page height of 236. More swatch rows would use up that remaining space
    // quickly.
    const short y = AddDisplayColorSwatches(t, 6);
    t.controls.push_back(Push(1724, "反転").At(54, y, 50, 14));
    t.controls.push_back(Push(1198, "色初期化").At(110, y, 50, 14));
    return t;
}();

// The colour window (modeless, bound to its view mode): the same swatches.
const DialogTemplate kMainColorSet = [] {
    // As a window of its own it has a caption and a closing button, which the page 2545 lacks. The
    // invert and reset buttons keep the ids 1724 and 1198, so the same handling fits both.
    DialogTemplate t = ModalDialog(113, "色設定", 250, 236);
    const short y = AddDisplayColorSwatches(t, 6);
    t.controls.push_back(Push(1724, "反転").At(54, y, 50, 14));
    t.controls.push_back(Push(1198, "初期化").At(110, y, 50, 14));
    t.controls.push_back(Push(1453, "閉じる").At(166, y, 50, 14));
    return t;
}();

// Ids are reused from the other pages with other meanings: 1085 stores the temporary file in the
// working folder here, but switches the route sections on the parameter page. Each page must
// therefore read its own controls.
const DialogTemplate kBackupPage = [] {
    DialogTemplate t = ChildPageDialog(2546, 250, 110);
    // The interval in 1345 is indented under check 1076 because it belongs to that reminder. The
    // name of the temporary file in 1322 is read-only, so it changes through code and not through
    // typing.
    t.controls = {
        Check(1076, "ランダム点保存確認メッセージを表示する").At(6, 6, 200, 10),
        Label(IDC_STATIC, "表示間隔 (分)").At(18, 22, 56, 9),
        NumberEdit(1345).At(76, 20, 40, 12),
        Push(1032, "表示").At(124, 19, 40, 14),
        Label(IDC_STATIC, "一時ファイル名").At(6, 42, 70, 9),
        Check(1085, "作業フォルダに保存").At(80, 41, 100, 10),
        Edit(1322, READ_ONLY).At(6, 56, 238, 12),
        OwnerDrawButton(1033, "一時ファイル読込").At(6, 76, 90, 16),
    };
    return t;
}();

// ---- Clear data ---------------------------------------------------------------------------------

const DialogTemplate kDataClear = [] {
    DialogTemplate t = ModalDialog(2006, "指定データを消去", 150, 150);
    // The kinds of data are independent check boxes, so any combination can be chosen. The ids are
    // not consecutive, so code must test each one by its own id.
    const std::pair<int, const char*> boxes[] = {
        {1136, "ランダムデータ"}, {1145, "三角網データ"}, {1127, "メッシュデータ"},
        {1139, "路線データ (他路線を含む)"}, {1103, "背景画像"}, {1104, "背景DXF"},
        {1111, "等高線ファイル"}, {1140, "スライス等高線"},
    };
    // The eight boxes take y = 6 to 97 and the last one ends at 107, just above the buttons fixed
    // at 112. A ninth would stand at 110 and overlap them, so the buttons and the dialog height
    // would have to move too.
    short y = 6;
    for (const auto& [id, text] : boxes) {
        t.controls.push_back(Check(id, text).At(10, y, 130, 10));
        y += 13;
    }
    // Created without a caption; the id 1048 is how code reaches the button to give it a text.
    t.controls.push_back(Push(1048, "").At(10, 112, 60, 14));
    t.controls.push_back(OwnerDrawButton(1467, "実行").At(10, 130, 60, 16));
    t.controls.push_back(OwnerDrawButton(1072, "中止").At(80, 130, 60, 16));
    return t;
}();

// ---- Coordinate zone --------------------------------------------------------------------------------

const DialogTemplate kZone = [] {
    DialogTemplate t = ModalDialog(2102, "系指定", 250, 150);
    // The group box 1900, its two radios and the conversion check are created hidden. The box has
    // an id of its own instead of IDC_STATIC so that it can be shown together with them. WS_GROUP
    // on 1076 ends the radio pair. Removing ES_AUTOHSCROLL from the multi-line edit 1320 makes its
    // text wrap at the right edge, which is why a vertical scroll bar is enough.
    t.controls = {
        Label(IDC_STATIC, "19座標系の指定").At(6, 8, 60, 9),
        Combo(1200).At(68, 6, 40, 150),
        Label(IDC_STATIC, "原点緯度").At(116, 8, 36, 9),
        Edit(1322, READ_ONLY).At(154, 6, 90, 12),
        Label(IDC_STATIC, "原点経度").At(116, 22, 36, 9),
        Edit(1323, READ_ONLY).At(154, 20, 90, 12),
        Control(CtlKind::GroupBox, 1900, "元データ属性").Hidden().At(6, 36, 238, 26),
        Radio(1633, "日本測地系", FIRST).Hidden().At(12, 47, 56, 10),
        Radio(1636, "世界測地系").Hidden().At(72, 47, 56, 10),
        Check(1076, "測地系を変換する").Style(WS_GROUP).Hidden().At(140, 47, 90, 10),
        Edit(1320, ES_MULTILINE | ES_AUTOVSCROLL | READ_ONLY | WS_VSCROLL).NotStyle(ES_AUTOHSCROLL).At(6, 66, 238, 60),
        DefPush(IDOK, "OK").At(194, 130, 50, 14),
    };
    return t;
}();

// ---- Display information ------------------------------------------------------------------------------

const DialogTemplate kScreenInfo = [] {
    DialogTemplate t = ToolWindowDialog(2100, "  表示情報", 162, 194, WS_VISIBLE);
    // Dialog units are derived from the font, so changing the face also rescales the window and
    // every control position below.
    t.fontFace = "MS UI Gothic";
    // The six rows are 14 units apart, with each label 2 units below the top of its edit so that
    // the texts line up. The labels start empty and have ids, so their wording can follow what is
    // displayed. Those ids, 1795 to 1831, are also swatch ids in the colour page, where they stand
    // for frames and not for text.
    t.controls = {
        CustomControl(1545, WC_LISTVIEW, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER).At(11, 11, 113, 53),
        OwnerDrawButton(1048).At(132, 11, 22, 22),
        OwnerDrawButton(1054).At(132, 40, 22, 22),
        Control(CtlKind::Label, IDC_STATIC, "", SS_ETCHEDHORZ).At(6, 70, 150, 2),
        OwnerDrawButton(1055).At(70, 75, 22, 18),
        RightText(1795, "").At(6, 100, 52, 9), Edit(1314).At(62, 98, 66, 12),
        RightText(1806, "").At(6, 114, 52, 9), Edit(1320).At(62, 112, 66, 12),
        RightText(1817, "").At(6, 128, 52, 9), Edit(1321).At(62, 126, 66, 12),
        RightText(1828, "").At(6, 142, 52, 9), Edit(1322).At(62, 140, 66, 12),
        RightText(1830, "").At(6, 156, 52, 9), Edit(1323).At(62, 154, 66, 12),
        RightText(1831, "").At(6, 170, 52, 9), Edit(1324).At(62, 168, 66, 12),
        OwnerDrawButton(1052).At(132, 96, 22, 16),
        DefPush(IDOK, "適 用").At(132, 176, 26, 14),
    };
    return t;
}();

// ---- The control showcase and the event sample ----------------------------------------------------------

// Buttons of the icon catalogue: id and caption (empty: the icon alone).
constexpr std::pair<int, const char*> kCatalogueButtons[] = {
    {1467, "実行"}, {2126, "実行"}, {2186, "点発生"}, {1793, "計算開始"}, {2, "読み込み"}, {1071, "面積計算"},
    {1050, "ブレークライン作成"}, {2178, "中止"}, {3, "閉じる"}, {4, "Cancel"}, {5, "キャンセル"}, {1188, "終了"},
    {6, "閉じる"}, {7, "キャンセル"}, {1051, ""}, {1759, ""}, {1758, "現況"}, {1761, "横断 2"},
    {1931, "テキスト出力"}, {2125, "ファイル選択"}, {1033, "一時ファイル読込"}, {1058, "プログラムの場所を開く"},
    {1049, ""}, {8, "出 力"}, {9, "出 力"}, {1059, "背景保存"}, {1288, "戻る"}, {1708, "戻る"}, {2661, "戻る"},
    {1960, "昇順"}, {1299, "降順"}, {2662, ""}, {2663, ""}, {1958, ""}, {1298, ""}, {1534, ""}, {1726, ""},
    {2436, ""}, {2437, ""}, {1582, "次"}, {2199, "前"}, {1703, "追 加"}, {10, "変 換"},
    {2664, "作業フォルダ指定"}, {1578, ""}, {2665, ""}, {2666, ""},
};

const DialogTemplate kShowcase = [] {
    DialogTemplate t = ModalDialog(175, "特殊なリソースを集めてみた", 470, 290);
    // The left part is placed by hand and stays below x = 204, where the catalogue columns begin.
    // Its ids do not occur in the catalogue, so lookup by id stays unambiguous within the dialog.
    t.controls = {
        OwnerDrawButton(1052).At(6, 6, 40, 14), Label(IDC_STATIC, "CColorBrowseButton：設定より").At(50, 8, 130, 9),
        OwnerDrawButton(1733, "再計算").At(6, 24, 40, 14), Label(IDC_STATIC, "CColorButton：簡易断面より").At(50, 26, 130, 9),
        OwnerDrawButton(2477, "測地系 19系").At(6, 42, 60, 14), Label(IDC_STATIC, "NMEA変換より").At(70, 44, 110, 9),
        Combo(1200, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS).At(6, 60, 50, 120),
        Label(IDC_STATIC, "CColorComboBox：精密網体積計算より").At(60, 62, 130, 9),
        Combo(1205, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS).At(6, 78, 50, 120),
        Label(IDC_STATIC, "ラスター追跡より").At(60, 80, 120, 9),
        Combo(1223, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS).At(6, 96, 50, 120),
        Label(IDC_STATIC, "XML inputより").At(60, 98, 120, 9),
        Edit(1731).At(6, 114, 60, 12), Label(IDC_STATIC, "CKEZColorNameEdit：ランダム点一覧より").At(70, 116, 130, 9),
        Edit(1437).At(6, 130, 60, 12), Label(IDC_STATIC, "一括編集より").At(70, 132, 120, 9),
        Push(1048, "EditListCtrl：IP一覧へGO").At(6, 148, 120, 14),
        Push(1053, "CKEZFileDialog").At(6, 166, 90, 14),
        Push(1054, "CBmpSetFileDialog").At(100, 166, 90, 14),
        Push(1055, "CKEZFileDialogEx").At(6, 184, 90, 14),
        Push(1056, "CJPDigitalMapCodeDlg").At(100, 184, 90, 14),
        Push(1057, "CListBoxST：設定へGO").At(6, 202, 120, 14),
        NumberEdit(1452).At(6, 222, 40, 12), Label(IDC_STATIC, "16*12[1]").At(50, 224, 40, 9),
        NumberEdit(1345).At(96, 222, 40, 12), Label(IDC_STATIC, "17*12[4]").At(140, 224, 40, 9),
        NumberEdit(1321).At(6, 238, 40, 12), Label(IDC_STATIC, "19*12[3]").At(50, 240, 40, 9),
        NumberEdit(1362).At(96, 238, 40, 12), Label(IDC_STATIC, "20*12[*]").At(140, 240, 40, 9),
        NumberEdit(1422).At(6, 254, 40, 12), Label(IDC_STATIC, "55*12[6]").At(50, 256, 40, 9),
        NumberEdit(1439).At(96, 254, 40, 12), Label(IDC_STATIC, "55*12[*]").At(140, 256, 40, 9),
        NumberEdit(1563).At(6, 270, 40, 12), Label(IDC_STATIC, "35*14[*]").At(50, 272, 40, 9),
        DefPush(IDOK, "OK").At(414, 270, 50, 14),
    };
    // The icon catalogue: five columns of buttons right of the controls.
    int i = 0;
    // The counter has to advance once per button, as it alone determines the position; the id and
    // the caption play no part in the layout.
    for (const auto& [id, caption] : kCatalogueButtons) {
        // Five columns, 52 units apart, and rows 24 apart. Button 7 lands in column 2 of row 1, at
        // x = 308 and y = 30. The 47 buttons fill ten rows, the last ending at 242; a twelfth row
        // would start at 270 and run into the OK button.
        const short x = static_cast<short>(204 + (i % 5) * 52);
        const short y = static_cast<short>(6 + (i / 5) * 24);
        t.controls.push_back(OwnerDrawButton(id, caption).At(x, y, 50, 20));
        ++i;
    }
    return t;
}();

// The smallest template here: two buttons with the standard ids, so Enter and Esc reach them
// through the usual dialog handling.
const DialogTemplate kSample = [] {
    DialogTemplate t = ToolWindowDialog(101, "Dialog", 186, 60, WS_VISIBLE);
    t.controls = {
        DefPush(IDOK, "OK").At(70, 40, 50, 14),
        Push(IDCANCEL, "キャンセル").At(128, 40, 50, 14),
    };
    return t;
}();

} // namespace

// Registers the twelve templates of this group by address, whether they describe windows, pages or
// the save dialog's panel. The pages 2544 to 2546 must be in the list as well, since each is a
// template with its own id and is not contained in 2547. It has to run after static
// initialisation, which is when the lambdas above fill the templates.
void RegisterSettingsDialogTemplates()
{
    for (const DialogTemplate* t : {&kColorSet, &kBmpSetPanel, &kPreferences, &kParamPage, &kColorPage, &kMainColorSet, &kBackupPage,
                                    &kDataClear, &kZone, &kScreenInfo, &kShowcase, &kSample})
        RegisterDialogTemplate(t);
}
