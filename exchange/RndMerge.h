#pragma once
// Merging the points in memory with a point file (".RND") along a polygon:
// inside the polygon the points in memory count, outside it those of the file.
// The polygon is an outline list (g_BndList's form: [0] the count n, [1..n]
// point numbers, [n + 1] the closing copy of [1]) of at least three points;
// a point on its boundary counts as inside, in memory and in the file.

#include "platform/base/CString.h"

#include <cstdint>

// What a merge shows while it runs: the windows' one (RndMergeCommand.cpp) is a
// status-bar bar "done / estimate" with the wait cursor and, for the merge
// into the document, the progress window; this one shows nothing.
class RndMergeView {
public:
    virtual ~RndMergeView() = default;
    // The progress window of the merge into the document, until CloseWindow
    // (called again at the end; a closed window stays closed).
    virtual void OpenWindow() {}
    virtual void CloseWindow() {}
    // The bar of one pass over about estimate lines, until EndBar.
    virtual void StartBar(int64_t) {}
    // done lines so far; false when a quit message came: the merge stops.
    virtual bool Step(int64_t) { return true; }
    virtual void EndBar() {}
};

// The value with thousands separators, as the merge's texts show counts.
CString MergeCountText(int64_t value);

// Estimated line count of a file from the carriage returns of its first
// 100,000-odd bytes; 0 when the file cannot be opened.
int64_t EstimateLineCount(const char* path);

// Writes a new point file: five header lines, every point in memory without
// the outside mark (flag2, as MarkPointsInPolygon mode 0 sets it) or on the
// polygon's boundary, then every
// line of the input whose point lies outside the polygon. Lines that are no
// point are not carried over: they are counted and the first of them named
// after the merge. The output replaces outPath only when it was written
// whole (it may name the input). The count written goes to the status bar;
// files that cannot be opened, read or written are reported. A merge the user
// stops writes nothing (outPath stays as it was) and says so. True when
// outPath was replaced by the merged file.
bool MergeRndFiles(const int32_t* list, const char* inPath, const char* outPath, RndMergeView& view);

// Appends the file's points to the points in memory: points in memory marked
// outside and not on the boundary, and file points inside the polygon or on its
// boundary, are set not used (flag1 1).
// The TIN of the file's ".tri" companion is appended with its point numbers
// shifted behind the points that were there; a line with an end or an apex
// naming no point of the file is left out. A file that cannot be opened or
// is damaged, a damaged ".tri" and a point array or TIN that cannot grow are
// reported; the points added up to a growth failure stay. A merge the user
// stops merges nothing: the points, their marks and the TIN stay as they were
// and the user is told, naming the file. False when nothing was merged (a
// polygon that is none, a file refused or not opened, a stop).
bool MergeRndIntoDocument(const int32_t* list, const char* path, RndMergeView& view);

// The two merges as the command runs them, with the windows' bar and progress
// window (RndMergeCommand.cpp, built with the windows).
bool MergeRndFiles(const int32_t* list, const char* inPath, const char* outPath);
bool MergeRndIntoDocument(const int32_t* list, const char* path);
