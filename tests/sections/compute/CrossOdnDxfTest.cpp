// The cross-shaped sections as DXF drawings: the section sheet's bands (shift
// of the axis bands, heights above the centre height, name placement by bytes,
// the height label, marks only with both diagonal sections), the plan in 2D
// and 3D (section lines, names, heights, frame) and its contours clipped to the
// frame with labels on the index contours; golden files of the sheet and the
// flat plan; sides without points; files that cannot be written; every file
// read back by ezdxf (audit, entities, layers, colours, names) and ogrinfo.

#include "sections/CrossOdnDxf.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "sections/CrossOdn.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/exchange/DxfCheck.h"
#include "tests/exchange/TextLines.h"
#include "tests/sections/CrossOdnFixture.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- The written file, read group by group ---------------------------------------------

struct Entity {
    std::string type;
    std::multimap<int, std::string> groups;
    std::string Text(int code) const
    {
        auto it = groups.find(code);
        return it == groups.end() ? std::string() : it->second;
    }
    double Num(int code) const { return std::strtod(Text(code).c_str(), nullptr); }
    int Int(int code) const { return std::atoi(Text(code).c_str()); }
    // Drawing x (easting), y (northing), z.
    double X() const { return Num(10); }
    double Y() const { return Num(20); }
    double Z() const { return Num(30); }
};

// The entities between "ENTITIES" and its ENDSEC, in file order.
std::vector<Entity> ReadEntities(const std::string& bytes)
{
    const std::vector<std::string> lines = Lines(bytes);
    std::vector<Entity> out;
    bool inside = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::atoi(lines[i].c_str());
        const std::string& value = lines[i + 1];
        if (!inside) {
            inside = code == 2 && value == "ENTITIES";
            continue;
        }
        if (code == 0) {
            if (value == "ENDSEC") break;
            out.push_back({value, {}});
        } else if (!out.empty()) {
            out.back().groups.emplace(code, value);
        }
    }
    return out;
}

struct Polyline {
    const Entity* head;
    std::vector<const Entity*> vertices;
};

std::vector<Polyline> Polylines(const std::vector<Entity>& e)
{
    std::vector<Polyline> out;
    for (const Entity& x : e) {
        if (x.type == "POLYLINE") out.push_back({&x, {}});
        else if (x.type == "VERTEX") out.back().vertices.push_back(&x);
    }
    return out;
}

std::vector<const Entity*> OfType(const std::vector<Entity>& e, const std::string& type)
{
    std::vector<const Entity*> out;
    for (const Entity& x : e)
        if (x.type == type) out.push_back(&x);
    return out;
}

const Entity* TextOf(const std::vector<Entity>& e, const std::string& text)
{
    for (const Entity& x : e)
        if (x.type == "TEXT" && x.Text(1) == text) return &x;
    return nullptr;
}

// ---- Sections ----------------------------------------------------------------------------

struct Pt {
    double offset, height;
    const char* name = "";
};

struct Section {
    double centreHeight;
    std::vector<Pt> left, right;   // from the centre outwards
};

class CrossOdnDxfTest : public CrossOdnFixture {
protected:
    // Station n of the block: points placed along its route station's half lines
    // (when the layout has one) at their offsets.
    void SetSection(int32_t n, const Section& sec)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), n);
        ASSERT_NE(s, nullptr);
        *s = stOdnStation{};
        s->number = n;
        s->groundHeight = sec.centreHeight;
        double lux = -1, luy = 0, rux = 1, ruy = 0;
        if (n <= g_RsnStationCount) {
            const stRsnStation& st = g_RsnStations[n];
            s->centreX = st.x;
            s->centreY = st.y;
            const double ll = std::hypot(st.leftX - st.x, st.leftY - st.y);
            const double rl = std::hypot(st.rightX - st.x, st.rightY - st.y);
            if (ll > 0) lux = (st.leftX - st.x) / ll, luy = (st.leftY - st.y) / ll;
            if (rl > 0) rux = (st.rightX - st.x) / rl, ruy = (st.rightY - st.y) / rl;
        }
        s->leftCount = static_cast<int32_t>(sec.left.size());
        s->rightCount = static_cast<int32_t>(sec.right.size());
        const size_t rows = std::max(sec.left.size(), sec.right.size());
        for (size_t k = 0; k <= rows; ++k) *OdnRow(s, static_cast<int32_t>(k)) = stOdnPoint{};
        for (size_t k = 0; k < sec.left.size(); ++k) {
            stOdnPoint* p = OdnRow(s, static_cast<int32_t>(k + 1));
            p->leftOffset = sec.left[k].offset;
            p->leftHeight = sec.left[k].height;
            p->leftX = s->centreX + std::fabs(sec.left[k].offset) * lux;
            p->leftY = s->centreY + std::fabs(sec.left[k].offset) * luy;
            std::snprintf(p->leftName, sizeof p->leftName, "%s", sec.left[k].name);
        }
        for (size_t k = 0; k < sec.right.size(); ++k) {
            stOdnPoint* p = OdnRow(s, static_cast<int32_t>(k + 1));
            p->rightOffset = sec.right[k].offset;
            p->rightHeight = sec.right[k].height;
            p->rightX = s->centreX + sec.right[k].offset * rux;
            p->rightY = s->centreY + sec.right[k].offset * ruy;
            std::snprintf(p->rightName, sizeof p->rightName, "%s", sec.right[k].name);
        }
        g_OdnCount = std::max(g_OdnCount, n);
    }

    // The star around (1000, 2000), 40 wide, with the axis sections; each of
    // its sections and frame sides computed with two points a side.
    void ComputedStar(bool axes)
    {
        ASSERT_EQ(LayCrossOdnAlignment(1000.0, 2000.0, 0.0, 40.0, 1, axes ? 1 : 0), -1);
        static const char* const names[4][2] = {{"C", "A"}, {"B", "D"}, {"L", "R"}, {"(-)", "(+)"}};
        g_OdnCount = 0;
        for (int32_t n = 1; n <= g_RsnStationCount; ++n) {
            const stRsnStation& st = g_RsnStations[n];
            const double half = std::hypot(st.leftX - st.x, st.leftY - st.y);
            const bool section = n <= (axes ? 4 : 2);
            Section sec{100.0 + n, {}, {}};
            if (section) {
                sec.left = {{-half / 2, 101.0 + n}, {-half, 102.5 + n, names[n - 1][0]}};
                sec.right = {{half / 2, 99.0 + n}, {half, 98.25 + n, names[n - 1][1]}};
            } else {
                const double side = std::hypot(st.rightX - st.x, st.rightY - st.y);
                sec.right = {{side / 2, 100.5 + n}, {side, 100.0 + n}};
            }
            SetSection(n, sec);
        }
    }

    TestTempDir dir;
};

stCrossOdnDxfOptions Options(bool axes)
{
    stCrossOdnDxfOptions o;
    o.axes = axes ? 1 : 0;
    return o;
}

// ---- Section sheet ------------------------------------------------------------------------

// Without the axis sections: the two diagonal sections over one another at band
// 0, four names, one centre mark, one datum line, one label; heights above the
// centre height; names placed by their bytes; the golden file and the outside
// readers.
TEST_F(CrossOdnDxfTest, SheetOfTheDiagonalSections)
{
    const ::testing::AssertionResult tools = DxfCheckTools();
    EXPECT_TRUE(tools);
    // a-c: a 6-byte name at -30; a point 12 m above the centre height.
    SetSection(1, {12.3456, {{-10, 24.3456}, {-30, 13.0, "左端点"}}, {{5, 11.0}, {20, 12.0, "A"}}});
    SetSection(2, {12.3456, {{-25, 14.0, "B"}}, {{8, 10.0}, {25, 13.5, "D"}}});
    const std::string path = dir.File("sheet.dxf");
    ASSERT_EQ(WriteCrossOdnSectionDxf(path.c_str(), Options(false)), CROSS_DXF_WRITTEN);
    ExpectGoldenFile(path, TestDataPath("sections", "cross-sheet.DXF"));

    const std::vector<Entity> e = ReadEntities(ReadFileBytes(path));
    const std::vector<Polyline> lines = Polylines(e);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].vertices.size(), 5u);
    EXPECT_EQ(lines[0].head->Text(8), "0");
    EXPECT_EQ(lines[1].head->Text(8), "1");
    // Outermost left first, the centre at (0, 0), the right end last.
    EXPECT_DOUBLE_EQ(lines[0].vertices[0]->X(), -30.0);
    EXPECT_NEAR(lines[0].vertices[0]->Y(), 13.0 - 12.3456, 1e-5);
    EXPECT_NEAR(lines[0].vertices[1]->Y(), 12.0, 1e-9);
    EXPECT_DOUBLE_EQ(lines[0].vertices[2]->X(), 0.0);
    EXPECT_DOUBLE_EQ(lines[0].vertices[2]->Y(), 0.0);
    EXPECT_DOUBLE_EQ(lines[0].vertices[4]->X(), 20.0);
    const Entity* left = TextOf(e, "左端点");
    ASSERT_NE(left, nullptr);
    EXPECT_DOUBLE_EQ(left->X(), -33.0);
    EXPECT_DOUBLE_EQ(left->Num(40), 0.5);
    const Entity* right = TextOf(e, "D");
    ASSERT_NE(right, nullptr);
    EXPECT_DOUBLE_EQ(right->X(), 25.25);
    EXPECT_NEAR(right->Y(), 13.5 - 12.3456, 1e-5);

    const std::vector<const Entity*> marks = OfType(e, "LINE");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->Text(6), "");   // the centre mark, 2 units high on layer 2
    EXPECT_DOUBLE_EQ(marks[0]->Y(), 1.0);
    EXPECT_DOUBLE_EQ(marks[0]->Num(21), -1.0);
    EXPECT_EQ(marks[0]->Text(8), "2");
    EXPECT_EQ(marks[1]->Text(6), "HIDDEN");   // from the farther left end to the farthest right end
    EXPECT_DOUBLE_EQ(marks[1]->X(), -30.0);
    EXPECT_DOUBLE_EQ(marks[1]->Num(11), 25.0);
    EXPECT_EQ(marks[1]->Int(62), 3);
    const Entity* label = TextOf(e, "H=12.346");
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->X(), 25.0 - 8 * 0.5);
    EXPECT_DOUBLE_EQ(label->Y(), 0.2);
    EXPECT_EQ(OfType(e, "TEXT").size(), 5u);

    if (!tools) return;
    std::vector<std::string> expected = {
        "audit 0 0",         "entity LINE 2 2 1",  "entity LINE 3 3 1", "entity POLYLINE 0 0 1",
        "entity POLYLINE 1 0 1", "entity TEXT 0 0 2", "entity TEXT 1 0 2", "entity TEXT 3 3 1",
        "ogr 0 3",           "ogr 1 3",            "ogr 2 1",           "ogr 3 2",
        "text A",            "text B",             "text D",            "text H=12.346",
        "text " + Cp932ToUtf8("左端点")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RunDxfCheck(path, nullptr, true), expected);
}

// With the axis sections: three bands, the L-R band at K3 = 10.5 for h 0.5,
// Hmax12 - P2 = 3.2 and P3 - Hmin3 = 2.9, the (-)-(+) band above it, each with
// its own marks and label; the datum lines reach the farthest right end so far.
TEST_F(CrossOdnDxfTest, SheetBandsOfTheAxisSections)
{
    SetSection(1, {50.0, {{-10, 53.2, "C"}}, {{10, 49.0, "A"}}});
    SetSection(2, {50.0, {{-12, 48.0, "B"}}, {{10, 51.0, "D"}}});
    SetSection(3, {60.0, {{-10, 57.1, "L"}}, {{15, 61.0, "R"}}});
    SetSection(4, {70.0, {{-10, 69.0, "(-)"}}, {{12, 70.5, "(+)"}}});
    const std::string path = dir.File("bands.dxf");
    ASSERT_EQ(WriteCrossOdnSectionDxf(path.c_str(), Options(true)), CROSS_DXF_WRITTEN);
    const std::vector<Entity> e = ReadEntities(ReadFileBytes(path));
    const std::vector<Polyline> lines = Polylines(e);
    ASSERT_EQ(lines.size(), 4u);
    const double k3 = 10.5;
    // K4 = K3 + t((61 - 60) 1.5 + 1) + t((70 - 69) 1.5 + 1) = 10.5 + 2 + 2.
    const double k4 = 14.5;
    EXPECT_DOUBLE_EQ(lines[2].vertices[1]->Y(), k3);
    EXPECT_NEAR(lines[2].vertices[0]->Y(), k3 - 2.9, 1e-9);
    EXPECT_EQ(lines[2].head->Text(8), "6");
    EXPECT_DOUBLE_EQ(lines[3].vertices[1]->Y(), k4);
    EXPECT_EQ(lines[3].head->Int(62), 4);

    std::vector<const Entity*> hidden;
    for (const Entity* l : OfType(e, "LINE"))
        if (l->Text(6) == "HIDDEN") hidden.push_back(l);
    ASSERT_EQ(hidden.size(), 3u);
    EXPECT_EQ(OfType(e, "LINE").size(), 6u);
    const double bands[] = {0.0, k3, k4}, rights[] = {10.0, 15.0, 15.0};
    for (int b = 0; b < 3; ++b) {
        EXPECT_DOUBLE_EQ(hidden[b]->Y(), bands[b]);
        EXPECT_DOUBLE_EQ(hidden[b]->X(), -12.0);
        EXPECT_DOUBLE_EQ(hidden[b]->Num(11), rights[b]);
    }
    for (const auto& [text, band] : {std::pair{"H=50.000", 0.0}, {"H=60.000", k3}, {"H=70.000", k4}}) {
        const Entity* label = TextOf(e, text);
        ASSERT_NE(label, nullptr) << text;
        EXPECT_DOUBLE_EQ(label->Y(), band + 0.2);
    }
    ASSERT_TRUE(DxfCheckTools());
    const std::vector<std::string> check = RunDxfCheck(path, nullptr, true);
    EXPECT_EQ(check.front(), "audit 0 0");
    EXPECT_NE(std::find(check.begin(), check.end(), "entity POLYLINE 6 6 1"), check.end());
    EXPECT_NE(std::find(check.begin(), check.end(), "entity LINE 3 3 3"), check.end());
}

// A missing station leaves no file; a side without points ends at the centre
// and gets no name; a file that cannot be created or a missing block writes nothing.
TEST_F(CrossOdnDxfTest, SheetEdges)
{
    SetSection(1, {5.0, {}, {{10, 6.0, "A"}}});
    const std::string path = dir.File("one.dxf");
    // Section 2 not computed: neither drawing is written.
    EXPECT_EQ(WriteCrossOdnSectionDxf(path.c_str(), Options(false)), CROSS_DXF_INCOMPLETE);
    EXPECT_EQ(WriteCrossOdnPlanDxf(path.c_str(), Options(false)), CROSS_DXF_INCOMPLETE);
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    // No points on either side of section 2: no line, no names; the datum line
    // runs from the centre (the left extent of a section without left points).
    SetSection(2, {5.0, {}, {}});
    ASSERT_EQ(WriteCrossOdnSectionDxf(path.c_str(), Options(false)), CROSS_DXF_WRITTEN);
    std::vector<Entity> e = ReadEntities(ReadFileBytes(path));
    ASSERT_EQ(Polylines(e).size(), 1u);
    const Polyline line = Polylines(e)[0];
    ASSERT_EQ(line.vertices.size(), 2u);   // section 1: the centre, then the right end
    EXPECT_DOUBLE_EQ(line.vertices[0]->X(), 0.0);
    ASSERT_EQ(OfType(e, "LINE").size(), 2u);
    EXPECT_DOUBLE_EQ(OfType(e, "LINE")[1]->X(), 0.0);
    EXPECT_EQ(OfType(e, "TEXT").size(), 2u);   // "A" and the label
    // With the axis sections asked for but not computed: no file.
    const std::string axes = dir.File("axes.dxf");
    EXPECT_EQ(WriteCrossOdnSectionDxf(axes.c_str(), Options(true)), CROSS_DXF_INCOMPLETE);
    EXPECT_NE(access(axes.c_str(), F_OK), 0);

    const std::string lost = dir.File("no-such-folder/x.dxf");
    EXPECT_EQ(WriteCrossOdnSectionDxf(lost.c_str(), Options(false)), CROSS_DXF_NOT_WRITTEN);
    EXPECT_EQ(WriteCrossOdnPlanDxf(lost.c_str(), Options(false)), CROSS_DXF_NOT_WRITTEN);
    FreeOdnBlocks();
    const std::string none = dir.File("none.dxf");
    EXPECT_EQ(WriteCrossOdnSectionDxf(none.c_str(), Options(false)), CROSS_DXF_NO_SECTIONS);
    EXPECT_EQ(WriteCrossOdnPlanDxf(none.c_str(), Options(false)), CROSS_DXF_NO_SECTIONS);
    EXPECT_NE(access(none.c_str(), F_OK), 0);
}

// ---- Plan ------------------------------------------------------------------------------

// 2D with the defaults and the axis sections: four pairs of lines from the
// centre to the route stations' ends, eight names, the centre height once and
// eight end heights with two decimals, eight frame lines along the IP ring; an
// ENTITIES-only file read as CP932.
TEST_F(CrossOdnDxfTest, FlatPlanWithTheAxisSections)
{
    const ::testing::AssertionResult tools = DxfCheckTools();
    EXPECT_TRUE(tools);
    ComputedStar(true);
    const std::string path = dir.File("plan2d.dxf");
    ASSERT_EQ(WriteCrossOdnPlanDxf(path.c_str(), Options(true)), CROSS_DXF_WRITTEN);
    ExpectGoldenFile(path, TestDataPath("sections", "cross-plan-2d.DXF"));
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(0, 24), "  0\r\nSECTION\r\n  2\r\nENTIT");

    const std::vector<Entity> e = ReadEntities(bytes);
    const std::vector<const Entity*> lines = OfType(e, "LINE");
    ASSERT_EQ(lines.size(), 16u);
    for (int32_t n = 1; n <= 4; ++n) {
        const stRsnStation& st = g_RsnStations[n];
        EXPECT_NEAR(lines[2 * (n - 1)]->Num(11), st.leftY, 1e-5) << n;
        EXPECT_NEAR(lines[2 * (n - 1) + 1]->Num(21), st.rightX, 1e-5) << n;
        EXPECT_DOUBLE_EQ(lines[2 * (n - 1)]->Z(), 0.0);
    }
    for (int i = 8; i < 16; ++i) {
        EXPECT_EQ(lines[i]->Text(8), "5");
        EXPECT_EQ(lines[i]->Int(62), 2);
        EXPECT_NEAR(lines[i]->Num(21), g_IpPoints[i - 6].x, 1e-5);
    }
    EXPECT_TRUE(Polylines(e).empty());
    ASSERT_NE(TextOf(e, "101.00"), nullptr);   // the centre height, once
    EXPECT_EQ(TextOf(e, "102.00"), nullptr);
    const Entity* c = TextOf(e, "C");
    ASSERT_NE(c, nullptr);
    // The end height beside its point: up by h, left by a quarter of its width.
    const Entity* ch = TextOf(e, "103.50");
    ASSERT_NE(ch, nullptr);
    EXPECT_NEAR(ch->Y(), c->Y() - 0.5, 1e-9);
    EXPECT_NEAR(ch->X(), c->X() - 6 * 0.5 * 0.25, 1e-9);
    EXPECT_EQ(OfType(e, "TEXT").size(), 17u);

    if (!tools) return;
    std::vector<std::string> expected = {"audit 0 0",         "entity LINE 0 0 2",  "entity LINE 1 0 2",
                                         "entity LINE 4 4 2", "entity LINE 5 2 8",  "entity LINE 6 6 2",
                                         "entity TEXT 0 0 5", "entity TEXT 1 0 4",  "entity TEXT 4 4 4",
                                         "entity TEXT 6 6 4", "ogr 0 7",            "ogr 1 6",
                                         "ogr 4 6",           "ogr 5 8",            "ogr 6 6"};
    for (const char* t : {"C", "A", "B", "D", "L", "R", "(-)", "(+)", "101.00", "103.50", "99.25", "104.50",
                          "100.25", "105.50", "101.25", "106.50", "102.25"})
        expected.push_back(std::string("text ") + t);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RunDxfCheck(path, "cp932", true), expected);
}

// 3D: the sections and the eight frame sides as 3D polylines through their
// points; names and heights at their points' heights; decimals 0 and 3.
TEST_F(CrossOdnDxfTest, ThreeDimensionalPlan)
{
    ComputedStar(false);
    SetSection(1, {12.3456, {{-5, 13.0}, {-28.28, 14.4, "C"}}, {{28.28, 11.6, "A"}}});
    stCrossOdnDxfOptions o = Options(false);
    o.is3D = 1;
    for (const auto& [decimals, centre] : {std::pair{0, "12"}, std::pair{3, "12.346"}}) {
        SCOPED_TRACE(decimals);
        o.decimals = decimals;
        const std::string path = dir.File("plan3d.dxf");
        ASSERT_EQ(WriteCrossOdnPlanDxf(path.c_str(), o), CROSS_DXF_WRITTEN);
        const std::vector<Entity> e = ReadEntities(ReadFileBytes(path));
        const std::vector<Polyline> lines = Polylines(e);
        ASSERT_EQ(lines.size(), 2u + 8u);
        EXPECT_EQ(lines[0].head->Int(70), 8);
        ASSERT_EQ(lines[0].vertices.size(), 4u);
        EXPECT_DOUBLE_EQ(lines[0].vertices[0]->Z(), 14.4);
        EXPECT_DOUBLE_EQ(lines[0].vertices[2]->Z(), 12.3456);
        EXPECT_EQ(lines[0].vertices[0]->Int(70), 32);
        for (size_t f = 2; f < lines.size(); ++f) {
            EXPECT_EQ(lines[f].head->Text(8), "5");
            ASSERT_EQ(lines[f].vertices.size(), 3u);
            EXPECT_EQ(lines[f].vertices[2]->Text(8), "5");
            EXPECT_GT(lines[f].vertices[1]->Z(), 100.0);
        }
        const Entity* c = TextOf(e, "C");
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->Z(), 14.4);
        const Entity* h = TextOf(e, centre);
        ASSERT_NE(h, nullptr);
        EXPECT_DOUBLE_EQ(h->Z(), 12.3456);
        EXPECT_EQ(OfType(e, "LINE").size(), 0u);
        ASSERT_TRUE(DxfCheckTools());
        const std::vector<std::string> check = RunDxfCheck(path, nullptr, true);
        EXPECT_EQ(check.front(), "audit 0 0");
        EXPECT_NE(std::find(check.begin(), check.end(), "entity POLYLINE 5 2 8"), check.end());
        EXPECT_NE(std::find(check.begin(), check.end(), "ogr 5 8"), check.end());
    }
    // Heights off: names only.
    o.heights = 0;
    const std::string path = dir.File("names.dxf");
    ASSERT_EQ(WriteCrossOdnPlanDxf(path.c_str(), o), CROSS_DXF_WRITTEN);
    EXPECT_EQ(OfType(ReadEntities(ReadFileBytes(path)), "TEXT").size(), 4u);
    // A calculation that stopped before the last frame side: no file.
    g_OdnCount = CROSS_ODN_STATIONS - 1;
    const std::string part = dir.File("part.dxf");
    EXPECT_EQ(WriteCrossOdnPlanDxf(part.c_str(), o), CROSS_DXF_INCOMPLETE);
    EXPECT_NE(access(part.c_str(), F_OK), 0);
}

// A section whose centre has no ground (no point on the TIN there while both
// sides hold points: the centre height is the placeholder 0) was drawn through
// its centre at that height, a 3D vertex at Z 0 on the plan and a vertex at the
// datum on the sheet, with its height written on the plan. The line now ends
// before the centre and starts again after it, and the plan writes no height
// for it.
TEST_F(CrossOdnDxfTest, ACentreWithoutGroundIsNoVertex)
{
    ComputedStar(false);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        s->centreFlag = 1;
        s->groundHeight = 0.0;
    }
    stCrossOdnDxfOptions o = Options(false);
    o.is3D = 1;
    o.decimals = 3;
    const std::string plan = dir.File("plan3d.dxf");
    ASSERT_EQ(WriteCrossOdnPlanDxf(plan.c_str(), o), CROSS_DXF_WRITTEN);
    std::vector<Entity> e = ReadEntities(ReadFileBytes(plan));
    std::vector<Polyline> lines = Polylines(e);
    ASSERT_EQ(lines.size(), 3u + 8u);
    for (size_t k : {0u, 1u}) {
        ASSERT_EQ(lines[k].vertices.size(), 2u) << k;
        for (const Entity* v : lines[k].vertices) EXPECT_GT(v->Z(), 99.0) << k;
        EXPECT_EQ(lines[k].head->Text(8), lines[0].head->Text(8));
    }
    EXPECT_DOUBLE_EQ(lines[0].vertices[1]->Z(), 102.0);   // the inner left point, then
    EXPECT_DOUBLE_EQ(lines[1].vertices[0]->Z(), 100.0);   // the inner right point
    for (const Entity* t : OfType(e, "TEXT")) EXPECT_NE(t->Text(1), "0.000");
    EXPECT_NE(TextOf(e, "103.500"), nullptr);   // the end heights stay

    const std::string sheet = dir.File("sheet.dxf");
    ASSERT_EQ(WriteCrossOdnSectionDxf(sheet.c_str(), o), CROSS_DXF_WRITTEN);
    e = ReadEntities(ReadFileBytes(sheet));
    lines = Polylines(e);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k : {0u, 1u}) {
        ASSERT_EQ(lines[k].vertices.size(), 2u) << k;
        for (const Entity* v : lines[k].vertices) EXPECT_NE(v->X(), 0.0) << k;
    }
    EXPECT_EQ(lines[2].vertices.size(), 5u);   // section 2 through its centre
}

// Heights a hair below zero are written as zero, without a minus: on the sheet
// ("H=0.000") and on the plan with no decimals ("0").
TEST_F(CrossOdnDxfTest, HeightsThatRoundToZeroHaveNoMinus)
{
    ComputedStar(false);
    SetSection(1, {-0.0004, {{-5, -0.4, "C"}}, {{5, 0.2, "A"}}});
    SetSection(2, {-0.0004, {{-5, -0.3, "B"}}, {{5, 0.1, "D"}}});
    const std::string sheet = dir.File("sheet.dxf");
    ASSERT_EQ(WriteCrossOdnSectionDxf(sheet.c_str(), Options(false)), CROSS_DXF_WRITTEN);
    const std::vector<Entity> s = ReadEntities(ReadFileBytes(sheet));
    EXPECT_NE(TextOf(s, "H=0.000"), nullptr);
    EXPECT_EQ(TextOf(s, "H=-0.000"), nullptr);
    stCrossOdnDxfOptions o = Options(false);
    o.is3D = 1;
    o.decimals = 0;
    const std::string plan = dir.File("plan.dxf");
    ASSERT_EQ(WriteCrossOdnPlanDxf(plan.c_str(), o), CROSS_DXF_WRITTEN);
    const std::vector<Entity> p = ReadEntities(ReadFileBytes(plan));
    EXPECT_NE(TextOf(p, "0"), nullptr);
    EXPECT_EQ(TextOf(p, "-0"), nullptr);
}

// ---- Contours --------------------------------------------------------------------------

class CrossOdnContourTest : public CrossOdnDxfTest {
protected:
    // The star's frame is the square |X - 1000| <= 20, |Y - 2000| <= 20.
    void WriteContours(std::vector<TestContour> parts)
    {
        ComputedStar(false);
        const std::string stream = dir.File("c1.tmp"), index = dir.File("c2.tmp");
        const double leading[CONTOUR_LEADING_RECORDS] = {};
        for (TestContour& part : parts)
            for (auto& [px, py] : part.points) {
                px += 1000.0;
                py += 2000.0;
            }
        ASSERT_TRUE(WriteTestContours(parts, stream.c_str(), index.c_str(), leading));
        std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", stream.c_str());
    }
    std::vector<Entity> Plan(bool contours = true)
    {
        stCrossOdnDxfOptions o = Options(false);
        o.contours = contours ? 1 : 0;
        o.heights = 0;
        const std::string path = dir.File("contours.dxf");
        EXPECT_EQ(WriteCrossOdnPlanDxf(path.c_str(), o), CROSS_DXF_WRITTEN);
        const ::testing::AssertionResult tools = DxfCheckTools();
        EXPECT_TRUE(tools);
        if (tools) EXPECT_EQ(RunDxfCheck(path, "cp932").front(), "audit 0 0");
        return ReadEntities(ReadFileBytes(path));
    }
};

// One index contour entering and leaving the frame: one polyline from the
// outline to the outline and two labels; one wholly outside: nothing; one
// wholly inside: all its points; one that leaves from a point on the outline:
// that point twice at its end; one whose segment crosses the frame between two
// points outside it: that segment's piece inside.
TEST_F(CrossOdnContourTest, PartsAreClippedToTheFrame)
{
    g_ContourIndexInterval = 25.0;
    WriteContours({{125.0, {{-30, 5}, {-10, 6}, {10, 7}, {30, 8}}},
                   {110.0, {{-30, 30}, {30, 30}}},
                   {105.0, {{-5, -5}, {5, -5}, {5, 5}}},
                   {115.0, {{0, 0}, {20, 10}, {30, 10}}},
                   {150.0, {{-30, -30}, {-30, -10}, {30, -10}}}});
    const std::vector<Entity> e = Plan();
    const std::vector<Polyline> lines = Polylines(e);
    ASSERT_EQ(lines.size(), 4u);
    // The index contour, on the index layer, from X = -20 to X = 20.
    EXPECT_EQ(lines[0].head->Text(8), "10");
    EXPECT_EQ(lines[0].head->Int(62), 10);
    ASSERT_EQ(lines[0].vertices.size(), 4u);
    EXPECT_NEAR(lines[0].vertices[0]->Y(), 980.0, 1e-6);
    EXPECT_NEAR(lines[0].vertices[0]->X(), 2005.5, 1e-6);
    EXPECT_NEAR(lines[0].vertices[3]->Y(), 1020.0, 1e-6);
    EXPECT_NEAR(lines[0].vertices[3]->X(), 2007.5, 1e-6);
    EXPECT_EQ(lines[1].head->Text(8), "8");
    EXPECT_EQ(lines[1].vertices.size(), 3u);
    ASSERT_EQ(lines[2].vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[2].vertices[1]->Y(), lines[2].vertices[2]->Y());
    EXPECT_DOUBLE_EQ(lines[2].vertices[1]->X(), lines[2].vertices[2]->X());
    // An index contour with no point inside the frame: the piece of its segment
    // across the frame, from the side it comes from, labelled at both ends.
    ASSERT_EQ(lines[3].vertices.size(), 2u);
    EXPECT_NEAR(lines[3].vertices[0]->Y(), 980.0, 1e-6);
    EXPECT_NEAR(lines[3].vertices[1]->Y(), 1020.0, 1e-6);
    EXPECT_NEAR(lines[3].vertices[1]->X(), 1990.0, 1e-6);

    std::vector<const Entity*> labels;
    for (const Entity* t : OfType(e, "TEXT"))
        if (t->Text(1) == "125") labels.push_back(t);
    ASSERT_EQ(labels.size(), 2u);
    // Moved off the frame: the entry's label back by h (north of it lies inside).
    EXPECT_NEAR(labels[0]->Y(), 980.0 - 0.5, 1e-6);
    EXPECT_NEAR(labels[1]->Y(), 1020.0, 1e-6);
    EXPECT_EQ(OfType(e, "TEXT").size(), 4u + 2u + 2u);

    // Contours off: none.
    EXPECT_TRUE(Polylines(Plan(false)).empty());
}

// The label's decimals (the fewest that show the level as three decimals do),
// and no label with index interval 0.
TEST_F(CrossOdnContourTest, IndexLabels)
{
    struct Case {
        double level, interval;
        const char* label;
    };
    for (const Case& c : {Case{125.0, 25.0, "125"}, Case{12.5, 2.5, "12.5"}, Case{7.25, 0.25, "7.25"},
                          Case{10.125, 0.125, "10.125"}, Case{10 + 3 * 0.125, 0.125, "10.375"},
                          Case{-2.5, 2.5, "-2.5"}, Case{7.25, 0.0, nullptr}, Case{7.3, 0.25, nullptr},
                          // The decimals the level shows to the millimetre, no fewer; no "-0".
                          Case{12.001, 0.001, "12.001"}, Case{12.501, 0.001, "12.501"},
                          Case{-3.999, 0.001, "-3.999"}, Case{12.0004, 0.0004, "12"},
                          Case{-0.0004, 0.0004, "0"}}) {
        SCOPED_TRACE(c.level);
        g_ContourIndexInterval = c.interval;
        WriteContours({{c.level, {{-30, 0}, {0, 0}, {30, 0}}}});
        const std::vector<Entity> e = Plan();
        ASSERT_EQ(Polylines(e).size(), 1u);
        std::vector<std::string> labels;
        for (const Entity* t : OfType(e, "TEXT"))
            if (t->Text(1) != "C" && t->Text(1) != "A" && t->Text(1) != "B" && t->Text(1) != "D")
                labels.push_back(t->Text(1));
        if (c.label) EXPECT_EQ(labels, (std::vector<std::string>{c.label, c.label}));
        else EXPECT_TRUE(labels.empty());
    }
}

// A damaged work file writes no file and says where; a missing one leaves the contours out.
TEST_F(CrossOdnContourTest, DamagedOrMissingWorkFile)
{
    WriteContours({{100.0, {{-30, 0}, {30, 0}}}});
    std::string bytes = ReadFileBytes(g_ContourTempPath1);
    bytes.resize(bytes.size() - 5);
    ASSERT_TRUE(WriteFileBytes(g_ContourTempPath1, bytes));
    stCrossOdnDxfOptions o = Options(false);
    o.contours = 1;
    const std::string path = dir.File("damaged.dxf");
    stFileCheck damage;
    EXPECT_EQ(WriteCrossOdnPlanDxf(path.c_str(), o, &damage), CROSS_DXF_CONTOURS_DAMAGED);
    EXPECT_FALSE(damage.Sound());
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", dir.File("gone.tmp").c_str());
    EXPECT_EQ(WriteCrossOdnPlanDxf(path.c_str(), o), CROSS_DXF_WRITTEN);
    EXPECT_TRUE(Polylines(ReadEntities(ReadFileBytes(path))).empty());
}

} // namespace
