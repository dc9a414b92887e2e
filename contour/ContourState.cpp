#include "contour/ContourState.h"

int32_t g_ContourValid = 0;
int32_t g_ShowContours = 0;
int32_t g_ContourFilesStale = 0;
int32_t g_SliceContourValid = 0;
int32_t g_ShowSliceContours = 0;
int32_t g_SliceContourCount = 0;
double g_ContourLow = 0.0;
double g_ContourHigh = 0.0;
double g_ContourInterval = 0.0;
double g_ContourIndexInterval = 0.0;
double g_ContourSmoothness = 0.0;
double g_ContourLevelTolerance = 0.00001;
int32_t g_ContourMethod = 1;
char g_ContourTempPath1[MAX_PATH] = {};
char g_ContourTempPath2[MAX_PATH] = {};
