// The viewer's own tool dialogs: the RIEGL instrument position (217).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

namespace {

// Three position edits and "開始", which closes the dialog.
const DialogTemplate kRieglPos = [] {
    DialogTemplate t = ModalDialog(217, "RIEGL設置座標", 130, 78);
    t.controls = {
        Label(IDC_STATIC, "Ｘ").At(8, 10, 16, 9),
        Edit(1288, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(28, 8, 94, 12),
        Label(IDC_STATIC, "Ｙ").At(8, 26, 16, 9),
        Edit(1289, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(28, 24, 94, 12),
        Label(IDC_STATIC, "Ｚ").At(8, 42, 16, 9),
        Edit(1292, ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP).At(28, 40, 94, 12),
        DefPush(IDOK, "開始").At(40, 58, 50, 14),
    };
    return t;
}();

} // namespace

void RegisterViewerToolDialogs()
{
    RegisterDialogTemplate(&kRieglPos);
}
