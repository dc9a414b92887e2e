#pragma once
// Fresh global arrays for tests of the data store and the document files, and
// the current folder kept across a test that loads a document (the load makes
// the data folder current). Header only: used by test programs that link the
// system's code.

#include "app/DataStore.h"
#include "app/StartValues.h"

#include <gtest/gtest.h>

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

class KeepCurrentFolder {
public:
    KeepCurrentFolder() { EXPECT_NE(getcwd(m_folder, sizeof(m_folder)), nullptr); }
    ~KeepCurrentFolder() { EXPECT_EQ(chdir(m_folder), 0); }
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

private:
    char m_folder[4096] = {};
};
