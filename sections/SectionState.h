#pragma once
// Switches of the cross sections that other subsystems read.

#include <cstdint>

extern int32_t g_ShowSections;   // non-zero: the section lines are drawn
extern int32_t g_SectionsComputed;   // non-zero: section data exist (computed or read)
extern int32_t g_QdnClickCount;      // ends picked for the quick section and the tower line: 0, 1 or 2
