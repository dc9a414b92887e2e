// The frame's elevation-colouring commands: the colouring switch, which opens
// the colour map (or, without a TIN, the point colouring), and the display-file
// save.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ColorMapModes.h"
#include "contour/ContourMapDlg.h"
#include "contour/ContourRndDlg.h"
#include "app/ViewRequests.h"
#include "ui/ElevLegends.h"

// With a TIN: colouring shown -> off, with the colour map and the legends
// closed; colour map open -> closed; otherwise the colour map opens (it switches
// the colouring on itself). Without a TIN the point colouring window toggles.
void CMainFrame::OnElevColor()
{
    CEventModeParent* holder = MainModeHolder();
    if (!g_MainView || !holder) return;
    if (!g_TriValid) {
        TogglePointColoring();
        return;
    }
    if (g_ShowElevColor) {
        g_ShowElevColor = 0;
        if (holder->HasMode(MODE_CONT_MAP)) holder->RemoveMode(MODE_CONT_MAP);
        if (g_ContourMapDlg) g_ContourMapDlg->DestroyWindow();
        CloseElevColorLegends();
        RedrawMainViewFull();
    } else if (g_ContourMapDlg) {
        g_ContourMapDlg->DestroyWindow();
        holder->RemoveMode(MODE_CONT_MAP);
    } else {
        auto* map = new CContourMap(nullptr);
        if (!IsWindow(map->m_hWnd)) {
            delete map;   // no window: the destructor forgets it
            return;
        }
        StartColorMapMode();
    }
}

void CMainFrame::OnUpdateElevColor(CCmdUI* ui)
{
    if (g_TriValid) {
        ui->Enable(TRUE);
        ui->SetCheck(g_ShowElevColor ? 1 : 0);
    } else {
        ui->Enable(g_RndCount > 1);
        ui->SetCheck(0);
    }
}

void CMainFrame::OnSaveDisplayFile() { SaveDisplayFileWithDialog(this); }

void CMainFrame::OnUpdateSaveDisplayFile(CCmdUI* ui) { ui->Enable(g_RndValid != 0); }
