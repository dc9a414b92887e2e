// The slice-contour block (records, growth, lookup), the level list file and its
// range rows, the binary slice-contour file and the conversion of slice contours
// into the contour work files. Engine level, no window: messages are read from
// the report service.

#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "platform/kernel/GlobalMemory.h"
#include "resources/ProgramResources.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/BadFieldFaults.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A contour of n points (k, 2k) at the level, with its kind.
stSliceContourData Contour(int32_t n, double level = 10.0, int32_t attribute = SLICE_ATTR_GROUND,
                           int32_t use = SLICE_USE_VALID)
{
    stSliceContourData c;
    c.level = level;
    c.attribute = attribute;
    c.quantityUse = use;
    // Every contour carries the same area, and the binary file test relies on finding 1.25 in each
    // contour header.
    c.area = 1.25;
    // Counting starts at 1, so the X of a point equals its slot number in the stored block and a
    // shifted slot shows at once. With n = 0 the contour has no points.
    for (int32_t k = 1; k <= n; ++k) c.points.push_back({static_cast<double>(k), 2.0 * k});
    return c;
}

// The block, its counters, the level list and the work file paths are globals, so the fixture
// empties the block and the list before and after each test and points the paths into the test's
// own directory. The tests then fill the globals through AppendSliceContour and SetLevels.
class SliceContoursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeBlock();
        ResetSliceLevels();
        std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("kez1").c_str());
        std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("kez2").c_str());
    }
    void TearDown() override
    {
        FreeBlock();
        ResetSliceLevels();
    }
    // The handle and the three counters describe one block and have to be cleared together.
    // Setting the handle to null lets SetUp and TearDown both call this without freeing a block
    // twice.
    static void FreeBlock()
    {
        if (g_SliceContourMem) GlobalFree(g_SliceContourMem);
        g_SliceContourMem = nullptr;
        g_SliceContourCapacity = g_SliceContourCount = g_SliceContourUsed = 0;
    }
    // The record index contour n starts at.
    static int64_t RecordOf(int32_t n)
    {
        // The contour pointer is used only while this lock is held; what leaves the function is an
        // index, which stays meaningful afterwards.
        CSliceBlockLock lock;
        const stSliceContour* c = lock.Contour(n);
        if (!c) return -1;
        // The distance in bytes from the start of the block, divided by the record size, gives the
        // record number: a contour two records into the block gives 2.
        return (reinterpret_cast<const char*>(c) - lock.Block()) / static_cast<int64_t>(SLICE_RECORD_BYTES);
    }
    // Rows of the level table count from 1, so levels[0] goes to row 1 and row 0 is left alone.
    // The list has to fit the table, as the loop does not check.
    static void SetLevels(const std::vector<double>& levels)
    {
        ResetSliceLevels();
        for (size_t i = 0; i < levels.size(); ++i) g_SliceLevels[i + 1].level = levels[i];
        g_SliceLevelCount = static_cast<int32_t>(levels.size());
    }

    ReportRecorder reports;
    TestTempDir dir;
};

TEST_F(SliceContoursTest, ContoursTakeWholeRecordsAndFollowEachOther)
{
    // The sizes lie around the record boundary: 127 points fit the first record, 128 need one
    // continuation record and 300 need two (300 / 128 rounded down). An empty contour still takes
    // a record of its own.
    for (const int32_t n : {127, 128, 300, 0, 1}) ASSERT_EQ(AppendSliceContour(Contour(n)), 0);
    EXPECT_EQ(g_SliceContourCount, 5);
    EXPECT_EQ(g_SliceContourUsed, 0 + 1 + 2);
    // Each start is the one before plus 1 plus its continuation records: 1, 1+1 = 2, 2+1+1 = 4,
    // 4+1+2 = 7, 7+1 = 8.
    const int64_t expected[] = {1, 2, 4, 7, 8};
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(RecordOf(i), expected[i - 1]) << i;

    CSliceBlockLock lock;
    const stSliceContour* big = lock.Contour(3);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->pointCount, 300);
    EXPECT_EQ(big->continuation, 2);
    // The slots run on over the continuation records: point 300 is the last.
    EXPECT_EQ(SliceContourPoints(big)[300].X, 300.0);
    EXPECT_EQ(SliceContourPoints(big)[300].Y, 600.0);
    // Points start at slot 1; slot 0 is not a point of the contour and reads as zero.
    EXPECT_EQ(SliceContourPoints(big)[0].X, 0.0);

    std::vector<stSliceContour*> table;
    ASSERT_TRUE(BuildSliceContourTable(lock.Block(), table));
    // The table is indexed by contour number, so five contours give six entries, entry 0 being
    // unused here.
    ASSERT_EQ(table.size(), 6u);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(table[static_cast<size_t>(i)], lock.Contour(i));

    // Lookup bounds: 0 and one past capacity - used.
    EXPECT_EQ(FindSliceContour(lock.Block(), 0), nullptr);
    // The lookup is limited by the capacity and not by the number of contours stored. With a
    // capacity of 501 and 3 continuation records, 497 still gives a record although there are five
    // contours, while 499 gives null.
    EXPECT_NE(FindSliceContour(lock.Block(), g_SliceContourCapacity - g_SliceContourUsed - 1), nullptr);
    EXPECT_EQ(FindSliceContour(lock.Block(), g_SliceContourCapacity - g_SliceContourUsed + 1), nullptr);
    EXPECT_EQ(FindSliceContour(nullptr, 1), nullptr);
}

TEST_F(SliceContoursTest, TheBlockGrowsOnlyWhenTheMarginWouldBeLost)
{
    ASSERT_EQ(AppendSliceContour(Contour(1)), 0);
    // The first contour creates the block, with 501 records.
    EXPECT_EQ(g_SliceContourCapacity, 501);
    // count + used + floor(n / 128) + 11 may reach the capacity exactly.
    while (g_SliceContourCount < 490) ASSERT_EQ(AppendSliceContour(Contour(1)), 0);
    // The count in the rule includes the contour being added: for the 490th, 490 + 0 + 0 + 11 =
    // 501, which still fits.
    EXPECT_EQ(g_SliceContourCapacity, 501);
    // The 491st needs 502 and so makes the block grow by another 501 records.
    ASSERT_EQ(AppendSliceContour(Contour(1)), 0);
    EXPECT_EQ(g_SliceContourCapacity, 501 + 501);
    // A long contour grows it by its continuation records more.
    while (g_SliceContourCount + g_SliceContourUsed + 11 < g_SliceContourCapacity) ASSERT_EQ(AppendSliceContour(Contour(1)), 0);
    // The loop has stopped at 991 contours, where 991 + 11 = 1002 is exactly the capacity, so the
    // next contour has to grow the block whatever its length.
    const int32_t before = g_SliceContourCapacity;
    ASSERT_EQ(AppendSliceContour(Contour(300)), 0);
    EXPECT_EQ(g_SliceContourCapacity, before + 2 + 501);
    // The contours stored before the growth are all still there.
    CSliceBlockLock lock;
    // Contours 1 to 991 have one point each; the long one is number 992 and is checked separately
    // below.
    for (int32_t i = 1; i < g_SliceContourCount; ++i) ASSERT_EQ(lock.Contour(i)->pointCount, 1) << i;
    EXPECT_EQ(lock.Contour(g_SliceContourCount)->pointCount, 300);
}

TEST_F(SliceContoursTest, ClearingEmptiesTheBlockAndKeepsItsCapacity)
{
    // With 200 points each contour has a continuation record, so both counters are above zero
    // before the clearing.
    for (int k = 0; k < 3; ++k) ASSERT_EQ(AppendSliceContour(Contour(200)), 0);
    const int32_t capacity = g_SliceContourCapacity;
    ClearSliceContourFlags();
    EXPECT_EQ(g_SliceContourCount, 0);
    EXPECT_EQ(g_SliceContourUsed, 0);
    EXPECT_EQ(g_SliceContourCapacity, capacity);
    EXPECT_FALSE(SliceContoursExist());
    ASSERT_EQ(AppendSliceContour(Contour(5)), 0);
    // Storing starts over at record 1, on top of the records used before.
    EXPECT_EQ(RecordOf(1), 1);
}

TEST_F(SliceContoursTest, LevelListRoundTripsAndFindsItsRangeRows)
{
    SetLevels({100.0, 99.5, 99.0});
    // The flag and the area are set on different rows to tell them apart after reading: the flag
    // has to come back, the area has to be dropped.
    g_SliceLevels[1].levelFlag = 1;
    g_SliceLevels[2].area = -12.5;
    g_SliceMode = SLICE_MODE_GROUND;
    g_SliceAreaDecimals = 3;
    g_SliceVolumeDecimals = 0;
    g_SliceStartElev = 100.0004;   // within 0.001 of row 1
    g_SliceEndElev = 99.5;
    g_SliceLwlElev = 42.0;         // no such row: the last
    const std::string path = dir.File("a.HLT");
    ASSERT_EQ(WriteHltFile(path.c_str()), 0);
    const std::string text = ReadFileBytes(path);
    // The last three fields are the LWL, start and end levels. 42.0 goes out as set although no
    // row has it, and 100.0004 shows as 100.000. Cutting at the line feed keeps the carriage
    // return, which checks the line ending too.
    EXPECT_EQ(text.substr(0, text.find('\n')), " 3, 1, 3, 1, 0, 2, 3, 42.000, 100.000, 99.500\r");

    ResetSliceLevels();
    // A mode other than the written one, so that finding SLICE_MODE_GROUND again proves it came
    // from the file.
    g_SliceMode = SLICE_MODE_STORAGE;
    ASSERT_EQ(ReadHltFile(path.c_str()), HltRead::Read);
    ASSERT_EQ(g_SliceLevelCount, 3);
    EXPECT_EQ(g_SliceMode, SLICE_MODE_GROUND);
    EXPECT_EQ(g_SliceAreaDecimals, 3);
    EXPECT_EQ(g_SliceVolumeDecimals, 0);
    EXPECT_DOUBLE_EQ(g_SliceLevels[2].level, 99.5);
    EXPECT_EQ(g_SliceLevels[1].levelFlag, 1);
    EXPECT_EQ(g_SliceLevels[2].area, 0.0);   // areas are not read back
    EXPECT_EQ(g_SliceStartRow, 1);
    // Reading replaces a range level by the level of the row it matched, so 100.0004 has become
    // exactly 100.0.
    EXPECT_EQ(g_SliceStartElev, 100.0);
    EXPECT_EQ(g_SliceEndRow, 2);
    EXPECT_EQ(g_SliceLwlRow, 3);
    // 42.0 matched no row, so the LWL falls back to the last row and takes its level, 99.0.
    EXPECT_EQ(g_SliceLwlElev, 99.0);
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

// A level reads back as the level written: slice contours belong to a row only
// within 0.0001 of its level, and the volume list shows it with up to six
// decimals. Levels that three decimals hold keep the lines they always had.
TEST_F(SliceContoursTest, EveryLevelOfTheListReadsBackWhole)
{
    struct Case {
        const char* name;
        double level;
        const char* written;   // the row's first field
    };
    // A level gets three decimals at least and more only where it needs them: 98.5 becomes 98.500,
    // while 100.0625 keeps its four.
    const Case cases[] = {
        {"three decimals", 98.5, "98.500"},
        {"a sixteenth", 100.0625, "100.0625"},
        {"four decimals", 99.1234, "99.1234"},
        {"below sea level", -3.25001, "-3.25001"},
        {"six decimals", 45.123456, "45.123456"},
    };
    std::vector<double> levels;
    for (const Case& c : cases) levels.push_back(c.level);
    SetLevels(levels);
    // Moves the start, end and LWL levels onto rows of this list before they are written, so the
    // file holds levels that its own rows have.
    FindSliceRangeRows();
    const std::string path = dir.File("fine.HLT");
    ASSERT_EQ(WriteHltFile(path.c_str()), 0);
    const std::string text = ReadFileBytes(path);
    ResetSliceLevels();
    ASSERT_EQ(ReadHltFile(path.c_str()), HltRead::Read);
    ASSERT_EQ(g_SliceLevelCount, static_cast<int32_t>(std::size(cases)));
    // Offset of the current row's line in the text; the first step passes over the header line.
    size_t line = text.find('\n') + 1;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text.substr(line, text.find(',', line) - line), std::string(" ") + c.written);
        // Compared for exact equality, as the text has to give back the very same double.
        EXPECT_EQ(g_SliceLevels[i + 1].level, c.level);
        line = text.find('\n', line) + 1;
    }
    EXPECT_EQ(g_SliceStartRow, 1);
    EXPECT_EQ(g_SliceEndRow, static_cast<int32_t>(std::size(cases)));
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

// The start, end and LWL rows are the rows nearest to the levels read, not the
// last of a chain of rows each within the match of the one before; a level
// between no rows keeps its default.
TEST_F(SliceContoursTest, TheRangeRowsAreTheRowsNearestTheirLevels)
{
    // The first three rows lie 0.0005 apart, so one level can be within the 0.001 match of several
    // rows and the nearest has to win.
    SetLevels({10.0, 10.0005, 10.001, 12.0});
    struct Case {
        double start, end, lwl;
        int32_t startRow, endRow, lwlRow;
    };
    // 10.0002 is 0.0002 from row 1 and 0.0003 from row 2, so it takes row 1; 10.0008 is nearer to
    // row 3 than to row 2. 11.5 is near no row, and the end row then defaults to the last, 4.
    const Case cases[] = {
        {10.0, 10.0005, 10.0002, 1, 2, 1},
        {10.0004, 10.0008, 10.001, 2, 3, 3},
        {12.0, 11.5, 10.0, 4, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Set afresh for each case, because FindSliceRangeRows overwrites all three with the
        // levels of the rows found.
        g_SliceStartElev = c.start, g_SliceEndElev = c.end, g_SliceLwlElev = c.lwl;
        FindSliceRangeRows();
        EXPECT_EQ(g_SliceStartRow, c.startRow);
        EXPECT_EQ(g_SliceEndRow, c.endRow);
        EXPECT_EQ(g_SliceLwlRow, c.lwlRow);
        EXPECT_EQ(g_SliceStartElev, g_SliceLevels[c.startRow].level);
        EXPECT_EQ(g_SliceEndElev, g_SliceLevels[c.endRow].level);
        EXPECT_EQ(g_SliceLwlElev, g_SliceLevels[c.lwlRow].level);
    }
}

TEST_F(SliceContoursTest, LevelListFilesThatCannotBeTakenChangeNothing)
{
    struct Case {
        const char* name;
        std::string bytes;          // empty: no file
        HltRead result;
        std::vector<double> levels;  // the table afterwards
    };
    // A decimal comma splits a value: "12,5, 1" reads as three fields and is refused. The last
    // case shows that a row may end after its flag and that a blank line after the rows does no
    // harm.
    const Case cases[] = {
        {"missing", "", HltRead::NotOpened, {5.0, 6.0}},
        {"more rows than the table", " 64001, 2, 2, 1, 1, 2, 3, 0, 0, 0\n 1.0, 0\n", HltRead::BadCount, {5.0, 6.0}},
        {"negative count", " -3, 2, 2, 1, 1, 2, 3, 0, 0, 0\n", HltRead::BadCount, {5.0, 6.0}},
        {"fewer lines than rows", " 3, 2, 2, 1, 1, 2, 3, 0, 0, 0\n 7.0, 1\n 8.0, 0\n", HltRead::Damaged, {5.0, 6.0}},
        {"more lines than rows", " 1, 2, 2, 1, 1, 2, 3, 0, 0, 0\n 7.0, 1\n 8.0, 0\n", HltRead::Damaged, {5.0, 6.0}},
        {"a row of three values", " 1, 2, 2, 1, 1, 2, 3, 0, 0, 0\n 12,5, 1\n", HltRead::Damaged, {5.0, 6.0}},
        {"decimals beyond 15", " 1, 2, 16, 1, 1, 2, 3, 0, 0, 0\n 7.0, 1\n", HltRead::Damaged, {5.0, 6.0}},
        {"an unknown mode", " 1, 3, 2, 1, 1, 2, 3, 0, 0, 0\n 7.0, 1\n", HltRead::Damaged, {5.0, 6.0}},
        {"the level and its flag alone", " 2, 2, 2, 1, 1, 2, 3, 0, 0, 0\n 7.0, 1\n 8.0, 0\n\n", HltRead::Read,
         {7.0, 8.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevels({5.0, 6.0});
        reports.ClearMessageBoxes();
        // Each case has a file name of its own, so for the case without bytes no earlier case has
        // left a file at that path.
        const std::string path = dir.File(std::string(c.name) + ".hlt");
        if (!c.bytes.empty()) ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        EXPECT_EQ(ReadHltFile(path.c_str()), c.result);
        ASSERT_EQ(g_SliceLevelCount, static_cast<int32_t>(c.levels.size()));
        for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(g_SliceLevels[i + 1].level, c.levels[i]) << i;
        // A refusal gives exactly one message, which names the file; a successful read gives none.
        EXPECT_EQ(reports.MessageBoxes().size(), c.result == HltRead::Read ? 0u : 1u);
        if (!reports.MessageBoxes().empty()) EXPECT_NE(reports.MessageBoxes()[0].text.find(path), std::string::npos);
    }
}

// Each bad field in each place of the header and of a row, each line without its
// last field and the file cut each way: refused with the file, the line and the
// reason, the table and its settings as they were.
TEST_F(SliceContoursTest, EveryValueOfALevelListIsReadWholeOrTheFileRefused)
{
    SetLevels({5.0, 6.0, 7.0});
    const std::string path = dir.File("whole.HLT");
    ASSERT_EQ(WriteHltFile(path.c_str()), 0);
    const std::string sound = ReadFileBytes(path);
    std::vector<std::string> lines;
    // Splits the written file into lines without their endings. It needs "\r\n" after every line,
    // the last included, since end + 2 is taken as the start of the next one.
    for (size_t at = 0; at < sound.size();) {
        const size_t end = sound.find("\r\n", at);
        lines.push_back(sound.substr(at, end - at));
        at = end + 2;
    }
    // Gives the whole file back with one line exchanged, so that a row of the test has a single
    // thing wrong.
    auto with = [&](size_t index, const std::string& line) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == index ? line : lines[i]) + "\r\n";
        return text;
    };
    struct Row {
        std::string name, text, reason;
        int64_t line;   // 0: none named
    };
    std::vector<Row> rows;
    // The kinds of the fields in file order, i for integer and d for real: ten in the header, nine
    // in a level row. They have to follow what WriteHltFile writes, or the wrong reason is
    // expected.
    const char* kinds[] = {"iiiiiiiddd", "diddddddd"};
    for (size_t l = 0; l < 2; ++l) {
        for (size_t k = 0; kinds[l][k]; ++k)
            for (const stBadField& f : BadNumberFields()) {
                const bool integer = kinds[l][k] == 'i';
                // A bad text containing a comma becomes two fields, so the reader complains of too
                // many values and not of the value itself. For the others the reason depends on
                // whether the field is an integer.
                const std::string reason =
                    IsCommaSplit(f) ? U8(u8"値が多すぎます") : FaultReason(BadFieldFault(f, integer));
                rows.push_back({"line " + std::to_string(l + 1) + " field " + std::to_string(k + 1) + ": " + f.name,
                                with(l, ReplaceField(lines[l], ',', k, f.text)), reason, static_cast<int64_t>(l + 1)});
            }
        // Cutting at the last comma removes exactly one field, which has to be told as too few
        // values on that line.
        rows.push_back({"line " + std::to_string(l + 1) + ": a field past the end",
                        with(l, lines[l].substr(0, lines[l].rfind(','))), U8(u8"値が足りません"),
                        static_cast<int64_t>(l + 1)});
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY})
        rows.push_back({CutKindName(cut), CutFile(sound, cut),
                        cut == CUT_EMPTY             ? U8(u8"見出しの行がありません")
                        : cut == CUT_BETWEEN_RECORDS ? U8(u8"途中で切れています")
                                                     : U8(u8"値が足りません"),
                        0});

    // Two rows that differ from the three in the file, so that a refused file leaving anything
    // behind would show in the count or the levels.
    SetLevels({1.0, 2.0});
    // Kept to be put back at the end, as these settings are globals that outlive the test.
    const int32_t mode = g_SliceMode, decimals = g_SliceAreaDecimals;
    g_SliceMode = SLICE_MODE_GROUND;
    g_SliceAreaDecimals = 4;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(WriteFileBytes(path, r.text));
        reports.ClearMessageBoxes();
        EXPECT_NE(ReadHltFile(path.c_str()), HltRead::Read);
        ASSERT_EQ(g_SliceLevelCount, 2);
        EXPECT_EQ(g_SliceLevels[1].level, 1.0);
        EXPECT_EQ(g_SliceLevels[2].level, 2.0);
        EXPECT_EQ(g_SliceMode, SLICE_MODE_GROUND);
        EXPECT_EQ(g_SliceAreaDecimals, 4);
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string& said = reports.MessageBoxes()[0].text;
        // The message has to begin with the path, not merely contain it.
        EXPECT_EQ(said.find(path), 0u) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        if (r.line) EXPECT_NE(said.find(std::to_string(r.line) + U8(u8" 行目")), std::string::npos) << said;
    }
    g_SliceMode = mode;
    g_SliceAreaDecimals = decimals;
}

TEST_F(SliceContoursTest, ContourFileHoldsEachContourWithItsPoints)
{
    const std::string path = dir.File("a.CT3");
    EXPECT_EQ(WriteCt3File(path.c_str()), 1);   // no block
    ASSERT_EQ(AppendSliceContour(Contour(2, 7.5, SLICE_ATTR_STORAGE, SLICE_USE_VALID)), 0);
    ASSERT_EQ(AppendSliceContour(Contour(130, 8.0, SLICE_ATTR_UNDECIDED, SLICE_USE_INVALID)), 0);
    ASSERT_EQ(WriteCt3File(path.c_str()), 0);

    std::string expected;
    // Appends the bytes of a value as they lie in memory, with no padding between values. A
    // contour header is 3 * 4 + 2 * 8 = 28 bytes and a point 16, so the contour of two points
    // takes 60.
    auto put = [&expected](const auto& v) { expected.append(reinterpret_cast<const char*>(&v), sizeof(v)); };
    // The kinds stand here as plain numbers, so a changed value of a constant, which would change
    // the file format, fails the test. The contour of 130 points checks that a continuation record
    // leaves no trace in the file.
    for (const auto& [n, attribute, use, level] :
         {std::tuple{2, 1, 1, 7.5}, std::tuple{130, 2, 0, 8.0}}) {
        put(int32_t{n});
        put(int32_t{attribute});
        put(int32_t{use});
        put(level);
        put(1.25);
        for (int k = 1; k <= n; ++k) {
            put(static_cast<double>(k));
            put(2.0 * k);
        }
    }
    EXPECT_EQ(ReadFileBytes(path), expected);

    // A block left empty by a calculation without contours: an empty file.
    ClearSliceContourFlags();
    // A block without contours succeeds with 0, unlike the missing block at the start, which gives
    // 1.
    ASSERT_EQ(WriteCt3File(path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(SliceContoursTest, ConversionWritesEveryCountedContourAsAStraightPart)
{
    SetLevels({7.0, 9.0});
    g_ContourInterval = 1.0;
    g_ContourIndexInterval = 5.0;
    ASSERT_EQ(AppendSliceContour(Contour(0, 7.0)), 0);
    ASSERT_EQ(AppendSliceContour(Contour(1, 7.5)), 0);
    // This contour is valid but undecided and the next is decided but invalid, so each has just
    // one ground for being left out when includeAll is 0.
    ASSERT_EQ(AppendSliceContour(Contour(3, 8.0, SLICE_ATTR_UNDECIDED, SLICE_USE_VALID)), 0);
    ASSERT_EQ(AppendSliceContour(Contour(3, 8.5, SLICE_ATTR_STORAGE, SLICE_USE_INVALID)), 0);
    // Long enough to be split into two parts, which is why 9.0 stands twice in the expected
    // levels.
    ASSERT_EQ(AppendSliceContour(Contour(2001, 9.0, SLICE_ATTR_STORAGE)), 0);
    struct Case {
        int32_t includeAll;
        std::vector<double> levels;   // of the parts, in order
    };
    const Case cases[] = {{1, {7.0, 7.5, 8.0, 8.5, 9.0, 9.0}}, {0, {7.0, 7.5, 9.0, 9.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.includeAll);
        ASSERT_EQ(WriteContourWorkFiles(c.includeAll), 0);
        const ContourFilesRead r = ReadContourFiles(ReadFileBytes(g_ContourTempPath1), ReadFileBytes(g_ContourTempPath2));
        ASSERT_TRUE(r.sound) << r.problem;
        // 7 and 9 are the lowest and highest level, followed by the two intervals set above.
        EXPECT_EQ(r.leading, (std::array<double, 4>{7.0, 9.0, 1.0, 5.0}));
        std::vector<double> levels;
        for (const ContourPartRead& p : r.parts) {
            levels.push_back(p.level);
            EXPECT_EQ(p.code, CONTOUR_CODE_STRAIGHT);
        }
        EXPECT_EQ(levels, c.levels);
        ASSERT_GE(r.parts.size(), 2u);
        // The contour without points is still written, as a part that has a level and no points.
        EXPECT_TRUE(r.parts[0].points.empty());
        ASSERT_EQ(r.parts[1].points.size(), 1u);
        EXPECT_EQ(r.parts[1].points[0], (std::array<double, 2>{1.0, 2.0}));
        // The long one is split as ordinary contours are, the second part
        // starting again at the last point of the first.
        EXPECT_EQ(r.parts[r.parts.size() - 2].points.size() + r.parts.back().points.size(), 2002u);
    }
}

TEST_F(SliceContoursTest, AFailedConversionLeavesTheOldContours)
{
    EXPECT_EQ(WriteContourWorkFiles(1), 1);   // no block
    SetLevels({7.0});
    ASSERT_EQ(AppendSliceContour(Contour(3, 7.0)), 0);
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, "old contours"));
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath2, "old index"));
    // The first path stays usable and only the second cannot be opened. The first file must
    // therefore not be overwritten before both are known to open.
    std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", "/proc/terrava-no-such-dir/kez2");
    reports.ClearMessageBoxes();
    EXPECT_EQ(WriteContourWorkFiles(1), 1);
    EXPECT_EQ(ReadFileBytes(g_ContourTempPath1), "old contours");
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    // The message names the file that failed, not the first of the pair.
    EXPECT_NE(reports.MessageBoxes()[0].text.find("kez2"), std::string::npos);
}

} // namespace
