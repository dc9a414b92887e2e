#pragma once
// The contour lines as a drawing in the plotter's text record format: a paper
// sheet, a title, two reference marks with their names, and every contour part
// as polyline elements on the index or intermediate contour layer. Paper units
// are 0.1 mm: x = (X - X0) * 10000 / scale (X northing), y likewise from Y.

#include "exchange/PlaneExtent.h"
#include "platform/base/Win32Types.h"

#include <cstdint>

struct stFileCheck;

constexpr int TRACE_PAPERS = 7;                  // A0 A1 A2 A3 A4 B4 AK
constexpr int32_t TRACE_LAYER_INDEX = 7101;
constexpr int32_t TRACE_LAYER_INTERMEDIATE = 7102;
constexpr int TRACE_ELEMENT_POINTS = 199;        // point records before an element is split

constexpr int TRACE_WRITTEN = 0;
constexpr int TRACE_NOT_WRITTEN = -1;            // work file not readable, output not made or not written
constexpr int TRACE_WORK_DAMAGED = -2;           // the contour work file is damaged
constexpr int TRACE_NAME_QUOTED = -3;            // a mark's name holds a double quote

extern int32_t g_TraceScale;          // scale denominator
extern double g_TraceTolerance;       // straightness tolerance, degrees
extern int32_t g_TracePaper;          // 0 A0 .. 6 AK
extern char g_TraceOutputPath[MAX_PATH];
extern int32_t g_TraceLayerCode;      // layer of the part being written

const char* TracePaperName(int paper);
// Width and height in 0.1 mm.
void TracePaperSize(int paper, double* width, double* height);

// Writes g_TraceOutputPath from the contour work file g_ContourTempPath1, read
// as CContourPartReader reads it. TRACE_WRITTEN; TRACE_NOT_WRITTEN when the work
// file cannot be opened, the output cannot be made or not be written completely;
// TRACE_WORK_DAMAGED (damage says where) when the work file cannot be read whole;
// TRACE_NAME_QUOTED when name1 or name2 holds a double quote (the names are
// written between double quotes, which the format does not escape).
// On failure no output file is left and a file there before stays as it was.
// The paper rectangle (0.1 mm) that the written marks and point records cover;
// empty when nothing was drawn.
struct stTraceBounds : stPlaneExtent {
    // Within the sheet of the paper (0, 0 to width, height).
    bool OnPaper(int paper) const;
};

int WriteTraceMasterFile(double X0, double Y0, int32_t scale, const char* name1, double X1, double Y1,
                         const char* name2, double X2, double Y2, stFileCheck* damage = nullptr,
                         stTraceBounds* bounds = nullptr);

// The drawing origin: the smallest X and Y of the valid points outside the TIN
// work mark; without such a point, of the contour vertices; (0, 0) without both.
void TraceMasterOrigin(double* X0, double* Y0);
