#pragma once
// The custom point text export's tests share three points (a plain one, one
// with a colour name, one left out), the export's settings at their start
// values and columns chosen by id.

#include "exchange/CustomTextWrite.h"

#include "app/Geodesy.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/exchange/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The items of ids enabled in that order (0: a blank column).
inline std::vector<stColumnItem> Columns(const std::vector<int32_t>& ids)
{
    std::vector<stColumnItem> all = DefaultColumnItems(), out;
    for (int32_t id : ids) {
        if (id == COLUMN_SKIP) {
            out.push_back(TextOutBlankItem());
            continue;
        }
        for (stColumnItem c : all)
            if (c.id == id) {
                c.enabled = 1;
                out.push_back(c);
            }
    }
    return out;
}

class CustomTextOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        LoadTestPoints({{-12.3456, 12.344, 5.5, "P1"}, {100, 200, 30, "#FF8000A"}, {1, 2, 3, "bad", 1}});
        g_TextOutColumns.clear();
        g_TextOutValidOnly = 1;
        g_TextOutRoundCm = g_TextOutLatLong = g_TextOutDms = 0;
        g_TextOutWorldDatum = 1;
        g_TextOutUseFillColour = 1;
        g_TextOutFillColour = RGB(255, 255, 255);
        g_PlaneZone = 0;
    }
    void TearDown() override
    {
        g_PlaneZone = 0;
        FreeDocumentArrays();
    }
    std::vector<std::string> Write(const std::string& name, const std::vector<stColumnItem>& columns,
                                   int32_t expectedCount)
    {
        int32_t count = -1;
        EXPECT_EQ(WriteCustomPointText(dir.File(name).c_str(), columns, &count), TEXT_OUT_WRITTEN);
        EXPECT_EQ(count, expectedCount);
        return Lines(ReadFileBytes(dir.File(name)));
    }
    TestTempDir dir;
};
