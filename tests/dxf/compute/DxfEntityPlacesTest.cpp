// Where the reader puts each entity: the corners, heights and directions the
// file gives, with the defaults the format gives for what it leaves out,
// entities (and blocks) drawn in a plane seen from below, and blocks inserted
// as arrays of copies. Small drawings
// written here, read into the store with survey X along the drawing's y.

#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Puts the fragments into a BLOCKS and an ENTITIES section. DXF is read as pairs of lines, a group
// code and then its value, so each fragment must begin with a code line and end with a newline;
// one missing line would shift every pair after it.
std::string Drawing(const std::string& blocks, const std::string& entities)
{
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// Compared exactly, which works because the value is only copied and never computed. It must stay
// outside the angles the cases expect.
constexpr double NO_ANGLE = -999;   // a record whose angle is not checked

struct stPlace {
    double x, y, z;             // drawing coordinates
    double angle = NO_ANGLE;    // degrees in the drawing, texts only
};

// The places in want follow the order of the records in the store, and there must be one for each
// record, so a line needs two and a text one.
struct stPlaceCase {
    const char* name;
    std::string text;
    std::vector<stPlace> want;
};

// An extrusion straight down: the plane's x runs along the drawing's -x.
const char* const BELOW = "210\n0\n220\n0\n230\n-1\n";
// A line from (1,0) to (2,0) and a text at (1,0) turned 30 degrees, so each insert gives three
// records. Inserted at (10,5) seen from below, x is mirrored after the shift: -(10+1) = -11 and
// -(10+2) = -12, and the text angle becomes 180 - 30 = 150.
const std::string LINE_BLOCK = "0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n"
                               "0\nLINE\n8\n0\n10\n1\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
                               "0\nTEXT\n8\n0\n10\n1\n20\n0\n30\n0\n40\n1\n50\n30\n1\nT\n0\nENDBLK\n8\n0\n";
// The point lies one unit off the base point, so a turn of the insert shows in its place as well
// as in the array steps. Turned 90 degrees at (10,5) it lands on (10,6); the column step of 3 then
// runs along +y to (10,9), and the row step of 4 along -x to (6,6).
const std::string POINT_BLOCK = "0\nBLOCK\n8\n0\n2\nP\n10\n0\n20\n0\n30\n0\n0\nPOINT\n8\n0\n10\n1\n20\n0\n30\n0\n"
                                "0\nENDBLK\n8\n0\n";

class DxfEntityPlacesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(); }
    // GoogleTest calls this even when an ASSERT has left the test body early, so the global store
    // does not carry over to the next test.
    void TearDown() override
    {
        DiscardDxfStore();
        FreeDocumentArrays();
    }
    TestTempDir dir;
};

} // namespace

TEST_F(DxfEntityPlacesTest, EntitiesComeInWhereTheFilePutsThem)
{
    // For nested inserts the inner mirroring comes first and the outer shift after it: -11 + 100 =
    // 89. In the spline-fit case the vertices flagged 16 are the frame and those flagged 8 the
    // curve, so three of six remain.
    const stPlaceCase cases[] = {
        {"3DFACE of three corners: the fourth is the third",
         Drawing("", "0\n3DFACE\n8\nF\n10\n0\n20\n0\n30\n1\n11\n4\n21\n0\n31\n2\n12\n0\n22\n3\n32\n3\n"),
         {{0, 0, 1}, {4, 0, 2}, {0, 3, 3}, {0, 3, 3}}},
        {"SOLID of three corners: the fourth is the third",
         Drawing("", "0\nSOLID\n8\nS\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n3\n"),
         {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 3, 0}}},
        {"2D polyline at the elevation of its head",
         Drawing("", "0\nPOLYLINE\n8\nP\n66\n1\n10\n0\n20\n0\n30\n7\n70\n0\n"
                     "0\nVERTEX\n8\nP\n10\n0\n20\n0\n0\nVERTEX\n8\nP\n10\n5\n20\n0\n30\n0\n0\nSEQEND\n"),
         {{0, 0, 7}, {5, 0, 7}}},
        {"2D polyline without elevation keeps its vertex heights",
         Drawing("", "0\nPOLYLINE\n8\nP\n66\n1\n70\n0\n"
                     "0\nVERTEX\n8\nP\n10\n0\n20\n0\n30\n3\n0\nVERTEX\n8\nP\n10\n5\n20\n0\n30\n4\n0\nSEQEND\n"),
         {{0, 0, 3}, {5, 0, 4}}},
        {"3D polyline keeps its vertex heights",
         Drawing("", "0\nPOLYLINE\n8\nP\n66\n1\n10\n0\n20\n0\n30\n7\n70\n8\n"
                     "0\nVERTEX\n8\nP\n10\n0\n20\n0\n30\n1\n70\n32\n0\nVERTEX\n8\nP\n10\n5\n20\n0\n30\n2\n70\n32\n"
                     "0\nSEQEND\n"),
         {{0, 0, 1}, {5, 0, 2}}},
        {"spline-fit polyline without its frame",
         Drawing("", "0\nPOLYLINE\n8\nP\n66\n1\n70\n4\n"
                     "0\nVERTEX\n8\nP\n10\n0\n20\n0\n70\n16\n0\nVERTEX\n8\nP\n10\n5\n20\n5\n70\n16\n"
                     "0\nVERTEX\n8\nP\n10\n10\n20\n0\n70\n16\n"
                     "0\nVERTEX\n8\nP\n10\n0\n20\n0\n70\n8\n0\nVERTEX\n8\nP\n10\n5\n20\n2.5\n70\n8\n"
                     "0\nVERTEX\n8\nP\n10\n10\n20\n0\n70\n8\n0\nSEQEND\n"),
         {{0, 0, 0}, {5, 2.5, 0}, {10, 0, 0}}},
        {"LWPOLYLINE seen from below",
         Drawing("", std::string("0\nLWPOLYLINE\n8\nL\n90\n2\n70\n0\n38\n2\n10\n1\n20\n1\n10\n3\n20\n1\n") + BELOW),
         {{-1, 1, -2}, {-3, 1, -2}}},
        {"TEXT seen from below",
         Drawing("", std::string("0\nTEXT\n8\nT\n10\n1\n20\n1\n30\n0\n40\n1\n50\n30\n1\nT\n") + BELOW),
         {{-1, 1, 0, 150}}},
        {"MTEXT turned by its direction",
         Drawing("", "0\nMTEXT\n8\nM\n10\n2\n20\n3\n30\n0\n40\n1\n11\n0\n21\n1\n31\n0\n1\nM\n"),
         {{2, 3, 0, 90}}},
        {"INSERT seen from below",
         Drawing(LINE_BLOCK, std::string("0\nINSERT\n8\nI\n2\nB\n10\n10\n20\n5\n30\n0\n") + BELOW),
         {{-11, 5, 0}, {-12, 5, 0}, {-11, 5, 0, 150}}},
        {"INSERT seen from below inside a block",
         Drawing(LINE_BLOCK + "0\nBLOCK\n8\n0\n2\nOUTER\n10\n0\n20\n0\n30\n0\n0\nINSERT\n8\n0\n2\nB\n10\n10\n20\n5\n30\n0\n" +
                     BELOW + "0\nENDBLK\n8\n0\n",
                 "0\nINSERT\n8\nI\n2\nOUTER\n10\n100\n20\n0\n30\n0\n"),
         {{89, 5, 0}, {88, 5, 0}, {89, 5, 0, 150}}},
        {"INSERT of an array of 2 columns and 2 rows, turned",
         Drawing(POINT_BLOCK, "0\nINSERT\n8\nI\n2\nP\n10\n10\n20\n5\n30\n0\n50\n90\n70\n2\n71\n2\n44\n3\n45\n4\n"),
         {{10, 6, 0}, {10, 9, 0}, {6, 6, 0}, {6, 9, 0}}},
        {"INSERT of an array inside a block",
         Drawing(POINT_BLOCK + "0\nBLOCK\n8\n0\n2\nROW\n10\n0\n20\n0\n30\n0\n"
                               "0\nINSERT\n8\n0\n2\nP\n10\n0\n20\n0\n30\n0\n70\n3\n44\n2\n0\nENDBLK\n8\n0\n",
                 "0\nINSERT\n8\nI\n2\nROW\n10\n100\n20\n0\n30\n0\n"),
         {{101, 0, 0}, {103, 0, 0}, {105, 0, 0}}},
    };
    for (const stPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("in.dxf");
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        DiscardDxfStore();
        stDxfReadReport report;
        // Default options give survey X along the drawing's y, which the swapped comparisons below
        // rely on.
        ASSERT_EQ(ReadDxfIntoStore(path.c_str(), stDxfReadOptions{}, {}, &report), DxfReadResult::Ok);
        EXPECT_FALSE(report.Any());
        EXPECT_EQ(g_DxfVertexCount, int32_t(c.want.size()));
        // Skips the comparison on a wrong count, since the loop would otherwise index past the
        // records; the remaining cases still run.
        if (g_DxfVertexCount != int32_t(c.want.size())) continue;
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        for (size_t i = 0; i < c.want.size(); ++i) {
            // Entity records start at index 1, and g_DxfVertexCount does not count slot 0.
            const stDxfVertex& r = v[i + 1];
            const stPlace& w = c.want[i];
            EXPECT_NEAR(r.X, w.y, 1e-9) << i;   // survey X is the drawing's y
            EXPECT_NEAR(r.Y, w.x, 1e-9) << i;
            EXPECT_NEAR(r.Z, w.z, 1e-9) << i;
            if (w.angle != NO_ANGLE) {
                EXPECT_EQ(r.kind, DXF_KIND_TEXT) << i;
                // The remainder folds the difference into -180 to 180, so angles a full turn apart
                // agree: -210 against 150 gives -360, which becomes 0.
                EXPECT_NEAR(std::remainder(r.textAngle - w.angle, 360.0), 0.0, 1e-9) << i;
            }
        }
        // Only EXPECT checks stand between lock and unlock, because a failing ASSERT would return
        // with the block still locked.
        GlobalUnlock(g_DxfVertices);
    }
}
