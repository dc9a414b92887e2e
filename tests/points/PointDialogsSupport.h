/*
 * Gives each test an empty document with room for 100 points and frees it afterwards; a derived
 * SetUp calls this one first, then Load.
 */
#pragma once
// What the point dialog tests share: fresh arrays with a few points, the
// program's resources and a headless user. Header only.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/EditPoint.h"
#include "app/PickLists.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/Utf8.h"
#include "ui/PointInputSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class PointDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeDocumentArrays();
        g_RndCapacity = 100;
        g_TriLineCapacity = 100;
        InitDocumentData();
        g_RndCount = g_TriLineCount = 0;
        // Zero means no TIN; a test that needs one sets -1.
        g_TriValid = 0;
        g_EditOp = g_RndEditMode = g_TriEditMode = 0;
        g_PickPointA = g_PickPointB = g_PickPointC = g_PickPointD = 0;
        // Element 0 is the count, so {2, 4, 5} picks points 4 and 5, and zero leaves the list
        // empty.
        std::memset(g_PickList, 0, sizeof(g_PickList));
        std::memset(g_PickList2, 0, sizeof(g_PickList2));
        std::memset(g_NewPointName, 0, sizeof(g_NewPointName));
        g_NewPointFlag1 = g_NewPointFlag3 = 0;
        g_DataModified = 0;
        g_DxfVertexCount = 0;
    }
    void TearDown() override
    {
        FreeDocumentArrays();
        // These globals outlive the fixture, so the counts must not go on describing freed arrays.
        g_RndCount = g_TriLineCount = 0;
        g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    }
    // Points are numbered from 1 in the order given; a second call replaces the first set.
    static void Load(const std::vector<stTestPoint>& points) { LoadTestPoints(points); }

    // As a member it exists before SetUp and until after TearDown, so both may handle windows.
    HeadlessUi ui;
};
