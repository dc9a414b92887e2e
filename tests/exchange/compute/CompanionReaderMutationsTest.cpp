// The companion files of a data set and the tools' text files swept over files
// one slip away from a good one (tests/support/ReaderMutations.h): the mesh
// volume file, the height list, the outline list, the slice level list, the
// tunnel route and the text flags. Each refuses naming a line or loads exactly
// what the file holds.

#include "app/DocFileFormats.h"
#include "background/ImageColors.h"
#include "contour/SliceContours.h"
#include "mesh/HeightCalc.h"
#include "mesh/MeshText.h"
#include "platform/fs/FileStream.h"
#include "resources/ProgramResources.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"
#include "tools/TextFlags.h"
#include "tools/TunnelAxis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

// Reads of a text through a file of the scratch folder.
class CompanionSweep : public ::testing::Test {
protected:
    void SetUp() override { RegisterTerravaResources(); }
    // Each call overwrites the same in.txt, so a returned path must be read before the next Put.
    std::string Put(const std::string& text)
    {
        const std::string path = dir.File("in.txt");
        WriteFileBytes(path, text);
        return path;
    }
    // The refusal shown last, by the line it names.
    Loaded RefusedAsShown()
    {
        const int64_t line = reports.MessageBoxes().empty() ? 0 : LineNamedIn(reports.MessageBoxes().back().text);
        // Without clearing, a later refusal that shows nothing would be credited with the line of
        // this old message.
        reports.ClearMessageBoxes();
        return Refused(line);
    }
    TestTempDir dir;
    ReportRecorder reports;
};

// ---- Mesh volume file --------------------------------------------------------------------------

const std::string MVO_TEXT = "********************\r\n********************\r\n********************\r\n"
                             "********************\r\n********************\r\n"
                             "100.000,200.000,0.0000000,10.000,10.000,10.000,10.000,1,2,2\r\n"
                             "110.000,210.000,51.500,50.250,51.125,50.625,1.250,2.500,1,1,1,1\r\n"
                             "120.000,210.000,52.000,51.750,51.875,51.375,3.750,4.125,2,1,1,1\r\n"
                             "110.000,220.000,52.500,52.250,52.125,52.625,5.250,6.500,1,2,1,0\r\n"
                             "120.000,220.000,53.000,53.750,53.875,53.375,7.750,8.125,2,2,0,1\r\n"
                             "OUTLINE\r\n"
                             "2\r\n"
                             "100.000,200.000,50.000,0.000,1,1,0\r\n"
                             "110.000,200.000,51.500,10.000,2,1,1\r\n"
                             "PLANLINE,1\r\n"
                             "2\r\n"
                             "101.500,201.500,49.250,0.000,1,1,2\r\n"
                             "111.500,201.500,49.750,10.000,2,1,3\r\n";

// Flattens the parsed file into one row of numbers, so that a value landing in the wrong field
// shows up as a difference. The header gives 10 values, each node 12, and each block its number
// plus 7 per record. Four nodes, an outline and one plan of two points each make 10 + 48 + 15 + 15
// = 88. The order must stay the same for every text, since values are told apart by position
// alone.
Loaded ReadMvo(const std::string& text)
{
    stMvoRead mvo;
    const stFileCheck why = ReadMvoText(text, &mvo);
    if (!why.Sound()) return Refused(why.record);
    const stMeshHeader& h = mvo.header;
    std::vector<double> v = {h.originX, h.originY, h.rotation, h.length, h.width, h.pitchL, h.pitchW,
                             static_cast<double>(h.elevValid), static_cast<double>(h.cols),
                             static_cast<double>(h.rows)};
    for (const stMeshNodeRead& n : mvo.nodes) {
        const stMeshCell& c = n.cell;
        v.insert(v.end(), {c.X, c.Y, c.Z, c.PlanZ, c.AvgZ, c.AvgPlanZ, c.Cut, c.Fill, static_cast<double>(c.Col),
                           static_cast<double>(c.Row), static_cast<double>(c.ZFlag), static_cast<double>(c.PlanFlag)});
    }
    // The outline goes first and the plans after it, so one loop handles both. The pointers refer
    // into mvo, which must not change until the loop is done.
    std::vector<const stMeshBlockRead*> blocks = {&mvo.outline};
    for (const stMeshBlockRead& b : mvo.plans) blocks.push_back(&b);
    for (const stMeshBlockRead* b : blocks) {
        v.push_back(b->number);
        for (const stMeshOutlinePt& p : b->records)
            v.insert(v.end(), {p.X, p.Y, p.Z, p.Dist, static_cast<double>(p.Col), static_cast<double>(p.Row),
                               static_cast<double>(p.Kind)});
    }
    return Whole(v);
}

} // namespace

// ReadMvoText takes the text itself, so this sweep needs no scratch file and no fixture.
TEST(CompanionReaderMutations, MeshVolumeFile)
{
    // Sweep returns its findings as text; comparing with an empty string makes a failure print
    // them.
    EXPECT_EQ(Sweep({"MVO", MVO_TEXT, false, ',', ReadMvo}, ALL_SLIPS), "");
}

// ---- Height list -------------------------------------------------------------------------------

namespace {

// Supplies one reader for both forms of the height list, with the form fixed when the reader is
// made.
class HeightListSweep : public CompanionSweep {
protected:
    Reader List(bool rnd)
    {
        // The flag is captured by value because the lambda is called after List has returned; it
        // also holds this for Put, so it must not outlive the fixture.
        return [this, rnd](const std::string& text) {
            FILE* fp = kfopen(Put(text).c_str(), "rb");
            if (!fp) return Refused(0);
            std::vector<stHeightCalcPoint> points;
            stFileCheck why;
            const bool read = ReadHeightCalcInput(fp, rnd, &points, &why);
            // Closed before the result is looked at, so both the refusal and the good path release
            // the file.
            std::fclose(fp);
            if (!read) return Refused(why.record);
            std::vector<double> v;
            // Only the coordinates are collected; a name such as P1 plays no part in the
            // comparison.
            for (const stHeightCalcPoint& p : points) v.insert(v.end(), {p.X, p.Y, p.Z});
            return Whole(v);
        };
    }
};

} // namespace

// The list of places whose heights are looked up: a point file or X, Y and a name.
TEST_F(HeightListSweep, PointFileAndText)
{
    const std::vector<Family> families = {
        {"height list, point file", ReadFileBytes(TestDataPath("alignment", "golden/points.RND")), true, ' ',
         List(true), {0.0}},
        {"height list, text", "100.125,200.250,P1\r\n101.000,201.000,P2\r\n102.500,-202.750,P3\r\n", false, ',',
         List(false)},
    };
    std::string faults;
    // Findings are added up and checked once after the loop, so a fault in the point file doesn't
    // keep the text form from being swept.
    for (const Family& f : families) faults += Sweep(f, ALL_SLIPS);
    EXPECT_EQ(faults, "");
}

// ---- Outline list ------------------------------------------------------------------------------

namespace {

// Reads an outline list into a plain array whose entry 0 holds the count, then returns that count
// with the entries behind it.
class OutlineListSweep : public CompanionSweep {
protected:
    Loaded Read(const std::string& text)
    {
        FILE* fp = kfopen(Put(text).c_str(), "rb");
        if (!fp) return Refused(0);
        // Filled with -1 so that an entry the reader never writes shows up as -1 and not as a
        // plausible 0.
        std::vector<int32_t> list(BND_LIST_ENTRIES, -1);
        const stFileCheck why = ReadBndList(fp, 12, list.data());
        std::fclose(fp);
        if (!why.Sound()) return Refused(why.record);
        std::vector<double> v;
        // Goes one entry beyond the points: a count of 4 takes entries 0 to 5, which are the
        // count, four numbers and whatever follows them. An extra entry written right after the
        // list is therefore compared too. The count plus one must stay below BND_LIST_ENTRIES.
        for (int32_t i = 0; i <= list[0] + 1; ++i) v.push_back(list[static_cast<size_t>(i)]);
        return Whole(v);
    }
};

} // namespace

TEST_F(OutlineListSweep, PointNumbers)
{
    // The count 4 stands on the seventh line and its point numbers on the eighth to eleventh. The
    // highest of them, 11, stays below the 12 that Read passes to ReadBndList.
    const std::string text = "********************\r\n********************\r\n********************\r\n"
                             "********************\r\n********************\r\nBOUND1\r\n"
                             "     4\r\n     3\r\n    11\r\n     7\r\n     5\r\n";
    EXPECT_EQ(Sweep({"BND", text, true, ' ', [this](const std::string& t) { return Read(t); }}, ALL_SLIPS),
              "");
}

// ---- Slice level list --------------------------------------------------------------------------

namespace {

// The level list is loaded into globals and not into a result object, so Read gathers its values
// from there and the levels are reset around each use.
class LevelListSweep : public CompanionSweep {
protected:
    void TearDown() override { ResetSliceLevels(); }
    Loaded Read(const std::string& text)
    {
        // Levels left by the previous text would otherwise be able to pass for values of this one.
        ResetSliceLevels();
        // This reader returns a status without a line number, so the line has to be taken from the
        // message it showed.
        if (ReadHltFile(Put(text).c_str()) != HltRead::Read) return RefusedAsShown();
        std::vector<double> v = {static_cast<double>(g_SliceLevelCount),
                                 static_cast<double>(g_SliceMode),
                                 static_cast<double>(g_SliceAreaDecimals),
                                 static_cast<double>(g_SliceMeanAreaDecimals),
                                 static_cast<double>(g_SliceVolumeDecimals),
                                 static_cast<double>(g_SliceElevDecimals),
                                 static_cast<double>(g_SliceDepthDecimals),
                                 g_SliceLwlElev,
                                 g_SliceStartElev,
                                 g_SliceEndElev};
        // Rows are counted from 1. Each adds its level and flag only, so three rows give 10 + 3 *
        // 2 = 16 values, and the other seven columns of a row are not compared.
        for (int32_t i = 1; i <= g_SliceLevelCount; ++i)
            v.insert(v.end(), {g_SliceLevels[i].level, static_cast<double>(g_SliceLevels[i].levelFlag)});
        return Whole(v);
    }
};

} // namespace

TEST_F(LevelListSweep, HeaderAndRows)
{
    const std::string text = " 3, 1, 3, 1, 0, 2, 3, 42.000, 100.000, 99.500\r\n"
                             " 100.25, 1, 12.500, 6.250, 0.000, 1.125, 2.250, 3.375, 4.500\r\n"
                             " 99.75, 0, 13.500, 7.250, 0.500, 2.125, 3.250, 4.375, 5.500\r\n"
                             " 99.5, 2, 14.500, 8.250, 1.000, 3.125, 4.250, 5.375, 6.500\r\n";
    EXPECT_EQ(Sweep({"HLT", text, false, ',', [this](const std::string& t) { return Read(t); }}, ALL_SLIPS),
              "");
}

// ---- Tunnel route ------------------------------------------------------------------------------

namespace {

// Reads a route into a fresh axis for each text, so no station carries over from the one before.
// The refused line comes from the result's own check, not from a message.
class TunnelRouteSweep : public CompanionSweep {
protected:
    Loaded Read(const std::string& text)
    {
        std::vector<stTunnelAxisEntry> axis;
        const stTunnelRouteResult r = ReadTunnelRouteFile(Put(text).c_str(), 0.0, &axis);
        if (r.status != TUNNEL_ROUTE_READ) return Refused(r.check.record);
        std::vector<double> v;
        // Station names and distances such as 0+20.000 are not collected, so a change that affects
        // them alone leaves these values equal.
        for (const stTunnelAxisEntry& e : axis) v.insert(v.end(), {e.x, e.y, e.z});
        return Whole(v);
    }
};

} // namespace

TEST_F(TunnelRouteSweep, Stations)
{
    const std::string text = "****************\r\n*****\r\n**\r\n****** route\r\n**\r\n"
                             "NO.1        0+00.000        100.125        200.250         10.500\r\n"
                             "NO.2        0+20.000        101.000        201.000         11.250\r\n"
                             "NO.3        0+40.000        102.500       -202.750         12.000\r\n";
    // A blank or zero height is a station without one: the neighbours give it.
    const Family route{"tunnel route", text, true, ' ', [this](const std::string& t) { return Read(t); }, {},
                       nullptr, [](const std::string& change, const std::string&) {
                           // Decides by the name of the change alone; the second argument is
                           // ignored, so the answer is the same whatever it holds.
                           return change == "empty" || change == "too small";
                       }};
    EXPECT_EQ(Sweep(route, ALL_SLIPS), "");
}

// ---- Text flags --------------------------------------------------------------------------------

namespace {

// Text flags live in globals, and their colours in the shared palette, so Read collects from both
// after loading.
class TextFlagSweep : public CompanionSweep {
protected:
    void TearDown() override { ClearTextFlags(); }
    Loaded Read(const std::string& text)
    {
        // Clears the flags of the previous text first, so that the count and entries read below
        // come from this load.
        ClearTextFlags();
        if (!ReadTextFlagFile(Put(text).c_str(), 0)) return RefusedAsShown();
        std::vector<double> v;
        // The header's colours are read back through the palette, starting at PAL_TEXT_FLAG, while
        // a flag itself holds just a small colour number.
        for (int i = 0; i < TEXT_FLAG_COLORS; ++i) v.push_back(PaletteBgr(PAL_TEXT_FLAG + i));
        // Flags are counted from 1 and add six numbers each, so three flags put 18 values after
        // the colours. Captions and file names such as Peak and report.pdf are left out of the
        // comparison.
        for (int32_t i = 1; i <= g_TextFlagCount; ++i) {
            const stTextFlag& f = g_TextFlags[i];
            v.insert(v.end(), {f.x, f.y, f.z, static_cast<double>(f.leader), static_cast<double>(f.size),
                               static_cast<double>(f.color)});
        }
        return Whole(v);
    }
};

} // namespace

TEST_F(TextFlagSweep, HeaderAndFlags)
{
    // The unchanged text already has empty fields: the second flag names no file, and the third
    // has neither caption nor file.
    const std::string text = "16777215,3153936,65535,16711935 *14 *17 *30\r\n"
                             "10.500,20.250,3.000,50,2,1,Peak,report.pdf\r\n"
                             "-1.000,2.001,0.125,80,1,4,Gate,\r\n"
                             "333333.333,0.000,-2.500,45,3,2,,\r\n";
    EXPECT_EQ(Sweep({"TFG", text, false, ',', [this](const std::string& t) { return Read(t); }}, ALL_SLIPS),
              "");
}
