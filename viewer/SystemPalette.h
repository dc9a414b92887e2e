#pragma once
// The display colour table on a palette display: the static system colours
// kept at both ends of the table, the program's own colours in between.

#include <cstdint>

// -1 once the display was found to use a palette; 0 on a true-colour display.
extern int32_t g_PaletteDisplay;

// On a palette display: entries 0 to n/2 - 1 and s - n/2 to s - 1 of the
// display colour table (g_Palette) take the system palette's colours (n static
// colours, palette size s), the entries between keep the table's own colours.
// On a true-colour display nothing changes.
void SetupSystemPalette();
