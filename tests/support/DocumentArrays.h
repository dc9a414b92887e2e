#pragma once
// Fresh global arrays for tests of the data store and the document files, and
// the current folder kept across a test that loads a document (the load makes
// the data folder current). Header only: used by test programs that link the
// system's code.

#include "app/DataStore.h"
#include "app/StartValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <unistd.h>

// Frees every array, sets the capacities and allocates as at start-up; no
// points and no TIN lines.
inline void ResetDocumentArrays(int32_t rndCapacity = 10000, int32_t triLineCapacity = 40000,
                                int32_t dxfCapacity = 1000)
{
    FreeDocumentArrays();
    g_RndCapacity = rndCapacity;
    g_TriLineCapacity = triLineCapacity;
    g_DxfVertexCapacity = dxfCapacity;
    g_DxfBlockCapacity = dxfCapacity;
    g_RndCount = 0;
    g_TriLineCount = 0;
    InitDocumentData();
}

// One point of a test's data set.
struct stTestPoint {
    double X, Y, Z;
    const char* name;
    int16_t flag1 = 0;
};

// Points 1..n as given (cleared records otherwise), the count and the end mark
// after them.
inline void LoadTestPoints(const std::vector<stTestPoint>& points)
{
    const auto n = static_cast<int32_t>(points.size());
    for (int32_t k = 1; k <= n; ++k) {
        const stTestPoint& s = points[static_cast<size_t>(k - 1)];
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        p.X = s.X;
        p.Y = s.Y;
        p.Z = s.Z;
        p.flag1 = s.flag1;
        std::strncpy(p.name, s.name, sizeof(p.name) - 1);
    }
    g_RndCount = n;
    WriteRndEndRecord(g_RndPoints, n);
}

class KeepCurrentFolder {
public:
    KeepCurrentFolder() { EXPECT_NE(getcwd(m_folder, sizeof(m_folder)), nullptr); }
    ~KeepCurrentFolder() { EXPECT_EQ(chdir(m_folder), 0); }
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

private:
    char m_folder[4096] = {};
};
