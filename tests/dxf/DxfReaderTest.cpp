// The background-drawing reader against fixtures whose records were computed
// with an independent DXF library (data/make_fixtures.py), and its failure paths.

#include "background/RasterTracer.h"
#include "app/DocFileShared.h"
#include "app/UnsavedParts.h"
#include "dxf/DxfGeometry.h"
#include "dxf/DxfGeoref.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReadCommand.h"
#include "dxf/DxfSpline.h"
#include "exchange/TextLineSource.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "render/DxfSnap.h"
#include "tests/support/BadFields.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/PlanView.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <cstring>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct stExpected {
    int kind;
    double x, y, z;
    int colour;
    std::string layer, text;   // CP932
};

std::vector<stExpected> LoadExpected(const char* name)
{
    std::vector<stExpected> out;
    std::istringstream in(ReadFileBytes(TestDataPath("dxf", name)));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        stExpected e{};
        f >> e.kind >> e.x >> e.y >> e.z >> e.colour >> e.layer;
        std::getline(f, e.text);
        if (!e.text.empty() && e.text[0] == ' ') e.text.erase(0, 1);
        e.layer = Utf8ToCp932(e.layer);
        e.text = Utf8ToCp932(e.text);
        out.push_back(e);
    }
    return out;
}

std::vector<stDxfVertex> StoredRecords()
{
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    std::vector<stDxfVertex> out(v + 1, v + 1 + g_DxfVertexCount);
    GlobalUnlock(g_DxfVertices);
    return out;
}

std::string LayerName(int32_t number)
{
    for (const stDxfLayer& l : g_DxfLayers)
        if (l.number == number) return l.name;
    return "?";
}

class DxfReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100, 16);   // small stores: reading grows them
        DiscardDxfStore();
    }
    void TearDown() override { DiscardDxfStore(); }
    TestTempDir m_dir;
};

struct stFixtureCase {
    const char* dxf;
    const char* expected;
    int axisMode;
    int unit;
    bool crlf;
};

TEST_F(DxfReaderTest, FixturesReadIntoExactlyTheirRecords)
{
    const stFixtureCase cases[] = {
        {"entities.dxf", "expected_entities.txt", 0, 0, false},
        {"entities.dxf", "expected_entities.txt", 1, 0, false},
        {"entities.dxf", "expected_entities.txt", 0, 0, true},
        {"utf8_r2010.dxf", "expected_utf8_r2010.txt", 0, -1, false},
        {"utf8_r2010.dxf", "expected_utf8_r2010.txt", 1, -1, true},
    };
    for (const stFixtureCase& c : cases) {
        SCOPED_TRACE(std::string(c.dxf) + " axis " + std::to_string(c.axisMode) + (c.crlf ? " CR LF" : ""));
        DiscardDxfStore();
        std::string path = TestDataPath("dxf", c.dxf);
        if (c.crlf) {
            std::string bytes, lf = ReadFileBytes(path);
            for (char ch : lf) {
                if (ch == '\n') bytes += '\r';
                bytes += ch;
            }
            path = m_dir.File("crlf.dxf");
            ASSERT_TRUE(WriteFileBytes(path, bytes));
        }
        stDxfReadOptions opt;
        opt.axisMode = c.axisMode;
        opt.unit = c.unit;
        ASSERT_EQ(ReadDxfIntoStore(path.c_str(), opt), DxfReadResult::Ok);
        const std::vector<stExpected> want = LoadExpected(c.expected);
        const std::vector<stDxfVertex> got = StoredRecords();
        ASSERT_EQ(got.size(), want.size());
        const double scale = c.unit == -1 ? 0.001 : 1.0;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            const stExpected& w = want[i];
            const double X = (c.axisMode == 0 ? w.y : w.x) * scale, Y = (c.axisMode == 0 ? w.x : w.y) * scale;
            EXPECT_EQ(got[i].kind, w.kind);
            EXPECT_NEAR(got[i].X, X, 1e-7);
            EXPECT_NEAR(got[i].Y, Y, 1e-7);
            EXPECT_NEAR(got[i].Z, w.z * scale, 1e-7);
            EXPECT_EQ(got[i].origX, got[i].X);
            EXPECT_EQ(got[i].colour, w.colour);
            EXPECT_EQ(LayerName(got[i].layer), w.layer);
            EXPECT_EQ(std::string(got[i].text), w.text);
        }
        EXPECT_EQ(g_DxfFirstOfFile, 1);
        EXPECT_EQ(g_DxfElementCount, g_DxfVertexCount);
        EXPECT_EQ(g_DxfGeoref.dxfLoaded, 1);
    }
}

// Feature counts per layer from GDAL's DXF driver (blocks inlined), names as CP932.
// utf8: the file is UTF-8 though its code page says otherwise (that reader goes by the code page).
std::map<std::string, int> OgrLayerCounts(const std::string& path, bool utf8)
{
    std::map<std::string, int> out;
    const std::string cmd = std::string("ogrinfo ") + (utf8 ? "--config DXF_ENCODING UTF-8 " : "") +
                            "-q -dialect SQLite -sql \"SELECT Layer, COUNT(*) AS n FROM entities GROUP BY "
                            "Layer\" '" + path + "' 2>/dev/null";
    std::istringstream text(CommandOutput(cmd));
    std::string layer;
    for (std::string line; std::getline(text, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        if (line.find("Layer (String)") != std::string::npos)
            layer = DecodeDxfUnicodeEscapes(Utf8ToCp932(line.substr(eq + 3)));
        else if (line.find("n (Integer)") != std::string::npos)
            out[layer] = std::atoi(line.c_str() + eq + 3);
    }
    return out;
}

TEST_F(DxfReaderTest, ElementsPerLayerMatchAnIndependentReader)
{
    ASSERT_TRUE(OutsideTools({"ogrinfo"}));
    const std::pair<const char*, bool> files[] = {{"entities.dxf", false}, {"utf8_r2010.dxf", true}, {"spline.dxf", false}};
    for (const auto& [name, utf8] : files) {
        SCOPED_TRACE(name);
        DiscardDxfStore();
        stDxfReadOptions opt;
        opt.ignoreHiddenLayers = 0;   // the other reader keeps hidden layers
        opt.useExtents = 0;           // and has no extents filter
        ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", name).c_str(), opt), DxfReadResult::Ok);
        std::map<std::string, int> ours;
        for (const stDxfVertex& r : StoredRecords())
            if (r.kind != DXF_KIND_CONTINUE) ++ours[LayerName(r.layer)];
        const std::map<std::string, int> theirs = OgrLayerCounts(TestDataPath("dxf", name), utf8);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(ours, theirs);
    }
}

TEST_F(DxfReaderTest, CircleModesGiveTheRingTheCentreOrBoth)
{
    // The fixture's circle: centre (200, 100, 1), radius 5, a ring of 13 records.
    struct Case { int mode; int extra; bool centre; };
    const Case cases[] = {{0, 0, false}, {1, 1 - 13, true}, {2, 1, true}};
    int32_t ringCount = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DiscardDxfStore();
        stDxfReadOptions opt;
        opt.circleMode = c.mode;
        ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "entities.dxf").c_str(), opt), DxfReadResult::Ok);
        if (c.mode == 0) ringCount = g_DxfVertexCount;
        EXPECT_EQ(g_DxfVertexCount, ringCount + c.extra);
        const std::vector<stDxfVertex> got = StoredRecords();
        const bool centre = std::any_of(got.begin(), got.end(), [](const stDxfVertex& r) {
            return r.kind == DXF_KIND_POINT && r.X == 100 && r.Y == 200 && r.Z == 1;
        });
        EXPECT_EQ(centre, c.centre);
    }
}

TEST_F(DxfReaderTest, InsertedTextAnglesFollowTheAxisMode)
{
    // The block text stands at 30 degrees; the insert stretches the block's x
    // by 2 and its y by 3, which turns the text's direction, and turns it by 10.
    const double drawn = std::atan2(3 * std::sin(M_PI / 6), 2 * std::cos(M_PI / 6)) * 180 / M_PI + 10;
    for (const auto& [axisMode, angle] : {std::pair{0, drawn}, std::pair{1, 90 - drawn}}) {
        DiscardDxfStore();
        stDxfReadOptions opt;
        opt.axisMode = axisMode;
        ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "entities.dxf").c_str(), opt), DxfReadResult::Ok);
        const std::vector<stDxfVertex> got = StoredRecords();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().kind, DXF_KIND_TEXT);
        EXPECT_NEAR(got.back().textAngle, angle, 1e-9);
    }
}

TEST_F(DxfReaderTest, SecondFileAppendsAndScalesOnlyItself)
{
    stDxfReadOptions metres;
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "utf8_r2010.dxf").c_str(), metres), DxfReadResult::Ok);
    const int32_t first = g_DxfVertexCount;
    stDxfReadOptions mm;
    mm.unit = -1;
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "utf8_r2010.dxf").c_str(), mm), DxfReadResult::Ok);
    EXPECT_EQ(g_DxfFirstOfFile, first + 1);
    ASSERT_EQ(g_DxfVertexCount, 2 * first);
    const std::vector<stDxfVertex> got = StoredRecords();
    for (int32_t i = 0; i < first; ++i) EXPECT_NEAR(got[first + i].X, got[i].X * 0.001, 1e-12);
}

// The store says whether its drawing carries elevations: a flat drawing added
// to one with elevations keeps the flag, a refused file changes nothing, and
// emptying the store clears it.
TEST_F(DxfReaderTest, StoreKnowsWhetherItsDrawingHasElevations)
{
    const std::string flat = TestDataPath("dxf", "utf8_r2010.dxf"), raised = TestDataPath("dxf", "entities.dxf");
    ASSERT_TRUE(WriteFileBytes(m_dir.File("cut.dxf"), ReadFileBytes(raised).substr(0, 200)));
    const std::string cut = m_dir.File("cut.dxf");
    const struct {
        const char* name;
        std::vector<std::string> files;   // read one after another into an empty store
        int32_t has3D;
    } cases[] = {
        {"flat", {flat}, 0},
        {"with elevations", {raised}, 1},
        {"flat added to elevations", {raised, flat}, 1},
        {"elevations added to flat", {flat, raised}, 1},
        {"file cut in its header", {flat, cut}, 0},
    };
    stDxfReadOptions opt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardDxfStore();
        for (const std::string& f : c.files) ReadDxfIntoStore(f.c_str(), opt);
        EXPECT_EQ(g_DxfHas3D, c.has3D);
    }
    DiscardDxfStore();
    EXPECT_EQ(g_DxfHas3D, 0);
}

// Files the reader refuses leave what the store held before.
TEST_F(DxfReaderTest, BadFilesAreReportedAndKeepTheStore)
{
    stDxfReadOptions opt;
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "utf8_r2010.dxf").c_str(), opt), DxfReadResult::Ok);
    const std::vector<stDxfVertex> before = StoredRecords();
    const size_t layers = g_DxfLayers.size();
    // The drawing held is fitted to the survey through its ".DXI".
    g_DxfGeoref.inForce = 1;
    const std::string heldPath = g_DxfFilePath;
    const int32_t heldFirst = g_DxfFirstOfFile;

    const std::string full = ReadFileBytes(TestDataPath("dxf", "entities.dxf"));
    // A line of 12,000 vertices on a layer of its own: more than the store has room for.
    std::string big = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nNEW\n90\n12000\n";
    for (int k = 0; k < 12000; ++k) big += k % 2 ? "10\n1\n20\n2\n" : "10\n2\n20\n1\n";
    big += "0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* name;
        std::string bytes;
        DxfReadResult result;
        int failAllocations;
    } cases[] = {
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\x00\x00", 24), DxfReadResult::Binary, 0},
        {"bad.dxf", full.substr(0, full.find("\n1e+20\n")) + "\n12abc\n" + full.substr(full.find("\n1e+20\n") + 7),
         DxfReadResult::BadValue, 0},
        {"garbage.dxf", "not a drawing\nat all\n", DxfReadResult::BadValue, 0},
        {"big.dxf", big, DxfReadResult::TooBig, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(m_dir.File(c.name), c.bytes));
        FailNextGlobalAllocations(c.failAllocations);
        EXPECT_EQ(ReadDxfIntoStore(m_dir.File(c.name).c_str(), opt), c.result);
        FailNextGlobalAllocations(0);
        // The earlier drawing is all there, record for record.
        const std::vector<stDxfVertex> after = StoredRecords();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)), 0);
        EXPECT_EQ(g_DxfLayers.size(), layers);
        // It keeps its name, its fit and the first record of its file.
        EXPECT_EQ(std::string(g_DxfFilePath), heldPath);
        EXPECT_EQ(std::string(g_VectorFileName), heldPath);
        EXPECT_EQ(g_DxfGeoref.inForce, 1);
        EXPECT_EQ(g_DxfGeoref.dxfLoaded, 1);
        EXPECT_EQ(g_DxfFirstOfFile, heldFirst);
    }
    EXPECT_EQ(ReadDxfIntoStore(m_dir.File("missing.dxf").c_str(), opt), DxfReadResult::CannotOpen);
    EXPECT_EQ(g_DxfVertexCount, int32_t(before.size()));
    EXPECT_EQ(std::string(g_DxfFilePath), heldPath);
    EXPECT_EQ(g_DxfGeoref.inForce, 1);
    g_DxfGeoref.inForce = 0;

    // With its messages: the reason is told and the caller learns the read failed.
    HeadlessUi ui;
    struct Told { const char* name; int fail; std::string says; };
    const Told told[] = {{"missing.dxf", 0, U8(u8"を読み込めません")}, {"big.dxf", 1, "is too big"},
                         {"bad.dxf", 0, U8(u8"行目: 数値になっていません")}};
    for (const Told& t : told) {
        ui.ClearMessageBoxes();
        FailNextGlobalAllocations(t.fail);
        EXPECT_FALSE(ReadBackgroundDxf(m_dir.File(t.name).c_str(), opt, false));
        FailNextGlobalAllocations(0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u) << t.name;
        EXPECT_NE(ui.MessageBoxes()[0].text.find(t.says), std::string::npos) << ui.MessageBoxes()[0].text;
    }
    EXPECT_EQ(g_DxfVertexCount, int32_t(before.size()));
    // The store still takes the big file once memory is there.
    EXPECT_TRUE(ReadBackgroundDxf(m_dir.File("big.dxf").c_str(), opt, false));
    EXPECT_EQ(g_DxfVertexCount, int32_t(before.size()) + 12000);
}

// The user lets the drawing held go for the file chosen (はい to the question):
// a file that is then refused (binary, no drawing, not there) puts the drawing
// held back record for record, with its layers, its elevations and its unsaved
// mark; a file read replaces it.
TEST_F(DxfReaderTest, ADrawingLetGoForAFileThatIsRefusedComesBack)
{
    stDxfReadOptions opt;
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "utf8_r2010.dxf").c_str(), opt), DxfReadResult::Ok);
    MarkModified(DATA_PART_DRAWINGS);
    const std::vector<stDxfVertex> before = StoredRecords();
    ASSERT_FALSE(before.empty());
    const size_t layers = g_DxfLayers.size();
    const int32_t has3D = g_DxfHas3D, elements = g_DxfElementCount;
    ASSERT_TRUE(WriteFileBytes(m_dir.File("binary.dxf"), std::string("AutoCAD Binary DXF\r\n\x1a\0\x00\x00", 24)));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("garbage.dxf"), "not a drawing\nat all\n"));
    HeadlessUi ui;
    for (const char* name : {"binary.dxf", "garbage.dxf", "missing.dxf"}) {
        SCOPED_TRACE(name);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES});
        EXPECT_FALSE(ReadBackgroundDxf(m_dir.File(name).c_str(), opt, true));
        EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the question, then why the file was refused";
        const std::vector<stDxfVertex> after = StoredRecords();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)), 0);
        EXPECT_EQ(g_DxfLayers.size(), layers);
        EXPECT_EQ(g_DxfHas3D, has3D);
        EXPECT_EQ(g_DxfElementCount, elements);
        EXPECT_NE(ModifiedParts() & DATA_PART_DRAWINGS, 0u);
    }
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(ReadBackgroundDxf(TestDataPath("dxf", "entities.dxf").c_str(), opt, true));
    const std::vector<stDxfVertex> replaced = StoredRecords();
    DiscardDxfStore();
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "entities.dxf").c_str(), opt), DxfReadResult::Ok);
    EXPECT_EQ(replaced.size(), StoredRecords().size());
    MarkUnmodified(DATA_PARTS_ALL);
}

// A drawing whose header says it is drawn in inches, feet, miles, yards or US
// survey feet is read in the unit the user chose, as any drawing is, and the
// user is told the header's unit beside the one the drawing was read in. A
// metric header or none says nothing (metric drawings often name a unit they are
// not drawn in), nor does a header value that is no number.
TEST_F(DxfReaderTest, AnImperialHeaderUnitIsToldAndTheDrawingKeepsTheUnitChosen)
{
    const std::string entities = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n100.5\n20\n200.25\n30\n5\n"
                                 "0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* value;
        int unit;              // the user's choice: -1 mm, 0 m, 1 km
        const char8_t* says;   // the header's unit told; empty: nothing told
    } cases[] = {
        {"2", 0, u8"フィート"},       {"1", -1, u8"インチ"},  {"3", 1, u8"マイル"},
        {"10", 0, u8"ヤード"},        {"21", 0, u8"米国測量フィート"},
        {"4", 0, u8""},               {"6", -1, u8""},        {"0", 0, u8""},
        {"2x", 0, u8""},
    };
    const char* const chosen[] = {"mm", "m", "km"};
    HeadlessUi ui;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " read in " + chosen[c.unit + 1]);
        stDxfReadOptions opt;
        opt.unit = c.unit;
        const std::string plain = m_dir.File("plain.dxf"), headed = m_dir.File("headed.dxf");
        ASSERT_TRUE(WriteFileBytes(plain, entities));
        ASSERT_TRUE(WriteFileBytes(headed, "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::string(c.value) +
                                               "\n0\nENDSEC\n" + entities));
        DiscardDxfStore();
        ASSERT_EQ(ReadDxfIntoStore(plain.c_str(), opt), DxfReadResult::Ok);
        const std::vector<stDxfVertex> want = StoredRecords();
        DiscardDxfStore();
        ui.ClearMessageBoxes();
        ASSERT_TRUE(ReadBackgroundDxf(headed.c_str(), opt, false));
        const std::vector<stDxfVertex> got = StoredRecords();
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(stDxfVertex)), 0);
        if (!*c.says) {
            EXPECT_TRUE(ui.MessageBoxTexts().empty());
            continue;
        }
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        const std::string said = ui.MessageBoxTexts()[0];
        EXPECT_EQ(said.find(headed), 0u) << said;
        EXPECT_NE(said.find(U8(c.says)), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("(") + chosen[c.unit + 1] + ")"), std::string::npos) << said;
    }
}

// A line past the 64 KiB the reader sees, whose cut falls inside a value
// ("000...01.5" would read as 0): the drawing is refused with its line and the
// store keeps what it held.
TEST_F(DxfReaderTest, ALineTooLongRefusesTheFile)
{
    stDxfReadOptions opt;
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "utf8_r2010.dxf").c_str(), opt), DxfReadResult::Ok);
    const size_t before = StoredRecords().size();
    const std::string path = m_dir.File("long.dxf");
    ASSERT_TRUE(WriteFileBytes(path, "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n8\r\nL1\r\n10\r\n" +
                                         std::string(IMPORT_LINE_MAX_BYTES, '0') + "1.5\r\n20\r\n2.5\r\n30\r\n0\r\n"
                                         "0\r\nENDSEC\r\n0\r\nEOF\r\n"));
    stDxfReadReport report;
    ASSERT_EQ(ReadDxfIntoStore(path.c_str(), opt, {}, &report), DxfReadResult::BadValue);
    EXPECT_EQ(StoredRecords().size(), before);
    EXPECT_EQ(report.badLine, 10);
    EXPECT_STREQ(report.badReason, LINE_TOO_LONG_TEXT);
}

// Each bad number of BadFields in each value the reader takes from a small
// drawing, and the value line gone (the next code line then holds a value):
// the file is refused with the line and the reason, and the store keeps what
// it held. A drawing cut each way keeps its whole entities and says where it ends.
TEST_F(DxfReaderTest, BadGroupValuesRefuseTheFileCutFilesKeepWholeEntities)
{
    // code, value; every real value has a fraction, so that no value line
    // read as a code line is a group code.
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"0", "SECTION"}, {"2", "ENTITIES"},
        {"0", "LINE"}, {"8", "L1"}, {"10", "1.5"}, {"20", "2.5"}, {"30", "0.25"}, {"11", "3.5"}, {"21", "4.5"},
        {"31", "0.75"},
        {"0", "CIRCLE"}, {"8", "L1"}, {"10", "5.5"}, {"20", "6.5"}, {"30", "1.25"}, {"40", "2.5"},
        {"0", "POINT"}, {"8", "L2"}, {"62", "3"}, {"10", "7.5"}, {"20", "8.5"}, {"30", "9.5"},
        {"0", "ENDSEC"}, {"0", "EOF"},
    };
    auto drawing = [&](size_t replaced, const char* text) {
        std::string d;
        for (size_t i = 0; i < pairs.size(); ++i) {
            d += std::string(pairs[i].first) + "\r\n";
            if (i != replaced) d += std::string(pairs[i].second) + "\r\n";
            else if (text) d += std::string(text) + "\r\n";
        }
        return d;
    };
    stDxfReadOptions opt;
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "utf8_r2010.dxf").c_str(), opt), DxfReadResult::Ok);
    const std::vector<stDxfVertex> before = StoredRecords();
    const size_t layers = g_DxfLayers.size();
    auto expectStoreAsBefore = [&] {
        const std::vector<stDxfVertex> after = StoredRecords();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)), 0);
        EXPECT_EQ(g_DxfLayers.size(), layers);
    };
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"value line gone", nullptr});
    HeadlessUi ui;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int code = std::atoi(pairs[i].first);
        const bool integer = code == 62;
        if (!(integer || (code >= 10 && code <= 40))) continue;
        for (const stBadField& bad : kinds) {
            SCOPED_TRACE(std::string("group ") + pairs[i].first + " of pair " + std::to_string(i) + ": " + bad.name);
            const std::string path = m_dir.File("bad.dxf");
            ASSERT_TRUE(WriteFileBytes(path, drawing(i, bad.text)));
            stDxfReadReport report;
            ASSERT_EQ(ReadDxfIntoStore(path.c_str(), opt, {}, &report), DxfReadResult::BadValue);
            expectStoreAsBefore();
            const int64_t valueLine = int64_t(2 * i + 2);
            const std::string text = bad.text ? bad.text : "";
            const char8_t* reason = text.empty() ? u8"値がありません" : u8"数値になっていません";
            if (text == "nan" || text == "inf" || (text == "1e400" && !integer)) reason = u8"有限の数値ではありません";
            if (!bad.text) {
                // The code line after it holds the value; the line after that is no group code.
                EXPECT_EQ(report.badLine, valueLine + 1);
                reason = u8"グループコードが整数になっていません";
            } else {
                EXPECT_EQ(report.badLine, valueLine);
            }
            EXPECT_EQ(std::string(report.badReason ? report.badReason : ""), Utf8ToCp932(U8(reason)));
            // The message names the file, the line and the reason.
            ui.ClearMessageBoxes();
            EXPECT_FALSE(ReadBackgroundDxf(path.c_str(), opt, false));
            ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
            EXPECT_EQ(ui.MessageBoxTexts()[0], path + U8(u8"\nは壊れているため読み込みませんでした。\n") +
                                                   std::to_string(report.badLine) + U8(u8" 行目: ") + U8(reason));
            expectStoreAsBefore();
        }
    }

    // Cut: the entities whose next code 0 the file still holds stay.
    const std::string whole = drawing(pairs.size(), nullptr);
    ASSERT_TRUE(WriteFileBytes(m_dir.File("whole.dxf"), whole));
    DiscardDxfStore();
    ASSERT_EQ(ReadDxfIntoStore(m_dir.File("whole.dxf").c_str(), opt), DxfReadResult::Ok);
    const std::vector<stDxfVertex> all = StoredRecords();
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        const std::string bytes = CutFile(whole, cut);
        const std::string path = m_dir.File("cut.dxf");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        DiscardDxfStore();
        stDxfReadReport report;
        ASSERT_EQ(ReadDxfIntoStore(path.c_str(), opt, {}, &report), DxfReadResult::Ok);
        EXPECT_TRUE(report.endedEarly);
        const int64_t lines = std::count(bytes.begin(), bytes.end(), '\n') + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
        EXPECT_EQ(report.endLine, lines);
        // Whole entities: the LINE (2 records) when the CIRCLE's code 0 is there, and so on.
        const std::vector<stDxfVertex> got = StoredRecords();
        size_t expected = 0;
        const size_t circleAt = whole.find("CIRCLE"), pointAt = whole.find("POINT"), endAt = whole.find("ENDSEC");
        const size_t circleRecords = all.size() - 3;
        if (bytes.size() > circleAt) expected = 2;
        if (bytes.size() > pointAt) expected += circleRecords;
        if (bytes.size() > endAt) expected += 1;
        ASSERT_EQ(got.size(), expected);
        if (expected > 0) EXPECT_EQ(std::memcmp(got.data(), all.data(), expected * sizeof(stDxfVertex)), 0);
        ui.ClearMessageBoxes();
        DiscardDxfStore();
        EXPECT_TRUE(ReadBackgroundDxf(path.c_str(), opt, false));
        ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
        const std::string said = ui.MessageBoxTexts()[0];
        EXPECT_EQ(said.find(path), 0u) << said;
        if (lines == 0) EXPECT_NE(said.find(U8(u8"ファイルが空です")), std::string::npos) << said;
        else EXPECT_NE(said.find(std::to_string(lines) + U8(u8" 行目で途中で終わっています")), std::string::npos) << said;
    }
}

TEST_F(DxfReaderTest, EmptyExtentsSetNoFilterAndHiddenLayersCanBeKept)
{
    // Many writers leave $EXTMIN above $EXTMAX when they do not know the extents.
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n1e20\n20\n1e20\n30\n1e20\n9\n$EXTMAX\n10\n-1e20\n20\n-1e20\n30\n"
        "-1e20\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n10\n2\nOFF\n62\n-4\n0\nENDTAB\n"
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nOFF\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(WriteFileBytes(m_dir.File("a.dxf"), dxf));
    for (int ignoreHidden : {1, 0}) {
        DiscardDxfStore();
        stDxfReadOptions opt;
        opt.ignoreHiddenLayers = ignoreHidden;
        ASSERT_EQ(ReadDxfIntoStore(m_dir.File("a.dxf").c_str(), opt), DxfReadResult::Ok);
        ASSERT_EQ(g_DxfVertexCount, ignoreHidden ? 0 : 2);
        if (!ignoreHidden) EXPECT_EQ(StoredRecords()[0].colour, -4);
    }
}

// A block name longer than a record's text keeps a stored name of its own, so
// two blocks whose names differ only after the bytes a record holds stay two:
// each INSERT places the block it names, not the first with the same start.
TEST_F(DxfReaderTest, BlocksWhoseLongNamesShareTheirStartStayApart)
{
    const std::string common = "SURVEY-MARKER-BENCHMARK-LARGE-SYMBOL-";   // 37 bytes
    const std::string names[] = {common + "A", common + "B", "基準点記号基準点記号基準点記号基準点記号1",
                                 "基準点記号基準点記号基準点記号基準点記号2", "SHORT"};
    std::string dxf = "0\nSECTION\n2\nBLOCKS\n";
    for (size_t k = 0; k < std::size(names); ++k)
        dxf += "0\nBLOCK\n8\n0\n2\n" + names[k] + "\n70\n0\n10\n0\n20\n0\n30\n0\n0\nPOINT\n8\n0\n10\n" +
               std::to_string(k + 1) + "\n20\n" + std::to_string(k + 1) + "\n30\n0\n0\nENDBLK\n";
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Inserted last block first, each 100 further on.
    for (size_t k = std::size(names); k-- > 0;)
        dxf += "0\nINSERT\n8\n0\n2\n" + names[k] + "\n10\n" + std::to_string(100 * k) + "\n20\n" +
               std::to_string(100 * k) + "\n30\n0\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(WriteFileBytes(m_dir.File("blocks.dxf"), dxf));
    stDxfReadOptions opt;
    opt.axisMode = 1;
    ASSERT_EQ(ReadDxfIntoStore(m_dir.File("blocks.dxf").c_str(), opt), DxfReadResult::Ok);
    const std::vector<stDxfVertex> got = StoredRecords();
    ASSERT_EQ(got.size(), std::size(names));
    for (size_t i = 0; i < got.size(); ++i) {
        const size_t k = std::size(names) - 1 - i;
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(got[i].X, 100.0 * k + k + 1);
        EXPECT_EQ(got[i].Y, 100.0 * k + k + 1);
    }
}

// Distance from p to the polyline through pts (plane).
double DistanceToPolyline(const std::vector<stDxfPoint>& pts, double x, double y)
{
    double best = 1e300;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double ax = pts[i - 1].x, ay = pts[i - 1].y, dx = pts[i].x - ax, dy = pts[i].y - ay;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

TEST_F(DxfReaderTest, RationalSplineFollowsTheCurveOverItsWholeDomain)
{
    std::vector<stDxfPoint> curve;
    std::istringstream in(ReadFileBytes(TestDataPath("dxf", "expected_spline.txt")));
    for (stDxfPoint p; in >> p.x >> p.y >> p.z;) curve.push_back(p);
    ASSERT_GT(curve.size(), 100u);
    for (int density : {0, 40, 100}) {
        SCOPED_TRACE("density " + std::to_string(density));
        DiscardDxfStore();
        stDxfReadOptions opt;
        opt.axisMode = 1;
        opt.splineDensity = density;
        ASSERT_EQ(ReadDxfIntoStore(TestDataPath("dxf", "spline.dxf").c_str(), opt), DxfReadResult::Ok);
        const std::vector<stDxfVertex> got = StoredRecords();
        ASSERT_GE(got.size(), 6u);
        EXPECT_NEAR(got.front().X, curve.front().x, 1e-9);
        EXPECT_NEAR(got.back().X, curve.back().x, 1e-9);
        EXPECT_NEAR(got.back().Y, curve.back().y, 1e-9);
        for (const stDxfVertex& r : got) EXPECT_LT(DistanceToPolyline(curve, r.X, r.Y), 1e-3);
    }
}

TEST(DxfSpline, KnotsThatDoNotFitAreRefused)
{
    const std::vector<stDxfPoint> four = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    const struct {
        std::vector<double> knots;
        int result;   // -1 refused, else at least this many points
    } cases[] = {
        {{0, 0, 0, 0, 1, 1, 1, 1}, 2},
        {{0, 0, 0, 0, 3, 3, 3, 3}, 2},
        {{0, 0, 0, 0, 1, 0.5, 1, 1}, -1},     // decreasing
        {{0, 0, 0, 0, 0, 0, 0, 0}, -1},       // empty domain
        {{0, 1, 2, 3, 4}, -1},                // order 1
        {std::vector<double>(15, 0.0), -1},   // order 11 with an empty domain
    };
    for (const auto& c : cases) {
        std::vector<stDxfPoint> out;
        const int made = EvaluateDxfBSpline(four, {}, c.knots, 40, out);
        if (c.result < 0) EXPECT_EQ(made, -1);
        else {
            EXPECT_GE(made, c.result);
            EXPECT_NEAR(out.back().x, 3, 1e-12);
        }
    }
}

// Distance from p to the polyline through pts.
double DistanceToPolyline(const std::vector<stDxfPoint>& pts, const stDxfPoint& p)
{
    double best = 1e300;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double ax = pts[i - 1].x, ay = pts[i - 1].y, dx = pts[i].x - ax, dy = pts[i].y - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(ax + t * dx - p.x, ay + t * dy - p.y));
    }
    return best;
}

TEST(DxfSpline, CurveThroughPointsWithoutKnots)
{
    struct Case {
        const char* name;
        std::vector<stDxfPoint> points;
        stDxfPoint start, end;
        bool straight;   // every output point on the line of the first and last point
    };
    const Case cases[] = {
        {"two points", {{0, 0, 0}, {10, 0, 0}}, {}, {}, true},
        {"in a line", {{0, 0, 0}, {1, 1, 0}, {5, 5, 0}, {6, 6, 0}, {20, 20, 0}}, {}, {}, true},
        {"wave", {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, -5, 0}, {40, 0, 0}, {41, 0.2, 0}}, {}, {}, false},
        {"closed", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, {1, 0, 0}, {}, false},
        {"tangents", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, {0, 1, 0}, {0, -1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stDxfPoint> out;
        const int made = EvaluateDxfFitSpline(c.points, c.start, c.end, 100, out);
        ASSERT_EQ(made, int(out.size()));
        ASSERT_GE(made, 2);
        // It starts and ends at the end points and passes through every point.
        EXPECT_NEAR(out.front().x, c.points.front().x, 1e-9);
        EXPECT_NEAR(out.front().y, c.points.front().y, 1e-9);
        EXPECT_NEAR(out.back().x, c.points.back().x, 1e-9);
        EXPECT_NEAR(out.back().y, c.points.back().y, 1e-9);
        // (thinning may drop a point where the curve turns by less than a tenth of a degree)
        for (const stDxfPoint& p : c.points) EXPECT_LT(DistanceToPolyline(out, p), 1e-3);
        for (const stDxfPoint& p : out) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && p.z == 0);
        if (c.straight) {
            for (const stDxfPoint& p : out) EXPECT_LT(DistanceToPolyline({c.points.front(), c.points.back()}, p), 1e-9);
        } else {
            EXPECT_GT(made, int(c.points.size()));   // a curve, not the chords
        }
    }
    // Given tangents bend an open curve off its straight points; a closed curve ignores them.
    std::vector<stDxfPoint> out;
    EvaluateDxfFitSpline(cases[4].points, cases[4].start, cases[4].end, 100, out);
    EXPECT_GT(out[1].y, 0);
    EXPECT_GT(out[out.size() - 2].y, 0);
    EXPECT_EQ(EvaluateDxfFitSpline({{1, 1, 0}}, {}, {}, 40, out), 0);
}

TEST(DxfLayers, NumberingAndLookup)
{
    ClearDxfLayerList();
    int32_t number = 5, colour = 3;
    EXPECT_EQ(FindOrAddDxfLayer("A", number, colour), 1);
    EXPECT_EQ(number, 0);   // the first layer is number 0 and keeps its colour
    EXPECT_EQ(g_DxfLayers[0].colour, 3);
    number = 0, colour = 4;
    EXPECT_EQ(FindOrAddDxfLayer("B", number, colour), 1);
    EXPECT_EQ(number, 1);   // 0 is taken: the largest + 1
    number = 9, colour = 0;
    EXPECT_EQ(FindOrAddDxfLayer("A\r\n", number, colour), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(colour, 3);
    ClearDxfLayerList();

    const struct {
        const char* name;
        bool code;
    } codes[] = {{"012345", true}, {"12345", false}, {"1234567", false}, {"12a456", false}};
    for (const auto& c : codes) {
        ClearDxfLayerList();
        int32_t n = 0, col = 0;
        FindOrAddDxfLayer(c.name, n, col);
        EXPECT_EQ(HasMapCodeLayers(), c.code) << c.name;
    }
    ClearDxfLayerList();
}

TEST(DxfGeometry, BulgesRunToTheirSide)
{
    for (const auto& [bulge, throughY] : {std::pair{1.0, -1.0}, std::pair{-1.0, 1.0}}) {
        std::vector<stDxfPoint> pts;
        ExpandDxfBulges({{0, 0, 0, bulge}, {2, 0, 0, 0}}, pts);
        ASSERT_GT(pts.size(), 3u);
        EXPECT_EQ(pts.front().x, 0);
        EXPECT_EQ(pts.back().x, 2);
        double extreme = 0;
        for (const stDxfPoint& p : pts) {
            EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1, 1e-9);
            if (std::fabs(p.y) > std::fabs(extreme)) extreme = p.y;
        }
        EXPECT_NEAR(extreme, throughY, 0.001);
    }
}

TEST(DxfGeometry, CirclesCloseAndArcsEndOnce)
{
    std::vector<stDxfPoint> pts;
    DxfCirclePoints(0, 0, 0, 5, {}, pts);
    ASSERT_EQ(pts.size(), 13u);
    EXPECT_EQ(pts.front().x, pts.back().x);
    EXPECT_EQ(pts.front().y, pts.back().y);
    // Arc-length steps that do not divide the turn still close it.
    pts.clear();
    DxfCirclePoints(0, 0, 0, 1, {1, 0.7}, pts);
    EXPECT_NEAR(pts.back().x, 1, 1e-12);
    EXPECT_NEAR(pts.back().y, 0, 1e-12);

    pts.clear();
    DxfArcPoints(0, 0, 0, 1, 350, 10, {}, pts);
    EXPECT_EQ(pts.size(), 5u);   // 350, 355, 0, 5, 10
}

TEST(DxfText, FormattingCodesGoWhole)
{
    const struct {
        std::string raw;
        bool mtext;
        std::string want;
    } cases[] = {
        {"{\\fArial|b0;Road}", true, "Road"},
        {"A\\PB", true, "A B"},
        {"\\H2.5x;\\C1;red\\Lline", true, "redline"},
        {"1\\S1^2;", true, "11/2"},
        {"back\\\\slash", true, "back\\slash"},
        {"a;b", false, "a;b"},
        {"45%%d", false, "45°"},
        {std::string(40, 'x'), false, std::string(29, 'x')},
        {std::string(28, 'x') + "測", false, std::string(28, 'x')},   // no half character
    };
    for (const auto& c : cases) EXPECT_EQ(CleanDxfText(c.raw, c.mtext), c.want) << c.raw;
    EXPECT_EQ(DecodeDxfUnicodeEscapes("\\U+2460\\U+9053x\\U+zz"), "①道x\\U+zz");
    // Exactly four hexadecimal digits: a blank, a sign or a short code is text.
    EXPECT_EQ(DecodeDxfUnicodeEscapes("\\U+0041\\U+ 41B\\U+-041\\U+41\\U+0000"), "A\\U+ 41B\\U+-041\\U+41\\U+0000");
}

}  // namespace

namespace {

class DxfGeorefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100, 16);
        DiscardDxfStore();
        const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n10\n1\n20\n2\n11\n3\n21\n5\n0\nENDSEC\n0\nEOF\n";
        ASSERT_TRUE(WriteFileBytes(m_dir.File("g.dxf"), dxf));
        stDxfReadOptions opt;
        opt.axisMode = 1;
        ASSERT_EQ(ReadDxfIntoStore(m_dir.File("g.dxf").c_str(), opt), DxfReadResult::Ok);
    }
    void TearDown() override
    {
        ResetDxfTransform(0);
        DiscardDxfStore();
    }
    // Control points 1..n: drawing (x, y) → survey (X, Y).
    void SetPairs(const std::vector<std::array<double, 4>>& pairs)
    {
        for (size_t i = 0; i < pairs.size(); ++i) {
            g_DxfGeoref.drawing[i][0] = pairs[i][0];
            g_DxfGeoref.drawing[i][1] = pairs[i][1];
            g_DxfGeoref.survey[i][1] = pairs[i][2];
            g_DxfGeoref.survey[i][0] = pairs[i][3];
            g_DxfGeoref.pointFlag[i] = 1;
        }
    }
    TestTempDir m_dir;
};

TEST_F(DxfGeorefTest, ShiftAndQuarterTurn)
{
    SetPairs({{0, 0, 100, 200}, {10, 0, 110, 200}, {0, 10, 100, 210}});
    ComputeDxfTransform(0);
    EXPECT_NEAR(g_DxfGeoref.a, 1, 1e-12);
    EXPECT_NEAR(g_DxfGeoref.b, 0, 1e-12);
    EXPECT_NEAR(g_DxfGeoref.tx, 100, 1e-9);
    EXPECT_NEAR(g_DxfGeoref.ty, 200, 1e-9);
    EXPECT_NE(DxfTransformReport().find("W=   0- 0- 0"), std::string::npos) << DxfTransformReport();
    ApplyDxfTransform(0);
    const std::vector<stDxfVertex> got = StoredRecords();
    EXPECT_NEAR(got[0].X, 101, 1e-9);
    EXPECT_NEAR(got[0].Y, 202, 1e-9);
    double x, y;
    SurveyToDxfPoint(205, 103, &x, &y);
    EXPECT_NEAR(x, 3, 1e-9);
    EXPECT_NEAR(y, 5, 1e-9);

    // A quarter turn: drawing x runs along survey Y.
    SetPairs({{0, 0, 0, 0}, {10, 0, 0, 10}, {0, 10, -10, 0}});
    ComputeDxfTransform(0);
    EXPECT_NEAR(g_DxfGeoref.a, 0, 1e-12);
    EXPECT_NEAR(std::fabs(g_DxfGeoref.b), 1, 1e-12);
    EXPECT_NEAR(std::fabs(g_DxfGeoref.rotationDeg), 90, 1e-9);
    EXPECT_NEAR(g_DxfGeoref.scale, 1, 1e-12);
    const std::string report = DxfTransformReport();
    EXPECT_TRUE(report.find("W=  90") != std::string::npos || report.find("W= -90") != std::string::npos) << report;
}

// The rotation shown in degrees, minutes and seconds: rounded before it is split
// (never 60 seconds) and signed also when under one degree.
TEST_F(DxfGeorefTest, RotationReadOut)
{
    const struct {
        double degrees;
        const char* shown;
    } cases[] = {
        {-0.5, "W=  -0-30- 0"},
        {12 + 59 / 60.0 + 59.7 / 3600, "W=  13- 0- 0"},
        {-(12 + 59 / 60.0 + 59.7 / 3600), "W= -13- 0- 0"},
        {-(1 + 2 / 60.0 + 3 / 3600.0), "W=  -1- 2- 3"},
        {-0.1 / 3600, "W=   0- 0- 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double t = c.degrees * std::numbers::pi / 180, a = std::cos(t), b = -std::sin(t);
        auto pair = [&](double x, double y) { return std::array<double, 4>{x, y, a * x + b * y, -b * x + a * y}; };
        SetPairs({pair(0, 0), pair(10, 0), pair(0, 10)});
        ComputeDxfTransform(0);
        EXPECT_NEAR(g_DxfGeoref.rotationDeg, c.degrees, 1e-9);
        EXPECT_NE(DxfTransformReport().find(c.shown), std::string::npos) << DxfTransformReport();
    }
}

// A projective drawing-to-survey relation: drawing (x, y) to survey (X, Y).
std::array<double, 4> Perspective(double x, double y)
{
    const double w = 0.01 * x + 0.02 * y + 1;
    return {x, y, (1.1 * x + 0.2 * y + 100) / w, (-0.3 * x + 0.9 * y + 200) / w};
}

TEST_F(DxfGeorefTest, CornerFormThroughFourOrThreePairs)
{
    // Four pairs related by a perspective: the records land where the relation puts them.
    SetPairs({Perspective(0, 0), Perspective(10, 0), Perspective(10, 10), Perspective(0, 10)});
    g_DxfGeoref.pointFlag[0] = 2;
    EXPECT_EQ(ComputeDxfTransform(0), 0);
    EXPECT_EQ(g_DxfGeoref.projective, -1);
    EXPECT_EQ(g_DxfGeoref.inForce, 1);
    ApplyDxfTransform(0);
    const std::vector<stDxfVertex> got = StoredRecords();
    const std::array<double, 4> ends[2] = {Perspective(1, 2), Perspective(3, 5)};
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(got[size_t(k)].X, ends[k][2], 1e-7);
        EXPECT_NEAR(got[size_t(k)].Y, ends[k][3], 1e-7);
    }
    double x, y;
    SurveyToDxfPoint(ends[1][3], ends[1][2], &x, &y);
    EXPECT_NEAR(x, 3, 1e-7);
    EXPECT_NEAR(y, 5, 1e-7);

    // Three pairs make a parallelogram: a pure shift stays a shift.
    ResetDxfTransform(0);
    SetPairs({{0, 0, 100, 200}, {10, 0, 110, 200}, {0, 10, 100, 210}});
    g_DxfGeoref.pointFlag[0] = 2;
    EXPECT_EQ(ComputeDxfTransform(0), 0);
    ASSERT_EQ(g_DxfGeoref.projective, -1);
    EXPECT_NEAR(g_DxfGeoref.scale, 1, 1e-12);
    EXPECT_NEAR(g_DxfGeoref.rotationDeg, 0, 1e-9);
    ApplyDxfTransform(0);
    EXPECT_NEAR(StoredRecords()[1].X, 103, 1e-9);
    EXPECT_NEAR(StoredRecords()[1].Y, 205, 1e-9);
}

TEST_F(DxfGeorefTest, CornerFormRefusesDegeneratePointsAndFallsBack)
{
    struct Case { std::vector<std::array<double, 4>> pairs; int fit; };
    const Case cases[] = {
        {{{0, 0, 100, 200}, {0, 0, 110, 200}, {0, 10, 100, 210}}, -1},   // drawing points 1, 2 coincide
        {{{0, 0, 100, 200}, {10, 0, 110, 200}, {20, 0, 120, 200}}, -2},  // drawing points in a line
        {{{0, 0, 100, 200}, {10, 0, 110, 200}, {0, 10, 120, 200}}, -2},  // survey points in a line
    };
    for (const Case& c : cases) {
        ResetDxfTransform(0);
        SetPairs(c.pairs);
        g_DxfGeoref.pointFlag[0] = 2;
        EXPECT_EQ(FitDxfCornerTransform(), c.fit);
        EXPECT_EQ(g_DxfGeoref.projective, 0);
        EXPECT_EQ(g_DxfGeoref.inForce, 0);
        // The similarity fit takes over and nothing is divided by zero.
        ComputeDxfTransform(0);
        EXPECT_EQ(g_DxfGeoref.projective, 0);
        ApplyDxfTransform(0);
        for (const stDxfVertex& r : StoredRecords()) EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y));
    }
}

TEST(RasterTracer, CornerTransformBothWaysAndDegenerateCorners)
{
    struct Case { const char* name; double c[8]; bool usable, projective; };
    const Case cases[] = {
        // NW, NE, SW, SE as (first, second)
        {"parallelogram", {2, 12, 14, 15, 0, 0, 12, 3}, true, false},
        {"trapezoid", {3, 10, 7, 10, 0, 0, 10, 0}, true, true},
        {"general", {1, 9, 12, 11, 0, 0, 10, 1}, true, true},
        {"mirrored", {10, 1, 0, 0, 12, 11, 1, 9}, true, true},
        {"coincident", {5, 5, 5, 5, 5, 5, 5, 5}, false, false},
        {"in a line", {0, 0, 1, 1, 2, 2, 3, 3}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterTracer t;
        EXPECT_EQ(t.SetCorners(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]), c.usable);
        EXPECT_EQ(t.Projective(), c.projective);
        const double uv[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.25, 0.6}, {0.9, 0.1}};
        for (const auto& p : uv) {
            double f = 0, s = 0, u = -1, v = -1;
            t.MapToGround(p[0], p[1], &f, &s);
            t.MapFromGround(f, s, &u, &v);
            ASSERT_TRUE(std::isfinite(f) && std::isfinite(s) && std::isfinite(u) && std::isfinite(v));
            if (!c.usable) {
                EXPECT_EQ(f, c.c[4]);
                EXPECT_EQ(u, 0);
                continue;
            }
            EXPECT_NEAR(u, p[0], 1e-9);
            EXPECT_NEAR(v, p[1], 1e-9);
        }
        if (!c.usable) continue;
        // The unit square's corners are the corners given.
        const double corners[4][4] = {{0, 1, c.c[0], c.c[1]}, {1, 1, c.c[2], c.c[3]}, {0, 0, c.c[4], c.c[5]},
                                      {1, 0, c.c[6], c.c[7]}};
        for (const auto& k : corners) {
            double f = 0, s = 0;
            t.MapToGround(k[0], k[1], &f, &s);
            EXPECT_NEAR(f, k[2], 1e-9);
            EXPECT_NEAR(s, k[3], 1e-9);
        }
    }
}

TEST_F(DxfGeorefTest, DxiRoundTripAndRemoval)
{
    SetPairs({{1.23456, 2.5, 1000.00049, -2000.1234}, {10, 0, 110, 200}, {0, 10, 100, 210}, {5, 5, 7, 8}});
    const stDxfGeoref entered = g_DxfGeoref;
    g_DxfGeoref.inForce = 1;
    ASSERT_TRUE(WriteDxiFile());
    const std::string dxi = m_dir.File("g.DXI");
    ASSERT_FALSE(ReadFileBytes(dxi).empty());
    std::memset(g_DxfGeoref.survey, 0, sizeof(g_DxfGeoref.survey));
    std::memset(g_DxfGeoref.drawing, 0, sizeof(g_DxfGeoref.drawing));
    std::memset(g_DxfGeoref.pointFlag, 0, sizeof(g_DxfGeoref.pointFlag));
    EXPECT_EQ(ReadDxiFile(0), 1);
    EXPECT_EQ(ReadDxiFile(1), 1);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(g_DxfGeoref.survey[i][k], entered.survey[i][k], 0.0005 + 1e-12);
            EXPECT_NEAR(g_DxfGeoref.drawing[i][k], entered.drawing[i][k], 0.0005 + 1e-12);
        }
        EXPECT_EQ(g_DxfGeoref.pointFlag[i], 1);
    }
    g_DxfGeoref.inForce = 0;
    ASSERT_TRUE(WriteDxiFile());
    EXPECT_EQ(ReadDxiFile(0), 0);
}

// Four numbers of 15 columns with nothing between them: the widest numbers they
// hold come back as written; a control point with a wider one (1e11 takes 16
// columns, and would move the numbers after it) is refused, the file written
// before left as it was.
TEST_F(DxfGeorefTest, DxiNumbersWiderThanTheirColumnsAreRefused)
{
    const double widest[4] = {-9999999999.999, 99999999999.999, 99999999999.999, -9999999999.999};
    SetPairs({{widest[0], widest[1], widest[2], widest[3]}, {10, 0, 110, 200}, {0, 10, 100, 210}, {5, 5, 7, 8}});
    g_DxfGeoref.inForce = 1;
    ASSERT_TRUE(WriteDxiFile());
    const std::string dxi = m_dir.File("g.DXI");
    const std::string written = ReadFileBytes(dxi);
    std::memset(g_DxfGeoref.survey, 0, sizeof(g_DxfGeoref.survey));
    std::memset(g_DxfGeoref.drawing, 0, sizeof(g_DxfGeoref.drawing));
    ASSERT_EQ(ReadDxiFile(1), 1);
    EXPECT_EQ(g_DxfGeoref.drawing[0][0], widest[0]);
    EXPECT_EQ(g_DxfGeoref.drawing[0][1], widest[1]);
    EXPECT_EQ(g_DxfGeoref.survey[0][1], widest[2]);
    EXPECT_EQ(g_DxfGeoref.survey[0][0], widest[3]);

    for (const double wide : {1e11, -1e10, 1e300}) {
        SCOPED_TRACE(wide);
        SetPairs({{1, 2, 3, 4}, {10, 0, 110, 200}, {0, 10, wide, 210}, {5, 5, 7, 8}});
        g_DxfGeoref.inForce = 1;
        EXPECT_FALSE(WriteDxiFile());
        EXPECT_EQ(ReadFileBytes(dxi), written);
    }
}

// A drawing in kilometres: its control points come back from the ".DXI" with
// the digits the fit needs, and the drawing lies where it lay before, to well
// under a millimetre (three decimals of a kilometre would move it up to 0.5 m).
TEST_F(DxfGeorefTest, DxiKeepsTheFitOfADrawingInLargeUnits)
{
    SetPairs({{12.3456789, 4.5678912, 112345.6789, 204567.8912},
              {13.3456789, 4.5678912, 113345.6789, 204567.8912},
              {12.3456789, 5.8765432, 112345.6789, 205876.5432}});
    g_DxfGeoref.pointFlag[3] = 0;
    ComputeDxfTransform(0);
    const stDxfGeoref fitted = g_DxfGeoref;
    double xBefore = 0, yBefore = 0;
    SurveyToDxfPoint(206000, 114000, &xBefore, &yBefore);
    g_DxfGeoref.inForce = 1;
    ASSERT_TRUE(WriteDxiFile());
    std::memset(g_DxfGeoref.drawing, 0, sizeof(g_DxfGeoref.drawing));
    ASSERT_EQ(ReadDxiFile(1), 1);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(g_DxfGeoref.drawing[i][k], fitted.drawing[i][k]);
            EXPECT_EQ(g_DxfGeoref.survey[i][k], fitted.survey[i][k]);
        }
    ComputeDxfTransform(0);
    double x = 0, y = 0;
    SurveyToDxfPoint(206000, 114000, &x, &y);
    EXPECT_NEAR(x * 1000, xBefore * 1000, 1e-6);
    EXPECT_NEAR(y * 1000, yBefore * 1000, 1e-6);
}

// Each bad number of BadFields in each column of the control-point lines and
// of the flag line, and each line cut before a column; each way the file ends
// early: refused with the line and the reason, the georeference as it was.
TEST_F(DxfGeorefTest, DxiBadColumnsAndCutFilesAreRefusedWithTheirLine)
{
    SetPairs({{1.5, 2.5, 1000.25, -2000.5}, {10, 0, 110, 200}, {0, 10, 100, 210}, {5, 5, 7, 8}});
    g_DxfGeoref.inForce = 1;
    ASSERT_TRUE(WriteDxiFile());
    const std::string dxi = m_dir.File("g.DXI");
    const std::string good = ReadFileBytes(dxi);
    std::vector<std::string> lines;
    for (size_t at = 0; at < good.size();) {
        const size_t lf = good.find('\n', at);
        lines.push_back(good.substr(at, lf - at));
        at = lf + 1;
    }
    ASSERT_EQ(lines.size(), 8u);   // three rulers, four points, the flags
    const stDxfGeoref before = g_DxfGeoref;
    auto expectAsBefore = [&] {
        EXPECT_EQ(std::memcmp(g_DxfGeoref.survey, before.survey, sizeof(before.survey)), 0);
        EXPECT_EQ(std::memcmp(g_DxfGeoref.drawing, before.drawing, sizeof(before.drawing)), 0);
        EXPECT_EQ(std::memcmp(g_DxfGeoref.pointFlag, before.pointFlag, sizeof(before.pointFlag)), 0);
    };
    auto write = [&](const std::vector<std::string>& ls) {
        std::string text;
        for (const std::string& l : ls) text += l + "\n";
        ASSERT_TRUE(WriteFileBytes(dxi, text));
    };
    HeadlessUi ui;
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"past the end of the line", nullptr});
    for (size_t line = 3; line < 8; ++line) {
        const size_t width = line < 7 ? 15 : 2, columns = 4;
        for (size_t k = 0; k < columns; ++k) {
            for (const stBadField& bad : kinds) {
                SCOPED_TRACE("line " + std::to_string(line + 1) + " column " + std::to_string(k) + ": " + bad.name);
                std::vector<std::string> ls = lines;
                std::string field = bad.text ? bad.text : "";
                if (bad.text) {
                    field.insert(0, width > field.size() ? width - field.size() : 0, ' ');
                    ls[line] = ls[line].substr(0, k * width) + field + ls[line].substr((k + 1) * width);
                } else {
                    ls[line].resize(k * width);
                }
                write(ls);
                stFileCheck damage;
                ASSERT_EQ(ReadDxiFile(1, &damage), -1);
                expectAsBefore();
                EXPECT_EQ(damage.record, int64_t(line + 1));
                const std::string text = bad.text ? bad.text : "";
                const char8_t* reason = text.empty() ? u8"値がありません" : u8"数値になっていません";
                if (text == "nan" || text == "inf" || (text == "1e400" && width == 15))
                    reason = u8"有限の数値ではありません";
                if (text.size() > width) reason = u8"数値になっていません";   // it runs into the next column
                ui.ClearMessageBoxes();
                ShowFileRefused(dxi.c_str(), damage);
                ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
                EXPECT_EQ(ui.MessageBoxTexts()[0], dxi + U8(u8"\nは壊れているため読み込みませんでした。\n") +
                                                       std::to_string(line + 1) + U8(u8" 行目: ") + U8(reason));
            }
        }
    }
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        ASSERT_TRUE(WriteFileBytes(dxi, CutFile(good, cut)));
        stFileCheck damage;
        if (cut == CUT_EMPTY) {
            ASSERT_EQ(ReadDxiFile(1, &damage), -1);
            EXPECT_EQ(damage.record, 1);
        } else {
            ASSERT_EQ(ReadDxiFile(1, &damage), -1);
            EXPECT_GT(damage.record, 4);
        }
        expectAsBefore();
    }
    write(lines);
    ASSERT_EQ(ReadDxiFile(1), 1);
}

}  // namespace

namespace {

// Records written straight into the store: elements of (X, Y) points.
void FillStore(const std::vector<std::vector<std::pair<double, double>>>& elements)
{
    DiscardDxfStore();
    int32_t section = DXF_SECTION_ENTITIES;
    ASSERT_EQ(EnsureDxfCapacity(section, 100), 1);
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (const auto& e : elements) {
        for (size_t k = 0; k < e.size(); ++k) {
            stDxfVertex& r = v[++g_DxfVertexCount];
            r = stDxfVertex{};
            r.kind = k == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
            r.X = r.origX = e[k].first;
            r.Y = r.origY = e[k].second;
            r.Z = 10.0 * k;
        }
    }
    GlobalUnlock(g_DxfVertices);
}

class DxfSnapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100, 16);
        // 1 pixel a metre, centre (0, 0) on a 400 x 400 view: (X, Y) shows at (200 + Y, 200 - X).
        LoadPlanView(400, 400, 1.0, 0, 0);
    }
    void TearDown() override { DiscardDxfStore(); }
};

TEST_F(DxfSnapTest, VertexWithinSixtyNinePixels)
{
    FillStore({{{0, 69}}, {{50, -70}}});
    double X, Y;
    int px, py;
    EXPECT_EQ(SnapToDxfVertex(200, 200, &X, &Y, &px, &py), 1);   // 69 px away
    EXPECT_EQ(Y, 69);
    FillStore({{{0, 70}}});
    EXPECT_EQ(SnapToDxfVertex(200, 200, &X, &Y, &px, &py), 0);   // 70 px away
    FillStore({{{0, 10}}, {{0, -10}}});
    EXPECT_EQ(SnapToDxfVertex(200, 200, &X, &Y, &px, &py), 1);   // ties keep the earlier
}

TEST_F(DxfSnapTest, LineMidpointAndCrossing)
{
    // A polyline with a joint at (0, 0), and a line crossing the first leg.
    FillStore({{{-20, -20}, {0, 0}, {-20, 20}}, {{-15, -30}, {-5, -30}}, {{-16, -2}, {-16, -40}}});
    double X, Y, Z;
    int px, py;
    // A click beside the first leg at (-7, -13): the foot on it, Z along it.
    EXPECT_EQ(SnapToDxfLine(187, 207, &X, &Y, &Z, &px, &py), 2);
    EXPECT_NEAR(X, -10, 1e-9);
    EXPECT_NEAR(Y, -10, 1e-9);
    EXPECT_NEAR(Z, 5, 1e-9);
    EXPECT_EQ(SnapToDxfSegmentMidpoint(200 - 10, 200 + 10, &X, &Y), 2);
    EXPECT_NEAR(X, -10, 1e-9);
    EXPECT_EQ(SnapToDxfCrossing(200 - 10, 200 + 10, 4, 4), 0);   // i1 = i2
    EXPECT_EQ(SnapToDxfCrossing(200 - 10, 200 + 10, 6, 7), 2);   // the vertical line crosses the first leg

    // Near the joint only the proper crossing counts.
    double XY[2], Z12[2];
    ASSERT_EQ(SnapToDxfIntersection(POINT{200, 200}, XY, Z12), 1);
    EXPECT_NEAR(XY[0], -16, 1e-9);
    EXPECT_NEAR(XY[1], -16, 1e-9);
    EXPECT_NEAR(Z12[0], 2, 1e-9);   // a fifth along the first leg, whose Z runs 0 to 10
    FillStore({{{-20, -20}, {0, 0}, {-20, 20}}});
    EXPECT_EQ(SnapToDxfIntersection(POINT{200, 200}, XY, Z12), 0);
}

// Sets the elevations of records first..last.
void SetElevation(int32_t first, int32_t last, double z)
{
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (int32_t i = first; i <= last; ++i) v[i].Z = z;
    GlobalUnlock(g_DxfVertices);
}

TEST_F(DxfSnapTest, IntersectionOfLinesThatRunOffTheView)
{
    // Zoomed in on a crossing of two long lines: the ends lie far outside the view,
    // only the lines' middles are shown. Near the far site too, where the view is
    // a few metres wide among coordinates in the millions.
    struct Case { double cX, cY, scale; };
    const Case cases[] = {{0, 0, 10}, {0, 0, 2000}, {4000000, 500000, 50}, {10000000, 500000, 2000}};
    for (const Case& c : cases) {
        LoadPlanView(400, 400, c.scale, c.cX, c.cY);
        FillStore({{{c.cX + 0.01, c.cY - 500}, {c.cX + 0.01, c.cY + 500}},
                   {{c.cX - 500, c.cY + 0.02}, {c.cX + 500, c.cY + 0.02}}});
        double XY[2], Z12[2];
        ASSERT_EQ(SnapToDxfIntersection(POINT{205, 195}, XY, Z12), 1) << c.scale << " " << c.cX;
        EXPECT_NEAR(XY[0], c.cX + 0.01, 1e-6);
        EXPECT_NEAR(XY[1], c.cY + 0.02, 1e-6);
        // About halfway along each line, whose Z runs 0 to 10 over 1000 m.
        EXPECT_NEAR(Z12[0], 5.0002, 1e-6);
        EXPECT_NEAR(Z12[1], 5.0001, 1e-6);
    }
}

TEST_F(DxfSnapTest, FlatLinesAndDragCrossings)
{
    // A flat line along Y at X = 0 and a raised one at X = 10.
    FillStore({{{0, 0}, {0, 100}}, {{10, -50}, {10, 50}}});
    SetElevation(1, 2, 0);
    SetElevation(3, 4, 5);
    struct Case { double x, y; int32_t found; double fx, fy; };
    const Case flat[] = {
        {3, 40, 2, 0, 40},    // the flat line, not the nearer raised one
        {12, 40, 2, 0, 40},   // 12 pixels: still within 60
        {61, 40, 0, 0, 0},    // beyond 60 pixels
        {3, 120, 0, 0, 0},    // the foot lies past the line's end
    };
    for (const Case& c : flat) {
        double X, Y, Z;
        int px, py;
        EXPECT_EQ(SnapToDxfFlatLine(c.x, c.y, &X, &Y, &Z, &px, &py), c.found) << c.x << "," << c.y;
        if (!c.found) continue;
        EXPECT_NEAR(X, c.fx, 1e-9);
        EXPECT_NEAR(Y, c.fy, 1e-9);
        EXPECT_EQ(Z, 0);
        EXPECT_EQ(px, 200 + int(c.fy));
        EXPECT_EQ(py, 200 - int(c.fx));
    }

    // A drag along X at Y = 20 from X = -5 to X = 15 (screen (220, 205) to (220, 185)).
    struct Drag { int32_t first; int sy2; int32_t found, elementFirst, elementLast; double X, distance; };
    const Drag drags[] = {
        {1, 185, 2, 1, 2, 0, 5},     // the first element crossed ends the walk
        {3, 185, 4, 3, 4, 10, 15},   // from the second element on
        {1, 203, 0, 0, 4, 0, 0},     // a drag too short to reach a line
        {5, 185, 0, 0, 0, 0, 0},     // nothing from past the end
    };
    for (const Drag& d : drags) {
        int32_t f = -1, l = -1;
        double X, Y, dist;
        EXPECT_EQ(FindDxfCrossingOnDrag(d.first, 220, 205, 220, d.sy2, &f, &l, &X, &Y, &dist), d.found);
        EXPECT_EQ(f, d.elementFirst);
        EXPECT_EQ(l, d.elementLast);
        if (!d.found) continue;
        EXPECT_NEAR(X, d.X, 1e-9);
        EXPECT_NEAR(Y, 20, 1e-9);
        EXPECT_NEAR(dist, d.distance, 1e-9);
    }
}

TEST_F(DxfSnapTest, LineUnderTheClickInThe3DView)
{
    // A raised diagonal whose depth changes along it, and a flat line far off.
    FillStore({{{-40, -40}, {40, 40}}, {{-40, 300}, {40, 300}}});
    SetElevation(1, 2, 5);
    SetElevation(3, 4, 0);
    g_View3D = 1;
    g_SideView = 0;
    g_ViewAzimuth = 0.3;
    g_ViewElevation = -0.9;
    g_ViewScale = 3;
    g_ViewRequestPending = 1;
    g_RequestedTargetZ = g_RequestedSideViewOffset = 0;
    SetupViewCamera();
    for (const double t : {0.2, 0.5, 0.8}) {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        const double world[3] = {-40 + 80 * t, -40 + 80 * t, 5};
        POINT at;
        ASSERT_EQ(ProjectPoint(&g_ViewProj, world, &at), 0);
        g_DxfPick.clickX = at.x;
        g_DxfPick.clickY = at.y;
        double X, Y, Z;
        int px, py;
        ASSERT_EQ(SnapToDxfLine(at.x, at.y, &X, &Y, &Z, &px, &py), 2) << t;
        // Within a pixel's worth of the point under the click, perspective undone.
        EXPECT_NEAR(X, world[0], 0.7) << t;
        EXPECT_NEAR(Y, world[1], 0.7) << t;
        EXPECT_NEAR(Z, 5, 1e-9);
    }
    // Over the flat line: it is taken where the click meets the ground plane.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double ground[3] = {10, 300, 0};
    POINT at;
    ASSERT_EQ(ProjectPoint(&g_ViewProj, ground, &at), 0);
    g_DxfPick.clickX = at.x;
    g_DxfPick.clickY = at.y;
    double X, Y, Z;
    int px, py;
    EXPECT_EQ(SnapToDxfLine(at.x, at.y, &X, &Y, &Z, &px, &py), 4);
    EXPECT_NEAR(X, 10, 1);
    EXPECT_NEAR(Y, 300, 1e-6);
    g_View3D = 0;
}

}  // namespace

// A drawing's texts and layer names in the encoding its version and code page
// give (UTF-8 from AC1021 on, else $DWGCODEPAGE); a drawing that names neither is
// judged by its bytes as the text import judges them. Characters CP932 lacks
// become "?" and are told with the entity's line.
TEST_F(DxfReaderTest, TextsFollowTheDrawingsEncodingOrItsBytes)
{
    const auto text = [](const std::string& header, const std::string& layer, const std::string& value) {
        return header + "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n" + layer + "\n10\n1\n20\n2\n40\n2.5\n1\n" + value
            + "\n0\nENDSEC\n0\nEOF\n";
    };
    const auto head = [](const char* version, const char* page) {
        return std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + version + "\n9\n$DWGCODEPAGE\n3\n" + page
            + "\n0\nENDSEC\n";
    };
    const std::string lake = U8(u8"札幌の湖"), lakeCp932 = Utf8ToCp932(lake);
    const struct {
        const char* title;
        std::string bytes, layer, text;
        int64_t unheld;
    } cases[] = {
        {"no header, UTF-8 bytes", text("", U8(u8"湖"), lake), Utf8ToCp932(U8(u8"湖")), lakeCp932, 0},
        {"no header, CP932 bytes", text("", Utf8ToCp932(U8(u8"湖")), lakeCp932), Utf8ToCp932(U8(u8"湖")), lakeCp932, 0},
        {"AC1021, UTF-8", text(head("AC1021", "ANSI_1252"), "0", lake), "0", lakeCp932, 0},
        {"AC1015 declared CP932", text(head("AC1015", "ANSI_932"), "0", lakeCp932), "0", lakeCp932, 0},
        {"no header, a character CP932 lacks", text("", U8(u8"湖"), "Caf" + U8(u8"é")), Utf8ToCp932(U8(u8"湖")),
         "Caf?", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        DiscardDxfStore();
        const std::string path = m_dir.File("t.dxf");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        stDxfReadReport report;
        ASSERT_EQ(ReadDxfIntoStore(path.c_str(), stDxfReadOptions{}, nullptr, &report), DxfReadResult::Ok);
        const std::vector<stDxfVertex> got = StoredRecords();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(std::string(got[0].text), c.text);
        EXPECT_EQ(LayerName(got[0].layer), c.layer);
        EXPECT_EQ(report.Any(), c.unheld > 0);
        if (c.unheld == 0) continue;
        const std::string told = DxfLeftOutText(path.c_str(), report);
        EXPECT_NE(told.find(Utf8ToCp932(U8(u8"UTF-8 のテキストとして読みました。1 行に"))), std::string::npos) << told;
        EXPECT_NE(told.find(Utf8ToCp932(U8(u8"最初: 6 行目"))), std::string::npos) << told;
    }
}

// Four pairs with residuals, the survey far out in the zone (X 4000000, Y
// 500000): the coefficients and the residual means shown (KEX, KEY) agree with
// the normal equations of the similarity solved here in coordinates reduced to
// the first pair.
TEST_F(DxfGeorefTest, LeastSquaresAndResidualsAgreeWithTheNormalEquations)
{
    constexpr double X0 = 4000000, Y0 = 500000;
    const double drawing[4][2] = {{12, 30}, {180, 41}, {170, 150}, {8, 140}};
    const double noise[4][2] = {{0.031, -0.012}, {-0.017, 0.044}, {0.022, 0.009}, {-0.041, -0.027}};
    const double a0 = 0.8 * std::cos(0.4), b0 = 0.8 * std::sin(0.4);
    std::vector<std::array<double, 4>> pairs;
    for (int i = 0; i < 4; ++i) {
        const double x = drawing[i][0], y = drawing[i][1];
        pairs.push_back({x, y, X0 + 21.5 + a0 * x + b0 * y + noise[i][0], Y0 - 3.25 - b0 * x + a0 * y + noise[i][1]});
    }
    SetPairs(pairs);
    ASSERT_EQ(ComputeDxfTransform(0), 0);
    // X - X1 = a x + b y + c, Y - Y1 = -b x + a y + d by the normal equations.
    double n[4][5] = {};
    for (const auto& p : pairs) {
        const double rows[2][5] = {{p[0], p[1], 1, 0, p[2] - pairs[0][2]}, {p[1], -p[0], 0, 1, p[3] - pairs[0][3]}};
        for (const auto& r : rows)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 5; ++k) n[j][k] += r[j] * r[k];
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                const double f = n[r][c] / n[c][c];
                for (int k = 0; k < 5; ++k) n[r][k] -= f * n[c][k];
            }
    const double a = n[0][4] / n[0][0], b = n[1][4] / n[1][1];
    const double tx = pairs[0][2] + n[2][4] / n[2][2], ty = pairs[0][3] + n[3][4] / n[3][3];
    EXPECT_NEAR(g_DxfGeoref.a, a, 1e-12);
    EXPECT_NEAR(g_DxfGeoref.b, b, 1e-12);
    EXPECT_NEAR(g_DxfGeoref.tx, tx, 1e-6);
    EXPECT_NEAR(g_DxfGeoref.ty, ty, 1e-6);
    double kx = 0, ky = 0;
    for (const auto& p : pairs) {
        const double rX = a * p[0] + b * p[1] + (tx - pairs[0][2]) - (p[2] - pairs[0][2]);
        const double rY = -b * p[0] + a * p[1] + (ty - pairs[0][3]) - (p[3] - pairs[0][3]);
        kx += rX * rX, ky += rY * rY;
    }
    const std::string report = DxfTransformReport();
    char shown[64];
    std::snprintf(shown, sizeof(shown), "KEX=%7.3f", std::sqrt(kx / 4));
    EXPECT_NE(report.find(shown), std::string::npos) << shown << "\n" << report;
    std::snprintf(shown, sizeof(shown), "KEY=%7.3f", std::sqrt(ky / 4));
    EXPECT_NE(report.find(shown), std::string::npos) << shown << "\n" << report;
    EXPECT_GT(std::sqrt(kx / 4), 0.01);
}
