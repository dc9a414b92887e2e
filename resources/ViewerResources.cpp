// The viewer's own resources: its menu 157 and its version box 219 (which
// stands, in the viewer, where the main program keeps a side bar of that id).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

namespace {

// Each number is the command id sent when the entry is chosen, so a caption can be reworded freely
// while a changed number cuts the entry off from its handler. Popups and separators have no id:
// ランダム点表示 appears twice, as a submenu and as its first entry, and only the entry sends a command
// (32885). Menu 157 and the coordinate-input dialog 157 can share a number because menus and
// dialogs are registered separately.
const MenuTemplate kViewerMenu157 = {157, {
        Popup("ﾌｧｲﾙ", {
            MenuItem("ランダムデータを開く", 57601),
            MenuItem("Vistolaデータを開く", 33087),
            MenuItem("地理院XMLメッシュ読込", 33070),
            MenuItem("縦横断データ読込", 32772),
            MenuItem("データ取り込み", 2394),
            MenuSeparator(),
            MenuItem("ビットマップで保存", 32886),
            MenuItem("表示パラメータ保存", 33046),
            MenuSeparator(),
            MenuItem("最近使ったﾌｧｲﾙ", 57616),
            MenuSeparator(),
            MenuItem("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", 57665),
        }),
        Popup("表示", {
            MenuItem("拡大", 32790),
            MenuItem("定拡", 32775),
            MenuItem("縮小", 32779),
            MenuItem("移動", 32789),
            MenuItem("全体", 32800),
            MenuItem("前画面", 32776),
            MenuSeparator(),
            Popup("ランダム点表示", {
                MenuItem("ランダム点表示", 32885),
                MenuItem("ランダム点カラー表示", 33002),
                MenuItem("ランダム点受光強度表示", 33003),
                MenuItem("ランダム点順序補正", 33004),
            }),
            MenuItem("三角網表示", 32771),
            MenuItem("等高線表示", 32794),
            MenuItem("簡易線表示", 32797),
            MenuItem("標高表示", 32793),
            MenuItem("点名表示", 32792),
            MenuItem("方眼表示", 32854),
            MenuItem("段彩表示", 32786),
            MenuItem("背景画像表示", 32866),
            MenuItem("テキストフラグ表示", 32970),
            MenuItem("傾斜線表示", 32974),
            MenuItem("背景画像選択", 32865),
            MenuSeparator(),
            MenuItem("３D表示", 32805),
            MenuItem("上に向ける", 32778),
            MenuItem("下に向ける", 32777),
            MenuItem("左に回転", 32780),
            MenuItem("右に回転", 32781),
            MenuItem("初期化", 32782),
            MenuItem("全体図", 32814),
            MenuItem("光源設定", 32961),
        }),
        Popup("ツール", {
            MenuItem("簡易断面", 32966),
            MenuItem("流水経路", 32979),
            MenuItem("２点間情報", 32844),
            MenuItem("縦断表示", 32823),
            MenuItem("横断表示", 32822),
            MenuItem("水位変化シミュレーション", 33063),
        }),
        Popup("設定", {
            MenuItem("パラメータ設定", 32830),
            MenuItem("色設定", 32855),
        }),
        Popup("ﾍﾙﾌﾟ", {
            MenuItem("目次", 57667),
        }),
}};

const DialogTemplate kViewerAbout = [] {
    DialogTemplate t = ModalDialog(219, "Terr Avaのﾊﾞｰｼﾞｮﾝ情報", 200, 90);
    // Labels 1210 to 1214 start empty and are there to be filled at run time. Their ids are
    // consecutive and their rows 12 apart (10, 22, 34, 46, 58), so line i is id 1210 + i. For the
    // icon control, the text "128" names the icon to show and is not a caption.
    t.controls = {
        Control(CtlKind::Icon, IDC_STATIC, "128").At(10, 10, 20, 20),
        Label(1210, "").At(40, 10, 150, 10),
        Label(1211, "").At(40, 22, 150, 10),
        Label(1212, "").At(40, 34, 150, 10),
        Label(1213, "").At(40, 46, 150, 10),
        Label(1214, "").At(40, 58, 150, 10),
        DefPush(IDOK, "OK").At(140, 72, 50, 14),
    };
    return t;
}();

} // namespace

// One call covers the menu, the version box and the dialogs of ViewerDialogs.cpp.
// RegisterViewerToolDialogs is not included and needs a call of its own. As with the other
// register functions, the templates must have been initialised first, so call it from main
// onwards.
void RegisterViewerResources()
{
    RegisterMenuTemplate(&kViewerMenu157);
    RegisterDialogTemplate(&kViewerAbout);
    RegisterViewerDialogTemplates();
}
