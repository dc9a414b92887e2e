// The view history ring and the reset to the whole data.

#include "ViewHistory.h"

#include "DataExtents.h"
#include "ViewState.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/ViewRequests.h"
#include "contour/ElevColorParams.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SAME_VIEW = 1e-9;

// The ring has slots 0 to 299, so Next(299) is 0 and Previous(0) is 299.
int Next(int i)
{
    return i == VIEW_HISTORY_SIZE - 1 ? 0 : i + 1;
}

int Previous(int i)
{
    return i == 0 ? VIEW_HISTORY_SIZE - 1 : i - 1;
}

bool DataForHistory()
{
    return g_RndValid || g_DxfVertexCount >= 1;
}

stViewHistoryEntry CurrentView()
{
    return {static_cast<int16_t>(g_View3D), g_ViewCenterX, g_ViewCenterY, static_cast<float>(g_ViewScale),
            static_cast<float>(g_ViewAzimuth), static_cast<float>(g_ViewElevation), static_cast<float>(g_ViewRoll),
            static_cast<float>(g_HeightScale)};
}

// The current view against an entry, both as an entry holds them: a view that
// was recorded and not changed since compares as the same.
double ViewDistance(const stViewHistoryEntry& a, const stViewHistoryEntry& b)
{
    // View mode, roll and height factor are not compared, so a change in those alone overwrites
    // the newest entry instead of adding one.
    return std::fabs(a.centreX - b.centreX) + std::fabs(a.centreY - b.centreY) + std::fabs(a.scale - b.scale) +
           std::fabs(a.azimuth - b.azimuth) + std::fabs(a.elevation - b.elevation);
}

}  // namespace

stViewHistoryEntry g_ViewHistory[VIEW_HISTORY_SIZE];
int32_t g_ViewHistoryPos = 0;
int32_t g_ViewHistoryStart = 0;
int32_t g_ViewHistoryBack = 0;
int32_t g_ViewHistoryPrev = 0;
int32_t g_ViewHistoryRestoring = 0;

void PushViewHistory()
{
    if (!DataForHistory()) return;
    // Tested before the comparison, because a restored view usually differs from the newest entry
    // and would be pushed as a new one. One push uses up the flag and leaves g_ViewHistoryBack
    // alone, so repeated steps back go further each time.
    if (g_ViewHistoryRestoring) {
        g_ViewHistoryRestoring = 0;
        return;
    }
    // A drag that repaints with the button down leaves no in-between views in the ring.
    if (GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0) return;
    const stViewHistoryEntry now = CurrentView();
    if (ViewDistance(now, g_ViewHistory[g_ViewHistoryPos]) > SAME_VIEW) {
        g_ViewHistoryPrev = g_ViewHistoryPos;
        g_ViewHistoryPos = Next(g_ViewHistoryPos);
        // The ring is full: the oldest slot is about to be overwritten, so the start moves on.
        // With start 0, going from 299 to 0 makes the start 1.
        if (g_ViewHistoryPos == g_ViewHistoryStart) g_ViewHistoryStart = Next(g_ViewHistoryStart);
    }
    g_ViewHistoryBack = g_ViewHistoryPrev;
    g_ViewHistory[g_ViewHistoryPos] = now;
    // The first push after clearing goes to slot 1, and slot 0 gets a copy. The start test keeps
    // slot 0 intact when the ring has wrapped and slot 1 is written again.
    if (g_ViewHistoryPos == 1 && g_ViewHistoryStart == 0) g_ViewHistory[0] = g_ViewHistory[1];
}

void RestorePreviousView()
{
    // The start slot itself is not loaded. After two different views in slots 1 and 2, one step
    // loads slot 1, then back equals start (0) and stepping ends.
    if (g_ViewHistoryBack == g_ViewHistoryStart || !DataForHistory()) return;
    g_ViewHistoryRestoring = -1;
    const stViewHistoryEntry& e = g_ViewHistory[g_ViewHistoryBack];
    g_View3D = e.viewMode;
    g_ViewCenterX = e.centreX;
    g_ViewCenterY = e.centreY;
    g_ViewScale = e.scale;
    g_ViewAzimuth = e.azimuth;
    g_ViewElevation = e.elevation;
    g_ViewRoll = e.roll;
    g_HeightScale = e.heightFactor;
    g_ViewHistoryBack = Previous(g_ViewHistoryBack);
}

void ResetViewToExtents()
{
    if (g_RotCenterMode) HideOverlayMessage();
    g_RotCenterMode = 0;
    // CalcDataExtents(0) resets the colouring defaults, hence the copy around it.
    const stElevColorParams kept = g_ElevColorParams;
    CalcDataExtents(0);
    g_ElevColorParams = kept;
    g_ViewCenterX = g_DataCenterX;
    g_ViewCenterY = g_DataCenterY;
    g_View3D = 0;
    g_ViewAzimuth = 0.0;
    g_ViewRoll = 0.0;
    g_HeightScale = 1.0;
    g_ViewElevation = VIEW_START_ELEVATION;
    // Before the view has a size the fit's own scale stays.
    const int side = std::min(g_ViewWidth, g_ViewHeight);
    if (side > 0) g_ViewScale = side / g_DataSize;
    RedrawMainViewFull();
}

void UpdateExtentsForIp(int32_t i)
{
    if (i < 1 || i > IP_TABLE_SIZE) return;
    // Half the side of the data box with its margin divided out.
    const double a = g_DataSize / EXTENTS_MARGIN * 0.5;
    const stIpPoint& ip = g_IpPoints[i];
    if (std::fabs(ip.x - g_DataCenterX) <= a && std::fabs(ip.y - g_DataCenterY) <= a) return;
    const stElevColorParams kept = g_ElevColorParams;
    CalcDataExtents(1);
    g_ElevColorParams = kept;
}

void ClearViewHistory()
{
    std::fill(g_ViewHistory, g_ViewHistory + VIEW_HISTORY_SIZE, stViewHistoryEntry{});
    g_ViewHistoryPos = g_ViewHistoryStart = g_ViewHistoryBack = g_ViewHistoryPrev = 0;
    g_ViewHistoryRestoring = 0;
}

void RefitViewToData()
{
    CalcDataExtents(0);
    g_ViewElevation = VIEW_START_ELEVATION;
    // Emptied so that no step back leads to a view of the earlier data.
    ClearViewHistory();
}
