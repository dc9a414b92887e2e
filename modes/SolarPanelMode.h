#pragma once
// Mode 62: the view's clicks for the solar panel window (tools/SolarPanelDlg.h)
// and the drawing of the tables; the window binds and ends it.

#include "modes/ModeBase.h"

class CEModeSolarPanel : public CEventModeBase {
public:
    CEModeSolarPanel();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;

private:
    CPoint m_Press;
};
