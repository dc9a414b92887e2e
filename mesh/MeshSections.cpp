// Sections along mesh rows or columns through a temporary alignment.

#include "mesh/MeshSections.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "alignment/StationCalc.h"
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
#include "tin/TinHeight.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int32_t g_MeshSectionDir = MESH_SECTION_ALONG_W;

namespace {

constexpr double MIN_DIRECTION_LENGTH = 0.001;   // a shorter section half counts as length 1
constexpr char ASK_REPLACE_ALIGNMENT[] = "現在の路線データはメッシュ縦横断用の路線に置き換えられます。\nよろしいですか？";

void SetIp(stIpPoint* ip, const char* name, double x, double y)
{
    std::memset(ip, 0, sizeof(*ip));
    std::snprintf(ip->name, sizeof(ip->name), "%s", name);
    ip->x = x;
    ip->y = y;
}

// The straight alignment BP (mesh origin) to EP along the axis of direction, its
// station and section settings.
void LayMeshAlignment(int32_t direction)
{
    const int32_t nW = static_cast<int32_t>(g_MeshWidth / g_MeshPitchW);
    const int32_t nL = static_cast<int32_t>(g_MeshLength / g_MeshPitchL);
    const stMeshAxes axes = MeshAxes();
    double ex = 0.0, ey = 0.0;
    if (direction == MESH_SECTION_ALONG_L) {
        MeshFramePoint(axes, 0.0, nL * g_MeshPitchL, &ex, &ey);
        g_StationPitch[0] = g_MeshPitchL;
        g_StationPitch[1] = g_MeshPitchW;
        g_OdnWidth[0] = 0.0;
        g_OdnWidth[1] = nW * g_MeshPitchW;
    } else {
        MeshFramePoint(axes, nW * g_MeshPitchW, 0.0, &ex, &ey);
        g_StationPitch[0] = g_MeshPitchW;
        g_StationPitch[1] = g_MeshPitchL;
        g_OdnWidth[0] = nL * g_MeshPitchL;
        g_OdnWidth[1] = 0.0;
    }
    g_IpCount = 2;
    MarkModified(DATA_PART_ALIGNMENT);
    SetIp(&g_IpPoints[1], "BP", g_MeshOriginX, g_MeshOriginY);
    SetIp(&g_IpPoints[2], "EP", ex, ey);
    g_RsnStartChainage = 0.0;
    g_AlgExtension[0] = g_AlgExtension[1] = 0.0;
    g_RsnCalcMode = 0;
    g_RsnAuxStations = 0;
    g_JdnCrossCalc = 0;
}

// Frees the plus-station samples.
void FreeMeshSectionSamples()
{
    ResizeMeshSectionArray(0);
    g_MeshOdnCount = 0;
}

// Stores the samples as the section sample array; false (none kept) when it
// cannot be had.
bool StoreMeshSectionSamples(const std::vector<stMeshCell>& samples)
{
    g_MeshOdnCount = 0;
    if (samples.empty()) return true;
    if (ResizeMeshSectionArray(static_cast<int32_t>(samples.size()) + 1) != 0) return false;
    CMeshCellLock lock(g_MeshOdnMem);
    if (!lock.Get() || lock.Held() <= static_cast<int64_t>(samples.size())) return false;
    for (size_t i = 0; i < samples.size(); ++i) lock.Get()[i + 1] = samples[i];
    g_MeshOdnCount = static_cast<int32_t>(samples.size());
    return true;
}

}   // namespace

int32_t FindTriangleAt(double x, double y, double* z)
{
    if (!g_RndPoints || !g_TriLines) return 0;
    return TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount, z, nullptr);
}

void NameMeshStations(stRsnStation* stations, int32_t n, int32_t direction, int32_t colStyle, int32_t rowStyle)
{
    int32_t regular = 0;
    double lastChainage = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        stRsnStation& s = stations[i];
        const bool plus = s.kind == RSN_KIND_PLUS;
        if (!plus) {
            ++regular;
            lastChainage = s.chainage;
        }
        const int32_t at = regular > 0 ? regular : 1;
        const int32_t col = direction == MESH_SECTION_ALONG_L ? at : 1;
        const int32_t row = direction == MESH_SECTION_ALONG_L ? 1 : at;
        char c[16], r[16], name[64];
        FormatMeshLabel(col, colStyle, c);
        FormatMeshLabel(row, rowStyle, r);
        if (plus)
            std::snprintf(name, sizeof(name), "%s-%s+%.3f", c, r, std::fabs(s.chainage - lastChainage));
        else
            std::snprintf(name, sizeof(name), "%s-%s", c, r);
        std::memset(s.name, 0, sizeof(s.name));
        std::memcpy(s.name, name, std::min(std::strlen(name), sizeof(s.name) - 1));
    }
}

std::vector<stMeshCell> MeshPlusStationSamples(const stRsnStation* stations, int32_t n, int32_t direction,
                                               int32_t (*find)(double x, double y, double* z))
{
    std::vector<stMeshCell> out;
    const bool alongL = direction == MESH_SECTION_ALONG_L;
    const int32_t steps = alongL ? static_cast<int32_t>(g_MeshWidth / g_MeshPitchW)
                                 : static_cast<int32_t>(g_MeshLength / g_MeshPitchL);
    const double pitch = alongL ? g_MeshPitchW : g_MeshPitchL;
    int32_t regular = 0;
    double lastChainage = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const stRsnStation& s = stations[i];
        if (s.kind != RSN_KIND_PLUS) {
            ++regular;
            lastChainage = s.chainage;
            continue;
        }
        double dx = (alongL ? s.rightX : s.leftX) - s.x, dy = (alongL ? s.rightY : s.leftY) - s.y;
        double len = std::hypot(dx, dy);
        if (len < MIN_DIRECTION_LENGTH) len = 1.0;
        dx /= len;
        dy /= len;
        for (int32_t j = 1; j <= steps; ++j) {
            stMeshCell c{};
            c.X = s.x + j * pitch * dx;
            c.Y = s.y + j * pitch * dy;
            if (find(c.X, c.Y, &c.Z) == 0) continue;
            c.PlanZ = std::fabs(s.chainage - lastChainage);
            c.Col = alongL ? regular : j;
            c.Row = alongL ? j : regular;
            out.push_back(c);
        }
    }
    return out;
}

int32_t CalcMeshCrossSections(int32_t source, int32_t sectionData, int32_t direction)
{
    // Without a frame there is no axis to lay the alignment along.
    if (!g_MeshValid || !(g_MeshPitchL > 0.0) || !(g_MeshPitchW > 0.0) || !(g_MeshLength >= 0.0) ||
        !(g_MeshWidth >= 0.0))
        return 0;
    LayMeshAlignment(direction);
    CalcAlignmentStations();
    if (g_RsnStations)
        NameMeshStations(g_RsnStations, g_RsnStationCount, direction, g_MeshColLabelStyle, g_MeshRowLabelStyle);
    if (source != MESH_SECTION_FROM_TIN) {
        FreeMeshSectionSamples();
        return CalcJodnFromContours(sectionData);
    }
    if (g_PlusStationCount > 0 && g_RsnStations)
        StoreMeshSectionSamples(MeshPlusStationSamples(g_RsnStations, g_RsnStationCount, direction, FindTriangleAt));
    int32_t result;
    if (sectionData == 0 && g_OdnSource == 0 && g_OdnFollowSurface != 0)
        result = CalcJodnFollowTin();
    else
        result = CalcJodnSections(sectionData == 0    ? JODN_SOURCE_TIN
                                  : sectionData < 0 ? JODN_SOURCE_MESH
                                                    : JODN_SOURCE_TIN_AND_MESH);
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
    for (int id : {IDC_CROSSINGS, IDC_NODES, IDC_BOTH, IDC_TIN, IDC_CONTOURS, IDC_ALONG_W, IDC_ALONG_L})
        CheckDlgButton(id, BST_UNCHECKED);
    GetDlgItem(IDC_CONTOURS)->EnableWindow(g_ContourValid != 0);
    GetDlgItem(IDC_TIN)->EnableWindow(g_TriValid != 0);
    m_Source = g_TriValid ? MESH_SECTION_FROM_TIN : MESH_SECTION_FROM_CONTOURS;
    CheckDlgButton(g_TriValid ? IDC_TIN : IDC_CONTOURS, BST_CHECKED);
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
    if (dlg.DoModal() != 0 && !CheckSectionSiblingRunning() &&
        (g_IpCount == 0 || AfxMessageBox(ASK_REPLACE_ALIGNMENT, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)) {
        // Yes to saving: the document's alignment and section save.
        if (CalcMeshCrossSections(dlg.m_Source, dlg.m_SectionData, dlg.m_Direction) == IDYES && g_MainFrameHwnd)
            ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_FILE_SAVE_ALG, 0);
    }
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}
