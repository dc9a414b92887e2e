// The IP tables.

#include "IpPoints.h"

stIpPoint g_IpPoints[IP_TABLE_SIZE + 1];
int32_t g_IpCount = 0;
stIpPoint g_OtherIpPoints[IP_TABLE_SIZE + 1];
int32_t g_OtherIpCount = 0;
int32_t g_ShowIpNames = 0;
int32_t g_RsnCalcMode = 0;
