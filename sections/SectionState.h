#pragma once
// Switches of the cross sections that other subsystems read.

#include <cstdint>

extern int32_t g_ShowSections;   // non-zero: the section lines are drawn
