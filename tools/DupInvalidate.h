#pragma once
// The duplicate invalidation of the engineering tools: of each group of valid
// points closer in plan than a distance, all but the lowest (or the highest)
// get a mark in their first file flag instead of being deleted.

#include "platform/base/Win32Types.h"

// With at least two valid points (first flag 0), marks the duplicates among
// them with mark (kept: the lowest with keepLowest, else the highest of each
// group), blanks the status window (may be null), clears the clip codes,
// writes the end mark after the last point and marks the data changed.
// Returns 0.
int RunDuplicatePointCheck(HWND status, bool keepLowest, double distance, int mark);
