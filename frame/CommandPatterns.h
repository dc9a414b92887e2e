#pragma once
// The shapes the frame's commands take: a mode toggle (the first press starts
// an interaction mode with its tool window, the second ends both), a display
// switch (a renderer flag flipped between 0 and -1), and the rule that
// computations and settings windows wait while the progress window is up.
// Each ends with a full redraw of the main view.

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
// The mode command's check mark: set while the mode runs (or its window exists).
void UpdateViewModeCheck(CCmdUI* ui, int modeId, CWnd* const* window = nullptr);

// Flips a display flag (0 becomes -1, anything else 0) and redraws.
void ToggleDisplaySwitch(int32_t* flag);
// Enabled as given; checked while the flag is non-zero.
void UpdateDisplaySwitch(CCmdUI* ui, int32_t flag, bool enabled = true);

// True while the shared progress window exists: commands that compute or open
// a settings window do nothing then.
bool ProgressWindowBusy();
