// The point writers given a small set of awkward values (plane coordinates at
// and beyond the plane extents, a negative zero, thirds, values that round up
// one more digit, names of double-byte characters or holding a separator,
// flags at their limits) and read back with this program's own reader of each
// format: every number comes back as the point holds it to the format's
// decimals, every name as the reader keeps it, or the write refuses. No text
// holds a negative zero ("-0.000"), "nan" or "inf".

#include "exchange/CustomTextWrite.h"
#include "exchange/DxfWriter.h"
#include "exchange/ExportFile.h"
#include "exchange/NmeaConvert.h"
#include "exchange/PointLines.h"
#include "exchange/SimaExport.h"
#include "exchange/TraceMaster.h"

#include "alignment/RouteText.h"
#include "app/DocFileFormats.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfStore.h"
#include "platform/fs/FileStream.h"
#include "platform/kernel/GlobalMemory.h"
#include "mesh/MeshModel.h"
#include "tests/exchange/CustomTextFixture.h"
#include "tests/exchange/SurfaceFixture.h"
#include "tests/exchange/TextLines.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriterSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace writer_sweep;

// The awkward set. Names stay within the 8 bytes every point format holds.
std::vector<stTestPoint> AwkwardPoints()
{
    return {
        {-299999.9995, 299999.9995, -0.0, KANA8},
        {1e7, -1e7, 1.0 / 3, "A,B"},
        {-1e7, 1e7, 9999.9995, "A\"B"},
        {0.1 + 0.2, -1.0 / 3, -1234.56789, "A B"},
        {-0.0, -0.00004, -0.0004, "A;B"},
        {12.3456789012345, -98765.4321098765, -0.00049, "\"AB\""},
        {-0.0000499, 0.0004999, 99999.9995, "X"},
    };
}

// A name as a point reader keeps it from a field.
std::string KeptName(const char* text, size_t length)
{
    char kept[RND_NAME_BYTES] = {};
    CutImportName(text, length, kept);
    return kept;
}

// The custom text export's start settings (all points written) and the awkward set.
class WriterSweepTest : public CustomTextOutTest {
protected:
    void SetUp() override
    {
        CustomTextOutTest::SetUp();
        LoadTestPoints(AwkwardPoints());
        g_TextOutValidOnly = 0;
    }
    // The lines of a written file of one line per point, its numbers checked.
    std::vector<std::string> PointLines(const std::string& path)
    {
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(BadNumberText(text), "") << text;
        std::vector<std::string> lines = Lines(text);
        EXPECT_EQ(static_cast<int32_t>(lines.size()), g_RndCount) << text;
        lines.resize(static_cast<size_t>(g_RndCount));
        return lines;
    }
};

} // namespace

// SIMA coordinate records, read back by the SIMA reader of the point import.
TEST_F(WriterSweepTest, SimaPoints)
{
    const std::string path = dir.File("out.sim");
    ASSERT_EQ(WriteSimaFile(path.c_str(), 0, 1, 0), SIMA_WRITTEN);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(BadNumberText(text), "") << text;
    int32_t i = 0;
    for (std::string line : Lines(text)) {
        stParsedPoint p;
        if (ParseTextLine(IMPORT_KIND_SIMA, line.data(), line.size(), &p) != LINE_POINT) continue;
        ASSERT_LT(i, g_RndCount) << line;
        const stRndPoint& held = g_RndPoints[++i];
        SCOPED_TRACE(line);
        ExpectHeld(p.x, held.X, 3, "X");
        ExpectHeld(p.y, held.Y, 3, "Y");
        ExpectHeld(p.z, held.Z, 3, "Z");
        const std::string name = CommaFreeName(held.name);
        EXPECT_EQ(KeptName(p.name, p.nameLength), KeptName(name.data(), name.size()));
    }
    EXPECT_EQ(i, g_RndCount);
}

// The custom point text, comma- and blank-separated, plain and rounded to
// centimetres, read back by the layout reader.
TEST_F(WriterSweepTest, CustomPointText)
{
    const std::vector<int32_t> ids = {COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z};
    for (const char* file : {"out.csv", "out.xyz"})
        for (uint8_t roundCm : {0, 1}) {
            SCOPED_TRACE(std::string(file) + (roundCm ? " in centimetres" : ""));
            g_TextOutRoundCm = roundCm;
            const std::string path = dir.File(file);
            int32_t count = 0;
            ASSERT_EQ(WriteCustomPointText(path.c_str(), Columns({COLUMN_NAME, COLUMN_X, COLUMN_Y, COLUMN_Z}), &count),
                      TEXT_OUT_WRITTEN);
            const std::vector<std::string> lines = PointLines(path);
            for (int32_t i = 1; i <= g_RndCount; ++i) {
                std::string line = lines[static_cast<size_t>(i - 1)];
                SCOPED_TRACE(line);
                std::vector<stFieldSpan> spans;
                stParsedPoint p;
                ASSERT_EQ(ParseSeparatedLine(line.data(), line.size(), ids, spans, &p), LINE_POINT);
                const stRndPoint& held = g_RndPoints[i];
                const int decimals = roundCm ? 2 : 4;
                ExpectHeld(p.x, held.X, decimals, "X");
                ExpectHeld(p.y, held.Y, decimals, "Y");
                ExpectHeld(p.z, held.Z, decimals, "Z");
                EXPECT_EQ(KeptName(p.name, p.nameLength), KeptName(held.name, std::strlen(held.name)));
            }
        }
}

// The point file's fixed columns: each line either holds the point exactly
// (four decimals for X and Y, three for Z, the flags whole) or is refused.
TEST_F(WriterSweepTest, PointFileLines)
{
    std::vector<stTestPoint> points = AwkwardPoints();
    const int16_t flags1[] = {0, 999, -99, 1000, -100, 32767, -32768};
    for (size_t k = 0; k < points.size(); ++k) points[k].flag1 = flags1[k];
    LoadTestPoints(points);
    g_RndPoints[2].flag2 = 255;
    g_RndPoints[3].flag3 = 9;
    g_RndPoints[4].flag3 = -1;
    g_RndPoints[5].flag2 = 100;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& held = g_RndPoints[i];
        char line[RND_LINE_BYTES];
        const bool exact = FormatRndLine(&held, line);
        const std::string text(line, RND_LINE_CHARS);
        SCOPED_TRACE(text);
        if (!exact) {
            EXPECT_NE(text.find('*'), std::string::npos);
            continue;
        }
        EXPECT_EQ(BadNumberText(text), "");
        stRndPoint back;
        ASSERT_TRUE(ParseRndLine(line, RND_LINE_CHARS, &back));
        ExpectHeld(back.X, held.X, RND_XY_DECIMALS, "X");
        ExpectHeld(back.Y, held.Y, RND_XY_DECIMALS, "Y");
        ExpectHeld(back.Z, held.Z, RND_Z_DECIMALS, "Z");
        EXPECT_EQ(back.flag1, held.flag1);
        EXPECT_EQ(back.flag2, held.flag2);
        EXPECT_EQ(back.flag3, held.flag3);
        EXPECT_STREQ(back.name, held.name);
    }
}

// DXF points and texts of the names, read back by the drawing reader (X from
// group 20, Y from 10, Z from 30), each with five decimals.
TEST_F(WriterSweepTest, DxfPointsAndTexts)
{
    const std::string path = dir.File("out.dxf");
    ASSERT_EQ(DxfOpen(path.c_str(), 1), 0);
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        ASSERT_EQ(DxfWritePoint(p.X, p.Y, p.Z, 7, 0), 0);
        ASSERT_EQ(DxfWriteText(p.X, p.Y, p.Z, -0.0, 1.0 / 3, p.name, 7, 0), 0);
    }
    ASSERT_EQ(DxfClose(), 0);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(BadNumberText(text), "");

    DiscardDxfStore();
    stDxfReadReport report;
    ASSERT_EQ(ReadDxfIntoStore(path.c_str(), stDxfReadOptions{}, {}, &report), DxfReadResult::Ok);
    EXPECT_FALSE(report.Any());
    ASSERT_EQ(g_DxfVertexCount, 2 * g_RndCount);
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& held = g_RndPoints[i];
        for (int32_t k : {2 * i - 1, 2 * i}) {
            SCOPED_TRACE(k);
            ExpectHeld(v[k].origX, held.X, 5, "group 20");
            ExpectHeld(v[k].origY, held.Y, 5, "group 10");
            ExpectHeld(v[k].Z, held.Z, 5, "group 30");
        }
        EXPECT_STREQ(v[2 * i].text, held.name);
    }
    GlobalUnlock(g_DxfVertices);
    DiscardDxfStore();
}

// A value that is not finite (a damaged mesh or TIN could hold one) was written
// "nan" or "inf", a drawing no reader takes: the writer refuses the file, naming
// the record and its group, and a file of that name stays as it was.
TEST_F(WriterSweepTest, DxfRefusesAValueThatIsNotFinite)
{
    const std::string path = dir.File("out.dxf");
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(bad);
        WriteFileBytes(path, "as it was");
        ASSERT_EQ(DxfOpen(path.c_str(), 1), 0);
        ASSERT_EQ(DxfWritePoint(1, 2, 3, 7, 0), 0);
        EXPECT_EQ(DxfWriteLine(1, 2, 3, 4, bad, 6, 7, 0), -1);
        EXPECT_EQ(DxfWritePoint(1, 2, 3, 7, 0), -1);
        EXPECT_EQ(DxfClose(), -1);
        EXPECT_EQ(ReadFileBytes(path), "as it was");
        const std::string why = DxfRefusalText();
        EXPECT_EQ(why.find("2 "), 0u) << why;
        EXPECT_NE(why.find("LINE"), std::string::npos) << why;
        EXPECT_NE(why.find(" 11 "), std::string::npos) << why;
    }
    ASSERT_EQ(DxfOpen(path.c_str(), 1), 0);
    EXPECT_EQ(DxfRefusalText(), "");
    DxfAbandon();
}

// The TIN coordinate text: nine numbers of 16 columns a line, the three
// corners of a triangle, each read back from its columns.
TEST_F(WriterSweepTest, TinCoordinateText)
{
    LoadTestTin({{1, 2, 3}, {4, 5, 6}, {5, 6, 7}});
    for (int32_t eastingFirst : {0, 1}) {
        SCOPED_TRACE(eastingFirst);
        const std::string path = dir.File("tin.txt");
        ASSERT_EQ(WriteTinCoordinateLines(path.c_str(), g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount,
                                          eastingFirst),
                  0);
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(BadNumberText(text), "") << text;
        const std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), 3u) << text;
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            ASSERT_EQ(line.size(), 9u * 16);
            double v[9];
            for (int k = 0; k < 9; ++k) ASSERT_EQ(ReadColumnNumber(line, 16 * k + 1, 16 * k + 16, &v[k]), NUMBER_OK);
            for (int c = 0; c < 3; ++c) {
                // The corner the line holds is one of the points, to three decimals.
                const double x = v[3 * c + (eastingFirst ? 1 : 0)], y = v[3 * c + (eastingFirst ? 0 : 1)];
                bool found = false;
                for (int32_t i = 1; i <= g_RndCount && !found; ++i) {
                    const stRndPoint& p = g_RndPoints[i];
                    found = std::fabs(x - p.X) <= 0.0005 + 1e-9 && std::fabs(y - p.Y) <= 0.0005 + 1e-9 &&
                            std::fabs(v[3 * c + 2] - p.Z) <= 0.0005 + 1e-9;
                }
                EXPECT_TRUE(found) << "corner " << c;
            }
        }
    }
}

// The mesh elevation text, comma-separated and numbered, of nodes at the
// awkward positions.
TEST_F(WriterSweepTest, MeshElevationText)
{
    std::vector<stMeshCell> cells(static_cast<size_t>(g_RndCount) + 1);
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        stMeshCell& m = cells[static_cast<size_t>(i)];
        m = stMeshCell{};
        m.X = g_RndPoints[i].X;
        m.Y = g_RndPoints[i].Y;
        m.Z = g_RndPoints[i].Z;
        m.ZFlag = 1;
    }
    for (bool numbered : {false, true}) {
        SCOPED_TRACE(numbered);
        const std::string path = dir.File("mesh.txt");
        ASSERT_EQ(WriteMeshElevationLines(path.c_str(), cells.data(), g_RndCount, 1, numbered, true), 0);
        const std::vector<std::string> lines = PointLines(path);
        for (int32_t i = 1; i <= g_RndCount; ++i) {
            std::string line = lines[static_cast<size_t>(i - 1)];
            SCOPED_TRACE(line);
            stParsedPoint p;
            if (numbered) line = line.substr(line.find(' '));
            ASSERT_EQ(ParseDelimitedLine(line.data(), line.size(), true, &p), LINE_POINT);
            ExpectHeld(p.x, g_RndPoints[i].X, 3, "X");
            ExpectHeld(p.y, g_RndPoints[i].Y, 3, "Y");
            ExpectHeld(p.z, g_RndPoints[i].Z, 3, "Z");
        }
    }
}

// The contour writers (SIMA coordinate records, SUNMAP, Trace Master) of a
// contour work file whose parts lie at the awkward positions and levels: each
// writes only numbers without a negative zero, or refuses (SUNMAP: a number
// wider than its columns).
TEST_F(WriterSweepTest, ContourWriters)
{
    std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", dir.File("work.CT1").c_str());
    CContourWorkFiles files;
    const double leading[CONTOUR_LEADING_RECORDS] = {-0.0004, 9999.9995, 0.5, 5};
    ASSERT_TRUE(files.Open(g_ContourTempPath1, dir.File("work.CT2").c_str(), false, leading));
    const double x1[] = {-0.0, -0.0004, 1.0 / 3}, y1[] = {-0.00004, 0.0, -2.0 / 3};
    const double x2[] = {-299999.9995, -299999.9}, y2[] = {299999.9995, 299999.9};
    ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, -0.0004, x1, y1, 3));
    ASSERT_TRUE(files.WritePart(CONTOUR_CODE_STRAIGHT, 9999.9995, x2, y2, 2));
    ASSERT_TRUE(files.Close());
    LoadTestPoints({{-0.0004, -0.0, -0.0, "A"}, {1.0 / 3, 2.0 / 3, 1, "B"}});

    const std::string sima = dir.File("c.sim");
    ASSERT_EQ(WriteSimaFile(sima.c_str(), 1, 0, 1), SIMA_WRITTEN);
    EXPECT_EQ(BadNumberText(ReadFileBytes(sima)), "") << ReadFileBytes(sima);

    const std::string sunmap = dir.File("c.dat");
    double wide = 0;
    const int r = WriteSunmapFile(sunmap.c_str(), 500, 1, 2, 3, 4, &wide);
    ASSERT_TRUE(r == SIMA_WRITTEN || r == SUNMAP_TOO_WIDE) << r;
    if (r == SIMA_WRITTEN) EXPECT_EQ(BadNumberText(ReadFileBytes(sunmap)), "") << ReadFileBytes(sunmap);

    std::snprintf(g_TraceOutputPath, sizeof g_TraceOutputPath, "%s", dir.File("c.trc").c_str());
    double x0 = 0, y0 = 0;
    TraceMasterOrigin(&x0, &y0);
    ASSERT_EQ(WriteTraceMasterFile(x0, y0, 500, "A", -0.0004, -0.0, "B", 1.0 / 3, 2.0 / 3), TRACE_WRITTEN);
    EXPECT_EQ(BadNumberText(ReadFileBytes(g_TraceOutputPath)), "") << ReadFileBytes(g_TraceOutputPath);
    g_TraceOutputPath[0] = '\0';
    g_ContourTempPath1[0] = '\0';
}

// The NMEA track's point, alignment and route files of fixes at the awkward
// positions, the points and the alignment read back by their readers.
TEST_F(WriterSweepTest, NmeaTrackFiles)
{
    std::vector<stNmeaFix> fixes;
    for (int32_t i = 1; i <= g_RndCount; ++i) fixes.push_back({g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z, 1});
    const std::string rnd = dir.File("t.RND"), alg = dir.File("t.ALG"), rut = dir.File("t.RUT");
    ASSERT_TRUE(WriteNmeaRandom(rnd.c_str(), fixes));
    ASSERT_TRUE(WriteNmeaAlignment(alg.c_str(), fixes));
    ASSERT_TRUE(WriteNmeaRoute(rut.c_str(), fixes));
    for (const std::string& path : {rnd, alg, rut}) EXPECT_EQ(BadNumberText(ReadFileBytes(path)), "") << path;

    FILE* fp = kfopen(rnd.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::vector<stRndPoint> read(static_cast<size_t>(g_RndCount) + RND_READ_HEADROOM + 2);
    stRndReadCount count;
    int32_t zone = 0;
    ReadRndLines(fp, &count, &zone, g_RndCount + 2, read.data());
    std::fclose(fp);
    ASSERT_EQ(count.count, g_RndCount);
    stAlgFile file;
    stFileCheck why;
    ASSERT_TRUE(ParseAlgText(ReadFileBytes(alg), 100, &file, &why)) << ReadFileBytes(alg);
    ASSERT_EQ(static_cast<int32_t>(file.ips.size()), g_RndCount);
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        SCOPED_TRACE(i);
        const stRndPoint& held = g_RndPoints[i];
        ExpectHeld(read[static_cast<size_t>(i - 1)].X, held.X, 4, "X");
        ExpectHeld(read[static_cast<size_t>(i - 1)].Y, held.Y, 4, "Y");
        ExpectHeld(read[static_cast<size_t>(i - 1)].Z, held.Z, 3, "Z");
        ExpectHeld(file.ips[static_cast<size_t>(i - 1)].x, held.X, 5, "IP X");
        ExpectHeld(file.ips[static_cast<size_t>(i - 1)].y, held.Y, 5, "IP Y");
    }
}
