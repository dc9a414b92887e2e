#pragma once
// The contour state the document files set: the contour parameters, their
// switches and the two contour work files (the polyline stream and the level
// index) that the ".CT1"/".CT2" companions copy.

#include "platform/base/Win32Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

extern int32_t g_ContourValid;              // non-zero: the work files hold contours
extern int32_t g_ShowContours;              // non-zero: contour lines are drawn
extern int32_t g_ContourFilesStale;         // non-zero: the ground was replaced since the data set was read or
                                            // saved; the save removes its ".CT1"/".CT2" when no contours are held
extern int32_t g_SliceContourValid;         // non-zero: slice contours are held
extern int32_t g_ShowSliceContours;         // non-zero: slice contours are drawn
extern int32_t g_SliceContourCount;         // slice contours in the block (contour/SliceContours.h)
extern double g_ContourLow;                 // lowest level
extern double g_ContourHigh;                // highest level
extern double g_ContourInterval;            // interval between levels
extern double g_ContourIndexInterval;       // interval of the index contours
extern double g_ContourSmoothness;          // sample spacing of the spline methods, metres
extern double g_ContourLevelTolerance;      // added to every level before tracing
extern int32_t g_ContourMethod;             // 0 straight lines, 1 smoothing spline, 2 spline through the points
extern char g_ContourTempPath1[MAX_PATH];   // work file: the contour polyline stream
extern char g_ContourTempPath2[MAX_PATH];   // work file: the level index

// A series of levels (the contour run's, the slice levels' batch input) takes
// its level k as the first plus k whole intervals, not as intervals added one
// after another: 0.1 and 0.2 have no exact binary value, and the roundings of
// the additions pile up (ten steps of 0.2 from 0 end at 1.9999999999999998), so
// that a level fell a hair outside a limit it should have met. A level within
// LevelSlack of a limit lies at it: far below any interval, and above the
// rounding of one product and sum at the limit's size.
inline double LevelSlack(double limit, double interval)
{
    return 1e-9 * std::max(std::fabs(limit), std::fabs(interval));
}

// Level k of a series: first + k step. Where the series passes zero, the sum of
// a negative first level and whole steps may miss it by a rounding (-0.9 + 3 x
// 0.3 is -1.1e-16): a level within LevelSlack of zero is zero, not a negative
// number shown as "-0".
inline double SeriesLevel(double first, double step, double k)
{
    const double level = first + k * step;
    return std::fabs(level) <= LevelSlack(first, step) ? 0.0 : level;
}

// An index level: level / indexInterval within 1e-6 of a whole number (never for
// an index interval that is not positive).
inline bool IsIndexContourLevel(double level, double indexInterval)
{
    if (!(indexInterval > 0.0)) return false;
    const double q = level / indexInterval;
    const double f = q - std::floor(q);
    return std::fabs(f) < 1e-6 || std::fabs(f - 1.0) < 1e-6;
}

// The contours held go: both work files deleted, none drawn.
void DropHeldContours();
// The contours and slice contours held go with the points they were traced on
// (DropHeldContours; the slice level table keeps its levels, not the areas and
// volumes found on them). The contour files saved with the set are left alone.
void DropContoursOfHeldPoints();
// A read replaced the ground (points and TIN) without opening a data set of
// its own: the contours and slice contours held describe the old ground and go
// (the slice level table keeps its levels; the areas and volumes found on the old
// ground go with its contours), and the next save over the data set removes the
// contour files saved with it (g_ContourFilesStale).
void ForgetContoursOfOldGround();
