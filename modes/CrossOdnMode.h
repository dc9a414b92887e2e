#pragma once
// Mode 60: the centre (a click) and direction (a drag) of the cross-shaped
// sections, while the window's 中心移動 button is down or the window is hidden.
// Ends on a right double-click.

#include "modes/ModeBase.h"

class CEModeCrossOdn : public CEventModeBase {
public:
    CEModeCrossOdn();
    void Activate() override {}
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;

private:
    // The window shown and filled again from the alignment.
    void RefreshWindow();
    bool m_Pressed = false;
    CPoint m_Press;
};
