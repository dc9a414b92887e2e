// Opening the alignment data set with the windows: the tool and section
// windows closed before the read, the view fitted and the lists refreshed after.

#include "app/AlignmentSet.h"

#include "alignment/RouteWindows.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"

namespace {

constexpr double START_ELEVATION = -0.2;

} // namespace

int LoadAlignmentSet(const char* path)
{
    stAlignmentSetViews views;
    views.closeWindows = [] {
        CloseModelessWindows();
        CloseSectionWindows();
    };
    views.showSet = [] {
        CalcDataExtents(0);
        g_ViewElevation = START_ELEVATION;
        ClearViewHistory();
        g_RedrawFlags = -1;
        if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->InvalidateRect(nullptr, FALSE);
        RefreshIpList();
        RefreshRouteStationList();
        RefreshPlusStationList();
    };
    return LoadAlignmentSetWith(path, views);
}
