// The water-run tool's settings and their defaults.

#include "tools/FlowSettings.h"

namespace {

// Constant, so that the defaults are in place before any other file's
// start-up copies them.
constexpr stFlowSettings DEFAULTS = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20.0, 5, 0xFF8080, 0xFFFF00, 0x8080FF, 0x00FFFF, 0, 0, 0, {}};

} // namespace

stFlowSettings g_FlowSettings = DEFAULTS;
const stFlowSettings g_FlowDefaults = DEFAULTS;
