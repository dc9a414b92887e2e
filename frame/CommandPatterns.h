#pragma once
// The shapes the frame's commands take: a mode toggle (the first press starts
// an interaction mode with its tool window, the second ends it) and a display
// switch (a renderer flag flipped between 0 and -1).

#include "platform/afx/Afx.h"

#include <cstdint>

// How a mode toggle ties its tool window to the mode holder.
enum class WindowBinding {
    Bound,   // closed with the mode (the holder's bound window)
    Extra,   // outlives a change of mode, closed by CloseModelessWindows
    None,    // not given to the holder
};

// Mode toggle of mode id. When the mode runs it is ended (RemoveMode, which
// also closes the bound window) and the view repainted. Otherwise the tool
// window of windowDialog (0: none, modes/ToolWindows.h) is made, the mode is
// started with it (StartMode, which ends every other mode) and the view
// redrawn. Nothing without a main view. True when the mode runs afterwards.
bool ToggleViewMode(int modeId, int windowDialog = 0, WindowBinding binding = WindowBinding::Bound);

// Flips a display flag (0 becomes -1, anything else 0) and redraws.
void ToggleDisplaySwitch(int32_t* flag);
