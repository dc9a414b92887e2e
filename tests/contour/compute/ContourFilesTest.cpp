// The two contour work files as bytes: record layouts, the 2000-point split with
// its repeated points and increasing offsets, new and append mode, and a file
// that cannot be opened or written. No window.

#include "contour/ContourFiles.h"
#include "platform/fs/FsTestSwitches.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Writes contour parts with CContourWorkFiles into a test directory and checks the two files,
// either against bytes built by hand or through ReadContourFiles. The fixture holds one writer and
// the paths kez1 and kez2; a test that looks at the bytes closes the pair first. The last test
// goes the other way: it builds part files by hand and reads them with CContourPartReader.
// Polyline gives lines whose points all differ, so a coordinate tells which point of the line was
// written.
struct Polyline {
    std::vector<double> x, y;
    explicit Polyline(int n)
    {
        for (int i = 0; i < n; ++i) {
            x.push_back(1000.0 + i);
            y.push_back(-20.5 - 0.25 * i);
        }
    }
};

constexpr double LEADING[4] = {10.0, 187.0, 5.0, 25.0};

class ContourFilesTest : public ::testing::Test {
protected:
    std::string Stream() const { return ReadFileBytes(dir.File("kez1")); }
    std::string Index() const { return ReadFileBytes(dir.File("kez2")); }
    // Hands over LEADING in both modes; the append test calls files.Open itself because it passes
    // nullptr instead.
    bool Open(bool append) { return files.Open(dir.File("kez1").c_str(), dir.File("kez2").c_str(), append, LEADING); }

    // Declared before files and so destroyed after it: the writer is gone before the directory
    // object's destructor runs.
    TestTempDir dir;
    CContourWorkFiles files;
};

} // namespace

TEST_F(ContourFilesTest, RecordsAreLittleEndianAndUnpadded)
{
    ASSERT_TRUE(Open(false));
    const double x[2] = {1.5, -2.25}, y[2] = {3.0, 4.0};
    ASSERT_TRUE(files.WritePart(CONTOUR_CODE_SMOOTHING, 12.5, x, y, 2));
    ASSERT_TRUE(files.Close());

    std::string expected;
    // These helpers copy values in the host's byte order, so comparing the strings proves the
    // layout but not the byte order; the check of the first byte at the end does that.
    auto i16 = [&](int16_t v) { expected.append(reinterpret_cast<const char*>(&v), 2); };
    auto f64 = [&](double v) { expected.append(reinterpret_cast<const char*>(&v), 8); };
    auto i32 = [&](int32_t v) { expected.append(reinterpret_cast<const char*>(&v), 4); };
    // A part is a header (code, level, point count) followed by one record for each point, with
    // code 0. Each record takes 2 + 8 + 8 = 18 bytes, so this part fills 54.
    i16(1), f64(12.5), f64(2.0);
    i16(0), f64(1.5), f64(3.0);
    i16(0), f64(-2.25), f64(4.0);
    EXPECT_EQ(Stream(), expected);
    expected.clear();
    // An index record is a double and a 32-bit integer, 12 bytes. The integer is 0 in the leading
    // records; in the part's own record it is the byte offset of its header, 0 for the first part.
    for (double v : LEADING) f64(v), i32(0);
    f64(12.5), i32(0);
    EXPECT_EQ(Index(), expected);
    EXPECT_EQ(static_cast<unsigned char>(Stream()[0]), 1);   // the low byte of the code first
}

TEST_F(ContourFilesTest, ALongPolylineIsSplitInto2000PointPartsThatRepeatTheirJoint)
{
    ASSERT_TRUE(Open(false));
    const Polyline line(4500);
    ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 7.0, line.x.data(), line.y.data(), 4500));
    ASSERT_TRUE(files.Close());
    EXPECT_EQ(files.PartCount(), 3);
    const ContourFilesRead read = ReadContourFiles(Stream(), Index());
    ASSERT_TRUE(read.sound) << read.problem;
    ASSERT_EQ(read.parts.size(), 3u);
    // The counts add up to 4502, the 4500 points plus one repeated point at each of the two
    // joints.
    const size_t counts[3] = {2000, 2000, 502};
    const int firstPoint[3] = {0, 1999, 3998};   // each later part starts with the last point written before it
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ContourPartRead& p = read.parts[k];
        EXPECT_EQ(p.code, CONTOUR_CODE_STRAIGHT);
        EXPECT_EQ(p.level, 7.0);
        ASSERT_EQ(p.points.size(), counts[k]);
        EXPECT_EQ(p.points.front()[0], line.x[firstPoint[k]]);
        // For the last part this is index 3998 + 502 - 1 = 4499, the end of the line.
        EXPECT_EQ(p.points.back()[1], line.y[firstPoint[k] + counts[k] - 1]);
        if (k) EXPECT_GT(p.offset, read.parts[k - 1].offset);
    }
    EXPECT_EQ(read.parts[2].points.back()[0], line.x.back());
}

TEST_F(ContourFilesTest, AppendKeepsTheLeadingRecordsAndPointsPastEarlierParts)
{
    const Polyline line(3);
    ASSERT_TRUE(Open(false));
    ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 1.0, line.x.data(), line.y.data(), 3));
    ASSERT_TRUE(files.Close());
    const std::string firstIndex = Index();

    // Append mode gets no leading values; the ones expected below are those the first Open wrote.
    ASSERT_TRUE(files.Open(dir.File("kez1").c_str(), dir.File("kez2").c_str(), true, nullptr));
    ASSERT_TRUE(files.WritePart(CONTOUR_CODE_THROUGH_POINTS, 2.0, line.x.data(), line.y.data(), 2));
    ASSERT_TRUE(files.Close());

    const ContourFilesRead read = ReadContourFiles(Stream(), Index());
    ASSERT_TRUE(read.sound) << read.problem;
    EXPECT_EQ(Index().substr(0, firstIndex.size()), firstIndex);
    EXPECT_EQ(read.leading, (std::array<double, 4>{10.0, 187.0, 5.0, 25.0}));
    ASSERT_EQ(read.parts.size(), 2u);
    // The first part takes a header and three points, four records of 18 bytes, so the second
    // starts at byte 72.
    EXPECT_EQ(read.parts[1].offset, 4 * 18);
    EXPECT_EQ(read.parts[1].level, 2.0);
}

TEST_F(ContourFilesTest, NewFilesWithoutPartsHoldOnlyTheLeadingRecords)
{
    ASSERT_TRUE(Open(false));
    ASSERT_TRUE(files.Close());
    EXPECT_EQ(Stream(), "");
    // Four leading records of 12 bytes.
    EXPECT_EQ(Index().size(), 48u);
}

TEST_F(ContourFilesTest, AFileThatCannotBeOpenedOrWrittenIsNamed)
{
    {
        SCOPED_TRACE("index in a folder that does not exist");
        const std::string missing = dir.File("no-such-folder/kez2");
        // The first path lies in an existing folder, so only the index can fail and its name must
        // be the one reported.
        EXPECT_FALSE(files.Open(dir.File("kez1").c_str(), missing.c_str(), false, LEADING));
        EXPECT_EQ(std::string(files.FailedPath()), missing);
    }
    {
        SCOPED_TRACE("disk full while writing");
        ASSERT_TRUE(Open(false));
        // 100 bytes hold five whole records and part of a sixth, while the line needs 4502 points
        // and 3 headers, 81090 bytes.
        SimulateDiskFullAfterBytes(100);
        const Polyline line(4500);
        // The result is not checked here: the test only demands that the failure has shown by the
        // time Close returns.
        files.WritePart(CONTOUR_CODE_STRAIGHT, 3.0, line.x.data(), line.y.data(), 4500);
        EXPECT_FALSE(files.Close());
        // The checks around this line are EXPECT, not ASSERT, so the simulated full disk is
        // switched off even when one of them fails.
        SimulateDiskFull(false);
        EXPECT_TRUE(files.Failed());
        EXPECT_EQ(std::string(files.FailedPath()), dir.File("kez1"));
    }
}

// Work file 1 read back part by part: a sound file whole, and each kind of
// damage (a count that is no whole number, beyond the file, not finite, a level
// or a point that is not finite, a record cut short) ends the reading with the
// part named, after the parts before it.
TEST_F(ContourFilesTest, PartsAreReadWholeOrTheDamagedPartNamed)
{
    // The two doubles are level and count in a header, x and y in a point.
    auto record = [](std::string& out, int16_t code, double a, double b) {
        out.append(reinterpret_cast<const char*>(&code), 2);
        out.append(reinterpret_cast<const char*>(&a), 8);
        out.append(reinterpret_cast<const char*>(&b), 8);
    };
    std::string sound;
    record(sound, CONTOUR_CODE_STRAIGHT, 10.0, 2.0);
    record(sound, CONTOUR_CODE_POINT, 1.0, 2.0);
    record(sound, CONTOUR_CODE_POINT, 3.0, 4.0);
    struct Case {
        const char* name;
        // The count stands before the level here, but the header record takes the level first.
        double count, level, x;
        int32_t damage;
    };
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Two point records always follow the damaged header, so 3.0 is a whole number that still
    // reaches beyond the file.
    const Case cases[] = {
        {"sound", 2.0, 11.0, 5.0, FILE_SOUND},
        {"count with a fraction", 1.5, 11.0, 5.0, FILE_BAD_COUNT},
        {"negative count", -1.0, 11.0, 5.0, FILE_BAD_COUNT},
        {"count nan", nan, 11.0, 5.0, FILE_BAD_COUNT},
        {"count beyond the file", 3.0, 11.0, 5.0, FILE_BAD_COUNT},
        {"level nan", 2.0, nan, 5.0, FILE_BAD_VALUE},
        {"level infinite", 2.0, inf, 5.0, FILE_BAD_VALUE},
        {"point infinite", 2.0, 11.0, -inf, FILE_BAD_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = sound;
        record(bytes, CONTOUR_CODE_STRAIGHT, c.level, c.count);
        record(bytes, CONTOUR_CODE_POINT, c.x, 6.0);
        record(bytes, CONTOUR_CODE_POINT, 7.0, 8.0);
        const std::string path = dir.File("parts");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        CContourPartReader reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        double level = 0;
        std::vector<double> x, y;
        ASSERT_TRUE(reader.Next(&level, x, y));
        EXPECT_EQ(level, 10.0);
        EXPECT_EQ(x, (std::vector<double>{1.0, 3.0}));
        // The first part has been read intact by now; only the second one carries the damage.
        EXPECT_EQ(reader.Next(&level, x, y), c.damage == FILE_SOUND);
        if (c.damage == FILE_SOUND) {
            EXPECT_EQ(level, 11.0);
            EXPECT_EQ(y, (std::vector<double>{6.0, 8.0}));
            // Running out of parts also returns false, so only Check tells a clean end from
            // damage.
            EXPECT_FALSE(reader.Next(&level, x, y));
        }
        EXPECT_EQ(reader.Check().damage, c.damage);
        // Counts parts from 1, not 18-byte records: the second header is the fourth record of the
        // file. 0 means no damage.
        EXPECT_EQ(reader.Check().record, c.damage == FILE_SOUND ? 0 : 2);
    }
    // Cut inside the second part's last record.
    const std::string path = dir.File("cut");
    // The second copy keeps 49 of its 54 bytes: the header, one whole point and 13 bytes of the
    // last.
    ASSERT_TRUE(WriteFileBytes(path, sound + sound.substr(0, sound.size() - 5)));
    CContourPartReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    // No Next comes before this Check, so the cut must be found without reading the parts. It
    // counts as a truncated file, not as a bad count, although the count of 2 also reaches past
    // the end.
    EXPECT_EQ(reader.Check().damage, FILE_TRUNCATED);
}
