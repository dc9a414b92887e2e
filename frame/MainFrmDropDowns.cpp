// The drop-down menus of the bottom bar's layer buttons: the dot size of the
// points, the label size of the layer whose menu is open, and the decimals of
// the elevation labels. Choosing a size of a hidden layer shows it.

#include "frame/MainFrm.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "render/ViewProjection.h"
#include "app/ViewRequests.h"

#include <algorithm>

namespace {

constexpr int ICON_UNITS = 32;                     // label sizes count in 1/32 of the icon width
constexpr int kLabelUnits[] = {16, 13, 10, 7};     // 最大, 大, 中, 小
constexpr int MAX_DECIMALS = 3;

// Marker-size entries of the projection: the size of each label layer.
constexpr int SIZE_ELEVATIONS = 0;
constexpr int SIZE_POINT_NAMES = 1;
constexpr int SIZE_SLOPE_LINES = 2;
constexpr int SIZE_IP_NAMES = 3;

int LabelPixels(UINT id)
{
    const int units = kLabelUnits[std::clamp<int>(static_cast<int>(id - ID_LABEL_SIZE_LARGEST), 0, 3)];
    return GetSystemMetrics(SM_CXICON) * units / ICON_UNITS;
}

// The size entry of the layer whose button opened the menu.
int32_t& LayerSize(int dropDownId)
{
    switch (dropDownId) {
    case static_cast<int>(ID_VIEW_SLOPE_LINES): return g_ViewProj.markerSizes[SIZE_SLOPE_LINES];
    case static_cast<int>(ID_VIEW_IP_NAMES): return g_ViewProj.markerSizes[SIZE_IP_NAMES];
    case static_cast<int>(ID_VIEW_POINT_NAMES): return g_ViewProj.markerSizes[SIZE_POINT_NAMES];
    default: return g_ViewProj.markerSizes[SIZE_ELEVATIONS];
    }
}

// A layer counts as hidden while its bottom-bar button is enabled and unchecked.
bool LayerHidden(CUnderDlgBar& bar, int id)
{
    return bar.m_hWnd && bar.IsButtonEnabled(id) && bar.GetButtonCheck(id) == 0;
}

} // namespace

void CMainFrame::OnDotSize(UINT id)
{
    const int index = static_cast<int>(id - ID_DOT_SIZE_1);
    // "4 dot" is size code 0.
    g_RndDotSize = index == 3 ? 0 : index + 1;
    if (g_RndValid) g_ShowRnd = 1;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateDotSize(CCmdUI* ui)
{
    const int index = static_cast<int>(ui->m_nID - ID_DOT_SIZE_1);
    ui->SetCheck(g_RndDotSize == (index == 3 ? 0 : index + 1) ? 1 : 0);
}

void CMainFrame::OnLabelSize(UINT id)
{
    const int layer = m_wndUnderBar.m_nDropDownID;
    const int32_t size = LabelPixels(id);
    const bool hidden = LayerHidden(m_wndUnderBar, layer);
    int32_t& entry = LayerSize(layer);
    const int32_t before = entry;
    switch (layer) {
    case static_cast<int>(ID_VIEW_ELEVATIONS):
        entry = size;
        if (hidden) g_ShowElevations = g_ShowElevations ? 0 : -1;
        break;
    case static_cast<int>(ID_VIEW_IP_NAMES):
        entry = size;
        if (hidden) g_ShowIpNames = g_ShowIpNames ? 0 : -1;
        break;
    case static_cast<int>(ID_VIEW_POINT_NAMES):
    case static_cast<int>(ID_VIEW_SLOPE_LINES):
        entry = size;
        // The layer's own switch shows it and redraws.
        if (hidden) {
            SendMessage(WM_COMMAND, static_cast<WPARAM>(layer));
            return;
        }
        break;
    default: return;
    }
    if (hidden || size != before) RedrawMainViewFull();
}

void CMainFrame::OnUpdateLabelSize(CCmdUI* ui)
{
    ui->SetCheck(LayerSize(m_wndUnderBar.m_nDropDownID) == LabelPixels(ui->m_nID) ? 1 : 0);
}

// Choosing decimals also shows the elevations.
void CMainFrame::OnDecimals(UINT id)
{
    g_ElevDecimals = std::clamp(static_cast<int32_t>(id - ID_DECIMALS_0), 0, MAX_DECIMALS);
    if (LayerHidden(m_wndUnderBar, static_cast<int>(ID_VIEW_ELEVATIONS)))
        g_ShowElevations = g_ShowElevations ? 0 : -1;
    RedrawMainViewFull();
}

void CMainFrame::OnUpdateDecimals(CCmdUI* ui)
{
    ui->SetCheck(g_ElevDecimals == static_cast<int32_t>(ui->m_nID - ID_DECIMALS_0) ? 1 : 0);
}
