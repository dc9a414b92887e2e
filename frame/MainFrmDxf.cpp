// The frame's background-drawing commands: choosing a DXF file and reading it
// under the data, heights from the TIN, the drawing turned into the background
// image.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "background/BackImage.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfInfoDlg.h"
#include "dxf/DxfPosSetDlg.h"
#include "frame/CommandPatterns.h"
#include "modes/ToolWindows.h"
#include "dxf/DxfPictureDlg.h"
#include "dxf/DxfReadCommand.h"
#include "dxf/DxfStore.h"
#include "modes/ModeHolder.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "render/DxfDrape.h"
#include "render/ViewHistory.h"
#include "ui/FileDialogs.h"
#include "app/ViewRequests.h"
#include "ui/Progress.h"

namespace {

constexpr UINT IDS_DXF_FILTER = 5229;   // "DXFデータ|*.DXF|"

} // namespace

void CMainFrame::OnBackDxfSelect()
{
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    if (g_ProgressHwnd) return;
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_DXF_FILTER));
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    // Read with the options the reader always takes; their dialog belongs to
    // the viewer's point import.
    if (!ReadBackgroundDxf(path, DefaultDxfReadOptions())) return;
    // A georeference kept beside the drawing places the file just read; a
    // damaged one is named and leaves the drawing as read.
    stFileCheck damage;
    const int dxi = ReadDxiFile(0) == 1 ? ReadDxiFile(1, &damage) : 0;
    if (dxi == 1) {
        // Points at one place fix no transform: the drawing stays as read.
        if (ComputeDxfTransform(0) == 0) {
            ApplyDxfTransform(1);
            g_DxfGeoref.inForce = 1;
        }
    } else if (dxi < 0) {
        ShowFileRefused(DxiPathOf(g_DxfFilePath).c_str(), damage);
    }
    if (!g_RndValid || GetKeyState(VK_CONTROL) < 0) {
        g_FitRange = 0;
        RefitView();
    }
    ResetViewToExtents();
}

void CMainFrame::OnBackDxfDrape()
{
    DrapeDxfOnTin(m_wndStatusBar.GetSafeHwnd());
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateBackDxfDrape(CCmdUI* ui) { ui->Enable(g_DxfVertexCount > 0 && g_TriValid != 0); }

void CMainFrame::OnBackDxfPicture()
{
    CDxf2bmp dialog(this);
    if (dialog.DoModal() != IDOK) return;
    g_MainImagePath[0] = '\0';
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateBackDxfPicture(CCmdUI* ui) { ui->Enable(g_DxfVertexCount > 0); }

void CMainFrame::OnBackDxfInfo() { ToggleDxfInfo(); }

void CMainFrame::OnUpdateBackDxfInfo(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_DxfVertexCount > 0);
    ui->SetCheck((modes && modes->HasMode(MODE_DXF_INFO_ID)) || g_DxfInfoDlg ? 1 : 0);
}

void CMainFrame::OnBackDxfPosSet()
{
    if (ToggleViewMode(MODE_DXF_POS_SET_ID, DLG_DXF_POS_SET, WindowBinding::Bound))
        g_RedrawFlags = -1;
}

void CMainFrame::OnUpdateBackDxfPosSet(CCmdUI* ui) { ui->Enable(g_DxfVertexCount > 0 && g_View3D == 0); }
