#pragma once
// The shapes the frame's commands take: a mode toggle (the first press starts
// an interaction mode with its tool window, the second ends both) and a display
// switch (a renderer flag flipped between 0 and -1). Each ends with a full
// redraw of the main view.

#include "platform/afx/Afx.h"

#include <cstdint>
#include <functional>

// Mode toggle for mode id. window: the global pointer of the mode's modeless
// tool window (null for a mode without one); createWindow makes it on the first
// press (its constructor fills the pointer). exclusive binds the window to the
// mode, else it joins the windows that outlive a mode change. Nothing without
// a main view. True when the mode (or its window) runs afterwards.
bool ToggleViewMode(int modeId, CWnd** window = nullptr, bool exclusive = true,
                    const std::function<void()>& createWindow = {});

// Flips a display flag (0 becomes -1, anything else 0) and redraws.
void ToggleDisplaySwitch(int32_t* flag);
