// The frame's settings commands: the preferences window (設定, bound to view
// mode 59), the display-information window and the latitude and longitude
// display with its zone.

#include "frame/MainFrm.h"

#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "app/ViewRequests.h"
#include "ui/PreferenceDlg.h"
#include "ui/Progress.h"
#include "ui/ScreenInfoDlg.h"
#include "ui/Set19.h"

// Handles three on/off commands: each first checks whether its feature is on and, if so, switches
// it off and returns. The settings window belongs to a view mode, so the mode holder decides both
// the toggle and the check mark. The display-information window is tracked by its global pointer,
// and the latitude and longitude display by g_ShowLatLong, which is set only after the modal zone
// dialog ends with OK.
void CMainFrame::OnSettings()
{
    CEventModeParent* modes = MainModeHolder();
    if (g_ProgressHwnd || !g_MainView || !modes) return;
    if (modes->HasMode(MODE_SETTING)) {
        modes->RemoveMode(MODE_SETTING);
        RedrawMainView();
        return;
    }
    if (!g_PreferenceDlg) {
        auto* window = new CPreferenceDlg;
        // The new window is kept only if g_PreferenceDlg is set once it is constructed; otherwise
        // it is deleted here and the mode is not started.
        if (!g_PreferenceDlg) {
            delete window;
            return;
        }
    }
    modes->StartMode(MODE_SETTING, &g_PreferenceDlg, true);
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateSettings(CCmdUI* ui)
{
    CEventModeParent* modes = MainModeHolder();
    ui->Enable(TRUE);
    ui->SetCheck(modes && modes->HasMode(MODE_SETTING) ? 1 : 0);
}

void CMainFrame::OnScreenInfo()
{
    if (g_ScreenInfoDlg) {
        g_ScreenInfoDlg->DestroyWindow();
        g_ScreenInfoDlg = nullptr;
        return;
    }
    new CScreenInfoDlg(this);
}

void CMainFrame::OnUpdateScreenInfo(CCmdUI* ui) { ui->Enable(g_RndValid != 0); }

void CMainFrame::OnLatLong()
{
    if (g_ShowLatLong) {
        g_ShowLatLong = 0;
        return;
    }
    CSet_19 zone(this);
    zone.m_Zone = g_PlaneZone;
    zone.m_ChosenDatum = g_DatumChoice == 1 ? 1 : 0;
    if (zone.DoModal() != IDOK) return;
    // Reached only on OK, so Cancel leaves zone, datum and display as they were.
    SetPointsZone(zone.m_Zone);
    g_DatumChoice = zone.m_ChosenDatum == 1 ? 1 : 0;
    // Tests the global zone after SetPointsZone, not the dialog's value. With zone 0 the datum
    // choice is still stored but the display stays off.
    if (g_PlaneZone != 0) g_ShowLatLong = 1;
}

void CMainFrame::OnUpdateLatLong(CCmdUI* ui)
{
    ui->Enable(TRUE);
    ui->SetCheck(g_ShowLatLong ? 1 : 0);
}
