// The viewer's coordinate-input and two-point section dialogs; see ViewerDialogs.h.
#include "viewer/ViewerDialogs.h"

#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "contour/ContourState.h"
#include "dxf/DxfStore.h"
#include "frame/SiblingPrograms.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "sections/SectionCalc.h"
#include "sections/SectionCalcRun.h"
#include "sections/SectionRecords.h"
#include "sections/TwoPointSection.h"
#include "ui/FileDialogs.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr UINT IDS_ODN_SAVE_TITLE = 5417;
constexpr UINT IDS_ODN_FILTER = 5420;
constexpr UINT IDS_JDN_SAVE_TITLE = 5597;
constexpr UINT IDS_JDN_FILTER = 5600;

// Read in both directions: OnInitDialog goes from the current mode to its button, OnSnap from the
// clicked button to its mode. A new snap choice needs a row here and an id inside the ranges of
// the message map and of CheckRadioButton.
struct stSnapButton {
    int id;
    int32_t mode;
    bool needsDrawing;   // else needs random points
};
// The free choice has no row: both methods start from it and keep it when no row matches.
constexpr stSnapButton kSnapButtons[] = {
    {IDC_COORD_DXF_VERTEX, SNAP_DXF_VERTEX, true},
    {IDC_COORD_DXF_LINE, SNAP_DXF_LINE, true},
    {IDC_COORD_RANDOM_POINT, SNAP_RANDOM_POINT, false},
    {IDC_COORD_DXF_INTERSECTION, SNAP_DXF_INTERSECTION, true},
};

} // namespace

// ---- Coordinate-input reference ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCoordInputParamDlg, CDialogEx)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_COORD_FREE, IDC_COORD_FREE, OnSnap)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_COORD_DXF_VERTEX, IDC_COORD_RANDOM_POINT, OnSnap)
END_MESSAGE_MAP()

CCoordInputParamDlg::CCoordInputParamDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL CCoordInputParamDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The vertex count stands for the whole drawing, so it also decides whether the line and
    // intersection choices are usable.
    const bool drawing = g_DxfVertexCount > 0, points = g_RndValid != 0;
    int checked = IDC_COORD_FREE;
    for (const stSnapButton& b : kSnapButtons) {
        const bool usable = b.needsDrawing ? drawing : points;
        GetDlgItem(b.id)->EnableWindow(usable);
        // A mode left from earlier whose data are gone is reset in g_SnapMode itself, not just on
        // screen: the user may close the dialog without clicking, and the mouse input would then
        // keep a mode that has nothing to snap to.
        if (g_SnapMode == b.mode) {
            if (usable) checked = b.id;
            else g_SnapMode = SNAP_FREE;
        }
    }
    CheckRadioButton(IDC_COORD_FREE, IDC_COORD_RANDOM_POINT, checked);
    return TRUE;
}

// Id 1637 matches the second row and gives SNAP_DXF_LINE; id 1633 matches none, so the mode stays
// SNAP_FREE.
void CCoordInputParamDlg::OnSnap(UINT id)
{
    g_SnapMode = SNAP_FREE;
    for (const stSnapButton& b : kSnapButtons)
        if (b.id == static_cast<int>(id)) g_SnapMode = b.mode;
}

// ---- Two-point section -----------------------------------------------------------------------

CTwoPointSectionDlg::CTwoPointSectionDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL CTwoPointSectionDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // TIN is preferred whenever it is valid; contours become the preset without it.
    m_Method = TWO_POINT_BY_TIN;
    if (!g_ContourValid) GetDlgItem(IDC_TWO_POINT_CONTOURS)->EnableWindow(FALSE);
    if (!g_TriValid) {
        GetDlgItem(IDC_TWO_POINT_TIN)->EnableWindow(FALSE);
        m_Method = TWO_POINT_BY_CONTOURS;
    }
    CheckRadioButton(IDC_TWO_POINT_TIN, IDC_TWO_POINT_CONTOURS,
                     m_Method == TWO_POINT_BY_TIN ? IDC_TWO_POINT_TIN : IDC_TWO_POINT_CONTOURS);
    m_SaveFormat = TWO_POINT_FILE_NONE;
    CheckRadioButton(IDC_TWO_POINT_NO_FILE, IDC_TWO_POINT_LONG_FILE, IDC_TWO_POINT_NO_FILE);
    return TRUE;
}

// The choices are copied into the members while the controls still exist, because
// RunTwoPointSection reads them after DoModal has returned and the window is gone.
void CTwoPointSectionDlg::OnOK()
{
    m_Method = IsDlgButtonChecked(IDC_TWO_POINT_CONTOURS) ? TWO_POINT_BY_CONTOURS : TWO_POINT_BY_TIN;
    m_SaveFormat = IsDlgButtonChecked(IDC_TWO_POINT_CROSS_FILE) ? TWO_POINT_FILE_CROSS
                   : IsDlgButtonChecked(IDC_TWO_POINT_LONG_FILE) ? TWO_POINT_FILE_LONGITUDINAL
                                                                 : TWO_POINT_FILE_NONE;
    CDialogEx::OnOK();
}

// The result tells whether a section was computed, not whether a file was written: cancelling the
// save dialog or a failed write still returns true.
bool RunTwoPointSection(const char* startName, const char* endName)
{
    CTwoPointSectionDlg dlg(AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return false;
    const int computed = CalcTwoPointSection(dlg.m_Method, startName, endName);
    // A cut section counts as computed: the user is told about the overfull stations, and the save
    // goes on as usual.
    if (computed != TWO_POINT_SECTION_DONE && computed != TWO_POINT_SECTION_CUT) return false;
    if (computed == TWO_POINT_SECTION_CUT) ShowOverfullStations(startName ? startName : "", ODN_SIDE_POINT_LIMIT);
    if (dlg.m_SaveFormat == TWO_POINT_FILE_NONE) return true;

    const bool cross = dlg.m_SaveFormat == TWO_POINT_FILE_CROSS;
    CKEZFileDialog save(FALSE, cross ? ".ODN" : ".JDN", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        LoadStringOrEmpty(cross ? IDS_ODN_FILTER : IDS_JDN_FILTER));
    const CString title = LoadStringOrEmpty(cross ? IDS_ODN_SAVE_TITLE : IDS_JDN_SAVE_TITLE);
    // lpstrTitle holds just the pointer, so the title is a named local that lives until DoModal
    // returns; a temporary would leave it dangling.
    save.m_ofn.lpstrTitle = title;
    save.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (save.DoModal() != IDOK) return true;
    const CString path = save.GetPathName();
    // Set before the write, so the folder chosen is taken over even when the write fails.
    SetDataFolderOf(path);
    std::string why;
    if (WriteTwoPointSectionFile(path, dlg.m_SaveFormat, &why) != 0) {
        // The file is what the sibling program would open: it is not started without it.
        AfxMessageBox(why.empty() ? path + "\nファイルが作成できませんでした。" : CString(why.c_str()), MB_ICONERROR);
        return true;
    }
    // The sibling program of the file: its window forward when it runs, else started with the
    // file. Its start is not examined.
    if (cross) ShowOrStartSiblingProgram(CROSS_SECTION_CLASS, CROSS_SECTION_PROGRAM, {path}, g_ProgramFolder);
    else ShowOrStartSiblingProgram(LONG_SECTION_CLASS, LONG_SECTION_PROGRAM, {path}, g_ProgramFolder);
    return true;
}
