// The status-bar panes the frame fills at idle time: the cursor position (X and
// Y, latitude and longitude in a zone, or the height in the 3D side view), the
// size of the visible area, the point count, and the distance and direction
// of a drag with the primary button.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT IDS_LATITUDE = 5215, IDS_LONGITUDE = 5255, IDS_WIDTH = 5414, IDS_HEIGHT = 5587, IDS_POINTS = 5111;
constexpr UINT IDS_DISTANCE = 5475, IDS_DIRECTION = 5773;
constexpr int POINT_COUNT_PANE = 7;
constexpr int CURSOR_PANES[] = {1, 2, 3, 4, 5, 6};   // position, drag, visible size
constexpr int PANE_TEXT_BYTES = 511;   // a string-table text is cut to this before use
constexpr double MIN_DRAG = 1e-5;      // metres: a shorter drag has direction 0
constexpr int PANE_DECIMALS = 3;       // of the cursor's X, Y and H: a value that shows as zero has no minus

// The string's format, cut to the pane's length.
CString PaneFormat(UINT id) { return CString(LoadStringOrEmpty(id)).Left(PANE_TEXT_BYTES); }

bool CursorKnown() { return g_CursorWorldValid != 0; }

// The primary button (the right one when the buttons are swapped) is down.
bool PrimaryButtonDown()
{
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(button) & 0x8000) != 0;
}

// The 3D side view is in force in the last projection set-up.
bool SideViewInForce() { return g_View3D == 1 && g_SideView == 1 && g_ViewProj.sideView != 0; }

// The decimals the last "%f" of format prints (6 when it names none).
int PrintedDecimals(const char* format)
{
    int decimals = 6;
    for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        p += std::strspn(p, "-+ #0");
        while (*p >= '0' && *p <= '9') ++p;
        int precision = 6;
        if (*p == '.') {
            precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p) precision = std::min(10 * precision + (*p - '0'), 99);
        }
        if (*p == 'f') decimals = precision;
    }
    return decimals;
}

// The first conversion of format: where its '%' stands and where its letter
// does (npos both when there is none).
void FirstConversion(const std::string& format, size_t* start, size_t* letter)
{
    *start = *letter = std::string::npos;
    for (size_t p = format.find('%'); p != std::string::npos; p = format.find('%', p)) {
        if (p + 1 < format.size() && format[p + 1] == '%') {
            p += 2;
            continue;
        }
        *start = p;
        *letter = format.find_first_not_of("-+ #0123456789.", p + 1);
        return;
    }
}

} // namespace

CString FormatDms(const char* format, double degrees)
{
    const std::string spec = format;
    size_t start = 0, letter = 0;
    FirstConversion(spec, &start, &letter);
    stDms split;
    bool negative = false;
    const bool shown = SplitSignedDegrees(degrees, PrintedDecimals(format), &split, &negative);
    CString text;
    if (!shown || letter == std::string::npos || spec[letter] != 'd') {
        // No angle: the label before the degrees, then "---".
        text.Format(spec.substr(0, std::min(start, spec.size())).c_str());
        return text + "---";
    }
    // The degrees' "%d" printed as a text, so that the one sign of the whole angle
    // stands before them, "-0" included; its width and left alignment stay.
    const std::string conversion = spec.substr(start + 1, letter - start - 1);
    const size_t width = conversion.find_first_of("123456789");
    const std::string degreesSpec =
        std::string(conversion.find('-') != std::string::npos ? "%-" : "%") +
        (width == std::string::npos ? std::string() : conversion.substr(width, conversion.find('.') - width)) + "s";
    const std::string degreesText = (negative ? "-" : "") + std::to_string(split.degrees);
    text.Format((spec.substr(0, start) + degreesSpec + spec.substr(letter + 1)).c_str(), degreesText.c_str(),
                split.minutes, split.seconds);
    return text;
}

bool CMainFrame::CursorLatLong(double* latitude, double* longitude) const
{
    if (!g_ShowLatLong || g_PlaneZone < 1 || g_PlaneZone > PLANE_ZONE_COUNT) return false;
    ZonePlaneToGeo(g_PlaneZone, g_DatumChoice, g_CursorWorldX, g_CursorWorldY, latitude, longitude);
    return true;
}

void CMainFrame::OnUpdatePaneX(CCmdUI* ui)
{
    if (!CursorKnown()) return;
    ui->Enable(TRUE);
    CString text;
    double latitude = 0, longitude = 0;
    if (!g_View3D) {
        if (CursorLatLong(&latitude, &longitude))
            text = FormatDms(PaneFormat(IDS_LATITUDE), latitude);
        else
            text.Format("X : %10.3f", NoNegativeZero(g_CursorWorldX, PANE_DECIMALS));
    } else if (SideViewInForce()) {
        text.Format("H : %10.3f", NoNegativeZero(g_CursorWorldZ, PANE_DECIMALS));
    } else {
        text = " ";
    }
    ui->SetText(text);
}

void CMainFrame::OnUpdatePaneY(CCmdUI* ui)
{
    if (!CursorKnown()) return;
    ui->Enable(TRUE);
    CString text = " ";
    double latitude = 0, longitude = 0;
    if (!g_View3D) {
        if (CursorLatLong(&latitude, &longitude))
            text = FormatDms(PaneFormat(IDS_LONGITUDE), longitude);
        else
            text.Format("Y : %10.3f", NoNegativeZero(g_CursorWorldY, PANE_DECIMALS));
    }
    ui->SetText(text);
}

void CMainFrame::OnUpdatePaneWidth(CCmdUI* ui)
{
    if (!CursorKnown()) return;
    ui->Enable(TRUE);
    CString text = " ";
    if (!g_View3D) text.Format(PaneFormat(IDS_WIDTH), g_ViewWidth / g_ViewScale);
    ui->SetText(text);
}

void CMainFrame::OnUpdatePaneHeight(CCmdUI* ui)
{
    if (!CursorKnown()) return;
    ui->Enable(TRUE);
    CString text;
    if (!g_View3D) text.Format(PaneFormat(IDS_HEIGHT), g_ViewHeight / g_ViewScale);
    ui->SetText(text);
}

void CMainFrame::OnUpdatePanePoints(CCmdUI* ui)
{
    ui->Enable(TRUE);
    ShowPointCountPane(this);
}

void ShowPointCountPane(CMainFrame* frame)
{
    if (!frame || !frame->m_wndStatusBar.m_hWnd) return;
    char text[THOUSANDS_MAX_BYTES];
    std::snprintf(text, sizeof(text), PaneFormat(IDS_POINTS), g_RndCount);
    InsertThousandsSeparators(text);
    frame->m_wndStatusBar.SetPaneText(POINT_COUNT_PANE, text, TRUE);
}

void CMainFrame::ClearCursorPanes()
{
    g_CursorWorldValid = 0;
    if (!m_wndStatusBar.m_hWnd) return;
    for (int pane : CURSOR_PANES) m_wndStatusBar.SetPaneText(pane, "", TRUE);
}

void CMainFrame::OnUpdatePaneDistance(CCmdUI* ui)
{
    if (!CursorKnown() || !g_MainView) return;
    ui->Enable(TRUE);
    double d = -1;
    const bool down = PrimaryButtonDown();
    if (!g_View3D && down) {
        d = std::hypot(g_ClickWorldY - g_CursorWorldY, g_ClickWorldX - g_CursorWorldX);
    } else if (g_SideView == 1 && down && g_MainView->m_PressX != VIEW_NO_POSITION && g_ViewProj.focal != 0.0) {
        const double s = g_ViewProj.viewSize / g_ViewProj.focal;   // metres per pixel of the side view
        const double dx = std::abs(g_MainView->m_LastMouseX - g_MainView->m_PressX) * s;
        const double dy = std::abs(g_MainView->m_LastMouseY - g_MainView->m_PressY) * s / g_HeightScale;
        d = std::sqrt(dx * dx + dy * dy);
    }
    char text[THOUSANDS_MAX_BYTES] = "";
    if (d >= 0) {
        std::snprintf(text, sizeof(text), PaneFormat(IDS_DISTANCE), d);
        InsertThousandsSeparators(text);
    }
    ui->SetText(text);
}

void CMainFrame::OnUpdatePaneDirection(CCmdUI* ui)
{
    if (!CursorKnown()) return;
    ui->Enable(TRUE);
    CString text = " ";
    if (!g_View3D) {
        if (PrimaryButtonDown()) {
            const double dX = g_CursorWorldX - g_ClickWorldX, dY = g_CursorWorldY - g_ClickWorldY;
            double value = 0;
            if (std::hypot(dX, dY) >= MIN_DRAG) value = DirectionDms(std::atan2(dY, dX) / g_DegToRad);
            text.Format(PaneFormat(IDS_DIRECTION), value);
        }
    } else if (g_View3D == 1) {
        const CString format = PaneFormat(IDS_DIRECTION);
        double degrees = g_ViewProj.azimuth / g_DegToRad;
        if (degrees < 0) degrees += 360.0;
        if (RoundAsPrinted(degrees, PrintedDecimals(format)) >= 360.0) degrees = 0.0;   // shown as north, not 360
        text.Format(format, degrees);
    }
    ui->SetText(text);
}
