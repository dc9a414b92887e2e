// The background-drawing reader and its control-point file swept over files one
// slip away from a good one (tests/support/ReaderMutations.h): each refuses
// naming a line or keeps exactly what the file holds.

#include "app/DocFileFormats.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/DxfSweepText.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

// Turns the outcome of the drawing reader into the Loaded form the sweep compares: a refusal with
// its line, or the kind of success with the values kept.
class DxfMutationsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(); }
    void TearDown() override
    {
        DiscardDxfStore();
        FreeDocumentArrays();
    }
    Loaded Read(const std::string& text)
    {
        const std::string path = dir.File("in.dxf");
        WriteFileBytes(path, text);
        // The sweep calls this again and again within one test, so the records of the text before
        // must not be counted with this one's.
        DiscardDxfStore();
        stDxfReadReport report;
        const DxfReadResult r = ReadDxfIntoStore(path.c_str(), stDxfReadOptions{}, {}, &report);
        // A bad value reports its own line; any other failure is placed at the line where reading
        // ended.
        if (r == DxfReadResult::BadValue) return Refused(report.badLine);
        if (r != DxfReadResult::Ok) return Refused(report.endLine);
        Loaded out;
        out.kind = report.Any() ? Loaded::LINES_LEFT_OUT : Loaded::WHOLE;
        // Keeps the first entry that is not zero, in the order of the array. An early end, checked
        // next, takes precedence over it.
        for (int64_t first : report.firstLine) out.line = out.line ? out.line : first;
        if (report.endedEarly) out.line = report.endLine;
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i)
            out.values.insert(out.values.end(), {static_cast<double>(v[i].kind), v[i].origX, v[i].origY, v[i].Z});
        GlobalUnlock(g_DxfVertices);
        // Comes last because a store without records counts as nothing loaded, whether or not the
        // report names lines left out.
        if (g_DxfVertexCount == 0) out.kind = Loaded::NOTHING;
        return out;
    }
    TestTempDir dir;
};

} // namespace

TEST_F(DxfMutationsTest, Entities)
{
    const Family dxf{"DXF", DXF_SWEEP_TEXT, false, ' ', [this](const std::string& text) { return Read(text); }};
    EXPECT_EQ(Sweep(dxf, ALL_SLIPS), "");
}

// The control points of a drawing (".DXI"): survey Y and X, drawing x and y in
// columns of 15, then the four point flags in columns of 2.
TEST_F(DxfMutationsTest, ControlPoints)
{
    const std::string text = "*********************************\r\n*********************************\r\n"
                             "*********************************\r\n"
                             "      200.250      100.125       12.500       34.750\r\n"
                             "      201.000      101.000       13.250       35.500\r\n"
                             "     -202.750      102.500       14.125       36.375\r\n"
                             "      203.500      103.250       15.000       37.250\r\n"
                             " 1 1 1 0\r\n";
    const std::string drawing = dir.File("site.dxf");
    // ReadDxiFile is given no path, so the drawing's path is set here and the control-point file
    // is written beside it under the name DxiPathOf derives.
    std::snprintf(g_DxfFilePath, sizeof g_DxfFilePath, "%s", drawing.c_str());
    const Reader read = [&](const std::string& t) {
        WriteFileBytes(DxiPathOf(drawing.c_str()), t);
        // Starts from an empty georeference each time, so numbers left by the text before cannot
        // pass for ones just read.
        g_DxfGeoref = stDxfGeoref{};
        g_DxfGeoref.dxfLoaded = 1;
        stFileCheck why;
        if (ReadDxiFile(1, &why) != 1) return Refused(why.record);
        Loaded r;
        r.kind = Loaded::WHOLE;
        // The values go in by the columns of the file, where index 1 comes before index 0; the
        // flags follow in a loop of their own, as their line comes after all the rows.
        for (int i = 0; i < DXF_CONTROL_POINTS; ++i)
            r.values.insert(r.values.end(), {g_DxfGeoref.survey[i][1], g_DxfGeoref.survey[i][0],
                                             g_DxfGeoref.drawing[i][1], g_DxfGeoref.drawing[i][0]});
        for (int i = 0; i < DXF_CONTROL_POINTS; ++i) r.values.push_back(g_DxfGeoref.pointFlag[i]);
        return r;
    };
    EXPECT_EQ(Sweep({"DXI", text, true, ' ', read}, ALL_SLIPS), "");
    // Both are globals that outlive the test, so they are cleared for the tests that run after it.
    g_DxfGeoref = stDxfGeoref{};
    g_DxfFilePath[0] = '\0';
}
