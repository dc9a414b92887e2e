// The colour-map dialog of the elevation colouring.

#include "contour/ContourMapDlg.h"

#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "contour/CdfFile.h"
#include "contour/ColorMapModes.h"
#include "contour/ColorMapRefresh.h"
#include "contour/ContourMapPages.h"
#include "contour/ElevColorRules.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "render/ElevColorTable.h"
#include "render/Picking.h"
#include "ui/ElevLegends.h"
#include "ui/FileDialogs.h"
#include "ui/GcolSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>


namespace {

// Runs the modeless window that edits the shared record g_ElevColorParams in place. A handler
// writes its field there, brings the controls back in line with the record where they depend on
// it, and then has the colour buffer rebuilt or the view repainted. Opening fits the range to the
// data and keeps a copy of the record, which cancelling relies on. The three scheme pages are
// child windows working on the same record, and ShowSchemePage shows the one that belongs to the
// scheme. The free functions at the end pass the view's drawing and mouse events to the plane tool
// of the open window.
constexpr UINT IDS_CDF_FILTER = 5666;       // "段彩設定ファイル(*.CDF) |*.CDF|すべてのファイル|*.*||"
constexpr UINT IDS_CDF_TITLE = 5667;        // "段彩設定ファイルの選択"
constexpr UINT IDS_DATA_MAX = 5533;         // "最高 %5.3f"
constexpr UINT IDS_DATA_MIN = 5534;         // "最低 %5.3f"
// Captions of the colour group by scheme: 縞段彩色, グラデーション, 鳥瞰図配色, 傾斜段彩.
constexpr UINT IDS_SCHEME_CAPTIONS[4] = {5583, 5290, 5681, 5481};

// The message map takes 1368 to 1406, IDC_CENTRE to IDC_WATER_LEVEL, as one range. An edit that is
// renumbered must stay inside it, or OnEditKilled no longer hears of it.
constexpr int IDC_CENTRE = 1368, IDC_STEP = 1375, IDC_HIGH = 1370, IDC_LOW = 1369, IDC_WATER_LEVEL = 1406;
constexpr int IDC_DATA_MAX = 1904, IDC_DATA_MIN = 1905;
// The switches reach OnSwitch through two id ranges, 1157 to 1172 and 1179 to 1180. Other ids
// inside them end in the default branch there.
constexpr int IDC_BAND_TEXT = 1172, IDC_SHADING = 1166, IDC_WATER = 1159, IDC_WATER_HOLES = 1160;
constexpr int IDC_TRANSPARENT = 1158, IDC_HIDE_HOLES = 1157, IDC_PLANNED_ONLY = 1179, IDC_VERTEX_COLORS = 1180;
constexpr int IDC_SHOW = 2171;
constexpr int IDC_SCHEME_STRIPES = 1633, IDC_SCHEME_GRADIENT = 1636, IDC_SCHEME_BIRDSEYE = 1637, IDC_SCHEME_SLOPE = 1638;
// The position is the ColorScheme value, in the same order as IDS_SCHEME_CAPTIONS: 1637 stands at
// index 2, so it selects scheme 2 and the caption 5681.
constexpr int SCHEME_RADIOS[4] = {IDC_SCHEME_STRIPES, IDC_SCHEME_GRADIENT, IDC_SCHEME_BIRDSEYE, IDC_SCHEME_SLOPE};
constexpr int IDC_HORIZONTAL = 1639, IDC_INCLINED = 1640;
constexpr int IDC_COLOR_GROUP = 1472, IDC_PAGE_PLACE = 1613;
constexpr int IDC_THREE_COLORS = 1199, IDC_RESET_RAMP = 1715, IDC_LOAD = 1190, IDC_SAVE = 1191;

// Stripe swatches 1-20, the water, below and above the range.
const std::vector<int> SWATCHES = {1253, 1264, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1254, 1255, 1256,
                                   1257, 1258, 1259, 1260, 1261, 1262, 1263, 1265, 1560, 2488, 2489};
// A position in SWATCHES is also the index into StripeColors, for painting as well as for clicks.
// Reordering the ids would therefore attach the wrong colours, and the water must sit at the same
// index in both.
constexpr int SWATCH_WATER = ELEV_STRIPE_WATER;
// Entry i - 1 is the label of boundary i, so control 1880 shows boundary 1 and 1891 boundary 2.
// The ids are not consecutive, which is why they are listed.
constexpr int BOUNDARY_LABELS[STRIPE_BOUNDARIES] = {1880, 1891, 1893, 1894, 1895, 1896, 1897, 1898, 1899, 1881,
                                                    1882, 1883, 1884, 1885, 1886, 1887, 1888, 1889, 1890};

// Preset buttons in the order of the StripePreset table, with their tooltips.
struct PresetButton {
    int id;
    const char* tip;
};
// The row number is what StripePresetColors takes, so rows must not be reordered on their own. A
// further preset also needs its own message map entry and room in m_Presets, which has seven
// elements.
constexpr PresetButton PRESETS[STRIPE_PRESET_COUNT] = {
    {1714, "赤階調"}, {1041, "青赤階調"}, {1469, "緑階調"}, {1716, "地図階調"},
    {2490, "ヒートマップ"}, {1973, "白黒階調"}, {1717, "迷彩階調"},
};

constexpr int OWNER_INSET_X = 80, OWNER_INSET_Y = 50;   // placement without a main view

void Enable(CWnd* dlg, int id, bool enable)
{
    // An id without a control is skipped, so callers can run through whole id lists unchecked.
    if (CWnd* c = dlg->GetDlgItem(id)) c->EnableWindow(enable);
}

void Show(CWnd* dlg, int id, bool show)
{
    if (CWnd* c = dlg->GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int SchemeOfRadio(UINT id)
{
    // The radio ids have gaps (1634 and 1635 lie inside the message range), so the scheme is
    // looked up and not computed from the id. An id outside the table gives 0, the stripes.
    for (int s = 0; s < 4; ++s)
        if (SCHEME_RADIOS[s] == static_cast<int>(id)) return s;
    return 0;
}

// The stripe area's redraw after a geometry-only change: wait for the mouse,
// then a full redraw when the colouring is shown, else a repaint.
void RedrawAfterChange()
{
    WaitForMouseRelease();
    RepaintMainView(g_ShowElevColor != 0);
}

} // namespace

// ---- Preset buttons -------------------------------------------------------------------------

void CRampButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect r(dis->rcItem);
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    // The ramp is inset by two pixels on both sides, so a button of four pixels or less has no
    // room for it and keeps the plain face colour.
    if (!m_Colors || r.Width() <= 4) return;
    const CRect inner(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    for (int i = 0; i < ELEV_STRIPE_BANDS; ++i) {
        // Both edges come from the full width, multiplied before dividing, so neighbouring bands
        // share an edge and rounding leaves no gaps. With 50 pixels and 20 bands, band 0 covers 0
        // to 2, band 1 covers 2 to 5, and the last one ends exactly at 50.
        const int x0 = inner.left + inner.Width() * i / ELEV_STRIPE_BANDS;
        const int x1 = inner.left + inner.Width() * (i + 1) / ELEV_STRIPE_BANDS;
        // On a ramp narrower than the number of bands some bands come out empty and are skipped.
        // The colours are 0xRRGGBB while GDI expects red in the low byte, hence the swap.
        if (x1 > x0) dc->FillSolidRect(x0, inner.top, x1 - x0, inner.Height(), SwapRedBlue(static_cast<uint32_t>(m_Colors[i])));
    }
    if (dis->itemState & ODS_SELECTED) dc->DrawEdge(const_cast<CRect*>(&r), EDGE_SUNKEN, BF_RECT);
}

// ---- The dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CContourMap, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_ACTIVATE()
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_CENTRE, IDC_WATER_LEVEL, OnEditKilled)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SCHEME_STRIPES, IDC_SCHEME_SLOPE, OnScheme)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_HORIZONTAL, IDC_INCLINED, OnReference)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_HIDE_HOLES, IDC_BAND_TEXT, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PLANNED_ONLY, IDC_VERTEX_COLORS, OnSwitch)
    ON_BN_CLICKED(IDC_SHOW, OnShowColoring)
    // One entry per preset button: a range over their ids would take other buttons too.
    ON_CONTROL_RANGE(BN_CLICKED, 1714, 1714, OnPreset)
    ON_CONTROL_RANGE(BN_CLICKED, 1041, 1041, OnPreset)
    ON_CONTROL_RANGE(BN_CLICKED, 1469, 1469, OnPreset)
    ON_CONTROL_RANGE(BN_CLICKED, 1716, 1716, OnPreset)
    ON_CONTROL_RANGE(BN_CLICKED, 2490, 2490, OnPreset)
    ON_CONTROL_RANGE(BN_CLICKED, 1973, 1973, OnPreset)
    ON_CONTROL_RANGE(BN_CLICKED, 1717, 1717, OnPreset)
    ON_BN_CLICKED(IDC_RESET_RAMP, OnResetRamp)
    ON_BN_CLICKED(IDC_THREE_COLORS, OnThreeColors)
    ON_BN_CLICKED(IDC_LOAD, OnLoadSettings)
    ON_BN_CLICKED(IDC_SAVE, OnSaveSettings)
END_MESSAGE_MAP()

CContourMap::CContourMap(CWnd* parent) : CDialogEx(IDD, parent)
{
    // The pointer is set before Create because Create runs OnInitDialog before it returns, and
    // code called from there may look the window up through ColorMapDialog.
    g_ContourMapDlg = this;
    Create(IDD, parent);
}

CContourMap::~CContourMap()
{
    // The comparison protects the pointer of another colour map that may have taken the place of
    // this one.
    if (g_ContourMapDlg == this) g_ContourMapDlg = nullptr;
    // The mode is only removed while the view's window still exists; at program end the view may
    // have gone first.
    if (g_MainView && IsWindow(g_MainView->m_hWnd))
        if (CEventModeParent* holder = MainModeHolder()) holder->RemoveMode(MODE_CONT_MAP);
}

void CContourMap::PostNcDestroy()
{
    if (g_ContourMapDlg == this) g_ContourMapDlg = nullptr;
    // The object frees itself once its window is gone, so it must be created with new, and no
    // member may be touched after DestroyWindow returns.
    delete this;
}

BOOL CContourMap::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    stElevColorParams& p = g_ElevColorParams;

    // The map ramp is the default; it becomes the stripes when no display file gave them.
    const int32_t* map = StripePresetColors(STRIPE_PRESET_MAP);
    // The ramp is copied in any case, even when the stripes are already set, because OnResetRamp
    // takes its colours from m_DefaultRamp.
    std::copy(map, map + ELEV_STRIPE_BANDS, m_DefaultRamp.begin());
    if (!g_StripeColorsLoaded) {
        ApplyStripeColors(p, m_DefaultRamp.data());
        // With the flag set, later openings keep the stripe colours in use and do not return to
        // the map ramp.
        g_StripeColorsLoaded = 1;
    }
    // This copy is taken before the range can be refitted below, so it holds the range as it was
    // before the window opened.
    g_ElevColorParamsSaved = p;

    // A fresh record is fitted to the data; otherwise the range follows data that moved.
    const int32_t view3D = g_View3D;
    // Centre, low and high must all be within 0.001 of zero for the record to count as fresh. A
    // range from -5 to 5 with centre 0 is a real setting and takes the other branch.
    if (std::fabs(p.CentreElev) < 0.001 && std::fabs(p.LowElev) < 0.001 && std::fabs(p.HighElev) < 0.001) {
        CalcDataExtents(0);
        p.Shading = 1;
        // The copy is taken again, so for a fresh record cancelling returns to the fitted state
        // and not to the empty one.
        g_ElevColorParamsSaved = p;
    } else {
        // The old extents must be read before CalcDataExtents, as the comparison below needs the
        // values from before and after it.
        const double oldMin = p.DataMinZ, oldMax = p.DataMaxZ;
        CalcDataExtents(1);
        // The two shifts are added up, so a move at either end counts. If data of 10 to 50 now
        // reaches 60, the range becomes 10 to 60 with centre 35, replacing a range the user had
        // typed. With unchanged data that range stays.
        if (std::fabs(oldMin - p.DataMinZ) + std::fabs(oldMax - p.DataMaxZ) > 0.0001) {
            p.HighElev = p.DataMaxZ;
            p.LowElev = p.DataMinZ;
            p.CentreElev = (p.DataMaxZ + p.DataMinZ) / 2.0;
        }
    }
    g_View3D = view3D;

    // The pages lie over the stripe area.
    const CRect place = DialogItemRect(this, IDC_PAGE_PLACE);
    m_Page51 = new CPage51;
    m_Page52 = new CPage52;
    m_Page53 = new CPage53;
    CColorMapPage* pages[3] = {m_Page51, m_Page52, m_Page53};
    for (CColorMapPage*& page : pages)
        if (!page->CreateOver(this, place)) {
            // A page that cannot be created becomes null and the window works on without it. This
            // is why uses of the page pointers test them first.
            delete page;
            page = nullptr;
        }
    // The loop worked on copies of the pointers in the array, so the results, including the nulls,
    // have to be brought back into the members.
    m_Page51 = static_cast<CPage51*>(pages[0]);
    m_Page52 = static_cast<CPage52*>(pages[1]);
    m_Page53 = static_cast<CPage53*>(pages[2]);
    m_PlaneTool.m_Pick3D = PickTinSurface3D;
    // The callback lets a plane changed in the view appear in the page's edits. It captures this,
    // which holds because the tool is a member and ends with the dialog.
    m_PlaneTool.m_ShowValues = [this] {
        if (m_Page51) m_Page51->ShowPlaneValues();
    };
    ShowSchemePage();

    SetChecksFromRecord();
    m_Swatches.Take(this, SWATCHES);
    CheckSchemeRadio();
    CheckRadioButton(IDC_HORIZONTAL, IDC_INCLINED, p.InclinedReference ? IDC_INCLINED : IDC_HORIZONTAL);
    // The scheme is limited to 3 before it is used as an index, so a larger value in the record
    // cannot read past the four captions.
    SetDlgItemText(IDC_COLOR_GROUP, LoadStringOrEmpty(IDS_SCHEME_CAPTIONS[std::min(p.ColorScheme, 3u)]));

    CloseElevColorLegends();

    if (CWnd* owner = GetOwner()) {
        CRect o, me;
        owner->GetWindowRect(&o);
        GetWindowRect(&me);
        // The window first goes to the owner's lower right corner. With the owner's right edge at
        // 1600 and a width of 400, its left edge lands at 1120. PlaceDialogOnView runs afterwards
        // and so has the last word.
        SetWindowPos(nullptr, o.right - OWNER_INSET_X - me.Width(), o.bottom - OWNER_INSET_Y - me.Height(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceDialogOnView(this, 2, 8);

    UpdateColorMapControls();
    m_Tips.Create(this);
    for (int i = 0; i < STRIPE_PRESET_COUNT; ++i) {
        // The ramp is assigned before the button is subclassed, so DrawItem already has its
        // colours at the first drawing. Only a button that was really subclassed gets a tooltip.
        m_Presets[static_cast<size_t>(i)].m_Colors = StripePresetColors(i);
        if (m_Presets[static_cast<size_t>(i)].SubclassDlgItem(static_cast<UINT>(PRESETS[i].id), this))
            m_Tips.AddTool(&m_Presets[static_cast<size_t>(i)], PRESETS[i].tip);
    }
    m_Tips.Activate(TRUE);
    return TRUE;
}

void CContourMap::SetChecksFromRecord()
{
    const stElevColorParams& p = g_ElevColorParams;
    CheckDlgButton(IDC_BAND_TEXT, p.BandTextColor ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SHADING, p.Shading ? BST_CHECKED : BST_UNCHECKED);
    // One signed value feeds two boxes: 0 is no water, a positive value is water, and a negative
    // one is water with the holes option. So -1 checks both boxes and 1 only the first.
    CheckDlgButton(IDC_WATER, p.WaterMode ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WATER_HOLES, p.WaterMode < 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TRANSPARENT, p.WaterTransparent ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_HIDE_HOLES, p.HideHoles ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLANNED_ONLY, p.PlannedOnly ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_VERTEX_COLORS, p.UseVertexColors ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SHOW, g_ShowElevColor ? BST_CHECKED : BST_UNCHECKED);
}

void CContourMap::CheckSchemeRadio()
{
    CheckRadioButton(IDC_SCHEME_STRIPES, IDC_SCHEME_SLOPE, SCHEME_RADIOS[std::min(g_ElevColorParams.ColorScheme, 3u)]);
}

void CContourMap::ShowSchemePage()
{
    const uint32_t scheme = g_ElevColorParams.ColorScheme;
    CWnd* pages[3] = {m_Page51, m_Page52, m_Page53};
    // Page i belongs to scheme i + 1. For scheme 0 all three are hidden, which uncovers the stripe
    // controls beneath them.
    for (uint32_t i = 0; i < 3; ++i)
        if (pages[i]) pages[i]->ShowWindow(scheme == i + 1 ? SW_SHOW : SW_HIDE);
}

void CContourMap::UpdateColorMapControls()
{
    const stElevColorParams& p = g_ElevColorParams;
    const bool stripes = p.ColorScheme == ELEV_SCHEME_STRIPES;
    const bool inclined = p.InclinedReference != 0;
    if (stripes)
        for (int i = 1; i <= STRIPE_BOUNDARIES; ++i)
            SetDlgItemNumber(this, BOUNDARY_LABELS[i - 1], "%4.3f", StripeBoundary(i, p, inclined));
    // The range fields go through m_Shown and not through plain text calls, because OnEditKilled
    // asks it whether the user changed the text. A value set past it would look like typing.
    if (inclined)
        m_Shown.ShowText(this, IDC_CENTRE, "");
    else
        m_Shown.Show(this, IDC_CENTRE, " %5.3f", p.CentreElev);
    m_Shown.Show(this, IDC_HIGH, " %5.3f", ShownHighElev(p));
    m_Shown.Show(this, IDC_LOW, " %5.3f", ShownLowElev(p));
    m_Shown.Show(this, IDC_WATER_LEVEL, " %5.3f", p.WaterLevel);
    // A step of zero or less is shown as an empty field, and OnEditKilled accepts an empty step
    // field in return.
    if (p.ElevStep > 0.0)
        m_Shown.Show(this, IDC_STEP, " %5.3f", p.ElevStep);
    else
        m_Shown.ShowText(this, IDC_STEP, "");
    SetDlgItemNumber(this, IDC_DATA_MAX, LoadStringOrEmpty(IDS_DATA_MAX), p.DataMaxZ);
    SetDlgItemNumber(this, IDC_DATA_MIN, LoadStringOrEmpty(IDS_DATA_MIN), p.DataMinZ);

    // Only the stripe and gradient schemes work with a range and a reference, so the other two
    // have these controls disabled. The centre additionally needs the horizontal reference.
    const bool ranges = p.ColorScheme == ELEV_SCHEME_STRIPES || p.ColorScheme == ELEV_SCHEME_GRADIENT;
    for (int id : {IDC_HORIZONTAL, IDC_INCLINED, IDC_STEP, IDC_HIGH, IDC_LOW}) Enable(this, id, ranges);
    Enable(this, IDC_CENTRE, ranges && !inclined);
    Enable(this, IDC_PLANNED_ONLY, p.ColorScheme == ELEV_SCHEME_CLASSES);
    Enable(this, IDC_VERTEX_COLORS, true);

    for (int id : SWATCHES) Show(this, id, stripes);
    for (int id : BOUNDARY_LABELS) Show(this, id, stripes);
    for (const PresetButton& b : PRESETS) Show(this, b.id, stripes);
    Show(this, IDC_THREE_COLORS, stripes);
    Show(this, IDC_RESET_RAMP, stripes);
}

BOOL CContourMap::PreTranslateMessage(MSG* msg)
{
    // Messages can arrive before OnInitDialog has created the tooltip window, hence the test.
    if (IsWindow(m_Tips.m_hWnd)) m_Tips.RelayEvent(msg);
    // This has to come before the base class, whose dialog handling would take Enter as OK and
    // close the window.
    TurnEnterIntoTab(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

void CContourMap::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialogEx::OnActivate(state, other, minimized);
    // Activation by click and by other means both start the mode; on losing activation nothing is
    // done here.
    if (state != WA_INACTIVE) StartColorMapMode();
}

// ---- Painting and swatches -----------------------------------------------------------------

void CContourMap::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    const stElevColorParams& p = g_ElevColorParams;
    m_Swatches.Fill(paint.Dc(), SWATCH_WATER, SwapRedBlue(static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_WATER])));
    if (p.ColorScheme != ELEV_SCHEME_STRIPES) return;
    // The loop index addresses the swatch and its colour alike, which relies on the order of
    // SWATCHES.
    for (int i = 0; i < m_Swatches.Count(); ++i)
        m_Swatches.Fill(paint.Dc(), i, SwapRedBlue(static_cast<uint32_t>(p.StripeColors[i])));
}

void CContourMap::OnLButtonUp(UINT, CPoint point)
{
    const int i = m_Swatches.HitTest(point);
    if (i < 0) return;
    int32_t& color = g_ElevColorParams.StripeColors[i];
    // The colour chooser works on a COLORREF and the record on 0xRRGGBB. The swap is its own
    // inverse, so the same call serves both ways: 0xFF8000 becomes 0x0080FF and back.
    COLORREF chosen = SwapRedBlue(static_cast<uint32_t>(color));
    if (!ChooseSwatchColor(this, &chosen)) return;
    color = static_cast<int32_t>(SwapRedBlue(chosen));
    Invalidate(FALSE);
    RefreshColorMap(1);
}

// ---- Edits, radios and switches ----------------------------------------------------------------

void CContourMap::OnEditKilled(UINT id)
{
    // A field left as shown keeps its value: the text is rounded to millimetres.
    if (!m_Shown.Changed(this, static_cast<int>(id))) return;
    double v = 0.0;
    // Text that gives no number ends the edit, except in the step field, where an empty text is
    // how a missing step is shown and goes on to EditElevStep.
    if (!GetDlgItemNumber(this, static_cast<int>(id), &v) && id != IDC_STEP) return;
    stElevColorParams& p = g_ElevColorParams;
    bool changed = false;
    // The rules for a valid value lie in the Edit functions, which work on the record and report
    // whether it changed. Since labels and other fields depend on the result, all controls are
    // then renewed, not just the edited one.
    switch (id) {
    case IDC_CENTRE: changed = EditCentreElev(p, v); break;
    case IDC_HIGH: changed = EditHighElev(p, v); break;
    case IDC_LOW: changed = EditLowElev(p, v); break;
    case IDC_STEP: changed = EditElevStep(p, v); break;
    case IDC_WATER_LEVEL: changed = EditWaterLevel(p, v); break;
    default: return;
    }
    if (!changed) return;
    UpdateColorMapControls();
    Invalidate(FALSE);
    RefreshColorMap(0);
}

void CContourMap::OnScheme(UINT id)
{
    stElevColorParams& p = g_ElevColorParams;
    const auto scheme = static_cast<uint32_t>(SchemeOfRadio(id));
    SetDlgItemText(IDC_COLOR_GROUP, LoadStringOrEmpty(IDS_SCHEME_CAPTIONS[scheme]));
    SelectColorScheme(p, scheme);
    // SelectColorScheme works on the record alone, so the two boxes are brought in line with what
    // it left there.
    if (!p.UseVertexColors) CheckDlgButton(IDC_VERTEX_COLORS, BST_UNCHECKED);
    CheckDlgButton(IDC_SHADING, p.Shading ? BST_CHECKED : BST_UNCHECKED);
    ShowSchemePage();
    UpdateColorMapControls();
    Invalidate(FALSE);
    RefreshColorMap(1);
}

void CContourMap::OnReference(UINT id)
{
    g_ElevColorParams.InclinedReference = id == IDC_INCLINED ? 1 : 0;
    // Leaving the inclined reference also switches the page's mouse target off, so the view stops
    // treating the mouse as aimed at the plane.
    if (m_Page51) m_Page51->EnablePlanePage(id == IDC_INCLINED);
    UpdateColorMapControls();
    RedrawAfterChange();
}

void CContourMap::OnSwitch(UINT id)
{
    stElevColorParams& p = g_ElevColorParams;
    // The box has already changed when the click arrives, so its state is the new setting.
    const bool on = IsDlgButtonChecked(static_cast<int>(id)) != 0;
    switch (id) {
    case IDC_BAND_TEXT: p.BandTextColor = on ? 1 : 0; break;
    case IDC_SHADING: p.Shading = on ? 1 : 0; break;
    case IDC_WATER:
        // Switching water on starts with the positive value, without holes; that matches the holes
        // box, which is cleared whenever water goes off.
        p.WaterMode = on ? 1 : 0;
        if (on) {
            if (CWnd* level = GetDlgItem(IDC_WATER_LEVEL)) level->SetFocus();
        } else {
            CheckDlgButton(IDC_WATER_HOLES, BST_UNCHECKED);
        }
        break;
    case IDC_WATER_HOLES:
        // The holes option cannot stand without water: with a mode of 0 the click is undone in the
        // box and the record stays as it is.
        if (p.WaterMode == 0) {
            CheckDlgButton(IDC_WATER_HOLES, BST_UNCHECKED);
            break;
        }
        // Only the sign carries the option, so the magnitude is kept: 1 becomes -1 when checked
        // and 1 again when cleared.
        p.WaterMode = on ? -std::abs(p.WaterMode) : std::abs(p.WaterMode);
        break;
    case IDC_TRANSPARENT: p.WaterTransparent = on ? 1 : 0; break;
    case IDC_HIDE_HOLES: p.HideHoles = on ? 1 : 0; break;
    case IDC_PLANNED_ONLY: p.PlannedOnly = on ? 1 : 0; break;
    case IDC_VERTEX_COLORS: p.UseVertexColors = on ? 1 : 0; break;
    default: return;
    }
    RepaintMainView(true);
}

void CContourMap::OnShowColoring()
{
    if (IsDlgButtonChecked(IDC_SHOW)) {
        // The buffer is built before the flag goes on, so drawing does not start with colours from
        // earlier settings.
        BuildElevationColorBuffer();
        g_ShowElevColor = 1;
    } else {
        g_ShowElevColor = 0;
    }
    RepaintMainView(true);
}

// ---- Stripe colours ---------------------------------------------------------------------------

void CContourMap::StripeColorsChanged()
{
    g_ShowElevColor = 1;
    CheckDlgButton(IDC_SHOW, BST_CHECKED);
    BuildElevationColorBuffer();
    Invalidate(FALSE);
    RepaintMainView(true);
}

void CContourMap::OnPreset(UINT id)
{
    for (int i = 0; i < STRIPE_PRESET_COUNT; ++i) {
        if (PRESETS[i].id != static_cast<int>(id)) continue;
        // The last argument is true for the heat map alone; the other presets pass false.
        ApplyStripeColors(g_ElevColorParams, StripePresetColors(i), i == STRIPE_PRESET_HEAT);
        StripeColorsChanged();
        return;
    }
}

void CContourMap::OnResetRamp()
{
    ApplyStripeColors(g_ElevColorParams, m_DefaultRamp.data());
    StripeColorsChanged();
}

void CContourMap::OnThreeColors()
{
    CGcolSet dlg(this);
    if (dlg.DoModal() != IDOK) return;
    uint32_t ramp[ELEV_STRIPE_BANDS];
    BuildThreeColorRamp(dlg.m_Low, dlg.m_Mid, dlg.m_High, dlg.m_IgnoreMid != 0, ramp);
    int32_t colors[ELEV_STRIPE_BANDS];
    // The ramp arrives in COLORREF order and is turned into the record's 0xRRGGBB.
    for (int i = 0; i < ELEV_STRIPE_BANDS; ++i) colors[i] = static_cast<int32_t>(SwapRedBlue(ramp[i]));
    // Only the bands are overwritten; the water and the colours below and above the range lie
    // behind them and keep their values.
    std::copy(colors, colors + ELEV_STRIPE_BANDS, g_ElevColorParams.StripeColors);
    StripeColorsChanged();
}

// ---- Display files ----------------------------------------------------------------------------

void CContourMap::OnLoadSettings()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_CDF_FILTER),
                       this);
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_CDF_TITLE);
    if (dlg.DoModal() != IDOK) return;
    // The scheme must be noted before reading, since ReadCdfFile overwrites the record.
    const uint32_t oldScheme = g_ElevColorParams.ColorScheme;
    if (!ReadCdfFile(dlg.GetPathName(), CDF_READ_COLORS_ONLY)) return;
    const stElevColorParams& p = g_ElevColorParams;
    // Page, radio button and caption depend on the scheme alone and are renewed only when the file
    // brought another one. Everything after this block is renewed in any case.
    if (p.ColorScheme != oldScheme) {
        ShowSchemePage();
        CheckSchemeRadio();
        SetDlgItemText(IDC_COLOR_GROUP, LoadStringOrEmpty(IDS_SCHEME_CAPTIONS[std::min(p.ColorScheme, 3u)]));
    }
    CheckRadioButton(IDC_HORIZONTAL, IDC_INCLINED, p.InclinedReference ? IDC_INCLINED : IDC_HORIZONTAL);
    if (m_Page51) {
        m_Page51->EnablePlanePage(p.InclinedReference != 0);
        m_Page51->ShowPlaneValues();
    }
    SetChecksFromRecord();
    UpdateColorMapControls();
    Invalidate(FALSE);
    // The pages paint their swatches from the record in their own OnPaint, so they have to be
    // invalidated along with the dialog.
    for (CWnd* page : {static_cast<CWnd*>(m_Page51), static_cast<CWnd*>(m_Page52), static_cast<CWnd*>(m_Page53)})
        if (page) page->Invalidate(FALSE);
    RefreshColorMap(1);
}

void CContourMap::OnSaveSettings() { SaveDisplayFileWithDialog(this); }

// ---- Ending ----------------------------------------------------------------------------------

void CContourMap::OnOK()
{
    OpenElevColorLegends(nullptr);
    BuildElevationColorBuffer();
    g_ShowElevColor = 1;
    CheckDlgButton(IDC_SHOW, BST_CHECKED);
    // The base class is not called, because its EndDialog is meant for modal dialogs. Destroying
    // the window leads to PostNcDestroy and deletes this object, so work on controls comes before,
    // and the repaint after it uses no member.
    DestroyWindow();
    RepaintMainView(true);
}

void CContourMap::OnCancel()
{
    // The record is put back before the repaint, so the view is drawn from the restored values.
    RestoreElevColorParamsOnCancel();
    g_ShowElevColor = 0;
    DestroyWindow();
    RepaintMainView(true);
}

// ---- The mode's routines and the display-file save ------------------------------------------------

void DrawColorMapPlaneMarker(CDC* dc)
{
    // The second argument says whether the mouse target is on; without a gradient page it counts
    // as off.
    if (CContourMap* map = ColorMapDialog()) map->m_PlaneTool.Draw(dc, map->m_Page51 && map->m_Page51->m_MouseTarget);
}

void OnColorMapMouse(UINT msg, UINT flags, POINT point)
{
    if (CContourMap* map = ColorMapDialog())
        map->m_PlaneTool.OnMouse(msg, flags, point, map->m_Page51 && map->m_Page51->m_MouseTarget);
}

void SaveDisplayFileWithDialog(CWnd* owner)
{
    CString proposed;
    // Data named "site" is proposed as "site.CDF". The extension given to the dialog is added when
    // the user types a name without one.
    proposed.Format("%s.CDF", g_DataName);
    CKEZFileDialog dlg(FALSE, "CDF", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_CDF_FILTER),
                       owner);
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_CDF_TITLE);
    dlg.m_ofn.lpstrInitialDir = g_DataFolder;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    // Zero means success here, the reverse of the test on ReadCdfFile, where zero is the failure.
    if (WriteCdfFile(path) == 0) return;
    CString text;
    text.Format("%s\nに書き込めませんでした。", path.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}
