// The bad-triangle command and the check that centres the view on the first
// bad line; the marking itself is in TinCheck.cpp.

#include "tin/TinCheck.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"

#include <algorithm>

namespace {

constexpr UINT IDS_BAD_TRIANGLES = 5759;        // "不良三角網が %d個あります。"
constexpr UINT IDS_NO_BAD_TRIANGLES = 5760;     // "不良三角網はありませんでした。"
constexpr UINT IDS_NO_MEMORY = 5386;            // "メモリ不足で実行できません。"

// The middle of the plan box of the line's ends and apexes that name points.
void CentreViewOnLine(const stTriLine& l)
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const int32_t v : {l.start, l.end, l.right, l.left}) {
        const int32_t k = TriPoint(v);
        if (v == TRI_NO_SIDE || k < 1 || k > g_RndCount) continue;
        const stRndPoint& p = g_RndPoints[k];
        minX = any ? std::min(minX, p.X) : p.X;
        maxX = any ? std::max(maxX, p.X) : p.X;
        minY = any ? std::min(minY, p.Y) : p.Y;
        maxY = any ? std::max(maxY, p.Y) : p.Y;
        any = true;
    }
    if (!any) return;
    g_DataCenterX = g_ViewCenterX = (minX + maxX) / 2;
    g_DataCenterY = g_ViewCenterY = (minY + maxY) / 2;
    g_View3D = 0;
}

} // namespace

int32_t CheckBadTriangles(int32_t centreView)
{
    int32_t first = 0;
    const int32_t bad = MarkBadTriangles(&first);
    if (centreView && first > 0) CentreViewOnLine(g_TriLines[first]);
    return bad;
}

void RunBadTriangleCheck()
{
    // The main window takes no input while the lines are marked: the progress
    // bar lets the screen run, and a command such as the TIN calculation would
    // rebuild the lines under the marking.
    LockMainFrame(true);
    const int32_t bad = CheckBadTriangles(1);
    LockMainFrame(false);
    if (bad < 0) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_ICONERROR);
        return;
    }
    if (bad == 0) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_BAD_TRIANGLES), MB_ICONINFORMATION);
        return;
    }
    RedrawMainViewFull();
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) g_MainFrame->SetFocus();
    CString text;
    text.Format(LoadStringOrEmpty(IDS_BAD_TRIANGLES), bad);
    AfxMessageBox(text, MB_ICONINFORMATION);
}
