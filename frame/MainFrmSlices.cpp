// The frame's slice quantity commands (スライス数量): the elevation-area window,
// the two slice contour modes, the area list, the quantity calculation and
// list, and the conversion of slice contours into ordinary contours.

#include "frame/MainFrm.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "contour/SliceAreaDlg.h"
#include "contour/SliceAreaInfo.h"
#include "contour/SliceContours.h"
#include "contour/SliceVolumes.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "app/EditState.h"

namespace {

bool SliceModeRuns(int id)
{
    CEventModeParent* holder = MainModeHolder();
    return holder && holder->HasMode(id);
}

// Enabled, and checked only while enabled and on.
void EnableCheck(CCmdUI* ui, bool enabled, bool checked)
{
    ui->Enable(enabled);
    if (enabled) ui->SetCheck(checked ? 1 : 0);
}

} // namespace

void CMainFrame::OnSliceCommand(UINT id)
{
    switch (id) {
    case ID_SLICE_AREA_CALC:
        if (!g_MainView) return;
        if (g_ContAreaCalcDlg)
            g_ContAreaCalcDlg->DestroyWindow();
        else
            new CContAreaCalc(this);
        break;
    case ID_SLICE_TO_CONTOURS: ConvertSliceContoursToContours(m_hWnd, false); break;
    case ID_SLICE_USE: ToggleViewMode(MODE_CONT_USE); break;
    case ID_SLICE_AREA_INFO: ToggleViewMode(MODE_CONT_INFO); break;
    case ID_SLICE_AREA_LIST: ToggleSliceAreaList(this); break;
    case ID_SLICE_VOLUME_CALC: RunSliceVolumeCommand(this); break;
    case ID_SLICE_VOLUME_LIST:
        ClearEditState();
        ResetSelection();
        if (g_ContVolListDlg)
            g_ContVolListDlg->DestroyWindow();
        else
            new CContVolList(this);
        break;
    default: break;
    }
}

void CMainFrame::OnUpdateSliceCommand(CCmdUI* ui)
{
    const bool slices = SliceContoursExist();
    switch (ui->m_nID) {
    // The only way into the feature: enabled while random points are loaded.
    case ID_SLICE_AREA_CALC: EnableCheck(ui, g_RndValid != 0, g_ContAreaCalcDlg != nullptr); break;
    case ID_SLICE_TO_CONTOURS: ui->Enable(slices); break;
    case ID_SLICE_USE: EnableCheck(ui, slices, SliceModeRuns(MODE_CONT_USE)); break;
    case ID_SLICE_AREA_INFO: EnableCheck(ui, slices, SliceModeRuns(MODE_CONT_INFO)); break;
    case ID_SLICE_AREA_LIST: EnableCheck(ui, slices, g_AreaListDlg != nullptr); break;
    case ID_SLICE_VOLUME_CALC: ui->Enable(slices); break;
    case ID_SLICE_VOLUME_LIST: EnableCheck(ui, slices, g_ContVolListDlg != nullptr); break;
    default: break;
    }
}
