/*
 * Defines the option globals of the section calculations and gives the alignment, section, mesh
 * and backup settings their start values in one call. InitRouteSectionSettings calls FreeOdnBlocks
 * before it sets the capacities and zeroes the counters, so those values describe blocks already
 * given up. It leaves g_OdnFollowSurface, g_SampleOnIpInput and g_DefaultSaveName alone; they keep
 * their initialisers here until other code writes them.
 */
#include "alignment/RouteSettings.h"

#include "alignment/IpPoints.h"
#include "app/BackupSettings.h"
#include "mesh/MeshModel.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <algorithm>

int32_t g_OdnSource = 0;
int32_t g_OdnInterpolation = 0;
int32_t g_JdnCrossCalc = 0;
int32_t g_OdnFollowSurface = 0;
int32_t g_OdnPlanOnly = 0;
uint8_t g_SampleOnIpInput = 1;
char g_DefaultSaveName[MAX_PATH] = "No_Name";

void InitRouteSectionSettings()
{
    std::copy(ODN_DEFAULT_COLORS, ODN_DEFAULT_COLORS + ODN_COLOR_COUNT, g_OdnColors);
    g_OdnWidth[0] = g_OdnWidth[1] = 30.0;
    g_StationPitch[0] = 20.0;
    // Pitch of the sampled sections, used when g_OdnSource is 1.
    g_StationPitch[1] = 10.0;
    g_RsnStartChainage = 0.0;
    g_AlgExtension[0] = g_AlgExtension[1] = 0.0;
    g_RsnStartNumber = 1;
    g_RsnCalcMode = 0;
    g_MainPointNaming = MAIN_NAMES_KA;
    g_OdnSource = g_OdnInterpolation = g_JdnCrossCalc = g_OdnPlanOnly = 0;

    g_OdnViewWidth = g_OdnViewHeight = g_OdnSftViewWidth = g_OdnSftViewHeight = ODN_DEFAULT_EXTENT;
    FreeOdnBlocks();
    g_OdnCapacity = g_OdnSftCapacity = ODN_START_CAPACITY;
    g_OdnCount = g_OdnExtraRecords = g_OdnSftCount = g_OdnSftExtra = 0;
    g_OdnCurrent = g_OdnSelLeft = g_OdnSelRight = g_OdnEditMode = g_OdnViewTool = 0;
    g_OdnWindowRect.left = g_OdnWindowRect.right = 0;

    g_MeshValid = 0;
    g_MeshVolumeValid = 0;
    g_MeshPitchL = g_MeshPitchW = MESH_START_PITCH;
    g_BackupPrompt = 0;
    g_BackupInterval = 60;
    g_BackupToWorkFolder = 1;
}
