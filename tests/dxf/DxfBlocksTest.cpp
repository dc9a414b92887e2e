// Blocks inserted in blocks: drawings written by the test and read into the
// store, their records against positions worked out here in the drawing's own
// coordinates (rotation and scale about each base point, level by level); and
// what the reader leaves out and tells (unknown blocks, cycles, depth, splines
// that give no curve), with the store's earlier drawing kept. The record budget
// is tested on the expander alone.

#include "dxf/DxfBlocks.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReadCommand.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Num(double v)
{
    char s[40];
    std::snprintf(s, sizeof(s), "%.17g", v);
    return s;
}

std::string Drawing(const std::string& blocks, const std::string& entities)
{
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

std::string Block(const std::string& name, double baseX, double baseY, const std::string& body)
{
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n10\n" + Num(baseX) + "\n20\n" + Num(baseY) + "\n30\n0\n" + body +
           "0\nENDBLK\n8\n0\n";
}

std::string Line(const char* layer, double x1, double y1, double x2, double y2)
{
    return std::string("0\nLINE\n8\n") + layer + "\n10\n" + Num(x1) + "\n20\n" + Num(y1) + "\n30\n0\n11\n" + Num(x2) +
           "\n21\n" + Num(y2) + "\n31\n0\n";
}

// A header whose $EXTMIN/$EXTMAX is the square 0..size.
std::string Extents(double size)
{
    return "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n" + Num(size) + "\n20\n" +
           Num(size) + "\n30\n0\n0\nENDSEC\n";
}

// An INSERT on a layer of its own, so that the test finds its line.
std::string Insert(const std::string& layer, const std::string& block, double x, double y, double rotation,
                   double scale)
{
    return "0\nINSERT\n8\n" + layer + "\n2\n" + block + "\n10\n" + Num(x) + "\n20\n" + Num(y) + "\n30\n0\n41\n" +
           Num(scale) + "\n42\n" + Num(scale) + "\n50\n" + Num(rotation) + "\n";
}

// Line of the file where the entity on that layer is named.
int64_t LineOf(const std::string& text, const std::string& layer)
{
    const size_t at = text.find("\n8\n" + layer + "\n");
    return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
}

struct stPlacement {
    double baseX, baseY, x, y, rotation, scale;
};

// p of the innermost block through the placements, innermost first: drawing coordinates.
std::pair<double, double> Through(double px, double py, const std::vector<stPlacement>& levels)
{
    for (const stPlacement& l : levels) {
        const double a = l.rotation * M_PI / 180, dx = (px - l.baseX) * l.scale, dy = (py - l.baseY) * l.scale;
        px = l.x + dx * std::cos(a) - dy * std::sin(a);
        py = l.y + dx * std::sin(a) + dy * std::cos(a);
    }
    return {px, py};
}

std::vector<stDxfVertex> StoredRecords()
{
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    std::vector<stDxfVertex> out(v + 1, v + 1 + g_DxfVertexCount);
    GlobalUnlock(g_DxfVertices);
    return out;
}

class DxfBlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100, 16);
        DiscardDxfStore();
    }
    void TearDown() override { DiscardDxfStore(); }
    TestTempDir m_dir;
};

} // namespace

// Block OUTER holds a line and inserts INNER (turned 30 degrees, scale 0.5);
// the drawing inserts OUTER turned 90 degrees at scale 2. INNER is defined
// after OUTER, which makes no difference.
TEST_F(DxfBlocksTest, BlocksInsideBlocksArePlacedThroughEveryLevel)
{
    const std::string text =
        Drawing(Block("OUTER", 1, 1, Line("0", 1, 1, 3, 1) + Insert("IN", "INNER", 5, 1, 30, 0.5)) +
                    Block("INNER", 2, 0, Line("0", 2, 0, 2, 4)),
                Insert("TOP", "OUTER", 100, 200, 90, 2));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("nested.dxf"), text));
    const stPlacement outer{1, 1, 100, 200, 90, 2}, inner{2, 0, 5, 1, 30, 0.5};
    const std::vector<std::pair<double, double>> want = {
        Through(1, 1, {outer}), Through(3, 1, {outer}), Through(2, 0, {inner, outer}), Through(2, 4, {inner, outer})};
    for (int axisMode : {0, 1}) {
        SCOPED_TRACE("axis mode " + std::to_string(axisMode));
        DiscardDxfStore();
        stDxfReadOptions opt;
        opt.axisMode = axisMode;
        stDxfReadReport report;
        ASSERT_EQ(ReadDxfIntoStore(m_dir.File("nested.dxf").c_str(), opt, {}, &report), DxfReadResult::Ok);
        EXPECT_FALSE(report.Any());
        const std::vector<stDxfVertex> got = StoredRecords();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const double X = axisMode == 0 ? want[i].second : want[i].first;
            const double Y = axisMode == 0 ? want[i].first : want[i].second;
            EXPECT_NEAR(got[i].X, X, 1e-9) << i;
            EXPECT_NEAR(got[i].Y, Y, 1e-9) << i;
            EXPECT_EQ(got[i].kind, i % 2 ? DXF_KIND_CONTINUE : DXF_KIND_FIRST) << i;
            EXPECT_EQ(got[i].origX, got[i].X);
        }
    }
}

// Each drawing is read over an earlier one: what it gives is added, what it
// leaves out is told with the line of the INSERT (or other entity) and the reason,
// and a file that gives nothing says so and leaves the store as it was.
TEST_F(DxfBlocksTest, WhatIsLeftOutIsToldAndTheStoreKept)
{
    std::string chain;   // B0 inserts B1 ... inserts B19, each with a line of its own
    for (int k = 0; k < 20; ++k) {
        const std::string next = k < 19 ? Insert("L" + std::to_string(k), "B" + std::to_string(k + 1), 0, 0, 0, 1) : "";
        chain += Block("B" + std::to_string(k), 0, 0, Line("0", k, 0, k, 1) + next);
    }
    const std::string spline = "0\nSPLINE\n8\nCURVE\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n"
                               "40\n0.5\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n";
    struct Case {
        const char* name;
        std::string text;
        int32_t records;                  // added by the file
        eDxfLeftOut why;                  // told (DXF_LEFT_KINDS: nothing)
        const char* at;                   // layer of the entity whose line is told
        std::vector<std::u8string> says;  // parts of the message
        int32_t circleMode = 0;           // the reader's option for circles
    };
    const Case cases[] = {
        {"a block that inserts itself through another",
         Drawing(Block("A", 0, 0, Line("0", 0, 0, 1, 0) + Insert("IA", "B", 0, 0, 0, 1)) +
                     Block("B", 0, 0, Line("0", 0, 0, 0, 1) + Insert("IB", "A", 0, 0, 0, 1)),
                 Insert("TOP", "A", 0, 0, 0, 1)),
         4, DXF_LEFT_BLOCK_CYCLE, "TOP", {u8"の一部を読み込みませんでした", u8"自分自身を挿入するブロック: 1"}},
        {"blocks of nothing but each other",
         Drawing(Block("A", 0, 0, Insert("IA", "B", 0, 0, 0, 1)) + Block("B", 0, 0, Insert("IB", "A", 0, 0, 0, 1)),
                 Insert("TOP", "A", 0, 0, 0, 1)),
         0, DXF_LEFT_BLOCK_CYCLE, "TOP", {u8"から図形を読み込めませんでした", u8"自分自身を挿入するブロック"}},
        {"twenty levels of blocks", Drawing(chain, Insert("TOP", "B0", 0, 0, 0, 1)), 2 * DXF_INSERT_DEPTH_MAX,
         DXF_LEFT_BLOCK_DEPTH, "TOP", {u8"入れ子が深すぎるブロック: 1", u8"16 段まで"}},
        {"an unknown block", Drawing(Block("A", 0, 0, Line("0", 0, 0, 1, 0)), Insert("TOP", "NONE", 0, 0, 0, 1)), 0,
         DXF_LEFT_BLOCK_MISSING, "TOP", {u8"定義のないブロックの挿入: 1"}},
        {"only a spline that gives no curve", Drawing("", spline), 0, DXF_LEFT_SPLINE, "CURVE",
         {u8"から図形を読み込めませんでした", u8"曲線にならないスプライン: 1"}},
        {"a circle beyond any number", Drawing("", "0\nCIRCLE\n8\nBIG\n10\n1e308\n20\n0\n40\n1e308\n"), 0,
         DXF_LEFT_RANGE, "BIG", {u8"座標が数値の範囲を超える図形: 1"}},
        {"an insert scaled beyond any number",
         Drawing(Block("A", 0, 0, Line("0", 1e300, 0, 1e300, 1)), Insert("TOP", "A", 0, 0, 0, 1e300)), 0, DXF_LEFT_RANGE,
         "TOP", {u8"座標が数値の範囲を超える図形: 1"}},
        {"lines, a text and an insert outside the header's extents",
         Extents(10) +
             Drawing(Block("A", 0, 0, Line("0", 0, 0, 1, 0)),
                     Line("OUT", 50, 50, 60, 60) + Line("IN", 1, 1, 2, 2) + Line("HALF", 5, 5, 20, 20) +
                         "0\nTEXT\n8\nT\n10\n30\n20\n30\n40\n1\n1\nX\n" + Insert("I", "A", 40, 40, 0, 1)),
         2, DXF_LEFT_EXTENTS, "OUT", {u8"の一部を読み込みませんでした", u8"図面範囲 ($EXTMIN/$EXTMAX) の外の点を含む図形: 4"}},
        {"a polyline whose first vertex alone lies inside the header's extents",
         Extents(10) + Drawing("", "0\nLWPOLYLINE\n8\nMID\n90\n4\n10\n5\n20\n5\n10\n20\n20\n5\n10\n5\n20\n6\n10\n6\n20\n6\n"),
         2, DXF_LEFT_EXTENTS, "MID", {u8"図面範囲 ($EXTMIN/$EXTMAX) の外の点を含む図形: 1"}},
        {"a circle outside the header's extents, read as its centre and its polygon",
         Extents(10) + Drawing("", Line("IN", 1, 1, 2, 2) + "0\nCIRCLE\n8\nC\n10\n50\n20\n50\n30\n0\n40\n1\n"), 2,
         DXF_LEFT_EXTENTS, "C", {u8"図面範囲 ($EXTMIN/$EXTMAX) の外の点を含む図形: 1（"}, 2},
        {"kinds the reader does not take, in the drawing and in an inserted block (a viewport is no part of the "
         "drawing, an attribute's definition shows through the INSERT's attributes)",
         Drawing(Block("A", 0, 0, Line("0", 0, 0, 1, 0) + "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\nX\n2\nT\n" +
                                      "0\nMLINE\n8\n0\n"),
                 Line("IN", 1, 1, 2, 2) + "0\nLEADER\n8\nE\n0\nHATCH\n8\nH\n" +
                     "0\nLEADER\n8\nE2\n0\nVIEWPORT\n8\n0\n67\n1\n" + Insert("I", "A", 5, 5, 0, 1)),
         4, DXF_LEFT_UNREAD_KIND, "E", {u8"読み込まない種類の図形: 4", u8"LEADER, HATCH, MLINE"}},
        {"a dimension whose block the file lacks, and one that names none",
         Drawing("", "0\nDIMENSION\n8\nD\n2\n*D7\n10\n0\n20\n0\n0\nDIMENSION\n8\nD2\n10\n0\n20\n0\n"), 0,
         DXF_LEFT_UNREAD_KIND, "D", {u8"読み込まない種類の図形: 2", u8"（DIMENSION）"}},
        {"nothing at all", Drawing("", ""), 0, DXF_LEFT_KINDS, nullptr, {u8"には読み込める図形がありませんでした"}},
    };
    HeadlessUi ui;
    const std::string earlier = Drawing("", Line("OLD", 7, 7, 8, 8));
    ASSERT_TRUE(WriteFileBytes(m_dir.File("earlier.dxf"), earlier));
    stDxfReadOptions opt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opt.circleMode = c.circleMode;
        DiscardDxfStore();
        ASSERT_TRUE(ReadBackgroundDxf(m_dir.File("earlier.dxf").c_str(), opt, false));
        const std::vector<stDxfVertex> before = StoredRecords();
        ASSERT_EQ(before.size(), 2u);
        const std::string path = m_dir.File("case.dxf");
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        stDxfReadReport report;
        ASSERT_EQ(ReadDxfIntoStore(path.c_str(), opt, {}, &report), DxfReadResult::Ok);
        EXPECT_EQ(report.records, c.records);
        EXPECT_EQ(g_DxfVertexCount, 2 + c.records);
        const std::vector<stDxfVertex> after = StoredRecords();
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)), 0);
        for (int why = 0; why < DXF_LEFT_KINDS; ++why) EXPECT_EQ(report.count[why] > 0, why == c.why) << why;
        if (c.at) EXPECT_EQ(report.firstLine[c.why], LineOf(c.text, c.at));

        // The same through the reader with its messages.
        DiscardDxfStore();
        ASSERT_TRUE(ReadBackgroundDxf(m_dir.File("earlier.dxf").c_str(), opt, false));
        ui.ClearMessageBoxes();
        EXPECT_TRUE(ReadBackgroundDxf(path.c_str(), opt, false));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& told = ui.MessageBoxes()[0].text;
        EXPECT_EQ(told.rfind(path + "\n", 0), 0u) << told;
        for (const std::u8string& part : c.says) EXPECT_NE(told.find(U8(part.c_str())), std::string::npos) << told;
        if (c.at)
            EXPECT_NE(told.find(U8(u8"最初は ") + std::to_string(LineOf(c.text, c.at)) + U8(u8" 行目")),
                      std::string::npos)
                << told;
    }
}

namespace {

// An expander of a small budget over a block store, counting the records it makes.
struct stBudgetRun {
    static constexpr int64_t budget = 5000;
    CDxfBlockExpander expander{0, budget};
    int64_t made = 0, faults[DXF_INSERT_FAULTS] = {};
    const std::function<bool(stDxfVertex&)> emit = [this](stDxfVertex&) { return ++made > 0; };
    bool Expand(const std::vector<stDxfVertex>& store, const stDxfInsert& insert)
    {
        return expander.Expand(store.data(), int32_t(store.size() - 1), insert, -1, emit, faults);
    }
};

} // namespace

// Blocks of ten INSERTs of the next block, ten levels deep, would make ten
// thousand million records: the budget ends the expansion. It counts every
// block record walked, so blocks of INSERTs alone, or of INSERTs of a block
// that is not there, end as surely as blocks of lines.
TEST(DxfBlockExpander, BudgetEndsBlocksOfInsertsAtOnce)
{
    enum Last { LINE, NOTHING, UNKNOWN };
    for (Last last : {LINE, NOTHING, UNKNOWN}) {
        SCOPED_TRACE(last == LINE ? "a line in the last block" : last == NOTHING ? "no record" : "unknown blocks");
        std::vector<stDxfVertex> store(1);
        for (int level = 0; level < 10; ++level) {
            stDxfVertex head{};
            head.kind = DXF_KIND_BLOCK_HEAD;
            std::snprintf(head.text, sizeof(head.text), "L%d", level);
            store.push_back(head);
            stDxfInsert next;
            next.name = level < 9 ? "L" + std::to_string(level + 1) : "NONE";
            if (level < 9) {
                for (int k = 0; k < 10; ++k) store.push_back(DxfInsertRecord(next));
            } else if (last == LINE) {
                stDxfVertex a{}, b{};
                b.kind = DXF_KIND_CONTINUE;
                b.X = 1;
                store.push_back(a);
                store.push_back(b);
            } else if (last == UNKNOWN) {
                for (int k = 0; k < 1000; ++k) store.push_back(DxfInsertRecord(next));
            }
            stDxfVertex end{};
            end.kind = DXF_KIND_BLOCK_END;
            store.push_back(end);
        }
        stBudgetRun run;
        const int64_t &made = run.made, *faults = run.faults, budget = run.budget;
        stDxfInsert top;
        top.name = "L0";
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(run.Expand(store, top));
        EXPECT_LT(made, budget);
        EXPECT_EQ(made > 0, last == LINE);
        EXPECT_LT(faults[DXF_INSERT_MISSING], budget);
        EXPECT_EQ(faults[DXF_INSERT_MISSING] > 0, last == UNKNOWN);
        EXPECT_EQ(faults[DXF_INSERT_TOO_MANY], 3);
        EXPECT_EQ(faults[DXF_INSERT_CYCLE] + faults[DXF_INSERT_TOO_DEEP], 0);
    }
}

// An array of 65535 by 65535 copies ends at the budget as well, of a block
// with a point or of an empty one: every copy after the first spends a record.
TEST(DxfBlockExpander, BudgetEndsArraysOfCopies)
{
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty block" : "a block with a point");
        std::vector<stDxfVertex> store(1);
        stDxfVertex head{}, point{}, end{};
        head.kind = DXF_KIND_BLOCK_HEAD;
        std::snprintf(head.text, sizeof(head.text), "P");
        point.kind = DXF_KIND_POINT;
        end.kind = DXF_KIND_BLOCK_END;
        store.push_back(head);
        if (!empty) store.push_back(point);
        store.push_back(end);
        stBudgetRun run;
        stDxfInsert array;
        array.name = "P";
        array.columns = array.rows = 65535;
        array.columnSpacing = array.rowSpacing = 1;
        EXPECT_TRUE(run.Expand(store, array));
        EXPECT_LE(run.made, run.budget);
        EXPECT_EQ(run.made > 0, !empty);
        EXPECT_EQ(run.faults[DXF_INSERT_TOO_MANY], 1);
    }
}
