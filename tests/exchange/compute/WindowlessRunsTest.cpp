// The exchange runs without the windows: what they used to ask of the windows
// now comes from their caller (the import worker's hooks, a surface export's
// bar, a merge's view), and each call arrives where the windows would act.
// Linked without window code.

#include "exchange/ImportWorker.h"
#include "exchange/RndMerge.h"
#include "exchange/SurfaceExport.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/Feedback.h"
#include "app/FileHelpers.h"
#include "app/PickLists.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "exchange/ImportTestSwitches.h"
#include "platform/base/WinConst.h"
#include "tests/exchange/ImportArrays.h"
#include "tests/exchange/SurfaceFixture.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "xml/LandXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

// What the hooks were asked.
struct HookLog {
    std::vector<std::string> nmea, landXml;
    std::vector<bool> landXmlSkip;
    int fits = 0;
};
HookLog* s_Log = nullptr;

stImportHooks LoggingHooks()
{
    stImportHooks hooks;
    hooks.convertNmea = [](const char* path) { s_Log->nmea.push_back(path); };
    hooks.loadLandXml = [](const char* path, const std::vector<LandXmlImportItem>&, bool skip) {
        s_Log->landXml.push_back(path);
        s_Log->landXmlSkip.push_back(skip);
        return IMPORT_DONE;
    };
    hooks.fitView = [] { ++s_Log->fits; };
    return hooks;
}

class WindowlessRunsTest : public ImportArraysTest {
protected:
    void SetUp() override
    {
        ImportArraysTest::SetUp();
        s_Log = &log;
        std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.Path().c_str());
    }
    void TearDown() override
    {
        s_Log = nullptr;
        g_WorkFolder[0] = '\0';
        ImportArraysTest::TearDown();
    }
    KeepCurrentFolder folder;   // the worker makes the work folder current
    HookLog log;
};

// A bar that records what it was made with, updates at every tick and reports
// Escape held from the abortAt-th update on (0: never).
struct BarLog {
    std::string text;
    int percent = 0;
    uint64_t maximum = 0;
    uint64_t updates = 0;
    uint64_t abortAt = 0;
};
BarLog* s_Bar = nullptr;

class LoggingBar final : public ProgressFeedback {
public:
    bool Tick(uint64_t) override
    {
        ++s_Bar->updates;
        return true;
    }
    void ShowNow(uint64_t) override {}
    bool AbortKey(int vk) const override
    {
        return vk == VK_ESCAPE && s_Bar->abortAt != 0 && s_Bar->updates >= s_Bar->abortAt;
    }
    bool QuitSeen() const override { return false; }
};

std::unique_ptr<ProgressFeedback> MakeLoggingBar(const char* text, int percent, uint64_t maximum)
{
    s_Bar->text = text;
    s_Bar->percent = percent;
    s_Bar->maximum = maximum;
    return std::make_unique<LoggingBar>();
}

} // namespace

// Points read: the view is fitted, through the hook. A GPS log goes to its
// window's hook and reads nothing; a LandXML file goes to the loader with the
// first path only; without a loader it is not read.
TEST_F(WindowlessRunsTest, ImportHooksCarryTheWindowsPart)
{
    const std::string text = File("a.txt", "100.0,200.0,5.0\r\n101.0,201.0,6.0\r\n");
    stImportOptions options;
    options.kind = IMPORT_KIND_TEXT;
    const stImportHooks hooks = LoggingHooks();
    EXPECT_EQ(ImportFiles({text.c_str()}, {}, options, {}, false, hooks), IMPORT_DONE);
    EXPECT_EQ(g_RndCount, 2);
    EXPECT_EQ(log.fits, 1);

    options.kind = IMPORT_KIND_NMEA;
    EXPECT_EQ(ImportFiles({"first.log", "second.log"}, {}, options, {}, false, hooks), IMPORT_DONE);
    EXPECT_EQ(log.nmea, std::vector<std::string>{"first.log"});
    EXPECT_EQ(g_RndCount, 2);
    EXPECT_EQ(log.fits, 1);

    options.kind = IMPORT_KIND_LANDXML;
    EXPECT_EQ(ImportFiles({"one.xml", "two.xml"}, {}, options, {}, true, hooks), IMPORT_DONE);
    EXPECT_EQ(log.landXml, std::vector<std::string>{"one.xml"});
    EXPECT_EQ(log.landXmlSkip, std::vector<bool>{true});
    EXPECT_EQ(log.fits, 2);   // a load that gave something fits the view to the points there are

    EXPECT_EQ(ImportFiles({"one.xml"}, {}, options, {}, true, stImportHooks{}), IMPORT_UNUSABLE);
    EXPECT_EQ(log.fits, 2);
}

// A batch whose every file the memory stopped keeps the points read, as the
// message says: they are fitted in the view, valid and the data set's, as after
// a damaged file; a stop before the first point leaves all as it was.
TEST_F(WindowlessRunsTest, ImportStoppedByMemoryHoldsThePointsKept)
{
    struct LimitGuard {
        ~LimitGuard() { SimulateImportPointLimit(0); }
    } guard;
    const std::string text = File("a.txt", "100.0,200.0,5.0\r\n101.0,201.0,6.0\r\n102.0,202.0,7.0\r\n");
    stImportOptions options;
    options.kind = IMPORT_KIND_TEXT;
    struct Case {
        int32_t limit;
        int32_t count;
        int fits;
        bool held;
    };
    const Case cases[] = {{2, 2, 1, true}, {1, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        g_RndCount = 0;
        g_RndValid = 0;
        g_DataFilePath[0] = '\0';
        log.fits = 0;
        if (c.count == 1) {
            // One point held before: the limit leaves no room for the file's.
            LoadTestPoints({{1, 1, 1, "P"}});
            g_RndValid = 0;
        }
        SimulateImportPointLimit(c.limit);
        EXPECT_EQ(ImportFiles({text.c_str()}, {}, options, {}, false, LoggingHooks()), IMPORT_NO_MEMORY);
        EXPECT_EQ(g_RndCount, c.count);
        EXPECT_EQ(log.fits, c.fits);
        EXPECT_EQ(g_RndValid != 0, c.held);
        EXPECT_EQ(std::string(g_DataFilePath), c.held ? text : std::string());
    }
}

// The DirectX writer makes its bar through the caller's maker with the
// format's text, and Escape read from that bar at an update cancels the run
// and removes the file; without a bar the same TIN is written.
TEST_F(WindowlessRunsTest, SurfaceExportBarComesFromTheCaller)
{
    LoadTestPoints({{0, 0, 10, "A"}, {0, 10, 11, "B"}, {10, 10, 12, "C"}, {10, 0, 13, "D"}});
    LoadTestTin({{1, 2, 3}, {1, 3, 4}});
    BarLog bar;
    s_Bar = &bar;
    const std::string x = dir.File("a.x");

    bar.abortAt = 2;
    EXPECT_EQ(WriteDirectXSurface(x.c_str(), 1.0, 5.0, 5.0, MakeLoggingBar), 0);
    EXPECT_EQ(bar.text, "Xファイル保存中... ");
    EXPECT_EQ(bar.percent, 40);
    EXPECT_EQ(bar.maximum, 2u * 4u + 4u * static_cast<uint64_t>(g_TriLineCount));
    EXPECT_EQ(bar.updates, 2u);
    EXPECT_NE(access(x.c_str(), F_OK), 0);

    EXPECT_EQ(WriteDirectXSurface(x.c_str(), 1.0, 5.0, 5.0, nullptr), 1);
    EXPECT_EQ(access(x.c_str(), F_OK), 0);

    bar = {};
    const std::string stl = dir.File("a.stl");
    EXPECT_EQ(WriteStlSurface(stl.c_str(), 1, MakeLoggingBar), 1);
    EXPECT_EQ(bar.maximum, static_cast<uint64_t>(g_TriLineCount));
    EXPECT_GE(bar.updates, 1u);
    s_Bar = nullptr;
}

// A merge shows its bar and progress window through the caller's view; a
// quit seen at a step stops the new file, which is then not made.
TEST_F(WindowlessRunsTest, MergeViewStepsAndStops)
{
    LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}, {5, 5, 5, "IN"}});
    std::vector<int32_t> list = {4, 1, 2, 3, 4, 1, 0};
    OrientPolygonCcw(list.data());
    MarkPointsInPolygon(list.data(), MARK_POLYGON_TIN);
    std::string rnd;
    for (int i = 0; i < 5; ++i) rnd += "********************\r\n";
    for (const double at : {-1.0, 50.0}) {
        char line[96];
        std::snprintf(line, sizeof line, "%-8.8s%16.4f%16.4f%12.3f%3d%3d%3d\r\n", "F", at, 5.0, 9.0, 0, 0, 0);
        rnd += line;
    }
    const std::string in = File("old.RND", rnd);

    struct View final : RndMergeView {
        void OpenWindow() override { calls += "open "; }
        void CloseWindow() override { calls += "close "; }
        void StartBar(int64_t) override { calls += "bar "; }
        bool Step(int64_t done) override
        {
            calls += "step ";
            return done < stopAt;
        }
        void EndBar() override { calls += "end "; }
        std::string calls;
        int64_t stopAt = 1;
    };
    View stopping;
    const std::string out = dir.File("new.RND");
    MergeRndFiles(list.data(), in.c_str(), out.c_str(), stopping);
    EXPECT_EQ(stopping.calls, "bar step end ");
    EXPECT_NE(access(out.c_str(), F_OK), 0);

    View going;
    going.stopAt = 100;
    MergeRndFiles(list.data(), in.c_str(), out.c_str(), going);
    EXPECT_EQ(going.calls, "bar step step end ");
    EXPECT_EQ(access(out.c_str(), F_OK), 0);

    View document;
    document.stopAt = 100;
    MergeRndIntoDocument(list.data(), in.c_str(), document);
    EXPECT_EQ(document.calls, "open bar step step end close close ");
    EXPECT_EQ(g_RndCount, 7);
}
