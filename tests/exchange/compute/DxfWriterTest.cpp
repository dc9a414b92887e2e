// The DXF output writer: the exact lines of entities and heads, handles, named
// layers, golden files of each head with every entity, the failures that leave
// no file, and ezdxf and ogrinfo reading what we wrote.

#include "exchange/DxfWriter.h"

#include "dxf/DxfLayers.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/text/Cp932.h"
#include "tests/support/TestSupport.h"
#include "tests/exchange/TextLines.h"
#include "tests/exchange/DxfCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <cstring>
#include <sstream>
#include <vector>

namespace {


// Lines after the ENTITIES head up to (not including) the closing ENDSEC.
std::vector<std::string> EntityLines(const std::string& bytes)
{
    std::vector<std::string> all = Lines(bytes);
    size_t from = 0;
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i] == "ENTITIES") from = i + 2;
    size_t to = from;
    while (to < all.size() && all[to] != "ENDSEC") ++to;
    return {all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(to)};
}

int Count(const std::vector<std::string>& lines, const std::string& line)
{
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

void AddLayer(const char* name, int32_t number)
{
    stDxfLayer l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    l.number = number;
    l.colour = 7;
    g_DxfLayers.push_back(l);
}

struct LayerListGuard {
    LayerListGuard() { g_DxfLayers.clear(); }
    ~LayerListGuard() { g_DxfLayers.clear(); }
};

// One of every entity, on layers 1-9; layer 7 has the name 道路 in the list.
void WriteEveryEntity()
{
    ASSERT_EQ(DxfWrite3DFace(100, 200, 3, 110, 200, 4, 110, 210, 5, 100, 200, 3, 3, 4), 0);
    ASSERT_EQ(DxfWriteLine(100, 200, 3, 110, 220, 4, 2, 5), 0);
    ASSERT_EQ(DxfWriteLineNamed(-1.5, 2.25, 0, 3.125, -4, 1e-6, 1, 7), 0);
    ASSERT_EQ(DxfWritePoint(1000.123456, 2000.987654, -3.000005, 6, 7), 0);
    ASSERT_EQ(DxfWritePolyline(0, 0, 0, 1, 6, 1), 0);
    ASSERT_EQ(DxfWriteVertex(0, 0, 10, 6, 0, 1), 0);
    ASSERT_EQ(DxfWriteVertex(10, 0, 11, 6, 0, 1), 0);
    ASSERT_EQ(DxfWriteVertex(10, 10, 12, 6, 1, 1), 0);
    ASSERT_EQ(DxfWritePolylineNamed(0, 0, 0, 5, 7, 0), 0);
    ASSERT_EQ(DxfWriteVertexNamed(1, 2, 0, 7, 0, 0), 0);
    ASSERT_EQ(DxfWriteVertexNamed(3, 4, 0, 7, 1, 0), 0);
    ASSERT_EQ(DxfWriteText(50, 60, 0, 30.5, 2.5, "点1", 4, 2), 0);
    ASSERT_EQ(DxfWriteTextNamed(51, 61, 0, 0, 1, "ABC", 4, 7), 0);
    ASSERT_EQ(DxfWriteLwPolyline(0, 0, 12.5, 3, 8, 3, DXF_LW_HEAD, 1), 0);
    ASSERT_EQ(DxfWriteLwPolyline(5, 0, 12.5, 3, 8, 3, DXF_LW_VERTEX, 1), 0);
    ASSERT_EQ(DxfWriteLwPolyline(5, 5, 12.5, 3, 8, 3, DXF_LW_LAST, 1), 0);
    ASSERT_EQ(DxfWriteHiddenLine(0, 0, 0, 1, 1, 1, 1, 9), 0);
}

std::string Latin1ToUtf8(const std::string& bytes)
{
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

enum class Head { Entities, R14, R12 };

int Open(Head head, const std::string& path)
{
    switch (head) {
    case Head::Entities: return DxfOpen(path.c_str(), 0);
    case Head::R14: return DxfOpen(path.c_str(), 1);
    case Head::R12: return DxfOpenR12(path.c_str());
    }
    return -1;
}

struct HeadCase {
    const char* name;
    Head head;
    const char* golden;
};
const HeadCase kHeads[] = {
    {"entities only", Head::Entities, "dxf_entities_only.dxf"},
    {"release 14", Head::R14, "dxf_r14.dxf"},
    {"release 12 style", Head::R12, "dxf_r12.dxf"},
};

}   // namespace

TEST(DxfWriter, LineAfterEntitiesOnlyOpen)
{
    TestTempDir dir;
    const std::string path = dir.File("line.dxf");
    ASSERT_EQ(DxfOpen(path.c_str(), 0), 0);
    ASSERT_EQ(DxfWriteLine(100, 200, 3, 110, 220, 4, 2, 5), 0);
    ASSERT_EQ(DxfClose(), 0);
    EXPECT_EQ(ReadFileBytes(path),
              "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n5\r\n 62\r\n2\r\n 10\r\n200.00000\r\n"
              " 20\r\n100.00000\r\n 30\r\n3.00000\r\n 11\r\n220.00000\r\n 21\r\n110.00000\r\n 31\r\n4.00000\r\n"
              "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST(DxfWriter, HandlesCountFromTheOpen)
{
    TestTempDir dir;
    const std::string path = dir.File("handles.dxf");
    ASSERT_EQ(DxfOpen(path.c_str(), 1), 0);
    DxfWriteLine(0, 0, 0, 1, 1, 1, 1, 1);
    DxfWriteLine(0, 0, 0, 1, 1, 1, 1, 1);
    DxfWritePolyline(0, 0, 0, 1, 1, 1);          // head, two vertices and SEQEND: 1027-1030
    DxfWriteVertex(0, 0, 0, 1, 0, 1);
    DxfWriteVertex(1, 1, 1, 1, 1, 1);
    DxfWritePoint(0, 0, 0, 1, 1);
    ASSERT_EQ(DxfClose(), 0);
    std::vector<std::string> lines = EntityLines(ReadFileBytes(path));
    std::vector<std::string> handles;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "  5") handles.push_back(lines[i + 1]);
    EXPECT_EQ(handles, (std::vector<std::string>{"1025", "1026", "1027", "1028", "1029", "1030", "1031"}));

    // A second file starts again at 1025; a release-12 style file has no handles,
    // no subclass markers and no OBJECTS section.
    ASSERT_EQ(DxfOpenR12(path.c_str()), 0);
    DxfWriteLine(0, 0, 0, 1, 1, 1, 1, 1);
    DxfWritePolyline(0, 0, 0, 1, 1, 1);
    DxfWriteVertex(0, 0, 0, 1, 1, 1);
    ASSERT_EQ(DxfClose(), 0);
    const std::string r12 = ReadFileBytes(path);
    lines = EntityLines(r12);
    EXPECT_EQ(Count(lines, "  5"), 0);
    EXPECT_EQ(Count(lines, "100"), 0);
    EXPECT_EQ(r12.find("OBJECTS"), std::string::npos);
    EXPECT_EQ(Count(lines, "SEQEND"), 1);
}

// $HANDSEED is the handle a program adding to the drawing gives next: it must
// lie above every handle in the file. It was 33 while the entities' handles run
// from 1025 (hexadecimal, as every handle is), so a drawing program that trusts
// it gives its new entities handles the file already holds once it has added
// some four thousand. The seed now lies above every handle the writer can give
// (the decimal digits of a 32-bit count, read as hexadecimal), and each handle
// of the file is there once.
TEST(DxfWriter, TheHandleSeedLiesAboveEveryHandle)
{
    TestTempDir dir;
    const std::string path = dir.File("seed.dxf");
    ASSERT_EQ(DxfOpen(path.c_str(), 1), 0);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(DxfWriteLine(0, 0, 0, 1, 1, 1, 1, 1), 0);
    ASSERT_EQ(DxfWriteLwPolyline(0, 0, 0, 1, 1, 2, DXF_LW_HEAD, 0), 0);
    ASSERT_EQ(DxfWriteLwPolyline(1, 1, 0, 1, 1, 2, DXF_LW_LAST, 0), 0);
    ASSERT_EQ(DxfClose(), 0);
    const std::vector<std::string> lines = Lines(ReadFileBytes(path));
    const auto hex = [](const std::string& text) {
        size_t end = 0;
        const unsigned long long v = std::stoull(text, &end, 16);
        EXPECT_EQ(end, text.size()) << text;
        return v;
    };
    unsigned long long seed = 0;
    std::vector<unsigned long long> handles;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] != "  5") continue;
        if (i >= 1 && lines[i - 1] == "$HANDSEED") seed = hex(lines[i + 1]);   // the header's value
        else handles.push_back(hex(lines[i + 1]));
    }
    ASSERT_GT(handles.size(), 14u);
    const unsigned long long highest = *std::max_element(handles.begin(), handles.end());
    EXPECT_GT(seed, highest);
    EXPECT_GT(seed, hex("2147483647"));   // past the last handle a 32-bit count gives
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
}

TEST(DxfWriter, NamedLayersComeFromTheLayerList)
{
    LayerListGuard guard;
    AddLayer("", 3);
    AddLayer("road", 4);
    AddLayer("later", 4);            // the first entry of a number decides
    AddLayer("empty first", 5);
    g_DxfLayers.back().name[0] = '\0';
    AddLayer("not used", 5);
    struct Case {
        const char* name;
        int32_t layer;
        const char* written;
    };
    const Case cases[] = {
        {"empty name", 3, "3"}, {"named", 4, "road"}, {"first entry empty", 5, "5"}, {"not listed", 6, "6"}};
    TestTempDir dir;
    const std::string path = dir.File("named.dxf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(DxfOpen(path.c_str(), 0), 0);
        DxfWriteLineNamed(0, 0, 0, 1, 1, 1, 1, c.layer);
        DxfWriteLine(0, 0, 0, 1, 1, 1, 1, c.layer);   // the plain form: always the number
        ASSERT_EQ(DxfClose(), 0);
        const std::vector<std::string> lines = EntityLines(ReadFileBytes(path));
        ASSERT_GT(lines.size(), 20u);
        EXPECT_EQ(lines[2], c.written);
        EXPECT_EQ(lines[20], std::to_string(c.layer));
    }
}

TEST(DxfWriter, EmptyFilesAreWholeDrawings)
{
    TestTempDir dir;
    for (const HeadCase& c : kHeads) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("empty.dxf");
        ASSERT_EQ(Open(c.head, path), 0);
        ASSERT_EQ(DxfClose(), 0);
        const std::string bytes = ReadFileBytes(path);
        const std::string empty = c.head == Head::R14 ? "ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nOBJECTS\r\n"
                                                      : "ENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        EXPECT_NE(bytes.find(empty), std::string::npos);
        const std::string end = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        ASSERT_GT(bytes.size(), end.size());
        EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
    }
}

TEST(DxfWriter, ClosedWriterWritesNothing)
{
    DxfAbandon();
    EXPECT_FALSE(DxfIsOpen());
    EXPECT_EQ(DxfWriteLine(0, 0, 0, 1, 1, 1, 1, 1), -1);
    EXPECT_EQ(DxfWriteText(0, 0, 0, 0, 1, "a", 1, 1), -1);
    EXPECT_EQ(DxfWriteLwPolyline(0, 0, 0, 1, 1, 2, DXF_LW_HEAD, 0), -1);
    EXPECT_EQ(DxfClose(), -1);
    EXPECT_EQ(DxfOpen(nullptr, 0), -1);
    TestTempDir dir;
    EXPECT_EQ(DxfOpen(dir.File("no such folder/a.dxf").c_str(), 0), -1);
    EXPECT_FALSE(DxfIsOpen());
}

// A full disk midway: the writer reports it and leaves no file, and an older
// file of that name keeps its bytes.
TEST(DxfWriter, DiskFullLeavesNoFile)
{
    TestTempDir dir;
    const std::string fresh = dir.File("fresh.dxf"), old = dir.File("old.dxf");
    ASSERT_TRUE(WriteFileBytes(old, "old bytes"));
    for (const std::string& path : {fresh, old}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(DxfOpen(path.c_str(), 1), 0);
        SimulateDiskFullAfterBytes(1000);
        int failed = 0;
        for (int i = 0; i < 20000 && failed == 0; ++i) failed = DxfWrite3DFace(i, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1, 1);
        EXPECT_EQ(DxfClose(), -1);
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(path), path == old ? "old bytes" : "");
    }
    // Failure found only at the close (everything still in the buffer).
    ASSERT_EQ(DxfOpen(fresh.c_str(), 0), 0);
    SimulateDiskFullAfterBytes(10);
    EXPECT_EQ(DxfWriteLine(0, 0, 0, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(DxfClose(), -1);
    SimulateDiskFull(false);
    EXPECT_NE(access(fresh.c_str(), F_OK), 0);
}

// The golden file of each head with every entity; ezdxf's recovering reader and
// audit find no error in any head; its plain reader and ogrinfo give back our
// entities on our layers, the name 道路 and the text 点1 through the declared
// code page. The ENTITIES-only file has no head: ezdxf is told CP932, ogrinfo
// reads the name's bytes as Latin-1. ezdxf takes the layer of an LWPOLYLINE only
// from a release-14 file; elsewhere it reads layer 0, ogrinfo the true one.
TEST(DxfWriter, GoldenFileOfEachHeadReadByOutsideReaders)
{
    const ::testing::AssertionResult tools = DxfCheckTools();
    EXPECT_TRUE(tools);
    LayerListGuard guard;
    AddLayer("道路", 7);
    const std::string road = Cp932ToUtf8("道路");
    TestTempDir dir;
    for (const HeadCase& c : kHeads) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.golden);
        ASSERT_EQ(Open(c.head, path), 0);
        WriteEveryEntity();
        ASSERT_EQ(DxfClose(), 0);
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));
        if (!tools) continue;
        std::vector<std::string> expected = {
            "audit 0 0",           "entity 3DFACE 4 1",   "entity LINE 5 1",       "entity LINE 9 1",
            "entity LINE " + road + " 1", "entity LWPOLYLINE " + std::string(c.head == Head::R14 ? "8" : "0") + " 1",
            "entity POINT " + road + " 1", "entity POLYLINE 6 1", "entity POLYLINE " + road + " 1",
            "entity TEXT 2 1",     "entity TEXT " + road + " 1",
            "ogr 2 1", "ogr 4 1", "ogr 5 1", "ogr 6 1", "ogr 8 1", "ogr 9 1",
            "ogr " + (c.head == Head::Entities ? Latin1ToUtf8("道路") : road) + " 4",
            "text ABC",            "text " + Cp932ToUtf8("点1")};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(RunDxfCheck(path, c.head == Head::Entities ? "cp932" : nullptr), expected);
    }
}
