// Slice volumes from the slice contours: signed areas by level, average-end-area
// layers, cumulative, remaining and LWL capacities, the range rules and the list's
// clipboard and text file in both formats. Engine level.

#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "contour/SliceVolumes.h"
#include "platform/base/NumberField.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SliceVolumesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        Clear();
    }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        ResetSliceLevels();
        if (g_SliceContourMem) GlobalFree(g_SliceContourMem);
        g_SliceContourMem = nullptr;
        g_SliceContourCapacity = g_SliceContourCount = g_SliceContourUsed = 0;
        g_SliceAreaDecimals = 2;
        g_SliceMeanAreaDecimals = 1;
        g_SliceVolumeDecimals = 1;
        g_SliceElevDecimals = 2;
        g_SliceDepthDecimals = 3;
    }
    static void Add(double level, double area, int32_t attribute = SLICE_ATTR_STORAGE, int32_t use = SLICE_USE_VALID)
    {
        stSliceContourData c;
        c.level = level;
        c.area = area;
        c.attribute = attribute;
        c.quantityUse = use;
        c.points = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
        ASSERT_EQ(AppendSliceContour(c), 0);
    }
    // Rows top down 100, 99, 98 with storage contours of 50, 30 and 10.
    static void TopDownBasin()
    {
        for (const double level : {100.0, 99.0, 98.0}) g_SliceLevels[++g_SliceLevelCount].level = level;
        Add(100.0, 50);
        Add(99.0, 30);
        Add(98.0, 10);
        g_SliceStartRow = 1;
        g_SliceEndRow = 3;
        g_SliceLwlElev = 100.0;
    }
    static std::vector<double> Column(double stSliceLevel::*field)
    {
        std::vector<double> v;
        for (int32_t i = 1; i <= g_SliceLevelCount; ++i) v.push_back(g_SliceLevels[i].*field);
        return v;
    }
};

TEST_F(SliceVolumesTest, AverageEndAreasAddUpFromTheStartRow)
{
    TopDownBasin();
    // Contours that add nothing: invalid, undecidable, or too far from the level.
    Add(99.0, 1000, SLICE_ATTR_STORAGE, SLICE_USE_INVALID);
    Add(99.0, 1000, SLICE_ATTR_UNDECIDED, SLICE_USE_VALID);
    Add(98.0002, 1000);
    Add(100.00005, 1);   // close enough to count
    ASSERT_EQ(CalcSliceVolumes(), 0);
    EXPECT_EQ(Column(&stSliceLevel::area), (std::vector<double>{-51, -30, -10}));
    EXPECT_EQ(Column(&stSliceLevel::meanArea), (std::vector<double>{0, -40.5, -20}));
    EXPECT_EQ(Column(&stSliceLevel::layerVolume), (std::vector<double>{0, -40.5, -20}));
    EXPECT_EQ(Column(&stSliceLevel::cumulativeVolume), (std::vector<double>{0, -40.5, -60.5}));
    EXPECT_EQ(Column(&stSliceLevel::remainingVolume), (std::vector<double>{-60.5, -20, 0}));
    EXPECT_EQ(Column(&stSliceLevel::heightFromStart), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(g_SliceTotalVolume, -60.5);
    // The LWL at the start row of a top-down table: every other row is lower.
    EXPECT_EQ(Column(&stSliceLevel::capacityAboveLwl), (std::vector<double>{0, 0, 0}));
}

TEST_F(SliceVolumesTest, CapacitiesAboveTheLowWaterLevel)
{
    // Bottom up 98, 99, 100, LWL at 99.
    for (const double level : {98.0, 99.0, 100.0}) g_SliceLevels[++g_SliceLevelCount].level = level;
    Add(98.0, 10);
    Add(99.0, 30);
    Add(100.0, 50);
    g_SliceStartRow = 1;
    g_SliceEndRow = 3;
    g_SliceLwlElev = 99.0004;
    ASSERT_EQ(CalcSliceVolumes(), 0);
    EXPECT_EQ(Column(&stSliceLevel::cumulativeVolume), (std::vector<double>{0, -20, -60}));
    EXPECT_EQ(Column(&stSliceLevel::capacityAboveLwl), (std::vector<double>{0, 0, 40}));
}

TEST_F(SliceVolumesTest, AStartRowAfterTheEndRowChangesNoRow)
{
    TopDownBasin();
    g_SliceLevels[2].area = 7.0;
    g_SliceTotalVolume = 99.0;
    g_SliceStartRow = 3;
    g_SliceEndRow = 1;
    ASSERT_EQ(CalcSliceVolumes(), 0);
    EXPECT_EQ(g_SliceTotalVolume, 0.0);
    EXPECT_EQ(Column(&stSliceLevel::area), (std::vector<double>{0, 7, 0}));
    EXPECT_EQ(SliceVolumeFileText(true, false), "");
}

TEST_F(SliceVolumesTest, ListTextsInBothFormats)
{
    TopDownBasin();
    ASSERT_EQ(CalcSliceVolumes(), 0);
    struct Case {
        bool earth;
        const char8_t* clipboard;
        const char8_t* file;
    };
    const Case cases[] = {
        {true,
         u8"    標高差\t      標高\t    平面積\t平均平面積\t      土量\t累加土量１\t累加土量２\n"
         "       (m)\t       (m)\t      (m2)\t      (m2)\t      (m3)\t      (m3)\t      (m3)\n"
         "     0.000\t    100.00\t     50.00\t       0.0\t       0.0\t       0.0\t      60.0\n"
         "     1.000\t     99.00\t     30.00\t      40.0\t      40.0\t      40.0\t      20.0\n"
         "     2.000\t     98.00\t     10.00\t      20.0\t      20.0\t      60.0\t       0.0\n",
         u8"      標高差,        標高,      平面積,  平均平面積,        土量,  累加土量１,  累加土量２\n"
         "         (m),         (m),        (m2),        (m2),        (m3),        (m3),        (m3)\n"
         "       0.000,      100.00,       50.00,         0.0,         0.0,         0.0,        60.0\n"
         "       1.000,       99.00,       30.00,        40.0,        40.0,        40.0,        20.0\n"
         "       2.000,       98.00,       10.00,        20.0,        20.0,        60.0,         0.0\n"},
        {false,
         u8"      水深\t      標高\t    平面積\t平均平面積\t    貯水量\t累加貯水量\t　有効容量\t累加空容量\n"
         "       (m)\t       (m)\t      (m2)\t      (m2)\t      (m3)\t      (m3)\t      (m3)\t      (m3)\n"
         "     0.000\t    100.00\t     50.00\t       0.0\t       0.0\t      60.0\t       0.0\t       0.0\n"
         "     1.000\t     99.00\t     30.00\t      40.0\t      40.0\t      20.0\t       0.0\t      40.0\n"
         "     2.000\t     98.00\t     10.00\t      20.0\t      20.0\t       0.0\t       0.0\t      60.0\n",
         u8"        水深,        標高,      平面積,  平均平面積,      貯水量,  累加貯水量,  　有効容量,  累加空容量\n"
         "         (m),         (m),        (m2),        (m2),        (m3),        (m3),        (m3),        (m3)\n"
         "       0.000,      100.00,       50.00,         0.0,         0.0,        60.0,         0.0,         0.0\n"
         "       1.000,       99.00,       30.00,        40.0,        40.0,        20.0,         0.0,        40.0\n"
         "       2.000,       98.00,       10.00,        20.0,        20.0,         0.0,         0.0,        60.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earth);
        EXPECT_EQ(Cp932ToUtf8(SliceVolumeClipboardText(c.earth).GetString()), U8(c.clipboard));
        const std::string file = U8(c.file);
        EXPECT_EQ(Cp932ToUtf8(SliceVolumeFileText(c.earth, true).GetString()), file);
        EXPECT_EQ(Cp932ToUtf8(SliceVolumeFileText(c.earth, false).GetString()),
                  file.substr(file.find('\n', file.find('\n') + 1) + 1));
    }
}

// The earth-format rows as the text file shows them, each row's seven numbers.
std::vector<std::vector<double>> ShownRows()
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(SliceVolumeFileText(true, false).GetString());
    for (std::string line; std::getline(lines, line);) {
        std::vector<double> row;
        for (size_t from = 0; from <= line.size();) {
            size_t to = line.find(',', from);
            if (to == std::string::npos) to = line.size();
            double v = 0.0;
            EXPECT_EQ(ReadNumberField(line.data() + from, line.data() + to, &v), NUMBER_OK) << line;
            row.push_back(v);
            from = to + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// The list checked against a computation of its own from the areas it shows:
// every mean and layer agrees with the two shown areas and the level step to
// the decimals shown, and the cumulative and remaining volumes are the sums of
// the shown layers, whatever the decimals of each column.
TEST_F(SliceVolumesTest, TheListAddsUpFromTheAreasAndLayersItShows)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> levels;   // level, ground area
        int32_t areaDecimals, meanDecimals, volumeDecimals;
    };
    const Case cases[] = {
        // Contour areas of two decimals, the list's areas whole: the layer is
        // worked out from the areas as shown, not from one shown and one not.
        {"areas shown coarser than traced", {{100, 10.4}, {99, 10.4}, {98, 10.4}}, 0, 2, 2},
        // A layer of 0.25 shows as 0.2; the cumulative volume grows by that.
        {"a layer on a rounding tie", {{100, 2.2}, {99, 0.0}, {98.5, 1.0}, {98, 1.0}}, 2, 1, 1},
        // Layers of 5.0575 and 6.9375 show as 5.058 and 6.938; the cumulative
        // volume is their sum 11.996.
        {"fine decimals", {{100, 12.34}, {99.5, 7.89}, {98.25, 3.21}, {97, 0.5}}, 2, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        for (const auto& [level, area] : c.levels) {
            g_SliceLevels[++g_SliceLevelCount].level = level;
            if (area != 0.0) Add(level, area, SLICE_ATTR_GROUND);
        }
        g_SliceStartRow = 1;
        g_SliceEndRow = g_SliceLevelCount;
        g_SliceAreaDecimals = c.areaDecimals;
        g_SliceMeanAreaDecimals = c.meanDecimals;
        g_SliceVolumeDecimals = c.volumeDecimals;
        ASSERT_EQ(CalcSliceVolumes(), 0);
        const std::vector<std::vector<double>> rows = ShownRows();
        ASSERT_EQ(rows.size(), c.levels.size());
        const double meanHalf = 0.5 * std::pow(10.0, -c.meanDecimals) + 1e-9;
        const double volumeHalf = 0.5 * std::pow(10.0, -c.volumeDecimals) + 1e-9;
        const double volumeUnit = std::pow(10.0, c.volumeDecimals);
        for (size_t i = 1; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const double step = std::fabs(rows[i][1] - rows[i - 1][1]);
            const double areas = rows[i - 1][2] + rows[i][2];
            EXPECT_NEAR(rows[i][3], areas / 2, meanHalf);
            EXPECT_NEAR(rows[i][4], areas * step / 2, volumeHalf);
            EXPECT_EQ(std::llround(rows[i][5] * volumeUnit), std::llround((rows[i - 1][5] + rows[i][4]) * volumeUnit));
        }
        for (const std::vector<double>& row : rows)
            EXPECT_EQ(std::llround(row[6] * volumeUnit), std::llround((rows.back()[5] - row[5]) * volumeUnit));
    }
}

// A level a hair below zero is listed as zero, without a minus, in the decimals
// chosen for the levels.
TEST_F(SliceVolumesTest, ALevelThatRoundsToZeroHasNoMinus)
{
    for (const double level : {1.0, -0.004, -1.0}) g_SliceLevels[++g_SliceLevelCount].level = level;
    Add(1.0, 50);
    Add(-0.004, 30);
    Add(-1.0, 10);
    g_SliceStartRow = 1;
    g_SliceEndRow = 3;
    ASSERT_EQ(CalcSliceVolumes(), 0);
    for (const bool earth : {true, false}) {
        const std::string clipboard = SliceVolumeClipboardText(earth).GetString();
        const std::string file = SliceVolumeFileText(earth, false).GetString();
        EXPECT_NE(clipboard.find("\t      0.00\t"), std::string::npos) << clipboard;
        EXPECT_NE(file.find(",        0.00,"), std::string::npos) << file;
        EXPECT_EQ((clipboard + file).find("-0.00"), std::string::npos);
    }
}

} // namespace
