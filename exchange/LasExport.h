#pragma once
// Writing the random points to a LAS file through the point-cloud library:
// which points go out (valid only, points without colour left out or given the
// fill colour), the header of what is written, one record per point.

#include "cloudlink/CloudlinkApi.h"
#include "platform/base/Win32Types.h"

#include <cstdint>

struct stRndPoint;
class ProgressFeedback;

// Settings of the run (never saved).
extern int32_t g_LasOutVersionIndex;     // 0 "1.1" .. 3 "1.4"
constexpr int32_t LAS_OUT_VERSION_14 = 3;
extern uint8_t g_LasOutValidOnly;
extern int32_t g_LasOutUseFillColour;    // 1: points without colour get the fill colour
extern COLORREF g_LasOutFillColour;

// The point record of p by the settings; false when p is not written. A point
// without a height (RndPointWithoutHeight) is never written: a LAS record has
// no way to hold one, and its Z 0 would read back as ground at 0.
bool LasOutRecord(const stRndPoint& p, stLasPointRecord* out);
// The header of the points that will be written (count, extents, version,
// today's local date); the count is 0 when no point passes. pacer may be null.
// *withoutHeight (null allowed): the points the settings would write but for
// having no height.
stLasHeaderInfo LasOutHeader(ProgressFeedback* pacer, int32_t* withoutHeight = nullptr);

enum eLasOutResult {
    LAS_OUT_DONE,
    LAS_OUT_NO_ENTRY,        // an entry point of the library is missing
    LAS_OUT_OPEN_FAILED,     // the file or its header was refused
    LAS_OUT_WRITE_FAILED,    // a point, the close or putting the file in place failed
};
// Writes header and points to path (the library must be loaded), compressed for
// a ".laz" name. The file is written beside path and put in place at the end:
// a write that fails leaves an earlier file of that name as it was.
eLasOutResult WriteLasPoints(const char* path, const stLasHeaderInfo& header, ProgressFeedback* pacer);
