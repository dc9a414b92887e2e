#pragma once
// The section files of an alignment data set on the document's section store:
// the cross sections ".ODN", the longitudinal section ".JDN", the section points
// as random points or CSV, and the quick sections ".QDN" with their paging file.
// Results and messages as in RouteFiles.h.

#include <cstdint>

// The longest section files the readers take (see ReadTextFile).
constexpr int64_t ODN_FILE_MAX_BYTES = int64_t{128} << 20;
constexpr int64_t JDN_FILE_MAX_BYTES = int64_t{64} << 20;
constexpr int64_t QDN_FILE_MAX_BYTES = int64_t{64} << 20;

// Both files of path's base name from the cross-section block and the
// longitudinal line (or the one of them asked for); -1 when each asked for was
// written.
int WriteOdnJdnFiles(const char* path, bool odn = true, bool jdn = true);
// Needs route stations. Fills the cross-section block from the file, placing
// each section on the route station of its chainage; sections that match none
// and points beyond a side's limit are named in one message. A file that cannot
// be read, or no room for its sections, leaves the block as it was.
int ReadOdnFile(const char* path);
// The "CROSS" points of the ".JDN" file into the longitudinal line, their plan
// positions taken along the station centres by chainage (none without stations
// or without the file; a refused file, also one cut short, leaves the line as
// it was).
int ReadJdnFile(const char* path);
// The sections as random points (or CSV when path ends in ".CSV"): centres only
// or with the section points, with the longitudinal line's points, only points
// inside the closed outline. Sections placed on no station are left out and
// counted in a message.
int WriteJodnAsRnd(const char* path, int32_t centreOnly, int32_t withCrossings, int32_t insideOnly);

// Every record of the paging file as text to path's base name with ".QDN".
int WriteQdnFile(const char* path);
// Rebuilds the paging file from path's ".QDN" (checked whole first; the paging
// file stays as it was when the text is damaged or cannot be written). -1 when
// read, 0 when not.
int ReadQdnFile(const char* path);
