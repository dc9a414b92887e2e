#pragma once
// The computed cross-shaped sections as DXF drawings: the section sheet (each
// section's ground line in its band over a dashed datum line at its centre
// height, with end names, centre mark and height label) and the plan (the
// section lines with their end names and heights, the outer frame and the
// contour lines clipped to it, flat or at their heights).
//
// Sections 1 a-c and 2 b-d always, 3 L-R and 4 (-)-(+) with the axis option;
// the frame's sides follow as further stations. A side without points ends at
// the section's centre and gets neither name nor height. Both files are written
// whole or not at all.

#include <cstdint>

struct stFileCheck;

// A DXF layer number and colour number.
struct stCrossOdnDxfStyle {
    int32_t layer = 0;
    int32_t colour = 0;
};

// The settings of both drawings (the DXF settings dialog's defaults).
struct stCrossOdnDxfOptions {
    stCrossOdnDxfStyle ac{0, 0};             // section a-c
    stCrossOdnDxfStyle bd{1, 0};             // section b-d
    stCrossOdnDxfStyle centre{2, 2};         // sheet: centre marks
    stCrossOdnDxfStyle datum{3, 3};          // sheet: datum lines and height labels
    stCrossOdnDxfStyle lr{6, 6};             // section L-R
    stCrossOdnDxfStyle axis2{4, 4};          // section (-)-(+)
    stCrossOdnDxfStyle frame{5, 2};          // plan: outer frame
    stCrossOdnDxfStyle mainContour{8, 8};    // plan: contours that are no index contours
    stCrossOdnDxfStyle indexContour{10, 10}; // plan: index contours and their labels
    double textHeight = 0.5;
    int32_t contours = 0;     // plan: write the contour lines
    int32_t heights = 1;      // plan: write the heights of the centre and the section ends
    int32_t is3D = 0;         // plan: 0 flat (ENTITIES only, every z 0), 1 at the heights (release-12 head)
    int32_t decimals = 2;     // plan: decimals of the heights, 0-3
    int32_t axes = 0;         // the L-R and (-)-(+) sections were computed
};

constexpr int CROSS_DXF_WRITTEN = 0;
constexpr int CROSS_DXF_NOT_WRITTEN = -1;      // the file could not be created or written: no file
constexpr int CROSS_DXF_NO_SECTIONS = -2;      // the section block could not be locked: no file
constexpr int CROSS_DXF_CONTOURS_DAMAGED = -3; // plan: the contour work file is damaged: no file
constexpr int CROSS_DXF_INCOMPLETE = -4;       // a station the drawing needs was not computed: no file

// The section sheet. Sheet coordinates: across the offset from the centre, up
// the height above the section's centre height plus its band's shift; the
// diagonal sections share band 0, L-R and (-)-(+) follow in bands above.
// A station that was not computed leaves no file (CROSS_DXF_INCOMPLETE).
int WriteCrossOdnSectionDxf(const char* path, const stCrossOdnDxfOptions& options);

// The plan. A section station (or in 3D a frame station) that was not computed
// leaves no file (CROSS_DXF_INCOMPLETE). A contour work file that
// cannot be opened leaves the contours out; a damaged one writes no file (its
// damage in *contourDamage when given).
int WriteCrossOdnPlanDxf(const char* path, const stCrossOdnDxfOptions& options, stFileCheck* contourDamage = nullptr);

