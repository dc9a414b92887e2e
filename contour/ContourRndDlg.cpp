// The point colouring window.

#include "contour/ContourRndDlg.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "contour/ColorMapModes.h"
#include "contour/ElevColorParams.h"
#include "contour/ElevColorRules.h"
#include "contour/PointColoring.h"
#include "modes/ModeHolder.h"
#include "ui/AlphaMessage.h"

#include <cstdio>
#include <cstdlib>

CWnd* g_ContourRndDlg = nullptr;

namespace {

constexpr int IDC_MAX = 1880, IDC_MIN = 1891;
// The message map handles these three fields as one id range, 1368 to 1370, so they must stay
// consecutive; low, 1369, lies between its two ends.
constexpr int IDC_CENTRE = 1368, IDC_HIGH = 1370, IDC_LOW = 1369;
constexpr int IDC_KEEP_COLORS = 1076, IDC_RENAME = 1085, IDC_CLEAR_ALL = 1048;

} // namespace

BEGIN_MESSAGE_MAP(CContourRnd, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_CENTRE, IDC_HIGH, OnRangeEdited)
    ON_BN_CLICKED(IDC_KEEP_COLORS, OnKeepColors)
    ON_BN_CLICKED(IDC_RENAME, OnRenameColors)
    ON_BN_CLICKED(IDC_CLEAR_ALL, OnClearAll)
END_MESSAGE_MAP()

CContourRnd::~CContourRnd()
{
    // The pointer is cleared before RemoveMode, because the mode holder was given its address and
    // would otherwise still find a window that is being destroyed.
    if (g_ContourRndDlg == this) g_ContourRndDlg = nullptr;
    if (CEventModeParent* holder = MainModeHolder()) holder->RemoveMode(MODE_RND_COLOR);
    else HideAlphaMessage();
}

void CContourRnd::PostNcDestroy()
{
    if (g_ContourRndDlg == this) g_ContourRndDlg = nullptr;
    // The object frees itself here, so it must be created with new, as TogglePointColoring does,
    // and not used after DestroyWindow.
    delete this;
}

BOOL CContourRnd::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    double high, low;
    PointZRange(g_RndPoints, g_RndPoints ? g_RndCount : 0, &high, &low);
    StartPointColorRange(g_ElevColorParams, high, low);
    SetDlgItemNumber(this, IDC_MAX, "%10.3f", high);
    SetDlgItemNumber(this, IDC_MIN, "%10.3f", low);
    m_Overwrite = 1;
    m_Rename = 0;
    CheckDlgButton(IDC_KEEP_COLORS, BST_UNCHECKED);
    CheckDlgButton(IDC_RENAME, BST_UNCHECKED);
    ShowRange();
    // Four swatches, numbered from 0, whose numbers index GradientColors in OnPaint and
    // OnLButtonUp, so there must not be more of them than colours held there.
    m_Swatches.Take(this, {1253, 1264, 1266, 1267});
    return TRUE;
}

BOOL CContourRnd::PreTranslateMessage(MSG* msg)
{
    // Enter typed in a range field moves the focus on, which runs OnRangeEdited, instead of
    // pressing the default button and colouring the points.
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CContourRnd::ShowRange()
{
    const stElevColorParams& p = g_ElevColorParams;
    m_Shown.Show(this, IDC_CENTRE, " %5.3f", p.CentreElev);
    m_Shown.Show(this, IDC_HIGH, " %5.3f", p.HighElev);
    m_Shown.Show(this, IDC_LOW, " %5.3f", p.LowElev);
}

void CContourRnd::ShowPointRange()
{
    double high, low;
    PointZRange(g_RndPoints, g_RndPoints ? g_RndCount : 0, &high, &low);
    SetDlgItemNumber(this, IDC_MAX, "%10.3f", high);
    SetDlgItemNumber(this, IDC_MIN, "%10.3f", low);
}

void CContourRnd::OnRangeEdited(UINT id)
{
    // A field left as shown keeps its value: the text is rounded to millimetres.
    if (!m_Shown.Changed(this, static_cast<int>(id))) return;
    double v = 0.0;
    if (!GetDlgItemNumber(this, static_cast<int>(id), &v)) return;
    stElevColorParams& p = g_ElevColorParams;
    switch (id) {
    case IDC_CENTRE: EditCentreElev(p, v); break;
    case IDC_HIGH: EditHighElev(p, v); break;
    case IDC_LOW: EditLowElev(p, v); break;
    default: return;
    }
    // All three fields are rewritten, so each shows what the record holds after the edit and
    // m_Shown has fresh texts to compare with next time.
    ShowRange();
}

// The box means keep and the flag means overwrite, so the value is inverted: checked gives 0.
void CContourRnd::OnKeepColors() { m_Overwrite = IsDlgButtonChecked(IDC_KEEP_COLORS) ? 0 : 1; }

void CContourRnd::OnRenameColors() { m_Rename = IsDlgButtonChecked(IDC_RENAME) ? 1 : 0; }

void CContourRnd::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    for (int i = 0; i < m_Swatches.Count(); ++i)
        m_Swatches.Fill(paint.Dc(), i, SwapRedBlue(g_ElevColorParams.GradientColors[i]));
}

void CContourRnd::OnLButtonUp(UINT, CPoint point)
{
    const int i = m_Swatches.HitTest(point);
    if (i < 0) return;
    uint32_t& color = g_ElevColorParams.GradientColors[i];
    // The record holds 0xRRGGBB and COLORREF is 0x00BBGGRR, so red and blue are swapped on the way
    // in and back: 0xFF8000 becomes 0x0080FF.
    COLORREF chosen = SwapRedBlue(color);
    if (!ChooseSwatchColor(this, &chosen)) return;
    color = SwapRedBlue(chosen);
    Invalidate(FALSE);
    RepaintMainView(false);
}

// The base class is not called, so the window stays open and the colouring can be applied again
// with other values.
void CContourRnd::OnOK()
{
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (g_RndPoints) ColorPointsByElevation(g_RndPoints, g_RndCount, g_ElevColorParams, m_Overwrite != 0, m_Rename != 0);
    // The colours are kept in the points' names, which the point file holds.
    if (g_RndCount > 0) MarkModified(DATA_PART_POINTS);
    KeepPointColorRange(g_ElevColorParams);
    g_ColorNameMarker = '#';
    g_RndIntensityMode = 0;
    RepaintMainView(true);
    SetCursor(old ? old : LoadCursor(nullptr, IDC_ARROW));
}

void CContourRnd::OnClearAll()
{
    ShowPointRange();
    if (g_RndPoints) ClearPointColors(g_RndPoints, g_RndCount, m_Rename != 0);
    if (g_RndCount > 0) MarkModified(DATA_PART_POINTS);
    RepaintMainView(true);
}

// The window is modeless: the base handler would only hide it through EndDialog, whereas
// DestroyWindow leads on to PostNcDestroy and the delete there.
void CContourRnd::OnCancel() { DestroyWindow(); }

void TogglePointColoring()
{
    CEventModeParent* holder = MainModeHolder();
    if (!holder) return;
    if (holder->HasMode(MODE_RND_COLOR) || g_ContourRndDlg) {
        holder->RemoveMode(MODE_RND_COLOR);
        // RemoveMode may already have closed the window, in which case the destructor has cleared
        // the pointer, so it is tested again.
        if (g_ContourRndDlg && IsWindow(g_ContourRndDlg->m_hWnd)) g_ContourRndDlg->DestroyWindow();
        return;
    }
    auto* dlg = new CContourRnd;
    g_ContourRndDlg = dlg;
    if (!dlg->Create(CContourRnd::IDD, nullptr)) {
        g_ContourRndDlg = nullptr;
        delete dlg;
        return;
    }
    holder->StartMode(MODE_RND_COLOR, &g_ContourRndDlg, true);
}
