#include "sections/ShiftWindow.h"

#include "alignment/RouteFiles.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/WindowHelpers.h"
#include "modes/ModeBase.h"
#include "modes/ToolWindows.h"
#include "platform/base/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/UpDown.h"
#include "platform/user/WinUser.h"
#include "render/ViewState.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionShift.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "ui/ColorSet.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

enum : int {
    IDC_PREVIOUS = 1094, IDC_NEXT = 1099, IDC_GRID = CSectionWindowBase::GRID_FIELD_ID, IDC_SECTION = 1334, IDC_COLORS = 1195, IDC_EXAG = 1314,
    IDC_FIT = 1025, IDC_ZOOM = 1100, IDC_ZOOM_OUT = 1780, IDC_MOVE = 1098, IDC_SHIFT = 1426, IDC_DATUM = 1358,
    IDC_CALC = 1069, IDC_SAVE = 1768, IDC_CALC_DOWN = 1070, IDC_RANDOM = 1737, IDC_SECTION_STEP = 1787,
    IDC_EDIT_GROUP = 1846, IDC_ADD = 1093, IDC_MODIFY = 1096, IDC_DELETE = 1095,
    ID_MENU_RELEASE = 2166,
};
constexpr UINT IDS_ODN_FILTER = 5420, IDS_ODN_TITLE = 5417, IDS_RND_FILTER = 5392, IDS_RND_TITLE = 5590;
constexpr UINT CUR_ZOOM = 142, CUR_MOVING = 144, CUR_MOVE = 153;
constexpr int32_t NO_BAND = 0x01;
constexpr int32_t ZOOM_BIT = 0x10;
constexpr int32_t TOOL_ZOOM = 0x11, TOOL_MOVE = 0x80;
constexpr double EXAG_MIN = 0.1, EXAG_MAX = 100.0;
constexpr double FIT_SHARE = 0.9;
constexpr int PICK_PIXELS = 15;
constexpr int POINT_DOT = 2, SELECTED_DOT = 3;
constexpr int READOUT_X = 35;   // icon units
constexpr int READOUT_Y = 10;
constexpr size_t TYPED_LIMIT = 50;
const char* const CAPTION = "横断図";
const char* const SAVE_QUESTION = "横断シフトデータを保存しますか？";
const char* const NO_GROUND_TO_SHIFT = "測点 %s は中心にも片側にも地盤がない為, 平行移動できません。計算を停止しました。";

// One side of a section line as points outward (row 0 not among them).
struct stSideLine {
    const double* offsets = nullptr;
    const double* heights = nullptr;
};

// A section line: from the centre through the left points, then from the centre
// through the right points; with joinFirst false the first point of each side
// is not joined to the centre.
template <typename RowAt>
void DrawLine(HDC dc, const stSectionView& view, double centreHeight, int32_t leftCount, int32_t rightCount,
              bool joinFirst, RowAt row)
{
    const POINT centre = view.ToScreen(0.0, centreHeight);
    for (bool left : {true, false}) {
        MoveToEx(dc, centre.x, centre.y, nullptr);
        const int32_t count = left ? leftCount : rightCount;
        for (int32_t r = 1; r <= count; ++r) {
            double o, h;
            row(left, r, &o, &h);
            const POINT q = view.ToScreen(o, h);
            if (r == 1 && !joinFirst) MoveToEx(dc, q.x, q.y, nullptr);
            else LineTo(dc, q.x, q.y);
        }
    }
}

void DrawGround(HDC dc, const stSectionView& view, const stOdnStation* s)
{
    DrawLine(dc, view, s->groundHeight, OdnRowsHeld(s, s->leftCount), OdnRowsHeld(s, s->rightCount),
             OdnCentreFromSurface(s->centreFlag), [s](bool left, int32_t r, double* o, double* h) {
                 const stOdnPoint* p = OdnRow(s, r);
                 *o = left ? p->leftOffset : p->rightOffset;
                 *h = left ? p->leftHeight : p->rightHeight;
             });
}

int32_t SftRowsHeld(const stOdnSftStation* s, bool left)
{
    return OdnSftRowsHeld(s, left ? s->leftCount : s->rightCount);
}

void SftRow(stOdnSftStation* s, bool left, int32_t r, double* o, double* h)
{
    const stOdnSftPoint* p = OdnSftRow(s, r);
    *o = left ? p->leftOffset : p->rightOffset;
    *h = left ? p->leftHeight : p->rightHeight;
}

// The shift record of station n while the block is locked; null when it has none.
stOdnSftStation* ShiftRecord(void* block, int32_t n)
{
    return block && n >= 1 && n <= g_OdnSftCount ? GetOdnSftRecord(block, n) : nullptr;
}

// The shifted sections saved as the section and profile files of path: not
// over those of an alignment set opened read-only, nor (unasked) over those of
// one another program has open.
bool SaveShiftedSections(const CString& path)
{
    const std::string alignment = RouteCompanion(path.GetString(), ".ALG");
    if (!MayWriteOverDataSet(alignment.c_str())) return false;
    const bool written = SaveOdnSftFiles(path.GetString()) == 0;
    EndDataSetWrite(alignment.c_str(), written);
    return written;
}

} // namespace

BEGIN_MESSAGE_MAP(CODN_SFT, CSectionWindowBase)
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(IDC_NEXT, OnNext)
    ON_BN_CLICKED(IDC_FIT, OnFit)
    ON_BN_CLICKED(IDC_ZOOM, OnZoomTool)
    ON_BN_CLICKED(IDC_MOVE, OnMoveTool)
    ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
    ON_BN_CLICKED(IDC_COLORS, OnColors)
    ON_BN_CLICKED(IDC_CALC, OnCalcParallel)
    ON_BN_CLICKED(IDC_CALC_DOWN, OnCalcDown)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_BN_CLICKED(IDC_RANDOM, OnExportRandom)
    ON_COMMAND(ID_MENU_RELEASE, OnRelease)
    ON_EN_KILLFOCUS(IDC_GRID, OnGridDone)
    ON_EN_KILLFOCUS(IDC_SECTION, OnSectionDone)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SECTION_STEP, OnSectionStep)
    ON_EN_KILLFOCUS(IDC_EXAG, OnExaggerationDone)
    ON_EN_KILLFOCUS(IDC_SHIFT, OnShiftDone)
    ON_EN_KILLFOCUS(IDC_DATUM, OnDatumDone)
END_MESSAGE_MAP()

CODN_SFT::CODN_SFT(CWnd* parent) : CSectionWindowBase(IDD, parent, 1.0, IDC_SECTION)
{
    g_OdnSftDlg = this;
    Create(IDD, parent);
}

CODN_SFT::~CODN_SFT()
{
    if (g_OdnSftDlg == this) g_OdnSftDlg = nullptr;
}

void CODN_SFT::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXAG, m_ExaggerationEdit);
}

void CODN_SFT::PostNcDestroy()
{
    if (g_OdnSftDlg == this) g_OdnSftDlg = nullptr;
    g_OdnEditMode = g_OdnViewTool = 0;
    g_OdnCurrent = 0;
    RedrawPlanView();
    delete this;
}

BOOL CODN_SFT::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetUpSectionViewButtons(m_Tips, this);
    g_OdnEditMode = g_OdnViewTool = 0;
    m_Grid = 1.0;
    CString text;
    text.Format("%3.1f", m_Grid);
    SetDlgItemText(IDC_GRID, text.GetString());
    m_LabelDecimals = 1;
    g_OdnCurrent = 1;
    SetDlgItemText(IDC_SECTION, "1");
    m_Enter = false;
    m_Nav.Fit();
    m_Exaggeration = 1.0;
    m_ExaggerationEdit.m_dMin = EXAG_MIN;
    m_ExaggerationEdit.m_dMax = EXAG_MAX;
    m_ExaggerationEdit.m_dStep = 0.1;
    m_ExaggerationEdit.m_nDigits = 1;
    m_ExaggerationEdit.m_nTrimZeros = 0;
    m_ExaggerationEdit.SetValue(1.0);
    m_ShowPrevious = m_ShowNext = false;
    CheckDlgButton(IDC_PREVIOUS, BST_UNCHECKED);
    CheckDlgButton(IDC_NEXT, BST_UNCHECKED);
    m_Shift = 1.0;
    m_Datum = g_RndZMin;
    for (const auto& [id, v] : {std::pair{IDC_SHIFT, m_Shift}, std::pair{IDC_DATUM, m_Datum}}) {
        text.Format("%.3f", v);
        SetDlgItemText(id, text.GetString());
    }
    if (g_OdnWindowRect.right != 0)
        MoveWindow(g_OdnWindowRect.left, g_OdnWindowRect.top, g_OdnWindowRect.right - g_OdnWindowRect.left,
                   g_OdnWindowRect.bottom - g_OdnWindowRect.top);
    else
        GetWindowRect(&g_OdnWindowRect);
    m_Placed = true;
    g_OdnSelPoint = g_OdnSelLeft = g_OdnSelRight = 0;
    Layout();
    m_SelPos = g_SectionCursorPoint = CPoint((m_Draw.left + m_Draw.right) / 2, (m_Draw.top + m_Draw.bottom) / 2);
    RedrawPlanView();
    return TRUE;
}

void CODN_SFT::Layout()
{
    m_Draw = LayoutSectionWindow(this,
                                 {IDC_PREVIOUS, IDC_NEXT, 1847, IDC_GRID, IDC_FIT, IDC_ZOOM, IDC_ZOOM_OUT, IDC_MOVE, 1848,
                                  IDC_SECTION_STEP, IDC_SECTION, IDC_EDIT_GROUP, IDC_ADD, IDC_MODIFY, IDC_DELETE,
                                  IDC_COLORS, 1903, IDC_EXAG, 1866, 1854, IDC_SHIFT, IDC_DATUM, IDC_CALC, IDC_SAVE,
                                  IDC_RANDOM, IDC_CALC_DOWN},
                                 IDC_NEXT, IDC_PREVIOUS, {IDC_EDIT_GROUP, IDC_ADD, IDC_MODIFY, IDC_DELETE});
}

void CODN_SFT::OnSize(UINT, int, int)
{
    if (!m_Placed) return;
    GetWindowRect(&g_OdnWindowRect);
    Layout();
}

void CODN_SFT::OnMove(int, int)
{
    if (m_Placed) GetWindowRect(&g_OdnWindowRect);
}

void CODN_SFT::ComputeView(double referenceHeight)
{
    const double w = std::max<LONG>(1, m_Draw.right - m_Draw.left), h = std::max<LONG>(1, m_Draw.bottom - m_Draw.top);
    const double viewWidth = g_OdnViewWidth > 0 ? g_OdnViewWidth : ODN_DEFAULT_EXTENT;
    const double viewHeight = g_OdnViewHeight > 0 ? g_OdnViewHeight : ODN_DEFAULT_EXTENT;
    const double d = viewHeight < w / h * viewWidth ? w / viewWidth : h / viewHeight;
    m_Nav.zoom = std::min(m_Nav.zoom, SECTION_ZOOM_MAX);
    m_View.rect = m_Draw;
    m_View.exaggeration = m_Exaggeration;
    m_View.pixelsPerMetre = d * FIT_SHARE * m_Nav.zoom;
    m_View.originX = m_Nav.panX;
    m_View.originY = referenceHeight + m_Nav.panY;
}

void CODN_SFT::DrawPicture(HDC window)
{
    if (::GetFocus() != ::GetDlgItem(m_hWnd, IDC_SECTION)) SetDlgItemInt(IDC_SECTION, static_cast<UINT>(g_OdnCurrent));
    if (g_OdnShownCount < 1 || g_OdnCurrent < 1 || m_Draw.bottom - m_Draw.top <= 1) {
        SetWindowText(CAPTION);
        return;
    }
    COdnBlockLock ground(g_OdnBlockMem);
    const stOdnStation* shown = ground.Block() ? GetOdnRecord(ground.Block(), g_OdnCurrent) : nullptr;
    if (!shown) return;
    COdnBlockLock shiftLock(g_OdnSftBlockMem);
    stOdnSftStation* derived = ShiftRecord(shiftLock.Block(), g_OdnCurrent);
    // A centre without ground holds a placeholder: the view is laid about the
    // ground joined across it, or the first point of the one side that has any.
    double reference = shown->groundHeight;
    if (!DoryoCentreGroundHeight(shown, &reference)) {
        if (OdnRowsHeld(shown, shown->rightCount) > 0) reference = OdnRow(shown, 1)->rightHeight;
        else if (OdnRowsHeld(shown, shown->leftCount) > 0) reference = OdnRow(shown, 1)->leftHeight;
    }
    ComputeView(reference);

    CSectionSurface surface(window, m_Draw, Color(9));
    HDC dc = surface.Dc();
    HGDIOBJ oldFont = SelectObject(dc, m_Fonts.Normal());
    if (m_Grid >= SECTION_GRID_MIN) DrawSectionGrid(dc, m_View, m_Grid, Color(4));
    {
        CSectionPenBrush pen(dc, Color(0), Color(0));
        const int x = m_View.ToScreen(0.0, 0.0).x;
        MoveToEx(dc, x, m_Draw.top, nullptr);
        LineTo(dc, x, m_Draw.bottom);
    }
    if (m_ShowPrevious && g_OdnCurrent >= 2 && g_OdnCurrent <= g_OdnShownCount) {
        if (const stOdnStation* s = GetOdnRecord(ground.Block(), g_OdnCurrent - 1)) {
            CSectionPenBrush pen(dc, Color(2), Color(2));
            DrawGround(dc, m_View, s);
        }
    }
    if (m_ShowNext && g_OdnCurrent < g_OdnShownCount) {
        if (const stOdnStation* s = GetOdnRecord(ground.Block(), g_OdnCurrent + 1)) {
            CSectionPenBrush pen(dc, Color(3), Color(3));
            DrawGround(dc, m_View, s);
        }
    }
    if (g_OdnCurrent <= g_OdnShownCount) {
        {
            CSectionPenBrush pen(dc, Color(1), Color(5));
            DrawGround(dc, m_View, shown);
            // A centre without ground and without a join across it holds a
            // placeholder: no line is drawn to it.
            double centre = 0.0;
            if (derived)
                DrawLine(dc, m_View, derived->centreHeight, SftRowsHeld(derived, true), SftRowsHeld(derived, false),
                         derived->stationFlag != 1 && DoryoCentreGroundHeight(shown, &centre),
                         [derived](bool left, int32_t r, double* o, double* h) { SftRow(derived, left, r, o, h); });
        }
        if (derived) {
            CSectionPenBrush pen(dc, Color(10), Color(5));
            for (bool left : {true, false}) {
                const int32_t count = SftRowsHeld(derived, left);
                for (int32_t r = 1; r <= count; ++r) {
                    double o, h;
                    SftRow(derived, left, r, &o, &h);
                    DrawSectionDot(dc, m_View.ToScreen(o, h), POINT_DOT);
                }
            }
        }
        if (g_OdnSelPoint != 0) {
            CSectionPenBrush pen(dc, Color(10), Color(6));
            DrawSectionDot(dc, m_SelPos, SELECTED_DOT);
        }
    }
    if (m_Grid >= SECTION_GRID_MIN) {
        DrawAxisLabels(dc);
    }
    SelectObject(dc, oldFont);
    surface.Blit();

    const CString name(shown->name, static_cast<int>(strnlen(shown->name, ODN_NAME_BYTES)));
    CString caption;
    if (shown->leftCount != 0 || shown->rightCount != 0)
        caption.Format("%s  %s  %.3f  左%3d   右%3d", CAPTION, name.GetString(), shown->chainage, shown->leftCount,
                       shown->rightCount);
    else
        caption.Format("%s  %s  %.3f", CAPTION, name.GetString(), shown->chainage);
    SetWindowText(caption.GetString());
}

void CODN_SFT::StepSection(int delta)
{
    const int32_t next = std::min(g_OdnCurrent - delta, g_OdnShownCount);
    if (next < 1 || next == g_OdnCurrent) return;
    g_OdnCurrent = next;
    g_OdnSelPoint = 0;
    RepaintNow();
    RedrawPlanView();
}

// The derived point nearest p within radius pixels: -row on the left, +row on the right, 0 none.
int32_t CODN_SFT::FindNearestShiftPoint(int radius, POINT p)
{
    g_OdnSelLeft = g_OdnSelRight = 0;
    if (g_OdnShownCount <= 0 || g_OdnCurrent < 1) return 0;
    COdnBlockLock lock(g_OdnSftBlockMem);
    stOdnSftStation* s = ShiftRecord(lock.Block(), g_OdnCurrent);
    if (!s) return 0;
    int64_t best = static_cast<int64_t>(radius) * radius + 1;
    int32_t found = 0;
    for (bool left : {true, false}) {
        const int32_t count = SftRowsHeld(s, left);
        for (int32_t r = 1; r <= count; ++r) {
            double o, h;
            SftRow(s, left, r, &o, &h);
            const POINT q = m_View.ToScreen(o, h);
            const int64_t dx = q.x - p.x, dy = q.y - p.y;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                found = left ? -r : r;
                m_SelPos = q;
            }
        }
    }
    (found < 0 ? g_OdnSelLeft : g_OdnSelRight) = std::abs(found);
    return found;
}

void CODN_SFT::OnLButtonDown(UINT, CPoint point)
{
    if (g_OdnViewTool != 0) {
        g_OdnSelPoint = g_OdnSelLeft = g_OdnSelRight = 0;
    } else {
        g_OdnSelPoint = FindNearestShiftPoint(PICK_PIXELS, point);
        if (g_OdnSelPoint != 0) RedrawArea();
    }
    SetFocus();
    m_Down = m_Last = point;
    m_Rubber = false;
}

void CODN_SFT::OnLButtonUp(UINT, CPoint point)
{
    g_SectionCursorPoint = point;
    if (m_Rubber) DrawSectionBand(this, m_Draw, m_Down, m_Last, false);
    m_Rubber = false;
    if (g_OdnViewTool != 0) {
        if (!(g_OdnViewTool & NO_BAND) && (g_OdnViewTool & ZOOM_BIT))
            DrawSectionBand(this, m_Draw, m_Down, m_Last, true);
        g_OdnViewTool |= NO_BAND;
        if ((g_OdnViewTool & ZOOM_BIT) && g_OdnShownCount > 0) m_Nav.ZoomToBand(m_View, m_Down, m_Last);
        Invalidate(FALSE);
    } else if (g_OdnSelPoint != 0) {
        g_OdnSelPoint = 0;
        RedrawArea();
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
}

void CODN_SFT::OnRButtonUp(UINT, CPoint)
{
    if (g_OdnViewTool != 0) {
        CheckDlgButton(IDC_MOVE, BST_UNCHECKED);
        CheckDlgButton(IDC_ZOOM, BST_UNCHECKED);
        g_OdnViewTool = 0;
    }
    SetFocus();
}

void CODN_SFT::OnRButtonDblClk(UINT, CPoint) { OnRelease(); }

void CODN_SFT::OnRelease()
{
    for (int id : {IDC_ADD, IDC_MODIFY, IDC_DELETE, IDC_MOVE, IDC_ZOOM}) CheckDlgButton(id, BST_UNCHECKED);
    g_OdnViewTool = g_OdnEditMode = 0;
    g_OdnSelPoint = 0;
    RedrawArea();
}

void CODN_SFT::WriteReadout(POINT p, bool rubber)
{
    double d, h;
    m_View.ToWorld(p.x, p.y, &d, &h);
    CString text;
    if (rubber) {
        text = SectionRubberReadoutText(m_View, m_Down, p);
        text.AppendFormat("%13s", "");
    } else {
        text.Format("D:%+7.3f H:%7.3f%44s", NoNegativeZero(d, 3), NoNegativeZero(h, 3), "");
    }
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, Color(8));
    SetBkColor(dc, Color(9));
    HGDIOBJ old = SelectObject(dc, m_Fonts.Normal());
    TextOut(dc, static_cast<int>(std::trunc(READOUT_X * SectionIconUnit())), READOUT_Y, text.GetString(),
            text.GetLength());
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

void CODN_SFT::OnMouseMove(UINT flags, CPoint point)
{
    if (g_OdnViewTool & ZOOM_BIT) {
        if (!(g_OdnViewTool & NO_BAND)) DrawSectionBand(this, m_Draw, m_Down, m_Last, true);
        if ((flags & MK_LBUTTON) && g_OdnShownCount > 0) {
            DrawSectionBand(this, m_Draw, m_Down, point, true);
            g_OdnViewTool &= ~NO_BAND;
        } else {
            g_OdnViewTool |= NO_BAND;
        }
    } else if (g_OdnViewTool == 0) {
        if (m_Rubber) DrawSectionBand(this, m_Draw, m_Down, m_Last, false);
        m_Rubber = (flags & MK_LBUTTON) != 0;
        if (m_Rubber) DrawSectionBand(this, m_Draw, m_Down, point, false);
    }
    if ((((g_OdnViewTool & TOOL_MOVE) && (flags & MK_LBUTTON)) || (flags & MK_RBUTTON)) && g_OdnShownCount > 0) {
        m_Nav.PanByMouse(m_View, m_Last, point);
        RedrawArea();
    }
    if (m_View.Contains(point) && g_OdnShownCount > 0) WriteReadout(point, m_Rubber);
    m_Last = point;
}

BOOL CODN_SFT::OnMouseWheel(UINT, short delta, CPoint point)
{
    const HWND focus = ::GetFocus();
    if (focus && focus == m_ExaggerationEdit.m_hWnd) {
        m_Exaggeration = StatedExaggeration(m_ExaggerationEdit.GetValue(), EXAG_MIN, EXAG_MAX);
        Invalidate(FALSE);
        return TRUE;
    }
    ScreenToClient(&point);
    const double factor = delta > 0 ? SECTION_ZOOM_STEP : 1.0 / SECTION_ZOOM_STEP;
    if (m_View.Contains(point)) m_Nav.ZoomAbout(m_View, point, factor);
    else m_Nav.zoom = std::max(m_Nav.zoom * factor, SECTION_ZOOM_MIN);
    Invalidate(FALSE);
    return TRUE;
}

BOOL CODN_SFT::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    if (hit == HTCLIENT && g_OdnViewTool && m_View.Contains(m_Last)) {
        if (g_OdnViewTool & ZOOM_BIT) return SetModeCursor(CUR_ZOOM);
        if (g_OdnViewTool & TOOL_MOVE)
            return SetModeCursor((::GetKeyState(VK_LBUTTON) & 0x8000) ? CUR_MOVING : CUR_MOVE);
    }
    return CDialogEx::OnSetCursor(wnd, hit, message);
}

void CODN_SFT::OnPrevious()
{
    m_ShowPrevious = IsDlgButtonChecked(IDC_PREVIOUS) != 0;
    Invalidate(FALSE);
}

void CODN_SFT::OnNext()
{
    m_ShowNext = IsDlgButtonChecked(IDC_NEXT) != 0;
    Invalidate(FALSE);
}

void CODN_SFT::OnZoomTool()
{
    g_OdnViewTool = ToggleSectionViewTool(this, IDC_ZOOM, IDC_MOVE, TOOL_ZOOM);
}

void CODN_SFT::OnMoveTool()
{
    g_OdnViewTool = ToggleSectionViewTool(this, IDC_MOVE, IDC_ZOOM, TOOL_MOVE);
}

void CODN_SFT::OnColors()
{
    CColorSet colors(this);
    colors.DoModal();
    Invalidate(FALSE);
}

void CODN_SFT::OnGridDone()
{
    ApplySectionGridEdit(this, IDC_GRID, m_Enter, &m_Grid, &m_LabelDecimals);
    Invalidate(FALSE);
}

void CODN_SFT::OnSectionDone()
{
    if (m_Enter) {
        const double typed = GetWindowDouble(::GetDlgItem(m_hWnd, IDC_SECTION));
        const int32_t n = std::isfinite(typed) && std::fabs(typed) < 2147483647.0 ? static_cast<int32_t>(typed) : 0;
        if (n >= 1 && n <= g_OdnShownCount && n != g_OdnCurrent) {
            g_OdnCurrent = n;
            g_OdnSelPoint = 0;
            RepaintNow();
            RedrawPlanView();
        }
    }
    SetDlgItemInt(IDC_SECTION, static_cast<UINT>(std::max(g_OdnCurrent, 0)));
    m_Enter = false;
}

void CODN_SFT::OnExaggerationDone()
{
    m_Exaggeration = StatedExaggeration(GetWindowDouble(m_ExaggerationEdit.m_hWnd), EXAG_MIN, EXAG_MAX);
    m_ExaggerationEdit.SetValue(m_Exaggeration);
    Invalidate(FALSE);
    if (m_Enter) m_ExaggerationEdit.SetFocus();
    m_Enter = false;
}

// A typed value of the edit id (an empty text keeps the old one), written back as " %.3f".
void CODN_SFT::TakeValue(int id, double* value)
{
    CString text;
    GetDlgItemText(id, text);
    if (!text.IsEmpty()) {
        const std::string typed(text.GetString(), std::min<size_t>(text.GetLength(), TYPED_LIMIT));
        const double v = TypedNumber(typed.c_str());
        if (std::isfinite(v)) *value = v;
    }
    CString shown;
    shown.Format(" %.3f", *value);
    SetDlgItemText(id, shown.GetString());
    if (m_Enter) {
        if (CWnd* edit = GetDlgItem(id)) edit->SetFocus();
    }
    m_Enter = false;
}

void CODN_SFT::OnShiftDone() { TakeValue(IDC_SHIFT, &m_Shift); }

void CODN_SFT::OnDatumDone() { TakeValue(IDC_DATUM, &m_Datum); }

void CODN_SFT::OnCalcParallel()
{
    std::string refused;
    CalcOdnShiftParallel(m_Shift, m_Datum, &refused);
    RepaintNow();
    if (!refused.empty()) AfxMessageBox(StringPrintf(NO_GROUND_TO_SHIFT, refused.c_str()).c_str(), MB_OK | MB_ICONSTOP);
}

void CODN_SFT::OnCalcDown()
{
    CalcOdnShiftDown(m_Shift, m_Datum);
    RepaintNow();
}

void CODN_SFT::OnSave()
{
    CString path;
    if (AskSavePath("ODN", IDS_ODN_FILTER, IDS_ODN_TITLE, &path)) SaveShiftedSections(path);
}

bool ShiftSectionsMayGo()
{
    if (!g_OdnSftUnsaved || g_OdnSftCount <= 0) return true;
    switch (AfxMessageBox(SAVE_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return false;
    case IDYES: {
        CString path;
        return AskSavePath("ODN", IDS_ODN_FILTER, IDS_ODN_TITLE, &path) && SaveShiftedSections(path);
    }
    default: g_OdnSftUnsaved = false; return true;
    }
}

void CODN_SFT::OnExportRandom()
{
    CString path;
    if (AskSavePath("RND", IDS_RND_FILTER, IDS_RND_TITLE, &path) && MayWriteOverDataSet(path))
        EndDataSetWrite(path, ExportOdnSftRandom(path.GetString()) == 0);
}

void CODN_SFT::OnSectionStep(NMHDR* hdr, LRESULT* result)
{
    *result = 0;
    StepSection(reinterpret_cast<const NMUPDOWN*>(hdr)->iDelta);
}
