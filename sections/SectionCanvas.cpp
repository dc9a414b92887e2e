/*
 * Draws the parts that the section windows' pictures have in common and arranges the controls
 * around them. LayoutSectionWindow yields the drawing rectangle, a stSectionView maps metres to
 * its pixels, and the grid, labels, readout and dots go through that mapping to whatever device
 * context they are given, which can be that of a CSectionSurface. Bands bypass the surface and
 * invert pixels on the window itself, so they belong after the blit. The drawing functions put
 * back the GDI objects and modes they change, and objects are deselected before they are deleted.
 */
#include "sections/SectionCanvas.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "ui/DlgNumbers.h"
#include "ui/DlgTips.h"
#include "ui/OwnerDrawButtons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LABEL_LEFT = 5;               // pixels: x of the height labels
constexpr int LABEL_SKIP_LEFT = 30;         // distance labels this near the left edge are left out
constexpr int LABEL_BOTTOM_GAP = 4;

// Lines of one axis from world value `first` stepping by `step` (stepPixels
// apart), whose pixels grow with each step: those inside [lo, hi] get
// draw(pixel). Lines less than a pixel apart leave no pixel out from the first
// line on: that run is laid by dense(from, hi) at once when it can (true), else
// by draw(pixel) for each (the same picture, without a call per line).
template <typename ToPixel, typename Draw, typename Dense>
void ForEachGridLine(double first, double step, double stepPixels, int lo, int hi, ToPixel toPixel, Draw draw,
                     Dense dense)
{
    const int p0 = toPixel(first);
    // The second test catches two neighbouring lines that the conversion puts on one pixel
    // although stepPixels is 1 or more. The loop further down ends only because its pixels grow.
    if (stepPixels < 1.0 || toPixel(first + step) - p0 < 1) {
        const int from = std::max(lo, p0);
        if (from > hi || dense(from, hi)) return;
        for (int p = from; p <= hi; ++p) draw(p);
        return;
    }
    // Each position is computed as first + k * step instead of by repeated adding, so rounding
    // errors do not pile up across many lines. Lines before lo are passed over, not drawn.
    for (int64_t k = 0;; ++k) {
        const int p = toPixel(first + static_cast<double>(k) * step);
        if (p > hi) break;
        if (p >= lo) draw(p);
    }
}

// "%1.<d>f " / "%+1.<d>f " for the label decimals.
CString LabelFormat(int decimals, bool sign)
{
    CString fmt;
    // The doubled percent signs survive this first formatting: 2 decimals with a sign give "%+1.2f
    // ", which later prints 12.5 as "+12.50 ". The clamp keeps the precision a single digit.
    fmt.Format(sign ? "%%+1.%df " : "%%1.%df ", std::clamp(decimals, 0, 9));
    return fmt;
}

// 0 for a label value that is zero within rounding, so that no "-0" is shown.
double LabelValue(int64_t k, double spacing) { return k == 0 ? 0.0 : static_cast<double>(k) * spacing; }

} // namespace

// ---- Labels and grid ----------------------------------------------------------------

int32_t ToggleSectionViewTool(CWnd* dialog, int id, int otherId, int32_t tool)
{
    // Unticking a box selects no tool and leaves the other box as it is.
    if (!dialog->IsDlgButtonChecked(id)) return 0;
    dialog->CheckDlgButton(otherId, BST_UNCHECKED);
    return tool;
}

// Without Enter, or when the typed text is empty, negative or not below the limit, the interval
// keeps its value and the edit is overwritten with it, so a rejected entry disappears. The
// interval is then rounded to what the edit shows, for example 1.2346 to 1.235, so that grid and
// text agree.
void ApplySectionGridEdit(CWnd* dialog, int id, bool enter, double* interval, int* decimals, double limit)
{
    if (enter) {
        CString text;
        dialog->GetDlgItemText(id, text);
        const double v = TypedNumber(text.GetString());   // the grid edit, shown again below
        if (!text.IsEmpty() && v >= 0.0 && v < limit) *interval = v;
    }
    const CString shown = FormatGridInterval(*interval);
    dialog->SetDlgItemText(id, shown.GetString());
    *interval = RoundAsPrinted(*interval, 3);   // as the "%.3f" of the text shown
    *decimals = CountDecimals(shown.GetString());
}

void DrawSectionGrid(HDC dc, const stSectionView& view, double interval, COLORREF color)
{
    // Written as a negated comparison so that a NaN interval is turned away too.
    if (!(interval >= SECTION_GRID_MIN)) return;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    const RECT& r = view.rect;
    // Lines on every pixel row (or column) cover the rectangle those lines
    // span; with the copying mix one fill lays the same pixels.
    const auto fill = [&](const RECT& covered) {
        // FillRect ignores the drawing mode, so it can stand in for the lines only while they
        // simply overwrite. In other modes the false result makes ForEachGridLine draw them
        // singly.
        if (GetROP2(dc) != R2_COPYPEN) return false;
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &covered, brush);
        DeleteObject(brush);
        return true;
    };
    double left, top;
    view.ToWorld(r.left, r.top, &left, &top);
    // With the top edge at 12.3 and an interval of 5 the rows start at 10 and go on to 5, 0 and
    // -5; the step is negative because heights fall as y grows. Columns start at or left of the
    // left edge, and those outside are skipped.
    const double firstRow = std::floor(top / interval) * interval;
    ForEachGridLine(
        firstRow, -interval, interval * view.pixelsPerMetre * view.exaggeration, r.top, r.bottom, [&](double h) { return view.ToScreen(0.0, h).y; },
        [&](int y) {
            MoveToEx(dc, r.left, y, nullptr);
            LineTo(dc, r.right, y);
        },
        [&](int lo, int hi) { return fill(RECT{r.left, lo, r.right, hi + 1}); });
    const double firstColumn = std::floor(left / interval) * interval;
    ForEachGridLine(
        firstColumn, interval, interval * view.pixelsPerMetre, r.left, r.right, [&](double d) { return view.ToScreen(d, 0.0).x; },
        [&](int x) {
            MoveToEx(dc, x, r.top, nullptr);
            LineTo(dc, x, r.bottom);
        },
        [&](int lo, int hi) { return fill(RECT{lo, r.top, hi + 1, r.bottom}); });
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawSectionAxisLabels(HDC dc, const stSectionView& view, const stSectionLabelStyle& style)
{
    if (!(style.interval >= SECTION_GRID_MIN)) return;
    const RECT& r = view.rect;
    const double rowSpacing =
        SectionLabelSpacing(view.Height() / (view.pixelsPerMetre * view.exaggeration), style.interval);
    if (rowSpacing <= 0.0) return;
    const int savedAlign = static_cast<int>(SetTextAlign(dc, TA_BOTTOM));
    const int savedMode = SetBkMode(dc, OPAQUE);
    const COLORREF savedText = SetTextColor(dc, style.text);
    const COLORREF savedBack = SetBkColor(dc, style.back);
    HGDIOBJ oldFont = SelectObject(dc, style.font ? style.font : GetStockObject(SYSTEM_FONT));
    SIZE zero{};
    GetTextExtentPoint32(dc, "0", 1, &zero);

    // Heights, from the highest multiple at or below the top edge downwards.
    double left, top;
    view.ToWorld(r.left, r.top, &left, &top);
    const CString heightFormat = LabelFormat(style.decimals, false);
    // A view 47 m high with labels every 10 m gives 4 rows, so up to 5 labels are tried: from a
    // top edge at 123 these are 120 down to 80. The check against the bottom edge ends the loop
    // earlier if needed.
    const int rows = static_cast<int>(std::trunc(view.Height() / (view.pixelsPerMetre * view.exaggeration) / rowSpacing));
    int64_t k = static_cast<int64_t>(std::floor(top / rowSpacing));
    for (int i = 0; i <= rows; ++i, --k) {
        const int y = view.ToScreen(0.0, LabelValue(k, rowSpacing)).y;
        if (y > r.bottom) break;
        CString text;
        text.Format(heightFormat.GetString(), LabelValue(k, rowSpacing));
        // TA_BOTTOM places the text's lower edge at y, so half a digit's height more centres the
        // label on its grid line.
        TextOut(dc, LABEL_LEFT, y + zero.cy / 2, text.GetString(), text.GetLength());
    }

    // Distances, from the first multiple right of the left edge.
    const double columnSpacing = SectionLabelSpacing(view.Width() / view.pixelsPerMetre, style.interval);
    if (columnSpacing > 0.0) {
        if (style.rotatedFont) SelectObject(dc, style.rotatedFont);
        const CString distanceFormat = LabelFormat(style.decimals, true);
        const int columns = static_cast<int>(std::trunc(view.Width() / view.pixelsPerMetre / columnSpacing));
        // Floor plus one gives a multiple strictly right of the edge: with a spacing of 10, a left
        // edge at -3 starts at 0 and one at 20 starts at 30.
        k = static_cast<int64_t>(std::floor(left / columnSpacing)) + 1;
        for (int i = 0; i <= columns; ++i, ++k) {
            const int x = view.ToScreen(LabelValue(k, columnSpacing), 0.0).x;
            if (x > r.right) break;
            if (x - r.left <= LABEL_SKIP_LEFT) continue;
            CString text;
            text.Format(distanceFormat.GetString(), LabelValue(k, columnSpacing));
            TextOut(dc, x + zero.cx, r.bottom - LABEL_BOTTOM_GAP, text.GetString(), text.GetLength());
        }
    }
    // oldFont is the font from before the height labels, so this one call undoes both font
    // selections.
    SelectObject(dc, oldFont);
    SetBkColor(dc, savedBack);
    SetTextColor(dc, savedText);
    SetBkMode(dc, savedMode);
    SetTextAlign(dc, static_cast<UINT>(savedAlign));
}

// ---- Readout, bands, fonts, surface --------------------------------------------------

void DrawSectionReadout(HDC dc, const stSectionView& view, POINT p, HFONT font, COLORREF text, COLORREF back)
{
    const CString s = SectionReadoutText(view, p);
    const int savedMode = SetBkMode(dc, OPAQUE);
    const COLORREF savedText = SetTextColor(dc, text), savedBack = SetBkColor(dc, back);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    // Only the x position scales: 48-pixel icons give a unit of 1.5 and x = 45, while y stays 10.
    TextOut(dc, static_cast<int>(std::trunc(30 * SectionIconUnit())), 10, s.GetString(), s.GetLength());
    SelectObject(dc, old);
    SetBkColor(dc, savedBack);
    SetTextColor(dc, savedText);
    SetBkMode(dc, savedMode);
}

// Erasing a band takes a second call with the same points, shape and clip, on pixels that have not
// been repainted in between.
void DrawSectionBand(CWnd* wnd, const RECT& clip, POINT a, POINT b, bool box)
{
    HWND hwnd = SafeHwnd(wnd);
    if (!hwnd) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    const int savedRop = SetROP2(dc, R2_NOT);
    // The hollow brush leaves the inside of the box alone; otherwise the whole area would be
    // inverted.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (box) {
        // The corners may come in any order, as in a drag up or to the left. Rectangle leaves out
        // its right and bottom edges, so 1 is added: (50,40) and (10,90) become 10, 40, 51, 91.
        Rectangle(dc, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
    } else {
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
    }
    SelectObject(dc, oldBrush);
    SetROP2(dc, savedRop);
    ReleaseDC(hwnd, dc);
}

double SectionIconUnit() { return GetSystemMetrics(SM_CXICON) / 32.0; }

CSectionFonts::CSectionFonts()
{
    // A negative height asks for the character height without internal leading; a unit of 1.5
    // gives -18. The escapement below is in tenths of a degree, so 900 is a quarter turn.
    const int height = static_cast<int>(std::trunc(SectionIconUnit() * -12));
    for (int escapement : {0, 900}) {
        HFONT f = CreateFont(height, 0, escapement, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, "MS Sans Serif");
        (escapement == 0 ? m_Normal : m_Rotated) = f;
    }
}

CSectionFonts::~CSectionFonts()
{
    if (m_Normal) DeleteObject(m_Normal);
    if (m_Rotated) DeleteObject(m_Rotated);
}

CSectionSurface::CSectionSurface(HDC window, const RECT& rect, COLORREF background) : m_Window(window), m_Rect(rect)
{
    // An empty or inverted rectangle still gets a bitmap of at least 1 by 1 pixel.
    const int w = std::max<int>(1, rect.right - rect.left), h = std::max<int>(1, rect.bottom - rect.top);
    m_Dc = CreateCompatibleDC(window);
    // Made compatible with the window, not with the memory context: a new memory context holds a
    // monochrome bitmap, and one compatible with it would have no colours.
    m_Bitmap = CreateCompatibleBitmap(window, w, h);
    m_OldBitmap = SelectObject(m_Dc, m_Bitmap);
    // The memory picture keeps the window's coordinates of the rectangle.
    SetViewportOrgEx(m_Dc, -rect.left, -rect.top, nullptr);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(m_Dc, &rect, fill);
    DeleteObject(fill);
    IntersectClipRect(m_Dc, rect.left, rect.top, rect.right, rect.bottom);
}

CSectionSurface::~CSectionSurface()
{
    // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
    SelectObject(m_Dc, m_OldBitmap);
    DeleteObject(m_Bitmap);
    DeleteDC(m_Dc);
}

void CSectionSurface::Blit()
{
    // The origin is reset so that source position 0,0 means the bitmap's corner, and it is not
    // moved back. Blit is therefore the last step: anything drawn afterwards in window coordinates
    // would be displaced unless the rectangle starts at 0,0. The window context must still be
    // valid here.
    SetViewportOrgEx(m_Dc, 0, 0, nullptr);
    BitBlt(m_Window, m_Rect.left, m_Rect.top, m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top, m_Dc, 0, 0,
           SRCCOPY);
}

// The device context must outlive this object, because the destructor selects the former pen and
// brush back into it before deleting its own.
CSectionPenBrush::CSectionPenBrush(HDC dc, COLORREF pen, COLORREF brush)
    : m_Dc(dc), m_Pen(CreatePen(PS_SOLID, 1, pen)), m_Brush(CreateSolidBrush(brush))
{
    m_OldPen = SelectObject(dc, m_Pen);
    m_OldBrush = SelectObject(dc, m_Brush);
}

CSectionPenBrush::~CSectionPenBrush()
{
    SelectObject(m_Dc, m_OldPen);
    SelectObject(m_Dc, m_OldBrush);
    DeleteObject(m_Pen);
    DeleteObject(m_Brush);
}

// Ellipse leaves out the right and bottom edges of its box: r = 3 around x = 10 covers pixels 7 to
// 12, so a dot is 2r wide.
void DrawSectionDot(HDC dc, POINT p, int r) { Ellipse(dc, p.x - r, p.y - r, p.x + r, p.y + r); }

void DrawSectionDots(HDC dc, const stSectionView& view, const std::vector<POINT>& pts, int r)
{
    // A dot drawn again right after itself changes nothing (copying mix).
    const bool copying = GetROP2(dc) == R2_COPYPEN;
    const POINT* last = nullptr;
    for (const POINT& p : pts) {
        if (!view.Contains(p)) continue;
        // Only the dot drawn last is compared, since an earlier one may have been partly covered
        // by others. In an inverting mode a repeated dot does change the picture, so it is not
        // skipped there.
        if (copying && last && last->x == p.x && last->y == p.y) continue;
        DrawSectionDot(dc, p, r);
        last = &p;
    }
}

// Can be called again after each resize, since the shift is measured from where the controls are
// now. If the lowest or top control is missing, nothing is moved or hidden and the whole client
// area is returned.
RECT LayoutSectionWindow(CWnd* dialog, std::initializer_list<int> ids, int lowestId, int topId,
                         std::initializer_list<int> hidden)
{
    CRect client;
    dialog->GetClientRect(&client);
    RECT draw = client;
    CWnd* lowest = dialog->GetDlgItem(lowestId);
    CWnd* top = dialog->GetDlgItem(topId);
    if (!lowest || !top) return draw;
    const auto rectOf = [dialog](CWnd* c) {
        CRect r;
        c->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
        return r;
    };
    const int margin = GetSystemMetrics(SM_CXVSCROLL);
    // A client bottom of 600, a lowest edge at 500 and a margin of 17 give a shift of 83. A
    // negative shift moves the row up when the window shrinks.
    const int shift = client.bottom - rectOf(lowest).bottom - margin;
    for (int id : ids) {
        CWnd* c = dialog->GetDlgItem(id);
        if (!c) continue;
        const CRect r = rectOf(c);
        c->SetWindowPos(nullptr, r.left, r.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // Measured after the loop, so that a top control that belongs to the row counts at its new
    // place. The maximum keeps the height from going negative in a very low window.
    draw.bottom = std::max<LONG>(client.top, rectOf(top).top - margin);
    if (CWnd* picture = dialog->GetDlgItem(SECTION_PICTURE_ID))
        picture->SetWindowPos(nullptr, draw.left, draw.top, draw.right - draw.left, draw.bottom - draw.top,
                              SWP_NOZORDER);
    dialog->Invalidate(FALSE);
    for (int id : hidden) {
        if (CWnd* c = dialog->GetDlgItem(id)) {
            c->ShowWindow(SW_HIDE);
            // Disabling as well keeps a hidden control from answering its keyboard mnemonic.
            c->EnableWindow(FALSE);
        }
    }
    return draw;
}

void RedrawPlanView(int32_t flags)
{
    if (!g_MainView || !::IsWindow(g_MainView->m_hWnd)) return;
    // The word replaces the previous one rather than adding to it, so of several calls before the
    // next paint the last one counts. Without a live view it stays untouched.
    g_RedrawFlags = flags;
    g_MainView->Invalidate(FALSE);
}

void SetUpSectionViewButtons(CToolTipCtrl& tips, CWnd* dialog)
{
    constexpr UINT ICON_FIT = 188, ICON_ZOOM = 184, ICON_COLORS = 390;
    constexpr double ICON_UNITS = 16;
    SetDlgItemIcons(dialog, {{1025, ICON_FIT}, {1100, ICON_ZOOM}, {1195, ICON_COLORS}}, ICON_UNITS);
    // The ids match those of the icon list: a picture replaces the caption, so the tip is where
    // the button's name can still be read.
    AddDlgTips(tips, dialog, {{1025, "全体表示"}, {1100, "範囲指定拡大"}, {1195, "表示色設定"}});
}
