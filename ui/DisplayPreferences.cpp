/*
 * Single definitions of the header's extern globals; the custom colours start black.
 */
#include "ui/DisplayPreferences.h"

uint8_t g_SampleNormal = 1;
int32_t g_SamplingPoint = 1;
int32_t g_SectionLineWidth = 1;
double g_LabelTextSize = 15.0;
COLORREF g_ProfileLabelColor = RGB(255, 255, 0);
COLORREF g_CustomColors[CUSTOM_COLOR_COUNT] = {};
