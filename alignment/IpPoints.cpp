// The IP tables, the settings of the station computation and the plus stations.
// InitRouteSectionSettings gives the settings their start values again.

#include "IpPoints.h"

stIpPoint g_IpPoints[IP_TABLE_SIZE + 1];
int32_t g_IpCount = 0;
stIpPoint g_OtherIpPoints[IP_TABLE_SIZE + 1];
int32_t g_OtherIpCount = 0;
int32_t g_ShowIpNames = 0;
int32_t g_IpListSel = 0;
int32_t g_StationListSel = 0;
int32_t g_ShowOtherAlignments = 0;

double g_StationPitch[2] = {20.0, 10.0};
double g_OdnWidth[2] = {30.0, 30.0};
double g_RsnStartChainage = 0.0;
double g_AlgExtension[2] = {0.0, 0.0};
int32_t g_RsnStartNumber = 1;
int32_t g_RsnCalcMode = 0;
int32_t g_MainPointNaming = MAIN_NAMES_KA;
double g_RsnTolerance = 0.01;
int32_t g_RsnSpOutput = 0;
int32_t g_RsnAuxStations = 0;

double g_PlusStations[PLUS_STATION_LIMIT + 1];
int32_t g_PlusStationCount = 0;
