#pragma once
// The main view: the plan or 3D picture of the data.

#include "app/UndoHistory.h"
#include "modes/ModeHolder.h"
#include "platform/afx/Afx.h"

class CTerravaView : public CView {
    DECLARE_DYNCREATE(CTerravaView)
public:
    CTerravaView();
    ~CTerravaView() override;
    void OnDraw(CDC* dc) override;

    CUndoHistory m_Undo;             // emptied, with its files, when the view goes
    CEventModeParent m_Modes;        // the interaction modes that receive the view's events
};

// The main view while it exists.
extern CTerravaView* g_MainView;

// Empties the undo history of the main view (a new point set makes its steps
// meaningless). The view keeps no history yet, so this does nothing.
void ClearUndoHistoryOfMainView();
