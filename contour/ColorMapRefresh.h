#pragma once
// The colour-map dialogs' refresh of the main view after an edit: the colour
// table rebuilt, the mouse button waited for, the view repainted.

// While the primary mouse button is held: sleeps 100 ms at a time, at most 9 times.
void WaitForMouseRelease();
// When force is non-zero or the colouring is shown, rebuilds the colour table;
// waits for the mouse button; requests a full redraw when the colouring is
// shown; repaints the main view.
void RefreshColorMap(int force);
