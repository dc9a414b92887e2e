#pragma once
// The document's arrays for the pick-list tests, made afresh for each test, and
// points loaded at given places. Header only: the computation tests and the
// window tests of the picks share it.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/VisiblePoints.h"

#include <gtest/gtest.h>

#include <vector>

struct PickXY {
    double x, y;
};

class PickPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeDocumentArrays();
        g_RndCapacity = 100;
        g_TriLineCapacity = 100;
        InitDocumentData();
        g_VisiblePointCount = 0;
    }
    void TearDown() override
    {
        FreeDocumentArrays();
        g_RndCount = 0;
        g_VisiblePointCount = 0;
    }
    // Points 1..n at the given places, every state bit set, marks 5; the end mark
    // after them and a record behind it that must never change.
    void Load(const std::vector<PickXY>& at)
    {
        const int32_t n = static_cast<int32_t>(at.size());
        for (int32_t k = 1; k <= n; ++k) {
            stRndPoint& p = g_RndPoints[k];
            ClearRndPoint(&p);
            p.X = at[static_cast<size_t>(k - 1)].x;
            p.Y = at[static_cast<size_t>(k - 1)].y;
            p.state = 0xFF;
            p.flag2 = 5;
            p.clipCode = 5;
        }
        WriteRndEndRecord(g_RndPoints, n);
        g_RndPoints[n + 2].state = 0xFF;
        g_RndPoints[n + 2].flag2 = 5;
        g_RndCount = n;
    }
};
