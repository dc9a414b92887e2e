// The water-run tool's settings and their defaults.

#include "tools/FlowSettings.h"

stFlowSettings g_FlowSettings = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20.0, 5, 0xFF8080, 0xFFFF00, 0x8080FF, 0x00FFFF, 0, 0, 0, {}};
const stFlowSettings g_FlowDefaults = g_FlowSettings;
