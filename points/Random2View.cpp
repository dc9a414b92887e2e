/*
 * Works out and shows what lies between two picked points. On opening, the dialog resolves the
 * picks to point records, moves beside them, computes the values with their "defined" flags and
 * splits each formatted text into a label and a number for the grid. Closing clears the pick
 * state, which lives in globals and in the state bits of the point records. HighlightPointRange
 * stands apart from the dialog and draws through the same projection that the dialog uses to place
 * itself.
 */
#include "points/Random2View.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "frame/MainFrm.h"
#include "app/EditPoint.h"
#include "app/PickLists.h"
#include "platform/text/Mbcs.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int IDC_RESULTS = 1545, IDC_START = 1546, IDC_END = 1547, IDC_OK = 2178;
constexpr UINT IDS_PLAN = 5769;        // "平面距離（%.3f）m"
constexpr UINT IDS_SLOPE = 5584;       // "斜距離　（%.3f）m"
constexpr UINT IDS_DZ = 5738;          // "比高差　（%.3f）m"
constexpr UINT IDS_GRADIENT = 5512;    // "勾配　　（%.2f）%%"
constexpr UINT IDS_AZIMUTH = 5774;     // "方位角　（%.4f）"
constexpr int RESULT_ROWS = 5, POINT_ROWS = 4;
constexpr int UNIT_COLUMN = 2;
constexpr double AZIMUTH_MIN_PLAN = GRADE_MIN_RUN;   // closer in plan: no azimuth, as no gradient
constexpr double AZIMUTH_REFERENCE = 10.0;    // metres north of the start: the zero direction
constexpr double TURN_TOL = 0.001;
constexpr const char* UNDEFINED = "---";

// CP932 characters the result texts are tidied of.
constexpr unsigned WIDE_OPEN = 0x8169, WIDE_CLOSE = 0x816A, WIDE_BLANK = 0x8140;

// Picks are 1-based, so 0 means no pick. That, or an index past g_RndCount, falls back to the
// copy. The result is a reference into the point array or to the copy, valid only while that
// storage stays in place.
const stRndPoint& PickedOr(int32_t index, const stRndPoint& copy)
{
    return (index >= 1 && index <= g_RndCount && g_RndPoints) ? g_RndPoints[index] : copy;
}

void FillPointList(CInfoListCtrl& list, const stRndPoint& p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%8.4f", NoNegativeZero(p.X, 4));
    list.SetItemText(0, 1, text);
    std::snprintf(text, sizeof(text), "%8.4f", NoNegativeZero(p.Y, 4));
    list.SetItemText(1, 1, text);
    std::snprintf(text, sizeof(text), "%8.3f", NoNegativeZero(p.Z, 3));
    // A point without a height gets an empty cell, as its stored Z would read like a real
    // elevation.
    list.SetItemText(2, 1, RndPointWithoutHeight(p) ? "" : text);
    // The extra zeroed byte ends the text even when the name fills its whole field.
    char name[RND_NAME_BYTES + 1] = {};
    std::memcpy(name, p.name, RND_NAME_BYTES);
    list.SetItemText(3, 1, name);
}

} // namespace

// ---- Values ----------------------------------------------------------------------------------------

stTwoPointValues CalcTwoPointValues(const stRndPoint& a, const stRndPoint& b)
{
    stTwoPointValues v{};
    // From (0, 0, 0) to (30, 40, 5) plan is 50, dz 5 and slope 50.249. dz is signed, positive when
    // b is the higher point.
    v.plan = std::sqrt((b.Y - a.Y) * (b.Y - a.Y) + (b.X - a.X) * (b.X - a.X));
    v.dz = b.Z - a.Z;
    v.slope = std::sqrt(v.dz * v.dz + v.plan * v.plan);
    // As the other gradient read-outs: a run under a centimetre gives none.
    v.gradient = GradePercent(v.dz, v.plan);
    v.heightsDefined = !RndPointWithoutHeight(a) && !RndPointWithoutHeight(b);
    // A non-finite result from GradePercent marks the gradient as undefined. It is then replaced
    // by 0, because the dialog formats the number even when it shows "---" instead.
    v.gradientDefined = v.heightsDefined && std::isfinite(v.gradient);
    if (!v.gradientDefined) v.gradient = 0.0;
    v.azimuthDefined = v.plan >= AZIMUTH_MIN_PLAN;
    if (v.azimuthDefined) {
        double signedAngle = 0.0, full = 0.0;
        // The angle is taken at a, from a point 10 m along +X to b. DirectionDms packs it as
        // d.mmss, so 45 degrees 30 minutes reads 45.3000. When the points are too close in plan,
        // azimuthDms keeps the 0 from the initialisation.
        CalcTurnAngle(a.X + AZIMUTH_REFERENCE, a.Y, a.X, a.Y, b.X, b.Y, TURN_TOL, &signedAngle, &full);
        v.azimuthDms = DirectionDms(full);
    }
    return v;
}

void SplitResultText(const char* text, CString* label, CString* value)
{
    std::string before, after;
    bool open = false;
    // The walk goes by character, not by byte: the second byte of a CP932 character can equal 'm'
    // (0x6D), and a byte-wise test would tear such a character apart.
    for (const char* p = text; *p; p = MbcsNext(p)) {
        const unsigned c = MbcsCharAt(p);
        if (!open && c == WIDE_OPEN) open = true;
        std::string& out = open ? after : before;
        if (c == WIDE_BLANK) {
            out += ' ';
        } else if (open && (c == WIDE_OPEN || c == WIDE_CLOSE || c == '(' || c == ')')) {
            out += ' ';
        } else if (open && (c == 'm' || c == '%')) {
            continue;
        } else {
            out.append(p, MbcsCharLen(p));
        }
    }
    // Blanks run together and are trimmed.
    std::string tidy;
    // A blank is kept only behind a non-blank, so leading and doubled ones vanish and at most one
    // is left at the end for the next loop.
    for (char ch : after)
        if (ch != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += ch;
    while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    *label = before.c_str();
    *value = tidy.c_str();
}

// ---- The dialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRandom2_view, CDialogEx)
    ON_BN_CLICKED(IDC_OK, OnOkButton)
END_MESSAGE_MAP()

CRandom2_view::CRandom2_view(CWnd* parent) : CDialogEx(DLG_TWO_POINT_INFO, parent) {}

void CRandom2_view::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_RESULTS, m_Results);
    DDX_Control(dx, IDC_START, m_Start);
    DDX_Control(dx, IDC_END, m_End);
}

BOOL CRandom2_view::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    const stRndPoint& a = PickedOr(g_PickPointA, g_TraceRefPoint1);
    const stRndPoint& b = PickedOr(g_PickPointB, g_TraceRefPoint2);
    Place(a, b);

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int icon = GetSystemMetrics(SM_CXICON);
    CRect r;
    m_Results.GetClientRect(&r);
    m_Results.ResetGrid(RESULT_ROWS, 3);
    // With 32-pixel icons and a client width of 219, label and value get (219 - 19) / 2 = 100
    // pixels each, and the unit column takes the remaining 19.
    m_Results.SetColumnWidth(0, (r.Width() - 19 * icon / 32) / 2);
    m_Results.SetColumnWidth(1, (r.Width() - 19 * icon / 32) / 2);
    m_Results.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    m_Results.SetBkColor(face);
    // Labels and values right-aligned, the unit left of its column.
    m_Results.UnmarkItem(0);
    m_Results.UnmarkItem(1);
    m_Results.MarkItem(UNIT_COLUMN);
    for (CInfoListCtrl* list : {&m_Start, &m_End}) {
        list->ResetGrid(POINT_ROWS, 2);
        // As wide as the labels need where the icon-based width is too small for the font.
        const int labelWidth = list->GetStringWidth("H") + 2 * CInfoListCtrl::CELL_TEXT_INSET + 2;
        list->SetColumnWidth(0, std::max(icon * 8 / 32, labelWidth));
        list->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
        list->SetBkColor(face);
        const char* labels[POINT_ROWS] = {"X", "Y", "H", ""};
        for (int row = 0; row < POINT_ROWS; ++row) list->SetItemText(row, 0, labels[row]);
    }

    const stTwoPointValues v = CalcTwoPointValues(a, b);
    // One entry per grid row, in display order. The value is formatted even when undefined, since
    // the label comes out of the same text; only the number is then replaced by "---". The units
    // stand here because SplitResultText strips them.
    const struct {
        UINT format;
        double value;
        const char* unit;
        bool defined;
    } rows[RESULT_ROWS] = {{IDS_PLAN, v.plan, " m", true},
                           {IDS_SLOPE, v.slope, " m", v.heightsDefined},
                           {IDS_DZ, NoNegativeZero(v.dz, 3), " m", v.heightsDefined},
                           {IDS_GRADIENT, NoNegativeZero(v.gradient, 2), " %", v.gradientDefined},
                           {IDS_AZIMUTH, v.azimuthDms, "", v.azimuthDefined}};
    for (int row = 0; row < RESULT_ROWS; ++row) {
        CString text, label, value;
        text.Format(LoadStringOrEmpty(rows[row].format), rows[row].value);
        SplitResultText(text, &label, &value);
        m_Results.SetItemText(row, 0, label);
        m_Results.SetItemText(row, 1, rows[row].defined ? value : CString(UNDEFINED));
        m_Results.SetItemText(row, UNIT_COLUMN, rows[row].unit);
    }
    FillPointList(m_Start, a);
    FillPointList(m_End, b);
    return TRUE;
}

// Beside the two points on the main view, covering neither; beside the cursor
// when one of them is not on the screen.
void CRandom2_view::Place(const stRndPoint& a, const stRndPoint& b)
{
    POINT anchor;
    GetCursorPos(&anchor);
    int half = 1;
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        CRect view;
        g_MainView->GetClientRect(&view);
        // Client position of a point, false when it is not inside the view.
        auto onView = [&](const stRndPoint& p, POINT* at) {
            // ProjectPointRecord takes a writable record, so it is given a copy and the point
            // itself stays as it is.
            stRndPoint copy = p;
            POINT c{0, 0};
            if (ProjectPointRecord(&copy, &c) == OUT_DEPTH) return false;
            *at = {g_ViewProj.screenCenterX + c.x, g_ViewProj.screenCenterY - c.y};
            return at->x >= 0 && at->x <= view.right && at->y >= 0 && at->y <= view.bottom;
        };
        POINT ca, cb;
        if (onView(a, &ca) && onView(b, &cb)) {
            g_MainView->ClientToScreen(&ca);
            g_MainView->ClientToScreen(&cb);
            anchor = {(ca.x + cb.x) / 2, (ca.y + cb.y) / 2};
            half = std::abs(ca.x - cb.x) / 2;
        }
    }
    CRect own;
    GetWindowRect(&own);
    // The left side is tried first. With points at screen x 400 and 600, anchor.x is 500 and half
    // is 100: a dialog 300 wide goes to 500 - 100 - 32 - 300 = 68, while one 400 wide would start
    // at -32 and goes to 500 + 100 + 32 = 632 instead.
    int left = anchor.x - half - TWO_POINT_GAP - own.Width();
    if (left < 0) left = anchor.x + half + TWO_POINT_GAP;
    int top = anchor.y - own.Height() / 2;
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) {
        CRect frame;
        g_MainFrame->GetWindowRect(&frame);
        top = std::min<int>(top, frame.bottom - own.Height());
    }
    // This clamp comes after the one to the frame's bottom edge, so a dialog too tall for the
    // space keeps its caption on the screen.
    top = std::max(top, 0);
    SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Picks and pick lists forgotten (their bits too), the view repainted. The
// data keep their changed state.
void CRandom2_view::Close()
{
    g_PickPointB = g_PickPointA = 0;
    g_PickList[0] = 0;
    g_PickList2[0] = 0;
    // The bits go before the repaint below, so that the view is not drawn with the old picks.
    if (g_RndPoints)
        for (int32_t k = 1; k <= g_RndCount; ++k)
            g_RndPoints[k].state &= static_cast<uint8_t>(~(RND_STATE_PICK1 | RND_STATE_PICK2));
    g_RedrawFlags = -1;
    RedrawMainView();
    EndDialog(0);
}

// ---- The picked run ---------------------------------------------------------------------------------

void HighlightPointRange(CWnd* view, HGDIOBJ object, const int32_t* range)
{
    if (!view || !IsWindow(view->m_hWnd) || !range || range[0] <= 0 || range[1] <= 0 || !g_RndPoints) return;
    // The ends may come in either order: {9, 4} runs from 4 to 9. The upper end is cut to
    // g_RndCount, so with 10 points {12, 20} gives first 12, last 10 and no dots.
    const int32_t first = std::min(range[0], range[1]);
    const int32_t last = std::min(std::max(range[0], range[1]), g_RndCount);
    CDC* dc = view->GetDC();
    if (!dc) return;
    const HGDIOBJ old = object ? ::SelectObject(dc->GetSafeHdc(), object) : nullptr;
    for (int32_t k = first; k <= last; ++k) {
        POINT at{0, 0};
        if (ProjectPointRecord(&g_RndPoints[k], &at) == OUT_DEPTH) continue;
        // Projected offsets count from the screen centre with y upward, whereas window y grows
        // downward, hence the minus.
        const int x = g_ViewProj.screenCenterX + at.x, y = g_ViewProj.screenCenterY - at.y;
        dc->Ellipse(x - 1, y - 1, x + 1, y + 1);
    }
    // The caller owns object. It must be out of the device context before the context is released,
    // or the caller could not delete it properly.
    if (old) ::SelectObject(dc->GetSafeHdc(), old);
    view->ReleaseDC(dc);
}
