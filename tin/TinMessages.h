#pragma once
// The message boxes of the TIN computations: owned by the main frame (when
// there is one) with an empty caption, as the TIN commands show theirs.

#include "platform/base/Win32Types.h"
#include "platform/base/WinConst.h"

#include <cstdint>
#include <string>

struct stKeptWithoutHeight;

// The button pressed (without windows: the box's default button).
int TinReportMessage(const char* text, UINT type);

// Why the document's point k, which has no height, cannot be a corner of the
// TIN: it names the point by number and name.
std::string PointWithoutHeightText(int32_t k);
// That the points an edit kept without a height stay out of the TIN as they
// were, naming the first.
std::string PointsKeptWithoutHeightText(const stKeptWithoutHeight& kept);
