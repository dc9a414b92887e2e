#pragma once
// Switches of the text flags that other subsystems read.

#include <cstdint>

extern int32_t g_ShowTextFlags;  // non-zero: the text flags are drawn
extern int32_t g_TextFlagPick;   // the selected text flag, 1-based; 0 none
