#pragma once
// The view modes of the background image windows: 40 stands in the mode list
// while the image list is open, 39 takes the clicks of the placement window.

#include "modes/ModeBase.h"

class CEModeBackBmpList : public CEventModeBase {
public:
    CEModeBackBmpList();
    void Activate() override;
};

// Clicks in the view give the placement window its points (timer message 333).
class CEModeBmpPosSet : public CEventModeBase {
public:
    CEModeBmpPosSet();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void DrawOverlay(CDC* dc) override;
};
