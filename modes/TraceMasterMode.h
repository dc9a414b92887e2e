#pragma once
// The two-point pick of the plotter drawing (mode 61): two random points become
// the drawing's reference marks, then the drawing dialog runs and the mode
// ends. The same point twice is ignored; a right double-click ends the mode.

#include "modes/PressMode.h"

class CEModeTraceMaster : public CEPressModeBase {
public:
    CEModeTraceMaster();
    void Activate() override;
    void OnEnd() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
};

// A click of the mode at client (x, y) with the mouse flags.
void OnTraceMasterPick(UINT flags, int x, int y);
