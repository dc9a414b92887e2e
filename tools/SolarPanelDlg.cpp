// The solar panel window and mode 62's pieces; see SolarPanelDlg.h.

#include "tools/SolarPanelDlg.h"

#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "background/VectorRecords.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PressMode.h"
#include "modes/SnapClick.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "render/Picking.h"
#include "render/SolarPanelDraw.h"
#include "tools/SolarPanel.h"
#include "app/ViewRequests.h"
#include "ui/ColorSwatches.h"

namespace {

constexpr int IDC_BASE_INPUT = 2470, IDC_TO_POINTS = 2471, IDC_TO_VECTORS = 2472, IDC_CLOSE = 1063;
constexpr UINT IDS_TABLE_FULL = 5637;   // "制限に達しました    "
const char* const ASK_KEEP = "よろしいですか？";
const char* const OFF_TIN = "三角網の外にはソーラーパネルを配置できません";

// Null both when no window is open and when the global holds another type, so callers test the
// result before use.
CSolarPanel* Window() { return dynamic_cast<CSolarPanel*>(g_SolarPanelDlg); }

} // namespace

int SolarPanelModeMouse(CPoint point)
{
    CSolarPanel* w = Window();
    return w ? w->ModeClick(point) : 0;
}

void DrawSolarPanels(CDC* dc)
{
    CSolarPanel* w = Window();
    // A disabled window hides the tables as a closed one does, though their records stay.
    if (w && dc && w->IsWindowEnabled()) DrawSolarPanelTables(dc, w->Highlighted());
}

BEGIN_MESSAGE_MAP(CSolarPanel, CDialogEx)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(IDC_BASE_INPUT, OnBaseInput)
    ON_BN_CLICKED(IDC_TO_POINTS, OnToPoints)
    ON_BN_CLICKED(IDC_TO_VECTORS, OnToVectors)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CSolarPanel::CSolarPanel() : CDialogEx(IDD)
{
    // Set before Create, so messages sent during creation already find this window through the
    // global.
    g_SolarPanelDlg = this;
    Create(IDD, nullptr);
}

CSolarPanel::~CSolarPanel()
{
    if (g_SolarPanelDlg == this) g_SolarPanelDlg = nullptr;
}

BOOL CSolarPanel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_BaseInput = false;
    CheckDlgButton(IDC_BASE_INPUT, BST_UNCHECKED);
    m_Highlighted = 0;
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

BOOL CSolarPanel::PreTranslateMessage(MSG* msg)
{
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CSolarPanel::OnShowWindow(BOOL show, UINT status)
{
    CDialogEx::OnShowWindow(show, status);
    RedrawMainView();
}

// Finds a ground position for the click, lays out a table there and asks whether to keep it.
int CSolarPanel::ModeClick(CPoint point)
{
    if (AltHeld()) return 0;
    double X = 0, Y = 0, Z = 0;
    bool placed = false;
    if (g_View3D) {
        // The 3D pick takes pixels from the view's centre with y upwards: in an 800 x 600 view,
        // pixel (500, 200) becomes (100, 100).
        placed = g_TriValid &&
                 PickTinSurface3D(point.x - g_ViewWidth / 2, g_ViewHeight / 2 - point.y, &X, &Y, &Z) != 0;
        // With a snap mode on, a miss of the surface is not final, as the snap below may still
        // give a place.
        if (!placed && g_SnapMode == SNAP_FREE) return 0;
    } else {
        ViewPixelToWorld(point.x, point.y, &X, &Y);
        placed = true;
    }
    if (g_SnapMode != SNAP_FREE) {
        stSnapped s;
        // A snap replaces the position found above; without one that position stands, so a 2D
        // click always has a place.
        if (SnapClick(point, &s)) {
            X = s.X, Y = s.Y;
            placed = true;
        }
        if (!placed) return 0;
    }
    // With base input off the click still counts as handled, but no table is laid out.
    if (!m_BaseInput) return 1;
    if (g_SolarPanelCount >= SOLAR_PANEL_LIMIT) {
        AfxMessageBox(LoadStringOrEmpty(IDS_TABLE_FULL), MB_OK | MB_ICONERROR);
        return 1;
    }
    // The new record lies just past the count, so a layout that fails leaves the existing tables
    // untouched and its slot is reused.
    const int32_t index = g_SolarPanelCount + 1;
    if (LayoutSolarPanel(X, Y, index) != SOLAR_LAID_OUT) {
        AfxMessageBox(OFF_TIN, MB_OK | MB_ICONERROR);
        return 1;
    }
    // Counted before the question so the redraw shows the table highlighted while the user
    // decides; No just lowers the count again.
    g_SolarPanelCount = index;
    m_Highlighted = index;
    RedrawMainViewFull();
    if (AfxMessageBox(ASK_KEEP, MB_YESNO | MB_ICONQUESTION) != IDYES) --g_SolarPanelCount;
    m_Highlighted = 0;
    RedrawMainViewFull();
    return 1;
}

void CSolarPanel::OnBaseInput()
{
    m_BaseInput = IsDlgButtonChecked(IDC_BASE_INPUT) == BST_CHECKED;
    m_Highlighted = 0;
}

void CSolarPanel::OnToPoints()
{
    m_Highlighted = 0;
    const int32_t points = g_RndCount, lines = g_TriLineCount;
    for (int32_t i = 1; i <= g_SolarPanelCount; ++i)
        if (!SolarPanelToPointsAndTin(i)) break;
    // Compares counts rather than success, because a conversion that stops halfway leaves what it
    // appended.
    if (g_RndCount != points || g_TriLineCount != lines) MarkModified(DATA_PART_POINTS | DATA_PART_TIN);
    RedrawMainViewFull();
}

void CSolarPanel::OnToVectors()
{
    m_Highlighted = 0;
    // Each table converted adds 21 vertices, 5 for the outline and 2 for each of 8 posts, so a
    // changed count shows that something was appended.
    const int32_t vertices = g_DxfVertexCount;
    for (int32_t i = 1; i <= g_SolarPanelCount; ++i)
        if (!SolarPanelToVectorData(i, EnsureVectorRoom)) break;
    if (g_DxfVertexCount != vertices) MarkVectorDataUnsaved();
    RedrawMainViewFull();
}

void CSolarPanel::OnCloseButton() { DestroyWindow(); }

void CSolarPanel::OnOK() {}   // Enter moves the focus instead

// DestroyWindow leads to PostNcDestroy, which frees the object, so no member may be used after it.
void CSolarPanel::OnCancel() { DestroyWindow(); }

void CSolarPanel::PostNcDestroy()
{
    // Cleared before the mode is removed and the view redrawn, so that redraw finds no window and
    // leaves the tables out.
    if (g_SolarPanelDlg == this) g_SolarPanelDlg = nullptr;
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_SOLAR_PANEL))
        modes->RemoveMode(MODE_SOLAR_PANEL);
    RedrawMainView();
    // The window owns itself and must be created with new; this has to stay the last statement.
    delete this;
}
