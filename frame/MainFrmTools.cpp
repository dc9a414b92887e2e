// The frame's commands that start sibling programs: section text editing,
// longitudinal-section drawing, the mesh plot and graph, the design programs and
// the tools menu.

#include "frame/MainFrm.h"

#include "app/DocumentFiles.h"
#include "app/TerravaView.h"
#include "frame/SiblingPrograms.h"
#include "modes/ModeHolder.h"
#include "platform/res/Resources.h"
#include "sections/OdnSelectDlg.h"
#include "ui/FileDialogs.h"

namespace {

// A sibling started by a plain command: its program, whether the view's modes
// end first, and whether it works in the program folder.
struct stSiblingCommand {
    UINT id;
    const char* program;
    bool endModes;
    bool inProgramFolder;
};

constexpr stSiblingCommand kSiblingCommands[] = {
    {ID_SECTION_TEXT_EDIT, CROSS_SECTION_PROGRAM, false, true},
    {ID_DRAW_LONG_SECTION, "LOSSIV.exe", true, true},
    {ID_PLAN_LONGITUDINAL, LONG_SECTION_PROGRAM, false, true},
    {ID_PLAN_WIDENING, "BROSTAL.exe", false, true},
    {ID_PLAN_TEMPLATES, "FENWOX.exe", false, true},
    {ID_PLAN_CROSS_SECTION, "QUIRM_WIN.exe", false, true},
    {ID_TOOL_COORD_CONVERT, "HOLMAT", false, false},
    {ID_TOOL_CHANGE_OUTPUT, "PELSIT", false, false},
};

constexpr const char* kDataCleaners[] = {"wurbongat", "plimsor"};

constexpr const char* kMeshPlotProgram = "WEXDARN.exe";
constexpr const char* kMeshGraphProgram = "TRANVEL.exe";
constexpr UINT IDS_GRAPH_NOT_INSTALLED = 5292;   // "グラフプログラムはインストールされていません。"
constexpr UINT IDS_MESH_TITLE = 5353;            // "メッシュデータ読み込み"
constexpr UINT IDS_MESH_FILTER = 5362;           // mesh elevation and mesh volume files
constexpr UINT IDS_MESH_VOLUME_TITLE = 5370;     // "メッシュ土量データ読み込み"
constexpr UINT IDS_MESH_VOLUME_FILTER = 5372;    // mesh volume files

// The data cleaner present in the program folder, or null.
const char* FindDataCleaner()
{
    for (const char* name : kDataCleaners) {
        if (SiblingProgramExists(name)) return name;
    }
    return nullptr;
}

} // namespace

void CMainFrame::OnSiblingCommand(UINT id)
{
    for (const stSiblingCommand& command : kSiblingCommands) {
        if (command.id != id) continue;
        if (command.endModes && g_MainView) g_MainView->m_Modes.ResetModes();
        LaunchSiblingProgram(command.program, nullptr, command.inProgramFolder ? g_ProgramFolder : nullptr);
        return;
    }
}

// The cross-section drawing: the dialog chooses the plain or the earthwork
// drawing program; closing it starts nothing.
void CMainFrame::OnDrawCrossSection()
{
    if (g_MainView) g_MainView->m_Modes.ResetModes();
    COdnSelect dlg(this);
    const INT_PTR choice = dlg.DoModal();
    if (choice == ODN_SELECT_EARTHWORK)
        LaunchSiblingProgram("PARDIM.exe", nullptr, g_ProgramFolder);
    else if (choice == ODN_SELECT_PLAIN)
        LaunchSiblingProgram("GUSTEL.exe", nullptr, g_ProgramFolder);
}

// The mesh plot: the chosen mesh file goes to the plotting program.
void CMainFrame::OnMeshDrawing()
{
    CString path;
    if (AskOpenPath(IDS_MESH_FILTER, IDS_MESH_TITLE, &path)) LaunchSiblingProgram(kMeshPlotProgram, path, g_ProgramFolder);
}

// The mesh graph: refused before any question when its program is missing.
void CMainFrame::OnMeshGraph()
{
    if (!SiblingProgramExists(kMeshGraphProgram)) {
        AfxMessageBox(LoadStringOrEmpty(IDS_GRAPH_NOT_INSTALLED), MB_ICONERROR);
        return;
    }
    CString path;
    if (AskOpenPath(IDS_MESH_VOLUME_FILTER, IDS_MESH_VOLUME_TITLE, &path))
        LaunchSiblingProgram(kMeshGraphProgram, path, g_ProgramFolder);
}

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

void CMainFrame::OnToolTinConvert() { LaunchSiblingProgram("NOVRAK", nullptr); }

void CMainFrame::OnUpdateToolTinConvert(CCmdUI* ui) { ui->Enable(SiblingProgramExists("NOVRAK")); }

void CMainFrame::OnToolDataCleaner()
{
    const char* cleaner = FindDataCleaner();
    LaunchSiblingProgram(cleaner ? cleaner : "", nullptr);
}

void CMainFrame::OnUpdateToolDataCleaner(CCmdUI* ui) { ui->Enable(FindDataCleaner() != nullptr); }

void CMainFrame::OnToolXyzMesh() { LaunchSiblingProgram("fendrill", nullptr); }

void CMainFrame::OnUpdateToolXyzMesh(CCmdUI* ui) { ui->Enable(SiblingProgramExists("fendrill")); }
