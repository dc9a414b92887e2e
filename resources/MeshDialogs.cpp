// Dialog templates of the mesh and volume tools: heights at listed coordinates (127).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

namespace {

const DialogTemplate kHeightCalc = [] {
    DialogTemplate t = ModalDialog(127, "任意座標標高計算", 262, 112);
    t.controls = {
        Group(IDC_STATIC, " 基準地形データ ").At(4, 4, 254, 28),
        Edit(1314, ES_READONLY | ES_AUTOHSCROLL).At(10, 15, 220, 12),
        OwnerDrawButton(1048).At(234, 14, 18, 14),
        Group(IDC_STATIC, " 任意座標データ ( RNDデータ or X, Y, 点名 順のテキストデータ) ").At(4, 36, 254, 28),
        Edit(1320, ES_READONLY | ES_AUTOHSCROLL).At(10, 47, 220, 12),
        OwnerDrawButton(1052).At(234, 46, 18, 14),
        Check(1102, "現在のランダムデータに追加").At(8, 70, 122, 10),
        Check(1132, "計算されなかった座標も出力").At(134, 70, 124, 10),
        OwnerDrawButton(IDOK, "出 力").At(142, 84, 56, 16),
        OwnerDrawButton(IDCANCEL, "閉じる").At(202, 84, 56, 16),
        // The reference always comes from a file: the choice lies hidden outside.
        Radio(1633, "表示データを使用", WS_GROUP | WS_TABSTOP).At(300, 4, 70, 10).Hidden(),
        Radio(1636, "ファイルを使用").At(300, 16, 70, 10).Hidden(),
    };
    return t;
}();

}   // namespace

void RegisterMeshDialogTemplates() { RegisterDialogTemplate(&kHeightCalc); }
