// The mesh files on the document's mesh: ".MSH" with ".MBO" and ".MVO" written and
// read back field by field, the plan-mesh checks, the files a reader refuses
// (leaving the mesh as it was, the message naming the file, the line and what is
// wrong), and files that cannot be opened or made. A 5 x 4 grid with OUTLINE and
// PLANLINE records set by hand.

#include "mesh/MeshFiles.h"

#include "mesh/MeshGridText.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshText.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace {

// In a written file this puts the header at line index 5 (0-based), the 20 nodes at 6 to 25,
// "OUTLINE" at 26 and its count at 27. The tests that replace lines by index rely on this layout.
constexpr int32_t COLS = 5, ROWS = 4, COUNT = COLS * ROWS;

// Makes a record whose fields differ from one i to the next, with negative columns and rows among
// them. For i = 3 it gives X 104.5, Y 199.25, Z 30.375, Dist 1.5, Col -4, Row -3 and Kind 3. The
// steps are multiples of 0.125, so three decimals hold them exactly.
stMeshOutlinePt OutlinePoint(int i)
{
    stMeshOutlinePt p{};
    p.X = 100 + i * 1.5;
    p.Y = 200 - i * 0.25;
    p.Z = p.PlanZ = 30 + i * 0.125;
    p.Dist = i * 0.5;
    p.Col = i % 2 ? -(i + 1) : i + 1;
    p.Row = i % 3 ? i : -i;
    p.Kind = i % 4;
    return p;
}

// Stores the records from index 1 on, with 8 records to spare. The handle comes in by pointer
// because it is read only after the resize, so a handle replaced by the resize is the one that
// gets locked.
void PutOutline(HGLOBAL* mem, int32_t* capacity, int (*resize)(int32_t), const std::vector<stMeshOutlinePt>& r)
{
    ASSERT_EQ(resize(static_cast<int32_t>(r.size()) + 8), 0);
    *capacity = static_cast<int32_t>(r.size()) + 8;
    auto* p = static_cast<stMeshOutlinePt*>(GlobalLock(*mem));
    std::copy(r.begin(), r.end(), p + 1);
    GlobalUnlock(*mem);
}

// Every field of every node, OUTLINE (3 records), two PLANLINE polylines of 3 and
// 2 records (numbers 7 and 9) and an entry without one, a 5-point area.
void MakeMesh()
{
    // A length of 40 at pitch 10 has 5 node columns, both ends counted, and a width of 30 has 4
    // rows, which agrees with the counts set next.
    SetMeshFrame(100.25, 200.5, 12.3456789, 40, 30, 10, 10);
    g_MeshCols = COLS;
    g_MeshRows = ROWS;
    g_MeshCellCount = COUNT;
    g_MeshElevValid = g_MeshVolumeValid = g_MeshPlanValid = 1;
    // A failed ASSERT in a helper leaves only the helper, not the test that called it; here it
    // keeps the loop below from writing into an array without room.
    ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(COUNT)));
    auto* cells = static_cast<stMeshCell*>(GlobalLock(g_MeshCellsMem));
    for (int32_t i = 1; i <= COUNT; ++i) {
        stMeshCell& c = cells[i];
        // Nodes run along a row first. Node 7 gets column 2 and row 2, hence X 120.0, Y 180.25 and
        // Z 50.007.
        c.Col = (i - 1) % COLS + 1;
        c.Row = (i - 1) / COLS + 1;
        c.X = 100.25 + c.Col * 9.875;
        c.Y = 200.5 - c.Row * 10.125;
        c.Z = 50 + i * 0.001;
        c.PlanZ = 51 + i * 0.5;
        c.AvgZ = 52 - i;
        c.AvgPlanZ = 53 + i;
        c.Cut = i * 1.25;
        c.Fill = -i * 0.75;
        // Every third node has no elevation, and the plan flags run through 0 to 3, so a reader
        // that set either flag to a constant would be noticed.
        c.ZFlag = i % 3 ? 1 : 0;
        c.PlanFlag = i % 4;
    }
    GlobalUnlock(g_MeshCellsMem);
    // The fourth record repeats the first to close the outline and is not part of the count, which
    // stays 3.
    std::vector<stMeshOutlinePt> outline = {OutlinePoint(0), OutlinePoint(1), OutlinePoint(2), OutlinePoint(0)};
    PutOutline(&g_MeshOutlineMem, &g_MeshOutlineCapacity, ResizeMeshOutlineArray, outline);
    g_MeshOutlineCount = 3;
    // Records 1 to 3 are the first polyline and record 4 closes it; records 5 and 6 are the second
    // and record 7 closes it. The entries below name only the open ranges 1..3 and 5..6, while
    // g_MeshPlanOutlineCount counts all 7 records.
    std::vector<stMeshOutlinePt> plan = {OutlinePoint(3), OutlinePoint(4), OutlinePoint(5), OutlinePoint(3),
                                         OutlinePoint(6), OutlinePoint(7), OutlinePoint(6)};
    PutOutline(&g_MeshPlanOutlineMem, &g_MeshPlanOutlineCapacity, ResizeMeshPlanLineArray, plan);
    g_MeshPlanOutlineCount = 7;
    g_MeshPlanListCount = 3;
    g_MeshPlanList[1] = {"a.msh", 1, 3, 7};
    // First and Last of 0 mark an entry that owns no PLANLINE records.
    g_MeshPlanList[2] = {"b.msh", 0, 0, 8};
    g_MeshPlanList[3] = {"c.msh", 5, 6, 9};
    SetMeshArea({{100, 200}, {140, 200}, {140, 230}, {100, 230}});
}

// What a refused file must leave as it was.
struct MeshSnapshot {
    stMeshHeader header;
    std::vector<stMeshCell> cells;
    std::vector<stMeshOutlinePt> outline, plan;
    int32_t outlineCount, planCount, listCount, areaCount, valid, elevValid, planValid, volumeValid;
    std::string fileName;

    // Copies the arrays out instead of keeping handles, so the snapshot stays valid after
    // ResetMeshState frees them or a reader replaces them.
    static MeshSnapshot Take()
    {
        MeshSnapshot s;
        s.header = {g_MeshOriginX, g_MeshOriginY, g_MeshRotation, g_MeshLength, g_MeshWidth,
                    g_MeshPitchL,  g_MeshPitchW,  g_MeshElevValid, g_MeshCols,  g_MeshRows};
        // The fixed count compares the same 20 records whatever a reader may have done to
        // g_MeshCellCount.
        s.cells = MeshCells(COUNT);
        // One more than the count, to take in the closing record as well.
        s.outline = OutlineRecords(g_MeshOutlineMem, g_MeshOutlineCount + 1);
        s.plan = OutlineRecords(g_MeshPlanOutlineMem, g_MeshPlanOutlineCount);
        s.outlineCount = g_MeshOutlineCount;
        s.planCount = g_MeshPlanOutlineCount;
        s.listCount = g_MeshPlanListCount;
        s.areaCount = g_MeshAreaPolyCount;
        s.valid = g_MeshValid;
        s.elevValid = g_MeshElevValid;
        s.planValid = g_MeshPlanValid;
        s.volumeValid = g_MeshVolumeValid;
        s.fileName = g_MeshFileName;
        return s;
    }
    template <typename T>
    static bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
    {
        // Arrays must agree bit for bit, without a tolerance: a refused file may not even round a
        // value. The test for empty keeps memcmp away from the data pointer of an empty vector,
        // which may be null.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    bool operator==(const MeshSnapshot& o) const
    {
        // The header is compared field by field, so padding bytes in the struct cannot make equal
        // headers differ.
        const stMeshHeader &h = header, &g = o.header;
        const bool sameHeader = h.originX == g.originX && h.originY == g.originY && h.rotation == g.rotation &&
                                h.length == g.length && h.width == g.width && h.pitchL == g.pitchL &&
                                h.pitchW == g.pitchW && h.elevValid == g.elevValid && h.cols == g.cols &&
                                h.rows == g.rows;
        return sameHeader && SameBytes(cells, o.cells) && SameBytes(outline, o.outline) && SameBytes(plan, o.plan) &&
               outlineCount == o.outlineCount && planCount == o.planCount && listCount == o.listCount &&
               areaCount == o.areaCount && valid == o.valid && elevValid == o.elevValid &&
               planValid == o.planValid && volumeValid == o.volumeValid && fileName == o.fileName;
    }
};

// Compares a record read from a file with the one written. The file keeps three decimals, so a
// value may move by half of the last one, 0.0005. PlanZ is checked against the Z that was read,
// because an outline line has a single height.
void ExpectOutlineRecord(const stMeshOutlinePt& got, const stMeshOutlinePt& want)
{
    EXPECT_NEAR(got.X, want.X, 0.0005);
    EXPECT_NEAR(got.Y, want.Y, 0.0005);
    EXPECT_NEAR(got.Z, want.Z, 0.0005);
    EXPECT_EQ(got.PlanZ, got.Z);
    EXPECT_NEAR(got.Dist, want.Dist, 0.0005);
    EXPECT_EQ(got.Col, want.Col);
    EXPECT_EQ(got.Row, want.Row);
    EXPECT_EQ(got.Kind, want.Kind);
}

// The nodes' positions, current elevations and places are the same (reading a
// file clears the plan data of the nodes in any case).
void ExpectSameCurrentNodes(const std::vector<stMeshCell>& a, const std::vector<stMeshCell>& b)
{
    // Stops here when the sizes differ, since the loop indexes both vectors by the size of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].X, b[i].X);
        EXPECT_EQ(a[i].Y, b[i].Y);
        EXPECT_EQ(a[i].Z, b[i].Z);
        EXPECT_EQ(a[i].ZFlag, b[i].ZFlag);
        EXPECT_EQ(a[i].Col, b[i].Col);
        EXPECT_EQ(a[i].Row, b[i].Row);
    }
}

// Replaces line `index` (0-based) of a text.
std::string ReplaceLine(const std::string& text, size_t index, const std::string& line)
{
    // Steps over one '\n' per line, then puts the new line in place of the old one. The '\r' is
    // added again here and the '\n' stays with the rest of the text. With "a\r\nb\r\nc\r\n", index
    // 1 and "X", begin is 3 and end is 5, giving "a\r\nX\r\nc\r\n". The text must have that line,
    // ended by '\n'.
    size_t begin = 0;
    for (size_t i = 0; i < index; ++i) begin = text.find('\n', begin) + 1;
    const size_t end = text.find('\n', begin);
    return text.substr(0, begin) + line + "\r" + text.substr(end);
}

class MeshFilesTest : public MeshDocTest {
protected:
    // Every test starts from the mesh of MakeMesh with elevations, volumes and plan all valid; a
    // test that needs less switches a flag off itself.
    void SetUp() override
    {
        MeshDocTest::SetUp();
        MakeMesh();
    }
    // ReadMvoStream takes a stream that is already open, with the path beside it. A file that does
    // not open gives 0, as a refused one does, but also fails the test, so the two cannot be
    // confused.
    int32_t ReadMvo(const std::string& path)
    {
        FILE* fp = kfopen(path.c_str(), "rt");
        EXPECT_NE(fp, nullptr);
        return fp ? ReadMvoStream(path.c_str(), fp) : 0;
    }
};

} // namespace

// Writes the mesh, clears everything and reads it back, so each value checked must come from the
// file. The two globals set after the reset are false leftovers that the read has to clear.
TEST_F(MeshFilesTest, AMeshFileAndItsAreaComeBackFieldByField)
{
    const MeshSnapshot written = MeshSnapshot::Take();
    const std::string path = dir.File("site.MSH");
    ASSERT_TRUE(WriteMeshFile(path.c_str()));
    const std::string text = ReadFileBytes(path);
    // 22 characters are one line of 20 stars with its CR LF.
    EXPECT_EQ(text.substr(0, 22), "********************\r\n");
    // Coordinates, lengths and pitches are written with three decimals and the rotation with
    // seven; the last three numbers are the elevation flag, the columns and the rows.
    EXPECT_NE(text.find("\r\n100.250,200.500,12.3456789,40.000,30.000,10.000,10.000,1,5,4\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nOUTLINE\r\n3\r\n"), std::string::npos);

    ResetMeshState();
    g_MeshPlanListCount = 1;   // emptied by the read
    g_MeshVolumeValid = 1;     // volumes of the mesh before do not belong to the nodes read
    ASSERT_TRUE(ReadMeshFile(path.c_str()));
    EXPECT_EQ(g_MeshPlanListCount, 0);
    EXPECT_EQ(g_MeshVolumeValid, 0);
    EXPECT_EQ(g_MeshValid, 1);
    EXPECT_EQ(g_MeshElevValid, 1);
    EXPECT_EQ(g_MeshCols, COLS);
    EXPECT_EQ(g_MeshRows, ROWS);
    EXPECT_EQ(g_MeshCellCount, COUNT);
    EXPECT_NEAR(g_MeshOriginX, 100.25, 1e-9);
    EXPECT_NEAR(g_MeshRotation, 12.3456789, 1e-9);
    EXPECT_STREQ(g_MeshFileName, path.c_str());
    const std::vector<stMeshCell> cells = MeshCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const stMeshCell &got = cells[i], &want = written.cells[i];
        EXPECT_NEAR(got.X, want.X, 0.0005);
        EXPECT_NEAR(got.Y, want.Y, 0.0005);
        EXPECT_NEAR(got.Z, want.Z, 0.0005);
        EXPECT_EQ(got.PlanZ, got.Z);
        EXPECT_EQ(got.PlanFlag, 0);
        EXPECT_EQ(got.Col, want.Col);
        EXPECT_EQ(got.Row, want.Row);
        EXPECT_EQ(got.ZFlag, want.ZFlag);
        // A node line of this file holds only X, Y, Z, column, row and flag, so the volumes and
        // averages of a node read from it are 0.
        EXPECT_EQ(got.Cut + got.Fill + got.AvgZ, 0);
        EXPECT_NE(got.CentreX, 0);   // the centres are computed
    }
    ASSERT_EQ(g_MeshOutlineCount, 3);
    // Four records for a count of 3: the closing point has to be there again after the read.
    const std::vector<stMeshOutlinePt> outline = OutlineRecords(g_MeshOutlineMem, 4);
    for (int i = 0; i < 4; ++i) ExpectOutlineRecord(outline[static_cast<size_t>(i)], written.outline[static_cast<size_t>(i)]);
    // The polygon counts from 1 and is closed, so point 2 is the second corner and point 5 is the
    // first corner again.
    ASSERT_EQ(g_MeshAreaPolyCount, 5);
    EXPECT_EQ(g_MeshAreaPoly[2].x, 140);
    EXPECT_EQ(g_MeshAreaPoly[5].y, 200);
}

// Without valid elevations the file ends after its header. Reading such a file takes over the
// frame but leaves the nodes and the outline in memory alone, which the snapshot taken between the
// write and the read shows.
TEST_F(MeshFilesTest, AMeshWithoutElevationsWritesItsHeaderOnly)
{
    g_MeshElevValid = 0;
    const std::string path = dir.File("frame.msh");
    ASSERT_TRUE(WriteMeshFile(path.c_str()));
    const std::string text = ReadFileBytes(path);
    // Five lines of stars and the header line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    MeshSnapshot before = MeshSnapshot::Take();
    g_MeshValid = 0;
    g_MeshOriginX = 0;
    ASSERT_TRUE(ReadMeshFile(path.c_str()));
    EXPECT_EQ(g_MeshValid, 1);
    EXPECT_EQ(g_MeshOriginX, 100.25);
    ExpectSameCurrentNodes(MeshCells(COUNT), before.cells);
    EXPECT_EQ(g_MeshOutlineCount, 3);
}

// A frame dragged to lengths a hair short of a whole number of pitches comes
// back as it was: the mesh made again from it has the columns and rows it had.
TEST_F(MeshFilesTest, ADraggedFrameComesBackWithItsColumnsAndRows)
{
    // 39.9996 holds only 3 whole pitches of 10, so it has 4 columns, and 29.9996 has 3 rows.
    // Rounded to 40.000 and 30.000 in the file, the same frame would come back with 5 columns and
    // 4 rows.
    SetMeshFrame(100.2504, 200.5, 12.34567891, 39.9996, 29.9996, 10, 10);
    stMeshLayout before;
    ASSERT_EQ(CalcMeshLayout(g_MeshLength, g_MeshWidth, g_MeshPitchL, g_MeshPitchW, false, &before), MESH_LAYOUT_OK);
    ASSERT_EQ(before.cols, 4);
    ASSERT_EQ(before.rows, 3);
    const std::string path = dir.File("dragged.MSH");
    ASSERT_TRUE(WriteMeshFile(path.c_str()));
    // Taken while the frame is still in memory. The frame read is compared with this header and
    // not with the numbers above, because 100.2504 and 12.34567891 have more digits than the
    // file's usual three and seven decimals.
    const stMeshGridHeader written = CurrentMeshGridHeader();
    ResetMeshState();
    ASSERT_TRUE(ReadMeshFile(path.c_str()));
    EXPECT_EQ(g_MeshOriginX, written.originX);
    EXPECT_EQ(g_MeshRotation, written.rotation);
    EXPECT_EQ(g_MeshLength, written.length);
    EXPECT_EQ(g_MeshWidth, written.width);
    stMeshLayout after;
    ASSERT_EQ(CalcMeshLayout(g_MeshLength, g_MeshWidth, g_MeshPitchL, g_MeshPitchW, false, &after), MESH_LAYOUT_OK);
    EXPECT_EQ(after.cols, before.cols);
    EXPECT_EQ(after.rows, before.rows);
}

// The area lives in a second file with the same base name and the extension ".MBO". A write with
// an area makes it, a write without one removes it, and a read that finds none leaves the area in
// memory untouched.
TEST_F(MeshFilesTest, TheAreaCompanionFollowsTheArea)
{
    const std::string path = dir.File("area.msh"), companion = dir.File("area.MBO");
    ASSERT_TRUE(WriteMeshFile(path.c_str()));
    EXPECT_FALSE(ReadFileBytes(companion).empty());
    // A count of 0 means that there is no area to write.
    g_MeshAreaPolyCount = 0;
    ASSERT_TRUE(WriteMeshFile(path.c_str()));
    EXPECT_FALSE(kfopen(companion.c_str(), "rb"));   // an older area does not stay beside the mesh
    // Three corners and the closing point make the 4 expected after the read.
    SetMeshArea({{1, 1}, {2, 1}, {2, 2}});
    ASSERT_TRUE(ReadMeshFile(path.c_str()));
    EXPECT_EQ(g_MeshAreaPolyCount, 4);   // no companion: the area in memory stays
}

// Round trip of the volume file, which carries the plan heights, averages, volumes and PLANLINE
// records that the mesh file leaves out. Entry names do not come back, only the numbers.
TEST_F(MeshFilesTest, AVolumeFileComesBackWithEveryFieldAndThePlanLines)
{
    const MeshSnapshot written = MeshSnapshot::Take();
    const std::string path = dir.File("vol.MVO");
    ASSERT_TRUE(WriteMvoFile(path.c_str()));
    EXPECT_STREQ(g_MeshVolFileName, path.c_str());
    ResetMeshState();
    ASSERT_EQ(ReadMvo(path), 1);
    EXPECT_EQ(g_MeshVolumeValid, 1);
    EXPECT_EQ(g_MeshPlanValid, 1);
    EXPECT_STREQ(g_MeshFileName, path.c_str());
    const std::vector<stMeshCell> cells = MeshCells();
    ASSERT_EQ(cells.size(), written.cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const stMeshCell &got = cells[i], &want = written.cells[i];
        const double doubles[][2] = {{got.X, want.X},       {got.Y, want.Y},         {got.Z, want.Z},
                                     {got.PlanZ, want.PlanZ}, {got.AvgZ, want.AvgZ}, {got.AvgPlanZ, want.AvgPlanZ},
                                     {got.Cut, want.Cut},   {got.Fill, want.Fill}};
        for (const auto& d : doubles) EXPECT_NEAR(d[0], d[1], 0.0005);
        EXPECT_EQ(got.Col, want.Col);
        EXPECT_EQ(got.Row, want.Row);
        EXPECT_EQ(got.ZFlag, want.ZFlag);
        EXPECT_EQ(got.PlanFlag, want.PlanFlag);
    }
    ASSERT_EQ(g_MeshOutlineCount, 3);
    ASSERT_EQ(g_MeshPlanListCount, 2);   // the entry without a polyline is not written
    // Entry 7 keeps records 1..3, and record 4 closes it, so entry 9 starts at 5. The numbers are
    // those written, 7 and 9, and not the new places 1 and 2 in the list.
    const stMeshPlanEntry &a = g_MeshPlanList[1], &b = g_MeshPlanList[2];
    EXPECT_EQ(a.Number, 7);
    EXPECT_EQ(b.Number, 9);
    EXPECT_STREQ(a.Name, "");
    EXPECT_EQ(a.First, 1);
    EXPECT_EQ(a.Last, 3);
    EXPECT_EQ(b.First, 5);
    EXPECT_EQ(b.Last, 6);
    EXPECT_EQ(g_MeshPlanOutlineCount, 7);
    const std::vector<stMeshOutlinePt> plan = OutlineRecords(g_MeshPlanOutlineMem, 7);
    // Compares all 7 records, the two closing ones included.
    for (size_t i = 0; i < 7; ++i) ExpectOutlineRecord(plan[i], written.plan[i]);
}

// A mesh whose file would be longer than its reader takes (some 6 million
// nodes of a mesh file, 5 million of a volume file) was written and said saved,
// and the file was then refused as too long. Each writer now refuses such a
// mesh, naming the file and the size its reader takes, and a file of that name
// stays as it was; one of just the size is written and read back. The limits
// are lowered to this mesh's files.
TEST_F(MeshFilesTest, AFileLongerThanItsReaderTakesIsNotWritten)
{
    // Puts the usual limits back on every way out of the test, also when an ASSERT returns early;
    // 0 stands for the usual limit.
    struct LimitsBack {
        ~LimitsBack() { SetMeshFileLimitsForTesting(0, 0); }
    } back;
    const std::string msh = dir.File("big.MSH"), mvo = dir.File("big.MVO");
    ASSERT_TRUE(WriteMeshFile(msh.c_str()));
    ASSERT_TRUE(WriteMvoFile(mvo.c_str()));
    // The limits are taken from the real sizes of this mesh's files, so one byte less must refuse
    // and the exact size must pass.
    const int64_t mshBytes = static_cast<int64_t>(ReadFileBytes(msh).size());
    const int64_t mvoBytes = static_cast<int64_t>(ReadFileBytes(mvo).size());
    struct Case {
        const char* what;
        std::string path;
        std::function<bool()> write;
        std::function<bool()> read;
        int64_t bytes;
        bool mesh;
    } cases[] = {
        {"mesh", msh, [&] { return WriteMeshFile(msh.c_str()); }, [&] { return ReadMeshFile(msh.c_str()); }, mshBytes,
         true},
        {"volumes", mvo, [&] { return WriteMvoFile(mvo.c_str()); }, [&] { return ReadMvo(mvo) == 1; }, mvoBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ClearMessageBoxes();
        SetMeshFileLimitsForTesting(c.mesh ? c.bytes - 1 : 0, c.mesh ? 0 : c.bytes - 1);
        // Stands in for an earlier save. It has to be there unchanged after the refusal, which
        // shows that the size is judged before the file of that name is touched.
        ASSERT_TRUE(WriteFileBytes(c.path, "as it was"));
        EXPECT_FALSE(c.write());
        EXPECT_TRUE(ReadFileBytes(c.path) == "as it was");
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(c.path), std::string::npos) << ui.MessageBoxes()[0].text;

        ui.ClearMessageBoxes();
        SetMeshFileLimitsForTesting(c.mesh ? c.bytes : 0, c.mesh ? 0 : c.bytes);
        EXPECT_TRUE(c.write());
        // The mesh is made again before the read, so the read replaces a whole mesh, and once more
        // after it, because a read drops data such as the plan entry without a polyline or, for a
        // mesh file, the volumes. The next case must find the mesh its file size was measured
        // from.
        MakeMesh();
        EXPECT_TRUE(c.read());
        EXPECT_TRUE(ui.MessageBoxes().empty());
        MakeMesh();
    }
}

// What the volumes held are comes back with them: one per node (the one-point
// method, whose last row and column are nodes, not totals) is marked in the fifth
// line, which older readers skip; cell volumes keep the file as it always was.
// The area run's areas are not written at all: no line of the file could keep
// them from reading back as fill volumes.
TEST_F(MeshFilesTest, AVolumeFileSaysWhetherItsVolumesArePerNodeAndHoldsNoAreas)
{
    struct Case {
        const char* name;
        int32_t nodes, areas;
        const char* fifthLine;   // null: no file
    };
    const Case cases[] = {
        {"cell volumes with totals", 0, 0, "********************"},
        {"one volume per node", 1, 0, "********************NODES"},
        {"areas of the checking run", 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMesh();
        const std::string path = dir.File(std::string(c.name) + ".MVO");
        // Runs twice, with g_MeshVolumeNodes first opposite to the file's kind and then equal to
        // it. For cell volumes the first round sets 1 before the read and expects 0 after it, so a
        // reader that left the flag alone would fail.
        for (const int32_t readNodes : {1 - c.nodes, c.nodes}) {   // a file read first tells its own kind
            // Both flags are set in each round, since the read at the end of the round before has
            // changed them.
            g_MeshVolumeNodes = c.nodes;
            g_MeshVolumeAreas = c.areas;
            ASSERT_EQ(WriteMvoFile(path.c_str()), c.fifthLine != nullptr);
            if (!c.fifthLine) break;
            const std::string text = ReadFileBytes(path), stars = "********************\r\n";
            EXPECT_EQ(text.substr(0, 4 * stars.size()), stars + stars + stars + stars);
            // Four lines of 22 bytes come first, so the fifth line starts at offset 88 and is
            // taken up to its CR.
            const size_t fifth = 4 * stars.size();
            EXPECT_EQ(text.substr(fifth, text.find('\r', fifth) - fifth), c.fifthLine);
            g_MeshVolumeNodes = readNodes;
            // A leftover from an area run in memory, which reading a volume file has to clear.
            g_MeshVolumeAreas = 1;
            ASSERT_EQ(ReadMvo(path), 1);
            EXPECT_EQ(g_MeshVolumeNodes, c.nodes);
            EXPECT_EQ(g_MeshVolumeAreas, 0);
            EXPECT_EQ(MeshVolumesPerNode(), c.nodes == 1);
        }
        if (c.fifthLine) continue;
        // Reading the bytes of a file that was not made gives an empty string, so this shows that
        // the refused write left nothing behind.
        EXPECT_TRUE(ReadFileBytes(path).empty());
        ui.ClearMessageBoxes();
        EXPECT_FALSE(SaveMvoFileDialog());   // said before any file dialog
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(U8(u8"面積計算の結果は土量ファイルに保存できません")), std::string::npos);
    }
}

// The first half has no volumes and must write nothing. The second half changes the elevation flag
// in the header of a good file to 0: the file is still accepted, with a note, but only its frame
// is taken over and the nodes stay.
TEST_F(MeshFilesTest, AVolumeFileNeedsVolumesAndShowsItsMissingElevations)
{
    g_MeshVolumeValid = 0;
    const std::string path = dir.File("none.mvo");
    EXPECT_FALSE(WriteMvoFile(path.c_str()));
    EXPECT_TRUE(ReadFileBytes(path).empty());
    SaveMvoFileDialog();
    // Exactly one message, the one of the dialog command: the direct call of WriteMvoFile above
    // refused without a word.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"土量計算されていません")});

    g_MeshVolumeValid = 1;
    ASSERT_TRUE(WriteMvoFile(path.c_str()));
    const std::string text = ReadFileBytes(path);
    // Line index 5 is the header. Origin X becomes 1, which is checked below to show that the
    // header was used, and the eighth value, the elevation flag, becomes 0.
    WriteFileBytes(path, ReplaceLine(text, 5, "1,2,3,40,30,10,10,0,5,4"));
    const MeshSnapshot before = MeshSnapshot::Take();
    ui.ClearMessageBoxes();
    ASSERT_EQ(ReadMvo(path), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"標高計算されていません")});
    EXPECT_EQ(g_MeshOriginX, 1);
    EXPECT_EQ(g_MeshElevValid, 0);
    EXPECT_EQ(g_MeshPlanListCount, 0);
    ExpectSameCurrentNodes(MeshCells(COUNT), before.cells);
}

// Reads copies of the current mesh, each with another header, as plan meshes. Offsets of 0.005 are
// accepted and offsets of 0.02 refused. When several checks fail, a single message appears, that
// of the last check.
TEST_F(MeshFilesTest, APlanMeshMustFitTheCurrentMesh)
{
    const std::string base = dir.File("base.msh");
    ASSERT_TRUE(WriteMeshFile(base.c_str()));
    const std::string text = ReadFileBytes(base);
    // MakeMesh left three plan entries; with an empty list the first accepted file becomes number
    // 1, as the checks on Number expect.
    ClearPlanMesh();
    struct Case {
        const char* name;
        const char* header;
        std::string message;   // empty: accepted
    };
    const Case cases[] = {
        {"the same grid", "100.250,200.500,12.3456789,40.000,30.000,10.000,10.000,1,5,4", ""},
        {"origin X 0.005 off", "100.255,200.500,12.3456789,40,30,10,10,1,5,4", ""},
        {"origin Y 0.005 off", "100.250,200.505,12.3456789,40,30,10,10,1,5,4", ""},
        {"pitch W 0.005 off", "100.250,200.500,12.3456789,40,30,10,10.005,1,5,4", ""},
        {"origin Y 0.02 off", "100.250,200.520,12.3456789,40,30,10,10,1,5,4", U8(u8"メッシュ原点座標が一致していません")},
        {"rotation 0.02 off", "100.250,200.500,12.3656789,40,30,10,10,1,5,4", U8(u8"メッシュ回転角が一致していません")},
        {"pitch W 0.02 off", "100.250,200.500,12.3456789,40,30,10,10.02,1,5,4", U8(u8"メッシュピッチが一致していません")},
        {"other counts", "100.250,200.500,12.3456789,40,30,10,10,1,6,4", U8(u8"メッシュ測点数が一致していません")},
        {"no elevations", "100.250,200.500,12.3456789,40,30,10,10,0,5,4", U8(u8"メッシュ標高計算されていません")},
        {"origin and counts: the last check", "0,200.500,12.3456789,40,30,10,10,1,6,4",
         U8(u8"メッシュ測点数が一致していません")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("plan" + std::to_string(++n) + ".msh");
        WriteFileBytes(path, ReplaceLine(text, 5, c.header));
        ui.ClearMessageBoxes();
        // Remembered so that an accepted file can be seen to add one entry and a refused one none.
        const int32_t entries = g_MeshPlanListCount;
        EXPECT_EQ(ReadPlanMeshFile(path.c_str()), c.message.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            ASSERT_EQ(g_MeshPlanListCount, entries + 1);
            const stMeshPlanEntry& e = g_MeshPlanList[g_MeshPlanListCount];
            EXPECT_STREQ(e.Name, path.c_str());
            EXPECT_EQ(e.Number, g_MeshPlanListCount);
            EXPECT_EQ(e.Last - e.First + 1, 3);   // its OUTLINE as a PLANLINE polyline
            EXPECT_EQ(g_MeshPlanValid, 1);
            // Nodes without an elevation are left out, as the plan file has no height for them
            // either. The others carry the number of the plan mesh read last: 2 after the second
            // accepted file, although the first had marked them with 1.
            for (const stMeshCell& cell : MeshCells())
                if (cell.ZFlag) EXPECT_EQ(cell.PlanFlag, g_MeshPlanListCount);
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
            EXPECT_EQ(g_MeshPlanListCount, entries);
        }
    }
    // The same file again.
    const std::string again = dir.File("plan1.msh");
    ui.ClearMessageBoxes();
    const int32_t entries = g_MeshPlanListCount;
    EXPECT_FALSE(ReadPlanMeshFile(again.c_str()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"既に読み込まれているメッシュデータを選択しました")});
    EXPECT_EQ(g_MeshPlanListCount, entries);
    // A full plan list takes no more.
    g_MeshPlanListCount = MESH_PLAN_LIST_SIZE;
    ui.ClearMessageBoxes();
    const std::string fresh = dir.File("fresh.msh");
    // The same contents under a new name, so that the message for a file already read does not
    // apply and the full list is the reason left.
    WriteFileBytes(fresh, ReadFileBytes(again));
    EXPECT_FALSE(ReadPlanMeshFile(fresh.c_str()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"計画データは 1000 件までです。これ以上登録できません。")});
    EXPECT_EQ(g_MeshPlanListCount, MESH_PLAN_LIST_SIZE);
}

// Spoils one thing at a time in a set of good files. Each case must give exactly one message and
// leave the snapshot equal, which means that a reader may change the globals only after the whole
// file and its area have been checked.
TEST_F(MeshFilesTest, FilesWithImpossibleCountsOrValuesAreRefusedAndChangeNothing)
{
    const std::string msh = dir.File("bad.msh"), mvo = dir.File("bad.mvo");
    ASSERT_TRUE(WriteMeshFile(msh.c_str()));
    // Cutting the four characters of ".msh" and adding ".mvo" gives the same path as mvo.
    ASSERT_TRUE(WriteMvoFile(msh.substr(0, msh.size() - 4).append(".mvo").c_str()));
    const std::string mshText = ReadFileBytes(msh), mvoText = ReadFileBytes(mvo);
    const std::string mboText = ReadFileBytes(dir.File("bad.MBO"));
    const size_t outlineLine = 6 + COUNT + 1;   // the count after "OUTLINE"
    std::string manyPlans = mvoText;
    // 1001 polylines without records, added to the two already in the file: more than the 1000
    // entries the plan list takes.
    for (int i = 0; i < 1001; ++i) manyPlans += "PLANLINE," + std::to_string(i) + "\r\n0\r\n";
    // Keeps the lines before the area's own count of 5, then claims 32 points and really supplies
    // 32, so the file is complete and only the number of points is at fault.
    std::string bigArea = mboText.substr(0, mboText.find("5\r\n"));
    bigArea += "32\r\n";
    for (int i = 0; i < 32; ++i) bigArea += "1,2\r\n";
    struct Case {
        const char* name;
        bool volume;
        std::string text, area;
    };
    // 100000 x 100000 is 10,000,000,000 nodes, while a signed 32-bit count ends at 2,147,483,647.
    // 1e999 is beyond the range of a double, so it cannot be read as a finite value.
    const Case cases[] = {
        {"rows x columns beyond 32 bits", false, ReplaceLine(mshText, 5, "0,0,0,40,30,10,10,1,100000,100000"), mboText},
        {"negative columns", false, ReplaceLine(mshText, 5, "0,0,0,40,30,10,10,0,-5,4"), mboText},
        {"an OUTLINE count beyond the file", false, ReplaceLine(mshText, outlineLine, "999999"), mboText},
        {"a negative OUTLINE count", false, ReplaceLine(mshText, outlineLine, "-2"), mboText},
        {"a value that is no finite number", false, ReplaceLine(mshText, 7, "1e999,2,3,1,1,1"), mboText},
        {"an area of 32 points", false, mshText, bigArea},
        {"1001 plan polylines", true, manyPlans, ""},
        {"a PLANLINE count beyond the file", true, mvoText + "PLANLINE,3\r\n50\r\n1,2,3,4,5,6,7\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(c.volume ? mvo : msh, c.text);
        WriteFileBytes(dir.File("bad.MBO"), c.area);
        const MeshSnapshot before = MeshSnapshot::Take();
        ui.ClearMessageBoxes();
        if (c.volume) EXPECT_EQ(ReadMvo(mvo), 0);
        else EXPECT_FALSE(ReadMeshFile(msh.c_str()));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"は壊れているため読み込みませんでした")), std::string::npos);
        EXPECT_TRUE(MeshSnapshot::Take() == before);
    }
}

// The first two calls read a file that is not there, the last two write into a folder that does
// not exist. Their order matters, because the messages are checked by index: 0 and 1 for reading,
// 2 and 3 for writing.
TEST_F(MeshFilesTest, FilesThatCannotBeOpenedOrMadeAreNamed)
{
    const std::string missing = dir.File("missing.msh"), unmade = dir.File("no/such/folder/x.msh");
    const MeshSnapshot before = MeshSnapshot::Take();
    EXPECT_FALSE(ReadMeshFile(missing.c_str()));
    EXPECT_FALSE(ReadPlanMeshFile(missing.c_str()));
    EXPECT_FALSE(WriteMeshFile(unmade.c_str()));
    EXPECT_FALSE(WriteMvoFile(unmade.c_str()));
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Position 0 means that the message begins with the full path.
        EXPECT_EQ(texts[i].find(i < 2 ? missing : unmade), 0u);
        EXPECT_NE(texts[i].find(i < 2 ? U8(u8"を開けませんでした") : U8(u8"に書き込めませんでした")), std::string::npos);
    }
    EXPECT_TRUE(MeshSnapshot::Take() == before);
}

// A save over a mesh saved before that the disk cannot take whole (in the mesh
// file or in its area) leaves both files of the save before, says so, and
// leaves no temporary file.
TEST_F(MeshFilesTest, ASaveTheDiskCannotTakeLeavesTheFilesBefore)
{
    const std::string path = dir.File("site.MSH"), area = dir.File("site.MBO"), scratch = dir.File("new.MSH");
    ASSERT_TRUE(WriteMeshFile(path.c_str()));
    const std::string mesh = ReadFileBytes(path), areaBytes = ReadFileBytes(area);
    ASSERT_FALSE(areaBytes.empty());
    // The mesh changed since: another grid and area.
    g_MeshPitchL = g_MeshPitchW = 5;
    SetMeshArea({{90, 190}, {150, 190}, {150, 240}, {90, 240}, {120, 250}});
    // A trial write under another name measures how long the changed mesh file will be. It and its
    // area file are removed again, because the folder listing below allows only the two files of
    // the save before.
    ASSERT_TRUE(WriteMeshFile(scratch.c_str()));
    const uint64_t meshBytes = ReadFileBytes(scratch).size();
    std::filesystem::remove(scratch);
    std::filesystem::remove(dir.File("new.MBO"));
    struct Case {
        const char* name;
        uint64_t room;   // bytes the disk takes
    };
    // A room of 40 bytes ends within the second line of stars of the mesh file. With meshBytes +
    // 20 the mesh file fits whole and the disk is full 20 bytes into the area, so a finished mesh
    // file must also be held back when its area fails.
    for (const Case& c : {Case{"in the mesh file", 40}, Case{"in the area file", meshBytes + 20}}) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        SimulateDiskFullAfterBytes(c.room);
        EXPECT_FALSE(WriteMeshFile(path.c_str()));
        // Switched off before the checks, so that nothing after the save runs with a full disk.
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(path), mesh);
        EXPECT_EQ(ReadFileBytes(area), areaBytes);
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(U8(u8"に書き込めませんでした")), std::string::npos);
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"site.MSH", "site.MBO"}));
    }
}

// Each case puts another file in place of a sound one and reads it over the mesh loaded from the
// sound one. Refused or accepted, the mesh must equal that state afterwards: the one accepted
// case, with CR line ends, holds the same values.
TEST_F(MeshFilesTest, AMeshFileIsReadWholeOrRefusedWithItsLine)
{
    const std::string msh = dir.File("site.msh"), mbo = dir.File("site.MBO");
    ASSERT_TRUE(WriteMeshFile(msh.c_str()));
    const std::string sound = ReadFileBytes(msh), soundArea = ReadFileBytes(mbo);
    // What the reader makes of the sound file.
    ASSERT_TRUE(ReadMeshFile(msh.c_str()));
    // Taken after a read and not after MakeMesh, because reading rounds the values and clears the
    // plan and volume data.
    const MeshSnapshot loaded = MeshSnapshot::Take();
    std::string crOnly;
    for (char c : sound)
        if (c != '\n') crOnly += c;
    const std::string stars = sound.substr(0, sound.find("\r\n100.250"));
    // Cut in half: the last line, where the nodes stop short, is named.
    const std::string cut = sound.substr(0, sound.size() / 2);
    // Counts the lines as the reader numbers them: one for each '\n', and one more when the text
    // stops within a line. Three line ends and a piece of a fourth line give 4.
    const int cutLines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n')) + (cut.back() == '\n' ? 0 : 1);
    enum class Make { Text, Folder, Fifo, AreaFifo, LongHole };
    struct Case {
        const char* name;
        Make make;
        std::string text;
        int line;               // the line named (0: none)
        const char8_t* says;    // part of the message; null: read, no message
    };
    const Case cases[] = {
        {"cut in half", Make::Text, cut, cutLines, u8"途中で切れています"},
        {"lines ended by CR only", Make::Text, crOnly, 0, nullptr},
        {"no header line", Make::Text, stars, 5, u8"見出しの行（6 行目）の前で"},
        {"origin NaN", Make::Text, ReplaceLine(sound, 5, "nan,200.500,12.3456789,40,30,10,10,1,5,4"), 6,
         u8"有限の数値ではありません"},
        {"rotation infinite", Make::Text, ReplaceLine(sound, 5, "100.250,200.500,1e999,40,30,10,10,1,5,4"), 6,
         u8"有限の数値ではありません"},
        {"pitch 0", Make::Text, ReplaceLine(sound, 5, "100.250,200.500,12.3456789,40,30,0,10,1,5,4"), 6,
         u8"メッシュピッチが 0 以下です"},
        {"a node beyond the last column", Make::Text, ReplaceLine(sound, 7, "1.000,2.000,3.000,6,1,1"), 8,
         u8"節点の列・行番号がメッシュの範囲外です"},
        {"a node given twice", Make::Text, ReplaceLine(sound, 7, "1.000,2.000,3.000,1,1,1"), 8,
         u8"同じ節点の行が２度あります"},
        {"a node line without its flag", Make::Text, ReplaceLine(sound, 7, "1.000,2.000,3.000,2,1"), 8,
         u8"値が足りません"},
        {"a grid of a thousand million nodes", Make::Text,
         ReplaceLine(sound, 5, "100.250,200.500,12.3456789,40,30,10,10,1,100000,10000"), 0, u8"途中で切れています"},
        {"a folder", Make::Folder, "", 0, u8"を開けないため"},
        {"its area companion a FIFO", Make::AreaFifo, sound, 0, u8"を開けないため"},
        {"followed by a 2 GiB hole", Make::LongHole, sound, 0, u8"長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a folder, a FIFO or a very long file under these names.
        // Writing over a folder fails and opening a FIFO can wait forever, so both paths are
        // cleared first.
        std::filesystem::remove(msh);
        std::filesystem::remove(mbo);
        ASSERT_TRUE(WriteFileBytes(mbo, soundArea));
        switch (c.make) {
        case Make::Text: ASSERT_TRUE(WriteFileBytes(msh, c.text)); break;
        case Make::Folder: ASSERT_TRUE(std::filesystem::create_directory(msh)); break;
        case Make::AreaFifo:
            ASSERT_TRUE(WriteFileBytes(msh, c.text));
            std::filesystem::remove(mbo);
            // An ordinary open for reading waits until someone writes to the FIFO, and nobody does
            // here, so a reader that tried it would hang the test instead of failing it.
            ASSERT_EQ(mkfifo(mbo.c_str(), 0600), 0);
            break;
        case Make::LongHole:
            ASSERT_TRUE(WriteFileBytes(msh, c.text));
            // Extends the sound file to 2,147,483,648 bytes, one more than a signed 32-bit length
            // can hold. The added part reads as zeros, and file systems with sparse files need no
            // room for it.
            std::filesystem::resize_file(msh, uint64_t{1} << 31);
            break;
        }
        ui.ClearMessageBoxes();
        EXPECT_EQ(ReadMeshFile(msh.c_str()), c.says == nullptr);
        EXPECT_TRUE(MeshSnapshot::Take() == loaded);
        if (!c.says) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        // The message must begin with the file at fault, which is the area file when that one is
        // the FIFO.
        EXPECT_EQ(said.find(c.make == Make::AreaFifo ? mbo : msh), 0u) << said;
        EXPECT_NE(said.find(U8(c.says)), std::string::npos) << said;
        if (c.line) EXPECT_NE(said.find(std::to_string(c.line) + U8(u8" 行目")), std::string::npos) << said;
    }
    std::filesystem::remove(msh);
    std::filesystem::remove(mbo);
}

namespace {

// A line of a file that holds numbers: its index (0-based) and the kinds of its
// comma-separated fields ('d' a number, 'i' an integer, '-' a key that is no number).
struct NumberLine {
    // Counted from 0 as in ReplaceLine; the messages count from 1, so the table adds 1 for them.
    size_t line;
    const char* kinds;
};

// The line of a text (0-based), without its end.
std::string LineOf(const std::string& text, size_t index)
{
    // Finds the line as ReplaceLine does, then drops the CR, so that fields can be changed and the
    // result handed to ReplaceLine, which adds the CR itself.
    size_t begin = 0;
    for (size_t i = 0; i < index; ++i) begin = text.find('\n', begin) + 1;
    std::string line = text.substr(begin, text.find('\n', begin) - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// One table over a mesh reader: each bad field in each numeric place, each
// line without its last field, and the file cut each way. read writes its text
// to the file it reads and reads it; every row is refused with the file, the
// line and the reason named, and the mesh as it was.
void ExpectEveryBadRowRefused(HeadlessUi& ui, const std::string& sound, const std::vector<NumberLine>& places,
                              const std::string& named, const std::function<bool(const std::string&)>& read,
                              const std::function<std::string(eCutKind)>& cutSays)
{
    struct Row {
        std::string name, text, reason;
        size_t line;   // 1-based; 0: none named
    };
    std::vector<Row> rows;
    for (const NumberLine& p : places) {
        const std::string line = LineOf(sound, p.line);
        // One character of kinds stands for one field, so its length must match the number of
        // fields in the line.
        const size_t fields = std::strlen(p.kinds);
        for (size_t k = 0; k < fields; ++k)
            for (const stBadField& f : BadNumberFields()) {
                if (p.kinds[k] == '-') continue;
                // A decimal comma makes a value too many, or shifts a decimal into an integer's place.
                const std::string reason = IsCommaSplit(f) ? "" : FaultReason(BadFieldFault(f, p.kinds[k] == 'i'));
                rows.push_back({"line " + std::to_string(p.line + 1) + " field " + std::to_string(k + 1) + ": " + f.name,
                                ReplaceLine(sound, p.line, ReplaceField(line, ',', k, f.text)), reason, p.line + 1});
            }
        // "1,2,3" becomes "1,2" and has too few values. A line with a single number has no comma
        // and becomes empty, so there the expected reason is an empty number instead.
        const size_t lastComma = line.rfind(',');
        rows.push_back({"line " + std::to_string(p.line + 1) + ": a field past the end",
                        ReplaceLine(sound, p.line, lastComma == std::string::npos ? "" : line.substr(0, lastComma)),
                        fields > 1 ? U8(u8"値が足りません") : FaultReason(NUMBER_EMPTY), p.line + 1});
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY})
        rows.push_back({CutKindName(cut), CutFile(sound, cut), cutSays(cut), 0});

    // Taken once for all rows: they all start from the same mesh, because each refusal has to
    // leave it unchanged.
    const MeshSnapshot before = MeshSnapshot::Take();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ui.ClearMessageBoxes();
        EXPECT_FALSE(read(r.text));
        EXPECT_TRUE(MeshSnapshot::Take() == before);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& said = ui.MessageBoxes()[0].text;
        EXPECT_EQ(said.find(named), 0u) << said;
        // A decimal comma in the X of a node line, such as "1,5", moves the later fields one place
        // on. A height such as 50.001 then stands where the column is expected and is reported as
        // no number; where nothing clashes, the line has a value too many.
        if (r.reason.empty())
            EXPECT_TRUE(said.find(U8(u8"値が多すぎます")) != std::string::npos ||
                        said.find(FaultReason(NUMBER_NOT_NUMBER)) != std::string::npos)
                << said;
        else
            EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (r.line) EXPECT_NE(said.find(std::to_string(r.line) + U8(u8" 行目")), std::string::npos) << said;
    }
}

} // namespace

// Gives the table one line of each sort that holds numbers, for the mesh file, its area and the
// volume file. A new kind of line in one of these formats needs its own entry here, with the kinds
// of its fields in file order.
TEST_F(MeshFilesTest, EveryNumberOfTheMeshFilesIsReadWholeOrTheFileRefused)
{
    const std::string msh = dir.File("whole.msh"), mbo = dir.File("whole.MBO"), mvo = dir.File("whole.mvo");
    ASSERT_TRUE(WriteMeshFile(msh.c_str()));
    ASSERT_TRUE(WriteMvoFile(mvo.c_str()));
    const std::string mshText = ReadFileBytes(msh), mboText = ReadFileBytes(mbo), mvoText = ReadFileBytes(mvo);
    // With 20 nodes the header is at index 5, the first node at 6 and the outline count at 27. The
    // volume file has the same order of lines, so the indexes serve both.
    const size_t header = MESH_FILE_HEADER_LINES, firstNode = header + 1, outlineCount = firstNode + COUNT + 1;
    // An empty file has no header to read; the two other cuts fall after it and show as data that
    // stops short.
    const auto nodesCut = [](eCutKind cut) {
        return cut == CUT_EMPTY ? U8(u8"見出しの行（6 行目）の前で") : U8(u8"途中で切れています");
    };

    SCOPED_TRACE(".MSH");
    ExpectEveryBadRowRefused(
        ui, mshText,
        {{header, "dddddddiii"}, {firstNode, "dddiii"}, {outlineCount, "i"}, {outlineCount + 1, "ddddiii"}}, msh,
        [&](const std::string& text) {
            // Both files are written anew for each row, so that the bad text is the only fault and
            // the other file is sound. The area table below does the same with the roles changed.
            WriteFileBytes(msh, text);
            WriteFileBytes(mbo, mboText);
            return ReadMeshFile(msh.c_str());
        },
        nodesCut);

    SCOPED_TRACE(".MBO");
    // Line index 5 of the area file is its number of points, and the lines after it hold two
    // coordinates each. A cut within a line leaves fewer points than that number says; the other
    // cuts end the file before it.
    ExpectEveryBadRowRefused(
        ui, mboText, {{header, "i"}, {header + 1, "dd"}}, mbo,
        [&](const std::string& text) {
            WriteFileBytes(msh, mshText);
            WriteFileBytes(mbo, text);
            return ReadMeshFile(msh.c_str());
        },
        [](eCutKind cut) { return cut == CUT_MID_LINE ? U8(u8"点数が") : U8(u8"件数の行の前で"); });

    // The traces add up until the test ends, so a failure in this table also shows the two names
    // before it.
    SCOPED_TRACE(".MVO");
    const size_t planLine = mvoText.find("PLANLINE");
    // The number of line ends before "PLANLINE" is the 0-based index of its line. The polyline's
    // record count and first record follow at plan + 1 and plan + 2.
    const size_t plan = static_cast<size_t>(std::count(mvoText.begin(), mvoText.begin() + planLine, '\n'));
    // A node line of this file has twelve fields, eight decimals and four integers. In the
    // PLANLINE line the key itself is skipped and only the polyline's number after it is spoiled.
    ExpectEveryBadRowRefused(
        ui, mvoText,
        {{header, "dddddddiii"},
         {firstNode, "ddddddddiiii"},
         {outlineCount, "i"},
         {outlineCount + 1, "ddddiii"},
         {plan, "-i"},
         {plan + 1, "i"},
         {plan + 2, "ddddiii"}},
        mvo,
        [&](const std::string& text) {
            WriteFileBytes(mvo, text);
            return ReadMvo(mvo) == 1;
        },
        nodesCut);
}
