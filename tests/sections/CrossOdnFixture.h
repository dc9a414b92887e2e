#pragma once
// The cross-shaped tests' fixture: no route stations, an empty section block of
// 32 records, no contour work file; everything emptied again afterwards.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "contour/ContourState.h"
#include "resources/ProgramResources.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

class CrossOdnFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        Empty();
        g_OdnCapacity = 32;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
    }
    void TearDown() override { Empty(); }

    // Sections 1..n with one left and one right point at the stations' ends.
    static void ComputeEnds(int32_t n)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= n; ++i) {
            const stRsnStation& st = g_RsnStations[i];
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->centreX = st.x;
            s->centreY = st.y;
            s->groundHeight = 50.0;
            s->leftCount = s->rightCount = 1;
            stOdnPoint* p = OdnRow(s, 1);
            p->leftX = st.leftX, p->leftY = st.leftY, p->leftHeight = 51.0;
            p->rightX = st.rightX, p->rightY = st.rightY, p->rightHeight = 49.0;
        }
        g_OdnCount = n;
    }

private:
    static void Empty()
    {
        ResizeRsnArray(0);
        g_RsnStationCount = g_IpCount = 0;
        g_RsnCalcMode = 0;
        g_OdnCount = 0;
        FreeOdnBlocks();
        g_ContourTempPath1[0] = 0;
        g_ContourIndexInterval = 0;
    }
};
