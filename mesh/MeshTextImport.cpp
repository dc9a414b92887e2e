// Mesh text import into the document's points and TIN, its settings dialog and
// command, and the mesh data dialog.

#include "mesh/MeshTextImport.h"

#include "alignment/RouteFiles.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "frame/MainFrm.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshOutputDlg.h"
#include "mesh/MeshOutputs.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "render/ViewHistory.h"
#include "tin/TinCrossings.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/OwnerDrawButtons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr UINT IDS_ASK_DISCARD = 5507;     // "現在読み込んでいるデータは破棄されますがよろしいですか"
constexpr UINT IDS_TEXT_FILTER = 5224;     // "ＣＳＶファイル (*.CSV)|*.CSV|テキストファイル (*.TXT)|..."
constexpr UINT IDS_TEXT_TITLE = 5355;      // "メッシュテキストデータ読込"
constexpr UINT IDS_NO_POINT_MEMORY = 5405; // "ランダム点データのメモリ確保に失敗しました。"
constexpr UINT IDS_NO_TIN_MEMORY = 5554;   // "三角網データのメモリ確保に失敗しました。"
constexpr UINT IDS_CLIPBOARD_BUSY = 5295;  // "クリップボードは他のアプリケーションで使用中です"
constexpr UINT IDS_CANNOT_COPY = 5302;     // "コピーできません"
constexpr int32_t POINT_HEADROOM = 100;    // records beyond the points, as a load leaves them

void ShowFileProblem(const char* path, const char* reason)
{
    CString text;
    text.Format("%s\n%s", path, reason);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// Room for records 0..need - 1 of an array whose capacity is *held, which
// follows the array when it grows; false when it cannot grow (the array as it
// was).
bool EnsureRecords(int64_t need, int32_t* held, int (*resize)(int32_t))
{
    if (need <= *held) return true;
    if (need > std::numeric_limits<int32_t>::max() || resize(static_cast<int32_t>(need)) != 0) return false;
    *held = static_cast<int32_t>(need);
    return true;
}

}   // namespace

// ---- The import ----------------------------------------------------------------------------

int32_t ImportMeshText(const char* path, int32_t rule, double given)
{
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        ShowFileProblem(path, "を開けませんでした。");
        return -1;
    }
    // A header may ask for more places than memory holds (its values may all be
    // missing): that is told as memory that cannot be had, nothing changed.
    stMeshTextGrid grid;
    stFileCheck why;
    std::vector<stTriLine> lines;
    int parsed = MESH_TEXT_OK;
    try {
        parsed = ParseMeshText(text, &grid, &why);
        if (parsed == MESH_TEXT_OK) {
            FillMissingMeshText(&grid, rule, given);
            lines = MeshTextTinLines(grid.lines, grid.values);
        }
    } catch (const std::bad_alloc&) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_POINT_MEMORY), MB_OK | MB_ICONERROR);
        return -1;
    }
    // A frame without size is refused like any other damage: the file, its header line and why.
    if (parsed != MESH_TEXT_OK) {
        ShowFileRefused(path, why);
        return -1;
    }

    // Both arrays get their room before anything is replaced, so that a failure
    // leaves the loaded points and TIN as they were. A grid of one line or one
    // value has no triangle: its points come without a TIN.
    const int32_t count = static_cast<int32_t>(grid.points.size());
    const auto lineCount = static_cast<int32_t>(lines.size());
    if (!EnsureRecords(static_cast<int64_t>(count) + POINT_HEADROOM, &g_RndCapacity, ResizeRndArray) || !g_RndPoints) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_POINT_MEMORY), MB_OK | MB_ICONERROR);
        return -1;
    }
    if (!EnsureRecords(std::max<int64_t>(4LL * count, lineCount + 2LL), &g_TriLineCapacity, ResizeTriLineArray) ||
        !g_TriLines) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_TIN_MEMORY), MB_OK | MB_ICONERROR);
        return -1;
    }

    for (int32_t i = 1; i <= count; ++i) {
        const stMeshTextPoint& t = grid.points[static_cast<size_t>(i - 1)];
        stRndPoint& p = g_RndPoints[i];
        ClearRndPoint(&p);
        p.X = t.x;
        p.Y = t.y;
        p.Z = t.z;
        p.flag1 = t.missing ? 1 : 0;
        std::strncpy(p.name, t.name, RND_NAME_BYTES - 1);
    }
    g_RndCount = count;
    WriteRndEndRecord(g_RndPoints, count);
    g_RndValid = -1;
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
    if (g_BndList) g_BndList[0] = 0;
    // The lines fill records 1..lineCount of the array.
    std::copy(lines.begin(), lines.end(), g_TriLines + 1);
    g_TriLineCount = lineCount;
    WriteTriLineEndRecord(g_TriLines, lineCount);

    // The places without a value hold the rule's elevation, no height of the
    // file: their lines and triangles go, as for any invalid point, and the
    // user is told how many.
    int64_t missing = 0;
    for (const stMeshTextPoint& t : grid.points) missing += t.missing ? 1 : 0;
    if (missing > 0 && lineCount > 0) DeleteUnusedPointTriangles();
    g_TriValid = g_TriLineCount > 0 ? -1 : 0;
    ForgetContoursOfOldGround();
    if (missing > 0) {
        const std::string told = StringPrintf("%s\n値のない %lld 点は無効点として三角網から外しました。", path,
                                              static_cast<long long>(missing));
        AfxMessageBox(told.c_str(), MB_OK | MB_ICONINFORMATION);
    }
    return 0;
}

// ---- The settings dialog -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMeshCsvInp, CDialogEx)
    ON_BN_CLICKED(IDC_LOWEST, OnLowest)
    ON_BN_CLICKED(IDC_HIGHEST, OnHighest)
    ON_BN_CLICKED(IDC_GIVEN, OnGiven)
    ON_EN_KILLFOCUS(IDC_ELEV, TakeElevation)
    ON_BN_CLICKED(IDC_START, OnOK)
    ON_BN_CLICKED(IDC_STOP, OnCancel)
END_MESSAGE_MAP()

BOOL CMeshCsvInp::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_MissingElev = 0.0;
    CheckDlgButton(IDC_LOWEST, BST_CHECKED);
    SetRule(1);
    return TRUE;
}

void CMeshCsvInp::SetRule(int32_t rule)
{
    m_MissingRule = rule;
    GetDlgItem(IDC_ELEV)->EnableWindow(rule == 3);
    CString text;
    text.Format("%.3f", m_MissingElev);
    SetDlgItemText(IDC_ELEV, text);
}

void CMeshCsvInp::TakeElevation()
{
    CString text;
    GetDlgItemText(IDC_ELEV, text);
    const double v = TypedNumber(text);
    m_MissingElev = std::isfinite(v) ? v : 0.0;
    text.Format("%.3f", m_MissingElev);
    SetDlgItemText(IDC_ELEV, text);
}

void CMeshCsvInp::OnOK()
{
    // The typed elevation counts even when the edit never lost the focus.
    if (m_MissingRule == 3) TakeElevation();
    EndDialog(1);
}

// ---- The command ---------------------------------------------------------------------------

void RunMeshTextImportCommand()
{
    if (g_RndCount != 0 && AfxMessageBox(LoadStringOrEmpty(IDS_ASK_DISCARD), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The grid replaces the point set: its unsaved changes are asked about first.
    if (!MayReplaceParts(DATA_PARTS_POINT_SET)) return;
    CKEZFileDialog files(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, LoadStringOrEmpty(IDS_TEXT_FILTER));
    files.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_TEXT_TITLE);
    if (files.DoModal() != IDOK) return;
    CMeshCsvInp settings;
    if (settings.DoModal() == 0) return;
    if (ImportMeshText(files.GetPathName(), settings.m_MissingRule, settings.m_MissingElev) == 0) {
        g_FitRange = 0;
        RefitViewToData();
    }
    RedrawMainViewFull();
}

// ---- The mesh data dialog ------------------------------------------------------------------

void CopyMeshToClipboard()
{
    std::string text;
    {
        CMeshCellLock lock(g_MeshCellsMem);
        if (!lock.Get() || lock.Held() <= static_cast<int64_t>(g_MeshCols) * g_MeshRows) return;
        text = MeshGridClipboardText(CurrentMeshGridHeader(), lock.Get(), g_MeshCols, g_MeshRows, 0, true);
    }
    if (!CopyTextToClipboard(text.c_str()))
        MessageBox(g_MainFrameHwnd, LoadStringOrEmpty(IDS_CLIPBOARD_BUSY), LoadStringOrEmpty(IDS_CANNOT_COPY), MB_OK);
}

BEGIN_MESSAGE_MAP(CMeshFile, CDialogEx)
    ON_BN_CLICKED(IDC_READ_CURRENT, OnReadCurrent)
    ON_BN_CLICKED(IDC_READ_PLAN, OnReadPlan)
    ON_BN_CLICKED(IDC_RANDOM, OnRandom)
    ON_BN_CLICKED(IDC_CLIPBOARD, OnClipboard)
    ON_BN_CLICKED(IDC_WRITE, OnWrite)
END_MESSAGE_MAP()

BOOL CMeshFile::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    const bool elevations = g_MeshValid && g_MeshElevValid;
    for (int id : {IDC_READ_PLAN, IDC_RANDOM, IDC_CLIPBOARD}) GetDlgItem(id)->EnableWindow(elevations);
    GetDlgItem(IDC_WRITE)->EnableWindow(g_MeshValid != 0);
    return TRUE;
}

void CMeshFile::OnReadCurrent()
{
    OpenMeshFileDialog();
    RefitViewToData();
    RedrawMainViewFull();
    EndDialog(0);
}

void CMeshFile::OnReadPlan()
{
    OpenPlanMeshFileDialog();
    EndDialog(0);
}

void CMeshFile::OnRandom()
{
    RunMeshRandomPointsCommand();
    EndDialog(0);
}

void CMeshFile::OnClipboard()
{
    CopyMeshToClipboard();
    EndDialog(0);
}

void CMeshFile::OnWrite()
{
    SaveMeshFileDialog();
    EndDialog(0);
}
