/*
 * Holds the contour parameters, flags and work file paths as globals, and drops held contours in
 * three widening steps: DropHeldContours deletes the work files, DropContoursOfHeldPoints adds the
 * slice results, and ForgetContoursOfOldGround also marks the saved files stale.
 */
#include "contour/ContourState.h"

#include "contour/SliceContours.h"
#include "platform/fs/FileApi.h"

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

void DropHeldContours()
{
    // An empty path is skipped, and the path strings stay set after deletion.
    for (const char* work : {g_ContourTempPath1, g_ContourTempPath2})
        if (work[0]) DeleteFile(work);
    g_ContourValid = 0;
    g_ShowContours = 0;
}

void DropContoursOfHeldPoints()
{
    DropHeldContours();
    ClearSliceContourFlags();
    ClearSliceLevelResults();
    g_SliceContourValid = 0;
    g_ShowSliceContours = 0;
}

void ForgetContoursOfOldGround()
{
    DropContoursOfHeldPoints();
    g_ContourFilesStale = 1;
}
