#include "app/TerravaView.h"

CTerravaView* g_MainView = nullptr;

IMPLEMENT_DYNCREATE(CTerravaView, CView)

CTerravaView::CTerravaView() { g_MainView = this; }

CTerravaView::~CTerravaView()
{
    if (g_MainView == this) g_MainView = nullptr;
}

void CTerravaView::OnDraw(CDC*) {}

void ClearUndoHistoryOfMainView() {}
