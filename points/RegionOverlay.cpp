// The region editor's shapes for its window; see RegionOverlay.h.

#include "points/RegionOverlay.h"

#include "points/BlockSelect.h"

void DrawBlockSelectRegion(CDC* dc)
{
    CBlockSelect* dlg = g_BlockSelectDlg;
    if (!dlg) return;
    DrawRegionShapes(dc, dlg->m_Shape, &dlg->m_ShownPoint);
}
