#pragma once
// What the point import tests share without windows: fresh arrays, a scratch
// folder, files written from text, and the points an import added.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "exchange/ImportWorker.h"
#include "exchange/PointImport.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"
#include "xml/LandXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class ImportArraysTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(); }
    void TearDown() override
    {
        FailNextGlobalAllocations(0);
        FreeDocumentArrays();
    }
    // A file of the scratch folder holding bytes.
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    static stImportOptions Options(int32_t kind, int32_t readZeroZ = 1)
    {
        stImportOptions o;
        o.kind = kind;
        o.readZeroZ = readZeroZ;
        return o;
    }
    static std::string Name(int32_t i) { return std::string(g_RndPoints[i].name, strnlen(g_RndPoints[i].name, 12)); }
    // The end mark stands right after the last point.
    static void ExpectEndMark() { EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK); }

    TestTempDir dir;
};

// The import worker over paths as the import command starts it (the options
// from the import settings), without the windows' hooks.
inline int RunImportWorker(const std::vector<CString>& paths, const std::vector<stColumnItem>& columns)
{
    stImportOptions options;
    FillImportOptions(&options);
    return ImportFiles(paths, columns, options, {}, g_ImportSkipHiddenTin != 0, stImportHooks{});
}

// The default columns with only ids enabled.
inline std::vector<stColumnItem> EnabledColumns(std::initializer_list<int32_t> ids)
{
    std::vector<stColumnItem> columns = DefaultColumnItems();
    for (stColumnItem& c : columns) {
        c.enabled = 0;
        for (int32_t id : ids) c.enabled |= c.id == id;
    }
    return columns;
}

// The readers called directly: the messages they report are kept.
class ImportReadTest : public ImportArraysTest {
protected:
    ReportRecorder reports;
};
