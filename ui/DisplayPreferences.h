#pragma once
// The preferences of the sampling-section overlay that the preferences window
// edits (its parameter page) and the overlay reads, and the custom colours the
// colour chooser of the preference pages keeps for the run. They start with
// these values at every start of the program.

#include "platform/base/Win32Types.h"

#include <cstdint>

extern uint8_t g_SampleNormal;          // 1: dragging a line in the plan view shows its section (start 1)
extern int32_t g_SamplingPoint;         // point of a sampling cell taken: 0 highest, 1 lowest, 2 both (start 1)
extern int32_t g_SectionLineWidth;      // the overlay's section line, 1 to 4 dots (start 1)
extern double g_LabelTextSize;          // the overlay's labels, in 1/32 of the icon width (start 15.0)
extern COLORREF g_ProfileLabelColor;    // pen of the overlay's labels (start yellow)

constexpr int CUSTOM_COLOR_COUNT = 16;
extern COLORREF g_CustomColors[CUSTOM_COLOR_COUNT];
