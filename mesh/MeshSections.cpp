// Sections along mesh rows or columns as the user runs them: the section run
// over the temporary alignment, the dialog of the choices and the command.

#include "mesh/MeshSections.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "frame/MainFrm.h"
#include "modes/ModeHolder.h"
#include "sections/SectionCalc.h"
#include "sections/SectionCalcRun.h"
#include "sections/SectionSiblings.h"
#include "app/ViewRequests.h"

// Both direction buttons write this at once, so a direction picked in a dialog that is then
// cancelled still comes up at the next opening.
int32_t g_MeshSectionDir = MESH_SECTION_ALONG_W;

namespace {

constexpr char ASK_REPLACE_ALIGNMENT[] = "現在の路線データはメッシュ縦横断用の路線に置き換えられます。\nよろしいですか？";

}   // namespace

int32_t CalcMeshCrossSections(int32_t source, int32_t sectionData, int32_t direction)
{
    // Must come first, since the sampling and the section run below work on the stations it lays.
    // The 0 returned without a mesh frame is not IDYES, so the command saves nothing.
    if (!LayMeshSectionAlignment(direction)) return 0;
    // Any source other than the TIN counts as contours. Samples left from before are freed, so
    // this run starts with none.
    if (source != MESH_SECTION_FROM_TIN) {
        FreeMeshSectionSamples();
        return CalcJodnFromContours(sectionData);
    }
    // Only plus stations need samples. When the array cannot be had, the run still goes on.
    if (g_PlusStationCount > 0 && g_RsnStations)
        StoreMeshSectionSamples(MeshPlusStationSamples(g_RsnStations, g_RsnStationCount, direction, FindTriangleAt));
    int32_t result;
    // The run that follows the TIN is taken only for crossings alone and with both settings
    // agreeing. Otherwise sectionData picks the source: 0 the TIN, -1 the mesh, 1 both.
    if (sectionData == 0 && g_OdnSource == 0 && g_OdnFollowSurface != 0)
        result = CalcJodnFollowTin();
    else
        result = CalcJodnSections(sectionData == 0    ? JODN_SOURCE_TIN
                                  : sectionData < 0 ? JODN_SOURCE_MESH
                                                    : JODN_SOURCE_TIN_AND_MESH);
    // The samples belong to this one run and its direction, so they go once the result is held.
    FreeMeshSectionSamples();
    return result;
}

// ---- The dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMeshJodn, CDialogEx)
    ON_BN_CLICKED(IDC_CROSSINGS, OnCrossings)
    ON_BN_CLICKED(IDC_NODES, OnNodes)
    ON_BN_CLICKED(IDC_BOTH, OnBoth)
    ON_BN_CLICKED(IDC_TIN, OnTin)
    ON_BN_CLICKED(IDC_CONTOURS, OnContours)
    ON_BN_CLICKED(IDC_ALONG_W, OnAlongW)
    ON_BN_CLICKED(IDC_ALONG_L, OnAlongL)
    ON_CBN_SELCHANGE(IDC_COL_STYLE, OnStyles)
    ON_CBN_SELCHANGE(IDC_ROW_STYLE, OnStyles)
    ON_BN_CLICKED(IDC_START, OnOK)
    ON_BN_CLICKED(IDC_STOP, OnCancel)
END_MESSAGE_MAP()

BOOL CMeshJodn::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // All seven are cleared so that just one button in each of the three groups is on afterwards.
    for (int id : {IDC_CROSSINGS, IDC_NODES, IDC_BOTH, IDC_TIN, IDC_CONTOURS, IDC_ALONG_W, IDC_ALONG_L})
        CheckDlgButton(id, BST_UNCHECKED);
    GetDlgItem(IDC_CONTOURS)->EnableWindow(g_ContourValid != 0);
    GetDlgItem(IDC_TIN)->EnableWindow(g_TriValid != 0);
    // CheckDlgButton sends no click message, so OnTin and the other handlers do not run here; each
    // member has to be set along with its button.
    m_Source = g_TriValid ? MESH_SECTION_FROM_TIN : MESH_SECTION_FROM_CONTOURS;
    CheckDlgButton(g_TriValid ? IDC_TIN : IDC_CONTOURS, BST_CHECKED);
    // Nodes and both need mesh elevations; without them only the crossings can be chosen.
    if (g_MeshElevValid) {
        m_SectionData = 1;
        CheckDlgButton(IDC_BOTH, BST_CHECKED);
    } else {
        GetDlgItem(IDC_NODES)->EnableWindow(FALSE);
        GetDlgItem(IDC_BOTH)->EnableWindow(FALSE);
        m_SectionData = 0;
        CheckDlgButton(IDC_CROSSINGS, BST_CHECKED);
    }
    m_Direction = g_MeshSectionDir == MESH_SECTION_ALONG_L ? MESH_SECTION_ALONG_L : MESH_SECTION_ALONG_W;
    CheckDlgButton(m_Direction == MESH_SECTION_ALONG_L ? IDC_ALONG_L : IDC_ALONG_W, BST_CHECKED);
    for (int id : {IDC_COL_STYLE, IDC_ROW_STYLE}) {
        // The order in which the items are added gives their index, and OnStyles stores that index
        // as the style: 0 digits, 1 letters.
        SendDlgItemMessage(id, CB_RESETCONTENT);
        for (const char* item : {"数字", "アルファベット"})
            SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessage(IDC_COL_STYLE, CB_SETCURSEL, g_MeshColLabelStyle == 1 ? 1 : 0);
    SendDlgItemMessage(IDC_ROW_STYLE, CB_SETCURSEL, g_MeshRowLabelStyle == 1 ? 1 : 0);
    return TRUE;
}

void CMeshJodn::OnStyles()
{
    const LRESULT col = SendDlgItemMessage(IDC_COL_STYLE, CB_GETCURSEL);
    const LRESULT row = SendDlgItemMessage(IDC_ROW_STYLE, CB_GETCURSEL);
    // CB_GETCURSEL gives -1 when nothing is selected, and the style is then kept. Cancelling the
    // dialog does not undo a change.
    if (col >= 0) g_MeshColLabelStyle = static_cast<int32_t>(col);
    if (row >= 0) g_MeshRowLabelStyle = static_cast<int32_t>(row);
}

// ---- The command -----------------------------------------------------------------------------

void RunMeshSectionsCommand()
{
    if (g_MainView) {
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
        RedrawMainViewFull();
    }
    CMeshJodn dlg;
    // The tests run in order: a cancelled dialog (0) ends it before any question, and the question
    // comes only when alignment points exist.
    if (dlg.DoModal() != 0 && !CheckSectionSiblingRunning() &&
        (g_IpCount == 0 || AfxMessageBox(ASK_REPLACE_ALIGNMENT, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)) {
        // Yes to saving: the document's alignment and section save.
        if (CalcMeshCrossSections(dlg.m_Source, dlg.m_SectionData, dlg.m_Direction) == IDYES && g_MainFrameHwnd)
            ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_FILE_SAVE_ALG, 0);
    }
    // Sets all flag bits, and does so after a cancel too.
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}
