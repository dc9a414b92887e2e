#pragma once
// The ground profile of the sag-curve tool: along the line between the tower
// points S and E (g_LineEnds), extended beyond both by a share of the span,
// into the shared profile store g_QdnSection.

#include <cstdint>

extern int32_t g_ProfileFromRnd;   // 1: the latest tower profile came from the random points

constexpr int32_t TOWER_MIN_TIN_LINES = 4;   // fewer TIN lines: the profile comes from the random points

// Share r of the span that the width w extends the line at both ends, in [0, 1].
double TowerExtensionRatio(double width, double span);

// The profile for the current S and E, the line extended by r (0..1) times the
// span at both ends. S and E take the TIN height where they lie on the TIN;
// off it they move onto the profile's nearest and farthest points (and the
// extended ends with them), and the profile is taken again.
void ComputeTowerProfile(double r);
