#pragma once
// A test TIN put into the document's arrays for the section tests.

#include "tests/support/DocumentArrays.h"
#include "tests/tin/TestTin.h"

#include <cstring>

// The TIN as the document's points and lines (arrays reset to fit it).
inline void LoadTestTin(const TestTin& t)
{
    ResetDocumentArrays(t.PointCount() + 16, t.LineCount() + 16);
    std::memcpy(&g_RndPoints[1], &t.points[1], sizeof(stRndPoint) * static_cast<size_t>(t.PointCount()));
    g_RndCount = t.PointCount();
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    std::memcpy(&g_TriLines[1], &t.lines[1], sizeof(stTriLine) * static_cast<size_t>(t.LineCount()));
    g_TriLineCount = t.LineCount();
    WriteTriLineEndRecord(g_TriLines, g_TriLineCount);
}
