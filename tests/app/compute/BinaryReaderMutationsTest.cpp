// The binary readers of the document's files swept over files one slip away
// from a good one (tests/support/ReaderMutations.h): a count larger than the
// file or negative, an index out of range, a double that is not finite, the
// file cut inside any field. Each refuses the file or loads exactly what the
// good file loads.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "platform/fs/FileStream.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace reader_mutations;

void AppendInt32(std::string& t, int32_t v) { t.append(reinterpret_cast<const char*>(&v), sizeof v); }
void AppendDouble(std::string& t, double v) { t.append(reinterpret_cast<const char*>(&v), sizeof v); }

class BinaryReaderSweep : public ::testing::Test {
protected:
    // An open stream over bytes written to the scratch folder.
    FILE* Open(const std::string& bytes)
    {
        const std::string path = dir.File("in.bin");
        WriteFileBytes(path, bytes);
        return kfopen(path.c_str(), "rb");
    }
    TestTempDir dir;
};

// A TIN of four points: header {0, flag, m, 1}, then m lines.
constexpr int32_t TIN_POINTS = 4;
const int32_t TIN_LINES[][4] = {{1, 2, TRI_NO_SIDE, 3}, {2, 3, TRI_NO_SIDE, 1}, {3, 1, TRI_NO_SIDE, 2},
                                {2, 4, 3, 1}, {4, 3, TRI_NO_SIDE, 2}};

// The TIN's bytes, with the field of each count and index.
std::string TinBytes(size_t base, std::vector<BinaryField>* fields)
{
    std::string t;
    for (int32_t v : {0, 1, static_cast<int32_t>(std::size(TIN_LINES)), TRI_HEADER_LAST}) AppendInt32(t, v);
    fields->push_back({base + 4, BinaryField::INDEX});   // the hole flag: 0 or 1
    fields->push_back({base + 8, BinaryField::COUNT});
    for (const auto& line : TIN_LINES)
        for (int k = 0; k < 4; ++k) {
            fields->push_back({base + t.size(), BinaryField::INDEX});
            AppendInt32(t, line[k]);
        }
    return t;
}

} // namespace

// The contour level index: four records of a level (double) and an int32.
TEST_F(BinaryReaderSweep, ContourLevelIndex)
{
    std::string good;
    std::vector<BinaryField> fields;
    for (double level : {12.5, 48.25, 0.5, 2.5}) {
        fields.push_back({good.size(), BinaryField::REAL});
        AppendDouble(good, level);
        AppendInt32(good, 0);
    }
    const Reader read = [this](const std::string& bytes) {
        FILE* fp = Open(bytes);
        double levels[CONTOUR_LEVEL_HEADER_RECORDS] = {};
        const stFileCheck why = ReadContourLevels(fp, levels);
        std::fclose(fp);
        if (!why.Sound()) return Refused(why.record);
        return Whole({levels[0], levels[1], levels[2], levels[3]});
    };
    EXPECT_EQ(BinarySweep({"contour level index", good, fields, read}), "");
}

// The TIN file: its header, then every line checked against the point count.
TEST_F(BinaryReaderSweep, TinFile)
{
    std::vector<BinaryField> fields;
    const std::string good = TinBytes(0, &fields);
    const Reader read = [this](const std::string& bytes) {
        FILE* fp = Open(bytes);
        int32_t header[4] = {};
        stFileCheck why = ReadTriHeader(fp, header);
        std::vector<stTriLine> lines;
        if (why.Sound()) {   // a sound header's count is that of the file's records
            lines.resize(static_cast<size_t>(header[TRI_HEADER_COUNT]));
            why = ReadTriRecords(fp, header[TRI_HEADER_COUNT], TIN_POINTS, lines.data());
        }
        std::fclose(fp);
        if (!why.Sound()) return Refused(why.record);
        std::vector<double> v = {static_cast<double>(header[TRI_HEADER_FLAG])};
        for (const stTriLine& l : lines) v.insert(v.end(), {double(l.start), double(l.end), double(l.left), double(l.right)});
        return Whole(v);
    };
    EXPECT_EQ(BinarySweep({"TIN file", good, fields, read}), "");
}

// The viewer snapshot: points, the TIN and the outline, checked whole before
// any of it is read.
TEST_F(BinaryReaderSweep, ViewerSnapshot)
{
    std::string good;
    std::vector<BinaryField> fields;
    fields.push_back({0, BinaryField::COUNT});
    AppendInt32(good, TIN_POINTS);
    const double xyz[TIN_POINTS][3] = {{100.125, 200.25, 10.5}, {101.0, 201.0, 11.25}, {102.5, -202.75, 12.0},
                                       {103.25, 203.5, 13.75}};
    for (const auto& p : xyz) {
        good += std::string("P") + std::string(RND_NAME_BYTES - 1, '\0');
        for (double v : p) {
            fields.push_back({good.size(), BinaryField::REAL});
            AppendDouble(good, v);
        }
        good += std::string(VEW_POINT_BYTES - RND_NAME_BYTES - 24, '\0');
    }
    good += TinBytes(good.size(), &fields);
    fields.push_back({good.size(), BinaryField::COUNT});
    AppendInt32(good, 3);
    for (int32_t e : {1, 2, 4}) {
        fields.push_back({good.size(), BinaryField::INDEX});
        AppendInt32(good, e);
    }
    const Reader read = [this](const std::string& bytes) {
        FILE* fp = Open(bytes);
        stVewLayout layout;
        stFileCheck why = CheckVewFile(fp, &layout);
        std::vector<stRndPoint> points(static_cast<size_t>(layout.points) + 2);
        std::vector<stTriLine> lines(static_cast<size_t>(std::max(layout.lines, 0)) + 2);
        std::vector<int32_t> list(BND_LIST_ENTRIES);
        if (why.Sound()) why = ReadVewContent(fp, layout, points.data(), lines.data(), list.data());
        std::fclose(fp);
        if (!why.Sound()) return Refused(why.record);
        std::vector<double> v = {static_cast<double>(layout.triFlag)};
        for (int32_t i = 1; i <= layout.points; ++i) v.insert(v.end(), {points[i].X, points[i].Y, points[i].Z});
        for (int32_t i = 1; i <= layout.lines; ++i)
            v.insert(v.end(), {double(lines[i].start), double(lines[i].end), double(lines[i].left), double(lines[i].right)});
        for (int32_t i = 0; i <= layout.outline; ++i) v.push_back(list[static_cast<size_t>(i)]);
        return Whole(v);
    };
    EXPECT_EQ(BinarySweep({"viewer snapshot", good, fields, read}), "");
}
