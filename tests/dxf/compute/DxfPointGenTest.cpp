// Random points from background-drawing records: the interval walk, texts as
// elevations, the height list fill, names, the whole-store run and its undo.

#include "dxf/DxfLayers.h"
#include "app/EditState.h"
#include "app/PickLists.h"
#include "app/UndoHistory.h"
#include "dxf/DxfPointGen.h"
#include "dxf/DxfReader.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct stP {
    double X, Y, Z;
};

// Records 1..n (index 0 unused) of one element per list: a polyline for two or
// more positions, a point for one.
std::vector<stDxfVertex> Store(const std::vector<std::vector<stP>>& elements, int32_t layer = 1)
{
    std::vector<stDxfVertex> v(1);
    for (const auto& e : elements) {
        for (size_t i = 0; i < e.size(); ++i) {
            stDxfVertex r{};
            r.kind = e.size() == 1 ? DXF_KIND_POINT : i == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
            r.X = e[i].X;
            r.Y = e[i].Y;
            r.Z = e[i].Z;
            r.layer = layer;
            v.push_back(r);
        }
    }
    return v;
}

stDxfVertex Text(double X, double Y, const char* text)
{
    stDxfVertex r{};
    r.kind = DXF_KIND_TEXT;
    r.X = X;
    r.Y = Y;
    std::strncpy(r.text, text, sizeof(r.text) - 1);
    return r;
}

struct stOut {
    double X, Y, Z;
    int32_t record;
};

std::vector<stOut> Walk(const std::vector<stDxfVertex>& v, int method, double d, const double* z = nullptr,
                        bool shortGivesAll = false)
{
    std::vector<stOut> out;
    WalkDxfRange(v.data(), 1, static_cast<int32_t>(v.size()) - 1, method, d, z,
                 [&](double X, double Y, double Z, int32_t r) { out.push_back({X, Y, Z, r}); }, shortGivesAll);
    return out;
}

std::vector<double> Ys(const std::vector<stOut>& out)
{
    std::vector<double> ys;
    for (const stOut& o : out) ys.push_back(o.Y);
    return ys;
}

} // namespace

// 3 m + 4 m along one line, interval 5: the start, 5 m along and the end;
// method 2 adds the middle vertex; heights are interpolated along the segment.
TEST(DxfPointWalkTest, IntervalPointsFollowTheWholePolyline)
{
    const auto v = Store({{{0, 0, 10}, {0, 3, 13}, {0, 7, 17}}});
    const auto one = Walk(v, DXF_POINTS_INTERVAL, 5);
    EXPECT_EQ(Ys(one), (std::vector<double>{0, 5, 7}));
    EXPECT_DOUBLE_EQ(one[1].Z, 15);
    EXPECT_EQ(one[1].record, 0);
    EXPECT_EQ(one[2].record, 3);
    EXPECT_EQ(Ys(Walk(v, DXF_POINTS_BOTH, 5)), (std::vector<double>{0, 3, 5, 7}));
    // A given height replaces every elevation.
    const double h = 42;
    for (const stOut& o : Walk(v, DXF_POINTS_BOTH, 2, &h)) EXPECT_EQ(o.Z, 42);
    // Every 2 m over 7 m: 2, 4, 6 with the vertex at 3 not in between for method 1.
    EXPECT_EQ(Ys(Walk(v, DXF_POINTS_INTERVAL, 2)), (std::vector<double>{0, 2, 4, 6, 7}));
}

TEST(DxfPointWalkTest, ShortElementsAndTheVertexTolerance)
{
    const struct {
        const char* what;
        std::vector<std::vector<stP>> elements;
        int method;
        double d;
        std::vector<double> ys;
    } cases[] = {
        {"shorter than the interval: its two ends", {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}}, DXF_POINTS_INTERVAL, 5, {0, 2}},
        {"a single point with method 2", {{{0, 4, 0}}}, DXF_POINTS_BOTH, 5, {4}},
        {"a single point with method 1", {{{0, 4, 0}}}, DXF_POINTS_INTERVAL, 5, {}},
        // 5.0005 m long: the point at 5 lies within 1 mm of the end and is not made.
        {"interval point beside the end", {{{0, 0, 0}, {0, 5.0005, 0}}}, DXF_POINTS_INTERVAL, 5, {0, 5.0005}},
        // Vertex at 2.0004: the interval point at 2 is within 1 mm of it.
        {"interval point beside a vertex", {{{0, 0, 0}, {0, 2.0004, 0}, {0, 5, 0}}}, DXF_POINTS_INTERVAL, 2, {0, 4, 5}},
        // A last segment under 1 mm is skipped with its end record.
        {"tiny last segment", {{{0, 0, 0}, {0, 3, 0}, {0, 3.0005, 0}}}, DXF_POINTS_INTERVAL, 2, {0, 2}},
    };
    for (const auto& c : cases) {
        const auto v = Store(c.elements);
        EXPECT_EQ(Ys(Walk(v, c.method, c.d)), c.ys) << c.what;
    }
    // The height list's polylines: shorter than the interval gives every record.
    const auto v = Store({{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}});
    const double h = 3;
    EXPECT_EQ(Ys(Walk(v, DXF_POINTS_INTERVAL, 5, &h, true)), (std::vector<double>{0, 1, 2}));
    // A zero interval does not hang.
    EXPECT_GT(Walk(v, DXF_POINTS_INTERVAL, 0).size(), 990u);
}

TEST(DxfPointWalkTest, TextElevations)
{
    const struct {
        const char* text;
        bool ok;
        double z;
    } cases[] = {{"12.5abc", false, 0}, {" -3.25 ", true, -3.25}, {"+7", true, 7}, {".5", true, 0.5},
                 {".5m", false, 0}, {"12,5", false, 0}, {"1e3", true, 1000}, {"1e400", false, 0}, {"abc", false, 0},
                 {"", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"-", false, 0}, {"TP12.5", false, 0}};
    for (const auto& c : cases) {
        double z = -99;
        EXPECT_EQ(ParseDxfTextElevation(c.text, z), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(z, c.z) << c.text;
    }
}

TEST(DxfPointWalkTest, ElementsAndEstimate)
{
    auto v = Store({{{0, 0, 0}, {0, 10, 0}}, {{5, 5, 5}}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}});
    v.push_back(Text(1, 1, "3"));
    std::vector<std::pair<int32_t, int32_t>> elements;
    ForEachDxfElement(v.data(), static_cast<int32_t>(v.size()) - 1,
                      [&](int32_t a, int32_t b) { elements.emplace_back(a, b); });
    EXPECT_EQ(elements, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 3}, {4, 6}, {7, 7}}));
    // 30 m of polylines, 10 % added, every 2 m.
    EXPECT_EQ(EstimateDxfIntervalPoints(v.data(), static_cast<int32_t>(v.size()) - 1, 2), 16);
}

// Base row 2 at 10.000, interval 1, all five rows ticked or row 1 unticked.
TEST(DxfContourListTest, FillsTickedRowsFromTheBaseRow)
{
    const struct {
        bool ascending;
        std::vector<uint8_t> ticked;
        std::vector<double> expected;
    } cases[] = {
        {true, {1, 1, 1, 1, 1}, {8, 9, 10, 11, 12}},
        {false, {1, 1, 1, 1, 1}, {12, 11, 10, 9, 8}},
        {true, {1, 0, 1, 1, 1}, {9, -5, 10, 11, 12}},
        {false, {1, 0, 1, 1, 0}, {11, -5, 10, 9, -5}},
    };
    for (const auto& c : cases) {
        std::vector<double> heights{-5, -5, 10, -5, -5};
        FillDxfContourHeights(heights, c.ticked, 2, 1.0, c.ascending);
        EXPECT_EQ(heights, c.expected);
    }
    std::vector<double> heights{1, 2};
    FillDxfContourHeights(heights, {1, 1}, 5, 1.0, true);   // no such base row
    EXPECT_EQ(heights, (std::vector<double>{1, 2}));
    EXPECT_EQ(ClampDxfContourInterval(-1), 0.001);
    EXPECT_EQ(ClampDxfContourInterval(2.5), 2.5);
}

// ---- Making random points ----------------------------------------------------

class DxfPointAdderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100);
        g_RndValid = 0;
        g_DxfLayers.clear();
    }
    void TearDown() override { g_DxfLayers.clear(); }

    // Copies the records into the document's DXF store (names come from it).
    void PutStore(const std::vector<stDxfVertex>& v)
    {
        auto* s = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        ASSERT_NE(s, nullptr);
        ASSERT_LE(v.size(), static_cast<size_t>(g_DxfVertexCapacity));
        std::memcpy(s, v.data(), v.size() * sizeof(stDxfVertex));
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = static_cast<int32_t>(v.size()) - 1;
    }
    static std::string Name(int32_t i) { return g_RndPoints[i].name; }
};

// Two layers whose names shorten into one give their points one name: noted as
// a meeting, both layers' points kept.
TEST_F(DxfPointAdderTest, LayerNamesShortenedIntoOneAreNoted)
{
    auto v = Store({{{0, 0, 1}}}, 7);
    v.push_back(Store({{{3, 3, 3}}}, 9)[1]);
    PutStore(v);
    g_DxfLayers.push_back(stDxfLayer{"CONTOUR-A105", 7, 1});
    g_DxfLayers.push_back(stDxfLayer{"CONTOUR-B105", 9, 1});
    stDxfPointOptions options;
    options.method = DXF_POINTS_VERTICES;
    options.layerNames = true;
    DxfPointAdder adder(options);
    adder.AddRange(v.data(), 1, 1, 1);
    adder.AddRange(v.data(), 2, 2, 2);
    ASSERT_EQ(g_RndCount, 2);
    EXPECT_EQ(Name(1), "CONTO105");
    EXPECT_EQ(Name(2), "CONTO105");
    EXPECT_EQ(adder.ShortenedNames().count, 2);
    EXPECT_EQ(adder.ShortenedNames().met, 1);
    EXPECT_EQ(adder.ShortenedNames().firstMetLong, "CONTOUR-B105");
}

TEST_F(DxfPointAdderTest, NamesElevationsAndCrossings)
{
    auto v = Store({{{0, 0, 1}, {0, 10, 2}}}, 7);
    v.push_back(Store({{{3, 3, 3}}}, 9)[1]);   // a layer not in the list
    v.push_back(Text(4, 4, " 55.5 "));
    v.back().layer = 8;
    PutStore(v);
    g_DxfLayers.push_back(stDxfLayer{"CONTOUR-LINE-105", 7, 1});
    g_DxfLayers.push_back(stDxfLayer{"TEXTS", 8, 1});

    stDxfPointOptions options;
    options.method = DXF_POINTS_INTERVAL;
    options.interval = 4;
    options.layerNames = true;
    DxfPointAdder adder(options);
    adder.AddRange(v.data(), 1, 2, 1);
    ASSERT_EQ(g_RndCount, 4);   // 0, 4, 8, 10
    // A layer name longer than the point file's 8 name columns is shortened to
    // fit them, its trailing number kept (layers told apart by it stay apart).
    EXPECT_EQ(Name(1), "CONTO105");
    EXPECT_EQ(Name(2), "CONTO105");   // between records: the name given last
    // The shortening is noted once for the layer, to be told.
    EXPECT_EQ(adder.ShortenedNames().count, 1);
    EXPECT_EQ(adder.ShortenedNames().firstLong, "CONTOUR-LINE-105");
    EXPECT_EQ(adder.ShortenedNames().met, 0);
    EXPECT_EQ(g_RndValid, -1);
    EXPECT_EQ(g_RndPoints[5].clipCode, RND_END_MARK);

    options.method = DXF_POINTS_VERTICES;
    DxfPointAdder vertices(options);
    vertices.AddRange(v.data(), 3, 3, 3);
    EXPECT_EQ(Name(5), "");   // layer 9 unknown: the name given last, none yet in this run

    // A typed elevation replaces every height but a text's.
    options.method = DXF_POINTS_TEXT;
    options.elevationInput = true;
    options.elevation = 1.5;
    DxfPointAdder texts(options);
    texts.AddRange(v.data(), 4, 4, 4);
    EXPECT_DOUBLE_EQ(g_RndPoints[6].Z, 55.5);
    EXPECT_EQ(Name(6), "TEXTS");
    texts.AddCrossings({{1, 2, 9}, {3, 4, 9}});
    texts.AddCrossings({{1, 2, 9}, {3, 4, 9}});   // a second 追加 adds them again
    EXPECT_EQ(texts.CrossingIndices(), (std::vector<int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(Name(7), "");
    EXPECT_DOUBLE_EQ(g_RndPoints[7].Z, 1.5);

    // Without layer names every point gets the name the command passes.
    options = stDxfPointOptions{};
    options.pointName = "NEW";
    DxfPointAdder plain(options);
    plain.AddRange(v.data(), 1, 2, 1);
    EXPECT_EQ(Name(12), "NEW");
    // A text without a leading number makes no point.
    options.method = DXF_POINTS_TEXT;
    v[4] = Text(4, 4, "No.5");
    DxfPointAdder none(options);
    none.AddRange(v.data(), 4, 4, 4);
    EXPECT_EQ(g_RndCount, 12);
}

// Elevation labels of a drawing read from a file: each point stands at the
// label's own point (10/20) whatever its alignment or attachment, as a CAD
// program writes it (the first point of an aligned TEXT already worked out in
// its own font), with the label's number as its height.
TEST_F(DxfPointAdderTest, TextElevationPointsStandAtTheLabelsPoint)
{
    const struct {
        const char* what;
        std::string entity;
        double x, y, z;   // drawing coordinates of the label's point, its number
    } cases[] = {
        {"MTEXT, top left by default", "0\nMTEXT\n8\nL\n10\n100.25\n20\n200.5\n40\n0.5\n1\n12.5\n", 100.25,
         200.5, 12.5},
        {"MTEXT attached at its middle",
         "0\nMTEXT\n8\nL\n10\n30\n20\n40\n40\n2\n71\n5\n1\n7.125\n", 30, 40, 7.125},
        {"TEXT centred on its second point",
         "0\nTEXT\n8\nL\n10\n47.3\n20\n60.1\n40\n1\n1\n34.75\n72\n1\n11\n50\n21\n60.1\n", 47.3, 60.1,
         34.75},
        {"TEXT right and middle on its second point",
         "0\nTEXT\n8\nL\n10\n12\n20\n-4\n40\n1\n50\n30\n1\n-2.5\n72\n2\n11\n15\n21\n-3\n73\n2\n", 12,
         -4, -2.5},
    };
    TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocumentArrays(100);
        g_RndValid = 0;
        DiscardDxfStore();
        ASSERT_TRUE(WriteFileBytes(dir.File("labels.dxf"),
                                   "0\nSECTION\n2\nENTITIES\n" + c.entity + "0\nENDSEC\n0\nEOF\n"));
        ASSERT_EQ(ReadDxfIntoStore(dir.File("labels.dxf").c_str(), stDxfReadOptions{}), DxfReadResult::Ok);
        ASSERT_EQ(g_DxfVertexCount, 1);
        stDxfPointOptions options;
        options.method = DXF_POINTS_TEXT;
        DxfPointAdder adder(options);
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        EXPECT_TRUE(adder.AddWholeStore(v, g_DxfVertexCount, nullptr));
        GlobalUnlock(g_DxfVertices);
        ASSERT_EQ(g_RndCount, 1);
        // Survey X is the drawing's y.
        EXPECT_DOUBLE_EQ(g_RndPoints[1].X, c.y);
        EXPECT_DOUBLE_EQ(g_RndPoints[1].Y, c.x);
        EXPECT_DOUBLE_EQ(g_RndPoints[1].Z, c.z);
    }
    DiscardDxfStore();
}

TEST_F(DxfPointAdderTest, MultiSelectionCarriesTheListHeights)
{
    const auto v = Store({{{0, 0, 0}, {0, 10, 0}}, {{5, 0, 0}, {5, 1, 0}}, {{9, 0, 0}, {9, 10, 0}}});
    std::vector<stDxfEditEntry> entries(3);
    entries[0] = {0, 5, 101, 0, 1, 2, 0, 1};
    entries[1] = {5, 0.5, 102, 5, 3, 4, 1, 1};
    entries[2] = {9, 5, 103, 9, 5, 6, 2, 0};   // unticked
    stDxfPointOptions options;
    options.method = DXF_POINTS_TEXT;   // acts as the interval method
    options.interval = 5;
    DxfPointAdder adder(options);
    adder.AddMultiSelection(v.data(), entries);
    ASSERT_EQ(g_RndCount, 5);   // 0, 5, 10 of the first; both records of the short second
    const double z[] = {101, 101, 101, 102, 102};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(g_RndPoints[i].Z, z[i - 1]) << i;
}

TEST_F(DxfPointAdderTest, WholeStoreAsksGrowsOnceAndUndoes)
{
    LoadTestPoints({{0, 0, 0, "A"}});
    // 1 km of polyline every 2 m: 550 points estimated, no question.
    const auto v = Store({{{0, 0, 0}, {0, 1000, 0}}});
    stDxfPointOptions options;
    options.method = DXF_POINTS_INTERVAL;
    options.interval = 2;
    int asked = 0;
    auto no = [&](int64_t) { return ++asked, false; };
    DxfPointAdder adder(options);
    ASSERT_TRUE(adder.AddWholeStore(v.data(), 2, no));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(g_RndCount, 1 + 501);
    stDxfAddUndo undo{1, g_RndCount, DocumentDataPrint()};

    // Two kilometres every 0.002 m: 1,100,000 estimated; No adds nothing.
    const auto big = Store({{{0, 0, 0}, {0, 2000, 0}}});
    options.interval = 0.002;
    DxfPointAdder asking(options);
    EXPECT_FALSE(asking.AddWholeStore(big.data(), 2, no));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g_RndCount, 502);

    // Undo only while the count is the one the run left.
    g_RndCount = 503;
    EXPECT_FALSE(UndoDxfAdd(undo));
    EXPECT_EQ(g_RndCount, 503);
    g_RndCount = 502;
    EXPECT_TRUE(UndoDxfAdd(undo));
    EXPECT_EQ(g_RndCount, 1);
    EXPECT_EQ(g_RndPoints[2].clipCode, RND_END_MARK);
    EXPECT_FALSE(UndoDxfAdd(undo));   // one level only
    stDxfAddUndo all{0, 1, DocumentDataPrint()};
    EXPECT_TRUE(UndoDxfAdd(all));
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(g_RndValid, 0);
}

// An undo after other commands changed the data with the count kept would cut
// the last records off data it never added: it is refused, nothing changed.
struct DxfUndoAfterCase {
    const char* name;
    void (*change)();
    bool refused;
};
const DxfUndoAfterCase kDxfUndoAfter[] = {
    {"nothing changed", [] {}, false},
    {"a TIN made over the points added",
     [] {
         g_TriLines[1] = stTriLine{-1, 2, 3, 0, 0};
         g_TriLineCount = 1;
     },
     true},
    {"another point set of the same count opened",
     [] { LoadTestPoints({{5, 5, 1, "P1"}, {6, 5, 2, "P2"}, {7, 5, 3, "P3"}}); }, true},
    {"a height typed", [] { g_RndPoints[1].Z = 99; }, true},
    {"an outline made", [] { g_BndList[0] = 3, g_BndList[1] = 1, g_BndList[2] = 2, g_BndList[3] = 3; }, true},
};

TEST_F(DxfPointAdderTest, UndoAfterOtherCommandsChangedTheDataIsRefused)
{
    for (const auto& c : kDxfUndoAfter) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays(100);
        LoadTestPoints({{0, 0, 0, "A"}});
        stDxfPointOptions options;
        options.method = DXF_POINTS_VERTICES;
        DxfPointAdder adder(options);
        const auto v = Store({{{0, 10, 1}, {0, 20, 2}}});
        ASSERT_TRUE(adder.AddWholeStore(v.data(), 2, nullptr));
        ASSERT_EQ(g_RndCount, 3);
        stDxfAddUndo undo{1, g_RndCount, DocumentDataPrint()};
        c.change();
        const uint64_t changed = DocumentDataPrint();
        EXPECT_EQ(UndoDxfAdd(undo), !c.refused);
        if (c.refused) {
            EXPECT_EQ(g_RndCount, 3);
            EXPECT_EQ(DocumentDataPrint(), changed);
        } else {
            EXPECT_EQ(g_RndCount, 1);
        }
    }
}

// The picks and chains name points by number: after the undo took the added
// points back they would name points that are gone (a breakline drawn next ran
// to one of them), so they go as after the frame's undo.
TEST_F(DxfPointAdderTest, UndoClearsThePicksAndChains)
{
    const struct {
        const char* name;
        std::vector<stTestPoint> before;
    } cases[] = {{"one point kept", {{0, 0, 0, "A"}}}, {"none kept", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays(100);
        LoadTestPoints(c.before);
        const int32_t before = g_RndCount;
        stDxfPointOptions options;
        options.method = DXF_POINTS_VERTICES;
        DxfPointAdder adder(options);
        const auto v = Store({{{0, 10, 1}, {0, 20, 2}}});
        ASSERT_TRUE(adder.AddWholeStore(v.data(), 2, nullptr));
        stDxfAddUndo undo{before, g_RndCount, DocumentDataPrint()};
        // A breakline chain and picks over the points added.
        g_PickList2[0] = 2, g_PickList2[1] = before + 1, g_PickList2[2] = before + 2;
        g_PickList[0] = 1, g_PickList[1] = before + 2;
        g_PickPointA = before + 1, g_PickPointB = before + 2, g_PickPointC = before + 2;
        ASSERT_TRUE(UndoDxfAdd(undo));
        EXPECT_EQ(g_RndCount, before);
        EXPECT_EQ(g_PickList2[0], 0);
        EXPECT_EQ(g_PickList2[1], 0);
        EXPECT_EQ(g_PickList[0], 0);
        EXPECT_EQ(g_PickPointA, 0);
        EXPECT_EQ(g_PickPointB, 0);
        EXPECT_EQ(g_PickPointC, 0);
    }
}
