#pragma once
// The earthwork list's result files, written from its stores, settings and
// totals: the section file ".OPL" (every station's ground line and plan line
// with the plan points' match marks, and fixed drawing blocks) and the
// quantity file ".SD2" (decimals, totals, every station's areas and volumes).
// Both are CP932 text with CR LF line ends; names are cut to their columns on
// a character boundary.

#include "alignment/RouteText.h"

#include <string>

extern std::string g_DoryoOutputPath;    // the two files take its folder and base name

// The texts of both files (stations 1..g_DoryoSectionCount that have a ground
// and a plan record). A value too wide for its columns leaves out->Ok() false.
void FormatOplText(CRouteText* out);
void FormatSd2Text(CRouteText* out);

// The files beside g_DoryoOutputPath; 0 written, -1 not (named in a message).
int WriteOplFile();
int WriteSd2File();
// Both files as one set: either both are replaced or neither (a failure is
// named in a message); 0 written, -1 not.
int WriteEarthworkFiles();
