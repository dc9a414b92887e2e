// The vector store written as DXF: which records become LINE, POLYLINE, POINT or
// TEXT, rounding to centimetres, 2D output, names and colours, the georeference
// file removed after a write (and kept after a failed one), and ezdxf reading it.

#include "exchange/DxfExports.h"

#include "tests/exchange/DxfCheck.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfStore.h"
#include "exchange/DxfWriter.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/text/Cp932.h"
#include "tests/support/TestSupport.h"
#include "tests/exchange/TextLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <unistd.h>

namespace {

// A 1-based vertex array built record by record.
struct Vertices {
    // Slot 0 is a blank filler, because the writer takes its records from index 1. The first Add
    // therefore lands at v[1].
    std::vector<stDxfVertex> v = std::vector<stDxfVertex>(1);
    // Returns the object itself so calls can be chained. Left to the defaults, a record lies at
    // elevation 0, in colour 1 on layer 1, with an empty text.
    Vertices& Add(uint8_t kind, double x, double y, double z = 0, int32_t colour = 1, int32_t layer = 1,
                  const char* text = "")
    {
        stDxfVertex r{};
        r.kind = kind;
        r.X = x;
        r.Y = y;
        r.Z = z;
        r.colour = colour;
        r.layer = layer;
        // Height 2 and angle 10 are the same for every record; TextFollowsTheGeoreference works
        // out its expected values from them.
        r.textHeight = 2;
        r.textAngle = 10;
        std::snprintf(r.text, sizeof r.text, "%s", text);
        v.push_back(r);
        return *this;
    }
    int Write(const std::string& path, int32_t withZ = 1, uint8_t roundCm = 0) const
    {
        // The count leaves out the filler at index 0: three added records give a size of 4 and a
        // count of 3.
        return WriteVectorVerticesDxf(path.c_str(), withZ, roundCm, v.data(), static_cast<int32_t>(v.size()) - 1);
    }
};


// Entity names in file order (the line after each "  0" inside ENTITIES).
std::string Entities(const std::string& bytes)
{
    const std::vector<std::string> l = Lines(bytes);
    std::string out;
    // Starts past the first two code and value pairs, so the section's own opening is not taken
    // for an entity.
    for (size_t i = 4; i + 1 < l.size(); ++i)
        if (l[i] == "  0" && l[i + 1] != "ENDSEC" && l[i + 1] != "EOF") out += (out.empty() ? "" : " ") + l[i + 1];
    return out;
}

// Values of one group code in file order.
std::vector<std::string> Values(const std::string& bytes, const std::string& code)
{
    const std::vector<std::string> l = Lines(bytes);
    std::vector<std::string> out;
    // Steps by pairs so that only code lines are compared; a value that happens to look like the
    // code is not taken. Codes must be given with their padding, as in "  8" or " 20".
    for (size_t i = 4; i + 1 < l.size(); i += 2)
        if (l[i] == code) out.push_back(l[i + 1]);
    return out;
}

// Copies the georeference when constructed and puts it back on leaving the test, also when an
// ASSERT returns early. The layer list is emptied, not restored, so declare the guard before
// changing either.
struct GeorefGuard {
    stDxfGeoref saved = g_DxfGeoref;
    ~GeorefGuard()
    {
        g_DxfGeoref = saved;
        g_DxfLayers.clear();
    }
};

}   // namespace

TEST(VectorDxf, RecordsBecomeEntities)
{
    using K = uint8_t;
    struct Case {
        const char* name;
        // Held by value: Add returns a reference to a temporary that is gone once the table is
        // built.
        Vertices v;
        const char* entities;
    };
    // The length of a run decides its entity: a start with one continuation gives a LINE, with two
    // a POLYLINE, and alone nothing. In the third case three lone starts vanish, ended by another
    // start, by a point and by the end of the array.
    const Case cases[] = {
        {"two vertices: one LINE", Vertices().Add(DXF_KIND_FIRST, 1, 2).Add(DXF_KIND_CONTINUE, 3, 4), "LINE"},
        {"three vertices: a polyline",
         Vertices().Add(DXF_KIND_FIRST, 1, 2).Add(DXF_KIND_CONTINUE, 3, 4).Add(DXF_KIND_CONTINUE, 5, 6),
         "POLYLINE VERTEX VERTEX VERTEX SEQEND"},
        {"lone vertex before a start, a point and at the end",
         Vertices().Add(DXF_KIND_FIRST, 1, 2).Add(DXF_KIND_FIRST, 1, 2).Add(DXF_KIND_POINT, 0, 0)
             .Add(DXF_KIND_FIRST, 7, 7),
         "POINT"},
        {"empty text and unknown kinds write nothing",
         Vertices().Add(DXF_KIND_TEXT, 1, 1).Add(K{7}, 1, 1).Add(DXF_KIND_TEXT, 1, 1, 0, 1, 1, "A"), "TEXT"},
        {"continuation without a start", Vertices().Add(DXF_KIND_CONTINUE, 1, 1).Add(DXF_KIND_CONTINUE, 2, 2),
         "VERTEX VERTEX SEQEND"},
    };
    TestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("v.dxf");
        ASSERT_EQ(c.v.Write(path), 0);
        EXPECT_EQ(Entities(ReadFileBytes(path)), c.entities);
    }
}

TEST(VectorDxf, RoundingElevationsLayersAndColours)
{
    GeorefGuard guard;
    stDxfLayer named{};
    std::strcpy(named.name, "建物");
    named.number = 4;
    g_DxfLayers = {named};
    Vertices v;
    // Layer 4 is in the list and takes its name, while layer 9 is not and is written as its
    // number. The colour -3 tests that the sign is dropped.
    v.Add(DXF_KIND_FIRST, 12.345, -12.345, 0.004999, -3, 4)
        .Add(DXF_KIND_CONTINUE, 1, 2, 5, -3, 4)
        .Add(DXF_KIND_CONTINUE, 1, 3, 6, -3, 4)
        .Add(DXF_KIND_POINT, 1, 1, 7, 2, 9);
    TestTempDir dir;
    const std::string path = dir.File("r.dxf");

    ASSERT_EQ(v.Write(path, 1, 1), 0);
    std::string b = ReadFileBytes(path);
    // The record's X goes out under code 20 and its Y under code 10. Halves round away from zero:
    // 12.345 gives 12.35 and -12.345 gives -12.35, while 0.004999 falls to 0.
    EXPECT_EQ(Values(b, " 20")[1], "12.35000");    // [0] is the polyline head
    EXPECT_EQ(Values(b, " 10")[1], "-12.35000");
    EXPECT_EQ(Values(b, " 30")[1], "0.00000");
    // In DXF, flag 8 marks a 3D polyline and 32 each of its vertices; the point has no code 70.
    EXPECT_EQ(Values(b, " 70"), (std::vector<std::string>{" 8", " 32", " 32", " 32"}));
    // The polyline's head and its three vertices each carry the layer, but the colour below
    // appears once for the whole polyline and once for the point.
    EXPECT_EQ(Values(b, "  8"), (std::vector<std::string>{"建物", "建物", "建物", "建物", "9"}));
    EXPECT_EQ(Values(b, " 62"), (std::vector<std::string>{"3", "2"}));

    ASSERT_EQ(v.Write(path, 0, 0), 0);   // without elevations: 2D polyline, every Z 0
    b = ReadFileBytes(path);
    EXPECT_EQ(Values(b, " 20")[1], "12.34500");
    EXPECT_TRUE(Values(b, " 70").empty());
    for (const std::string& z : Values(b, " 30")) EXPECT_EQ(z, "0.00000");
}

TEST(VectorDxf, TextFollowsTheGeoreference)
{
    GeorefGuard guard;
    Vertices v;
    v.Add(DXF_KIND_TEXT, 1, 2, 0, 1, 1, "点1");
    TestTempDir dir;
    const std::string path = dir.File("t.dxf");
    g_DxfGeoref.inForce = 0;
    ASSERT_EQ(v.Write(path), 0);
    std::string b = ReadFileBytes(path);
    EXPECT_EQ(Values(b, " 40"), std::vector<std::string>{"2.00000"});
    EXPECT_EQ(Values(b, " 50"), std::vector<std::string>{"10.000000"});
    EXPECT_EQ(Values(b, "  1"), std::vector<std::string>{"点1"});
    // In force, the georeference multiplies the text height, 2 * 2.5 = 5, and its rotation is
    // taken from the angle, 10 - 30 = -20.
    g_DxfGeoref.inForce = 1;
    g_DxfGeoref.scale = 2.5;
    g_DxfGeoref.rotationDeg = 30;
    ASSERT_EQ(v.Write(path), 0);
    b = ReadFileBytes(path);
    EXPECT_EQ(Values(b, " 40"), std::vector<std::string>{"5.00000"});
    EXPECT_EQ(Values(b, " 50"), std::vector<std::string>{"-20.000000"});
}

// The georeference file of the same base name goes after a write, whatever the
// case of the extensions; a failed write keeps it and leaves no drawing.
TEST(VectorDxf, GeoreferenceFileGoesOnlyAfterAWrite)
{
    Vertices v;
    v.Add(DXF_KIND_POINT, 1, 1);
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("plan.DXI"), "georef"));
    ASSERT_TRUE(WriteFileBytes(dir.File("other.DXI"), "georef"));
    // Ten bytes let the write begin and then fail, so the checks cover a drawing broken off midway
    // as well as one that cannot be opened, as in the missing folder below.
    SimulateDiskFullAfterBytes(10);
    EXPECT_EQ(v.Write(dir.File("plan.dxf")), -1);
    SimulateDiskFull(false);
    EXPECT_EQ(access(dir.File("plan.dxf").c_str(), F_OK), -1);
    EXPECT_EQ(ReadFileBytes(dir.File("plan.DXI")), "georef");
    EXPECT_EQ(v.Write(dir.File("no folder/plan.dxf")), -1);

    ASSERT_EQ(v.Write(dir.File("plan.dxf")), 0);
    EXPECT_EQ(access(dir.File("plan.DXI").c_str(), F_OK), -1);
    // Only the file sharing the drawing's base name goes; its neighbour in the same folder stays.
    EXPECT_EQ(ReadFileBytes(dir.File("other.DXI")), "georef");
    ASSERT_TRUE(WriteFileBytes(dir.File("Map.dxi"), "georef"));
    ASSERT_EQ(v.Write(dir.File("Map.DxF")), 0);
    EXPECT_EQ(access(dir.File("Map.dxi").c_str(), F_OK), -1);
}

TEST(VectorDxf, OutsideReadersTakeTheDrawing)
{
    // Without the outside tools the test fails here instead of passing unchecked.
    ASSERT_TRUE(DxfCheckTools());
    Vertices v;
    // Each shape has a layer of its own except the point and the text, which share layer 4. This
    // is why the second reader counts 2 there and 1 on layers 2 and 3.
    v.Add(DXF_KIND_FIRST, 0, 0, 1, 1, 2)
        .Add(DXF_KIND_CONTINUE, 10, 0, 2, 1, 2)
        .Add(DXF_KIND_FIRST, 0, 0, 1, 3, 3)
        .Add(DXF_KIND_CONTINUE, 10, 0, 2, 3, 3)
        .Add(DXF_KIND_CONTINUE, 10, 10, 2, 3, 3)
        .Add(DXF_KIND_POINT, 5, 5, 5, 4, 4)
        .Add(DXF_KIND_TEXT, 5, 5, 5, 4, 4, "X");
    TestTempDir dir;
    const std::string path = dir.File("plan.dxf");
    ASSERT_EQ(v.Write(path), 0);
    EXPECT_EQ(RunDxfCheck(path, "cp932"),
              (std::vector<std::string>{"audit 0 0", "entity LINE 2 1", "entity POINT 4 1", "entity POLYLINE 3 1",
                                        "entity TEXT 4 1", "ogr 2 1", "ogr 3 1", "ogr 4 2", "text X"}));
}
