// The viewer's own small dialogs: the coordinate-input reference (157) and the
// two-point section options (174, which in the viewer replaces the main
// program's dialog of that number).

#include "resources/ProgramResources.h"

#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"
#include "viewer/ViewerDialogs.h"

namespace {

// The anonymous namespace keeps this constant local, so it can share its name with the one in
// SliceDialogs.cpp.
constexpr DWORD FIRST = WS_GROUP | WS_TABSTOP;

// The dialog number and the control ids come from the dialog class's header, so template and class
// stay in step when one is renumbered. No button carries IDCANCEL; the only button is the default
// one, IDOK.
const DialogTemplate kCoordInputParam = [] {
    DialogTemplate t = ModalDialog(CCoordInputParamDlg::IDD, "座標入力参照", 120, 104);
    t.controls = {
        Group(IDC_STATIC, "参照").At(6, 4, 108, 74),
        Radio(IDC_COORD_FREE, "しない", FIRST).At(14, 16, 90, 10),
        Radio(IDC_COORD_DXF_VERTEX, "ＤＸＦ端点").At(14, 28, 90, 10),
        Radio(IDC_COORD_DXF_LINE, "ＤＸＦ線上").At(14, 40, 90, 10),
        Radio(IDC_COORD_RANDOM_POINT, "ﾗﾝﾀﾞﾑ点").At(14, 52, 90, 10),
        Radio(IDC_COORD_DXF_INTERSECTION, "ＤＸＦ交点").At(14, 64, 90, 10),
        DefPush(IDOK, "開始").At(35, 84, 50, 14),
    };
    return t;
}();

const DialogTemplate kTwoPointSection = [] {
    DialogTemplate t = ModalDialog(CTwoPointSectionDlg::IDD, "２点間縦横断計算", 176, 96);
    // The second FIRST, on IDC_TWO_POINT_NO_FILE, starts a new group. Without it all five radios
    // would form one group, and choosing a file format would compete with the choice of
    // calculation method.
    t.controls = {
        Group(IDC_STATIC, "計算方法").At(6, 4, 78, 66),
        Radio(IDC_TWO_POINT_TIN, "三角網", FIRST).At(14, 18, 64, 10),
        Radio(IDC_TWO_POINT_CONTOURS, "等高線").At(14, 32, 64, 10),
        Group(IDC_STATIC, "保存").At(92, 4, 78, 66),
        Radio(IDC_TWO_POINT_NO_FILE, "しない", FIRST).At(100, 18, 64, 10),
        Radio(IDC_TWO_POINT_CROSS_FILE, "横断形式").At(100, 32, 64, 10),
        Radio(IDC_TWO_POINT_LONG_FILE, "縦断形式").At(100, 46, 64, 10),
        DefPush(IDOK, "開始").At(30, 76, 50, 14),
        Push(IDCANCEL, "中止").At(96, 76, 50, 14),
    };
    return t;
}();

} // namespace

// RegisterViewerResources calls this, so start-up code that uses that function needs no separate
// call.
void RegisterViewerDialogTemplates()
{
    RegisterDialogTemplate(&kCoordInputParam);
    RegisterDialogTemplate(&kTwoPointSection);
}
