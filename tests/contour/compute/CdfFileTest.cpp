// The display file ".CDF": a write and read round trip of every stored value, a
// hand-written file (CP932, CR LF) with the quirks of older files, the mask bits
// of the view keys, the pending side view, colours-only reads and a writer that
// leaves an existing file whole when it fails. No window, no platform peer.

#include "contour/CdfFile.h"

#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "platform/fs/FsTestSwitches.h"
#include "render/ColorTable.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFields.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/ReportRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Fixture for tests that share the program's global display settings. The writer takes its values
// from these globals and the reader puts them back there, so SetUp gives the listed ones a known
// start. It does not itself assign the view centre, the scale, the angles or most of the show
// flags; a test that depends on those sets them by hand.
class CdfFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        g_ElevColorParams = stElevColorParams{};
        ResetDocumentArrays(100, 100, 10);
        InitDisplayColors();
        g_ShowElevColor = 0;
        // Both flags start at 0 so that a test can tell a finished read, which sets them to 1,
        // from one that found no file and leaves g_DisplayFileRead alone.
        g_StripeColorsLoaded = g_DisplayFileRead = 0;
        lookAt = {};
        g_View3D = g_SideView = 0;
        g_RndDotSize = 0;
        g_MainImageMode = 0;
        g_ShowBackImage = 0;
    }
    // Runs even when an ASSERT ends a test early, so a simulated full disk cannot carry over into
    // the next test.
    void TearDown() override { SimulateDiskFull(false); }

    // A file of the given lines (CR LF) in the scratch folder.
    std::string FileOf(const std::string& lines)
    {
        // Cuts the text at each '\n' and ends every piece with CR LF, the last one too: "a\nb"
        // becomes "a\r\nb\r\n". An empty text gives an empty file, and a final '\n' adds no blank
        // line.
        std::string bytes;
        size_t start = 0;
        while (start < lines.size()) {
            // Without a further '\n' end is npos; end - start is then far beyond the text and
            // substr stops at its end.
            const size_t end = lines.find('\n', start);
            bytes += lines.substr(start, end - start) + "\r\n";
            start = end == std::string::npos ? lines.size() : end + 1;
        }
        // The name is the same on each call, so a second FileOf in one test replaces the first
        // file. Read the first one before asking for the next.
        const std::string path = dir.File("test.CDF");
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and this method
        // has to return the path.
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    TestTempDir dir;
    // Handed to both writer and reader. It carries the target height and side offset of the side
    // view, and the reader sets requested when a side view is to be taken up later.
    stCdfLookAt lookAt;
};

// Packs a palette entry into one number for comparing: blue in bits 16 to 23, green in 8 to 15,
// red in the lowest byte. Blue 5, green 10 and red 15 give 0x050A0F.
uint32_t PaletteValue(int entry)
{
    const stPaletteEntry& e = g_Palette[entry];
    return (uint32_t{e.blue} << 16) | (uint32_t{e.green} << 8) | e.red;
}

} // namespace

// Gives the settings recognisable values, writes them, overwrites the settings, reads the file and
// compares. The expected values come from a copy or from literals, never from the globals as they
// stood at the write.
TEST_F(CdfFileTest, WriteThenReadRestoresEveryStoredValue)
{
    // A reference to the global, so it also sees what SetUp and ReadCdfFile put there further
    // down.
    stElevColorParams& p = g_ElevColorParams;
    p.ColorScheme = 3;
    p.BandTextColor = 1;
    p.Shading = 0;
    p.WaterMode = -1;
    p.WaterTransparent = 0;
    p.CentreElev = 105.25;
    p.HighElev = 130.5;
    p.LowElev = 90.125;
    p.ElevStep = 2.0;
    p.WaterLevel = 99.875;
    p.LightAzimuth = 45.5;
    p.LightAltitude = 30.25;
    p.TwoColorSlope = 1;
    p.PlannedOnly = 1;
    p.UseVertexColors = 3;   // the renderer's mark; the file keeps "on"
    p.InclinedReference = 1;
    p.PlaneX = 1234.56789;
    p.PlaneY = -9876.54321;
    p.PlaneH = 101.25;
    p.PlaneDirection = 300.5;
    p.PlaneSlope = 12.5;
    // The factor i + 1 makes neighbouring entries differ (0x010203, then 0x020406), so a colour
    // read into the wrong slot shows up. The four tables use different base colours for the same
    // reason.
    for (int i = 0; i < ELEV_STRIPE_COLORS; ++i) p.StripeColors[i] = 0x010203 * (i + 1);
    for (int i = 0; i < ELEV_GRADIENT_COLORS; ++i) p.GradientColors[i] = 0x0A0B0Cu * (i + 1);
    for (int i = 0; i < ELEV_BIRDSEYE_USED; ++i) p.BirdsEyeColors[i] = 0x111111u * (i + 1);
    for (int i = 0; i < ELEV_SLOPE_COLORS; ++i) p.SlopeColors[i] = 0x0F0E0D * (i + 1);
    // A copy and not a reference: p is reset and read back later, and this keeps what was written.
    const stElevColorParams written = p;

    g_ViewCenterX = 5000.1234;
    g_ViewCenterY = -3000.5;
    g_ViewScale = 0.25;
    // The globals hold radians, hence the factor on values given in degrees.
    g_ViewAzimuth = 90.0 * g_DegToRad;
    g_ViewElevation = -30.0 * g_DegToRad;
    g_View3D = 1;
    g_ShowTri = 1;
    // Off while its neighbours are on, so that a stored 0 has to be restored as well. Before the
    // read it is turned to 1.
    g_ShowRnd = 0;
    g_RndDotSize = 2;
    g_RndIntensityMode = 1;
    g_ShowElevColor = 1;
    g_ShowContours = 1;
    g_ShowSliceContours = 1;
    g_ShowBackDxf = 1;
    g_RndDepthSort = 1;
    g_SideView = 1;
    lookAt.targetZ = 123.5;
    lookAt.sideViewOffset = 7.25;
    for (int key = 0; key < PALETTE_KEY_COUNT; ++key) {
        // g_PaletteIndex leads from the number in a "p" key to the palette entry. The bytes key, 2
        // * key and 3 * key tell both the keys and the three channels apart. The comparison at the
        // end does not cut to a byte, so 3 * key must stay within 255, which holds up to key 85.
        stPaletteEntry& e = g_Palette[g_PaletteIndex[key]];
        e.blue = static_cast<uint8_t>(key);
        e.green = static_cast<uint8_t>(2 * key);
        e.red = static_cast<uint8_t>(3 * key);
    }
    const std::string path = dir.File("round.CDF");
    ASSERT_EQ(WriteCdfFile(path.c_str(), lookAt), 0);

    // Everything changed before the read.
    SetUp();
    // p is still good after SetUp, which assigns a fresh value to the same global object.
    p.ColorScheme = 0;
    p.StripeColors[23] = 0;
    // SetUp does not assign the centre and the scale, so they are changed here; otherwise the
    // values set for the write would still be there and pass as read.
    g_ViewCenterX = g_ViewCenterY = 0.0;
    g_ViewScale = 1.0;
    g_View3D = 0;
    g_ShowTri = 0;
    g_ShowRnd = 1;
    g_SideView = 0;
    // Clearing the entry of key 0 too is what lets the check below expect 0 for it: the reader
    // passes over the colour of p000, so the cleared value stays.
    for (int key = 0; key < PALETTE_KEY_COUNT; ++key) g_Palette[g_PaletteIndex[key]] = {};

    uint32_t mask = 0;
    ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_ALL, &mask, &lookAt), 1);
    EXPECT_NE(mask, 0u);
    EXPECT_EQ(g_StripeColorsLoaded, 1);
    EXPECT_EQ(g_DisplayFileRead, 1);

    EXPECT_EQ(p.ColorScheme, written.ColorScheme);
    EXPECT_EQ(p.BandTextColor, written.BandTextColor);
    EXPECT_EQ(p.Shading, written.Shading);
    EXPECT_EQ(p.WaterMode, written.WaterMode);
    EXPECT_EQ(p.WaterTransparent, written.WaterTransparent);
    // Only the first pair names its type; the braced ones after it are converted to the same.
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place.
    for (auto [got, want] : {std::pair{p.CentreElev, written.CentreElev}, {p.HighElev, written.HighElev},
                             {p.LowElev, written.LowElev}, {p.ElevStep, written.ElevStep},
                             {p.WaterLevel, written.WaterLevel}, {p.LightAzimuth, written.LightAzimuth},
                             {p.LightAltitude, written.LightAltitude}, {p.PlaneX, written.PlaneX},
                             {p.PlaneY, written.PlaneY}, {p.PlaneH, written.PlaneH},
                             {p.PlaneDirection, written.PlaneDirection}, {p.PlaneSlope, written.PlaneSlope}})
        EXPECT_DOUBLE_EQ(got, want);
    EXPECT_EQ(p.TwoColorSlope, 1u);
    EXPECT_EQ(p.PlannedOnly, 1u);
    // Checked against 1 and not against written, which holds 3: the file stores only on or off.
    EXPECT_EQ(p.UseVertexColors, 1);
    EXPECT_EQ(p.InclinedReference, 1u);
    for (int i = 0; i < ELEV_STRIPE_COLORS; ++i) EXPECT_EQ(p.StripeColors[i], written.StripeColors[i]) << i;
    for (int i = 0; i < ELEV_GRADIENT_COLORS; ++i) EXPECT_EQ(p.GradientColors[i], written.GradientColors[i]) << i;
    for (int i = 0; i < ELEV_BIRDSEYE_USED; ++i) EXPECT_EQ(p.BirdsEyeColors[i], written.BirdsEyeColors[i]) << i;
    for (int i = 0; i < ELEV_SLOPE_COLORS; ++i) EXPECT_EQ(p.SlopeColors[i], written.SlopeColors[i]) << i;

    EXPECT_DOUBLE_EQ(g_ViewCenterX, 5000.1234);
    EXPECT_DOUBLE_EQ(g_ViewCenterY, -3000.5);
    EXPECT_DOUBLE_EQ(g_ViewScale, 0.25);
    // The angles are checked within 1e-9 radian, more loosely than the lengths above.
    EXPECT_NEAR(g_ViewAzimuth, 90.0 * g_DegToRad, 1e-9);
    EXPECT_NEAR(g_ViewElevation, -30.0 * g_DegToRad, 1e-9);
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_ShowTri, 1);
    EXPECT_EQ(g_ShowRnd, 0);
    EXPECT_EQ(g_RndDotSize, 2);
    EXPECT_EQ(g_RndIntensityMode, 1);
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(g_ShowContours, 1);
    EXPECT_EQ(g_ShowSliceContours, 1);
    EXPECT_EQ(g_ShowBackDxf, 1);
    EXPECT_EQ(g_RndDepthSort, 1);
    EXPECT_EQ(g_ShowBackImage, 0) << "no background image is loaded";
    // The side view waits for the next 3D set-up.
    EXPECT_EQ(g_SideView, 1);
    // SetUp emptied lookAt before the read, so the request, the height and the offset can only
    // come from the file.
    EXPECT_EQ(lookAt.requested, 1);
    EXPECT_DOUBLE_EQ(lookAt.targetZ, 123.5);
    EXPECT_DOUBLE_EQ(lookAt.sideViewOffset, 7.25);

    EXPECT_EQ(PaletteValue(g_PaletteIndex[0]), 0u) << "p000 is written but not read back";
    for (int key = 1; key < PALETTE_KEY_COUNT; ++key)
        EXPECT_EQ(PaletteValue(g_PaletteIndex[key]), (uint32_t(key) << 16) | (uint32_t(2 * key) << 8) | uint32_t(3 * key))
            << "p" << key;
}

TEST_F(CdfFileTest, TheWrittenFileIsCp932TextWithCrLfInTheFixedLayout)
{
    // In ten columns with three decimals this is four blanks and "12.500", the text looked for
    // below.
    g_ElevColorParams.CentreElev = 12.5;
    g_View3D = 0;
    const std::string path = dir.File("layout.CDF");
    ASSERT_EQ(WriteCdfFile(path.c_str(), lookAt), 0);
    const std::string bytes = ReadFileBytes(path);
    // With start position 0 rfind can match only at the very beginning, so this tests that the
    // file starts with these three lines.
    EXPECT_EQ(bytes.rfind(";\x92\x69\x8D\xCA\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\r\nver1.2\r\nd001, 0\r\n", 0), 0u)
        << "comment 段彩パラメータ in CP932, then the version";
    EXPECT_NE(bytes.find("\r\nd006,    12.500\r\n"), std::string::npos);
    // The test sets no stripe colour, so this is the first one of a fresh stElevColorParams,
    // written as six hexadecimal digits.
    EXPECT_NE(bytes.find("\r\nc101,28E828\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n;ViewParametars\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("v018"), std::string::npos) << "the side view is written only in 3D";
    EXPECT_NE(bytes.find("\r\np040,"), std::string::npos);
    // Two line feeds in a row would mean an empty line ended without its carriage return.
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// The view scale reads back as the scale the view had, in its twelve columns
// when five decimals hold it, and never as 0 for a view zoomed far out.
TEST_F(CdfFileTest, TheViewScaleReadsBackAsItWas)
{
    struct Case {
        const char* name;
        double scale;
        // The whole expected line with the line ends around it, so that the column width is
        // checked along with the digits.
        const char* line;
    };
    // Each value fills twelve columns: 0.25 is five blanks and seven characters, 0.000004 four
    // blanks and eight. With five decimals 4e-6 would be written 0.00000 and read back as a scale
    // of 0.
    const Case kCases[] = {
        {"five decimals hold it", 0.25, "\r\nv003,     0.25000\r\n"},
        {"a large scale", 1234.5, "\r\nv003,  1234.50000\r\n"},
        {"zoomed out below the fifth decimal", 4e-6, "\r\nv003,    0.000004\r\n"},
        {"more digits than five decimals", 0.123456789, "\r\nv003, 0.123456789\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_ViewScale = c.scale;
        const std::string path = dir.File("scale.CDF");
        ASSERT_EQ(WriteCdfFile(path.c_str(), lookAt), 0);
        EXPECT_NE(ReadFileBytes(path).find(c.line), std::string::npos);
        // No case uses 1.0, so a read that did not restore the scale would be noticed.
        g_ViewScale = 1.0;
        uint32_t mask = 0;
        ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_VIEW, &mask, &lookAt), 1);
        // An exact comparison on purpose: the digits in the file must give back the very same
        // double.
        EXPECT_EQ(g_ViewScale, c.scale);
        EXPECT_TRUE(mask & 0x4);
    }
}

// The colour levels and the step read back as they were: three decimals in ten
// columns when they hold the value, else the digits that read back as it (a step
// of 0.0625 written 0.063 would move every band).
TEST_F(CdfFileTest, TheLevelsAndTheStepReadBackAsTheyWere)
{
    struct Case {
        const char* name;
        double value;
        const char* text;   // of every level line
    };
    // Each text is ten columns wide. 12.5 is padded to three decimals, while 0.0625 and 100.0625
    // need a fourth and -3.14159 takes five.
    const Case kCases[] = {
        {"three decimals hold it", 12.5, "    12.500"},
        {"a sixteenth", 0.0625, "    0.0625"},
        {"a level of 100.0625", 100.0625, "  100.0625"},
        {"below zero", -3.14159, "  -3.14159"},
    };
    stElevColorParams& p = g_ElevColorParams;
    // Pointers to the five fields behind d006 to d010, so one loop can set, spoil and compare
    // them. All get the same value here; the round trip test gives them different ones.
    double* const fields[] = {&p.CentreElev, &p.HighElev, &p.LowElev, &p.ElevStep, &p.WaterLevel};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (double* f : fields) *f = c.value;
        const std::string path = dir.File("levels.CDF");
        ASSERT_EQ(WriteCdfFile(path.c_str(), lookAt), 0);
        const std::string bytes = ReadFileBytes(path);
        for (const char* key : {"d006", "d007", "d008", "d009", "d010"})
            EXPECT_NE(bytes.find(std::string("\r\n") + key + "," + c.text + "\r\n"), std::string::npos) << key;
        for (double* f : fields) *f = 1.0;
        uint32_t mask = 0;
        ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_COLORS_ONLY, &mask, &lookAt), 1);
        for (double* f : fields) EXPECT_EQ(*f, c.value);
    }
}

TEST_F(CdfFileTest, AHandWrittenFileReadsAsExpected)
{
    // Not the 0 that SetUp leaves, so keeping the setting can be told from resetting it.
    const uint8_t dotSize = 3;
    g_RndDotSize = dotSize;
    const int32_t stripeTwenty = 0x123456;
    // Key c101 fills StripeColors[0], so index 19 belongs to c120, 21 to c122 and 22 to c123.
    // These two entries get values other than the expected ones, to show that the read replaced
    // them.
    g_ElevColorParams.StripeColors[19] = stripeTwenty;
    g_ElevColorParams.StripeColors[22] = 0;
    const uint32_t p000Before = PaletteValue(g_PaletteIndex[0]);
    uint32_t mask = 0;
    ASSERT_EQ(ReadCdfFile(TestDataPath("contour", "hand_written.CDF").c_str(), CDF_READ_ALL, &mask, &lookAt), 1);

    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_EQ(p.ColorScheme, 1u);
    EXPECT_EQ(p.WaterMode, -1);
    EXPECT_EQ(p.WaterTransparent, 0u);
    EXPECT_DOUBLE_EQ(p.CentreElev, 105.25);
    EXPECT_DOUBLE_EQ(p.WaterLevel, 100.125);
    EXPECT_DOUBLE_EQ(p.PlaneY, -9876.54321);
    EXPECT_DOUBLE_EQ(p.PlaneDirection, 300.0);
    EXPECT_EQ(p.InclinedReference, 1u);
    EXPECT_EQ(p.StripeColors[0], 0x112233);
    EXPECT_EQ(p.StripeColors[19], 0xA0B0C0) << "lower-case digits read as hexadecimal";
    EXPECT_EQ(p.StripeColors[21], 0x010203) << "c122 was read: the missing c124 leaves it";
    EXPECT_EQ(p.StripeColors[22], 0xA0B0C0) << "no c123: the highest band stands in";
    EXPECT_EQ(p.GradientColors[0], 0xFF0000u);
    EXPECT_EQ(p.BirdsEyeColors[7], 0xABCDEFu) << "a spare entry is read when present";
    EXPECT_EQ(p.SlopeColors[11], 0xFEDCBA);

    EXPECT_DOUBLE_EQ(g_ViewCenterX, 5000.1234);
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_ShowRnd, 0);
    EXPECT_EQ(g_RndDotSize, dotSize) << "a dot size code outside 0-3 leaves the setting";
    EXPECT_EQ(g_ShowElevColor, 1);
    EXPECT_EQ(lookAt.requested, 1);
    EXPECT_DOUBLE_EQ(lookAt.targetZ, 123.456);
    EXPECT_DOUBLE_EQ(lookAt.sideViewOffset, 7.5);
    EXPECT_EQ(PaletteValue(g_PaletteIndex[0]), p000Before);
    EXPECT_EQ(g_Palette[g_PaletteIndex[1]].red, 0xFF);
    EXPECT_EQ(g_Palette[g_PaletteIndex[1]].blue, 0x00);
    EXPECT_EQ(g_Palette[g_PaletteIndex[21]].green, 0xFF);
    // The bits 0x200, 0x1000, 0x2000 and 0x4000 are absent, so the file gave no v010, v014, v015
    // or v017. The exact match also catches a bit reported for a key that is not there.
    EXPECT_EQ(mask, 0x1u | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x400 | 0x800 | CDF_MASK_SIDE_VIEW);
}

TEST_F(CdfFileTest, EachViewKeyReportsItsMaskBit)
{
    struct Case {
        const char* line;
        uint32_t bit;
    };
    // Some keys share a bit: v011, v012 and v016 give 0x400, the three side view keys v018 to v020
    // give 0x8000, and palette keys give the 0x100 of v009. p000 reports its bit although its
    // colour is not taken over. v021 and the colour keys give none.
    const Case cases[] = {
        {"v001, 1.0", 0x1},   {"v002, 1.0", 0x2},     {"v003, 1.0", 0x4},     {"v004, 1.0", 0x8},
        {"v005, 1.0", 0x10},  {"v006, 1", 0x20},      {"v007, 1", 0x40},      {"v008, 1", 0x80},
        {"v009, 1", 0x100},   {"v010, 1", 0x200},     {"v011, 1", 0x400},     {"v012, 1", 0x400},
        {"v013, 1", 0x800},   {"v014, 1", 0x1000},    {"v015, 1", 0x2000},    {"v016, 1", 0x400},
        {"v017, 1", 0x4000},  {"v018,1", 0x8000},     {"v019,1.0", 0x8000},   {"v020,1.0", 0x8000},
        {"v021, 1", 0},       {"p005,FFFFFF", 0x100}, {"p000,FFFFFF", 0x100}, {"d001, 2", 0},
        {"c101,FFFFFF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts non-zero in bits the case does not expect, so the reader has to clear the mask
        // and not merely add to it.
        uint32_t mask = 0xDEAD;
        ASSERT_EQ(ReadCdfFile(FileOf(c.line).c_str(), CDF_READ_ALL, &mask, &lookAt), 1);
        EXPECT_EQ(mask, c.bit);
    }
}

TEST_F(CdfFileTest, OnlyColourKeysGiveMaskZero)
{
    uint32_t mask = 1;
    ASSERT_EQ(ReadCdfFile(FileOf("d001, 2\nd006, 10.0\nc101,FF0000").c_str(), CDF_READ_ALL, &mask, &lookAt), 1);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 2u);
}

TEST_F(CdfFileTest, AColoursOnlyReadChangesNeitherTheViewNorThePalette)
{
    const uint32_t paletteBefore = PaletteValue(g_PaletteIndex[1]);
    g_ViewCenterX = 1.0;
    g_View3D = 0;
    uint32_t mask = 7;
    // Two colour keys followed by view, side view and palette keys. In a full read the latter
    // would set mask bits; here they must have no effect at all.
    const std::string path = FileOf("d001, 3\nc401,ABCDEF\nv001, 999.0\nv006, 1\nv018,1\np001,123456");
    ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_COLORS_ONLY, &mask, &lookAt), 1);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 3u);
    EXPECT_EQ(g_ElevColorParams.SlopeColors[0], 0xABCDEF);
    EXPECT_DOUBLE_EQ(g_ViewCenterX, 1.0);
    EXPECT_EQ(g_View3D, 0);
    EXPECT_EQ(lookAt.requested, 0);
    EXPECT_EQ(PaletteValue(g_PaletteIndex[1]), paletteBefore);
}

TEST_F(CdfFileTest, OutOfRangeOrMalformedEntriesLeaveTheFieldsAsTheyWere)
{
    stElevColorParams& p = g_ElevColorParams;
    p.ColorScheme = 1;
    p.InclinedReference = 1;
    p.CentreElev = 5.0;
    p.Shading = 7;
    p.WaterMode = 3;
    // 4 and -1 are outside what d001 takes, and the lines after d021 are no usable keys: a leading
    // comma, a key cut short, a comment, unknown numbers and letters. The last line is good and
    // turns Shading from 7 to 1, which proves that the reader got that far.
    const std::string path =
        FileOf("d001, 4\nd001,-1\nd021, 2\n,d006,1\nd06\n;d006, 9\nd099, 5\nq006, 9\nd0x6, 9\nd003, 1");
    // The mask pointer may be null when the caller does not need the bits.
    ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_ALL, nullptr, &lookAt), 1);
    EXPECT_EQ(p.ColorScheme, 1u);
    EXPECT_EQ(p.InclinedReference, 1u);
    EXPECT_DOUBLE_EQ(p.CentreElev, 5.0);
    EXPECT_EQ(p.Shading, 1) << "the lines passed over end no reading";
}

// Each bad field as the value of each kind of key, behind a good line: the
// file is refused with the line and the reason, and no setting changes, not
// even the one of the good line. A key without its value is no key line: it is
// passed over.
TEST_F(CdfFileTest, AValueThatIsNotWholeRefusesTheFile)
{
    struct Key {
        const char* key;
        // Fetches the setting behind the key as a double, so decimals, whole numbers, flags and
        // colours are compared in one way. A 24-bit colour fits a double exactly.
        std::function<double()> setting;
    };
    const Key keys[] = {
        {"d006", [] { return g_ElevColorParams.CentreElev; }},
        {"d003", [] { return double(g_ElevColorParams.Shading); }},
        {"v001", [] { return g_ViewCenterX; }},
        {"v007", [] { return double(g_ShowTri); }},
        {"c101", [] { return double(g_ElevColorParams.StripeColors[0]); }},
        {"p001", [] { return double(PaletteValue(g_PaletteIndex[1])); }},
    };
    ReportRecorder reports;
    // SetUp does not assign these two, so the test keeps their values and puts them back at its
    // end.
    const double centreX = g_ViewCenterX;
    const int32_t showTri = g_ShowTri;
    g_ElevColorParams.CentreElev = 5.0;
    g_ElevColorParams.Shading = 7;
    // The field of the good line "d007, 42.0" that stands before each bad one. It must still be
    // 8.0 after a refusal, so the reader may apply nothing until the whole file has proved good.
    g_ElevColorParams.HighElev = 8.0;
    g_ViewCenterX = 11.0;
    g_ShowTri = 0;
    g_ElevColorParams.StripeColors[0] = 0x010203;
    for (const Key& k : keys) {
        const double before = k.setting();
        const bool colour = k.key[0] == 'c' || k.key[0] == 'p';
        std::vector<stBadField> tried = BadNumberFields();
        // Two fields bad only as colours: one has letters beyond F, the other a digit more than
        // the six of a colour.
        if (colour) tried.insert(tried.end(), {{"letters", "12ZZ56"}, {"seven digits", "1234567"}});
        for (const stBadField& bad : tried) {
            const std::string field = bad.text;
            // "12abc" and "1e400" are colours in hexadecimal digits.
            const bool hexDigits = !field.empty() && field.size() <= 6 &&
                                   field.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            // For a colour key, up to six hexadecimal digits are a good value and would not be
            // refused, so they are left out.
            if ((colour && hexDigits) || field.empty()) continue;   // empty: the key alone, below
            SCOPED_TRACE(std::string(k.key) + "," + field);
            reports.ClearMessageBoxes();
            uint32_t mask = 0xDEAD;
            const std::string path = FileOf("d007, 42.0\n" + std::string(k.key) + "," + field);
            ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_ALL, &mask, &lookAt), 0);
            EXPECT_EQ(k.setting(), before);
            EXPECT_EQ(g_ElevColorParams.HighElev, 8.0);
            EXPECT_EQ(mask, 0u);
            ASSERT_EQ(reports.MessageBoxes().size(), 1u);
            const std::string& said = reports.MessageBoxes()[0].text;
            EXPECT_NE(said.find(path), std::string::npos) << said;
            EXPECT_NE(said.find(U8(u8"2 行目: ")), std::string::npos) << said;
        }
        SCOPED_TRACE(std::string(k.key) + ": the value past the end of the line");
        reports.ClearMessageBoxes();
        uint32_t mask = 0xDEAD;
        // The key stands alone without a comma. The read succeeds, changes nothing and shows no
        // message, unlike a bad value after the comma.
        ASSERT_EQ(ReadCdfFile(FileOf(k.key).c_str(), CDF_READ_ALL, &mask, &lookAt), 1);
        EXPECT_EQ(k.setting(), before);
        EXPECT_EQ(mask, 0u);
        EXPECT_TRUE(reports.MessageBoxes().empty());
    }
    // An empty file changes nothing either.
    const std::string empty = dir.File("empty.CDF");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    uint32_t mask = 0xDEAD;
    ASSERT_EQ(ReadCdfFile(empty.c_str(), CDF_READ_ALL, &mask, &lookAt), 1);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(g_ElevColorParams.CentreElev, 5.0);
    g_ViewCenterX = centreX;
    g_ShowTri = showTri;
}

TEST_F(CdfFileTest, OlderFilesTakeTheOutOfRangeColoursFromTheEndBands)
{
    stElevColorParams& p = g_ElevColorParams;
    // A file with neither c122 nor c123 nor c124. The colour below the range is taken from c101,
    // the first band, and the one above from c120, the last.
    const std::string path = FileOf("c101,010101\nc120,202020");
    ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_ALL, nullptr, &lookAt), 1);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_BELOW], 0x010101);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_ABOVE], 0x202020);
    // No reset between the two reads: BELOW must keep 0x010101 from the first file and not take
    // the new c101, 0x030303. ABOVE comes straight from c123.
    ASSERT_EQ(ReadCdfFile(FileOf("c101,030303\nc123,404040\nc124,000000").c_str(), CDF_READ_ALL, nullptr, &lookAt), 1);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_BELOW], 0x010101) << "with c124 present, entry 22 is left";
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_ABOVE], 0x404040);
}

TEST_F(CdfFileTest, ALongLineIsOneLine)
{
    // A comment of 79 characters and more on the same line: all of it is the comment.
    g_ElevColorParams.CentreElev = 5.0;
    // The semicolon and 78 letters make 79 characters. A reader that cut lines at that length
    // would see "d006, 42.0" as a line of its own and set CentreElev to 42. The d007 line shows
    // that reading goes on properly after the long one.
    const std::string path = FileOf(";" + std::string(78, 'x') + "d006, 42.0\nd007, 43.0");
    ASSERT_EQ(ReadCdfFile(path.c_str(), CDF_READ_ALL, nullptr, &lookAt), 1);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.CentreElev, 5.0);
    EXPECT_DOUBLE_EQ(g_ElevColorParams.HighElev, 43.0);
}

TEST_F(CdfFileTest, AMissingFileClearsOnlyTheMaskAndThePendingSideView)
{
    // Set beforehand, to show that a failed read also withdraws a side view still waiting from an
    // earlier one.
    lookAt.requested = 1;
    g_ElevColorParams.ColorScheme = 2;
    uint32_t mask = 5;
    EXPECT_EQ(ReadCdfFile(dir.File("none.CDF").c_str(), CDF_READ_ALL, &mask, &lookAt), 0);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(lookAt.requested, 0);
    EXPECT_EQ(g_ElevColorParams.ColorScheme, 2u);
    EXPECT_EQ(g_DisplayFileRead, 0);
}

TEST_F(CdfFileTest, AFailedWriteLeavesTheExistingFileWhole)
{
    const std::string path = dir.File("kept.CDF");
    ASSERT_TRUE(WriteFileBytes(path, "d001, 1\r\n"));
    // The disk fills up only after 100 bytes, so the writer gets started and breaks off in the
    // middle of its text.
    SimulateDiskFullAfterBytes(100);
    EXPECT_EQ(WriteCdfFile(path.c_str(), lookAt), -1);
    // Switched off before the second write, so that one can fail only because its folder does not
    // exist.
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(path), "d001, 1\r\n");
    EXPECT_EQ(WriteCdfFile(dir.File("no-such-folder/x.CDF").c_str(), lookAt), -1);
    // Counts everything left in the scratch folder; kept.CDF must be the only entry after both
    // failures.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

// The reader swept over files one slip away from a good one
// (tests/support/ReaderMutations.h): refused naming its file and line with
// every setting as it was, or read as exactly the settings the file holds.
// A line that is no key line (a tab where the comma goes) is passed over, as
// the malformed entries above are: that change is not tried.
TEST_F(CdfFileTest, MutationSweep)
{
    ReportRecorder reports;
    const std::string path = dir.File("sweep.CDF");
    // Takes all settings as the numbers in the text the writer would produce from them, so two
    // states can be compared as plain vectors.
    const auto settings = [&] {
        stCdfLookAt at = lookAt;
        return reader_mutations::NumbersOf(FormatCdfText(at));
    };
    const reader_mutations::Reader read = [&](const std::string& text) {
        // Every changed text starts from the same state, or settings left by the one before would
        // look like values read. The view centre is cleared separately because SetUp does not
        // assign it and the sample sets it through v001.
        SetUp();
        g_ViewCenterX = 0;
        // Must be taken after the reset and before the read, as a refusal is judged by comparing
        // with it.
        const std::vector<double> before = settings();
        reports.ClearMessageBoxes();
        WriteFileBytes(path, text);
        uint32_t mask = 0;
        if (ReadCdfFile(path.c_str(), CDF_READ_ALL, &mask, &lookAt) != 1) {
            // A refusal counts as proper only with exactly one message, the path in it and all
            // settings unchanged. Otherwise 0 is passed on in place of the line number.
            const bool named = reports.MessageBoxes().size() == 1 &&
                               reports.MessageBoxes()[0].text.find(path) != std::string::npos && settings() == before;
            return reader_mutations::Refused(named ? reader_mutations::LineNamedIn(reports.MessageBoxes()[0].text) : 0);
        }
        return reader_mutations::Whole(settings());
    };
    // The good text to be changed: a whole number, padded decimals, a view key and two side view
    // keys without a blank after the comma, so that the slips fall on each of these forms.
    reader_mutations::Family cdf{"CDF", "d003, 1\r\nd006,   105.250\r\nd022,  1234.56789\r\nv001,     5000.1234\r\n"
                                        "v019,123.456\r\nv020,7.5\r\n",
                                 false, ',', read};
    cdf.ruled = [](const std::string& change, const std::string&) { return change == "tab separator"; };
    EXPECT_EQ(reader_mutations::Sweep(cdf, reader_mutations::ALL_SLIPS), "");
}
