#pragma once
// What the point filters share around their results: the counts of a removal
// question, the note that the outline and the TIN go with the removal, the
// message box of a filter, dropping removed points from the array and the
// shrink after a large deletion. UI thread only.

#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"

#include <cstdint>
#include <functional>

struct stRndPoint;

// "削除点数 %15s 点\n　残点数 %15s 点\n" with both counts in thousands.
CString RemovalCounts(int32_t removed, int32_t remaining);
// The count n as a printf format shows it (e.g. "%5ld") with separators put
// into the first run of digits of the whole text.
CString FormatCountWithSeparators(const char* format, long n);
// The line a removal question ends with while an outline or a TIN exists (a
// removal releases both); empty otherwise.
CString ReleaseNote();
// A filter's message box: owned by owner with an empty caption, or the
// application's message box when owner is null or -1. Returns the answer.
int FilterMessageBox(HWND owner, const char* text, UINT type);

// Moves the points 1..n for which remove(i) is false down in their order,
// writes the end mark after them and returns how many stayed.
int32_t CompactPoints(stRndPoint* points, int32_t n, const std::function<bool(int32_t)>& remove);

// After a large deletion (more than 10,000 points) the array shrinks to the
// count + 1024 records; a failed shrink leaves array and capacity as they were.
void ShrinkAfterDeletion(int32_t deleted);
