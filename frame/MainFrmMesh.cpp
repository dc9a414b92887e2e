// The frame's mesh file commands: reading a mesh file or a mesh volume file (both
// always available), saving the mesh file (while a mesh exists) and the heights
// at listed coordinates (always available) and the volume against a datum level
// (with a TIN); the mesh earthwork, the elevation table and the nodes as points
// (with a mesh), the staggered lattice sampled from the TIN (a mesh and a TIN),
// the cut-and-fill table and the mesh text import (always available),
// the mesh sections (a mesh with elevations, a TIN or contours to cut) and the
// mesh elevations (a mesh and a TIN or contours); the mode toggles of the mesh
// frame (points loaded), the calculation area (a mesh) and the node elevations
// (mesh elevations computed).

#include "frame/MainFrm.h"

#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "app/TerravaView.h"
#include "mesh/HeightCalcDlg.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshElevDlg.h"
#include "mesh/MeshOutputDlg.h"
#include "mesh/MeshSections.h"
#include "mesh/MeshTextImport.h"
#include "mesh/MeshVolumeDlg.h"
#include "mesh/VolCalcDlg.h"
#include "mesh/MeshModel.h"
#include "sections/EarthworkDlg.h"
#include "sections/EarthworkStore.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "render/ViewHistory.h"
#include "app/DataStore.h"
#include "app/ViewRequests.h"

void CMainFrame::OnMeshFileOpen()
{
    OpenMeshFileDialog();
    // The view is fitted again whatever the dialog did.
    RefitViewToData();
    g_RedrawFlags = -1;
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->InvalidateRect(nullptr, FALSE);
}

void CMainFrame::OnMeshFileSave() { SaveMeshFileDialog(); }

void CMainFrame::OnUpdateNeedsMesh(CCmdUI* ui) { ui->Enable(g_MeshValid != 0); }

void CMainFrame::OnMeshVolumeOpen() { OpenMvoFileDialog(); }

void CMainFrame::OnMeshHeightCalc() { RunHeightCalcDialog(); }

void CMainFrame::OnTinVolumeDatum() { ToggleVolCalcWindow(); }

void CMainFrame::OnMeshVolumeCalc() { RunMeshVolumeCommand(); }
void CMainFrame::OnDoryoCalc() { RunDoryoCalcCommand(); }
void CMainFrame::OnDoryoList() { RunDoryoListCommand(); }
void CMainFrame::OnUpdateDoryoList(CCmdUI* ui) { ui->Enable(g_DoryoComputed == DORYO_COMPUTED); }

void CMainFrame::OnMeshClipboard() { RunMeshClipboardCommand(); }

void CMainFrame::OnMeshRandomPoints() { RunMeshRandomPointsCommand(); }

void CMainFrame::OnMeshLatticePoints() { RunTriangleArrayCommand(); }

void CMainFrame::OnUpdateMeshLatticePoints(CCmdUI* ui) { ui->Enable(g_TriValid && g_MeshValid); }

void CMainFrame::OnMeshFrameMode() { ToggleViewMode(MODE_MESH_SET, 0, WindowBinding::None); }

void CMainFrame::OnUpdateMeshFrameMode(CCmdUI* ui) { ui->Enable(g_RndCount > 0); }

void CMainFrame::OnMeshAreaMode() { ToggleViewMode(MODE_MESH_AREA, 0, WindowBinding::None); }

void CMainFrame::OnUpdateMeshAreaMode(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_MeshValid != 0);
    ui->SetCheck(modes && modes->HasMode(MODE_MESH_AREA) ? 1 : 0);
}

void CMainFrame::OnMeshNodeMode()
{
    ToggleViewMode(MODE_MESH_HEIGHT_EDIT, 0, WindowBinding::None);
}

void CMainFrame::OnUpdateMeshNodeMode(CCmdUI* ui)
{
    const CEventModeParent* modes = MainModeHolder();
    ui->Enable(g_MeshElevValid != 0);
    ui->SetCheck(modes && modes->HasMode(MODE_MESH_HEIGHT_EDIT) ? 1 : 0);
}

void CMainFrame::OnMeshVolumeTable() { RunMeshVolumeTableCommand(); }

void CMainFrame::OnMeshTextImport() { RunMeshTextImportCommand(); }

void CMainFrame::OnMeshSections() { RunMeshSectionsCommand(); }

void CMainFrame::OnUpdateMeshSections(CCmdUI* ui)
{
    ui->Enable(g_MeshValid && (g_MeshElevValid || g_TriValid || g_ContourValid));
}

void CMainFrame::OnMeshElevations() { RunMeshElevationCommand(); }

void CMainFrame::OnUpdateMeshElevations(CCmdUI* ui) { ui->Enable(g_MeshValid && (g_ContourValid || g_TriValid)); }
