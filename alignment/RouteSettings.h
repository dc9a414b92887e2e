#pragma once
// Options of the section calculations along an alignment, the name the alignment
// save dialogs offer, and the start values of the alignment and section settings
// that the main frame sets once when it is made.

#include "platform/base/Win32Types.h"

#include <cstdint>

extern int32_t g_OdnSource;          // 0 normal sections, 1 sections sampled at g_StationPitch[1]
extern int32_t g_OdnInterpolation;   // 0 linear, 1 curve interpolation between section points
extern int32_t g_JdnCrossCalc;       // 1: the longitudinal line takes the TIN crossings between stations
extern int32_t g_OdnFollowSurface;   // 1: sections follow every TIN crossing
extern int32_t g_OdnPlanOnly;        // 1: the plan surface only
extern uint8_t g_SampleOnIpInput;    // 1: the section under the cursor is previewed while IPs are placed

constexpr const char* ALG_DEFAULT_SAVE_NAME = "No_Name";
extern char g_DefaultSaveName[MAX_PATH];   // base name the alignment save dialogs offer

// Start values of the alignment settings, the section options, both section
// blocks' counters and extents, the section windows' state and colours, and the
// mesh and backup settings that share the table. Allocates nothing.
void InitRouteSectionSettings();
