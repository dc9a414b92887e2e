// The DXF panel's work on the store: picking an element and a part of it,
// crossings of two picks, the order of a drag's polylines, deletions and the
// outline and hole files.

#include "dxf/DxfPanelEdits.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records 1..n: kind and plan position (Z = 10 * index).
struct stRec {
    uint8_t kind;
    double X, Y;
};

std::vector<stDxfVertex> Records(const std::vector<stRec>& recs)
{
    std::vector<stDxfVertex> v(1);
    for (const stRec& r : recs) {
        stDxfVertex d{};
        d.kind = r.kind;
        d.X = r.X;
        d.Y = r.Y;
        d.Z = 10.0 * static_cast<double>(v.size());
        v.push_back(d);
    }
    return v;
}

constexpr uint8_t F = DXF_KIND_FIRST, C = DXF_KIND_CONTINUE, P = DXF_KIND_POINT, T = DXF_KIND_TEXT;

// Polyline 1-5 along Y, a point 6, polyline 7-8 across the first, a text 9.
const std::vector<stDxfVertex> g_Store = Records(
    {{F, 0, 0}, {C, 0, 1}, {C, 0, 2}, {C, 0, 3}, {C, 0, 4}, {P, 5, 5}, {F, -1, 2.5}, {C, 1, 2.5}, {T, 9, 9}});
constexpr int32_t N = 9;

bool SameRange(const stDxfRange& a, const stDxfRange& b)
{
    return a.record == b.record && a.first == b.first && a.last == b.last;
}

} // namespace

TEST(DxfPanelPickTest, ClicksSelectElementsAndParts)
{
    const stDxfVertex* v = g_Store.data();
    const struct {
        const char* what;
        stDxfRange current;
        int32_t found;
        stDxfRange next;
    } cases[] = {
        {"first click: the whole polyline", {}, 2, {2, 1, 5}},
        {"second click on it: the part between", {2, 1, 5}, 4, {2, 2, 4}},
        {"in either order", {4, 1, 5}, 2, {4, 2, 4}},
        {"third click: the whole polyline again", {2, 2, 4}, 3, {3, 1, 5}},
        {"a part that began at the first record stays a part", {2, 1, 4}, 3, {2, 2, 3}},
        {"a point alone", {2, 1, 5}, 6, {6, 6, 6}},
        {"a text alone", {6, 6, 6}, 9, {9, 9, 9}},
        {"after a point: the record alone", {6, 6, 6}, 3, {3, 3, 3}},
        {"another polyline", {2, 1, 5}, 8, {8, 7, 8}},
        {"nothing found keeps the pick", {2, 1, 5}, 0, {2, 1, 5}},
    };
    for (const auto& c : cases) EXPECT_TRUE(SameRange(NextDxfPick(v, N, c.current, c.found), c.next)) << c.what;
}

TEST(DxfPanelPickTest, CrossingsAndDragOrder)
{
    const stDxfVertex* v = g_Store.data();
    const auto cross = DxfRangeCrossings(v, {0, 7, 8}, {0, 1, 5});
    ASSERT_EQ(cross.size(), 1u);
    EXPECT_NEAR(cross[0].x, 0, 1e-12);
    EXPECT_NEAR(cross[0].y, 2.5, 1e-12);
    EXPECT_TRUE(DxfRangeCrossings(v, {0, 1, 3}, {0, 7, 8}).empty());

    std::vector<stDxfEditEntry> entries(3);
    entries[0] = {0, 0, 0, 7.5, 1, 5, 0, 1};
    entries[1] = {0, 0, 0, 2.5, 7, 8, 0, 1};
    entries[2] = {0, 0, 0, 5.0, 1, 5, 0, 1};
    OrderDxfDragEntries(entries, v, 2.0, nullptr);
    const double dist[] = {2.5, 5.0, 7.5}, z[] = {0, 2, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(entries[k].dist, dist[k]);
        EXPECT_EQ(entries[k].row, k);
        EXPECT_EQ(entries[k].z, z[k]);
    }
    // One polyline: the height of its first record, or the typed one.
    std::vector<stDxfEditEntry> one(1);
    one[0] = {0, 0, 0, 3, 7, 8, 5, 1};
    OrderDxfDragEntries(one, v, 2.0, nullptr);
    EXPECT_EQ(one[0].z, 70);
    EXPECT_EQ(one[0].row, 0);
    const double typed = 12.5;
    OrderDxfDragEntries(one, v, 2.0, &typed);
    EXPECT_EQ(one[0].z, 12.5);
}

class DxfPanelStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100, 64);
        auto* s = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        ASSERT_NE(s, nullptr);
        std::memcpy(s, g_Store.data(), g_Store.size() * sizeof(stDxfVertex));
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = N;
    }
    void TearDown() override { g_DxfVertexCount = 0; }
    // Kind and Z of every record left.
    static std::vector<std::pair<int, double>> Left()
    {
        std::vector<std::pair<int, double>> out;
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i) out.emplace_back(v[i].kind, v[i].Z);
        GlobalUnlock(g_DxfVertices);
        return out;
    }
    TestTempDir m_dir;
};

TEST_F(DxfPanelStoreTest, DeletingAMiddlePartLeavesTwoPolylines)
{
    EXPECT_EQ(DeleteDxfSelection(3, 3, false), 1);
    const std::vector<std::pair<int, double>> expected{{F, 10}, {C, 20}, {F, 40}, {C, 50}, {P, 60},
                                                      {F, 70}, {C, 80}, {T, 90}};
    EXPECT_EQ(Left(), expected);
}

TEST_F(DxfPanelStoreTest, DeletingByTheSelectionBytesAndOutsideTheView)
{
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    v[1].selected = v[8].selected = 1;
    GlobalUnlock(g_DxfVertices);
    EXPECT_EQ(DeleteDxfSelection(0, 0, true), 2);
    EXPECT_EQ(Left(), (std::vector<std::pair<int, double>>{{F, 20}, {C, 30}, {C, 40}, {C, 50}, {P, 60}, {F, 70}, {T, 90}}));

    // A view 2 m high and 8 m wide around (0, 2): records at its corners stay.
    SetUp();
    EXPECT_EQ(DeleteDxfOutside(-1, -2, 1, 6), 2);   // the point and the text
    EXPECT_EQ(Left().size(), 7u);
}

TEST_F(DxfPanelStoreTest, OutlineAndHoleFiles)
{
    // A closed ring with a doubled vertex and a last vertex back at the first.
    const auto ring = Records({{F, 0, 0}, {C, 0, 10}, {C, 0.001, 10.001}, {C, 10, 10}, {C, 10, 0}, {C, 0.0015, 0}});
    const std::string bn2 = m_dir.File("a.BN2"), hol = m_dir.File("a.HOL");
    ASSERT_TRUE(WriteDxfOutlineFile(bn2.c_str(), ring.data(), 1, 6));
    // Text files end their lines with CR LF.
    EXPECT_EQ(ReadFileBytes(bn2), "0.0000,0.0000,10.000\r\n0.0000,10.0000,20.000\r\n10.0000,10.0000,40.000\r\n"
                                  "10.0000,0.0000,50.000\r\n");
    ASSERT_TRUE(WriteDxfHoleFile(hol.c_str(), ring.data(), 1, 6));
    EXPECT_EQ(ReadFileBytes(hol), "0.0000,0.0000,10.000\r\n0.0000,10.0000,20.000\r\n10.0000,10.0000,40.000\r\n"
                                  "10.0000,0.0000,50.000\r\nE\r\n");
    EXPECT_FALSE(WriteDxfOutlineFile(m_dir.File("no/such/a.BN2").c_str(), ring.data(), 1, 6));
}
