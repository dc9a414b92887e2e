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
